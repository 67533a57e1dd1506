// The fee and relay pages of the class sheet: the entry fees with the fee totals of the
// class's competitors, and the relay set-up with its leg numbering and leg classes.
#include <cmath>
#include <cstdio>
#include <string>

#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/property_sheet.h"
#include "registration/class_sheet.h"
#include "registration/class_sheet_internal.h"
#include "registration/relay_leg_classes.h"
#include "registration/sheet_controls.h"
#include "results/comments.h"

namespace tikora {

using namespace platform;
using namespace sheet_ids;

namespace {

int Index() { return ClassSheet().sheetClassIndex; }

std::string Text(const char* format, double value) {
  char text[32];
  snprintf(text, sizeof text, format, value);
  return text;
}

// A box of up to `limit` characters read as a decimal number, ',' or '.' as the point.
double Decimal(Hwnd page, int id, size_t limit) {
  std::string text = GetDlgItemText(page, id).substr(0, limit);
  return ParseDecimal(text.data());
}

// ---- fees ----

void FillFees(Hwnd page) {
  ClassSheetState& s = ClassSheet();
  s.lastPage = kClassPageFee;
  // Set before the first control is written, since setting an edit box's text raises a change
  // notice just as typing does.
  s.pageFilling = true;
  const ClassRecord& c = ClassAt(Index());
  CheckDlgButton(page, kFeeHasComment, (c.flags[1] & kClassHasComment) ? BST_CHECKED : BST_UNCHECKED);
  // Fees are kept as whole hundredths: 1250 shows as 12.50.
  SetDlgItemText(page, kFee, Text("%.2f", c.fee / 100.0));
  SetDlgItemText(page, kLateFee, Text("%.2f", c.lateFee / 100.0));
  float fees = 0, lateFees = 0;
  // The totals use the fees stored in the class records, so an amount typed but not yet stored is
  // not in them.
  SumClassFees(Index(), &fees, &lateFees);
  SetDlgItemText(page, kFeeSum, Text("%7.2f", fees));
  SetDlgItemText(page, kLateFeeSum, Text("%7.2f", lateFees));
  SetDlgItemText(page, kFeeTotal, Text("%7.2f", static_cast<double>(fees + lateFees)));
  ClassPageFilled(page);
}

int16_t FeeOf(Hwnd page, int id) {
  // Held in single precision first, so 12.5 gives 1250.
  const float hundredths = static_cast<float>(Decimal(page, id, 9) * 100);
  // Written as a negated comparison so that NaN fails it too. The range must be checked before the
  // cast, because converting a float that int16_t cannot hold is undefined: 400 gives 40000 and is
  // stored as 0.
  if (!(std::fabs(hundredths) < 32768.0f)) return 0;
  // The cast drops the fraction, which is why the float matters: 0.29 * 100 is 28.999999999999996
  // in double precision and would become 28, but rounds to 29 as a float.
  return static_cast<int16_t>(hundredths);
}

bool StoreFees(Hwnd page) {
  ClassRecord& c = ClassAt(Index());
  const int16_t fee = FeeOf(page, kFee);
  const int16_t lateFee = FeeOf(page, kLateFee);
  c.fee = fee;
  c.lateFee = lateFee;
  // Never refuses the page, unlike StoreRelay: an amount out of range has already become 0.
  return true;
}

void EditComment(Hwnd page) {
  const int cls = Index();
  DialogBox(page, "OUNASVAARA", CommentsDlgProc, MakeLParam(static_cast<uint32_t>(cls), 0xFFFF));
  // Read again from the record, since the dialog may have added or removed the comment.
  CheckDlgButton(page, kFeeHasComment, (ClassAt(cls).flags[1] & kClassHasComment) ? BST_CHECKED : BST_UNCHECKED);
  PropSheetChanged(GetParent(page), page);
}

void MakeFeeDefaults(Hwnd page) {
  const std::string ini = WorkFilePath("Tikora.ini");
  // Saves the texts as they stand in the boxes, without FeeOf's range check and without touching
  // the class record.
  ProfileWriteString("Oletus", "L", GetDlgItemText(page, kFee), ini);
  ProfileWriteString("Oletus", "M", GetDlgItemText(page, kLateFee), ini);
}

// ---- relay ----

void ShowRelayControls(Hwnd page, bool relay) {
  for (int id : {kLegCount, kPairSize, kLegClasses}) ShowDlgItem(page, id, relay);
  if (!relay) return;
  const ClassRecord& c = ClassAt(Index());
  // The same-bib flag wins if both flags are set; leg first has no flag of its own and is what
  // remains when neither is set.
  const int numbering = (c.flags[0] & kClassSameBibAllLegs) ? kSameBib
                        : (c.flags[0] & kClassLegPrintedLast) ? kLegLast
                                                               : kLegFirst;
  // Clears the other buttons in the id range, so kLegLast has to lie between these two ids.
  CheckRadioButton(page, kLegFirst, kSameBib, numbering);
  FillLegClassCombo(Index(), page, kLegClasses);
}

void FillRelay(Hwnd page) {
  ClassSheetState& s = ClassSheet();
  s.lastPage = kClassPageRelay;
  s.pageFilling = true;
  const ClassRecord& c = ClassAt(Index());
  // The leg count comes from the sheet's state, not the class record; StoreRelay and the
  // individual button keep that state up to date.
  const bool relay = s.legs >= 1;
  CheckDlgButton(page, kIndividual, relay ? BST_UNCHECKED : BST_CHECKED);
  CheckDlgButton(page, kRelay, relay ? BST_CHECKED : BST_UNCHECKED);
  if (relay) {
    SetDlgItemInt(page, kLegCount, s.legs);
    // The size is stored less one: 2 in the bits shows as 3, and 0 leaves the box blank.
    const int pair = c.flags[1] & kClassPairSprintMask;
    SetDlgItemText(page, kPairSize, pair ? std::to_string(pair + 1) : std::string());
  }
  ShowRelayControls(page, relay);
  ClassPageFilled(page);
}

bool StoreRelay(Hwnd page) {
  ClassSheetState& s = ClassSheet();
  ClassRecord& c = ClassAt(Index());
  if (IsDlgButtonChecked(page, kRelay)) {
    const int legs = std::atoi(GetDlgItemText(page, kLegCount).substr(0, 5).c_str());
    // Checked before anything is changed, so a refused page leaves both the sheet state and the
    // record as they were. The upper limit is what the record's one-byte leg count can hold.
    if (legs < 1 || legs > 255) {
      MessageBox(page, "Osuuksien m\xe4\xe4r\xe4 puuttuu", "Virhe", MB_OK | MB_ICONSTOP);
      return false;
    }
    s.legs = legs;
  } else {
    s.legs = 0;
  }
  // Cleared first for both choices, so a class turned individual keeps neither legs nor a
  // numbering flag; the relay branch then sets them anew.
  c.legs = 0;
  c.flags[0] &= static_cast<uint8_t>(~(kClassSameBibAllLegs | kClassLegPrintedLast));
  if (s.legs >= 1) {
    c.legs = static_cast<uint8_t>(s.legs);
    const int size = std::atoi(GetDlgItemText(page, kPairSize).substr(0, 2).c_str());
    c.flags[1] &= static_cast<uint8_t>(~kClassPairSprintMask);
    // Sizes 2 to 4 are stored as 1 to 3. A blank box or another number leaves the bits just
    // cleared at 0, meaning no pair size.
    if (size >= 2 && size <= 4) c.flags[1] |= static_cast<uint8_t>(size - 1);
    if (IsDlgButtonChecked(page, kSameBib))
      c.flags[0] |= kClassSameBibAllLegs;
    else if (IsDlgButtonChecked(page, kLegLast))
      c.flags[0] |= kClassLegPrintedLast;
  }
  return true;
}

}  // namespace

// Class 0 sums over all classes. Returns the number of late entries, and both pointers must be
// valid. With a fee of 1250 and a late fee of 500, two competitors of whom one is late give 25.00,
// 5.00 and 1.
int SumClassFees(int cls, float* fees, float* lateFees) {
  *fees = 0;
  *lateFees = 0;
  int late = 0;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    if (cls != 0 && c.classIndex != cls) continue;
    // An index outside the class table must be skipped before it reaches ClassAt; this matters
    // when summing all classes, where the test above lets every competitor through.
    if (c.classIndex < 0 || c.classIndex > Event().ClassCount()) continue;
    const ClassRecord& k = ClassAt(c.classIndex);
    *fees += k.fee / 100.0f;
    // The late fee comes on top of the ordinary fee, which a late entry has already been charged
    // above.
    if (c.flags & kFlagLateEntry) {
      *lateFees += k.lateFee / 100.0f;
      ++late;
    }
  }
  return late;
}

LResult ClassFeePageProc(Hwnd page, uint32_t message, WParam wParam, LParam lParam) {
  // The shared page procedure gets the fill and store functions as callbacks; the lambda adds only
  // this page's two buttons.
  return StoringClassPageProc(page, message, wParam, lParam, FillFees, StoreFees, [page](int id, uint32_t code) -> LResult {
    if (code != BN_CLICKED) return 0;
    if (id == kEditComment) EditComment(page);
    if (id == kMakeFeeDefaults) MakeFeeDefaults(page);
    return 1;
  });
}

LResult ClassRelayPageProc(Hwnd page, uint32_t message, WParam wParam, LParam lParam) {
  return StoringClassPageProc(page, message, wParam, lParam, FillRelay, StoreRelay, [page](int id, uint32_t code) -> LResult {
    if (code != BN_CLICKED) return 0;
    if (id == kRelay) {
      CheckDlgButton(page, kIndividual, BST_UNCHECKED);
      CheckDlgButton(page, kRelay, BST_CHECKED);
      // The sheet's leg count is not set here: it is taken from the box when StoreRelay runs.
      ShowRelayControls(page, true);
    } else if (id == kIndividual) {
      CheckDlgButton(page, kIndividual, BST_CHECKED);
      CheckDlgButton(page, kRelay, BST_UNCHECKED);
      ShowRelayControls(page, false);
      // Zeroed at once, so filling the page again before it is stored still shows an individual
      // class.
      ClassSheet().legs = 0;
    }
    // Reached by a click on any of the page's buttons, so the numbering choices count as changes
    // too.
    NoteClassPageChange(page);
    return 1;
  });
}

}  // namespace tikora
