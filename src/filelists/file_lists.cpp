/*
 * Walks the file areas once and writes up to three lists side by side: the download list, the OK
 * file and the new-files list, while gathering download counts for a top table. Run reads the area
 * table, opens the outputs and calls ListArea for each area, which decides by level what to write
 * and hands the catalogue to ScanCatalogue. Outputs, run totals and top table are members shared
 * by these steps, so an output must be started before the area loop and closed after it. An output
 * that is not wanted stays an empty optional.
 */
#include "filelists/file_lists.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "filelists/area_directory.h"
#include "filelists/boxed_line.h"
#include "filelists/catalogue_line.h"
#include "filelists/file_areas.h"
#include "filelists/list_output.h"
#include "filelists/top_list.h"
#include "platform/dos_names.h"
#include "run/run_context.h"
#include "util/dates.h"
#include "util/text.h"

namespace quorvane {

namespace {

constexpr char kShownDate[] = "DD/MM-AAAA";

// Bytes are kept whole and divided by 1024 only when printed: areas of 1500 and 600 bytes show 1
// Kb and 0 Kb, yet 2 KB together.
struct Totals {
  uint64_t bytes = 0;
  uint32_t files = 0;
};

// A file's date as DateText and as FILEDATE shows it.
struct FileDate {
  // Year, month, day as in 19891204, so comparing strings compares dates.
  std::string date_text;
  std::string shown;
};

class FileListJob {
 public:
  explicit FileListJob(RunContext& run) : run_(run), s_(run.settings), dos_(run.dos) {}
  std::optional<TopTable> Run();

 private:
  void CreateOrStop(TextFile& file, const std::string& name);
  // Copies every line of the file at path; false when it does not open.
  bool CopyLines(ListOutput& out, const std::string& path);
  void StartNewFiles();
  void StartDownloadList();
  void ListArea(const FileArea& area);
  void ScanCatalogue(const FileArea& area, const std::string& header, Totals* totals);
  const FileDate& DateOfFile(uint32_t dos_time);
  void EndDownloadList();
  void EndOkFile();

  // When this is true ok_ may be dereferenced, because Run fills it under the same OKFILE test.
  bool InOkFile(const FileArea& area) const {
    return !s_.OKFILE.empty() && area.AreaLevel <= s_.OKLEVEL;
  }

  RunContext& run_;
  const Settings& s_;
  Dos& dos_;
  std::string today_;
  std::vector<FileArea> areas_;
  Totals run_totals_;
  std::optional<TopTable> top_;
  TextFile ok_file_, new_files_, list_file_;
  // Those that write to a file point at the TextFile members above, so the job must stay where it
  // was built.
  std::optional<ListOutput> ok_, news_, list_;
  std::unordered_map<uint32_t, FileDate> dates_;  // by the date word of a DOS time
};

void FileListJob::CreateOrStop(TextFile& file, const std::string& name) {
  dos_.CreateText(file, name);
  if (TakeIoError(run_) != kNoError) FatalError(run_, "ERROR WHILE OPENING \"" + name + "\"");
}

bool FileListJob::CopyLines(ListOutput& out, const std::string& path) {
  TextFile file;
  dos_.OpenText(file, path);
  if (TakeIoError(run_) != kNoError) return false;
  std::string line;
  while (dos_.ReadLine(file, &line)) out.Line(line);
  dos_.Close(file);
  DropIoError(run_, "a file that fails part way is copied as far as it reads");
  return true;
}

void FileListJob::StartNewFiles() {
  CreateOrStop(new_files_, s_.NEWFILES);
  news_.emplace(dos_, new_files_);
  if (!s_.NEWFILEHEAD.empty() && !CopyLines(*news_, s_.NEWFILEHEAD)) {
    FatalError(run_, "ERROR WHILE OPENING \"" + s_.NEWFILEHEAD + "\"");
  }
  news_->Line("");
  news_->Line("This list contains the new files, since " +
              FormatDate(s_.NewFilesSince, kShownDate) + ".");
  news_->Line("Created " + FormatDate(today_, kShownDate));
  news_->Line("");
}

void FileListJob::StartDownloadList() {
  if (s_.OUTPUTFILE.empty()) {
    list_.emplace(dos_);
  } else {
    // The control file reader has made sure it can be created; should that
    // change meanwhile, stop as for the other lists.
    CreateOrStop(list_file_, s_.OUTPUTFILE);
    list_.emplace(dos_, list_file_);
  }
  // The control file reader has checked that the header opens.
  if (!s_.HEADERFILE.empty()) CopyLines(*list_, s_.HEADERFILE);
  list_->Line("");
  list_->Line("Created " + FormatDate(today_, kShownDate));
}

const FileDate& FileListJob::DateOfFile(uint32_t dos_time) {
  // The upper 16 bits hold the date, so files of one day share an entry whatever their time, and
  // the date is formatted once. References into an unordered_map survive later inserts, so the
  // entry can be returned by reference.
  auto [it, added] = dates_.try_emplace(dos_time >> 16);
  if (added) {
    const DosDateTime t = UnpackDosTime(dos_time);
    it->second.date_text = DateOf(static_cast<uint16_t>(t.year), static_cast<uint16_t>(t.month),
                                  static_cast<uint16_t>(t.day));
    if (!s_.FILEDATE.empty()) it->second.shown = FormatDate(it->second.date_text, s_.FILEDATE);
  }
  return it->second;
}

void FileListJob::ScanCatalogue(const FileArea& area, const std::string& header, Totals* totals) {
  TextFile catalogue;
  dos_.OpenText(catalogue, area.AreaPath + "\\FILES.BBS");
  if (TakeIoError(run_) != kNoError) return;  // no catalogue: no entries
  // Made only once the catalogue is open, so an area without one costs no directory search.
  AreaDirectory directory(dos_, area.AreaPath);
  // As wide as the FILEDATE pattern, so the description of a missing file keeps its column.
  const std::string missing_date(s_.FILEDATE.size(), ' ');
  bool any_new = false;
  std::string line;
  while (dos_.ReadLine(catalogue, &line)) {
    const std::string_view name = EntryName(line);
    // Comes before the directory lookup, so a file missing on disk can still enter the top table.
    if (top_ && !name.empty()) {
      if (std::optional<uint16_t> count = DownloadCount(line, name)) {
        InsertTopEntry(*top_, name, *count);
      }
    }
    if (!IsFileEntry(name)) {
      list_->Line(line);
      continue;
    }
    // A missing file is counted but adds no bytes: one file of 1500 bytes and one missing give "1
    // Kb in 2 files".
    ++totals->files;
    const DirEntry* entry = directory.Find(name);
    if (entry == nullptr) {
      list_->Line(ExtendedLine(line, SizeText(std::nullopt), missing_date));
      continue;
    }
    totals->bytes += entry->size;
    const FileDate& date = DateOfFile(entry->dos_time);
    const std::string extended = ExtendedLine(line, SizeText(entry->size), date.shown);
    list_->Line(extended);
    // A file dated exactly NewFilesSince is new. The box waits for the first new file, so an area
    // without one gets no box in this list.
    if (news_ && date.date_text >= s_.NewFilesSince) {
      if (!any_new) {
        BoxedLine(*news_, header, s_.BOXTYPE);
        news_->Line("");
        any_new = true;
      }
      news_->Line(extended);
    }
  }
  dos_.Close(catalogue);
  DropIoError(run_, "a catalogue that fails part way is listed as far as it reads");
}

void FileListJob::ListArea(const FileArea& area) {
  // Overwrites one question mark of the row Run printed; areas above MAXLEVEL have a mark there
  // too.
  dos_.ConsoleWrite("!");
  // OKLEVEL alone decides here, so an area too high for the download list can still be in the OK
  // file.
  if (InOkFile(area)) ok_->Line(area.AreaPath + "\\*.*");
  if (area.AreaLevel <= s_.MAXLEVEL) {
    const std::string header = AreaHeaderText(area.AreaDescription);
    BoxedLine(*list_, header, s_.BOXTYPE);
    if (InOkFile(area)) {
      // Centres the note around column 38: 12 characters give 38 - 6 = 32 blanks. An empty note
      // still gives a line of 38 blanks.
      const int indent = 38 - static_cast<int>(s_.REQUESTMSG.size() / 2);
      list_->Line(RepeatChar(static_cast<int16_t>(indent), ' ') + s_.REQUESTMSG);
    }
    Totals totals;
    ScanCatalogue(area, header, &totals);
    run_totals_.bytes += totals.bytes;
    run_totals_.files += totals.files;
    list_->Line("");
    const std::string footer = std::string(30, ' ') + std::to_string(totals.bytes / 1024) +
                               " Kb in " + std::to_string(totals.files) + " file";
    // Only a footer in the plural is followed by an empty line.
    if (totals.files != 1) {
      list_->Line(footer + "s");
      list_->Line("");
    } else {
      list_->Line(footer);
    }
  }
  // Stands outside the level test, so an area adds this empty line even when it has no new files
  // or was not scanned.
  if (news_) news_->Line("");
}

void FileListJob::EndDownloadList() {
  const uint32_t files = run_totals_.files;
  list_->Line("");
  list_->Line("                Grand Total : " + std::to_string(run_totals_.bytes / 1024) +
              " KB in " + std::to_string(files) + " file" + (files != 1 ? "s" : "") + ".");
  list_->Line("                This list was Created using Quorvane v" + run_.VersionText);
  // A list that went to the console has no file to close.
  if (list_file_.is_open()) {
    dos_.Close(list_file_);
    DropIoError(run_, "a list that cannot be written leaves the old one");
  }
  dos_.ConsoleLine("");  // ends the progress marks
}

void FileListJob::EndOkFile() {
  if (!s_.MOREOK.empty() && !CopyLines(*ok_, s_.MOREOK)) {
    dos_.ConsoleLine("THE \"MOREOK\"-FILE \"" + s_.MOREOK + "\" COULD NOT BE OPENED -- SKIPPED");
  }
  dos_.Close(ok_file_);
  DropIoError(run_, "an OK file that cannot be written leaves the old one");
}

std::optional<TopTable> FileListJob::Run() {
  std::string intro = "Creating list of download files";
  if (!s_.OKFILE.empty()) intro += ", and okfile";
  if (!s_.NEWFILES.empty()) intro += ", and list of new files";
  dos_.ConsoleLine(intro);
  const RunDate& d = run_.run_date;
  today_ = DateOf(d.Year, d.Month, d.Day);
  // The areas are read before any output is created, and the download list is started last, so a
  // fatal stop over the OK file or the new-files list comes before the download list is touched.
  areas_ = ReadFileAreas(run_);
  if (!s_.DOWNLOADTOP.empty()) top_ = MakeTopTable(s_.TopCount);

  if (!s_.OKFILE.empty()) {
    CreateOrStop(ok_file_, s_.OKFILE);
    ok_.emplace(dos_, ok_file_);
  }
  if (!s_.NEWFILES.empty()) StartNewFiles();
  StartDownloadList();

  dos_.ConsoleLine("Scanning file areas :");
  // ESC [s saves the cursor position and ESC [u returns to it, so the marks from ListArea replace
  // the question marks from the left.
  dos_.ConsoleWrite("\x1b[s" + std::string(areas_.size(), '?') + "\x1b[u");
  for (const FileArea& area : areas_) ListArea(area);
  EndDownloadList();
  if (ok_) EndOkFile();
  if (news_) {
    dos_.Close(new_files_);
    DropIoError(run_, "a new-files list that cannot be written leaves the old one");
  }
  ReportLine(run_, "I've found " + std::to_string(run_totals_.bytes / 1024) + " Kilobytes in " +
                       std::to_string(run_totals_.files) + " files..");
  ReportLine(run_, "");
  // A member is not moved implicitly on return, so the move is spelled out; the job is over at
  // this point.
  return std::move(top_);
}

}  // namespace

std::optional<TopTable> MakeFileLists(RunContext& run) {
  FileListJob job(run);
  return job.Run();
}

}  // namespace quorvane
