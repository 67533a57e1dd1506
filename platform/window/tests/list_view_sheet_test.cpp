/*
 * Drives list views, property sheets and menus through simulated operator input and checks what
 * their owners hear and what state remains. Owners answer through window or page procedures that
 * write to locals of the test, which the assertions then read. Modal calls block, so their script
 * is registered before PropertySheet or TrackPopupMenu is called. A script left unused fails the
 * test in the fixture's TearDown.
 */
#include "platform/window/list_view.h"
#include "platform/window/menu.h"
#include "platform/window/property_sheet.h"
#include "platform/window/tests/window_test_support.h"

namespace tikora::platform {
namespace {

class ListViewSheetTest : public WindowTest {};

TEST_F(ListViewSheetTest, ListViewAsksCallbackTextsSortsAndReportsClicks) {
  std::vector<std::string> names{"Virtanen", "Aho", "Mäki"};
  std::vector<int> clickedColumns;
  int doubleClicked = -1;
  WindowDescription description;
  description.proc = [&](Hwnd, uint32_t m, WParam, LParam l) -> LResult {
    if (m != WM_NOTIFY) return 0;
    const NmHdr* h = NotifyHeader(l);
    if (h->code == LVN_GETDISPINFO) {
      auto* info = reinterpret_cast<NmListViewDispInfo*>(l);
      // The lookup goes by the item's param, not its row, so the text stays with its item after a
      // sort.
      info->text = names[info->param];
    } else if (h->code == LVN_COLUMNCLICK) {
      clickedColumns.push_back(reinterpret_cast<const NmListView*>(l)->subItem);
    } else if (h->code == NM_DBLCLK) {
      doubleClicked = reinterpret_cast<const NmItemActivate*>(l)->item;
    }
    return 0;
  };
  description.style = WS_VISIBLE;
  description.rect = Rect{0, 0, 400, 300};
  Hwnd owner = CreateWindowFrom(description);
  Hwnd list = CreateControl(owner, WindowKind::ListView, 1, "KILPAILIJAT",
                            WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, Rect{3, 30, 397, 290});
  ASSERT_EQ(ListViewInsertColumn(list, 0, "Nro", 48), 0);
  ASSERT_EQ(ListViewInsertColumn(list, 1, "Nimi", 148), 1);
  for (int i = 0; i < 3; ++i) {
    int row = ListViewInsertItem(list, i, ListViewText{std::to_string(10 + i)}, i);
    // Column 1 stores no text of its own; the owner supplies it through LVN_GETDISPINFO. The param
    // i given on insertion is the index into names.
    ListViewSetItemText(list, row, 1, CallbackText());
  }
  EXPECT_EQ(ListViewGetItemText(list, 2, 1), "Mäki");
  // The comparison gets the params of two items, not their rows. The names sort as Aho (1), Mäki
  // (2), Virtanen (0), so row 0 then shows "11" and "12" is found at row 1.
  ListViewSortItems(list, [&](LParam a, LParam b, LParam) { return names[a].compare(names[b]); }, 0);
  EXPECT_EQ(ListViewGetItemText(list, 0, 0), "11");
  EXPECT_EQ(ListViewFindText(list, -1, "12"), 1);

  UserClickColumn(list, 1);
  EXPECT_EQ(clickedColumns, std::vector<int>{1});
  UserClickRow(list, 0);
  // With Ctrl the click adds row 2 to the selected row 0 and moves the focus there; the plain
  // double click below drops both and leaves one row selected.
  UserClickRow(list, 2, 0, MOD_CONTROL);
  EXPECT_EQ(ListViewGetSelectedCount(list), 2);
  EXPECT_EQ(ListViewGetNextItem(list, -1, LVNI_FOCUSED), 2);
  UserDoubleClickRow(list, 1);
  EXPECT_EQ(doubleClicked, 1);
  EXPECT_EQ(ListViewGetSelectedCount(list), 1);

  ListViewSetTextBkColour(list, Rgb(255, 255, 0));
  // Only row 1 is redrawn, so the new background shows there while row 0 keeps the colour it was
  // last drawn with.
  ListViewRedrawItems(list, 1, 1);
  EXPECT_EQ(ListViewItemDrawnColour(list, 1), Rgb(255, 255, 0));
  EXPECT_NE(ListViewItemDrawnColour(list, 0), Rgb(255, 255, 0));
}

// The pages hold a pointer to this template, so it is a static that outlives each sheet.
const DialogTemplate& PageTemplate() {
  static const DialogTemplate t{"SIVU", "Sivu", 0, 0, 200, 100, {EditBox(1, 5, 5, 60, 12)}};
  return t;
}

TEST_F(ListViewSheetTest, SheetPagesHearTheNotificationsAndMayRefuse) {
  std::vector<std::pair<int, int>> heard;  // (page, code)
  bool refuseLeave = true;
  bool refuseCancel = true;
  // The index is copied because the returned procedure outlives this call; the flags and the heard
  // list are references, so the script can change the answers while the sheet is open.
  auto page = [&](int index) {
    return [&, index](Hwnd h, uint32_t m, WParam, LParam l) -> LResult {
      if (m == WM_INITDIALOG) {
        EXPECT_EQ(reinterpret_cast<const PropertySheetPage*>(l)->param, 100 + index);
        return 1;
      }
      if (m != WM_NOTIFY) return 0;
      int code = NotifyHeader(l)->code;
      heard.emplace_back(index, code);
      // The refusal travels through SetDlgMsgResult; the return value 1 only says that the message
      // was handled.
      if (code == PSN_KILLACTIVE && refuseLeave) SetDlgMsgResult(h, 1);
      if (code == PSN_QUERYCANCEL && refuseCancel) SetDlgMsgResult(h, 1);
      // This replaces the header's caption as soon as a page becomes active, which is why the
      // script finds this title and not "Kilpailija".
      if (code == PSN_SETACTIVE) PropSheetSetTitle(GetParent(h), "Virtanen Matti");
      return 1;
    };
  };
  PropertySheetHeader header;
  header.caption = "Kilpailija";
  header.name = "KILPAILIJA";
  header.pages = {{&PageTemplate(), "Nimi", page(0), 100}, {&PageTemplate(), "Tulos", page(1), 101}};

  ScriptDialog("KILPAILIJA", [&](Hwnd sheet) {
    EXPECT_EQ(GetWindowText(sheet), "Virtanen Matti");
    EXPECT_FALSE(PropSheetSetCurSel(sheet, 1));  // the page will not be left
    refuseLeave = false;
    EXPECT_TRUE(PropSheetSetCurSel(sheet, 1));
    // Marking the page changed is what enables Apply; pressing Apply disables it again.
    PropSheetChanged(sheet, PropSheetGetPage(sheet, 1));
    EXPECT_TRUE(PropSheetApplyEnabled(sheet));
    EXPECT_TRUE(PropSheetPressButton(sheet, PSBTN_APPLYNOW));
    EXPECT_FALSE(PropSheetApplyEnabled(sheet));
    EXPECT_FALSE(PropSheetPressButton(sheet, PSBTN_CANCEL));  // refused by the page
    refuseCancel = false;
    // Escape takes the same cancel path as the button, and it closes the sheet now that the page
    // no longer refuses.
    UserPressKey(VK_ESCAPE);
  });
  // Cancel after an apply still reports the applied change.
  EXPECT_EQ(PropertySheet(header), 1);
  auto count = [&](int code) {
    return std::count_if(heard.begin(), heard.end(), [&](auto& p) { return p.second == code; });
  };
  // One apply gives two notifications, matching the two pages, both shown by then. The resets also
  // number two, so the refused cancel added none.
  EXPECT_EQ(count(PSN_APPLY), 2);
  EXPECT_EQ(count(PSN_RESET), 2);

  heard.clear();
  // Both refusal flags are false by now, so this cancel goes through at once, and with nothing
  // applied the sheet returns 0.
  ScriptDialog("KILPAILIJA", [](Hwnd sheet) { PropSheetPressButton(sheet, PSBTN_CANCEL); });
  EXPECT_EQ(PropertySheet(header), 0);
}

// Ctrl+Tab and Ctrl+PgDn turn forward, Ctrl+Shift+Tab and Ctrl+PgUp back, round the ends;
// the focus goes to the new page.
TEST_F(ListViewSheetTest, CtrlTabAndCtrlPageKeysTurnTheSheetsPages) {
  auto page = [](Hwnd, uint32_t m, WParam, LParam) -> LResult { return m == WM_INITDIALOG ? 1 : 0; };
  PropertySheetHeader header;
  header.caption = "Kilpailija";
  header.name = "KILPAILIJA";
  header.pages = {{&PageTemplate(), "Nimi", page, 0}, {&PageTemplate(), "Tulos", page, 0},
                  {&PageTemplate(), "Ajat", page, 0}};
  ScriptDialog("KILPAILIJA", [&](Hwnd sheet) {
    const struct {
      uint32_t key, modifiers;
      int page;
    } steps[] = {{VK_TAB, MOD_CONTROL, 1},          {VK_NEXT, MOD_CONTROL, 2},
                 {VK_TAB, MOD_CONTROL, 0},          {VK_PRIOR, MOD_CONTROL, 2},
                 {VK_TAB, MOD_CONTROL | MOD_SHIFT, 1}, {VK_TAB, 0, 1}};
    // Each step starts from the page the last one left: 0 to 1, to 2, round to 0, back round to 2,
    // back to 1. The last Tab has no Ctrl and leaves page 1 in place.
    for (const auto& step : steps) {
      UserPressKey(step.key, step.modifiers);
      EXPECT_EQ(PropSheetGetCurSel(sheet), step.page) << step.key << " " << step.modifiers;
      // A page's controls are its children, so the parent of the focus window must be the current
      // page.
      EXPECT_EQ(GetParent(GetFocus()), PropSheetGetPage(sheet, PropSheetGetCurSel(sheet)));
    }
    PropSheetPressButton(sheet, PSBTN_CANCEL);
  });
  EXPECT_EQ(PropertySheet(header), 0);
}

TEST_F(ListViewSheetTest, MenusKeepCheckAndEnableStatesAndPopupsAreScripted) {
  std::vector<Received> log;
  Hwnd w = MakeRecordingWindow(&log);
  Hmenu menu = LoadMenu(MenuTemplate{
      "TULOS", {MenuPopup("&Kisa", {MenuCommand("&Avaa", 1018), MenuSeparator(),
                             MenuCommand("&Starttaa lähtökello", 40080)})}});
  SetMenu(w, menu);
  EXPECT_EQ(CheckMenuItem(menu, 40080, MF_CHECKED), 0);
  // The flags replace the item's state along with its text, so MF_CHECKED is passed again to keep
  // the check.
  ModifyMenu(menu, 40080, MF_STRING | MF_CHECKED, 40080, "Stoppaa lähtökello");
  EXPECT_EQ(GetMenuString(menu, 40080, MF_BYCOMMAND), "Stoppaa lähtökello");
  EXPECT_TRUE(GetMenuState(menu, 40080, MF_BYCOMMAND) & MF_CHECKED);
  EnableMenuItem(menu, 1018, MF_GRAYED);
  EXPECT_FALSE(UserChooseMenuItem(w, 1018));
  EXPECT_TRUE(UserChooseMenuItem(w, 40080));
  PumpMessages();
  EXPECT_EQ(log.back().message, WM_COMMAND);
  EXPECT_EQ(LowWord(log.back().wParam), 40080u);

  ScriptPopupMenu(40080);
  EXPECT_EQ(TrackPopupMenu(GetSubMenu(menu, 0), TPM_RETURNCMD, 5, 5, w), 40080);
  // The single script was used up by the call above. The next popup has no answer and reports a
  // failure, which without this flag would fail the test.
  expectFailures = true;
  EXPECT_EQ(TrackPopupMenu(GetSubMenu(menu, 0), TPM_RETURNCMD, 5, 5, w), 0);
  EXPECT_EQ(failures.size(), 1u);
}

}  // namespace
}  // namespace tikora::platform
