// The FIS draw: the points order both ways with competitors without points, ties by
// the seeded random value, the mixing of the last two blocks, bibs shuffled within draw
// groups, and a whole draw of a class from a FIS list fixture with its exact order.
#include "starts/fis_draw_dialog.h"
#include "starts/start_parameter_edits.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/found_changes.h"
#include "core/text_utils.h"
#include "formats/fis_list.h"
#include "platform/window/headless.h"
#include "registration/tests/sheet_fixture.h"
#include "results/placings.h"
#include "starts/class_draw.h"
#include "starts/fis_draw.h"
#include "platform/tests/source_tree.h"

namespace tikora {
namespace {

using namespace platform;
using namespace fis_draw_ids;

constexpr int32_t kTen = 3600000;

class FisDrawTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    FisDrawState().Reset();
    FisListColumns().Reset();
    DrawRandom().Reset();
    ListSummary().Reset();
  }
  int Add(const std::string& name, float points, int group = 0, const std::string& fisCode = "") {
    const int i = AddCompetitor(1, 0, name, false);
    CompetitorAt(i).racePoints = points;
    CompetitorAt(i).teamWord = static_cast<uint16_t>(group);
    FillField(CompetitorAt(i).fisCode.data(), 10, fisCode);
    return i;
  }
  std::vector<std::string> Names(const std::vector<uint16_t>& list) {
    std::vector<std::string> names;
    for (uint16_t i : list) names.push_back(TrimmedField(CompetitorAt(i).name.data(), 32));
    return names;
  }
  std::vector<std::string> Rows(Hwnd d, int id) {
    std::vector<std::string> rows;
    for (int k = 0; k < ListBoxGetCount(Item(d, id)); ++k) rows.push_back(ListBoxGetText(Item(d, id), k));
    return rows;
  }
};

TEST_F(FisDrawTest, PointsOrderPutsThoseWithoutPointsAtTheFrontOrTheBack) {
  Add("Iso", 120.50f);
  Add("Pieni", 35.00f);
  Add("Ilman", 0.001f);
  std::vector<uint16_t> list;
  int without = 0;
  EXPECT_EQ(OrderByFisPoints(1, &list, true, &without), 3);
  EXPECT_EQ(without, 1) << "0.001 counts as no points";
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Ilman", "Iso", "Pieni"}));
  EXPECT_EQ(OrderByFisPoints(1, &list, false, &without), 3);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Pieni", "Iso", "Ilman"}));

  // Equal keys go by the random value, and a draw from the same seed repeats itself.
  Add("Iso toinen", 120.50f);
  SeedDrawRandom(7);
  OrderByFisPoints(1, &list, true, &without);
  const std::vector<std::string> first = Names(list);
  SeedDrawRandom(7);
  OrderByFisPoints(1, &list, true, &without);
  EXPECT_EQ(Names(list), first);
  EXPECT_EQ(first.back(), "Pieni");
}

TEST_F(FisDrawTest, MixingRewritesTheLastBlocks) {
  struct Case {
    int n, groupSize;
    bool reverse;
    std::vector<int> tail;  // the bibs of the last tail.size() positions
    int result;
  };
  const Case cases[] = {
      {16, 4, false, {109, 111, 113, 115, 110, 112, 114, 116}, 8},
      {8, 4, true, {107, 105, 106, 108}, 4},
      {30, 5, false, {119, 121, 123, 125, 127, 129, 120, 122, 124, 126, 128, 130}, 18},  // 5 becomes 6
      {1, 1, false, {101}, 0},                                                          // too few to mix
      {6, 6, false, {103, 105, 104, 106}, 2},  // no more than half the count mixes
  };
  for (const Case& c : cases) {
    std::vector<int> bibs;
    for (int i = 0; i < c.n; ++i) bibs.push_back(101 + i);
    EXPECT_EQ(MixLastFisGroups(bibs, c.n, c.groupSize, c.reverse), c.result) << c.n << "/" << c.groupSize;
    EXPECT_EQ(std::vector<int>(bibs.end() - static_cast<long>(c.tail.size()), bibs.end()), c.tail) << c.n << "/" << c.groupSize;
  }
}

TEST_F(FisDrawTest, ShuffledBibsStayInTheirGroupsRange) {
  for (int k = 0; k < 6; ++k) Add("K" + std::to_string(k), 0, k < 4 ? 0 : 3);
  std::vector<uint16_t> list;
  SeedDrawRandom(3);
  OrderByDrawGroupRandom(1, &list);
  std::vector<int> bibs;
  EXPECT_EQ(ShuffleBibsInGroups(6, 11, list, &bibs), 6);
  for (size_t p = 0; p < 6; ++p) {
    const bool hot = DrawGroup(CompetitorAt(list[p])) == 3;
    EXPECT_EQ(hot, p >= 4) << "groups ascending";
    EXPECT_EQ(bibs[p] >= 15, hot) << p;
  }
}

// Points fetched from the FIS list through the lookup the dialog opens, the points order
// with the last two blocks mixed, and the accepted start order with its bibs.
TEST_F(FisDrawTest, AClassDrawnByFisPointsFromTheListGetsTheExactOrder) {
  const char* names[][2] = {{"Aho Antti", "3420001"}, {"Berg Bo", "3420002"}, {"Carlsson Carl", "3420003"},
                            {"Dahl Dan", "3420004"},  {"Eklund Esa", "3420005"}, {"Fors Frans", "3420006"},
                            {"Gran Gustav", "3420007"}, {"Hakala Heikki", ""}};
  for (const auto& n : names) Add(n[0], 0, 0, n[1]);
  RecountClass(1);
  ClassAt(1).firstNumber = 1;
  ClassAt(1).firstStart = kTen;
  ClassAt(1).interval = 30;
  ClassAt(1).parallel = 1;
  ScriptDialog("FISARVONTA", [&](Hwnd d) {
    EXPECT_EQ(ListBoxGetText(Item(d, kCompetitorColumn), 0), "1--------------------");
    EXPECT_EQ(ListBoxGetCount(Item(d, kCompetitorColumn)), 9) << "a random column at selection";
    ScriptDialog("PISTEHAKU", [&](Hwnd lookup) {
      EXPECT_EQ(GetDlgItemText(lookup, fis_list_ids::kFisCode), "C");
      Type(lookup, fis_list_ids::kFileName, ::tikora::test::SourcePath(TIKORA_TEST_DATA) + "/fislist.csv");
      Click(lookup, fis_list_ids::kUpdate);
      EXPECT_EQ(GetDlgItemText(lookup, fis_list_ids::kChanged), "7 competitor changed");
      Click(lookup, fis_list_ids::kExit);
    });
    Click(d, kFetchPoints);
    Type(d, kGroupSize, "2");
    Click(d, kMixing);
    Click(d, kReverseGroup3);  // off: the blocks alternate
    SeedDrawRandom(1);
    Click(d, kUsePoints);
    EXPECT_EQ(GetDlgItemText(d, kMessage), "1 competitors without points");
    const std::vector<std::string> column = Rows(d, kCompetitorColumn);
    ASSERT_EQ(column.size(), 9u);
    EXPECT_EQ(column[1], "1 Hakala Heikki; ");
    EXPECT_EQ(column[2], "1 Aho Antti; ");
    EXPECT_EQ(Rows(d, kBibColumn), (std::vector<std::string>{"* 1 *", "1 ", "2 ", "3 ", "4 ", "5 ", "7 ", "6 ", "8 "}));
    Click(d, kAccept);
    EXPECT_TRUE(IsDlgButtonChecked(d, kDrawn));
    Click(d, kDone);
  });
  ShowFisDraw(owner);
  EXPECT_FLOAT_EQ(CompetitorAt(FindCompetitorByClassBib(1, 2)).racePoints, 250.0f);

  // Dahl has sprint points only (120.50), tying with Carlsson; seed 1 gives Carlsson the
  // random value 6334 and Dahl 26500, so Carlsson goes first.
  struct Started {
    int bib;
    const char* name;
    int32_t start;
  };
  const Started expected[] = {{1, "Hakala Heikki", kTen},       {2, "Aho Antti", kTen + 3000},
                              {3, "Berg Bo", kTen + 6000},       {4, "Carlsson Carl", kTen + 9000},
                              {5, "Dahl Dan", kTen + 12000}, {6, "Fors Frans", kTen + 15000},
                              {7, "Eklund Esa", kTen + 18000},    {8, "Gran Gustav", kTen + 21000}};
  for (const Started& e : expected) {
    const int i = FindCompetitorByClassBib(1, e.bib);
    ASSERT_GE(i, 0) << e.bib;
    EXPECT_EQ(TrimmedField(CompetitorAt(i).name.data(), 32), e.name) << e.bib;
    EXPECT_EQ(CompetitorAt(i).startTime, e.start) << e.bib;
  }
  EXPECT_TRUE(ClassAt(1).flags[0] & kClassDrawn);
  EXPECT_EQ(ClassAt(1).latestStart, kTen + 21000);
}

TEST_F(FisDrawTest, TheSeedFromTheEnvironmentRepeatsTheRandomColumn) {
  for (const char* name : {"Aho", "Berg", "Carlsson", "Dahl", "Eklund", "Fors", "Gran", "Hakala"}) Add(name, 0);
  RecountClass(1);
  auto column = [&](const char* seed) {
    setenv("TIKORA_DRAW_SEED", seed, 1);
    std::vector<std::string> rows;
    ScriptDialog("FISARVONTA", [&](Hwnd d) {
      rows = Rows(d, kCompetitorColumn);
      Click(d, kDone);
    });
    ShowFisDraw(owner);
    unsetenv("TIKORA_DRAW_SEED");
    return rows;
  };
  const std::vector<std::string> first = column("7");
  ASSERT_EQ(first.size(), 9u);
  EXPECT_EQ(column("7"), first);
  // The column is the order OrderByDrawGroupRandom gives from that seed.
  SeedDrawRandom(7);
  std::vector<uint16_t> order;
  OrderByDrawGroupRandom(1, &order);
  ASSERT_FALSE(order.empty());
  EXPECT_EQ(first[1], "1 " + TrimmedField(CompetitorAt(order[0]).name.data(), 32) + "; ");
  EXPECT_NE(column("8"), first);
}

// Start parameters refused at "&Accept starting times" leave every bib and the class
// record as they were: the bib column is paired only once the parameters stand.
TEST_F(FisDrawTest, RefusedStartParametersChangeNoBib) {
  for (const char* name : {"Aho", "Berg", "Carlsson", "Dahl"}) Add(name, 0);
  for (int k = 0; k < 4; ++k) CompetitorAt(k).bib = static_cast<int16_t>(40 + k);
  RecountClass(1);
  ClassAt(1).firstNumber = 1;
  ClassAt(1).firstStart = kTen;
  ClassAt(1).interval = 30;
  ClassAt(1).parallel = 1;
  const struct {
    int field;
    const char* text;
    const char* caption;
  } refusals[] = {{start_edit_ids::kInterval, "-30", "L\xe4ht\xf6v\xe4li ei kelpaa"},
                  {start_edit_ids::kFirstStart, "25.00.00", "L\xe4ht\xf6" "aika ei kelpaa"}};
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.caption);
    ScriptDialog("FISARVONTA", [&](Hwnd d) {
      Type(d, r.field, r.text);
      Click(d, kBibs);
      const ClassRecord klass = ClassAt(1);
      ScriptMessageBox(r.text, r.caption, IDOK);
      Click(d, kAccept);
      for (int k = 0; k < 4; ++k) EXPECT_EQ(CompetitorAt(k).bib, 40 + k);
      EXPECT_EQ(ClassAt(1), klass);
      Click(d, kDone);
    });
    ShowFisDraw(owner);
  }
}

// Paging through the classes writes nothing; a class whose competitors have results is
// still asked about before "&Accept starting times", and No keeps it as it was.
TEST_F(FisDrawTest, PagingChangesNothingAndAClassWithResultsIsAskedBeforeAccepting) {
  for (const char* name : {"Aho", "Berg", "Carlsson"}) Add(name, 0);
  CompetitorAt(0).totalTime = 360000;
  Sarjatarkistus();  // as the program keeps the classes; closing the dialog recounts them
  TakeAllAsKnown();
  Event().changeCounter.Reset();
  ScriptDialog("FISARVONTA", [&](Hwnd d) {
    for (int button : {kNext, kNext, kPrevious, kPrevious}) Click(d, button);
    EXPECT_TRUE(IsDlgButtonChecked(d, kDrawn)) << "a class with results is shown as drawn";
    Click(d, kBibs);
    ScriptMessageBox("Uusitaanko arvonta", "Sarja on arvottu", IDNO);
    Click(d, kAccept);
    Click(d, kDone);
  });
  ShowFisDraw(owner);
  EXPECT_TRUE(UnusedScripts().empty()) << "the redraw question did not come";
  EXPECT_FALSE(ClassAt(1).flags[0] & kClassDrawn);
  FindChanges();  // as the window thread does after the command
  EXPECT_EQ(Event().changeCounter.Value(), 0) << "paging counted as a change";
}

// A bib another class wears is asked about at "&Accept starting times": No leaves every
// bib and the class as they were, Yes draws the class.
TEST_F(FisDrawTest, ABibAnotherClassHoldsIsAskedAboutBeforeTheDrawIsAccepted) {
  for (const char* name : {"Aho", "Berg", "Carlsson", "Dahl"}) Add(name, 0);
  for (int k = 0; k < 4; ++k) CompetitorAt(k).bib = static_cast<int16_t>(40 + k);
  const int niemi = AddCompetitor(2, 2, "Niemi Anna", false);
  RecountClass(1);
  ClassAt(1).firstNumber = 1;
  ClassAt(1).firstStart = kTen;
  ClassAt(1).interval = 30;
  ClassAt(1).parallel = 1;
  const char* const kHeld = "Numero 2 on jo sarjassa N21: Niemi Anna\nAnnetaanko numero silti?";
  ScriptDialog("FISARVONTA", [&](Hwnd d) {
    Click(d, kBibs);
    const ClassRecord klass = ClassAt(1);
    ScriptMessageBox(kHeld, "Sama numero toisessa sarjassa", IDNO);
    Click(d, kAccept);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(CompetitorAt(k).bib, 40 + k);
    EXPECT_EQ(ClassAt(1), klass);
    ScriptMessageBox(kHeld, "Sama numero toisessa sarjassa", IDYES);
    Click(d, kAccept);
    EXPECT_TRUE(IsDlgButtonChecked(d, kDrawn));
    Click(d, kDone);
  });
  ShowFisDraw(owner);
  std::vector<int> bibs;
  for (int k = 0; k < 4; ++k) bibs.push_back(CompetitorAt(k).bib);
  std::sort(bibs.begin(), bibs.end());
  EXPECT_EQ(bibs, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(CompetitorAt(niemi).bib, 2);
}

}  // namespace
}  // namespace tikora
