// A draw or a numbering of the start order that would give a relay team a bib whose
// legs' bibs do not fit the bib field (leg number last: bib * 10 + leg) is refused before
// anything of the class changes, and told; the largest bibs that fit are given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/relay_teams.h"
#include "core/service_hooks.h"
#include "core/work_folder.h"
#include "network/event_output.h"
#include "platform/tests/temp_dir.h"
#include "registration/relay_team_records.h"
#include "results/placings.h"
#include "starts/class_draw.h"
#include "starts/start_order_assign.h"
#include "starts/start_times.h"

namespace tikora {
namespace {

constexpr int32_t kTen = 3600000;

class LegBibFitStartsTest : public ::testing::Test {
 public:
  void SetUp() override {
    SetWorkFolder(temp.path().string());
    Event().Reset(100, 12);
    Services().Reset();
    EventOutput().Reset();
    MissingBibs().Reset();
    DrawRandom().Reset();
    teams.clear();
    relay = CreateRelayClass(0, "VIESTI");
    ClassAt(relay).legs = 3;
    ClassAt(relay).flags[0] = kClassLegPrintedLast;
    ClassAt(relay).firstStart = kTen;
    for (int t = 0; t < 3; ++t) teams.push_back(static_cast<uint16_t>(AddRelayTeam(relay, 10 + t, "Seura", "Joukkue", 0)));
  }
  // Every bib and start of the class's records, in table order.
  std::vector<std::pair<int, int32_t>> State() {
    std::vector<std::pair<int, int32_t>> out;
    for (int i = 0; i < Event().CompetitorCount(); ++i) out.push_back({CompetitorAt(i).bib, CompetitorAt(i).startTime});
    return out;
  }
  OperatorNotice Notice() {
    return [this](const OperatorMessage& m) { told.push_back(m.text + " / " + m.caption); };
  }
  // The teams' legs follow their bibs, and none is under a clash bib.
  void ExpectLegsFollow() {
    for (uint16_t team : teams) {
      std::vector<int16_t> members(6, -1);
      ASSERT_GE(CheckRelayTeam(team, members, 3), 1);
      for (int leg = 1; leg <= 3; ++leg)
        EXPECT_EQ(CompetitorAt(members[static_cast<size_t>(leg)]).bib, LegBib(relay, CompetitorAt(team).bib, leg, 3));
    }
  }

  testing::TempDir temp;
  int relay = 0;
  std::vector<uint16_t> teams;
  std::vector<std::string> told;
};

const char* const kRefused =
    "Joukkueen nro 3277 ei sovi sarjaan VIESTI: osuuksien numerot menisiv\xC3\xA4t yli 32767.\n"
    "Suurin sopiva joukkueen nro on 3276.\nArvontaa ei tehty. / Arvonta";

TEST_F(LegBibFitStartsTest, ANumberingPastTheLargestFittingBibChangesNothingAndIsTold) {
  struct Case {
    const char* what;
    int (*run)(LegBibFitStartsTest&, const OperatorNotice&);
  } cases[] = {
      {"the draw", [](LegBibFitStartsTest& t, const OperatorNotice& n) {
         return static_cast<int>(DrawClass(t.relay, DrawOptions{}, n));
       }},
      {"the start order of the class", [](LegBibFitStartsTest& t, const OperatorNotice& n) {
         return static_cast<int>(AssignBibsAndStarts(t.relay, t.teams, false, false, 0, 3, n));
       }},
      {"the start order by ranking points", [](LegBibFitStartsTest& t, const OperatorNotice& n) {
         std::vector<uint16_t> list = t.teams;
         list.push_back(kEndOfOrder);
         return OrderByRankingPoints(t.relay, list, false, false, 0, true, n);
       }},
      {"several classes numbered together", [](LegBibFitStartsTest& t, const OperatorNotice& n) {
         return AssignBibsAndStartsFrom(3, t.teams, ClassAt(t.relay).firstNumber, kTen, 1, 60, n);
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SetUp();
    ClassAt(relay).firstNumber = 3275;  // 3275, 3276, 3277: the last one's legs would pass 32767
    const auto before = State();
    told.clear();
    EXPECT_LT(k.run(*this, Notice()), 0);
    EXPECT_EQ(told, (std::vector<std::string>{kRefused}));
    EXPECT_EQ(State(), before) << "nothing changed";
    EXPECT_FALSE(ClassAt(relay).flags[0] & kClassDrawn);

    ClassAt(relay).firstNumber = 3274;  // up to 3276: 32763 the last leg's bib
    told.clear();
    EXPECT_GE(k.run(*this, Notice()), 0);
    EXPECT_TRUE(told.empty());
    ExpectLegsFollow();
  }
}

}  // namespace
}  // namespace tikora
