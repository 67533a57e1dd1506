/*
 * Checks how results become running text for the press: times and points as strings, and class
 * lists in which competitors follow each other on a line until the width is full. The list tests
 * fill the event tables, print into a string through PrintToTextFile, cut that into lines and
 * compare them; the number written comes out of the lambda by reference. One print function takes
 * whole classes, the other a group of clubs. Width, best count and time options are arguments,
 * while further switches come from the settings.
 */
#include "results/press_texts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "results/list_settings.h"
#include "results/placings.h"
#include "results/print_layer.h"
#include "results/tests/list_competition.h"
#include "results/tests/results_fixture.h"

namespace tikora {
namespace {

using testing::kTen;

// A time in full starts with a blank and a difference with a minus. The difference appears only
// with its option set and a reference other than the time itself: 1230 hundredths behind gives
// -0.12,3. Tenths are cut, not rounded, so 3.45 seconds shows as 3,4.
TEST(PressTexts, TimesShowTheirPrecisionAndDifferencesToTheWinner) {
  constexpr TimeValue k25m = 25 * 6000 + 3020;     // 25.30,2
  constexpr TimeValue k1h = 360000 + 2 * 6000 + 345;  // 1.02.03,45
  struct Case {
    bool wholeSeconds;
    TimeValue time, reference;
    int options;
    TimePrecision precision;
    const char* text;
  } cases[] = {
      {false, k25m, 0, 0, kPrecisionTenths, " 25.30,2"},
      {false, k1h, 0, 0, kPrecisionHundredths, " 1.02.03,45"},
      {false, k1h, 0, 0, kPrecisionTenths, " 1.02.03,4"},
      {false, k25m, k25m - 1230, kPressDifference, kPrecisionTenths, "-0.12,3"},
      {false, k25m, k25m, kPressDifference, kPrecisionTenths, " 25.30,2"},  // the winner in full
      {false, k25m, k25m - 1230, 0, kPrecisionTenths, " 25.30,2"},          // no difference option
      {false, k1h, 100, kPressDifference, kPrecisionHundredths, "-1.02.02,45"},
      {true, 25 * 6000 + 3000, 0, 0, kPrecisionSeconds, " 25.30"},
      {true, 360000 + 2 * 6000 + 300, 0, 0, kPrecisionSeconds, " 1.02.03"},
      {true, 25 * 6000 + 3000, 25 * 6000 + 1700, kPressDifference, kPrecisionSeconds, "-0.13"},
      {false, 0, 0, 0, kPrecisionTenths, " 0.00,0"},
  };
  for (const Case& c : cases) {
    ListSettings().wholeSeconds = c.wholeSeconds;
    EXPECT_EQ(FormatPressTime(c.time, c.reference, c.options, c.precision), c.text) << c.text;
  }
  // The settings are shared with the other tests, so wholeSeconds must not stay set.
  ListSettings().Reset();
}

TEST(PressTexts, PointsLoseTheirTrailingZeros) {
  struct Case {
    double points;
    const char* text;
  } cases[] = {{12, "12"}, {12.5, "12.5"}, {12.25, "12.25"}, {0.125, "0.125"}, {0, "0"}, {101.1, "101.1"}};
  for (const Case& c : cases) EXPECT_EQ(FormatPressPoints(c.points), c.text) << c.points;
}

class PressListTest : public testing::ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    LoadListSettings();
    // The event name is the first printed line and Tuloksia the second, so the tests find the
    // first class at index 2.
    testing::ListCompetition::Text(Event().Header().name.data(), Event().Header().name.size(),
                                   "Ounasvaaran hiihdot");
  }

  // The printed lines without the page's blank filling and its end.
  static std::vector<std::string> Lines(const std::string& printed) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < printed.size();) {
      size_t end = printed.find("\r\n", at);
      if (end == std::string::npos) break;
      lines.push_back(printed.substr(at, end - at));
      at = end + 2;
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    // Blank lines are dropped only at the end; those between classes remain, and the club group
    // test expects them.
    return lines;
  }

  testing::ListCompetition competition;
};

TEST_F(PressListTest, TheBestOfEachClassRunTogetherWithRelayCompositions) {
  competition.Build();
  // The class list ends at -1. The 99 lies outside the class table and has to be passed over.
  const int16_t classes[] = {static_cast<int16_t>(competition.h21), static_cast<int16_t>(competition.d21),
                             static_cast<int16_t>(competition.relay), 99, -1};
  int written = 0;
  const std::string printed = PrintToTextFile([&] { written = PrintPressTeamList(classes, 74, 3, 17); });
  ExpectGolden("press_classes.golden", printed);
  EXPECT_NE(printed.find("Korhonen Kalle VuokSkiTeam -1.05,4"), std::string::npos)
      << "behind the winner, not behind the one outside the competition who is listed first";
  EXPECT_EQ(written, 3 + 1 + 2 + 2) << "the best three, one outside the competition, two and two teams";
}

TEST_F(PressListTest, RelayTeamsCarryNameClubAndCompositionWithLegTimes) {
  competition.Build();
  const int16_t classes[] = {static_cast<int16_t>(competition.relay), -1};
  // Width 300 keeps the class on one line. The leg times add up to the team's: 7.30 + 7.40 + 7.25
  // = 22.35.
  const std::vector<std::string> lines = Lines(PrintToTextFile([&] { PrintPressTeamList(classes, 300, 1, 1); }));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2],
            "Viesti 3 x 5 km 15 km V  : 1) Lahden Hiihtoseura 1 Lahden Hiihtoseura  22.35,0(Aho Antti 7.30,0, "
            "Aalto Arto 7.40,0, Anttila Aki 7.25,0), ");

  // Each print looks the switches up afresh, so a change shows in the next call without a reload.
  // They add up through the test, until only placing and time are left.
  Setting("Seurat", "STTULKOPUOLISET", "0");
  const int16_t individual[] = {static_cast<int16_t>(competition.h21), -1};
  EXPECT_EQ(Lines(PrintToTextFile([&] { PrintPressTeamList(individual, 300, 3, 17); })).size(), 3u)
      << "no group of those outside the competition";

  Setting("Seurat", "STTJOUKKUESEURA", "0");
  Setting("Seurat", "STTOSUUSAIKA", "0");
  EXPECT_EQ(Lines(PrintToTextFile([&] { PrintPressTeamList(classes, 300, 1, 1); }))[2],
            "Viesti 3 x 5 km 15 km V  : 1) Lahden Hiihtoseura 1  22.35,0(Aho Antti, Aalto Arto, Anttila Aki), ");
  Setting("Seurat", "STTKOKOONPANO", "0");
  Setting("Seurat", "STTJOUKKUENIMI", "0");
  EXPECT_EQ(Lines(PrintToTextFile([&] { PrintPressTeamList(classes, 300, 2, 1); }))[2],
            "Viesti 3 x 5 km 15 km V  : 1)  22.35,0, 2) -0.25,0, ");
}

// Carl and Dahl tie at 152340, so both are third and both pass a best count of 3: four are
// written, and Ek after them is not. Differences run from the winner: 150570 - 150020 = 550, shown
// as -0.05,5.
TEST_F(PressListTest, SharedPlacesPassTheBestCountAndWholeSecondsRound) {
  const int h = competition.Class("H", "Miehet", 0, ' ');
  const char* names[] = {"Aho Aki", "Berg Bo", "Carl Cai", "Dahl Dan", "Ek Eero"};
  const TimeValue results[] = {150020, 150570, 152340, 152340, 153000};
  for (int k = 0; k < 5; ++k) competition.Add(h, k + 1, names[k], "Seura", kTen, kTen + results[k]);
  const int16_t classes[] = {static_cast<int16_t>(h), -1};
  int written = 0;
  std::vector<std::string> lines = Lines(PrintToTextFile([&] { written = PrintPressTeamList(classes, 300, 3, 1 + 32); }));
  EXPECT_EQ(written, 4);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], "Miehet    : 1) Aho Aki  25.00,2, 2) Berg Bo -0.05,5, 3) Carl Cai -0.23,2, "
                      "3) Dahl Dan -0.23,2, ");

  // Whole seconds round to the nearest: 150570 is 25 minutes 5.70 seconds and becomes 25.06.
  // Options 0 also give the second competitor a full time and spell out the club.
  ListSettings().wholeSeconds = true;
  lines = Lines(PrintToTextFile([&] { PrintPressTeamList(classes, 300, 2, 0); }));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], "Miehet    : 1) Aho Aki Seura  25.00, 2) Berg Bo Seura  25.06, ");
}

TEST_F(PressListTest, TiesThatFillTheBestCountStillWriteOneOutside) {
  const int h = competition.Class("H", "Miehet", 0, ' ');
  const char* names[] = {"Aho Aki", "Berg Bo", "Carl Cai", "Dahl Dan"};
  const TimeValue results[] = {150020, 150570, 152340, 152340};
  for (int k = 0; k < 4; ++k) competition.Add(h, k + 1, names[k], "Seura", kTen, kTen + results[k]);
  // His 151000 would beat the tied pair, but outside the competition he goes into a group of his
  // own and uses up none of the best count: 4 + 1 = 5 written.
  competition.Add(h, 9, "Ulko Uuno", "Seura", kTen, kTen + 151000, kFlagOutsideCompetition);
  const int16_t classes[] = {static_cast<int16_t>(h), -1};
  struct Case {
    int best;
    bool outsideShown;
    int written;
  } cases[] = {{3, true, 5}, {4, true, 5}};  // past the best count by the tie at 3: one outside still
  for (const Case& k : cases) {
    SCOPED_TRACE(k.best);
    int written = 0;
    const std::string printed = PrintToTextFile([&] { written = PrintPressTeamList(classes, 300, k.best, 1); });
    EXPECT_EQ(printed.find("ulkopuolella") != std::string::npos, k.outsideShown) << printed;
    EXPECT_EQ(printed.find("Ulko Uuno") != std::string::npos, k.outsideShown) << printed;
    EXPECT_EQ(written, k.written);
  }
}

// The width is 24. The heading and "Virtanen-" take 19 characters and "Lahtinen" would make it 27,
// so the name breaks after its hyphen. A time keeps its leading blank even when it starts a line.
TEST_F(PressListTest, WordsThatDoNotFitMoveToTheNextLineAndHyphensMayBreak) {
  const int h = competition.Class("H", "H", 0, ' ');
  competition.Add(h, 1, "Virtanen-Lahtinen Ville", "Lahden Hiihtoseura", kTen, kTen + 100000);
  competition.Add(h, 2, "Aho Antti", "Kalevan Kisa", kTen, kTen + 110000);
  const int16_t classes[] = {static_cast<int16_t>(h), -1};
  const std::vector<std::string> lines = Lines(PrintToTextFile([&] { PrintPressTeamList(classes, 24, 2, 17); }));
  EXPECT_EQ(lines, (std::vector<std::string>{"Ounasvaaran hiihdot", "Tuloksia", "H    : 1) Virtanen-",
                                             "Lahtinen Ville LahdHS ", " 16.40,0, 2) Aho Antti ",
                                             "KalevKisa -1.40,0, "}));
}

// Class H has nobody with a result and 50 is no class, so neither leaves even a heading behind.
TEST_F(PressListTest, ClassesWithoutResultsAndOutsideTheTableArePassedOver) {
  const int h = competition.Class("H", "H", 0, ' ');
  const int d = competition.Class("D", "D", 0, ' ');
  competition.Add(h, 1, "Aho Antti", "Kalevan Kisa", kTen, 0, kFlagOutOfResults | kFlagDidNotStart);
  competition.Add(d, 2, "Berg Bea", "Kalevan Kisa", kTen, kTen + 100000);
  competition.Add(d, 3, "Carl Cia", "Kalevan Kisa", kTen, 0, kFlagOutOfResults | kFlagDidNotFinish);
  // Both unplaced, so listed before the winner: the one outside the competition is the
  // first with a result, the disqualified one after it has none.
  competition.Add(d, 4, "Dahl Dia", "Kalevan Kisa", kTen, kTen + 90000, kFlagDisqualified);
  competition.Add(d, 5, "Ek Eva", "Kalevan Kisa", kTen, kTen + 80000, kFlagOutsideCompetition);
  const int16_t classes[] = {static_cast<int16_t>(h), 50, static_cast<int16_t>(d), -1};
  int written = 0;
  const std::vector<std::string> lines = Lines(PrintToTextFile([&] { written = PrintPressTeamList(classes, 80, 5, 17); }));
  EXPECT_EQ(written, 2) << "nobody without a result is written";
  EXPECT_EQ(lines, (std::vector<std::string>{"Ounasvaaran hiihdot", "Tuloksia", "D    : 1) Berg Bea KalevKisa  16.40,0, ",
                                             "Kilpailun ulkopuolella 1 kpl:  Ek Eva KalevKisa  13.20,0, "}));
}

TEST_F(PressListTest, AClubGroupsTextHasTheFirstOfEachClassThenOnlyTheGroupsOwn) {
  competition.Build();
  const int16_t clubs[] = {2};  // Korhonen Kalle stands for Vuokatti Ski Team
  // Index 2 stands for this club only as long as the builder keeps its order, so that is checked
  // before any text is compared.
  ASSERT_EQ(std::string(CompetitorAt(clubs[0]).club.data(), 17), "Vuokatti Ski Team");
  const uint16_t classes[] = {static_cast<uint16_t>(competition.h21), static_cast<uint16_t>(competition.team),
                              static_cast<uint16_t>(competition.d21), static_cast<uint16_t>(competition.relay),
                              kEndOfOrder};
  int written = 0;
  std::vector<std::string> lines = Lines(PrintToTextFile([&] { written = WritePressTeamList(clubs, 1, classes, 300, 1, 17); }));
  // Kaisa is the winner of D21 and also one of the group's own, yet is written once: 2 in H21, 1
  // in D21 and 2 relay teams make 5.
  EXPECT_EQ(written, 5);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Ounasvaaran hiihdot", "Tuloksia",
                       "Miehet 21 10 km V  : 1) Virtanen Ville LahdHS  30.00,0, 3) Korhonen Kalle VuokSkiTeam -1.05,4, ",
                       "", "Naiset 21 5 km P  : 1) Korhonen Kaisa VuokSkiTeam  16.20,0, ", "",
                       "Viesti 3 x 5 km 15 km V  : 1) Lahden Hiihtoseura 1 Lahden Hiihtoseura  22.35,0(Aho Antti 7.30,0, "
                       "Aalto Arto 7.40,0, Anttila Aki 7.25,0), 2) Vuokatti Ski Team Vuokatti Ski Team -0.25,0(Carlsson "
                       "Cai 7.45,0, Castren Carl 7.35,0, Collan Claes 7.40,0), "}));

  // A best count of 0 leaves only the group's own competitors in the text.
  const uint16_t individual[] = {static_cast<uint16_t>(competition.h21), kEndOfOrder};
  lines = Lines(PrintToTextFile([&] { WritePressTeamList(clubs, 1, individual, 300, 0, 17); }));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], "Miehet 21 10 km V  : 3) Korhonen Kalle VuokSkiTeam -1.05,4, ")
      << "behind the class's winner, who is not written";
  // The difference is now taken from the group's first, so Kalle gets the full time: 30.00,0 +
  // 1.05,4 = 31.05,4.
  ListSettings().listOptions |= 0x01;  // "Sijoitus uusiksi valinnassa"
  lines = Lines(PrintToTextFile([&] { WritePressTeamList(clubs, 1, individual, 300, 0, 17); }));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], "Miehet 21 10 km V  : 3) Korhonen Kalle VuokSkiTeam  31.05,4, ")
      << "the group's first is the reference; the placing stays its own";

  const int16_t elsewhere[] = {0};
  // Blanks cover the whole fixed-width field first, or the tail of the old club name would remain
  // after the nine characters copied in.
  CompetitorAt(0).club.fill(' ');
  std::memcpy(CompetitorAt(0).club.data(), "Ei ketaan", 9);
  const uint16_t women[] = {static_cast<uint16_t>(competition.d21), kEndOfOrder};
  EXPECT_EQ(Lines(PrintToTextFile([&] { WritePressTeamList(elsewhere, 1, women, 300, 3, 17); })).size(), 2u)
      << "a class without the group's competitors is left out";
}

// The time options combine two settings: Erotus adds 1 for differences, and Seuranimi counts in
// sixteens, where an individual's club is spelled out at 0, shortened at 16 and left out at 32.
// The defaults give 1 + 16 = 17; Erotus=0 with Seuranimi=2 gives 32.
TEST_F(PressListTest, TheCallersSettingsComeFromTheClubSection) {
  struct Case {
    const char* ini;
    PressListSettings expected;
  } cases[] = {
      {"", {74, 3, 17}},
      {"[Seurat]\r\nLeveys=60\r\nParhaat=6\r\nErotus=0\r\nSeuranimi=2\r\n", {60, 6, 32}},
      {"[Seurat]\r\nErotus=1\r\nSeuranimi=0\r\n", {74, 3, 1}},
  };
  for (const Case& c : cases) {
    // The file is replaced as a whole, so a key missing from a case falls back to its default and
    // not to the value of the case before.
    ASSERT_TRUE(platform::WriteFileAtomic(Ini(), c.ini));
    const PressListSettings s = LoadPressListSettings();
    EXPECT_EQ(s.width, c.expected.width) << c.ini;
    EXPECT_EQ(s.bestCount, c.expected.bestCount) << c.ini;
    EXPECT_EQ(s.timeOptions, c.expected.timeOptions) << c.ini;
  }
}

}  // namespace
}  // namespace tikora
