// Reads a log's lines whole, however long they are, in large sequential
// blocks, and can go back to a line it has passed by that line's offset.
#ifndef QUORVANE_LOGLIB_LOG_READER_H_
#define QUORVANE_LOGLIB_LOG_READER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"
#include "util/line_breaks.h"

namespace quorvane {

// Lines end in CR LF, CR or LF. Ctrl-Z bytes at the very end of the file are
// its DOS end mark and are dropped; a Ctrl-Z with text after it is kept as a
// byte of its line, so that no text behind it is lost when the log is cut.
// A failed read ends the lines; the code stays recorded in the Dos.
class LogReader {
 public:
  // file is open for reading with records of one byte.
  LogReader(Dos& dos, RecordFile& file);

  // The next line without its line end, and the offset of its first byte.
  // The view is good until the next call.
  bool Next(std::string_view* line, uint64_t* offset);
  bool Next(std::string* line, uint64_t* offset);
  // True when no further line follows.
  bool AtEnd();
  // Reads on from offset, which is 0 or one that Next gave.
  void Seek(uint64_t offset);
  // The file's size less its end mark.
  uint64_t text_end() const { return text_end_; }

  // The whole lines of the block in hand from the reader's place on: a line
  // starts at begin and after each break before end. The view is good until
  // the next call of any kind.
  struct Lines {
    const uint8_t* data;
    const LineBreakMap* map;
    size_t begin, end;
  };
  // False when no whole line starts at the reader's place in the block (the
  // line goes on into the next one, or the text has ended): Next gives it.
  bool WholeLines(Lines* lines);
  // Goes on from a line start of those WholeLines gave, or their end.
  void Advance(size_t at);

 private:
  // Makes the byte at pos_ available; false at the end of the text.
  bool Fill();
  // Passes over the LF of a CR LF whose CR ended the block before.
  bool SkipPendingLf();

  Dos& dos_;
  RecordFile& file_;
  uint64_t text_end_ = 0;  // file size less the trailing Ctrl-Z bytes
  std::vector<uint8_t> buffer_;
  size_t size_ = 0;  // bytes of buffer_ in use
  LineBreakMap breaks_;
  uint64_t buffer_start_ = 0;  // file offset of buffer_[0]
  size_t pos_ = 0;
  bool after_cr_ = false;
  std::string carried_;  // a line that runs on from one block into the next
};

}  // namespace quorvane

#endif  // QUORVANE_LOGLIB_LOG_READER_H_
