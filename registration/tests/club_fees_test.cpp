/*
 * Prints the club fee summary, the fee lists by class and the club and district lists to text, and
 * compares them with golden files, returned counts and picked lines. SetUp builds one small
 * competition that the tests share: six entries in a class with a late fee, one without and a free
 * one, with one competitor who has no club. The expected sums and counts all follow from those
 * entries, so a change to them changes the golden files as well.
 */
#include "registration/club_fees.h"
#include "registration/club_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "results/list_settings.h"
#include "results/print_layer.h"
#include "results/tests/list_competition.h"
#include "results/tests/results_fixture.h"

namespace tikora {
namespace {

using testing::kTen;

class ClubFeesTest : public testing::ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    LoadListSettings();
    testing::ListCompetition::Text(Event().Header().name.data(), Event().Header().name.size(), "Seurakisat");
    h21 = Class("H21", 1500, 500);
    d21 = Class("D21", 1000, 0);
    kunto = Class("KUNTO", 0, 0);
    competition.Add(h21, 1, "Aho Antti", "Lahden Hiihtoseura", kTen, 0);
    competition.Add(kunto, 4, "Berg Bo", "Lahden Hiihtoseura", kTen + 3000, 0);
    competition.Add(h21, 2, "Carl Cai", "Lahden Hiihtoseura", kTen + 1000, 0, kFlagLateEntry);
    competition.Add(kunto, 5, "Dahl Dan", "Kalevan Kisa", kTen, 0);
    // A late entry in a class without a late fee adds nothing but is counted.
    competition.Add(d21, 3, "Ek Eeva", "Lahden Hiihtoseura", kTen + 2000, 0, kFlagLateEntry);
    competition.Add(h21, 6, "Falk Fia", "", kTen + 500, 0);
  }

  // Fees are in hundredths of a euro: 1500 prints as 15.00. They are stored as 16-bit values, so a
  // fee must stay within 32767.
  int Class(const char* code, int fee, int lateFee) {
    const int cls = competition.Class(code, code, 0, ' ');
    ClassAt(cls).fee = static_cast<int16_t>(fee);
    ClassAt(cls).lateFee = static_cast<int16_t>(lateFee);
    return cls;
  }
  // Counts form feeds, which stand for the ends of printed pages.
  static int PageEnds(const std::string& printed) {
    return static_cast<int>(std::count(printed.begin(), printed.end(), '\f'));
  }

  testing::ListCompetition competition;
  int h21 = 0, d21 = 0, kunto = 0;
};

TEST_F(ClubFeesTest, TheSummaryHasOneLinePerClubSortedByName) {
  double total = 0;
  const std::string printed = PrintToTextFile([&] { total = PrintClubFees(false); });
  // Lahden Hiihtoseura owes 15 + 15 + 10 in fees and 5 for Carl's late entry, 45 in all. Falk,
  // without a club, adds 15, and Kalevan Kisa has just a free class.
  EXPECT_DOUBLE_EQ(total, 60.0);
  ExpectGolden("club_fees.golden", printed);
  EXPECT_NE(printed.find(" Kalevan Kisa                           1      0.00 +    0.00 =      0.00 euroa"),
            std::string::npos)
      << "a club of free classes only keeps its line with zero sums";

  // With true, entries in free classes are not counted: Lahden drops Berg and shows 3, Kalevan
  // Kisa shows 0 but keeps its line. The sums stay the same.
  const std::string leftOut = PrintToTextFile([&] { total = PrintClubFees(true); });
  EXPECT_DOUBLE_EQ(total, 60.0);
  EXPECT_NE(leftOut.find(" Kalevan Kisa                           0      0.00"), std::string::npos);
  EXPECT_NE(leftOut.find(" Lahden Hiihtoseura                     3     40.00 +    5.00 =     45.00 euroa"),
            std::string::npos);

  // An event without competitors prints nothing at all, not even a heading.
  Event().Reset(20, 4);
  EXPECT_EQ(PrintToTextFile([&] { total = PrintClubFees(false); }), "");
  EXPECT_EQ(total, 0);
}

TEST_F(ClubFeesTest, EnvelopeListsGiveEachClubItsRowsAndFeesByClass) {
  int clubs = 0;
  ExpectGolden("club_envelopes.golden", PrintToTextFile([&] { clubs = PrintFeesByClass(12, false, true, true); }));
  // The third club is the group of the competitor who has none.
  EXPECT_EQ(clubs, 3);

  const std::string perJob = PrintToTextFile([&] { clubs = PrintFeesByClass(6, true, false, false); });
  EXPECT_EQ(clubs, 3);
  EXPECT_EQ(PageEnds(perJob), 3) << "every club its own print job";
  EXPECT_EQ(perJob.find("Sarjoittain"), std::string::npos);
}

TEST_F(ClubFeesTest, CompactClubListsAndTheDistrictStartList) {
  // Competitors at odd indexes get the district and the others a blank field, so each half has
  // three rows.
  for (int i = 0; i < Event().CompetitorCount(); ++i) std::memcpy(CompetitorAt(i).nation.data(), i % 2 ? "ISS   " : "      ", 6);
  int clubs = 0;
  const std::string all = PrintToTextFile([&] { clubs = PrintClubMemberLists(); });
  EXPECT_EQ(clubs, 3) << "the competitor without a club opens a club of its own";
  ExpectGolden("club_member_lists.golden", all);
  EXPECT_NE(all.find("Lahden Hiihtoseura"), std::string::npos);

  int rows = 0;
  const std::string district = PrintToTextFile([&] { rows = PrintDistrictStartList(-1, 0, NoTime, "ISS"); });
  EXPECT_EQ(rows, 3);
  const std::string none = PrintToTextFile([&] { rows = PrintDistrictStartList(-1, 0, NoTime, "--"); });
  EXPECT_EQ(rows, 3) << "\"--\" lists the competitors without a district";
  EXPECT_LT(none.find("Aho Antti"), none.find("Ek Eeva")) << "in start-time order";
}

}  // namespace
}  // namespace tikora
