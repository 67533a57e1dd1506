// Three real programs, each on an X server of its own and in a home of its own, started
// on the same competition in the order a crew arrives, each of the six orders among them.
// A workstation whose peer is not up yet keeps its changes for it and tries it again by
// itself, quietly: no box over the timing window. A hub passes on what it receives to its
// peers marked All.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/tests/real_program.h"
#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "network/tests/screen/finish_keys.h"
#include "network/tests/screen/free_port.h"
#include "network/tests/screen/workstation_crew.h"
#include "registration/tests/screen/two_workstations.h"

namespace tikora::program {
namespace {

// Each home holds a competition of six in H21, all started.
class StartOrderTest : public WorkstationCrewTest {
 protected:
  void SetUp() override {
    WorkstationCrewTest::SetUp();
    if (IsSkipped()) return;
    MakeHomes({"a", "b", "c"}, Build);
  }

  static void Build() {
    const int cls = CreateClass(0, "H21", 0);
    for (int bib = 1; bib <= 6; ++bib)
      CompetitorAt(AddCompetitor(cls, bib, "Hiihtaja " + std::to_string(bib), false)).startTime = 360000;
  }
};

// A and C each send to the other two, B only listens; C is started before A. A is not
// up when C starts: C says so quietly, keeps its finish for A and reaches A once A is
// up. A's finish reaches B and C. All three end the same.
TEST_F(StartOrderTest, AWorkstationStartedBeforeItsPeerKeepsItsChangesAndReachesItWhenItIsUp) {
  const uint16_t portA = FreePort(), portB = FreePort(), portC = FreePort();
  Settings("a", ListenAndSendTo(portA, {portB, portC}));
  Settings("b", "Listening=1\r\nPortti=" + std::to_string(portB) + "\r\n");
  Settings("c", ListenAndSendTo(portC, {portA, portB}));
  ASSERT_FALSE(serverB_.Display().empty() || serverC_.Display().empty()) << "no second X server";

  const XWindow mainB = Start("b", {"VerkkoServer"});
  ASSERT_TRUE(mainB) << programs_["b"].TitleList();
  const XWindow mainC = Start("c", {"VerkkoServer", "VerkkoClient"});
  ASSERT_TRUE(mainC) << programs_["c"].TitleList();
  RealProgram& c = programs_["c"];

  // A is not up: no box at C, the peer tried again by itself, told in the log.
  ASSERT_TRUE(c.WaitUntil([&] { return LogHas(Home("c"), "Verkkoyhteys poikki"); }, 1500)) << LogOf("c");
  TakeKeyboard(c, mainC);
  const std::vector<std::string> atC = FinishAt("c", mainC, 1, 1);
  ASSERT_EQ(Finished(atC), 1u) << c.TitleList();
  c.WaitUntil([] { return false; }, 50);
  c.ScreenshotAll("network_real_start_order_peer_not_up");
  EXPECT_EQ(c.TitleList(), "[" + (Home("c") / "kisa.dat").string() + "] ") << "a box over the window";

  // A comes up (on the test's own X server) and gets C's finish; B has it already.
  const XWindow mainA = Start("a", {"VerkkoServer", "VerkkoClient"});
  RealProgram& a = programs_["a"];
  ASSERT_TRUE(mainA) << a.TitleList();
  const std::vector<std::string> atA = SavedWith("a", mainA, 1);
  EXPECT_EQ(atA, atC) << Differences(atC, atA) << "A's log:\n" << LogOf("a") << "C's log:\n" << LogOf("c");
  EXPECT_EQ(SavedWith("b", mainB, 1), atC) << LogOf("b");

  // A's finish reaches both.
  TakeKeyboard(a, mainA);
  const std::vector<std::string> atA2 = FinishAt("a", mainA, 2, 2);
  ASSERT_EQ(Finished(atA2), 2u);
  EXPECT_EQ(SavedWith("b", mainB, 2), atA2) << LogOf("b");
  EXPECT_EQ(SavedWith("c", mainC, 2), atA2) << LogOf("c");
  a.Screenshot(mainA, "network_real_start_order_a");
  c.Screenshot(mainC, "network_real_start_order_c");
}

// A hub: A sends to B and C, both marked All; B and C send to A. A finish typed at B
// reaches C through A, and B gets nothing of its own back.
TEST_F(StartOrderTest, AHubPassesOneWorkstationsChangesOnToTheOthers) {
  const uint16_t portA = FreePort(), portB = FreePort(), portC = FreePort();
  const auto to = [](uint16_t port, const char* extra) {
    return "127.0.0.1:" + std::to_string(port) + " Open" + extra + "\r\n";
  };
  Settings("a", "Active=1\r\nSend_IP_1=" + to(portB, " All") + "Send_IP_2=" + to(portC, " All") +
                    "Listening=1\r\nPortti=" + std::to_string(portA) + "\r\n");
  Settings("b", ListenAndSendTo(portB, {portA}));
  Settings("c", ListenAndSendTo(portC, {portA}));
  ASSERT_FALSE(serverB_.Display().empty() || serverC_.Display().empty()) << "no second X server";
  const XWindow mainA = Start("a", {"VerkkoServer", "VerkkoClient"});
  ASSERT_TRUE(mainA);
  const XWindow mainB = Start("b", {"VerkkoServer", "VerkkoClient"});
  ASSERT_TRUE(mainB);
  const XWindow mainC = Start("c", {"VerkkoServer", "VerkkoClient"});
  ASSERT_TRUE(mainC);

  RealProgram& b = programs_["b"];
  TakeKeyboard(b, mainB);
  const std::vector<std::string> atB = FinishAt("b", mainB, 3, 1);
  ASSERT_EQ(Finished(atB), 1u) << b.TitleList();
  EXPECT_EQ(SavedWith("a", mainA, 1), atB) << LogOf("a");
  const std::vector<std::string> atC = SavedWith("c", mainC, 1);
  EXPECT_EQ(atC, atB) << Differences(atB, atC) << "A's log:\n" << LogOf("a") << "C's log:\n" << LogOf("c");
  programs_["c"].Screenshot(mainC, "network_real_hub_passed_on_at_c");
  EXPECT_FALSE(LogHas(Home("b"), "Sama tapahtuma uudelleen")) << LogOf("b");
}

// B started without its competition file has an empty competition: A's finish is not
// taken there (nor answered), and A keeps it for B, on its disk.
TEST_F(StartOrderTest, AReceiverStartedWithoutItsFileTakesNothingAndTheSenderKeepsIt) {
  const uint16_t portB = FreePort();
  // A block leaves A's outbox only once B answered that it kept it.
  Settings("a", "Active=1\r\nKuittaus=1\r\nJatko=1\r\nSend_IP_1=127.0.0.1:" + std::to_string(portB) + " Open\r\n");
  Settings("b", "Listening=1\r\nPortti=" + std::to_string(portB) + "\r\n");
  ASSERT_FALSE(serverB_.Display().empty()) << "no second X server";
  RealProgram& b = programs_["b"];
  std::string why;
  ASSERT_TRUE(serverB_.Run([&] { return b.Start(Home("b"), {}, {}, &why); })) << why;
  ASSERT_TRUE(b.AnswerBox("VerkkoServer", XK_Return, 1500)) << b.TitleList();
  ASSERT_TRUE(b.WaitUntil([&] { return b.Windows().size() == 1; }, 500)) << b.TitleList();
  const XWindow mainB = b.Windows().front();

  const XWindow mainA = Start("a", {"VerkkoClient"});
  RealProgram& a = programs_["a"];
  ASSERT_TRUE(mainA) << a.TitleList();
  TakeKeyboard(a, mainA);
  ASSERT_EQ(Finished(FinishAt("a", mainA, 4, 1)), 1u);

  // Reached B, which waits for its competition file; A keeps the finish, on its disk.
  EXPECT_TRUE(b.WaitUntil([&] { return LogHas(Home("b"), "odottaa kilpailun avaamista"); }, 1500)) << LogOf("b");
  EXPECT_TRUE(a.WaitUntil([&] { return !RealProgram::ReadFile(Home("a") / "kisa.L01").empty(); }, 500));
  b.WaitUntil([] { return false; }, 100);
  EXPECT_FALSE(LogHas(Home("b"), "ei sovi")) << LogOf("b");
  EXPECT_FALSE(LogHas(Home("b"), "Sarjaa ei")) << LogOf("b");
  EXPECT_NE(RealProgram::ReadFile(Home("a") / "kisa.L01").find("H21   0004"), std::string::npos) << "not kept at A";
  b.Screenshot(mainB, "network_real_receiver_without_file");
}

// Each of the six orders of starting A, B and C, every one listening and sending to the
// other two, in homes of a round's own with the same competition: the first one up
// takes a finish while the others are not up and keeps it for both, and the two started
// after it end holding it, whichever of them comes first. The programs of a round are
// ended before the next round starts.
TEST_F(StartOrderTest, InEveryOrderOfStartingThreeTheFirstUpsChangeReachesBothOthers) {
  ASSERT_FALSE(serverB_.Display().empty() || serverC_.Display().empty()) << "no second X server";
  std::string order = "abc";
  int round = 0;
  do {
    SCOPED_TRACE("started in the order " + order);
    ++round;
    base_ = root_.path() / order;
    MakeHomes({"a", "b", "c"}, Build);
    std::map<std::string, uint16_t> port;
    for (const char* name : {"a", "b", "c"}) port[name] = FreePort();
    Settings("a", ListenAndSendTo(port["a"], {port["b"], port["c"]}));
    Settings("b", ListenAndSendTo(port["b"], {port["c"], port["a"]}));
    Settings("c", ListenAndSendTo(port["c"], {port["a"], port["b"]}));
    const std::string first(1, order[0]), second(1, order[1]), third(1, order[2]);
    std::map<std::string, XWindow> main;

    // The first one up finds neither peer, says so quietly and keeps its finish.
    main[first] = Start(first, {"VerkkoServer", "VerkkoClient"});
    ASSERT_TRUE(main[first]) << programs_[first].TitleList();
    RealProgram& early = programs_[first];
    ASSERT_TRUE(early.WaitUntil([&] { return LogHas(Home(first), "Verkkoyhteys poikki"); }, 1500)) << LogOf(first);
    TakeKeyboard(early, main[first]);
    const std::vector<std::string> atFirst = FinishAt(first, main[first], round, 1);
    ASSERT_EQ(Finished(atFirst), 1u) << early.TitleList();

    for (const std::string& name : {second, third}) {
      main[name] = Start(name, {"VerkkoServer", "VerkkoClient"});
      ASSERT_TRUE(main[name]) << name << " " << programs_[name].TitleList();
    }
    for (const std::string& name : {second, third}) {
      const std::vector<std::string> rows = SavedWith(name, main[name], 1);
      EXPECT_EQ(rows, atFirst) << name << " differs from " << first << ":\n"
                               << Differences(atFirst, rows) << NetworkLinesOf(first) << NetworkLinesOf(name);
    }
    programs_[third].Screenshot(main[third], "network_real_every_order_" + order + "_last_up");
    EXPECT_EQ(early.TitleList(), "[" + (Home(first) / "kisa.dat").string() + "] ") << "a box over the window";
    for (auto& [name, program] : programs_) program.Kill();
  } while (std::next_permutation(order.begin(), order.end()));
  EXPECT_EQ(round, 6);
}

}  // namespace
}  // namespace tikora::program
