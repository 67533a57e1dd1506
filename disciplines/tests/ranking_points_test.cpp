/*
 * Checks how earlier ranking points and race times are turned into new points. A licence is looked
 * up in the ranking file, the best ranked participants are averaged into a comparison value and
 * the best times into a reference time; an athlete then gets reference time / own time x
 * comparison value, written as a row. The early tests call these steps directly, the later ones go
 * through the ordinary and the mass race dialogs. The reference time, comparison value and mode
 * travel in the shared ranking state, which the fixture resets around a test.
 */
#include "disciplines/ranking_points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/event_data.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "results/list_line.h"
#include "results/placings.h"
#include "results/tests/list_competition.h"
#include "results/tests/results_fixture.h"

namespace tikora {
namespace {

// A ranking file of `count` athletes with licences 1000, 1010, 1020, ..., their ranking
// value 200 less one point per athlete, and a result or two.
std::string RankingLine(int k) {
  // For k = 2 this is licence 1020 with 198, 148 and 118 points. The steps of ten leave licences
  // such as 1005 free for lookups that must miss. The first figure goes below zero from k = 201,
  // and the search test compares it as it is.
  return Format("R%8d;M21;%4d;Hiihtaja %d;Seura %d;<2024/%.3f>;<KISA1/%.3f>;<KISA2/%.3f>;", 1000 + 10 * k, 1990,
                k, k % 7, 200.0 - k, 150.0 - k, 120.0 - k);
}

class RankingTest : public testing::ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    RankingState().Reset();
    Setting("Ranki", "Tiedosto", dir_.File("ranki.txt"));
    Setting("Ranki", "Pohja", "65.00");
  }
  void TearDown() override {
    RankingState().Reset();
    ResultsTest::TearDown();
  }
  void WriteRanking(int count) {
    std::ofstream out(dir_.File("ranki.txt"), std::ios::binary);
    for (int k = 0; k < count; ++k) out << RankingLine(k) << "\n";
  }
  // A result of 0 is handed on as a finish time of 0, meaning no time, instead of the start time
  // plus nothing. The name follows from the bib, which is how runners are recognised in the
  // expected rows. Returns the competitor's index; the first one added has index 0, which some
  // tests use directly.
  int Runner(int cls, int bib, const char* licence, TimeValue result, uint32_t flags = 0) {
    const int i = competition.Add(cls, bib, ("Hiihtaja " + std::to_string(bib)).c_str(), "Seura", testing::kTen,
                                  result ? testing::kTen + result : 0, flags);
    testing::ListCompetition::Text(CompetitorAt(i).licence.data(), 8, licence);
    return i;
  }
  // The buffer is filled with the end marker and has two places more than there are competitors,
  // so a marker is left after the last index even when the whole field is in the class. It is a
  // snapshot: take it after the runners have been added.
  std::vector<uint16_t> Order(int cls) {
    std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 2, kEndOfOrder);
    CollectClassOrder(cls, order, 7, kOrderPlacing);
    return order;
  }
  testing::ListCompetition competition;
};

TEST_F(RankingTest, BlockSearchFindsEveryAthleteAndOnlyThem) {
  WriteRanking(3000);  // some 90 blocks of 512 bytes
  RankingRecord record;
  for (int k : {0, 1, 2, 17, 1499, 1500, 2998, 2999}) {
    ASSERT_EQ(FindRankingRecord(static_cast<uint32_t>(1000 + 10 * k), &record, "Ranki"), 0) << k;
    EXPECT_EQ(record.licence, static_cast<uint32_t>(1000 + 10 * k));
    EXPECT_EQ(record.name, "Hiihtaja " + std::to_string(k));
    EXPECT_DOUBLE_EQ(record.slots[0].points, 200.0 - k);
  }
  EXPECT_GT(FindRankingRecord(1005, &record, "Ranki"), 0) << "between two athletes";
  EXPECT_GT(FindRankingRecord(999, &record, "Ranki"), 0) << "before the first";
  EXPECT_GT(FindRankingRecord(99999, &record, "Ranki"), 0) << "after the last";
  // The file is closed before its name is changed, so that the next lookup has to open the new
  // one. A missing file gives -1, a missing athlete a positive value.
  CloseComparisonFile();
  Setting("Ranki", "Tiedosto", dir_.File("puuttuu.txt"));
  EXPECT_EQ(FindRankingRecord(1000, &record, "Ranki"), -1);
}

TEST_F(RankingTest, RecordsOfTheFileAndOfCompetitionRows) {
  RankingRecord r;
  // The 3 counts the slots in use: the base and two results.
  EXPECT_EQ(ReadRankingRecord("R    1234;N35;1980;*Laine Anna;Lahti;<2024/88.500>;<A/50.000>;<B/70.000>;", &r,
                              "Ranki"),
            3);
  EXPECT_EQ(r.licence, 1234u);
  EXPECT_EQ(r.group, "N35");
  EXPECT_EQ(r.yearOfBirth, 1980u);
  EXPECT_EQ(r.name, "Laine Anna") << "a leading '*' is dropped";
  EXPECT_EQ(r.club, "Lahti");
  EXPECT_DOUBLE_EQ(r.slots[0].points, 88.5);
  EXPECT_EQ(r.slots[1].event, "B") << "results by points, descending";
  EXPECT_EQ(r.slots[2].event, "A");
  // A competition row: slot 0 the base under the ranking's identifier.
  Setting("Ranki", "Tunnus", "2025");
  // The same record is read into again, so the empty club has to overwrite Lahti. A competition
  // row has no year of birth, and its one result is counted without the base.
  EXPECT_EQ(ReadRankingRecord("r    1234;N35;Laine Anna;;<KISA/77.25>;", &r, "Ranki"), 1);
  EXPECT_EQ(r.club, "");
  EXPECT_EQ(r.slots[0].event, "2025");
  EXPECT_DOUBLE_EQ(r.slots[0].points, 65.0);
  EXPECT_DOUBLE_EQ(r.slots[1].points, 77.25);
  EXPECT_LT(ReadRankingRecord("R  12;M21;1990", &r, "Ranki"), 0);
}

TEST_F(RankingTest, ComparisonValueFromTheBestRankedParticipants) {
  WriteRanking(10);
  const int cls = competition.Class("M21", "Miehet", 15.0f, 'V');
  Runner(cls, 1, "1000", 300000);  // 200 points in the file
  Runner(cls, 2, "1020", 301000);  // 198
  Runner(cls, 3, "5555", 302000);  // not in the file
  int withResult = 0, used = 0;
  std::vector<uint16_t> order = Order(cls);
  // "Pisteet" 3 with two found: the mean of the two.
  EXPECT_DOUBLE_EQ(ComputeComparisonPoints(0, order, &withResult, &used, false), 199.0);
  // The unranked runner counts among the 3 with a result but not among the 2 whose points make up
  // (200 + 198) / 2.
  EXPECT_EQ(withResult, 3);
  EXPECT_EQ(used, 2);
  EXPECT_TRUE(CompetitorAt(0).flags & kFlagComparisonUsed);
  EXPECT_FALSE(CompetitorAt(2).flags & kFlagComparisonUsed);
  Setting("Ranki", "Pisteet", "1");
  EXPECT_DOUBLE_EQ(ComputeComparisonPoints(0, order, &withResult, &used, false), 200.0);
  Setting("Ranki", "Pisteet", "12");
  platform::ScriptMessageBox("V\xe4\xe4r\xe4 pisteet-m\xe4\xe4r\xe4, sallittu v\xe4li 1--9", "Virhe", platform::IDOK);
  EXPECT_DOUBLE_EQ(ComputeComparisonPoints(0, order, &withResult, &used, false), -2.0);

  // A group of newcomers gets the base points.
  const int other = competition.Class("N21", "Naiset", 15.0f, 'V');
  Runner(other, 11, "7777", 300000);
  Setting("Ranki", "Pisteet", "3");
  std::vector<uint16_t> newcomers = Order(other);
  EXPECT_DOUBLE_EQ(ComputeComparisonPoints(0, newcomers, &withResult, &used, false), 65.0);
  int found = 0;
  // The count goes over the order it is given, so the two men are found even though the women were
  // computed last.
  EXPECT_EQ(CountRankedParticipants(&found, order, "Ranki"), 2);
}

TEST_F(RankingTest, ReferenceTimeWithinTheLossLimitTruncates) {
  const int cls = competition.Class("M21", "Miehet", 15.0f, 'V');
  Runner(cls, 1, "1000", 100000);
  Runner(cls, 2, "1010", 100001);
  Runner(cls, 3, "", 100002);         // no licence
  Runner(cls, 4, "1030", 150000);     // exactly 50 % behind: included
  Runner(cls, 5, "1040", 150001, kFlagOutsideCompetition);
  std::vector<uint16_t> order = Order(cls);
  // The limit is 100000 x 1.5 = 150000. Bib 3 is passed over for want of a licence, and bib 5 is
  // both past the limit and outside the competition. Three of the five wanted are left, and the
  // mean is taken over those three: 350001 / 3 = 116667.
  EXPECT_EQ(ComputeReferenceTime(0, order, 5, 50.0, true, false), (100000 + 100001 + 150000) / 3);
  EXPECT_EQ(ComputeReferenceTime(0, order, 2, 50.0, false, false), 100000) << "(100000 + 100001) / 2 truncated";
  EXPECT_EQ(ComputeReferenceTime(0, order, 1, 50.0, true, false), 100000);
}

// A placing fixed by hand without a time is a result, but no time: it neither makes the
// reference time 0 (which gave the whole group no points) nor gets points divided by 0.
TEST_F(RankingTest, AFixedPlacingWithoutATimeIsNoTimeToRankFrom) {
  WriteRanking(10);
  testing::ListCompetition::Text(Event().Header().code.data(), 6, "SM25");
  const int cls = competition.Class("M21", "Miehet", 15.0f, 'V');
  Runner(cls, 1, "1000", 100000);
  Runner(cls, 2, "1010", 110000);
  const int fixed = Runner(cls, 3, "1020", 0, kFlagPlacingFixed);
  // Rank 1 puts the runner without a time ahead of the two with times, where a leader's time of 0
  // would spoil the reference.
  CompetitorAt(fixed).rank = 1;
  std::vector<uint16_t> order = Order(cls);
  ASSERT_TRUE(HasResult(fixed));
  EXPECT_EQ(ComputeReferenceTime(0, order, 5, 50.0, true, false), 105000);
  // Set by hand so that the writing of rows is tested apart from the steps before it. 105000 /
  // 100000 x 200 gives 210.00 and 105000 / 110000 x 200 gives 190.91.
  RankingState().referenceTime = 105000;
  RankingState().comparisonValue = 200.0;
  FILE* file = std::fopen(dir_.File("SM25.rnk").c_str(), "wb");
  ASSERT_NE(file, nullptr);
  PrintToTextFile([&] { EXPECT_EQ(WriteRankingPointRows(0, &file, order, true, false), 0); });
  std::fclose(file);
  std::string rows;
  platform::ReadWholeFile(dir_.File("SM25.rnk"), &rows);
  EXPECT_EQ(rows, "r    1000;M21;Hiihtaja 1;Seura;<SM25/210.00>;\n"
                  "r    1010;M21;Hiihtaja 2;Seura;<SM25/190.91>;\n");
  EXPECT_EQ(CompetitorAt(fixed).points, 0.0f);
}

TEST_F(RankingTest, RowsOfTheCompetitionFile) {
  testing::ListCompetition::Text(Event().Header().code.data(), 6, "SM25");
  const int men = competition.Class("H21", "Miehet", 15.0f, 'V');
  const int women = competition.Class("D35", "Naiset", 15.0f, 'V');
  const int a = Runner(men, 1, "    1234", 100000);
  // The text is 36 characters long: the first 18 are "* Seura Tuntematon", and the row shows the
  // 18 after them.
  testing::ListCompetition::Text(CompetitorAt(a).club.data(), 36, "* Seura TuntematonLahden Hiihtoseura");
  const int b = Runner(women, 2, "", 100000);
  const int c = Runner(women, 3, "abc", 100000);
  std::string row;
  const int length = FormatRnkRow(a, 98.765, &row, false);
  EXPECT_EQ(length, static_cast<int>(row.size()));
  EXPECT_EQ(row, "r    1234;M21;Hiihtaja 1;Lahden Hiihtoseura;<SM25/98.77>;\n");
  // Points as low as 9.99 are refused with -1 and an empty licence with -2, while a licence that
  // is no number gives 0.
  EXPECT_EQ(FormatRnkRow(a, 9.99, &row, false), -1);
  EXPECT_EQ(FormatRnkRow(b, 50, &row, false), -2);
  EXPECT_EQ(FormatRnkRow(c, 50, &row, false), 0);
}

// In a class placed by points a result can have no time: it gives no time to compare and
// gets no ranking points, where it got a point figure that was no number (the time 0
// divided into) and was stored and written.
TEST_F(RankingTest, AResultWithoutATimeGetsNoRankingPoints) {
  const int m21 = competition.Class("M21", "", 15.0f, 'V');
  ClassAt(m21).flags[0] |= kClassByPoints;
  const int timed = Runner(m21, 1, "1000", 100000);
  const int untimed = Runner(m21, 2, "1010", 0);
  CompetitorAt(timed).points = 250;
  CompetitorAt(untimed).points = 300;
  // The untimed runner goes first, as its 300 points place it in such a class, so a time of 0 is
  // the first one met. The list is built by hand and therefore needs its own end marker.
  const std::vector<uint16_t> members = {static_cast<uint16_t>(untimed), static_cast<uint16_t>(timed), kEndOfOrder};
  EXPECT_EQ(ComputeReferenceTime(0, members, 5, 50.0, true, false), 100000) << "the timed result alone";
  // Both reference times go wrong in their own way when divided by a time of 0: 0 / 0 is not a
  // number and 100000 / 0 is infinite.
  for (const TimeValue reference : {0, 100000}) {
    SCOPED_TRACE(reference);
    RankingState().referenceTime = reference;
    RankingState().comparisonValue = 150.0;
    CompetitorAt(untimed).points = 300;
    const std::string rnk = dir_.File("rows.rnk");
    FILE* file = std::fopen(rnk.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    PrintToTextFile([&] { WriteRankingPointRows(0, &file, members, true, false); });
    if (file) std::fclose(file);
    EXPECT_EQ(CompetitorAt(untimed).points, 300.0f);
    std::string rows;
    platform::ReadWholeFile(rnk, &rows);
    EXPECT_EQ(rows.find("Hiihtaja 2"), std::string::npos) << rows;
  }
  std::string row;
  // An ordering comparison with a value that is no number is false, so a plain test for too low
  // would let it through. It has to end in -1 like too few points.
  EXPECT_EQ(FormatRnkRow(untimed, std::nan(""), &row, false), -1);
}

TEST_F(RankingTest, ClassGroupsOfAgeClasses) {
  const int m21 = competition.Class("M21", "", 15.0f, 'V');
  const int myl = competition.Class("MYL", "", 15.0f, 'v');
  const int m16 = competition.Class("M16", "", 15.0f, 'V');
  const int n21 = competition.Class("N21", "", 15.0f, 'V');
  const int m35 = competition.Class("M35", "", 10.0f, 'V');
  const int d21 = competition.Class("D21", "", 15.0f, 'V');
  // Each class gets a runner, so that none is left out of the group just for being empty.
  for (int cls : {m21, myl, m16, n21, m35, d21}) Runner(cls, cls, "1", 1000);
  std::vector<uint8_t> bitmap;
  EXPECT_EQ(BuildClassGroup(m21, &bitmap, false), 2);  // M21 and MYL ("MYL" counts as 21)
  // One bit per class, from the top bit down: class 1 is 0x80 >> 1 = 0x40. MYL was made with 'v'
  // and M21 with 'V', and they still share a group.
  EXPECT_TRUE(bitmap[0] & (0x80 >> myl));
  EXPECT_FALSE(bitmap[0] & (0x80 >> m16));
  EXPECT_EQ(BuildClassGroup(m21, &bitmap, true), 3) << "with N21; never D21, M16 or another distance";
  EXPECT_FALSE(bitmap[0] & (0x80 >> d21));
}

}  // namespace
}  // namespace tikora

#include "disciplines/menu_commands.h"
#include "disciplines/ranking_dialog.h"
#include "services/class_selection.h"
#include "platform/files.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/headless.h"

namespace tikora {
namespace {

TEST_F(RankingTest, TheDialogRanksAGroupIntoTheCompetitionsRowFile) {
  WriteRanking(10);
  testing::ListCompetition::Text(Event().Header().code.data(), 6, "SM25");
  Setting("Ranki", "1", "M21;MYL");
  Setting("Ranki", "Ajat", "2");
  const int m21 = competition.Class("M21", "Miehet", 15.0f, 'V');
  const int myl = competition.Class("MYL", "Yleinen", 15.0f, 'V');
  const int n21 = competition.Class("N21", "Naiset", 10.0f, 'V');
  Runner(m21, 1, "1000", 100000);  // 200 in the file
  Runner(myl, 2, "1010", 110000);  // 199
  Runner(m21, 3, "1020", 120000);  // 198
  Runner(m21, 4, "", 130000);      // no licence
  Runner(n21, 5, "1030", 90000);
  std::string status, raised, reference;
  const std::string rnk = dir_.File("SM25.rnk");
  const std::string printed = PrintToTextFile([&] {
    // The script runs inside the command, once the dialog is open, so it must be registered before
    // the call. The field texts are copied out here because the controls go with the dialog.
    platform::ScriptDialog("RankiDialog", [&](platform::Hwnd d) {
      EXPECT_EQ(platform::IsDlgButtonChecked(d, kClassBoxBase + m21), platform::BST_CHECKED);
      EXPECT_EQ(platform::IsDlgButtonChecked(d, kClassBoxBase + myl), platform::BST_CHECKED);
      EXPECT_EQ(platform::IsDlgButtonChecked(d, kClassBoxBase + n21), platform::BST_UNCHECKED);
      status = platform::GetDlgItemText(d, kRankStatus);
      raised = platform::GetDlgItemText(d, kRankRaisedValue);
      reference = platform::GetDlgItemText(d, kRankReferenceTime);
      platform::ScriptFileDialog(rnk, [](const platform::FileDialogRequest& r) {
        EXPECT_EQ(r.title, "Rankipisteet t\xe4st\xe4 kilpailusta");
      });
      platform::UserClick(platform::GetDlgItem(d, kRankAccept));
      EXPECT_FALSE(platform::IsWindowEnabled(platform::GetDlgItem(d, kClassBoxBase + m21))) << "ranked";
      // Accepting leaves the dialog open, so a cancel is needed to end it.
      platform::UserClick(platform::GetDlgItem(d, platform::IDCANCEL));
    });
    EXPECT_EQ(DisciplinesCommand(0, kCmdOpenRankingDialog, 0, 0), 0);
  });
  // M21 and MYL have four runners together, three of them with a licence found in the file. Their
  // mean, (200 + 199 + 198) / 3, is the 199 in the next field.
  EXPECT_EQ(status, "Urheilijoita 4 kpl, joista alkupisteit\xe4 3:lla.");
  EXPECT_EQ(raised, "199.000");
  EXPECT_EQ(ParseClockText(reference), 105000) << reference << ": the mean of the best two";
  std::string rows;
  platform::ReadWholeFile(rnk, &rows);
  // The winner: 105000 / 100000 x 199 points.
  EXPECT_EQ(rows,
            "r    1000;M21;Hiihtaja 1;Seura;<SM25/208.95>;\n"
            "r    1010;MYL;Hiihtaja 2;Seura;<SM25/189.95>;\n"
            "r    1020;M21;Hiihtaja 3;Seura;<SM25/174.12>;\n");
  // The points of the row are stored on the competitor too. The two rows after the winner's come
  // from 105000 / 110000 x 199 = 189.95 and 105000 / 120000 x 199 = 174.125, written as 174.12.
  EXPECT_FLOAT_EQ(CompetitorAt(0).points, 208.95f);
  EXPECT_NE(printed.find("Ryhm\xe4        4 kappaletta, matka 15.0 km"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("Hiihtaja 4"), std::string::npos) << "without a licence: not printed";
}

// A row file that cannot be made is told: nobody in the group gets points without a word.
TEST_F(RankingTest, ARowFileThatCannotBeMadeIsTold) {
  WriteRanking(10);
  testing::ListCompetition::Text(Event().Header().code.data(), 6, "SM25");
  Setting("Ranki", "1", "M21");
  const int m21 = competition.Class("M21", "Miehet", 15.0f, 'V');
  for (int k = 0; k < 3; ++k) Runner(m21, k + 1, Format("%d", 1000 + 10 * k).c_str(), 100000 + 10000 * k);
  const std::string rnk = dir_.File("no-such-folder/SM25.rnk");
  PrintToTextFile([&] {
    platform::ScriptDialog("RankiDialog", [&](platform::Hwnd d) {
      platform::ScriptFileDialog(rnk);
      platform::ScriptMessageBox("", "Tiedostoa ei voi avata", platform::IDOK);
      platform::UserClick(platform::GetDlgItem(d, kRankAccept));
      platform::UserClick(platform::GetDlgItem(d, platform::IDCANCEL));
    });
    EXPECT_EQ(DisciplinesCommand(0, kCmdOpenRankingDialog, 0, 0), 0);
  });
  // An empty list shows that the scripted dialogs and the error box were really used, and the
  // competitor's points must still be 0.
  EXPECT_TRUE(platform::UnusedScripts().empty());
  ASSERT_FALSE(platform::ShownMessageBoxes().empty());
  EXPECT_NE(platform::ShownMessageBoxes().back().text.find("SM25.rnk"), std::string::npos);
  EXPECT_EQ(CompetitorAt(0).points, 0.0f);
}

TEST_F(RankingTest, TheModeSwitchAndAMissingCompetitionCode) {
  // A code of spaces counts as none: the box comes up and the call ends with -1, so no dialog has
  // to be scripted.
  Event().Header().code.fill(' ');
  platform::ScriptMessageBox("", "Kilpailun tunnus virheellinen", platform::IDOK);
  EXPECT_EQ(OpenRankingDialog(0), -1);
  // The mode picks the settings section, so the toggle shows in the section name; the second call
  // brings the first section back.
  ToggleRankingMode(0);
  EXPECT_STREQ(RankingSection(), "Massaranki");
  ToggleRankingMode(0);
  EXPECT_STREQ(RankingSection(), "Ranki");
}

}  // namespace
}  // namespace tikora

#include "disciplines/mass_ranking.h"

namespace tikora {
namespace {

TEST_F(RankingTest, AMassRaceIsScoredFromTheBaseAndATopShare) {
  testing::ListCompetition::Text(Event().Header().code.data(), 6, "MASS1");
  Setting("Massaranki", "Peruspisteet", "100.000");
  Setting("Massaranki", "Prosenttiraja", "10.0");
  MassRankingState().Reset();
  const int m = competition.Class("M21", "Miehet", 50.0f, 'P');
  const int n = competition.Class("N21", "Naiset", 50.0f, 'P');
  // Men with an even k have a licence, those with an odd k none, and the times rise by 10000 from
  // 1000000. Both women are slower than the first three men, so they add to the size of the group
  // but not to the reference time.
  for (int k = 0; k < 15; ++k) Runner(m, k + 1, k % 2 ? "" : Format("%d", 2000 + k).c_str(), 1000000 + 10000 * k);
  Runner(n, 31, "3001", 1100000);
  Runner(n, 32, "3002", 1200000, kFlagOutOfResults);  // out of the results, yet with a result
  Runner(m, 33, "3003", 0);                            // no result: no row
  RankingState().mode = kMassRanking;
  const std::string rnk = dir_.File("MASS1.rnk");
  std::string taken, reference, raised;
  PrintToTextFile([&] {
    platform::ScriptDialog("MASSARANKI", [&](platform::Hwnd d) {
      // Men and women together: 18 in the group, 10 % of them is one result.
      EXPECT_EQ(platform::GetDlgItemText(d, kMassClassCount), "18");
      // 18 x 10 / 100 = 1.8 is cut to 1, just as 3.6 is cut to 3 below.
      taken = platform::GetDlgItemText(d, kMassTaken);
      platform::UserSetText(platform::GetDlgItem(d, kMassSharePercent), "20");
      platform::UserClick(platform::GetDlgItem(d, kMassRecompute));
      EXPECT_EQ(platform::GetDlgItemText(d, kMassTaken), "3");  // 18 x 20 / 100
      reference = platform::GetDlgItemText(d, kMassReferenceTime);
      platform::UserSetText(platform::GetDlgItem(d, kMassRaisePercent), "10");
      // The raises compound: 100 x 1.1 = 110, then 110 x 1.1 = 121. The winner's points are then
      // 1010000 / 1000000 x 121 = 122.21.
      platform::UserClick(platform::GetDlgItem(d, kMassRaise));
      platform::UserClick(platform::GetDlgItem(d, kMassRaise));
      raised = platform::GetDlgItemText(d, kMassRaisedValue);
      platform::ScriptFileDialog(rnk);
      platform::UserClick(platform::GetDlgItem(d, kMassAccept));
      platform::UserClick(platform::GetDlgItem(d, platform::IDCANCEL));
    });
    EXPECT_EQ(OpenRankingDialog(0), 0);
  });
  EXPECT_EQ(taken, "1");
  EXPECT_EQ(ParseClockText(reference), 1010000) << "the mean of the best three";
  EXPECT_EQ(raised, "121.000") << "twice 10 %";
  std::string rows;
  platform::ReadWholeFile(rnk, &rows);
  ExpectGolden("mass_ranking.golden", rows);
  EXPECT_NE(rows.find("r    2000;M21;Hiihtaja 1;Seura;<MASS1/122.21>;"), std::string::npos) << rows;
  EXPECT_NE(rows.find("r        ;M21;Hiihtaja 2;"), std::string::npos) << "no licence: a blank field";
  EXPECT_NE(rows.find("Hiihtaja 32"), std::string::npos) << "out of the results, yet with a result";
  EXPECT_EQ(rows.find("Hiihtaja 33"), std::string::npos);
}

}  // namespace
}  // namespace tikora
