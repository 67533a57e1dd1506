#include "disciplines/series_competitions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/found_changes.h"
#include "core/point_nodes.h"
#include "core/record_codec.h"
#include "core/result_computation.h"
#include "core/work_folder.h"
#include "network/found_change_output.h"
#include "results/list_dialog_support.h"
#include "results/list_line.h"
#include "results/list_settings.h"
#include "results/moose_scoring.h"
#include "results/placings.h"
#include "results/print_layer.h"
#include "results/result_rows.h"
#include "results/split_values.h"
#include "results/team_results.h"
#include "services/time_list.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/tests/temp_dir.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/headless.h"
#include "platform/window/tests/window_test_support.h"

namespace tikora {
namespace {

using platform::Hwnd;

void Click(Hwnd d, int id) { ASSERT_TRUE(platform::UserClick(platform::GetDlgItem(d, id))) << id; }

constexpr int32_t kHour = 360000;

// Three races of one class saved as files of their own, and the base competition open
// with the same three skiers: Aalto, Berg (missing from race 2) and Corte.
class SeriesTest : public platform::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetWorkFolder(dir_.path().string());
    Times().Reset();
    PlacePoints().Reset();
    ParsePlacePoints("30,29,28,27,26", &PlacePoints().placePoints);
    for (size_t r = 0; r < races_.size(); ++r) files_.push_back(dir_.File("kisa" + std::to_string(r + 1) + ".dat"));
    SaveRaces();
    const std::string ini = dir_.File("Tikora.ini");
    platform::ProfileWriteString("Sarjakisa", "Tunniste", "CUP1", ini);
    for (size_t k = 0; k < files_.size(); ++k)
      platform::ProfileWriteString("CUP1", std::to_string(k + 1), files_[k], ini);
  }
  void TearDown() override {
    Event().Reset();
    Times().Reset();
    SetWorkFolder("");
    WindowTest::TearDown();
  }
  // The race files as `races_` holds them, then the base open again.
  void SaveRaces() {
    for (size_t r = 0; r < races_.size(); ++r) {
      Base(false);
      int bib = 1;
      for (const Result& x : races_[r]) {
        const int i = AddCompetitor(cls_, bib++, x.name, false);
        CompetitorAt(i).totalTime = x.time;
        CompetitorAt(i).finishTime = x.time;
        CompetitorAt(i).rank = static_cast<int16_t>(x.placing);
      }
      ASSERT_GE(SaveCompetitionFile(files_[r]), 0);
    }
    Base(true);
  }
  void Base(bool skiers) {
    Event().Reset(50, 5);
    Times().Reset();
    cls_ = CreateClass(0, "H21", 0);
    if (!skiers) return;
    for (const char* name : {"Aalto Antti", "Berg Bertil", "Corte Carl"}) AddCompetitor(cls_, 0, name, true);
  }
  // Runs the dialog: the kind and type buttons, the best count, then the computation;
  // `whileOpen` before the window is closed with OK.
  std::vector<std::string> Compute(int kind, int type, int best = 0, int minimum = 0,
                                   const std::function<void(Hwnd)>& whileOpen = {}) {
    std::vector<std::string> notes;
    platform::ScriptDialog("SARJAKILPAILUT", [&](Hwnd d) {
      EXPECT_EQ(platform::ListBoxGetCount(platform::GetDlgItem(d, kSeriesFiles)), 3);
      Click(d, kind);
      Click(d, type);
      if (best > 0) platform::UserSetText(platform::GetDlgItem(d, kSeriesBestCount), std::to_string(best));
      if (minimum > 0) platform::UserSetText(platform::GetDlgItem(d, kSeriesMinimum), std::to_string(minimum));
      EXPECT_FALSE(platform::IsWindowEnabled(platform::GetDlgItem(d, kSeriesPrint)));
      Click(d, kSeriesCompute);
      EXPECT_TRUE(platform::IsWindowEnabled(platform::GetDlgItem(d, kSeriesPrint)));
      Hwnd list = platform::GetDlgItem(d, kSeriesNotes);
      for (int k = 0; k < platform::ListBoxGetCount(list); ++k) notes.push_back(platform::ListBoxGetText(list, k));
      if (whileOpen) whileOpen(d);
      Click(d, platform::IDOK);
    });
    ShowSeriesCompetitions(0);
    return notes;
  }
  const Competitor& Skier(int i) { return CompetitorAt(i); }
  // The best two of place points, printed and paged from the window with each race's
  // points beside it: the list holds these rows and the page these cells.
  void ExpectListedAndPaged(const std::vector<const char*>& rows, const std::vector<const char*>& cells) {
    std::string list, html;
    ListAndPage(&list, &html);
    for (const char* row : rows) EXPECT_NE(list.find(row), std::string::npos) << row << "\n" << list;
    for (const char* cell : cells) EXPECT_NE(html.find(cell), std::string::npos) << cell << "\n" << html;
  }
  void ListAndPage(std::string* list, std::string* html) {
    const std::string ini = dir_.File("Tikora.ini");
    const std::string printed = dir_.File("tuloste.txt"), page = dir_.File("sarja.htm");
    platform::ProfileWriteString("Tulostus", "Tiedosto", printed, ini);
    platform::ProfileWriteString("Sarjakisa", "Field_1", "n", ini);
    platform::ProfileWriteString("Sarjakisa", "Field_2", "206", ini);
    LoadListSettings();
    ListSettings().resultDetailKind = kDetailSubCompetitions;
    Sarjatarkistus();    // the classes counted, as an opened competition has them
    StartPrintOutput();  // the lists go to the file, as the program starts them
    ASSERT_EQ(PrintState().printMode, kPrintModeFile);
    Compute(kSeriesBestN, kSeriesPlacePoints, 2, 2, [&](Hwnd d) {
      Click(d, kSeriesPrint);
      platform::ScriptFileDialog(page);
      Click(d, kSeriesHtml);
    });
    platform::ReadWholeFile(printed, list);
    platform::ReadWholeFile(page, html);
  }

  struct Result {
    const char* name;
    int32_t time;
    int placing;
  };
  std::vector<std::vector<Result>> races_ = {
      {{"Aalto Antti", kHour, 1}, {"Berg Bertil", kHour + 6000, 2}, {"Corte Carl", kHour + 12000, 3}},
      {{"Aalto Antti", kHour + 3000, 1}, {"Corte Carl", kHour + 6000, 2}},
      {{"Berg Bertil", kHour - 6000, 1}, {"Aalto Antti", kHour + 1000, 2}, {"Corte Carl", kHour + 18000, 3}},
  };
  testing::TempDir dir_;
  std::vector<std::string> files_;
  int cls_ = 0;
};

TEST_F(SeriesTest, TimeSumOfAllRacesPutsOutWhoMissedOne) {
  int races = 0;
  const std::vector<std::string> notes =
      Compute(kSeriesAll, kSeriesTimeSum, 0, 0, [&](Hwnd) { races = Event().series.subCompetitionCount; });
  EXPECT_EQ(races, 3);
  EXPECT_EQ(Skier(0).totalTime, 3 * kHour + 4000);
  EXPECT_EQ(Skier(0).finishTime, 3 * kHour + 4000) << "the sum is listed as a result";
  EXPECT_EQ(Skier(0).startTime, 0);
  EXPECT_TRUE(Skier(1).flags & kFlagOutOfResults) << "Berg missed race 2";
  EXPECT_EQ(Skier(1).totalTime, 0);
  EXPECT_EQ(Skier(2).totalTime, 3 * kHour + 36000);
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes.front(), files_[0]);
  EXPECT_EQ(platform::ProfileGetString("Sarjakisa", "Luonne", "", dir_.File("Tikora.ini")), "2");
}

TEST_F(SeriesTest, PlacingPointsOfTheBestTwoWithAMinimum) {
  int counted = 0;
  Compute(kSeriesBestN, kSeriesPlacePoints, 2, 2, [&](Hwnd) {
    for (const SeriesEntry& e : Event().series.Of(0)) counted += e.counts == 7;
  });
  EXPECT_FLOAT_EQ(Skier(0).points, 60);  // places 1, 1 (2 not counted)
  EXPECT_FLOAT_EQ(Skier(1).points, 59);  // places 1, 2
  EXPECT_FLOAT_EQ(Skier(2).points, 57);  // places 2, 3
  EXPECT_EQ(counted, 2) << "the worst result is not counted";
  EXPECT_TRUE(ClassAt(cls_).flags[0] & kClassByPoints);
}

// Each race's points on the printed list and the page are those the totals counted,
// by the table "30,29,28,27,26" of the settings, under the race they were won in:
// Aalto placed 1, 1, 2 (30, 30, 29; the third not counted), Berg 2, -, 1 (29, 30),
// Corte 3, 2, 3 (28, 29, 28; the last not counted). Closing the window lets the races go:
// a list printed after it has no race rows.
TEST_F(SeriesTest, EachRaceIsListedAndPagedWithThePointsOfItsPlacing) {
  const std::string ini = dir_.File("Tikora.ini");
  ExpectListedAndPaged({" 1:  30 (1); 2:  30 (1); 3:  29 (2);", " 1:  29 (2); 2: - (-); 3:  30 (1);",
                        " 1:  28 (3); 2:  29 (2); 3:  28 (3);"},
                       {"<td> 30 (1) </td><td> 30 (1) </td><td><strike> 29 (2)</strike></td>",
                        "<td> 29 (2) </td><td> - (-)</td><td> 30 (1) </td>",
                        "<td> 28 (3) </td><td> 29 (2) </td><td><strike> 28 (3)</strike></td>"});

  EXPECT_EQ(Event().series.subCompetitionCount, 0);
  EXPECT_TRUE(Event().series.Of(0).empty()) << "the window's entries went with it";
  const std::string later = dir_.File("later.txt");
  platform::ProfileWriteString("Tulostus", "Tiedosto", later, ini);
  PrintState().Reset();
  StartPrintOutput();
  std::vector<uint16_t> order = NewClassOrder();
  const int count = CollectClassOrder(cls_, order, kPlaceByPoints, kOrderPlacing);
  PrintClassResults(cls_, order, count, ListSettings().resultRowModel);
  EndListPrintJob();
  std::string afterwards;
  platform::ReadWholeFile(later, &afterwards);
  EXPECT_NE(afterwards.find("Aalto Antti"), std::string::npos) << afterwards;
  EXPECT_EQ(afterwards.find(" 1: "), std::string::npos) << afterwards;
  PrintState().Reset();
  ListSettings().Reset();
}

// With participation points each race's figure on paper and on the page is the one the
// total counts: the place points and the participation points together. Berg's race 3 is
// placed 40th here, beyond the table: it gives the participation points alone.
TEST_F(SeriesTest, ParticipationPointsAreListedAndPagedAsTheTotalCountsThem) {
  PlacePoints().participationPoints = 5;
  races_[2][0].placing = 40;
  SaveRaces();
  ExpectListedAndPaged({" 1:  35 (1); 2:  35 (1); 3:  34 (2);", " 1:  34 (2); 2: - (-); 3:  5 (40);",
                        " 1:  33 (3); 2:  34 (2); 3:  33 (3);"},
                       {"<td> 35 (1) </td><td> 35 (1) </td><td><strike> 34 (2)</strike></td>",
                        "<td> 34 (2) </td><td> - (-)</td><td> 5 (40) </td>",
                        "<td> 33 (3) </td><td> 34 (2) </td><td><strike> 33 (3)</strike></td>"});
  EXPECT_FLOAT_EQ(Skier(0).points, 70);
  EXPECT_FLOAT_EQ(Skier(1).points, 39);
  EXPECT_FLOAT_EQ(Skier(2).points, 67);
  PrintState().Reset();
  ListSettings().Reset();
}

// The printed list shows each total as the result, whatever columns the list settings
// hold: the final time ("Loppuaika") of a class placed by points shows its points, and a
// list with no result column gets one. The best two of cup points: Aalto 1, 1 (200),
// Berg 2, 1 (180), Corte 2, 3 (140); a time sum of all three lists Aalto's 3.00.40.
TEST_F(SeriesTest, ThePrintedListShowsEachTotalWhateverTheColumns) {
  struct Case {
    const char* name;
    std::vector<const char*> columns;  // [Tulostus] "Sarake_1".."Sarake_3"; none: the defaults
    int kind, type;
    std::vector<const char*> rows;  // each a row's name and the total after it
  };
  const Case cases[] = {
      {"the default columns", {}, kSeriesBestN, kSeriesCupPoints,
       {"Aalto Antti ", " 200", "Berg Bertil ", " 180", "Corte Carl ", " 140"}},
      {"no result column", {"Tyhj\xe4", "Tyhj\xe4", "Ero k\xe4rkeen"}, kSeriesBestN, kSeriesCupPoints,
       {"Aalto Antti ", " 200", "Berg Bertil ", " 180", "Corte Carl ", " 140"}},
      {"the points column", {"Pisteet", "Tyhj\xe4", "Tyhj\xe4"}, kSeriesBestN, kSeriesCupPoints,
       {"Aalto Antti ", " 200", "Berg Bertil ", " 180", "Corte Carl ", " 140"}},
      {"a time sum", {}, kSeriesAll, kSeriesTimeSum, {"Aalto Antti ", "3.00.40"}},
  };
  const std::string ini = dir_.File("Tikora.ini");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Base(true);
    for (int k = 0; k < 3; ++k)
      platform::ProfileWriteString("Tulostus", Format("Sarake_%d", k + 1).c_str(),
                                   c.columns.empty() ? std::nullopt : std::optional<std::string>(c.columns[static_cast<size_t>(k)]),
                                   ini);
    const std::string printed = dir_.File(std::string("lista_") + std::to_string(&c - cases) + ".txt");
    platform::ProfileWriteString("Tulostus", "Tiedosto", printed, ini);
    LoadListSettings();
    const auto columnsBefore = ListSettings().resultColumns;
    PrintState().Reset();
    StartPrintOutput();
    std::string note;
    Compute(c.kind, c.type, c.kind == kSeriesBestN ? 2 : 0, c.kind == kSeriesBestN ? 2 : 0, [&](Hwnd d) {
      Click(d, kSeriesPrint);
      const Hwnd notes = platform::GetDlgItem(d, kSeriesNotes);
      note = platform::ListBoxGetText(notes, platform::ListBoxGetCount(notes) - 1);
    });
    std::string list;
    platform::ReadWholeFile(printed, &list);
    EXPECT_EQ(list.find("0.00,0"), std::string::npos) << list;
    size_t at = 0;
    for (size_t k = 0; k + 1 < c.rows.size(); k += 2) {
      at = list.find(c.rows[k], at);
      ASSERT_NE(at, std::string::npos) << c.rows[k] << "\n" << list;
      const size_t end = list.find('\n', at);
      EXPECT_NE(list.substr(at, end - at).find(c.rows[k + 1]), std::string::npos) << c.rows[k + 1] << "\n" << list;
    }
    EXPECT_EQ(note, "Tulostettu 1 sarjaa") << "the print is told";
    EXPECT_EQ(ListSettings().resultColumns, columnsBefore) << "the settings' columns come back";
  }
  PrintState().Reset();
  ListSettings().Reset();
}

// "&HTML-tulokset" without a layout for the series says so and asks no file: no page of
// headings alone. With one, the page written is named in the notes.
TEST_F(SeriesTest, TheSeriesPageIsWrittenOnlyWithItsCellsAndToldWhereItWent) {
  const std::string ini = dir_.File("Tikora.ini");
  const std::string page = dir_.File("sarja.htm");
  Sarjatarkistus();  // the classes counted, as an opened competition has them
  std::vector<std::string> notes;
  Compute(kSeriesBestN, kSeriesCupPoints, 2, 2, [&](Hwnd d) {
    platform::ScriptMessageBox("Ei m\xe4\xe4ritetty tietosarakkeita", "Sarjakisa", platform::IDOK);
    Click(d, kSeriesHtml);
    EXPECT_FALSE(std::filesystem::exists(page));
    platform::ProfileWriteString("Sarjakisa", "Field_1", "n", ini);
    platform::ProfileWriteString("Sarjakisa", "Field_2", "c", ini);
    platform::ProfileWriteString("Sarjakisa", "Field_3", "206", ini);
    platform::ScriptFileDialog(page);
    Click(d, kSeriesHtml);
    const Hwnd list = platform::GetDlgItem(d, kSeriesNotes);
    for (int k = 0; k < platform::ListBoxGetCount(list); ++k) notes.push_back(platform::ListBoxGetText(list, k));
  });
  EXPECT_TRUE(platform::UnusedScripts().empty());
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes.back(), "HTML-tulokset, 3 kilpailijaa: " + page);
  std::string html;
  platform::ReadWholeFile(page, &html);
  EXPECT_NE(html.find("Aalto Antti"), std::string::npos) << html;
}

TEST_F(SeriesTest, CupPointsOfTheBestResultOnly) {
  Compute(kSeriesBestOnly, kSeriesCupPoints);
  EXPECT_FLOAT_EQ(Skier(0).points, 100);
  EXPECT_FLOAT_EQ(Skier(1).points, 100);
  EXPECT_FLOAT_EQ(Skier(2).points, 80);
}

// A skier of a race who is not in the base is taken in with the bib the race gave: when
// another of the class holds that bib here, the other workstations would take the two
// for one, so the newcomer gets a bib of its own.
TEST_F(SeriesTest, ASkierTakenInFromARaceGetsABibNobodyElseHolds) {
  const int held = Skier(0).bib, bergs = Skier(1).bib;
  // A fourth race with newcomers wearing Aalto's and Berg's bibs, and another with a free one.
  Base(false);
  for (const auto& [bib, name] : std::vector<std::pair<int, const char*>>{
           {held, "Dahl David"}, {held + 40, "Eklund Erik"}, {bergs, "Falk Fredrik"}}) {
    const int i = AddCompetitor(cls_, bib, name, false);
    CompetitorAt(i).totalTime = CompetitorAt(i).finishTime = kHour;
    CompetitorAt(i).rank = 1;
  }
  files_.push_back(dir_.File("kisa4.dat"));
  ASSERT_GE(SaveCompetitionFile(files_.back()), 0);
  Base(true);
  platform::ProfileWriteString("CUP1", "4", files_.back(), dir_.File("Tikora.ini"));
  bool told = false;
  platform::ScriptDialog("SARJAKILPAILUT", [&](Hwnd d) {
    Click(d, kSeriesBestOnly);
    Click(d, kSeriesTimeSum);
    Click(d, kSeriesCompute);
    const Hwnd notes = platform::GetDlgItem(d, kSeriesNotes);
    for (int k = 0; k < platform::ListBoxGetCount(notes); ++k)
      told = told || platform::ListBoxGetText(notes, k).find("Nro " + std::to_string(held) + " varattu: Dahl David") == 0;
    Click(d, platform::IDOK);
  });
  ShowSeriesCompetitions(0);
  EXPECT_TRUE(told) << "the renumbered newcomer is told in the notes";
  ASSERT_EQ(Event().CompetitorCount(), 6);
  std::set<int> bibs;
  int dahl = -1, eklund = -1;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    EXPECT_TRUE(bibs.insert(Skier(i).bib).second) << "bib " << Skier(i).bib << " twice";
    const std::string name(Skier(i).name.data(), 10);
    if (name == "Dahl David") dahl = i;
    if (name == "Eklund Eri") eklund = i;
  }
  ASSERT_GE(dahl, 0);
  ASSERT_GE(eklund, 0);
  EXPECT_EQ(Skier(0).bib, held) << "who was here keeps the bib";
  EXPECT_NE(Skier(dahl).bib, held);
  EXPECT_EQ(Skier(eklund).bib, held + 40) << "a free bib is kept";
  EXPECT_EQ(Skier(dahl).totalTime, kHour) << "the newcomer's result is counted";
}

// The totals go to the other workstations as starts and finishes, from which each works
// out the placings and, in a class scored by moose points, the points: here they are
// worked out the same way, or the two would list the series differently.
TEST_F(SeriesTest, WhatFollowsFromTheTotalsIsWorkedOutAsAPeerWorksItOut) {
  ClassRecord& h21 = ClassAt(cls_);
  h21.flags[0] |= kClassByPoints;
  h21.flags[2] = static_cast<uint8_t>(kMooseNormal << 5);
  h21.basePoints = 300;
  h21.orderValue = 1090;  // the class best in ten-second units
  Compute(kSeriesAll, kSeriesTimeSum);
  EXPECT_EQ(Skier(0).rank, 1);
  EXPECT_EQ(Skier(1).rank, 0) << "Berg is out of the results";
  EXPECT_EQ(Skier(2).rank, 2);
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor here = Skier(i);
    RecomputeCompetitor(i);  // what a workstation given the start and finish does
    EXPECT_FLOAT_EQ(here.points, Skier(i).points) << i;
    EXPECT_EQ(here.rank, Skier(i).rank) << i;
    EXPECT_EQ(here.totalTime, Skier(i).totalTime) << i;
  }
  EXPECT_GT(Skier(0).points, Skier(2).points) << "time points by the totals";
}

// The computation starts the count of unsaved changes from nothing, but the totals it
// wrote are still found after it: counted, marked, and sent to the workstations.
TEST_F(SeriesTest, TheTotalsAreFoundAndCountedThoughTheCountStartsAfresh) {
  TakeAllAsKnown();  // what the other workstations hold
  Compute(kSeriesAll, kSeriesTimeSum);
  EXPECT_EQ(Event().changeCounter.Value(), 0);
  EXPECT_GE(FindChanges(), 3) << "every skier's total";
  EXPECT_GE(Event().changeCounter.Value(), 3);
  for (int i = 0; i < Event().CompetitorCount(); ++i) EXPECT_TRUE(Event().changedBitmap.Test(i)) << i;
  EXPECT_EQ(FindChanges(), 0) << "found once";
}

// The series is computed at one workstation: its races' results are kept apart from the
// split data, so no split point, split, lap or shooting of the open competition is taken
// away, here or at the workstations the sweep sends to. What goes out carries no point of
// a class and no measured point of a competitor; what stays here is what was there.
TEST_F(SeriesTest, ASeriesRunLeavesTheSplitDataHereAndAtThePeersAsItWas) {
  ASSERT_GE(SetClassPointNode(cls_, 5.0f, 0, 'v', 'V', 'G'), 0);
  ASSERT_GE(SetPointNode(true, 0, 5.0f, kHour / 2, 'V'), 0);
  ASSERT_GE(SetPointNode(true, 2, 5.0f, kHour / 2 + 3000, 'V'), 0);
  ASSERT_GE(SetPointNode(true, 2, -1.0f, kHour / 4, 'C'), 0);
  const auto points = [] {
    std::vector<std::tuple<int, float, uint32_t, int>> held;
    for (int i = 0; i < Event().CompetitorCount(); ++i)
      WalkPointList(CompetitorAt(i).pointList, [&](const PointNode& n) {
        held.emplace_back(i, n.key, n.value, n.kind);
        return true;
      });
    WalkPointList(ClassAt(1).pointList, [&held](const PointNode& n) {
      held.emplace_back(-1, n.key, n.value, n.kind);
      return true;
    });
    return held;
  };
  const auto before = points();
  ASSERT_EQ(before.size(), 4u);
  TakeAllAsKnown();  // what the other workstations hold
  std::vector<FoundChange> sent;
  SetFoundChangeSink([&sent](const std::vector<FoundChange>& found) {
    sent.insert(sent.end(), found.begin(), found.end());
    SendFoundChanges(found);
  });
  Compute(kSeriesAll, kSeriesTimeSum);
  FindChanges();  // as the window thread does after the command
  SetFoundChangeSink(SendFoundChanges);
  EXPECT_FALSE(sent.empty()) << "the totals go out";
  for (const FoundChange& f : sent) {
    EXPECT_NE(f.kind, FoundChange::ClassPoint) << "a class point went out: " << f.record << " at " << f.x;
    if (f.kind == FoundChange::CompetitorRecord) {
      EXPECT_TRUE(f.record != 'V' && f.record != 'C' && f.record != 'B') << "a measured point went out: " << f.record;
    }
  }
  EXPECT_EQ(points(), before) << "the splits, the lap and the class split point stay";
  EXPECT_EQ(Skier(0).totalTime, 3 * kHour + 4000) << "the total is the races' alone";
}

// The base's shooting misses stay with it, and a class with a shooting place works them
// into a time sum at every workstation alike: the notes say so, so that the operator
// can take them away if he chooses. Points are not touched by them.
TEST_F(SeriesTest, ATimeSumThatTakesInTheBasesShootingMissesIsTold) {
  ASSERT_GE(SetClassPointNode(cls_, 2.5f, 6000, 'B', 'V', 'G'), 0);  // a minute a miss
  ASSERT_GE(SetPointNode(true, 0, 2.5f, 2, 'B'), 0);                 // Aalto missed two
  std::vector<std::string> notes = Compute(kSeriesAll, kSeriesTimeSum);
  EXPECT_EQ(Skier(0).totalTime, 3 * kHour + 4000 + 2 * 6000) << "as every workstation works it out";
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes.back(), "1 kilpailijan summaan sis\xe4ltyy pohjakisan ammuntasakko");
  notes = Compute(kSeriesBestOnly, kSeriesCupPoints);
  EXPECT_FLOAT_EQ(Skier(0).points, 100);
  for (const std::string& note : notes) EXPECT_EQ(note.find("ammuntasakko"), std::string::npos) << note;
}

TEST_F(SeriesTest, TotalsByTheRulesOfCountingAndTheMinimum) {
  Event().series.subCompetitionCount = 3;
  auto set = [](int i, std::vector<std::pair<int32_t, int>> entries) {
    std::span<SeriesEntry> block = Event().series.Ensure(i);
    for (size_t k = 0; k < entries.size(); ++k) block[k] = SeriesEntry{entries[k].first, static_cast<int16_t>(entries[k].second), 0};
  };
  PlacePoints().participationPoints = 5;
  ParsePlacePoints("30,29,28,27,26,25,24,23,22,21,20,19,18,17,16,15,14,13,12,11,10,9,8,7,6,5,4,3,2,1",
                   &PlacePoints().placePoints);
  set(0, {{kHour, 1}, {0, 0}, {0, 0}});
  EXPECT_EQ(ComputeSeriesTotal(0, 2, 2, kSeriesTypeTimeSum, false), 1);
  EXPECT_TRUE(Skier(0).flags & kFlagOutOfResults) << "one result where two are required";
  set(1, {{kHour, 1}, {kHour, 31}, {0, 0}});
  EXPECT_EQ(ComputeSeriesTotal(1, 0, 1, kSeriesTypePlacePoints, false), 2);
  EXPECT_FLOAT_EQ(Skier(1).points, 35 + 5) << "a 1st place gives 35, a 31st place 5";
  set(2, {{kHour, 9}, {kHour, 10}, {kHour, 31}});
  EXPECT_EQ(ComputeSeriesTotal(2, 0, 1, kSeriesTypeCupPoints, true), 3);
  EXPECT_FLOAT_EQ(Skier(2).points, 29 + 26);
}

// What a series competition holds when its totals are worked out: start 0 and the total
// as the finish, or nothing; and what the records brought with them from the races and
// the base: statuses, fixed placings, placings and points of before, moose estimates.
// Classes by time (one to the second, one a relay class whose records have no team),
// by points and by moose points; fixed placings in the first three.
void DrawTotals(uint32_t seed) {
  std::mt19937 draw(seed);
  const auto chance = [&draw](int percent) { return static_cast<int>(draw() % 100) < percent; };
  constexpr int kClasses = 6, kCompetitors = 240;
  Event().Reset(kCompetitors + 10, kClasses + 1);
  for (int k = 1; k <= kClasses; ++k) CreateClass(0, "S" + std::to_string(k), 0);
  ClassAt(2).flags[0] |= kClassByPoints;
  ClassAt(3).flags[0] |= kClassByPoints;  // by moose points
  ClassAt(3).flags[2] = static_cast<uint8_t>(kMooseNormal << 5);
  ClassAt(3).basePoints = 300;
  ClassAt(3).orderValue = 1000;
  ClassAt(4).precision = kPrecisionSeconds;
  ClassAt(5).legs = 3;
  constexpr uint32_t kStatuses[] = {kFlagOutOfResults, kFlagDisqualified, kFlagDidNotStart, kFlagDidNotFinish,
                                    kFlagDoctorsNote,  kFlagStatusCsp,    kFlagStatusRal,   kFlagLapped,
                                    kFlagOutsideCompetition};
  for (int n = 0; n < kCompetitors; ++n) {
    const int i = AddCompetitor(1 + static_cast<int>(draw() % kClasses), n + 1, "Hiihtaja " + std::to_string(n), false);
    ASSERT_GE(i, 0);
    Competitor& c = CompetitorAt(i);
    if (chance(80)) c.finishTime = c.totalTime = kHour + static_cast<int32_t>(draw() % 40) * 50;  // ties
    for (uint32_t status : kStatuses)
      if (chance(6)) c.flags |= status;
    if (c.flags & kFlagOutOfResults) c.totalTime = 0;
    if (c.classIndex <= 3 && chance(8)) c.flags |= kFlagPlacingFixed;
    c.rank = static_cast<int16_t>(draw() % 30);
    c.points = chance(50) ? static_cast<float>(draw() % 40) : 0.0f;
    c.firEstimate1 = static_cast<int16_t>(draw() % 200);
    c.firShooting = static_cast<int16_t>(draw() % 3);
  }
}

std::string TableBytes() {
  std::string bytes;
  uint8_t record[kCompetitorSize];
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    EncodeCompetitor(CompetitorAt(i), record);
    bytes.append(reinterpret_cast<const char*>(record), sizeof record);
  }
  uint8_t cls[kClassRecordSize];
  for (int k = 1; k < Event().MaxClasses(); ++k) {
    EncodeClassRecord(ClassAt(k), cls);
    bytes.append(reinterpret_cast<const char*>(cls), sizeof cls);
  }
  return bytes;
}

// Each record working out its total in turn places its class, as a workstation sent the
// totals does; the window places a class at most twice, and must leave the same records:
// placings, statuses, moose points and class bests alike.
TEST(SeriesWorkingOutTest, EachClassPlacedOnceLeavesWhatPlacingAfterEachRecordLeaves) {
  for (uint32_t seed = 1; seed <= 100; ++seed) {
    SCOPED_TRACE(seed);
    DrawTotals(seed);
    const std::vector<Competitor> competitors = Event().competitorTable;
    const std::vector<ClassRecord> classes = Event().classTable;
    for (int i = 0; i < Event().CompetitorCount(); ++i) RecomputeCompetitor(i);
    const std::string oneByOne = TableBytes();
    Event().competitorTable = competitors;
    Event().classTable = classes;
    WorkOutFromTotals();
    const std::string once = TableBytes();
    ASSERT_EQ(once.size(), oneByOne.size());
    const size_t at = std::mismatch(once.begin(), once.end(), oneByOne.begin()).first - once.begin();
    EXPECT_EQ(at, once.size()) << "first difference in record " << at / kCompetitorSize << ", byte "
                               << at % kCompetitorSize;
  }
  Event().Reset();
}

}  // namespace
}  // namespace tikora
