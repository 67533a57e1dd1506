// Three real workstations on one race day, each listening and sending to the other two
// on 127.0.0.1 with immediate acknowledgement ("Kuittaus"). A and B are the desks: each
// registers entrants at the registration desk and gives finishes with the keyboard (F10,
// the bib, F1). C draws class N20 (Sarjat > Arvonta) and moves its starts on a minute
// (Sarjat > Lähdön siirto). While they work, C is killed right after a start shift of its
// own, before any save, and started again on its file (its status bar then tells its
// connections, as a workstation started first does); B takes its interim save (F2) and
// opens it again (Tiedosto > Hätä, avaa viimeinen välitalletus) while the others go on.
// Once all are quiet, every record of the three saved competitions is equal.
//
// The work runs for about a minute; TIKORA_CREW_SECONDS=<seconds> runs longer (600 for a
// ten-minute day). Then a chain on one address: A sends to B, whose one send row, marked
// All, goes on to C; A's change reaches C.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "mainwindow/file_commands.h"
#include "network/tests/screen/free_port.h"
#include "network/tests/saved_records.h"
#include "network/tests/screen/workstation_crew.h"
#include "registration/licence_registration.h"
#include "registration/registration_ids.h"
#include "services/class_selection.h"
#include "starts/draw_dialog.h"
#include "starts/start_shift_dialog.h"

namespace tikora::program {
namespace {

using namespace registration_ids;
using Clock = std::chrono::steady_clock;
using testing::ClassCodeOf;
using testing::SavedRecord;
using testing::SavedRecordDifferences;
using testing::SavedRecords;

constexpr const char* kDesk = "LISENSSIT";
constexpr int kH21 = 150;  // H21's bibs 1..150, started; A finishes odd ones, B even ones
const std::string kShiftCaption = "L\xc3\xa4ht\xc3\xb6" "aikojen siirt\xc3\xa4minen";

// H21 started together at 1.00.00; N20, twelve entrants to be drawn from 1.00.00 at 30 seconds.
void Build() {
  const int h21 = CreateClass(0, "H21", 0);
  ClassAt(h21).firstStart = 360000;
  for (int bib = 1; bib <= kH21; ++bib)
    CompetitorAt(AddCompetitor(h21, bib, "Hiihtaja " + std::to_string(bib), false)).startTime = 360000;
  const int n20 = CreateClass(0, "N20", 0);
  ClassAt(n20).firstStart = 360000;
  ClassAt(n20).interval = 30;
  for (int k = 0; k < 12; ++k) AddCompetitor(n20, 501 + k, "Naishiihtaja " + std::to_string(k), false);
}

int CrewSeconds() {
  const char* text = std::getenv("TIKORA_CREW_SECONDS");
  const int seconds = text ? std::atoi(text) : 0;
  return seconds > 0 ? seconds : 60;
}

class BusyCrewTest : public WorkstationCrewTest {
 protected:
  // Every window of the program but its main one is a box left by the step before (a
  // question the step did not foresee): answered with its default, and told.
  void AnswerLeftBoxes(const std::string& name, const XWindow& main) {
    RealProgram& program = programs_[name];
    for (int round = 0; round < 5; ++round) {
      bool found = false;
      for (const XWindow& w : program.Windows()) {
        if (w.id == main.id) continue;
        found = true;
        notes_ += name + ": a box left, \"" + w.title + "\", answered with Enter\n";
        program.Focus(w);
        program.Key(XK_Return);
        program.WaitForWindowGone(w.title, 100);
      }
      if (!found) return;
    }
  }

  // Closes a dialog with its button `id`, clicked again when a loaded program lost the
  // click; false when it stays.
  static bool CloseWith(RealProgram& program, const XWindow& dialog, std::string_view templateName, int id,
                        std::string_view caption) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (!program.ClickControl(dialog, templateName, id)) return false;
      if (program.WaitForWindowGone(caption, 300)) return true;
    }
    return false;
  }

  // The time list given the keys again after a dialog (a click on it), its selection
  // then on its last row (End): the click selects the row under the pointer, and once
  // the list fills the window that is a row already given.
  static void TimeListEnd(RealProgram& program, const XWindow& main) {
    TakeKeyboard(program, main);
    program.Key(XK_End);
    program.WaitUntil([] { return false; }, 10);
  }

  // At the desk: an entrant with the operator's own bib, registered, the desk closed.
  void Register(const std::string& name, const XWindow& main, const std::string& entrant, int bib) {
    RealProgram& program = programs_[name];
    ASSERT_TRUE(program.MenuCommandByClick(main, kCmdRegistration)) << name << " " << program.WalkFailure();
    const XWindow desk = program.WaitForWindow("Ilmoittautuminen");
    ASSERT_TRUE(desk) << name << " " << program.TitleList();
    program.WaitUntilPainted(desk);
    ASSERT_TRUE(program.FillControl(desk, kDesk, kNameEdit, entrant));
    ASSERT_TRUE(program.ClickControl(desk, kDesk, kKeepBib));
    ASSERT_TRUE(program.FillControl(desk, kDesk, kBibEdit, std::to_string(bib)));
    ASSERT_TRUE(program.ClickControl(desk, kDesk, kRegister));
    program.WaitUntilPainted(desk, 50);
    ASSERT_TRUE(CloseWith(program, desk, kDesk, kDone, "Ilmoittautuminen")) << name << " " << program.TitleList();
  }

  // Sarjat > Arvonta at C: the second class, N20, drawn (again, when it was: "Kyllä").
  void DrawN20(const XWindow& main) {
    RealProgram& c = programs_["c"];
    ASSERT_TRUE(c.MenuCommandByClick(main, kCmdDrawDialog)) << c.WalkFailure();
    const XWindow draw = c.WaitForWindow("Arvonta");
    ASSERT_TRUE(draw) << c.TitleList();
    c.WaitUntilPainted(draw, 100);
    // A click that comes before the dialog takes clicks is lost: "Seuraava" again.
    for (int attempt = 0; attempt < 5 && !c.FindWindow("2: N20"); ++attempt) {
      ASSERT_TRUE(c.ClickControl(draw, "ARVONTA", draw_ids::kNext));
      c.WaitForWindow("2: N20", 200);
    }
    ASSERT_TRUE(c.FindWindow("2: N20")) << c.TitleList();
    c.WaitUntilPainted(draw, 100);
    ASSERT_TRUE(c.ClickControl(draw, "ARVONTA", draw_ids::kDrawThis));
    if (const XWindow again = c.WaitForWindow("Sarja on arvottu", 50)) {
      c.WaitUntilPainted(again, 50);
      c.ClickBoxButton(again, 0, 2);
      ASSERT_TRUE(c.WaitForWindowGone("Sarja on arvottu")) << c.TitleList();
    }
    c.WaitUntilPainted(draw, 100);
    ++draws_;
    if (draws_ == 1) c.Screenshot(draw, "network_real_busy_crew_draw_at_c");
    ASSERT_TRUE(CloseWith(c, draw, "ARVONTA", draw_ids::kDone, "Arvonta")) << c.TitleList();
  }

  // A class's box of the start shift window: the program lays the boxes out in a row
  // from the template's model box, each as wide as it and two pixels apart. A lost
  // click leaves the class unticked and the shift moves nobody.
  static bool ClickClassBox(RealProgram& program, const XWindow& shift, int cls) {
    const platform::DialogTemplate* t = platform::FindDialogTemplate("SIIRTO");
    int x = 0, y = 0;
    if (!t || !RealProgram::TemplatePoint(*t, kClassBoxBase, &x, &y)) return false;
    for (const auto& control : t->controls) {
      if (control.id != kClassBoxBase) continue;
      double sx = 1, sy = 1;
      RealProgram::DialogScale(&sx, &sy);
      const platform::Rect r = platform::DialogUnitsToPixels(control.x, control.y, control.cx, control.cy);
      x += (cls - 1) * (static_cast<int>(r.Width() * sx) + 2);
    }
    program.Click(shift, x, y);
    return true;
  }

  // Sarjat > Lähdön siirto at C: N20's box ticked, its starts moved a minute on. With `killedAfter`, C is killed right after the
  // shift, the dialog still open.
  void ShiftN20(const XWindow& main, bool killedAfter) {
    RealProgram& c = programs_["c"];
    ASSERT_TRUE(c.MenuCommandByClick(main, kCmdStartShiftDialog)) << c.WalkFailure();
    const XWindow shift = c.WaitForWindow(kShiftCaption);
    ASSERT_TRUE(shift) << c.TitleList();
    c.WaitUntilPainted(shift, 100);
    ASSERT_TRUE(ClickClassBox(c, shift, 2));
    ASSERT_TRUE(c.FillControl(shift, "SIIRTO", shift_ids::kAmount, "+00:01:00"));
    ASSERT_TRUE(c.ClickControl(shift, "SIIRTO", shift_ids::kApply));
    c.WaitUntilPainted(shift, 50);
    ++shifts_;
    if (shifts_ == 1) c.Screenshot(shift, "network_real_busy_crew_shift_at_c");
    if (killedAfter) {
      c.Signal(SIGKILL);
      ASSERT_TRUE(c.WaitUntil([&] { return !c.Running(); }, 250));
      return;
    }
    ASSERT_TRUE(CloseWith(c, shift, "SIIRTO", shift_ids::kReturn, kShiftCaption)) << c.TitleList();
  }

  // A killed workstation started again on its file, its network roles' boxes answered;
  // an offer of its interim save is declined (its own file is opened).
  XWindow Restart(const std::string& name) {
    RealProgram& program = programs_[name];
    std::string why;
    const std::string file = (Home(name) / "kisa.dat").string();
    SecondXServer* server = ServerOf(name);
    const auto start = [&] { return program.Start(Home(name), {file}, {}, &why); };
    if (!(server ? server->Run(start) : start())) {
      ADD_FAILURE() << name << " again: " << why;
      return {};
    }
    // The offer comes first, when there is one; the roles' boxes once the competition is open.
    program.WaitUntil([&] {
      return program.FindWindow("Pelastettu") || program.FindWindow("VerkkoServer") || !program.Running();
    }, kStartUpPolls);
    if (program.FindWindow("Pelastettu")) {
      notes_ += name + ": its interim save was offered at the start again, declined\n";
      program.AnswerBox("Pelastettu", XK_Return, 100);
    }
    for (const char* caption : {"VerkkoServer", "VerkkoClient"}) {
      program.WaitUntil([&] { return program.FindWindow(caption) || !program.Running(); }, kStartUpPolls);
      EXPECT_TRUE(program.AnswerBox(caption, XK_Return, 1500)) << name << " " << caption << program.TitleList();
    }
    const XWindow main = program.WaitForWindow("kisa.dat");
    // Started among running peers, its connects reach them at the first try: the status
    // bar tells them all the same ("Yhteys työasemaan ..."), as it does at a workstation
    // started before its peers, whose connects came back.
    if (main) {
      const bool told = program.WaitUntil([&] { return NetworkPartInk(program, main) > 20; }, 500);
      program.Screenshot(main, "network_real_busy_crew_restarted_" + name);
      EXPECT_TRUE(told) << name << "'s status bar tells no connection after its restart";
    }
    return main;
  }

  // The dark pixels of the status bar's last part, where the connections are told: the
  // main window's lowest rows, from the part's left edge to the resize grip. None while
  // the part is empty.
  static int NetworkPartInk(RealProgram& program, const XWindow& main) {
    const Image shot = program.ShotOf(main);
    int ink = 0;
    for (int y = shot.height - 16; y < shot.height - 5; ++y)
      for (int x = shot.width - 190; x < shot.width - 40; ++x) {
        const uint32_t p = shot.Pixel(x, y);
        ink += (p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF) < 300 ? 1 : 0;
      }
    return ink;
  }

  // At B: its interim save (F2), then Tiedosto > Hätä, avaa viimeinen välitalletus; the
  // clearing question answered Yes. The main window, now titled with the interim save.
  XWindow Rescue(const XWindow& main) {
    RealProgram& b = programs_["b"];
    if (!WriteInterimSave(b, main, 3, 300)) {
      ADD_FAILURE() << "B wrote no interim save " << b.TitleList();
      return {};
    }
    if (!b.MenuCommandByClick(main, kCmdOpenInterimSave)) {
      ADD_FAILURE() << b.WalkFailure();
      return {};
    }
    b.WaitUntil([&] { return b.FindWindow("Varmistus") || b.FindWindow("valitalletus.tmp"); }, 500);
    if (const XWindow ask = b.FindWindow("Varmistus")) {
      b.WaitUntilPainted(ask, 50);
      b.ClickBoxButton(ask, 0, 2);
    }
    const XWindow rescued = b.WaitForWindow("valitalletus.tmp");
    if (rescued) b.Screenshot(rescued, "network_real_busy_crew_rescued_at_b");
    return rescued;
  }

  // The interim saves of all until every record of the three is equal, or the last ones
  // taken; the differences, empty when equal.
  std::string SettleAndCompare(std::map<std::string, XWindow>& mains, int attempts) {
    std::string differences;
    for (int attempt = 0; attempt < attempts; ++attempt) {
      std::map<std::string, std::map<std::string, SavedRecord>> saved;
      for (const std::string name : {"a", "b", "c"}) {
        if (!WriteInterimSave(programs_[name], mains[name], 3, 300)) return name + " wrote no interim save";
        // Read once the program has written it whole: its size the same on two looks.
        const std::filesystem::path save = Home(name) / "valitalletus.tmp";
        std::error_code error;
        uintmax_t size = 0;
        programs_[name].WaitUntil([&] {
          const uintmax_t now = std::filesystem::file_size(save, error);
          const bool same = !error && now == size;
          size = error ? 0 : now;
          return same;
        }, 100);
        const std::filesystem::path copy = Home(name) / "lopuksi.dat";
        std::filesystem::copy_file(save, copy,
                                   std::filesystem::copy_options::overwrite_existing);
        saved[name] = SavedRecords(copy);
        if (saved[name].empty()) return name + "'s interim save did not open";
      }
      differences = SavedRecordDifferences(saved["a"], saved["b"], "A", "B") +
                    SavedRecordDifferences(saved["a"], saved["c"], "A", "C");
      records_ = saved["a"].size();
      if (differences.empty()) return {};
      programs_["a"].WaitUntil([] { return false; }, 50);
    }
    return differences;
  }

  std::string notes_;
  int draws_ = 0, shifts_ = 0;
  size_t records_ = 0;
};

TEST_F(BusyCrewTest, TwoDesksAndADrawingWorkstationKilledAndRescuedEndWithEveryRecordEqual) {
  MakeHomes({"a", "b", "c"}, Build);
  const uint16_t portA = FreePort(), portB = FreePort(), portC = FreePort();
  ASSERT_TRUE(portA && portB && portC);
  const std::map<std::string, std::pair<uint16_t, std::vector<uint16_t>>> network = {
      {"a", {portA, {portB, portC}}}, {"b", {portB, {portA, portC}}}, {"c", {portC, {portA, portB}}}};
  for (const auto& [name, ports] : network) Settings(name, ListenAndSendTo(ports.first, ports.second) + "Kuittaus=1\r\n");
  std::map<std::string, XWindow> mains;
  for (const std::string name : {"c", "b", "a"}) {
    mains[name] = Start(name, {"VerkkoServer", "VerkkoClient"});
    ASSERT_TRUE(mains[name]) << name << " " << programs_[name].TitleList();
  }
  RealProgram& a = programs_["a"];
  RealProgram& b = programs_["b"];

  const int seconds = CrewSeconds();
  const auto began = Clock::now();
  const auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - began).count(); };
  bool killed = false, restarted = false, rescued = false;
  int round = 0, finishesA = 0, finishesB = 0;
  for (; elapsed() < seconds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // The desks: an entrant each, then a finish each.
    ASSERT_NO_FATAL_FAILURE(Register("a", mains["a"], "Aalto " + std::to_string(round), 1000 + round));
    ASSERT_NO_FATAL_FAILURE(Register("b", mains["b"], "Berg " + std::to_string(round), 3000 + round));
    TimeListEnd(a, mains["a"]);
    Finish(a, mains["a"], 1 + (2 * finishesA++) % kH21);
    TimeListEnd(b, mains["b"]);
    Finish(b, mains["b"], 2 + (2 * finishesB++) % kH21);
    AnswerLeftBoxes("a", mains["a"]);
    AnswerLeftBoxes("b", mains["b"]);

    // C: dead for a round after its kill, then started again.
    if (killed && !restarted) {
      mains["c"] = Restart("c");
      ASSERT_TRUE(mains["c"]) << programs_["c"].TitleList() << programs_["c"].Output();
      restarted = true;
      continue;
    }
    const bool killNow = !killed && elapsed() >= seconds / 3.0;
    if (round % 3 == 0 && !killNow) {
      ASSERT_NO_FATAL_FAILURE(DrawN20(mains["c"]));
    } else {
      ASSERT_NO_FATAL_FAILURE(ShiftN20(mains["c"], killNow));
      killed = killed || killNow;
    }
    if (!killNow) AnswerLeftBoxes("c", mains["c"]);

    // B's operator takes the interim save and opens it again, the others going on.
    if (!rescued && restarted && elapsed() >= 2.0 * seconds / 3.0) {
      mains["b"] = Rescue(mains["b"]);
      ASSERT_TRUE(mains["b"]) << b.TitleList();
      rescued = true;
    }
  }
  // A short run still gets its kill, restart and rescue.
  if (!killed) {
    ASSERT_NO_FATAL_FAILURE(ShiftN20(mains["c"], true));
    killed = true;
  }
  if (!restarted) {
    mains["c"] = Restart("c");
    ASSERT_TRUE(mains["c"]) << programs_["c"].TitleList() << programs_["c"].Output();
  }
  if (!rescued) {
    mains["b"] = Rescue(mains["b"]);
    ASSERT_TRUE(mains["b"]) << b.TitleList();
  }
  const double worked = elapsed();

  const std::string differences = SettleAndCompare(mains, 40);
  for (const std::string name : {"a", "b", "c"}) {
    programs_[name].WaitUntilPainted(mains[name], 100);
    programs_[name].Screenshot(mains[name], "network_real_busy_crew_end_at_" + name);
  }
  std::cout << "[ crew     ] " << round << " rounds in " << static_cast<int>(worked) << " s, " << draws_ << " draws, "
            << shifts_ << " shifts, " << records_ << " records\n"
            << notes_;
  EXPECT_TRUE(differences.empty()) << "the saved competitions differ:\n"
                                   << differences << notes_ << NetworkLinesOf("a") << NetworkLinesOf("b")
                                   << NetworkLinesOf("c");
  // The day's work is in them: every entrant, the finishes given (a key a loaded server
  // dropped costs one), every N20 entrant given a start by the draw, H21's kept.
  EXPECT_EQ(records_, static_cast<size_t>(3 + kH21 + 12 + 2 * round)) << notes_;
  Event().Reset();
  ASSERT_GE(OpenCompetitionFile((Home("a") / "lopuksi.dat").string()), 0);
  int finished = 0, n20 = 0, n20Started = 0, h21Moved = 0;
  std::string unfinished;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    finished += c.finishTime != 0 && c.finishTime != NoTime ? 1 : 0;
    if (c.bib <= 2 * round && (c.finishTime == 0 || c.finishTime == NoTime))
      unfinished += " " + ClassCodeOf(c.classIndex) + "/" + std::to_string(c.bib) + " start " +
                    std::to_string(c.startTime) + " flags " + std::to_string(c.flags) + ";";
    if (ClassCodeOf(c.classIndex) == "H21" && c.bib <= kH21 && c.startTime != 360000) ++h21Moved;
    if (ClassCodeOf(c.classIndex) != "N20") continue;
    ++n20;
    n20Started += c.startTime >= 360000 && c.startTime != NoTime ? 1 : 0;
  }
  Event().Reset();
  EXPECT_GE(finished, (finishesA + finishesB) * 9 / 10)
      << finishesA << " + " << finishesB << " given; without a finish:" << unfinished << "\nA's log:\n"
      << LogOf("a").substr(LogOf("a").size() > 6000 ? LogOf("a").size() - 6000 : 0);
  if (const char* keep = std::getenv("TIKORA_CREW_KEEP")) {
    std::error_code error;
    std::filesystem::copy(root_.path(), keep, std::filesystem::copy_options::recursive, error);
  }
  EXPECT_EQ(n20, 12);
  EXPECT_EQ(n20Started, 12);
  EXPECT_EQ(h21Moved, 0) << "only N20 was to be moved";
}

// A chain on one address: A sends to B; B listens and has one send row, marked All
// ("Kaikki muutokset lähetetään"), to C; all on 127.0.0.1. A finish and an entrant
// given at A reach C through B.
TEST_F(BusyCrewTest, AChainOnOneAddressCarriesAsChangeOnToTheThird) {
  MakeHomes({"a", "b", "c"}, Build);
  const uint16_t portB = FreePort(), portC = FreePort();
  ASSERT_TRUE(portB && portC);
  Settings("a", "Active=1\r\nSend_IP_1=127.0.0.1:" + std::to_string(portB) + " Open\r\nKuittaus=1\r\n");
  Settings("b", "Active=1\r\nSend_IP_1=127.0.0.1:" + std::to_string(portC) +
                    " Open All\r\nListening=1\r\nPortti=" + std::to_string(portB) + "\r\nKuittaus=1\r\n");
  Settings("c", "Listening=1\r\nPortti=" + std::to_string(portC) + "\r\nKuittaus=1\r\n");
  std::map<std::string, XWindow> mains;
  mains["c"] = Start("c", {"VerkkoServer"});
  ASSERT_TRUE(mains["c"]) << programs_["c"].TitleList();
  mains["b"] = Start("b", {"VerkkoServer", "VerkkoClient"});
  ASSERT_TRUE(mains["b"]) << programs_["b"].TitleList();
  mains["a"] = Start("a", {"VerkkoClient"});
  ASSERT_TRUE(mains["a"]) << programs_["a"].TitleList();

  ASSERT_NO_FATAL_FAILURE(Register("a", mains["a"], "Ketju Kalle", 777));
  TakeKeyboard(programs_["a"], mains["a"]);
  Finish(programs_["a"], mains["a"], 5);
  const std::vector<std::string> atA = SavedWith("a", mains["a"], 1);
  ASSERT_EQ(Finished(atA), 1u) << ::testing::PrintToString(atA);
  std::vector<std::string> atC;
  programs_["c"].WaitUntil([&] {
    atC = TwoWorkstations::Saved(programs_["c"], mains["c"]);
    return atC == atA;
  }, 40);
  const std::vector<std::string> atB = TwoWorkstations::Saved(programs_["b"], mains["b"]);
  programs_["c"].Screenshot(mains["c"], "network_real_chain_one_address_at_c");
  EXPECT_EQ(atB, atA) << Differences(atA, atB) << NetworkLinesOf("b");
  EXPECT_EQ(atC, atA) << Differences(atA, atC) << NetworkLinesOf("b") << NetworkLinesOf("c");
}

}  // namespace
}  // namespace tikora::program
