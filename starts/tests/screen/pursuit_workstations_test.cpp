// A pursuit renumbers its class at workstation A while B listens: B must hold every
// competitor on the bib A gave it, so that a finish typed at A afterwards lands on the
// same person at B. Two real programs, each on an X server of its own; what each holds
// is read from its interim save (F2).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <tuple>

#include "app/tests/real_program.h"
#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "network/tests/screen/two_homes.h"
#include "services/class_selection.h"
#include "platform/tests/temp_dir.h"
#include "starts/pursuit_dialog.h"

namespace tikora::program {
namespace {

constexpr int32_t kNoon = 4320000;

// bib, start, finish
using Holding = std::map<std::string, std::tuple<int, int32_t, int32_t>>;

class PursuitWorkstationsTest : public TwoHomesTest {
 protected:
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
};

TEST_F(PursuitWorkstationsTest, BibsRenumberedAtAAreTheSameAtBAndALaterFinishFindsTheSamePerson) {
  ASSERT_TRUE(SendToB()) << "no free port";
  SenderAndListener two;
  ASSERT_NO_FATAL_FAILURE(StartBoth(two, Competition(Home("b")), Competition(Home("a"))));

  // At A: "Takaa-ajo", the first start and the first bib typed, the pursuit computed.
  using namespace pursuit_ids;
  ASSERT_TRUE(two.a.MenuCommandByClick(two.mainA, kCmdPursuitDialog)) << two.a.TitleList();
  XWindow pursuit = two.a.WaitForWindow("Takaa-ajo");
  ASSERT_TRUE(pursuit) << two.a.TitleList();
  two.a.WaitUntilPainted(pursuit);
  two.a.Focus(pursuit);
  ASSERT_TRUE(two.a.FillControl(pursuit, "TAKAAAJO", kFirstStart, "14.00.00"));
  ASSERT_TRUE(two.a.FillControl(pursuit, "TAKAAAJO", kFirstBib, "1"));
  ASSERT_TRUE(two.a.ClickControl(pursuit, "TAKAAAJO", kPursuit));
  two.a.WaitUntilPainted(pursuit);
  two.a.Screenshot(pursuit, "starts_real_pursuit_renumbered");
  ASSERT_TRUE(two.a.ClickControl(pursuit, "TAKAAAJO", kDone));
  ASSERT_TRUE(two.a.WaitForWindowGone("Takaa-ajo")) << two.a.TitleList();

  // Then a finish for the new bib 1 (the fastest, "Hiihtäjä 4"): F10, the bib, Enter, F1.
  two.a.Focus(two.mainA);
  two.a.Click(two.mainA, two.mainA.width / 2, two.mainA.height / 2);
  two.a.Key(XK_F10);
  two.a.WaitUntil([] { return false; }, 10);
  two.a.Key(XK_Down);
  two.a.Type("1");
  two.a.Key(XK_Return);
  two.a.WaitUntil([] { return false; }, 10);
  two.a.Key(XK_F1);
  two.a.WaitUntil([] { return false; }, 10);
  two.a.Screenshot(two.mainA, "starts_real_pursuit_finish_at_a");

  const Holding atA = Saved(two.a, two.mainA, Home("a"));
  ASSERT_EQ(atA.size(), 4u) << two.a.Output();
  const auto& [bib, start, finish] = atA.at("Hiiht\xe4j\xe4 4");
  EXPECT_EQ(bib, 1) << "the fastest starts first";
  EXPECT_EQ(start, 14 * 360000);
  EXPECT_GT(finish, 0) << "the finish typed for bib 1";
  EXPECT_EQ(std::get<0>(atA.at("Hiiht\xe4j\xe4 1")), 4);

  Holding atB;
  const bool same = two.b.WaitUntil([&] {
    atB = Saved(two.b, two.mainB, Home("b"));
    return atB == atA;
  }, 60);
  two.b.Screenshot(two.b.FindWindow("kisa.dat"), "starts_real_pursuit_at_b");
  EXPECT_TRUE(same) << "B: " << [&] {
    std::string text;
    for (const auto& [name, held] : atB)
      text += name + " " + std::to_string(std::get<0>(held)) + " " + std::to_string(std::get<1>(held)) + " " +
              std::to_string(std::get<2>(held)) + "; ";
    return text;
  }() << "\n" << two.b.Output();
  two.a.Kill();
  two.b.Kill();
}

}  // namespace
}  // namespace tikora::program
