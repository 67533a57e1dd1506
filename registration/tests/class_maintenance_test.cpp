/*
 * Exercises the class maintenance window and the functions behind it: the column layout read from
 * the settings, sorting and marking in the class list, and moving, copying, deleting, emptying and
 * merging classes. Some tests build the list directly in a host window, others open the whole
 * window through RegistrationCommand and play the operator's steps in it. Competitors refer to
 * their class by its place in the table, so the tests that reorder or remove classes also check
 * that classIndex follows.
 */
#include "registration/class_maintenance.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/found_changes.h"
#include "core/competition_file.h"
#include "core/point_nodes.h"
#include "core/work_folder.h"
#include "services/settings.h"
#include "platform/ini.h"
#include "platform/window/headless.h"
#include "platform/window/list_view.h"
#include "registration/class_list_view.h"
#include "registration/menu_commands.h"
#include "registration/sheet_controls.h"
#include "registration/tests/sheet_fixture.h"

namespace tikora {
namespace {

using namespace platform;
using namespace sheet_ids;

class ClassMaintenanceTest : public SheetTest {
 protected:
  // The list view and maintenance states are reached through global accessors and outlive a test,
  // so both are reset before the host window is made.
  void SetUp() override {
    SheetTest::SetUp();
    ClassListView().Reset();
    ClassMaintenance().Reset();
    WindowDescription description;
    description.text = "host";
    description.rect = Rect{0, 0, 600, 400};
    description.proc = [](Hwnd window, uint32_t message, WParam wParam, LParam lParam) -> LResult {
      // Without this forwarding the clicks on rows and column headings would never reach the class
      // list's handler, and nothing would be marked or sorted.
      if (message == WM_NOTIFY) return HandleClassListViewNotify(window, lParam);
      return DefWindowProc(window, message, wParam, lParam);
    };
    host = CreateWindowFrom(description);
    ShowWindow(host, true);
  }
  void TearDown() override {
    DestroyClassListView();
    SheetTest::TearDown();
  }

  std::string Code(int cls) {
    std::string code(ClassAt(cls).code.data(), 6);
    // For an all-blank code find_last_not_of gives npos, and adding one wraps to 0, so the result
    // is an empty string.
    return code.substr(0, code.find_last_not_of(' ') + 1);
  }
  // The classes in table order, by code.
  std::string Order() {
    std::string order;
    for (int cls = 1; cls <= Event().ClassCount(); ++cls) order += (cls > 1 ? "," : "") + Code(cls);
    return order;
  }
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (int r = 0; r < ListViewGetItemCount(ClassListView().window); ++r)
      rows.push_back(ListViewGetItemText(ClassListView().window, r, 0));
    return rows;
  }
  // The maintenance window with the operator's steps in it, closed with "&Valmis".
  int Maintain(int current, const std::vector<std::function<void(Hwnd)>>& steps) {
    // The steps are queued in order before the command starts, and the last script presses
    // kClassDone, so no step has to close the window itself. The command's result, the current
    // class at closing, is returned.
    for (const auto& step : steps) ScriptDialog("SARJAHOITO", step);
    ScriptDialog("SARJAHOITO", [](Hwnd dialog) { UserClick(GetDlgItem(dialog, kClassDone)); });
    return static_cast<int>(RegistrationCommand(owner, kCmdClassMaintenance, 0, current));
  }
  // Returns void because ASSERT_TRUE leaves the function with a bare return.
  void ClickRow(int row, uint32_t modifiers = 0) {
    ASSERT_TRUE(UserClickRow(ClassListView().window, row, 0, modifiers));
  }
  void ClickClass(int cls, uint32_t modifiers = 0) {
    // Rows follow the current sort order, so a class number has to be turned into its row first.
    ClickRow(FindListViewClassRow(cls, ClassListView().window), modifiers);
  }
  std::vector<int> Marked() {
    std::vector<int> rows;
    for (int r = 0; r < ListViewGetItemCount(ClassListView().window); ++r)
      if (IsClassRowMarked(r)) rows.push_back(r);
    return rows;
  }
  // Finds a column by its code letter, so the tests need not know its position; -1 when the layout
  // lacks it.
  int ColumnOf(char code) {
    const auto& columns = ClassListView().columns;
    for (size_t n = 0; n < columns.size(); ++n)
      if (columns[n].code == code) return static_cast<int>(n);
    return -1;
  }
  Hwnd host = 0;  // forwards the list's notifications as the maintenance window does
  void AddCompetitors(int cls, int n, int firstBib) {
    for (int k = 0; k < n; ++k) ASSERT_GE(AddCompetitor(cls, firstBib + k, "Hiihtaja", false), 0);
  }
};

TEST_F(ClassMaintenanceTest, BuiltInColumnsUnlessTheSettingsHoldALayout) {
  EXPECT_EQ(ReadClassListColumns(), 16);
  const auto& columns = ClassListView().columns;
  EXPECT_EQ(columns[0].code, 'B');
  EXPECT_EQ(columns[1].heading, "Kilpailuj\xe4rjestys");
  EXPECT_EQ(columns[0].heading, "Tunnus");
  // Two short keys are still too few to be a layout.
  ProfileWriteString("Sarja", "A", "1", IniPath());
  ProfileWriteString("Sarja", "B", "1", IniPath());
  EXPECT_EQ(ReadClassListColumns(), 16);

  // Leaving out the key removes the whole section, so the short keys A and B cannot disturb the
  // layout that follows.
  ProfileWriteString("Sarja", std::nullopt, std::nullopt, IniPath());
  ProfileWriteString("Sarja", "Field_0", "B;Koodi;30", IniPath());
  // No column has the code Z: the entry is reported and dropped, and G moves up from position 2 to
  // 1.
  ProfileWriteString("Sarja", "Field_1", "Z;Outo;40", IniPath());
  ProfileWriteString("Sarja", "Field_2", "G;Matka;55", IniPath());
  // An entry without a third part still counts as a column, with width 0.
  ProfileWriteString("Sarja", "Field_3", "E;Nimi", IniPath());
  ScriptMessageBox("Parametreissa viittaus outoon tietoon", "Virhe", IDOK);
  ASSERT_EQ(ReadClassListColumns(), 3);
  EXPECT_EQ(columns[0].heading, "Koodi");
  EXPECT_EQ(columns[0].width, 95) << "a narrow code column is widened";
  EXPECT_EQ(columns[1].code, 'G');
  EXPECT_EQ(columns[1].width, 55);
  EXPECT_EQ(columns[2].heading, "Nimi");
  EXPECT_EQ(columns[2].width, 0);

  // Column 0 is now the name instead of the class code, which brings two messages.
  ProfileWriteString("Sarja", "Field_0", "E;Nimi;100", IniPath());
  ScriptMessageBox("Sarakkeen 0 tulee olla sarjatunnus", "Virhe", IDOK);
  ScriptMessageBox("Sarjan tunnus on oltava mukana (0)", "Virhe", IDOK);
  // Replaces the unknown Z entry, so the four entries now read E, B, G, E and the count rises from
  // 3 to 4.
  ProfileWriteString("Sarja", "Field_1", "B;Koodi;60", IniPath());
  EXPECT_EQ(ReadClassListColumns(), 4);
}

TEST_F(ClassMaintenanceTest, EveryBuiltInColumnSortsBothWays) {
  ASSERT_EQ(CreateClass(0, "D21", 0), 3);
  // Class 3 is smallest in every field, class 2 largest.
  const auto set = [](int cls, int v) {
    ClassRecord& c = ClassAt(cls);
    c.legs = static_cast<uint8_t>(v);
    c.technique = static_cast<char>('A' + v);
    c.distance = static_cast<float>(v * 5);
    c.firstStart = v * 1000;
    c.firstNumber = static_cast<int16_t>(v);
    c.interval = static_cast<int16_t>(v);
    c.parallel = static_cast<int16_t>(v);
    c.fee = static_cast<int16_t>(v);
    c.lateFee = static_cast<int16_t>(v);
    c.startPlace = static_cast<char>('A' + v);
    c.basePoints = static_cast<int16_t>(v);
    std::memset(c.name.data(), ' ', c.name.size());
    c.name[0] = static_cast<char>('A' + v);
    c.track = {};
    c.track[0] = static_cast<char>('A' + v);
    c.flags[0] = static_cast<uint8_t>(v == 1 ? kClassByPoints : 0);
  };
  set(1, 1);
  set(2, 2);
  set(3, 0);
  // Has to follow set(2, 2), which would clear the flag again. The three classes now differ in
  // their flags: H21 by points, N21 drawn, D21 none.
  ClassAt(2).flags[0] = kClassDrawn;
  // The competitor counts follow the same ranking: two in N21, one in H21, none in D21.
  AddCompetitors(2, 2, 1);
  AddCompetitors(1, 1, 10);
  Sarjatarkistus();
  ASSERT_TRUE(CreateClassListView(host, false, 0));
  auto rows = [&] {
    std::string text;
    for (const std::string& r : Rows()) text += (text.empty() ? "" : ",") + r;
    return text;
  };
  for (int column = 0; column < 16; ++column) {
    // Ranks 0, 1, 2 belong to D21, H21, N21, which is the usual rising order; by order number the
    // classes stand as created, H21, N21, D21.
    const int code = ClassListView().columns[static_cast<size_t>(column)].code;
    // The order number and the flag letters ("Ax" < "Ex" < "x") have orders of their own.
    const std::string up = code == 'A' ? "H21,N21,D21" : code == 'O' ? "N21,H21,D21" : "D21,H21,N21";
    // Turns the text round by its fixed positions, as the codes of three letters start at 0, 4 and
    // 8: "D21,H21,N21" becomes "N21,H21,D21".
    const std::string down = up.substr(8, 3) + "," + up.substr(4, 3) + "," + up.substr(0, 3);
    // The list came sorted by column 0, so its first click already turns it round.
    ASSERT_TRUE(UserClickColumn(ClassListView().window, column));
    EXPECT_EQ(rows(), column == 0 ? down : up) << static_cast<char>(code);
    ASSERT_TRUE(UserClickColumn(ClassListView().window, column));
    EXPECT_EQ(rows(), column == 0 ? up : down) << static_cast<char>(code) << " turns round";
  }
}

TEST_F(ClassMaintenanceTest, CellTexts) {
  ClassRecord& c = ClassAt(1);
  c.distance = 12.5f;
  // Fees are kept in hundredths: 1250 is shown as 12.50, and the late fee left at zero as 0.00.
  c.fee = 1250;
  c.firstNumber = 7;
  c.legs = 0;
  const struct {
    char code;
    std::string text;
  } cases[] = {{'A', "  1"}, {'B', "H21"}, {'C', " - "}, {'D', "    0"}, {'G', " 12.50"}, {'I', "    7"},
               {'L', "12.50"}, {'M', "0.00"}};
  ASSERT_EQ(ReadClassListColumns(), 16);
  for (const auto& k : cases) {
    // Looked up by code letter, so a different column order would not break the cases.
    const int column = ColumnOf(k.code);
    ASSERT_GE(column, 0) << k.code;
    EXPECT_EQ(FormatClassListCell(1, column), k.text) << k.code;
  }
}

TEST_F(ClassMaintenanceTest, ClicksMarkRowsPlainCtrlAndShift) {
  ASSERT_EQ(CreateClass(0, "D21", 0), 3);
  ASSERT_EQ(CreateClass(0, "D35", 0), 4);
  ASSERT_TRUE(CreateClassListView(host, false, 0));
  ClickRow(2, MOD_SHIFT);
  EXPECT_EQ(Marked(), std::vector<int>{2}) << "no anchor yet: just the row";
  // A plain click drops the earlier mark on row 2 and makes row 0 the anchor from which the next
  // shift click extends.
  ClickRow(0);
  EXPECT_EQ(Marked(), std::vector<int>{0});
  ClickRow(2, MOD_SHIFT);
  EXPECT_EQ(Marked(), (std::vector<int>{0, 1, 2}));
  // Ctrl toggles a single row and leaves the rest: row 1 falls out of 0 to 2, and the next click
  // adds row 3 without filling the gap.
  ClickRow(1, MOD_CONTROL);
  EXPECT_EQ(Marked(), (std::vector<int>{0, 2}));
  ClickRow(3, MOD_CONTROL);
  EXPECT_EQ(Marked(), (std::vector<int>{0, 2, 3}));
  ClickRow(0);
  EXPECT_TRUE(Marked().empty()) << "a plain click on a marked row clears all";
  // The mark is visible only as a row colour, so the drawn colour is checked too: the ordinary
  // background once cleared, kClassMarkColour when marked.
  EXPECT_EQ(ListViewItemDrawnColour(ClassListView().window, 0), StartupSettings().listBackground);
  ClickRow(1);
  EXPECT_EQ(ListViewItemDrawnColour(ClassListView().window, 1), kClassMarkColour);
}

TEST_F(ClassMaintenanceTest, AgeClassCodes) {
  // A free seed comes back unchanged. Otherwise the search goes on along the sequence of its
  // letters: with H21 and HYL taken, H35 is next. Relay codes keep their letters and the -V ending
  // while the age rises, so NT45-V gives NT50-V.
  const struct {
    const char* seed;
    bool relay;
    std::vector<const char*> taken;
    const char* expect;
  } cases[] = {
      {"H21   ", false, {}, "H21   "},
      {"H21   ", false, {"H21"}, "HYL   "},
      {"H21   ", false, {"H21", "HYL"}, "H35   "},
      {"H21   ", false, {"H21", "HYL", "H35"}, "H40   "},
      {"MYL   ", false, {}, "MYL   "},
      {"MYL   ", false, {"MYL"}, "M35   "},
      {"P14   ", false, {"P14", "P16", "P18", "P20"}, "PYL   "},
      {"M45-V ", true, {}, "M45-V "},
      {"M45-V ", true, {"M45-V"}, "M50-V "},
      {"NT45-V", true, {"NT45-V"}, "NT50-V"},
      {"MYL-V ", true, {}, "MYL-V "},
  };
  for (const auto& k : cases) {
    // Starts each case with an empty class table, so codes taken in an earlier case do not count.
    Event().Reset(60, 20);
    for (const char* code : k.taken) ASSERT_GE(CreateClass(0, code, 0), 1);
    char code[8];
    // The code is rewritten in place, so it needs a writable buffer; six characters padded with
    // blanks, plus the terminator.
    snprintf(code, sizeof code, "%s", k.seed);
    EXPECT_EQ(MakeAgeClassCode(code, k.relay), 0) << k.seed;
    EXPECT_STREQ(code, k.expect) << k.seed;
  }
  // Every code of the sequence taken: a failure, not an endless search.
  Event().Reset(60, 40);
  for (const char* code : {"H21", "HYL", "H35", "H40", "H45", "H50", "H55", "H60", "H65", "H70", "H75", "H80"})
    ASSERT_GE(CreateClass(0, code, 0), 1);
  char code[8] = "H21   ";
  EXPECT_EQ(MakeAgeClassCode(code, false), -1);
  // On failure the caller's code must stay as it was.
  EXPECT_STREQ(code, "H21   ");
}

TEST_F(ClassMaintenanceTest, EmptiesGoLastAndMarkedClassesMoveBehindTheTarget) {
  // H21 (2), H35 (none), D21 (1), D35 (none).
  Event().Reset(60, 12);
  // The reset removed the fixture's own classes, so these four take places 1 to 4.
  for (const char* code : {"H21", "H35", "D21", "D35"}) ASSERT_GE(CreateClass(0, code, 0), 1);
  AddCompetitors(1, 2, 1);
  const int d21 = AddCompetitor(3, 5, "Dahl Dora", false);
  Sarjatarkistus();
  // Only H35 has to pass D21. Both the filled and the empty classes keep their order among
  // themselves, and Dahl's class index falls from 3 to 2.
  EXPECT_GT(MoveEmptyClassesLast(), 0);
  EXPECT_EQ(Order(), "H21,D21,H35,D35");
  EXPECT_EQ(CompetitorAt(d21).classIndex, 2);
  EXPECT_EQ(CompetitorAt(0).classIndex, 1);

  // Back to H21, H35, D21, D35; mark D21 and D35 and move them behind H21.
  MoveClass(3, 2);
  ASSERT_EQ(Order(), "H21,H35,D21,D35");
  ASSERT_TRUE(CreateClassListView(host, false, 0));
  ClickClass(3);
  ClickClass(4, MOD_CONTROL);
  // The marked classes land directly behind class 1 in their old mutual order, D21 before D35,
  // which pushes the unmarked H35 to the end.
  EXPECT_GE(MoveMarkedClassesAfter(ClassListView().window, 1), 1);
  EXPECT_EQ(Order(), "H21,D21,D35,H35");
  EXPECT_EQ(CompetitorAt(d21).classIndex, 2);
  // The stored sequence numbers must be renewed with the move, so that each equals the class's
  // place.
  for (int cls = 1; cls <= 4; ++cls) EXPECT_EQ(ClassAt(cls).seq, cls);
  // There are only four classes, so target 9 is refused.
  EXPECT_EQ(MoveMarkedClassesAfter(ClassListView().window, 9), -1);
}

TEST_F(ClassMaintenanceTest, CopyingAColumnReachesEveryMarkedClass) {
  ASSERT_EQ(CreateClass(0, "D21", 0), 3);
  ClassAt(1).distance = 7.3f;
  ASSERT_TRUE(CreateClassListView(host, false, 0));
  ClickClass(2);
  ClickClass(3, MOD_CONTROL);
  const int distanceColumn = ColumnOf('G');
  TakeAllAsKnown();  // what the other workstations hold
  Event().classChangedBitmap.ClearAll();
  EXPECT_EQ(CopyColumnToMarkedClasses(ClassListView().window, 1, distanceColumn), 2);
  // Exact comparison is right for this float, because the value is copied and not calculated.
  EXPECT_EQ(ClassAt(2).distance, 7.3f);
  EXPECT_EQ(ClassAt(3).distance, 7.3f);
  FindChanges();  // as the window thread does after the command
  EXPECT_TRUE(Event().classChangedBitmap.Test(2));
  EXPECT_TRUE(Event().classChangedBitmap.Test(3));
  EXPECT_FALSE(Event().classChangedBitmap.Test(1)) << "the class copied from is as it was";
  const int flagsColumn = ColumnOf('O');
  // Cleared again, since the bits set by the distance copy would otherwise still be there and hide
  // the result.
  Event().classChangedBitmap.ClearAll();
  // The result is 2 although no class changes, so it cannot be read as the number of classes
  // changed.
  EXPECT_EQ(CopyColumnToMarkedClasses(ClassListView().window, 1, flagsColumn), 2);
  FindChanges();  // as the window thread does after the command
  EXPECT_FALSE(Event().classChangedBitmap.Test(2)) << "nothing copied, nothing changed";
}

TEST_F(ClassMaintenanceTest, CommandOneThousandFiftyOpensTheWindowAndReturnsTheCurrentClass) {
  EXPECT_EQ(RegistrationCommand(owner, 40061, 0, 0), kCommandNotServed) << "not this room's";
  // Opened on class 1 and closed after a click on the second row, so the command must return 2,
  // the class selected last and not the one it was given.
  const int result = Maintain(1, {[&](Hwnd dialog) {
                                    EXPECT_EQ(GetWindowText(dialog).substr(0, 10), "1: H21    ");
                                    EXPECT_EQ(Rows(), (std::vector<std::string>{"H21", "N21"}));
                                    ClickRow(1);
                                    EXPECT_EQ(GetWindowText(dialog).substr(0, 10), "2: N21    ");
                                  }});
  EXPECT_EQ(result, 2);
}

TEST_F(ClassMaintenanceTest, DeleteAndEmptyFromTheWindowKeepTheIndexesRight) {
  AddCompetitors(1, 2, 1);
  const int n21 = AddCompetitor(2, 7, "Niemi Anna", false);
  TakeAllAsKnown();
  EventOutputMask() = 0x80;
  Maintain(1, {[&](Hwnd dialog) {
                 ClickRow(0);
                 // Both answers are queued before the click, because the delete asks its questions
                 // while the click is being handled.
                 ScriptMessageBox("Sarja H21    poistetaan", "Sarja poistetaan", IDYES);
                 ScriptMessageBox("2 kilpailijan tiedot poistuvat", "Kilpailijat poistetaan", IDYES);
                 UserClick(GetDlgItem(dialog, kClassDelete));
               },
               [&](Hwnd) { EXPECT_EQ(Rows(), std::vector<std::string>{"N21"}); }});
  EXPECT_EQ(Order(), "N21");
  // Only Niemi is left: her index falls from 2 to 0, and her class index from 2 to 1 as N21 takes
  // the place of H21.
  ASSERT_EQ(Event().CompetitorCount(), 1);
  EXPECT_EQ(CompetitorAt(0).classIndex, 1);
  (void)n21;
  FindChanges();  // as the main window does after the window
  bool sent = false;
  // The record is a D followed by the class code. By now place 1 holds N21, so a code read from
  // the table by place at this point would name the wrong class.
  for (const std::string& r : outgoing) sent |= r.substr(0, 4) == "DH21";
  EXPECT_TRUE(sent) << "the delete names the class it deleted";

  ASSERT_EQ(CreateClass(0, "D21", 0), 2);
  Maintain(1, {[&](Hwnd dialog) {
                 (void)dialog;
                 // The menu choice and the answer must be waiting before the right click that
                 // opens the menu.
                 ScriptPopupMenu(kClassMenuEmpty);
                 ScriptMessageBox("1 kilpailijan tiedot poistuvat", "Kilpailijat poistetaan", IDYES);
                 UserRightClickRow(ClassListView().window, FindListViewClassRow(1, ClassListView().window), 0);
               }});
  EXPECT_EQ(Event().CompetitorCount(), 0);
  // Emptying removes the competitors but keeps the class, unlike the delete above.
  EXPECT_EQ(Order(), "N21,D21");
}

TEST_F(ClassMaintenanceTest, MergeMovesTheCompetitorsAndDeletesTheClass) {
  AddCompetitors(1, 2, 1);
  AddCompetitors(2, 1, 7);
  Maintain(1, {[&](Hwnd dialog) {
                 ClickRow(0);
                 ScriptDialog("SARJA_VALINTA", [](Hwnd select) {
                   Hwnd combo = GetDlgItem(select, 201);
                   // The target is picked by its text, so the test does not depend on the order of
                   // the combo's entries.
                   for (int k = 0; k < ComboGetCount(combo); ++k)
                     if (ComboGetItemText(combo, k).find("N21") != std::string::npos) UserSelectItem(combo, k);
                   UserClick(GetDlgItem(select, IDOK));
                 });
                 // Only the question about the class is scripted: the competitors have moved to
                 // N21 by then, so none would be lost with H21.
                 ScriptMessageBox("Sarja H21    poistetaan", "Sarja poistetaan", IDYES);
                 UserClick(GetDlgItem(dialog, kClassMerge));
               }});
  EXPECT_EQ(Order(), "N21");
  EXPECT_EQ(Event().CompetitorCount(), 3);
  // N21 moves from place 2 to 1 once H21 is gone, so both the moved competitors and its own must
  // end with class index 1.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(CompetitorAt(i).classIndex, 1);
  // The class's own count must include the two that moved in: 2 + 1 = 3.
  EXPECT_EQ(ClassAt(1).athletes, 3);
}

}  // namespace
}  // namespace tikora
