// The captured-times window from its menu command: listing by bib and by time, the CSV
// file, and taking a time back from a competitor.
#include <fstream>
#include <sstream>

#include "core/found_changes.h"
#include "mainwindow/captured_times.h"
#include "network/event_output.h"
#include "services/history_window.h"
#include "mainwindow/tests/fixture_competition.h"
#include "platform/tests/source_tree.h"

namespace tikora {
namespace {

using namespace platform;

// Drives the captured-times window as an operator would and checks what each step leaves behind.
// Set-up gives two finishes and one split, and the split shares its time, 9:55:00, with the finish
// of the same competitor, bib 11, index 0. Tests queue the answers for file choosers and message
// boxes first, then open the window, list rows, and write or take back. Results are read from the
// window while it is open, and afterwards from the competitor's nodes, the time list, the journal,
// the CSV file or the announced events.
class CapturedTimesTest : public CompetitionWindowTest {
 protected:
  void SetUp() override {
    CompetitionWindowTest::SetUp();
    // A fatal failure in the base set-up returns only from that function, so without this check
    // the lines below would run on a half-made competition.
    if (HasFatalFailure()) return;
    Finish(0, H(9, 55, 0));
    Finish(1, H(9, 54, 0));
    SetClassPointNode(men, 2.5f, 0, 'V', 'V', 'G');
    SetPointNode(true, 0, 2.5f, H(9, 55, 0), 'V');
  }
  void Window(std::function<void(Hwnd)> steps) {
    // The script must be in place before the command opens the dialog. An ASSERT that fails inside
    // steps returns from steps alone, so Done is still clicked and the window closes.
    ScriptDialog("AIKA_IKKUNA", [steps](Hwnd d) {
      steps(d);
      UserClick(GetDlgItem(d, kTimesDone));
    });
    Command(CmdTimeWindow);
  }
  static void ByBib(Hwnd d, int first, int last) {
    SetDlgItemInt(d, kTimesFirstBib, first);
    SetDlgItemInt(d, kTimesLastBib, last);
    UserClick(GetDlgItem(d, kTimesByBib));
  }
};

TEST_F(CapturedTimesTest, ListsByBibAndWritesTheGoldenCsv) {
  const std::string path = dir.File("ajat.csv");
  ScriptFileDialog(path);
  Window([&](Hwnd d) {
    CheckDlgButton(d, kTimesSplits, BST_CHECKED);
    ByBib(d, 11, 13);
    // Three rows: the finishes of bibs 11 and 12 and the split of bib 11. Bib 13 has no time and
    // adds none.
    EXPECT_EQ(Rows(d, kTimesList).size(), 3u);
    EXPECT_EQ(GetDlgItemText(d, kTimesStatus), "L\xf6ydetty 3 aikaa");
    UserClick(GetDlgItem(d, kTimesWriteCsv));
    EXPECT_EQ(GetDlgItemText(d, kTimesStatus), "Kirjoitettu 3 tietuetta");
  });
  // Read as binary, so that line ends too are compared byte for byte.
  std::ifstream golden(::tikora::test::SourcePath(TIKORA_TEST_DATA) + "/captured_times.csv", std::ios::binary);
  std::stringstream expected;
  expected << golden.rdbuf();
  EXPECT_EQ(ReadFile("ajat.csv"), expected.str());
  EXPECT_TRUE(CapturedTimes().splits);  // the boxes are kept for the next opening
}

TEST_F(CapturedTimesTest, OnlyFinishersWhenOnlyFinishesAreTicked) {
  Window([](Hwnd d) {
    ByBib(d, 11, 14);
    const std::vector<std::string> rows = Rows(d, kTimesList);
    ASSERT_EQ(rows.size(), 2u);
    // Bib 12 comes before bib 11 because its time is earlier: rows found by bib still stand in
    // time order.
    EXPECT_EQ(rows[0], " 9.54.00,00; M;  12; H21; Kilpailija 12; Seura");
  });
}

TEST_F(CapturedTimesTest, RangesTheWrongWayRoundAreRefused) {
  ScriptMessageBox("Pienempi numero yl\xf6s", "Numerot v\xe4\xe4rin p\xe4in", IDOK);
  ScriptMessageBox("Pienempi aika yl\xf6s", "Ajat v\xe4\xe4rin p\xe4in", IDOK);
  Window([](Hwnd d) {
    ByBib(d, 13, 11);
    EXPECT_EQ(GetDlgItemText(d, kTimesStatus), "Yrit\xe4 uudestaan");
    // Equal ends are refused for times, while a bib range of one number, such as 11 to 11, is
    // accepted.
    SetDlgItemText(d, kTimesFirstTime, "9.55.00");
    SetDlgItemText(d, kTimesLastTime, "9.55.00");
    UserClick(GetDlgItem(d, kTimesByTime));
    EXPECT_TRUE(Rows(d, kTimesList).empty());
  });
}

TEST_F(CapturedTimesTest, AFileThatCannotBeWrittenIsAnError) {
  ScriptFileDialog(dir.File("puuttuu/ajat.csv"));
  ScriptMessageBox("", "Virhe", IDOK);
  Window([](Hwnd d) {
    ByBib(d, 11, 13);
    UserClick(GetDlgItem(d, kTimesWriteCsv));
    EXPECT_EQ(GetDlgItemText(d, kTimesStatus), "Tiedostoa ei voitu kirjoittaa");
  });
}

TEST_F(CapturedTimesTest, TakingASplitBackRemovesItAndRequeuesTheTime) {
  Command(CmdToggleJournal);
  Window([](Hwnd d) {
    // Bib 11 has a finish at the same time as the split. With finishes left ticked there would be
    // two rows, and row 0 might not be the split.
    CheckDlgButton(d, kTimesFinishes, BST_UNCHECKED);
    CheckDlgButton(d, kTimesSplits, BST_CHECKED);
    ByBib(d, 11, 11);
    ASSERT_EQ(Rows(d, kTimesList).size(), 1u);
    UserToggleItem(GetDlgItem(d, kTimesList), 0);
    UserClick(GetDlgItem(d, kTimesTakeBack));
  });
  uint32_t value;
  EXPECT_NE(GetCompetitorPointValue(CompetitorAt(0), 2.5f, 'V', &value), 0);
  // The time comes back to the time list through a posted message, so the list is looked at only
  // after the queue has run.
  PumpMessages();
  ASSERT_NE(Times().head, nullptr);
  // The row carries the competitor's index, 0, not the bib, 11.
  EXPECT_EQ(Times().head->competitor, 0);
  EXPECT_EQ(Times().head->time, H(9, 55, 0));
  const std::vector<std::string> lines = Rows(HistoryWindow().window.load(), kHistoryList);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines[0].find("(-)"), std::string::npos);
}

// The split taken back goes to the other workstations as its record without a time,
// which takes it away there; the main window finds it after the window's command.
TEST_F(CapturedTimesTest, ASplitTakenBackIsTakenAwayAtTheOtherWorkstations) {
  // Takes the set-up's finishes and split as already known, so that the search after the command
  // finds only the split taken back.
  TakeAllAsKnown();
  std::vector<AnnouncedEvent> sent;
  EventOutputMask() = OutputSlotBit(5);
  EventOutput().observer = [&](const AnnouncedEvent& e) { sent.push_back(e); };
  Window([](Hwnd d) {
    CheckDlgButton(d, kTimesFinishes, BST_UNCHECKED);
    CheckDlgButton(d, kTimesSplits, BST_CHECKED);
    ByBib(d, 11, 11);
    ASSERT_EQ(Rows(d, kTimesList).size(), 1u);
    UserToggleItem(GetDlgItem(d, kTimesList), 0);
    UserClick(GetDlgItem(d, kTimesTakeBack));
  });
  // The observer holds sent by reference and must not outlive this test's locals.
  EventOutput().Reset();
  std::vector<AnnouncedEvent> splits;
  for (const AnnouncedEvent& e : sent)
    if (e.kind == 'V') splits.push_back(e);
  ASSERT_EQ(splits.size(), 1u);
  EXPECT_EQ(splits[0].index, 0);
  EXPECT_EQ(splits[0].value, 0);
  EXPECT_DOUBLE_EQ(splits[0].distance, 2.5);
}

// With the class at whole seconds the rows read "9.55.00": taken back, such a row must give
// 9:55:00 again (not 9 min 55 s) and remove the node it names, for splits and laps alike.
TEST_F(CapturedTimesTest, SplitAndLapRowsAtWholeSecondsAreTakenBackAtTheirTime) {
  ClassAt(men).precision = static_cast<uint8_t>(kPrecisionSeconds);
  SetPointNode(true, 0, -1.0f, H(9, 50, 0), 'C');
  struct Case {
    int box;
    char kind;
    float key;
    TimeValue time;
  } cases[] = {{kTimesSplits, 'V', 2.5f, H(9, 55, 0)}, {kTimesLaps, 'C', -1.0f, H(9, 50, 0)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.kind));
    // Empties the list between the cases; the split's time from the first pass could otherwise
    // still be at the head in the second.
    Times().Reset();
    Window([&c](Hwnd d) {
      CheckDlgButton(d, kTimesFinishes, BST_UNCHECKED);
      // Both boxes are set either way, because the window keeps its ticks from one opening to the
      // next.
      CheckDlgButton(d, kTimesSplits, c.box == kTimesSplits ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(d, kTimesLaps, c.box == kTimesLaps ? BST_CHECKED : BST_UNCHECKED);
      ByBib(d, 11, 11);
      const std::vector<std::string> rows = Rows(d, kTimesList);
      ASSERT_EQ(rows.size(), 1u);
      // Nine characters, " 9.55.00;" for the split: the semicolon right after the seconds shows
      // that no hundredths are written.
      EXPECT_EQ(rows[0].substr(0, 9), " 9.5" + std::string(c.kind == 'V' ? "5" : "0") + ".00;");
      UserToggleItem(GetDlgItem(d, kTimesList), 0);
      UserClick(GetDlgItem(d, kTimesTakeBack));
    });
    uint32_t value;
    EXPECT_NE(GetCompetitorPointValue(CompetitorAt(0), c.key, static_cast<uint8_t>(c.kind), &value), 0)
        << "the node is still there";
    PumpMessages();
    ASSERT_NE(Times().head, nullptr);
    EXPECT_EQ(Times().head->competitor, 0);
    // The list counts hundredths of a second: 9:55:00 is 3570000, while the same text misread as 9
    // min 55 s would give 59500.
    EXPECT_EQ(Times().head->time, c.time);
  }
}

}  // namespace
}  // namespace tikora
