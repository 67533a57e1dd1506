/*
 * Runs the ON_LINE dialog by script and checks what it leaves in the ONLINE_n sections of the
 * settings, in the live page objects and in the pages written from them. Edits reach the settings
 * only when they are accepted, either by the button or by answering yes when a changed page is
 * left. The scripts and message box answers are laid down before DialogBox is called, since they
 * are used up while it runs. Later tests cover the row editor opened from the dialog, the limit on
 * classes, the browse buttons and the status text.
 */
#include "results/settings/online_settings_dialog.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "core/work_folder.h"
#include "mainwindow/startup.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/window/bars.h"
#include "platform/window/message_box.h"
#include "results/online_pages.h"
#include "results/settings/row_layout_dialog.h"
#include "results/settings/tests/settings_dialog_fixture.h"

namespace tikora {
namespace {

using namespace platform;

// Gives each test empty online pages, a main window with a five-part status bar and a three-field
// row in Online_HTML.
class OnlineSettingsDialogTest : public testing::SettingsDialogTest {
 protected:
  void SetUp() override {
    SettingsDialogTest::SetUp();
    OnlinePages().Reset();
    AppState().Reset();
    WindowDescription windowDescription;
    windowDescription.text = "main";
    main = CreateWindowFrom(windowDescription);
    AppState().mainWindow = main;
    AppState().statusBar = CreateStatusBar(main, 501, "");
    StatusBarSetParts(AppState().statusBar, {100, 200, 300, 400, -1});
    for (int k = 1; k <= 3; ++k)
      Setting("Online_HTML", ("Field_" + std::to_string(k)).c_str(), k == 1 ? "n" : k == 2 ? "c" : "i");
  }
  void TearDown() override {
    // The wait stands before the resets, so that what it waits for does not end among pages and
    // windows already cleared.
    WaitOnlineCommands();
    OnlinePages().Reset();
    AppState().Reset();
    SettingsDialogTest::TearDown();
  }
  std::string Status() { return StatusBarGetText(AppState().statusBar, 4); }

  // Finds the class by the number kept as the item's data, not by the text shown. If no item has
  // the number, the selection stays as it was.
  static void SelectClass(Hwnd d, int cls) {
    Hwnd combo = GetDlgItem(d, kOnlineClasses);
    for (int k = 0; k < ComboGetCount(combo); ++k) {
      if (ComboGetItemData(combo, k) != cls) continue;
      EXPECT_TRUE(UserSelectItem(combo, k));
    }
  }
  // The followed classes' codes, as the list shows them.
  static std::vector<std::string> Followed(Hwnd d) {
    std::vector<std::string> codes;
    // Keeps what stands before the first space; a text without a space is kept whole.
    for (const std::string& text : ListTexts(d, kOnlineFollowed)) codes.push_back(text.substr(0, text.find(' ')));
    return codes;
  }

  Hwnd main = 0;
};

// Page 1 is filled in from nothing and accepted with the button, while page 2 is read from the
// settings and accepted through the question on leaving it. The one scripted yes belongs to page
// 2, as page 1 has no open changes when it is left.
TEST_F(OnlineSettingsDialogTest, EditedPagesAreWrittenAndTakeEffect) {
  Setting("Tulostus", "WWWKansio", dir_.File("www"));
  Setting("ONLINE_2", "FILE", dir_.File("toinen.htm"));
  // XX is no class of the event: the dialog shows D21 and H21 only, and accepting the page writes
  // the list back without it.
  Setting("ONLINE_2", "CLASSES", "D21;XX;H21");
  Setting("ONLINE_2", "HEAD", "a.tx");  // too short to be a file: shown empty
  Setting("ONLINE_2", "INTERVAL", "30");
  Setting("ONLINE_2", "ACTIVE", "yes");
  OnlinePages().pages[0].reportedSettings = "shown before";
  const std::string page = dir_.File("online.htm");
  ScriptMessageBox("Hyv\xe4ksytk\xf6 tehdyt muutokset", "Varmistus", IDYES);
  ScriptDialog("ON_LINE", [&](Hwnd d) {
    EXPECT_EQ(IsDlgButtonChecked(d, kOnlinePage1), BST_CHECKED);
    // With no FILE set, the field offers a pattern in the WWW folder. That is not an edit, so
    // there is nothing to accept yet.
    EXPECT_EQ(GetDlgItemText(d, kOnlineFile), dir_.File("www") + "\\*.htm");
    EXPECT_EQ(IsDlgButtonChecked(d, kOnlineInactive), BST_CHECKED);
    EXPECT_FALSE(Enabled(d, kOnlineAccept));
    Type(d, kOnlineFile, page);
    EXPECT_TRUE(Enabled(d, kOnlineAccept));
    Type(d, kOnlineInterval, "15");
    Click(d, kOnlineAlways);
    Click(d, kOnlineActive);
    // Taken one after another they keep their order; the source moves one down.
    SelectClass(d, competition.h21);
    Click(d, kOnlineTake);
    Click(d, kOnlineTake);
    Click(d, kOnlineTake);
    EXPECT_EQ(Followed(d), (std::vector<std::string>{"H21", "D21", "V3"}));
    // Taken with an entry selected: before it.
    EXPECT_TRUE(UserSelectItem(GetDlgItem(d, kOnlineFollowed), 0));
    // The first entry, H21, is selected in the followed list, so PARI goes in front of it and H21
    // stays selected.
    SelectClass(d, competition.pair);
    Click(d, kOnlineTake);
    EXPECT_EQ(Followed(d), (std::vector<std::string>{"PARI", "H21", "D21", "V3"}));
    Click(d, kOnlineRemove);  // H21 was selected; D21 takes its place
    EXPECT_EQ(Followed(d), (std::vector<std::string>{"PARI", "D21", "V3"}));
    // D21 is selected at index 1. The first step takes it to 0, and the second, already at the
    // top, changes nothing.
    EXPECT_TRUE(UserSpin(GetDlgItem(d, kOnlineMoveSpin), -1));
    EXPECT_TRUE(UserSpin(GetDlgItem(d, kOnlineMoveSpin), -1));
    EXPECT_EQ(Followed(d), (std::vector<std::string>{"D21", "PARI", "V3"}));
    Click(d, kOnlineAccept);
    EXPECT_FALSE(Enabled(d, kOnlineAccept));
    // Page 2 as it was written; a change there is offered for accepting on leaving it.
    Click(d, kOnlinePage2);
    EXPECT_EQ(GetDlgItemText(d, kOnlineFile), dir_.File("toinen.htm"));
    EXPECT_EQ(GetDlgItemText(d, kOnlineHead), "");
    EXPECT_EQ(GetDlgItemText(d, kOnlineInterval), "30");
    EXPECT_EQ(IsDlgButtonChecked(d, kOnlineActive), BST_CHECKED);
    EXPECT_EQ(Followed(d), (std::vector<std::string>{"D21", "H21"}));
    // Left unaccepted on purpose: choosing page 3 then brings up the question, and the yes writes
    // NO to ONLINE_2.
    Click(d, kOnlineInactive);
    Click(d, kOnlinePage3);
    EXPECT_EQ(GetDlgItemText(d, kOnlineCommand), "");
    Click(d, kOnlineDone);
  });
  // A value different from the new interval of 15, so that a countdown restarted by accepting
  // would show.
  OnlinePages().pages[0].countdown = 17;
  DialogBox(0, *OnlineSettingsTemplate(), OnlineSettingsDlgProc, 0);

  EXPECT_EQ(Value("ONLINE_1", "FILE"), page);
  EXPECT_EQ(Value("ONLINE_1", "CLASSES"), "D21;PARI;V3");
  EXPECT_EQ(Value("ONLINE_1", "ALWAYS"), "1");
  EXPECT_EQ(Value("ONLINE_1", "ACTIVE"), "YES");
  EXPECT_EQ(Value("ONLINE_2", "ACTIVE"), "NO");
  EXPECT_EQ(Value("ONLINE_2", "CLASSES"), "D21;H21") << "the unknown code is gone";
  // In force at once, and a failure may be shown again.
  EXPECT_EQ(OnlinePages().pages[0].interval, 15);
  EXPECT_EQ(OnlinePages().pages[0].active, 1u);
  EXPECT_EQ(OnlinePages().pages[0].reportedSettings, "");
  EXPECT_EQ(OnlinePages().pages[0].countdown, 17) << "the countdown runs on";
  EXPECT_EQ(OnlinePages().pages[1].active, 0u);

  // What start-up reads, and the page it writes.
  OnlinePages().Reset();
  // Loading starts the countdown of an active page from its interval, 15 here. Page 2 is inactive
  // and gets 0 although its interval is 30.
  LoadOnlineSettings();
  EXPECT_EQ(OnlinePages().pages[0].countdown, 15);
  EXPECT_EQ(OnlinePages().pages[1].countdown, 0);
  EXPECT_GT(WriteOnlinePages(0), 0);
  std::string html = ReadFile(page);
  // The links follow the order chosen in the dialog, not the order in which the classes were
  // taken.
  EXPECT_LT(html.find("<A HREF=\"#D21\">"), html.find("<A HREF=\"#PARI\">"));
}

// The no case has to run first: the yes case leaves 42 in the settings, and the no case expects to
// find nothing there.
TEST_F(OnlineSettingsDialogTest, LeavingAsksAboutUnacceptedChanges) {
  struct Case {
    int answer;
    const char* written;
  } cases[] = {{IDNO, ""}, {IDYES, "42"}};
  for (const Case& c : cases) {
    ScriptMessageBox("Hyv\xe4ksytk\xf6 tehdyt muutokset", "Varmistus", c.answer);
    ScriptDialog("ON_LINE", [&](Hwnd d) {
      Type(d, kOnlineInterval, "42");
      // Closes the window itself instead of using the done button, which must ask the same
      // question.
      SendDialogMessage(d, WM_CLOSE, 0, 0);
    });
    DialogBox(0, *OnlineSettingsTemplate(), OnlineSettingsDlgProc, 0);
    EXPECT_EQ(Value("ONLINE_1", "INTERVAL"), c.written) << c.answer;
  }
}

// The pages' row layout is edited from here; the settings of the page stay as they were.
TEST_F(OnlineSettingsDialogTest, LayoutButtonEditsTheOnlineRow) {
  // Clicking the layout button opens the second dialog inside this script, so the script for
  // HTMLRIVIN_PARAMETRIT has to be in place before the outer dialog starts. The row editor saves
  // to its own section, which is why accept stays disabled here.
  ScriptDialog("ON_LINE", [&](Hwnd d) {
    Click(d, kOnlineLayout);
    EXPECT_FALSE(Enabled(d, kOnlineAccept));
    Click(d, kOnlineDone);
  });
  ScriptDialog("HTMLRIVIN_PARAMETRIT", [&](Hwnd d) {
    EXPECT_EQ(GetWindowText(d), "Tulosrivin sarakem\xe4\xe4ritykset");
    EXPECT_EQ(ListTexts(d, kRowFieldsChosen).size(), 3u) << "the rows of Online_HTML";
    Type(d, kRowColumnEdit, "30");
    Click(d, kRowSetWidth);
    Click(d, kRowSave);
    // Cancelling after the save does not take the saved width back.
    Click(d, IDCANCEL);
  });
  DialogBox(0, *OnlineSettingsTemplate(), OnlineSettingsDlgProc, 0);
  // Only the first six characters are compared. The space after 30 is part of them, so a longer
  // number such as 300 would not pass.
  EXPECT_EQ(Value("Online_HTML", "Field_2").substr(0, 6), "99;30 ");
}

// A page uses no more than 40 codes: a 41st is refused, not written and lost.
TEST_F(OnlineSettingsDialogTest, FortyClassesAtMost) {
  Event().Reset(64, 50);
  std::string codes;
  // Builds K1;K2; and so on up to K40, with a separator before each code but the first.
  for (int k = 1; k <= 40; ++k) codes += (k > 1 ? ";" : "") + std::string("K") + std::to_string(k);
  // The classes must exist before the dialog opens, as codes without a class are dropped from the
  // list and it would not be full.
  for (int k = 1; k <= 40; ++k) AddClass(("K" + std::to_string(k)).c_str());
  const int another = AddClass("L1");
  Setting("ONLINE_1", "CLASSES", codes);
  ScriptMessageBox("Seurattavia sarjoja voi olla enint\xe4\xe4n 40", "ONLINE", IDOK);
  ScriptDialog("ON_LINE", [&](Hwnd d) {
    EXPECT_EQ(ListTexts(d, kOnlineFollowed).size(), 40u);
    SelectClass(d, another);
    Click(d, kOnlineTake);
    // The refused class leaves the list and the accept button untouched, so the dialog closes
    // without asking about changes.
    EXPECT_EQ(ListTexts(d, kOnlineFollowed).size(), 40u);
    EXPECT_FALSE(Enabled(d, kOnlineAccept));
    Click(d, kOnlineDone);
  });
  DialogBox(0, *OnlineSettingsTemplate(), OnlineSettingsDlgProc, 0);
}

// The four answers are used in the order in which the buttons are clicked: page file, command,
// head, body. The empty last one stands for a cancelled choice, so the body text typed beforehand
// must survive.
TEST_F(OnlineSettingsDialogTest, BrowsingFillsTheFields) {
  ScriptFileDialog(dir_.File("sivu.htm"), [](const FileDialogRequest& r) {
    // The page file is one the program writes, so it is asked for with a save dialog and need not
    // exist yet.
    EXPECT_TRUE(r.save);
    EXPECT_EQ(r.title, "Seurantatiedosto");
    EXPECT_EQ(r.filters[0].first, "HTML-tiedostot");
  });
  ScriptFileDialog("/usr/local/bin/julkaise.bat", [](const FileDialogRequest& r) { EXPECT_EQ(r.title, "Komentotiedosto"); });
  ScriptFileDialog("/srv/www/head.txt", [](const FileDialogRequest& r) { EXPECT_EQ(r.title, "Teksti"); });
  ScriptFileDialog("");
  ScriptDialog("ON_LINE", [&](Hwnd d) {
    Type(d, kOnlineBody, "/srv/www/body.txt");
    for (int button : {kOnlineFileBrowse, kOnlineCommandBrowse, kOnlineHeadBrowse, kOnlineBodyBrowse}) Click(d, button);
    EXPECT_EQ(GetDlgItemText(d, kOnlineFile), dir_.File("sivu.htm"));
    EXPECT_EQ(GetDlgItemText(d, kOnlineCommand), "/usr/local/bin/julkaise.bat");
    EXPECT_EQ(GetDlgItemText(d, kOnlineHead), "/srv/www/head.txt");
    EXPECT_EQ(GetDlgItemText(d, kOnlineBody), "/srv/www/body.txt") << "a cancelled choice changes nothing";
    Click(d, kOnlineAccept);
    Click(d, kOnlineDone);
  });
  DialogBox(0, *OnlineSettingsTemplate(), OnlineSettingsDlgProc, 0);
  EXPECT_EQ(Value("ONLINE_1", "COMMAND"), "/usr/local/bin/julkaise.bat");
}

// "tehty" only once the page is in place.
TEST_F(OnlineSettingsDialogTest, StatusSaysDoneOnlyAfterAPageWasWritten) {
  // No settings are loaded in this test, so the writing itself has to pick up the section, and the
  // second call finds the corrected FILE the same way.
  Setting("ONLINE_1", "CLASSES", "H21");
  const std::string bad = dir_.File("no/such/online.htm");
  Setting("ONLINE_1", "FILE", bad);
  ScriptMessageBox("Tiedostoa " + bad + " ei voi kirjoittaa", "CreateFile", IDOK);
  // The result is 0 when no page was made, and the status part stays empty rather than naming a
  // time.
  EXPECT_EQ(WriteOnlinePages(0), 0);
  EXPECT_EQ(Status(), "");

  Setting("ONLINE_1", "FILE", dir_.File("online.htm"));
  EXPECT_GT(WriteOnlinePages(0), 0);
  const LocalTime now = NowLocal();
  char expected[40];
  // Each part of the time has two digits, as in "Seuranta 1 tehty 09:05:07", which fits the buffer
  // with room to spare.
  snprintf(expected, sizeof expected, "Seuranta 1 tehty %02d:%02d:%02d", now.hour, now.minute, now.second);
  EXPECT_EQ(Status(), expected);
}

}  // namespace
}  // namespace tikora
