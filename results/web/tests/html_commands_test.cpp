/*
 * Drives the HTML start list dialog and the result page command as a user would. Each dialog gets
 * its script beforehand: the lambda runs while the dialog is open and ends by closing it, after
 * which the call under test returns and the files are checked. Classes are chosen by tick boxes
 * numbered from kClassBoxBase by class.
 */
#include "results/web/html_commands.h"

#include <gtest/gtest.h>

#include "core/event_data.h"
#include "services/class_selection.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "results/html_pages.h"
#include "results/list_settings.h"
#include "results/web/tests/web_fixture.h"

namespace tikora {
namespace {

using namespace platform;

// The controls of the list dialog that the HTML start lists use.
DialogTemplate StartListsTemplate() {
  // Holds a single class box as a model. The tests use boxes at kClassBoxBase plus the class
  // number, so the dialog has to make the others when it opens. It also replaces the title: the
  // script expects the start list title, not "Tulosteet".
  DialogTemplate t{"TULOKSET", "Tulosteet", 0, 0, 330, 240, {}};
  t.controls = {CheckBox(kIndividualBox, "Yksil\xf6sarjat", 7, 7, 60, 10, BS_AUTOCHECKBOX),
                CheckBox(kTeamsBox, "Joukkueet", 72, 7, 60, 10, BS_AUTOCHECKBOX),
                CheckBox(kClassBoxBase, "XXXXXX", 7, 24, 38, 10, BS_AUTOCHECKBOX),
                Button(kStartTickAll, "", 258, 24, 65, 14),
                Button(kStartTickComplete, "", 258, 42, 65, 14),
                Button(kStartTickUnprinted, "", 258, 60, 65, 14),
                Button(kStartClearAll, "", 258, 78, 65, 14),
                Button(kStartClearIncomplete, "", 258, 96, 65, 14),
                Button(kStartClearPrinted, "", 258, 114, 65, 14),
                Button(kStartFileButton, "", 258, 132, 65, 14),
                Button(kStartTeamsButton, "", 258, 150, 65, 14),
                Button(kStartWriteButton, "", 258, 168, 65, 14),
                CheckBox(kStartFramesBox, "", 7, 190, 80, 10, BS_AUTOCHECKBOX),
                CheckBox(kStartChampionship, "", 90, 190, 80, 10, BS_AUTOCHECKBOX),
                Label(kStartStatus, "", 7, 205, 240, 9),
                Button(IDCANCEL, "", 258, 214, 65, 14)};
  return t;
}

class HtmlCommandsTest : public testing::WebTest {
 protected:
  // Prints the control's id on failure, as the line number here is the same for every click.
  void Click(Hwnd d, int id) { EXPECT_TRUE(UserClick(GetDlgItem(d, id))) << id; }
  bool Ticked(Hwnd d, int cls) { return IsDlgButtonChecked(d, kClassBoxBase + cls) == BST_CHECKED; }
  DialogTemplate dialogTemplate = StartListsTemplate();
};

TEST_F(HtmlCommandsTest, MarkingButtonsCombine) {
  // H21 is complete and unprinted, D21 complete and printed, the relay printed but incomplete;
  // pair and team have neither mark. The two marks live in different flag bytes.
  ClassAt(competition.h21).flags[0] |= kClassComplete;
  ClassAt(competition.d21).flags[0] |= kClassComplete;
  ClassAt(competition.d21).flags[1] |= kClassResultPrinted;
  ClassAt(competition.relay).flags[1] |= kClassResultPrinted;
  ScriptDialog("TULOKSET", [&](Hwnd d) {
    EXPECT_EQ(GetWindowText(d), "HTML-l\xe4ht\xf6listat");
    EXPECT_EQ(GetDlgItemText(d, kStartStatus), "Valitse tiedoston polku ja nimi");
    // Ticks H21, pair and team, the unprinted ones. Clearing the incomplete ones then drops pair
    // and team, which leaves H21.
    Click(d, kStartTickUnprinted);
    Click(d, kStartClearIncomplete);
    EXPECT_TRUE(Ticked(d, competition.h21));
    for (int cls : {competition.d21, competition.relay, competition.pair, competition.team})
      EXPECT_FALSE(Ticked(d, cls)) << cls;
    // From all ticked, the printed D21 and relay are dropped. Pair stays although it is
    // incomplete, since only printing counts here.
    Click(d, kStartTickAll);
    Click(d, kStartClearPrinted);
    EXPECT_TRUE(Ticked(d, competition.pair));
    EXPECT_FALSE(Ticked(d, competition.d21));
    // Pair is still ticked from the round above; without this its tick could be taken for the work
    // of the next button.
    Click(d, kStartClearAll);
    Click(d, kStartTickComplete);
    EXPECT_TRUE(Ticked(d, competition.d21));
    EXPECT_FALSE(Ticked(d, competition.pair));
    Click(d, IDCANCEL);
  });
  OpenHtmlStartLists(0, &dialogTemplate);
}

TEST_F(HtmlCommandsTest, TickedStartListsAndTeamsGoToTheirFiles) {
  std::string starts = dir_.File("lahto.htm"), teams = dir_.File("joukkueet.htm");
  ScriptDialog("TULOKSET", [&](Hwnd d) {
    // CheckDlgButton sets a box without a click, so the write button has to read the boxes when it
    // is pressed.
    CheckDlgButton(d, kClassBoxBase + competition.h21, BST_CHECKED);
    CheckDlgButton(d, kClassBoxBase + competition.d21, BST_CHECKED);
    ScriptFileDialog(starts);
    Click(d, kStartWriteButton);  // without a file it asks one first
    // 11 runners of H21 and 3 of D21. The status text ends in a space after the path.
    EXPECT_EQ(GetDlgItemText(d, kStartStatus), "14 kpl tulostettu, " + starts + " ");
    CheckDlgButton(d, kClassBoxBase + competition.h21, BST_UNCHECKED);
    CheckDlgButton(d, kClassBoxBase + competition.d21, BST_UNCHECKED);
    CheckDlgButton(d, kClassBoxBase + competition.relay, BST_CHECKED);
    // Another file is chosen before the teams are written, so that the start lists in the first
    // one stay.
    ScriptFileDialog(teams);
    Click(d, kStartFileButton);
    EXPECT_EQ(GetDlgItemText(d, kStartStatus), teams);
    Click(d, kStartTeamsButton);
    // A file chosen and left unwritten is not left behind.
    ScriptFileDialog(dir_.File("turha.htm"));
    Click(d, kStartFileButton);
    Click(d, IDCANCEL);
  });
  OpenHtmlStartLists(0, &dialogTemplate);
  // Checked after the dialog has closed. Aho Antti is a relay leg, so he can come only from the
  // teams page, as the start lists were written for H21 and D21.
  testing::ExpectSoundPages({starts, teams}, {"A&B <x>", "Naiset <21>", "Aho Antti", "L \xc3\x84 H T \xc3\x96 L I S T A"});
  EXPECT_FALSE(FileExists(dir_.File("turha.htm")));
}

TEST_F(HtmlCommandsTest, ResultPageOfTheClassesChosenByBoxes) {
  std::string path = dir_.File("tulokset.htm");
  ScriptDialog("VALINTA_BOXIT", [&](Hwnd d) {
    CheckDlgButton(d, kClassBoxBase + competition.d21, BST_CHECKED);
    Click(d, IDOK);
  });
  // The command asks for the classes first and the file after, all within one call, so both
  // answers must be ready before it starts.
  ScriptFileDialog(path);
  EXPECT_EQ(CmdWriteHtmlResults(0, kCmdHtmlResultsTicked), 3);
  std::string page = ReadFile(path);
  EXPECT_NE(page.find("Naiset &lt;21&gt;"), std::string::npos);
  EXPECT_EQ(page.find("Miehet 21"), std::string::npos);
  testing::ExpectSoundPages({path}, {"Naiset <21>"});
  // Cancelled selection: no file is asked.
  ScriptDialog("VALINTA_BOXIT", [&](Hwnd d) { Click(d, IDCANCEL); });
  EXPECT_EQ(CmdWriteHtmlResults(0, kCmdHtmlResultsTicked), 0);
}

}  // namespace
}  // namespace tikora
