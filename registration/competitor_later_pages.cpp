// The split, lap, control and extras pages of the competitor sheet as the sheet needs
// them: present, remembered as the last page, and Cancel on the extras page restores
// the record. Their contents come with their own issues.
#include "platform/window/controls.h"
#include "platform/window/property_sheet.h"
#include "registration/competitor_sheet.h"
#include "registration/competitor_sheet_internal.h"

namespace tikora {

using namespace platform;

LResult LaterPageProc(Hwnd page, uint32_t message, WParam, LParam lParam) {
  CompetitorSheetState& s = CompetitorSheet();
  if (message == WM_INITDIALOG) {
    SetUserData(page, reinterpret_cast<const PropertySheetPage*>(lParam)->param);
    return 1;
  }
  if (message != WM_NOTIFY) return 0;
  const int index = static_cast<int>(GetUserData(page));
  switch (NotifyHeader(lParam)->code) {
    case PSN_SETACTIVE:
      s.lastPage = index;
      if (!s.pageFilled[static_cast<size_t>(index)]) {
        s.pageFilled[static_cast<size_t>(index)] = 7;
        SetSheetTitleToName(page);
        PropSheetUnchanged(GetParent(page), page);
      }
      return 1;
    case PSN_APPLY:
      s.pageFilled[static_cast<size_t>(index)] = 0;
      SetDlgMsgResult(page, PSNRET_NOERROR);
      return 1;
    case PSN_RESET:
      // Split, lap and control changes are made in the lists at once and stay.
      if (index == kPageExtras && IsCurrentPage(page, kPageExtras)) RestoreSavedCopy();
      return 1;
  }
  return 0;
}

}  // namespace tikora
