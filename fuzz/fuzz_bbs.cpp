#include "fuzz_bbs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>

#include "config/bbs_config.h"
#include "driver/run.h"
#include "msgbase/records.h"
#include "msgbase/rescan.h"
#include "msgbase/testing/base_fixture.h"
#include "netmail/netmail.h"
#include "platform/dos.h"
#include "platform/dos_names.h"
#include "platform/memory_platform.h"
#include "run/run_context.h"
#include "run/run_state.h"
#include "users/testing/user_fixtures.h"
#include "users/user_record.h"

namespace quorvane::fuzz {

namespace {

// The BBS is C:\BBS; the run starts there. Files outside it stand for the
// rest of the machine, which no input may reach.
constexpr std::string_view kBbs = "C:\\BBS";
constexpr std::string_view kBbsPrefix = "C:\\BBS\\";

// Pseudo file names: one byte choosing the mailer and the period of the
// LOGLIB line, and the text of a request from 2/9 (its header fixed and
// valid) as NET\2.MSG.
constexpr std::string_view kLogLibChoice = "@LOGLIB";
constexpr std::string_view kRequestText = "NET\\2.MSG<text";

std::string CrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string InBbs(std::string_view name) { return std::string(kBbsPrefix) + std::string(name); }

uint32_t At(uint16_t year, uint16_t month, uint16_t day, uint16_t hour) {
  return PackDosTime(DosDateTime{year, month, day, hour, 0, 0});
}

// A netmail file as the sender's system writes it.
std::string NetmailBytes(const std::string& from, int16_t net, int16_t node,
                         const std::string& subject, const std::vector<std::string>& lines) {
  NetmailMessage msg;
  msg.FromName = from;
  msg.ToName = "Quorvane";
  msg.Subject = subject;
  msg.DateTimeText = " 3 Dec 89  22:10:00";
  msg.OriginNet = net;
  msg.OriginNode = node;
  msg.DestinationNet = 2;
  msg.DestinationNode = 1;
  for (const std::string& line : lines) AppendNetmailLine(&msg, line);
  MemoryPlatform scratch;
  Dos dos(scratch);
  RunContext writer(dos);
  WriteNetmail(writer, "C:\\X.MSG", msg);
  return scratch.Contents("C:\\X.MSG");
}

std::string RequestBytes(const std::vector<std::string>& lines) {
  return NetmailBytes("Joe Sysop", 2, 9, "SECRET", lines);
}

// An order between area managers as the hub 3/10 sends it.
std::string HubOrderBytes(const std::string& order, const std::string& path) {
  return NetmailBytes("Quorvane", 3, 10, "FROMHUB",
                      {"Dear SysOp.", "",
                       "Please ignore this message, it is a message created by Quorvane, to find",
                       "a conference named \"NEWECHO\".", std::string(78, '-'), order, path, ""});
}

std::string ConfigBytes() {
  std::string config(kBbsConfigSize, '\0');
  config[600] = 2;
  config[602] = 1;
  const std::string sysop = "Erik Hansen";
  config[766] = static_cast<char>(sysop.size());
  config.replace(767, sysop.size(), sysop);
  config[805] = 1;  // LASTREAD.BBS is in use
  return config;
}

std::map<std::string, std::string> MessageBase() {
  testing_msgbase::BaseBuilder base;
  base.Add({.board = 5,
            .attributes = 0x18,
            .posted_date = "11-20-89",
            .blocks = {"Welcome\r\n\r\n--- Quorvane 1.0\r\n"}});
  base.Add({.board = 1, .posted_date = "11-21-89", .blocks = {"first\r\n"}});
  base.Add({.board = 1,
            .posted_date = "11-22-89",
            .to_name = "All",
            .blocks = {"second, in two blocks\r\n", "the rest\r\n"}});
  base.Add({.board = 2, .posted_date = "10-01-89", .blocks = {"old chat\r\n"}});
  return base.Bytes();
}

// Every file of the BBS, by its name inside C:\BBS.
std::map<std::string, std::string> BbsFiles() {
  std::map<std::string, std::string> files = {
      {"CONFIG.BBS", ConfigBytes()},
      {"FLSEARCH.CTL", CrLf({"C:\\BBS\\FILES 1 UPLOADS", "C:\\BBS\\FILES\\CD 20 CD_ROM_FILES"})},
      {"FILES\\FILES.BBS",
       CrLf({"OLD.ZIP      [12] an old file", "NEW.ZIP      [3] a new file",
             "             continued", "-------------------", "GONE.ZIP     [1] not here",
             "N?W.*        a wildcard", "CD\\DISC.ZIP  in the next room"})},
      {"FILES\\OLD.ZIP", std::string(2048, 'o')},
      {"FILES\\NEW.ZIP", std::string(1024, 'n')},
      {"FILES\\CD\\DISC.ZIP", std::string(700, 'd')},
      {"USERS.BBS", testing_users::UsersFile({{"Ann Smith", "12-01-89"},
                                              {"John Doe", "12-01-89"},
                                              {"Silent Caller", "09-01-89"},
                                              {"Gone Away", "11-01-89", 10, kUserDeletedBit},
                                              {"Kept Sysop", "01-01-89", 100, kProtectedBit}})},
      {"LASTREAD.BBS", testing_users::LastReadFile({1, 2, 3, 4, 5})},
      {"WELCOME.TXT", CrLf({"Hello $uf, welcome to $s.", "You are $u from $uc."})},
      {"THANKS.TXT", CrLf({"Thank you, $uf, for", "$fl"})},
      {"FWD.MSG", CrLf({"$fl is on its way."})},
      {"SYSTEM.LOG",
       CrLf({"03-Dec-89 20:00  John Doe on-line at 2400 baud", "03-Dec-89 20:05  John Doe off-line",
             "04-Dec-89 08:00  Ann Smith on-line at 9600 baud",
             "04-Dec-89 08:00  Name not in user file!", "04-Dec-89 08:01  Yes, a new user",
             "04-Dec-89 08:20  John Doe on-line at 2400 baud",
             "04-Dec-89 08:21  Uploaded C:\\BBS\\FILES\\NEW.ZIP",
             "04-Dec-89 08:25  John Doe off-line"})},
      {"BT.LOG", CrLf({"+ 02 Dec 23:10:00 BINK Begin, BinkleyTerm 2.40",
                       "+ 03 Dec 23:10:00 BINK Begin, BinkleyTerm 2.40",
                       ": 04 Dec 03:00:00 BINK Calling 2/9"})},
      {"AREAS.BBS", CrLf({"My BBS 2/1", "1 FILES_ECHO 2/5 2/9", "2 CHAT 2/9", "P FAR 3/10"})},
      // The last run ended on 3 December 1989 at 18:00:00.
      {"QUORVANE.DAT", std::string("\x0f"
                                   "01-JAN-80 00:00"
                                   "\xc5\x07\x0c\x00\x03\x00\x12\x00"
                                   "\x00\x00\x00\x00",
                                   28)},
      {"NET\\1.MSG", NetmailBytes("Someone", 2, 5, "old", {"kept as the highest"})},
      {"NET\\2.MSG", RequestBytes({"+chat", "-files_echo", "AREAS", "+NEWECHO",
                                   "RESCAN FILES_ECHO 10", "PASSWORD NEWPW"})},
      {"IN\\IN.ZIP", "received"},
      {"IN\\OTHER.TXT", "left alone"},
      {"FWD\\SEND.ZIP", "send!"},
  };
  for (const auto& [name, bytes] : MessageBase()) files[name] = bytes;
  return files;
}

const std::vector<std::string> kCommonControl = {"MAXLEVEL 10", "OUTPUTFILE FILES.LST",
                                                 "REPORT REPORT.TXT"};

std::vector<std::string> With(std::vector<std::string> lines) {
  lines.insert(lines.begin(), kCommonControl.begin(), kCommonControl.end());
  return lines;
}

const std::vector<std::string> kAreaManagerControl = {"AREAMAINT 3/10 TOHUB",
                                                      "MATRIX C:\\BBS\\NET",
                                                      "OUTBOUND C:\\BBS\\OUT",
                                                      "PASSWORD 2/9 SECRET",
                                                      "PASSWORD 3/10 FROMHUB",
                                                      "PASSWORD 2/20 UP",
                                                      "NOTIFY 2/5",
                                                      "NOENTER FAR"};

std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Every job configured at once, as a SysOp's control file would.
const std::vector<std::string> kWholeControl = Joined(With({"OKFILE OK.TXT",
                                                            "NEWFILES NEWFILES.LST 7",
                                                            "DOWNLOADTOP TOP.LST 3",
                                                            "FILEDATE DD.MM.AA",
                                                            "BOXTYPE SSDD",
                                                            "REQUESTMSG by mail",
                                                            "MARKUSER 90",
                                                            "SPECLIST SYSOPS.LST 100",
                                                            "PURGEUSER",
                                                            "FOLDER 5",
                                                            "KILLBYNUM 1 1",
                                                            "KILLBYAGE 2 30",
                                                            "WELCOMEMSG WELCOME.TXT Welcome!",
                                                            "UPLOADMSG THANKS.TXT",
                                                            "INBOUND C:\\BBS\\IN",
                                                            "FORWARDDIR C:\\BBS\\FWD",
                                                            "FORWARDMSG FWD.MSG",
                                                            "FORWARDADOPT From the net",
                                                            "FORWARD *.ZIP 2/5 2/6C",
                                                            "GETFILE FILES 2/7 MONDAY",
                                                            "SENDFILE FWD\\SEND.ZIP 2/7 4/12",
                                                            "LOGLIB DAILY BINKLEY BT.LOG",
                                                            "LOGLIBDIR C:\\BBS\\LIB"}),
                                                      kAreaManagerControl);

const std::vector<Target> kTargets = {
    {.name = "control", .files = {"QUORVANE.CTL"}, .input_names_directories = true},
    {.name = "filelists",
     .files = {"FLSEARCH.CTL", "FILES\\FILES.BBS"},
     .control =
         With({"OKFILE OK.TXT", "MOREOK FWD.MSG", "NEWFILES NEWFILES.LST 7", "NEWFILEHEAD FWD.MSG",
               "DOWNLOADTOP TOP.LST 3", "FILEDATE DD.MM.AA", "BOXTYPE SSDD", "REQUESTMSG by mail"}),
     .input_names_directories = true},
    {.name = "systemlog",
     .files = {"SYSTEM.LOG"},
     .control = With({"FOLDER 5", "WELCOMEMSG WELCOME.TXT Welcome!", "UPLOADMSG THANKS.TXT",
                      "LOGLIB DAILY", "LOGLIBDIR C:\\BBS\\LIB"})},
    {.name = "mailerlog",
     .files = {std::string(kLogLibChoice), "BT.LOG"},
     .control = With({"LOGLIBDIR C:\\BBS\\LIB"})},
    {.name = "request",
     .files = {"NET\\2.MSG"},
     .control = With(kAreaManagerControl),
     .args = {"MAINT"},
     .remote_input = true},
    {.name = "hubmsg",
     .files = {"NET\\2.MSG"},
     .control = With(kAreaManagerControl),
     .args = {"MAINT"},
     .remote_input = true},
    {.name = "areas",
     .files = {"AREAS.BBS", std::string(kRequestText)},
     .control = With(kAreaManagerControl),
     .args = {"MAINT"}},
    {.name = "users",
     .files = {"USERS.BBS", "LASTREAD.BBS"},
     .control = With({"MARKUSER 90", "MARKUSER 30 20 5", "SPECLIST SYSOPS.LST 100",
                      "SPECLIST ALL.LST 0 WELCOME.TXT", "PURGEUSER"})},
    {.name = "msgbase",
     .files = {"MSGHDR.BBS", "MSGTXT.BBS", "MSGIDX.BBS", "MSGTOIDX.BBS", "MSGINFO.BBS"},
     .control = Joined(With({"FOLDER 5", "KILLBYNUM 1 1", "KILLBYAGE 2 30",
                             "WELCOMEMSG WELCOME.TXT", "UPLOADMSG THANKS.TXT"}),
                       kAreaManagerControl)},
    {.name = "rundat",
     .files = {"QUORVANE.DAT"},
     .control = With({"FOLDER 5", "WELCOMEMSG WELCOME.TXT", "INBOUND C:\\BBS\\IN",
                      "FORWARDDIR C:\\BBS\\FWD", "OUTBOUND C:\\BBS\\OUT", "FORWARD *.ZIP 2/5",
                      "GETFILE FILES 2/7 MONDAY"})},
    {.name = "configbbs", .files = {"CONFIG.BBS"}, .control = kWholeControl},
};

// The seeds of the pseudo files.
std::string DefaultPart(const std::string& file, const std::map<std::string, std::string>& bbs,
                        std::string_view target) {
  if (file == kLogLibChoice) return std::string(1, '\0');
  if (file == kRequestText) return CrLf({"+chat", "-files_echo", "AREAS", "RESCAN CHAT 5"});
  if (file == "QUORVANE.CTL") return CrLf(kWholeControl);
  if (target == "hubmsg" && file == "NET\\2.MSG") {
    return HubOrderBytes("\x01QVLINK: NEWECHO", "\x01QVPATH: 2/9");
  }
  return bbs.at(file);
}

// Request text lines from the input: split at CR, LF or both.
std::vector<std::string> TextLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') {
      ++end;
    }
    start = end + 1;
  }
  return lines;
}

[[noreturn]] void Broken(const std::string& what) {
  std::fprintf(stderr, "fuzz property broken: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

// Files by canonical path.
using Snapshot = std::map<std::string, std::string>;

// The files outside the BBS, standing for the rest of the machine.
const Snapshot kOutsideFiles = {{"C:\\OUTSIDE\\KEEP.TXT", "the machine's own\r\n"},
                                {"D:\\HOME\\NOTES.TXT", "another drive\r\n"}};

// What the drive held when the run started: the fixture's files, built once
// for all inputs, under the input's own. Looked up here rather than read back
// from the drive, which would copy every file once more for each input.
struct Before {
  const Snapshot& fixture;                               // the BBS's files
  std::vector<std::pair<std::string, std::string>> own;  // put in place of the fixture's

  const std::string* Find(const std::string& path) const {
    for (const auto& [name, bytes] : own) {
      if (name == path) return &bytes;
    }
    auto it = fixture.find(path);
    if (it != fixture.end()) return &it->second;
    it = kOutsideFiles.find(path);
    return it != kOutsideFiles.end() ? &it->second : nullptr;
  }
  // Whether some file of the same name held these bytes: one the robot moved.
  bool HeldElsewhere(const std::string& path, const std::string& bytes) const {
    const std::string_view name = std::string_view(path).substr(path.rfind('\\') + 1);
    auto same = [&](const std::string& other, const std::string& held) {
      return other != path && other.ends_with(name) &&
             other[other.size() - name.size() - 1] == '\\' && held == bytes;
    };
    for (const auto& [other, held] : own) {
      if (same(other, held)) return true;
    }
    for (const auto& [other, held] : fixture) {
      if (same(other, held)) return true;
    }
    return false;
  }
};

bool InsideBbs(std::string_view canonical) {
  return canonical == kBbs || canonical.starts_with(kBbsPrefix);
}

bool EndsWith(std::string_view text, std::string_view end) { return text.ends_with(end); }

// Where the text's line ends go wrong (a CR or LF alone, or no line end at
// the end), or npos when every line ends in CR LF.
size_t TextFault(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n')) return i;
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) return i;
  }
  return bytes.empty() || EndsWith(bytes, "\r\n") ? std::string_view::npos : bytes.size();
}

std::string Printable(std::string_view bytes) {
  std::string text;
  for (unsigned char c : bytes) {
    char hex[5];
    std::snprintf(hex, sizeof hex, "\\x%02X", c);
    text += c >= 32 && c < 127 && c != '\\' ? std::string(1, static_cast<char>(c)) : hex;
  }
  return text;
}

// A file of the log library: its period's first day and the log's kind. A
// control file may make LIB a robot's folder too, whose files are anything.
bool IsLibraryFile(const std::string& path, const std::string& name) {
  static const std::vector<std::string> kKinds = {"DAY", "WEK", "MTH", "QTR",
                                                  "YAR", "BT",  "FD",  "DB"};
  if (!path.starts_with(InBbs("LIB\\")) || name.size() < 10 || name[8] != '.') return false;
  if (!std::all_of(name.begin(), name.begin() + 8, [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  return std::find(kKinds.begin(), kKinds.end(), name.substr(9)) != kKinds.end();
}

// Whether the file is well formed for its kind; the empty text when it is.
std::string FormFault(const std::string& path, std::string_view bytes) {
  const std::string name = path.substr(path.rfind('\\') + 1);
  struct Record {
    const char* name;
    size_t size;
  };
  static const Record kRecords[] = {
      {"USERS.BBS", kUserRecordSize},     {"LASTREAD.BBS", kLastReadRecordSize},
      {"MSGHDR.BBS", kMessageHeaderSize}, {"MSGTXT.BBS", kTextBlockSize},
      {"MSGIDX.BBS", kIndexEntrySize},    {"MSGTOIDX.BBS", kToIndexEntrySize},
  };
  for (const Record& record : kRecords) {
    if (name == record.name) {
      return bytes.size() % record.size == 0
                 ? ""
                 : "not whole records of " + std::to_string(record.size);
    }
  }
  if (name == "MSGINFO.BBS") return bytes.size() == kMessageInfoSize ? "" : "size";
  if (name == "QUORVANE.DAT") return bytes.size() == kRunStateSize ? "" : "size";
  if (name == "CONFIG.BBS") return "";  // compared unchanged elsewhere
  if (path.starts_with(InBbs("NET\\")) && name.ends_with(".MSG")) {
    return bytes.size() >= kNetmailHeaderSize + 1 && bytes.back() == '\0' ? "" : "netmail form";
  }
  if (path.starts_with(InBbs("OUT\\")) && name.ends_with(".OUT")) {
    return bytes.size() >= kPacketHeaderSize + 2 && EndsWith(bytes, std::string_view("\0\0", 2))
               ? ""
               : "packet form";
  }
  // Text: the lists, logs and catalogues the fixture's control files name,
  // the flow files and the library. A control file from the input may name
  // other files, whose kind is not known here.
  static const std::vector<std::string> kTextFiles = {
      "FILES.LST", "OK.TXT",    "NEWFILES.LST", "TOP.LST",      "REPORT.TXT", "SYSOPS.LST",
      "ALL.LST",   "FILES.BBS", "AREAS.BBS",    "QUORVANE.CTL", "SYSTEM.LOG", "BT.LOG"};
  const bool text = std::find(kTextFiles.begin(), kTextFiles.end(), name) != kTextFiles.end() ||
                    path.starts_with(InBbs("OUT\\")) || IsLibraryFile(path, name);
  if (!text) return "";
  const size_t fault = TextFault(bytes);
  if (fault == std::string_view::npos) return "";
  const size_t from = fault < 40 ? 0 : fault - 40;
  return "text lines not ended by CR LF at byte " + std::to_string(fault) + ": " +
         Printable(bytes.substr(from, fault + 10 - from));
}

// Whether the SysOp's own input names the file, which then holds whatever
// he sent there (a list written over MSGIDX.BBS is his choice).
bool NamedByInput(std::string_view input, const std::string& path) {
  return UpperAscii(input).find(path.substr(path.rfind('\\') + 1)) != std::string::npos;
}

// Whether a line of the control file makes the BBS directory itself the
// robot's inbound folder, whose files are then moved like any other.
bool InboundIsTheBbs(std::string_view input) {
  const std::string text = UpperAscii(input);
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line = std::string_view(text).substr(start, end - start);
    start = end + 1;
    if (!line.starts_with("INBOUND ")) continue;
    line.remove_prefix(8);
    const std::string_view folder = line.substr(0, line.find_first_of(" \r"));
    if (folder == kBbs || folder == kBbsPrefix) return true;
  }
  return false;
}

void Check(const Target& target, std::string_view input, const MemoryPlatform& memory,
           const Before& before) {
  if (memory.OpenHandles() != 0) Broken("a file was left open");
  // The files are read from the drive one at a time: a snapshot of them all
  // would copy every file once more.
  std::vector<std::string> after = memory.Files();
  if (!std::is_sorted(after.begin(), after.end())) std::sort(after.begin(), after.end());
  auto exists = [&after](const std::string& path) {
    return std::binary_search(after.begin(), after.end(), path);
  };
  if (exists(InBbs("QUORVANE.$$$"))) Broken("the temporary file was left behind");
  if (!target.input_names_directories) {
    for (const auto& [path, bytes] : kOutsideFiles) {
      if (!exists(path) || memory.Contents(path) != bytes) {
        Broken("changed outside the BBS: " + path);
      }
    }
    for (const std::string& path : after) {
      if (!InsideBbs(path) && before.Find(path) == nullptr) {
        Broken("created outside the BBS: " + path);
      }
    }
  }
  if (target.remote_input) {
    for (const std::string& line : memory.log()) {
      for (size_t at = line.find(":\\"); at != std::string::npos; at = line.find(":\\", at + 1)) {
        const std::string_view path = std::string_view(line).substr(at == 0 ? 0 : at - 1);
        if (at == 0 || !(path.starts_with(kBbsPrefix) || path == kBbs ||
                         path.starts_with(std::string(kBbs) + " "))) {
          Broken("named outside the BBS: " + line);
        }
      }
    }
  }
  // CONFIG.BBS is only read, unless the SysOp's own control file sends a
  // list there (OUTPUTFILE C:\BBS\CONFIG.BBS) or has the robot move the
  // BBS directory's files (INBOUND C:\BBS), which is his choice.
  const std::string config_path = InBbs("CONFIG.BBS");
  const bool config_named = target.input_names_directories && NamedByInput(input, config_path);
  const bool config_moved =
      target.input_names_directories && !exists(config_path) && InboundIsTheBbs(input);
  if (!config_named && !config_moved &&
      (!exists(config_path) || memory.Contents(config_path) != *before.Find(config_path))) {
    Broken("CONFIG.BBS changed");
  }
  // A job never turns a well-formed file into a malformed one; what it
  // writes anew is always well formed. The log library copies the logs'
  // bytes as they are, so its files are as well formed as the logs were.
  bool logs_well_formed = true;
  for (const char* log : {"SYSTEM.LOG", "BT.LOG"}) {
    const std::string path = InBbs(log);
    const std::string* bytes = before.Find(path);
    if (bytes != nullptr && !FormFault(path, *bytes).empty()) logs_well_formed = false;
  }
  for (const std::string& path : after) {
    const std::string bytes = memory.Contents(path);
    const std::string* old = before.Find(path);
    if (old != nullptr && (*old == bytes || !FormFault(path, *old).empty())) continue;
    if (old == nullptr && before.HeldElsewhere(path, bytes)) continue;  // moved as it was
    if (!logs_well_formed && path.starts_with(InBbs("LIB\\"))) continue;
    if (target.input_names_directories && NamedByInput(input, path)) continue;
    const std::string fault = FormFault(path, bytes);
    if (!fault.empty()) Broken(path + ": " + fault);
  }
}

// The fixture's files by canonical path.
const Snapshot& Fixture() {
  static const Snapshot* const kFixture = [] {
    auto* files = new Snapshot;
    for (auto& [name, bytes] : BbsFiles()) files->emplace(InBbs(name), std::move(bytes));
    return files;
  }();
  return *kFixture;
}

const uint32_t kFixtureTime = At(1989, 12, 1, 10);

// The whole BBS and the machine around it, built once: each input's run
// starts on a copy of it.
const MemoryPlatform& BaseDrive() {
  static const MemoryPlatform* const kBase = [] {
    auto* memory = new MemoryPlatform;
    memory->SetClock({1989, 12, 4, 1, 9, 5, 30, 0});  // Monday 4 December 1989
    for (const auto& [path, bytes] : Fixture()) memory->PutFile(path, bytes, kFixtureTime);
    memory->SetFileTime(InBbs("FILES\\OLD.ZIP"), At(1989, 10, 1, 10));
    memory->SetFileTime(InBbs("FWD\\SEND.ZIP"), At(1989, 12, 4, 7));
    for (const char* dir : {"LIB", "OUT"}) memory->PutDir(InBbs(dir));
    for (const auto& [path, bytes] : kOutsideFiles) memory->PutFile(path, bytes);
    if (memory->ChangeDir(kBbs) != kNoError) Broken("no BBS directory");
    memory->ClearLog();
    return memory;
  }();
  return *kBase;
}

}  // namespace

const std::vector<Target>& Targets() { return kTargets; }

const Target& TargetNamed(std::string_view name) {
  for (const Target& target : kTargets) {
    if (target.name == name) return target;
  }
  throw std::invalid_argument("no fuzz target " + std::string(name));
}

std::vector<std::string> Unpack(std::span<const uint8_t> input, size_t files) {
  std::vector<std::string> parts;
  size_t at = 0;
  for (size_t i = 0; i + 1 < files; ++i) {
    size_t length = 0;
    if (at + 2 <= input.size()) length = input[at] | (size_t{input[at + 1]} << 8);
    at = std::min(at + 2, input.size());
    length = std::min(length, input.size() - at);
    parts.emplace_back(reinterpret_cast<const char*>(input.data() + at), length);
    at += length;
  }
  parts.emplace_back(reinterpret_cast<const char*>(input.data() + at), input.size() - at);
  return parts;
}

std::string Pack(const std::vector<std::string>& parts) {
  std::string packed;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    const size_t length = std::min<size_t>(parts[i].size(), 0xFFFF);
    packed += static_cast<char>(length & 0xFF);
    packed += static_cast<char>(length >> 8);
    packed += parts[i].substr(0, length);
  }
  if (!parts.empty()) packed += parts.back();
  return packed;
}

std::string DefaultInput(const Target& target) {
  const std::map<std::string, std::string> bbs = BbsFiles();
  std::vector<std::string> parts;
  for (const std::string& file : target.files) parts.push_back(DefaultPart(file, bbs, target.name));
  return Pack(parts);
}

void RunTarget(const Target& target, std::span<const uint8_t> input) {
  MemoryPlatform memory(BaseDrive());
  Before before{Fixture(), {}};
  std::vector<std::string> control = target.control;
  const std::vector<std::string> parts = Unpack(input, target.files.size());
  bool control_given = false;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& file = target.files[i];
    if (file == kLogLibChoice) {
      static const char* const kMailers[] = {"BINKLEY", "FRONTDOOR", "DBRIDGE"};
      static const char* const kPeriods[] = {"DAILY", "WEEKLY", "MONTHLY", "QUARTERLY", "YEARLY"};
      const uint8_t choice = parts[i].empty() ? 0 : static_cast<uint8_t>(parts[i][0]);
      control.push_back(std::string("LOGLIB ") + kPeriods[choice / 3 % 5] + " " +
                        kMailers[choice % 3] + " BT.LOG");
    } else if (file == kRequestText) {
      before.own.emplace_back(InBbs("NET\\2.MSG"), RequestBytes(TextLines(parts[i])));
    } else {
      before.own.emplace_back(InBbs(file), parts[i]);
      control_given = control_given || file == "QUORVANE.CTL";
    }
  }
  if (!control_given) before.own.emplace_back(InBbs("QUORVANE.CTL"), CrLf(control));
  for (const auto& [path, bytes] : before.own) memory.PutFile(path, bytes, kFixtureTime);
  memory.ClearLog();

  if (RunQuorvane(memory, target.args) != 0) Broken("exit code");
  // To see what a run did when reproducing an input.
  if (std::getenv("QUORVANE_FUZZ_CONSOLE") != nullptr) {
    std::fprintf(stderr, "%s", memory.console().c_str());
  }
  Check(target, {reinterpret_cast<const char*>(input.data()), input.size()}, memory, before);
}

}  // namespace quorvane::fuzz
