#include <algorithm>
#include <cassert>

#include "platform/window/window_internal.h"

namespace tikora::platform {

using detail::Find;
using detail::SheetState;
using detail::Window;

namespace {

SheetState* Sheet(Hwnd sheet) {
  Window* w = Find(sheet);
  return w && w->sheet ? w->sheet.get() : nullptr;
}

LResult Notify(Hwnd sheet, Hwnd page, int code, LParam lParam = 0) {
  PsNotify nm;
  nm.hdr.from = sheet;
  nm.hdr.code = code;
  nm.lParam = lParam;
  return SendDialogMessage(page, WM_NOTIFY, 0, reinterpret_cast<LParam>(&nm));
}

Hwnd BuildPage(Hwnd sheet, int index) {
  SheetState* s = Sheet(sheet);
  if (!s) return 0;
  if (s->pages[index]) return s->pages[index];
  const PropertySheetPage& page = s->header.pages[index];
  if (!page.dialogTemplate) return 0;
  Hwnd h = CreateChildDialog(sheet, *page.dialogTemplate, page.proc,
                             reinterpret_cast<LParam>(&s->header.pages[index]));
  s = Sheet(sheet);
  if (s) s->pages[index] = h;
  return h;
}

bool Activate(Hwnd sheet, int index) {
  Hwnd page = BuildPage(sheet, index);
  SheetState* s = Sheet(sheet);
  if (!page || !s) return false;
  for (size_t i = 0; i < s->pages.size(); ++i) {
    if (s->pages[i]) ShowWindow(s->pages[i], static_cast<int>(i) == index);
  }
  s->current = index;
  Notify(sheet, page, PSN_SETACTIVE);
  return true;
}

// Asks every built page to apply; the first that refuses becomes current.
bool ApplyAll(Hwnd sheet, LParam closing) {
  SheetState* s = Sheet(sheet);
  if (!s) return false;
  if (s->current >= 0 && s->pages[s->current] &&
      Notify(sheet, s->pages[s->current], PSN_KILLACTIVE) != 0) {
    return false;
  }
  for (size_t i = 0; i < s->pages.size(); ++i) {
    s = Sheet(sheet);
    if (!s) return false;
    Hwnd page = s->pages[i];
    if (!page) continue;
    LResult r = Notify(sheet, page, PSN_APPLY, closing);
    if (r == PSNRET_INVALID || r == PSNRET_INVALID_NOCHANGEPAGE) {
      if (r == PSNRET_INVALID) PropSheetSetCurSel(sheet, static_cast<int>(i));
      return false;
    }
  }
  s = Sheet(sheet);
  if (!s) return false;
  s->applied = true;
  std::fill(s->changed.begin(), s->changed.end(), false);
  return true;
}

}  // namespace

int PropertySheet(const PropertySheetHeader& header) {
  assert(IsGuiThread());
  if (header.pages.empty()) return -1;
  WindowDescription description;
  description.kind = WindowKind::PropertySheet;
  description.text = header.caption;
  description.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
  description.owner = header.owner;
  Rect o = GetWindowRect(header.owner);
  description.rect = Rect{o.left + 20, o.top + 20, o.left + 420, o.top + 380};
  Hwnd sheet = CreateWindowFrom(description);
  Window* w = Find(sheet);
  if (!w) return -1;
  w->sheet = std::make_unique<SheetState>();
  w->sheet->header = header;
  if (w->sheet->header.name.empty()) w->sheet->header.name = header.caption;
  w->sheet->pages.assign(header.pages.size(), 0);
  w->sheet->changed.assign(header.pages.size(), false);
  bool ownerWasEnabled = header.owner && IsWindowEnabled(header.owner);
  if (header.owner) EnableWindow(header.owner, false);
  Hwnd previousFocus = GetFocus();
  SetActiveWindow(sheet);
  int start = std::clamp(header.startPage, 0, static_cast<int>(header.pages.size()) - 1);
  // The owner takes input again however the sheet ends, also when a page threw.
  auto restore = [&] {
    if (IsWindow(sheet)) DestroyWindow(sheet);
    if (header.owner && ownerWasEnabled) EnableWindow(header.owner, true);
    if (IsWindow(header.owner)) SetActiveWindow(header.owner);
    if (IsWindow(previousFocus)) SetFocus(previousFocus);
  };
  int result = -1;
  try {
    if (Activate(sheet, start)) {
      auto ended = [sheet] {
        SheetState* s = Sheet(sheet);
        return !s || s->ended;
      };
      bool finished = RunNestedLoop(sheet, ended);
      if (SheetState* s = Sheet(sheet)) {
        result = finished ? s->result : (s->applied ? 1 : 0);
      } else {
        result = 0;
      }
    }
  } catch (...) {
    restore();
    throw;
  }
  restore();
  return result;
}

void PropSheetChanged(Hwnd sheet, Hwnd page) {
  SheetState* s = Sheet(sheet);
  if (!s) return;
  auto it = std::find(s->pages.begin(), s->pages.end(), page);
  if (it != s->pages.end()) s->changed[it - s->pages.begin()] = true;
}

void PropSheetUnchanged(Hwnd sheet, Hwnd page) {
  SheetState* s = Sheet(sheet);
  if (!s) return;
  auto it = std::find(s->pages.begin(), s->pages.end(), page);
  if (it != s->pages.end()) s->changed[it - s->pages.begin()] = false;
}

bool PropSheetApplyEnabled(Hwnd sheet) {
  SheetState* s = Sheet(sheet);
  if (!s || (s->header.flags & PSH_NOAPPLYBUTTON)) return false;
  return std::find(s->changed.begin(), s->changed.end(), true) != s->changed.end();
}

bool PropSheetPressButton(Hwnd sheet, int button) {
  SheetState* s = Sheet(sheet);
  if (!s || s->ended) return false;
  switch (button) {
    case PSBTN_OK:
      if (!ApplyAll(sheet, 1)) return false;
      if ((s = Sheet(sheet))) {
        s->ended = true;
        s->result = 1;
      }
      return true;
    case PSBTN_APPLYNOW:
      if (!PropSheetApplyEnabled(sheet)) return false;
      if (!ApplyAll(sheet, 0)) return false;
      // The pages fill themselves again after an apply.
      if ((s = Sheet(sheet)) && s->current >= 0) Notify(sheet, s->pages[s->current], PSN_SETACTIVE);
      return true;
    case PSBTN_CANCEL: {
      if (s->current >= 0 && Notify(sheet, s->pages[s->current], PSN_QUERYCANCEL) != 0) return false;
      s = Sheet(sheet);
      if (!s) return false;
      std::vector<Hwnd> pages = s->pages;
      for (Hwnd page : pages) {
        if (page && IsWindow(page)) Notify(sheet, page, PSN_RESET);
      }
      if ((s = Sheet(sheet))) {
        s->ended = true;
        s->result = s->applied ? 1 : 0;
      }
      return true;
    }
    default:
      return false;
  }
}

void PropSheetSetTitle(Hwnd sheet, std::string_view title) {
  if (Sheet(sheet)) SetWindowText(sheet, title);
}

bool PropSheetSetCurSel(Hwnd sheet, int page) {
  SheetState* s = Sheet(sheet);
  if (!s || page < 0 || page >= static_cast<int>(s->pages.size())) return false;
  if (page == s->current) return true;
  if (s->current >= 0 && s->pages[s->current] &&
      Notify(sheet, s->pages[s->current], PSN_KILLACTIVE) != 0) {
    return false;
  }
  return Activate(sheet, page);
}

int PropSheetGetCurSel(Hwnd sheet) {
  SheetState* s = Sheet(sheet);
  return s ? s->current : -1;
}

Hwnd PropSheetGetPage(Hwnd sheet, int page) {
  SheetState* s = Sheet(sheet);
  if (!s || page < 0 || page >= static_cast<int>(s->pages.size())) return 0;
  return s->pages[page];
}

}  // namespace tikora::platform
