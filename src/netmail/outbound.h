// Names of a node's files in the mailer's outbound directory, and the one way
// lines are added to its flow and request files.
#ifndef QUORVANE_NETMAIL_OUTBOUND_H_
#define QUORVANE_NETMAIL_OUTBOUND_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvane {

struct RunContext;

// The 16 bits as four upper-case hexadecimal digits: 500 -> "01F4".
std::string HexWord(uint16_t value);

// Net and node as eight hexadecimal digits: 2/500 -> "000201F4". Negative
// numbers are taken as their unsigned 16 bits.
std::string OutboundName(int16_t net, int16_t node);

// OUTBOUND + "\" + OutboundName + "." + extension (FLO, CLO, DLO, HLO, REQ, OUT).
std::string OutboundFile(const RunContext& run, int16_t net, int16_t node,
                         std::string_view extension);

// Appends line and CR LF to the file, creating it when it cannot be opened for
// appending; a last line left without its line end gets one first. Prints
// nothing; a line that cannot be written is lost silently, and no code of its
// own is left behind for a later test. A code pending from before stays
// pending and has no say in whether the file is created anew.
void AppendFlowLine(RunContext& run, std::string_view file_name, std::string_view line);

// Makes the flow file exist, empty when it is new, so that the mailer calls
// the node; an existing one is left as it is. Best effort and silent, as
// AppendFlowLine.
void EnsureFlowFile(RunContext& run, std::string_view file_name);

}  // namespace quorvane

#endif  // QUORVANE_NETMAIL_OUTBOUND_H_
