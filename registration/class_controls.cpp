/*
 * Fills combos, check boxes and list boxes from the event's class and competitor records. Each
 * combo item and list row carries its record's index as item data, and the select functions search
 * by that index, because filtering makes positions differ from indexes. The combo and the check
 * boxes share one filter test, so the same filter offers the same classes in both, except that the
 * check boxes start at class 1.
 */
#include "registration/class_controls.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/event_data.h"
#include "core/text_utils.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"

namespace tikora {

using namespace platform;

std::string TrimmedFieldText(const char* field, int width) {
  // The field may fill its whole width without a zero byte, so exactly `width` bytes are copied
  // before the cut; the caller must not pass more than the field holds.
  std::string text(field, static_cast<size_t>(width));
  text = text.c_str();
  const size_t first = text.find_first_not_of(' ');
  // An all-blank field ends here; substr would throw on npos.
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool ClassPassesFilter(int cls, int filter) {
  // Class 0 is the header entry: only kNoHeader can drop it, and the other bits are not tested on
  // it.
  if (cls == 0) return !(filter & kNoHeader);
  const ClassRecord& c = ClassAt(cls);
  const int kind = ClassKindOf(c);
  if ((filter & kOnlyAuxiliary) && kind != kKindAuxiliary) return false;
  if ((filter & kNoAuxiliary) && kind == kKindAuxiliary) return false;
  if ((filter & kNoTeamResult) && kind == kKindTeamResult) return false;
  if ((filter & kNoRelay) && c.legs > 0) return false;
  if ((filter & kOnlyFirstPhase) && (c.flags[2] & kClassSprintPhaseMask) != 1) return false;
  return true;
}

int FillClassCombo(Hwnd combo, int selected, int filter) {
  ComboResetContent(combo);
  int chosen = -1;
  for (int cls = 0; cls <= Event().ClassCount(); ++cls) {
    if (!ClassPassesFilter(cls, filter)) continue;
    const int item = ComboAddString(combo, TrimmedFieldText(ClassAt(cls).code.data(), 6));
    ComboSetItemData(combo, item, cls);
    // Keeps the item's position, not the class: with class 1 filtered out, class 2 may be item 1.
    if (cls == selected) chosen = item;
  }
  const int count = ComboGetCount(combo);
  if (count > 0) ComboSetCurSel(combo, chosen >= 0 ? chosen : 0);
  return count;
}

int SelectClassInCombo(Hwnd combo, int cls) {
  for (int item = 0; item < ComboGetCount(combo); ++item) {
    if (ComboGetItemData(combo, item) != cls) continue;
    ComboSetCurSel(combo, item);
    return cls;
  }
  return -1;
}

int CreateClassCheckboxes(Hwnd dialog, int firstId, int filter, int columns, int frameId) {
  const Rect frame = GetWindowRect(GetDlgItem(dialog, frameId));
  columns = std::max(columns, 1);
  const int width = std::max(40, (frame.right - frame.left - 16) / columns);
  int made = 0;
  for (int cls = 1; cls <= Event().ClassCount(); ++cls) {
    if (!ClassPassesFilter(cls, filter)) continue;
    // Placed by boxes made, so filtered classes leave no gaps, while the id follows the class.
    // With three columns the fifth box (made = 4) lands in the second column of the second row.
    const int x = frame.left + 8 + (made % columns) * width;
    const int y = frame.top + 18 + (made / columns) * 20;
    CreateControl(dialog, WindowKind::AutoCheckBox, firstId + cls, TrimmedFieldText(ClassAt(cls).code.data(), 6),
                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, Rect{x, y, x + width - 4, y + 18});
    ++made;
  }
  return made;
}

int AddCompetitorListRow(Hwnd dialog, int listId, int competitor, bool select) {
  const Hwnd list = GetDlgItem(dialog, listId);
  // A negative competitor only empties the list, and no row is added.
  if (competitor < 0) {
    ListBoxResetContent(list);
    return -1;
  }
  const Competitor& c = CompetitorAt(competitor);
  char bib[16];
  snprintf(bib, sizeof bib, "%4d.", c.bib);
  const int row = ListBoxAddString(list, std::string(bib) + "\t" + TrimmedFieldText(ClassAt(c.classIndex).code.data(), 6) + "\t" +
                                             TrimmedFieldText(c.name.data(), 32) + "\t" + TrimmedFieldText(c.club.data(), 36));
  ListBoxSetItemData(list, row, competitor);
  if (select) ListBoxSetCurSel(list, row);
  return row;
}

int ListClassCompetitors(Hwnd dialog, int listId, int cls) {
  ListBoxResetContent(GetDlgItem(dialog, listId));
  int count = 0;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    if (CompetitorAt(i).classIndex != cls) continue;
    AddCompetitorListRow(dialog, listId, i, false);
    ++count;
  }
  return count;
}

int SelectCompetitorRow(Hwnd dialog, int listId, int competitor) {
  const Hwnd list = GetDlgItem(dialog, listId);
  for (int row = 0; row < ListBoxGetCount(list); ++row) {
    if (ListBoxGetItemData(list, row) != competitor) continue;
    ListBoxSetCurSel(list, row);
    return row;
  }
  // The list's former selection is left as it was.
  return -1;
}

}  // namespace tikora
