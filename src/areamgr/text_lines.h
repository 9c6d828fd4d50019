// Whole text files read and replaced as lists of lines, for the files the
// area manager edits and writes back: no line is cut, and a replacement that
// fails on the way never takes the old file's place.
#ifndef QUORVANE_AREAMGR_TEXT_LINES_H_
#define QUORVANE_AREAMGR_TEXT_LINES_H_

#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

struct RunContext;

enum class TextLinesResult { kDone, kNotOpened, kFailed };

// Line ends CR LF, CR or LF; Ctrl-Z ends the text. kFailed when the file
// opened but could not be read whole (*lines is then left alone).
TextLinesResult ReadTextLines(RunContext& run, std::string_view path,
                              std::vector<std::string>* lines);

// Writes every line with CR LF into a replacement of the file; any failure
// abandons it and the old file stays. Clears the file-error codes either way.
TextLinesResult ReplaceTextLines(RunContext& run, std::string_view path,
                                 const std::vector<std::string>& lines);

// The lines of a text's bytes, as ReadTextLines splits them.
std::vector<std::string> SplitTextLines(std::string_view bytes);

}  // namespace quorvane

#endif  // QUORVANE_AREAMGR_TEXT_LINES_H_
