// A damaged competition file opened in the real program: the tikora binary is started
// over a file cut short; the operator's box says what was read and what was lost and
// where the damaged file is kept, and the first save over it asks with "Ei" as its
// default, so Enter keeps the file as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/tests/real_program.h"
#include "core/competition_file.h"
#include "core/event_data.h"
#include "mainwindow/file_commands.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/tests/temp_dir.h"
#include "platform/tests/source_tree.h"

namespace tikora::program {
namespace {

class RealCoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XServer::Get().Ready()) GTEST_SKIP() << XServer::Get().Why();
    std::filesystem::copy_file(std::filesystem::path(::tikora::test::SourceRoot()) / "share" / "Tikora.ini",
                               Home("Tikora.ini"));
    SetWorkFolder(home_.path().string());
  }
  void TearDown() override {
    program_.Kill();
    Event().Reset();
    SetWorkFolder("");
  }
  std::string Home(const std::string& name) const { return (home_.path() / name).string(); }
  // 3 classes and 18 competitors saved as kisa.dat in the home folder; its path.
  std::string SaveCompetition() {
    Event().Reset(100, 10);
    for (int k = 1; k <= 3; ++k) {
      ClassRecord& c = ClassAt(k);
      FillField(c.code.data(), 6, "S" + std::to_string(k));
      FillField(c.name.data(), 35, "Sarja " + std::to_string(k));
      c.seq = static_cast<uint8_t>(k);
    }
    Event().Header().seq = 3;
    for (int i = 0; i < 18; ++i) {
      Competitor& c = CompetitorAt(i);
      c.classIndex = static_cast<int16_t>(1 + i % 3);
      c.bib = static_cast<int16_t>(101 + i);
      FillField(c.name.data(), 32, "Hiihtaja " + std::to_string(i + 1));
    }
    Event().Header().athletes = 18;
    const std::string path = Home("kisa.dat");
    EXPECT_EQ(SaveCompetitionFile(path), 18);
    Event().Reset();
    return path;
  }

  testing::TempDir home_;
  RealProgram program_;
};

TEST_F(RealCoreTest, ADamagedCompetitionFileIsToldKeptAsideAndNotSavedOverWithoutAsking) {
  // 3 classes and 18 competitors: 3,824 bytes, of which the first 2,000 remain.
  const std::string path = SaveCompetition();
  std::string sound;
  ASSERT_TRUE(platform::ReadWholeFile(path, &sound));
  ASSERT_EQ(sound.size(), 3824u);
  const std::string damaged = sound.substr(0, 2000);
  ASSERT_TRUE(platform::WriteFileAtomic(path, damaged));

  std::string why;
  ASSERT_TRUE(program_.Start(home_.path(), {path}, {}, &why)) << why;
  XWindow box = program_.WaitForWindow("Vioittunut tiedosto");
  if (!box) program_.ScreenshotAll("core_real_no_damage_box");
  ASSERT_TRUE(box) << program_.Output();
  program_.WaitUntilPainted(box);
  program_.Screenshot(box, "core_real_damaged_file_told");
  EXPECT_NE(box.title.find("Vioittunut"), std::string::npos);
  // The copy is there before anything could be saved.
  std::string copy;
  ASSERT_TRUE(platform::ReadWholeFile(path + ".vioittunut", &copy));
  EXPECT_EQ(copy, damaged);
  program_.Focus(box);
  program_.Key(XK_Return);
  ASSERT_TRUE(program_.WaitForWindowGone("Vioittunut tiedosto"));

  XWindow main = program_.WaitForWindow("kisa.dat");
  ASSERT_TRUE(main) << program_.Output();
  // "Entiselle nimelle talteen" asks first; Enter takes its default, "Ei".
  ASSERT_TRUE(program_.MenuCommandByClick(main, kCmdSaveAgain));
  XWindow question = program_.WaitForWindow("Vioittunut tiedosto");
  if (!question) program_.ScreenshotAll("core_real_no_save_question");
  ASSERT_TRUE(question) << program_.Output();
  program_.WaitUntilPainted(question);
  program_.Screenshot(question, "core_real_damaged_file_save_asks");
  program_.Focus(question);
  program_.Key(XK_Return);
  ASSERT_TRUE(program_.WaitForWindowGone("Vioittunut tiedosto"));
  for (int i = 0; i < 50; ++i) PollPause();
  std::string after;
  ASSERT_TRUE(platform::ReadWholeFile(path, &after));
  EXPECT_EQ(after, damaged) << "the default answer saved over the damaged file";
  program_.ScreenshotAll("core_real_damaged_file_after_no");
}

// Damaged lines in the files beside a sound competition (auxiliary-class memberships,
// cards read): the same box tells how many lines of which file were refused, and keeps
// each file aside before a save could write it again.
TEST_F(RealCoreTest, DamagedLinesInTheFilesBesideTheCompetitionAreTold) {
  const std::string path = SaveCompetition();
  const std::string memberships = "E S1    ; 101  ;XYZ   \r\nroskaa\r\n";
  const std::string cards = "E;1234;31;100;32;200\r\n\x01\x02\r\n";
  ASSERT_TRUE(platform::WriteFileAtomic(Home("kisa.ESR"), memberships));
  ASSERT_TRUE(platform::WriteFileAtomic(Home("kisa.EMT"), cards));

  std::string why;
  ASSERT_TRUE(program_.Start(home_.path(), {path}, {}, &why)) << why;
  XWindow box = program_.WaitForWindow("Vioittunut tiedosto");
  if (!box) program_.ScreenshotAll("core_real_no_companion_damage_box");
  ASSERT_TRUE(box) << program_.Output();
  program_.WaitUntilPainted(box);
  program_.Screenshot(box, "core_real_companion_lines_told");
  std::string copy;
  ASSERT_TRUE(platform::ReadWholeFile(Home("kisa.ESR.vioittunut"), &copy));
  EXPECT_EQ(copy, memberships);
  ASSERT_TRUE(platform::ReadWholeFile(Home("kisa.EMT.vioittunut"), &copy));
  EXPECT_EQ(copy, cards);
  program_.Focus(box);
  program_.Key(XK_Return);
  ASSERT_TRUE(program_.WaitForWindowGone("Vioittunut tiedosto"));
  EXPECT_TRUE(program_.WaitForWindow("kisa.dat")) << "the competition opened with its sound records";
}

// A competition larger than the shipped "Maximi" (1,200): the operator is told the count
// and the setting and asked; Yes opens it and keeps the raised setting for the next start.
TEST_F(RealCoreTest, ACompetitionBeyondMaximiOpensWhenTheOperatorRaisesIt) {
  constexpr int kCompetitors = 1500;
  Event().Reset(kCompetitors + 10, 10);
  ClassRecord& c = ClassAt(1);
  FillField(c.code.data(), 6, "H21");
  FillField(c.name.data(), 35, "Miehet 21");
  c.seq = 1;
  Event().Header().seq = 1;
  for (int i = 0; i < kCompetitors; ++i) {
    Competitor& r = CompetitorAt(i);
    r.classIndex = 1;
    r.bib = static_cast<int16_t>(i + 1);
    FillField(r.name.data(), 32, "Hiihtaja " + std::to_string(i + 1));
  }
  Event().Header().athletes = kCompetitors;
  const std::string path = Home("suuri.dat");
  ASSERT_EQ(SaveCompetitionFile(path), kCompetitors);
  Event().Reset();
  ASSERT_EQ(platform::ProfileGetString("Oletus", "Maximi", "", Home("Tikora.ini")), "1200");

  std::string why;
  ASSERT_TRUE(program_.Start(home_.path(), {path}, {}, &why)) << why;
  XWindow question = program_.WaitForWindow("Liian monta kilpailijaa");
  if (!question) program_.ScreenshotAll("core_real_no_maximi_question");
  ASSERT_TRUE(question) << program_.Output();
  program_.WaitUntilPainted(question);
  program_.Screenshot(question, "core_real_maximi_asks");
  // "Kyllä" sits left of the default "Ei", both centred in the box's foot.
  program_.Click(question, question.width / 2 - 45, question.height - 32);
  ASSERT_TRUE(program_.WaitForWindowGone("Liian monta kilpailijaa"));
  XWindow main = program_.WaitForWindow("suuri.dat");
  if (!main) program_.ScreenshotAll("core_real_maximi_not_opened");
  ASSERT_TRUE(main) << program_.Output();
  EXPECT_TRUE(program_.WaitUntil(
      [&] { return platform::ProfileGetString("Oletus", "Maximi", "", Home("Tikora.ini")) == "2000"; }));
  program_.WaitUntilPainted(main);
  program_.Screenshot(main, "core_real_maximi_opened");
  // Every record came into the raised table as the file held it: saved again, the
  // competitor records are the same bytes in the same order.
  std::string before;
  ASSERT_TRUE(platform::ReadWholeFile(path, &before));
  ASSERT_TRUE(platform::WriteFileAtomic(path, "tyhja"));  // "saving again" needs a file there
  ASSERT_TRUE(program_.MenuCommandByClick(main, kCmdSaveAgain));
  std::string after;
  if (!program_.WaitUntil([&] { return platform::ReadWholeFile(path, &after) && after.size() == before.size(); }))
    program_.ScreenshotAll("core_real_maximi_not_saved");
  ASSERT_EQ(after.size(), before.size()) << program_.Output();
  constexpr size_t kRecords = kVersionTagSize + 2 * 152;  // the tag, the header and the one class
  ASSERT_EQ(before.size(), kRecords + kCompetitors * 178u);
  EXPECT_TRUE(after.compare(kRecords, std::string::npos, before, kRecords) == 0) << "a record changed on the way";
}

}  // namespace
}  // namespace tikora::program
