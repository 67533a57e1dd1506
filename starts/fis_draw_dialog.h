// "FIS Draw" (FISARVONTA): a start order seeded the international way, at random inside
// draw groups or by FIS points with the last two blocks mixed; a competitor column and
// a bib column are built apart and paired row by row when accepted.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/window/dialog.h"
#include "platform/window/messages.h"

namespace tikora {

inline constexpr int kCmdFisDraw = 40254;  // "&FIS:n mukainen arvonta"

namespace fis_draw_ids {
enum : int {
  kSavePrevious = 115, kClearPenalties = 116, kKeepSameBibs = 117, kDrawn = 1213, kClassCombo = 201,
  kPrevious = 1272, kNext = 1273, kMessage = 909, kUpdate = 1095, kGroupSize = 3046, kMixing = 1428,
  kReverseGroup3 = 1459, kAthletes = 3048, kCompetitorColumn = 121, kBibColumn = 122, kAccepted = 119,
  kSmallestFirst = 1413, kFetchPoints = 123, kUsePoints = 120, kBibs = 1124, kAccept = 112, kDone = 1,
  kClassNumber = 1250,
};
}  // namespace fis_draw_ids

// The options of this dialog (apart from the class draw's), kept while the program runs;
// and the columns of the class shown.
struct FisDrawStateData {
  bool keepSameBibs = false;
  bool savePrevious = true;  // remembered only: accepting never keeps the old result
  int clearPenalties = 1;
  int spareBibs = 2;         // [Oletus] Varanumerot, read at every opening
  bool pointsMode = false;
  std::vector<uint16_t> order;  // the competitor column's order
  std::vector<int> bibs;        // the bib column, position by position

  void Reset() { *this = FisDrawStateData{}; }
};
FisDrawStateData& FisDrawState();

// Competitor column: a header "%d--------------------" at each change of draw group,
// then "%d name; club" rows with the competitor as item data (headers -1).
void FillFisCompetitorList(platform::Hwnd dialog, int listId, const std::vector<uint16_t>& list);
// Bib column: "* %d *" at the same group changes of `list`, then "%d " with each bib.
void FillFisBibList(platform::Hwnd dialog, int listId, const std::vector<uint16_t>& list, const std::vector<int>& bibs);

const platform::DialogTemplate& FisDrawTemplate();
platform::LResult FisDrawProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                              platform::LParam lParam);
platform::LParam ShowFisDraw(platform::Hwnd owner);

}  // namespace tikora
