// Modal property sheets: pages are dialogs, built when first shown, that hear
// PSN_SETACTIVE, PSN_KILLACTIVE, PSN_APPLY, PSN_RESET and PSN_QUERYCANCEL as WM_NOTIFY
// (lParam a PsNotify) and answer with SetDlgMsgResult.
#pragma once

#include <string>
#include <vector>

#include "platform/window/controls.h"
#include "platform/window/dialog.h"

namespace tikora::platform {

struct PropertySheetPage {
  const DialogTemplate* dialogTemplate = nullptr;
  std::string title;  // tab text; the template's caption when empty
  DialogProc proc;
  LParam param = 0;   // the page's own value; WM_INITDIALOG gets a pointer to this page
};

struct PropertySheetHeader {
  Hwnd owner = 0;
  std::string caption;
  uint32_t flags = 0;  // PSH_NOAPPLYBUTTON
  int startPage = 0;
  std::vector<PropertySheetPage> pages;
  std::string name;    // for test scripts; the caption when empty
};

// PSN_APPLY carries `lParam` 1 when OK closes the sheet, 0 for the Apply button.
struct PsNotify {
  NmHdr hdr;
  LParam lParam = 0;
};

// Runs the sheet; returns 1 when OK closed it or an apply succeeded before a Cancel,
// 0 when cancelled without one, -1 when it could not be built.
int PropertySheet(const PropertySheetHeader& header);

// Requests from the pages (the sheet is the page's parent).
void PropSheetChanged(Hwnd sheet, Hwnd page);    // enables Apply
void PropSheetUnchanged(Hwnd sheet, Hwnd page);  // disables it when no page is changed
bool PropSheetPressButton(Hwnd sheet, int button);  // PSBTN_OK / APPLYNOW / CANCEL
void PropSheetSetTitle(Hwnd sheet, std::string_view title);
bool PropSheetSetCurSel(Hwnd sheet, int page);   // false when the page refused to be left
int PropSheetGetCurSel(Hwnd sheet);
Hwnd PropSheetGetPage(Hwnd sheet, int page);     // 0 when not built yet
bool PropSheetApplyEnabled(Hwnd sheet);

}  // namespace tikora::platform
