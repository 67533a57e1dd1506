/*
 * Carries a class's start numbering between dialog edits and the class record, and decides whether
 * a class may be drawn. Edits are parsed into a StartParameters first and reach the record only
 * when accepted, while the display routines read the record and write dialog fields alone. The
 * chaining and duration routines compute from what the edits hold at that moment, so the
 * previous-class fields must be filled before chaining.
 */
#include "starts/start_parameter_edits.h"

#include <algorithm>
#include <cstdlib>

#include "core/competitor_table.h"
#include "core/event_data.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"

namespace tikora {

using namespace platform;
using namespace start_edit_ids;

namespace {

// Clamping comes before the narrowing: an oversized 64-bit product stops at the limit instead of
// wrapping to the other sign.
TimeValue Held(int64_t t) { return static_cast<TimeValue>(std::clamp<int64_t>(t, INT32_MIN, INT32_MAX)); }

}  // namespace

std::string SecondsText(TimeValue t) {
  char text[kTimeTextSize];
  FormatTime(text, t, kPrecisionSeconds);
  std::string s = text;
  const size_t first = s.find_first_not_of(' ');
  // Text of blanks alone finds no position, and substr would throw on npos.
  return first == std::string::npos ? std::string() : s.substr(first);
}

bool ReadStartParameters(Hwnd dialog, StartParameters* p) {
  const std::string intervalText = GetDlgItemText(dialog, kInterval);
  const int32_t interval = ParseSignedSeconds(intervalText);
  // The upper bound is what the record's 16-bit interval holds, so the cast in
  // StoreStartParameters loses nothing. Zero passes: everyone then starts together.
  if (interval < 0 || interval > INT16_MAX) {
    MessageBox(dialog, intervalText, "L\xe4ht\xf6v\xe4li ei kelpaa", MB_OK | MB_ICONSTOP);
    return false;
  }
  const std::string startText = GetDlgItemText(dialog, kFirstStart);
  // A time of day, read as the class sheet reads it: "10.30" is half past ten.
  const int64_t firstStart = ParseTimeOfDay(startText, kPrecisionSeconds);
  // Midnight itself (0) is accepted; a full day is already too much.
  if (firstStart < 0 || firstStart >= kDayHundredths) {
    MessageBox(dialog, startText, "L\xe4ht\xf6" "aika ei kelpaa", MB_OK | MB_ICONSTOP);
    return false;
  }
  // The target is written only after both checks, so a false return leaves the caller's values as
  // they were.
  p->interval = interval;
  p->parallel = static_cast<int16_t>(GetDlgItemInt(dialog, kParallel));
  p->firstStart = static_cast<int32_t>(firstStart);
  p->firstBib = static_cast<int16_t>(std::strtol(GetDlgItemText(dialog, kFirstBib).c_str(), nullptr, 10));
  return true;
}

bool StoreStartParameters(Hwnd dialog, int cls) {
  StartParameters p;
  if (!ReadStartParameters(dialog, &p)) return false;
  ClassRecord& k = ClassAt(cls);
  k.interval = static_cast<int16_t>(p.interval);
  k.parallel = static_cast<int16_t>(p.parallel);
  k.firstStart = p.firstStart;
  k.firstNumber = static_cast<int16_t>(p.firstBib);
  return true;
}

void ShowStartDuration(Hwnd dialog, int cls) {
  const int parallel = GetDlgItemInt(dialog, kParallel);
  const int athletes = ClassAt(cls).athletes;
  // Rows are rounded up: 10 athletes with 4 in parallel need (10 + 3) / 4 = 3 rows, hence two
  // intervals between first and last; at 60 seconds that is 12000 hundredths, two minutes. An
  // empty class or a parallel below 1 counts as one row, which gives zero and avoids dividing by
  // zero.
  const int rows = (athletes < 1 || parallel < 1) ? 1 : (athletes + parallel - 1) / parallel;
  const int64_t interval = ParseSignedSeconds(GetDlgItemText(dialog, kInterval));
  SetDlgItemText(dialog, kDuration, SecondsText(Held(static_cast<int64_t>(rows - 1) * interval * 100)));
}

void ChainEditsAfterPrevious(Hwnd dialog, int spare) {
  // With 2 spare bibs after bib 40 the first bib is 43, and at a 60-second interval the first
  // start falls three minutes after the previous latest, so the spare bibs keep their start slots.
  SetDlgItemInt(dialog, kFirstBib, GetDlgItemInt(dialog, kPreviousBib) + spare + 1);
  const int64_t previous = static_cast<int64_t>(ParseSignedSeconds(GetDlgItemText(dialog, kPreviousLatest))) * 100;
  const int64_t interval = ParseSignedSeconds(GetDlgItemText(dialog, kInterval));
  SetDlgItemText(dialog, kFirstStart, SecondsText(Held(previous + interval * 100 * (spare + 1))));
}

namespace {

int ResultCount(int cls) {
  int count = 0;
  for (int i = 0; i < Event().CompetitorCount(); ++i)
    count += CompetitorAt(i).classIndex == cls && CompetitorAt(i).totalTime > 0;
  return count;
}

}  // namespace

// The flag is tested first, so the whole competitor table is walked only for an unmarked class.
bool ClassCountsAsDrawn(int cls) { return (ClassAt(cls).flags[0] & kClassDrawn) || ResultCount(cls) > 0; }

// Showing a class writes nothing: a class with results is shown and asked about as drawn
// without marking its record, and class 1 shows its own first start as the previous end.
void ShowClassStartFields(Hwnd dialog, int cls, std::string_view withResult, int spareBibs) {
  const ClassRecord& k = ClassAt(cls);
  SetDlgItemText(dialog, kPreviousLatest, SecondsText(cls == 1 ? k.firstStart : ClassAt(cls - 1).latestStart));
  SetDlgItemInt(dialog, kPreviousBib, cls == 1 ? k.firstNumber : HighestBibInClass(cls - 1));
  const int withResultCount = ResultCount(cls);
  SetDlgItemText(dialog, class_field_ids::kMessage,
                 withResultCount > 0 ? std::to_string(withResultCount) + " " + std::string(withResult) : std::string());
  SetDlgItemText(dialog, kFirstStart, SecondsText(k.firstStart));
  SetDlgItemInt(dialog, class_field_ids::kAthletes, k.athletes);
  SetDlgItemInt(dialog, kFirstBib, k.firstNumber);
  SetDlgItemInt(dialog, kInterval, k.interval);
  SetDlgItemInt(dialog, kParallel, k.parallel);
  SetDlgItemInt(dialog, kSpareBibs, spareBibs);
  SetDlgItemInt(dialog, class_field_ids::kClassNumber, cls);
  // Same rule as ClassCountsAsDrawn, using the count already taken for the message instead of a
  // second walk.
  const bool drawn = (k.flags[0] & kClassDrawn) || withResultCount > 0;
  CheckDlgButton(dialog, class_field_ids::kDrawn, drawn ? BST_CHECKED : BST_UNCHECKED);
}

bool ConfirmRedraw(Hwnd dialog, int cls) {
  if (!ClassCountsAsDrawn(cls)) return true;
  // No is the default button, so a stray Enter keeps the existing order.
  if (MessageBox(dialog, "Uusitaanko arvonta", "Sarja on arvottu", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES)
    return true;
  // Ei leaves the class as drawn; the dialog says so, not a command that did nothing.
  SetDlgItemText(dialog, class_field_ids::kMessage, kRedrawDeclined);
  return false;
}

// True means refused, the opposite sense of ConfirmRedraw: a caller must stop on it.
bool RefuseAuxiliaryDraw(Hwnd dialog, int cls) {
  if (ClassKindOf(ClassAt(cls)) != kKindAuxiliary) return false;
  MessageBox(dialog, "T\xe4t\xe4 sarjatyyppi\xe4(oheissarja) ei arvota", "Lis\xe4tietoa", MB_OK | MB_ICONINFORMATION);
  return true;
}

}  // namespace tikora
