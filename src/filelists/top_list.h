// The download top list: the most downloaded files met in the catalogue
// scan, ranked best first, written as a text list at the end of the job.
#ifndef QUORVANE_FILELISTS_TOP_LIST_H_
#define QUORVANE_FILELISTS_TOP_LIST_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

struct RunContext;

struct TopEntry {
  uint16_t DownloadCount = 0;
  std::string TopFileName;  // 12; empty: the place is free
};

// TopCount places, free ones with count 0 and no name.
struct TopTable {
  std::vector<TopEntry> places;
};

TopTable MakeTopTable(int16_t top_count);
// Takes the entry at the first place with a smaller count, pushing the rest
// down by one and the last out; among equal counts the earlier stays ahead.
void InsertTopEntry(TopTable& table, std::string_view file_name, uint16_t download_count);
// Writes DOWNLOADTOP from the table; fatal when it cannot be created.
void WriteDownloadTop(RunContext& run, const TopTable& table);

}  // namespace quorvane

#endif  // QUORVANE_FILELISTS_TOP_LIST_H_
