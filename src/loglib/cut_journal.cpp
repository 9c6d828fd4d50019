/*
 * Stores and reads the record that lets an interrupted log cut be undone or resumed, and puts
 * library files back from it. InspectLibrary measures a library file before it is changed, and
 * WriteCutJournal saves those measurements with the log's name, head and offset. ReadCutJournal
 * gives them back only when all of its checks pass, and UndoLibrary cuts a file back by them.
 * Failures of file work are left in the Dos object, so a caller must look there after writing,
 * inspecting or undoing.
 */
#include "loglib/cut_journal.h"

#include <string>
#include <vector>

#include "util/text.h"

namespace quorvane {

namespace {

constexpr std::string_view kMagic = "QUORVANE LOG CUT";
constexpr size_t kTailStep = 128;

// The log's head may hold line ends, Ctrl-Z or zero bytes; as hex it stays on one text line. The
// unsigned char keeps bytes from 0x80 up from giving a negative index.
std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (unsigned char c : bytes) {
    text += kDigits[c >> 4];
    text += kDigits[c & 15];
  }
  return text;
}

// Takes just what Hex writes: pairs of digits with capital letters. "3033" gives the two bytes
// "03"; "303" is refused for its odd length, and empty text gives no bytes.
std::optional<std::string> FromHex(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  for (size_t i = 0; i < text.size(); i += 2) {
    auto digit = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    int high = digit(text[i]), low = digit(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes += static_cast<char>(high * 16 + low);
  }
  return bytes;
}

std::optional<uint64_t> Number(std::string_view text) {
  // Nineteen digits always fit in 64 bits, while twenty could overflow, so longer text is refused
  // before the sum starts.
  if (text.empty() || text.size() > 19) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value;
}

// The line's text after "KEY ", when it starts so.
std::optional<std::string_view> Field(std::string_view line, std::string_view key) {
  // The length is tested before the index, so a line that is just the key is refused without
  // reading past its end.
  if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != ' ') {
    return std::nullopt;
  }
  return line.substr(key.size() + 1);
}

}  // namespace

std::optional<CutJournal> ReadCutJournal(Dos& dos) {
  TextFile file;
  dos.OpenText(file, kCutJournalFile);
  std::vector<std::string> lines;
  std::string line;
  while (file.is_open() && dos.ReadLine(file, &line)) lines.push_back(line);
  if (file.is_open()) dos.Close(file);
  // The error is taken first, whatever the lines hold, so a journal that cannot be opened shows
  // only as an empty result and leaves no code behind.
  if (dos.TakeFileError() != kNoError || lines.size() < 4 || lines[0] != kMagic)
    return std::nullopt;
  CutJournal journal;
  // These views point into lines, which must not change until their text has been copied into the
  // journal.
  auto log = Field(lines[1], "LOG");
  auto head = Field(lines[2], "HEAD");
  auto done = Field(lines[3], "DONE");
  if (!log || !done) return std::nullopt;
  // The head of an empty log is written as a bare HEAD, which Field refuses; it counts as no bytes
  // here, and the next check turns away any other line without the field.
  std::optional<std::string> head_bytes = head ? FromHex(*head) : std::string();
  if (lines[2] != "HEAD" && !head) return std::nullopt;
  std::optional<uint64_t> offset = Number(*done);
  if (!head_bytes || !offset) return std::nullopt;
  journal.log = std::string(*log);
  journal.head = *head_bytes;
  journal.done = *offset;
  // Four lines and then pairs make an even count; an odd one means the last pair was cut short.
  if (lines.size() % 2 != 0) return std::nullopt;
  for (size_t at = 4; at + 1 < lines.size(); at += 2) {
    auto name = Field(lines[at], "FILE");
    auto old = Field(lines[at + 1], "OLD");
    if (!name || !old) return std::nullopt;
    LibraryBefore before;
    before.name = std::string(*name);
    if (*old != "NONE") {
      size_t blank = old->find(' ');
      if (blank == std::string_view::npos) return std::nullopt;
      auto size = Number(old->substr(0, blank)), keep = Number(old->substr(blank + 1));
      // UndoLibrary subtracts keep from size, both unsigned, so a keep beyond the size, as in "OLD
      // 5 6", must not get through.
      if (!size || !keep || *keep > *size) return std::nullopt;
      before.existed = true;
      before.size = *size;
      before.keep = *keep;
    }
    journal.files.push_back(before);
  }
  return journal;
}

void WriteCutJournal(Dos& dos, const CutJournal& journal) {
  TextFile file;
  dos.CreateText(file, kCutJournalFile);
  dos.WriteLine(file, kMagic);
  dos.WriteLine(file, "LOG " + journal.log);
  dos.WriteLine(file, journal.head.empty() ? std::string("HEAD") : "HEAD " + Hex(journal.head));
  dos.WriteLine(file, "DONE " + std::to_string(journal.done));
  for (const LibraryBefore& before : journal.files) {
    dos.WriteLine(file, "FILE " + before.name);
    dos.WriteLine(file, before.existed ? "OLD " + std::to_string(before.size) + " " +
                                             std::to_string(before.keep)
                                       : std::string("OLD NONE"));
  }
  if (file.is_open()) dos.Close(file);
}

void EraseCutJournal(Dos& dos) { dos.Erase(kCutJournalFile); }

LibraryBefore InspectLibrary(Dos& dos, const std::string& name) {
  LibraryBefore before;
  before.name = name;
  RecordFile file;
  dos.OpenRecords(file, name, 1, OpenMode::kRead);
  // A file not found is a normal state and leaves no error. Any other code is recorded again, and
  // existed is still false then: the caller must check the error before using the result, because
  // undoing it would erase the file.
  int16_t code = dos.TakeFileError();
  if (code == kFileNotFound) return before;
  if (code != kNoError) {
    dos.RecordFileError(code);
    return before;
  }
  before.existed = true;
  before.size = dos.RecordCount(file);
  // The end mark: every Ctrl-Z at the very end, however far it reaches back.
  before.keep = before.size;
  uint8_t tail[kTailStep];
  // Steps back from the end until a block holds a byte other than Ctrl-Z. With 300 bytes of which
  // the last 130 are Ctrl-Z, the first pass reads from 172 and keeps nothing, so keep becomes 172;
  // the second reads from 44, keeps 126 and gives 170. A file of nothing but Ctrl-Z ends at 0.
  while (before.keep > 0) {
    uint64_t start = before.keep > kTailStep ? before.keep - kTailStep : 0;
    size_t want = static_cast<size_t>(before.keep - start);
    dos.Seek(file, start);
    if (dos.ReadBlock(file, {tail, want}) != want) {
      dos.RecordFileError(kReadPastEnd);
      break;
    }
    size_t kept = want;
    while (kept > 0 && tail[kept - 1] == kCtrlZ) --kept;
    before.keep = start + kept;
    if (kept > 0) break;
  }
  dos.Close(file);
  return before;
}

// Can be repeated after a crash: the text before keep is not touched, and the end mark is built
// anew from the two numbers.
void UndoLibrary(Dos& dos, const LibraryBefore& before) {
  if (!before.existed) {
    dos.Erase(before.name);
    if (dos.file_error() == kFileNotFound) dos.DropFileError("a file never made needs no undoing");
    return;
  }
  RecordFile file;
  dos.OpenRecords(file, before.name, 1, OpenMode::kReadWrite);
  if (!file.is_open()) {
    if (dos.file_error() == kFileNotFound) dos.DropFileError("a file gone needs no undoing");
    return;
  }
  // A file shorter than its old text was not made by this period: left alone.
  if (dos.RecordCount(file) < before.keep) {
    dos.Close(file);
    return;
  }
  // The new lines start at keep; the end mark behind it is put back.
  dos.Seek(file, before.keep);
  // Cuts at the current position, so the seek has to come first.
  dos.Truncate(file);
  // InspectLibrary counted nothing but Ctrl-Z between keep and size, so the length alone restores
  // the mark: size 120 and keep 118 give two bytes.
  if (before.size > before.keep) {
    std::string mark(static_cast<size_t>(before.size - before.keep), kCtrlZ);
    dos.WriteBlock(file, {reinterpret_cast<const uint8_t*>(mark.data()), mark.size()});
  }
  dos.Close(file);
}

}  // namespace quorvane
