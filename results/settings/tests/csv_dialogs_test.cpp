/*
 * Drives the two CSV dialogs, CSV_HISTO and CSVTULOKSET, through scripted clicks and compares the
 * outcome with the files, the class flags, the message boxes and the status bar. Each test lays
 * its scripts down first, because they run while the dialog opened afterwards is up. The expected
 * rows come from the program's own row formatters rather than from literal text. Class selection,
 * transfer columns and program state are shared objects, so the fixture clears them before and
 * after each test.
 */
#include "results/settings/csv_dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

#include "core/work_folder.h"
#include "services/class_selection.h"
#include "mainwindow/startup.h"
#include "platform/files.h"
#include "platform/window/bars.h"
#include "platform/window/message_box.h"
#include "results/csv_results.h"
#include "results/export_file.h"
#include "results/list_settings.h"
#include "results/settings/tests/settings_dialog_fixture.h"
#include "results/transfer_params.h"

namespace tikora {
namespace {

using namespace platform;

class CsvDialogsTest : public testing::SettingsDialogTest {
 protected:
  // The program state is reset before the windows are made, since the reset would otherwise drop
  // the handles stored here. The status bar needs the main window as its parent, so that comes
  // first.
  void SetUp() override {
    SettingsDialogTest::SetUp();
    ClassSelection().Reset();
    TransferColumns().Reset();
    AppState().Reset();
    WindowDescription windowDescription;
    windowDescription.text = "main";
    AppState().mainWindow = CreateWindowFrom(windowDescription);
    AppState().statusBar = CreateStatusBar(AppState().mainWindow, 501, "");
    // Five parts, the last reaching to the right edge; Status() reads that last one, whose index
    // is 4.
    StatusBarSetParts(AppState().statusBar, {100, 200, 300, 400, -1});
  }
  void TearDown() override {
    TransferColumns().Reset();
    ClassSelection().Reset();
    AppState().Reset();
    SettingsDialogTest::TearDown();
  }
  // Class numbers run from 1, and a class's box has the id kClassBoxBase plus its number. A class
  // that has no box in the dialog counts as not ticked.
  static std::set<int> TickedClasses(Hwnd d) {
    std::set<int> ticked;
    for (int cls = 1; cls <= Event().ClassCount(); ++cls)
      if (GetDlgItem(d, kClassBoxBase + cls) && IsDlgButtonChecked(d, kClassBoxBase + cls) == BST_CHECKED)
        ticked.insert(cls);
    return ticked;
  }
  // Sets every box one way or the other, so that ticks left by an earlier case cannot leak into
  // the next.
  static void Tick(Hwnd d, const std::set<int>& classes) {
    for (int cls = 1; cls <= Event().ClassCount(); ++cls)
      CheckDlgButton(d, kClassBoxBase + cls, classes.count(cls) ? BST_CHECKED : BST_UNCHECKED);
  }
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      // getline splits at the line feed only, so the carriage return of a CRLF ending is still
      // there to be cut. A line end at the very end of the text adds no empty entry, and the size
      // of the result is therefore the number of rows.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }
  std::string Status() { return StatusBarGetText(AppState().statusBar, 4); }
};

// Two marks are spread over the five classes so that each button gives a telling answer: h21 and
// relay are complete, pair and team are written, d21 has neither. The tick buttons add to what is
// ticked and the untick buttons only take away. For example, ticking the complete ones from {d21}
// gives {h21, d21, relay}, so d21 stays although it is not complete.
TEST_F(CsvDialogsTest, SelectionButtonsTickByCompletionAndWrittenMarks) {
  const int h21 = competition.h21, d21 = competition.d21, relay = competition.relay, pair = competition.pair,
            team = competition.team;
  ClassAt(h21).flags[0] |= kClassComplete;
  ClassAt(relay).flags[0] |= kClassComplete;
  // The printed mark of a result list is not the CSV-written mark.
  ClassAt(h21).flags[1] |= kClassResultPrinted;
  ClassAt(pair).flags[1] |= kClassFileWritten;
  ClassAt(team).flags[1] |= kClassFileWritten;
  const std::set<int> all{h21, d21, relay, pair, team};
  struct Case {
    int button;
    std::set<int> before, after;
  } cases[] = {
      {kCsvTickAll, {}, all},
      {kCsvUntickAll, all, {}},
      {kCsvTickComplete, {d21}, {h21, d21, relay}},
      {kCsvTickUnprinted, {}, {h21, d21, relay}},
      {kCsvUntickIncomplete, all, {h21, relay}},
      {kCsvUntickPrinted, all, {h21, d21, relay}},
  };
  ScriptDialog("CSV_HISTO", [&](Hwnd d) {
    EXPECT_EQ(TickedClasses(d), std::set<int>{}) << "nothing ticked at first";
    EXPECT_EQ(IsDlgButtonChecked(d, kCsvTenths), BST_CHECKED) << "the default precision";
    // A results file has its results: the times and the ranks are ticked at first.
    EXPECT_EQ(IsDlgButtonChecked(d, kCsvElapsedBox), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(d, kCsvRankBox), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(d, kCsvPassingBox), BST_UNCHECKED);
    for (const Case& c : cases) {
      // The starting ticks are set directly and not by buttons, so a case tests its own button
      // alone.
      Tick(d, c.before);
      Click(d, c.button);
      EXPECT_EQ(TickedClasses(d), c.after) << c.button;
    }
    Click(d, IDCANCEL);
  });
  OpenCsvResultsDialog(0);
}

TEST_F(CsvDialogsTest, TheTickedClassesAreWrittenAndCounted) {
  const std::string path = dir_.File("tulokset.csv");
  ScriptFileDialog(path, [](const FileDialogRequest& r) {
    EXPECT_EQ(r.title, "Tulostustiedosto");
    EXPECT_EQ(r.defaultExtension, "csv");
    EXPECT_EQ(r.filters[0].first, "CSV-tiedosto");
  });
  // The 11 told to the operator has to agree with the 11 lines counted in the file below.
  ScriptMessageBox("Tulostettu 11 rivi\xe4", "Tilanne", IDOK);
  Hwnd dialog = 0;
  ScriptDialog("CSV_HISTO", [&](Hwnd d) {
    dialog = d;
    Click(d, kClassBoxBase + competition.h21);
    Click(d, kCsvSeconds);
    Click(d, kCsvBrowse);
    EXPECT_EQ(GetDlgItemText(d, kCsvFileEdit), path);
    Click(d, IDOK);
    Click(d, IDCANCEL);
  });
  OpenCsvResultsDialog(0);
  // The count is told in a box of the dialog's own, so it stands in front of the dialog.
  ASSERT_FALSE(ShownMessageBoxes().empty());
  EXPECT_EQ(ShownMessageBoxes().back().caption, "Tilanne");
  EXPECT_EQ(ShownMessageBoxes().back().owner, dialog);
  std::vector<std::string> lines = Lines(ReadFile(path));
  // An assertion that stops the test, as a file of another length would make the search below
  // pointless.
  ASSERT_EQ(lines.size(), 11u);
  // The winner's row as the row writer writes it, with the chosen fields and precision.
  std::string winner = FormatCsvResultRow(0, kPrecisionSeconds, kCsvElapsed | kCsvRank);
  // The last character is taken off because the entries of Lines carry no line end. The field
  // flags match the two boxes that are ticked at first.
  winner.pop_back();
  EXPECT_NE(std::find(lines.begin(), lines.end(), winner), lines.end()) << winner;
  EXPECT_TRUE(ClassAt(competition.h21).flags[1] & kClassFileWritten);
  EXPECT_FALSE(ClassAt(competition.h21).flags[1] & kClassResultPrinted) << "its results were not printed";
  EXPECT_FALSE(ClassAt(competition.d21).flags[1] & kClassFileWritten);
}

// The folders no/such do not exist, and neither dialog may create them. The class must also stay
// without its written mark, or a later choice by that mark would pass over results that never
// reached a file.
TEST_F(CsvDialogsTest, AFileThatCannotBeWrittenIsReportedAndNothingIsLeft) {
  const std::string bad = dir_.File("no/such/tulokset.csv");
  ScriptMessageBox("Tiedostoa " + bad + " ei voi kirjoittaa", "Tilanne", IDOK);
  ScriptDialog("CSV_HISTO", [&](Hwnd d) {
    Click(d, kClassBoxBase + competition.h21);
    Type(d, kCsvFileEdit, bad);
    Click(d, IDOK);
    Click(d, IDCANCEL);
  });
  OpenCsvResultsDialog(0);

  // The same failure in the other dialog has the same text but a caption of its own.
  ScriptMessageBox("Tiedostoa " + bad + " ei voi kirjoittaa", "CSV-siirtotiedosto", IDOK);
  ScriptDialog("CSVTULOKSET", [&](Hwnd d) {
    Click(d, kCsvTickAll);
    Type(d, kCsvFileEdit, bad);
    Click(d, kCsvByExcelTable);
    EXPECT_EQ(Status(), "") << "no rows were made";
    Click(d, IDCANCEL);
  });
  OpenWriteCsvDialog(0);
  // Looks for the outermost missing folder, so a path made only halfway would be noticed too.
  EXPECT_FALSE(std::filesystem::exists(dir_.File("no")));
  EXPECT_FALSE(ClassAt(competition.h21).flags[1] & kClassFileWritten);
}

// Without a file name nothing can be written: the operator is told so.
TEST_F(CsvDialogsTest, WritingWithoutAFileNameIsTold) {
  ScriptMessageBox("Anna ensin tiedoston nimi", "Tilanne", IDOK);
  ScriptDialog("CSV_HISTO", [&](Hwnd d) {
    Click(d, kClassBoxBase + competition.h21);
    Click(d, IDOK);
    Click(d, IDCANCEL);
  });
  OpenCsvResultsDialog(0);
  // Exactly one box: neither a row count nor a write failure follows the request for a name.
  ASSERT_EQ(ShownMessageBoxes().size(), 1u);
  EXPECT_EQ(ShownMessageBoxes().back().caption, "Tilanne");
  EXPECT_FALSE(ClassAt(competition.h21).flags[1] & kClassFileWritten);
}

// Of the four added classes only M17 and NYL are ranking classes; M16 and N9 are there to be left
// out. Each gets one competitor, so two ranking classes must make two rows.
TEST_F(CsvDialogsTest, RankingClassesAndTheRankingFile) {
  auto add = [&](const char* code, int bib, TimeValue result) {
    int cls = AddClass(code);
    // The last two times lie exactly the given result apart.
    competition.Add(cls, bib, std::string("Hiiht\xe4j\xe4 ") + code, "Seura", testing::kTen, testing::kTen + result);
    return cls;
  };
  const int m17 = add("M17", 101, 100000), nyl = add("NYL", 102, 110000), m16 = add("M16", 103, 90000);
  const int n9 = add("N9", 104, 80000);
  // A two-column Excel table, which the count after the dialog is compared with.
  Setting("Excel", "Field_1", "a");
  Setting("Excel", "Field_2", "c");
  Setting("Excel", "Kansio", dir_.File("excel"));
  const std::string path = dir_.File("excel/ranki.csv");
  ScriptFileDialog(path, [&](const FileDialogRequest& r) {
    EXPECT_EQ(r.title, "Minne siirret\xe4\xe4n");
    EXPECT_EQ(r.fileName, JoinPath(dir_.File("excel"), "*.csv"));
  });
  // Made before the dialog opens, since a missing folder is not created by the writing.
  std::filesystem::create_directory(dir_.File("excel"));
  ScriptDialog("CSVTULOKSET", [&](Hwnd d) {
    EXPECT_EQ(IsDlgButtonChecked(d, kIndividualBox), BST_CHECKED);
    Click(d, kCsvTickAll);
    Click(d, kCsvRankingClasses);
    // With everything ticked beforehand, this shows that the button also clears the classes that
    // are not ranking classes.
    EXPECT_EQ(TickedClasses(d), (std::set<int>{m17, nyl}));
    (void)m16;
    (void)n9;
    Click(d, kCsvRankingFile);  // no name yet: asked first
    EXPECT_EQ(Status(), "Tehty rivej\xe4 2 kpl");
    Click(d, IDCANCEL);
  });
  OpenWriteCsvDialog(0);
  EXPECT_EQ(TransferColumns().Count(), 2) << "the Excel table is in force again";
  std::vector<std::string> lines = Lines(ReadFile(path));
  ASSERT_EQ(lines.size(), 2u);
  // The ranking file is written with the default columns, while closing the dialog leaves the
  // two-column table in force. The expected row needs the default columns back before it is
  // formatted.
  SetDefaultImportColumns();
  // The four competitors added here are the last ones, M17's first among them: with N competitors
  // theirs are N-4 to N-1.
  const int first = Event().CompetitorCount() - 4;
  EXPECT_EQ(lines[0], FormatExportRow(first, ListPrecision(m17), true));
}

}  // namespace
}  // namespace tikora
