// The athletes' licence database ("LISENSSI.DAT", sorted by licence number) and the
// club-name file ("SEUNIMET.TXT", sorted by club number): look-ups by number over
// 512-byte blocks, resumable scans by club and by name, the class guess by sex and
// age, and the small field functions of ';'-separated lines that other readers share.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/window/messages.h"

namespace tikora {

inline constexpr int kLicenceBlockSize = 512;
inline constexpr int kLicenceLineMax = 255;  // characters of a line without its end

// One athlete as a search returns it. Texts are Windows-1252 and terminated; the FIS
// code and the tag are blank padded when their column exists, zero bytes otherwise.
struct LicenceRecord {
  uint32_t licence = 0;
  int16_t birthYear = 0;
  int16_t suggestedClass = 0;
  char sex = 0;
  std::array<char, 33> name{};
  std::array<char, 37> club{};
  std::array<char, 7> category{};
  std::array<char, 11> fisCode{};
  std::array<char, 15> tag{};
};

// The open files, shared by every search. A registration dialog holds a session: the
// database stays open across its look-ups and a missing database is told once in it.
struct LicenceDbState {
  std::FILE* db = nullptr;
  long dbBlocks = 0;
  int fisField = -1;  // "Lisenssit" / "FIScode", counted from 1; -1 none
  int tagField = -1;  // "Lisenssit" / "Tagi"
  std::FILE* clubs = nullptr;
  long clubBlocks = 0;
  bool inSession = false;
  bool missingTold = false;
  platform::Hwnd owner = 0;  // owner of the boxes; 0 the main window

  void Reset();
};
LicenceDbState& LicenceDb();

// Paths from "Lisenssit" ("Kilpailijat", "Seurat"), relative to the working folder.
std::string LicenceDbPath();
std::string ClubFilePath();

// 0 found; 2 not in the database; -1 no database, a malformed line or the end of the
// file; -2 the line has fewer than two separators; -3 a block cannot be read.
int FindLicenceRecord(uint32_t licence, LicenceRecord* out);
// Scans from `position` (0: from the start, reopening the file): the position after the
// matching line, -1 at the end, on a short line or without a database, -2 on a line
// without a club field. An empty club text matches every line.
long FindLicenceRecordByClub(std::string_view club, LicenceRecord* out, long position);
// The same by name: a pattern beginning with '*' matches the second word on; without
// `prefix` the name may be at most one character longer than the pattern; the birth
// year must not be later than `latestYear` (2200: any).
long FindLicenceRecordByName(std::string_view pattern, LicenceRecord* out, long position, int latestYear,
                             bool prefix);
// 1 found, the whole club line in `line`; 2 not in the file; -1 malformed line, end of
// file or no club file; -3 a block cannot be read.
int FindClubName(int club, std::string* line);

// Closes the database and forgets the cached column numbers.
void CloseLicenceDb();
// Field n (from 1) of a database line: a quoted field runs to its closing quote.
std::string_view LicenceLineField(std::string_view line, int n, bool* present = nullptr, bool* quoted = nullptr);
// A dialog's stretch of look-ups: a missing database is told once within it.
void BeginLicenceDbSession(platform::Hwnd owner);
void EndLicenceDbSession();

// The season year of today: the year + 1 from "Seuraavakausikk" on, - 1 up to
// "Edellinenkausikk".
int SeasonYear();
// The class that fits the sex and birth year best (two-digit years below 15 are 2000s);
// `defaultClass` when none fits.
int GuessClassBySexAge(char sex, int birthYear, int defaultClass);

// The first line start within the first 256 bytes of the block: with `afterBreak` 0
// the first printable byte, else the first printable byte after a control byte; -1.
int FindNextLineInBlock(const char* block, int size, bool afterBreak);
// The first eight characters as a decimal number (a competitor's licence field).
int32_t ParseLicenceNumber(const char* text);

// Moves each competitor of a chosen class to the class the licence database gives it.
// The number moved.
int ReclassByLicenceDb(platform::Hwnd window);

}  // namespace tikora
