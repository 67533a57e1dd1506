// Taking records out of another competition file without opening it: merging its
// classes and competitors into the open competition, and the lookups both merging and
// the series read use to match people and classes across files.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/operator_message.h"

namespace tikora {

// What a merge did with the other file's competitors.
struct MergeStatistics {
  int read = 0;
  int added = 0;
  int duplicates = 0;   // the name matched several competitors here
  int otherClass = 0;   // the name is here in another class, or the class is missing
  int renumbered = 0;   // added under another bib (or none): its own was worn here
};

// A line for the list box of the dialog that runs the read (UTF-8).
using NoteLine = std::function<void(const std::string&)>;

// Merges the file into the open competition: classes missing here are created with
// all settings of the other file's class; competitors whose names are new here are
// appended (relay teams under new team numbers), known names are counted, never moved.
// A new name whose class, bib and leg someone here wears gets a bib free in its class
// (0 when none is left), and the box tells which. The ".VAJ" companion is merged too
// and the counts are told ("Tilastot").
// 0, or -1 (not opened, or an older version: told to `note`), -2 too many classes,
// -3 no classes, -4 too many competitors or a bad class record ("Väärä muoto"),
// -6 a class could not be created. What was merged before a failure stays.
int MergeCompetitionFile(std::string_view path, const OperatorNotice& notice, const NoteLine& note = {},
                         MergeStatistics* statistics = nullptr);

// The first competitor from `start` (in a class) with this name, compared without
// regard to case and trailing blanks over at most 31 characters; -1 when none.
// `count` gets the number of matches; with `firstOnly` the search stops at the first.
int FindCompetitorByName(std::string_view name, int* count, int start, bool firstOnly);

// The FIS F-value of a class: 800 unknown class, 1400 mass start, 800 no sprint phase,
// else 1200.
int GetFisFValue(std::string_view classCode);

inline constexpr const char* kOlderVersionNote =
    "Vanhaa muotoa, avaa kisa ensin tavallisesti ja talleta tällä versiolla";
inline constexpr const char* kMergeStatisticsCaption = "Tilastot";

}  // namespace tikora
