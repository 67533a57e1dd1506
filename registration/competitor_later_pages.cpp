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
  if (message == WM_INITDIALOG) {
    SetUserData(page, reinterpret_cast<const PropertySheetPage*>(lParam)->param);
    return 1;
  }
  if (message != WM_NOTIFY) return 0;
  const int index = static_cast<int>(GetUserData(page));
  auto fill = [](Hwnd self) {
    CompetitorSheet().pageFilled[static_cast<size_t>(GetUserData(self))] = 7;
    SetSheetTitleToName(self);
    PropSheetUnchanged(GetParent(self), self);
  };
  // Split, lap and control changes are made in the lists at once and stay.
  return HandleCompetitorPageNotify(page, lParam, index, fill, [](Hwnd) {}, index == kPageExtras) ? 1 : 0;
}

}  // namespace tikora
