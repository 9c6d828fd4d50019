// The settings, one record per run, named by their control-file keywords,
// and the fields of CONFIG.BBS that the jobs use. Member initialisers are the
// set-up defaults; the widths in the comments are those values are cut to.
#ifndef QUORVANE_RUN_SETTINGS_H_
#define QUORVANE_RUN_SETTINGS_H_

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvane {

inline constexpr size_t kMaxExcludes = 200;
inline constexpr size_t kMaxMarkUserRules = 100;
inline constexpr size_t kMaxSpecialLists = 100;
inline constexpr size_t kMaxForwards = 200;
inline constexpr size_t kMaxForwardNodes = 20;
inline constexpr size_t kMaxTimedFiles = 100;  // each of GETFILE and SENDFILE
inline constexpr size_t kMaxNoEnter = 20;
inline constexpr size_t kMaxPasswords = 200;
inline constexpr size_t kMaxPacketPassword = 8;  // the packet header's field
inline constexpr int16_t kBoardCount = 200;      // message boards 1-200

struct MarkUserRule {
  int16_t Days = 0;              // days without a call
  int16_t HighestLevel = 32767;  // users at or below this level
  int16_t NewLevel = 0;          // -1: mark for deletion
  std::string CutoffDate;        // DateText; set by the marking job, not here
};

struct SpecialListEntry {
  int16_t Level = 0;
  std::string ListFile;  // 67
  std::string InfoFile;  // 67; empty: the list is not detailed
};

struct KillRule {
  bool ByAge = false;
  std::string CutoffDate;  // DateText; messages older than it go
  bool ByCount = false;
  int16_t MaxMessages = 0;
};

struct ForwardEntry {
  std::string FileSpec;                             // 12
  std::array<std::string, kMaxForwardNodes> Nodes;  // 14 each; unused ones empty
};

struct TimedFileEntry {
  std::string FileName;  // 67
  int16_t Net = 0;
  int16_t Node = 0;
};

// The password every packet made for one node carries in its header.
struct PacketPasswordEntry {
  int16_t Net = 0;
  int16_t Node = 0;
  std::string Password;  // 1 to 8 characters, upper case
};

struct PasswordEntry {
  std::string Node;      // 12, the node address as written
  std::string Password;  // 80, upper case
};

struct Settings {
  std::string ControlFileName = "QUORVANE.CTL";  // 67

  // File area lists.
  std::string FLSEARCH = "FLSEARCH.CTL";  // 67
  std::string OUTPUTFILE;                 // 67; empty: the list goes to standard output
  std::string HEADERFILE;                 // 67
  std::string FILEDATE;                   // 30, "YY" already made "AA"
  int16_t MAXLEVEL = 0;                   // must be set
  int16_t OKLEVEL = 0;                    // MAXLEVEL when not given
  std::string BOXTYPE;                    // 4, S or D each; missing sides are double
  std::string OKFILE;                     // 67
  std::string MOREOK;                     // 67
  std::string NEWFILEHEAD;                // 67
  std::string NEWFILES;                   // 67
  std::string NewFilesSince;              // DateText
  std::string REQUESTMSG;                 // 80
  std::vector<std::string> ExcludeList;   // up to 200, 70 each
  std::string DOWNLOADTOP;                // 67
  int16_t TopCount = 10;                  // 1-100

  // User file tools.
  std::vector<MarkUserRule> MarkUserRules;     // up to 100
  std::vector<SpecialListEntry> SpecialLists;  // up to 100
  bool PURGEUSER = false;

  // Greetings and the message base.
  int16_t FOLDER = 0;                           // 1-200; 0: none
  std::string WELCOMEMSG;                       // 67
  std::string WelcomeSubject = "Welcome";       // 72
  std::string UPLOADMSG;                        // 67
  std::string UploadSubject = "Thanks";         // 72
  std::array<KillRule, kBoardCount> KillRules;  // board b at index b - 1
  bool MessageCleanup = false;

  // Run and report.
  std::string REPORT;  // 67; empty: no report file

  // Mailer log library.
  char LogLibPeriod = 0;      // D, W, M, Q or Y; 0 = none
  std::string LogLibMailer;   // 30: BINKLEY, FRONTDOOR or DBRIDGE
  std::string LogLibLogFile;  // 67
  std::string LOGLIBDIR;      // 67, no trailing backslash

  // File forwarding robot.
  std::string FORWARDADOPT;  // 80
  bool ForwardAdoptGiven = false;
  std::string OUTBOUND;                      // 255, no trailing backslash
  std::string INBOUND;                       // 255, no trailing backslash; empty: nothing is moved
  std::string FORWARDDIR;                    // 67, no trailing backslash
  std::string FORWARDMSG;                    // 67
  std::vector<ForwardEntry> ForwardList;     // up to 200
  std::vector<TimedFileEntry> GetFileList;   // retained for today, up to 100
  std::vector<TimedFileEntry> SendFileList;  // retained for today, up to 100

  // Area maintenance robot.
  std::string MATRIX;  // 67, no trailing backslash
  bool AREAMAINT = false;
  int16_t HubNet = 0;  // 0: no hub
  int16_t HubNode = 0;
  std::string HubPassword;               // 80
  std::vector<std::string> NoEnterList;  // up to 20, 80 each
  int16_t NotifyNet = 0;                 // 0: nobody is notified
  int16_t NotifyNode = 0;
  std::vector<PasswordEntry> PasswordList;           // up to 200, in control-file order
  std::vector<PacketPasswordEntry> PacketPasswords;  // one per node, the last line's
};

// The fields of the first CONFIG.BBS record that the jobs use; all 0 or empty
// when no configured job needs the record.
struct BbsConfig {
  int16_t OwnNet = 0;
  int16_t OwnNode = 0;
  std::string SysopName;
  uint8_t LastReadInUse = 0;  // non-zero: LASTREAD.BBS runs parallel to USERS.BBS
};

}  // namespace quorvane

#endif  // QUORVANE_RUN_SETTINGS_H_
