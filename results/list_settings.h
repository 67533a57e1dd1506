// The option words and settings that the list printers share: the list and HTML options
// set by the row layouts and the list dialogs, the result columns, the row models, and
// what the class being printed leaves for its rows.
#pragma once

#include <array>
#include <cstdint>

#include "core/time_value.h"

namespace tikora {

// ListOptions bits.
enum : uint16_t {
  kListOnlyResults = 0x08,      // "Vaintulos": no DNF, DSQ and DNS groups
  kListRelayTeamLine = 0x10,    // "SPVIESTIJOUKKUE"
  kListRelayMemberLines = 0x20, // "SPVIESTIVIEJÄ"
  kListTabbedFreeRow = 0x40,    // "TABIT"
  kListNoStartListDate = 0x80,
};
// PrintOptions bits of the start lists (beside the print layer's bit 0).
enum : uint32_t {
  kPrintPageChangeBetweenClasses = 0x2,  // "Sivunvaihto"
  kPrintLeaveOutNonStarters = 0x4,       // "Poisjääneet"
  kPrintDrawGroupGaps = 0x8,             // "Arvontaryhmät"
};
// Output option word.
inline constexpr uint16_t kOutputNoCaptionGap = 0x10;

// The row layout section of the moose-skiing template HTML page ("OmaHTML" for any class).
inline constexpr const char* kMooseHtmlSection = "Hirvenhiihto";

// Kinds of detail rows under a result row (ResultDetailKind).
enum : uint8_t {
  kDetailSplitIntervals = 3,
  kDetailLaps = 4,
  kDetailControls = 5,
  kDetailCompactSplits = 6,
  kDetailPreviousRace = 7,
  kDetailTeamMembers = 8,
  kDetailRelay = 9,
  kDetailSubCompetitions = 10,
  kDetailNone = 60,
};

struct ListSettingsData {
  uint16_t listOptions = kListRelayTeamLine | kListRelayMemberLines;
  uint16_t htmlOptions = 0;
  uint16_t outputOptions = 0;
  std::array<uint8_t, 6> resultColumns{60, 49, 51, 60, 60, 60};
  uint8_t resultRowModel = 21;     // "Rivimalli"
  uint8_t mooseRowModel = 29;      // "Hirvimalli"
  uint8_t rowKind = 21;            // the list dialog's row kind
  uint8_t resultDetailKind = kDetailNone;  // "HISTORIA"
  bool wholeSeconds = false;       // [Maali] "SMtulostus"
  bool pointsDecimals = true;      // [Oletus] "Desimaalit"
  bool ownClubRows = false;        // member rows with their own club
  int startLanes = 5;              // [Lähtö] "Karsinat"
  int rowLength = 80;              // [Oletus] "Rivipituus"

  // Left by the printer of the class being listed for its rows.
  std::array<float, 64> splitDistances{};
  int16_t splitCount = 0;
  TimeValue referenceTime = 0;     // split list: the time the differences are from
  float splitDistance = 0;         // split list: the split's km
  double rankingRatio = 0;

  void Reset() { *this = ListSettingsData{}; }
};
ListSettingsData& ListSettings();

// The list settings of [Tulostus], [Maali], [Oletus] and [Lähtö].
void LoadListSettings();
// The result-column code of a column name (60 "Tyhjä" for an unknown name) and the row
// model of a "Rivimalli" name.
int ResultColumnCode(const char* name);
int RowModelCode(const char* name);

// The class's own precision, else the default.
TimePrecision ListPrecision(int cls);

// The detail rows under each result row while one list or page is written.
class ResultDetailScope {
 public:
  explicit ResultDetailScope(int detail) : saved_(ListSettings().resultDetailKind) {
    ListSettings().resultDetailKind = static_cast<uint8_t>(detail);
  }
  ~ResultDetailScope() { ListSettings().resultDetailKind = saved_; }
  ResultDetailScope(const ResultDetailScope&) = delete;
  ResultDetailScope& operator=(const ResultDetailScope&) = delete;

 private:
  uint8_t saved_;
};

}  // namespace tikora
