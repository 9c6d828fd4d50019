#include "msgbase/post.h"

#include <limits>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "run/run_context.h"

namespace quorvane {

namespace {

// The four files a post appends to, with their record counts before the post.
struct AppendedFile {
  const char* name;
  size_t record_size;
  RecordFile file;
  uint64_t count_before = 0;
};

// Collects text into 255-character blocks; every line ends in CR LF.
class BlockWriter {
 public:
  void AddLine(std::string_view line) {
    Add(line);
    Add("\r\n");
  }
  // The blocks, the last one holding what is left over.
  std::vector<std::string> Finish() {
    if (!buffer_.empty()) blocks_.push_back(std::move(buffer_));
    return std::move(blocks_);
  }

 private:
  void Add(std::string_view chars) {
    for (char c : chars) {
      buffer_.push_back(c);
      if (buffer_.size() == kTextBlockChars) {
        blocks_.push_back(std::move(buffer_));
        buffer_.clear();
      }
    }
  }

  std::string buffer_;
  std::vector<std::string> blocks_;
};

std::vector<std::string> ReadTextBlocks(Dos& dos, std::string_view name) {
  TextFile text;
  dos.OpenText(text, name);
  BlockWriter writer;
  std::string line;
  // ReadLine keeps 255 characters of a longer line and stops at a Ctrl-Z.
  while (text.is_open() && dos.ReadLine(text, &line)) writer.AddLine(line);
  if (text.is_open()) dos.Close(text);
  return writer.Finish();
}

void ShowFailure(RunContext& run, std::string_view text_file_name) {
  run.dos.ConsoleLine("ERROR READING \"" + std::string(text_file_name) + "\"");
}

}  // namespace

void PostMessage(RunContext& run, MessageHeader& header, std::string_view text_file_name) {
  Dos& dos = run.dos;
  // Everything is opened, read and checked before the first change, so that
  // a post that cannot be made leaves no counter or index record behind; the
  // changes of the five files reach the disk together, as one unit.
  // Inside a larger unit (the greetings of a run) a post that fails undoes
  // its own changes and leaves the others of that unit standing.
  const bool nested = dos.in_unit();
  dos.BeginUnit("posting a message");
  auto give_up = [&]() {
    std::string path;
    int16_t code = kNoError;
    if (nested) {
      (void)dos.CommitUnit(&path, &code);  // only ends the inner level
    } else {
      dos.AbandonUnit();
    }
  };
  RecordFile info_file;
  MessageInfoBytes info_before{};
  dos.OpenRecords(info_file, kMsgInfoFile, kMessageInfoSize, OpenMode::kReadWrite);
  bool info_read = info_file.is_open() && dos.ReadRecord(info_file, info_before);
  AppendedFile to_index{kMsgToIdxFile, kToIndexEntrySize, {}};
  AppendedFile index{kMsgIdxFile, kIndexEntrySize, {}};
  AppendedFile texts{kMsgTxtFile, kTextBlockSize, {}};
  AppendedFile headers{kMsgHdrFile, kMessageHeaderSize, {}};
  AppendedFile* appended[] = {&to_index, &index, &texts, &headers};
  for (AppendedFile* f : appended) {
    dos.OpenRecords(f->file, f->name, f->record_size, OpenMode::kReadWrite);
    if (f->file.is_open()) f->count_before = dos.RecordCount(f->file);
  }
  std::vector<std::string> blocks = ReadTextBlocks(dos, text_file_name);

  MessageInfo info = DecodeMessageInfo(info_before);
  // A number above 32767 or a first block beyond 65535 cannot be stored.
  bool can_post = TakeIoError(run) == kNoError && info_read &&
                  info.HighestNumber < kHighestMessageNumber &&
                  texts.count_before <= kMaxFirstBlock &&
                  blocks.size() <= size_t{std::numeric_limits<int16_t>::max()};
  if (!can_post) {
    dos.Abandon(info_file);
    for (AppendedFile* f : appended) dos.Abandon(f->file);
    give_up();
    ShowFailure(run, text_file_name);
    return;
  }

  MessageHeader posted = header;
  ++info.HighestNumber;
  ++info.TotalActive;
  if (IsBoard(posted.Board)) ++info.BoardActive[posted.Board - 1];
  posted.Number = info.HighestNumber;
  posted.FirstBlock = static_cast<uint16_t>(texts.count_before);
  posted.BlockCount = static_cast<int16_t>(blocks.size());

  // Counters first and the header last, each file flushed before the next.
  dos.Seek(info_file, 0);
  dos.WriteRecord(info_file, EncodeMessageInfo(info));
  dos.Flush(info_file);
  auto append = [&](AppendedFile& f, std::span<const uint8_t> record) {
    dos.Seek(f.file, f.count_before);
    dos.WriteRecord(f.file, record);
  };
  append(to_index, EncodeToIndexEntry(ToIndexEntryOf(posted)));
  dos.Flush(to_index.file);
  append(index, EncodeIndexEntry({posted.Number, posted.Board}));
  dos.Flush(index.file);
  dos.Seek(texts.file, texts.count_before);
  for (const std::string& block : blocks) dos.WriteRecord(texts.file, EncodeTextBlock({block}));
  dos.Flush(texts.file);
  append(headers, EncodeMessageHeader(posted));
  dos.Flush(headers.file);

  bool written = dos.file_error() == kNoError;
  if (!written) {
    // Undo: cut the appended records off again and put the counters back.
    for (AppendedFile* f : appended) {
      dos.Seek(f->file, f->count_before);
      dos.Truncate(f->file);
    }
    dos.Seek(info_file, 0);
    dos.WriteRecord(info_file, info_before);
  }
  dos.Close(info_file);
  for (AppendedFile* f : appended) dos.Close(f->file);
  DropIoError(run, "a failed close after complete writes loses nothing");
  if (!written) {
    give_up();
    ShowFailure(run, text_file_name);
    return;
  }
  if (!CommitUnit(run)) {
    ShowFailure(run, text_file_name);
    return;
  }
  header = posted;
}

}  // namespace quorvane
