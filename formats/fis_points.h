// FIS race penalty and race points (dialog FISPOINTS): the penalty from the FIS points of
// the best finishers, every finisher's race points from the winner's time, the F-value and
// the penalty, stored on the operator's approval; the values used go to "RACEINFO" of the
// comments file.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/time_value.h"
#include "platform/window/dialog.h"

namespace tikora {

// The candidates of the penalty: of the finishers placed `best` (at most 20) or better,
// the lowest FIS points first; equal points keep the list order. The walk stops once
// `best` finishers are counted. `sum` adds the lowest `average` points above 0.
struct FisPenaltyCandidates {
  std::vector<int> competitors;
  double sum = 0;
};
FisPenaltyCandidates FindFisPenaltyCandidates(std::span<const uint16_t> order, int average, int best, bool skipZero);
// The same into the dialog's list box, a line per candidate; returns the sum.
double ListFisPenaltyCandidates(platform::Hwnd dialog, int listId, std::span<const uint16_t> order, int average,
                                int best, bool skipZero);

// trunc(100 F (T / T0 - 1) + 0.499) / 100, plus the penalty unless left out; single
// precision as the points field keeps it.
float FisRacePoints(TimeValue time, TimeValue winner, double fValue, double penalty, bool withPenalty);

// The comments file of the open competition, empty when it has none.
std::string RaceInfoFile();
// Tells the operator that the race information could not be written to `file` (the
// comments file); the dialog keeps what was typed, to be saved again.
void ReportRaceInfoNotWritten(platform::Hwnd owner, std::string_view file);

const platform::DialogTemplate& FisPointsTemplate();  // FISPOINTS
int ShowFisPoints(platform::Hwnd owner);

// Controls of FISPOINTS that the tests drive.
enum FisPointsIds : int {
  kFisFactor = 1601,
  kFisDistance = 1602,
  kFisSprint = 1603,
  kFisMass = 1604,
  kFisDivisor = 1605,
  kFisMaxPenalty = 1606,
  kFisMinPenalty = 1607,
  kFisBest = 1608,
  kFisAverage = 1609,
  kFisSkipZero = 1610,
  kFisNoPenalty = 1611,
  kFisDefine = 1612,
  kFisCompetitors = 1613,
  kFisNoResult = 1614,
  kFisPenalty = 1615,
  kFisBestTime = 1616,
  kFisCalculate = 1617,
  kFisListPoints = 1618,
  kFisApprove = 1619,
  kFisReject = 1620,
  kFisClose = 1621,
  kFisList = 1622,
  kFisStatus = 1623,
};

}  // namespace tikora
