// The name page of the class sheet: code, name, distance, technique and the class kind.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/class_table.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "core/time_value.h"
#include "services/class_selection.h"
#include "platform/codepage.h"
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

// Index k stands for stored phase k + 1: Fill picks kPhaseRadios[phase - 1] and Store turns the
// ticked index back, so the order here is part of the record format.
const int kPhaseRadios[4] = {kQualification, kHeat, kSemiFinal, kFinal};
const int kPrecisionRadios[3] = {kSeconds, kTenths, kHundredths};
// Runs parallel to kPrecisionRadios: a code found at index k ticks the radio at the same index.
const char kPrecisionCodes[3] = {kPrecisionSeconds, kPrecisionTenths, kPrecisionHundredths};

int Index() { return ClassSheet().sheetClassIndex; }

// The code box: six characters at most, trailing blanks cut, upper case (record text).
std::string CodeBoxText(Hwnd page) {
  std::string code = GetDlgItemText(page, kCode);
  if (code.size() > 6) code.resize(6);
  // The cut to six comes first, so blanks it uncovers go too: "AB    X" ends as "AB". For a box of
  // blanks npos + 1 wraps to 0 and the code becomes empty.
  code.erase(code.find_last_not_of(' ') + 1);
  for (char& ch : code) ch = static_cast<char>(Cp1252ToUpper(static_cast<unsigned char>(ch)));
  return code;
}

// The code box checked against the other codes; a refusal is told.
bool CheckedCode(Hwnd page, std::string* code) {
  *code = CodeBoxText(page);
  // Negative means too short and zero accepted; a positive result is the index of the class that
  // already has the code, so it can go straight into ClassAt below.
  const int result = CheckClassCode(Index(), *code);
  if (result < 0) {
    MessageBox(page, *code, "Tunnus on liian lyhyt", MB_OK | MB_ICONSTOP);
    return false;
  }
  if (result > 0) {
    char text[64];
    // Exactly six bytes are copied into a string first, so the print does not depend on a
    // terminator in the record's field.
    snprintf(text, sizeof text, "%s %d=%6.6s", "Sama tunnus on jo", result,
             std::string(ClassAt(result).code.data(), 6).c_str());
    MessageBox(page, text, "Sarjan tunnus ei kelpaa", MB_OK | MB_ICONSTOP);
    return false;
  }
  return true;
}

void EnablePhases(Hwnd page, bool on) {
  for (int id : kPhaseRadios) EnableDlgItem(page, id, on);
}

void EnablePrecisions(Hwnd page, bool on) {
  for (int id : kPrecisionRadios) EnableDlgItem(page, id, on);
}

// A stored own precision other than the three offered becomes the default first.
void SelectOwnPrecision(Hwnd page, ClassRecord& c) {
  int which = -1;
  for (int k = 0; k < 3; ++k)
    if (c.precision == static_cast<uint8_t>(kPrecisionCodes[k])) which = k;
  // The default is looked up in the same table because it need not be one of the three; if it is
  // not, which stays -1 and the radios are left as they are.
  if (which < 0) {
    c.precision = static_cast<uint8_t>(Clock().defaultPrecision);
    for (int k = 0; k < 3; ++k)
      if (c.precision == static_cast<uint8_t>(kPrecisionCodes[k])) which = k;
  }
  if (which >= 0) CheckRadioButton(page, kSeconds, kHundredths, kPrecisionRadios[which]);
}

// A blank field shows as an empty box, and Store turns an empty box back into a blank. The cast
// keeps characters above 0x7F from counting as negative.
std::string CharText(char ch) {
  return static_cast<unsigned char>(ch) > ' ' ? std::string(1, ch) : std::string();
}

void Fill(Hwnd page) {
  ClassSheet().lastPage = kClassPageName;
  const int cls = Index();
  ClassRecord& c = ClassAt(cls);
  // Writing an edit box raises EN_CHANGE, which the page procedure passes to NoteClassPageChange.
  // The flag therefore goes up before the first control is written, and ClassPageFilled comes
  // after the last.
  ClassSheet().pageFilling = true;
  SetDlgItemInt(page, kOrderNumber, cls);
  SetDlgItemText(page, kCode, ClassCodeText(cls));
  SetDlgItemText(page, kClassName, TrimmedField(c.name.data(), 35));
  char distance[32];
  snprintf(distance, sizeof distance, "%.2f", static_cast<double>(c.distance));
  SetDlgItemText(page, kDistance, distance);
  SetDlgItemText(page, kTechnique, CharText(c.technique));
  SetDlgItemText(page, kStartPlace, CharText(c.startPlace));
  const int kind = ClassKindOf(c);
  // The box is the inverse of kClassByPoints: a set bit shows it empty, and Store sets the bit
  // when it is empty.
  CheckDlgButton(page, kTimePlaces, !(c.flags[0] & kClassByPoints) && kind != kKindFitness);
  CheckDlgButton(page, kFitness, kind == kKindFitness);
  CheckDlgButton(page, kAuxiliary, kind == kKindAuxiliary);
  // A class that already has athletes cannot be switched to or from the auxiliary kind here.
  EnableDlgItem(page, kAuxiliary, c.athletes == 0);
  CheckDlgButton(page, kTeamResult, kind == kKindTeamResult);
  ShowDlgItem(page, kOneOnly, kind == kKindTeamResult);
  CheckDlgButton(page, kOneOnly, (c.flags[2] & kClassOneCommonTime) != 0);
  CheckDlgButton(page, kInPoints, (c.flags[1] & kClassInPoints) != 0);
  CheckDlgButton(page, kDrawn, (c.flags[0] & kClassDrawn) != 0);
  const bool sprint = (c.flags[1] & kClassSprint) != 0;
  CheckDlgButton(page, kSprint, sprint);
  EnablePhases(page, sprint);
  // The phase sits in the low bits of flags[2]. Phase 3 ticks kPhaseRadios[2], the semifinal; 0,
  // or a number above 4, ticks nothing.
  const int phase = c.flags[2] & kClassSprintPhaseMask;
  if (phase >= 1 && phase <= 4) CheckRadioButton(page, kQualification, kFinal, kPhaseRadios[phase - 1]);
  CheckDlgButton(page, kOwnPrecision, c.precision != 0);
  EnablePrecisions(page, c.precision != 0);
  if (c.precision != 0) SelectOwnPrecision(page, c);
  ClassPageFilled(page);
}

// Leaving and applying store alike; false keeps the sheet on the page.
bool Store(Hwnd page) {
  const int cls = Index();
  ClassRecord& c = ClassAt(cls);
  std::string name = GetDlgItemText(page, kClassName);
  // CopyTextBlankControls is told to take 35 characters, so a shorter name is padded to that
  // length first: "H21" gets 32 blanks. A longer one keeps its size and only its start is copied.
  name.resize(std::max<size_t>(name.size(), 35), ' ');
  CopyTextBlankControls(c.name.data(), name.data(), 35);
  std::string code;
  // The code and the fields below it are written only once the code has passed; a refusal has
  // already been told to the user.
  if (!CheckedCode(page, &code)) return false;
  FillField(c.code.data(), 6, code);
  std::string distance = GetDlgItemText(page, kDistance).substr(0, 9);
  c.distance = static_cast<float>(ParseDecimal(distance.data()));
  const std::string technique = GetDlgItemText(page, kTechnique);
  c.technique = technique.empty() ? ' ' : technique[0];
  const std::string place = GetDlgItemText(page, kStartPlace);
  c.startPlace = place.empty() ? ' ' : place[0];
  uint8_t& first = c.flags[0];
  first = static_cast<uint8_t>(IsDlgButtonChecked(page, kTimePlaces) ? first & ~kClassByPoints
                                                                      : first | kClassByPoints);
  first = static_cast<uint8_t>(IsDlgButtonChecked(page, kDrawn) ? first | kClassDrawn : first & ~kClassDrawn);
  // The boxes are independent, so more than one may be ticked: auxiliary wins over team result,
  // and team result over fitness.
  int kind = kKindNormal;
  if (IsDlgButtonChecked(page, kAuxiliary))
    kind = kKindAuxiliary;
  else if (IsDlgButtonChecked(page, kTeamResult))
    kind = kKindTeamResult;
  else if (IsDlgButtonChecked(page, kFitness))
    kind = kKindFitness;
  // The kind is kept from bit 3 upwards, so a kind of 2 is stored as 16; the by-points and drawn
  // bits set above survive the mask.
  first = static_cast<uint8_t>((first & ~kClassKindMask) | (kind << 3));
  uint8_t& third = c.flags[2];
  third = static_cast<uint8_t>(IsDlgButtonChecked(page, kOneOnly) ? third | kClassOneCommonTime
                                                                   : third & ~kClassOneCommonTime);
  c.precision = 0;
  if (IsDlgButtonChecked(page, kOwnPrecision)) {
    c.precision = kPrecisionHundredths;
    if (IsDlgButtonChecked(page, kSeconds))
      c.precision = kPrecisionSeconds;
    else if (IsDlgButtonChecked(page, kTenths))
      c.precision = kPrecisionTenths;
  }
  // Cleared for every class, so one that stops being a sprint keeps no old phase, and a new phase
  // can simply be ORed in.
  third &= static_cast<uint8_t>(~kClassSprintPhaseMask);
  uint8_t& second = c.flags[1];
  if (IsDlgButtonChecked(page, kSprint)) {
    second |= kClassSprint;
    // The final is the fallback when none of the first three radios is ticked; a ticked kHeat is
    // index 1 and gives phase 2.
    int phase = 4;
    for (int k = 0; k < 3; ++k)
      if (IsDlgButtonChecked(page, kPhaseRadios[k])) phase = k + 1;
    third = static_cast<uint8_t>(third | phase);
  } else {
    second &= static_cast<uint8_t>(~kClassSprint);
  }
  second = static_cast<uint8_t>(IsDlgButtonChecked(page, kInPoints) ? second | kClassInPoints
                                                                     : second & ~kClassInPoints);
  return true;
}

// The checked code goes into the record at once, but the generated name only into the box, from
// where Store takes it.
void MakeDefaultName(Hwnd page) {
  std::string code;
  // A code is checked before it goes into the record, here as on leaving the page.
  if (!CheckedCode(page, &code)) return;
  ClassRecord& c = ClassAt(Index());
  FillField(c.code.data(), 6, code);
  char name[36];
  FillField(name, 35, "");
  MakeClassLongName(code, name, 0);
  SetDlgItemText(page, kClassName, TrimmedField(name, 35));
}

// Index 0, the competition's own record, cannot be moved, and a position that is no number or is
// below 1 is ignored. FollowClassMove gets the index MoveClass returned, not the number typed.
void MoveToPosition(Hwnd page) {
  const int cls = Index();
  bool ok = false;
  const int position = GetDlgItemInt(page, kOrderNumber, &ok, false);
  if (cls < 1 || !ok || position < 1) return;
  const int moved = MoveClass(cls, position);
  FollowClassMove(cls, moved);
}

}  // namespace

LResult ClassNamePageProc(Hwnd page, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG:
      EditSetLimit(GetDlgItem(page, kClassName), 35);
      EditSetLimit(GetDlgItem(page, kCode), 6);
      if (Index() == 0) {
        SetDlgItemText(page, kCodeLabel, "Kisan tunnus");
        // The literal is split after \xf6 because a hex escape swallows every hex digit that
        // follows, and the next letter, a, is one.
        SetDlgItemText(page, kDrawn, "Ei l\xe4ht\xf6" "aikamuutoksia");
        ShowDlgItem(page, kMakeName, false);
      }
      return 1;
    case WM_NOTIFY:
      if (HandleStoringPageNotify(page, lParam, Fill, Store)) return 1;
      if (NotifyHeader(lParam)->code == PSN_QUERYCANCEL) {
        std::string code;
        // A result of 1 stops the cancel, so the sheet cannot be closed this way either while the
        // code box holds a refused code.
        SetDlgMsgResult(page, CheckedCode(page, &code) ? 0 : 1);
        return 1;
      }
      return 0;
    case WM_COMMAND: {
      const int id = static_cast<int>(LowWord(wParam));
      const uint32_t code = HighWord(wParam);
      if (code == EN_CHANGE) {
        NoteClassPageChange(page);
        return 0;
      }
      if (code != BN_CLICKED) return 0;
      switch (id) {
        case kTeamResult:
          ShowDlgItem(page, kOneOnly, IsDlgButtonChecked(page, kTeamResult) != 0);
          break;
        case kSprint:
          EnablePhases(page, IsDlgButtonChecked(page, kSprint) != 0);
          break;
        case kOwnPrecision: {
          const bool on = IsDlgButtonChecked(page, kOwnPrecision) != 0;
          if (on) SelectOwnPrecision(page, ClassAt(Index()));
          EnablePrecisions(page, on);
          break;
        }
        // Returns without noting a change: the new text in the name box raises EN_CHANGE, which
        // does that.
        case kMakeName:
          MakeDefaultName(page);
          return 1;
        case kMoveClass:
          MoveToPosition(page);
          return 1;
        // These boxes and radios affect no other control, so a click only marks the page as
        // changed.
        case kAuxiliary:
        case kDrawn:
        case kTimePlaces:
        case kOneOnly:
        case kQualification:
        case kHeat:
        case kSemiFinal:
        case kFinal:
          break;
        default:
          return 0;
      }
      NoteClassPageChange(page);
      return 1;
    }
  }
  return 0;
}

}  // namespace tikora
