// Result outputs in the real program, driven as an operator drives them: the program
// started on a competition file, a finish captured with F10 and given to its bib with F1,
// the CSV results written from "Raportit > CSV-tulokset" and read back with Python's csv
// module; the own-club item of the list-order menu chosen from the menu bar; a comment
// written from the menu and found again, and a long one edited without losing a line.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/tests/real_program.h"
#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/point_nodes.h"
#include "core/time_value.h"
#include "mainwindow/main_menu.h"
#include "platform/ini.h"
#include "platform/tests/temp_dir.h"
#include "results/comments.h"
#include "results/list_dialogs.h"
#include "results/settings/csv_dialogs.h"
#include "results/tests/list_competition.h"
#include "results/tests/screen/program_home.h"

namespace tikora::program {
namespace {

constexpr TimeValue kHour = 360000;
constexpr TimeValue kMinute = 6000;
constexpr TimeValue kTenOClock = 10 * kHour;

void Settle(int polls = 25) {
  for (int i = 0; i < polls; ++i) PollPause();
}

// The place of a top-level window in the server's stacking order (higher is nearer the
// operator), -1 when it is not a child of the root.
int StackPlace(Display* display, ::Window window) {
  ::Window root, parent, *children = nullptr;
  unsigned count = 0;
  int place = -1;
  XSync(display, False);
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return -1;
  for (unsigned i = 0; i < count; ++i)
    if (children[i] == window) place = static_cast<int>(i);
  if (children) XFree(children);
  return place;
}

class ResultsRealProgramTest : public ProgramHomeTest {
 protected:
  ResultsRealProgramTest() : ProgramHomeTest("results_real") {}

  // "kisa.dat": one individual class with a split point at 5 km. Bib 1 leads; bib 2 is
  // 1 h 15 min 12.3 s behind; bib 3 starts just after midnight and finishes in the
  // program; bib 4 did not finish.
  std::string MakeCompetition() {
    Event().Reset();
    const int h21 = CreateClass(0, "H21", 0);
    tikora::testing::ListCompetition::Text(ClassAt(h21).name.data(), ClassAt(h21).name.size(), "Miehet 21");
    SetClassPointNode(h21, 5.0f, 0, 'V', 'V', 'G');
    auto add = [&](int bib, const char* name, const char* club, TimeValue start, TimeValue finish, uint32_t flags) {
      const int i = AddCompetitor(h21, bib, name, false);
      EXPECT_GE(i, 0) << name;
      Competitor& c = CompetitorAt(i);
      tikora::testing::ListCompetition::Text(c.club.data(), c.club.size(), club);
      c.startTime = start;
      c.finishTime = finish;
      c.totalTime = finish > start ? finish - start : 0;
      c.flags |= flags;
      return i;
    };
    int i = add(1, "Virtanen Matti", "Hiihtoseura", kTenOClock, kTenOClock + 40 * kMinute, 0);
    SetPointNode(true, i, 5.0f, static_cast<uint32_t>(kTenOClock + 20 * kMinute), 'V');
    i = add(2, "Laine Pekka", "Kiri", kTenOClock + 3000, kTenOClock + 3000 + 40 * kMinute + kHour + 15 * kMinute + 1230, 0);
    SetPointNode(true, i, 5.0f, static_cast<uint32_t>(kTenOClock + 3000 + 50 * kMinute), 'V');
    // Their own starts: the class check would give the class's first start to those
    // without a finish.
    add(3, "Nieminen Jussi", "Hiihtoseura", 1000, 0, kFlagOwnStartTime);
    add(4, "Korhonen Kalle", "Kiri", kTenOClock + 6000, 0, kFlagOutOfResults | kFlagDidNotFinish | kFlagOwnStartTime);
    Sarjatarkistus();
    const std::string path = SaveCompetition();
    EXPECT_GT(OpenCompetitionFile(path), 0) << "the competition file does not read back";
    Event().Reset();
    return path;
  }

  // The program on the competition; printing goes to a file, so no printer question
  // stands in the way. The main window, or an empty one.
  XWindow StartOn(const std::string& file) {
    WriteShippedSettings();
    const XWindow main = ProgramHomeTest::StartOn(file);
    Settle();
    return main;
  }

  // The rows of a semicolon-separated file as Python's csv module reads them.
  std::vector<std::vector<std::string>> ReadCsvWithPython(const std::string& path) {
    const std::string script = Home("read_csv.py");
    std::ofstream(script) << "import csv, sys\n"
                             "with open(sys.argv[1], newline='', encoding='cp1252') as f:\n"
                             "    for row in csv.reader(f, delimiter=';'):\n"
                             "        print('\\x1f'.join(row))\n";
    const std::string out = Home("read_csv.txt");
    const std::string command = "/usr/bin/python3 " + script + " " + path + " > " + out + " 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << RealProgram::ReadFile(out);
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(RealProgram::ReadFile(out));
    for (std::string line; std::getline(lines, line);) {
      std::vector<std::string> row;
      size_t at = 0;
      for (size_t sep; (sep = line.find('\x1f', at)) != std::string::npos; at = sep + 1)
        row.push_back(line.substr(at, sep - at));
      row.push_back(line.substr(at));
      rows.push_back(row);
    }
    return rows;
  }

  // The menu that holds `commandId`, opened by the mouse down to the item, which is left
  // lit under the pointer; the innermost menu window, or an empty one.
  XWindow OpenMenuAt(const XWindow& main, int commandId) {
    const MenuPath found = FindMenuPath(commandId);
    const int title = found.title;
    const std::vector<std::pair<int, int>>& path = found.steps;
    if (title < 0) return {};
    program_.Focus(main);
    program_.Move(main, RealProgram::kMenuTitleX[title], RealProgram::kMenuTitleY);
    Settle(5);
    program_.Click(main, RealProgram::kMenuTitleX[title], RealProgram::kMenuTitleY);
    XWindow popup;
    for (size_t level = 0; level < path.size(); ++level) {
      popup = {};
      program_.WaitUntil([&] { popup = program_.Popup(main, static_cast<int>(level)); return static_cast<bool>(popup); },
                         250);
      if (!popup) return {};
      Settle(3);
      const auto [index, shown] = path[level];
      const int x = popup.width / 2, y = static_cast<int>((index + 0.5) * popup.height / shown);
      program_.Move(popup, x - 1, y);
      Settle(3);
      program_.Move(popup, x, y);
      Settle(5);
    }
    return popup;
  }

  void CloseMenus() {
    for (int i = 0; i < 4 && program_.OpenPopups() > 0; ++i) {
      program_.Key(XK_Escape);
      Settle(5);
    }
  }
};

// The finish of bib 3 is captured and assigned in the program, the CSV results of every
// class are written with the elapsed, passing and rank fields at hundredths, the box
// that tells the row count stands in front of the dialog and takes Enter, and the rows
// carry what the race was.
TEST_F(ResultsRealProgramTest, CsvResultsCarryTheResultTimesOfTheRace) {
  XWindow main = StartOn(MakeCompetition());
  ASSERT_TRUE(main);

  // A finish time for bib 3: F10, the bib typed on the row, F1.
  program_.Key(XK_F10);
  Settle(25);
  program_.Focus(main);
  program_.Key(XK_Home);
  Settle(5);
  program_.Type("3");
  Settle(5);
  program_.Key(XK_Return);
  Settle(5);
  program_.Key(XK_F1);
  // Bib 3's result stands far from the others' ("poikkeaa sarjan muista") and he has no
  // time at the 5 km split ("Vaikka puuttuu väliaikoja ?"): each question is answered Kyllä.
  for (int asked = 0; asked < 2; ++asked) {
    XWindow question;
    program_.WaitUntil([&] {
      for (const XWindow& w : program_.Windows())
        if (w.id != main.id) question = w;
      return static_cast<bool>(question);
    }, 250);
    ASSERT_TRUE(question || asked > 0) << "no question about the missing split";
    if (!question) break;
    Settle(10);
    program_.Screenshot(question, asked == 0 ? "results_real_far_result_question" : "results_real_missing_split_question");
    program_.Focus(question);
    program_.Key(XK_Tab, ShiftMask);
    program_.Key(XK_space);
    // Both questions are "Varmista": this one is gone when its window is.
    EXPECT_TRUE(program_.WaitUntil([&] {
      for (const XWindow& w : program_.Windows())
        if (w.id == question.id) return false;
      return true;
    }, 250));
    Settle(10);
  }
  program_.Screenshot(main, "results_real_finish_assigned");
  ASSERT_TRUE(ReadBackInterimSave()) << "F2 wrote no interim save";
  int third = -1;
  for (int k = 0; k < Event().CompetitorCount(); ++k)
    if (CompetitorAt(k).bib == 3) third = k;
  ASSERT_GE(third, 0);
  const TimeValue thirdFinish = CompetitorAt(third).finishTime;
  const TimeValue thirdResult = CompetitorAt(third).totalTime;
  ASSERT_GT(thirdFinish, 1000) << "bib 3 got no finish time in the program";
  // The result is kept at the class's precision, tenths.
  EXPECT_EQ(thirdResult, (thirdFinish - 1000) / 10 * 10);
  Event().Reset();

  // Raportit > CSV-tulokset.
  ASSERT_TRUE(program_.MenuCommandByClick(main, kCmdCsvResults));
  XWindow dialog = program_.WaitForWindow("Kilpailun tulokset CSV-tiedostoon", 500);
  ASSERT_TRUE(dialog) << program_.TitleList();
  Settle(10);
  const std::string csv = Home("tulokset.csv");
  ASSERT_TRUE(program_.FillControl(dialog, "CSV_HISTO", kCsvFileEdit, csv));
  // The elapsed times and the ranks are ticked from the start: the passings are added.
  program_.Screenshot(dialog, "results_real_csv_dialog_opened");
  for (int id : {kCsvTickAll, kCsvPassingBox, kCsvHundredths}) {
    ASSERT_TRUE(program_.ClickControl(dialog, "CSV_HISTO", id)) << id;
    Settle(3);
  }
  Settle(10);
  program_.Screenshot(dialog, "results_real_csv_dialog");
  ASSERT_TRUE(program_.ClickControl(dialog, "CSV_HISTO", platform::IDOK));

  // "Tulostettu 4 riviä" in a box of the dialog's own, in front of it, taking Enter.
  XWindow box = program_.WaitForWindow("Tilanne", 500);
  ASSERT_TRUE(box) << program_.TitleList();
  Settle(10);
  program_.ScreenshotAll("results_real_csv_written");
  const bool boxInFront = StackPlace(program_.XDisplay(), box.id) > StackPlace(program_.XDisplay(), dialog.id);
  program_.Focus(box);
  program_.Key(XK_Return);
  const bool boxTookEnter = program_.WaitForWindowGone("Tilanne", 250);
  if (boxTookEnter) {
    ASSERT_TRUE(program_.FindWindow("Kilpailun tulokset CSV-tiedostoon")) << "the dialog went with the box";
    program_.Focus(dialog);
    program_.Key(XK_Escape);
    EXPECT_TRUE(program_.WaitForWindowGone("Kilpailun tulokset CSV-tiedostoon", 250));
    // Nothing was printed: closing tells of no printed list.
    Settle(25);
    EXPECT_EQ(program_.Windows().size(), 1u) << program_.TitleList();
  }

  // What Python reads, row by row, against the race: class, name, bib, start, then per
  // split and for the finish the elapsed time, the passing and the rank, and the status.
  ASSERT_TRUE(std::filesystem::exists(csv));
  std::map<std::string, std::vector<std::string>> byBib;
  for (const auto& row : ReadCsvWithPython(csv)) {
    ASSERT_GE(row.size(), 4u);
    byBib[row[2]] = row;
  }
  ASSERT_EQ(byBib.size(), 4u);
  auto fields = [](std::vector<std::string> f) {
    f.push_back("");  // every field ends in ';'
    return f;
  };
  char finish[kTimeTextSize], result[kTimeTextSize];
  FormatCompactTime(finish, thirdFinish, kPrecisionHundredths);
  FormatCompactTime(result, thirdResult, kPrecisionHundredths);
  // Bib 3's result is the clock time of its finish: its rank depends on the hour.
  const TimeValue firstResult = 40 * kMinute;
  const TimeValue secondResult = kHour + 55 * kMinute + 1230;
  auto rankOf = [&](TimeValue r) {
    return std::to_string(1 + (firstResult < r) + (secondResult < r) + (thirdResult < r));
  };
  EXPECT_EQ(byBib["1"], fields({"H21", "Virtanen Matti", "1", "10:00:00.00", "20:00.00", "10:20:00.00", "1", "40:00.00",
                                "10:40:00.00", rankOf(firstResult), "QLF"}));
  EXPECT_EQ(byBib["2"], fields({"H21", "Laine Pekka", "2", "10:00:30.00", "50:00.00", "10:50:30.00", "2", "1:55:12.30",
                                "11:55:42.30", rankOf(secondResult), "QLF"}));
  EXPECT_EQ(byBib["3"], fields({"H21", "Nieminen Jussi", "3", "10.00", result, finish, rankOf(thirdResult), "QLF"}));
  EXPECT_EQ(byBib["4"], fields({"H21", "Korhonen Kalle", "4", "10:01:00.00", "DNF"}));

  // The box belongs to the dialog (the headless test shows its owner): it opens in front
  // of its modal owner and takes the keys.
  if (!boxInFront || !boxTookEnter)
    ADD_FAILURE() << "the box 'Tilanne' opened " << (boxInFront ? "in front of" : "behind")
                 << " the CSV dialog and " << (boxTookEnter ? "took" : "did not take")
                 << " Enter: the window layer's stacking of a box over its modal owner";
}

// "Ei omaa seuraa näkyvissä" of the list-order menu turns the own club of every member row
// on: the item then reads "Jokaisella oma seura näkyvissä" with a check mark; chosen again
// the menu is as it was.
TEST_F(ResultsRealProgramTest, OwnClubItemTogglesAndReturnsWhenChosenTwice) {
  XWindow main = StartOn(MakeCompetition());
  ASSERT_TRUE(main);
  auto menuPicture = [&](const std::string& name) {
    XWindow menu = OpenMenuAt(main, kCmdOwnClubRows);
    EXPECT_TRUE(menu) << name;
    Image shot;
    if (menu) shot = program_.Screenshot(menu, "results_real_own_club_" + name);
    CloseMenus();
    return shot;
  };
  const Image before = menuPicture("before");
  ASSERT_FALSE(before.rgb.empty());
  ASSERT_TRUE(program_.MenuCommandByClick(main, kCmdOwnClubRows));
  Settle(10);
  const Image chosen = menuPicture("chosen_once");
  ASSERT_TRUE(program_.MenuCommandByClick(main, kCmdOwnClubRows));
  Settle(10);
  const Image again = menuPicture("chosen_twice");
  EXPECT_NE(chosen.rgb, before.rgb) << "the item looks the same after it was chosen";
  EXPECT_EQ(again.width, before.width);
  EXPECT_EQ(again.rgb, before.rgb) << "chosen twice, the item is not as it was";
  // Nothing was left open by the command itself.
  EXPECT_EQ(program_.Windows().size(), 1u) << program_.TitleList();
}

// A comment written from "Lisätiedot/kommentit" of the menu in the program started on a
// competition file: "Hyväksy" keeps it in the ".txt" beside the competition, and the
// dialog shows it again when opened next.
TEST_F(ResultsRealProgramTest, ACommentFromTheMenuIsKeptBesideTheCompetition) {
  XWindow main = StartOn(MakeCompetition());
  ASSERT_TRUE(main);
  auto open = [&] {
    EXPECT_TRUE(program_.MenuCommandByClick(main, kCmdOpenComments));
    XWindow dialog = program_.WaitForWindow("kommentit", 500);
    Settle(10);
    return dialog;
  };
  // Class H21, the second of the class list (the competition itself is the first).
  auto chooseH21 = [&](const XWindow& dialog) {
    EXPECT_TRUE(program_.ClickControl(dialog, "OUNASVAARA", kCommentClassCombo));
    XWindow everywhere;
    everywhere.y = -100000;
    XWindow popup;
    EXPECT_TRUE(program_.WaitUntil([&] { popup = program_.Popup(everywhere, 0); return static_cast<bool>(popup); }, 250));
    if (!popup) return;
    Settle(5);
    const int y = static_cast<int>(1.5 * popup.height / 2);
    program_.Move(popup, popup.width / 2, y);
    Settle(5);
    program_.Click(popup, popup.width / 2, y);
    EXPECT_TRUE(program_.WaitUntil([&] { return program_.OpenPopups() == 0; }, 250));
    Settle(10);
  };
  XWindow dialog = open();
  ASSERT_TRUE(dialog) << program_.TitleList();
  program_.Screenshot(dialog, "results_real_comments_opened");
  chooseH21(dialog);
  ASSERT_TRUE(program_.FillControl(dialog, "OUNASVAARA", kCommentText, "Latu muuttunut"));
  Settle(10);
  program_.Screenshot(dialog, "results_real_comments_typed");
  ASSERT_TRUE(program_.ClickControl(dialog, "OUNASVAARA", kCommentAccept));
  const std::string notes = Home("kisa.txt");
  EXPECT_TRUE(program_.WaitUntil([&] {
    return platform::ProfileGetString("H21", "1", "", notes) == "Latu muuttunut";
  }, 500)) << "no comment in " << notes << ": " << program_.TitleList();
  ASSERT_TRUE(program_.ClickControl(dialog, "OUNASVAARA", kCommentDone));
  ASSERT_TRUE(program_.WaitForWindowGone("kommentit", 250)) << program_.TitleList();

  // Opened again, the class shows its comment.
  dialog = open();
  ASSERT_TRUE(dialog) << program_.TitleList();
  chooseH21(dialog);
  program_.Screenshot(dialog, "results_real_comments_again");
  ASSERT_TRUE(program_.ClickControl(dialog, "OUNASVAARA", kCommentDone));
  EXPECT_TRUE(program_.WaitForWindowGone("kommentit", 250)) << program_.TitleList();
  EXPECT_EQ(program_.Windows().size(), 1u) << program_.TitleList();
}

// A class comment longer than a screenful (eight lines of 200 characters, 1,614 in all)
// opened from the menu: the operator goes to its start with Ctrl+Home, types a word and
// accepts. The file beside the competition keeps all eight lines, the last as it was.
TEST_F(ResultsRealProgramTest, ALongCommentEditedFromTheMenuKeepsEveryLine) {
  const std::string file = MakeCompetition();
  const std::string notes = Home("kisa.txt");
  std::vector<std::string> lines;
  for (int k = 1; k <= 8; ++k) {
    lines.push_back("Rivi " + std::to_string(k) + " " + std::string(192, static_cast<char>('a' + k)));
    platform::ProfileWriteString("H21", std::to_string(k), lines.back(), notes);
  }
  XWindow main = StartOn(file);
  ASSERT_TRUE(main);
  ASSERT_TRUE(program_.MenuCommandByClick(main, kCmdOpenComments));
  XWindow dialog = program_.WaitForWindow("kommentit", 500);
  ASSERT_TRUE(dialog) << program_.TitleList();
  Settle(10);
  // Class H21, the second of the class list (the competition itself is the first).
  ASSERT_TRUE(program_.ChooseComboRow(dialog, "OUNASVAARA", kCommentClassCombo, 1, 2));
  Settle(10);
  ASSERT_TRUE(program_.ClickControl(dialog, "OUNASVAARA", kCommentText));
  ASSERT_TRUE(program_.WaitForKeyboard(dialog));
  Settle(5);
  program_.Key(XK_Home, ControlMask);
  program_.Type("Tarkistettu. ");
  Settle(10);
  program_.Screenshot(dialog, "results_real_long_comment_edited");
  ASSERT_TRUE(program_.ClickControl(dialog, "OUNASVAARA", kCommentAccept));
  const bool kept = program_.WaitUntil(
      [&] { return platform::ProfileGetString("H21", "1", "", notes) == "Tarkistettu. " + lines[0]; }, 500);
  EXPECT_TRUE(kept) << "line 1: " << platform::ProfileGetString("H21", "1", "", notes);
  EXPECT_EQ(platform::ProfileKeys("H21", notes).size(), 8u);
  EXPECT_EQ(platform::ProfileGetString("H21", "8", "", notes), lines[7]);
  ASSERT_TRUE(program_.ClickControl(dialog, "OUNASVAARA", kCommentDone));
  EXPECT_TRUE(program_.WaitForWindowGone("kommentit", 250)) << program_.TitleList();
}

}  // namespace
}  // namespace tikora::program
