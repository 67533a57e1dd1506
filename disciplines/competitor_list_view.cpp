/*
 * Builds the competitor list of a dialog and its class check boxes, and translates between list
 * rows and competitors. The window that fills the list stores each competitor's index as item
 * data; the row functions go by that index, because sorting changes the row numbers. The
 * template's list control has to exist before the real list view is made from it.
 */
#include "disciplines/competitor_list_view.h"

#include <algorithm>

#include "core/event_data.h"
#include "core/text_utils.h"
#include "services/class_selection.h"
#include "platform/window/dialog.h"
#include "platform/window/list_view.h"
#include "platform/window/window.h"
#include "results/list_line.h"

namespace tikora {

using namespace platform;

void AddCompetitorListControls(DialogTemplate* t, int listHeight) {
  t->controls.push_back(ListView(kCompetitorListTemplate, 10, 6, 300, listHeight));
  t->controls.push_back(Label(-1, "Sarjat", 318, 6, 60, 9));
  t->controls.push_back(CheckBox(kClassGridFirst, "Check1", 318, 18, 44, 10));
}

// The template control only lends its size: it is measured, destroyed and replaced under the same
// id, by which GetDlgItem and the notifications know the new list. If a column cannot be added,
// the unfinished list is destroyed and 0 returned.
Hwnd CreateCompetitorListView(Hwnd dialog, const char* name, int bibWidth, int nameWidth) {
  const Hwnd model = GetDlgItem(dialog, kCompetitorListTemplate);
  if (!model) return 0;
  const Rect r = GetWindowRect(model);
  DestroyWindow(model);
  const Rect at = DialogUnitsToPixels(10, 6, 0, 0);
  const Hwnd list = CreateControl(dialog, WindowKind::ListView, kCompetitorListTemplate, name,
                                  WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL |
                                      LVS_SHOWSELALWAYS,
                                  Rect{at.left, at.top, at.left + r.Width(), at.top + r.Height()});
  if (!list) return 0;
  if (ListViewInsertColumn(list, 0, "Nro", bibWidth) < 0 || ListViewInsertColumn(list, 1, "Nimi", nameWidth) < 0) {
    DestroyWindow(list);
    return 0;
  }
  return list;
}

std::string BibCellText(int competitor) {
  const Competitor& c = CompetitorAt(competitor);
  // Being out of the results goes before a comment, so a competitor with both shows the star.
  if (c.flags & kFlagOutOfResults) return Format("%d *", c.bib);
  if (c.flags & kFlagHasComment) return Format("%d !", c.bib);
  return Format("%d", c.bib);
}

std::string CompetitorName(int competitor) {
  const Competitor& c = CompetitorAt(competitor);
  return std::string(c.name.data(), static_cast<size_t>(std::max(0, TrimmedLength(c.name.data(), 32))));
}

// Calls the box maker with filter -1 first and then with the real filter. If the first call fails,
// the second is not made.
int CreateIndividualClassGrid(Hwnd dialog, bool onlyPenaltyUnit) {
  if (CreateClassCheckboxes(dialog, kClassGridFirst, -1, 3, kClassBoxLimit, false) < 0) return -1;
  int filter = kNoHeader | kNoTeamResult | kNoAuxiliary | kNoRelay;
  if (onlyPenaltyUnit) filter |= kOnlyWithSplits;  // in a grid: classes without a penalty unit
  return CreateClassCheckboxes(dialog, kClassGridFirst, filter, 3, kClassBoxLimit, false);
}

std::vector<int> CheckedClassMembers(Hwnd dialog) {
  std::vector<int> members;
  for (int i = 0; i < Event().CompetitorCount(); ++i)
    if (ClassBoxTicked(dialog, CompetitorAt(i).classIndex)) members.push_back(i);
  return members;
}

int HighlightCompetitorRow(Hwnd list, int competitor) {
  if (competitor < 0) return -1;
  const int row = ListViewFindParam(list, competitor);
  if (row < 0) return -1;
  // Row -1 stands for all rows, so the old selection is cleared before the new row is marked.
  ListViewSetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  ListViewSetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ListViewEnsureVisible(list, row);
  return row;
}

int RowCompetitor(Hwnd list, int row) {
  if (row < 0) return -1;
  bool ok = false;
  // Index 0 is a real competitor, so a failed read is told by the flag and not by the value.
  const LParam data = ListViewGetItemParam(list, row, &ok);
  return ok ? static_cast<int>(data) : -1;
}

void KeepColumnWidths(Hwnd list, std::array<int, 3>* widths) {
  if (!list) return;
  for (int k = 0; k < 3; ++k) {
    // A column that reads as 0 or less keeps its earlier width, so a missing column does not wipe
    // out the saved one.
    const int w = ListViewGetColumnWidth(list, k);
    if (w > 0) (*widths)[static_cast<size_t>(k)] = w;
  }
}

}  // namespace tikora
