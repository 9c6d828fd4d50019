/*
 * Keeps a table of the most downloaded files, highest count first, and prints it. The table gets
 * its fixed number of places when it is made; the catalogue scan then offers one entry after
 * another, and the writer prints the places that were filled. The writer does not sort, so it
 * relies on the order kept while inserting.
 */
#include "filelists/top_list.h"

#include <algorithm>

#include "run/run_context.h"
#include "util/text.h"

namespace quorvane {

namespace {

constexpr size_t kTopNameWidth = 12;

// A number wider than the field is printed in full, not cut.
std::string RightAligned(long value, size_t width) {
  std::string digits = std::to_string(value);
  if (digits.size() < width) digits.insert(0, width - digits.size(), ' ');
  return digits;
}

}  // namespace

TopTable MakeTopTable(int16_t top_count) {
  TopTable table;
  // A count of zero or less gives no places, and then each insert returns at once.
  table.places.resize(static_cast<size_t>(std::max<int16_t>(top_count, 0)));
  return table;
}

void InsertTopEntry(TopTable& table, std::string_view file_name, uint16_t download_count) {
  std::vector<TopEntry>& places = table.places;
  auto place = std::find_if(places.begin(), places.end(), [&](const TopEntry& entry) {
    // Strictly less, so among equal counts the file met first stays ahead.
    return entry.DownloadCount < download_count;
  });
  if (place == places.end()) return;
  // Makes room by shifting the lower entries down one place; the last one drops out. With 12 and 3
  // in the table, a 7 takes the second place and the 3 moves to the third.
  std::move_backward(place, places.end() - 1, places.end());
  place->DownloadCount = download_count;
  place->TopFileName = std::string(file_name.substr(0, kTopNameWidth));
}

void WriteDownloadTop(RunContext& run, const TopTable& table) {
  const Settings& s = run.settings;
  ReportLine(run, "The top list of most downloaded files has been created.");
  run.dos.ConsoleLine("Writing top " + std::to_string(s.TopCount) + " for downloaded files");
  const ClockReading now = run.dos.ReadClock();

  TextFile file;
  run.dos.CreateText(file, s.DOWNLOADTOP);
  if (TakeIoError(run) != kNoError) {
    FatalError(run,
               "THE TOP LIST OF DOWNLOADED FILES \"" + s.DOWNLOADTOP + "\" COULD NOT BE OPENED");
  }
  const std::string ruler(79, '-');
  auto line = [&](std::string_view text) { run.dos.WriteLine(file, text); };
  line("\f");
  line("");
  line("TOP " + RightAligned(s.TopCount, 3) + " DOWNLOADED FILES      TIMES");
  line(ruler);
  for (const TopEntry& entry : table.places) {
    // A place without a name was not filled, so a short table prints fewer lines than TopCount.
    if (entry.TopFileName.empty()) continue;
    line(entry.TopFileName + RepeatChar(static_cast<int16_t>(30 - entry.TopFileName.size()), ' ') +
         RightAligned(entry.DownloadCount, 5));
  }
  line(ruler);
  line("This top " + std::to_string(s.TopCount) + " was created by Quorvane ver " +
       run.VersionText);
  // The date is that of the run, but the time is read from the clock when the list is written.
  const RunDate& d = run.run_date;
  line("Last updated on " + ZeroPad2(static_cast<int16_t>(d.Day)) + "/" +
       ZeroPad2(static_cast<int16_t>(d.Month)) + "-" +
       ZeroPad2(static_cast<int16_t>(d.Year % 100)) + " at " +
       ZeroPad2(static_cast<int16_t>(now.hour)) + ":" + ZeroPad2(static_cast<int16_t>(now.minute)) +
       ":" + ZeroPad2(static_cast<int16_t>(now.second)));
  run.dos.Close(file);
  DropIoError(run, "a failed write leaves the old list; nothing more to do");
}

}  // namespace quorvane
