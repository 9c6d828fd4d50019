/*
 * Runs the whole file lists job against an in-memory disk and compares the written lists, the
 * console and the report text. The fixture sets up five areas with different levels, catalogues
 * and file dates; a test changes settings or files, calls Run and reads the results back from the
 * platform. Run also writes the top list when the job returns a table, and turns a fatal stop into
 * its message, so an empty string means a normal end. One test builds a second RunContext over a
 * platform that fails a chosen write.
 */
#include "filelists/file_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "filelists/boxed_line.h"
#include "platform/dos_names.h"
#include "platform/fault_platform.h"
#include "platform/memory_platform.h"
#include "run/run_context.h"

namespace quorvane {
namespace {

// The hour is fixed at noon because the lists show and compare only the date.
uint32_t Stamp(int year, int month, int day) { return PackDosTime({year, month, day, 12, 0, 0}); }

// Lines joined with CR LF.
std::string Text(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}
// Joins the three box lines but leaves off the last CR LF, because Text adds one after each of its
// items.
std::string Box(std::string_view description, std::string_view box_type = "") {
  auto lines = BoxLines(AreaHeaderText(description), box_type);
  return lines[0] + "\r\n" + lines[1] + "\r\n" + lines[2];
}
std::string Blanks(size_t n) { return std::string(n, ' '); }

// The job and the top list from its scan, as the run calls them.
void ListsAndTopList(RunContext& run) {
  std::optional<TopTable> top = MakeFileLists(run);
  if (top) WriteDownloadTop(run, *top);
}

class FileListsTest : public ::testing::Test {
 protected:
  // The areas differ on purpose. With MAXLEVEL 10, NEW, OLD, ONE and NOCAT are listed, OLD just at
  // the limit, and SYSOP at 50 is not. NOCAT has a directory but no FILES.BBS.
  FileListsTest() {
    run.VersionText = "1.0";
    run.run_date = {1989, 12, 4, 1};
    Settings& s = run.settings;
    s.MAXLEVEL = 10;
    s.OKLEVEL = 10;
    s.OUTPUTFILE = "LIST.TXT";
    platform.PutFile("C:\\FLSEARCH.CTL",
                     "C:\\FILES\\NEW 5 NEW_FILES\r\n"
                     "C:\\FILES\\OLD 10 OLD_FILES\r\n"
                     "C:\\FILES\\SYSOP 50 SYSOP_ONLY\r\n"
                     "C:\\FILES\\ONE 1 ONE\r\n"
                     "C:\\FILES\\NOCAT 1 NO_CATALOGUE\r\n");
    // One line of each kind: a file on disk, a continuation, a file that is not on disk, a
    // separator, and a first word of 13 characters, which is one too long for an 8.3 name and so
    // is no file entry.
    platform.PutFile("C:\\FILES\\NEW\\FILES.BBS",
                     "NEWGAME.ZIP [12] A new game\r\n"
                     "                 continued line\r\n"
                     "MISSING.ZIP   [3] Not here\r\n"
                     "-------- separator\r\n"
                     "THIRTEEN.CHRS Not counted\r\n");
    // The name on disk is in mixed case while the catalogue has capitals, so the lookup has to
    // ignore case.
    platform.PutFile("C:\\FILES\\NEW\\NewGame.zip", std::string(1500, 'g'), Stamp(1989, 12, 3));
    platform.PutFile("C:\\FILES\\OLD\\FILES.BBS",
                     "OLD.TXT     [7] Old file\r\n"
                     "old2.txt    second\r\n");
    platform.PutFile("C:\\FILES\\OLD\\OLD.TXT", std::string(600, 'o'), Stamp(1989, 1, 1));
    platform.PutFile("C:\\FILES\\OLD\\OLD2.TXT", std::string(600, 'o'), Stamp(1988, 6, 30));
    platform.PutFile("C:\\FILES\\SYSOP\\FILES.BBS", "SECRET.ZIP [99] hidden\r\n");
    platform.PutFile("C:\\FILES\\SYSOP\\SECRET.ZIP", "s", Stamp(1989, 12, 4));
    platform.PutFile("C:\\FILES\\ONE\\FILES.BBS", "ONLY.ARJ    the one\r\n");
    platform.PutFile("C:\\FILES\\ONE\\ONLY.ARJ", std::string(100, '1'), Stamp(1989, 12, 4));
    platform.PutDir("C:\\FILES\\NOCAT");
  }

  // Runs the job; gives the fatal message, empty when it ended normally.
  std::string Run() {
    // Catching FatalStop here lets a test compare the message; any other exception still fails the
    // test.
    try {
      ListsAndTopList(run);
    } catch (const FatalStop& stop) {
      return stop.message;
    }
    return "";
  }

  // The order matters: dos refers to platform and run to dos, so they are built in this order and
  // destroyed in reverse.
  MemoryPlatform platform;
  Dos dos{platform};
  RunContext run{dos};
};

TEST_F(FileListsTest, DownloadListFramesEachAreaWithSizesAndTotals) {
  run.settings.FILEDATE = "DD/MM-AA";
  ASSERT_EQ(Run(), "");
  // NEW holds 1500 bytes in 2 files, one of them missing, OLD 600 + 600 = 1200 in 2, and ONE 100
  // in 1. The areas show 1, 1 and 0 Kb, and the grand total is 2800 / 1024 = 2 KB in 5 files.
  // After "1 file" no empty line follows, so the next box comes at once.
  EXPECT_EQ(platform.Contents("C:\\LIST.TXT"),
            Text({"",
                  "Created 04/12-1989",
                  Box("NEW FILES"),
                  "NEWGAME.ZIP     1500 03/12-89[12] A new game",
                  "                 continued line",
                  "MISSING.ZIP  MISSING           [3] Not here",
                  "-------- separator",
                  "THIRTEEN.CHRS Not counted",
                  "",
                  Blanks(30) + "1 Kb in 2 files",
                  "",
                  Box("OLD FILES"),
                  "OLD.TXT          600 01/01-89[7] Old file",
                  "old2.txt         600 30/06-88second",
                  "",
                  Blanks(30) + "1 Kb in 2 files",
                  "",
                  Box("ONE"),
                  "ONLY.ARJ         100 04/12-89the one",
                  "",
                  Blanks(30) + "0 Kb in 1 file",
                  Box("NO CATALOGUE"),
                  "",
                  Blanks(30) + "0 Kb in 0 files",
                  "",
                  "",
                  "                Grand Total : 2 KB in 5 files.",
                  "                This list was Created using Quorvane v1.0"}));
  // Five question marks and five exclamation marks: SYSOP is counted although it is not listed.
  EXPECT_EQ(platform.console(),
            "Creating list of download files\n"
            "Scanning file areas :\n"
            "\x1b[s?????\x1b[u!!!!!\n");
  EXPECT_EQ(platform.OpenHandles(), 0u);
  // DOWNLOADTOP is not set, so the job returns no table and no top list is written.
  EXPECT_FALSE(platform.Exists("C:\\TOP.TXT"));
}

TEST_F(FileListsTest, WithoutFileDateTheSizeIsFollowedByOneBlank) {
  ASSERT_EQ(Run(), "");
  std::string list = platform.Contents("C:\\LIST.TXT");
  // Here the missing date is zero characters wide, and the blanks before [3] are those of the
  // catalogue line itself.
  EXPECT_NE(list.find("NEWGAME.ZIP     1500 [12] A new game\r\n"), std::string::npos) << list;
  EXPECT_NE(list.find("MISSING.ZIP  MISSING   [3] Not here\r\n"), std::string::npos) << list;
}

TEST_F(FileListsTest, OkFileNewFilesAndTopListFollowTheLevels) {
  Settings& s = run.settings;
  // Above MAXLEVEL on purpose: SYSOP gets into the OK file but not into the download list, the
  // new-files list or the top list.
  s.OKLEVEL = 50;
  s.OKFILE = "OK.TXT";
  s.MOREOK = "MORE.OK";
  s.REQUESTMSG = "New Uploads ";
  s.NEWFILES = "NEW.TXT";
  // NEWGAME.ZIP of 3 December and ONLY.ARJ of 4 December are new; the two files in OLD are from
  // January 1989 and June 1988 and are not.
  s.NewFilesSince = "19891201";
  s.NEWFILEHEAD = "NEWHEAD.TXT";
  s.HEADERFILE = "HEAD.TXT";
  s.BOXTYPE = "SSDD";
  s.DOWNLOADTOP = "TOP.TXT";
  // The scan meets the counts 12, 3 and 7 in that order, and the table must give 12, 7, 3. The 99
  // of SECRET.ZIP would come first if SYSOP were scanned.
  s.TopCount = 3;
  platform.PutFile("C:\\MORE.OK", "D:\\CDROM\\*.*\r\n");
  platform.PutFile("C:\\NEWHEAD.TXT", "New files head\r\n");
  platform.PutFile("C:\\HEAD.TXT", "Our BBS\r\nDownload list\r\n");
  platform.SetClock({1989, 12, 4, 1, 9, 5, 7, 0});
  // The report must be open before the job writes its lines, and it is closed again before its
  // contents are compared.
  dos.CreateText(run.report, "REPORT.TXT");
  ASSERT_EQ(Run(), "");
  dos.Close(run.report);

  // The note has 12 characters with its trailing blank, so the indent is 38 - 12 / 2 = 32.
  const std::string note = Blanks(32) + "New Uploads ";
  std::string list = platform.Contents("C:\\LIST.TXT");
  EXPECT_TRUE(list.starts_with(
      Text({"Our BBS", "Download list", "", "Created 04/12-1989", Box("NEW FILES", "SSDD"), note}) +
      "NEWGAME.ZIP"))
      << list;
  EXPECT_NE(list.find(Box("OLD FILES", "SSDD") + "\r\n" + note + "\r\nOLD.TXT"), std::string::npos)
      << list;
  EXPECT_EQ(list.find("SECRET"), std::string::npos) << "an area above MAXLEVEL is not listed";
  EXPECT_EQ(platform.Contents("C:\\OK.TXT"),
            Text({"C:\\FILES\\NEW\\*.*", "C:\\FILES\\OLD\\*.*", "C:\\FILES\\SYSOP\\*.*",
                  "C:\\FILES\\ONE\\*.*", "C:\\FILES\\NOCAT\\*.*", "D:\\CDROM\\*.*"}));
  // The three empty lines after NEWGAME.ZIP come from NEW, OLD and SYSOP, one for each area
  // passed; the two at the end come from ONE and NOCAT. OLD has no new file and so no box.
  EXPECT_EQ(platform.Contents("C:\\NEW.TXT"),
            Text({"New files head", "", "This list contains the new files, since 01/12-1989.",
                  "Created 04/12-1989", "", Box("NEW FILES", "SSDD"), "",
                  "NEWGAME.ZIP     1500 [12] A new game", "", "", "", Box("ONE", "SSDD"), "",
                  "ONLY.ARJ         100 the one", "", ""}));
  const std::string ruler(79, '-');
  // A name is padded to 30 columns and the count right aligned in 5, so NEWGAME.ZIP with 11
  // characters is followed by 19 blanks. The time comes from the clock set above.
  EXPECT_EQ(
      platform.Contents("C:\\TOP.TXT"),
      Text({"\f", "", "TOP   3 DOWNLOADED FILES      TIMES", ruler,
            "NEWGAME.ZIP" + Blanks(19) + "   12", "OLD.TXT" + Blanks(23) + "    7",
            "MISSING.ZIP" + Blanks(19) + "    3", ruler,
            "This top 3 was created by Quorvane ver 1.0", "Last updated on 04/12-89 at 09:05:07"}));
  // The totals line comes from the job and the last line from the top list, which shows that the
  // top list is written after the job is done.
  EXPECT_EQ(platform.Contents("C:\\REPORT.TXT"),
            Text({"I've found 2 Kilobytes in 5 files..", "",
                  "The top list of most downloaded files has been created."}));
  EXPECT_EQ(platform.console(),
            "Creating list of download files, and okfile, and list of new files\n"
            "Scanning file areas :\n"
            "\x1b[s?????\x1b[u!!!!!\n"
            "Writing top 3 for downloaded files\n");
}

TEST_F(FileListsTest, RequestableAreaWithoutRequestNoteGets38Blanks) {
  run.settings.OKFILE = "OK.TXT";
  // ONE at level 1 is within both limits, while OLD at 20 is within MAXLEVEL but above OKLEVEL.
  platform.PutFile("C:\\FLSEARCH.CTL", "C:\\FILES\\ONE 1 ONE\r\nC:\\FILES\\OLD 20 OLD\r\n");
  run.settings.OKLEVEL = 1;
  run.settings.MAXLEVEL = 20;
  ASSERT_EQ(Run(), "");
  std::string list = platform.Contents("C:\\LIST.TXT");
  EXPECT_NE(list.find(Box("ONE") + "\r\n" + Blanks(38) + "\r\nONLY.ARJ"), std::string::npos)
      << list;
  // OLD is above OKLEVEL: listed, but not requestable, so no note line.
  EXPECT_NE(list.find(Box("OLD") + "\r\nOLD.TXT"), std::string::npos) << list;
  EXPECT_EQ(platform.Contents("C:\\OK.TXT"), Text({"C:\\FILES\\ONE\\*.*"}));
}

TEST_F(FileListsTest, ExcludedAreaIsLeftOutEverywhere) {
  run.settings.OKFILE = "OK.TXT";
  // Only OLD remains, with 1200 bytes in 2 files, which gives the 1 KB checked below.
  run.settings.ExcludeList = {"C:\\FILES\\NEW", "C:\\FILES\\SYSOP", "C:\\FILES\\NOCAT",
                              "C:\\FILES\\ONE"};
  ASSERT_EQ(Run(), "");
  EXPECT_EQ(platform.Contents("C:\\OK.TXT"), Text({"C:\\FILES\\OLD\\*.*"}));
  std::string list = platform.Contents("C:\\LIST.TXT");
  EXPECT_EQ(list.find("NEW FILES"), std::string::npos) << list;
  EXPECT_NE(list.find("Grand Total : 1 KB in 2 files."), std::string::npos) << list;
}

TEST_F(FileListsTest, ListGoesToTheConsoleWithoutOutputFile) {
  run.settings.OUTPUTFILE = "";
  platform.PutFile("C:\\FLSEARCH.CTL", "C:\\FILES\\ONE 1 ONE\r\n");
  ASSERT_EQ(Run(), "");
  auto box = BoxLines(AreaHeaderText("ONE"), "");
  // List lines and progress text share the console. The list header is written before the scan
  // message, and the first box line follows the exclamation mark directly, because a progress mark
  // ends no line. The last empty line is the one that closes the progress marks.
  EXPECT_EQ(platform.console(),
            "Creating list of download files\n"
            "\nCreated 04/12-1989\n"
            "Scanning file areas :\n"
            "\x1b[s?\x1b[u!" +
                box[0] + "\n" + box[1] + "\n" + box[2] + "\n" +
                "ONLY.ARJ         100 the one\n"
                "\n" +
                Blanks(30) +
                "0 Kb in 1 file\n"
                "\n"
                "                Grand Total : 0 KB in 1 file.\n"
                "                This list was Created using Quorvane v1.0\n"
                "\n");
}

TEST_F(FileListsTest, MissingAreaFileGivesHeaderAndTotalsOnly) {
  // Without areas the scan loop does nothing, but the header and the totals are written outside it
  // and still appear.
  platform.Erase("C:\\FLSEARCH.CTL");
  ASSERT_EQ(Run(), "");
  EXPECT_EQ(platform.Contents("C:\\LIST.TXT"),
            Text({"", "Created 04/12-1989", "", "                Grand Total : 0 KB in 0 files.",
                  "                This list was Created using Quorvane v1.0"}));
}

TEST_F(FileListsTest, MissingMoreOkIsSkippedWithAMessage) {
  run.settings.OKFILE = "OK.TXT";
  run.settings.MOREOK = "NOPE.OK";
  ASSERT_EQ(Run(), "");
  // Unlike a missing new-files header, this is no fatal error: the message is shown and the OK
  // file keeps the lines of the areas.
  EXPECT_NE(
      platform.console().find("\nTHE \"MOREOK\"-FILE \"NOPE.OK\" COULD NOT BE OPENED -- SKIPPED\n"),
      std::string::npos)
      << platform.console();
  EXPECT_EQ(platform.Contents("C:\\OK.TXT"),
            Text({"C:\\FILES\\NEW\\*.*", "C:\\FILES\\OLD\\*.*", "C:\\FILES\\ONE\\*.*",
                  "C:\\FILES\\NOCAT\\*.*"}));
}

TEST_F(FileListsTest, OutputsThatCannotBeOpenedAreFatal) {
  // A file below BLOCKED makes that name a directory, so creating a text file of the same name
  // fails.
  platform.PutFile("C:\\BLOCKED\\X", "makes BLOCKED a directory");
  struct Case {
    const char* okfile;
    const char* newfiles;
    const char* newhead;
    const char* want;
  } cases[] = {
      {"BLOCKED", "", "", "ERROR WHILE OPENING \"BLOCKED\""},
      {"", "BLOCKED", "", "ERROR WHILE OPENING \"BLOCKED\""},
      {"OK.TXT", "NEW.TXT", "NOHEAD.TXT", "ERROR WHILE OPENING \"NOHEAD.TXT\""},
  };
  // In the last row the OK file and the new-files list have both been created before the header
  // fails to open. Even then no handle may stay open and no OK.TXT may appear. LIST.TXT is missing
  // in each row because the download list is started after these two.
  for (const Case& c : cases) {
    run.settings.OKFILE = c.okfile;
    run.settings.NEWFILES = c.newfiles;
    run.settings.NEWFILEHEAD = c.newhead;
    EXPECT_EQ(Run(), c.want) << c.okfile << " / " << c.newfiles << " / " << c.newhead;
    EXPECT_EQ(platform.OpenHandles(), 0u);
    EXPECT_FALSE(platform.Exists("C:\\OK.TXT"));
    EXPECT_FALSE(platform.Exists("C:\\LIST.TXT"));
  }
}

TEST_F(FileListsTest, EachAreaDirectoryIsSearchedOnce) {
  std::string catalogue;
  // Names are padded to 12 columns, so the description starts in column 13. Only the files with
  // even numbers are put on disk, which makes 25 of the 50 entries missing.
  for (int i = 0; i < 50; ++i) {
    std::string name = "F" + std::to_string(i) + ".ZIP";
    catalogue += name + Blanks(12 - name.size()) + "desc\r\n";
  }
  platform.PutFile("C:\\FILES\\NEW\\FILES.BBS", catalogue);
  for (int i = 0; i < 50; i += 2)
    platform.PutFile("C:\\FILES\\NEW\\f" + std::to_string(i) + ".zip", "x");
  // Leaves only the calls of the job itself in the log.
  platform.ClearLog();
  ASSERT_EQ(Run(), "");
  std::vector<std::string> finds;
  for (const std::string& entry : platform.log()) {
    if (entry.starts_with("find ")) finds.push_back(entry);
  }
  // NOCAT has no catalogue, so its directory is never read.
  EXPECT_EQ(finds, (std::vector<std::string>{"find C:\\FILES\\NEW\\*.*", "find C:\\FILES\\OLD\\*.*",
                                             "find C:\\FILES\\ONE\\*.*"}));
  std::string list = platform.Contents("C:\\LIST.TXT");
  EXPECT_NE(list.find("F48.ZIP            1 desc"), std::string::npos) << list;
  EXPECT_NE(list.find("F49.ZIP      MISSING desc"), std::string::npos) << list;
  // The 25 files of one byte give 25 / 1024 = 0 Kb, while the missing ones are still counted as
  // files.
  EXPECT_NE(list.find("0 Kb in 50 files"), std::string::npos) << list;
}

TEST_F(FileListsTest, WildcardAndPathEntriesAreSearchedAsDosWould) {
  // ONLY.* finds ONLY.ARJ with its 100 bytes, NONE*.* finds nothing and is shown as missing, and
  // S\IN.ZIP is found in a subdirectory. The name is listed as the catalogue has it, not as the
  // file found.
  platform.PutFile("C:\\FILES\\ONE\\FILES.BBS",
                   "ONLY.*      any\r\nNONE*.*     none\r\nS\\IN.ZIP    inner\r\n");
  platform.PutFile("C:\\FILES\\ONE\\S\\IN.ZIP", "12345");
  platform.PutFile("C:\\FLSEARCH.CTL", "C:\\FILES\\ONE 1 ONE\r\n");
  ASSERT_EQ(Run(), "");
  std::string list = platform.Contents("C:\\LIST.TXT");
  EXPECT_NE(list.find("ONLY.*           100 any"), std::string::npos) << list;
  EXPECT_NE(list.find("NONE*.*      MISSING none"), std::string::npos) << list;
  EXPECT_NE(list.find("S\\IN.ZIP           5 inner"), std::string::npos) << list;
}

TEST_F(FileListsTest, FailedListWriteKeepsTheOldListAndTheJobGoesOn) {
  platform.PutFile("C:\\LIST.TXT", "old list\r\n");
  // The faulty platform passes its calls on to the fixture's platform, so the files can be checked
  // there directly. It needs its own Dos and RunContext, which start with none of the fixture's
  // settings; these are copied over.
  FaultPlatform faulty(platform);
  Dos faulty_dos(faulty);
  RunContext faulty_run(faulty_dos);
  faulty_run.VersionText = "1.0";
  faulty_run.run_date = run.run_date;
  faulty_run.settings = run.settings;
  faulty_run.settings.OKFILE = "OK.TXT";
  faulty.FailCall("WriteAt", 1);  // the list is the first file written out
  // The OK file is closed after the list, so its write is the second one.
  ListsAndTopList(faulty_run);
  // The failed write must leave the earlier contents whole, not an empty or half-written list.
  EXPECT_EQ(platform.Contents("C:\\LIST.TXT"), "old list\r\n");
  EXPECT_EQ(platform.Contents("C:\\OK.TXT"),
            Text({"C:\\FILES\\NEW\\*.*", "C:\\FILES\\OLD\\*.*", "C:\\FILES\\ONE\\*.*",
                  "C:\\FILES\\NOCAT\\*.*"}));
  EXPECT_EQ(platform.OpenHandles(), 0u);
  // The failed close sets an error code. If the job left it standing, the next TakeIoError would
  // blame a file that opened well.
  EXPECT_EQ(TakeIoError(faulty_run), kNoError) << "no code is left for the next job";
}

}  // namespace
}  // namespace quorvane
