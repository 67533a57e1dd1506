// The class selection controls and dialogs: the combo's filter and first item, the
// check-box grid and its limit, and the lists the dialogs hand back.
#include <array>
#include <cstring>

#include "services/class_selection.h"
#include "mainwindow/tests/fixture_competition.h"
#include "platform/window/controls.h"

namespace tikora {
namespace {

using namespace platform;

// Checks how classes are offered to the operator and what the choice hands back to the caller.
// Each test scripts the dialog first and then calls the selection function or command that opens
// it; the script ticks or picks inside the dialog, and the test compares the returned number, the
// class list or the class flags. Class lists go through a caller's array that is closed by
// kEndOfClasses, and for the draw the same array also brings in the classes to tick at the start.
class ClassSelectionTest : public CompetitionWindowTest {
 protected:
  std::vector<std::string> Items(Hwnd combo) {
    std::vector<std::string> items;
    for (int i = 0; i < ComboGetCount(combo); ++i) items.push_back(ComboGetItemText(combo, i));
    return items;
  }
};

TEST_F(ClassSelectionTest, ComboFirstItemAndFilter) {
  const int relay = CreateRelayClass(0, "V1");
  // Exactly six bytes, padded with spaces and without a terminator, as the combo shows the codes.
  std::memcpy(Event().Header().code.data(), "KISA  ", 6);
  ScriptDialog("SARJA_VALINTA", [&](Hwnd d) {
    const Hwnd combo = GetDlgItem(d, 201);
    // chosen is a class number, not a place in the combo: in the third case D21 is the second
    // item, index 1, and the answer is 2.
    struct Case {
      int selected, filter;
      std::vector<std::string> items;
      int chosen;
    } cases[] = {
        {0, 0, {" .ei. ", "H21   ", "D21   ", "V1    "}, 0},
        {2, 0, {"KISA  ", "H21   ", "D21   ", "V1    "}, 2},
        {2, kNoHeader | kNoRelay, {"H21   ", "D21   "}, 2},
        {relay, kNoHeader | kNoRelay, {"H21   ", "D21   "}, 1},  // left out: the first listed
    };
    for (const Case& c : cases) {
      EXPECT_EQ(FillClassCombo(combo, c.selected, c.filter), static_cast<int>(c.items.size()));
      EXPECT_EQ(Items(combo), c.items);
      EXPECT_EQ(GetComboSelection(combo), c.chosen) << c.selected;
    }
    UserClick(GetDlgItem(d, IDCANCEL));
  });
  // Cancelling gives 0, which is no class.
  EXPECT_EQ(SelectClass(Main(), 0), 0);
}

TEST_F(ClassSelectionTest, SelectClassReturnsTheChoiceAndRemembersIt) {
  ScriptDialog("SARJA_VALINTA", [this](Hwnd d) {
    UserSelectItem(GetDlgItem(d, 201), women);  // after " .ei. "
    UserClick(GetDlgItem(d, IDOK));
  });
  EXPECT_EQ(SelectClass(Main(), kNoHeader), women);
  EXPECT_EQ(ClassSelection().lastClass, women);
}

TEST_F(ClassSelectionTest, TheGridStopsAtItsLimitAndTheListAtItsCapacity) {
  // Room for 130 classes, so that the 120 made below fit and are more than the grid has boxes for.
  Event().Reset(1200, 130);
  for (int i = 0; i < 120; ++i) CreateClass(0, "C" + std::to_string(100 + i), 0);
  std::array<uint16_t, 4> list{};  // room for three classes and the end mark
  ScriptDialog("VALINTA_BOXIT", [](Hwnd d) {
    int boxes = 0;
    for (int cls = 1; cls <= 120; ++cls) boxes += GetDlgItem(d, kClassBoxBase + cls) != 0;
    EXPECT_EQ(boxes, kClassBoxLimit);
    UserClick(GetDlgItem(d, 1174));  // "Kaikki"
    UserClick(GetDlgItem(d, IDOK));
  });
  // Every box is ticked, but the four places take classes 1 to 3 and the end mark, and the count
  // returned is what was stored.
  EXPECT_EQ(ChooseOutputClasses(Main(), list), 3);
  EXPECT_EQ(list[0], 1);
  EXPECT_EQ(list[2], 3);
  EXPECT_EQ(list[3], kEndOfClasses);
}

TEST_F(ClassSelectionTest, DrawSelectionTicksTheGivenClassesAndReturnsTheTicked) {
  std::array<uint16_t, 8> list{static_cast<uint16_t>(women), kEndOfClasses};
  ScriptDialog("VALINTA_BOXIT", [this](Hwnd d) {
    EXPECT_EQ(IsDlgButtonChecked(d, kClassBoxBase + women), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(d, kClassBoxBase + men), BST_UNCHECKED);
    UserClick(GetDlgItem(d, kClassBoxBase + men));
    EXPECT_EQ(GetDlgItemText(d, 1197), "Valinnassa 6 kilpailijaa");
    UserClick(GetDlgItem(d, IDOK));
  });
  EXPECT_EQ(ChooseClassesForDraw(Main(), list), 2);
  // The list comes back in class order, not in the order of ticking: women was ticked from the
  // start and men only afterwards.
  EXPECT_EQ(list[0], men);
  EXPECT_EQ(list[1], women);
  EXPECT_EQ(list[2], kEndOfClasses);
}

TEST_F(ClassSelectionTest, SkippedClassesAreMarkedForTheBibSearch) {
  ScriptDialog("VALINTA_BOXIT", [this](Hwnd d) {
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, kIndividualBox)));
    UserClick(GetDlgItem(d, kClassBoxBase + women));
    UserClick(GetDlgItem(d, IDOK));
  });
  Command(40267);
  // The ticked class is the one skipped; an unticked class stays in the search.
  EXPECT_TRUE(ClassAt(women).flags[2] & kClassSkippedBySearch);
  EXPECT_FALSE(ClassAt(men).flags[2] & kClassSkippedBySearch);
}

TEST_F(ClassSelectionTest, StandardOrderTakesWomenThenMen) {
  for (const char* code : {"M", "M40", "N35", "N", "A1", "M20"}) CreateClass(0, code, 0);
  std::array<uint16_t, 16> list{kEndOfClasses};
  ScriptDialog("VALINTA_LISTAAN", [](Hwnd d) {
    UserClick(GetDlgItem(d, 1489));
    UserClick(GetDlgItem(d, 1492));
  });
  const int n = ChooseOutputClassOrder(Main(), list);
  std::vector<std::string> codes;
  for (int i = 0; i < n; ++i) codes.push_back(TrimmedField(ClassAt(list[static_cast<size_t>(i)]).code.data(), 6));
  // Codes without a number (N, M) are left out, as are A1 and the fixture's H21 and D21. Within
  // the men M20 precedes M40, although M40 was created first.
  EXPECT_EQ(codes, (std::vector<std::string>{"N35", "M20", "M40"}));
}

}  // namespace
}  // namespace tikora
