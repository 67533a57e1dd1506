// The start-time page of the class sheet: first start, first bib, interval and parallel
// starters, with the range of this class next to the end of the previous one.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/event_data.h"
#include "core/text_utils.h"
#include "core/time_value.h"
#include "core/work_folder.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/message_box.h"
#include "platform/window/property_sheet.h"
#include "registration/class_sheet.h"
#include "registration/class_sheet_internal.h"
#include "registration/competitor_sheet_internal.h"
#include "registration/sheet_controls.h"

namespace tikora {

using namespace platform;
using namespace sheet_ids;

namespace {

std::string Ini() { return WorkFilePath("Tikora.ini"); }

int Index() { return ClassSheet().sheetClassIndex; }

TimePrecision Precision() { return static_cast<TimePrecision>(ClassSheet().startPagePrecision); }


int UnsignedNumber(Hwnd page, int id) {
  return static_cast<int>(std::strtoul(GetDlgItemText(page, id).c_str(), nullptr, 10));
}

// The record whose range this class follows: the previous class, or the competition's
// defaults in the header for class 1.
const ClassRecord& Previous(int cls) { return ClassAt(cls >= 2 ? cls - 1 : 0); }

void ShowLast(Hwnd page, int firstBib, TimeValue firstStart, int reserve) {
  const ClassRecord& c = ClassAt(Index());
  const int last = c.athletes + firstBib + reserve - 1;
  SetDlgItemInt(page, kLastBib, last);
  const ClassSheetState& s = ClassSheet();
  SetDlgItemText(page, kLastStart,
                 SheetTimeText(CalcStartTime(last, firstBib, firstStart, s.workingParallel, s.workingInterval),
                          kPrecisionSeconds));
}

void Fill(Hwnd page) {
  ClassSheetState& s = ClassSheet();
  s.lastPage = kClassPageStart;
  s.pageFilling = true;
  const int cls = Index();
  const ClassRecord& c = ClassAt(cls);
  const int reserve = ProfileGetInt("Oletus", "Varanumerot", 2, Ini());
  SetDlgItemInt(page, kReserve, reserve);
  s.workingParallel = c.parallel;
  SetDlgItemInt(page, kParallel, c.parallel);
  s.workingInterval = c.interval;
  SetDlgItemInt(page, kInterval, c.interval);
  CheckDlgButton(page, kWholeSeconds, Precision() == kPrecisionSeconds);
  SetDlgItemText(page, kFirstStart, SheetTimeText(c.firstStart, Precision()));
  SetDlgItemInt(page, kFirstBib, c.firstNumber);
  const ClassRecord& p = Previous(cls);
  if (cls >= 2) {
    SetDlgItemInt(page, kPreviousBib, p.firstNumber + p.athletes + reserve - 1);
    SetDlgItemText(page, kPreviousStart, SheetTimeText(p.latestStart, kPrecisionHundredths));
  } else {
    SetDlgItemInt(page, kPreviousBib, p.firstNumber);
    // No class starts before the first: its own first start stands there, as in the draw
    // dialogs. The competition's default first start (" 11.01.30,0" as shipped) would read
    // as some previous class's last start.
    SetDlgItemText(page, kPreviousStart, SheetTimeText(c.firstStart, kPrecisionHundredths));
  }
  SetDlgItemInt(page, kAthletes, c.athletes);
  ShowLast(page, c.firstNumber, c.firstStart, reserve);
  ClassPageFilled(page);
}

// Leaving and applying store alike; an interval the record cannot hold keeps the page.
bool Store(Hwnd page) {
  const std::string intervalText = GetDlgItemText(page, kInterval).substr(0, 15);
  const int32_t interval = ParseSignedSeconds(intervalText);
  if (interval < 0 || interval > INT16_MAX) {
    MessageBox(page, intervalText, "L\xe4ht\xf6v\xe4li ei kelpaa", MB_OK | MB_ICONSTOP);
    return false;
  }
  ClassSheetState& s = ClassSheet();
  ClassRecord& c = ClassAt(Index());
  char reserve[16];
  snprintf(reserve, sizeof reserve, "%d", GetDlgItemInt(page, kReserve));
  ProfileWriteString("Oletus", "Varanumerot", std::string(reserve), Ini());
  c.firstNumber = static_cast<int16_t>(UnsignedNumber(page, kFirstBib));
  s.startPagePrecision = IsDlgButtonChecked(page, kWholeSeconds) ? kPrecisionSeconds : kPrecisionHundredths;
  c.firstStart = ParseTimeOfDay(GetDlgItemText(page, kFirstStart), Precision());
  c.interval = static_cast<int16_t>(interval);
  c.parallel = static_cast<int16_t>(UnsignedNumber(page, kParallel));
  return true;
}

void Chain(Hwnd page) {
  const int cls = Index();
  if (cls < 1) return;
  ClassSheetState& s = ClassSheet();
  const int reserve = GetDlgItemInt(page, kReserve);
  const int firstBib = GetDlgItemInt(page, kFirstBib);
  const ClassRecord& p = Previous(cls);
  const TimeValue start = CalcStartTime(firstBib, p.firstNumber, p.firstStart, p.parallel, p.interval);
  SetDlgItemText(page, kFirstStart, SheetTimeText(start, Precision()));
  s.workingInterval = ParseSignedSeconds(GetDlgItemText(page, kInterval));
  s.workingParallel = GetDlgItemInt(page, kParallel);
  ShowLast(page, firstBib, start, reserve);
}

void SwitchPrecision(Hwnd page) {
  ClassSheetState& s = ClassSheet();
  const TimeValue start = ParseTimeOfDay(GetDlgItemText(page, kFirstStart), Precision());
  s.startPagePrecision = IsDlgButtonChecked(page, kWholeSeconds) ? kPrecisionSeconds : kPrecisionHundredths;
  SetDlgItemText(page, kFirstStart, SheetTimeText(start, Precision()));
}

void MakeDefaults(Hwnd page) {
  const std::pair<const char*, int> keys[] = {
      {"Varanumerot", kReserve}, {"H", kFirstStart}, {"I", kFirstBib}, {"J", kInterval}, {"K", kParallel}};
  for (const auto& [key, id] : keys) ProfileWriteString("Oletus", key, GetDlgItemText(page, id), Ini());
  // The default first start is read with a fraction: written as the time it was read as.
  ProfileWriteString("Oletus", "H",
                     SheetTimeText(ParseTimeOfDay(GetDlgItemText(page, kFirstStart), Precision()), kPrecisionHundredths),
                     Ini());
}

}  // namespace

LResult ClassStartPageProc(Hwnd page, uint32_t message, WParam wParam, LParam lParam) {
  return StoringClassPageProc(page, message, wParam, lParam, Fill, Store, [page](int id, uint32_t code) -> LResult {
    if (code != BN_CLICKED) return 0;
    if (id == kChain) Chain(page);
    if (id == kWholeSeconds) SwitchPrecision(page);
    if (id == kMakeDefaults) MakeDefaults(page);
    return id == kChain || id == kWholeSeconds || id == kMakeDefaults;
  });
}

}  // namespace tikora
