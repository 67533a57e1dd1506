/*
 * Two dialogs write hand-entered miss counts through StoreShootingPenalty, which checks the place,
 * updates the competitor's 'B' point node and recomputes a finished result. In the table dialog,
 * Fetch turns the ticked classes into members and an ascending table of shooting distances,
 * FillPenaltyListView draws them, and a stored count leads to a refill that moves on to the next
 * row. In the bib dialog, SearchBib lists the matches, ShowCandidate picks a distance and
 * EnterPenalty stores the count. Each dialog keeps its own static state, and both distance tables
 * end in a large sentinel value that must stay last, because merging, counting and button creation
 * rely on it.
 */
#include "disciplines/shooting_windows.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/event_data.h"
#include "core/point_nodes.h"
#include "core/result_computation.h"
#include "core/text_utils.h"
#include "core/time_value.h"
#include "disciplines/competitor_list_view.h"
#include "services/class_selection.h"
#include "services/history_window.h"
#include "platform/window/controls.h"
#include "platform/window/list_view.h"
#include "platform/window/window.h"
#include "registration/competitor_sheet.h"
#include "results/list_line.h"
#include "results/split_values.h"

namespace tikora {

using namespace platform;

ShootingWindowStateData& ShootingWindowState() {
  static ShootingWindowStateData state;
  return state;
}

// The class is checked before anything is written, so a false return means nodes, result and
// history are unchanged. Any negative count takes the removal branch.
bool StoreShootingPenalty(int competitor, float km, int misses) {
  const Competitor& c = CompetitorAt(competitor);
  if (GetShootingNumber(c.classIndex, km) < 1) return false;
  // The history line takes the count times 100: 3 misses give 300, zero misses give 0, and a
  // removal keeps -100, so it can't be confused with a clean shoot.
  int32_t value = -100;
  if (misses >= 0) {
    SetPointNode(true, competitor, km, static_cast<uint32_t>(misses), 'B');
    value = misses * 100;
  } else {
    RemovePointNodes(true, competitor, km, 'B');
  }
  // Only a competitor with a finish time is recomputed; for the others the node alone is changed
  // here. The node must be in place first, or the recomputation would work from the old count.
  if (CompetitorAt(competitor).finishTime != 0) RecomputeCompetitor(competitor);
  if (HistoryWindow().window) AddHistorySplitLine(competitor, 'B', value, km);
  return true;
}

// The distances must end in a value of kShootingPlaceEnd or more, or hold at least `maximum`
// entries, since the loop has no other bound. Button k gets id templateId + k, which callers use
// to get from a button back to its distance. On -1 the template control is already gone, and
// buttons made before the failure remain.
int CreateDistanceButtons(Hwnd dialog, int templateId, int perColumn, int maximum, const float* distances,
                          uint32_t addedStyle) {
  const Hwnd model = GetDlgItem(dialog, templateId);
  if (!model) return -1;
  // Place, style, kind and font are read before the model is destroyed, as its handle is no use
  // afterwards. Destroying it also frees its id for the first new button.
  const Rect r = GetWindowRect(model);
  const uint32_t style = GetWindowStyle(model);
  const WindowKind kind = GetWindowKind(model);
  const Font font = GetWindowFont(model);
  DestroyWindow(model);
  // Keeps the division and remainder below from dividing by zero.
  perColumn = std::max(perColumn, 1);
  int made = 0;
  for (; made < maximum; ++made) {
    const float km = distances[made];
    if (km < 0.5f || km >= kShootingPlaceEnd) break;
    // Buttons fill downwards, then to the right. With 20 to a column, button 23 lands in column 1,
    // row 3, each step being the model's size plus a gap of 2.
    const int column = made / perColumn;
    const int row = made % perColumn;
    const int x = r.left + column * (r.Width() + 2);
    const int y = r.top + row * (r.Height() + 2);
    // The first button keeps the model's WS_GROUP and starts the radio group. If the later ones
    // had it too, each would form a group of its own and checking one would not clear the others.
    const uint32_t own = made == 0 ? style : (style | addedStyle) & ~WS_GROUP;
    const WindowKind buttonKind =
        made == 0 ? kind : ((addedStyle & 0xF) == BS_AUTORADIOBUTTON ? WindowKind::AutoRadioButton : kind);
    const Hwnd button = CreateControl(dialog, buttonKind, templateId + made, Format("%.1f km", km), own,
                                      Rect{x, y, x + r.Width(), y + r.Height()});
    if (!button) return -1;
    SetWindowFont(button, font);
  }
  return made;
}

namespace {

ShootingWindowStateData& S() { return ShootingWindowState(); }

// Counts the entries before the sentinel, so a table holding only the sentinel gives 0. Code that
// indexes the table by place compares with this first.
int PlaceCount() {
  int n = 0;
  while (n < kMaxShootingPlaces && n < static_cast<int>(S().places.size()) &&
         S().places[static_cast<size_t>(n)] < kShootingPlaceEnd)
    ++n;
  return n;
}

// Merges the class's 'B' distances into an ascending table ended by `end`, at most `limit`.
void MergeClassPlaces(int cls, std::vector<float>* table, float end, int limit) {
  // The table must already hold its sentinel: the search runs up to end() - 1, which an empty
  // vector doesn't have. Merging 2.5 and 3.0 into {2.5, 5.0, end} skips the 2.5 as an exact match
  // and gives {2.5, 3.0, 5.0, end}.
  std::array<float, 64> distances{};
  const int count = GetClassPointDistances(cls, std::span<float, 64>(distances), 'B');
  for (int k = 0; k < count; ++k) {
    const float km = distances[static_cast<size_t>(k)];
    auto at = std::lower_bound(table->begin(), table->end() - 1, km);
    if (at != table->end() - 1 && *at == km) continue;
    // The size less the sentinel is compared with the limit, and the class's remaining distances
    // are dropped once the table is full. Duplicates are passed over before this test, so they
    // don't end the merge.
    if (static_cast<int>(table->size()) - 1 >= limit) return;
    table->insert(at, km);
  }
  (void)end;
}

int32_t CountAt(int competitor, float km) {
  // The -1 stands for no count and remains if the lookup writes nothing. This keeps a missing mark
  // apart from a real count of 0.
  int32_t count = -1;
  GetPenaltyCountAt(CompetitorAt(competitor), km, &count);
  return count;
}

}  // namespace

std::string FormatPenaltyCell(int competitor, int column) {
  const Competitor& c = CompetitorAt(competitor);
  if (column == 0) return Format("%4d", c.bib);
  if (column == 1) return CompetitorName(competitor);
  // Columns 0 and 1 are bib and name, so list column 2 is place 0. The same offset of 2 is used in
  // sorting, filling and click handling.
  const int place = column - 2;
  if (place >= PlaceCount()) return "";
  const float km = S().places[static_cast<size_t>(place)];
  if (GetShootingNumber(c.classIndex, km) < 1) return "- -";
  const int32_t count = CountAt(competitor, km);
  return count >= 0 ? Format("%d", count) : "NA";
}

// Serves as the list's sort callback, with competitor indexes as a and b. Under a place column a
// missing count is -1 and so sorts ahead of 0 when ascending.
int ComparePenaltyRows(int a, int b, int column) {
  if (a == b) return 0;
  const Competitor& ca = CompetitorAt(a);
  const Competitor& cb = CompetitorAt(b);
  int result = 0;
  if (column == 0) {
    result = ca.bib - cb.bib;
  } else if (column == 1) {
    // Compares the raw 32 bytes of the name field, so the order follows byte values and not the
    // alphabet of a language.
    result = std::memcmp(ca.name.data(), cb.name.data(), 32);
  } else if (column - 2 < PlaceCount()) {
    const float km = S().places[static_cast<size_t>(column - 2)];
    result = CountAt(a, km) - CountAt(b, km);
  } else {
    return 0;
  }
  // Equal rows are ordered by start time. The direction is applied after this, so reversing a
  // column also reverses the order within ties.
  if (result == 0) {
    const TimeValue sa = GetStartTime(a), sb = GetStartTime(b);
    result = sa < sb ? -1 : (sa > sb ? 1 : 0);
  }
  return (result < 0 ? -1 : (result > 0 ? 1 : 0)) * S().sortDirection;
}

Hwnd CreatePenaltyListView(Hwnd dialog) {
  return CreateCompetitorListView(dialog, "Sakot", 20, S().widths[1]);
}

// Expects the bib and name columns to exist and replaces only the place columns after them. The
// return value must be kept as the new sort column, since the number of places may have shrunk.
int FillPenaltyListView(Hwnd list, const std::vector<int>& members, int sortColumn) {
  const int places = PlaceCount();
  ListViewDeleteAllItems(list);
  ListViewSetTextBkColour(list, Rgb(255, 255, 255));
  // Always deletes index 2, because the remaining columns shift left after each deletion.
  // placeColumns counts the columns really inserted, so a failed insertion doesn't make the next
  // fill delete too many.
  for (; S().placeColumns > 0; --S().placeColumns) ListViewDeleteColumn(list, 2);
  for (int p = 0; p < places; ++p) {
    if (ListViewInsertColumn(list, p + 2, Format("%5.1f", S().places[static_cast<size_t>(p)]), 10) < 0) break;
    ListViewSetColumnWidth(list, p + 2, LVSCW_AUTOSIZE_USEHEADER);
    ++S().placeColumns;
  }
  int row = 0;
  for (int competitor : members) {
    // The competitor index is stored as the item's data. That is what the sort callback receives,
    // so rows can be reordered without losing track of whose they are.
    const int item = ListViewInsertItem(list, row, ListViewText{BibCellText(competitor)}, competitor);
    if (item < 0) {
      // A partly filled table is not kept: the window is destroyed and the shared handle cleared.
      // Refresh tests the handle again after the fill for this reason.
      DestroyWindow(list);
      S().list = 0;
      return 0;
    }
    ListViewSetItemText(list, item, 1, ListViewText{FormatPenaltyCell(competitor, 1)});
    for (int p = 0; p < places; ++p)
      ListViewSetItemText(list, item, p + 2, ListViewText{FormatPenaltyCell(competitor, p + 2)});
    ++row;
  }
  // A sort column that no longer exists falls back to the bib. With 2 places the last column is 3,
  // so an earlier sort on column 5 becomes 0.
  if (sortColumn >= places + 2) sortColumn = 0;
  ListViewSortItems(
      list, [](LParam a, LParam b, LParam column) {
        return ComparePenaltyRows(static_cast<int>(a), static_cast<int>(b), static_cast<int>(column));
      },
      sortColumn);
  // The widths set at insertion were measured on an empty list; they are set again now that the
  // cells have text.
  for (int p = 0; p < places; ++p) ListViewSetColumnWidth(list, p + 2, LVSCW_AUTOSIZE_USEHEADER);
  return sortColumn;
}

namespace {

void ShowPlace(Hwnd dialog) {
  const int p = S().selectedPlace;
  SetDlgItemText(dialog, kShootPlaceLabel,
                 p < PlaceCount() ? Format("%5.1f", S().places[static_cast<size_t>(p)]) : std::string());
}

void SaveWidths() { KeepColumnWidths(S().list, &S().widths); }

// Redraws from the members and places already fetched without reading the class boxes again, then
// selects `competitor`. Column widths are saved before the place columns are torn down.
void Refresh(Hwnd dialog, int competitor) {
  if (!S().list) return;
  SaveWidths();
  S().sortColumn = FillPenaltyListView(S().list, S().members, S().sortColumn);
  if (!S().list) return;
  S().selectedCompetitor = competitor;
  HighlightCompetitorRow(S().list, competitor);
  ShowPlace(dialog);
}

void Fetch(Hwnd dialog) {
  S().selectedPlace = 0;
  // The table restarts with the sentinel alone, which MergeClassPlaces needs, so distances of
  // classes no longer ticked disappear.
  S().places.assign(1, kShootingPlaceEnd);
  S().members = CheckedClassMembers(dialog);
  // The ticks are copied to the shared state, from which Init sets the boxes at the next opening.
  S().classSelection.assign(static_cast<size_t>(Event().MaxClasses()), false);
  for (int cls = 1; cls <= Event().ClassCount(); ++cls)
    if (ClassBoxTicked(dialog, cls)) {
      S().classSelection[static_cast<size_t>(cls)] = true;
      MergeClassPlaces(cls, &S().places, kShootingPlaceEnd, kMaxShootingPlaces);
    }
  Refresh(dialog, S().members.empty() ? -1 : S().members.front());
}

// Looking up the row also highlights it again; callers treat a negative result as no selected row.
int SelectedRow() { return HighlightCompetitorRow(S().list, S().selectedCompetitor); }

void MoveRow(Hwnd dialog, int step) {
  const int rows = ListViewGetItemCount(S().list);
  if (rows < 1) return;
  int row = SelectedRow();
  // With no selected row, either direction goes to the first one. Otherwise the move stops at the
  // ends: in 10 rows, down from row 9 stays at 9.
  row = std::clamp(row < 0 ? 0 : row + step, 0, rows - 1);
  S().selectedCompetitor = RowCompetitor(S().list, row);
  HighlightCompetitorRow(S().list, S().selectedCompetitor);
  ShowPlace(dialog);
}

void MovePlace(Hwnd dialog, int step) {
  // Moving left stops at the first place, but moving right past the last one lands on the sentinel
  // and returns to the first. With {2.5, 5.0, end}, right from place 1 gives 2, which is reset to
  // 0.
  int p = std::clamp(S().selectedPlace + step, 0, kMaxShootingPlaces - 1);
  if (p >= static_cast<int>(S().places.size()) || S().places[static_cast<size_t>(p)] < 1.0f ||
      S().places[static_cast<size_t>(p)] >= kShootingPlaceEnd)
    p = 0;
  S().selectedPlace = p;
  ShowPlace(dialog);
}

// A count of -1 removes the mark. A refused store only beeps and leaves the selection where it
// was.
void StoreCount(Hwnd dialog, int misses) {
  const int competitor = S().selectedCompetitor;
  if (competitor < 0 || S().selectedPlace >= PlaceCount()) return;
  const float km = S().places[static_cast<size_t>(S().selectedPlace)];
  if (!StoreShootingPenalty(competitor, km, misses)) {
    MessageBeep(MB_BEEP_SIMPLE);
    return;
  }
  const int row = SelectedRow();
  const int rows = ListViewGetItemCount(S().list);
  // The next competitor is read from the rows as they stand now. Refresh sorts again, and with the
  // table sorted by this place the new count could move the current row and change its neighbour.
  // On the last row the selection stays put.
  const int next = RowCompetitor(S().list, std::min(row + 1, rows - 1));
  Refresh(dialog, next >= 0 ? next : competitor);
}

void Notify(Hwnd dialog, LParam lParam) {
  const NmHdr* header = NotifyHeader(lParam);
  if (!header || header->idFrom != kCompetitorListTemplate) return;
  const int places = PlaceCount();
  if (header->code == LVN_COLUMNCLICK) {
    const auto* n = reinterpret_cast<const NmListView*>(lParam);
    int column = n->subItem >= kMaxShootingPlaces ? 0 : n->subItem;
    // A second click on the same column reverses the order; a new column starts ascending. A click
    // on a place column also makes that place the one the count buttons write to.
    if (column == S().sortColumn) {
      S().sortDirection = -S().sortDirection;
    } else {
      S().sortDirection = 1;
      S().sortColumn = column;
    }
    if (column >= 2 && column - 2 < places) S().selectedPlace = column - 2;
    ListViewSortItems(
        S().list, [](LParam a, LParam b, LParam c) {
          return ComparePenaltyRows(static_cast<int>(a), static_cast<int>(b), static_cast<int>(c));
        },
        S().sortColumn);
    HighlightCompetitorRow(S().list, S().selectedCompetitor);
  } else if (header->code == NM_CLICK || header->code == NM_DBLCLK) {
    const auto* n = reinterpret_cast<const NmItemActivate*>(lParam);
    if (n->item >= 0) {
      S().selectedCompetitor = RowCompetitor(S().list, n->item);
      HighlightCompetitorRow(S().list, S().selectedCompetitor);
      if (n->subItem >= 2 && n->subItem - 2 < places) S().selectedPlace = n->subItem - 2;
    }
    // The edit command is posted, not run here, so the sheet opens and the list is refilled after
    // the list's own notification has returned.
    if (header->code == NM_DBLCLK) PostMessage(dialog, WM_COMMAND, kShootEdit, 0);
  }
  ShowPlace(dialog);
}

// Also runs when Init fails, so it must cope with a list that was never created. Widths have to be
// read before the list window is destroyed.
void Close(Hwnd dialog, bool saveWidths) {
  if (saveWidths) SaveWidths();
  for (int id : {kHotKeyUp, kHotKeyRight, kHotKeyDown, kHotKeyLeft}) UnregisterHotKey(dialog, id);
  if (S().list) DestroyWindow(S().list);
  S().list = 0;
  EndDialog(dialog, 0);
}

bool Init(Hwnd dialog) {
  if (Event().ClassCount() < 1) return false;
  if (S().classSelection.empty()) S().classSelection.assign(static_cast<size_t>(Event().MaxClasses()), false);
  RegisterHotKey(dialog, kHotKeyUp, 0, VK_UP);
  RegisterHotKey(dialog, kHotKeyRight, 0, VK_RIGHT);
  RegisterHotKey(dialog, kHotKeyDown, 0, VK_DOWN);
  RegisterHotKey(dialog, kHotKeyLeft, 0, VK_LEFT);
  CreateIndividualClassGrid(dialog, true);
  S().sortDirection = 1;
  // A new list has no place columns yet. A count left from the last opening would make the first
  // fill delete columns that aren't there.
  S().placeColumns = 0;
  S().list = CreatePenaltyListView(dialog);
  if (!S().list) return false;
  ListViewSetColumnWidth(S().list, 0, S().widths[0]);
  ListViewSetColumnWidth(S().list, 1, S().widths[1]);
  // The boxes are ticked before Fetch, which reads them back, so the classes of the last opening
  // are shown at once.
  for (int cls = 1; cls <= Event().ClassCount() && cls < static_cast<int>(S().classSelection.size()); ++cls)
    if (S().classSelection[static_cast<size_t>(cls)]) CheckDlgButton(dialog, kClassGridFirst + cls, BST_CHECKED);
  Fetch(dialog);
  return true;
}

}  // namespace

LResult ShootingDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG:
      if (!Init(dialog)) Close(dialog, false);
      return 1;
    case WM_NOTIFY: Notify(dialog, lParam); return 1;
    case WM_HOTKEY:
      switch (static_cast<int>(wParam)) {
        case kHotKeyUp: MoveRow(dialog, -1); break;
        case kHotKeyDown: MoveRow(dialog, 1); break;
        case kHotKeyRight: MovePlace(dialog, 1); break;
        case kHotKeyLeft: MovePlace(dialog, -1); break;
        default: break;
      }
      return 1;
    case WM_CLOSE: Close(dialog, false); return 1;
    case WM_COMMAND: break;
    default: return 0;
  }
  const int id = static_cast<int>(LowWord(wParam));
  // The count comes from the id itself: 1262 - 1260 + 1 is 3 misses. The five ids must therefore
  // stay consecutive.
  if (id >= kShootMiss1 && id <= kShootMiss1 + 4) {
    StoreCount(dialog, id - kShootMiss1 + 1);
    return 1;
  }
  switch (id) {
    case kShootZero: StoreCount(dialog, 0); return 1;
    case kShootRemove: StoreCount(dialog, -1); return 1;
    // Here the count comes in lParam instead of the id, and kShootRefresh likewise gets the
    // competitor to select in lParam.
    case kShootStore: StoreCount(dialog, static_cast<int>(lParam)); return 1;
    case kShootFetch: Fetch(dialog); return 1;
    case kShootRefresh: Refresh(dialog, static_cast<int>(lParam)); return 1;
    case kShootEdit:
      if (S().selectedCompetitor >= 0) {
        const int competitor = S().selectedCompetitor;
        EditCompetitor(dialog, competitor);
        Refresh(dialog, competitor);
      }
      return 1;
    case kShootDone: Close(dialog, true); return 1;
    case IDCANCEL: Close(dialog, false); return 1;
    default: return 0;
  }
}

// ---- SAKOT ----

namespace {

// The closing 100000 lies above kShootingPlaceEnd, so CreateDistanceButtons stops at it. Distance
// k belongs to the radio button kPenDistanceFirst + k for k below `buttons`.
struct PenaltiesState {
  std::vector<float> distances{100000.0f};
  int buttons = 0;
};
PenaltiesState& P() {
  static PenaltiesState state;
  return state;
}

int CandidateCompetitor(Hwnd dialog) {
  const Hwnd list = GetDlgItem(dialog, kPenCandidates);
  const int at = ListBoxGetCurSel(list);
  return at < 0 ? -1 : static_cast<int>(ListBoxGetItemData(list, at));
}

std::string Details(int competitor) {
  std::string text;
  FormatPenaltyDetails(CompetitorAt(competitor), &text, 0);
  return text;
}

// Selects the whole text as well, so that the next typing replaces it.
void Focus(Hwnd dialog, int id) {
  const Hwnd field = GetDlgItem(dialog, id);
  SetFocus(field);
  EditSetSel(field, 0, -1);
}

// Enables only the distances where the candidate's class shoots and checks the first one without a
// count, or the last valid one when all have counts. With places at 2.5, 5.0 and 7.5 and a count
// at 2.5 only, 5.0 is checked.
void ShowCandidate(Hwnd dialog) {
  const int competitor = CandidateCompetitor(dialog);
  if (competitor < 0) return;
  const Competitor& c = CompetitorAt(competitor);
  SetDlgItemText(dialog, kPenName, CompetitorName(competitor));
  SetDlgItemText(dialog, kPenClub, FieldText(c.club));
  SetDlgItemText(dialog, kPenDetails, Details(competitor));
  SetDlgItemText(dialog, kPenValue, "");
  int open = -1, last = -1;
  for (int k = 0; k < P().buttons; ++k) {
    const float km = P().distances[static_cast<size_t>(k)];
    const bool place = GetShootingNumber(c.classIndex, km) > 0;
    EnableDlgItem(dialog, kPenDistanceFirst + k, place);
    CheckDlgButton(dialog, kPenDistanceFirst + k, BST_UNCHECKED);
    if (!place) continue;
    last = k;
    if (open < 0 && CountAt(competitor, km) < 0) open = k;
  }
  const int chosen = open >= 0 ? open : last;
  if (chosen >= 0) CheckDlgButton(dialog, kPenDistanceFirst + chosen, BST_CHECKED);
  Focus(dialog, kPenValue);
}

// Several competitors can share a bib, so each match is listed with its index as item data. An
// entry that isn't a number just returns the cursor to the field and leaves the earlier
// candidates.
void SearchBib(Hwnd dialog) {
  bool ok = false;
  const int bib = GetDlgItemInt(dialog, kPenBib, &ok);
  if (!ok) {
    Focus(dialog, kPenBib);
    return;
  }
  const Hwnd list = GetDlgItem(dialog, kPenCandidates);
  ListBoxResetContent(list);
  int found = 0, chosen = -1;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    if (c.bib != bib) continue;
    std::string code(ClassAt(c.classIndex).code.data(), 6);
    const int at = ListBoxInsertString(list, -1, code + std::string(c.name.data(), 32));
    ListBoxSetItemData(list, at, i);
    ++found;
    // The first match whose details text has an 'N' is preselected. If none has, the last one is:
    // of 3 matches that is index 2.
    if (chosen < 0 && Details(i).find('N') != std::string::npos) chosen = at;
  }
  SetDlgItemText(dialog, kPenStatus,
                 found == 0 ? std::string("Ei nyt l\xf6ytynyt")
                            : (found >= 2 ? Format("L\xf6ytyi %d kappaletta", found) : std::string()));
  if (found == 0) {
    Focus(dialog, kPenBib);
    return;
  }
  ListBoxSetCurSel(list, chosen >= 0 ? chosen : found - 1);
  ShowCandidate(dialog);
}

void Log(Hwnd dialog, const std::string& line) {
  const Hwnd log = GetDlgItem(dialog, kPenLog);
  const int at = ListBoxInsertString(log, -1, line);
  ListBoxSetTopIndex(log, at);
}

void EnterPenalty(Hwnd dialog) {
  const int competitor = CandidateCompetitor(dialog);
  if (competitor < 0) return;
  const Competitor& c = CompetitorAt(competitor);
  float km = -1;
  for (int k = 0; k < P().buttons; ++k)
    if (IsDlgButtonChecked(dialog, kPenDistanceFirst + k) == BST_CHECKED) {
      km = P().distances[static_cast<size_t>(k)];
      break;
    }
  // Catches both no checked button and a distance outside the class. StoreShootingPenalty repeats
  // the class test, so its result isn't needed below.
  if (km < 0 || GetShootingNumber(c.classIndex, km) < 1) {
    SetDlgItemText(dialog, kPenStatus, "Ei valittua ammuntapaikkaa");
    return;
  }
  const std::string text = GetDlgItemText(dialog, kPenValue);
  if (text.empty()) {
    // An empty field asks for confirmation instead of storing. The proposal is left selected, and
    // a second Enter stores zero misses, since atoi reads "0 ?" as 0.
    SetDlgItemText(dialog, kPenValue, "0 ?");
    Focus(dialog, kPenValue);
    return;
  }
  // Text that doesn't start with a digit leaves -1 and so removes the mark. A number over 10 is
  // logged as wrong and nothing is stored; 10 itself is accepted.
  int misses = -1;
  if (text[0] >= '0' && text[0] <= '9') {
    misses = std::atoi(text.c_str());
    if (misses > 10) {
      Log(dialog, "Sakkom\xe4\xe4r\xe4 v\xe4\xe4rin");
      return;
    }
  }
  StoreShootingPenalty(competitor, km, misses);
  // Read after the store, so the log line shows the new state. The bib field is then cleared and
  // focused for the next competitor.
  const std::string details = Details(competitor);
  std::string line = Format("%4d ", c.bib) + CompetitorName(competitor) + ", " + FieldText(c.club);
  if (!details.empty()) line += "  " + details;
  Log(dialog, line);
  SetDlgItemText(dialog, kPenBib, "");
  Focus(dialog, kPenBib);
}

}  // namespace

LResult PenaltiesDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  if (message == WM_INITDIALOG) {
    P().distances.assign(1, 100000.0f);
    // Distances of all classes are merged, as the bib to be entered isn't known yet; ShowCandidate
    // later disables those that don't apply. The merge must be finished before the buttons are
    // made from it.
    for (int cls = 1; cls <= Event().ClassCount(); ++cls) MergeClassPlaces(cls, &P().distances, 100000.0f, 74);
    // A failure of -1 becomes 0 buttons, so the loops over the distances do nothing.
    P().buttons = std::max(0, CreateDistanceButtons(dialog, kPenDistanceFirst, 20, 74, P().distances.data(),
                                                    BS_AUTORADIOBUTTON));
    Focus(dialog, kPenBib);
    // Returning 0 tells the dialog manager to leave the focus where Focus has just put it.
    return 0;
  }
  if (message == WM_CLOSE) {
    EndDialog(dialog, 0);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  const int id = static_cast<int>(LowWord(wParam));
  const uint32_t code = HighWord(wParam);
  switch (id) {
    case IDOK:  // Enter acts by the field with the cursor
      if (GetDlgCtrlID(GetFocus()) == kPenValue)
        EnterPenalty(dialog);
      else if (GetDlgCtrlID(GetFocus()) == kPenBib)
        SearchBib(dialog);
      return 1;
    case kPenSearch: SearchBib(dialog); return 1;
    case kPenEnter: EnterPenalty(dialog); return 1;
    case kPenShow: ShowCandidate(dialog); return 1;
    case kPenCandidates:
      if (code == LBN_SELCHANGE || code == LBN_DBLCLK) ShowCandidate(dialog);
      return 1;
    case kPenBibLabel: Focus(dialog, kPenBib); return 1;
    case kPenValueLabel: Focus(dialog, kPenValue); return 1;
    case kPenClearLog: ListBoxResetContent(GetDlgItem(dialog, kPenLog)); return 1;
    case kPenClose:
    case IDCANCEL: EndDialog(dialog, 0); return 1;
    default: return 0;
  }
}

LResult OpenShootingDialog(Hwnd window) {
  DialogBox(window, ShootingTemplate(), ShootingDlgProc);
  return 0;
}

LResult OpenPenaltyEntryDialog(Hwnd window) {
  DialogBox(window, PenaltiesTemplate(), PenaltiesDlgProc);
  return 0;
}

// ---- templates ----

namespace {

DialogTemplate MakeShooting() {
  DialogTemplate t{"AMMUNTA", "Ammuntasakot", 0, 0, 470, 250, {}};
  AddCompetitorListControls(&t, 196);
  auto& c = t.controls;
  c.push_back(Label(-1, "Sakot:", 10, 210, 28, 9));
  const char* counts[] = {"&1", "&2", "&3", "&4", "&5"};
  // Each button is 20 wide at steps of 22. Their ids run on from kShootMiss1 in the order of the
  // counts, which ShootingDlgProc depends on.
  for (int k = 0; k < 5; ++k) c.push_back(Button(kShootMiss1 + k, counts[k], 40 + 22 * k, 208, 20, 14));
  c.push_back(Button(kShootZero, "&Nollat", 152, 208, 46, 14));
  c.push_back(Button(kShootRemove, "&Poista sakkomerkint\xe4", 202, 208, 108, 14));
  c.push_back(Label(-1, "Paikka km", 10, 230, 40, 9));
  c.push_back(Label(kShootPlaceLabel, "", 54, 230, 40, 9));
  c.push_back(Button(kShootFetch, "&Hae valitut sarjalaiset", 318, 208, 100, 14));
  c.push_back(Button(kShootDone, "&Valmis", 422, 208, 40, 14));
  return t;
}

DialogTemplate MakePenalties() {
  DialogTemplate t{"SAKOT", "Ammuntasakot", 0, 0, 340, 250, {}};
  auto& c = t.controls;
  // SS_NOTIFY makes a label send WM_COMMAND when clicked; the dialog procedure answers by moving
  // the cursor to the field beside it.
  c.push_back(Label(kPenBibLabel, "&Numero", 7, 9, 36, 9, SS_NOTIFY));
  c.push_back(EditBox(kPenBib, 46, 7, 36, 12, ES_AUTOHSCROLL | ES_NUMBER));
  c.push_back(ListBox(kPenCandidates, 90, 7, 160, 36, LBS_NOTIFY | WS_VSCROLL | WS_BORDER));
  c.push_back(Label(kPenName, "", 7, 48, 150, 9));
  c.push_back(Label(kPenClub, "", 7, 59, 150, 9));
  c.push_back(Label(kPenDetails, "", 7, 70, 150, 9));
  c.push_back(Label(kPenValueLabel, "&Sakko", 7, 86, 36, 9, SS_NOTIFY));
  c.push_back(EditBox(kPenValue, 46, 84, 36, 12));
  // Only a model: its place, size, font and WS_GROUP are taken over by the distance buttons that
  // replace it when the dialog opens.
  c.push_back(RadioButton(kPenDistanceFirst, "Radio1", 260, 7, 56, 10, WS_GROUP));
  c.push_back(ListBox(kPenLog, 7, 104, 243, 110, LBS_NOTIFY | WS_VSCROLL | WS_BORDER));
  c.push_back(Label(kPenStatus, "", 7, 218, 243, 9));
  c.push_back(Button(kPenClearLog, "&Tyhj\xe4\xe4 lista", 7, 230, 70, 14));
  c.push_back(Button(kPenClose, "&Sulje", 180, 230, 70, 14));
  // Never seen, but as the default button it turns Enter into IDOK, which then searches or stores
  // according to the focused field.
  c.push_back(Hidden(DefaultButton(IDOK, "OK", 100, 230, 40, 14)));
  return t;
}

}  // namespace

const DialogTemplate& ShootingTemplate() {
  static const DialogTemplate t = MakeShooting();
  return t;
}

const DialogTemplate& PenaltiesTemplate() {
  static const DialogTemplate t = MakePenalties();
  return t;
}

}  // namespace tikora
