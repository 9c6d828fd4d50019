/*
 * Loads a text file as a list of lines and writes such a list back over a file. Reading opens the
 * file as records of one byte, so the record count is the length in bytes, and passes the whole
 * content to SplitTextLines. Both directions drop any pending I/O code first and collect their own
 * with TakeIoError after each stage, which tells a file that did not open from one that failed
 * later.
 */
#include "areamgr/text_lines.h"

#include "platform/dos.h"
#include "run/run_context.h"

namespace quorvane {

std::vector<std::string> SplitTextLines(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find(kCtrlZ));
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t end = bytes.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = bytes.size();
    lines.emplace_back(bytes.substr(pos, end - pos));
    if (end == bytes.size()) break;
    // CR LF counts as one line end. "A\r\n\nB" gives "A", "" and "B": the first end takes two
    // bytes, the lone LF closes an empty line. A line end at the very end adds no empty line,
    // because pos then equals the size.
    bool cr_lf = bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n';
    pos = end + (cr_lf ? 2 : 1);
  }
  return lines;
}

TextLinesResult ReadTextLines(RunContext& run, std::string_view path,
                              std::vector<std::string>* lines) {
  Dos& dos = run.dos;
  DropIoError(run, "an earlier step's code is not this file's");
  RecordFile file;
  dos.OpenRecords(file, path, 1, OpenMode::kRead);
  if (TakeIoError(run) != kNoError || !file.is_open()) return TextLinesResult::kNotOpened;
  std::string bytes(static_cast<size_t>(dos.RecordCount(file)), '\0');
  size_t got = dos.ReadBlock(file, {reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()});
  dos.Close(file);
  // A read that reports no error but delivers fewer bytes than the record count is refused as
  // well.
  if (TakeIoError(run) != kNoError || got != bytes.size()) return TextLinesResult::kFailed;
  *lines = SplitTextLines(bytes);
  return TextLinesResult::kDone;
}

TextLinesResult ReplaceTextLines(RunContext& run, std::string_view path,
                                 const std::vector<std::string>& lines) {
  Dos& dos = run.dos;
  DropIoError(run, "an earlier step's code is not this file's");
  TextFile file;
  dos.CreateText(file, path);
  if (TakeIoError(run) != kNoError || !file.is_open()) return TextLinesResult::kNotOpened;
  for (const std::string& line : lines) dos.WriteLine(file, line);
  // Lines skipped after a failure would make a short file: keep the old one.
  if (TakeIoError(run) != kNoError) {
    // The failure must be noticed before Close, since closing is what completes the replacement.
    dos.Abandon(file);
    return TextLinesResult::kFailed;
  }
  dos.Close(file);
  return TakeIoError(run) == kNoError ? TextLinesResult::kDone : TextLinesResult::kFailed;
}

}  // namespace quorvane
