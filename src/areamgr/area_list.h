// AREAS.BBS, the echomail conferences and the nodes each is passed to, held
// in memory for one area maintenance run. A line is "board netname nodes...";
// board is a number or P (passed through); other lines carry no meaning and
// are written back as they were. Node entries are net/node in full, or a bare
// node number that belongs to the net of the nearest full entry before it.
#ifndef QUORVANE_AREAMGR_AREA_LIST_H_
#define QUORVANE_AREAMGR_AREA_LIST_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorvane {

struct RunContext;

inline constexpr char kAreasFile[] = "AREAS.BBS";
inline constexpr size_t kMaxAreaName = 20;

// Where each netname and each node stands, so that a request's lookups do
// not read every line again: upper-cased netname -> the area lines of that
// name, node text ("2/5") -> the area lines with a netname that list it; each
// in ascending line order (0-based).
struct AreaIndex {
  std::unordered_map<std::string, std::vector<size_t>> by_name;
  std::unordered_map<std::string, std::vector<size_t>> by_node;
};

// Every line of the file in file order, never cut: the list has no line limit,
// so no line of a large file is dropped when it is written back. Lines are
// changed through SetAreaLines, SetAreaLine and AddAreaLine, which keep the
// index and, between MarkAreaList and RollBackAreaList, the old lines.
struct AreaList {
  std::vector<std::string> Lines;
  bool Loaded = false;
  AreaIndex index;
  size_t marked_size = 0;                            // lines when marked
  std::vector<std::pair<size_t, std::string>> undo;  // old text of changed lines
};

void SetAreaLines(AreaList* areas, std::vector<std::string> lines);
void SetAreaLine(AreaList* areas, size_t line, std::string text);  // 1-based
void AddAreaLine(AreaList* areas, std::string text);
// The list as it is now is what RollBackAreaList goes back to.
void MarkAreaList(AreaList* areas);
void RollBackAreaList(AreaList* areas);

// One blank-separated word of a line and where it starts.
struct LineWord {
  size_t position = 0;
  std::string_view text;
};
std::vector<LineWord> SplitWords(std::string_view line);

// The first word, when it is a number (digits only) or P in either case.
bool IsAreaLine(std::string_view line);
// The board of a line whose first word is digits only; nothing otherwise.
std::optional<long> BoardNumber(std::string_view line);
// The second word, as written; empty when the line has fewer than two words.
std::string_view NetNameOf(std::string_view line);

// Reads AREAS.BBS of the current directory; false when it does not open or
// cannot be read whole. Line ends CR LF, CR or LF; Ctrl-Z ends the file.
bool LoadAreaList(RunContext& run, AreaList* areas);

// Writes the list anew with trailing blanks removed, through a replacement
// file: a failed write leaves the old AREAS.BBS as it was. Failures are not
// reported and leave no code behind.
void SaveAreaList(RunContext& run, const AreaList& areas);

// 1-based number of the first area line whose netname equals name (both
// upper-cased), 0 when there is none. A line without a netname never matches.
size_t FindArea(const AreaList& areas, std::string_view name);
// The board of the first line with a board number whose netname is name
// (upper-cased already); nothing when there is none.
std::optional<long> FindBoard(const AreaList& areas, std::string_view upper_name);
// 0-based numbers of the area lines with a netname that list node_text, in order.
const std::vector<size_t>& LinesListing(const AreaList& areas, const std::string& node_text);

enum class NodeListing { kNotListed, kListedInFull, kListedShort };
struct NodePlace {
  NodeListing listing = NodeListing::kNotListed;
  size_t position = 0;  // first character of the matching entry
};

// Where node_text ("2/5") stands in the line's node list; the first match counts.
NodePlace FindNode(std::string_view line, std::string_view node_text);

}  // namespace quorvane

#endif  // QUORVANE_AREAMGR_AREA_LIST_H_
