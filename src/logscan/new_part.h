// Reading the part of SYSTEM.LOG written since the last run: the lines up
// to and including the last run's minute are passed over, the rest scanned
// for calls, new callers and uploads. Only the lines that can hold one of
// them are taken apart; the others are passed over a block at a time.
#ifndef QUORVANE_LOGSCAN_NEW_PART_H_
#define QUORVANE_LOGSCAN_NEW_PART_H_

#include <cstdint>
#include <optional>
#include <string>

#include "logscan/system_log.h"
#include "platform/dos.h"

namespace quorvane {

// Reads the log (open for reading with records of one byte) from the first
// line whose stamp key (StampKey) is above past on, or from its start when
// past is not given, into the findings. dated_stamp becomes the stamp of the
// last line read whose stamp is a date, and stays empty when none was.
void ReadNewPart(Dos& dos, RecordFile& log, std::optional<int32_t> past, LogFindings* findings,
                 std::string* dated_stamp);

}  // namespace quorvane

#endif  // QUORVANE_LOGSCAN_NEW_PART_H_
