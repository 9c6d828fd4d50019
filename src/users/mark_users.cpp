#include "users/mark_users.h"

#include <array>

#include "platform/dos.h"
#include "users/special_lists.h"
#include "users/user_record.h"
#include "util/coding.h"
#include "util/dates.h"

namespace quorvane {

namespace {

// "s" unless there is exactly one.
std::string Plural(size_t count) { return count == 1 ? "" : "s"; }

void SetCutoffDates(RunContext& run) {
  std::string today = DateOf(run.run_date.Year, run.run_date.Month, run.run_date.Day);
  for (MarkUserRule& rule : run.settings.MarkUserRules) {
    std::string cutoff = today;
    // A clock before 1980 gives no date to step back from.
    for (int16_t day = 0; day < rule.Days && !cutoff.empty(); ++day) cutoff = PrevDay(cutoff);
    rule.CutoffDate = cutoff;
  }
}

// last_call is the record's UserLastCallDate, which marking never changes.
bool RuleApplies(const MarkUserRule& rule, int16_t level, const std::string& last_call) {
  return level <= rule.HighestLevel && last_call <= rule.CutoffDate && level != rule.NewLevel;
}

bool AnyRuleApplies(const Settings& settings, uint8_t flags, int16_t level,
                    const std::string& last_call) {
  if (flags & (kUserDeletedBit | kProtectedBit)) return false;
  for (const MarkUserRule& rule : settings.MarkUserRules) {
    if (RuleApplies(rule, level, last_call)) return true;
  }
  return false;
}

bool IsListed(const Settings& settings, uint8_t flags, int16_t level) {
  if (flags & kUserDeletedBit) return false;
  for (const SpecialListEntry& entry : settings.SpecialLists) {
    if (entry.Level == level) return true;
  }
  return false;
}

// Applies the rules in order, each to the record as the ones before left it,
// and writes the record over itself after every change.
void MarkUser(RunContext& run, RecordFile& users, UserRecord& user, const std::string& last_call) {
  for (const MarkUserRule& rule : run.settings.MarkUserRules) {
    if (!RuleApplies(rule, user.SecurityLevel, last_call)) continue;
    run.dos.ConsoleLine("Marking user : " + user.Name);
    ReportLine(run, user.Name);
    if (rule.NewLevel == -1) {
      user.UserFlags |= kUserDeletedBit;
    } else {
      user.SecurityLevel = rule.NewLevel;
    }
    std::array<uint8_t, kUserRecordSize> bytes;
    EncodeUserRecord(user, bytes);
    run.dos.Seek(users, run.dos.Position(users) - 1);
    run.dos.WriteRecord(users, bytes);
    DropIoError(run, "errors after the open are not reported; none may block the report");
  }
}

// The pass over the records: marks, then lists each caller. True if anyone
// was marked.
bool MarkAndListRecords(RunContext& run, RecordFile& users) {
  Dos& dos = run.dos;
  const Settings& settings = run.settings;
  bool anyone_marked = false;
  // A partial record at the end is not a user: only whole records count.
  uint64_t count = dos.RecordCount(users);
  std::array<uint8_t, kUserRecordSize> bytes;
  while (dos.Position(users) < count) {
    if (!dos.ReadRecord(users, bytes)) break;  // a read error ends the pass
    DropIoError(run, "the record was read; what earlier steps left is not reported");
    // Most callers are neither marked nor listed: decide that from the bytes.
    uint8_t flags = bytes[kUserFlagsOffset];
    int16_t level = DecodeI16(bytes.data() + kSecurityLevelOffset);
    std::string last_call = UserLastCallDate(bytes);
    bool to_mark = AnyRuleApplies(settings, flags, level, last_call);
    if (!to_mark && !IsListed(settings, flags, level)) continue;

    uint64_t number = dos.Position(users);
    UserRecord user = DecodeUserRecord(bytes);
    if (to_mark) {
      anyone_marked = true;
      MarkUser(run, users, user, last_call);
    }
    if (user.UserFlags & kUserDeletedBit) continue;
    for (const SpecialListEntry& entry : settings.SpecialLists) {
      if (entry.Level == user.SecurityLevel) ListCaller(run, entry, number, user);
    }
  }
  return anyone_marked;
}

}  // namespace

void MarkAndListUsers(RunContext& run) {
  Dos& dos = run.dos;
  const Settings& settings = run.settings;
  if (!settings.MarkUserRules.empty()) {
    dos.ConsoleLine("Flagging old users for deletion");
    ReportLine(run, "The following user(s) has been marked due to inactivity:");
  }
  if (!settings.SpecialLists.empty()) {
    dos.ConsoleLine("Creating special user list" + Plural(settings.SpecialLists.size()));
    EraseSpecialLists(run);
  }

  RecordFile users;
  dos.OpenRecords(users, kUsersFile, kUserRecordSize, OpenMode::kReadWrite);
  DropIoError(run, "a failed open shows as a closed file below");
  if (!users.is_open()) {
    dos.ConsoleLine("THE USERFILE COULD NOT BE FUOND");
    return;
  }
  SetCutoffDates(run);

  bool anyone_marked = false;
  try {
    anyone_marked = MarkAndListRecords(run, users);
  } catch (const FatalStop&) {
    // A list that cannot be made ends the run; the marks made so far stay.
    dos.Close(users);
    throw;
  }
  dos.Close(users);
  DropIoError(run, "errors after the open are not reported");

  if (!anyone_marked) ReportLine(run, "   <<< NONE >>>");
  if (!settings.SpecialLists.empty()) {
    ReportLine(run, "Your special user list" + Plural(settings.SpecialLists.size()) +
                        " has been created.");
  }
  if (settings.PURGEUSER) ReportLine(run, "Your userlist has been purged.");
}

}  // namespace quorvane
