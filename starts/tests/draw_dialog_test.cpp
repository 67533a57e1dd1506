// The draw dialog driven as an operator would: a seeded draw with its exact order, the
// question before a new draw, chaining after the previous class, the duration, the
// refusals, and the start list.
#include "starts/draw_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/found_changes.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "services/class_selection.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/window/headless.h"
#include "registration/aux_classes.h"
#include "registration/tests/sheet_fixture.h"
#include "results/placings.h"
#include "results/print_layer.h"
#include "starts/class_draw.h"
#include "starts/start_parameter_edits.h"

namespace tikora {
namespace {

using namespace platform;
using namespace draw_ids;

// Drives the draw dialog headlessly against five competitors in class 1 and checks what reaches
// the competitor table, the class records and the ini file. A test hands its clicks and typing to
// Run, which opens the dialog, plays them and closes it. The random state is shared and opening
// the dialog seeds it anew, so a test that needs a known order seeds inside its steps, just before
// the draw. An expected question is scripted before the click that raises it. Snapshots taken
// before and after show whether a refused step wrote bibs or start times.
constexpr int32_t kTen = 3600000;  // 10.00.00

class DrawDialogTest : public SheetTest {
 protected:
  // The draw settings, random state, list summary and print state are reached through global
  // accessors, so they are reset here to keep one test from steering the next.
  void SetUp() override {
    SheetTest::SetUp();
    DrawSettings().Reset();
    DrawRandom().Reset();
    ListSummary().Reset();
    PrintState().Reset();
    const char* names[] = {"Aho Antti", "Berg Bo", "Carlsson Carl", "Dahl Dan", "Eklund Esa"};
    for (int k = 0; k < 5; ++k) {
      const int i = AddCompetitor(1, 0, names[k], false);
      FillField(CompetitorAt(i).club.data(), 36, "Seura " + std::string(1, static_cast<char>('A' + k)));
      // Bibs 11 to 15 lie outside the 1 to 5 that a draw from first bib 1 hands out, so a numbered
      // class can be told from an untouched one.
      CompetitorAt(i).bib = static_cast<int16_t>(11 + k);
      competitors.push_back(i);
    }
    RecountClass(1);
    // Has to follow the recount, which would otherwise leave 11 as the first bib and 0 as the
    // first start.
    for (int cls : {1, 2}) Plan(cls);
    // Sets the baseline that FindChanges compares with. Taken after the setup and followed by a
    // counter reset, it leaves only the test's own changes to be counted.
    TakeAllAsKnown();  // what the other workstations hold
    Event().changeCounter.Reset();
  }
  // The recount keeps the lowest bib and the earliest start in the class record.
  void Plan(int cls) {
    ClassRecord& k = ClassAt(cls);
    k.firstNumber = 1;
    k.firstStart = kTen;
    // The interval is in seconds while times of day are in hundredths: 10 * 3600 * 100 = 3600000
    // for ten o'clock, and one interval of 30 moves a start by 3000.
    k.interval = 30;
    k.parallel = 1;
  }
  void TearDown() override {
    // Closes a stream that a test left set; the pointer is then cleared so that nothing writes to
    // or closes it a second time.
    if (PrintState().printStream) fclose(PrintState().printStream);
    PrintState().printStream = nullptr;
    SheetTest::TearDown();
  }

  // Runs the dialog with the operator's steps; "&Tehty" closes it.
  void Run(const std::function<void(Hwnd)>& steps) {
    // The script is queued before the dialog opens, because OpenDrawDialog returns only after it
    // has been closed. The steps are captured by reference, which holds since they run before Run
    // returns.
    ScriptDialog("ARVONTA", [&](Hwnd d) {
      steps(d);
      Click(d, kDone);
    });
    EXPECT_EQ(OpenDrawDialog(owner), 0);
  }
  std::vector<std::string> Rows(Hwnd d, int id) {
    std::vector<std::string> rows;
    for (int k = 0; k < ListBoxGetCount(Item(d, id)); ++k) rows.push_back(ListBoxGetText(Item(d, id), k));
    return rows;
  }
  // Bibs and start times in table order. Class records are not part of it, so a test that cares
  // about the drawn mark, first bib or interval checks those separately.
  struct Snapshot {
    std::vector<int16_t> bibs;
    std::vector<int32_t> starts;
    bool operator==(const Snapshot&) const = default;
  };
  // Covers the competitors of every class, so a change in a class other than the one shown also
  // makes two snapshots differ.
  Snapshot Take() {
    Snapshot s;
    for (int i = 0; i < Event().CompetitorCount(); ++i) {
      s.bibs.push_back(CompetitorAt(i).bib);
      s.starts.push_back(CompetitorAt(i).startTime);
    }
    return s;
  }

  // Table indices of the five in class 1, in the order of the names, so competitors[0] is Aho
  // Antti with bib 11 before any draw.
  std::vector<int> competitors;
};

TEST_F(DrawDialogTest, ASeededDrawGivesTheExactOrderAndANewDrawWaitsForYes) {
  Snapshot drawn;
  Run([&](Hwnd d) {
    EXPECT_EQ(GetWindowText(d), "1: H21    Miehet 21 vuotta Arvonta");
    EXPECT_EQ(GetDlgItemText(d, kFirstStart), "10.00.00");
    EXPECT_EQ(GetDlgItemInt(d, kAthletes), 5);
    EXPECT_EQ(GetDlgItemText(d, kDuration), "2.00") << "four intervals after the first start";
    EXPECT_EQ(GetDlgItemInt(d, kSpareBibs), 2) << "the default of Varanumerot";
    EXPECT_EQ(Rows(d, kPresentList).front(), "1  11 ; Aho Antti; Seura A") << "draw group, then bib";
    EXPECT_TRUE(Rows(d, kNewList).empty());
    // Comparing with a vector of five zeros also proves that the table holds exactly five
    // competitors.
    EXPECT_EQ(Take().starts, std::vector<int32_t>(5, 0)) << "opening changes nothing";

    // Values 41, 18467, 6334, 26500, 19169 give the keys 41, 8468, 6334, 6502, 9170.
    SeedDrawRandom(1);
    Click(d, kDrawThis);
    // The keys are the random values modulo 9999, handed out in table order: 18467 - 9999 = 8468
    // for Berg and 26500 - 2 * 9999 = 6502 for Dahl. Sorted upwards they run 41, 6334, 6502, 8468,
    // 9170, which puts Carlsson and Dahl before Berg. A row shows draw group, bib, name, club and
    // start.
    EXPECT_EQ(Rows(d, kNewList), (std::vector<std::string>{
                                     "1   1 ; Aho Antti; Seura A; 10.00.00",
                                     "1   2 ; Carlsson Carl; Seura C; 10.00.30",
                                     "1   3 ; Dahl Dan; Seura D; 10.01.00",
                                     "1   4 ; Berg Bo; Seura B; 10.01.30",
                                     "1   5 ; Eklund Esa; Seura E; 10.02.00",
                                 }));
    EXPECT_TRUE(IsDlgButtonChecked(d, kDrawn));
    drawn = Take();

    ScriptMessageBox("Uusitaanko arvonta", "Sarja on arvottu", kAnswerEnter);
    Click(d, kDrawThis);
    EXPECT_EQ(Take(), drawn) << "Enter, the question's default, keeps the draw";
    EXPECT_EQ(GetDlgItemText(d, class_field_ids::kMessage), kRedrawDeclined) << "and the dialog says so";
    ScriptMessageBox("Uusitaanko arvonta", "Sarja on arvottu", IDYES);
    // A fixed second seed keeps the redraw repeatable; a random one could by chance give the same
    // order and fail the comparison below.
    SeedDrawRandom(3);
    Click(d, kDrawThis);
    EXPECT_NE(Take(), drawn) << "Yes draws again";
  });
  EXPECT_TRUE(ClassAt(1).flags[0] & kClassDrawn);
  // Five starters one at a time fill four intervals of 3000. The redraw changes who starts when
  // but not the last start, so this holds after both draws.
  EXPECT_EQ(ClassAt(1).latestStart, kTen + 12000);
  FindChanges();  // as the window thread does after the command
  EXPECT_GT(Event().changeCounter.Value(), 0);
  // The fallback is an empty string, so "0" can only have been read from the ini file.
  EXPECT_EQ(ProfileGetString("Oletus", "Samatnumerot", "", WorkFilePath("Tikora.ini")), "0");
}

// A number in TIKORA_DRAW_SEED seeds every opening: the same seed, the same order.
class DrawSeedTest : public DrawDialogTest {
 protected:
  // The environment variable and the test clock outlast a test, so they are undone here, where a
  // failed assertion cannot skip it.
  void TearDown() override {
    unsetenv("TIKORA_DRAW_SEED");
    UseSystemClock();
    DrawDialogTest::TearDown();
  }
  // Opens the dialog, draws class 1 once and returns the new order. From the second call on the
  // class is marked drawn, so a Yes to the redraw question is queued first; queued for an undrawn
  // class it would be left unused.
  std::vector<std::string> DrawOnce() {
    std::vector<std::string> rows;
    if (ClassAt(1).flags[0] & kClassDrawn) ScriptMessageBox("Uusitaanko arvonta", "Sarja on arvottu", IDYES);
    Run([&](Hwnd d) {
      Click(d, kDrawThis);
      rows = Rows(d, kNewList);
    });
    return rows;
  }
};

TEST_F(DrawSeedTest, TheSameSeedDrawsTheSameOrderAtEveryOpening) {
  setenv("TIKORA_DRAW_SEED", "1", 1);
  const std::vector<std::string> first = DrawOnce();
  // Seed 1 gives the keys 41, 8468, 6334, 6502, 9170 (see the seeded draw above).
  ASSERT_EQ(first.size(), 5u);
  EXPECT_EQ(first[1], "1   2 ; Carlsson Carl; Seura C; 10.00.30");
  EXPECT_EQ(first[3], "1   4 ; Berg Bo; Seura B; 10.01.30");
  // The first draw has changed the bibs and start times by now, and the same order shows that they
  // do not influence the keys.
  EXPECT_EQ(DrawOnce(), first) << "the dialog opened again starts from the same seed";

  setenv("TIKORA_DRAW_SEED", "4711", 1);
  const std::vector<std::string> other = DrawOnce();
  EXPECT_NE(other, first);
  EXPECT_EQ(DrawOnce(), other);
}

TEST_F(DrawSeedTest, OnlyAWholeNumberIsTakenElseTheClockSeeds) {
  SetTestClock({2026, 3, 14, 6, 10, 0, 0, 0});
  // Read after the test clock is set, so that it equals what the dialog's seeding sees.
  const uint32_t clock = static_cast<uint32_t>(CurrentTime());
  // Surrounding blanks are accepted and the value is cut to 32 bits: -1 becomes 0xFFFFFFFF and
  // 4294967297, which is 2^32 + 1, becomes 1. Text that is a number only in part, such as "12x" or
  // "1.5", is dropped whole and not read as 12 or 1.
  struct Case {
    const char* text;  // nullptr: not set
    uint32_t seed;
  } cases[] = {
      {"1", 1}, {" 42 ", 42}, {"-1", 0xFFFFFFFFu}, {"4294967297", 1},
      {nullptr, clock}, {"", clock}, {"seed", clock}, {"12x", clock}, {"1.5", clock},
  };
  for (const Case& c : cases) {
    // A variable that is not set and one set to an empty string are different states, and both
    // must fall back to the clock.
    if (c.text)
      setenv("TIKORA_DRAW_SEED", c.text, 1);
    else
      unsetenv("TIKORA_DRAW_SEED");
    EXPECT_EQ(DrawSeedAtOpening(), c.seed) << (c.text ? c.text : "(not set)");
  }
}

TEST_F(DrawDialogTest, ParametersTypedAndChainedChangeNothingUntilAnOperationReadsThem) {
  // A total time other than zero is what makes a competitor count as having a result; the drawn
  // mark in the class record is not touched.
  CompetitorAt(competitors[0]).totalTime = 360000;
  Run([&](Hwnd d) {
    EXPECT_EQ(GetDlgItemText(d, kMessage), "1 kilpailijalla on jo tulos");
    EXPECT_TRUE(IsDlgButtonChecked(d, kDrawn)) << "a class with results counts as drawn";
    Type(d, kFirstBib, "101");
    Type(d, kFirstStart, "11.00.00");
    Type(d, kParallel, "2");
    // Chaining rewrites only the edit fields, so the class record must still hold the planned 1,
    // 10.00.00 and 1 right after the click.
    Click(d, kChain);
    EXPECT_EQ(ClassAt(1).firstNumber, 1);
    EXPECT_EQ(ClassAt(1).firstStart, kTen);
    EXPECT_EQ(ClassAt(1).parallel, 1);
  });
  EXPECT_EQ(Take().starts, std::vector<int32_t>(5, 0));
  EXPECT_EQ(CompetitorAt(competitors[1]).bib, 12);
}

// The first start is a time of day, read as the class sheet reads it: "10.30" is half
// past ten, not ten minutes thirty; "10.30.15" as before.
TEST_F(DrawDialogTest, AFirstStartTypedAsATimeOfDayIsReadFromTheHour) {
  // In hundredths of a second, half an hour is 30 * 6000 = 180000 and fifteen seconds more add
  // 1500. "9:05" lies 55 minutes before ten, and its colon is taken like the dot.
  const struct Case {
    const char* typed;
    int32_t start;
  } cases[] = {{"10.30", kTen + 180000}, {"10.30.15", kTen + 181500}, {"9:05", kTen - 55 * 6000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The previous pass left the class drawn. Without clearing the mark the draw would raise the
    // redraw question, for which no answer is queued.
    ClassAt(1).flags[0] &= static_cast<uint8_t>(~kClassDrawn);
    Run([&](Hwnd d) {
      Type(d, kFirstStart, c.typed);
      Click(d, kDrawThis);
    });
    EXPECT_EQ(ClassAt(1).firstStart, c.start);
    const std::vector<int32_t> starts = Take().starts;
    // The draw has no fixed seed here, so anyone may start first and the earliest start is looked
    // for over the whole class.
    EXPECT_EQ(*std::min_element(starts.begin(), starts.end()), c.start) << "the first starter";
  }
}

// Paging through the classes writes nothing, so the count of unsaved changes stays: a
// class with results is shown and asked about as drawn without marking its record, and
// class 1 shows its own first start without writing it into the competition header.
TEST_F(DrawDialogTest, PagingChangesNothingAndAClassWithResultsStillAsksBeforeARedraw) {
  CompetitorAt(competitors[0]).totalTime = 360000;
  for (const char* name : {"Forsman Fia", "Gran Greta"}) AddCompetitor(2, 0, name, false);
  RecountClass(2);
  Plan(2);
  // Zero differs from class 1's first start, so a write to the header while class 1 is shown would
  // be noticed.
  Event().Header().latestStart = 0;
  Sarjatarkistus();  // as the program keeps the classes; closing the dialog recounts them
  // The baseline is taken after the recount, so that the recount at closing finds nothing new to
  // write.
  TakeAllAsKnown();
  Event().changeCounter.Reset();
  const Snapshot before = Take();
  Run([&](Hwnd d) {
    EXPECT_EQ(GetDlgItemText(d, kPreviousLatest), "10.00.00") << "class 1: its own first start";
    // With two classes this visits 2, 1, 2 and 1, wrapping once in each direction and ending where
    // it began.
    for (int button : {kNext, kNext, kPrevious, kPrevious}) Click(d, button);
    // The combo box counts from 0 and the classes from 1, so row 1 is class 2.
    EXPECT_TRUE(UserSelectItem(Item(d, kClassCombo), 1));
    EXPECT_EQ(GetDlgItemInt(d, kClassNumber), 2);
    EXPECT_TRUE(UserSelectItem(Item(d, kClassCombo), 0));
    EXPECT_EQ(GetDlgItemInt(d, kClassNumber), 1);
    EXPECT_EQ(GetDlgItemText(d, kMessage), "1 kilpailijalla on jo tulos");
    EXPECT_TRUE(IsDlgButtonChecked(d, kDrawn)) << "a class with results is shown as drawn";
    EXPECT_FALSE(ClassAt(1).flags[0] & kClassDrawn) << "showing it marked the record";
    EXPECT_EQ(Event().Header().latestStart, 0) << "showing class 1 wrote the header";

    // Its results stand: a draw or an order by ranking asks first, and No keeps everything.
    for (int button : {kDrawThis, kRanking}) {
      // One answer is queued for each button, so a button that skips the question leaves its
      // script unused and is caught after the dialog closes.
      ScriptMessageBox("Uusitaanko arvonta", "Sarja on arvottu", IDNO);
      Click(d, button);
    }
  });
  EXPECT_TRUE(UnusedScripts().empty()) << "the redraw question did not come";
  EXPECT_EQ(Take(), before);
  FindChanges();  // as the window thread does after the command
  EXPECT_EQ(Event().changeCounter.Value(), 0) << "paging counted as a change";
}

// Class 1 ends at bib 5 and 10.02.00. Chaining gives class 2 the first bib 5 + 2 + 1 = 8 and the
// first start 10.02.00 + 3 * 30 s = 10.03.30.
TEST_F(DrawDialogTest, TheNextClassChainsAfterTheDrawnOneAndTheButtonsWrapRound) {
  for (const char* name : {"Forsman Fia", "Gran Greta"}) AddCompetitor(2, 0, name, false);
  RecountClass(2);
  Plan(2);
  Run([&](Hwnd d) {
    SeedDrawRandom(1);
    Click(d, kDrawThis);
    Click(d, kNext);
    EXPECT_EQ(GetWindowText(d), "2: N21    Naiset 21 vuotta Arvonta");
    EXPECT_EQ(GetDlgItemInt(d, kClassNumber), 2);
    EXPECT_EQ(GetDlgItemInt(d, kPreviousBib), 5);
    EXPECT_EQ(GetDlgItemText(d, kPreviousLatest), "10.02.00");
    Click(d, kChain);
    EXPECT_EQ(GetDlgItemInt(d, kFirstBib), 8) << "two spare bibs between";
    EXPECT_EQ(GetDlgItemText(d, kFirstStart), "10.03.30") << "three intervals after the last start";
    // Only this draw carries the chained edits into the class record. It is not seeded again, as
    // the checks below concern the bibs and times given out and not who gets them.
    Click(d, kDrawThis);
    Click(d, kNext);
    EXPECT_EQ(GetDlgItemInt(d, kClassNumber), 1) << "from the last class to the first";
    Click(d, kPrevious);
    EXPECT_EQ(GetDlgItemInt(d, kClassNumber), 2);
  });
  EXPECT_EQ(ClassAt(2).firstNumber, 8);
  EXPECT_EQ(ClassAt(2).firstStart, kTen + 21000);
  EXPECT_EQ(HighestBibInClass(2), 9);
  // Two starters, so the last one leaves one interval after the first: 21000 + 3000.
  EXPECT_EQ(ClassAt(2).latestStart, kTen + 24000);
}

TEST_F(DrawDialogTest, SeveralClassesAreDrawnAsOneOrderNumberedFromTheEdits) {
  for (const char* name : {"Forsman Fia", "Gran Greta"}) AddCompetitor(2, 0, name, false);
  RecountClass(2);
  const int sm = CreateClass(0, "SM", 0);
  // The class kind sits in the flag byte from bit 3 up; assigning the whole byte also clears the
  // lower bits, the drawn mark among them.
  ClassAt(sm).flags[0] = static_cast<uint8_t>(kKindAuxiliary << 3);
  // Aho now belongs to both H21 and SM, which is what could list him twice when both are chosen.
  AddAuxClassMember(sm, competitors[0]);
  const Snapshot before = Take();
  Run([&](Hwnd d) {
    ScriptDialog("VALINTA_BOXIT", [](Hwnd boxes) { UserClick(GetDlgItem(boxes, IDCANCEL)); });
    Click(d, kDrawSeveral);
    EXPECT_EQ(Take(), before) << "no classes chosen, nothing drawn";
    EXPECT_TRUE(Rows(d, kNewList).empty());

    Type(d, kFirstBib, "101");
    Type(d, kFirstStart, "11.00.00");
    ScriptDialog("VALINTA_BOXIT", [sm](Hwnd boxes) {
      EXPECT_EQ(IsDlgButtonChecked(boxes, kClassBoxBase + 1), BST_UNCHECKED) << "none ticked at opening";
      // A filter box rebuilds the grid with the auxiliary classes in it.
      UserClick(GetDlgItem(boxes, kTeamsBox));
      // The second click puts the filter back as it was, while the rebuilt grid keeps a box for
      // the auxiliary class.
      UserClick(GetDlgItem(boxes, kTeamsBox));
      for (int cls : {1, 2, sm}) EXPECT_TRUE(UserClick(GetDlgItem(boxes, kClassBoxBase + cls))) << cls;
      UserClick(GetDlgItem(boxes, IDOK));
    });
    // Keys 41, 8468, 6334, 6502, 9170 for H21 in table order, then 5725, 1479 for N21;
    // the member of SM is listed once, in its own class.
    SeedDrawRandom(1);
    Click(d, kDrawSeveral);
    // The two classes share one sorted run of keys: 41 Aho, 1479 Gran, 5725 Forsman, 6334 Carlsson
    // and so on. Bibs and starts count on from 101 and 11.00.00 across the class borders.
    EXPECT_EQ(Rows(d, kNewList), (std::vector<std::string>{
                                     "1 H21; 101 ; Aho Antti; Seura A; 11.00.00",
                                     "1 N21; 102 ; Gran Greta; ; 11.00.30",
                                     "1 N21; 103 ; Forsman Fia; ; 11.01.00",
                                     "1 H21; 104 ; Carlsson Carl; Seura C; 11.01.30",
                                     "1 H21; 105 ; Dahl Dan; Seura D; 11.02.00",
                                     "1 H21; 106 ; Berg Bo; Seura B; 11.02.30",
                                     "1 H21; 107 ; Eklund Esa; Seura E; 11.03.00",
                                 }));
  });
  EXPECT_TRUE(UnusedScripts().empty());
  for (int cls : {1, 2}) {
    EXPECT_TRUE(ClassAt(cls).flags[0] & kClassDrawn) << cls;
    EXPECT_EQ(ClassAt(cls).interval, 30) << "the edits number the order, the classes keep their own";
  }
  EXPECT_EQ(CompetitorAt(competitors[0]).bib, 101);
  EXPECT_EQ(CompetitorAt(competitors[0]).startTime, kTen + 360000);
}

TEST_F(DrawDialogTest, TheDurationFollowsIntervalAndParallelStarters) {
  for (const char* name : {"Forsman Fia", "Gran Greta"}) AddCompetitor(1, 0, name, false);
  RecountClass(1);
  // Repeated because the recount has just overwritten the first bib and first start.
  Plan(1);
  Run([&](Hwnd d) {
    Type(d, kParallel, "2");
    // The duration runs from the first start to the last: seven starters in pairs need four rows,
    // which are three intervals, 3 * 30 s = 1.30.
    EXPECT_EQ(GetDlgItemText(d, kDuration), "1.30") << "seven in pairs: four rows";
    Type(d, kInterval, "1.00");
    EXPECT_EQ(GetDlgItemText(d, kDuration), "3.00");
    // Zero parallel starters give no number of rows, and the field then shows 0.00.
    Type(d, kParallel, "0");
    EXPECT_EQ(GetDlgItemText(d, kDuration), "0.00");
  });
}

TEST_F(DrawDialogTest, RefusalsChangeNothing) {
  // Turns class 2 into an auxiliary class, a kind that the draw, the recalculation and the ranking
  // order all refuse.
  ClassAt(2).flags[0] = static_cast<uint8_t>(kKindAuxiliary << 3);
  // Group numbers count from 0 and are added to the first group box. Interleaving wants exactly
  // two groups and redrawing exactly one, so both too few and too many are tried.
  struct Case {
    std::vector<int> groups;
    int button;
    const char* text;
    const char* caption;
  } cases[] = {
      {{}, kInterleave, "Valitse tasan kaksi arvontaryhm\xe4\xe4", "Virhe"},
      {{0, 1, 2}, kInterleave, "Valitse tasan kaksi arvontaryhm\xe4\xe4", "Virhe"},
      {{}, kRedrawGroup, "Valitse vain yksi arvontaryhm\xe4", "Virhe"},
      {{0, 3}, kRedrawGroup, "Valitse vain yksi arvontaryhm\xe4", "Virhe"},
  };
  const Snapshot before = Take();
  Run([&](Hwnd d) {
    for (const Case& k : cases) {
      // A click toggles a box, so ticks left from the previous case would turn this case's
      // selection round.
      for (int group = 0; group < 4; ++group) CheckDlgButton(d, kGroupBox1 + group, BST_UNCHECKED);
      for (int group : k.groups) Click(d, kGroupBox1 + group);
      ScriptMessageBox(k.text, k.caption, IDOK);
      Click(d, k.button);
    }
    Type(d, kInterval, "-30");
    ScriptMessageBox("-30", "L\xe4ht\xf6v\xe4li ei kelpaa", IDOK);
    Click(d, kDrawThis);
    // Paging on works with the refused interval still in its field, and the record of class 1 must
    // keep its 30.
    Click(d, kNext);
    for (int button : {kDrawThis, kRecalculate, kRanking}) {
      ScriptMessageBox("T\xe4t\xe4 sarjatyyppi\xe4(oheissarja) ei arvota", "Lis\xe4tietoa", IDOK);
      Click(d, button);
    }
  });
  EXPECT_TRUE(UnusedScripts().empty());
  EXPECT_EQ(Take(), before);
  EXPECT_FALSE(ClassAt(1).flags[0] & kClassDrawn);
  EXPECT_EQ(ClassAt(1).interval, 30);
}

// A numbering that would give a bib a competitor of another class wears asks first,
// naming the bib and its holder: No changes nothing, Yes numbers the class.
TEST_F(DrawDialogTest, ABibAnotherClassHoldsIsAskedAboutBeforeTheClassIsNumbered) {
  // The second argument is the bib. Bibs 3 and 5 both fall in the range 1 to 5 that class 1 is
  // about to receive.
  const int niemi = AddCompetitor(2, 3, "Niemi Anna", false);
  const int koski = AddCompetitor(2, 5, "Koski Aino", false);
  // The question names the lowest clashing bib with its holder and gives the total of clashes,
  // here two.
  const char* const kHeld =
      "Numero 3 on jo sarjassa N21: Niemi Anna\nToisten sarjojen numeroita yhteens\xe4 2\nAnnetaanko numero silti?";
  for (int button : {kDrawThis, kRecalculate, kRanking}) {
    SCOPED_TRACE(button);
    // Each button starts from the same state. The pass before ended with a Yes, which gave the
    // class new bibs and start times.
    for (size_t k = 0; k < competitors.size(); ++k) {
      CompetitorAt(competitors[k]).bib = static_cast<int16_t>(11 + k);
      CompetitorAt(competitors[k]).startTime = 0;
    }
    Plan(1);
    // Clears the drawn mark so that the redraw question does not come as well; the clash question
    // is then the only one to answer.
    ClassAt(1).flags[0] &= static_cast<uint8_t>(~kClassDrawn);
    const Snapshot before = Take();
    Run([&](Hwnd d) {
      ScriptMessageBox(kHeld, "Sama numero toisessa sarjassa", IDNO);
      Click(d, button);
      EXPECT_EQ(Take(), before) << "No: nothing numbered";
      EXPECT_FALSE(ClassAt(1).flags[0] & kClassDrawn);
      ScriptMessageBox(kHeld, "Sama numero toisessa sarjassa", IDYES);
      Click(d, button);
    });
    EXPECT_NE(Take(), before) << "Yes: the class is numbered";
    EXPECT_EQ(CompetitorAt(niemi).bib, 3) << "the holder keeps his bib";
    EXPECT_EQ(CompetitorAt(koski).bib, 5);
  }
  // From a first bib beyond the other class's bibs nothing is asked.
  ClassAt(1).flags[0] &= static_cast<uint8_t>(~kClassDrawn);
  // Bibs 11 to 15 clash with neither 3 nor 5. No answer is queued, so the draw has to go through
  // without a question.
  Run([&](Hwnd d) {
    Type(d, kFirstBib, "11");
    Click(d, kDrawThis);
  });
  for (int i : competitors) EXPECT_GE(CompetitorAt(i).bib, 11);
}

TEST_F(DrawDialogTest, TheStartListIsPrintedInStartOrderAndTheNextClassShown) {
  const std::string path = temp.File("lista.txt");
  PrintState().printMode = kPrintModeFile;
  PrintState().printStream = fopen(path.c_str(), "wb");
  Run([&](Hwnd d) {
    SeedDrawRandom(1);
    Click(d, kDrawThis);
    Click(d, kStartList);
    EXPECT_EQ(GetDlgItemInt(d, kClassNumber), 2);
  });
  // Closing writes out what is still buffered, so it must come before the file is read; the
  // pointer is cleared to keep TearDown from closing the stream again.
  fclose(PrintState().printStream);
  PrintState().printStream = nullptr;
  std::string printed;
  ASSERT_TRUE(ReadWholeFile(path, &printed));
  const size_t aho = printed.find("Aho Antti"), carlsson = printed.find("Carlsson Carl"),
               berg = printed.find("Berg Bo"), eklund = printed.find("Eklund Esa");
  // Only the last name needs this check. A name not found has the largest possible position, so a
  // missing earlier one fails its own comparison below, while a missing Eklund would pass.
  ASSERT_NE(eklund, std::string::npos) << printed;
  EXPECT_LT(aho, carlsson);
  // Berg comes before Carlsson in the table but after him in the draw from seed 1, so this tells
  // start order from table order.
  EXPECT_LT(carlsson, berg);
  EXPECT_LT(berg, eklund);
}

}  // namespace
}  // namespace tikora
