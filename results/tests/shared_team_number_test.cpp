// Two relay teams of one team number (one under a clash bib): every list, row, split and
// export of the results shows each team with its own legs and times, never the other's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "core/field_catalogue.h"
#include "services/class_selection.h"
#include "services/status_bar.h"
#include "services/time_assign.h"
#include "platform/window/headless.h"
#include "platform/window/input_state.h"
#include "platform/window/list_view.h"
#include "results/export_file.h"
#include "results/list_settings.h"
#include "results/placings.h"
#include "results/print_layer.h"
#include "results/relay_lists.h"
#include "results/relay_rows.h"
#include "results/result_list_rows.h"
#include "results/situation/competitor_list_view.h"
#include "results/situation/situation_templates.h"
#include "results/situation/split_situation.h"
#include "results/split_values.h"
#include "results/tests/results_fixture.h"
#include "results/tests/shared_team_number.h"
#include "results/transfer_params.h"

namespace tikora {
namespace {

using namespace platform;
using testing::SharedTeamLayout;
using testing::SharedTeamNumber;

class SharedTeamNumberListsTest : public testing::ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    LoadListSettings();
    SplitSituation().Reset();
    CompetitorListView().Reset();
    CurrentSelection().Reset();
  }
  void TearDown() override {
    SplitSituation().Reset();
    CompetitorListView().Reset();
    TransferColumns() = TransferColumnsData{};
    ResultsTest::TearDown();
  }
  // A fresh competition of the layout (the test's own folder and settings stay).
  void Build(const SharedTeamLayout& layout) {
    Event().Reset(64, 11);
    PrintState().Reset();
    teams = SharedTeamNumber{};
    teams.Build(layout);
  }
  static std::string Time(TimeValue t) {
    std::string s = TimeText(t, Clock().defaultPrecision);
    return s.substr(s.find_first_not_of(' '));
  }
  // The lines of a printed text.
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(at, end - at);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      at = end + 1;
    }
    return lines;
  }
  // The names of the teams' records in the order the lines name them: "<team>" for a
  // team's own row, "<team>-k" for a leg's.
  static std::vector<std::string> NamesInLines(const std::string& text) {
    auto part = [](char ch) { return isalnum(static_cast<unsigned char>(ch)) || ch == '-'; };
    std::vector<std::string> found;
    for (const std::string& line : Lines(text)) {
      for (size_t at = 0; at < line.size(); ++at) {
        if (at > 0 && part(line[at - 1])) continue;
        size_t end = at;
        while (end < line.size() && part(line[end])) ++end;
        const std::string word = line.substr(at, end - at);
        for (const char* team : {"Imatra", "Kaleva", "Kuopio"})
          for (const std::string suffix : {"", "-1", "-2", "-3"})
            if (word == team + suffix) found.push_back(word);
        at = std::max(at, end);
      }
    }
    return found;
  }
  SharedTeamNumber teams;
};

const std::vector<std::string> kEachTeamWithItsLegs = {"Imatra", "Imatra-1", "Imatra-2", "Imatra-3",
                                                       "Kuopio", "Kuopio-1", "Kuopio-2", "Kuopio-3",
                                                       "Kaleva", "Kaleva-1", "Kaleva-2", "Kaleva-3"};

// The printed result list of the relay class, each team followed by its legs with their
// running times: Imatra 30 min a leg, Kuopio 35, Kaleva 40.
TEST_F(SharedTeamNumberListsTest, TheRelayResultListShowsEachTeamWithItsOwnLegs) {
  for (const SharedTeamLayout& layout : testing::kSharedTeamLayouts) {
    SCOPED_TRACE(layout.name);
    Build(layout);
    ListSettings().resultDetailKind = kDetailRelay;
    const std::string text = PrintToTextFile([&] {
      std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
      CollectClassOrder(teams.relay, order, kPlaceByTime, kOrderPlacing);
      EXPECT_EQ(PrintRelayClassResults(teams.relay, order, false), 3);
      EndPrintPage(0);
    });
    EXPECT_EQ(NamesInLines(text), kEachTeamWithItsLegs) << text;
    for (const auto& t : {SharedTeamNumber::kImatra, SharedTeamNumber::kKaleva}) {
      const std::vector<std::string> lines = Lines(text);
      for (int leg = 1; leg <= 3; ++leg) {
        const std::string name = t.name + std::string("-") + std::to_string(leg);
        bool shown = false;
        for (const std::string& line : lines)
          if (line.find(name + " ") != std::string::npos)
            shown = line.find(Time(leg * t.legTime)) != std::string::npos;
        EXPECT_TRUE(shown) << name << " runs at " << Time(leg * t.legTime) << "\n" << text;
      }
    }
  }
}

// The penalty breakdown of a team sums its own legs' misses: Imatra a miss a leg at the
// first shooting, Kaleva two a leg at the second; in the field, the result row column and
// from a copy of the record alike.
TEST_F(SharedTeamNumberListsTest, ATeamsPenaltyBreakdownSumsItsOwnLegs) {
  for (const SharedTeamLayout& layout : testing::kSharedTeamLayouts) {
    SCOPED_TRACE(layout.name);
    Build(layout);
    const struct {
      const char* team;
      const char* breakdown;
    } cases[] = {{"Imatra", "3+0=3"}, {"Kaleva", "0+6=6"}, {"Kuopio", "0+0=0"}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.team);
      const int team = SharedTeamNumber::Named(c.team);
      std::string text;
      FormatTeamPenaltyDetails(CompetitorAt(team), &text, 0);
      EXPECT_EQ(text, c.breakdown);
      const Competitor copy = CompetitorAt(team);
      FormatTeamPenaltyDetails(copy, &text, 0);
      EXPECT_EQ(text, c.breakdown) << "a copy of the record";
      char field[kFieldTextSize];
      FormatFieldValue(kFieldDetails, field, CompetitorAt(team), teams.relay, kPrecisionSeconds, 0, false);
      EXPECT_EQ(std::string(field), c.breakdown);
      FormatResultField(team, &text, 62);
      EXPECT_EQ(text, c.breakdown);
      // A leg's breakdown is its team's.
      FormatTeamPenaltyDetails(CompetitorAt(SharedTeamNumber::Named(c.team + std::string("-2"))), &text, 0);
      EXPECT_EQ(text, c.breakdown) << "from a leg";
    }
  }
}

// The split window of the relay class: each team's leg ends are its own legs' finishes,
// and so is each leg end asked for outside the window.
TEST_F(SharedTeamNumberListsTest, TheSplitWindowShowsEachTeamsOwnLegEnds) {
  for (const SharedTeamLayout& layout : testing::kSharedTeamLayouts) {
    SCOPED_TRACE(layout.name);
    Build(layout);
    for (const auto& t : {SharedTeamNumber::kImatra, SharedTeamNumber::kKaleva})
      for (int leg = 1; leg <= 3; ++leg)
        EXPECT_EQ(GetTeamLegFinishTime(SharedTeamNumber::Named(t.name), leg), SharedTeamNumber::kStart + leg * t.legTime)
            << t.name << " leg " << leg;
    CurrentSelection().cls = teams.relay;
    std::vector<std::vector<std::string>> rows;
    ScriptDialog("SARJATILANNE", [&](Hwnd dialog) {
      Hwnd list = SplitSituation().listView;
      for (const char* team : {"Imatra", "Kaleva"}) {
        const int row = FindListViewBib(SharedTeamNumber::Named(team), list);
        std::vector<std::string> cells;
        for (int c = 2; c < ListViewColumnCount(list); ++c) cells.push_back(ListViewGetItemText(list, row, c));
        rows.push_back(cells);
      }
      UserClick(GetDlgItem(dialog, kSituationDone));
    });
    OpenSplitStandingDialog(0);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{Time(180000), Time(360000), Time(540000)})) << "Imatra";
    EXPECT_EQ(rows[1], (std::vector<std::string>{Time(240000), Time(480000), Time(720000)})) << "Kaleva";
  }
}

// "Koko joukkue ?" answered Yes for a leg marks that leg's own team as not started, not
// the other team of its number, nor the record whose place is the team number.
TEST_F(SharedTeamNumberListsTest, MarkingAWholeTeamAbsentMarksTheLegsOwnTeam) {
  for (const SharedTeamLayout& layout : testing::kSharedTeamLayouts) {
    for (const char* leg : {"Imatra-2", "Kaleva-2", "Kaleva"}) {
      SCOPED_TRACE(std::string(layout.name) + ", " + leg);
      Build(layout);
      const std::string team = std::string(leg).substr(0, 6);
      EXPECT_EQ(InstalledAssignServices().markTeamAbsent(SharedTeamNumber::Named(leg)), 3);
      for (int i = 0; i < Event().CompetitorCount(); ++i) {
        const bool absent = CompetitorAt(i).flags & kFlagDidNotStart;
        EXPECT_EQ(absent, SharedTeamNumber::NameOf(i) == team) << SharedTeamNumber::NameOf(i);
      }
    }
  }
}

// Lists made from the team check: the relay start list, the export file and a leg's
// result row each take the team's own legs.
TEST_F(SharedTeamNumberListsTest, StartListExportAndLegRowsTakeEachTeamsOwnLegs) {
  for (const SharedTeamLayout& layout : testing::kSharedTeamLayouts) {
    SCOPED_TRACE(layout.name);
    Build(layout);
    std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
    CollectClassOrder(teams.relay, order, kPlaceByTime, kOrderPlacing);
    const std::string startList = PrintToTextFile([&] {
      PrintRelayTeamRows(-1, teams.relay, order);
      EndPrintPage(0);
    });
    EXPECT_EQ(NamesInLines(startList), kEachTeamWithItsLegs) << startList;

    TransferColumns() = TransferColumnsData{};
    TransferColumns().codes[0] = 'c';
    TransferColumns().codes[1] = 'p';
    TransferColumns().kinds[1] = 'A';
    TransferColumns().delimiter = ';';
    const std::string path = dir_.File("vienti.csv");
    ASSERT_EQ(WriteExportFile(nullptr, path, false), 12);
    const std::string exported = ReadFile(path);
    EXPECT_EQ(NamesInLines(exported), kEachTeamWithItsLegs) << exported;

    for (const auto& t : {SharedTeamNumber::kImatra, SharedTeamNumber::kKaleva}) {
      ListLine line;
      ASSERT_GT(FormatLegResultRow(teams.relay, &line, SharedTeamNumber::Named(t.name), 2 * t.legTime, 1, 2), 0);
      EXPECT_NE(line.Text().find(t.name + std::string("-2 ")), std::string::npos) << line.Text();
    }
  }
}

}  // namespace
}  // namespace tikora
