#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/tests/window_test_support.h"

namespace tikora::platform {
namespace {

const DialogTemplate& AskDialog() {
  static const DialogTemplate t{
      "KYSELY", "Kysely", 0, 0, 200, 100,
      {Label(-1, "Numero", 5, 5, 40, 10), EditBox(101, 50, 5, 60, 12),
       CheckBox(102, "Mukana", 5, 22, 60, 10),
       RadioButton(103, "Mies", 5, 36, 40, 10, WS_GROUP | WS_TABSTOP),
       RadioButton(104, "Nainen", 50, 36, 40, 10), DefaultButton(IDOK, "&Valmis", 5, 80, 50, 14),
       Button(IDCANCEL, "Peruuta", 60, 80, 50, 14)}};
  return t;
}

class DialogTest : public WindowTest {};

TEST_F(DialogTest, ScriptedModalDialogReturnsItsResultWhilePostsKeepBeingHandled) {
  std::vector<Received> log;
  Hwnd main = MakeRecordingWindow(&log);
  constexpr uint32_t kMsgAddTime = WM_APP + 0x7D;
  int timesWhileOpen = 0;
  auto proc = [&](Hwnd dlg, uint32_t m, WParam w, LParam) -> LResult {
    if (m == WM_INITDIALOG) {
      EditSetLimit(GetDlgItem(dlg, 101), 4);
      return 1;
    }
    if (m == WM_COMMAND && LowWord(w) == IDOK) {
      bool ok = false;
      int bib = GetDlgItemInt(dlg, 101, &ok);
      EndDialog(dlg, ok ? bib : -2);
      return 1;
    }
    if (m == WM_COMMAND && LowWord(w) == IDCANCEL) {
      EndDialog(dlg, 0);
      return 1;
    }
    return 0;
  };
  SetWindowProc(main, [&](Hwnd, uint32_t m, WParam, LParam) -> LResult {
    if (m == kMsgAddTime) ++timesWhileOpen;
    return 0;
  });
  ScriptDialog("KYSELY", [&](Hwnd) {
    EXPECT_FALSE(IsWindowEnabled(main));  // the owner waits
    // A device thread's time arrives while the dialog is open.
    PostMessage(main, kMsgAddTime, 0, 123);
  });
  ScriptDialog("KYSELY", [&](Hwnd dlg) {
    EXPECT_EQ(timesWhileOpen, 1);
    EXPECT_TRUE(UserType(GetDlgItem(dlg, 101), "123456"));  // the limit keeps four
    UserPressKey(VK_RETURN);
  });
  EXPECT_EQ(DialogBox(main, AskDialog(), proc), 1234);
  EXPECT_TRUE(IsWindowEnabled(main));

  ScriptDialog("KYSELY", [](Hwnd) { UserPressKey(VK_ESCAPE); });
  EXPECT_EQ(DialogBox(main, AskDialog(), proc), 0);
}

TEST_F(DialogTest, AModalDialogNobodyAnswersFailsAndEnds) {
  expectFailures = true;
  Hwnd owner = CreateWindowFrom(WindowDescription{});
  EXPECT_EQ(DialogBox(owner, AskDialog(), [](Hwnd, uint32_t, WParam, LParam) -> LResult { return 0; }), -1);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("KYSELY"), std::string::npos);
}

TEST_F(DialogTest, AnUnexpectedMessageBoxFailsItsTest) {
  expectFailures = true;
  EXPECT_EQ(MessageBox(0, "Ruudun ajat saavat hävitä ?", "Varmistus", MB_YESNO), IDNO);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("unexpected message box"), std::string::npos);

  // A box other than the scripted one fails as well.
  ScriptMessageBox("Muutokset jätetään tallentamatta ?", "Varmistus", IDYES);
  EXPECT_EQ(MessageBox(0, "Yhteys laitteisiin saa katketa ?", "Varmistus", MB_YESNO), IDNO);
  EXPECT_EQ(failures.size(), 2u);

  ScriptMessageBox("Yhteys laitteisiin saa katketa ?", "Varmistus", IDYES);
  EXPECT_EQ(MessageBox(0, "Yhteys laitteisiin saa katketa ?", "Varmistus", MB_YESNO), IDYES);
  EXPECT_EQ(failures.size(), 2u);
  EXPECT_EQ(ShownMessageBoxes().size(), 3u);
}

// Enter presses the default button: the first unless the type names the second or third.
TEST_F(DialogTest, EnterAnswersAMessageBoxWithItsDefaultButton) {
  const struct {
    uint32_t type;
    int answer;
  } cases[] = {
      {MB_YESNO, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_OK | MB_DEFBUTTON2, IDOK},  // no second button: the only one
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(MessageBoxDefaultButton(c.type), c.answer);
    ScriptMessageBox("Muutokset jätetään tallentamatta ?", "", kAnswerEnter);
    EXPECT_EQ(MessageBox(0, "Muutokset jätetään tallentamatta ?", "Varmistus", c.type), c.answer);
  }
}

TEST_F(DialogTest, ControlsNotifyTheirDialogAsTheSystemDoes) {
  std::vector<std::pair<int, uint32_t>> commands;
  auto proc = [&](Hwnd, uint32_t m, WParam w, LParam) -> LResult {
    if (m == WM_COMMAND) commands.emplace_back(LowWord(w), HighWord(w));
    return m == WM_INITDIALOG;
  };
  Hwnd dlg = CreateDialog(0, AskDialog(), proc);
  ASSERT_NE(dlg, 0u);
  EXPECT_FALSE(UserClick(GetDlgItem(dlg, 102)));  // a hidden dialog takes no input
  ShowWindow(dlg, true);
  SetDlgItemText(dlg, 101, "12");  // filling a field notifies a change too
  EXPECT_EQ(commands.back(), std::make_pair(101, EN_CHANGE));
  EXPECT_TRUE(UserClick(GetDlgItem(dlg, 102)));
  EXPECT_EQ(IsDlgButtonChecked(dlg, 102), BST_CHECKED);
  EXPECT_EQ(commands.back(), std::make_pair(102, BN_CLICKED));
  UserClick(GetDlgItem(dlg, 103));
  UserClick(GetDlgItem(dlg, 104));
  EXPECT_EQ(IsDlgButtonChecked(dlg, 103), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 104), BST_CHECKED);
  // Leaving the edit tells the dialog, which is where fields are checked.
  UserFocus(GetDlgItem(dlg, 101));
  commands.clear();
  UserFocus(GetDlgItem(dlg, IDOK));
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(commands.front(), std::make_pair(101, EN_KILLFOCUS));
  EnableDlgItem(dlg, 102, false);
  EXPECT_FALSE(UserClick(GetDlgItem(dlg, 102)));
}

TEST_F(DialogTest, ItemIntegersReadAsTheSystemReadsThem) {
  struct Case {
    const char* text;
    bool isSigned;
    int value;
    bool ok;
  } cases[] = {
      {"42", true, 42, true},   {"  -7 ", true, -7, true}, {"-7", false, 0, false},
      {"12a", true, 0, false},  {"", true, 0, false},      {"2147483648", true, 0, false},
      {"4294967295", false, -1, true},
  };
  Hwnd dlg = CreateDialog(0, AskDialog(), [](Hwnd, uint32_t, WParam, LParam) -> LResult { return 0; });
  for (const Case& c : cases) {
    SetDlgItemText(dlg, 101, c.text);
    bool ok = !c.ok;
    EXPECT_EQ(GetDlgItemInt(dlg, 101, &ok, c.isSigned), c.value) << c.text;
    EXPECT_EQ(ok, c.ok) << c.text;
  }
}

TEST_F(DialogTest, NoTwoControlsOfATemplateOverlap) {
  for (const DialogTemplate* t : AllDialogTemplates()) {
    for (const ControlOverlap& o : FindOverlappingControls(*t)) {
      ADD_FAILURE() << t->name << ": controls " << o.firstId << " and " << o.secondId << " overlap";
    }
  }
  EXPECT_TRUE(FindOverlappingControls(AskDialog()).empty());
  // The check finds what it should: a button over an edit, not a frame round them.
  DialogTemplate bad{"BAD", "", 0, 0, 100, 100,
                     {GroupBox(-1, "", 0, 0, 100, 100), EditBox(1, 5, 5, 40, 12),
                      Button(2, "x", 40, 10, 20, 14), Hidden(Button(3, "y", 5, 5, 20, 14))}};
  auto overlaps = FindOverlappingControls(bad);
  ASSERT_EQ(overlaps.size(), 1u);
  EXPECT_EQ(overlaps[0].firstId, 1);
  EXPECT_EQ(overlaps[0].secondId, 2);
}

}  // namespace
}  // namespace tikora::platform
