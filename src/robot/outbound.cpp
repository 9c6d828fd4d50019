#include "robot/outbound.h"

#include <algorithm>
#include <vector>

#include "driver/run_context.h"
#include "platform/dos.h"

namespace quorvane {

namespace {

// Whether the file's text (up to a Ctrl-Z) stops inside a line, as a catalogue
// saved by an editor without a final line end does. Unreadable counts as no.
bool EndsInsideALine(Platform& platform, std::string_view file_name) {
  constexpr uint64_t kTail = 128;  // as far back as an append looks for a Ctrl-Z
  HostHandle handle = -1;
  if (platform.Open(file_name, OpenMode::kRead, &handle) != kNoError) return false;
  uint64_t size = 0;
  std::vector<uint8_t> tail;
  size_t got = 0;
  if (platform.FileSize(handle, &size) == kNoError && size > 0) {
    uint64_t start = size > kTail ? size - kTail : 0;
    tail.resize(static_cast<size_t>(size - start));
    if (platform.ReadAt(handle, start, tail, &got) != kNoError) got = 0;
  }
  platform.Close(handle);
  tail.resize(got);
  tail.erase(std::find(tail.begin(), tail.end(), static_cast<uint8_t>(kCtrlZ)), tail.end());
  return !tail.empty() && tail.back() != '\n' && tail.back() != '\r';
}

}  // namespace

std::string HexWord(uint16_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text(4, '0');
  for (int i = 3; i >= 0; --i) {
    text[i] = kDigits[value & 0xF];
    value >>= 4;
  }
  return text;
}

std::string OutboundName(int16_t net, int16_t node) {
  return HexWord(static_cast<uint16_t>(net)) + HexWord(static_cast<uint16_t>(node));
}

std::string OutboundFile(const RunContext& run, int16_t net, int16_t node,
                         std::string_view extension) {
  return run.settings.OUTBOUND + "\\" + OutboundName(net, node) + "." + std::string(extension);
}

void AppendFlowLine(RunContext& run, std::string_view file_name, std::string_view line) {
  // Only this open's own failure may make a new file: a code left pending by
  // an earlier step would otherwise replace a flow file full of queued lines.
  NoteIoError(run);
  // Appended behind an unended last line, the line would fuse with it.
  bool unended = EndsInsideALine(run.dos.platform(), file_name);
  TextFile file;
  run.dos.AppendText(file, file_name);
  if (run.dos.TakeFileError() != kNoError) {
    run.dos.CreateText(file, file_name);
  } else if (unended) {
    run.dos.Write(file, "\r\n");
  }
  run.dos.WriteLine(file, line);
  run.dos.Close(file);
  // The mailer's files are best effort: what failed here is not a later job's error.
  run.dos.TakeFileError();
}

}  // namespace quorvane
