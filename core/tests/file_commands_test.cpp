/*
 * Runs the File menu commands against a started main window and checks what each leaves behind:
 * the return value, the tables in memory, the window title, the ini keys and the log. The title is
 * the state the commands share: it holds the path of the open competition, or the working folder
 * while there is none. Answers to dialogs and message boxes are scripted before the command that
 * raises them, so a script and its command stay in that order. Settings go into the ini file
 * before the program starts.
 */
#include "mainwindow/file_commands.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/competition_merge.h"
#include "core/log.h"
#include "core/point_nodes.h"
#include "core/text_utils.h"
#include "services/string_table.h"
#include "mainwindow/tests/program_test_support.h"
#include "platform/window/controls.h"
#include "platform/window/menu.h"
#include "registration/aux_classes.h"

namespace tikora {
namespace {

using namespace platform;

// The length is passed explicitly, so a field filled to its last character needs no terminating
// zero.
template <size_t N>
std::string Text(const std::array<char, N>& field) {
  return std::string(field.data(), static_cast<size_t>(TrimmedLength(field.data(), N)));
}

class FileCommandsTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    // From here on, names without a folder resolve inside this test's own temporary folder.
    std::filesystem::current_path(dir.path());
  }
  void StartEmpty(const std::string& ini = "") {
    WriteIni(ini);
    ASSERT_TRUE(Start(""));
  }
  // Two classes and three competitors in memory.
  static void FillCompetition() {
    CreateClass(0, "H21", 0);
    CreateClass(0, "D21", 0);
    // The first argument is the class index. The two classes just made hold 1 and 2, so H21 gets
    // bibs 5 and 6 and D21 gets 7, in competitor records 0 to 2.
    AddCompetitor(1, 5, "Virtanen Matti", false);
    AddCompetitor(1, 6, "Laine Pekka", false);
    AddCompetitor(2, 7, "Koski Eeva", false);
  }
  std::string Title() { return GetWindowText(Main()); }
};

TEST_F(FileCommandsTest, SaveAsRecordsTheNameOnlyAfterTheSaveSucceeded) {
  StartEmpty();
  FillCompetition();
  const std::string folderTitle = Title();
  // The folder puuttuva does not exist, so the file cannot be created and the save fails after a
  // name was chosen.
  const std::string nowhere = dir.File("puuttuva/kisa.dat");
  ScriptFileDialog(nowhere);
  ScriptMessageBox(nowhere, kSaveFailedCaption, IDOK);
  EXPECT_EQ(FileCommand(Main(), kCmdSaveAs), -1);
  EXPECT_EQ(Title(), folderTitle);
  EXPECT_EQ(Ini("Oletus", "SAVE"), "<none>");
  EXPECT_EQ(ReadFile("Tikora.log").find("Talletus:"), std::string::npos);
  EXPECT_LT(Event().saveState, 0);

  const std::string path = dir.File("kisa.dat");
  ScriptFileDialog(path, [](const FileDialogRequest& r) {
    EXPECT_TRUE(r.save);
    EXPECT_EQ(r.title, "Tilanne talteen");
    EXPECT_EQ(r.filters.size(), 2u);
  });
  // A successful save gives the number of competitors written, here the three in memory, and
  // saveState keeps the same number; a failed one leaves it negative.
  EXPECT_EQ(FileCommand(Main(), kCmdSaveAs), 3);
  EXPECT_EQ(Title(), path);
  EXPECT_EQ(Ini("Oletus", "SAVE"), path);
  EXPECT_NE(ReadFile("Tikora.log").find("Talletus: " + path + "\n"), std::string::npos);
  EXPECT_EQ(Event().saveState, 3);
  EXPECT_EQ(Event().changeCounter.Value(), 0);

  // Under another name the comments go along.
  std::ofstream(dir.File("kisa.txt"), std::ios::binary) << "[H21]\r\n";
  // The temporary stream closes at the end of its statement, so the text is on disk before the
  // save. The comments file shares the competition's base name: kisa.txt is copied to kopio.txt.
  ScriptFileDialog(dir.File("kopio.dat"));
  EXPECT_EQ(FileCommand(Main(), kCmdSaveAs), 3);
  EXPECT_EQ(ReadFile("kopio.txt"), "[H21]\r\n");
  EXPECT_EQ(Title(), dir.File("kopio.dat"));
}

TEST_F(FileCommandsTest, SaveAgainNeedsAnExistingFileOfTheTitle) {
  StartEmpty();
  FillCompetition();
  // The title names the working folder: no name has been given.
  ScriptMessageBox("Ei viel\xe4 nime\xe4 annettuna", "Virhe", IDOK);
  EXPECT_EQ(FileCommand(Main(), kCmdSaveAgain), 0);

  const std::string missing = dir.File("poistettu.dat");
  // Saving again takes its target from the title, so setting the title is enough to choose the
  // file.
  SetWindowText(Main(), missing);
  ScriptMessageBox(std::strerror(ENOENT), missing, IDOK);
  EXPECT_EQ(FileCommand(Main(), kCmdSaveAgain), 0);
  // The refused save must not create the file either.
  EXPECT_FALSE(std::filesystem::exists(missing));

  const std::string path = dir.File("kisa.dat");
  // The old content does not matter, just that the file exists; the save replaces it, and the new
  // file begins with the program name and version.
  std::ofstream(path) << "vanha";
  SetWindowText(Main(), path);
  Event().changeCounter.AddFound(1);
  EXPECT_EQ(FileCommand(Main(), kCmdSaveAgain), 3);
  EXPECT_EQ(ReadFile("kisa.dat").substr(0, 12), "Tikora 7.1.0");
  EXPECT_EQ(Ini("Oletus", "SAVE"), path);
  EXPECT_EQ(Title(), path);
  // Unlike saving under a chosen name, saving again writes the ini key but no log line.
  EXPECT_EQ(ReadFile("Tikora.log").find("Talletus:"), std::string::npos);
}

TEST_F(FileCommandsTest, OpenCommandsRefuseWhileACompetitionIsLoaded) {
  const std::string path = MakeCompetitionFile();
  StartEmpty("[Oletus]\r\nSAVE=" + path + "\r\n");
  const Hmenu menu = GetMenu(Main());
  ASSERT_NE(GetMenuState(menu, kCmdRecentSaved, MF_BYCOMMAND), -1);
  FillCompetition();
  // Each turn raises a box of its own, so the script is renewed inside the loop.
  for (int id : {kCmdReadCompetition, kCmdRecentSaved, kCmdOldCompetitions}) {
    ScriptMessageBox("Kilpailu on k\xe4ynniss\xe4", "Valitse ensin Aloita uusi kilpailu", IDOK);
    EXPECT_EQ(FileCommand(Main(), id), 0) << id;
  }
  EXPECT_EQ(Event().CompetitorCount(), 3);

  // Cleared, the last saved file opens and leaves the menu.
  ScriptMessageBox(LoadString(kStringClearOldCompetition), "Varmistus", IDYES);
  ASSERT_EQ(NewCompetition(Main(), false), 1);
  EXPECT_EQ(FileCommand(Main(), kCmdRecentSaved), 2);
  EXPECT_EQ(GetMenuState(menu, kCmdRecentSaved, MF_BYCOMMAND), -1);
  EXPECT_EQ(Title(), path);
  EXPECT_EQ(Ini("Oletus", "File"), path);
}

TEST_F(FileCommandsTest, NewCompetitionAsksAndClearsEverything) {
  StartEmpty();
  FillCompetition();
  const std::string question = LoadString(kStringClearOldCompetition);
  ScriptMessageBox(question, "Varmistus", IDNO);
  EXPECT_EQ(NewCompetition(Main(), false), 0);
  EXPECT_EQ(Event().CompetitorCount(), 3);
  EXPECT_EQ(Event().ClassCount(), 2);

  ScriptMessageBox(question, "Varmistus", IDYES);
  EXPECT_EQ(NewCompetition(Main(), false), 1);
  EXPECT_EQ(Event().CompetitorCount(), 0);
  EXPECT_EQ(Event().ClassCount(), 0);
  // Slot 1 can still be read with no classes left, and must not carry H21's count over.
  EXPECT_EQ(ClassAt(1).athletes, 0);
  EXPECT_EQ(Text(Event().Header().code), "Tikora");
  EXPECT_EQ(Event().changeCounter.Value(), 0);
  EXPECT_EQ(Title(), WorkFolderTitle());
}

TEST_F(FileCommandsTest, ClearingKeepsTheClassesOnlyWhenAsked) {
  StartEmpty();
  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep);
    Event().Reset();
    FillCompetition();
    SetClassPointNode(1, 5.0f, 1000, 'V', 'A', 1);
    SetPointNode(true, 0, 5.0f, 370000, 'V');
    const int aux = CreateClass(0, "SM", 0);
    // The class kind sits in this byte from bit 3 up; the plain assignment zeroes the other bits.
    ClassAt(aux).flags[0] = static_cast<uint8_t>(kKindAuxiliary << 3);
    ASSERT_EQ(AddAuxClassMember(aux, 2), 2);
    InsertTimeEntry(360000, false)->competitor = 0;
    SetWindowText(Main(), dir.File("kisa.dat"));

    int asked = 0;
    // The callback's answer decides whether classes stay. The result is the number kept: H21, D21
    // and SM make 3, or 0 when refused.
    const int kept = ClearCompetition([&](const OperatorMessage& m) {
      ++asked;
      EXPECT_EQ(m.caption, kKeepClassesCaption);
      return keep;
    });
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(kept, keep ? 3 : 0);
    EXPECT_EQ(Event().CompetitorCount(), 0);
    EXPECT_EQ(Event().ClassCount(), keep ? 3 : 0);
    EXPECT_EQ(ClassAt(1).athletes, 0);
    EXPECT_EQ(GetClassPointValue(1, 5.0f, 'V'), keep ? 1000 : 0);
    // The time entry stays in the list but lets go of its competitor, since record 0 may belong to
    // someone else next.
    EXPECT_EQ(Times().head->competitor, -1);
    // The next competitor at index 2 is not a member of anything.
    EXPECT_FALSE(IsAuxClassMember(aux, 2));
    EXPECT_EQ(Title(), WorkFolderTitle());
  }
}

TEST_F(FileCommandsTest, RestartReadsTheOpenFileAgain) {
  const std::string path = MakeCompetitionFile();
  StartEmpty("[Oletus]\r\nFILE=" + path + "\r\n");
  ASSERT_EQ(FileCommand(Main(), kCmdRecentOpened), 2);
  // Changed in memory alone, so bib 5 coming back shows that the file was read again.
  CompetitorAt(0).bib = 99;
  ScriptMessageBox(LoadString(kStringClearOldCompetition), "Varmistus", IDYES);
  EXPECT_EQ(FileCommand(Main(), kCmdRestartCompetition), 2);
  EXPECT_EQ(CompetitorAt(0).bib, 5);
  EXPECT_EQ(Title(), path);
}

// File names are case-sensitive and one may begin another: only the whole, exact path
// is the same competition.
TEST_F(FileCommandsTest, TheLogListsEachCompetitionOnceNewestFirst) {
  // The date comes from the nearest start line above an entry: uusi.dat gets 03.02.2024, while
  // alku.dat stands before any start line and gets none. The earlier opening of kisa.dat gives way
  // to the last one.
  const std::string log =
      "Avaus: /k/alku.dat\n"
      "Tikora aloitettu: 01.02.2024  kello 10:00:00\n"
      "Avaus: /k/kisa.dat\r\n"
      "Lyhyt\n"
      "Sarjatarkistus k# 1\n"
      "Tikora aloitettu: 03.02.2024  kello 09:00:00\n"
      "Talletus: /k/uusi.dat\n"
      "Avaus: /K/KISA.DAT\n"
      "Avaus: /k/kisa.dat.bak\n"
      "Avaus: /k/kisa.dat\n";
  const std::vector<std::string> expected = {
      "/k/kisa.dat; (03.02.2024)",
      "/k/kisa.dat.bak; (03.02.2024)",
      "/K/KISA.DAT; (03.02.2024)",
      "/k/uusi.dat; (03.02.2024)",
      "/k/alku.dat; ( ",
  };
  EXPECT_EQ(OldCompetitionEntries(log), expected);
}

TEST_F(FileCommandsTest, TheOldCompetitionsDialogOpensTheChosenFile) {
  const std::string path = MakeCompetitionFile();
  StartEmpty();
  // Logged first, so it is the older entry and the real file lands at list index 0. This file does
  // not exist, yet it is counted.
  AppendLog("Avaus:", dir.File("vanha.dat").c_str());
  AppendLog("Avaus:", path.c_str());
  ScriptDialog("VANHAT_KISAT", [](Hwnd dialog) {
    const Hwnd list = GetDlgItem(dialog, kOldCompetitionsList);
    EXPECT_EQ(GetDlgItemText(dialog, kOldCompetitionsCount), "2");
    ASSERT_TRUE(UserSelectItem(list, 0));
    UserClick(GetDlgItem(dialog, kOldCompetitionsOpen));
  });
  EXPECT_EQ(FileCommand(Main(), kCmdOldCompetitions), 1);
  EXPECT_EQ(Event().CompetitorCount(), 2);
  EXPECT_EQ(Title(), path);
}

TEST_F(FileCommandsTest, MergingTellsItsCounts) {
  const std::string other = MakeCompetitionFile(false, "toinen.dat");
  StartEmpty();
  FillCompetition();
  ScriptFileDialog(other);
  // The file's two names are new here, but H21 5 and 6 are worn here already: both are
  // added, under bibs above every bib of H21, and the box says which each got.
  ScriptMessageBox(
      "Luettu 2, lis\xe4tty 2, tuplia 0, eri sarjassa 0\n"
      "H21 Virtanen: numero 5 varattu, sai numeron 7\nH21 Laine: numero 6 varattu, sai numeron 8",
      "Tilastot", IDOK);
  EXPECT_EQ(FileCommand(Main(), kCmdMergeCompetition), 0);
  EXPECT_EQ(Event().CompetitorCount(), 5);
  // Koski Eeva in D21 wears 7 too: a bib has to be free within its class. The name must find the
  // file's Virtanen, not Virtanen Matti, who keeps 5.
  EXPECT_EQ(CompetitorAt(FindCompetitorByName("Virtanen", nullptr, 0, true)).bib, 7);
}

TEST_F(FileCommandsTest, QuickSavePostsTheF2HotKey) {
  StartEmpty();
  std::vector<WindowTest::Received> log;
  const Hwnd window = MakeRecordingWindow(&log);
  EXPECT_EQ(FileCommand(window, kCmdQuickSave), 1);
  // The hot key is posted, not sent, so it arrives once the queue is pumped.
  PumpMessages();
  ASSERT_FALSE(log.empty());
  // Other messages may have come before it, so the last one is checked.
  EXPECT_EQ(log.back().message, WM_HOTKEY);
  EXPECT_EQ(log.back().wParam, static_cast<WParam>(kHotKeyF02));
}

}  // namespace
}  // namespace tikora
