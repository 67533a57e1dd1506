/*
 * Drives the club group dialog with scripted clicks, selections and answers, then checks the
 * lists, the pages and the text output that result. Each test gives Run a function of steps that
 * finishes by clicking Done, and what was written is read after Run has returned. A message box or
 * file dialog has to be scripted before the click that raises it. Club names and counts in the
 * expectations come from the event data of the shared fixture.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "core/event_data.h"
#include "disciplines/ranking_points.h"
#include "disciplines/ranking_web_pages.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "results/html_pages.h"
#include "results/list_line.h"
#include "results/list_settings.h"
#include "results/web/club_groups.h"
#include "results/web/tests/web_fixture.h"

namespace tikora {
namespace {

using namespace platform;

class ClubGroupDialogTest : public testing::WebTest {
 protected:
  // A failed click reports the control id but does not stop the steps, since EXPECT only records
  // the failure.
  void Click(Hwnd d, int id) { EXPECT_TRUE(UserClick(GetDlgItem(d, id))) << id; }
  // Gives -1 when the club is not in the list, which the tests also use to show that a club has
  // moved away.
  int Find(Hwnd d, int list, const std::string& club) {
    return ListBoxFindStringExact(GetDlgItem(d, list), -1, club);
  }
  std::vector<std::string> Items(Hwnd d, int list) {
    std::vector<std::string> items;
    for (int k = 0; k < ListBoxGetCount(GetDlgItem(d, list)); ++k) items.push_back(ListBoxGetText(GetDlgItem(d, list), k));
    return items;
  }
  void Run(std::function<void(Hwnd)> steps) {
    // The steps are registered before the dialog opens, because the checks after Run depend on the
    // dialog having run through them and closed.
    ScriptDialog("SEURA_TULOKSET", std::move(steps));
    OpenClubGroups(0);
  }
};

TEST_F(ClubGroupDialogTest, BuildsAGroupAndWritesItsPageAndExtract) {
  // This is the best count that the dialog is expected to show when it opens.
  Setting("Seurat", "Parhaat", "1");
  std::string page = dir_.File("ryhma.htm");
  std::string list = UseTextFile();
  Run([&](Hwnd d) {
    EXPECT_EQ(GetDlgItemInt(d, kClubBestCount), 1);
    EXPECT_EQ(Items(d, kClubAllList).size(), 5u);  // four clubs and the pair sprint's
    EXPECT_EQ(GetDlgItemInt(d, kClubListCount), 5);
    // Nothing chosen: the operator is told where to choose from.
    ScriptMessageBox("Valitse vasemmasta listasta lis\xe4tt\xe4v\xe4 seura", "Ohje", IDOK);
    Click(d, kClubAdd);
    EXPECT_TRUE(UserSelectItem(GetDlgItem(d, kClubAllList), Find(d, kClubAllList, "Vuokatti Ski Team")));
    EXPECT_EQ(GetDlgItemText(d, kClubSelected), "Vuokatti Ski Team");
    EXPECT_EQ(GetDlgItemInt(d, kClubMemberCount), 8);
    Click(d, kClubAdd);
    // A double click adds the club without the Add button.
    EXPECT_TRUE(UserDoubleClickItem(GetDlgItem(d, kClubAllList), Find(d, kClubAllList, "Kainuun Hiihto")));
    // The group is listed by name, not in the order of adding: Vuokatti was added first but comes
    // second.
    EXPECT_EQ(Items(d, kClubGroupList), (std::vector<std::string>{"Kainuun Hiihto", "Vuokatti Ski Team"}));
    EXPECT_EQ(Find(d, kClubAllList, "Vuokatti Ski Team"), -1);
    // Without a title nothing is produced.
    SetDlgItemText(d, kClubSelected, "");
    ScriptMessageBox("Anna raportille otsake", "Ohje", IDOK);
    Click(d, kClubHtml);
    SetDlgItemText(d, kClubGroupName, "It\xe4 & <pohjoinen>");
    CheckDlgButton(d, kClubHighlight, BST_CHECKED);
    ScriptFileDialog(page);
    Click(d, kClubHtml);
    // After an output the fields for the selected club and its member count are reused for a label
    // and the number of rows written.
    EXPECT_EQ(GetDlgItemText(d, kClubSelected), "Tulostettuja rivej\xe4");
    EXPECT_GT(GetDlgItemInt(d, kClubMemberCount), 0);
    Click(d, kClubExtract);
    EXPECT_EQ(GetDlgItemText(d, kClubSelected), "Tulostettu rivej\xe4 alueesta");
    Click(d, kClubDone);
  });
  std::string html = ReadFile(page);
  // The title typed above tests both conversions: the single byte E4 becomes the UTF-8 pair C3 A4,
  // and the ampersand and angle brackets become entities.
  EXPECT_NE(html.find("Tuloskooste It\xc3\xa4 &amp; &lt;pohjoinen&gt;<br>"), std::string::npos);
  // The highlight box ticked in the dialog remains as a bit in the list settings after the dialog
  // has closed.
  EXPECT_TRUE(ListSettings().htmlOptions & kHtmlBoldChosenClubs);
  testing::ExpectSoundPages({page}, {"Korhonen Kalle", "Lahtinen Lauri", "A&B <x>"});
  std::string printed = CloseTextFile(list);
  EXPECT_NE(printed.find("Lahtinen Lauri"), std::string::npos);
  // Without this check an extract that listed everybody would pass too.
  EXPECT_EQ(printed.find("M\xe4kinen Matti"), std::string::npos);
}

// The district's ranking page: the ranking file's best of each group and everyone of
// the group's clubs, written where the operator chose.
TEST_F(ClubGroupDialogTest, TheDistrictRankingPageTakesTheGroupsClubs) {
  Setting("Ranki", "Tiedosto", "ranki.txt");
  Setting("Ranki", "Tunnus", "2025");
  Setting("Ranki", "1", "M21");
  // All three rows are in M21. The one with 90 points leads but is from a club outside the group,
  // the one with 70 is from the chosen club, and the one with 60 is neither best nor chosen. With
  // a best count of 1 the first two are written, which gives the 2 competitors in the message box.
  std::ofstream(dir_.File("ranki.txt"), std::ios::binary)
      << "R    1010;M21;1990;Aalto Antti;Lahti;<2025/90.000>;<KISA1/95.000>;\n"
      << "R    1030;M21;1985;Corte Carl;Kainuun Hiihto;<2025/70.000>;<KISA2/88.000>;\n"
      << "R    1040;M21;2004;Dahl Dan;Lahti;<2025/60.000>;<KISA1/65.000>;\n";
  const std::string page = dir_.File("piiri.htm");
  Setting("Seurat", "Parhaat", "1");
  Run([&](Hwnd d) {
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, kClubRankingHtml)));
    EXPECT_TRUE(UserDoubleClickItem(GetDlgItem(d, kClubAllList), Find(d, kClubAllList, "Kainuun Hiihto")));
    SetDlgItemText(d, kClubGroupName, "Kainuu");
    ScriptFileDialog(page);
    ScriptMessageBox("Ranking rivej\xe4 tulostettu 2 kilpailijalta", "Tilanne", IDOK);
    Click(d, kClubRankingHtml);
    Click(d, kClubDone);
  });
  const std::string html = ReadFile(page);
  EXPECT_NE(html.find("Aalto Antti"), std::string::npos) << html;
  EXPECT_NE(html.find("Corte Carl"), std::string::npos) << html;
  EXPECT_EQ(html.find("Dahl Dan"), std::string::npos) << html;
  // The ranking data and settings are reached through global functions, so they are reset here to
  // keep them from leaking into later tests.
  RankingState().Reset();
  ResetRankingWebSettings();
}

TEST_F(ClubGroupDialogTest, ThePressTextOfTheGroupGoesToTheListOutput) {
  std::string list = UseTextFile();
  // A copy taken before the dialog runs. The press text bit may be set while the text is written,
  // but the options must equal this copy afterwards.
  const uint16_t options = ListSettings().listOptions;
  Run([&](Hwnd d) {
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, kClubPressList)));
    EXPECT_TRUE(UserDoubleClickItem(GetDlgItem(d, kClubAllList), Find(d, kClubAllList, "Kainuun Hiihto")));
    SetDlgItemText(d, kClubGroupName, "Kainuu");
    Click(d, kClubPressList);
    EXPECT_EQ(GetDlgItemText(d, kClubSelected), "Tulostettu rivej\xe4 alueesta");
    EXPECT_GT(GetDlgItemInt(d, kClubMemberCount), 0);
    Click(d, kClubDone);
  });
  EXPECT_EQ(ListSettings().listOptions, options) << "the press mark is the writer's only";
  std::string printed = CloseTextFile(list);
  // The club abbreviated, the entries run together and wrapped.
  EXPECT_NE(printed.find("4) Lahtinen"), std::string::npos) << printed;
  // "Kainuun Hiihto" is expected in the short form "KainHiiht", and the comma and space after the
  // result show that the next entry follows on the same line.
  EXPECT_NE(printed.find("KainHiiht -3.20,0, "), std::string::npos) << printed;
}

TEST_F(ClubGroupDialogTest, GroupEditingAndTheNationCode) {
  Run([&](Hwnd d) {
    Click(d, kClubAll);
    EXPECT_EQ(Items(d, kClubAllList).size(), 0u);
    EXPECT_EQ(Items(d, kClubGroupList).size(), 5u);
    // Taking one club out of the full group leaves it as the only item in the left list, so the
    // nation change below applies to the other four clubs.
    EXPECT_TRUE(UserSelectItem(GetDlgItem(d, kClubGroupList), Find(d, kClubGroupList, "Suomi")));
    Click(d, kClubRemove);
    EXPECT_EQ(Items(d, kClubAllList), (std::vector<std::string>{"Suomi"}));
    SetDlgItemText(d, kClubNation, "ETEL\xc4");
    ScriptMessageBox("ETEL\xc4 Maa/piiritunnukseksi valitun listan seurojen urheilijoille", "Vaihdetaanko", IDYES);
    Click(d, kClubSetNation);
    EXPECT_EQ(GetDlgItemText(d, kClubSelected), "Urheilijoita l\xf6ytyi");
    // The club removed above is the pair sprint's, so its 10 competitors are missing from the
    // count.
    EXPECT_EQ(GetDlgItemInt(d, kClubMemberCount), Event().CompetitorCount() - 10);  // all but the pair sprint
    Click(d, kClubClear);
    EXPECT_EQ(Items(d, kClubGroupList).size(), 0u);
    EXPECT_EQ(Items(d, kClubAllList).size(), 5u);
    Click(d, kClubDone);
  });
  // The new code must be in the competitor data itself and not just in the dialog's fields.
  EXPECT_EQ(FieldText(CompetitorAt(0).nation), "ETEL\xc4");
}

// Renaming a club and setting the group's nation rewrite every member; Enter, the
// questions' default, leaves them all as they were.
TEST_F(ClubGroupDialogTest, EnterOnTheRenameAndNationQuestionsChangesNobody) {
  // One "club/nation" text per competitor, in index order. Comparing the whole list before and
  // after catches a change to any single competitor.
  const auto clubsAndNations = [] {
    std::vector<std::string> all;
    for (int i = 0; i < Event().CompetitorCount(); ++i)
      all.push_back(FieldText(CompetitorAt(i).club) + "/" + FieldText(CompetitorAt(i).nation));
    return all;
  };
  const std::vector<std::string> before = clubsAndNations();
  Run([&](Hwnd d) {
    EXPECT_TRUE(UserSelectItem(GetDlgItem(d, kClubAllList), Find(d, kClubAllList, "Vuokatti Ski Team")));
    // The field that shows the selected club also takes its new name; the question is expected to
    // name the old club from the list and the new one from this field.
    SetDlgItemText(d, kClubSelected, "Uusi Seura");
    ScriptMessageBox("Vuokatti Ski Team -->> Uusi Seura", "Vaihdetaanko", kAnswerEnter);
    Click(d, kClubRename);
    // With every club in the group, a nation change that went through would reach all their
    // competitors.
    Click(d, kClubAll);
    SetDlgItemText(d, kClubNation, "ETEL\xc4");
    ScriptMessageBox("", "Vaihdetaanko", kAnswerEnter);
    Click(d, kClubSetNation);
    Click(d, kClubDone);
  });
  EXPECT_EQ(clubsAndNations(), before);
}

}  // namespace
}  // namespace tikora
