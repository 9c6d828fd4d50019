/*
 * Collects the text of outgoing messages for one request and writes them as netmail. StartMessage
 * sets the header, AddLine fills the message and puts it aside when full, and SendMessage writes
 * the parts in order.
 */
#include "areamgr/session.h"

#include "netmail/netmail_name.h"
#include "run/run_context.h"

namespace quorvane {

void StartMessage(OutgoingMessage* out, const NetmailMessage& header) {
  out->msg = header;
  for (std::string& line : out->msg.Lines) line.clear();
  out->msg.LineCount = 0;
  out->text_bytes = 0;
  out->full_parts.clear();
}

// The line is cut first, so the size counted is the size stored. A line that would break either
// limit opens a new part, which keeps the header because only the lines are cleared.
void AddLine(OutgoingMessage* out, std::string_view line) {
  line = line.substr(0, kNetmailLineWidth);
  size_t needed = line.size() + 2;  // with its CR LF
  if (out->msg.LineCount >= kMaxNetmailLines || out->text_bytes + needed > kMaxNetmailText) {
    out->full_parts.push_back(out->msg);
    for (std::string& old : out->msg.Lines) old.clear();
    out->msg.LineCount = 0;
    out->text_bytes = 0;
  }
  AppendNetmailLine(&out->msg, line);
  out->text_bytes += needed;
}

void SendMessage(RunContext& run, OutgoingMessage* out) {
  for (NetmailMessage& part : out->full_parts) {
    part.Attributes = KillSentBit | LocalBit;
    WriteNewNetmail(run, part);
  }
  // Emptied so that a second send would not write these parts again.
  out->full_parts.clear();
  out->msg.Attributes = KillSentBit | LocalBit;
  WriteNewNetmail(run, out->msg);
}

void WriteNewNetmail(RunContext& run, const NetmailMessage& msg) {
  // The name is looked up for each message just before it is written, so a part already on disk is
  // taken into account.
  WriteNetmail(run, NextNetmailName(run, run.settings.MATRIX), msg);
}

AreaSession::AreaSession(RunContext& run_in)
    : run(run_in),
      request(std::make_unique<NetmailMessage>()),
      reply(std::make_unique<OutgoingMessage>()) {
  if (NotifyConfigured()) notify = std::make_unique<OutgoingMessage>();
}

bool AreaSession::NotifyConfigured() const { return run.settings.NotifyNet != 0; }

void Reply(AreaSession& session, std::string_view line) { AddLine(session.reply.get(), line); }

void Notify(AreaSession& session, std::string_view line) {
  if (session.notify) AddLine(session.notify.get(), line);
}

void ReportLater(AreaSession& session, std::string line) {
  session.held_report.push_back(std::move(line));
}

}  // namespace quorvane
