// MASSARANKI: ranking points of a mass race from fixed base points, the reference time
// being the mean of a top share of the finishers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

#include "core/time_value.h"
#include "platform/window/dialog.h"

namespace tikora {

enum : int {
  kMassClassCount = 1801,
  kMassRaisePercent = 1802,
  kMassSharePercent = 1803,
  kMassTogether = 1804,    // "Miehet ja naiset yhteen"
  kMassList = 1805,
  kMassTaken = 1806,       // how many results form the reference
  kMassReferenceTime = 1807,
  kMassBaseValue = 1808,
  kMassRaisedValue = 1809,
  kMassWinnerPoints = 1810,
  kMassNext = 1811,        // "Seuraavat"
  kMassRecompute = 1812,   // "Laske uudelleen"
  kMassRaise = 1813,       // "Korota"
  kMassAccept = 1814,      // "Hyväksy"
};

struct MassRankingStateData {
  double base = 0;          // MassBase
  double raisePercent = 0;  // MassRaisePercent, kept while the program runs
  void Reset() { *this = MassRankingStateData{}; }
};
MassRankingStateData& MassRankingState();

TimeValue ComputeMassReferenceTime(platform::Hwnd list, std::span<const uint16_t> members, int n);
int WriteMassRankingRows(platform::Hwnd dialog, FILE** file, std::span<const uint16_t> members);

const platform::DialogTemplate& MassRankingTemplate();
platform::LResult MassRankingDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                     platform::LParam lParam);

}  // namespace tikora
