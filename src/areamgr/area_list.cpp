#include "areamgr/area_list.h"

#include "areamgr/text_lines.h"
#include "run/run_context.h"
#include "util/text.h"

namespace quorvane {

namespace {

bool IsDigits(std::string_view word) {
  if (word.empty()) return false;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The first word of an area line: a board number, or P for passed through.
bool IsBoardWord(std::string_view word) { return IsDigits(word) || word == "P" || word == "p"; }

}  // namespace

std::vector<LineWord> SplitWords(std::string_view line) {
  std::vector<LineWord> words;
  size_t pos = 0;
  while (true) {
    pos = line.find_first_not_of(' ', pos);
    if (pos == std::string_view::npos) break;
    size_t end = line.find(' ', pos);
    if (end == std::string_view::npos) end = line.size();
    words.push_back({pos, line.substr(pos, end - pos)});
    pos = end;
  }
  return words;
}

bool IsAreaLine(std::string_view line) {
  std::vector<LineWord> words = SplitWords(line);
  return !words.empty() && IsBoardWord(words[0].text);
}

std::optional<long> BoardNumber(std::string_view line) {
  std::vector<LineWord> words = SplitWords(line);
  if (words.empty() || !IsDigits(words[0].text)) return std::nullopt;
  // Anything longer than a board number is no board; keeps the value in range.
  if (words[0].text.size() > 6) return 1000000;
  return std::stol(std::string(words[0].text));
}

std::string_view NetNameOf(std::string_view line) {
  std::vector<LineWord> words = SplitWords(line);
  return words.size() < 2 ? std::string_view() : words[1].text;
}

bool LoadAreaList(RunContext& run, AreaList* areas) {
  // A file read only in part would lose its tail when written back.
  if (ReadTextLines(run, kAreasFile, &areas->Lines) != TextLinesResult::kDone) return false;
  areas->Loaded = true;
  return true;
}

void SaveAreaList(RunContext& run, const AreaList& areas) {
  run.dos.ConsoleLine("Writing maintained AREAS.BBS");
  std::vector<std::string> lines;
  lines.reserve(areas.Lines.size());
  for (const std::string& line : areas.Lines) {
    size_t end = line.find_last_not_of(' ');
    lines.push_back(end == std::string::npos ? std::string() : line.substr(0, end + 1));
  }
  ReplaceTextLines(run, kAreasFile, lines);  // failures are not reported
}

size_t FindArea(const AreaList& areas, std::string_view name) {
  const std::string wanted = UpperText(name);
  for (size_t i = 0; i < areas.Lines.size(); ++i) {
    std::vector<LineWord> words = SplitWords(areas.Lines[i]);
    // A line without a netname is found by no name, not even an empty one:
    // a join would make the node its netname.
    if (words.size() >= 2 && IsBoardWord(words[0].text) && UpperText(words[1].text) == wanted) {
      return i + 1;
    }
  }
  return 0;
}

NodePlace FindNode(std::string_view line, std::string_view node_text) {
  std::vector<LineWord> words = SplitWords(line);
  std::string net;
  for (size_t i = 2; i < words.size(); ++i) {
    std::string_view word = words[i].text;
    size_t slash = word.find('/');
    std::string_view node_part = word;
    NodeListing listing = NodeListing::kListedShort;
    if (slash != std::string_view::npos) {
      net = std::string(word.substr(0, slash));
      node_part = word.substr(slash + 1);
      listing = NodeListing::kListedInFull;
    }
    if (net + "/" + std::string(node_part) == node_text) return {listing, words[i].position};
  }
  return {};
}

}  // namespace quorvane
