#include "areamgr/area_list.h"

#include <algorithm>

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

namespace {

// The first two words of a line, found without splitting the rest.
struct LeadWords {
  std::string_view board, name;
  size_t after = 0;  // where the search for the third word starts
};

LineWord NextWord(std::string_view line, size_t* pos) {
  size_t start = line.find_first_not_of(' ', *pos);
  if (start == std::string_view::npos) {
    *pos = line.size();
    return {line.size(), {}};
  }
  size_t end = line.find(' ', start);
  if (end == std::string_view::npos) end = line.size();
  *pos = end;
  return {start, line.substr(start, end - start)};
}

LeadWords LeadOf(std::string_view line) {
  size_t pos = 0;
  LeadWords lead;
  lead.board = NextWord(line, &pos).text;
  lead.name = NextWord(line, &pos).text;
  lead.after = pos;
  return lead;
}

// Adds line to the ascending list, or takes it out; a line goes in once.
void Change(std::vector<size_t>* lines, size_t line, bool add) {
  auto at = std::lower_bound(lines->begin(), lines->end(), line);
  bool present = at != lines->end() && *at == line;
  if (add && !present) lines->insert(at, line);
  if (!add && present) lines->erase(at);
}

// Puts the line's netname and nodes into the index, or takes them out. The
// nodes are read as FindNode reads them: a bare number takes the net of the
// nearest full entry before it.
void IndexLine(AreaIndex* index, size_t line, std::string_view text, bool add) {
  LeadWords lead = LeadOf(text);
  if (!IsBoardWord(lead.board) || lead.name.empty()) return;
  Change(&index->by_name[UpperText(lead.name)], line, add);
  std::string net, key;
  size_t pos = lead.after;
  for (LineWord word = NextWord(text, &pos); !word.text.empty(); word = NextWord(text, &pos)) {
    size_t slash = word.text.find('/');
    std::string_view node_part = word.text;
    if (slash != std::string_view::npos) {
      net.assign(word.text.substr(0, slash));
      node_part = word.text.substr(slash + 1);
    }
    key.assign(net).append("/").append(node_part);
    Change(&index->by_node[key], line, add);
  }
}

}  // namespace

bool IsAreaLine(std::string_view line) { return IsBoardWord(LeadOf(line).board); }

std::optional<long> BoardNumber(std::string_view line) {
  std::string_view board = LeadOf(line).board;
  if (!IsDigits(board)) return std::nullopt;
  // Anything longer than a board number is no board; keeps the value in range.
  if (board.size() > 6) return 1000000;
  return std::stol(std::string(board));
}

std::string_view NetNameOf(std::string_view line) { return LeadOf(line).name; }

void SetAreaLines(AreaList* areas, std::vector<std::string> lines) {
  areas->Lines = std::move(lines);
  areas->index = AreaIndex{};
  for (size_t i = 0; i < areas->Lines.size(); ++i)
    IndexLine(&areas->index, i, areas->Lines[i], true);
  MarkAreaList(areas);
}

void SetAreaLine(AreaList* areas, size_t line, std::string text) {
  std::string& now = areas->Lines[line - 1];
  IndexLine(&areas->index, line - 1, now, false);
  if (line - 1 < areas->marked_size) areas->undo.emplace_back(line - 1, std::move(now));
  now = std::move(text);
  IndexLine(&areas->index, line - 1, now, true);
}

void AddAreaLine(AreaList* areas, std::string text) {
  areas->Lines.push_back(std::move(text));
  IndexLine(&areas->index, areas->Lines.size() - 1, areas->Lines.back(), true);
}

void MarkAreaList(AreaList* areas) {
  areas->marked_size = areas->Lines.size();
  areas->undo.clear();
}

void RollBackAreaList(AreaList* areas) {
  std::vector<std::string>& lines = areas->Lines;
  for (size_t i = areas->undo.size(); i-- > 0;) {
    auto& [line, old] = areas->undo[i];
    IndexLine(&areas->index, line, lines[line], false);
    lines[line] = std::move(old);
    IndexLine(&areas->index, line, lines[line], true);
  }
  for (size_t line = areas->marked_size; line < lines.size(); ++line) {
    IndexLine(&areas->index, line, lines[line], false);
  }
  lines.resize(areas->marked_size);
  areas->undo.clear();
}

bool LoadAreaList(RunContext& run, AreaList* areas) {
  // A file read only in part would lose its tail when written back.
  std::vector<std::string> lines;
  if (ReadTextLines(run, kAreasFile, &lines) != TextLinesResult::kDone) return false;
  SetAreaLines(areas, std::move(lines));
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
  // A line without a netname is found by no name, not even an empty one:
  // a join would make the node its netname. Such lines are not indexed.
  auto found = areas.index.by_name.find(UpperText(name));
  if (found == areas.index.by_name.end() || found->second.empty()) return 0;
  return found->second.front() + 1;
}

std::optional<long> FindBoard(const AreaList& areas, std::string_view upper_name) {
  auto found = areas.index.by_name.find(std::string(upper_name));
  if (found == areas.index.by_name.end()) return std::nullopt;
  for (size_t line : found->second) {
    if (std::optional<long> board = BoardNumber(areas.Lines[line])) return board;
  }
  return std::nullopt;
}

const std::vector<size_t>& LinesListing(const AreaList& areas, const std::string& node_text) {
  static const std::vector<size_t> kNone;
  auto found = areas.index.by_node.find(node_text);
  return found == areas.index.by_node.end() ? kNone : found->second;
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
