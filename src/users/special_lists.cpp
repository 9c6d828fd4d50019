/*
 * Builds the text lists of callers and copies their sections out of user-info files.
 * EraseSpecialLists has to run before the first ListCaller of a pass: ListCaller appends to
 * whatever list it finds and writes the header only when it has to create the file. It opens and
 * closes the list for every caller, so no handle is held between calls.
 */
#include "users/special_lists.h"

#include "platform/dos.h"

namespace quorvane {

namespace {

constexpr char kNoInfo[] = "***** NO INFO ABOUT THIS USER *****";

// Pascal's Write(n:width): blanks in front, never cut.
std::string RightAligned(int64_t n, size_t width) {
  // The minus sign counts towards the width: -5 in width 6 gets four blanks.
  std::string text = std::to_string(n);
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

bool IsHeaderLine(std::string_view line) { return line.substr(0, 2) == "**"; }

// Copies the body of every section of this caller, in file order; the line
// that ends a section is itself tested as a header.
void WriteInfoPart(RunContext& run, TextFile& list, const std::string& info_file,
                   const std::string& name) {
  Dos& dos = run.dos;
  bool found = false;
  TextFile info;
  dos.OpenText(info, info_file);
  if (TakeIoError(run) == kNoError) {
    bool copying = false;
    std::string line;
    while (dos.ReadLine(info, &line)) {
      if (IsHeaderLine(line)) {
        // The match is case-sensitive, and a header without a name equals no caller, so it ends
        // the section being copied.
        copying = InfoSectionName(line) == name;
        // The header alone counts as found, so an empty section does not bring the no-info line.
        found = found || copying;
      } else if (copying) {
        dos.WriteLine(list, line);
      }
    }
    dos.Close(info);
    NoteIoError(run);
  }
  if (!found) dos.WriteLine(list, kNoInfo);
}

}  // namespace

std::optional<std::string> InfoSectionName(std::string_view line) {
  if (!IsHeaderLine(line)) return std::nullopt;
  size_t answered = line.find("answered");
  if (answered == std::string_view::npos) return std::nullopt;
  // The name ends one blank before "answered"; column 4 is index 3.
  if (answered < 4) return std::string();
  // In "** Ann answered" the word starts at index 7, so 3 characters are taken from index 3. The
  // check above keeps this unsigned subtraction from wrapping.
  return std::string(line.substr(3, answered - 4));
}

void EraseSpecialLists(RunContext& run) {
  for (const SpecialListEntry& entry : run.settings.SpecialLists) {
    run.dos.Erase(entry.ListFile);
    DropIoError(run, "a list that is not there needs no erasing");
  }
}

void ListCaller(RunContext& run, const SpecialListEntry& entry, uint64_t number,
                const UserRecord& user) {
  Dos& dos = run.dos;
  DropIoError(run, "an error left by an earlier step must not pass for a failed append");
  TextFile list;
  dos.AppendText(list, entry.ListFile);
  // Any failure to append leads to an attempt to create, so only a second failure is fatal.
  if (TakeIoError(run) != kNoError) {
    dos.CreateText(list, entry.ListFile);
    if (TakeIoError(run) != kNoError) {
      FatalError(run, "THE SPECIAL LIST NAME \"" + entry.ListFile + "\" IS NOT A LEGAL FILENAME");
    }
    dos.WriteLine(list, "");
    dos.WriteLine(list, "Special list of users with security-level" + RightAligned(entry.Level, 6));
    dos.WriteLine(list, "");
    dos.WriteLine(list, "NUMBER   NAME");
  }
  dos.WriteLine(list, RightAligned(static_cast<int64_t>(number), 6) + "   " + user.Name);
  if (!entry.InfoFile.empty()) {
    dos.WriteLine(list, "");
    WriteInfoPart(run, list, entry.InfoFile, user.Name);
    dos.WriteLine(list, "");
  }
  dos.Close(list);
  DropIoError(run, "write errors of the lists are not reported");
}

}  // namespace quorvane
