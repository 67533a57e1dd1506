// "Laitteet" > "Imurointi verkosta" at a workstation that sends to two others: the real
// program asks which one the competition is copied from, copies the one chosen whole,
// byte for byte, and offers that workstation's file name in its save box.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "network/tests/screen/free_port.h"
#include "network/tests/screen/workstation_crew.h"
#include "network/tests/workstation_setup.h"

namespace tikora::program {
namespace {

using NetCopyChoiceTest = WorkstationCrewTest;

void Build() {
  const int cls = CreateClass(0, "H21", 0);
  for (int bib = 1; bib <= 3; ++bib)
    CompetitorAt(AddCompetitor(cls, bib, "Hiihtaja " + std::to_string(bib), false)).startTime = 360000;
}

// C's own competition under a name of its own: N20 besides, FIS codes to the right.
std::string BuildOther(const std::filesystem::path& home) {
  Event().Reset();
  CreateClass(0, "H21", 0);
  CreateClass(0, "N20", 0);
  for (int bib = 10; bib <= 14; ++bib) {
    const int i = AddCompetitor(1 + bib % 2, bib, "Toinen " + std::to_string(bib), false);
    CompetitorAt(i).startTime = 360000;
    FillCodeField(CompetitorAt(i).fisCode.data(), 10, std::to_string(3430000 + bib));
  }
  const std::string path = (home / "sprintti.dat").string();
  EXPECT_GE(SaveCompetitionFile(path), 0);
  Event().Reset();
  return path;
}

std::string Records(const std::string& path) {
  Event().Reset();
  EXPECT_GE(OpenCompetitionFile(path), 0) << path;
  const std::string records = testing::DescribeRecords();
  Event().Reset();
  return records;
}

TEST_F(NetCopyChoiceTest, TheOperatorChoosesWhichWorkstationTheCopyComesFrom) {
  MakeHomes({"a", "b", "c"}, Build);
  const std::string fileC = BuildOther(Home("c"));
  const uint16_t portB = FreePort();
  const uint16_t portC = FreePort();
  ASSERT_NE(portB, portC);
  Settings("a", "Active=1\r\nSend_IP_1=127.0.0.1:" + std::to_string(portB) + " Open\r\nSend_IP_2=127.0.0.1:" +
                    std::to_string(portC) + " Open\r\n");
  Settings("b", "Listening=1\r\nPortti=" + std::to_string(portB) + "\r\n");
  Settings("c", "Listening=1\r\nPortti=" + std::to_string(portC) + "\r\n");
  ASSERT_TRUE(Start("b", {"VerkkoServer"})) << programs_["b"].TitleList();
  // C on its own competition file.
  RealProgram& c = programs_["c"];
  std::string why;
  ASSERT_TRUE(serverC_.Run([&] { return c.Start(Home("c"), {fileC}, {}, &why); })) << why;
  ASSERT_TRUE(c.AnswerBox("VerkkoServer", XK_Return, 1500)) << c.TitleList();
  ASSERT_TRUE(c.WaitForWindow("sprintti.dat")) << c.TitleList();
  RealProgram& a = programs_["a"];
  ASSERT_TRUE(a.Start(Home("a"), {(Home("a") / "kisa.dat").string()}, {"TIKORA_FILE_CHOOSER=fltk"}, &why)) << why;
  ASSERT_TRUE(a.AnswerBox("VerkkoClient", XK_Return, 1500)) << a.TitleList();
  const XWindow mainA = a.WaitForWindow("kisa.dat");
  ASSERT_TRUE(mainA) << a.TitleList();
  a.WaitUntil([] { return false; }, 100);  // its connects, started before its box, have ended

  // "Laitteet", its fourth command: the choice of the workstation, the first chosen.
  ASSERT_TRUE(a.MenuCommandByClick(mainA, 40158)) << a.TitleList();
  const XWindow choice = a.WaitForWindow("Imurointi verkosta");
  ASSERT_TRUE(choice) << "no choice of the source: " << a.TitleList() << a.Output();
  a.WaitUntilPainted(choice, 50);
  a.Screenshot(choice, "network_real_copy_choice");
  // The second row, C, with the keyboard, then OK.
  a.Focus(choice);
  a.Key(XK_Down);
  a.WaitUntil([] { return false; }, 10);
  a.Screenshot(choice, "network_real_copy_choice_second");
  ASSERT_TRUE(a.ClickControl(choice, "IMUROINTI_LAHDE", 1));

  // The copy ends in the save box, offering C's file name in A's folder.
  const XWindow chooser = a.WaitForWindow("Tilanne talteen");
  ASSERT_TRUE(chooser) << a.TitleList() << a.Output();
  a.WaitUntilPainted(chooser, 50);
  a.Screenshot(chooser, "network_real_copy_choice_save");
  EXPECT_TRUE(a.FindWindow((Home("a") / "sprintti.dat").string())) << "offered as C's file: " << a.TitleList();
  a.Key(XK_F2);
  ASSERT_TRUE(a.WaitForFile("valitalletus.tmp")) << a.TitleList();
  EXPECT_EQ(Records((Home("a") / "valitalletus.tmp").string()), Records(fileC)) << "not C's competition, byte for byte";
}

}  // namespace
}  // namespace tikora::program
