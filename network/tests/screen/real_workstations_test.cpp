// Two real programs, the tikora binary twice, each on an X server of the test's own: A
// sends its changes to B, which listens, both started from their Tikora.ini with the same
// competition file. The operator works at A with the keyboard; what B holds is read from
// the on-line page B writes every second, as a results service would read it, or from
// the files the programs save.
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/tests/real_program.h"
#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/point_nodes.h"
#include "core/result_computation.h"
#include "core/text_utils.h"
#include "network/tests/screen/free_port.h"
#include "network/tests/workstation_setup.h"
#include "network/tests/screen/two_homes.h"
#include "platform/socket.h"
#include "platform/tests/temp_dir.h"
#include "registration/relay_team_records.h"
#include "starts/start_shift_dialog.h"

namespace tikora::program {
namespace {

class RealWorkstationsTest : public TwoHomesTest {
 protected:
  // The same competition in both homes: H21 with bibs 5 and 6, N20 with bib 7, started;
  // `more` competitors besides, with finish times.
  std::string Competition(const std::filesystem::path& home, int more = 0) {
    Event().Reset();
    CreateClass(0, "H21", 0);
    CreateClass(0, "N20", 0);
    const struct {
      int cls, bib;
      const char* name;
    } competitors[] = {{1, 5, "Virtanen"}, {1, 6, "Laine"}, {2, 7, "Niemi"}};
    for (const auto& c : competitors) {
      const int i = AddCompetitor(c.cls, c.bib, c.name, false);
      CompetitorAt(i).startTime = 360000;  // 1.00.00
      // A FIS code as the identity page keeps it, to the right of its field.
      FillCodeField(CompetitorAt(i).fisCode.data(), 10, std::to_string(3430000 + c.bib));
    }
    for (int k = 0; k < more; ++k) {
      const int i = AddCompetitor(1 + k % 2, 100 + k, "Hiihtaja " + std::to_string(k), false);
      CompetitorAt(i).startTime = 360000;
      SetFinishTime(i, 720000 + k * 1000, false);
      RecomputeCompetitor(i);
    }
    const std::string path = (home / "kisa.dat").string();
    EXPECT_GE(SaveCompetitionFile(path), 0);
    Event().Reset();
    return path;
  }

  // H21 and N20 started at 30-second intervals from 1.00.00: bibs 5 and 6 in H21, 7 in N20.
  std::string IntervalStartCompetition(const std::filesystem::path& home) {
    Event().Reset();
    for (const char* code : {"H21", "N20"}) {
      const int cls = CreateClass(0, code, 0);
      ClassAt(cls).interval = 30;
      ClassAt(cls).firstStart = 360000;
    }
    const struct {
      int cls, bib;
      const char* name;
      int32_t start;
    } competitors[] = {{1, 5, "Virtanen", 360000}, {1, 6, "Laine", 363000}, {2, 7, "Niemi", 360000}};
    for (const auto& c : competitors) CompetitorAt(AddCompetitor(c.cls, c.bib, c.name, false)).startTime = c.start;
    const std::string path = (home / "kisa.dat").string();
    EXPECT_GE(SaveCompetitionFile(path), 0);
    Event().Reset();
    return path;
  }

  // Relay V3, three legs, every leg with its team's bib: teams 31.. with a runner of their
  // own on each leg, started and finished; the first and second legs have splits at the
  // class's 2.5 km point.
  std::string RelayCompetition(const std::filesystem::path& home, int teams) {
    Event().Reset();
    const int relay = CreateClass(0, "V3", 0);
    ClassAt(relay).legs = 3;
    ClassAt(relay).flags[0] |= kClassSameBibAllLegs;
    SetClassPointNode(relay, 2.5f, 100000, 'V', 'V', 70);
    for (int team = 0; team < teams; ++team)
      AddRelayTeam(relay, 31 + team, "Seura " + std::to_string(team), "Joukkue " + std::to_string(team), 0);
    for (int i = 0; i < Event().CompetitorCount(); ++i) {
      Competitor& c = CompetitorAt(i);
      if (c.leg == 0) continue;
      FillField(c.name.data(), 32, "Osuus" + std::to_string(c.leg) + " " + std::to_string(c.bib));
      c.startTime = 360000;
      SetFinishTime(i, 400000 + 1000 * i, false);
      if (c.leg <= 2) SetPointNode(true, i, 2.5f, 370000 + 100 * i, 'V');
    }
    relayRows_ = HeldRows();
    const std::string path = (home / "kisa.dat").string();
    EXPECT_GE(SaveCompetitionFile(path), 0);
    Event().Reset();
    return path;
  }

  // Every competitor record of the competition held as a line of its class, bib, leg,
  // name, club, start, finish and split at 2.5 km, sorted.
  static std::vector<std::string> HeldRows() {
    std::vector<std::string> rows;
    for (int i = 0; i < Event().CompetitorCount(); ++i) {
      const Competitor& c = CompetitorAt(i);
      uint32_t split = 0;
      GetCompetitorPointValue(c, 2.5f, 'V', &split);
      rows.push_back(std::string(ClassAt(c.classIndex).code.data(), 6) + "/" + std::to_string(c.bib) + "/" +
                     std::to_string(c.leg) + "/" + std::string(c.name.data(), 32) + "/" +
                     std::string(c.club.data(), 36) + "/" + std::to_string(c.startTime) + "/" +
                     std::to_string(c.finishTime) + "/" + std::to_string(split));
    }
    std::sort(rows.begin(), rows.end());
    return rows;
  }

  // Every competitor record of a saved competition as the file holds it, in hex.
  static std::string Records(const std::string& path) {
    Event().Reset();
    EXPECT_GE(OpenCompetitionFile(path), 0) << path;
    const std::string records = testing::DescribeRecords();
    Event().Reset();
    return records;
  }

  // The same of a saved competition.
  static std::vector<std::string> Rows(const std::string& path) {
    Event().Reset();
    EXPECT_GE(OpenCompetitionFile(path), 0) << path;
    std::vector<std::string> rows = HeldRows();
    Event().Reset();
    return rows;
  }

  // Answers the box of a started network role ("Käynnistetty").
  static void AnswerStarted(RealProgram& program, const char* caption) {
    ASSERT_TRUE(program.AnswerBox(caption, XK_Return, 1500)) << caption << "\n" << program.Output();
  }

  // At `program`: "Laitteet" in the menu bar, then its fourth command, "Imurointi
  // verkosta". The copy ends in the save question, a file chooser; returned, or none
  // when the copy did not end so.
  static XWindow AskNetworkCopy(RealProgram& program, const XWindow& main, const std::string& shot) {
    program.Focus(main);
    program.Click(main, 323, 12);
    program.WaitUntil([] { return false; }, 10);
    program.ScreenshotAll(shot + "_menu");
    for (int k = 0; k < 4; ++k) program.Key(XK_Down);
    program.Key(XK_Return);
    XWindow chooser = program.WaitForWindow("Tilanne talteen");
    if (chooser) {
      program.WaitUntilPainted(main);
      program.WaitUntilPainted(chooser);
      program.WaitUntil([] { return false; }, 75);
    }
    program.ScreenshotAll(shot + "_done");
    return chooser;
  }

  void CopyFromB(const std::function<std::string(const std::filesystem::path&)>& served, size_t records,
                 const std::string& shot, const std::vector<std::string>* made = nullptr);

  std::vector<std::string> relayRows_;  // the last relay competition as it was made
};

TEST_F(RealWorkstationsTest, AFinishAndANewCompetitorTypedAtAReachB) {
  ASSERT_TRUE(SendToOnlinePage()) << "no free port";
  SenderAndListener two;
  ASSERT_NO_FATAL_FAILURE(StartBoth(two, Competition(Home("b")), Competition(Home("a")), {}, "online.htm"));
  // A finish for Virtanen and one for bib 8, whom nobody has (added to N20 as it is
  // typed), given at A: B holds both, Virtanen's result and the new competitor's row.
  EXPECT_TRUE(FinishesAtAShownAtB(two, "network_real"));
  two.a.Kill();
  two.b.Kill();
}

// A joins late and pulls the whole competition from B ("Imurointi verkosta"). B's settings
// choose XML fields without the bib: the copy still carries what records are found by.
// The copy is offered under a name of A's own folder, never under B's path. B's
// competition is the one `served` saves; it has `records` competitor records. What A
// gets is B's file, or `made`, the rows of the competition as `served` made it.
void RealWorkstationsTest::CopyFromB(const std::function<std::string(const std::filesystem::path&)>& served,
                                     size_t records, const std::string& shot, const std::vector<std::string>* made) {
  ASSERT_TRUE(SendToB({}, "[XML]\r\nSarja=66,69,\r\nKilpailija=98,99,102,103,104,\r\n")) << "no free port";
  SenderAndListener two;
  const std::string fileB = served(Home("b"));
  // A with the backend's own chooser, the same whether GTK is on the machine or not.
  ASSERT_NO_FATAL_FAILURE(StartBoth(two, fileB, Competition(Home("a")), {"TIKORA_FILE_CHOOSER=fltk"}));

  // The copy ends in the save question: a file chooser over A's main window, which is
  // titled with A's own folder, never with B's path.
  const XWindow chooser = AskNetworkCopy(two.a, two.mainA, shot);
  ASSERT_TRUE(chooser) << two.a.TitleList() << "\n" << two.a.Output();
  two.a.Screenshot(chooser, shot + "_save");
  const std::string titles = two.a.TitleList();
  EXPECT_NE(titles.find("[" + (Home("a") / "kisa.dat").string() + "]"), std::string::npos) << titles;
  EXPECT_EQ(titles.find((Home("b") / "kisa.dat").string()), std::string::npos) << titles;
  EXPECT_EQ(titles.find("Imurointi verkosta"), std::string::npos) << "no failure box: " << titles;
  // The operator takes an interim save (F2, which reaches the program also while the
  // chooser waits for a name): what A holds is B's competition.
  two.a.Key(XK_F2);
  ASSERT_TRUE(two.a.WaitForFile("valitalletus.tmp")) << two.a.TitleList();
  const std::string copy = (Home("a") / "valitalletus.tmp").string();
  const std::vector<std::string> atB = Rows(fileB);
  EXPECT_EQ(atB.size(), records);
  EXPECT_EQ(Rows(copy), made ? *made : atB);
  // Every field byte for byte: the FIS code keeps its place to the right.
  EXPECT_EQ(Records(copy), Records(fileB));
  two.a.Kill();
  two.b.Kill();
}

TEST_F(RealWorkstationsTest, AWholeCompetitionIsCopiedFromTheOtherProgram) {
  CopyFromB([&](const std::filesystem::path& home) { return Competition(home, 24); }, 27, "network_real_copy");
}

// Relay legs share their team's bib: each arrives as its own leg of its own team.
TEST_F(RealWorkstationsTest, ARelayCompetitionIsCopiedWithEveryLegOfEveryTeam) {
  CopyFromB([&](const std::filesystem::path& home) { return RelayCompetition(home, 4); }, 16,
            "network_real_relay_copy");
}

// A split taken on a relay leg stays the leg's, in the served file and in the copy: with
// every leg on the team's bib, only the leg tells the runners apart.
TEST_F(RealWorkstationsTest, ARelayLegsSplitIsCopiedOnItsLeg) {
  CopyFromB([&](const std::filesystem::path& home) { return RelayCompetition(home, 4); }, 16,
            "network_real_relay_split_copy", &relayRows_);
}

// The copy of a copy: B takes A's relay competition over the network and saves it; C,
// joining later, takes B's. B is active toward A and listens for C at the same time.
// What C saves holds every leg of every team as A's file does, and the copies leave A's
// and B's competitions as they were.
TEST_F(RealWorkstationsTest, ARelayCompetitionCopiedOnToAThirdWorkstationIsTheFirstOne) {
  const uint16_t portA = FreePort();
  const uint16_t portB = FreePort();
  ASSERT_NE(portA, 0);
  ASSERT_NE(portB, 0);
  ASSERT_NE(portA, portB);
  std::filesystem::create_directories(Home("c"));
  const auto sendTo = [](uint16_t port) {
    return "[Network]\r\nActive=1\r\nSend_IP_1=127.0.0.1:" + std::to_string(port) + " Open\r\n";
  };
  Ini(Home("a"), "[Network]\r\nListening=1\r\nPortti=" + std::to_string(portA) + "\r\n");
  Ini(Home("b"), sendTo(portA) + "Listening=1\r\nPortti=" + std::to_string(portB) + "\r\n");
  Ini(Home("c"), sendTo(portB));
  // A and B on servers of their own, C on the test's.
  SecondXServer serverA;
  ASSERT_FALSE(serverA.Display().empty()) << "no second X server";
  SecondXServer serverB;
  ASSERT_FALSE(serverB.Display().empty()) << "no third X server";

  std::string why;
  RealProgram a;
  const std::string fileA = RelayCompetition(Home("a"), 5);
  ASSERT_TRUE(serverA.Run([&] { return a.Start(Home("a"), {fileA}, {}, &why); })) << why;
  AnswerStarted(a, "VerkkoServer");
  XWindow mainA = a.WaitForWindow("kisa.dat");
  ASSERT_TRUE(mainA) << a.TitleList() << a.Output();

  // B and C begin with a competition of their own under another name, so that the copy
  // is saved as a new file.
  const auto own = [&](const char* home) {
    const std::string path = (Home(home) / "oma.dat").string();
    std::filesystem::rename(Competition(Home(home)), path);
    return path;
  };
  RealProgram b;
  const std::string ownB = own("b");
  ASSERT_TRUE(serverB.Run([&] { return b.Start(Home("b"), {ownB}, {"TIKORA_FILE_CHOOSER=fltk"}, &why); })) << why;
  AnswerStarted(b, "VerkkoServer");
  AnswerStarted(b, "VerkkoClient");
  XWindow mainB = b.WaitForWindow("oma.dat");
  ASSERT_TRUE(mainB) << b.TitleList() << b.Output();

  RealProgram c;
  ASSERT_TRUE(c.Start(Home("c"), {own("c")}, {"TIKORA_FILE_CHOOSER=fltk"}, &why)) << why;
  AnswerStarted(c, "VerkkoClient");
  XWindow mainC = c.WaitForWindow("oma.dat");
  ASSERT_TRUE(mainC) << c.TitleList() << c.Output();

  // The operator takes the copy and saves it under the name it is offered with, the
  // first workstation's file name in the own folder.
  const auto copyAndSave = [&](RealProgram& program, XWindow& main, const char* home, const std::string& shot) {
    const XWindow chooser = AskNetworkCopy(program, main, shot);
    ASSERT_TRUE(chooser) << program.TitleList() << "\n" << program.Output();
    program.Screenshot(chooser, shot + "_save");
    const std::string saved = (Home(home) / "kisa.dat").string();
    EXPECT_TRUE(program.FindWindow(saved)) << "the copy is offered under the own folder: " << program.TitleList();
    program.Focus(chooser);
    program.Key(XK_a, ControlMask);
    program.Type(saved + "\n");
    ASSERT_TRUE(program.WaitForWindowGone("Tilanne talteen")) << program.TitleList();
    ASSERT_TRUE(program.WaitForFile("kisa.dat")) << program.TitleList();
    main = program.WaitForWindow(saved);
    ASSERT_TRUE(main) << "the saved copy names the window: " << program.TitleList();
    EXPECT_EQ(program.TitleList(), "[" + saved + "] ") << "no box is left";
  };
  copyAndSave(b, mainB, "b", "network_real_relay_second");
  if (HasFatalFailure()) return;
  copyAndSave(c, mainC, "c", "network_real_relay_third");
  if (HasFatalFailure()) return;
  c.WaitUntil([] { return false; }, 150);  // the status bar's count is redrawn each second
  c.Screenshot(mainC, "network_real_relay_third_window");

  const std::vector<std::string> atA = Rows(fileA);
  ASSERT_EQ(atA.size(), 20u) << "5 teams, each a team record and three legs";
  EXPECT_EQ(Rows((Home("b") / "kisa.dat").string()), atA);
  EXPECT_EQ(Rows((Home("c") / "kisa.dat").string()), atA);

  // The copies took nothing away where they came from: an interim save (F2) at A and at
  // B holds the same.
  for (RealProgram* source : {&a, &b}) {
    SCOPED_TRACE(source == &a ? "A" : "B");
    // An interim save the program wrote before (with the copy) is not the one asked here.
    std::error_code gone;
    std::filesystem::remove(source->Home() / "valitalletus.tmp", gone);
    source->Focus(source == &a ? mainA : mainB);
    source->Key(XK_F2);
    ASSERT_TRUE(source->WaitForFile("valitalletus.tmp")) << source->TitleList();
    EXPECT_EQ(Rows((source->Home() / "valitalletus.tmp").string()), atA);
  }
  a.Kill();
  b.Kill();
  c.Kill();
}

// A late start: at A the operator moves the starts of both classes ten minutes on with
// "&Lähdön siirto", typing the amount as its hint shows it. B applies the start records
// A sends: its interim save (F2 at B) holds the same new start times as A's.
TEST_F(RealWorkstationsTest, StartsShiftedAtAReachB) {
  ASSERT_TRUE(SendToB()) << "no free port";
  SenderAndListener two;
  ASSERT_NO_FATAL_FAILURE(StartBoth(two, IntervalStartCompetition(Home("b")), IntervalStartCompetition(Home("a"))));

  const std::string caption = "L\xc3\xa4ht\xc3\xb6" "aikojen siirt\xc3\xa4minen";
  ASSERT_TRUE(two.a.MenuCommandByClick(two.mainA, kCmdStartShiftDialog)) << two.a.TitleList();
  XWindow shift = two.a.WaitForWindow(caption);
  ASSERT_TRUE(shift) << two.a.TitleList();
  two.a.WaitUntil([] { return false; }, 10);
  two.a.Focus(shift);
  ASSERT_TRUE(two.a.ClickControl(shift, "SIIRTO", shift_ids::kTickAll));
  ASSERT_TRUE(two.a.FillControl(shift, "SIIRTO", shift_ids::kAmount, "+00:10:00"));
  ASSERT_TRUE(two.a.ClickControl(shift, "SIIRTO", shift_ids::kApply));
  two.a.WaitUntil([] { return false; }, 25);
  two.a.Screenshot(shift, "network_real_start_shift");
  two.a.Focus(shift);
  two.a.Key(XK_Escape);
  EXPECT_TRUE(two.a.WaitForWindowGone(caption)) << two.a.TitleList();

  // The start times of a saved competition, by bib.
  const auto starts = [](const std::string& path) {
    std::map<int, int32_t> out;
    Event().Reset();
    if (OpenCompetitionFile(path) >= 0)
      for (int i = 0; i < Event().CompetitorCount(); ++i) out[CompetitorAt(i).bib] = CompetitorAt(i).startTime;
    Event().Reset();
    return out;
  };
  const std::map<int, int32_t> shifted = {{5, 420000}, {6, 423000}, {7, 420000}};  // 1.10.00, 1.10.30
  two.a.Focus(two.mainA);
  two.a.Key(XK_F2);
  ASSERT_TRUE(two.a.WaitForFile("valitalletus.tmp")) << two.a.TitleList();
  EXPECT_EQ(starts((Home("a") / "valitalletus.tmp").string()), shifted);

  // At B: F2 until its save holds the shifted starts (they arrive over the network).
  std::map<int, int32_t> atB;
  const bool arrived = two.b.WaitUntil([&] {
    two.b.Focus(two.mainB);
    two.b.Key(XK_F2);
    if (!two.b.WaitForFile("valitalletus.tmp", {}, 50)) return false;
    atB = starts((Home("b") / "valitalletus.tmp").string());
    return atB == shifted;
  }, 60);
  two.b.Screenshot(two.b.FindWindow("kisa.dat"), "network_real_start_shift_receiver");
  EXPECT_TRUE(arrived) << "B: 5=" << atB[5] << " 6=" << atB[6] << " 7=" << atB[7] << "\n" << two.b.Output();
  two.a.Kill();
  two.b.Kill();
}

}  // namespace
}  // namespace tikora::program
