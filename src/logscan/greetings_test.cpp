/*
 * Checks the greeting messages, from the wrapping of one line up to whole runs of the log
 * analysis. The tests put user records, templates and a log in place, call SendWelcome, SendThanks
 * or AnalyseSystemLog, then read back the message base, the console and the files left over.
 * Failures come from erased or read-only files or from a fault set on a numbered call. Loops that
 * send greetings build a new run for each pass, so that no file, fault or console text carries
 * over.
 */
#include "logscan/greetings.h"

#include <gtest/gtest.h>

#include "logscan/system_log.h"
#include "logscan/testing/logscan_fixture.h"
#include "platform/testing/crash_steps.h"

namespace quorvane {
namespace {

using testing_logscan::Caller;
using testing_logscan::LogScanRun;
using testing_msgbase::AsText;
using testing_msgbase::BaseBuilder;
using testing_msgbase::ReadBase;

// The greeting code opens this file by its bare name; in these runs that lands in the root of C:.
constexpr char kTextFile[] = "C:\\QUORVANE.$$$";
// Starts with the CR LF of the empty line that SendGreeting puts between the text and the tear
// line, so an expected text ends its own last line first.
constexpr char kTear[] = "\r\n--- Quorvane 1.0\r\n";

// The header a greeting to `to` gets on 4 December 1989 at 09:05.
MessageHeader Expected(std::string to, std::string subject, int16_t number, uint16_t first_block,
                       int16_t block_count) {
  // Fields not set here keep their defaults, and the comparison is of encoded bytes, so a stray
  // value in one of them fails too. The date is month first: 4 December 1989 gives 12-04-89.
  MessageHeader h;
  h.Number = number;
  h.FirstBlock = first_block;
  h.BlockCount = block_count;
  h.Attributes = kPrivateBit;
  h.Board = 5;
  h.PostedTime = "09:05";
  h.PostedDate = "12-04-89";
  h.ToName = std::move(to);
  h.FromName = "Erik Hansen";
  h.Subject = std::move(subject);
  return h;
}

// Records count from 0 and lie end to end, so record 1 starts at kMessageHeaderSize. The raw bytes
// are returned, since decoding could hide a difference in how a field is stored.
std::string StoredHeader(const LogScanRun& f, size_t record) {
  return f.memory.Contents("C:\\MSGHDR.BBS")
      .substr(record * kMessageHeaderSize, kMessageHeaderSize);
}

// The search for a blank starts at index 78, which is column 79. In 78 a's, a blank and 21 b's it
// finds index 78 and leaves pieces of 78 and 21. After 79 a's the blank lies at index 79, out of
// reach, so the line stays whole. An empty line gives one empty piece, which keeps blank template
// lines in the message.
TEST(WrapGreetingLine, BreaksAtTheLastBlankWithin79Columns) {
  const std::string a78(78, 'a'), b21(21, 'b');
  struct Case {
    const char* name;
    std::string line;
    std::vector<std::string> want;
  } cases[] = {
      {"fits", a78, {a78}},
      {"blank in column 79", a78 + " " + b21, {a78, b21}},
      {"no blank in 79 columns", std::string(79, 'a') + " b", {std::string(79, 'a') + " b"}},
      {"no blank at all", std::string(100, 'x'), {std::string(100, 'x')}},
      {"stops at a piece without blank",
       "aaaa " + std::string(79, 'b') + " c",
       {"aaaa", std::string(79, 'b') + " c"}},
      {"last blank, not the first",
       "one two " + std::string(70, 'c') + " " + b21,
       {"one two " + std::string(70, 'c'), b21}},
      {"three pieces", a78 + " " + a78 + " end", {a78, a78, "end"}},
      {"empty", "", {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(WrapGreetingLine(c.line), c.want) << c.name;
}

struct GreetingTest : ::testing::Test {
  // AL XAVIER begins with the whole of Al X, which shows up any match by prefix, and the capitals
  // differ between records to show which spelling a message takes. The welcome holds $fl, which
  // only a thank-you replaces.
  GreetingTest() {
    f.PutUsers({{"Ann Smith"}, {"John Doe"}, {"AL XAVIER"}, {"Al X", "Bergen", 30}});
    f.PutWelcome({"Dear $u,", "you are level $us in $uc. $fl stays", "Regards, $sf"});
    f.PutThanks({"Thanks $uf for $fl."});
  }
  LogScanRun f;
};

TEST_F(GreetingTest, WelcomeGoesToTheNameAsStored) {
  // Names are handed over with a trailing blank, as the log entries hold them; the search has to
  // trim it to find the record.
  SendWelcome(f.run, "JOHN DOE ");
  auto posted = f.Messages();
  ASSERT_EQ(posted.size(), 1u);
  // $us and $uc come out as level and city although both begin with $u, and $fl is left standing.
  EXPECT_EQ(posted[0].text,
            "Dear John Doe,\r\nyou are level 20 in Oslo. $fl stays\r\nRegards, Erik\r\n" +
                std::string(kTear));
  EXPECT_EQ(StoredHeader(f, 0),
            AsText(EncodeMessageHeader(Expected("John Doe", "Welcome", 1, 0, 1))));
  // Called without shared texts and outside a unit, SendWelcome erases the text file itself.
  EXPECT_FALSE(f.memory.Exists(kTextFile));
  EXPECT_EQ(f.memory.console(), "");
  EXPECT_EQ(f.memory.OpenHandles(), 0u);
  EXPECT_EQ(TakeIoError(f.run), kNoError);
}

TEST_F(GreetingTest, CallerNameIsCapitalsFirstAndToNameAsStored) {
  // Stored in capitals: the header keeps them, "$u" does not.
  SendWelcome(f.run, "AL XAVIER ");
  auto posted = f.Messages();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].header.ToName, "AL XAVIER");
  // The 16 characters are the 15 of the greeting and its CR, so a name with anything after it
  // would fail.
  EXPECT_EQ(posted[0].text.substr(0, 16), "Dear Al Xavier,\r");
}

TEST_F(GreetingTest, LongSysopNameIsCutInTheHeaderOnly) {
  // 45 characters in all: the header keeps 35, "Erik " and 30 H's, while $sl puts all 40 H's of
  // the last name in the text.
  f.run.bbs_config.SysopName = "Erik " + std::string(40, 'H');
  f.PutWelcome({"$sl"});
  SendWelcome(f.run, "JOHN DOE ");
  auto posted = f.Messages();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].header.FromName, f.run.bbs_config.SysopName.substr(0, 35));
  EXPECT_EQ(posted[0].text, std::string(40, 'H') + "\r\n" + kTear);
}

TEST_F(GreetingTest, TemplateLinesAreWrappedAt78) {
  std::string words;
  while (words.size() < 100) words += "word ";
  words.resize(100);  // "word word ... wo"
  f.PutWelcome({words, std::string(100, 'x')});
  SendWelcome(f.run, "JOHN DOE ");
  auto posted = f.Messages();
  ASSERT_EQ(posted.size(), 1u);
  // The blanks of the first line lie at indices 4, 9 and so on; the last one within reach is 74,
  // so the pieces are indices 0 to 73 and 75 to 99. The x's have no blank and pass uncut, though
  // longer than 78.
  EXPECT_EQ(posted[0].text, words.substr(0, 74) + "\r\n" + words.substr(75) + "\r\n" +
                                std::string(100, 'x') + "\r\n" + kTear);
}

TEST_F(GreetingTest, ThanksListsEveryFileOfTheUploaderAndEmptiesTheEntries) {
  // Two subjects that differ show in the stored header which of the settings was used.
  f.run.settings.WelcomeSubject = "HELLO";
  f.run.settings.UploadSubject = "THANK YOU";
  std::vector<std::string> entries = {"FOO.ZIP By JOHN DOE ", "X.ARJ By ANN SMITH ",
                                      "BAR.ARC By JOHN DOE "};
  SendThanks(f.run, "JOHN DOE ", entries);
  // Taken entries are emptied in place, not removed, so the others keep their positions.
  EXPECT_EQ(entries, (std::vector<std::string>{"", "X.ARJ By ANN SMITH ", ""}));
  auto posted = f.Messages();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].text, "Thanks John for FOO.ZIP, BAR.ARC.\r\n" + std::string(kTear));
  EXPECT_EQ(StoredHeader(f, 0),
            AsText(EncodeMessageHeader(Expected("John Doe", "THANK YOU", 1, 0, 1))));
}

TEST_F(GreetingTest, ANameInsideAnotherTakesOnlyItsOwnEntries) {
  // The third entry has AL X in its file name; only the text after " By " may decide whose it is.
  std::vector<std::string> entries = {"A.ZIP By AL XAVIER ", "B.ZIP By AL X ",
                                      "AL X.ZIP By ANN SMITH ", "C.ZIP By AL X "};
  SendThanks(f.run, "AL X ", entries);
  EXPECT_EQ(entries,
            (std::vector<std::string>{"A.ZIP By AL XAVIER ", "", "AL X.ZIP By ANN SMITH ", ""}));
  // The second call meets entries the first one emptied and must pass over them.
  SendThanks(f.run, "AL XAVIER ", entries);
  EXPECT_EQ(entries, (std::vector<std::string>{"", "", "AL X.ZIP By ANN SMITH ", ""}));
  auto posted = f.Messages();
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0].header.ToName, "Al X");
  EXPECT_EQ(posted[0].text, "Thanks Al for B.ZIP, C.ZIP.\r\n" + std::string(kTear));
  EXPECT_EQ(posted[1].header.ToName, "AL XAVIER");
  EXPECT_EQ(posted[1].text, "Thanks Al for A.ZIP.\r\n" + std::string(kTear));
}

TEST_F(GreetingTest, UnknownCallerGetsNothing) {
  BaseBuilder empty;
  std::vector<std::string> entries = {"A.ZIP By NO BODY ", "B.ZIP By NO BODY "};
  SendWelcome(f.run, "NO BODY ");
  SendThanks(f.run, "NO BODY ", entries);
  // The user is looked up before entries are taken or the text file is made, so an unknown name
  // leaves both alone.
  EXPECT_EQ(entries, (std::vector<std::string>{"A.ZIP By NO BODY ", "B.ZIP By NO BODY "}));
  EXPECT_EQ(ReadBase(f.memory), empty.Bytes());
  EXPECT_FALSE(f.memory.Exists(kTextFile));
  EXPECT_EQ(f.memory.console(), "");
  EXPECT_EQ(f.memory.OpenHandles(), 0u);
}

TEST_F(GreetingTest, MissingUserFileEndsTheRun) {
  f.memory.Erase("C:\\USERS.BBS");
  try {
    SendWelcome(f.run, "JOHN DOE ");
    // FAIL leaves the test at once, so a run that does not stop cannot pass by reaching the end.
    FAIL() << "no fatal error";
  } catch (const FatalStop& stop) {
    EXPECT_EQ(stop.message, "THE USERFILE COULD NOT BE FOUND");
  }
}

TEST_F(GreetingTest, TextFileThatCannotBeMadeEndsTheRun) {
  struct Case {
    const char* name;
    // The numbers follow the order in which SendGreeting opens its files.
    int failed_open;  // 1 USERS.BBS, 2 the template, 3 QUORVANE.$$$
  } cases[] = {{"text file", 3}, {"template gone", 2}};
  for (const Case& c : cases) {
    LogScanRun g;
    g.PutUsers({{"John Doe"}});
    g.PutWelcome({"Hi"});
    g.faults.FailCall("Open", c.failed_open, kAccessDenied);
    try {
      SendWelcome(g.run, "JOHN DOE ");
      // ADD_FAILURE, unlike FAIL, lets the loop go on to the next case.
      ADD_FAILURE() << c.name << ": no fatal error";
    } catch (const FatalStop& stop) {
      EXPECT_EQ(stop.message, "ERROR WRITING TEMPORARY FILE") << c.name;
    }
    // Both failures stop the run before PostMessage, so the base must still equal an empty one
    // byte for byte.
    EXPECT_EQ(ReadBase(g.memory), BaseBuilder().Bytes()) << c.name;
  }
}

TEST_F(GreetingTest, FailedTextWriteIsRefusedByThePostAndErased) {
  for (bool stale_file : {false, true}) {
    LogScanRun g;
    g.PutUsers({{"John Doe"}});
    g.PutWelcome({"Hi"});
    // A text file left behind by an interrupted run must not be posted instead.
    if (stale_file) g.memory.PutFile(kTextFile, "stale text\r\n");
    // The first write a greeting makes is that of its text, so this fault hits the text file and
    // not the message base.
    g.faults.FailCall("WriteAt", 1);
    SendWelcome(g.run, "JOHN DOE ");
    // SendGreeting says nothing of the failed write itself; the recorded error makes the post
    // refuse the text, and the message is the post's.
    EXPECT_EQ(g.memory.console(), "ERROR READING \"QUORVANE.$$$\"\n") << stale_file;
    EXPECT_EQ(ReadBase(g.memory), BaseBuilder().Bytes()) << stale_file;
    EXPECT_FALSE(g.memory.Exists(kTextFile)) << stale_file;
    // The error must be used up by now, or it would be taken for a failure of whatever the run
    // does next.
    EXPECT_EQ(TakeIoError(g.run), kNoError);
    EXPECT_EQ(g.memory.OpenHandles(), 0u);
  }
}

TEST_F(GreetingTest, FailedPostIsShownAndTheTextFileErasedAllTheSame) {
  // With this file gone the text is written as usual and only the post fails; the erase comes
  // after it either way.
  f.memory.Erase("C:\\MSGINFO.BBS");
  SendWelcome(f.run, "JOHN DOE ");
  EXPECT_EQ(f.memory.console(), "ERROR READING \"QUORVANE.$$$\"\n");
  EXPECT_FALSE(f.memory.Exists(kTextFile));
  EXPECT_EQ(f.memory.Contents("C:\\MSGHDR.BBS"), "");
  // The next caller is handled as usual.
  f.memory.PutFile("C:\\MSGINFO.BBS", AsText(EncodeMessageInfo({})));
  // Emptied so that the check below sees only what the second greeting prints.
  f.memory.ClearConsole();
  SendWelcome(f.run, "ANN SMITH ");
  EXPECT_EQ(f.memory.console(), "");
  EXPECT_EQ(f.Messages().size(), 1u);
}

// The greetings as the log analysis sends them.
TEST_F(GreetingTest, AnalysisGreetsNewCallersAndThanksEachUploaderOnce) {
  // An upload counts for the caller last on-line. NOBODY.ZIP falls to No Body, who has no user
  // record, while NOBODY2.ZIP comes after John Doe's second call and is his.
  f.PutLog({
      "04-Dec-89 10:00  John Doe on-line", "04-Dec-89 10:00  Name not in user file!",
      "04-Dec-89 10:01  Uploaded C:\\UP\\FOO.ZIP", "04-Dec-89 10:02  No Body on-line",
      "04-Dec-89 10:02  Name not in user file!", "04-Dec-89 10:03  Uploaded C:\\UP\\NOBODY.ZIP",
      "04-Dec-89 10:04  John Doe on-line", "04-Dec-89 10:04  Name not in user file!",
      "04-Dec-89 10:05  Uploaded C:\\UP\\BAR.ARC",
      "04-Dec-89 10:06  Uploaded C:\\UP\\NOBODY2.ZIP",  // in John Doe's visit
  });
  AnalyseSystemLog(f.run);
  EXPECT_EQ(f.memory.console(),
            "Analysing log\nSending messages to new users\nSending messages to uploaders\n");
  auto posted = f.Messages();
  // John Doe was new twice: two greetings; No Body is unknown; one thank-you.
  ASSERT_EQ(posted.size(), 3u);
  EXPECT_EQ(posted[0].header.Subject, "Welcome");
  EXPECT_EQ(posted[1].header.Subject, "Welcome");
  EXPECT_EQ(posted[2].header.Subject, "Thanks");
  // The first thank-you takes the files of both visits and empties their entries, so nothing is
  // left for a second one.
  EXPECT_EQ(posted[2].text,
            "Thanks John for FOO.ZIP, BAR.ARC, NOBODY2.ZIP.\r\n" + std::string(kTear));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(posted[i].header.Number, i + 1);
  EXPECT_FALSE(f.memory.Exists(kTextFile));
}

// The user file goes while the greetings are sent (the fuzzer found the
// text file left behind): the run ends, nothing of the greetings is stored,
// and the text file made for them is gone.
TEST_F(GreetingTest, AFatalErrorAmongTheGreetingsLeavesNoTextFile) {
  f.PutLog({"04-Dec-89 10:00  John Doe on-line", "04-Dec-89 10:00  Name not in user file!"});
  // Taken before USERS.BBS is erased; the test puts that file back into the later state, so that
  // its own erase does not count as a difference.
  const auto before = testing_platform::StateOf(f.memory);
  f.memory.Erase("C:\\USERS.BBS");
  try {
    AnalyseSystemLog(f.run);
    FAIL() << "no fatal error";
  } catch (const FatalStop& stop) {
    EXPECT_EQ(stop.message, "THE USERFILE COULD NOT BE FOUND");
  }
  f.run.dos.FinishUnits();
  EXPECT_FALSE(f.memory.Exists(kTextFile));
  auto after = testing_platform::StateOf(f.memory);
  after["C:\\USERS.BBS"] = before.at("C:\\USERS.BBS");
  EXPECT_TRUE(after == before) << testing_platform::Difference(after, before);
}

// A file of the message base that is there but read-only keeps every
// greeting back, named, and the log's stamp where it was, so that the next
// run with a writable base sends them all; a missing base file drops them,
// as before, and the stamp goes on.
TEST_F(GreetingTest, AReadOnlyMessageBaseKeepsTheGreetingsForTheNextRun) {
  for (bool read_only : {true, false}) {
    LogScanRun g;
    g.memory.PutFile("C:\\USERS.BBS", f.memory.Contents("C:\\USERS.BBS"));
    g.PutWelcome({"Dear $u,"});
    g.PutLog({"04-Dec-89 10:00  John Doe on-line", "04-Dec-89 10:00  Name not in user file!"});
    const std::string headers = g.memory.Contents("C:\\MSGHDR.BBS");
    if (read_only) {
      // The same bytes go back with the read-only attribute added, so the attribute alone makes
      // the difference.
      g.memory.PutFile("C:\\MSGHDR.BBS", headers, 0, kAttrArchive | kAttrReadOnly);
    } else {
      g.memory.Erase("C:\\MSGHDR.BBS");
    }
    // Taken after the change to MSGHDR.BBS, so in the second pass the comparison also fails if the
    // run makes the missing file anew.
    const auto before = testing_platform::StateOf(g.memory);
    const std::string stamp_before = g.run.run_state.LastLogStamp;
    AnalyseSystemLog(g.run);
    g.run.dos.FinishUnits();
    auto after = testing_platform::StateOf(g.memory);
    // Dropped greetings go on from the new stamp, which is stored with them.
    if (!read_only) {
      // The erase must find the file: that proves the new stamp was stored. In the read-only pass
      // the file stays in the comparison, so storing a stamp there would fail.
      EXPECT_EQ(after.erase("C:\\QUORVANE.DAT"), 1u);
    }
    const bool named = g.memory.console().find(
                           "COULD NOT WRITE MSGHDR.BBS (ERROR 5): THE GREETINGS ARE LEFT FOR THE "
                           "NEXT RUN\n") != std::string::npos;
    // The message has to appear for the read-only file and must not appear for the missing one.
    EXPECT_EQ(named, read_only) << g.memory.console();
    EXPECT_TRUE(after == before) << read_only << testing_platform::Difference(after, before);
    EXPECT_EQ(g.run.run_state.LastLogStamp, read_only ? stamp_before : "04-Dec-89 10:00");
    EXPECT_FALSE(g.memory.Exists(kTextFile));
  }
}

TEST_F(GreetingTest, AnalysisThanksALongerNameAndGreetsPast500) {
  // 600 new callers of whom 520 are in USERS.BBS, and AL X and AL XAVIER.
  std::vector<Caller> users = {{"AL XAVIER"}, {"Al X"}};
  std::vector<std::string> log;
  for (int i = 0; i < 600; ++i) {
    std::string name = "Caller No" + std::to_string(i);
    // Callers 520 to 599 are in the log but not in USERS.BBS, and must get nothing.
    if (i < 520) users.push_back({name});
    log.push_back("04-Dec-89 10:00  " + name + " on-line");
    log.push_back("04-Dec-89 10:00  Name not in user file!");
  }
  log.insert(log.end(),
             {"04-Dec-89 10:10  Al Xavier on-line", "04-Dec-89 10:11  Uploaded C:\\UP\\A.ZIP",
              "04-Dec-89 10:12  Al X on-line", "04-Dec-89 10:13  Uploaded C:\\UP\\B.ZIP"});
  f.PutUsers(users);
  f.PutLog(log);
  // Drops what the set-up did, so the counts below cover the analysis alone.
  f.memory.ClearLog();
  AnalyseSystemLog(f.run);
  // USERS.BBS and each template are read once for all greetings, not once
  // for each, and the text file is never emptied to nothing again.
  int user_file_opens = 0, welcome_opens = 0, thanks_opens = 0, text_file_cuts = 0;
  for (const std::string& line : f.memory.log()) {
    // Each comparison adds 1 when true and 0 when not.
    user_file_opens += line.starts_with("open ") && line.ends_with("USERS.BBS");
    welcome_opens += line.starts_with("open ") && line.ends_with("WELCOME.TXT");
    thanks_opens += line.starts_with("open ") && line.ends_with("THANKS.TXT");
    text_file_cuts += line == "truncate " + std::string(kTextFile);
  }
  EXPECT_EQ(user_file_opens, 1);
  EXPECT_EQ(welcome_opens, 1);
  EXPECT_EQ(thanks_opens, 1);
  // The thank-you after the last, longer welcome is the one shorter text.
  EXPECT_EQ(text_file_cuts, 1);
  auto posted = f.Messages();
  // 520 welcomes, at indices 0 to 519, and then two thank-yous.
  ASSERT_EQ(posted.size(), 522u);
  EXPECT_EQ(posted[519].header.ToName, "Caller No519");
  EXPECT_EQ(posted[519].header.Subject, "Welcome");
  EXPECT_EQ(posted[520].header.ToName, "AL XAVIER");
  EXPECT_EQ(posted[520].text, "Thanks Al for A.ZIP.\r\n" + std::string(kTear));
  EXPECT_EQ(posted[521].header.ToName, "Al X");
  EXPECT_EQ(posted[521].text, "Thanks Al for B.ZIP.\r\n" + std::string(kTear));
  EXPECT_EQ(posted[521].header.Number, 522);
}

TEST_F(GreetingTest, APostThatCannotBeMadeLeavesTheOtherGreetingsOfTheRun) {
  // One number left in the base: the first greeting takes it, the second
  // cannot be posted, and the first stays posted all the same.
  BaseBuilder nearly_full;
  // The base is otherwise empty: only the highest number is raised, so the first post takes the
  // last number there is.
  nearly_full.info().HighestNumber = kHighestMessageNumber - 1;
  nearly_full.Install(f.memory);
  f.PutLog({"04-Dec-89 10:00  John Doe on-line", "04-Dec-89 10:00  Name not in user file!",
            "04-Dec-89 10:02  Ann Smith on-line", "04-Dec-89 10:02  Name not in user file!"});
  AnalyseSystemLog(f.run);
  auto posted = f.Messages();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].header.ToName, "John Doe");
  EXPECT_EQ(posted[0].header.Number, kHighestMessageNumber);
  EXPECT_NE(f.memory.console().find("ERROR READING \"QUORVANE.$$$\""), std::string::npos)
      << f.memory.console();
  EXPECT_FALSE(f.memory.Exists(kTextFile));
  // The failed post must not leave the unit of the greetings open.
  EXPECT_FALSE(f.dos.in_unit());
}

TEST_F(GreetingTest, AnalysisSendsOnlyWhatIsConfigured) {
  struct Case {
    const char* name;
    int16_t folder;
    bool welcome, thanks;
    const char* console;
    size_t messages;
  } cases[] = {
      {"no FOLDER", 0, true, true, "Analysing log\n", 0},
      {"no templates", 5, false, false, "Analysing log\n", 0},
      {"greetings only", 5, true, false, "Analysing log\nSending messages to new users\n", 1},
      {"thanks only", 5, false, true, "Analysing log\nSending messages to uploaders\n", 1},
  };
  // Each log holds one new caller and one upload, so the count and the console line together tell
  // which kind was sent.
  for (const Case& c : cases) {
    LogScanRun g;
    g.PutUsers({{"John Doe"}});
    g.PutWelcome({"Hi"});
    g.PutThanks({"Thanks"});
    // Both templates are in place before the settings are changed, so in the first case only the
    // folder of 0 can hold the messages back.
    g.run.settings.FOLDER = c.folder;
    if (!c.welcome) g.run.settings.WELCOMEMSG.clear();
    if (!c.thanks) g.run.settings.UPLOADMSG.clear();
    g.PutLog({"04-Dec-89 10:00  John Doe on-line", "04-Dec-89 10:00  Name not in user file!",
              "04-Dec-89 10:01  Uploaded C:\\UP\\FOO.ZIP"});
    AnalyseSystemLog(g.run);
    EXPECT_EQ(g.memory.console(), c.console) << c.name;
    EXPECT_EQ(g.Messages().size(), c.messages) << c.name;
  }
}

}  // namespace
}  // namespace quorvane
