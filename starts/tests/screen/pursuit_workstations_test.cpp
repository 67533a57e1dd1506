// A pursuit renumbers its class at workstation A while B listens: B must hold every
// competitor on the bib A gave it, so that a finish typed at A afterwards lands on the
// same person at B. Two real programs, each on an X server of its own; what each holds
// is read from its interim save (F2).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>

#include "app/tests/real_program.h"
#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "services/class_selection.h"
#include "platform/socket.h"
#include "platform/tests/temp_dir.h"
#include "starts/pursuit_dialog.h"

namespace tikora::program {
namespace {

constexpr int32_t kNoon = 4320000;

// bib, start, finish
using Holding = std::map<std::string, std::tuple<int, int32_t, int32_t>>;

class PursuitWorkstationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XServer::Get().Ready()) GTEST_SKIP() << XServer::Get().Why();
    for (const char* name : {"a", "b"}) std::filesystem::create_directories(root_.path() / name);
  }
  std::filesystem::path Home(const char* name) const { return root_.path() / name; }

  // H21 of four with results: bib k is "Hiihtäjä k", and the higher the bib the faster,
  // so a pursuit numbered from 1 turns every bib around.
  std::string Competition(const std::filesystem::path& home) {
    Event().Reset();
    const int cls = CreateClass(0, "H21", 0);
    for (int k = 1; k <= 4; ++k) {
      Competitor& c = CompetitorAt(AddCompetitor(cls, k, "Hiiht\xe4j\xe4 " + std::to_string(k), false));
      c.startTime = kNoon;
      c.totalTime = 180000 - 1000 * k;
      c.finishTime = kNoon + c.totalTime;
    }
    Sarjatarkistus();
    const std::string path = (home / "kisa.dat").string();
    EXPECT_GE(SaveCompetitionFile(path), 0);
    Event().Reset();
    return path;
  }

  static void Ini(const std::filesystem::path& home, const std::string& network) {
    std::ofstream((home / "Tikora.ini").string(), std::ios::binary)
        << "[Tulostus]\r\nTiedosto=" << (home / "tuloste.txt").string() << "\r\n[Network]\r\n" << network;
  }

  // The interim save of the program by name; empty until it could be read.
  static Holding Saved(RealProgram& program, const XWindow& main, const std::filesystem::path& home) {
    const std::filesystem::path file = home / "valitalletus.tmp";
    std::filesystem::remove(file);
    program.Focus(main);
    program.Key(XK_F2);
    Holding held;
    if (!program.WaitForFile(file, {}, 100)) return held;
    Event().Reset();
    if (OpenCompetitionFile(file.string()) >= 0)
      for (int i = 0; i < Event().CompetitorCount(); ++i) {
        const Competitor& c = CompetitorAt(i);
        held[TrimmedField(c.name.data(), 32)] = {c.bib, c.startTime, c.finishTime};
      }
    Event().Reset();
    return held;
  }

  tikora::testing::TempDir root_;
};

TEST_F(PursuitWorkstationsTest, BibsRenumberedAtAAreTheSameAtBAndALaterFinishFindsTheSamePerson) {
  int error = 0;
  const platform::SocketHandle probe = platform::ListenTcp(0, &error);
  const uint16_t port = platform::LocalPort(probe);
  platform::CloseSocket(probe);
  ASSERT_NE(port, 0);
  Ini(Home("a"), "Active=1\r\nSend_IP_1=127.0.0.1:" + std::to_string(port) + " Open\r\n");
  Ini(Home("b"), "Listening=1\r\nPortti=" + std::to_string(port) + "\r\n");
  SecondXServer serverB;
  ASSERT_FALSE(serverB.Display().empty()) << "no second X server";
  RealProgram b;
  std::string why;
  const std::string fileB = Competition(Home("b"));
  ASSERT_TRUE(serverB.Run([&] { return b.Start(Home("b"), {fileB}, {}, &why); })) << why;
  ASSERT_TRUE(b.AnswerBox("VerkkoServer", XK_Return, 1500)) << b.Output();
  XWindow mainB = b.WaitForWindow("kisa.dat");
  ASSERT_TRUE(mainB) << b.TitleList() << b.Output();

  RealProgram a;
  ASSERT_TRUE(a.Start(Home("a"), {Competition(Home("a"))}, {}, &why)) << why;
  ASSERT_TRUE(a.AnswerBox("VerkkoClient", XK_Return, 1500)) << a.Output();
  XWindow mainA = a.WaitForWindow("kisa.dat");
  ASSERT_TRUE(mainA) << a.TitleList() << a.Output();

  // At A: "Takaa-ajo", the first start and the first bib typed, the pursuit computed.
  using namespace pursuit_ids;
  ASSERT_TRUE(a.MenuCommandByClick(mainA, kCmdPursuitDialog)) << a.TitleList();
  XWindow pursuit = a.WaitForWindow("Takaa-ajo");
  ASSERT_TRUE(pursuit) << a.TitleList();
  a.WaitUntilPainted(pursuit);
  a.Focus(pursuit);
  ASSERT_TRUE(a.FillControl(pursuit, "TAKAAAJO", kFirstStart, "14.00.00"));
  ASSERT_TRUE(a.FillControl(pursuit, "TAKAAAJO", kFirstBib, "1"));
  ASSERT_TRUE(a.ClickControl(pursuit, "TAKAAAJO", kPursuit));
  a.WaitUntilPainted(pursuit);
  a.Screenshot(pursuit, "starts_real_pursuit_renumbered");
  ASSERT_TRUE(a.ClickControl(pursuit, "TAKAAAJO", kDone));
  ASSERT_TRUE(a.WaitForWindowGone("Takaa-ajo")) << a.TitleList();

  // Then a finish for the new bib 1 (the fastest, "Hiihtäjä 4"): F10, the bib, Enter, F1.
  a.Focus(mainA);
  a.Click(mainA, mainA.width / 2, mainA.height / 2);
  a.Key(XK_F10);
  a.WaitUntil([] { return false; }, 10);
  a.Key(XK_Down);
  a.Type("1");
  a.Key(XK_Return);
  a.WaitUntil([] { return false; }, 10);
  a.Key(XK_F1);
  a.WaitUntil([] { return false; }, 10);
  a.Screenshot(mainA, "starts_real_pursuit_finish_at_a");

  const Holding atA = Saved(a, mainA, Home("a"));
  ASSERT_EQ(atA.size(), 4u) << a.Output();
  const auto& [bib, start, finish] = atA.at("Hiiht\xe4j\xe4 4");
  EXPECT_EQ(bib, 1) << "the fastest starts first";
  EXPECT_EQ(start, 14 * 360000);
  EXPECT_GT(finish, 0) << "the finish typed for bib 1";
  EXPECT_EQ(std::get<0>(atA.at("Hiiht\xe4j\xe4 1")), 4);

  Holding atB;
  const bool same = b.WaitUntil([&] {
    atB = Saved(b, mainB, Home("b"));
    return atB == atA;
  }, 60);
  b.Screenshot(b.FindWindow("kisa.dat"), "starts_real_pursuit_at_b");
  EXPECT_TRUE(same) << "B: " << [&] {
    std::string text;
    for (const auto& [name, held] : atB)
      text += name + " " + std::to_string(std::get<0>(held)) + " " + std::to_string(std::get<1>(held)) + " " +
              std::to_string(std::get<2>(held)) + "; ";
    return text;
  }() << "\n" << b.Output();
  a.Kill();
  b.Kill();
}

}  // namespace
}  // namespace tikora::program
