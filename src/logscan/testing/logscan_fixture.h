// Test helper for the log analysis and greetings: a memory drive with a run
// context, USERS.BBS records with every field the macros read, a message
// base and a report file. Tests only.
#ifndef QUORVANE_LOGSCAN_TESTING_LOGSCAN_FIXTURE_H_
#define QUORVANE_LOGSCAN_TESTING_LOGSCAN_FIXTURE_H_

#include <string>
#include <string_view>
#include <vector>

#include "msgbase/records.h"
#include "msgbase/testing/base_fixture.h"
#include "platform/dos.h"
#include "platform/fault_platform.h"
#include "platform/memory_platform.h"
#include "run/run_context.h"
#include "users/testing/user_fixtures.h"
#include "users/user_record.h"

namespace quorvane::testing_logscan {

// Tests fill this by position, name first and then city, so the order of the members matters. The
// expected texts of the macro tests are built on these defaults, and the four upload and download
// values differ so that a mix-up shows.
struct Caller {
  std::string name;
  std::string city = "Oslo";
  int16_t level = 20;
  int16_t uploads = 3, downloads = 7, upload_kb = 120, download_kb = 450;
};

// Starts from a record made by UserBytes and overwrites single fields at their offsets; whatever
// is not overwritten stays as UserBytes made it. Both phone numbers are the same for every caller
// but differ from each other, so swapped fields are noticed.
inline std::string CallerBytes(const Caller& c, int seed) {
  using testing_users::PutI16;
  using testing_users::PutText;
  std::string r = testing_users::UserBytes({c.name, "12-01-89", c.level, 0}, seed);
  PutText(r, kCityOffset, c.city);
  PutText(r, kDataPhoneOffset, "22-222222");
  PutText(r, kHomePhoneOffset, "22-111111");
  PutI16(r, kUploadsOffset, c.uploads);
  PutI16(r, kDownloadsOffset, c.downloads);
  PutI16(r, kUploadKbOffset, c.upload_kb);
  PutI16(r, kDownloadKbOffset, c.download_kb);
  return r;
}

// Records follow each other in list order without a separator, with seeds counting up from 1; an
// empty list gives an empty file.
inline std::string UsersOf(const std::vector<Caller>& callers) {
  std::string file;
  int seed = 1;
  for (const Caller& c : callers) file += CallerBytes(c, seed++);
  return file;
}

// The last line gets its CR LF too: {"a", "b"} becomes "a\r\nb\r\n".
inline std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// 4 December 1989 at 09:05; greetings on board 5 from Erik Hansen.
struct LogScanRun {
  // Each of these four is built on the one before it, so they must stay declared in this order.
  // Calls made through dos pass the fault injector, while the Put helpers write to memory directly
  // and cannot be failed by it.
  MemoryPlatform memory;
  FaultPlatform faults{memory};
  Dos dos{faults};
  RunContext run{dos};

  LogScanRun() {
    memory.SetClock({1989, 12, 4, 1, 9, 5, 30, 0});
    // Set by hand beside the clock; a test that moves one to another day has to move the other as
    // well.
    run.run_date = {1989, 12, 4, 1};
    run.VersionText = "1.0";
    run.bbs_config.SysopName = "Erik Hansen";
    run.settings.FOLDER = 5;
    testing_msgbase::BaseBuilder().Install(memory);
  }
  void PutLog(const std::vector<std::string>& lines) {
    memory.PutFile("C:\\SYSTEM.LOG", CrLfLines(lines));
  }
  void PutUsers(const std::vector<Caller>& callers) {
    memory.PutFile("C:\\USERS.BBS", UsersOf(callers));
  }
  // Also names the file in the settings, so a test that skips this call leaves WELCOMEMSG at its
  // default.
  void PutWelcome(const std::vector<std::string>& lines) {
    memory.PutFile("C:\\WELCOME.TXT", CrLfLines(lines));
    run.settings.WELCOMEMSG = "WELCOME.TXT";
  }
  void PutThanks(const std::vector<std::string>& lines) {
    memory.PutFile("C:\\THANKS.TXT", CrLfLines(lines));
    run.settings.UPLOADMSG = "THANKS.TXT";
  }
  void OpenReport() { dos.CreateText(run.report, "REPORT.TXT"); }
  // Closes the report if it is still open, so call it after the code under test has finished
  // writing.
  std::string Report() {
    if (run.report.is_open()) dos.Close(run.report);
    return memory.Contents("C:\\REPORT.TXT");
  }

  // The posted messages: header and the text of its blocks.
  struct Posted {
    MessageHeader header;
    std::string text;
  };
  std::vector<Posted> Messages() const {
    std::string headers = memory.Contents("C:\\MSGHDR.BBS");
    std::string texts = memory.Contents("C:\\MSGTXT.BBS");
    std::vector<Posted> posted;
    // Stops before an incomplete header at the file's end.
    for (size_t at = 0; at + kMessageHeaderSize <= headers.size(); at += kMessageHeaderSize) {
      auto bytes = reinterpret_cast<const uint8_t*>(headers.data() + at);
      Posted p{DecodeMessageHeader(
                   std::span<const uint8_t, kMessageHeaderSize>(bytes, kMessageHeaderSize)),
               ""};
      for (int b = 0; b < p.header.BlockCount; ++b) {
        // Block numbers count from 0, so a message with FirstBlock 2 starts 2 * kTextBlockSize
        // bytes into the file.
        size_t block = (p.header.FirstBlock + b) * kTextBlockSize;
        // The first byte of a block is its text length. Without the cast, a length above 127 could
        // turn negative where char is signed, and substr would take everything up to the file's
        // end.
        p.text += texts.substr(block + 1, static_cast<uint8_t>(texts[block]));
      }
      posted.push_back(p);
    }
    return posted;
  }
};

}  // namespace quorvane::testing_logscan

#endif  // QUORVANE_LOGSCAN_TESTING_LOGSCAN_FIXTURE_H_
