// The FIS results XML of a cross-country race: one document for a race (the chosen
// classes with the race information), or one per sprint qualification class in which each
// competitor carries the furthest heat level reached. The race header and information come
// from the "RACEINFO" section of the competition's comments file.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/time_value.h"
#include "platform/window/messages.h"

namespace tikora {

// The FIS gender of a letter: 'H' and 'M' give 'M'; 'D', 'N', 'L' and 'W' give 'L';
// 0 for any other.
char FisGender(char letter);
// The race gender the competitor elements are checked against, by the first letter of
// the class code; 0 when the code says neither, and the document writers then ask the
// operator once.
char RaceGenderOf(int cls);

// Sector and gender, then the "RACEINFO" values of `infoFile`. A missing place is told
// ("Place must be, now missing") over `owner`.
void WriteFisRaceHeader(std::string* out, std::string_view infoFile, const char* sector, char gender,
                        platform::Hwnd owner);
void WriteFisRaceInfo(std::string* out, std::string_view infoFile);

// One competitor element (in the Western code page). `status` is a StatusCodeText text;
// the sprint mode writes the heat level in place of time and points. The gender, country
// and year of birth are checked (the gender against `raceGender`) with a box over
// `owner` each; the gender only when `checkGender`.
int WriteFisCompetitor(int competitor, std::string* out, const char* status, bool sprintMode, int rank, int level,
                       char raceGender, platform::Hwnd owner, bool checkGender = true);

struct FisXmlOptions {
  bool fisCodedOnly = true;       // competitors without a FIS code above 0 are left out
  bool dropNotClassified = false; // no CSP, DSQ, DNF or DNS groups
};

// The race document of the competitors of `order` (result order). Returns the competitor
// elements written; -1 when the file cannot be made ("Tiedostoa ei ole").
int WriteFisRaceResultsXml(platform::Hwnd owner, std::span<const uint16_t> order, std::string_view path,
                           std::string_view infoFile, const FisXmlOptions& options);

// One row of the overall sprint ranking: the competitor in the qualification class and,
// per stage (quarter-final, semi-final, B final, A final), its record in that stage's
// class or -1.
struct FisSprintRow {
  int qualifier = -1;
  std::array<int, 4> stage{-1, -1, -1, -1};
};
// The level of the furthest stage a row reached: A final 4, B final 3, semi-final 2,
// quarter-final 1, none 0.
int SprintLevel(const FisSprintRow& row);
const char* SprintLevelText(int level);

// The overall sprint ranking of the qualification class `cls` over the stage classes of
// `letters`, at most `advancing` rows. Without a final run, nobody's level is a final.
std::vector<FisSprintRow> FisSprintRows(int cls, std::string_view letters, int advancing);

// The sprint document of the qualification class `cls`, ranked over its stage classes.
// -1 without a ranking (no file) or when the file cannot be made.
int WriteFisSprintResultsXml(platform::Hwnd owner, int cls, std::string_view letters, std::string_view path,
                             int advancing, std::string_view infoFile, const FisXmlOptions& options);
// The same from ranking rows given.
int WriteFisSprintRowsXml(platform::Hwnd owner, int cls, std::span<const FisSprintRow> rows,
                          std::string_view path, std::string_view infoFile, const FisXmlOptions& options);

// The FIS code read as a signed decimal number (leading blanks, a sign, digits).
long FisCodeValue(int competitor);

}  // namespace tikora
