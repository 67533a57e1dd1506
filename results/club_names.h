// Clubs are not records of their own but the 36-character club text of the competitors:
// club names shortened for narrow columns, and clubs taken as sets of competitors.
// Two clubs are the same when their texts without blanks at either end are equal byte
// for byte (case matters).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tikora {

inline constexpr int kClubWidth = 36;

// Shortens one word in place: "Hiihtoseura..." to "HS", "Urheilijat..." to "Urh", any
// other word of 5 characters or more before the first vowel that follows a consonant
// after its fourth character. The characters after the new length become blanks.
// Returns the new length.
int AbbreviateClubWord(char* word, int length);

// Abbreviates the club name word by word (words end at blanks and control characters;
// a '-' starts a new word and stays at its head) and writes the words one after another
// into `out`, which takes `length` + 1 characters. Returns the output's length.
int AbbreviateClubName(const char* club, int length, char* out);
std::string AbbreviateClubName(std::string_view club);

// The club text as clubs are compared: without blanks and control characters at its ends.
std::string_view ClubKey(const char* club, int length = kClubWidth);

// Club-type abbreviations inside a club name upper-cased ("Ik " to "IK ").
void FixClubAbbreviations(char* club, int length);

// Every competitor with a class whose club begins with `oldClub` (without regard to
// case) gets `newClub` and its changed mark. Returns the number changed; an empty old
// text changes nothing.
int RenameClub(std::string_view oldClub, std::string_view newClub);

// Index lists are ended by 0xFFFF (kEndOfOrder); a span of n entries holds at most
// n - 1 competitors.

// The first competitor of each distinct club, in table order; competitors without a
// class open a club too. Returns the number of clubs.
int ListDistinctClubs(std::span<uint16_t> list);
// The same over the competitors of the classes set in the MSB-first bitmap; with
// `withResultOnly` only competitors with a valid result, with `severalWordsOnly` only
// clubs whose name holds a blank.
int ListDistinctClubsInClasses(std::span<uint16_t> list, const uint8_t* classBitmap, bool withResultOnly,
                               bool severalWordsOnly);

// Sort modes of the club member lists.
enum : int { kClubSortNone = 0, kClubSortResult = 7, kClubSortStart = 11, kClubSortNameParts = 13 };  // others: start order too

// Every competitor with a class whose club is `club`, sorted by the mode. Returns the count.
int ListClubCompetitors(std::span<uint16_t> list, std::string_view club, int sortMode);
int ListClubCompetitorsInClasses(std::span<uint16_t> list, std::string_view club, const uint8_t* classBitmap,
                                 int sortMode, bool withResultOnly);

}  // namespace tikora
