// The templates of the situation windows: SARJATILANNE (the class and the split-time
// situation share it), VALIAIKATULOSTEET, OSUUDET, and the context menu KilpaMuutokset.
#pragma once

#include <vector>

#include "platform/window/dialog.h"
#include "platform/window/menu.h"

namespace tikora {

// SARJATILANNE.
enum : int {
  kSituationCombo = 201,
  kSituationNext = 220,
  kSituationPrevious = 221,
  kSituationSlip = 222,
  kSituationDone = 223,
  kSituationRenew = 224,
  kSituationShowClass = 225,  // internal: class in the high word
  kSituationNameSwap = 226,
  kSituationRefresh = 228,    // internal: competitor to select in lParam
  kSituationEdit = 170,
  kSituationDelete = 179,
  kSituationTrim = 510,
  kSituationTeamResult = 1091,
  kSituationFollow = 1294,
  kSituationDifferences = 1583,
};

// KilpaMuutokset.
enum : int {
  kMenuLicenceOff = 40048,
  kMenuColumnAdd = 40098,
  kMenuColumnRemove = 40102,
  kMenuColumnLeft = 40103,
  kMenuColumnRight = 40104,
  kMenuColumnsSave = 40110,
};

// VALIAIKATULOSTEET.
enum : int {
  kSplitPrintFrom = 1700,
  kSplitPrintTo = 1701,
  kSplitPrintAll = 1702,
  kSplitPrintNone = 1703,
  kSplitPrintComplete = 1704,
  kSplitPrintFileButton = 1705,
  kSplitPrintFileName = 1706,
  kSplitPrintNormal = 1707,
  kSplitPrintHtml = 1708,
  kSplitPrintBack = 1709,
  kSplitPrintStatus = 1710,
};

// OSUUDET.
enum : int {
  kLegPlaceholder = 1800,
  kLegField = 1801,
  kLegScroll = 1802,
  kLegRefresh = 1803,
  kLegBrowse = 1804,
  kLegFileName = 1805,
  kLegPrint = 1806,
  kLegWeb = 1807,
  kLegDone = 1808,
  kLegEdit = 170,
};

const platform::DialogTemplate& SituationTemplate();
const platform::DialogTemplate& SplitPrintsTemplate();
const platform::DialogTemplate& LegStandingsTemplate();
const platform::MenuTemplate& CompetitorChangeMenu();
std::vector<const platform::DialogTemplate*> SituationDialogTemplates();

}  // namespace tikora
