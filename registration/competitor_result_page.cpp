// The result page of the competitor sheet: times, penalty, points, rank and status.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/event_data.h"
#include "services/app_state.h"
#include "core/relay_teams.h"
#include "core/result_computation.h"
#include "core/service_hooks.h"
#include "core/text_utils.h"
#include "core/time_value.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/property_sheet.h"
#include "registration/competitor_sheet.h"
#include "registration/competitor_sheet_internal.h"
#include "registration/sheet_controls.h"
#include "results/comments.h"

namespace tikora {

using namespace platform;
using namespace sheet_ids;

namespace {

// Ties a check box to the flags it stands for. The order of the table also gives each box its bit
// in the value of StatusBoxes.
struct StatusBox {
  int id;
  uint32_t flags;
};
// In the order the apply stores them; each clears its flags, then sets them when checked.
const StatusBox kStatusBoxes[] = {
    {kDsq, kFlagDisqualified | kFlagOutOfResults},   {kDns, kFlagDidNotStart | kFlagOutOfResults},
    {kDoctor, kFlagDoctorsNote | kFlagOutOfResults}, {kDnf, kFlagDidNotFinish | kFlagOutOfResults},
    {kCsp, kFlagStatusCsp | kFlagOutOfResults},      {kLapped, kFlagLapped},
    {kRal, kFlagStatusRal},                          {kOutside, kFlagOutsideCompetition},
    {kOwnStart, kFlagOwnStartTime},                  {kMassStart, kFlagMassStarted},
    {kRankGiven, kFlagPlacingFixed},
};

// With the flag set, the record's start and finish count thousandths of a second, otherwise
// hundredths. Penalty and total time stay in hundredths either way, hence the factors of 10 in
// ShowNetTime and Apply.
bool InThousandths(const Competitor& c) { return (c.flags & kFlagThousandths) != 0; }

// A class index outside the table, or a class whose precision is 0, falls back to the clock's
// default.
TimePrecision ClassPrecision(const Competitor& c) {
  if (c.classIndex >= 0 && c.classIndex < Event().MaxClasses() && ClassAt(c.classIndex).precision)
    return static_cast<TimePrecision>(ClassAt(c.classIndex).precision);
  return Clock().defaultPrecision;
}


float ParseFloat(const std::string& text) {
  std::string copy = text;
  return static_cast<float>(ParseDecimal(copy.data()));
}

std::string PointsText(float value) {
  char text[32];
  snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
  return text;
}

void ShowNetTime(Hwnd page, const Competitor& c) {
  TimeValue net = c.finishTime - c.startTime;
  // A difference of 754321 thousandths becomes 75432 hundredths; the last digit is dropped.
  if (InThousandths(c)) net /= 10;
  SetDlgItemText(page, kNetTime, c.finishTime > 0 ? SheetTimeText(net, ClassPrecision(c)) : "");
}

// The boxes whose shown text an apply compares, in the order of resultShown.
constexpr int kShownBoxes[] = {kStart, kFinish, kPenalty, kResult, kPoints, kFisPoints, kRank};

uint32_t StatusBoxes(Hwnd page) {
  uint32_t bits = 0;
  for (size_t k = 0; k < std::size(kStatusBoxes); ++k)
    if (IsDlgButtonChecked(page, kStatusBoxes[k].id)) bits |= 1u << k;
  return bits;
}

// Takes what the boxes now hold as the baseline for Changed and Apply. It must run after the page
// has written its boxes, or the page's own text would pass for a change by the operator.
void NoteShown(Hwnd page) {
  CompetitorSheetState& s = CompetitorSheet();
  for (size_t k = 0; k < std::size(kShownBoxes); ++k) s.resultShown[k] = GetDlgItemText(page, kShownBoxes[k]);
  s.statusShown = StatusBoxes(page);
}

bool Changed(Hwnd page, int id) {
  for (size_t k = 0; k < std::size(kShownBoxes); ++k)
    if (kShownBoxes[k] == id) return GetDlgItemText(page, id) != CompetitorSheet().resultShown[k];
  return true;
}

void Fill(Hwnd page) {
  CompetitorSheetState& s = CompetitorSheet();
  s.pageFilled[kPageResult] = 7;
  Competitor* c = EditedRecord();
  if (!c) return;
  // Setting the text of an edit box sends EN_CHANGE, so fillingDone is 0 for as long as the page
  // writes its own values.
  s.fillingDone = 0;
  SetSheetTitleToName(page);
  const TimePrecision own = InThousandths(*c) ? kPrecisionThousandths : kPrecisionHundredths;
  const TimePrecision precision = ClassPrecision(*c);
  SetDlgItemText(page, kStart, SheetTimeText(c->startTime, own));
  SetDlgItemText(page, kFinish, SheetTimeText(c->finishTime, own));
  SetDlgItemText(page, kPenalty, SheetTimeText(c->penalty, precision));
  SetDlgItemText(page, kResult, SheetTimeText(c->totalTime, precision));
  SetDlgItemText(page, kPoints, PointsText(c->points));
  SetDlgItemText(page, kFisPoints, PointsText(c->racePoints));
  SetDlgItemInt(page, kLaps, c->rounds);
  CheckDlgButton(page, kHasComment, (c->flags & kFlagHasComment) ? BST_CHECKED : BST_UNCHECKED);
  ShowNetTime(page, *c);
  // With the finish after the start and no out-of-results flag the placing is computed and also
  // written to the record, so merely showing the page can change rank. Otherwise a fixed placing
  // is shown as it stands, or the box is left blank.
  if (c->finishTime > c->startTime && !(c->flags & kFlagOutOfResults)) {
    const int placing = Services().competitorPlacing(CompetitorSheet().editedIndex);
    c = EditedRecord();
    c->rank = static_cast<int16_t>(placing);
    SetDlgItemInt(page, kRank, placing);
  } else if (c->flags & kFlagPlacingFixed) {
    SetDlgItemInt(page, kRank, c->rank);
  } else {
    SetDlgItemText(page, kRank, "");
  }
  for (const StatusBox& box : kStatusBoxes) {
    // Five boxes share the out-of-results flag. Were it not masked out, a competitor who did not
    // finish would show all five as checked.
    const uint32_t own = box.flags & ~kFlagOutOfResults;
    CheckDlgButton(page, box.id, (c->flags & own) ? BST_CHECKED : BST_UNCHECKED);
  }
  CheckDlgButton(page, kFromResult, s.computeFromResult ? BST_CHECKED : BST_UNCHECKED);
  EnableDlgItem(page, kResult, s.computeFromResult);
  NoteShown(page);
  PropSheetUnchanged(GetParent(page), page);
  s.fillingDone = 1;
}

void RecomputeTeam(int index) {
  const Competitor& c = CompetitorAt(index);
  if (c.leg == 0) return;
  const int maxLegs = GetMaxLegCount();
  // The places start as -1, the mark of an empty one. Without a team or a first member nothing is
  // computed; otherwise the first member's class gives the number of legs.
  std::vector<int16_t> members(static_cast<size_t>(maxLegs) + 2, -1);
  if (CheckRelayTeam(index, members, maxLegs) < 1 || members[0] < 0) return;
  const int legs = ClassAt(CompetitorAt(members[0]).classIndex).legs;
  ComputeTeamResult(members, legs, legs);
}

void Apply(Hwnd page) {
  CompetitorSheetState& s = CompetitorSheet();
  Competitor* c = EditedRecord();
  if (!c) return;
  const int index = s.editedIndex;
  const TimePrecision precision = ClassPrecision(*c);
  // Only what the operator changed on the page is written: the record may have taken a
  // time here or from another workstation since the page was drawn.
  if (StatusBoxes(page) != s.statusShown) {
    // All the flags are cleared before any is set, because boxes share the out-of-results flag.
    // Handled box by box, a checked kDsq would set it and the unchecked kDns after it would take
    // it away again.
    for (const StatusBox& box : kStatusBoxes) c->flags &= ~box.flags;
    for (const StatusBox& box : kStatusBoxes)
      if (IsDlgButtonChecked(page, box.id)) c->flags |= box.flags;
  }
  // The rank box counts only while the rank is marked as given. Ticking that mark alone is enough
  // to store the number already shown.
  if (IsDlgButtonChecked(page, kRankGiven) && (Changed(page, kRank) || StatusBoxes(page) != s.statusShown))
    c->rank = static_cast<int16_t>(std::strtol(GetDlgItemText(page, kRank).substr(0, 5).c_str(), nullptr, 10));
  // Penalty and start are stored before the finish, as a finish worked out from a typed result
  // uses both.
  if (Changed(page, kPenalty)) c->penalty = ParseTime(GetDlgItemText(page, kPenalty), precision);
  bool thousandths = false;
  if (Changed(page, kStart)) {
    const TimeValue start = ReadTimeOfDay(GetDlgItemText(page, kStart), &thousandths);
    c->flags &= ~kFlagThousandths;
    SetStartTime(index, start, thousandths, false);
  }
  c = EditedRecord();
  // kFromResult decides which box rules. When it is checked the finish box is ignored, and an
  // untouched result leaves the finish as it is.
  if (!IsDlgButtonChecked(page, kFromResult)) {
    if (Changed(page, kFinish)) {
      const TimeValue finish = ReadTimeOfDay(GetDlgItemText(page, kFinish), &thousandths);
      SetFinishTime(index, finish, thousandths);
    }
  } else if (Changed(page, kResult)) {
    // The inverse of the result computation: the result typed is the result computed.
    const TimeValue result = ParseTime(GetDlgItemText(page, kResult), precision);
    const int32_t shooting = Services().penaltyTimeTotal(*c);
    // A result of 360000 less penalty 6000 and shooting 3000 leaves 351000 elapsed; a start of
    // 3600000 then gives finish 3951000. For a record in thousandths, elapsed becomes 3510000
    // before the start is added.
    int64_t elapsed = static_cast<int64_t>(result) - c->penalty - shooting;
    const bool inThousandths = InThousandths(*c);
    if (inThousandths) elapsed *= 10;
    // The sum is made in 64 bits and clamped, so that a huge typed result cannot wrap round in the
    // 32-bit finish.
    const int64_t finish = std::clamp<int64_t>(c->startTime + elapsed, INT32_MIN, INT32_MAX);
    SetFinishTime(index, static_cast<int32_t>(finish), inThousandths);
  }
  c = EditedRecord();
  if (Changed(page, kPoints)) c->points = ParseFloat(GetDlgItemText(page, kPoints));
  if (Changed(page, kFisPoints)) c->racePoints = ParseFloat(GetDlgItemText(page, kFisPoints));
  RecomputeCompetitor(index);
  RecomputeTeam(index);
  c = EditedRecord();
  s.fillingDone = 0;
  // Only the result and net time are redrawn. The new baseline takes the other boxes as typed, so
  // the next apply does not store them again.
  SetDlgItemText(page, kResult, SheetTimeText(c->totalTime, precision));
  ShowNetTime(page, *c);
  NoteShown(page);
  s.fillingDone = 1;
}

// The time goes back into the time list as a free time, and the record loses it.
void ReturnTime(Hwnd page, bool finish) {
  Competitor* c = EditedRecord();
  if (!c) return;
  const Competitor before = *c;
  const TimeValue t = finish ? c->finishTime : c->startTime;
  if (t > 0 && MainWindow()) {
    // The high word carries the letter X. Bit 26 lies above the letter's bits and is set for a
    // time in thousandths: 0x04580000 instead of 0x00580000.
    WParam w = static_cast<WParam>('X') << 16;
    if (InThousandths(*c)) w |= WParam{1} << 26;
    PostMessage(MainWindow(), kMsgAddTime, w, t);
  }
  if (finish)
    c->finishTime = 0;
  else
    c->startTime = 0;
  SetDlgItemText(page, finish ? kFinish : kStart, "");
  NoteUserChange(page);
  PropSheetPressButton(GetParent(page), PSBTN_APPLYNOW);
  NoteSheetWrites(before);
}

}  // namespace

LResult ResultPageProc(Hwnd page, uint32_t message, WParam wParam, LParam lParam) {
  CompetitorSheetState& s = CompetitorSheet();
  switch (message) {
    case WM_INITDIALOG:
      EditSetLimit(GetDlgItem(page, kRank), 5);
      return 1;
    case WM_NOTIFY:
      return HandleCompetitorPageNotify(page, lParam, kPageResult, Fill, Apply, true) ? 1 : 0;
    case WM_COMMAND: {
      const int id = static_cast<int>(LowWord(wParam));
      const uint32_t code = HighWord(wParam);
      if (code == BN_CLICKED) {
        switch (id) {
          case kReturnStart:
            ReturnTime(page, false);
            return 1;
          case kReturnFinish:
            ReturnTime(page, true);
            return 1;
          case kCompute:
            // Computing is an ordinary Apply, pressed after the page is marked as changed even if
            // nothing was typed.
            NoteUserChange(page);
            PropSheetPressButton(GetParent(page), PSBTN_APPLYNOW);
            return 1;
          case kFromResult:
            s.computeFromResult = IsDlgButtonChecked(page, kFromResult) != 0;
            EnableDlgItem(page, kResult, s.computeFromResult);
            if (s.computeFromResult) SetFocus(GetDlgItem(page, kResult));
            return 1;
          case kDsq: case kDns: case kDoctor: case kDnf: case kCsp: case kLapped: case kRal:
          case kOutside: case kOwnStart: case kMassStart: case kRankGiven:
            NoteUserChange(page);
            return 1;
          case kComment:
            if (const Competitor* c = EditedRecord()) {
              // The class index travels in the low word and the competitor index in the high word,
              // 16 bits each. The modal dialog runs its own message loop, in which records can
              // change, so the record is fetched again afterwards.
              DialogBox(GetParent(page), "OUNASVAARA", CommentsDlgProc,
                        MakeLParam(static_cast<uint32_t>(c->classIndex), static_cast<uint32_t>(s.editedIndex)));
              if ((c = EditedRecord()))
                CheckDlgButton(page, kHasComment, (c->flags & kFlagHasComment) ? BST_CHECKED : BST_UNCHECKED);
            }
            return 1;
        }
      }
      // The laps and net time boxes are not among these, as Apply does not store them.
      if (code == EN_CHANGE && (id == kStart || id == kPenalty || id == kFinish || id == kResult ||
                                id == kPoints || id == kFisPoints || id == kRank))
        NoteUserChange(page);
      return 0;
    }
  }
  return 0;
}

}  // namespace tikora
