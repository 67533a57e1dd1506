// SARJAKILPAILUT: a series (cup) over several sub-competition files. The open
// competition is the base; each file's results go into its competitors' series
// entries and a total is computed by time sum, points by placing or cup points.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window/dialog.h"

namespace tikora {

enum : int {
  kSeriesIdentifier = 1197,
  kSeriesFiles = 1436,
  kSeriesNotes = 1437,
  kSeriesPoints = 1550,
  kSeriesBestOnly = 1544,   // "Vain paras tulos huomioidaan"
  kSeriesBestN = 1545,      // "Tuloksiin otetaan "
  kSeriesAll = 1546,        // "Kaikki mukaan"
  kSeriesTimeSum = 1547,    // "Aikojen summa"
  kSeriesPlacePoints = 1548,  // "Sijapisteet"
  kSeriesCupPoints = 1549,  // "MC-pisteet"
  kSeriesBestCount = 1373,
  kSeriesMinimum = 1374,
  kSeriesNewIdentifier = 1459,
  kSeriesHtml = 1460,
  kSeriesWebLayout = 1461,
  kSeriesChooseOrdered = 1463,
  kSeriesAddFile = 1551,
  kSeriesAddCurrent = 1552,
  kSeriesRemoveFile = 1553,
  kSeriesRemoveIdentifier = 1554,
  kSeriesOpenFile = 1555,
  kSeriesCompute = 1556,
  kSeriesPrint = 1557,
  kSeriesChooseBoxes = 1558,
  kSeriesEditPoints = 1559,
};

// Scoring types as [Sarjakisa] "Tyyppi" keeps them.
enum SeriesType : int { kSeriesTypeTimeSum = 0, kSeriesTypePlacePoints = 1, kSeriesTypeCupPoints = 2 };

// The entries of the competitor ordered and the best `best` (0 all) counted into its
// total; out of the results when it falls short (see the rules in the .cpp). Returns
// the entries counted.
int ComputeSeriesTotal(int competitor, int best, int minimum, int type, bool allRequired);
// What follows from the totals (results, moose points, placings) for every competitor:
// what RecomputeCompetitor for each in table order leaves, as every workstation sent the
// totals works it out, with a class placed once or twice rather than after each record.
void WorkOutFromTotals();

const platform::DialogTemplate& SeriesCompetitionsTemplate();
platform::LResult SeriesCompetitionsProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                         platform::LParam lParam);
// Menu command 40272.
platform::LResult ShowSeriesCompetitions(platform::Hwnd window);

}  // namespace tikora
