/*
 * Follows file requests and timed sends from the settings lists to the mailer's files on a drive
 * held in memory. Get and Send fill the lists; RunRequests and RunSends each fill a queue and
 * apply it at once, so a test reads finished files. A run leaves the lists as they are, so a
 * second run queues the earlier entries again. OpenReport has to come before a run whose report
 * text is compared.
 */
#include "robot/requests.h"

#include <gtest/gtest.h>

#include "robot/outbound_queue.h"
#include "robot/testing/robot_fixture.h"

namespace quorvane {
namespace {

using testing_robot::RobotTest;

class RequestsTest : public RobotTest {
 protected:
  void Get(const char* name, int16_t net, int16_t node) {
    run.settings.GetFileList.push_back({name, net, node});
  }
  void Send(const char* name, int16_t net, int16_t node) {
    run.settings.SendFileList.push_back({name, net, node});
  }
  // Queues as the robot run does, then makes the changes.
  void RunRequests() {
    // A new queue for each run keeps one run's changes from being made again by the next. Changes
    // waiting in the pending file are not loaded here.
    OutboundQueue queue;
    RequestFiles(run, &queue);
    ApplyOutboundChanges(run, queue);
  }
  void RunSends() {
    OutboundQueue queue;
    SendTimedFiles(run, &queue);
    ApplyOutboundChanges(run, queue);
  }
};

TEST_F(RequestsTest, TwoRequestsToOneNode) {
  Get("FILES", 2, 5);
  Get("NODELIST.ZIP", 2, 5);
  OpenReport();
  RunRequests();
  EXPECT_EQ(memory.Contents("C:\\OUT\\00020005.REQ"), "FILES\r\nNODELIST.ZIP\r\n");
  // The mailer sends the request list itself: the flow file only makes it call.
  EXPECT_TRUE(memory.Exists("C:\\OUT\\00020005.FLO"));
  EXPECT_EQ(memory.Contents("C:\\OUT\\00020005.FLO"), "");
  EXPECT_EQ(memory.console(),
            "Making File Requests\n"
            "Requesting \"FILES\" from node 2/5\n"
            "Requesting \"NODELIST.ZIP\" from node 2/5\n");
  EXPECT_EQ(Report(), "Requested FILES from 2/5\r\nRequested NODELIST.ZIP from 2/5\r\n");
}

TEST_F(RequestsTest, OneRequestHasNoPluralAndNodesKeepTheirFiles) {
  Get("FILES", 2, 500);
  RunRequests();
  EXPECT_EQ(memory.console(), "Making File Request\nRequesting \"FILES\" from node 2/500\n");
  // Net and node are each four hex digits: 2 gives 0002 and 500 gives 01F4.
  EXPECT_EQ(memory.Contents("C:\\OUT\\000201F4.REQ"), "FILES\r\n");
  EXPECT_TRUE(memory.Exists("C:\\OUT\\000201F4.FLO"));
  EXPECT_EQ(memory.Contents("C:\\OUT\\000201F4.FLO"), "");
}

TEST_F(RequestsTest, TimedSendQueuesThePathEvenWhenMissing) {
  Send("C:\\FILES\\NEWS.TXT", 2, 5);
  OpenReport();
  RunSends();
  EXPECT_EQ(memory.Contents("C:\\OUT\\00020005.FLO"), "C:\\FILES\\NEWS.TXT\r\n");
  EXPECT_EQ(memory.console(),
            "Forwarding Time Specified File\n"
            "Sending \"C:\\FILES\\NEWS.TXT\" to node 2/5\n");
  EXPECT_EQ(Report(), "Sent C:\\FILES\\NEWS.TXT to 2/5\r\n");
  EXPECT_FALSE(memory.Exists("C:\\OUT\\00020005.REQ"));

  // The first entry is still in the list, so this run handles two: the heading turns plural and
  // node 2/5 gets its line a second time.
  Send("C:\\FILES\\NEWS.TXT", 3, 7);
  memory.ClearConsole();
  RunSends();
  // The heading is 32 characters long with its line end.
  EXPECT_EQ(memory.console().substr(0, 32), "Forwarding Time Specified Files\n");
  EXPECT_EQ(memory.Contents("C:\\OUT\\00020005.FLO"),
            "C:\\FILES\\NEWS.TXT\r\nC:\\FILES\\NEWS.TXT\r\n");
  EXPECT_EQ(memory.Contents("C:\\OUT\\00030007.FLO"), "C:\\FILES\\NEWS.TXT\r\n");
}

TEST_F(RequestsTest, RequestKeepsTheFlowFileThatIsThere) {
  memory.PutFile("C:\\OUT\\00020005.FLO", "C:\\FWD\\NEW.ZIP\r\n");
  memory.PutFile("C:\\OUT\\00020005.REQ", "OLD\r\n");
  Get("FILES", 2, 5);
  RunRequests();
  Send("C:\\FILES\\NEWS.TXT", 2, 5);
  RunSends();
  // The request only makes sure the flow file exists, so the line already there stays and the
  // send's line follows it directly.
  EXPECT_EQ(memory.Contents("C:\\OUT\\00020005.FLO"),
            "C:\\FWD\\NEW.ZIP\r\nC:\\FILES\\NEWS.TXT\r\n");
  EXPECT_EQ(memory.Contents("C:\\OUT\\00020005.REQ"), "OLD\r\nFILES\r\n");
}

TEST_F(RequestsTest, EmptyListsDoNothingAtAll) {
  OpenReport();
  RunRequests();
  RunSends();
  EXPECT_EQ(memory.console(), "");
  EXPECT_EQ(Report(), "");
  // Applying an empty queue leaves no flow file and no pending file, only the report opened above.
  EXPECT_EQ(memory.Files(), std::vector<std::string>{"C:\\REPORT.TXT"});
}

// The heading counts the list before any name is refused, hence the plural with one good request.
// The flow file comes from that request and stays empty because the send is refused.
TEST_F(RequestsTest, NameWithAControlCharacterIsNotQueued) {
  Get("A\rB", 2, 5);
  Send("C:\\X\x01.TXT", 2, 5);
  Get("GOOD", 2, 5);
  RunRequests();
  RunSends();
  EXPECT_EQ(memory.Contents("C:\\OUT\\00020005.REQ"), "GOOD\r\n");
  EXPECT_EQ(memory.Contents("C:\\OUT\\00020005.FLO"), "");
  EXPECT_EQ(memory.console(),
            "Making File Requests\n"
            "Not queuing \"A?B\" for node 2/5: not a file name\n"
            "Requesting \"GOOD\" from node 2/5\n"
            "Forwarding Time Specified File\n"
            "Not queuing \"C:\\X?.TXT\" for node 2/5: not a file name\n");
}

TEST_F(RequestsTest, LongOutboundKeepsTheWholeRequestListName) {
  // The directory has 63 characters and the full request list name 76, which must come through
  // uncut.
  std::string outbound = "C:\\" + std::string(60, 'O');
  memory.PutDir(outbound);
  run.settings.OUTBOUND = outbound;
  Get("FILES", 2, 5);
  RunRequests();
  EXPECT_TRUE(memory.Exists(outbound + "\\00020005.FLO"));
  EXPECT_EQ(memory.Contents(outbound + "\\00020005.REQ"), "FILES\r\n");
}

}  // namespace
}  // namespace quorvane
