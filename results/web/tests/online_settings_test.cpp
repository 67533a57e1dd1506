/*
 * Checks the dialog that edits the settings of online result pages. Set-up writes page 1 to the
 * settings file; the dialog shows it, the script changes classes, interval and state, and
 * accepting carries the changes to both the file and the running OnlinePages(). That object is
 * shared, so it is reset before and after each test.
 */
#include "results/web/online_settings.h"

#include <gtest/gtest.h>

#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "results/online_pages.h"
#include "results/web/row_layout_dialog.h"
#include "results/web/table_pages.h"
#include "results/web/tests/web_fixture.h"

namespace tikora {
namespace {

using namespace platform;

class OnlineSettingsTest : public testing::WebTest {
 protected:
  void SetUp() override {
    WebTest::SetUp();
    OnlinePages().Reset();
    Setting("ONLINE_1", "FILE", "tulos.htm");
    // XX is not a class of the competition. The dialog leaves it out of its list, and accepting
    // then drops it from the file as well.
    Setting("ONLINE_1", "CLASSES", "D21;XX;H21");
    Setting("ONLINE_1", "HEAD", "h.tx");  // too short to be a file: shown empty
    Setting("ONLINE_1", "INTERVAL", "30");
    Setting("ONLINE_1", "ACTIVE", "yes");
  }
  void TearDown() override {
    OnlinePages().Reset();
    WebTest::TearDown();
  }
  void Click(Hwnd d, int id) { EXPECT_TRUE(UserClick(GetDlgItem(d, id))) << id; }
  std::string Get(const char* section, const char* key) { return ProfileGetString(section, key, "", Ini()); }
  std::vector<std::string> Followed(Hwnd d) {
    std::vector<std::string> items;
    Hwnd list = GetDlgItem(d, kOnlineFollowed);
    // Three characters are enough to tell the classes apart; a shorter name brings a blank along,
    // as in "V3 ".
    for (int k = 0; k < ListBoxGetCount(list); ++k) items.push_back(ListBoxGetText(list, k).substr(0, 3));
    return items;
  }
};

TEST_F(OnlineSettingsTest, PagesAreEditedOneAtATimeAndAcceptedAtOnce) {
  ScriptDialog("ON_LINE", [&](Hwnd d) {
    EXPECT_EQ(IsDlgButtonChecked(d, kOnlinePage1), BST_CHECKED);
    EXPECT_EQ(GetDlgItemText(d, kOnlineFile), "tulos.htm");
    EXPECT_EQ(GetDlgItemText(d, kOnlineHead), "");
    EXPECT_EQ(GetDlgItemInt(d, kOnlineInterval), 30);
    EXPECT_EQ(IsDlgButtonChecked(d, kOnlineActive), BST_CHECKED);
    EXPECT_EQ(Followed(d), (std::vector<std::string>{"D21", "H21"}));
    // Nothing has been edited yet, so there is nothing to accept.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, kOnlineAccept)));
    // The relay class goes before H21; H21 then moves up to the top.
    Hwnd classes = GetDlgItem(d, kOnlineClasses);
    ASSERT_TRUE(UserSelectItem(classes, ComboFindString(classes, -1, "V3")));
    // The selected row marks where the new class goes: with H21 selected at 1 the list becomes
    // D21, V3, H21. H21 is then at 2, and two steps up bring it to 0. The selection has to follow
    // the moved class, or the second step would move another one.
    ASSERT_TRUE(UserSelectItem(GetDlgItem(d, kOnlineFollowed), 1));
    Click(d, kOnlineTake);
    ASSERT_TRUE(UserSelectItem(GetDlgItem(d, kOnlineFollowed), 2));
    EXPECT_TRUE(UserSpin(GetDlgItem(d, kOnlineSpin), -1));
    EXPECT_TRUE(UserSpin(GetDlgItem(d, kOnlineSpin), -1));
    EXPECT_EQ(Followed(d), (std::vector<std::string>{"H21", "D21", "V3 "}));
    SetDlgItemText(d, kOnlineInterval, "5");
    Click(d, kOnlineInactive);
    // Another page: the change is asked for first and accepted.
    ScriptMessageBox("Hyv\xe4ksytk\xf6 tehdyt muutokset", "Varmistus", IDYES);
    Click(d, kOnlinePage2);
    // Page 2 has no settings and shows a default path. It is only a suggestion and is not saved:
    // FILE of ONLINE_2 is still empty at the end.
    EXPECT_EQ(GetDlgItemText(d, kOnlineFile), WebFolder() + "*.htm");
    EXPECT_EQ(ListBoxGetCount(GetDlgItem(d, kOnlineFollowed)), 0);
    Click(d, kOnlineDone);
  });
  // A countdown under way must survive the accepting: the interval goes from 30 to 5, but 17
  // stays.
  OnlinePages().pages[0].countdown = 17;
  OpenOnlineSettingsDialog(0);
  EXPECT_EQ(Get("ONLINE_1", "CLASSES"), "H21;D21;V3");
  EXPECT_EQ(Get("ONLINE_1", "INTERVAL"), "5");
  EXPECT_EQ(Get("ONLINE_1", "ACTIVE"), "NO");
  EXPECT_EQ(Get("ONLINE_1", "ALWAYS"), "0");
  EXPECT_EQ(Get("ONLINE_1", "HEAD"), "");
  EXPECT_EQ(OnlinePages().pages[0].interval, 5);
  EXPECT_EQ(OnlinePages().pages[0].active, 0u);
  EXPECT_EQ(OnlinePages().pages[0].countdown, 17);
  EXPECT_EQ(Get("ONLINE_2", "FILE"), "");
}

TEST_F(OnlineSettingsTest, LayoutButtonEditsTheOnlineRow) {
  // The layout button opens the second dialog while the first is still open, so both scripts must
  // be in place before the first one starts.
  ScriptDialog("ON_LINE", [&](Hwnd d) { Click(d, kOnlineLayout); Click(d, kOnlineDone); });
  ScriptDialog("HTMLRIVIN_PARAMETRIT", [&](Hwnd d) {
    EXPECT_EQ(GetWindowText(d), HtmlRowLayoutTitle(40127));
    EXPECT_EQ(std::string(HtmlRowLayoutSection(40127)), "Online_HTML");
    Click(d, IDCANCEL);
  });
  ScriptMessageBox("Ei kilpailijoita", "", IDOK);
  // Emptying the event is what calls for the message scripted above.
  Event().Reset(64, 11);
  OpenOnlineSettingsDialog(0);
}

}  // namespace
}  // namespace tikora
