// Relay teams between three real workstations, all to all, driven as an operator drives
// them: the relay team window ("Viestijoukkueet") and the class standings ("Sarjan
// tilanne"). A team is one competitor whose legs go with it. Registered at A it reaches B
// and C with its legs and their bibs; deleted whole at B it goes with all its legs at
// every workstation and nothing else goes; a leg deleted alone at A (the relay window's
// "Poista", Kyllä for that leg only) goes alone everywhere, its team and the other legs
// staying. Two desks giving one bib to two teams, neither having heard of the other, keep
// both teams everywhere, one under its clash bib with its legs, and say so.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/relay_teams.h"
#include "core/text_utils.h"
#include "network/tests/screen/desk_steps.h"
#include "network/tests/screen/network_sheet_program.h"
#include "network/tests/screen/workstation_crew.h"
#include "registration/relay_leg_classes.h"
#include "registration/relay_team_records.h"
#include "registration/relay_teams_dialog.h"
#include "registration/tests/screen/two_workstations.h"
#include "results/situation/situation_templates.h"

namespace tikora::program {
namespace {

using desk::RowsOf;
using desk::RowsWith;
using Rows = std::vector<std::string>;

constexpr int kCmdClassStandings = 1063;
constexpr const char* kTeamsTemplate = "VIESTIT";
constexpr const char* kTeamsCaption = "Viestijoukkueet";
constexpr const char* kAsk = "Kilpailija poistetaan";

// V3, a relay of three legs run in its leg classes V31..V33, holding "Kuopio" (bib 9, legs
// 109, 209, 309) from the file; H21 of three.
void Build() {
  const int relay = CreateRelayClass(0, "V3");
  ClassAt(relay).legs = 3;
  ClassAt(relay).firstNumber = 1;
  AddRelayLegClasses(relay);
  AddRelayTeam(relay, 9, "Kuopion Hiihtoseura", "Kuopio", 0);
  const int h21 = CreateClass(0, "H21", 0);
  for (int bib = 21; bib <= 23; ++bib) AddCompetitor(h21, bib, "Hiihtaja " + std::to_string(bib), false);
}

// A row per record of a team, sorted: the team it belongs to (a leg tied to none is "?",
// to two both, in the order of their names), its leg, bib and class ("tie Kuopio leg=2
// bib=209 class=V32"). What the save's own rows cannot show: which team a leg belongs
// to. A team record is its own; a leg is the team's whose bib its own follows by the
// class's leg-bib rule, sign and all (team 5: 105, 205; team -5: -105, -205), of the
// teams that carry its team number: two teams made at once at two desks may share one.
void AddTies(Rows* rows) {
  Rows ties;
  const auto nameOf = [](const Competitor& c) { return TrimmedField(c.name.data(), static_cast<int>(c.name.size())); };
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    const int team = TeamNumber(c);
    if (team == 0) continue;
    std::vector<std::string> names;
    if (c.leg == 0) {
      names.push_back(nameOf(c));
    } else {
      for (int j = 0; j < Event().CompetitorCount(); ++j) {
        const Competitor& t = CompetitorAt(j);
        if (t.leg != 0 || TeamNumber(t) != team || (t.bib < 0) != (c.bib < 0)) continue;
        const int sign = t.bib < 0 ? -1 : 1;
        if (c.bib == sign * LegBib(t.classIndex, sign * t.bib, c.leg, ClassAt(t.classIndex).legs))
          names.push_back(nameOf(t));
      }
    }
    std::sort(names.begin(), names.end());
    std::string owners;
    for (const std::string& n : names) owners += (owners.empty() ? "" : "+") + n;
    ties.push_back("tie " + (owners.empty() ? std::string("?") : owners) + " leg=" + std::to_string(c.leg) +
                   " bib=" + std::to_string(c.bib) + " class=" + TrimmedField(ClassAt(c.classIndex).code.data(), 6));
  }
  std::sort(ties.begin(), ties.end());
  rows->insert(rows->end(), ties.begin(), ties.end());
}

// The tie rows of a whole team of three legs whose team bib is `bib` ("tie Lahti leg=0
// bib=1 class=V3" and its legs 101, 201, 301 in V31..V33).
Rows WholeTeam(const std::string& name, int bib) {
  Rows rows = {"tie " + name + " leg=0 bib=" + std::to_string(bib) + " class=V3"};
  for (int leg = 1; leg <= 3; ++leg)
    rows.push_back("tie " + name + " leg=" + std::to_string(leg) + " bib=" + std::to_string(leg * 100 + bib) +
                   " class=V3" + std::to_string(leg));
  return rows;
}

// The save's own rows of a team of `club` named `team` of three legs under team bib
// `bib` (negative: a clash bib, its legs under the clash bibs of theirs).
Rows TeamRecords(const std::string& team, const std::string& club, int bib) {
  const int sign = bib < 0 ? -1 : 1;
  Rows rows = {team + " bib=" + std::to_string(bib) + " class=V3 club=" + club + " "};
  for (int leg = 1; leg <= 3; ++leg)
    rows.push_back("U bib=" + std::to_string(sign * (leg * 100 + sign * bib)) + " class=V3" + std::to_string(leg) +
                   " club=" + club + " ");
  return rows;
}

// What stands everywhere but the teams: Kuopio and H21.
void ExpectTheRestStays(const Rows& rows, const std::string& logs) {
  for (const std::string& tie : WholeTeam("Kuopio", 9))
    EXPECT_EQ(RowsOf(rows, tie), 1u) << tie << "\n" << ::testing::PrintToString(rows) << logs;
  EXPECT_EQ(RowsWith(rows, " class=H21 "), 3u) << ::testing::PrintToString(rows) << logs;
}

class RelayCrewTest : public WorkstationCrewTest {
 protected:
  // The three started all to all; B is A's first send row and A is B's.
  void StartThree() { main_ = StartAllToAll(Build); }

  // Its interim save with the tie rows.
  Rows Saved(const std::string& name) { return TwoWorkstations::SavedWith(programs_[name], main_[name], AddTies); }

  // Its saves until `done` holds of one (the last one taken).
  Rows SavedUntil(const std::string& name, const std::function<bool(const Rows&)>& done) {
    Rows rows;
    for (int attempt = 0; attempt < 80; ++attempt) {
      rows = Saved(name);
      if (!rows.empty() && done(rows)) break;
      programs_[name].WaitUntil([] { return false; }, 25);
    }
    return rows;
  }

  std::string Logs() { return NetworkLinesOf("a") + NetworkLinesOf("b") + NetworkLinesOf("c"); }

  // "Kilpailu" > "Sarjan tilanne" at the program, turned to V3; empty when it did not
  // come.
  XWindow OpenStandings(const std::string& name) {
    RealProgram& program = programs_[name];
    if (!program.MenuCommandByClick(main_[name], kCmdClassStandings)) return {};
    XWindow standings;
    program.WaitUntil([&] {
      for (const XWindow& w : program.Windows())
        if (w.title.find(": V3") != std::string::npos || w.title.find(": H21") != std::string::npos) standings = w;
      return static_cast<bool>(standings);
    });
    // It opens on the class last looked at: "Seuraava" until V3 shows.
    if (standings && standings.title.find("1: V3") == std::string::npos) standings = TurnTo(name, standings, "1: V3");
    if (standings) program.WaitUntilPainted(standings);
    return standings;
  }

  // "Seuraava" in the standings until `caption` shows; the window then, empty when it
  // never showed.
  XWindow TurnTo(const std::string& name, const XWindow& standings, const std::string& caption) {
    RealProgram& program = programs_[name];
    // Five classes: five turns go round them once, one more for a lost click.
    for (int click = 0; click < 6; ++click) {
      program.ClickControl(standings, "SARJATILANNE", kSituationNext);
      if (const XWindow turned = program.WaitForWindow(caption, 300)) return turned;
    }
    return {};
  }

  // Each program's lists, for a person to look at: the class standings of V3 and of its
  // leg classes, shot as `shot`_<name>_<class>.
  void ShootLists(const std::string& shot) {
    for (const char* name : {"a", "b", "c"}) {
      RealProgram& program = programs_[name];
      XWindow standings = OpenStandings(name);
      EXPECT_TRUE(standings) << name << " " << program.TitleList();
      if (!standings) continue;
      for (const char* cls : {"V3", "V31", "V32", "V33"}) {
        if (std::string(cls) != "V3") standings = TurnTo(name, standings, std::string(": ") + cls);
        EXPECT_TRUE(standings) << name << " never showed " << cls << "\n" << program.TitleList();
        if (!standings) break;
        program.WaitUntilPainted(standings);
        program.Screenshot(standings, shot + "_" + name + "_" + cls);
      }
      if (!standings) standings = program.WaitForWindow(": ", 50);
      if (standings) program.Close(standings);
      EXPECT_TRUE(program.WaitUntil([&] { return program.Windows().size() == 1; }, 300)) << program.TitleList();
    }
  }

  // Quiet: the saves of all three until they agree and `settled` holds of them (the last
  // ones taken), checked to agree; the lists shot (ShootLists) as `shot`. A's save.
  Rows AllAlike(const std::function<bool(const Rows&)>& settled, const std::string& shot) {
    Rows atA, atB, atC;
    for (int attempt = 0; attempt < 80; ++attempt) {
      atA = Saved("a");
      atB = Saved("b");
      atC = Saved("c");
      if (!atA.empty() && atA == atB && atB == atC && settled(atA)) break;
      programs_["a"].WaitUntil([] { return false; }, 25);
    }
    ShootLists(shot);
    EXPECT_FALSE(atA.empty() || atB.empty() || atC.empty()) << "no interim save";
    EXPECT_EQ(atA, atB) << Differences(atA, atB) << Logs();
    EXPECT_EQ(atB, atC) << Differences(atB, atC) << Logs();
    return atA;
  }

  // "Ilmoittautumiset" > "Viestijoukkueet" at the program, painted.
  XWindow OpenTeams(const std::string& name) {
    RealProgram& program = programs_[name];
    if (!program.MenuCommandByClick(main_[name], kCmdRelayTeams)) return {};
    const XWindow teams = program.WaitForWindow(kTeamsCaption);
    if (teams) program.WaitUntilPainted(teams);
    return teams;
  }

  // In the relay window: a team of `club` named `team` asked for `bib`, "Ilmoita"; shot as
  // `shot`.
  void Register(const std::string& name, const XWindow& teams, const std::string& club, const std::string& team,
                int bib, const std::string& shot) {
    RealProgram& program = programs_[name];
    ASSERT_TRUE(program.FillControl(teams, kTeamsTemplate, kTeamNumber, std::to_string(bib)));
    ASSERT_TRUE(program.FillControl(teams, kTeamsTemplate, kTeamClub, club));
    ASSERT_TRUE(program.FillControl(teams, kTeamsTemplate, kTeamName, team));
    ASSERT_TRUE(program.ClickControl(teams, kTeamsTemplate, kTeamRegister));
    program.WaitUntilPainted(teams);
    program.Screenshot(teams, shot);
    EXPECT_FALSE(program.FindWindow("Sama numero")) << name << ": asked about a bib\n" << program.TitleList();
  }

  // "Valmis": the relay window closed.
  void CloseTeams(const std::string& name, const XWindow& teams) {
    RealProgram& program = programs_[name];
    ASSERT_TRUE(program.ClickControl(teams, kTeamsTemplate, kTeamDone));
    ASSERT_TRUE(program.WaitForWindowGone(kTeamsCaption)) << program.TitleList();
  }

  // The question standing, answered (Kyllä for `yes`) and shot as `shot` first; a click
  // a loaded X server lost is given again while the same box stands. Whether it went.
  bool Answer(const std::string& name, bool yes, const std::string& shot) {
    RealProgram& program = programs_[name];
    const XWindow ask = program.WaitForWindow(kAsk);
    if (!ask) return false;
    program.WaitUntilPainted(ask);
    program.Screenshot(ask, shot);
    for (int click = 0; click < 3; ++click) {
      program.ClickBoxButton(ask, yes ? 0 : 1, 2);
      if (program.WaitUntil(
              [&] {
                const XWindow now = program.FindWindow(kAsk);
                return !now || now.id != ask.id;
              },
              500))
        return true;
    }
    return false;
  }

  // Each "Kilpailija poistetaan" asked in turn answered from `answers`, each shot as
  // `shot`_<k>; then no question is left. One beyond them is a failure, shot, and
  // answered Ei (as are any after it), so that nothing more is deleted.
  void AnswerDeletions(const std::string& name, const std::vector<bool>& answers, const std::string& shot) {
    RealProgram& program = programs_[name];
    for (size_t k = 0; k < answers.size(); ++k)
      ASSERT_TRUE(Answer(name, answers[k], shot + "_" + std::to_string(k))) << "question " << k << "\n"
                                                                            << program.TitleList();
    if (!program.WaitForWindow(kAsk, 100)) return;
    ADD_FAILURE() << "a question beyond the team's records (" << shot << "_beyond_*)";
    for (int k = 0; k < 8 && program.WaitForWindow(kAsk, 100); ++k)
      ASSERT_TRUE(Answer(name, false, shot + "_beyond_" + std::to_string(k))) << program.TitleList();
  }

  // A and B close their rows to each other ("Sulje valitut"); each registers a team
  // asking bib 5, unaware of the other's (C hears both), and the rows are connected
  // again. With `numbersApart` B registers "Ekstra" (bib 20) first, so that its team
  // takes a team number of its own (each desk numbers a team after the highest it
  // holds). The saves once all three agree on both teams (A's).
  Rows GiveBibFiveToTwoTeamsAtOnce(bool numbersApart = false) {
    OnFirstSendRow(programs_["a"], main_["a"], true, kCloseChosen, "network_real_relay_clash_row_closed_at_a");
    if (HasFatalFailure()) return {};
    OnFirstSendRow(programs_["b"], main_["b"], true, kCloseChosen, "network_real_relay_clash_row_closed_at_b");
    if (HasFatalFailure()) return {};

    const XWindow teamsA = OpenTeams("a");
    EXPECT_TRUE(teamsA) << programs_["a"].TitleList();
    if (!teamsA) return {};
    Register("a", teamsA, "Kalevan Kisa", "Kaleva", 5, "network_real_relay_clash_registered_at_a");
    if (HasFatalFailure()) return {};
    CloseTeams("a", teamsA);
    if (HasFatalFailure()) return {};
    Rows rows = SavedUntil("c", [](const Rows& r) { return RowsOf(r, "tie Kaleva leg=3 ") == 1; });
    EXPECT_EQ(RowsOf(rows, "tie Kaleva leg=3 "), 1u) << "A's team never reached C\n"
                                                     << ::testing::PrintToString(rows) << Logs();
    rows = Saved("b");
    EXPECT_EQ(RowsWith(rows, "Kaleva"), 0u) << "B was not unaware\n" << ::testing::PrintToString(rows);
    if (HasFailure()) return {};

    const XWindow teamsB = OpenTeams("b");
    EXPECT_TRUE(teamsB) << programs_["b"].TitleList();
    if (!teamsB) return {};
    if (numbersApart) {
      Register("b", teamsB, "Ekstra", "Ekstra", 20, "network_real_relay_clash_extra_registered_at_b");
      if (HasFatalFailure()) return {};
    }
    Register("b", teamsB, "Imatran Urheilijat", "Imatra", 5, "network_real_relay_clash_registered_at_b");
    if (HasFatalFailure()) return {};
    CloseTeams("b", teamsB);
    if (HasFatalFailure()) return {};

    OnFirstSendRow(programs_["a"], main_["a"], false, kConnectChosen, "network_real_relay_clash_row_connected_at_a");
    if (HasFatalFailure()) return {};
    OnFirstSendRow(programs_["b"], main_["b"], false, kConnectChosen, "network_real_relay_clash_row_connected_at_b");
    if (HasFatalFailure()) return {};
    return AllAlike([](const Rows& r) { return RowsOf(r, "Kaleva bib=") == 1 && RowsOf(r, "Imatra bib=") == 1; },
                    "network_real_relay_clash");
  }

  // A's relay window: "Poista" on its last team, Kaleva (under -5), Kyllä to each of
  // the four questions its four records take. At every workstation Kaleva has gone with
  // its legs, and Imatra stands whole at 5. The saves then (A's); shots named `shot`.
  Rows DeleteKalevaWholeAtA(const std::string& shot) {
    const XWindow teams = OpenTeams("a");
    EXPECT_TRUE(teams) << programs_["a"].TitleList();
    if (!teams) return {};
    programs_["a"].Screenshot(teams, shot + "_window_at_a");
    EXPECT_TRUE(programs_["a"].ClickControl(teams, kTeamsTemplate, kTeamDelete));
    AnswerDeletions("a", {true, true, true, true}, shot + "_at_a_asked");
    if (HasFatalFailure()) return {};
    CloseTeams("a", teams);
    if (HasFatalFailure()) return {};
    const Rows rows = AllAlike([](const Rows& r) { return RowsWith(r, "Kalevan Kisa") == 0; }, shot);
    const std::string logs = Logs();
    EXPECT_EQ(RowsWith(rows, "Kalevan Kisa"), 0u) << ::testing::PrintToString(rows) << logs;
    for (const std::string& row : TeamRecords("Imatra", "Imatran Urheilijat", 5))
      EXPECT_EQ(RowsOf(rows, row), 1u) << row << "\n" << ::testing::PrintToString(rows) << logs;
    for (const std::string& tie : WholeTeam("Imatra", 5))
      EXPECT_EQ(RowsOf(rows, tie), 1u) << tie << "\n" << ::testing::PrintToString(rows) << logs;
    ExpectTheRestStays(rows, logs);
    return rows;
  }

  std::map<std::string, XWindow> main_;
};

TEST_F(RelayCrewTest, ATeamGoesWithItsLegsAndALegDeletedAloneGoesAloneAtEveryWorkstation) {
  StartThree();
  ASSERT_FALSE(HasFailure());

  // A registers Lahti (bib 1) and Vuokatti (bib 2) in the relay window.
  const XWindow teamsA = OpenTeams("a");
  ASSERT_TRUE(teamsA) << programs_["a"].TitleList();
  programs_["a"].Screenshot(teamsA, "network_real_relay_window_at_a");
  Register("a", teamsA, "Lahden Hiihtoseura", "Lahti", 1, "network_real_relay_lahti_registered_at_a");
  ASSERT_FALSE(HasFatalFailure());
  Register("a", teamsA, "Vuokatti Ski", "Vuokatti", 2, "network_real_relay_vuokatti_registered_at_a");
  ASSERT_FALSE(HasFatalFailure());
  CloseTeams("a", teamsA);
  ASSERT_FALSE(HasFatalFailure());

  // Both reach B and C with their legs, under the same bibs.
  const auto holds = [](const Rows& rows, const Rows& ties) {
    return std::all_of(ties.begin(), ties.end(), [&](const std::string& t) { return RowsOf(rows, t) == 1; });
  };
  Rows rows =
      AllAlike([&](const Rows& r) { return holds(r, WholeTeam("Lahti", 1)) && holds(r, WholeTeam("Vuokatti", 2)); },
               "network_real_relay_registered");
  for (const Rows& team : {WholeTeam("Lahti", 1), WholeTeam("Vuokatti", 2)})
    for (const std::string& tie : team)
      EXPECT_EQ(RowsOf(rows, tie), 1u) << tie << "\n" << ::testing::PrintToString(rows);
  EXPECT_EQ(RowsOf(rows, "tie "), 12u) << ::testing::PrintToString(rows);
  ExpectTheRestStays(rows, Logs());

  // B deletes Lahti, the first row of the class standings: "Poista", Kyllä to each of its
  // four records.
  RealProgram& b = programs_["b"];
  const XWindow standings = OpenStandings("b");
  ASSERT_TRUE(standings) << b.TitleList();
  ASSERT_NE(standings.title.find("1: V3"), std::string::npos) << standings.title;
  b.Screenshot(standings, "network_real_relay_standings_at_b");
  ASSERT_TRUE(b.ClickControl(standings, "SARJATILANNE", kSituationDelete));
  AnswerDeletions("b", {true, true, true, true}, "network_real_relay_team_deleted_at_b_asked");
  ASSERT_FALSE(HasFatalFailure());
  b.WaitUntilPainted(standings);
  b.Screenshot(standings, "network_real_relay_team_deleted_standings_at_b");
  b.Close(standings);
  ASSERT_TRUE(b.WaitUntil([&] { return b.Windows().size() == 1; })) << b.TitleList();

  rows = AllAlike([](const Rows& r) { return RowsWith(r, "tie Lahti ") == 0; }, "network_real_relay_team_deleted");
  EXPECT_EQ(RowsWith(rows, "Lahden Hiihtoseura"), 0u) << "a record of the team stayed\n"
                                                      << ::testing::PrintToString(rows);
  for (const std::string& tie : WholeTeam("Vuokatti", 2))
    EXPECT_EQ(RowsOf(rows, tie), 1u) << tie << "\n" << ::testing::PrintToString(rows) << Logs();
  EXPECT_EQ(RowsOf(rows, "tie "), 8u) << ::testing::PrintToString(rows) << Logs();
  ExpectTheRestStays(rows, Logs());

  // A's relay window still shows Vuokatti as its last team; "Poista" asks about its
  // records from the last leg down: Kyllä for leg 2 alone.
  const XWindow again = OpenTeams("a");
  ASSERT_TRUE(again) << programs_["a"].TitleList();
  programs_["a"].Screenshot(again, "network_real_relay_window_again_at_a");
  ASSERT_TRUE(programs_["a"].ClickControl(again, kTeamsTemplate, kTeamDelete));
  AnswerDeletions("a", {false, true, false, false}, "network_real_relay_leg_deleted_at_a_asked");
  ASSERT_FALSE(HasFatalFailure());
  programs_["a"].WaitUntilPainted(again);
  programs_["a"].Screenshot(again, "network_real_relay_leg_deleted_window_at_a");
  CloseTeams("a", again);
  ASSERT_FALSE(HasFatalFailure());

  rows =
      AllAlike([](const Rows& r) { return RowsOf(r, "tie Vuokatti leg=2 ") == 0; }, "network_real_relay_leg_deleted");
  for (const std::string& tie : WholeTeam("Vuokatti", 2))
    EXPECT_EQ(RowsOf(rows, tie), tie.find(" leg=2 ") == std::string::npos ? 1u : 0u)
        << tie << "\n"
        << ::testing::PrintToString(rows) << Logs();
  EXPECT_EQ(RowsOf(rows, "tie "), 7u) << ::testing::PrintToString(rows) << Logs();
  ExpectTheRestStays(rows, Logs());
  for (const char* name : {"a", "b", "c"})
    EXPECT_EQ(programs_[name].Windows().size(), 1u)
        << name << ": a box over the window: " << programs_[name].TitleList();
}

// Two desks give bib 5 to two teams at once: all three hold both teams, one wearing 5
// and the other under -5, each record where its team stands, and every workstation tells
// of it (log and status bar).
TEST_F(RelayCrewTest, TwoTeamsGivenOneBibAtTwoDesksAreBothKeptWithTheirLegsEverywhere) {
  StartThree();
  ASSERT_FALSE(HasFailure());
  const Rows rows = GiveBibFiveToTwoTeamsAtOnce();
  ASSERT_FALSE(HasFailure());
  const std::string logs = Logs();
  // The one registered later wears the bib; either may have been, as the clocks fell.
  const bool kalevaWears = RowsOf(rows, "Kaleva bib=5 ") == 1;
  const auto [wearer, wearerClub] =
      kalevaWears ? std::pair{"Kaleva", "Kalevan Kisa"} : std::pair{"Imatra", "Imatran Urheilijat"};
  const auto [other, otherClub] =
      kalevaWears ? std::pair{"Imatra", "Imatran Urheilijat"} : std::pair{"Kaleva", "Kalevan Kisa"};
  for (const std::string& row : TeamRecords(wearer, wearerClub, 5))
    EXPECT_EQ(RowsOf(rows, row), 1u) << row << "\n" << ::testing::PrintToString(rows) << logs;
  for (const std::string& row : TeamRecords(other, otherClub, -5))
    EXPECT_EQ(RowsOf(rows, row), 1u) << row << "\n" << ::testing::PrintToString(rows) << logs;
  ExpectTheRestStays(rows, logs);
  for (const char* name : {"a", "b", "c"}) {
    EXPECT_NE(LogOf(name).find("sama numero uudelle kilpailijalle"), std::string::npos) << name << " was not told\n"
                                                                                        << LogOf(name);
    EXPECT_EQ(programs_[name].Windows().size(), 1u)
        << name << ": a box over the window: " << programs_[name].TitleList();
  }
}

// The two teams registered at once get one team number (each desk takes the next
// number free in what it holds) and keep sharing it: each leg belongs to the team whose
// bib its own follows, at every workstation, and deleting one of them (A's relay window,
// "Poista" on its last team, Kaleva) asks about its own four records and takes them alone
// everywhere.
TEST_F(RelayCrewTest, TwoTeamsGivenOneBibAtTwoDesksKeepEachItsOwnLegsAndGoAlone) {
  StartThree();
  ASSERT_FALSE(HasFailure());
  const Rows rows = GiveBibFiveToTwoTeamsAtOnce();
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(RowsWith(rows, "+") + RowsOf(rows, "tie ?"), 0u) << "a record tied to both teams or to none\n"
                                                             << ::testing::PrintToString(rows) << Logs();
  DeleteKalevaWholeAtA("network_real_relay_clash_team_deleted");
}

// The same with team numbers apart: Kaleva, deleted whole, goes alone with its legs.
TEST_F(RelayCrewTest, OfTwoTeamsGivenOneBibAtOnceOneDeletedWholeGoesAloneWithItsLegs) {
  StartThree();
  ASSERT_FALSE(HasFailure());
  const Rows rows = GiveBibFiveToTwoTeamsAtOnce(true);
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(RowsWith(rows, "+") + RowsOf(rows, "tie ?"), 0u) << "a record tied to both teams or to none\n"
                                                             << ::testing::PrintToString(rows) << Logs();
  const Rows after = DeleteKalevaWholeAtA("network_real_relay_apart_team_deleted");
  for (const std::string& tie : WholeTeam("Ekstra", 20))
    EXPECT_EQ(RowsOf(after, tie), 1u) << tie << "\n" << ::testing::PrintToString(after) << Logs();
}

}  // namespace
}  // namespace tikora::program
