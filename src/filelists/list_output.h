// Where a list's lines go: a text file (CR LF) or, for a download list
// without OUTPUTFILE, the console (LF, among the console's own lines).
#ifndef QUORVANE_FILELISTS_LIST_OUTPUT_H_
#define QUORVANE_FILELISTS_LIST_OUTPUT_H_

#include <string_view>

#include "platform/dos.h"

namespace quorvane {

class ListOutput {
 public:
  // Lines go to file; it must stay open while lines are written.
  ListOutput(Dos& dos, TextFile& file) : dos_(dos), file_(&file) {}
  // Lines go to the console.
  explicit ListOutput(Dos& dos) : dos_(dos) {}

  void Line(std::string_view text) {
    if (file_ != nullptr)
      dos_.WriteLine(*file_, text);
    else
      dos_.ConsoleLine(text);
  }

 private:
  Dos& dos_;
  TextFile* file_ = nullptr;
};

}  // namespace quorvane

#endif  // QUORVANE_FILELISTS_LIST_OUTPUT_H_
