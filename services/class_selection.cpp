/*
 * Fills combos, check-box grids and list boxes with classes and competitors. The class or
 * competitor index travels as item data or inside the control id, so a choice is read back without
 * parsing its text. A filter number decides which classes are listed: the combo and the grid share
 * one set of tests, then read some bits differently. The grid has to be measured from its template
 * box before it is built, because cell size, position and font are kept in the shared
 * ClassSelection state, beside the two filter-box bits.
 */
#include "services/class_selection.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/event_data.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/window.h"
#include "core/point_nodes.h"

namespace tikora {

using namespace platform;

ClassSelectionData& ClassSelection() {
  static ClassSelectionData state;
  return state;
}

std::string ClassCodeField(int cls) {
  const ClassRecord& c = ClassAt(cls);
  // The code may fill its array with no closing zero, so the length is bounded by the array.
  // Padding then gives equal widths: "H21" becomes "H21" and three spaces.
  std::string code(c.code.data(), strnlen(c.code.data(), c.code.size()));
  code.resize(c.code.size(), ' ');
  return code;
}

namespace {

bool IsSprintClass(const ClassRecord& c) { return (c.flags[1] & kClassSprint) != 0; }
int SprintPhase(const ClassRecord& c) { return c.flags[2] & kClassSprintPhaseMask; }

// The bits both readings share.
bool PassesCommonBits(int cls, int filter) {
  // Class 0 is decided by kNoHeader alone; even kOnlyAuxiliary leaves it in.
  if (cls == 0) return !(filter & kNoHeader);
  const ClassRecord& c = ClassAt(cls);
  const int kind = ClassKindOf(c);
  if ((filter & kOnlyAuxiliary) && kind == kKindNormal) return false;
  if ((filter & kNoIndividual) && c.legs == 0 && kind == kKindNormal) return false;
  if ((filter & kNoRelay) && c.legs > 0) return false;
  if ((filter & kNoAuxiliary) && kind == kKindAuxiliary) return false;
  if ((filter & kNoTeamResult) && kind == kKindTeamResult) return false;
  if ((filter & kNoSprint) && IsSprintClass(c)) return false;
  return true;
}

// kOnlyFirstPhase asks for a point list here and kNoFirstPhase is not tested, so a combo filter
// can list other classes when given to the grid.
bool PassesGridFilter(int cls, int filter) {
  if (!PassesCommonBits(cls, filter)) return false;
  if (cls == 0) return true;
  const ClassRecord& c = ClassAt(cls);
  if ((filter & kOnlyFirstPhase) && c.pointList == kNoNode) return false;
  if ((filter & kOnlySprint) && SprintPhase(c) == 0) return false;
  if ((filter & kOnlyWithSplits) && GetClassPenaltyUnit(cls) < 0) return false;
  return true;
}

}  // namespace

bool ClassPassesFilter(int cls, int filter) {
  if (!PassesCommonBits(cls, filter)) return false;
  if (cls == 0) return true;
  const ClassRecord& c = ClassAt(cls);
  if ((filter & kNoFirstPhase) && SprintPhase(c) == 1) return false;
  // With this bit and kNoFirstPhase both set, only class 0 can pass.
  if ((filter & kOnlyFirstPhase) && SprintPhase(c) != 1) return false;
  if ((filter & kOnlySprint) && !IsSprintClass(c)) return false;
  if ((filter & kOnlyWithSplits) && c.pointList == kNoNode) return false;
  return true;
}

int FillClassCombo(Hwnd combo, int selected, int filter) {
  CompetitionHeader& header = Event().Header();
  // Writes into the competition's own header, so the code stays after the combo is filled. The
  // unsigned cast keeps characters above 0x7F from counting as below '0'.
  if (static_cast<unsigned char>(header.code[0]) < '0') std::memcpy(header.code.data(), "TIKORA", 6);
  ComboResetContent(combo);
  int first = 0;
  if (selected == 0) {
    ComboSetItemData(combo, ComboAddString(combo, " .ei. "), 0);
    first = 1;
  }
  int chosen = -1;
  for (int cls = first; cls <= Event().ClassCount(); ++cls) {
    if (!ClassPassesFilter(cls, filter)) continue;
    const int item = ComboAddString(combo, ClassCodeField(cls));
    ComboSetItemData(combo, item, cls);
    // A class to select that is left out passes the choice to the next one listed.
    if (chosen < 0 && selected > 0 && cls >= selected) chosen = item;
  }
  const int count = ComboGetCount(combo);
  // With classes 3 and 7 listed, selecting 5 gives 7, while selecting 9 finds nothing at or after
  // it and falls back to the first item. A selection of 0 also ends there.
  if (count > 0) ComboSetCurSel(combo, chosen >= 0 ? chosen : 0);
  return count;
}

int GetComboSelection(Hwnd combo) {
  if (!IsWindow(combo)) return -2;
  const int item = ComboGetCurSel(combo);
  if (item < 0) return -1;
  return static_cast<int>(ComboGetItemData(combo, item));
}

// Searches by item data because filtered-out classes make positions differ from class numbers. The
// combo's selection is left alone when the class is not listed.
int SelectClassInCombo(Hwnd combo, int cls) {
  for (int item = 0; item < ComboGetCount(combo); ++item) {
    if (ComboGetItemData(combo, item) != cls) continue;
    ComboSetCurSel(combo, item);
    return cls;
  }
  return -1;
}

int CreateClassCheckboxes(Hwnd dialog, int firstId, int filter, int columns, int limit, bool ticked) {
  ClassSelectionData& s = ClassSelection();
  if (filter == -1) {
    const Hwnd model = GetDlgItem(dialog, firstId);
    if (!model) return -1;
    const Rect r = GetWindowRect(model);
    s.cellWidth = r.Width();
    s.cellHeight = r.Height();
    s.cellLeft = r.left;
    s.cellTop = r.top;
    s.cellFont = GetWindowFont(model);
    // The template box has the id that class 0's box would take, so it must be gone before the
    // grid is made.
    DestroyWindow(model);
    return 0;
  }
  if (filter == -2) {
    // Ids follow the class index while the limit counts boxes made, so a box's id can lie beyond
    // firstId + limit.
    const int last = std::max(limit, Event().MaxClasses());
    for (int i = 0; i <= last; ++i)
      if (Hwnd box = GetDlgItem(dialog, firstId + i)) DestroyWindow(box);
    return 0;
  }
  // Keeps the division and remainder below from dividing by zero.
  columns = std::max(columns, 1);
  int made = 0;
  for (int cls = 0; cls <= Event().ClassCount() && made < limit; ++cls) {
    if (!PassesGridFilter(cls, filter)) continue;
    // Placed by boxes made, not by class, so filtered-out classes leave no holes. With 4 columns
    // the sixth box (made = 5) goes to column 1 of row 1, counted from 0.
    const int x = s.cellLeft + (s.cellWidth + 2) * (made % columns);
    const int y = s.cellTop + (s.cellHeight + 2) * (made / columns);
    char text[8];
    std::snprintf(text, sizeof text, "%6.6s", ClassCodeField(cls).c_str());
    const Hwnd box = CreateControl(dialog, WindowKind::AutoCheckBox, firstId + cls, text,
                                   WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                                   Rect{x, y, x + s.cellWidth, y + s.cellHeight});
    if (!box) return -1;
    SetWindowFont(box, s.cellFont);
    if (ticked) ButtonSetCheck(box, BST_CHECKED);
    ++made;
  }
  return made;
}

// An unticked box adds its exclusions: 3 gives no filter, 2 gives 0x2, 1 gives 0x24 and 0 gives
// 0x26.
int FilterOfBoxes(uint8_t boxes) {
  int filter = 0;
  if (!(boxes & 1)) filter |= kNoIndividual;
  if (!(boxes & 2)) filter |= kNoRelay | kNoTeamResult;
  return filter;
}

bool ClassBoxTicked(Hwnd dialog, int cls) {
  return GetDlgItem(dialog, kClassBoxBase + cls) && IsDlgButtonChecked(dialog, kClassBoxBase + cls) == BST_CHECKED;
}

// Classes without a box are passed over, and `pick` is not called for them.
void TickClassBoxes(Hwnd dialog, const std::function<bool(int cls)>& pick) {
  for (int cls = 0; cls <= Event().ClassCount(); ++cls)
    if (GetDlgItem(dialog, kClassBoxBase + cls))
      CheckDlgButton(dialog, kClassBoxBase + cls, pick(cls) ? BST_CHECKED : BST_UNCHECKED);
}

// The measuring call comes first and uses up the template box; the filter boxes are then set from
// the remembered bits, and the same bits choose the classes of the grid.
int InitClassCheckboxes(Hwnd dialog, int columns, int limit, bool ticked, int baseFilter) {
  CreateClassCheckboxes(dialog, kClassBoxBase, -1, columns, limit, ticked);
  const uint8_t boxes = ClassSelection().filterBoxes;
  CheckDlgButton(dialog, kIndividualBox, (boxes & 1) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kTeamsBox, (boxes & 2) ? BST_CHECKED : BST_UNCHECKED);
  return CreateClassCheckboxes(dialog, kClassBoxBase, baseFilter | FilterOfBoxes(boxes), columns, limit, ticked);
}

int RefilterClassCheckboxes(Hwnd dialog, int columns, int limit, bool ticked) {
  uint8_t boxes = 0;
  if (IsDlgButtonChecked(dialog, kIndividualBox) == BST_CHECKED) boxes |= 1;
  if (IsDlgButtonChecked(dialog, kTeamsBox) == BST_CHECKED) boxes |= 2;
  ClassSelection().filterBoxes = boxes;
  // The old boxes go first, or the new ones would share their ids. Ticks set by the operator are
  // not carried over; each new box starts as `ticked` says.
  CreateClassCheckboxes(dialog, kClassBoxBase, -2, columns, limit, ticked);
  return CreateClassCheckboxes(dialog, kClassBoxBase, kNoHeader | FilterOfBoxes(boxes), columns, limit, ticked);
}

int AddCompetitorListRow(Hwnd dialog, int listId, int competitor, bool select) {
  const Hwnd list = GetDlgItem(dialog, listId);
  if (competitor < 0) {
    ListBoxResetContent(list);
    return 0;
  }
  const Competitor& c = CompetitorAt(competitor);
  char bib[16];
  std::snprintf(bib, sizeof bib, "%4d.", c.bib);
  const std::string row = std::string(bib) + "\t " + TrimmedField(ClassAt(c.classIndex).code.data(), 6) + "\t " +
                          TrimmedField(c.name.data(), 32) + "\t " + TrimmedField(c.club.data(), 36);
  const int item = ListBoxAddString(list, row);
  // SelectCompetitorRow finds the row by this index. It is not updated when competitor records
  // move, so the list must then be filled again.
  ListBoxSetItemData(list, item, competitor);
  if (select) ListBoxSetCurSel(list, item);
  return item;
}

// Rows are added in competitor index order, and none is selected.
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
  return -1;
}

}  // namespace tikora
