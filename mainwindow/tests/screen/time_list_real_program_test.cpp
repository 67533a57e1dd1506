// The real program, the `tikora` binary on the test's own X server, at the finish line:
// times taken with F10, bibs typed, F1 and F4, Del, the time correction, the timing
// history and the emergency reopening of the interim save, each driven by keys and
// clicks as an operator gives them. What the time list holds is read from the interim
// save's ".klo" file that F2 writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/tests/real_program.h"
#include "mainwindow/tests/screen/time_list_program.h"
#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/point_nodes.h"
#include "core/relay_teams.h"
#include "core/result_computation.h"
#include "mainwindow/dialog_templates.h"
#include "services/history_window.h"
#include "platform/tests/temp_dir.h"
#include "registration/relay_leg_classes.h"
#include "registration/relay_team_records.h"

namespace tikora::program {
namespace {

class TimeListRealProgramTest : public TimeListProgramTest {
 protected:
  // H21 with bibs 5 and 6 started in the morning; `more` adds to it before the save.
  std::string Competition(const std::function<void()>& more = {}) {
    Event().Reset();
    const int men = CreateClass(0, "H21", 0);
    for (int bib : {5, 6}) SetStartTime(AddCompetitor(men, bib, bib == 5 ? "Virtanen" : "Laine", false), 360000,
                                        false, false);
    if (more) more();
    const std::string path = home_.File("kisa.dat");
    EXPECT_GE(SaveCompetitionFile(path), 0);
    Event().Reset();
    return path;
  }

  // The lines of the time list as F2 writes them ("N 20.01.02,03;5;1;1"), rows without a
  // time left out.
  std::vector<std::string> TimeLines() {
    const std::filesystem::path klo = home_.path() / "valitalletus.klo";
    std::filesystem::remove(klo);
    for (int attempt = 0; attempt < 5 && !std::filesystem::exists(klo); ++attempt) {
      program_.Key(XK_F2);
      program_.WaitForFile("valitalletus.klo", ";", 100);
    }
    std::vector<std::string> lines;
    std::istringstream in(RealProgram::ReadFile(klo));
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.size() > 2 && line[2] != ' ') lines.push_back(line);
    }
    return lines;
  }

  // F10 until the list holds `count` times.
  bool CaptureTimes(const XWindow& main, size_t count) {
    size_t have = 0;
    for (int attempt = 0; attempt < 20 && have < count; ++attempt) {
      program_.Focus(main);
      program_.Key(XK_F10);
      program_.WaitUntil([] { return false; }, 5);
      have = TimeLines().size();
    }
    return have == count;
  }

  // A digit key opens NUMERO; the bib is typed there and Enter takes it.
  bool TypeBib(const XWindow& main, const std::string& bib) {
    program_.Focus(main);
    program_.Type(bib.substr(0, 1));
    XWindow numero = program_.WaitForWindow("Numerosy", 250);
    if (!numero) return false;
    program_.Focus(numero);
    program_.Type(bib.substr(1));
    program_.Key(XK_Return);
    return true;
  }

  void Shoot(const XWindow& window, const std::string& name) {
    program_.WaitUntilPainted(window, 100);
    program_.Screenshot(window, "mainwindow_real_" + name);
  }
};

// "Hätä, avaa viimeinen välitalletus" lists each time that nobody was given once.
TEST_F(TimeListRealProgramTest, TheEmergencyReopeningListsEachTimeOnce) {
  XWindow main = StartOn(Competition());
  ASSERT_TRUE(main);
  ASSERT_TRUE(CaptureTimes(main, 2)) << program_.Output();
  ASSERT_TRUE(program_.MenuCommandByClick(main, 40253)) << program_.WalkFailure();
  // "Poistetaan vanhan kilpailun tiedot" has "Ei" as its default: Kyllä is clicked.
  XWindow box = program_.WaitForWindow("Varmistus");
  ASSERT_TRUE(box) << program_.TitleList();
  program_.ClickBoxButton(box, 0, 2);
  ASSERT_TRUE(program_.WaitForWindowGone("Varmistus"));
  program_.WaitUntil([] { return false; }, 25);
  Shoot(main, "hata_reopened");
  const std::vector<std::string> lines = TimeLines();
  EXPECT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
}

// Del on a time given as a finish asks first, "Ei" the default; a cleared time waits in
// the timing history, where a double click puts it back.
TEST_F(TimeListRealProgramTest, DeletingAGivenTimeAsksAndTheHistoryRestoresIt) {
  XWindow main = StartOn(Competition());
  ASSERT_TRUE(main);
  ASSERT_TRUE(CaptureTimes(main, 1));
  ASSERT_TRUE(TypeBib(main, "5"));
  program_.WaitUntil([] { return false; }, 25);
  program_.Focus(main);
  program_.Key(XK_Home);
  program_.Key(XK_F1);
  ASSERT_TRUE(program_.WaitUntil([&] {
    const std::vector<std::string> lines = TimeLines();
    return lines.size() == 1 && lines[0].find(";5;1;1") != std::string::npos;
  }, 100)) << ::testing::PrintToString(TimeLines());

  program_.Focus(main);
  program_.Key(XK_Delete);
  XWindow box = program_.WaitForWindow("Pois", 250);
  ASSERT_TRUE(box) << "Del cleared a given time without asking; " << program_.TitleList();
  Shoot(box, "delete_given_time_question");
  ASSERT_TRUE(program_.AnswerBox("Pois"));  // Enter: the default keeps it
  EXPECT_EQ(TimeLines().size(), 1u);

  program_.Focus(main);
  program_.Key(XK_Delete);
  box = program_.WaitForWindow("Pois", 250);
  ASSERT_TRUE(box);
  program_.ClickBoxButton(box, 0, 2);
  ASSERT_TRUE(program_.WaitForWindowGone("Pois"));
  EXPECT_TRUE(TimeLines().empty());

  ASSERT_TRUE(program_.MenuCommandByClick(main, CmdToggleJournal)) << program_.WalkFailure();
  XWindow journal = program_.WaitForWindow("Ajanoton historiaa");
  ASSERT_TRUE(journal) << program_.TitleList();
  Shoot(journal, "history_removed_time");
  int x = 0, y = 0;
  ASSERT_TRUE(RealProgram::TemplatePoint(*HistoryDialogTemplate(), kHistoryList, &x, &y, true));
  program_.Click(journal, x, y, 1, true);
  ASSERT_TRUE(program_.WaitUntil([&] { return TimeLines().size() == 1; }, 100)) << "the time was not restored";
  EXPECT_NE(TimeLines()[0].find(";5;1;1"), std::string::npos) << TimeLines()[0];
  Shoot(main, "history_time_restored");
}

// A corrected time goes to its place in time order at once.
TEST_F(TimeListRealProgramTest, ACorrectedTimeMovesToItsPlace) {
  XWindow main = StartOn(Competition());
  ASSERT_TRUE(main);
  ASSERT_TRUE(CaptureTimes(main, 2));
  const std::vector<std::string> before = TimeLines();
  program_.Focus(main);
  program_.Key(XK_Home);
  program_.Move(main, 20, main.height / 2);  // over the time part of the rows: Enter corrects
  program_.Key(XK_Return);
  XWindow correction = program_.WaitForWindow("Ajan muutos");
  ASSERT_TRUE(correction) << program_.TitleList();
  program_.Focus(correction);
  program_.Type("23.59.00,00\n");
  ASSERT_TRUE(program_.WaitForWindowGone("Ajan muutos"));
  program_.WaitUntil([] { return false; }, 10);
  Shoot(main, "corrected_time_in_order");
  const std::vector<std::string> after = TimeLines();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0].substr(0, 14), before[1].substr(0, 14)) << ::testing::PrintToString(after);
  EXPECT_NE(after[1].find("23.59.00"), std::string::npos) << ::testing::PrintToString(after);
}

// A bib that N21 and a relay team share: the finish asks whose time it is.
TEST_F(TimeListRealProgramTest, ASharedBibAsksWhoseTimeItIs) {
  XWindow main = StartOn(Competition([] {
    const int women = CreateClass(0, "N21", 0);
    SetStartTime(AddCompetitor(women, 101, "Niemi Nora", false), 360000, false, false);
    const int relay = CreateClass(0, "VIESTI", 0);
    ClassAt(relay).legs = 3;
    AddRelayLegClasses(relay);
    std::vector<int16_t> members(8, -1);
    CheckRelayTeam(AddRelayTeam(relay, 101, "Vuokatti Ski", "Vuokatti 1", 0), members, 3);
    for (int16_t m : members)
      if (m >= 0) SetStartTime(m, 360000, false, false);
  }));
  ASSERT_TRUE(main);
  ASSERT_TRUE(CaptureTimes(main, 1));
  ASSERT_TRUE(TypeBib(main, "101"));
  XWindow choice = program_.WaitForWindow("Sama numero usealla kilpailijalla", 250);
  ASSERT_TRUE(choice) << "the shared bib was given without a question; " << program_.TitleList();
  Shoot(choice, "shared_bib_choice");
  program_.Focus(choice);
  program_.Key(XK_Return);
  ASSERT_TRUE(program_.WaitForWindowGone("Sama numero usealla kilpailijalla"));
  program_.WaitUntil([] { return false; }, 10);
  const std::vector<std::string> lines = TimeLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(";101;"), std::string::npos) << lines[0];
}

// F4 on a time whose reader channel names a split point stores the split there without
// the fitting dialog (F10's times come on channel N).
TEST_F(TimeListRealProgramTest, F4FitsBySplitChannel) {
  XWindow main = StartOn(Competition([] {
    SetClassPointNode(1, 2.5f, 0, 'V', 'A', 'G');
    SetClassPointNode(1, 5.0f, 0, 'V', 'N', 'G');
  }));
  ASSERT_TRUE(main);
  ASSERT_TRUE(CaptureTimes(main, 1));
  ASSERT_TRUE(TypeBib(main, "5"));
  program_.WaitUntil([] { return false; }, 25);
  program_.Focus(main);
  program_.Key(XK_Home);
  program_.Key(XK_F4);
  const bool split = program_.WaitUntil([&] {
    const std::vector<std::string> lines = TimeLines();
    return lines.size() == 1 && lines[0].find(";5;3;1") != std::string::npos;
  }, 100);
  if (XWindow dialog = program_.FindWindow("sovitus")) Shoot(dialog, "f4_fitting_dialog");
  EXPECT_TRUE(split) << "F4 did not fit by the channel; " << program_.TitleList();
  Shoot(main, "f4_split_by_channel");
}

// The pixels of a rectangle of a window as the server holds them, as 0xRRGGBB.
std::vector<unsigned long> Pixels(Display* display, ::Window window, int x, int y, int width, int height) {
  std::vector<unsigned long> pixels;
  XSync(display, False);
  XImage* image = XGetImage(display, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                            AllPlanes, ZPixmap);
  if (!image) return pixels;
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) pixels.push_back(XGetPixel(image, i, j));
  XDestroyImage(image);
  return pixels;
}

// The toolbar's buttons show their images (a red cross on "Poista merkattu kelloaika",
// a blue disk, a green flag), not letters.
TEST_F(TimeListRealProgramTest, TheToolbarShowsImages) {
  XWindow main = StartOn(Competition());
  ASSERT_TRUE(main);
  program_.ParkPointer(main);
  program_.WaitUntilPainted(main, 100);
  Shoot(main, "toolbar_images");
  int red = 0, green = 0, blue = 0;
  for (unsigned long p : Pixels(program_.XDisplay(), main.id, 0, 25, main.width, 30)) {
    const int r = static_cast<int>((p >> 16) & 0xFF), g = static_cast<int>((p >> 8) & 0xFF),
              b = static_cast<int>(p & 0xFF);
    red += r > 170 && g < 80 && b < 80;
    green += g > 120 && r < 60 && b < 90;
    blue += b > 150 && r < 80 && g < 110;
  }
  EXPECT_GT(red, 20);
  EXPECT_GT(green, 20);
  EXPECT_GT(blue, 20);
}

// A saved list opens with each row given back to the bib its line names, a row out of
// time order in its place and a row without a time kept for its bib.
TEST_F(TimeListRealProgramTest, ASavedListOpensWithItsBibs) {
  const std::string competition = Competition();
  std::ofstream(home_.File("kisa.klo"), std::ios::binary) << "A 12.00.00,00;5;1;1\r\n"
                                                             "A 12.00.05,00;0;0;0\r\n"
                                                             "A 12.00.10,00;6;1;0\r\n"
                                                             "              ;6; ; \r\n"
                                                             "B 11.59.00,00;0;0;0\r\n";
  XWindow main = StartOn(competition);
  ASSERT_TRUE(main);
  Shoot(main, "saved_list_opened");
  // A linked row is written with its record's class and leg.
  EXPECT_EQ(TimeLines(), (std::vector<std::string>{"B 11.59.00,00;0;0;0", "A 12.00.00,00;5;1;1;1;0",
                                                   "A 12.00.05,00;0;0;0", "A 12.00.10,00;6;1;0;1;0"}));
  EXPECT_NE(RealProgram::ReadFile(home_.path() / "valitalletus.klo").find("              ;6; ; "), std::string::npos);
}

// The time list's scroll thumb is dragged, and the list follows it.
TEST_F(TimeListRealProgramTest, TheScrollThumbCanBeDragged) {
  const std::string competition = Competition();
  std::string klo;
  for (int i = 0; i < 300; ++i) {
    char line[48];
    std::snprintf(line, sizeof line, "A 12.%02d.%02d,00;0;0;0\r\n", i / 60, i % 60);
    klo += line;
  }
  std::ofstream(home_.File("kisa.klo"), std::ios::binary) << klo;
  XWindow main = StartOn(competition);
  ASSERT_TRUE(main);
  program_.ParkPointer(main);
  program_.WaitUntilPainted(main, 100);
  const auto list = [&] { return Pixels(program_.XDisplay(), main.id, 0, 80, main.width - 20, main.height - 140); };
  const std::vector<unsigned long> before = list();
  Shoot(main, "scroll_before_drag");

  // The thumb lies just below the bar's upper arrow while the first row is selected.
  const int x = main.width - 8, top = 25 + 16 + 8;
  int rootX = 0, rootY = 0;
  ::Window child;
  Display* d = program_.XDisplay();
  XTranslateCoordinates(d, main.id, DefaultRootWindow(d), x, top, &rootX, &rootY, &child);
  XTestFakeMotionEvent(d, -1, rootX, rootY, 0);
  XTestFakeButtonEvent(d, 1, True, 0);
  for (int step = 1; step <= 10; ++step) {
    XTestFakeMotionEvent(d, -1, rootX, rootY + step * 20, 0);
    XSync(d, False);
    program_.WaitUntil([] { return false; }, 2);
  }
  XTestFakeButtonEvent(d, 1, False, 0);
  XSync(d, False);
  program_.WaitUntil([] { return false; }, 10);
  program_.ParkPointer(main);
  program_.WaitUntilPainted(main, 100);
  Shoot(main, "scroll_after_drag");
  EXPECT_NE(list(), before) << "the list did not follow the thumb";
}

}  // namespace
}  // namespace tikora::program
