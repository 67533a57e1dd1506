// Changed records sent as XML: this process is workstation A (127.0.0.1); workstation B
// runs as a process of its own and applies what arrives.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/competitor_table.h"
#include "core/class_table.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "core/xml_records.h"
#include "network/connection_threads.h"
#include "network/event_output.h"
#include "network/peer_outbox.h"
#include "network/peer_tables.h"
#include "network/tests/loopback.h"
#include "network/tests/workstation_process.h"
#include "network/tests/workstation_setup.h"
#include "network/xml_transfer.h"
#include "platform/files.h"
#include "platform/tests/temp_dir.h"
#include "platform/window/headless.h"
#include "platform/window/tests/window_test_support.h"
#include "core/tests/change_marks_for_tests.h"

namespace tikora {
namespace {

using testing::WorkstationProcess;

// The classes and competitors of a description: the records the senders of changed
// records carry (memberships and split points travel only in the whole copy).
std::string ClassesAndCompetitors(const std::string& description) {
  std::string out;
  size_t at = 0;
  while (at != std::string::npos) {
    const size_t next = description.find('|', at);
    const std::string row = description.substr(at, next == std::string::npos ? std::string::npos : next - at);
    if (at == 0 || row[0] == 'C' || row[0] == 'K') out += (at == 0 ? "" : "|") + row;
    at = next == std::string::npos ? next : next + 1;
  }
  return out;
}

int ReplyCount(const std::string& reply) { return atoi(reply.c_str() + reply.find(' ') + 1); }

class XmlTransferTest : public platform::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetWorkFolder(temp_.path().string());
    main_ = testing::SetUpWorkstation(2000, 1);
    testing::PopulateCompetition(40);
    for (int cls = 0; cls <= Event().ClassCount(); ++cls) ChangeMarksForTests::Class(cls);
    for (int i = 0; i < Event().CompetitorCount(); ++i) ChangeMarksForTests::Competitor(i);
  }
  void TearDown() override {
    b_.reset();
    Network().Reset();
    EventOutput().Reset();
    SetWorkFolder("");
    WindowTest::TearDown();
  }

  // B listens and A connects to it as its only send peer, with the network bit on.
  void ConnectToB() {
    b_ = std::make_unique<WorkstationProcess>(temp_.path().string(), 2);
    ASSERT_TRUE(b_->running());
    const uint16_t port = b_->Listen();
    ASSERT_NE(port, 0);
    SendPeer& p = Network().sendPeers[0];
    p.address = testing::LoopbackAddress(2);
    p.port = port;
    p.blocksSent = 0;
    ASSERT_EQ(MakeConnection(0), 0);
    Network().sendBound = 1;
    EventOutputMask() |= kNetworkOutputBit;
  }

  // B's classes and competitors once they are A's (or what B has after the bound).
  std::string BWhenEqualTo(const std::string& expected) {
    return ClassesAndCompetitors(b_->CommandUntil("describe", [&](const std::string& r) {
      return ClassesAndCompetitors(r) == expected;
    }));
  }
  int AppliedOnB(int atLeast) {
    return ReplyCount(b_->CommandUntil("count", [&](const std::string& r) { return ReplyCount(r) >= atLeast; }));
  }

  testing::TempDir temp_;
  platform::Hwnd main_ = 0;
  std::unique_ptr<WorkstationProcess> b_;
};

TEST_F(XmlTransferTest, ChangedRecordsArriveEqualAndUnchangedOnesAreNotSentAgain) {
  ConnectToB();
  const int classes = Event().ClassCount();
  const int competitors = Event().CompetitorCount();
  EXPECT_EQ(CountChangedClasses(), classes + 1);
  EXPECT_EQ(SendChangedClassesXml(main_), classes + 1);  // the header's record too
  EXPECT_EQ(SendChangedCompetitorsXml(main_), competitors);
  EXPECT_EQ(CountChangedClasses(), 0);
  EXPECT_EQ(CountChangedCompetitors(), 0);
  const std::string here = ClassesAndCompetitors(testing::DescribeCompetition());
  EXPECT_EQ(BWhenEqualTo(here), here);
  const int applied = AppliedOnB(classes + 1 + competitors);
  EXPECT_EQ(applied, classes + 1 + competitors);

  // Nothing changed: nothing goes.
  EXPECT_EQ(SendChangedClassesXml(main_), 0);
  EXPECT_EQ(SendChangedCompetitorsXml(main_), 0);
  // One competitor and one class change: only their records go.
  FillField(CompetitorAt(7).name.data(), 32, "Muutettu & Nimi");
  ChangeMarksForTests::Competitor(7);
  FillField(ClassAt(3).name.data(), 35, "Veteraanit <40>");
  ChangeMarksForTests::Class(3);
  ASSERT_TRUE(testing::PumpUntil([] { return PendingBlockCount(0) == 0; }));
  const int sentBefore = Network().sendPeers[0].blocksSent;
  EXPECT_EQ(SendChangedClassesXml(main_), 1);
  EXPECT_EQ(SendChangedCompetitorsXml(main_), 1);
  EXPECT_TRUE(testing::PumpUntil([&] { return Network().sendPeers[0].blocksSent == sentBefore + 2; }));
  const std::string changed = ClassesAndCompetitors(testing::DescribeCompetition());
  EXPECT_EQ(BWhenEqualTo(changed), changed);
  EXPECT_EQ(AppliedOnB(applied + 2), applied + 2);
  std::string record;
  BuildCompetitorXml(7, &record, RecordFields());
  EXPECT_NE(b_->Command("applied").rfind("|" + record), std::string::npos);
}

// Classes moved to other places at A (the empty ones last): B moves its own the same
// way, with their competitors, also when the operator's fields leave out the class code.
TEST_F(XmlTransferTest, ClassesMovedAtAAreMovedAtBWithTheirCompetitors) {
  ConnectToB();
  SendChangedClassesXml(main_);
  SendChangedCompetitorsXml(main_);
  const std::string here = ClassesAndCompetitors(testing::DescribeCompetition());
  ASSERT_EQ(BWhenEqualTo(here), here);
  const auto order = [] {
    std::string out = "classes ";
    for (int cls = 1; cls <= Event().ClassCount(); ++cls) {
      std::string code(ClassAt(cls).code.data(), 6);
      out += code.substr(0, code.find_last_not_of(' ') + 1) + ",";
    }
    return out;
  };
  ASSERT_EQ(b_->Command("classes"), order());

  XmlFields().fields.reset(kFieldClassCode);
  const int last = Event().ClassCount();
  MoveClass(1, last);
  for (int cls = 1; cls <= last; ++cls) ChangeMarksForTests::Class(cls);
  EXPECT_EQ(SendChangedClassesXml(main_), last);
  const std::string moved = order();
  EXPECT_EQ(b_->CommandUntil("classes", [&](const std::string& r) { return r == moved; }), moved);
  ASSERT_TRUE(testing::PumpUntil([] { return PendingBlockCount(0) == 0; }));
  EXPECT_EQ(BWhenEqualTo(here), here) << "every competitor still in its own class";
}

TEST_F(XmlTransferTest, ARecordTooLongIsRefusedReportedAndKeptForLater) {
  // The longest record by far: every '&' of the name goes as "&amp;".
  FillField(CompetitorAt(11).name.data(), 32, std::string(32, '&'));
  std::string record;
  size_t longest = 0;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    BuildCompetitorXml(i, &record, RecordFields());
    if (i != 11) longest = std::max(longest, record.size());
  }
  BuildCompetitorXml(11, &record, RecordFields());
  ASSERT_GT(record.size(), longest);
  // Room for every record but that one with its NUL.
  Network().xmlBuffers.competitorRecord = static_cast<int>(record.size());
  ConnectToB();
  SendChangedClassesXml(main_);
  platform::ScriptMessageBox("", "XML-siirto", platform::IDOK);
  const int competitors = Event().CompetitorCount();
  EXPECT_EQ(SendChangedCompetitorsXml(main_), competitors - 1);
  EXPECT_EQ(CountChangedCompetitors(), 1);
  EXPECT_TRUE(Event().changedBitmap.Test(11));
  ASSERT_EQ(platform::ShownMessageBoxes().size(), 1u);
  EXPECT_NE(platform::ShownMessageBoxes()[0].text.find("1 tietuetta"), std::string::npos);
  std::string log;
  ASSERT_TRUE(platform::ReadWholeFile(WorkFilePath("Tikora.log"), &log));
  const std::string bib = std::to_string(CompetitorAt(11).bib);
  EXPECT_NE(log.find("XML-siirto, liian pitk\xe4 Kilpailija " + bib + ": " + std::to_string(record.size() + 1) +
                     " tavua, tilaa " + std::to_string(record.size())),
            std::string::npos)
      << log;

  // B has every competitor but that one; with room, the next transfer brings it alone.
  const int classes = Event().ClassCount();
  EXPECT_EQ(AppliedOnB(classes + competitors), classes + competitors);
  EXPECT_EQ(b_->Command("state").find("/" + bib + "/"), std::string::npos);
  Network().xmlBuffers.competitorRecord = 1800;
  EXPECT_EQ(SendChangedCompetitorsXml(main_), 1);
  const std::string here = ClassesAndCompetitors(testing::DescribeCompetition());
  EXPECT_EQ(BWhenEqualTo(here), here);
}

}  // namespace
}  // namespace tikora
