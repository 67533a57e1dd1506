// Three real programs, each on an X server of its own and in a home of its own, started
// on the same competition in the order a crew arrives. A workstation whose peer is not up
// yet keeps its changes for it and tries it again by itself, quietly: no box over the
// timing window. A hub passes on what it receives to its peers marked All.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/tests/real_program.h"
#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "network/tests/screen/finish_keys.h"
#include "network/tests/screen/free_port.h"
#include "platform/socket.h"
#include "platform/tests/temp_dir.h"
#include "registration/tests/screen/two_workstations.h"

namespace tikora::program {
namespace {

class StartOrderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XServer::Get().Ready()) GTEST_SKIP() << XServer::Get().Why();
    for (const char* name : {"a", "b", "c"}) {
      std::filesystem::create_directories(Home(name));
      Event().Reset();
      const int cls = CreateClass(0, "H21", 0);
      for (int bib = 1; bib <= 6; ++bib)
        CompetitorAt(AddCompetitor(cls, bib, "Hiihtaja " + std::to_string(bib), false)).startTime = 360000;
      ASSERT_GE(SaveCompetitionFile((Home(name) / "kisa.dat").string()), 0);
      Event().Reset();
    }
  }
  void TearDown() override {
    for (auto& [name, program] : programs_) program.Kill();
    Event().Reset();
  }

  std::filesystem::path Home(const std::string& name) const { return root_.path() / name; }

  // The home's settings: the shipped ones, printing into a file, and `network`.
  void Settings(const std::string& name, const std::string& network) {
    std::ofstream(Home(name) / "Tikora.ini", std::ios::binary)
        << "[Tulostus]\r\nTiedosto=" << (Home(name) / "tuloste.txt").string() << "\r\n[Network]\r\n" << network;
  }

  // Started on its own X server, its start-up boxes answered: its main window.
  XWindow Start(const std::string& name, SecondXServer& server, const std::vector<const char*>& boxes) {
    RealProgram& program = programs_[name];
    std::string why;
    const std::string file = (Home(name) / "kisa.dat").string();
    if (!server.Run([&] { return program.Start(Home(name), {file}, {}, &why); })) {
      ADD_FAILURE() << name << ": " << why;
      return {};
    }
    for (const char* caption : boxes)
      EXPECT_TRUE(program.AnswerBox(caption, XK_Return, 1500)) << name << " " << caption << "\n" << program.TitleList();
    return program.WaitForWindow("kisa.dat");
  }

  // Its interim saves until one has `finished` finishes (the last one written).
  std::vector<std::string> SavedWith(const std::string& name, const XWindow& main, size_t finished) {
    std::vector<std::string> rows;
    for (int attempt = 0; attempt < 40; ++attempt) {
      rows = TwoWorkstations::Saved(programs_[name], main);
      if (Finished(rows) >= finished) break;
      programs_[name].WaitUntil([] { return false; }, 25);
    }
    return rows;
  }

  // A finish for `bib` at the program, typed again when a loaded machine lost it; its
  // interim save with `finished` finishes, or the last one taken.
  std::vector<std::string> FinishAt(const std::string& name, const XWindow& main, int bib, size_t finished) {
    RealProgram& program = programs_[name];
    std::vector<std::string> rows;
    for (int attempt = 0; attempt < 3; ++attempt) {
      Finish(program, main, bib);
      program.AnswerBox("Aika on jo", XK_Escape, 100);
      rows = TwoWorkstations::Saved(program, main);
      if (Finished(rows) >= finished) break;
    }
    return rows;
  }

  std::string LogOf(const std::string& name) { return RealProgram::ReadFile(Home(name) / "Tikora.log"); }

  tikora::testing::TempDir root_;
  // B and C on X servers of their own, A on the test's; the servers outlive the programs.
  SecondXServer serverB_, serverC_;
  std::map<std::string, RealProgram> programs_;
};

// A and C each send to the other two, B only listens; C is started before A. A is not
// up when C starts: C says so quietly, keeps its finish for A and reaches A once A is
// up. A's finish reaches B and C. All three end the same.
TEST_F(StartOrderTest, AWorkstationStartedBeforeItsPeerKeepsItsChangesAndReachesItWhenItIsUp) {
  const uint16_t portA = FreePort(), portB = FreePort(), portC = FreePort();
  const auto sendTo = [](uint16_t one, uint16_t two) {
    return "Active=1\r\nSend_IP_1=127.0.0.1:" + std::to_string(one) + " Open\r\nSend_IP_2=127.0.0.1:" +
           std::to_string(two) + " Open\r\n";
  };
  Settings("a", sendTo(portB, portC) + "Listening=1\r\nPortti=" + std::to_string(portA) + "\r\n");
  Settings("b", "Listening=1\r\nPortti=" + std::to_string(portB) + "\r\n");
  Settings("c", sendTo(portA, portB) + "Listening=1\r\nPortti=" + std::to_string(portC) + "\r\n");
  ASSERT_FALSE(serverB_.Display().empty() || serverC_.Display().empty()) << "no second X server";

  const XWindow mainB = Start("b", serverB_, {"VerkkoServer"});
  ASSERT_TRUE(mainB) << programs_["b"].TitleList();
  const XWindow mainC = Start("c", serverC_, {"VerkkoServer", "VerkkoClient"});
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
  RealProgram& a = programs_["a"];
  std::string why;
  ASSERT_TRUE(a.Start(Home("a"), {(Home("a") / "kisa.dat").string()}, {}, &why)) << why;
  for (const char* caption : {"VerkkoServer", "VerkkoClient"})
    ASSERT_TRUE(a.AnswerBox(caption, XK_Return, 1500)) << caption << a.TitleList();
  const XWindow mainA = a.WaitForWindow("kisa.dat");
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
  Settings("b", "Active=1\r\nSend_IP_1=" + to(portA, "") + "Listening=1\r\nPortti=" + std::to_string(portB) + "\r\n");
  Settings("c", "Active=1\r\nSend_IP_1=" + to(portA, "") + "Listening=1\r\nPortti=" + std::to_string(portC) + "\r\n");
  ASSERT_FALSE(serverB_.Display().empty() || serverC_.Display().empty()) << "no second X server";
  RealProgram& a = programs_["a"];
  std::string why;
  ASSERT_TRUE(a.Start(Home("a"), {(Home("a") / "kisa.dat").string()}, {}, &why)) << why;
  for (const char* caption : {"VerkkoServer", "VerkkoClient"})
    ASSERT_TRUE(a.AnswerBox(caption, XK_Return, 1500)) << caption << a.TitleList();
  const XWindow mainA = a.WaitForWindow("kisa.dat");
  ASSERT_TRUE(mainA);
  const XWindow mainB = Start("b", serverB_, {"VerkkoServer", "VerkkoClient"});
  ASSERT_TRUE(mainB);
  const XWindow mainC = Start("c", serverC_, {"VerkkoServer", "VerkkoClient"});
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

  RealProgram& a = programs_["a"];
  ASSERT_TRUE(a.Start(Home("a"), {(Home("a") / "kisa.dat").string()}, {}, &why)) << why;
  ASSERT_TRUE(a.AnswerBox("VerkkoClient", XK_Return, 1500)) << a.TitleList();
  const XWindow mainA = a.WaitForWindow("kisa.dat");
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

}  // namespace
}  // namespace tikora::program
