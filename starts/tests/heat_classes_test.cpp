// Heat classes: the ids and names of heats, finding or creating a heat class, moving
// listed qualifiers into it by row or by placing, the heat rows and the start lists.
#include "starts/heat_classes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/relay_teams.h"
#include "core/text_utils.h"
#include "platform/window/headless.h"
#include "registration/competitor_copy.h"
#include "registration/relay_team_records.h"
#include "registration/tests/sheet_fixture.h"
#include "core/work_folder.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "results/print_layer.h"

namespace tikora {
namespace {

using namespace platform;

// Follows a heat from its id to its printed start list: ids are built as plain strings, classes
// are found or created under them, listed competitors and relay teams are copied in, and rows and
// lists are written. The id test needs no event; the tests after it share six qualifiers with
// placings in class 1. A move starts from a list box row, whose item data holds a table index, and
// ends in a new record in the heat or in a negative number telling why nothing was made.
TEST(HeatClassIdTest, IdsFollowTheStageAndTheHeatBefore) {
  struct Case {
    const char* id;
    int stage;
    bool noIncrement;
    const char* built;
    int length;
  };
  // The heat character counts up from the id given, 9 being followed by A, unless noIncrement
  // keeps it. An id with no heat starts at 1, an ending such as -B is replaced, and blanks around
  // the id are dropped. Stage 1700 gives X, a letter not in QSF. The returned length is checked
  // apart from the id: NUORET returns 9 with the six characters of JUO_Q1.
  const Case cases[] = {
      {"M20", kStageHeats, false, "M20_Q1", 6},    {"M20_Q1", kStageHeats, false, "M20_Q2", 6},
      {"M20_Q9", kStageHeats, false, "M20_QA", 6}, {"M20_QA", kStageHeats, false, "M20_QB", 6},
      {"M20_Q1", kStageFinals, true, "M20_F1", 6}, {"NUORET", kStageHeats, false, "JUO_Q1", 9},
      {"M20-B", kStageSemis, false, "M20_S1", 6},  {" H21  ", 1700, false, "H21_X1", 6},
  };
  for (const Case& c : cases) {
    std::string id = c.id;
    EXPECT_EQ(MakeHeatClassId(&id, c.stage, "QSF", c.noIncrement), c.length) << c.id;
    EXPECT_EQ(id, c.built) << c.id;
  }
  struct Suffix {
    const char* id;
    int stage;
    int number;
    int separator;
    const char* built;
  };
  // Number 0 ends the id in V, another number in its digit: PQ9_V with number 2 and a dash gives
  // PQA-2, the heat again passing from 9 to A. The final's id has no heat character, so PS1_V with
  // number 1 becomes PF_1.
  const Suffix suffixes[] = {
      {"PARI", kStageHeats, 0, kUnderscoreSeparator, "PQ1_V"},
      {"PQ1_V", kStageHeats, 0, kUnderscoreSeparator, "PQ2_V"},
      {"PQ9_V", kStageHeats, 2, kDashSeparator, "PQA-2"},
      {"PQ1_V", kStageSemis, 0, kNoSeparator, "PS1V"},
      {"PS1_V", kStageFinals, 1, kUnderscoreSeparator, "PF_1"},
  };
  for (const Suffix& s : suffixes) {
    std::string id = s.id;
    EXPECT_EQ(MakeHeatStageSuffix(&id, s.stage, kDefaultStageLetters, s.number, s.separator),
              static_cast<int>(std::string(s.built).size()));
    EXPECT_EQ(id, s.built) << s.id;
  }
}

class HeatClassesTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    PrintState().Reset();
    // Qualification results: placings 1..6, one tie at 3.
    const int ranks[] = {1, 2, 3, 3, 5, 6};
    // Bibs 103 and 104 share placing 3, so nobody has placing 4 and 105 has 5. The times rise by
    // 100 even within the tie: 18200 and 18300.
    for (int k = 0; k < 6; ++k) {
      const int i = AddCompetitor(1, 101 + k, "Hiihtaja " + std::string(1, static_cast<char>('A' + k)), false);
      FillField(CompetitorAt(i).club.data(), 36, "Seura");
      CompetitorAt(i).rank = static_cast<int16_t>(ranks[k]);
      CompetitorAt(i).totalTime = 18000 + 100 * k;
    }
  }
  // Closes a stream left open by a test cut short. A test that closes its own stream must also
  // clear the pointer, or the stream would be closed twice here.
  void TearDown() override {
    if (PrintState().printStream) fclose(PrintState().printStream);
    PrintState().printStream = nullptr;
    SheetTest::TearDown();
  }
  int Qualifier(int bib) { return FindCompetitorByClassBib(1, bib); }
  // A list box of a dialog of the test's own, filled with the qualifiers in table order.
  Hwnd ListDialog() {
    static DialogTemplate t{"HEATLIST", "", 0, 0, 200, 100, {ListBox(100, 0, 0, 200, 100)}};
    dialog = CreateDialog(owner, t, [](Hwnd, uint32_t, WParam, LParam) -> LResult { return 0; });
    for (int bib = 101; bib <= 106; ++bib) {
      const Hwnd list = GetDlgItem(dialog, 100);
      // The text is just the bib; the table index in the item data ties the row to its record, and
      // -1 there stands for no competitor.
      ListBoxSetItemData(list, ListBoxAddString(list, std::to_string(bib)), Qualifier(bib));
    }
    return dialog;
  }
  Hwnd dialog = 0;
};

// The code decides whether a class is found; the heat number goes into the name when one is made,
// with a letter for finals, so that final 2 is the B final. The phase in flags[2] is 2 for heats
// and 4 for finals.
TEST_F(HeatClassesTest, AHeatClassIsMadeOnceAndNamedByItsHeat) {
  std::string name;
  EXPECT_EQ(CreateHeatClass("H21_Q3", &name, 1, kStageHeats, kDefaultStageLetters, false, 3, false), 0)
      << "not there and not to be made";
  const int heat = CreateHeatClass("H21_Q3", &name, 1, kStageHeats, kDefaultStageLetters, true, 3, false);
  ASSERT_GT(heat, 2);
  EXPECT_EQ(name, "H21 3. alkuer\xe4");
  EXPECT_TRUE(ClassAt(heat).flags[1] & kClassSprint);
  EXPECT_EQ(ClassAt(heat).flags[2] & kClassSprintPhaseMask, 2);
  FillField(ClassAt(heat).name.data(), 35, "Oma nimi");
  EXPECT_EQ(CreateHeatClass("H21_Q3", &name, 1, kStageHeats, kDefaultStageLetters, true, 1, false), heat);
  EXPECT_EQ(name, "Oma nimi") << "found, not renamed";
  const int final = CreateHeatClass("H21_F2", &name, 1, kStageFinals, kDefaultStageLetters, true, 2, false);
  EXPECT_EQ(name, "H21 B-finaali");
  EXPECT_EQ(ClassAt(final).flags[2] & kClassSprintPhaseMask, 4);
  CreateHeatClass("H21_S1", &name, 1, kStageSemis, kDefaultStageLetters, true, 1, false);
  EXPECT_EQ(name, "H21 1. v\xe4lier\xe4");
}

// By row, -1 means that the list has no such row and -2 that the competitor already has a copy in
// the heat. By placing, -1 means that nobody listed has that placing and -3 that a row carries no
// competitor.
TEST_F(HeatClassesTest, QualifiersMoveByRowAndByPlacing) {
  std::string name;
  const int heat = CreateHeatClass("H21_Q1", &name, 1, kStageHeats, kDefaultStageLetters, true, 1, false);
  const Hwnd d = ListDialog();
  const Hwnd list = GetDlgItem(d, 100);
  CompetitorAt(Qualifier(101)).tag[0] = 4;

  const int first = MoveListItemToHeatClass(d, 100, heat, 0, 0, true, true);
  ASSERT_GE(first, 0);
  EXPECT_EQ(CompetitorAt(first).classIndex, heat);
  EXPECT_EQ(CompetitorAt(first).bib, 101) << "no offset: its own bib";
  EXPECT_EQ(CompetitorAt(first).totalTime, 0) << "the copy starts afresh";
  EXPECT_EQ(CompetitorAt(Qualifier(101)).tag[0], 0) << "tag reads go to the heat record";
  EXPECT_EQ(CompetitorAt(first).tag[0], 4);
  EXPECT_EQ(ListBoxGetCount(list), 5);
  EXPECT_EQ(MoveListItemToHeatClass(d, 100, heat, 9, 0, false, false), -1);

  const int second = MoveListItemToHeatClass(d, 100, heat, 0, 10, false, false);
  EXPECT_EQ(CompetitorAt(second).bib, 11) << "placing 2 + offset 10 - 1";
  EXPECT_EQ(MoveListItemToHeatClass(d, 100, heat, 0, 10, false, false), -2) << "already in the heat";

  int32_t result = 0;
  int competitor = -1;
  // Two rows have placing 3, and the first of them, bib 103 in row 1, is taken. Placing 4 is not
  // found, which also sets the result to NoTime.
  EXPECT_EQ(FindListItemByPlace(d, 100, 3, &result, &competitor), 1);
  EXPECT_EQ(competitor, Qualifier(103));
  EXPECT_EQ(result, 18200);
  EXPECT_EQ(FindListItemByPlace(d, 100, 4, &result, &competitor), -1);
  EXPECT_EQ(result, NoTime);
  const int third = MovePlaceToHeatClass(d, 100, heat, 3, true);
  EXPECT_EQ(CompetitorAt(third).bib, 103);
  EXPECT_EQ(MovePlaceToHeatClass(d, 100, heat, 4, true), -1);
  EXPECT_EQ(FindNamesakeResult(Qualifier(103), heat), 0) << "the copy has no result yet";
  EXPECT_EQ(FindNamesakeResult(Qualifier(106), heat), -1);
  // Bib 105 with placing 5 is still listed further down, yet the move gives -3 because of this
  // row.
  ListBoxSetItemData(list, 0, -1);
  EXPECT_EQ(MovePlaceToHeatClass(d, 100, heat, 5, false), -3);
  DestroyWindow(d);
}

// Relay teams into a relay heat whose legs carry the leg number last (bib * 10 + leg): a
// team copied under a bib of its placing has its own legs follow that bib; a team whose
// placing's bib another team of the heat wears, or whose legs would not fit the bib
// field, is refused, told, and nothing of it is made.
TEST_F(HeatClassesTest, RelayTeamsMovedIntoAHeatKeepTheirLegsAndAreToldWhenTheyDoNotFit) {
  const int relay = CreateRelayClass(0, "V");
  ASSERT_GT(relay, 0);
  ClassAt(relay).legs = 3;
  const int bibs[] = {1, 2, 3280};
  std::vector<int> teams;
  for (int k = 0; k < 3; ++k) {
    teams.push_back(AddRelayTeam(relay, bibs[k], "Seura", "Joukkue " + std::to_string(k + 1), 0));
    ASSERT_GE(teams.back(), 0);
    CompetitorAt(teams.back()).rank = static_cast<int16_t>(k + 1);
    CompetitorAt(teams.back()).totalTime = 30000 + 100 * k;
  }
  std::string name;
  const int heat = CreateHeatClass("V_Q1", &name, relay, kStageHeats, kDefaultStageLetters, true, 1, false);
  ASSERT_GT(heat, 0);
  ASSERT_EQ(ClassAt(heat).legs, 3);
  // Set on the heat alone: the class moved into decides how the copied legs are numbered, so team
  // 21 gets legs 211, 212 and 213.
  ClassAt(heat).flags[0] |= kClassLegPrintedLast;
  static DialogTemplate t{"TEAMLIST", "", 0, 0, 200, 100, {ListBox(100, 0, 0, 200, 100)}};
  const Hwnd d = CreateDialog(owner, t, [](Hwnd, uint32_t, WParam, LParam) -> LResult { return 0; });
  const Hwnd list = GetDlgItem(d, 100);
  for (int team : teams) ListBoxSetItemData(list, ListBoxAddString(list, std::to_string(CompetitorAt(team).rank)), team);
  std::vector<std::string> told;
  const OperatorNotice notice = [&](const OperatorMessage& m) { told.push_back(m.text + " / " + m.caption); };
  auto expectLegsFollow = [&](int team, int bib) {
    std::vector<int16_t> members(5, -1);
    ASSERT_GE(CheckRelayTeam(team, members, 3), 1) << bib;
    EXPECT_EQ(CompetitorAt(team).bib, bib);
    for (int leg = 1; leg <= 3; ++leg)
      EXPECT_EQ(CompetitorAt(members[static_cast<size_t>(leg)]).bib, bib * 10 + leg) << "team " << bib << " leg " << leg;
  };

  // Placing 1 with offset 21 gives bib 1 + 21 - 1 = 21. The row is kept, so rows 1 and 2 still
  // mean the second and third team below.
  const int first = MoveListItemToHeatClass(d, 100, heat, 0, 21, false, false, notice);
  ASSERT_GE(first, 0);
  expectLegsFollow(first, 21);
  EXPECT_TRUE(told.empty());
  // Placing 2 with offset 20 is bib 21 too, which the first team wears: two teams of one
  // bib in the heat are not made; it is told, and nothing of the second is made. Under a
  // bib of its own it goes.
  const int before = Event().CompetitorCount();
  EXPECT_EQ(MoveListItemToHeatClass(d, 100, heat, 1, 20, false, false, notice), -3);
  EXPECT_EQ(Event().CompetitorCount(), before);
  EXPECT_EQ(told, std::vector<std::string>{"Numero 21 on jo sarjassa V_Q1: Joukkue 1.\nJoukkuetta Joukkue 2 ei siirretty. / Virhe"});
  expectLegsFollow(first, 21);
  const int second = MoveListItemToHeatClass(d, 100, heat, 1, 21, false, false, notice);
  ASSERT_GE(second, 0);
  expectLegsFollow(second, 22);
  told.clear();

  // Placing 3, bib 3280: legs 32801.. do not fit, nor do those of 3277 (3275 + 3 - 1).
  struct Case {
    const char* what;
    int offset;
    bool byPlacing;
    int refused;
    int bib;
  };
  // Leg 1 of bib 3277 would be 32771, just past 32767, the largest signed 16-bit number. The same
  // refusal is -3 when moving by row and -2 when moving by placing, so a caller can't read the two
  // functions' numbers alike.
  const Case cases[] = {
      {"its own bib", 0, false, -3, 3280},
      {"a bib of its placing", 3275, false, -3, 3277},
      {"by placing", 0, true, -2, 3280},
  };
  for (const Case& c : cases) {
    told.clear();
    const int records = Event().CompetitorCount();
    const int moved = c.byPlacing ? MovePlaceToHeatClass(d, 100, heat, 3, true, notice)
                                  : MoveListItemToHeatClass(d, 100, heat, 2, c.offset, true, false, notice);
    EXPECT_EQ(moved, c.refused) << c.what;
    EXPECT_EQ(Event().CompetitorCount(), records) << c.what << ": nothing made";
    EXPECT_EQ(ListBoxGetCount(list), 3) << c.what << ": the row stays";
    EXPECT_EQ(told, std::vector<std::string>{LegBibsDoNotFitText(heat, c.bib) + " / Virhe"}) << c.what;
  }
  DestroyWindow(d);
}

// A time of 18100 hundredths shows as 3.01,00. Without a time the row opens with the placing in
// three digits when the first switch is on, and with the lane when it is off.
TEST_F(HeatClassesTest, HeatRowsShowResultPlacingOrLane) {
  const int i = Qualifier(102);
  EXPECT_EQ(FormatHeatListRow(i, false, true), "    3.01,00   2. 102 Hiihtaja B; Seura");
  CompetitorAt(i).totalTime = 0;
  EXPECT_EQ(FormatHeatListRow(i, true, false), "002. 102 Hiihtaja B");
  // The start lane sits in the flags from bit 16 up and counts from 0, so 2 there is shown as lane
  // 3.
  CompetitorAt(i).flags |= 2u << 16;
  EXPECT_EQ(FormatHeatListRow(i, false, false), " 3: 102 Hiihtaja B");
  // Points are cut to whole ones, not rounded, so 57.9 shows as 57; zero points show as dashes.
  CompetitorAt(i).points = 57.9f;
  EXPECT_EQ(FormatHeatPointsRow(i, false, true), "H21   2.  57 Hiihtaja B; Seura");
  CompetitorAt(i).points = 0;
  EXPECT_EQ(FormatHeatPointsRow(i, false, false), "H21   2 ---- Hiihtaja B");
}

TEST_F(HeatClassesTest, TheStartListsOfHeatsArePrintedPerCopy) {
  const std::string path = temp.File("lista.txt");
  PrintState().printMode = kPrintModeFile;
  PrintState().printStream = fopen(path.c_str(), "wb");
  std::string name;
  const int heat = CreateHeatClass("H21_Q1", &name, 1, kStageHeats, kDefaultStageLetters, true, 1, false);
  CopyCompetitorToClass(Qualifier(101), heat, 0, true, false);
  const std::vector<int> classes = {heat, 0};
  PrintHeatStartLists(classes, 2);
  fclose(PrintState().printStream);
  PrintState().printStream = nullptr;
  std::string printed;
  ASSERT_TRUE(ReadWholeFile(path, &printed));
  size_t count = 0;
  // One competitor is in the heat, so his name is found once per copy of the list, twice for two
  // copies.
  for (size_t at = printed.find("Hiihtaja A"); at != std::string::npos; at = printed.find("Hiihtaja A", at + 1)) ++count;
  EXPECT_EQ(count, 2u) << printed;
}

}  // namespace
}  // namespace tikora
