/*
 * Checks the renaming of a club across the competitor records, and the saving and loading of a
 * club group as a text file. The rename is followed through FindChanges, which must mark exactly
 * the altered competitors. The group file tests use a bare dialog with a list box and a name
 * field, and script the file dialog's answer before each save or load. Both calls return the
 * number of clubs handled, or 0 when nothing was done.
 */
#include "registration/club_lists.h"

#include <gtest/gtest.h>

#include <string>

#include "core/event_data.h"
#include "core/found_changes.h"
#include "core/work_folder.h"
#include "services/settings.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/tests/temp_dir.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/tests/window_test_support.h"
#include "results/club_names.h"
#include "results/tests/list_competition.h"
#include "results/web/club_group_files.h"

namespace tikora {
namespace {

using namespace platform;

// The old name is matched as a beginning, without regard to case, so "kalevan kisa-88" is renamed
// too. The competitor in class 0 has the very same club and must still be left alone.
TEST(RenameClub, RenamesEveryCompetitorWithAClassWhoseClubBeginsWithTheOldTextInAnyCase) {
  Event().Reset(20, 4);
  testing::ListCompetition competition;
  const int h21 = competition.Class("H21", "Miehet", 10, 'V');
  const int classless = competition.Add(0, 0, "Vailla Sarjaa", "Kalevan Kisa", 0, 0);
  --Event().Header().athletes;  // the fixture counts class 0, the header, as a class too
  const int upper = competition.Add(h21, 1, "Aalto Arto", "KALEVAN KISA", 0, 0);
  const int lower = competition.Add(h21, 2, "Berg Bea", "kalevan kisa-88", 0, 0);
  const int other = competition.Add(h21, 3, "Kyl\xe4 Kaisa", "Lahden Hiihtoseura", 0, 0);
  TakeAllAsKnown();  // what the other workstations hold
  Event().changeCounter.Reset();

  EXPECT_EQ(RenameClub("Kalevan Kisa", "Kalevan\tKisa ry"), 2);
  // 15 characters and 21 blanks fill the 36-character field. The whole field is rewritten, so
  // nothing of the old "-88" may remain.
  const std::string renamed = "Kalevan Kisa ry" + std::string(21, ' ');
  EXPECT_EQ(std::string(CompetitorAt(upper).club.data(), 36), renamed) << "control characters blanked";
  EXPECT_EQ(std::string(CompetitorAt(lower).club.data(), 36), renamed);
  EXPECT_EQ(std::string(CompetitorAt(classless).club.data(), 12), "Kalevan Kisa");
  EXPECT_EQ(std::string(CompetitorAt(other).club.data(), 18), "Lahden Hiihtoseura");
  FindChanges();  // as the window thread does after the command
  EXPECT_TRUE(Event().changedBitmap.Test(upper));
  EXPECT_TRUE(Event().changedBitmap.Test(lower));
  EXPECT_FALSE(Event().changedBitmap.Test(classless));
  EXPECT_FALSE(Event().changedBitmap.Test(other));
  // One step for each of the two renamed competitors.
  EXPECT_EQ(Event().changeCounter.Value(), 2);

  // An empty text is the beginning of every club name, so without a rule of its own it would
  // rename the whole competition.
  EXPECT_EQ(RenameClub("", "Kaikki"), 0) << "an empty old name renames nobody";
  EXPECT_EQ(RenameClub("Ei ketaan", "Kaikki"), 0);
  FindChanges();  // as the window thread does after the command
  EXPECT_EQ(Event().changeCounter.Value(), 2);
}

class ClubGroupFileTest : public WindowTest {
 protected:
  enum { kList = 3065, kName = 185 };

  void SetUp() override {
    WindowTest::SetUp();
    // The settings file lies in the work folder, so the folder must be set before IniPath() is
    // written to.
    SetWorkFolder(temp.path().string());
    ASSERT_TRUE(WriteFileAtomic(IniPath(), "[Seurat]\r\nKansio=" + temp.path().string() + "\r\n"));
    DialogTemplate t{"SEURAT_TESTI", "Seurat", 0, 0, 200, 200, {}};
    t.controls.push_back(ListBox(kList, 5, 5, 150, 150));
    t.controls.push_back(EditBox(kName, 5, 160, 150, 12));
    // The dialog procedure handles nothing but its own start; the tests act on the controls
    // directly.
    dialog = CreateDialog(0, t, [](Hwnd, uint32_t m, WParam, LParam) -> LResult { return m == WM_INITDIALOG; });
    ASSERT_NE(dialog, 0u);
  }

  Hwnd List() { return GetDlgItem(dialog, kList); }
  std::string FileIn(const std::string& name) { return temp.path().string() + "/" + name; }

  testing::TempDir temp;
  Hwnd dialog = 0;
};

TEST_F(ClubGroupFileTest, AGroupIsSavedAsItsNameAndClubsAndReadBack) {
  ListBoxAddString(List(), "Lahden Hiihtoseura");
  // The trailing blanks must not reach the file. This club is added second but written first, as
  // the list is in alphabetical order.
  ListBoxAddString(List(), "Kalevan Kisa   ");
  SetDlgItemText(dialog, kName, "Lahden seudun seurat ja v\xe4h\xe4n muitakin  ");
  ScriptFileDialog(FileIn("ryhma.txt"), [this](const FileDialogRequest& r) {
    EXPECT_TRUE(r.save);
    EXPECT_EQ(r.title, "Seuraluettelo");
    EXPECT_EQ(r.defaultExtension, "txt");
    EXPECT_NE(r.fileName.find("*.txt"), std::string::npos) << r.fileName;
  });
  EXPECT_EQ(SaveClubListFile(dialog, kList, kName), 2);
  std::string data;
  ASSERT_TRUE(ReadWholeFile(FileIn("ryhma.txt"), &data));
  // The first line is the group name, marked with '*' and cut to 35 characters, which turns
  // "muitakin" into "muita". It is not counted in the returned 2.
  EXPECT_EQ(data, "*Lahden seudun seurat ja v\xe4h\xe4n muita\r\nKalevan Kisa\r\nLahden Hiihtoseura\r\n");

  ListBoxResetContent(List());
  ListBoxAddString(List(), "Vuokatti Ski Team");
  ScriptFileDialog(FileIn("ryhma.txt"));
  EXPECT_EQ(LoadClubListFile(dialog, kList, kName), 2);
  // The returned 2 is the clubs read from the file, while the list also keeps the one it had.
  // Kalevan Kisa sorts in ahead of Vuokatti.
  EXPECT_EQ(ListBoxGetCount(List()), 3) << "appended without emptying the list";
  EXPECT_EQ(ListBoxGetText(List(), 0), "Kalevan Kisa");
  EXPECT_EQ(GetDlgItemText(dialog, kName), "Lahden seudun seurat ja v\xe4h\xe4n muita");
}

// A line is read in pieces of at most 45 characters, and either line ending will do. The four
// pieces counted are Kalevan Kisa, the 45 letters, "BC" and Lahden Hiihtoseura; "X" and the blank
// lines fall away. With no '*' line, the name field shows the file's path.
TEST_F(ClubGroupFileTest, ReadingTakesLinesInPiecesAndKeepsThePathWithoutAGroupName) {
  ASSERT_TRUE(WriteFileAtomic(FileIn("vanha.txt"),
                              "Kalevan Kisa\nX\n\n   \r\n" + std::string(45, 'A') + "BC\r\nLahden Hiihtoseura"));
  ScriptFileDialog(FileIn("vanha.txt"));
  EXPECT_EQ(LoadClubListFile(dialog, kList, kName), 4);
  EXPECT_EQ(GetDlgItemText(dialog, kName), FileIn("vanha.txt"));
  EXPECT_NE(ListBoxFindStringExact(List(), -1, std::string(45, 'A')), -1);
  EXPECT_NE(ListBoxFindStringExact(List(), -1, "BC"), -1) << "the rest of a long line is a piece of its own";
  EXPECT_EQ(ListBoxFindStringExact(List(), -1, "X"), -1) << "pieces shorter than 2 are ignored";
  EXPECT_NE(ListBoxFindStringExact(List(), -1, "Lahden Hiihtoseura"), -1) << "a last line without an end";
}

TEST_F(ClubGroupFileTest, CancellingOrAFileThatCannotBeUsedGivesNothing) {
  ListBoxAddString(List(), "Kalevan Kisa");
  // An empty path stands for a cancelled file dialog: the result is 0 and no message box is
  // scripted for it.
  ScriptFileDialog("");
  EXPECT_EQ(SaveClubListFile(dialog, kList, kName), 0);
  ScriptFileDialog("");
  EXPECT_EQ(LoadClubListFile(dialog, kList, kName), 0);

  // The folder does not exist, so the write fails. The box shows the full path, and its caption
  // differs from the one for a file that cannot be opened.
  ScriptFileDialog(FileIn("puuttuu/ryhma.txt"));
  ScriptMessageBox(FileIn("puuttuu/ryhma.txt"), "Tiedostoa ei voi kirjoittaa", IDOK);
  EXPECT_EQ(SaveClubListFile(dialog, kList, kName), 0);
  ScriptFileDialog(FileIn("puuttuu.txt"));
  ScriptMessageBox(FileIn("puuttuu.txt"), "Tiedostoa ei voi avata", IDOK);
  EXPECT_EQ(LoadClubListFile(dialog, kList, kName), 0);
  // The failed loads must leave the list and the name field as they were.
  EXPECT_EQ(ListBoxGetCount(List()), 1);
  EXPECT_EQ(GetDlgItemText(dialog, kName), "");
}

}  // namespace
}  // namespace tikora
