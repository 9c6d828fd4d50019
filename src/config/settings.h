// The settings, one record per run, named by their control-file keywords,
// and the fields of CONFIG.BBS that the jobs use.
#ifndef QUORVANE_CONFIG_SETTINGS_H_
#define QUORVANE_CONFIG_SETTINGS_H_

#include <cstdint>
#include <string>
#include <vector>

namespace quorvane {

struct MarkUserRule {
  int16_t Days = 0;
  int16_t HighestLevel = 32767;
  int16_t NewLevel = 0;  // -1: mark for deletion
  std::string CutoffDate;
};

struct SpecialListEntry {
  int16_t Level = 0;
  std::string ListFile;
  std::string InfoFile;
};

struct ForwardEntry {
  std::string FileSpec;
  std::string Nodes[20];
};

struct TimedFileEntry {
  std::string FileName;
  int16_t Net = 0;
  int16_t Node = 0;
};

struct Settings {
  std::string ControlFileName = "QUORVANE.CTL";
  std::string FLSEARCH = "FLSEARCH.CTL";
  std::string REPORT;
  std::string WelcomeSubject = "Welcome";
  std::string UploadSubject = "Thanks";
  int16_t TopCount = 10;
  int16_t MAXLEVEL = 0;
  bool AREAMAINT = false;
  bool MessageCleanup = false;
  char LogLibPeriod = 0;  // D, W, M, Q or Y; 0 = none
  std::string DOWNLOADTOP;
  bool PURGEUSER = false;
  std::vector<MarkUserRule> MarkUserRules;
  std::vector<SpecialListEntry> SpecialLists;
  std::vector<ForwardEntry> ForwardList;
  std::vector<TimedFileEntry> GetFileList;   // retained for today
  std::vector<TimedFileEntry> SendFileList;  // retained for today
};

struct BbsConfig {
  int16_t OwnNet = 0;
  int16_t OwnNode = 0;
  std::string SysopName;
  uint8_t LastReadInUse = 0;
};

}  // namespace quorvane

#endif  // QUORVANE_CONFIG_SETTINGS_H_
