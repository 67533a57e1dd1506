/*
 * Checks how club names are shortened and how clubs and their competitors are listed. The
 * shortening cases run on plain text, first on single words and then on whole names. The list
 * cases read the global event, which the fixture resets and fills with two classes and six
 * competitors before each test. The list functions write competitor table indexes into the
 * caller's buffer, end them with kEndOfOrder and return their count, so the order in which the
 * fixture adds competitors decides the expected lists.
 */
#include "results/club_names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/event_data.h"
#include "services/bit_sets.h"
#include "results/placings.h"
#include "results/tests/list_competition.h"

namespace tikora {
namespace {

using testing::kTen;

// In "Hiihto" the walk passes H, i, i, h and t, then stops at o, a vowel after a consonant, so
// five letters stay. "Hiihtoseura" and "Urheilijat" have short forms of their own, found in either
// case and with an ending behind them; the plain rule would give "Hiiht" and "Urheil".
TEST(ClubNames, WordsAreCutBeforeTheFirstVowelAfterAConsonantPastTheFourthLetter) {
  struct Case {
    const char* word;
    const char* expected;
  } cases[] = {
      {"Hiihtoseura", "HS"},
      {"HIIHTOSEURAN", "HS"},
      {"hiihtoseura", "HS"},
      {"Urheilijat", "Urh"},
      {"URHEILIJAT-88", "Urh"},
      {"Koskelan", "Kosk"},
      {"Hiihto", "Hiiht"},
      {"Oulun", "Oulun"},           // the vowels of the first four letters never cut
      {"Etel\xe4", "Etel"},         // lower-case ä is a vowel
      {"-Pohjanmaan", "-Pohj"},     // the '-' counts as a consonant
      {"V\xe4\xe4ksyn", "V\xe4\xe4ks"},
      {"Str\xf6msund", "Str\xf6ms"},
      {"Team", "Team"},             // four letters stay
      {"IK", "IK"},
      {"Skiing Team", "Skiing"},    // a blank ends the walk
  };
  for (const Case& c : cases) {
    std::string word = c.word;
    const int kept = AbbreviateClubWord(word.data(), static_cast<int>(word.size()));
    EXPECT_EQ(word.substr(0, static_cast<size_t>(kept)), c.expected) << c.word;
    // Everything behind the kept letters becomes blanks, even a second word: "Skiing Team" loses
    // "Team". A caller must therefore pass one word at a time.
    EXPECT_EQ(word.find_first_not_of(' ', static_cast<size_t>(kept)), std::string::npos)
        << c.word << ": the rest is blanked";
    EXPECT_EQ(word.size(), std::string(c.word).size());
  }
}

// A hyphen starts a new word and stays with it: "Ski-Team" is handled as "Ski" and "-Team", both
// kept whole, while as one word it would be cut to "Ski-T".
TEST(ClubNames, NamesAreAbbreviatedWordByWordWithoutSeparators) {
  struct Case {
    const char* club;
    const char* expected;
  } cases[] = {
      {"Hiihtoseura Koskelan", "HSKosk"},
      {"Etel\xe4-Pohjanmaan", "Etel-Pohj"},
      {"Ounasvaaran Hiihtoseura ry", "OunasvHSry"},
      {"   Vuokatti   Ski Team", "VuokSkiTeam"},
      {"Kalevan\tRasti", "KalevRast"},  // a control character separates words
      {"Ski-Team", "Ski-Team"},
      {"", ""},
      {"      ", ""},
  };
  for (const Case& c : cases) {
    char field[kClubWidth];
    testing::ListCompetition::Text(field, sizeof field, c.club);
    char out[kClubWidth + 1];
    // With the buffer full of 'x', the text compares equal only if the call itself writes the
    // terminator.
    std::memset(out, 'x', sizeof out);
    const int length = AbbreviateClubName(field, kClubWidth, out);
    EXPECT_EQ(std::string(out), c.expected) << c.club;
    EXPECT_EQ(length, static_cast<int>(std::strlen(c.expected))) << c.club;
    EXPECT_EQ(AbbreviateClubName(std::string_view(field, sizeof field)), c.expected) << c.club;
  }
}

class ClubListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Event().Reset(40, 6);
    h21 = competition.Class("H21", "Miehet", 10, 'V');
    d21 = competition.Class("D21", "Naiset", 5, 'V');
    // Table order: the classless one first, a club in two spellings, leading blanks.
    none = competition.Add(0, 0, "Vailla Sarjaa", "Kalevan Kisa", 0, 0);
    --Event().Header().athletes;  // the fixture counts class 0, the header, as a class too
    // The leading blanks do not make another club: this competitor and d count as one below.
    a = competition.Add(h21, 3, "Virtanen Ville", "  Lahden Hiihtoseura", kTen + 2000, kTen + 150000);
    b = competition.Add(h21, 1, "Aalto Arto", "Kalevan Kisa", kTen + 1000, kTen + 181000);
    c = competition.Add(d21, 7, "M\xe4ki Maija", "KALEVAN KISA", kTen, 0);
    d = competition.Add(d21, 2, "Berg Bea", "Lahden Hiihtoseura", kTen + 500, kTen + 160000);
    e = competition.Add(d21, 4, "Kyl\xe4 Kaisa", "Kalevan Kisa", kTen + 100, kTen + 170000);
  }

  // The filler makes sure that an end mark seen in the list was written by the call under test.
  std::vector<uint16_t> List(size_t capacity = 41) { return std::vector<uint16_t>(capacity, 0x1234); }

  testing::ListCompetition competition;
  int h21 = 0, d21 = 0, none = 0, a = 0, b = 0, c = 0, d = 0, e = 0;
};

TEST_F(ClubListsTest, DistinctClubsTakeTheFirstCompetitorOfEachSpellingInTableOrder) {
  std::vector<uint16_t> list = List();
  EXPECT_EQ(ListDistinctClubs(list), 3);
  EXPECT_EQ(std::vector<uint16_t>(list.begin(), list.begin() + 4),
            (std::vector<uint16_t>{uint16_t(none), uint16_t(a), uint16_t(c), kEndOfOrder}))
      << "the classless competitor opens its club; case makes another club";

  // A short list stops at its capacity and is still ended.
  std::vector<uint16_t> shortList = List(3);
  EXPECT_EQ(ListDistinctClubs(shortList), 2);
  EXPECT_EQ(shortList[2], kEndOfOrder);

  std::vector<uint8_t> bitmap(2, 0);
  SetBit(bitmap.data(), d21);
  // The class filter works before the search for first competitors. With D21 alone, e opens
  // "Kalevan Kisa", because the classless one and b are outside, and d opens "Lahden Hiihtoseura"
  // instead of a.
  EXPECT_EQ(ListDistinctClubsInClasses(list, bitmap.data(), false, false), 3);
  EXPECT_EQ(std::vector<uint16_t>(list.begin(), list.begin() + 3),
            (std::vector<uint16_t>{uint16_t(c), uint16_t(d), uint16_t(e)}));
  EXPECT_EQ(ListDistinctClubsInClasses(list, bitmap.data(), true, false), 2) << "c has no result";
  EXPECT_EQ(list[0], d);
  // The field has a fixed width, so it is blanked first; copying "Lahti" over the old name would
  // leave "Lahtin Hiihtoseura", still two words.
  CompetitorAt(d).club.fill(' ');
  std::memcpy(CompetitorAt(d).club.data(), "Lahti", 5);
  EXPECT_EQ(ListDistinctClubsInClasses(list, bitmap.data(), false, true), 2) << "one-word clubs left out";
  EXPECT_EQ(list[0], c);
  EXPECT_EQ(list[1], e);

  Event().Reset(40, 6);
  EXPECT_EQ(ListDistinctClubs(list), 0);
  EXPECT_EQ(list[0], kEndOfOrder);
}

// Unlike the list of distinct clubs, this one leaves out competitors without a class.
// kClubSortNone keeps the table order.
TEST_F(ClubListsTest, ClubCompetitorsHaveAClassAndAreSortedByTheMode) {
  std::vector<uint16_t> list = List();
  struct Case {
    const char* club;
    int mode;
    std::vector<int> expected;
  } cases[] = {
      {"Kalevan Kisa", kClubSortNone, {b, e}},       // the classless one is left out
      {"  Kalevan Kisa  ", kClubSortNone, {b, e}},   // blanks at the ends do not count
      {"KALEVAN KISA", kClubSortNone, {c}},
      {"Kalevan", kClubSortNone, {}},
      {"Lahden Hiihtoseura", kClubSortNone, {a, d}},
      {"Lahden Hiihtoseura", 11, {d, a}},             // start order
      {"Kalevan Kisa", 16, {e, b}},
      {"Kalevan Kisa", kClubSortNameParts, {b, e}},  // Aalto before Kylä
  };
  for (const Case& t : cases) {
    const int count = ListClubCompetitors(list, t.club, t.mode);
    std::vector<int> got(list.begin(), list.begin() + count);
    EXPECT_EQ(got, t.expected) << t.club << " mode " << t.mode;
    EXPECT_EQ(list[static_cast<size_t>(count)], kEndOfOrder);
  }

  EXPECT_EQ(ListClubCompetitors(list, "Lahden Hiihtoseura", kClubSortResult), 2);
  EXPECT_EQ(list[0], a) << "the better result first although it started later";
  // A total time of 0 means no result, so the sort has to place it last and not treat it as the
  // shortest time.
  CompetitorAt(a).totalTime = 0;
  EXPECT_EQ(ListClubCompetitors(list, "Lahden Hiihtoseura", kClubSortResult), 2);
  EXPECT_EQ(list[0], d) << "without a result last";
  std::vector<uint8_t> bitmap(2, 0);
  SetBit(bitmap.data(), d21);
  EXPECT_EQ(ListClubCompetitorsInClasses(list, "Lahden Hiihtoseura", bitmap.data(), kClubSortNone, false), 1);
  EXPECT_EQ(list[0], d);
  // The last argument keeps only competitors with a result; c is the only one with this spelling
  // and has none.
  EXPECT_EQ(ListClubCompetitorsInClasses(list, "KALEVAN KISA", bitmap.data(), kClubSortNone, true), 0);
}

}  // namespace
}  // namespace tikora
