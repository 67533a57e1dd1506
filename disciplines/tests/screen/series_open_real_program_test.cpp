// The series window's "&Aloita valitun kisan kellotus" driven in the real program: "Ei" to
// clearing the open competition keeps it, "Kyllä" opens the chosen race under its own
// name, so that saving it again and the dialogs that need a competition file find it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/tests/real_program.h"
#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/work_folder.h"
#include "disciplines/series_competitions.h"
#include "mainwindow/file_commands.h"
#include "platform/ini.h"
#include "results/tests/screen/program_home.h"

namespace tikora::program {
namespace {

class SeriesOpenRealProgramTest : public ProgramHomeTest {
 protected:
  SeriesOpenRealProgramTest() : ProgramHomeTest("disciplines_real_series") {}

  void SetUp() override {
    ProgramHomeTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(WriteShippedSettings());
    SetWorkFolder(home_.path().string());
  }
  // A competition of one class whose skiers are `names`, saved as `name` in the home;
  // its path.
  std::string SaveRace(const std::string& name, const std::vector<const char*>& names) {
    Event().Reset(60, 8);
    const int cls = CreateClass(0, "H21", 0);
    int bib = 1;
    for (const char* skier : names) AddCompetitor(cls, bib++, skier, false);
    return SaveCompetition(name);
  }
  // The competition the program holds, by its interim save ("&Pikatalletus (F2)" from the
  // file menu by the mouse: the keyboard may still be on its way back from a closed dialog).
  std::string FirstSkierHeld(const XWindow& main) {
    const std::filesystem::path saved = home_.path() / "valitalletus.tmp";
    std::error_code ec;
    std::filesystem::remove(saved, ec);
    program_.WaitUntilPainted(main, 100);
    if (!program_.MenuCommandByClick(main, kCmdQuickSave)) return "(no menu: " + program_.WalkFailure() + ")";
    if (!program_.WaitForFile("valitalletus.tmp") ||
        !program_.WaitUntil([&] { return std::filesystem::file_size(saved, ec) > 0; }))
      return "(no interim save)";
    Event().Reset();
    if (OpenCompetitionFile(saved.string()) < 0 || Event().CompetitorCount() < 1) return "(unreadable)";
    const Competitor& c = CompetitorAt(0);
    std::string name(c.name.data(), c.name.size());
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
  }
  // The first file of the series list chosen, then the button pressed.
  void StartChosen(const XWindow& series) {
    int x = 0, y = 0;
    ASSERT_TRUE(RealProgram::TemplatePoint(SeriesCompetitionsTemplate(), kSeriesFiles, &x, &y, true));
    // The list is chosen from once the window has been drawn with it.
    program_.WaitUntilPainted(series, 100);
    program_.Click(series, x, y);
    program_.WaitUntilPainted(series, 100);
    ASSERT_TRUE(program_.ClickControl(series, "SARJAKILPAILUT", kSeriesOpenFile));
  }
};

TEST_F(SeriesOpenRealProgramTest, StartingTheChosenRaceAsksFirstAndNamesTheOpenedFile) {
  const std::string race = SaveRace("osa1.dat", {"Osakisan Olli"});
  const std::string current = SaveRace("kisa.dat", {"Nykyinen Nina"});
  ASSERT_FALSE(race.empty() || current.empty());
  Setting("CUP1", "1", race);
  Setting("Sarjakisa", "Tunniste", "CUP1");
  const XWindow main = StartOn(current);
  ASSERT_TRUE(main);

  ASSERT_TRUE(program_.MenuCommandByClick(main, 40272)) << program_.WalkFailure();
  XWindow series = program_.WaitForWindow("Sarjakilpailujen hoitaminen");
  ASSERT_TRUE(series) << program_.TitleList();

  // "Ei", the box's default: the open competition stays, and so does its name.
  ASSERT_NO_FATAL_FAILURE(StartChosen(series));
  ASSERT_TRUE(program_.AnswerBox("Varmistus")) << program_.TitleList();
  EXPECT_TRUE(program_.FindWindow("Sarjakilpailujen hoitaminen")) << "the window stays open";
  EXPECT_TRUE(program_.FindWindow("kisa.dat")) << program_.TitleList();
  EXPECT_FALSE(program_.FindWindow("osa1.dat")) << program_.TitleList();
  program_.Close(series);
  ASSERT_TRUE(program_.WaitForWindowGone("Sarjakilpailujen hoitaminen"));
  EXPECT_EQ(FirstSkierHeld(main), "Nykyinen Nina") << "the open competition was kept";

  // "Kyllä": the race is opened under its own name; the series window stays.
  ASSERT_TRUE(program_.MenuCommandByClick(main, 40272)) << program_.WalkFailure();
  series = program_.WaitForWindow("Sarjakilpailujen hoitaminen");
  ASSERT_TRUE(series) << program_.TitleList();
  ASSERT_NO_FATAL_FAILURE(StartChosen(series));
  XWindow box = program_.WaitForWindow("Varmistus");
  ASSERT_TRUE(box) << program_.TitleList();
  program_.ClickBoxButton(box, 0, 2);
  ASSERT_TRUE(program_.WaitForWindowGone("Varmistus"));
  XWindow opened = program_.WaitForWindow("osa1.dat");
  ASSERT_TRUE(opened) << program_.TitleList();
  program_.WaitUntilPainted(series, 100);
  program_.ScreenshotAll("disciplines_real_series_started");
  program_.Close(series);
  ASSERT_TRUE(program_.WaitForWindowGone("Sarjakilpailujen hoitaminen"));

  // Saved again under that name without a question.
  const auto before = std::filesystem::last_write_time(race);
  std::filesystem::last_write_time(race, before - std::chrono::hours(1));
  ASSERT_TRUE(program_.MenuCommandByClick(opened, kCmdSaveAgain)) << program_.WalkFailure();
  EXPECT_TRUE(program_.WaitUntil([&] { return std::filesystem::last_write_time(race) > before - std::chrono::minutes(1); }))
      << "Tallenna uudelleen did not write " << race << ": " << program_.TitleList();
  program_.WaitUntilPainted(opened, 100);
  program_.ScreenshotAll("disciplines_real_series_saved_again");
  EXPECT_EQ(FirstSkierHeld(opened), "Osakisan Olli");
}

}  // namespace
}  // namespace tikora::program
