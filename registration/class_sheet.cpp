/*
 * Runs the property sheet over one class record and holds the helpers its pages share.
 * ShowClassSheet puts the class index, leg count and penalty unit into the single ClassSheetState
 * before it builds the pages, and the pages find their class there. A storing page passes its
 * messages to StoringClassPageProc, which fills it on activation and stores it when it is left or
 * applied. A class move renumbers the index in the state, so the work after the sheet closes reads
 * it from there again and not from the argument.
 */
#include "registration/class_sheet.h"

#include <cstdio>
#include <string>

#include "core/event_data.h"
#include "core/text_utils.h"
#include "core/time_value.h"
#include "network/event_output.h"
#include "platform/window/controls.h"
#include "platform/window/property_sheet.h"
#include "registration/class_delete.h"
#include "registration/class_sheet_internal.h"
#include "registration/competitor_sheet.h"
#include "registration/sheet_controls.h"
#include "results/comments.h"
#include "results/split_values.h"

namespace tikora {

using namespace platform;

ClassSheetState& ClassSheet() {
  static ClassSheetState state;
  return state;
}

std::string ClassCodeText(int cls) {
  char code[8];
  const int length = CopyField(code, ClassAt(cls).code.data(), 6);
  return std::string(code, static_cast<size_t>(length));
}

bool HandleStoringPageNotify(Hwnd page, LParam lParam, void (*fill)(Hwnd), bool (*store)(Hwnd)) {
  switch (NotifyHeader(lParam)->code) {
    case PSN_SETACTIVE:
      fill(page);
      return true;
    case PSN_KILLACTIVE:
      // A property page gives its verdict through the message result, while the return value just
      // says the message was handled: 0 lets the page be left, 1 holds the operator on it.
      SetDlgMsgResult(page, store(page) ? 0 : 1);
      return true;
    case PSN_APPLY:
      SetDlgMsgResult(page, store(page) ? PSNRET_NOERROR : PSNRET_INVALID);
      return true;
  }
  return false;
}

void NoteClassPageChange(Hwnd page) {
  if (!ClassSheet().pageFilling) PropSheetChanged(GetParent(page), page);
}

// A page's fill function raises pageFilling before its first write and calls this last. Without
// the call the flag would stay up and typed changes would no longer enable Apply.
void ClassPageFilled(Hwnd page) {
  ClassSheet().pageFilling = false;
  PropSheetUnchanged(GetParent(page), page);
}

LResult StoringClassPageProc(Hwnd page, uint32_t message, WParam wParam, LParam lParam, void (*fill)(Hwnd),
                             bool (*store)(Hwnd), const std::function<LResult(int id, uint32_t code)>& command) {
  switch (message) {
    case WM_INITDIALOG: return 1;
    case WM_NOTIFY: return HandleStoringPageNotify(page, lParam, fill, store) ? 1 : 0;
    case WM_COMMAND: {
      const int id = static_cast<int>(LowWord(wParam));
      const uint32_t code = HighWord(wParam);
      if (code == EN_CHANGE) {
        if (ClassSheet().pageFilling) return 0;
        NoteClassPageChange(page);
        command(id, code);
        return 0;
      }
      return command(id, code);
    }
  }
  return 0;
}

std::string KmText(float km) {
  char text[24];
  snprintf(text, sizeof text, "%6.2f", static_cast<double>(km));
  return text;
}

float PointLineDistance(Hwnd page, int line) {
  const LParam metres = ListBoxGetItemData(GetDlgItem(page, sheet_ids::kPointList), line);
  // LB_ERR is -1 and would otherwise pass for a distance of -0.001 km. Whole metres give three
  // decimals: 5250 becomes 5.25.
  return metres == LB_ERR ? -1.0f : static_cast<float>(metres) / 1000.0f;
}

// The state holds -1 while no sheet is open, so without the first test a caller asking about class
// -1 would be told yes.
bool IsClassUnderEdit(int cls) { return cls >= 0 && ClassSheet().sheetClassIndex == cls; }

// Moving 5 to 2 turns 5 into 2, 2 into 3 and 4 into 5, while 6 stays. Values below 1, the header
// and "none", pass unchanged.
int MovedClassIndex(int cls, int from, int to) {
  if (cls < 1 || from == to) return cls;
  if (cls == from) return to;
  if (from < to && cls > from && cls <= to) return cls - 1;
  if (from > to && cls >= to && cls < from) return cls + 1;
  return cls;
}

void FollowClassMove(int from, int to) {
  int16_t& at = ClassSheet().sheetClassIndex;
  at = static_cast<int16_t>(MovedClassIndex(at, from, to));
  FollowClassMoveInCompetitorSheet(from, to);
  FollowClassMovesInComments([from, to](int cls) { return MovedClassIndex(cls, from, to); });
}

int ShowClassSheet(Hwnd owner, int cls) {
  ClassSheetState& s = ClassSheet();
  if (cls < 0 || cls > Event().ClassCount()) return 0;
  s.sheetClassIndex = static_cast<int16_t>(cls);
  if (s.startPagePrecision == 0) s.startPagePrecision = static_cast<uint16_t>(Clock().defaultPrecision);
  const ClassRecord& record = ClassAt(cls);
  char head[32];
  snprintf(head, sizeof head, "%d: %6.6s ", cls, std::string(record.code.data(), 6).c_str());
  std::string caption = std::string(head) + std::string(record.name.data(), record.name.size());
  // The explicit length 2 brings the NUL into the set, so the unused tail of the fixed-size name
  // goes along with the blanks.
  caption.erase(caption.find_last_not_of(std::string(" \0", 2)) + 1);
  caption += " Lis\xe4tietoa";
  s.legs = record.legs;
  s.penaltyUnit = cls > 0 ? GetClassPenaltyUnit(cls) : 0;
  if (s.penaltyUnit < 0) s.penaltyUnit = 0;
  // Taken before the sheet opens, because the pages write into the record itself.
  const std::string oldCode = ClassCodeText(cls);

  PropertySheetHeader header;
  header.owner = owner;
  header.caption = caption;
  header.name = "SARJA";
  header.startPage = s.lastPage;
  static const char* const kTitles[kClassPages] = {"Tunnus", "L\xe4ht\xf6" "aika", "Kilpailumaksut", "Viesti",
                                                   "V\xe4liajat ja kierrokset", "Sakot", "Hirven hiihto", "Rata"};
  // Titles, procedures and the ClassPage values share one order, and lastPage holds a ClassPage
  // value: a page inserted in one place must be inserted in all.
  for (int page = 0; page < kClassPages; ++page) {
    static const DialogProc kProcs[kClassPages] = {ClassNamePageProc,     ClassStartPageProc, ClassFeePageProc,
                                                   ClassRelayPageProc,    ClassSplitPageProc, ClassShootingPageProc,
                                                   ClassMooseSkiingPageProc, ClassCoursePageProc};
    const DialogProc& proc = kProcs[page];
    header.pages.push_back({&ClassPageTemplate(page), kTitles[page], proc, page});
  }
  const int result = PropertySheet(header) > 0 ? 1 : 0;

  // A code stored when its page was left stays after a Cancel: its comments follow it
  // either way.
  const int at = s.sheetClassIndex;
  if (at >= 0 && at <= Event().ClassCount() && ClassCodeText(at) != oldCode) MoveClassCommentSections(at, oldCode);
  s.lastClassIndex = s.sheetClassIndex;
  // IsClassUnderEdit answers true for this class until the index is cleared, so that comes before
  // the waiting deletion is tried again.
  s.sheetClassIndex = -1;
  RetryDeletionWaitingForEdit();
  return result;
}

}  // namespace tikora
