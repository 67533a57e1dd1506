// Two relay teams of one team number (one under a clash bib): the CSV import ties each
// leg it reads to its own team, and the partner files write each team with its own legs.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "core/event_data.h"
#include "core/relay_teams.h"
#include "core/text_utils.h"
#include "formats/csv_import.h"
#include "formats/partner_files.h"
#include "platform/window/headless.h"
#include "results/tests/results_fixture.h"
#include "results/tests/shared_team_number.h"
#include "results/transfer_params.h"

namespace tikora {
namespace {

using testing::SharedTeamLayout;
using testing::SharedTeamNumber;

class SharedTeamNumberFormatsTest : public testing::ResultsTest {
 protected:
  void TearDown() override {
    TransferColumns() = TransferColumnsData{};
    ResultsTest::TearDown();
  }
  void Build(const SharedTeamLayout& layout, int legsMade) {
    Event().Reset(64, 11);
    teams = SharedTeamNumber{};
    teams.legsMade = legsMade;
    teams.Build(layout);
  }
  static void Columns(std::vector<std::pair<int, char>> columns) {
    TransferColumnsData& t = TransferColumns();
    t = TransferColumnsData{};
    for (size_t k = 0; k < columns.size(); ++k) {
      t.codes[k] = columns[k].first;
      t.kinds[k] = columns[k].second;
    }
    t.delimiter = ';';
  }
  int Import(const std::string& rows, const char* closing) {
    const std::string path = dir_.File("rivit.csv");
    std::ofstream(path, std::ios::binary) << rows;
    platform::ScriptMessageBox(closing, "Tilastot", platform::IDOK);
    return ImportCsvFile(0, path, -1);
  }
  // The team's records as the team check finds them from its team record, by name.
  static std::vector<std::string> TeamOf(const char* team) {
    std::vector<int16_t> members(5, -1);
    CheckRelayTeam(SharedTeamNumber::Named(team), members, 4);
    std::vector<std::string> names;
    for (int16_t m : members)
      if (m >= 0) names.push_back(SharedTeamNumber::NameOf(m));
    return names;
  }
  static std::string Club(int i) {
    const Competitor& c = CompetitorAt(i);
    return std::string(c.club.data(), static_cast<size_t>(TrimmedLength(c.club.data(), 36)));
  }
  SharedTeamNumber teams;
};

// The result of Imatra's second leg read into a competition that holds the teams with
// their first legs: the leg starts from Imatra's first leg, not from the other team's of
// its number, takes Imatra's club and runs in Imatra.
TEST_F(SharedTeamNumberFormatsTest, AnImportedLegStartsFromItsOwnTeamsLegBefore) {
  for (const SharedTeamLayout& layout : testing::kSharedTeamLayouts) {
    SCOPED_TRACE(layout.name);
    Build(layout, 1);
    Columns({{'b', ' '}, {'a', ' '}, {'c', ' '}, {'k', ' '}, {'d', ' '}, {'i', 'A'}});
    Import("V3;" + std::to_string(LegBib(teams.relay, 5, 2, 3)) + ";Imatra-2;10;2;00:30:00,0\r\n",
           "Luettu rivej\xe4 1, lis\xe4tty 1, muutettu 0 kilpailijaa");
    const int second = SharedTeamNumber::Named("Imatra-2");
    ASSERT_GE(second, 0);
    EXPECT_EQ(CompetitorAt(second).startTime, SharedTeamNumber::kStart + 180000);
    EXPECT_EQ(CompetitorAt(second).finishTime, SharedTeamNumber::kStart + 2 * 180000);
    EXPECT_EQ(Club(second), "Ima Hiihto");
    EXPECT_EQ(TeamOf("Imatra"), (std::vector<std::string>{"Imatra", "Imatra-1", "Imatra-2"}));
    EXPECT_EQ(TeamOf("Kaleva"), (std::vector<std::string>{"Kaleva", "Kaleva-1"}));
  }
}

// A row that changes a leg of the team under the clash bib (found by its licence) leaves
// its legs' bibs under minus theirs: renumbered from the clash bib they would run in the
// other team.
TEST_F(SharedTeamNumberFormatsTest, ARowChangingALegOfTheClashTeamKeepsItsLegsBibs) {
  for (const SharedTeamLayout& layout : testing::kSharedTeamLayouts) {
    SCOPED_TRACE(layout.name);
    Build(layout, 3);
    const int leg = SharedTeamNumber::Named("Kaleva-2");
    SharedTeamNumber::Text(CompetitorAt(leg).licence.data(), 8, "4321");
    std::vector<int> bibs;
    for (int i = 0; i < Event().CompetitorCount(); ++i) bibs.push_back(CompetitorAt(i).bib);
    Columns({{'e', ' '}, {'f', ' '}});
    TransferColumns().key = 'e';
    TransferColumns().addIfNotFound = 0;
    Import("4321;Kalevan Kisa\r\n", "Luettu rivej\xe4 1, lis\xe4tty 0, muutettu 1 kilpailijaa");
    EXPECT_EQ(Club(leg), "Kalevan Kisa");
    for (int i = 0; i < Event().CompetitorCount(); ++i)
      EXPECT_EQ(CompetitorAt(i).bib, bibs[static_cast<size_t>(i)]) << SharedTeamNumber::NameOf(i);
    for (const char* team : {"Imatra", "Kaleva"}) {
      const std::vector<std::string> whole = {team, team + std::string("-1"), team + std::string("-2"),
                                              team + std::string("-3")};
      EXPECT_EQ(TeamOf(team), whole);
    }
  }
}

// A row that changes the team under the clash bib numbers its legs as any team's: from
// its bib without the sign, the sign put back. A leg whose bib was moved by hand (still
// the clash team's, the only team on its side of the clash bibs) follows the team again;
// the other team of the number keeps its legs.
TEST_F(SharedTeamNumberFormatsTest, ARowChangingTheClashTeamNumbersItsLegsUnderMinusTheirBibs) {
  for (const SharedTeamLayout& layout : testing::kSharedTeamLayouts) {
    SCOPED_TRACE(layout.name);
    Build(layout, 3);
    const int moved = SharedTeamNumber::Named("Kaleva-2");
    CompetitorAt(moved).bib = -9999;
    const int team = SharedTeamNumber::Named("Kaleva");
    SharedTeamNumber::Text(CompetitorAt(team).licence.data(), 8, "4321");
    std::vector<int> bibs;
    for (int i = 0; i < Event().CompetitorCount(); ++i) bibs.push_back(CompetitorAt(i).bib);
    Columns({{'e', ' '}, {'f', ' '}});
    TransferColumns().key = 'e';
    TransferColumns().addIfNotFound = 0;
    Import("4321;Kalevan Kisa\r\n", "Luettu rivej\xe4 1, lis\xe4tty 0, muutettu 1 kilpailijaa");
    EXPECT_EQ(Club(team), "Kalevan Kisa");
    EXPECT_EQ(CompetitorAt(moved).bib, -LegBib(teams.relay, 5, 2, 3));
    for (int i = 0; i < Event().CompetitorCount(); ++i)
      if (i != moved) EXPECT_EQ(CompetitorAt(i).bib, bibs[static_cast<size_t>(i)]) << SharedTeamNumber::NameOf(i);
    for (const char* name : {"Imatra", "Kaleva"}) {
      const std::vector<std::string> whole = {name, name + std::string("-1"), name + std::string("-2"),
                                              name + std::string("-3")};
      EXPECT_EQ(TeamOf(name), whole);
    }
  }
}

// The Hego relay file: each team row followed by its own legs.
TEST_F(SharedTeamNumberFormatsTest, TheHegoRelayFileWritesEachTeamWithItsOwnLegs) {
  for (const SharedTeamLayout& layout : testing::kSharedTeamLayouts) {
    SCOPED_TRACE(layout.name);
    Build(layout, 3);
    const std::string path = dir_.File("hego.csv");
    EXPECT_EQ(WriteHegoData(0, path), 12);
    std::vector<std::string> firstNames;
    const std::string text = ReadFile(path);
    for (size_t at = text.find("\r\n") + 2; at < text.size();) {
      const size_t end = text.find("\r\n", at);
      const std::string line = text.substr(at, end - at);
      for (const char* team : {"Imatra", "Kaleva", "Kuopio"})
        for (const std::string suffix : {"-1", "-2", "-3", ""})
          if (line.find(";" + std::string(team) + suffix + ";") != std::string::npos) {
            firstNames.push_back(team + suffix);
            goto found;
          }
    found:
      at = end + 2;
    }
    std::vector<std::string> expected;
    for (const char* team : {"Kuopio", "Imatra", "Kaleva"})
      for (const std::string suffix : {"", "-1", "-2", "-3"}) expected.push_back(team + suffix);
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> sorted = firstNames;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, expected) << text;
    for (size_t k = 0; k < firstNames.size(); ++k)
      if (firstNames[k].size() == 6)
        for (size_t leg = 1; leg <= 3 && k + leg < firstNames.size(); ++leg)
          EXPECT_EQ(firstNames[k + leg], firstNames[k] + "-" + std::to_string(leg)) << text;
  }
}

}  // namespace
}  // namespace tikora
