// The imports that make relay teams refuse a row whose team bib would give its legs bibs
// the bib field cannot hold (leg number last: bib * 10 + leg, or bib * 100 + leg past ten
// legs): nothing of the row is stored, and the row is counted and logged as refused.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/relay_teams.h"
#include "core/text_utils.h"
#include "formats/csv_import.h"
#include "formats/relay_team_file.h"
#include "platform/files.h"
#include "platform/window/headless.h"
#include "registration/licence_db.h"
#include "registration/relay_team_records.h"
#include "results/tests/list_competition.h"
#include "results/tests/results_fixture.h"
#include "results/transfer_params.h"

namespace tikora {
namespace {

using platform::IDNO;
using platform::IDOK;
using platform::ScriptMessageBox;

class LegBibFitFormatsTest : public testing::ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    TransferColumns() = TransferColumnsData{};
    LicenceDb().Reset();
  }
  void TearDown() override {
    TransferColumns() = TransferColumnsData{};
    LicenceDb().Reset();
    ResultsTest::TearDown();
  }
  std::string Write(const char* name, const std::string& bytes) {
    const std::string path = dir_.File(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string Log() {
    std::string text;
    platform::ReadWholeFile(dir_.File("Tikora.log"), &text);
    return text;
  }
  // No record under a clash bib, and every leg follows its team's bib.
  static void ExpectNoLegAstray(int relay, int legs) {
    for (int i = 0; i < Event().CompetitorCount(); ++i) {
      const Competitor& c = CompetitorAt(i);
      EXPECT_GE(c.bib, 0) << "record " << i;
      if (c.classIndex != relay || c.leg != 0) continue;
      std::vector<int16_t> members(static_cast<size_t>(legs) + 2, -1);
      ASSERT_GE(CheckRelayTeam(i, members, legs), 1);
      for (int leg = 1; leg <= legs; ++leg)
        if (members[static_cast<size_t>(leg)] >= 0)
          EXPECT_EQ(CompetitorAt(members[static_cast<size_t>(leg)]).bib, LegBib(relay, c.bib, leg, legs)) << leg;
    }
  }

  testing::ListCompetition build;
};

const char* const kRefusedCaption = "Rivi on hyl\xe4tty, katso tikora.log, katkaistaanko k\xe4sittely ?";

// Two legs, leg number last: 3276 is the largest team bib (32762); a team row at 3277 is
// refused, the rows after it go on, and its leg rows find no team of it.
TEST_F(LegBibFitFormatsTest, TheCsvImportRefusesATeamRowWhoseLegsDoNotFit) {
  const int relay = build.Class("V3", "Viesti", 10, 'V', 2);
  ClassAt(relay).flags[0] |= kClassLegPrintedLast;
  TransferColumnsData& t = TransferColumns();
  const std::pair<int, char> columns[] = {{'b', ' '}, {'a', ' '}, {'c', ' '}, {'k', ' '}, {'d', ' '}, {'f', ' '}};
  for (size_t k = 0; k < std::size(columns); ++k) {
    t.codes[k] = columns[k].first;
    t.kinds[k] = columns[k].second;
  }
  t.delimiter = ';';
  ScriptMessageBox("V3;3277;Kiri;1;0;Kiri", kRefusedCaption, IDNO);
  ScriptMessageBox("Luettu rivej\xe4 4, lis\xe4tty 3, muutettu 0 kilpailijaa\nHyl\xe4tty 1 rivi\xe4 (katso tikora.log)",
                   "Tilastot", IDOK);
  ImportCsvFile(0,
                Write("viesti.csv", "V3;3277;Kiri;1;0;Kiri\r\nV3;3276;Sisu;2;0;Sisu\r\nV3;0;Eka Juoksija;2;1;\r\n"
                                    "V3;0;Toka Juoksija;2;2;\r\n"),
                -1);
  EXPECT_TRUE(platform::UnusedScripts().empty());
  ASSERT_EQ(Event().CompetitorCount(), 3) << "the team at 3276 and its two legs";
  EXPECT_EQ(CompetitorAt(0).bib, 3276);
  EXPECT_EQ(CompetitorAt(2).bib, 32762);
  ExpectNoLegAstray(relay, 2);
  EXPECT_NE(Log().find("Hyl\xe4tty rivi 1: joukkueen nro 3277: osuuksien numerot eiv\xe4t mahdu (suurin 3276): "
                       "V3;3277;Kiri"),
            std::string::npos)
      << Log();
}

// A new team row without a bib for legs already in the table under its team number: the
// team takes the record count as its bib and its legs are numbered from that bib (twelve
// legs, leg number last: 327 is the largest team bib, 32712). Where the bib it would be
// given does not fit its legs, the row is refused and the legs keep their bibs.
TEST_F(LegBibFitFormatsTest, ANewTeamRowWithoutABibNumbersItsLegsFromTheBibItIsGiven) {
  struct Case {
    int singles;  // records before the legs
    int teamBib;  // the bib the team is given; 0 refused
  };
  const Case cases[] = {{0, 13}, {314, 327}, {315, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.singles);
    Event().Reset(400, 20);
    testing::ListCompetition table;
    const int single = table.Class("H21", "Miehet", 10, 'V');
    for (int bib = 1; bib <= k.singles; ++bib) table.Add(single, bib, "Hiihtaja", "Kiri", 0, 0);
    const int relay = table.Class("V12", "Viesti", 10, 'V', 12);
    ClassAt(relay).flags[0] |= kClassLegPrintedLast;
    for (int leg = 1; leg <= 12; ++leg) table.Add(relay, LegBib(relay, 50, leg, 12), "Juoksija", "Kiri", 0, 0, 0, 7, leg);
    TransferColumnsData& t = TransferColumns();
    t = TransferColumnsData{};
    const std::pair<int, char> columns[] = {{'b', ' '}, {'a', ' '}, {'c', ' '}, {'k', ' '}, {'d', ' '}, {'f', ' '}};
    for (size_t c = 0; c < std::size(columns); ++c) {
      t.codes[c] = columns[c].first;
      t.kinds[c] = columns[c].second;
    }
    t.delimiter = ';';
    const std::string row = "V12;0;Kiri;7;0;Kiri";
    if (k.teamBib == 0) {
      ScriptMessageBox(row, kRefusedCaption, IDNO);
      ScriptMessageBox("Luettu rivej\xe4 1, lis\xe4tty 0, muutettu 0 kilpailijaa\nHyl\xe4tty 1 rivi\xe4 (katso tikora.log)",
                       "Tilastot", IDOK);
    } else {
      ScriptMessageBox("Luettu rivej\xe4 1, lis\xe4tty 1, muutettu 0 kilpailijaa", "Tilastot", IDOK);
    }
    ImportCsvFile(0, Write("viesti.csv", row + "\r\n"), -1);
    EXPECT_TRUE(platform::UnusedScripts().empty());
    const int before = k.singles + 12;
    if (k.teamBib == 0) {
      ASSERT_EQ(Event().CompetitorCount(), before) << "no team stored";
      for (int leg = 1; leg <= 12; ++leg) EXPECT_EQ(CompetitorAt(k.singles + leg - 1).bib, LegBib(relay, 50, leg, 12));
      EXPECT_NE(Log().find("joukkueen nro 328: osuuksien numerot eiv\xe4t mahdu (suurin 327)"), std::string::npos)
          << Log();
      continue;
    }
    ASSERT_EQ(Event().CompetitorCount(), before + 1);
    EXPECT_EQ(CompetitorAt(before).bib, k.teamBib);
    std::vector<int16_t> members(14, -1);
    ASSERT_GE(CheckRelayTeam(before, members, 12), 1);
    for (int leg = 1; leg <= 12; ++leg) {
      ASSERT_EQ(members[static_cast<size_t>(leg)], k.singles + leg - 1) << leg;
      EXPECT_EQ(CompetitorAt(k.singles + leg - 1).bib, LegBib(relay, k.teamBib, leg, 12)) << leg;
    }
    ExpectNoLegAstray(relay, 12);
  }
}

// A relay-team file's team takes the bib the class gives it (the record count + 1): past
// ten legs, leg number last, 327 is the largest (32712); the 331st record's team is
// refused, nothing of it stored.
TEST_F(LegBibFitFormatsTest, TheRelayTeamFileRefusesATeamWhoseLegsDoNotFit) {
  Event().Reset(400, 20);
  const int single = build.Class("H21", "Miehet", 10, 'V');
  for (int bib = 1; bib <= 330; ++bib) build.Add(single, bib, "Hiihtaja", "Kiri", 0, 0);
  const int relay = build.Class("H21-V", "Viesti", 10, 'V', 12);
  ClassAt(relay).flags[0] |= kClassLegPrintedLast;
  TransferColumns().delimiter = ';';
  const std::string row = "H21;;Kiri;1;;0;Eka Juoksija;;Toka Juoksija";
  ScriptMessageBox(row, kRefusedCaption, IDNO);
  ScriptMessageBox("Luettu rivej\xe4 1, lis\xe4tty 0, muutettu 0 kilpailijaa\nHyl\xe4tty 1 rivi\xe4 (katso tikora.log)",
                   "Tilastot", IDOK);
  ImportRelayTeamsFile(0, Write("viesti.csv", "Sarja;x;Seura;Nimi;x;Maksu;Osuus1;x;Osuus2\r\n" + row + "\r\n"), 0);
  EXPECT_TRUE(platform::UnusedScripts().empty());
  EXPECT_EQ(Event().CompetitorCount(), 330) << "no team, no legs";
  ExpectNoLegAstray(relay, 12);
  EXPECT_NE(Log().find("joukkueen nro 331: osuuksien numerot eiv\xe4t mahdu (suurin 327)"), std::string::npos) << Log();
}

}  // namespace
}  // namespace tikora
