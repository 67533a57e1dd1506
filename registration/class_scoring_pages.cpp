// The shooting, moose-skiing and course pages of the class sheet: shooting points with
// the penalty per miss, the moose-skiing points method with the class best and the right
// estimates, and the course of the class among the [RADAT] keys.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/event_data.h"
#include "core/point_nodes.h"
#include "core/text_utils.h"
#include "core/time_value.h"
#include "results/moose_scoring.h"
#include "services/class_selection.h"
#include "results/class_best.h"
#include "services/settings.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/property_sheet.h"
#include "registration/class_sheet.h"
#include "registration/class_sheet_internal.h"
#include "registration/competitor_sheet_internal.h"
#include "registration/sheet_controls.h"
#include "results/split_lists.h"

namespace tikora {

using namespace platform;
using namespace sheet_ids;

namespace {

constexpr int kCopyClassFilter = 24;  // no competition entry, no auxiliary classes
constexpr const char* kCourseSection = "RADAT";

// The values are the three-bit number kept in the top bits of flags[2]: double is stored as 2 << 5
// = 64, and walk as 7 << 5 = 224, the most that fits.
enum MooseMethod : uint8_t { kMooseMethodNone = 0, kMooseMethodNormal = 1, kMooseMethodDouble = 2, kMooseMethodWalk = 7 };

int Index() { return ClassSheet().sheetClassIndex; }

Hwnd List(Hwnd page) { return GetDlgItem(page, kPointList); }

std::string Seconds(int32_t hundredths) { return SheetTimeText(hundredths, kPrecisionSeconds); }

// Text that does not start with a number, such as an empty box or "--", reads as 0.
int32_t SignedNumber(Hwnd page, int id) { return std::atoi(GetDlgItemText(page, id).c_str()); }

// ---- shooting ----

int LineOf(Hwnd page, float km) {
  // Lines are matched by whole metres held as item data. The extra 0.4 m keeps the cast from
  // dropping a metre when the float lies just below the value: 2.3 km gives 2300.4 and so 2300,
  // never 2299.
  const auto metres = static_cast<LParam>((km + 0.0004f) * 1000);
  for (int line = 0; line < ListBoxGetCount(List(page)); ++line)
    if (ListBoxGetItemData(List(page), line) == metres) return line;
  return -1;
}

void FillShootingList(Hwnd page, int line) {
  const int32_t penalty = FillClassShootingList(page, line, Index());
  if (ListBoxGetCurSel(List(page)) < 0 && line >= 0 && ListBoxGetCount(List(page)) > 0)
    ListBoxSetCurSel(List(page), ListBoxGetCount(List(page)) - 1);
  SetDlgItemText(page, kPenaltyPerMiss, Seconds(penalty));
}

void FillShooting(Hwnd page) {
  ClassSheet().lastPage = kClassPageShooting;
  ClassSheet().pageFilling = true;
  FillShootingList(page, -1);
  ClassPageFilled(page);
}

void ShowShootingPoint(Hwnd page) {
  const int line = ListBoxGetCurSel(List(page));
  if (line < 0) return;
  const float km = PointLineDistance(page, line);
  SetDlgItemText(page, kShootDistance, KmText(km));
  const int32_t penalty = FindClassPointValue(Index(), km, 'B');
  // Without a penalty above zero for the point the box keeps what it shows.
  if (penalty > 0) SetDlgItemText(page, kPenaltyPerMiss, Seconds(penalty));
}

void AddShootingPoint(Hwnd page) {
  std::string text = GetDlgItemText(page, kShootDistance).substr(0, 11);
  const auto km = static_cast<float>(ParseDecimal(text.data()));
  if (km < 0.1f) return;
  // Typed in seconds, stored in hundredths: 60 becomes 6000, which Seconds turns back for display.
  const int32_t penalty = ParseSignedSeconds(GetDlgItemText(page, kPenaltyPerMiss)) * 100;
  const int cls = Index();
  SetPointNode(false, cls, km, static_cast<uint32_t>(penalty), 'B');
  // Every shooting point of a class carries the same penalty.
  SetClassPointValues(cls, 'B', static_cast<uint32_t>(penalty));
  FillShootingList(page, -1);
  // The point is found again by its distance, since the refill asked for no selection and the new
  // point may have landed on any line.
  ListBoxSetCurSel(List(page), LineOf(page, km));
}

void DeleteShootingPoint(Hwnd page) {
  const int line = ListBoxGetCurSel(List(page));
  if (line < 0) return;
  // The distance is read before the refill, because afterwards the same line number may belong to
  // another point.
  const float km = PointLineDistance(page, line);
  if (km <= 0.1f) return;
  RemovePointNodes(false, Index(), km, 0);
  SetDlgItemText(page, kShootDistance, KmText(km));
  FillShootingList(page, line);
  // The deleted distance is left in the box after the refill, so the point can be added again
  // without retyping.
  SetDlgItemText(page, kShootDistance, KmText(km));
}

void CopyShootingPoints(Hwnd page) {
  ClassSheetState& s = ClassSheet();
  // Zero means that no source has been used yet, and the class currently selected is offered.
  if (s.splitCopySource == 0) s.splitCopySource = static_cast<int16_t>(ClassSelection().currentClass);
  const int source = SelectClass(page, kCopyClassFilter, s.splitCopySource);
  if (source < 1) return;
  const int cls = Index();
  // A negative result ends the copy with the list and the remembered source unchanged.
  if (CopyClassPoints(cls, source, 'B') < 0) return;
  FillShootingList(page, -1);
  // The class just filled becomes the next suggestion, so the same points can be carried on from
  // class to class.
  s.splitCopySource = static_cast<int16_t>(cls);
}

// ---- moose skiing ----

uint8_t Method(const ClassRecord& c) { return static_cast<uint8_t>((c.flags[2] & kClassPointsMethodMask) >> 5); }

// The zero matters beyond display: ShowBasePoints fills in a method's default only when the field
// reads 0, so passing through walk or none lets the next method bring its own.
void ShowNoBestTime(Hwnd page) {
  SetDlgItemText(page, kBestTime, "--");
  SetDlgItemText(page, kRounded, "--");
  SetDlgItemInt(page, kBasePoints, 0);
}

// The base points are the page's own field: filled from the class and changed by the
// method radios; only the page's store puts them into the class record, so showing the
// page, or clicking a radio and cancelling, changes nothing.
void ShowBasePoints(Hwnd page, int16_t defaultPoints) {
  // Points already on the page win over the default. A class stored with 250 keeps 250 when its
  // method is shown, and going straight from normal to double leaves the 300 in place.
  if (SignedNumber(page, kBasePoints) == 0) SetDlgItemInt(page, kBasePoints, defaultPoints);
}

// Used both for filling the page and for the radio clicks. A method number other than 1, 2 or 7
// ticks the none radio and touches no other field, so a class without a method still shows its
// stored base points.
void ShowMooseMethod(Hwnd page, uint8_t method) {
  const int radio = method == kMooseMethodNormal   ? kMooseNormalRadio
                    : method == kMooseMethodDouble ? kMooseDoubleRadio
                    : method == kMooseMethodWalk   ? kMooseWalkRadio
                                                   : kMooseNoneRadio;
  CheckRadioButton(page, kMooseNormalRadio, kMooseNoneRadio, radio);
  if (method == kMooseMethodNormal || method == kMooseMethodDouble) {
    ShowBasePoints(page, method == kMooseMethodNormal ? 300 : 600);
    ShowClassBestMooseTime(page, Index());
  } else if (method == kMooseMethodWalk) {
    ShowNoBestTime(page);
  }
}

void FillMoose(Hwnd page) {
  ClassSheet().lastPage = kClassPageMoose;
  ClassSheet().pageFilling = true;
  const ClassRecord& c = ClassAt(Index());
  SetDlgItemInt(page, kEstimate11, c.correctEstimates[0]);
  // The record's order is not the reading order of the ids: slot 1 belongs to kEstimate21 and slot
  // 2 to kEstimate12. StoreMoose must use the same pairing.
  SetDlgItemInt(page, kEstimate21, c.correctEstimates[1]);
  SetDlgItemInt(page, kEstimate12, c.correctEstimates[2]);
  SetDlgItemInt(page, kEstimate22, c.correctEstimates[3]);
  // Must come before ShowMooseMethod, which reads this box to decide whether the default points
  // are needed.
  SetDlgItemInt(page, kBasePoints, c.basePoints);
  ShowMooseMethod(page, Method(c));
  ClassPageFilled(page);
}

bool StoreMoose(Hwnd page) {
  ClassRecord& c = ClassAt(Index());
  c.correctEstimates[0] = static_cast<int16_t>(SignedNumber(page, kEstimate11));
  c.correctEstimates[1] = static_cast<int16_t>(SignedNumber(page, kEstimate21));
  c.correctEstimates[2] = static_cast<int16_t>(SignedNumber(page, kEstimate12));
  c.correctEstimates[3] = static_cast<int16_t>(SignedNumber(page, kEstimate22));
  const TimeValue best = ParseTime(GetDlgItemText(page, kBestTime).substr(0, 11), Clock().defaultPrecision);
  // The class keeps its best time in thousands of TimeValue units; ShowClassBestMooseTime
  // multiplies by 1000 to get it back.
  c.orderValue = static_cast<int16_t>(DivideBy1000(best));
  uint8_t method = kMooseMethodNone;
  if (IsDlgButtonChecked(page, kMooseNormalRadio))
    method = kMooseMethodNormal;
  else if (IsDlgButtonChecked(page, kMooseDoubleRadio))
    method = kMooseMethodDouble;
  else if (IsDlgButtonChecked(page, kMooseWalkRadio))
    method = kMooseMethodWalk;
  // Only the method's bits are replaced, because the same byte carries the sprint phase and the
  // one-common-time bit of the name page.
  c.flags[2] = static_cast<uint8_t>((c.flags[2] & ~kClassPointsMethodMask) | (method << 5));
  // This is the bit that the name page shows inverted as kTimePlaces, so storing either page sets
  // it anew.
  if (method != kMooseMethodNone)
    c.flags[0] |= kClassByPoints;
  else
    c.flags[0] &= static_cast<uint8_t>(~kClassByPoints);
  c.basePoints = static_cast<int16_t>(SignedNumber(page, kBasePoints));
  return true;
}

// ---- course ----

// The controls of a course key, "%2d: %s" each.
void ShowCourseControls(Hwnd page, const std::string& course) {
  Hwnd list = List(page);
  ListBoxResetContent(list);
  if (course.empty()) return;
  // The key's value is a list of controls separated by semicolons. Empty pieces are skipped and
  // get no number: "31;;45" gives " 1: 31" and " 2: 45".
  const std::string value = ProfileGetString(kCourseSection, course, "", IniPath());
  size_t at = 0;
  int number = 0;
  // The index may equal the length: after a closing semicolon the last piece is then an empty
  // string, which is skipped, and the search for another semicolon ends the loop.
  while (at <= value.size() && !value.empty()) {
    const size_t end = value.find(';', at);
    const std::string control = value.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (!control.empty()) {
      char row[96];
      snprintf(row, sizeof row, "%2d: %.70s", ++number, control.c_str());
      ListBoxAddString(list, row);
    }
    if (end == std::string::npos) break;
    at = end + 1;
  }
}

// The length is bounded because a completely filled field would have no terminator.
std::string Track(const ClassRecord& c) { return std::string(c.track.data(), strnlen(c.track.data(), c.track.size())); }

void FillCourse(Hwnd page) {
  ClassSheet().lastPage = kClassPageCourse;
  ClassSheet().pageFilling = true;
  Hwnd combo = GetDlgItem(page, kCourseCombo);
  ComboResetContent(combo);
  for (const std::string& key : ProfileKeys(kCourseSection, IniPath())) ComboAddString(combo, key);
  const std::string track = Track(ClassAt(Index()));
  if (!track.empty()) {
    ShowCourseControls(page, track);
    for (int item = 0; item < ComboGetCount(combo); ++item) {
      // Only as many characters as the class holds are compared, since StoreCourse cuts a key to
      // 11: a key of 13 characters still finds its line. The first match ends the search.
      if (ComboGetItemText(combo, item).compare(0, track.size(), track) == 0) {
        ComboSetCurSel(combo, item);
        break;
      }
    }
  }
  ClassPageFilled(page);
}

bool StoreCourse(Hwnd page) {
  Hwnd combo = GetDlgItem(page, kCourseCombo);
  const int item = ComboGetCurSel(combo);
  // With nothing chosen the class keeps its course, which also preserves one whose key is no
  // longer among the listed ones.
  if (item < 0) return true;
  ClassRecord& c = ClassAt(Index());
  // Zeroed first, so that at most 11 copied characters leave a terminator and nothing of a longer
  // old key remains.
  std::array<char, 12> track{};
  const std::string key = ComboGetItemText(combo, item).substr(0, 11);
  std::memcpy(track.data(), key.data(), key.size());
  c.track = track;
  return true;
}

}  // namespace

// Shows the better of the class's stored time and its best result. Returns 1 when the stored value
// is shown, 0 when the best result is shown and nothing was stored, and 2 when it is shown over a
// stored value that is no better.
int ShowClassBestMooseTime(Hwnd page, int cls) {
  // Only shown here: the page's store takes the best time from the page.
  const ClassRecord& c = ClassAt(cls);
  const TimeValue own = static_cast<TimeValue>(c.orderValue) * 1000;
  int index = -1;
  const TimeValue best = FindBestResultInClass(cls, &index, 0);
  const bool hasBest = best > 0 && best != NoTime;
  const int32_t best10 = hasBest ? best / 1000 : 0;
  // Without any result in the class the stored value is all there is to show.
  if (!hasBest || (c.orderValue >= 1 && c.orderValue < best10)) {
    CheckDlgButton(page, kIsBest, BST_UNCHECKED);
    SetDlgItemText(page, kBestTime, c.orderValue >= 1 ? SheetTimeText(own, Clock().defaultPrecision) : std::string());
    SetDlgItemInt(page, kRounded, c.orderValue);
    return 1;
  }
  const int result = c.orderValue < 1 ? 0 : 2;
  SetDlgItemText(page, kBestTime, SheetTimeText(best, Clock().defaultPrecision));
  CheckDlgButton(page, kIsBest, BST_CHECKED);
  SetDlgItemInt(page, kRounded, static_cast<int16_t>(best10));
  return result;
}

// The shooting points are stored as they are added or deleted: leaving the page stores
// nothing more.
bool KeepShooting(Hwnd) { return true; }

LResult ClassShootingPageProc(Hwnd page, uint32_t message, WParam wParam, LParam lParam) {
  // The shared procedure gets this page's fill, store and command handlers; a handler answers 0
  // for a command it does not deal with.
  return StoringClassPageProc(page, message, wParam, lParam, FillShooting, KeepShooting,
                              [page](int id, uint32_t code) -> LResult {
    if (id == kPointList) {
      // Every other notification of the list is taken as handled without doing anything.
      if (code == LBN_SELCHANGE) ShowShootingPoint(page);
      return 1;
    }
    if (code != BN_CLICKED) return 0;
    if (id == kAddShooting) AddShootingPoint(page);
    if (id == kDeleteShooting) DeleteShootingPoint(page);
    if (id == kCopyShooting) CopyShootingPoints(page);
    return 1;
  });
}

LResult ClassMooseSkiingPageProc(Hwnd page, uint32_t message, WParam wParam, LParam lParam) {
  return StoringClassPageProc(page, message, wParam, lParam, FillMoose, StoreMoose, [page](int id, uint32_t code) -> LResult {
    if (code != BN_CLICKED) return 0;
    // The radios change the base points on the page; the page's store keeps them.
    if (id == kMooseNormalRadio) ShowMooseMethod(page, kMooseMethodNormal);
    if (id == kMooseDoubleRadio) ShowMooseMethod(page, kMooseMethodDouble);
    if (id == kMooseWalkRadio) ShowMooseMethod(page, kMooseMethodWalk);
    // Handled apart from ShowMooseMethod, whose none case leaves the fields alone for filling; a
    // click on this radio has to clear the time and the points.
    if (id == kMooseNoneRadio) {
      CheckRadioButton(page, kMooseNormalRadio, kMooseNoneRadio, kMooseNoneRadio);
      ShowNoBestTime(page);
    }
    NoteClassPageChange(page);
    return 1;
  });
}

LResult ClassCoursePageProc(Hwnd page, uint32_t message, WParam wParam, LParam lParam) {
  return StoringClassPageProc(page, message, wParam, lParam, FillCourse, StoreCourse, [page](int id, uint32_t code) -> LResult {
    if (id != kChangeCourse || code != BN_CLICKED) return 0;
    Hwnd combo = GetDlgItem(page, kCourseCombo);
    const int item = ComboGetCurSel(combo);
    // Lists the controls of the chosen key without touching the class; StoreCourse later takes
    // whatever the combo has selected.
    if (item >= 0) ShowCourseControls(page, ComboGetItemText(combo, item));
    NoteClassPageChange(page);
    return 1;
  });
}

}  // namespace tikora
