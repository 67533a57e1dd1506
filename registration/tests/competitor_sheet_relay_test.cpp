// A relay team's bib or class changed on the competitor sheet takes the team's own legs
// along; a bib the legs could not follow is refused with nothing changed, and so is a
// leg's bib that would hand the leg to the other team of its number. The comments of the
// team and of its legs go with them, on the sheet and in the relay team window alike.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/found_changes.h"
#include "core/relay_teams.h"
#include "core/text_utils.h"
#include "platform/ini.h"
#include "platform/window/headless.h"
#include "registration/menu_commands.h"
#include "registration/relay_leg_classes.h"
#include "registration/relay_team_data_dialog.h"
#include "registration/relay_team_records.h"
#include "registration/sheet_controls.h"
#include "registration/tests/sheet_fixture.h"

namespace tikora {
namespace {

using namespace platform;
using namespace sheet_ids;

class CompetitorSheetRelayTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    relay = CreateClass(0, "VIESTI", 0);
    ClassAt(relay).legs = 3;
    ASSERT_EQ(AddRelayLegClasses(relay), 4);
    other = CreateClass(0, "V2", 0);
    ClassAt(other).legs = 3;
    ClassAt(other).flags[0] = kClassLegPrintedLast;
    ASSERT_EQ(AddRelayLegClasses(other), 4);
    // Two desks each numbered a team 10: Kaleva is under the clash bib -5 beside Imatra.
    AddTeam("Imatra", 5, 10);
    AddTeam("Kaleva", -5, 10);
    AddTeam("Kuopio", 9, 9);
  }

  void AddTeam(const std::string& name, int bib, int number) {
    const int team = AddRelayTeam(relay, std::abs(bib), "Seura", name, number);
    ASSERT_GE(team, 0);
    const int sign = bib < 0 ? -1 : 1;
    for (int leg = 0; leg <= 3; ++leg) {
      Competitor& c = CompetitorAt(team + leg);
      c.bib = static_cast<int16_t>(leg == 0 ? bib : sign * LegBib(relay, std::abs(bib), leg, 3));
      if (leg > 0) FillField(c.name.data(), 32, name + "-" + std::to_string(leg));
    }
  }

  std::string Name(int record) { return TrimmedField(CompetitorAt(record).name.data(), 32); }
  int Named(const std::string& name) {
    for (int i = 0; i < Event().CompetitorCount(); ++i)
      if (Name(i) == name) return i;
    return -1;
  }
  // Every record: name, bib and class.
  std::string Records() {
    std::string s;
    for (int i = 0; i < Event().CompetitorCount(); ++i)
      s += Name(i) + ":" + std::to_string(CompetitorAt(i).bib) + "/" + std::to_string(CompetitorAt(i).classIndex) +
           " ";
    return s;
  }
  // The records of the team (with its team record) as the lookups find them, by name,
  // bib and class.
  std::string Team(const std::string& name) {
    std::string s;
    for (int16_t i : OwnTeamRecords(Named(name)))
      s += Name(i) + ":" + std::to_string(CompetitorAt(i).bib) + "/" + Code(CompetitorAt(i).classIndex) + " ";
    return s;
  }
  std::string Code(int cls) { return TrimmedField(ClassAt(cls).code.data(), 6); }

  void SelectClass(Hwnd page, int cls) {
    const Hwnd combo = GetDlgItem(page, kClass);
    for (int item = 0; item < ComboGetCount(combo); ++item)
      if (static_cast<int>(ComboGetItemData(combo, item)) == cls) {
        EXPECT_TRUE(UserSelectItem(combo, item));
        return;
      }
    ADD_FAILURE() << "no class " << cls;
  }

  int relay = -1, other = -1;
};

// The operator gives a record a bib (and a class) on the identity page and presses OK;
// a refused one is told, keeps the sheet, and the operator cancels.
TEST_F(CompetitorSheetRelayTest, ATeamsLegsFollowItsBibAndALegIsNotHandedToAnotherTeam) {
  struct Case {
    const char* what;
    const char* record;
    const char* bib;
    bool toV2;               // the class too: V2 (leg number last)
    const char* refusal;     // the message, empty when taken
    const char* team;        // then: whose records to look at
    const char* expected;    // as Team() gives them, empty when nothing changed
  };
  const Case cases[] = {
      {"the team under the clash bib given a free bib", "Kaleva", "7", false, "", "Kaleva",
       "Kaleva:7/VIESTI Kaleva-1:107/VIEST1 Kaleva-2:207/VIEST2 Kaleva-3:307/VIEST3 "},
      {"the team wearing the bib given another", "Imatra", "12", false, "", "Imatra",
       "Imatra:12/VIESTI Imatra-1:112/VIEST1 Imatra-2:212/VIEST2 Imatra-3:312/VIEST3 "},
      {"a bib a team of another number wears, taken as an individual's is", "Kaleva", "9", false, "", "Kaleva",
       "Kaleva:9/VIESTI Kaleva-1:109/VIEST1 Kaleva-2:209/VIEST2 Kaleva-3:309/VIEST3 "},
      {"a team of its own number given another class", "Kuopio", "9", true, "", "Kuopio",
       "Kuopio:9/V2 Kuopio-1:91/V21 Kuopio-2:92/V22 Kuopio-3:93/V23 "},
      {"a bib whose legs would not fit", "Imatra", "32500", false,
       "Joukkueen nro 32500 ei sovi sarjaan VIESTI: osuuksien numerot menisiv\xe4t yli 32767.\n"
       "Suurin sopiva joukkueen nro on 32467.",
       "", ""},
      {"a class whose leg bibs would not fit the bib", "Kuopio", "3300", true,
       "Joukkueen nro 3300 ei sovi sarjaan V2: osuuksien numerot menisiv\xe4t yli 32767.\n"
       "Suurin sopiva joukkueen nro on 3276.",
       "", ""},
      {"the bib the other team of the number wears", "Kaleva", "5", false,
       "Numero 5 on jo joukkueella Imatra, jolla on sama joukkuetunniste 10", "", ""},
      {"a leg bib handing the leg to the other team", "Kaleva-2", "205", false,
       "Osuuden numero 205 ei seuraa joukkueen numeroa -5, ja joukkuetunniste 10 on toisellakin joukkueella", "",
       ""},
      {"a leg bib following neither team, on the other team's side", "Kaleva-1", "150", false,
       "Osuuden numero 150 ei seuraa joukkueen numeroa -5, ja joukkuetunniste 10 on toisellakin joukkueella", "", ""},
      {"a leg bib where one team carries the number", "Kuopio-2", "250", false, "", "Kuopio",
       "Kuopio:9/VIESTI Kuopio-1:109/VIEST1 Kuopio-2:250/VIEST2 Kuopio-3:309/VIEST3 "},
  };
  const int records = Event().CompetitorCount();
  std::vector<Competitor> opening;
  for (int i = 0; i < records; ++i) opening.push_back(CompetitorAt(i));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int i = 0; i < records; ++i) CompetitorAt(i) = opening[static_cast<size_t>(i)];
    const std::string before = Records();
    const bool refused = *c.refusal != 0;
    ScriptDialog("KILPAILIJA", [&](Hwnd sheet) {
      Hwnd page = ShowPage(sheet, 0);
      Type(page, kBib, c.bib);
      if (c.toV2) SelectClass(page, other);
      if (refused) ScriptMessageBox(c.refusal, "Numerovirhe !", IDOK);
      EXPECT_EQ(PropSheetPressButton(sheet, PSBTN_OK), !refused);
      if (refused) {
        EXPECT_EQ(Records(), before) << "nothing changed while the sheet stays";
        EXPECT_TRUE(PropSheetPressButton(sheet, PSBTN_CANCEL));
      }
    });
    ASSERT_EQ(EditCompetitor(owner, Named(c.record)), 0);
    EXPECT_TRUE(UnusedScripts().empty());
    if (refused) {
      EXPECT_EQ(Records(), before);
      continue;
    }
    EXPECT_EQ(Team(c.team), c.expected);
    // The other teams keep their records as they were.
    for (const char* name : {"Imatra", "Kaleva", "Kuopio"}) {
      if (std::string(name) == c.team) continue;
      const int t = Named(name);
      for (int k = 0; k <= 3; ++k)
        EXPECT_EQ(CompetitorAt(t + k).bib, opening[static_cast<size_t>(t + k)].bib) << name << k;
    }
  }
}

// The other workstations are told of each record that moved: the team and its legs.
TEST_F(CompetitorSheetRelayTest, TheLegsThatFollowedGoOutAsMoves) {
  TakeAllAsKnown();
  EventOutputMask() = 0x80;
  ScriptDialog("KILPAILIJA", [&](Hwnd sheet) {
    Type(ShowPage(sheet, 0), kBib, "7");
    EXPECT_TRUE(PropSheetPressButton(sheet, PSBTN_OK));
  });
  ASSERT_EQ(EditCompetitor(owner, Named("Kaleva")), 0);
  FindChanges();
  std::vector<std::string> moves;
  for (const std::string& r : outgoing)
    if (!r.empty() && r[0] == 'X') moves.push_back(r.substr(0, 23));
  // From the old bib (the leg's letter after it) to the new.
  EXPECT_EQ(moves, (std::vector<std::string>{"XVIESTI-005 VIESTI00007", "XVIEST1-105AVIEST100107",
                                             "XVIEST2-205BVIEST200207", "XVIEST3-305CVIEST300307"}));
}

// Cancel after Apply takes the team's bib back, and its legs with it.
TEST_F(CompetitorSheetRelayTest, CancelAfterApplyTakesTheLegsBack) {
  const std::string before = Team("Kaleva");
  ScriptDialog("KILPAILIJA", [&](Hwnd sheet) {
    Type(ShowPage(sheet, 0), kBib, "7");
    EXPECT_TRUE(PropSheetPressButton(sheet, PSBTN_APPLYNOW));
    EXPECT_EQ(Team("Kaleva"), "Kaleva:7/VIESTI Kaleva-1:107/VIEST1 Kaleva-2:207/VIEST2 Kaleva-3:307/VIEST3 ");
    EXPECT_TRUE(PropSheetPressButton(sheet, PSBTN_CANCEL));
  });
  ASSERT_EQ(EditCompetitor(owner, Named("Kaleva")), 0);
  EXPECT_EQ(Team("Kaleva"), before);
  EXPECT_EQ(Team("Kaleva"), "Kaleva:-5/VIESTI Kaleva-1:-105/VIEST1 Kaleva-2:-205/VIEST2 Kaleva-3:-305/VIEST3 ");
}

// The comments of a team and of its legs are kept under their class and bib: a new bib
// or class, given on the team's sheet or in JOUKKUETIEDOT, takes each comment to where
// its record now stands and leaves none behind, where a team given the old bib later
// would take it for its own. Cancel after Apply takes the bibs back, and the comments
// stay where they were.
TEST_F(CompetitorSheetRelayTest, TheCommentsOfATeamAndItsLegsGoWithTheirBibs) {
  // A relay class added last has no leg classes: its legs run in the class itself, where
  // the team's new bib (1 -> 101) is its first leg's old one and each leg's new bib the
  // next leg's old one.
  const int own = CreateClass(0, "OMAT", 0);
  ClassAt(own).legs = 3;
  const int omat = AddRelayTeam(own, 1, "Seura", "Omat", 20);
  ASSERT_GE(omat, 0);
  for (int leg = 1; leg <= 3; ++leg) FillField(CompetitorAt(omat + leg).name.data(), 32, "Omat-" + std::to_string(leg));
  ASSERT_EQ(Team("Omat"), "Omat:1/OMAT Omat-1:101/OMAT Omat-2:201/OMAT Omat-3:301/OMAT ");

  auto onSheet = [&](const char* bib, bool toV2, bool cancelAfterApply) {
    return [=, this] {
      ScriptDialog("KILPAILIJA", [&](Hwnd sheet) {
        Hwnd page = ShowPage(sheet, 0);
        if (*bib) Type(page, kBib, bib);
        if (toV2) SelectClass(page, other);
        if (cancelAfterApply) {
          EXPECT_TRUE(PropSheetPressButton(sheet, PSBTN_APPLYNOW));
          EXPECT_TRUE(PropSheetPressButton(sheet, PSBTN_CANCEL));
        } else {
          EXPECT_TRUE(PropSheetPressButton(sheet, PSBTN_OK));
        }
      });
      ASSERT_EQ(EditCompetitor(owner, Named("Kuopio")), 0);
    };
  };
  auto inTeamData = [&](const char* team, const std::function<void(Hwnd)>& step) {
    return [=, this] {
      ClassSelection().currentClass = CompetitorAt(Named(team)).classIndex;
      ScriptDialog("JOUKKUETIEDOT", [&](Hwnd d) {
        Hwnd list = Item(d, kDataClassList);
        for (int row = 0; row < ListBoxGetCount(list); ++row) {
          if (static_cast<int>(ListBoxGetItemData(list, row)) == Named(team)) ASSERT_TRUE(UserSelectItem(list, row));
        }
        ASSERT_EQ(GetDlgItemText(d, kDataTeamName), team);
        step(d);
      });
      ScriptDialog("JOUKKUETIEDOT", [this](Hwnd d) { Click(d, kDataDone); });
      EXPECT_EQ(RegistrationCommand(owner, kCmdRelayTeamData, 0, 0), 0);
    };
  };
  auto newNumber = [&](const char* team, const char* bib) {
    return inTeamData(team, [=, this](Hwnd d) {
      Type(d, kDataTeamBib, bib);
      Click(d, kDataNewBib);
    });
  };
  auto toV2 = inTeamData("Kuopio", [this](Hwnd d) {
    ScriptDialog("SARJA_VALINTA", [](Hwnd select) {
      Hwnd combo = GetDlgItem(select, 201);
      for (int k = 0; k < ComboGetCount(combo); ++k)
        if (ComboGetItemText(combo, k).find("V2 ") != std::string::npos) UserSelectItem(combo, k);
      UserClick(GetDlgItem(select, IDOK));
    });
    Click(d, kDataOtherClass);
  });
  struct Case {
    const char* what;
    const char* team;
    std::function<void()> act;
    const char* expected;  // the team's records afterwards, as Team() gives them
  } cases[] = {
      {"sheet: a new bib", "Kuopio", onSheet("12", false, false),
       "Kuopio:12/VIESTI Kuopio-1:112/VIEST1 Kuopio-2:212/VIEST2 Kuopio-3:312/VIEST3 "},
      {"sheet: another class", "Kuopio", onSheet("", true, false),
       "Kuopio:9/V2 Kuopio-1:91/V21 Kuopio-2:92/V22 Kuopio-3:93/V23 "},
      {"sheet: a new bib applied, then Cancel", "Kuopio", onSheet("12", false, true),
       "Kuopio:9/VIESTI Kuopio-1:109/VIEST1 Kuopio-2:209/VIEST2 Kuopio-3:309/VIEST3 "},
      {"Uusi nro", "Kuopio", newNumber("Kuopio", "12"),
       "Kuopio:12/VIESTI Kuopio-1:112/VIEST1 Kuopio-2:212/VIEST2 Kuopio-3:312/VIEST3 "},
      {"Uusi nro: each record onto the section its neighbour leaves", "Omat", newNumber("Omat", "101"),
       "Omat:101/OMAT Omat-1:201/OMAT Omat-2:301/OMAT Omat-3:401/OMAT "},
      {"Toiseen sarjaan", "Kuopio", toV2, "Kuopio:9/V2 Kuopio-1:109/V21 Kuopio-2:209/V22 Kuopio-3:309/V23 "},
  };
  auto section = [&](int record) {
    return Code(CompetitorAt(record).classIndex) + "-" + std::to_string(CompetitorAt(record).bib);
  };
  const int records = Event().CompetitorCount();
  std::vector<Competitor> opening;
  for (int i = 0; i < records; ++i) opening.push_back(CompetitorAt(i));
  int round = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    for (int i = 0; i < records; ++i) CompetitorAt(i) = opening[static_cast<size_t>(i)];
    CommentFile().Reset();
    CommentFile().fileName = temp.File("kisa" + std::to_string(++round) + ".txt");
    // Each record of the team commented under its class and bib, as the comments dialog
    // leaves it; the other teams' comments are theirs alone.
    std::vector<std::pair<int, std::string>> commented;
    for (const char* team : {k.team, "Imatra"})
      for (int16_t i : OwnTeamRecords(Named(team))) commented.push_back({i, "Kommentti " + Name(i)});
    for (const auto& [i, text] : commented) {
      ASSERT_TRUE(ProfileWriteString(section(i), "1", text, CommentFile().fileName));
      CompetitorAt(i).flags |= kFlagHasComment;
    }
    std::vector<std::string> before;
    for (const auto& [i, text] : commented) before.push_back(section(i));
    TakeAllAsKnown();
    k.act();
    EXPECT_TRUE(UnusedScripts().empty());
    EXPECT_EQ(Team(k.team), k.expected);
    std::vector<std::string> now;
    for (const auto& [i, text] : commented) {
      now.push_back(section(i));
      EXPECT_EQ(ProfileGetString(section(i), "1", "", CommentFile().fileName), text) << section(i);
      EXPECT_EQ(ProfileKeys(section(i), CommentFile().fileName).size(), 1u) << section(i) << ": its own line alone";
    }
    for (const std::string& old : before) {
      if (std::find(now.begin(), now.end(), old) == now.end()) {
        EXPECT_TRUE(ProfileKeys(old, CommentFile().fileName).empty()) << old << " left behind";
      }
    }
  }
  CommentFile().Reset();
}

}  // namespace
}  // namespace tikora
