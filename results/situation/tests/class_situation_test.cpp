#include "results/situation/class_situation.h"

#include <gtest/gtest.h>

#include "core/competition_file.h"
#include "core/found_changes.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "network/event_apply.h"
#include "services/class_selection.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/input_state.h"
#include "platform/window/headless.h"
#include "platform/window/list_view.h"
#include "platform/window/property_sheet.h"
#include "registration/class_delete.h"
#include "registration/sheet_controls.h"
#include "results/list_line.h"
#include "results/placings.h"
#include "results/result_rows.h"
#include "results/situation/competitor_list_view.h"
#include "results/situation/situation_templates.h"
#include "results/tests/list_competition.h"
#include "results/tests/results_fixture.h"

namespace tikora::testing {
namespace {

using namespace platform;

class ClassSituationTest : public ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    CompetitorListView().Reset();
    ClassSituation().Reset();
    ListSummary().Reset();
  }
  void TearDown() override {
    CompetitorListView().Reset();
    ClassSituation().Reset();
    ResultsTest::TearDown();
  }

  static Hwnd List() { return ClassSituation().listView; }
  static std::vector<std::string> Column(int column) {
    std::vector<std::string> texts;
    for (int r = 0; r < ListViewGetItemCount(List()); ++r) texts.push_back(ListViewGetItemText(List(), r, column));
    return texts;
  }
  static void Press(Hwnd dialog, int id) { ASSERT_TRUE(UserClick(GetDlgItem(dialog, id))); }

  ListCompetition competition;
};

TEST_F(ClassSituationTest, WithoutClassesClosesAtOnce) {
  EXPECT_EQ(OpenClassStandingDialog(0), 0);
  EXPECT_EQ(List(), 0u);
}

TEST_F(ClassSituationTest, ShowsPlacingOrderSortsAndStepsThroughTheClasses) {
  competition.Build();
  std::vector<std::string> titles;
  ScriptDialog("SARJATILANNE", [&](Hwnd dialog) {
    titles.push_back(GetWindowText(dialog));
    // The class in its list order, shown sorted by the first column (the bib); the rows
    // out of the results are labelled.
    std::vector<std::string> bibs = Column(0);
    ASSERT_GE(bibs.size(), 9u);
    EXPECT_EQ(bibs[0], "1");
    EXPECT_EQ(bibs[1], "2");
    EXPECT_NE(std::find(bibs.begin(), bibs.end(), "6 *"), bibs.end());
    // The name column sorts one way and then the other.
    ASSERT_TRUE(UserClickColumn(List(), 2));
    std::vector<std::string> names = Column(2);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    ASSERT_TRUE(UserClickColumn(List(), 2));
    std::vector<std::string> reversed = Column(2);
    EXPECT_TRUE(std::is_sorted(reversed.rbegin(), reversed.rend()));
    Press(dialog, kSituationNext);
    titles.push_back(GetWindowText(dialog));
    Press(dialog, kSituationPrevious);
    Press(dialog, kSituationPrevious);
    titles.push_back(GetWindowText(dialog));
    Press(dialog, kSituationNext);
    titles.push_back(GetWindowText(dialog));
    // Page Down steps while the list has the focus; the key is the window's own.
    ASSERT_TRUE(UserClickRow(List(), 0));
    UserPressKey(VK_NEXT);
    PumpMessages();
    titles.push_back(GetWindowText(dialog));
    Press(dialog, kSituationDone);
  });
  EXPECT_EQ(OpenClassStandingDialog(0), 1);
  ASSERT_EQ(titles.size(), 5u);
  EXPECT_EQ(titles[0], "1: H21    Miehet 21");
  EXPECT_EQ(titles[1], "2: D21    Naiset 21");
  EXPECT_EQ(titles[2].substr(0, 9), "5: JOUK  ");  // before class 1 comes the last
  EXPECT_EQ(titles[3].substr(0, 3), "1: ");         // after the last comes class 1
  EXPECT_EQ(titles[4].substr(0, 3), "2: ");
}

// In a class placed by points (a series of cup points) the result column shows the
// points the class is placed by, not the time it does not have, and sorts the most first.
TEST_F(ClassSituationTest, TheResultOfAClassPlacedByPointsIsItsPoints) {
  competition.Build();
  ClassRecord& h21 = ClassAt(competition.h21);
  h21.flags[0] |= kClassByPoints;
  std::vector<std::pair<int, float>> given;
  float points = 100;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    Competitor& c = CompetitorAt(i);
    if (c.classIndex != competition.h21) continue;
    c.totalTime = c.finishTime = c.startTime = 0;
    c.points = points;
    given.emplace_back(i, points);
    points = points == 100 ? 180 : points - 20;
  }
  ASSERT_GE(given.size(), 3u);
  std::vector<std::string> shown, sorted;
  ScriptDialog("SARJATILANNE", [&](Hwnd dialog) {
    EXPECT_EQ(ListViewGetColumnHeading(List(), 4), "Kilpailijan tulos");
    shown = Column(4);
    ASSERT_TRUE(UserClickColumn(List(), 4));
    sorted = Column(4);
    Press(dialog, kSituationDone);
  });
  EXPECT_EQ(OpenClassStandingDialog(0), 1);
  std::vector<std::string> expected;
  for (const auto& [i, p] : given) expected.push_back(Format("%6.2f", static_cast<double>(p)));
  std::vector<std::string> unordered = shown;
  std::sort(unordered.begin(), unordered.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(unordered, expected) << "each row shows its points";
  ASSERT_FALSE(sorted.empty());
  EXPECT_EQ(sorted.front(), "180.00") << "the most points first";
  EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
    return std::stod(a) > std::stod(b);
  }));
}

// The headings have room ("Kilpailijan numero", not "Kilpa..."), and the right-click menu
// of a cell opens on that cell, wherever the window stands.
TEST_F(ClassSituationTest, HeadingsHaveRoomAndTheMenuOpensAtTheClickedCell) {
  competition.Build();
  ScriptDialog("SARJATILANNE", [&](Hwnd dialog) {
    const Hwnd list = List();
    const int average = MeasureFont(GetWindowFont(list)).averageCharWidth;
    for (int c = 0; c < ListViewColumnCount(list); ++c) {
      const std::string heading = ListViewGetColumnHeading(list, c);
      EXPECT_GE(ListViewGetColumnWidth(list, c), static_cast<int>(heading.size()) * average) << heading;
    }
    MoveWindow(dialog, Rect{300, 200, 1100, 800});
    for (int row : {0, 3}) {
      for (int column = 0; column < std::min(4, ListViewColumnCount(list)); ++column) {
        const Point at = ListViewCellScreenPoint(list, row, column);
        int hitRow = -1;
        EXPECT_EQ(HitTestListViewCell(list, MakeLParam(static_cast<uint32_t>(at.x), static_cast<uint32_t>(at.y)), &hitRow),
                  column);
        EXPECT_EQ(hitRow, row);
      }
    }
    Press(dialog, kSituationDone);
  });
  OpenClassStandingDialog(0);
}

TEST_F(ClassSituationTest, CorrectionsAreCountedAndSaved) {
  competition.Build();
  const int virtanen = 0;
  FillField(CompetitorAt(virtanen).licence.data(), 8, "123456");
  FillField(CompetitorAt(virtanen).name.data(), 32, "virtanen ville veikko");
  FillField(CompetitorAt(virtanen).club.data(), 36, "lahden hiihtoseura");
  TakeAllAsKnown();  // what the other workstations hold
  Event().changeCounter.Reset();
  ScriptDialog("SARJATILANNE", [&](Hwnd dialog) {
    int row = FindListViewBib(virtanen, List());
    ASSERT_GE(row, 0);
    ScriptPopupMenu(kMenuLicenceOff);
    ASSERT_TRUE(UserRightClickRow(List(), row, 0));
    PumpMessages();
    Press(dialog, kSituationTrim);
    Press(dialog, kSituationDone);
  });
  OpenClassStandingDialog(0);
  FindChanges();  // as the window thread does after the command
  const Competitor& c = CompetitorAt(virtanen);
  EXPECT_EQ(std::string(c.licence.data(), 8), "        ");
  EXPECT_EQ(TrimmedField(c.name.data(), 32), "Virtanen Veikko");
  EXPECT_EQ(TrimmedField(c.club.data(), 36), "Lahden Hiihtoseura");
  EXPECT_TRUE(Event().changedBitmap.Test(virtanen));
  // The licence and one per competitor of the class for the trim.
  int inClass = 0;
  for (int i = 0; i < Event().CompetitorCount(); ++i) inClass += CompetitorAt(i).classIndex == competition.h21;
  // Each competitor of the class once, Virtanen's licence with his trimmed name.
  EXPECT_EQ(Event().changeCounter.Value(), inClass);

  // The file keeps each class at its own number.
  for (int k = 1; k <= Event().ClassCount(); ++k) ClassAt(k).seq = static_cast<uint8_t>(k);
  const std::string path = dir_.File("kisa.dat");
  ASSERT_GE(SaveCompetitionFile(path), 0);
  EXPECT_EQ(Event().changeCounter.Value(), 0);
  ASSERT_GE(OpenCompetitionFile(path), 0);
  EXPECT_EQ(TrimmedField(CompetitorAt(virtanen).name.data(), 32), "Virtanen Veikko");
  EXPECT_EQ(std::string(CompetitorAt(virtanen).licence.data(), 8), "        ");
}

TEST_F(ClassSituationTest, TeamResultsMergedIntoTheListAreCounted) {
  competition.Build();
  int teams[2] = {-1, -1};
  for (int i = 0; i < Event().CompetitorCount(); ++i)
    if (CompetitorAt(i).classIndex == competition.team) teams[CompetitorAt(i).bib - 51] = i;
  ScriptDialog("SARJATILANNE", [&](Hwnd dialog) {
    SendMessage(dialog, WM_COMMAND, MakeWParam(kSituationShowClass, competition.team), 0);
    TakeAllAsKnown();  // what the other workstations hold
    Event().changeCounter.Reset();
    Event().changedBitmap.ClearAll();
    Press(dialog, kSituationTeamResult);
    Press(dialog, kSituationDone);
  });
  OpenClassStandingDialog(0);
  FindChanges();  // as the window thread does after the command
  EXPECT_TRUE(Event().changedBitmap.Test(teams[0]));
  EXPECT_TRUE(Event().changedBitmap.Test(teams[1]));
  EXPECT_EQ(Event().changeCounter.Value(), 2);
  EXPECT_GT(CompetitorAt(teams[0]).totalTime, 0);
}

TEST_F(ClassSituationTest, NameSwapAsksWhichWayAndCountsEachName) {
  struct Case {
    int answer;
    const char* expected;
    int counted;
  };
  const Case cases[] = {
      {IDYES, "Ville Veikko Virtanen", 1},
      {IDNO, "Veikko Virtanen Ville", 1},
      {IDCANCEL, "Virtanen Ville Veikko", 0},
  };
  competition.Build();
  for (const Case& k : cases) {
    FillField(CompetitorAt(0).name.data(), 32, "Virtanen Ville Veikko");
    TakeAllAsKnown();  // what the other workstations hold
    Event().changeCounter.Reset();
    ScriptDialog("SARJATILANNE", [&](Hwnd dialog) {
      int row = FindListViewBib(0, List());
      ScriptPopupMenu(kSituationNameSwap);
      ScriptMessageBox("Onko t\xe4ss\xe4 sukunimi ensimm\xe4isen\xe4?", "Nimen nykyinen esitystapa", k.answer);
      ASSERT_TRUE(UserRightClickRow(List(), row, 0));
      PumpMessages();
      Press(dialog, kSituationDone);
    });
    OpenClassStandingDialog(0);
    // From the context menu only the clicked competitor turns.
    EXPECT_EQ(TrimmedField(CompetitorAt(0).name.data(), 32), k.expected) << k.answer;
    FindChanges();  // as the window thread does after the command
    EXPECT_EQ(Event().changeCounter.Value(), k.counted) << k.answer;
  }
}

TEST_F(ClassSituationTest, DeletingTheOnlyCompetitorShowsThePreviousClass) {
  AddClass("A");
  int b = AddClass("B");
  AddCompetitor(1, 1);
  int only = AddCompetitor(b, 2);
  std::string title;
  ScriptDialog("SARJATILANNE", [&](Hwnd dialog) {
    SendMessage(dialog, WM_COMMAND, MakeWParam(kSituationShowClass, b), 0);
    ASSERT_TRUE(UserClickRow(List(), FindListViewBib(only, List())));
    ScriptMessageBox("", "", IDYES);
    Press(dialog, kSituationDelete);
    title = GetWindowText(dialog);
    Press(dialog, kSituationDone);
  });
  OpenClassStandingDialog(0);
  EXPECT_EQ(Event().CompetitorCount(), 1);
  EXPECT_EQ(title.substr(0, 3), "1: ");
}

// Del asks about the selected competitor; while the question is open another
// workstation's deletion arrives, of one listed before him (he moves down a place and the
// next one into his) or of him. The Yes takes the one asked about, or nobody when he is
// already gone, and the list shows who is left.
TEST_F(ClassSituationTest, AYesGivenWhileADeletionArrivesTakesTheCompetitorAskedAbout) {
  const struct {
    const char* name;
    int receivedBib;  // deleted by the other workstation while the question is open
    std::vector<std::string> left;  // bibs
  } cases[] = {{"an earlier one deleted", 1, {"2", "4"}}, {"the one asked about deleted", 3, {"1", "2", "4"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Event().Reset();
    ClassSituation().Reset();
    CompetitorListView().Reset();
    EventApply().deleteCompetitorByBib = DeleteCompetitorByBib;
    const int cls = AddClass("H21");
    for (int bib = 1; bib <= 4; ++bib) AddCompetitor(cls, bib, 3600 + bib);
    const int asked = 2;
    ASSERT_EQ(CompetitorAt(asked).bib, 3);
    std::vector<std::string> listed;
    ScriptDialog("SARJATILANNE", [&](Hwnd dialog) {
      SendMessage(dialog, WM_COMMAND, MakeWParam(kSituationShowClass, cls), 0);
      ASSERT_TRUE(UserClickRow(List(), FindListViewBib(asked, List())));
      char bib[8];
      std::snprintf(bib, sizeof bib, "%04d", c.receivedBib);
      std::string deletion = "DH21   " + std::string(bib);
      ScriptMessageBox("", "Kilpailija poistetaan", IDYES, [&] { ApplyReceivedBlock(deletion); });
      Press(dialog, kSituationDelete);
      EXPECT_TRUE(UnusedScripts().empty());
      listed = Column(0);
      Press(dialog, kSituationDone);
    });
    OpenClassStandingDialog(0);
    std::vector<std::string> left;
    for (int i = 0; i < Event().CompetitorCount(); ++i) left.push_back(std::to_string(CompetitorAt(i).bib));
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(listed, c.left) << "the list shows who is left";
    EventApply().Reset();
  }
}

// Del on a relay team asks about each of its records in turn; while one of the questions
// is open another workstation's deletion of a competitor earlier in the table arrives and
// every record moves down a place. The Yes answers still take the team's own records and
// leave the next team whole.
TEST_F(ClassSituationTest, ARelayTeamDeletedWhileADeletionArrivesTakesOnlyItsOwnRecords) {
  for (int arrivesAt = 0; arrivesAt < 3; ++arrivesAt) {
    SCOPED_TRACE("the deletion arrives during question " + std::to_string(arrivesAt + 1));
    Event().Reset();
    ClassSituation().Reset();
    CompetitorListView().Reset();
    EventApply().deleteCompetitorByBib = DeleteCompetitorByBib;
    const int single = AddClass("H21");
    const int relay = AddClass("V2");
    ClassAt(relay).legs = 2;
    AddCompetitor(single, 1, 3601);
    for (int team : {7, 8})
      for (int leg = 0; leg <= 2; ++leg) {
        const int record = AddCompetitor(relay, team);
        CompetitorAt(record).teamWord = static_cast<uint16_t>(team << 3);
        CompetitorAt(record).leg = static_cast<uint8_t>(leg);
      }
    const int asked = 1;  // team 7's own record
    ScriptDialog("SARJATILANNE", [&](Hwnd dialog) {
      SendMessage(dialog, WM_COMMAND, MakeWParam(kSituationShowClass, relay), 0);
      ASSERT_TRUE(UserClickRow(List(), FindListViewBib(asked, List())));
      for (int question = 0; question < 3; ++question) {
        if (question == arrivesAt)
          ScriptMessageBox("", "Kilpailija poistetaan", IDYES, [] {
            std::string deletion = "DH21   0001";
            ApplyReceivedBlock(deletion);
          });
        else
          ScriptMessageBox("", "Kilpailija poistetaan", IDYES);
      }
      Press(dialog, kSituationDelete);
      EXPECT_TRUE(UnusedScripts().empty());
      Press(dialog, kSituationDone);
    });
    OpenClassStandingDialog(0);
    std::vector<std::pair<int, int>> left;  // team, leg
    for (int i = 0; i < Event().CompetitorCount(); ++i)
      left.emplace_back(TeamNumber(CompetitorAt(i)), CompetitorAt(i).leg);
    EXPECT_EQ(left, (std::vector<std::pair<int, int>>{{8, 0}, {8, 1}, {8, 2}}));
    EventApply().Reset();
  }
}

TEST_F(ClassSituationTest, ADoubleClickEditsTheCompetitorAndKeepsItSelected) {
  competition.Build();
  const int korhonen = 2;
  TakeAllAsKnown();  // what the other workstations hold
  Event().changeCounter.Reset();
  std::string name, highlighted;
  ScriptDialog("SARJATILANNE", [&](Hwnd dialog) {
    ScriptDialog("KILPAILIJA", [](Hwnd sheet) {
      ASSERT_TRUE(PropSheetSetCurSel(sheet, 0));
      UserSetText(GetDlgItem(PropSheetGetPage(sheet, 0), sheet_ids::kName), "Korhonen Kalle Kustaa");
      EXPECT_TRUE(PropSheetPressButton(sheet, PSBTN_OK));
    });
    ASSERT_TRUE(UserDoubleClickRow(List(), FindListViewBib(korhonen, List())));
    PumpMessages();
    int row = CompetitorListView().highlighted;
    name = ListViewGetItemText(List(), FindListViewBib(korhonen, List()), 2);
    highlighted = ListViewGetItemText(List(), row, 0);
    Press(dialog, kSituationDone);
  });
  OpenClassStandingDialog(0);
  EXPECT_EQ(name, "Korhonen Kalle Kustaa");
  EXPECT_EQ(highlighted, "3");
  FindChanges();  // as the window thread does after the command
  EXPECT_GE(Event().changeCounter.Value(), 1);
}

// Disqualified from the competitor sheet opened from the list: the list shows the places
// as they now are at once, as "Uudista" would, with the competitor still selected.
TEST_F(ClassSituationTest, ADisqualificationFromTheSheetShowsTheNewPlacesAtOnce) {
  competition.Build();
  const int virtanen = 0;  // first, tied with Mäkinen
  std::vector<std::vector<std::string>> edited, renewed;
  std::string highlighted;
  auto table = [] {
    std::vector<std::vector<std::string>> rows;
    for (int c = 0; c < ListViewColumnCount(List()); ++c) rows.push_back(Column(c));
    return rows;
  };
  ScriptDialog("SARJATILANNE", [&](Hwnd dialog) {
    ScriptDialog("KILPAILIJA", [](Hwnd sheet) {
      ASSERT_TRUE(PropSheetSetCurSel(sheet, 1));
      ASSERT_TRUE(UserClick(GetDlgItem(PropSheetGetPage(sheet, 1), sheet_ids::kDsq)));
      EXPECT_TRUE(PropSheetPressButton(sheet, PSBTN_OK));
    });
    ASSERT_TRUE(UserDoubleClickRow(List(), FindListViewBib(virtanen, List())));
    PumpMessages();
    edited = table();
    highlighted = ListViewGetItemText(List(), CompetitorListView().highlighted, 0);
    Press(dialog, kSituationRenew);
    renewed = table();
    Press(dialog, kSituationDone);
  });
  OpenClassStandingDialog(0);
  ASSERT_TRUE(CompetitorAt(virtanen).flags & kFlagDisqualified);
  EXPECT_EQ(edited, renewed);
  EXPECT_EQ(highlighted.substr(0, 1), "1") << "the disqualified competitor stays selected";
}

TEST_F(ClassSituationTest, TheSlipIsTheClassResultList) {
  competition.Build();
  std::string path = UseTextFile("slip.txt");
  ScriptDialog("SARJATILANNE", [&](Hwnd dialog) {
    Press(dialog, kSituationSlip);
    Press(dialog, kSituationDone);
  });
  OpenClassStandingDialog(0);
  const std::string slip = CloseTextFile(path);

  path = UseTextFile("direct.txt");
  std::vector<uint16_t> order;
  int count = CollectSituationOrder(competition.h21, order, kOrderPlacing);
  PrintClassResults(competition.h21, order, count, ListSettings().rowKind);
  EndPrintPage(0);
  PrintLine(kPrintEnd);
  const std::string direct = CloseTextFile(path);
  EXPECT_NE(slip.find("Virtanen Ville"), std::string::npos);
  EXPECT_EQ(slip, direct);
}

TEST_F(ClassSituationTest, ColumnCommandsRebuildTheListFromTheTable) {
  competition.Build();
  std::vector<std::vector<std::string>> headings;
  auto take = [&] {
    std::vector<std::string> h;
    for (int c = 0; c < ListViewColumnCount(List()); ++c) h.push_back(ListViewGetColumnHeading(List(), c));
    headings.push_back(h);
  };
  auto command = [&](int id, int column) {
    ScriptPopupMenu(id);
    ASSERT_TRUE(UserRightClickRow(List(), 0, column));
    PumpMessages();
    take();
  };
  ScriptDialog("SARJATILANNE", [&](Hwnd dialog) {
    take();
    command(kMenuColumnLeft, 3);
    command(kMenuColumnRemove, 1);
    command(kMenuColumnLeft, 1);  // column 0 stays the bib
    ScriptDialog("SARAKE_VALINTA", [](Hwnd choice) {
      Hwnd combo = GetDlgItem(choice, kColumnField);
      ASSERT_TRUE(UserSelectItem(combo, ComboFindStringExact(combo, -1, "Kilpailijan sarja")));
      UserClick(GetDlgItem(choice, kColumnAdd));
    });
    command(kMenuColumnAdd, 1);
    command(kMenuColumnsSave, 1);
    // The rows stay filled after each rebuild.
    const auto& order = ClassSituation().order;
    EXPECT_EQ(ListViewGetItemCount(List()), std::find(order.begin(), order.end(), kEndOfOrder) - order.begin());
    Press(dialog, kSituationDone);
  });
  OpenClassStandingDialog(0);
  ASSERT_EQ(headings.size(), 6u);
  EXPECT_EQ(headings[0][2], "Kilpailijan nimi");
  EXPECT_EQ(headings[1][2], "Seuran nimi");
  EXPECT_EQ(headings[1][3], "Kilpailijan nimi");
  EXPECT_EQ(headings[2].size(), 6u);
  EXPECT_EQ(headings[2][1], "Seuran nimi");
  EXPECT_EQ(headings[3], headings[2]);
  EXPECT_EQ(headings[4][1], "Kilpailijan sarja");  // at the clicked column
  EXPECT_EQ(platform::ProfileGetString("KILPAILIJA", "Field_1", "", Ini()).substr(0, 3), "98;");
}

TEST_F(ClassSituationTest, RightClickFindsTheCellAndALowWindowGrows) {
  competition.Build();
  ClassSituation().placement = Rect{10, 10, 610, 150};
  ClassSituation().placementValid = true;
  int column = -2, row = -2;
  Rect frame;
  int listHeight = 0, comboHeight = 0;
  ScriptDialog("SARJATILANNE", [&](Hwnd dialog) {
    frame = GetWindowRect(dialog);
    listHeight = GetWindowRect(List()).Height();
    comboHeight = GetWindowRect(GetDlgItem(dialog, kSituationCombo)).Height();
    const int rowHeight = MeasureFont(GetWindowFont(List())).height + 2;
    const int x = ListViewGetColumnWidth(List(), 0) + ListViewGetColumnWidth(List(), 1) + 2;
    const Point at = ClientToScreen(List(), Point{x, rowHeight + rowHeight + 1});
    column = HitTestListViewCell(List(), MakeLParam(static_cast<uint32_t>(at.x), static_cast<uint32_t>(at.y)), &row);
    Press(dialog, kSituationDone);
  });
  OpenClassStandingDialog(0);
  EXPECT_EQ(column, 2);
  EXPECT_EQ(row, 1);
  EXPECT_GT(frame.Height(), 140);
  EXPECT_GE(listHeight, 6 * comboHeight);
}

}  // namespace
}  // namespace tikora::testing
