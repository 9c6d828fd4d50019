#include "netmail/outbound.h"

#include "platform/dos.h"
#include "run/run_context.h"

namespace quorvane {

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
  TextFile file;
  run.dos.AppendText(file, file_name);
  if (run.dos.TakeFileError() != kNoError) run.dos.CreateText(file, file_name);
  run.dos.WriteLine(file, line);
  run.dos.Close(file);
  run.dos.DropFileError("the mailer's files are best effort: no later job's error");
}

void EnsureFlowFile(RunContext& run, std::string_view file_name) {
  NoteIoError(run);
  TextFile file;
  run.dos.AppendText(file, file_name);
  if (run.dos.TakeFileError() != kNoError) run.dos.CreateText(file, file_name);
  run.dos.Close(file);
  run.dos.DropFileError("the mailer's files are best effort: no later job's error");
}

}  // namespace quorvane
