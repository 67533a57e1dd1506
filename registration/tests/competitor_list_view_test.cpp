/*
 * Drives the competitor list through a headless window: its column layout, its saved settings, its
 * row labels, sorting and clicks, and the dialog that adds a column. The layout and the sort state
 * live in the shared CompetitorListView(), which the column functions change and from which a list
 * window is built. The layout is saved to and read from numbered Field_ keys in the ini file.
 * Heading and row clicks come back as notifications to the owner window, so a test must have the
 * owner forward them before it clicks.
 */
#include "results/situation/competitor_list_view.h"

#include <gtest/gtest.h>

#include "core/field_catalogue.h"
#include "core/text_utils.h"
#include "mainwindow/main_window.h"
#include "services/settings.h"
#include "platform/ini.h"
#include "platform/window/headless.h"
#include "platform/window/list_view.h"
#include "platform/window/message_box.h"
#include "registration/tests/sheet_fixture.h"
#include "results/placings.h"

namespace tikora {
namespace {

using namespace platform;

// The view's state is global and outlives a window, so it is reset on both sides of each test;
// otherwise columns or a sort direction from one test would reach the next.
class CompetitorListViewTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    CompetitorListView().Reset();
  }
  void TearDown() override {
    CompetitorListView().Reset();
    SheetTest::TearDown();
  }

  int Add(int cls, int bib, const char* name, const char* club, uint32_t flags = 0) {
    int i = AddCompetitor(cls, bib, name, false);
    FillField(CompetitorAt(i).club.data(), 36, club);
    // The flags are replaced as a whole, so the status in a test is exactly what it passed.
    CompetitorAt(i).flags = flags;
    return i;
  }
  // A value has the form code;heading;width, and n is the column's place in the layout.
  void Key(int n, const std::string& value) {
    ProfileWriteString(kListColumnSection, "Field_" + std::to_string(n), value, IniPath());
  }
  // The order needs kEndOfOrder behind the last index, so the helper adds it and the tests name
  // only competitors.
  std::vector<uint16_t> Order(std::initializer_list<int> indexes) {
    std::vector<uint16_t> order(indexes.begin(), indexes.end());
    order.push_back(kEndOfOrder);
    return order;
  }
  std::vector<std::string> Labels(Hwnd list) {
    std::vector<std::string> labels;
    for (int r = 0; r < ListViewGetItemCount(list); ++r) labels.push_back(ListViewGetItemText(list, r, 0));
    return labels;
  }
  // The owner passes the list's notifications on, as the hosts do.
  void ForwardNotifications() {
    // A list control reports to its parent with WM_NOTIFY. Without this procedure a click would
    // not reach the code that sorts or highlights.
    SetWindowProc(owner, [](Hwnd, uint32_t message, WParam, LParam lParam) -> LResult {
      return message == WM_NOTIFY ? HandleCompetitorListViewNotify(0, lParam) : 0;
    });
  }
  // Looks a column up by its field code, so a test does not depend on the place a field has in the
  // built-in layout. The first match wins, and -1 means the field is not shown.
  int ColumnOf(uint8_t code) {
    const auto& columns = CompetitorListView().columns;
    for (size_t c = 0; c < columns.size(); ++c)
      if (columns[c].code == code) return static_cast<int>(c);
    return -1;
  }
};

// A code may be written as a number or as a letter: "97" is 'a' and "102" is 'f'. Reading stops at
// the first bad key, so the case with "66" keeps 'a' and 'c' and never reaches "f;Seura;90". Two
// keys alone bring back the seven built-in columns, yet two columns left over from four keys are
// kept. A bib outside column 0 is reported but not moved.
TEST_F(CompetitorListViewTest, ReadsTheSavedLayout) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    std::vector<uint8_t> codes;
    std::vector<std::string> boxes;
  };
  const Case cases[] = {
      {"two keys are too few", {"97;Nro;40", "c;Nimi;100"}, {'a', 'n', 'c', 'f', 'i', 'h', 'g'}, {}},
      {"code as a number or a letter", {"97;Nro;40", "c;Nimi;100", "102"}, {'a', 'c', 'f'}, {}},
      {"bib elsewhere", {"c;Nimi;100", "97;Nro;40", "f;Seura;90"}, {'c', 'a', 'f'},
       {"Kilpailijan numeron tulee olla nolla-sarake", "Kilpailijan numerosarake ei oikein"}},
      {"not a competitor field", {"a;Nro;40", "c;Nimi;100", "66;Sarja;40", "f;Seura;90"}, {'a', 'c'},
       {"Parametreissa viittaus outoon tietoon"}},
      // An unreadable first key leaves no column read: the built-in layout, not none.
      {"first key unreadable", {"x", "c;Nimi;100", "f;Seura;90"}, {'a', 'n', 'c', 'f', 'i', 'h', 'g'}, {}},
      {"first key no field", {"66;Sarja;40", "c;Nimi;100", "f;Seura;90"}, {'a', 'n', 'c', 'f', 'i', 'h', 'g'},
       {"Parametreissa viittaus outoon tietoon"}},
  };
  for (const Case& k : cases) {
    CompetitorListView().Reset();
    // Passing no key removes the whole section. Without that, Field_3 of a four-key case would
    // still be there for the three-key case after it.
    ProfileWriteString(kListColumnSection, std::nullopt, std::nullopt, IniPath());
    for (size_t n = 0; n < k.keys.size(); ++n) Key(static_cast<int>(n), k.keys[n]);
    // The answers must be queued before the read, since the boxes open inside that call.
    for (const std::string& box : k.boxes) ScriptMessageBox(box, "Virhe", IDOK);
    EXPECT_EQ(ReadListColumns("Kilpailija"), static_cast<int>(k.codes.size())) << k.name;
    std::vector<uint8_t> codes;
    for (const ListColumn& c : CompetitorListView().columns) codes.push_back(c.code);
    EXPECT_EQ(codes, k.codes) << k.name;
  }
  // A value without headings takes the catalogue's label and no width.
  ASSERT_GE(CompetitorListView().columns.size(), 2u);
}

TEST_F(CompetitorListViewTest, HeadingsDefaultToTheCatalogue) {
  Key(0, "97;Nro;40");
  Key(1, "c;Nimi;100");
  // The third key is needed to get past the built-in layout; it holds only a code, which tests
  // both defaults at once.
  Key(2, "102");
  ASSERT_EQ(ReadListColumns(kListColumnSection), 3);
  const ListColumn& club = CompetitorListView().columns[2];
  EXPECT_STREQ(club.heading.c_str(), FieldCatalogue('f').label);
  EXPECT_EQ(club.width, 0);
  EXPECT_EQ(CompetitorListView().columns[0].heading, "Nro");
  EXPECT_EQ(CompetitorListView().columns[1].width, 100);
}

TEST_F(CompetitorListViewTest, SavesTheColumnsAndReadsThemBack) {
  Hwnd list = CreateCompetitorListView(owner, false);
  ASSERT_NE(list, 0u);
  // The width is changed in the control only, as a user dragging the heading would do, so the 150
  // saved below shows that saving asks the window for widths.
  ListViewSetColumnWidth(list, 2, 150);
  EXPECT_EQ(WriteListColumns(list), 7);
  EXPECT_EQ(ProfileGetString(kListColumnSection, "Field_0", "", IniPath()), "97;Kilpailijan numero;48");
  EXPECT_EQ(ProfileGetString(kListColumnSection, "Field_2", "", IniPath()), "99;Kilpailijan nimi;150");
  CompetitorListView().Reset();
  ASSERT_EQ(ReadListColumns(kListColumnSection), 7);
  EXPECT_EQ(CompetitorListView().columns[2].width, 150);

  // One column is not a layout: nothing is written.
  while (CountListColumns() > 1) DeleteListColumn(CountListColumns() - 1);
  DestroyWindow(list);
  list = CreateCompetitorListView(owner, false);
  EXPECT_EQ(WriteListColumns(list), -1);
  // Field_1 still has the value of the first save, which shows that the refused call left the
  // section alone.
  EXPECT_EQ(ProfileGetString(kListColumnSection, "Field_1", "", IniPath()), "110;Sijoitus;57");
}

TEST_F(CompetitorListViewTest, ColumnZeroStaysTheBib) {
  EXPECT_EQ(SwapListColumns(0, 1), -1);
  // The seven built-in columns are numbered 0 to 6, so 7 names no column.
  EXPECT_EQ(SwapListColumns(6, 7), -1);
  EXPECT_EQ(InsertListColumn(0, 'b', "Sarja"), -1);
  EXPECT_EQ(SwapListColumns(1, 2), 0);
  EXPECT_EQ(CompetitorListView().columns[1].code, 'c');
  EXPECT_EQ(InsertListColumn(1, 'b', "Sarja"), 'b');
  // The call passes no width, so the view supplies one, here 30; a saved key without a width reads
  // as 0 instead.
  EXPECT_EQ(CompetitorListView().columns[1].width, 5 * 6);
  while (CountListColumns() < kMaxListColumns) ASSERT_EQ(InsertListColumn(1, 'k', "Joukkue"), 'k');
  EXPECT_EQ(InsertListColumn(1, 'k', "Joukkue"), -1);
  // A deletion returns the number of columns left, while an insertion returns the code of the new
  // field.
  EXPECT_EQ(DeleteListColumn(3), kMaxListColumns - 1);
  EXPECT_EQ(CompetitorListView().columns[0].code, 'a');
}

// The row label is the bib with a mark for the status. The second competitor has both flags and
// shows only '*', so being out of the results goes before having a comment.
TEST_F(CompetitorListViewTest, LabelsFollowTheStatusAndAreFound) {
  int plain = Add(1, 5, "Aho Antti", "Seura");
  int out = Add(1, 6, "Berg Bo", "Seura", kFlagOutOfResults | kFlagHasComment);
  int comment = Add(1, 7, "Carlsson Cai", "Seura", kFlagHasComment);
  ForwardNotifications();
  Hwnd list = CreateCompetitorListView(owner, false);
  ASSERT_EQ(FillCompetitorListView(list, Order({plain, out, comment})), 1);
  EXPECT_EQ(Labels(list), (std::vector<std::string>{"5", "6 *", "7 !"}));
  EXPECT_EQ(FindListViewBib(out, list), 1);
  EXPECT_EQ(CompetitorListView().lastFound, out);
  // Back in the results the comment form is searched.
  CompetitorAt(out).flags = kFlagHasComment;
  // The row still reads "6 *" from the last fill while the search now looks for "6 !". After a
  // status change the list has to be filled again before a competitor can be found.
  EXPECT_EQ(FindListViewBib(out, list), -1);
  ASSERT_EQ(FillCompetitorListView(list, Order({plain, out, comment})), 1);
  EXPECT_EQ(FindListViewBib(out, list), 1);
  EXPECT_EQ(FindListViewBib(-1, list), -1);
  EXPECT_EQ(OpenListViewCompetitor(-1, list), -1);
  EXPECT_EQ(OpenListViewCompetitor(9, list), -3);
  EXPECT_EQ(ListViewGetItemText(list, 0, ColumnOf('c')), "Aho Antti");
  // The cell text differs from the row label: the bib is right-aligned in four places, followed by
  // one place for '*'. The comment flag is set here and leaves that place blank.
  EXPECT_EQ(FormatListViewCell(out, ColumnOf('a')), "   6 ");
  CompetitorAt(out).flags |= kFlagOutOfResults;
  EXPECT_EQ(FormatListViewCell(out, ColumnOf('a')), "   6*");
}

TEST_F(CompetitorListViewTest, ClickingAHeadingTwiceReversesAndTiesKeepTheBibOrder) {
  int a = Add(1, 3, "Aho", "Lahti");
  int b = Add(1, 1, "Berg", "Lahti");
  int c = Add(1, 2, "Collan", "Espoo");
  ForwardNotifications();
  Hwnd list = CreateCompetitorListView(owner, false);
  ASSERT_EQ(FillCompetitorListView(list, Order({a, b, c})), 1);
  EXPECT_EQ(Labels(list), (std::vector<std::string>{"1", "2", "3"}));
  const int club = ColumnOf('f');
  ASSERT_TRUE(UserClickColumn(list, club));
  EXPECT_EQ(Labels(list), (std::vector<std::string>{"2", "1", "3"}));
  EXPECT_EQ(ClassListOrder(), 14);
  ASSERT_TRUE(UserClickColumn(list, club));
  // The second click turns the whole order round, ties included: 2, 1, 3 becomes 3, 1, 2, so
  // within Lahti bib 3 now stands before bib 1.
  EXPECT_EQ(Labels(list), (std::vector<std::string>{"3", "1", "2"}));
  EXPECT_EQ(CompetitorListView().sortSign, -1);
}

TEST_F(CompetitorListViewTest, ClicksFollowTheCompetitorAndDoubleClicksEdit) {
  int a = Add(1, 1, "Aho", "Lahti");
  int b = Add(1, 2, "Berg", "Lahti");
  Hwnd list = CreateCompetitorListView(owner, false);
  ASSERT_EQ(FillCompetitorListView(list, Order({a, b})), 1);
  ForwardNotifications();
  // Clearing the log here leaves only what the click sends.
  mainLog.clear();
  ASSERT_TRUE(UserClickRow(list, 1));
  ASSERT_FALSE(mainLog.empty());
  EXPECT_EQ(LowWord(mainLog.back().wParam), static_cast<uint32_t>(CmdShowClassStatus));
  // The message carries the competitor's table index, not the row number, so the receiver does not
  // depend on how the list is sorted.
  EXPECT_EQ(mainLog.back().lParam, b);
  EXPECT_EQ(CompetitorListView().highlighted, 1);
  EXPECT_EQ(ListViewItemDrawnColour(list, 1), kListHighlightColour);
}

// The dialog shows places counted from 1, while its parameter and the column table count from 0:
// parameter 2 appears as "3" and the field lands in columns[2].
TEST_F(CompetitorListViewTest, ColumnChoiceInsertsAtTheChosenPlace) {
  ScriptDialog("SARAKE_VALINTA", [](Hwnd dialog) {
    EXPECT_EQ(GetDlgItemText(dialog, kColumnPosition), "3");
    Hwnd combo = GetDlgItem(dialog, kColumnField);
    int item = ComboFindStringExact(combo, -1, FieldCatalogue('k').label);
    ASSERT_GE(item, 0);
    ASSERT_TRUE(UserSelectItem(combo, item));
    EXPECT_STREQ(GetDlgItemText(dialog, kColumnHeading).c_str(), FieldCatalogue('k').label);
    // Choosing a field writes the catalogue's label into the heading, so an own heading has to be
    // typed after the choice.
    UserSetText(GetDlgItem(dialog, kColumnHeading), "Joukkue");
    UserClick(GetDlgItem(dialog, kColumnAdd));
  });
  EXPECT_EQ(DialogBox(owner, "SARAKE_VALINTA", ColumnSelectDlgProc, 2), 'k');
  EXPECT_EQ(CompetitorListView().columns[2].code, 'k');
  EXPECT_EQ(CompetitorListView().columns[2].heading, "Joukkue");

  ScriptDialog("SARAKE_VALINTA", [](Hwnd dialog) { UserClick(GetDlgItem(dialog, kColumnCancel)); });
  EXPECT_EQ(DialogBox(owner, "SARAKE_VALINTA", ColumnSelectDlgProc, 2), 0);
  // Seven built-in columns and the one added before; the cancelled dialog returns 0 and adds
  // nothing.
  EXPECT_EQ(CountListColumns(), 8);
}

}  // namespace
}  // namespace tikora
