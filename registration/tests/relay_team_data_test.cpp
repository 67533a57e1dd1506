// JOUKKUETIEDOT as the operator meets it on command 40038: legs edited and chained.
#include "registration/relay_team_data_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/found_changes.h"
#include "core/relay_teams.h"
#include "core/result_computation.h"
#include "core/text_utils.h"
#include "platform/ini.h"
#include "services/class_selection.h"
#include "platform/window/headless.h"
#include "registration/menu_commands.h"
#include "registration/relay_leg_classes.h"
#include "registration/relay_team_records.h"
#include "registration/tests/sheet_fixture.h"

namespace tikora {
namespace {

using namespace platform;

constexpr TimeValue kHour = 360000;

class RelayTeamDataTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    RelayTeamData().Reset();
    relay = CreateClass(0, "VIESTI", 0);
    ClassAt(relay).legs = 3;
    ASSERT_EQ(AddRelayLegClasses(relay), 4);
    team = AddRelayTeam(relay, 101, "Vuokatti Ski", "Vuokatti 1", 0);
    ASSERT_GE(team, 0);
    members.assign(8, -1);
    ASSERT_GE(CheckRelayTeam(team, members, 3), 1);
    const char* names[] = {"", "Aho Antti", "Berg Bo", "Carlsson Carl"};
    for (int leg = 1; leg <= 3; ++leg) FillField(CompetitorAt(Leg(leg)).name.data(), 32, names[leg]);
    for (int leg = 0; leg <= 3; ++leg) SetStartTime(Leg(leg), 10 * kHour, false, false);
    ClassSelection().currentClass = relay;
    TakeAllAsKnown();  // the other workstations hold the team
  }
  int Leg(int k) { return members[static_cast<size_t>(k)]; }
  void Run(const std::function<void(Hwnd)>& step) {
    ScriptDialog("JOUKKUETIEDOT", step);
    ScriptDialog("JOUKKUETIEDOT", [this](Hwnd d) { Click(d, kDataDone); });
    EXPECT_EQ(RegistrationCommand(owner, kCmdRelayTeamData, 0, 0), 0);
    FindChanges();  // as the main window does after the window
  }
  void ChooseLeg(Hwnd d, int k) { ASSERT_TRUE(UserSelectItem(Item(d, kDataLegList), k - 1)); }
  std::string Name(int record) { return TrimmedField(CompetitorAt(record).name.data(), 32); }

  int relay = 0;
  int team = -1;
  std::vector<int16_t> members;
};

TEST_F(RelayTeamDataTest, SavedLegTimesKeepTheRelayChain) {
  Run([&](Hwnd d) {
    EXPECT_EQ(GetDlgItemText(d, kDataTeamName), "Vuokatti 1");
    EXPECT_EQ(ListBoxGetCount(Item(d, kDataLegList)), 3);
    EXPECT_EQ(ListBoxGetText(Item(d, kDataLegList), 0), std::to_string(CompetitorAt(Leg(1)).bib) + " Aho Antti");
    ChooseLeg(d, 2);
    EXPECT_EQ(GetDlgItemText(d, kDataLegName), "Berg Bo");
    Type(d, kDataLegStart, "10.15.00,00");
    Type(d, kDataLegFinish, "10.40.00,00");
    Click(d, kDataSaveLeg);
    EXPECT_EQ(GetDlgItemInt(d, kDataLeg), 3) << "Auto goes on to the next leg";
    Type(d, kDataLegFinish, "11.00.00,00");
    Click(d, kDataSaveLeg);
    EXPECT_EQ(GetDlgItemInt(d, kDataLeg), 1) << "after the last leg back to the first";
    // A saved leg leaves the team's save offered on closing.
    ScriptMessageBox("Talletanko joukkueen muutokset", "Varmistus", IDNO);
  });
  EXPECT_EQ(CompetitorAt(Leg(1)).finishTime, 10 * kHour + 15 * 6000) << "leg 1 finishes when leg 2 starts";
  EXPECT_EQ(CompetitorAt(Leg(1)).totalTime, 15 * 6000);
  EXPECT_EQ(CompetitorAt(Leg(2)).startTime, 10 * kHour + 15 * 6000);
  EXPECT_EQ(CompetitorAt(Leg(3)).startTime, 10 * kHour + 40 * 6000) << "leg 3 starts when leg 2 finishes";
  EXPECT_EQ(CompetitorAt(Leg(0)).finishTime, 11 * kHour) << "the last leg's finish is the team's";
  EXPECT_EQ(CompetitorAt(Leg(0)).totalTime, kHour) << "the sum of the legs";
}

// What a saved leg leaves is what a workstation given the times works out from them:
// the team and its legs as every result worked out afresh leaves them, not a team result
// summed from the legs' results as they happened to stand.
TEST_F(RelayTeamDataTest, ASavedLegLeavesTheTeamAsTheTimesWorkItOut) {
  struct Case {
    const char* what;
    TimeValue leg1Finish;  // leg 2 starts at 10.15 and finishes at 10.40, leg 3 at 11.00
    int leg;
    const char* start;  // typed; empty: as shown
    const char* finish;
  } cases[] = {
      {"a start typed after the leg's own finish", 10 * kHour + 15 * 6000, 2, "10.50.00,00", ""},
      {"the last leg saved while leg 2 finished before leg 1", 10 * kHour + 50 * 6000, 3, "", "11.05.00,00"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const TimeValue finishes[] = {0, k.leg1Finish, 10 * kHour + 40 * 6000, 11 * kHour};
    for (int leg = 1; leg <= 3; ++leg) {
      CompetitorAt(Leg(leg)).startTime = leg == 1 ? 10 * kHour : 10 * kHour + (leg == 2 ? 15 : 40) * 6000;
      CompetitorAt(Leg(leg)).finishTime = finishes[leg];
    }
    RecomputeAllResults(false);
    TakeAllAsKnown();
    Run([&](Hwnd d) {
      ChooseLeg(d, k.leg);
      if (*k.start) Type(d, kDataLegStart, k.start);
      if (*k.finish) Type(d, kDataLegFinish, k.finish);
      Click(d, kDataSaveLeg);
      ScriptMessageBox("Talletanko joukkueen muutokset", "Varmistus", IDNO);
    });
    auto state = [&] {
      std::string s;
      for (int leg = 0; leg <= 3; ++leg) {
        const Competitor& c = CompetitorAt(Leg(leg));
        s += std::to_string(c.startTime) + "-" + std::to_string(c.finishTime) + "=" + std::to_string(c.totalTime) + " ";
      }
      return s;
    };
    const std::string saved = state();
    RecomputeAllResults(false);
    EXPECT_EQ(saved, state());
  }
}

// Every leg was given the class's start (10.00.00) and nobody has finished: a new name
// saved on any leg is no handover, and every leg keeps its start and its empty finish.
TEST_F(RelayTeamDataTest, ANewNameSavedOnALegLeavesEveryLegsTimes) {
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    Run([&](Hwnd d) {
      ChooseLeg(d, k);
      EXPECT_EQ(GetDlgItemText(d, kDataLegStart), "10.00.00,00");
      Type(d, kDataLegName, "Uusi Nimi " + std::to_string(k));
      Click(d, kDataSaveLeg);
      ScriptMessageBox("Talletanko joukkueen muutokset", "Varmistus", IDNO);
    });
    EXPECT_EQ(Name(Leg(k)), "Uusi Nimi " + std::to_string(k));
    for (int leg = 0; leg <= 3; ++leg) {
      EXPECT_EQ(CompetitorAt(Leg(leg)).startTime, 10 * kHour) << "leg " << leg;
      EXPECT_EQ(CompetitorAt(Leg(leg)).finishTime, 0) << "leg " << leg;
    }
  }
}

// A start or finish typed as a time of day without a fraction is read from the hour, as
// the class sheet reads a first start; a leg time stays a duration.
TEST_F(RelayTeamDataTest, StartsAndFinishesTypedWithoutAFractionAreTimesOfDay) {
  Run([&](Hwnd d) {
    ChooseLeg(d, 2);
    Type(d, kDataLegStart, "10.15.00");
    Type(d, kDataLegFinish, "10.40");
    Click(d, kDataSaveLeg);
    ScriptMessageBox("Talletanko joukkueen muutokset", "Varmistus", IDNO);
  });
  EXPECT_EQ(CompetitorAt(Leg(2)).startTime, 10 * kHour + 15 * 6000);
  EXPECT_EQ(CompetitorAt(Leg(2)).finishTime, 10 * kHour + 40 * 6000);
  EXPECT_EQ(CompetitorAt(Leg(1)).finishTime, 10 * kHour + 15 * 6000) << "the typed start is the handover";
  EXPECT_EQ(CompetitorAt(Leg(3)).startTime, 10 * kHour + 40 * 6000);
}

TEST_F(RelayTeamDataTest, NameSwapTakesTheNextLegOrForTheLastThePreviousOne) {
  EventOutputMask() = 0x80;
  Run([&](Hwnd d) {
    ChooseLeg(d, 1);
    Click(d, kDataSwapNames);
    ChooseLeg(d, 3);
    Click(d, kDataSwapNames);
  });
  EXPECT_EQ(Name(Leg(1)), "Berg Bo");
  EXPECT_EQ(Name(Leg(2)), "Carlsson Carl");
  EXPECT_EQ(Name(Leg(3)), "Aho Antti");
  // Each leg's name record once, with the name it ended with.
  std::vector<int> named;
  for (const AnnouncedEvent& e : events)
    if (e.kind == 'U' && e.value == 0) named.push_back(e.index);
  std::sort(named.begin(), named.end());
  std::vector<int> legs{Leg(1), Leg(2), Leg(3)};
  std::sort(legs.begin(), legs.end());
  EXPECT_EQ(named, legs);
}

TEST_F(RelayTeamDataTest, TeamChangesReachEveryLeg) {
  Run([&](Hwnd d) {
    Type(d, kDataClub, "Kalevan Kisa");
    Type(d, kDataTeamName, "Kaleva");
    Click(d, kDataTeamOutside);
    Click(d, kDataSaveTeam);
  });
  for (int leg = 0; leg <= 3; ++leg) {
    EXPECT_EQ(TrimmedField(CompetitorAt(Leg(leg)).club.data(), 36), "Kalevan Kisa") << leg;
    EXPECT_TRUE(CompetitorAt(Leg(leg)).flags & kFlagOutsideCompetition) << leg;
  }
  EXPECT_EQ(Name(Leg(0)), "Kaleva");
}

// "T&oiseen sarjaan" takes the whole team: the legs go to the leg classes of the new
// relay class and other workstations hear of every move.
TEST_F(RelayTeamDataTest, ATeamMovedToAnotherRelayClassTakesItsLegs) {
  EventOutputMask() = 0x80;
  const int other = CreateClass(0, "V2", 0);
  ClassAt(other).legs = 3;
  ASSERT_EQ(AddRelayLegClasses(other), 4);
  Run([&](Hwnd d) {
    ScriptDialog("SARJA_VALINTA", [](Hwnd select) {
      Hwnd combo = GetDlgItem(select, 201);
      for (int k = 0; k < ComboGetCount(combo); ++k)
        if (ComboGetItemText(combo, k).find("V2 ") != std::string::npos) UserSelectItem(combo, k);
      UserClick(GetDlgItem(select, IDOK));
    });
    // Nothing was typed for a leg or the team: nothing is saved on the way.
    ScriptMessageBox("Talletanko osuusmuutoksen", "Varmistus", IDNO);
    ScriptMessageBox("Talletanko joukkueen muutokset", "Varmistus", IDNO);
    Click(d, kDataOtherClass);
  });
  for (int leg = 0; leg <= 3; ++leg) EXPECT_EQ(CompetitorAt(Leg(leg)).classIndex, other + leg) << leg;
  EXPECT_EQ(Sent('X'), 4) << "the team record and its three legs";
}

// "&Uusi nro" with a bib another team of the class wears asks first, as the desk asks
// about a held bib; No leaves the team and its legs as they were and shows its own bib.
TEST_F(RelayTeamDataTest, ANewTeamBibAnotherTeamHoldsIsAskedAbout) {
  const int second = AddRelayTeam(relay, 102, "Kalevan Kisa", "Kaleva 1", 0);
  ASSERT_GE(second, 0);
  TakeAllAsKnown();
  const struct {
    int answer;
    std::vector<int> bibs;  // the team and its legs afterwards
  } cases[] = {
      {IDNO, {101, 201, 301, 401}},
      {IDYES, {102, 202, 302, 402}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.answer == IDYES ? "Yes" : "No");
    Run([&](Hwnd d) {
      Type(d, kDataTeamBib, "102");
      ScriptMessageBox("Numero 102 on jo sarjassa VIESTI: Kaleva 1\nAnnetaanko numero silti?", "Sama numero sarjassa",
                       k.answer);
      Click(d, kDataNewBib);
      if (k.answer == IDNO) EXPECT_EQ(GetDlgItemInt(d, kDataTeamBib), 101);
    });
    std::vector<int> bibs;
    for (int leg = 0; leg <= 3; ++leg) bibs.push_back(CompetitorAt(Leg(leg)).bib);
    EXPECT_EQ(bibs, k.bibs);
    EXPECT_EQ(CompetitorAt(second).bib, 102) << "the other team keeps its bib";
  }
}

// Several may wear one bib in the class (a clash): "&Uusi nro" looks at each of them, not
// the first alone. Another team carrying this team's number under the bib refuses it,
// whoever wears the bib before that team in the table; the team and its legs stay.
TEST_F(RelayTeamDataTest, ANewTeamBibIsRefusedWhereAnyHolderIsATeamOfTheSameNumber) {
  const struct {
    const char* what;
    std::function<int()> firstHolder;  // wears 102 before the team of the same number
  } cases[] = {
      {"an individual first", [&] { return AddCompetitor(relay, 102, "Yksin Ari", false); }},
      {"a team of another number first", [&] { return AddRelayTeam(relay, 102, "Seura", "Kolmas", 0); }},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    if (&k != &cases[0]) {
      TearDown();
      SetUp();
    }
    const int first = k.firstHolder();
    ASSERT_GE(first, 0);
    ASSERT_EQ(CompetitorAt(first).bib, 102);
    ASSERT_NE(TeamNumber(CompetitorAt(first)), TeamNumber(CompetitorAt(team)));
    // A team of Vuokatti's number, put under 102 by hand (a desk unaware of Vuokatti).
    const int same = AddRelayTeam(relay, 103, "Seura", "Toinen", TeamNumber(CompetitorAt(team)));
    ASSERT_GT(same, first);
    std::vector<int16_t> theirs(8, -1);
    for (int leg = 0; leg <= 3; ++leg) theirs[static_cast<size_t>(leg)] = static_cast<int16_t>(same + leg);
    CompetitorAt(same).bib = 102;
    ASSERT_EQ(RenumberTeamLegs(3, theirs, 102), 4);
    TakeAllAsKnown();
    Run([&](Hwnd d) {
      Type(d, kDataTeamBib, "102");
      ScriptMessageBox("Numero 102 on jo joukkueella Toinen, jolla on sama joukkuetunniste 101", "Numerovirhe !",
                       IDOK);
      Click(d, kDataNewBib);
      EXPECT_EQ(GetDlgItemInt(d, kDataTeamBib), 101) << "its own bib shown again";
    });
    EXPECT_TRUE(UnusedScripts().empty());
    std::vector<int> bibs;
    for (int leg = 0; leg <= 3; ++leg) bibs.push_back(CompetitorAt(Leg(leg)).bib);
    EXPECT_EQ(bibs, (std::vector<int>{101, 201, 301, 401}));
  }
}

// "&Uusi nro" with a bib whose legs' bibs would not fit (leg number last: bib * 10 + leg)
// is refused before the team's bib is touched; the team and its legs stay as they were.
// "&Jäsenet" with a team whose bib no longer fits (the class's rule changed since) keeps
// the legs' bibs and tells it.
TEST_F(RelayTeamDataTest, ATeamBibWhoseLegBibsDoNotFitIsRefused) {
  ClassAt(relay).flags[0] |= kClassLegPrintedLast;
  const std::vector<int> before = {101, 201, 301, 401};
  auto bibs = [&] {
    std::vector<int> now;
    for (int leg = 0; leg <= 3; ++leg) now.push_back(CompetitorAt(Leg(leg)).bib);
    return now;
  };
  ASSERT_EQ(bibs(), before);
  Run([&](Hwnd d) {
    Type(d, kDataTeamBib, "3277");
    ScriptMessageBox("Joukkueen nro 3277 ei sovi sarjaan VIESTI: osuuksien numerot menisiv\xe4t yli 32767.\n"
                     "Suurin sopiva joukkueen nro on 3276.",
                     "Numerovirhe !", IDOK);
    Click(d, kDataNewBib);
    EXPECT_EQ(GetDlgItemInt(d, kDataTeamBib), 101) << "its own bib shown again";
  });
  EXPECT_EQ(bibs(), before) << "nothing stored";

  // A leg's bib typed past the field (five digits) is refused alike, not stored wrapped.
  Run([&](Hwnd d) {
    ChooseLeg(d, 2);
    Type(d, kDataLegBib, "40000");
    ScriptMessageBox("Osuuden numero 40000 on suurempi kuin 32767", "Numerovirhe !", IDOK);
    Click(d, kDataSaveLeg);
    ScriptMessageBox("Talletanko joukkueen muutokset", "Varmistus", IDNO);
  });
  EXPECT_EQ(bibs(), before) << "nothing stored";

  // A team wearing 3300 from before (the rule changed under it) with its last leg gone.
  CompetitorAt(Leg(0)).bib = 3300;
  CompetitorAt(Leg(3)).teamWord &= 7;
  TakeAllAsKnown();
  ScriptMessageBox("Joukkueen koko 2 poikkeaa sarjassa ilmoitetusta 3", "Osuusvirhe !", IDOK);
  ScriptMessageBox("Joukkueen kokoonpano virheit\xe4.. nappi J\xe4senet perustaa", "Virhe", IDOK);
  Run([&](Hwnd d) {
    ScriptMessageBox("Joukkueen nro 3300 ei sovi sarjaan VIESTI: osuuksien numerot menisiv\xe4t yli 32767.\n"
                     "Suurin sopiva joukkueen nro on 3276.",
                     "Numerovirhe !", IDOK);
    Click(d, kDataMembers);
  });
  std::vector<int16_t> now(8, -1);
  ASSERT_GE(CheckRelayTeam(Leg(0), now, 3), 1) << "the team is whole again";
  EXPECT_EQ(CompetitorAt(now[1]).bib, 201) << "the legs keep their bibs";
  EXPECT_EQ(CompetitorAt(now[2]).bib, 301);
  EXPECT_GT(CompetitorAt(now[3]).bib, 0) << "the new leg under no clash bib";
}

// A leg's comment is kept under its class and bib. A leg bib saved with "&Muutos OK" (in
// an alternating class the runner's first leg takes it and his later legs copy it) and
// the legs renumbered by "&Jäsenet" take each comment to where its record now stands and
// leave none under the old bib, where whoever wears that bib next would find it his own.
// Another team's comments stay theirs; a leg the window takes out of the team keeps its
// bib and its comment.
TEST_F(RelayTeamDataTest, ALegsCommentGoesWithTheBibTheWindowGivesIt) {
  struct Case {
    const char* what;
    // Sets the class up and returns the other team; the class chosen is the team's.
    std::function<int()> prepare;
    std::function<void(Hwnd)> act;
    std::vector<int> bibs;  // the team record and its legs afterwards
  };
  int shown = -1;  // the team acted on
  auto failsItsCheck = [](int size, int expected) {
    ScriptMessageBox("Joukkueen koko " + std::to_string(size) + " poikkeaa sarjassa ilmoitetusta " +
                         std::to_string(expected),
                     "Osuusvirhe !", IDOK);
    ScriptMessageBox("Joukkueen kokoonpano virheit\xe4.. nappi J\xe4senet perustaa", "Virhe", IDOK);
  };
  auto saveLegBib = [this](int k, const char* bib) {
    return [=, this](Hwnd d) {
      ChooseLeg(d, k);
      Type(d, kDataLegBib, bib);
      Click(d, kDataSaveLeg);
      ScriptMessageBox("Talletanko joukkueen muutokset", "Varmistus", IDNO);
    };
  };
  auto rebuild = [this](Hwnd d) { Click(d, kDataMembers); };
  const Case cases[] = {
      {"Muutos OK on a leg's bib",
       [&] {
         shown = team;
         return AddRelayTeam(relay, 102, "Seura", "Toinen", 0);
       },
       saveLegBib(2, "350"), {101, 201, 350, 401}},
      {"Muutos OK on an alternating leg: the runner's first leg and his later one",
       [&] {
         const int pair = CreateClass(0, "PARI", 0);
         ClassAt(pair).legs = 4;
         ClassAt(pair).flags[1] = 1;  // two runners, each on two legs
         EXPECT_EQ(AddRelayLegClasses(pair), 5);
         shown = AddRelayTeam(pair, 11, "Seura", "Pari", 0);
         ClassSelection().currentClass = pair;
         return AddRelayTeam(pair, 12, "Seura", "Toinen pari", 0);
       },
       saveLegBib(3, "150"), {11, 150, 211, 150, 211}},
      {"an alternating team shown: a later leg given its runner's bib",
       [&] {
         const int pair = CreateClass(0, "PARI", 0);
         ClassAt(pair).legs = 4;
         ClassAt(pair).flags[1] = 1;
         EXPECT_EQ(AddRelayLegClasses(pair), 5);
         shown = AddRelayTeam(pair, 11, "Seura", "Pari", 0);
         CompetitorAt(shown + 3).bib = 199;  // given by hand on its own sheet
         ClassSelection().currentClass = pair;
         return AddRelayTeam(pair, 12, "Seura", "Toinen pari", 0);
       },
       [](Hwnd) {}, {11, 111, 211, 111, 211}},
      {"Jasenet after the class's rule changed (the last leg gone from the team)",
       [&] {
         shown = team;
         const int other = AddRelayTeam(relay, 102, "Seura", "Toinen", 0);
         ClassAt(relay).flags[0] |= kClassLegPrintedLast;
         CompetitorAt(Leg(3)).teamWord &= 7;
         failsItsCheck(2, 3);
         return other;
       },
       rebuild, {101, 1011, 1012, 1013}},
      {"Jasenet: each leg onto the section the next leg leaves",
       [&] {
         // Legs kept in the team's own class, one place behind their rule (the first leg's
         // bib typed by hand): renumbered, each takes the bib the next one wears.
         const int own = CreateClass(0, "OMAT", 0);
         ClassAt(own).legs = 3;
         shown = AddRelayTeam(own, 2, "Seura", "Omat", 0);
         const int other = AddRelayTeam(own, 5, "Seura", "Toiset", 0);
         const int16_t behind[] = {50, 102, 202};
         for (int leg = 1; leg <= 3; ++leg) CompetitorAt(shown + leg).bib = behind[leg - 1];
         ClassAt(own).legs = 4;  // the class has since been given a fourth leg
         ClassSelection().currentClass = own;
         failsItsCheck(3, 4);
         return other;
       },
       rebuild, {2, 102, 202, 302, 402}},
  };
  auto section = [](int record) {
    const Competitor& c = CompetitorAt(record);
    return TrimmedField(ClassAt(c.classIndex).code.data(), 6) + "-" + std::to_string(c.bib);
  };
  int round = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    if (&k != &cases[0]) {
      TearDown();
      SetUp();
    }
    const int other = k.prepare();
    ASSERT_GE(shown, 0);
    ASSERT_GE(other, 0);
    CommentFile().Reset();
    CommentFile().fileName = temp.File("kisa" + std::to_string(++round) + ".txt");
    // Every record commented under its class and bib, as the comments dialog leaves it:
    // the team's, the other team's and a leg out of any team alike.
    ASSERT_GT(OwnTeamRecords(other).size(), 1u);
    std::vector<std::pair<int, std::string>> commented;
    for (int i = 0; i < Event().CompetitorCount(); ++i) commented.push_back({i, "Kommentti " + std::to_string(i)});
    std::vector<std::string> before;
    for (const auto& [i, text] : commented) {
      ASSERT_TRUE(ProfileWriteString(section(i), "1", text, CommentFile().fileName));
      CompetitorAt(i).flags |= kFlagHasComment;
      before.push_back(section(i));
    }
    TakeAllAsKnown();
    Run([&](Hwnd d) {
      ASSERT_EQ(GetDlgItemInt(d, kDataTeamIndex), shown);
      k.act(d);
    });
    EXPECT_TRUE(UnusedScripts().empty());
    std::vector<int16_t> now(8, -1);
    ASSERT_GE(CheckRelayTeam(shown, now, static_cast<int>(k.bibs.size()) - 1), 1);
    std::vector<int> bibs;
    for (size_t slot = 0; slot < k.bibs.size(); ++slot) bibs.push_back(CompetitorAt(now[slot]).bib);
    EXPECT_EQ(bibs, k.bibs);
    // Every comment under the section its record now stands on, alone there; nothing else
    // left in the file.
    std::vector<std::string> held;
    for (size_t n = 0; n < commented.size(); ++n) {
      const auto& [i, text] = commented[n];
      const std::string here = section(i);
      held.push_back(here);
      EXPECT_EQ(ProfileGetString(here, "1", "", CommentFile().fileName), text) << before[n] << " -> " << here;
      EXPECT_EQ(ProfileKeys(here, CommentFile().fileName).size(), 1u) << here << ": its own line alone";
    }
    for (const std::string& old : before) {
      if (std::find(held.begin(), held.end(), old) == held.end()) {
        EXPECT_TRUE(ProfileKeys(old, CommentFile().fileName).empty()) << old << " left behind";
      }
    }
    std::sort(held.begin(), held.end());
    std::vector<std::string> sections = ProfileSections(CommentFile().fileName);
    std::sort(sections.begin(), sections.end());
    EXPECT_EQ(sections, held);
  }
  CommentFile().Reset();
}

}  // namespace
}  // namespace tikora
