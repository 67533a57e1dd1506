// The split page's time sort at one real program reaches the other: two tikora programs,
// each on an X server of its own, A sending its changes to B, which listens. At A the
// operator opens the competitor from the registration desk, sorts the split times on the
// sheet's split page and accepts the sheet; B's interim save holds the sorted splits.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/tests/real_program.h"
#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/point_nodes.h"
#include "platform/socket.h"
#include "platform/window/dialog.h"
#include "platform/tests/temp_dir.h"
#include "registration/licence_registration.h"
#include "registration/registration_ids.h"
#include "registration/sheet_controls.h"

namespace tikora::program {
namespace {

constexpr int32_t kRaceStart = 360000;  // 1.00.00

uint16_t PortNobodyHolds() {
  int error = 0;
  const platform::SocketHandle s = platform::ListenTcp(0, &error);
  const uint16_t port = platform::LocalPort(s);
  platform::CloseSocket(s);
  return port;
}

class SplitSortTwoWorkstationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XServer::Get().Ready()) GTEST_SKIP() << XServer::Get().Why();
    std::filesystem::create_directories(root_.path() / "a");
    std::filesystem::create_directories(root_.path() / "b");
  }
  void TearDown() override { Event().Reset(); }

  std::filesystem::path Home(const char* name) const { return root_.path() / name; }

  // H21 with split points at 2.5 and 5 km; Virta Aatu passed them in the wrong order, as
  // a reader that gave the times to the wrong points leaves them.
  std::string Competition(const std::filesystem::path& home) {
    Event().Reset();
    const int h21 = CreateClass(0, "H21", 0);
    SetClassPointNode(h21, 2.5f, 0, 'V', 'V', 'G');
    SetClassPointNode(h21, 5.0f, 0, 'V', 'V', 'G');
    const int i = AddCompetitor(h21, 1, "Virta Aatu", false);
    CompetitorAt(i).startTime = kRaceStart;
    SetPointNode(true, i, 2.5f, kRaceStart + 60000, 'V');
    SetPointNode(true, i, 5.0f, kRaceStart + 30000, 'V');
    const std::string path = (home / "kisa.dat").string();
    EXPECT_GE(SaveCompetitionFile(path), 0);
    Event().Reset();
    return path;
  }

  static void Ini(const std::filesystem::path& home, const std::string& more) {
    std::ofstream((home / "Tikora.ini").string(), std::ios::binary)
        << "[Tulostus]\r\nTiedosto=" << (home / "tuloste.txt").string() << "\r\n" << more;
  }

  // Virta Aatu's splits at 2.5 and 5 km in B's interim save (F2), once they are sorted.
  bool SortedAtB(RealProgram& b) {
    const std::filesystem::path save = Home("b") / "valitalletus.tmp";
    std::filesystem::remove(save);
    b.Key(XK_F2);
    if (!b.WaitUntil([&] { return std::filesystem::exists(save); }, 100)) return false;
    Event().Reset();
    if (OpenCompetitionFile(save.string()) < 1) return false;
    uint32_t first = 0, second = 0;
    GetCompetitorPointValue(CompetitorAt(0), 2.5f, 'V', &first);
    GetCompetitorPointValue(CompetitorAt(0), 5.0f, 'V', &second);
    seenAtB_ = std::to_string(first) + " " + std::to_string(second);
    return first == kRaceStart + 30000 && second == kRaceStart + 60000;
  }

  tikora::testing::TempDir root_;
  std::string seenAtB_;
};

TEST_F(SplitSortTwoWorkstationsTest, SplitTimesSortedOnTheSheetAtAAreSortedAtB) {
  const uint16_t port = PortNobodyHolds();
  ASSERT_NE(port, 0);
  Ini(Home("a"), "[Network]\r\nActive=1\r\nSend_IP_1=127.0.0.1:" + std::to_string(port) + " Open\r\n");
  Ini(Home("b"), "[Network]\r\nListening=1\r\nPortti=" + std::to_string(port) + "\r\n");
  SecondXServer serverB;
  ASSERT_FALSE(serverB.Display().empty()) << "no second X server";
  RealProgram b;
  std::string why;
  const std::string fileB = Competition(Home("b"));
  ASSERT_TRUE(serverB.Run([&] { return b.Start(Home("b"), {fileB}, {}, &why); })) << why;
  ASSERT_TRUE(b.AnswerBox("VerkkoServer", XK_Return, 1500)) << b.Output();
  ASSERT_TRUE(b.WaitForWindow("kisa.dat")) << b.TitleList() << b.Output();

  RealProgram a;
  ASSERT_TRUE(a.Start(Home("a"), {Competition(Home("a"))}, {}, &why)) << why;
  ASSERT_TRUE(a.AnswerBox("VerkkoClient", XK_Return, 1500)) << a.Output();
  XWindow mainA = a.WaitForWindow("kisa.dat");
  ASSERT_TRUE(mainA) << a.TitleList() << a.Output();
  const auto settle = [&](int polls) { a.WaitUntil([] { return false; }, polls); };

  // The registration desk, Virta found by name and opened.
  ASSERT_TRUE(a.MenuCommandByClick(mainA, kCmdRegistration)) << a.TitleList();
  XWindow desk = a.WaitForWindow("Ilmoittautuminen", 500);
  ASSERT_TRUE(desk) << a.TitleList();
  settle(25);
  ASSERT_TRUE(a.ClickControl(desk, "LISENSSIT", registration_ids::kCurrentName));
  ASSERT_TRUE(a.WaitForKeyboard(desk)) << "the keyboard never came to the desk";
  a.Type("Virta");
  settle(15);
  ASSERT_TRUE(a.ClickControl(desk, "LISENSSIT", registration_ids::kNameSearch));
  settle(25);
  // The first row of the search's results.
  const platform::DialogTemplate* t = platform::FindDialogTemplate("LISENSSIT");
  ASSERT_NE(t, nullptr);
  for (const auto& c : t->controls) {
    if (c.id != registration_ids::kResultList) continue;
    double sx = 1, sy = 1;
    RealProgram::DialogScale(&sx, &sy);
    const platform::Rect r = platform::DialogUnitsToPixels(c.x, c.y, c.cx, c.cy);
    a.Click(desk, static_cast<int>((r.left + 20) * sx), static_cast<int>((r.top + 6) * sy));
  }
  settle(25);
  ASSERT_TRUE(a.ClickControl(desk, "LISENSSIT", registration_ids::kEdit));
  XWindow sheet = a.WaitForWindow("Virta Aatu", 500);
  ASSERT_TRUE(sheet) << a.TitleList();
  settle(25);

  // Ctrl+Tab twice: "Nimi", "Tulos", "Väliajat"; the sort, then the sheet's OK. The keys
  // go once the server hands them to the sheet.
  ASSERT_TRUE(a.WaitForKeyboard(sheet)) << "the keyboard never came to the sheet";
  for (int k = 0; k < 2; ++k) {
    a.Key(XK_Tab, ControlMask);
    settle(25);
  }
  ASSERT_TRUE(a.ClickPageControl(sheet, "Urhen_Valiaika", sheet_ids::kSplitSort));
  settle(25);
  a.Screenshot(sheet, "results_two_workstations_split_sorted");
  a.Click(sheet, sheet.width - 6 - 252 + 40, sheet.height - 44 + 9 + 13);
  ASSERT_TRUE(a.WaitForWindowGone("Virta Aatu", 500)) << a.TitleList();
  ASSERT_TRUE(a.ClickControl(desk, "LISENSSIT", registration_ids::kDone));
  ASSERT_TRUE(a.WaitForWindowGone("Ilmoittautuminen", 500)) << a.TitleList();

  bool sorted = false;
  for (int attempt = 0; attempt < 20 && !sorted; ++attempt) sorted = SortedAtB(b);
  b.Screenshot(b.FindWindow("kisa.dat"), "results_two_workstations_split_received");
  EXPECT_TRUE(sorted) << "B's splits at 2.5 and 5 km: " << seenAtB_;
  a.Kill();
  b.Kill();
}

}  // namespace
}  // namespace tikora::program
