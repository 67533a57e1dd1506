/*
 * Fills the single list of classes and answers its notifications. Columns come either from the
 * settings file or from a built-in table, and a column is known by its position in that vector,
 * which its code letter then maps to a class field. Each row carries its class index as item
 * value, so cell texts and sorting work on class indexes, while marks, anchor and current row are
 * row numbers and lose their meaning once rows are reordered. The shared state in ClassListView()
 * outlives the window, so sort column and direction carry over from one list to the next.
 */
#include "registration/class_list_view.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/event_data.h"
#include "core/field_catalogue.h"
#include "core/status_flags.h"
#include "core/text_utils.h"
#include "core/time_value.h"
#include "services/class_selection.h"
#include "services/settings.h"
#include "services/app_state.h"
#include "platform/codepage.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/list_view.h"
#include "platform/window/message_box.h"
#include "results/list_line.h"
#include "results/placings.h"

namespace tikora {

using namespace platform;

namespace {

constexpr int kHeadingLimit = 30;

// The class code 'B' leads because rows are looked up by the text of column 0. 'Q' can only be
// shown by naming it in the settings file.
std::vector<ClassListColumn> BuiltInColumns() {
  static const std::pair<char, int16_t> kBuiltIn[] = {{'B', 60}, {'A', 40}, {'E', 100}, {'D', 40},
                                                      {'G', 50}, {'H', 80}, {'I', 60},  {'C', 40},
                                                      {'O', 60}, {'F', 40}, {'J', 40},  {'K', 60},
                                                      {'L', 60}, {'M', 60}, {'P', 40},  {'N', 40}};
  std::vector<ClassListColumn> columns;
  for (const auto& [code, width] : kBuiltIn) {
    std::string label = FieldCatalogue(code).label;
    // "Sarjan kilpailujärjestys" is headed "Kilpailujärjestys".
    const size_t at = label.find("Sarjan ");
    if (at != std::string::npos) {
      // Seven is the length of "Sarjan " with its space; the word left in front then gets a
      // capital, using the Windows-1252 table so that Finnish letters are covered too.
      label = label.substr(at + 7);
      if (!label.empty()) label[0] = static_cast<char>(Cp1252ToUpper(static_cast<unsigned char>(label[0])));
    }
    if (label.size() > kHeadingLimit) label.resize(kHeadingLimit);
    columns.push_back({static_cast<uint8_t>(code), label, width});
  }
  return columns;
}

// Maps a column position to its field letter. The -1 for a position outside the vector matches no
// case in the switches that use it, so they take their default branch.
int ColumnCode(int column) {
  const auto& columns = ClassListView().columns;
  return column >= 0 && column < static_cast<int>(columns.size()) ? columns[static_cast<size_t>(column)].code : -1;
}

std::string Trimmed(const char* field, int width) { return TrimmedField(field, width); }

int Members(int cls) {
  int out = 0, missing = 0;
  return CountClassCompetitors(cls, &out, &missing);
}

std::string FlagText(const ClassRecord& c) {
  char text[32] = {};
  ClassFlagsToText(c, text);
  return text;
}

int Sign(double d) { return (d > 0) - (d < 0); }

// The list view hands the comparison the two item values, which here are class indexes, and the
// sort column as the third argument. Direction is not passed; the comparison takes it from
// sortSign.
void SortRows(Hwnd list) {
  ListViewSortItems(
      list,
      [](LParam a, LParam b, LParam column) {
        return CompareClassListViewRows(static_cast<int>(a), static_cast<int>(b), static_cast<int>(column));
      },
      ClassListView().sortColumn);
}

// A width below 1 can't be given as a pixel width, so the column goes in at 0 and is then left to
// the list view's automatic sizing.
void AddColumns(Hwnd list) {
  const auto& columns = ClassListView().columns;
  for (size_t n = 0; n < columns.size(); ++n) {
    const int width = columns[n].width;
    ListViewInsertColumn(list, static_cast<int>(n), columns[n].heading, width > 0 ? width : 0);
    if (width < 1) ListViewSetColumnWidth(list, static_cast<int>(n), LVSCW_AUTOSIZE);
  }
}

// Row numbers count inserted rows only. With bit 0 set and class 2 the only relay among three, the
// list has row 0 with item value 2. That is why callers must translate a row through its item
// value and never use it as a class index.
bool FillClassListItems(Hwnd list, int options) {
  int row = 0;
  for (int cls = 1; cls <= Event().ClassCount(); ++cls) {
    if ((options & 1) && ClassAt(cls).legs == 0) continue;
    // Column 0 gets real text, the same trimmed code that FindListViewClassRow searches for.
    const int at = ListViewInsertItem(list, row, ListViewText{Trimmed(ClassAt(cls).code.data(), 6)}, cls);
    if (at < 0) return false;
    // The other cells hold no text of their own: the control asks for it through LVN_GETDISPINFO,
    // so a redraw shows the class record as it is at that moment.
    for (int col = 1; col < ListViewColumnCount(list); ++col) ListViewSetItemText(list, at, col, CallbackText());
    ++row;
  }
  // Filling drops the old marks, since they belonged to the previous rows. There is room for at
  // least MaxClasses() rows, whatever the filter left out.
  ClassListView().marks.assign(static_cast<size_t>(std::max(row, Event().MaxClasses())), false);
  return true;
}

Colour PlainColour() { return StartupSettings().listBackground; }

}  // namespace

void ClassListViewData::Reset() { *this = ClassListViewData{}; }

ClassListViewData& ClassListView() {
  static ClassListViewData data;
  return data;
}

int ReadClassListColumns() {
  ClassListViewData& s = ClassListView();
  const std::string ini = IniPath();
  size_t keyListLength = 0;
  // Each key counts its length plus one. Keys like "Field_0" give 8 each, so two make 16 and fall
  // back to the built-in columns, while three make 24 and are read.
  for (const std::string& key : ProfileKeys(kClassListSection, ini)) keyListLength += key.size() + 1;
  if (keyListLength < 21) {
    s.columns = BuiltInColumns();
    return static_cast<int>(s.columns.size());
  }
  s.columns.clear();
  bool codeFirst = false;
  // Reading ends at the first key that is empty or has no semicolon. With Field_0, Field_1 and
  // Field_3 present, Field_3 is not reached.
  for (int n = 0; n < kMaxClassListColumns; ++n) {
    char key[24];
    snprintf(key, sizeof key, "Field_%d", n);
    const std::string value = ProfileGetString(kClassListSection, key, "", ini);
    const size_t first = value.find(';');
    if (value.empty() || first == std::string::npos) break;
    const int code = static_cast<unsigned char>(value[0]);
    if (code < 'A' || code > 'Q') {
      // The key is passed over; the next one is read as usual.
      MessageBox(0, "Parametreissa viittaus outoon tietoon", "Virhe", MB_OK | MB_ICONEXCLAMATION);
      continue;
    }
    // The value is code;heading;width. "E;Nimi;120" gives code 'E', heading "Nimi" and width 120;
    // "E;Nimi" leaves the width at 0, which makes AddColumns size the column automatically.
    ClassListColumn column{static_cast<uint8_t>(code), {}, 0};
    const size_t second = value.find(';', first + 1);
    column.heading = value.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    if (column.heading.size() > kHeadingLimit) column.heading.resize(kHeadingLimit);
    if (second != std::string::npos) column.width = static_cast<int16_t>(std::atoi(value.c_str() + second + 1));
    if (code == 'B') {
      if (s.columns.empty())
        codeFirst = true;
      else
        MessageBox(0, "Sarakkeen 0 tulee olla sarjatunnus", "Virhe", MB_OK | MB_ICONEXCLAMATION);
      // The code column is never sized automatically: a missing or narrow width, anything under
      // 42, becomes 95.
      if (column.width < 42) column.width = 95;
    }
    s.columns.push_back(std::move(column));
  }
  // This only warns; the columns that were read stay in use.
  if (!codeFirst) MessageBox(0, "Sarjan tunnus on oltava mukana (0)", "Virhe", MB_OK | MB_ICONEXCLAMATION);
  return static_cast<int>(s.columns.size());
}

// A refill needs a living window; without one the list is created anew even when refill is true.
// Columns are read from the settings only on creation, so a changed setting shows after the list
// has been destroyed and made again.
Hwnd CreateClassListView(Hwnd owner, bool refill, int options) {
  ClassListViewData& s = ClassListView();
  if (!refill || !IsWindow(s.window)) {
    DestroyClassListView();
    const Rect client = GetClientRect(owner);
    // Leaves a strip at the bottom for the owner's buttons. A client area of 300 by 200 gives a
    // list from (2, 2) to (296, 160); the maxima keep a tiny owner from producing a negative size.
    const Rect at{2, 2, 2 + std::max(client.Width() - 6, 10), std::max(client.Height() - 40, 20)};
    s.window = CreateControl(owner, WindowKind::ListView, 0, "SARJAT",
                             WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS, at);
    if (!s.window) return 0;
    s.anchor = -1;
    ReadClassListColumns();
    AddColumns(s.window);
  } else {
    ListViewDeleteAllItems(s.window);
  }
  ListViewSetTextBkColour(s.window, PlainColour());
  if (!FillClassListItems(s.window, options)) {
    DestroyClassListView();
    return 0;
  }
  // Rows were inserted in class order, so the sort chosen earlier has to be applied again after
  // every fill.
  SortRows(s.window);
  return s.window;
}

// Can be called when no list exists. Columns and sort order are kept; only the window and the
// marks go.
void DestroyClassListView() {
  ClassListViewData& s = ClassListView();
  if (IsWindow(s.window)) DestroyWindow(s.window);
  s.window = 0;
  s.marks.clear();
}

// Takes a class index, not a row. Index 0 is let through as well, and an index beyond the last
// class gives an empty text, as may be asked for while classes are being removed.
std::string FormatClassListCell(int cls, int column) {
  if (cls < 0 || cls > Event().ClassCount()) return {};
  const ClassRecord& c = ClassAt(cls);
  switch (ColumnCode(column)) {
    case 'A': return Format("%3d", c.seq);
    case 'B': return Trimmed(c.code.data(), 6);
    case 'C': return c.legs ? Format("%d", c.legs) : " - ";
    case 'D':
      // An auxiliary class shows a fresh count in parentheses instead of the stored athletes
      // figure. The count runs each time the cell is drawn.
      return ClassKindOf(c) == kKindAuxiliary ? Format("(%4d)", Members(cls)) : Format("%5d", c.athletes);
    case 'E': return Trimmed(c.name.data(), 35);
    case 'F': return Format("%c", c.technique ? c.technique : ' ');
    case 'G': return Format("%6.2f", static_cast<double>(c.distance));
    case 'H': return TimeText(c.firstStart, kPrecisionHundredths);
    case 'I': return Format("%5d", c.firstNumber);
    case 'J': return Format("%d", c.interval);
    case 'K': return Format("%d", c.parallel);
    // Fees are held in hundredths: 1250 is shown as 12.50.
    case 'L': return Format("%.2f", c.fee / 100.0);
    case 'M': return Format("%.2f", c.lateFee / 100.0);
    case 'N': return Format("%c", c.startPlace ? c.startPlace : ' ');
    case 'O': return FlagText(c);
    // The length is bounded by the array, because a full field need not end in a zero byte.
    case 'P': return std::string(c.track.data(), strnlen(c.track.data(), c.track.size()));
    case 'Q': return Format("%d", c.basePoints);
    default: return "Ei tietoa";
  }
}

// The arguments are class indexes. Equal values fall back to the sequence number, and the
// direction is applied last, so a reversed sort also reverses the order within ties.
int CompareClassListViewRows(int a, int b, int column) {
  const ClassRecord& x = ClassAt(a);
  const ClassRecord& y = ClassAt(b);
  int d = 0;
  switch (ColumnCode(column)) {
    case 'A': break;
    case 'C': d = x.legs - y.legs; break;
    case 'F': d = x.technique - y.technique; break;
    // Reduced to a sign while still a double, so the difference itself never has to fit in an int.
    case 'H': d = Sign(static_cast<double>(x.firstStart) - y.firstStart); break;
    case 'I': d = x.firstNumber - y.firstNumber; break;
    case 'J': d = x.interval - y.interval; break;
    case 'K': d = x.parallel - y.parallel; break;
    case 'L': d = x.fee - y.fee; break;
    case 'M': d = x.lateFee - y.lateFee; break;
    case 'N': d = x.startPlace - y.startPlace; break;
    case 'Q': d = x.basePoints - y.basePoints; break;
    // The fixed-width text fields are compared byte by byte, which puts capitals before small
    // letters and takes no account of the language's alphabet.
    case 'B': d = memcmp(x.code.data(), y.code.data(), 6); break;
    case 'E': d = memcmp(x.name.data(), y.name.data(), 35); break;
    case 'P': d = memcmp(x.track.data(), y.track.data(), 12); break;
    case 'D': d = Members(a) - Members(b); break;
    case 'O': d = FlagText(x).compare(FlagText(y)); break;
    // Distances less than a kilometre apart compare equal.
    case 'G': d = static_cast<int>(x.distance - y.distance); break;
    default: break;
  }
  if (d == 0) d = x.seq - y.seq;
  return Sign(d) * ClassListView().sortSign;
}

bool IsClassRowMarked(int row) {
  const auto& marks = ClassListView().marks;
  return row >= 0 && static_cast<size_t>(row) < marks.size() && marks[static_cast<size_t>(row)];
}

void SetClassRowMark(int row, bool marked) {
  auto& marks = ClassListView().marks;
  if (row >= 0 && static_cast<size_t>(row) < marks.size()) marks[static_cast<size_t>(row)] = marked;
}

void ClearClassRowMarks() { std::fill(ClassListView().marks.begin(), ClassListView().marks.end(), false); }

// The control has one text background for the whole list, so the colour is switched before each
// row is redrawn and put back to plain at the end.
void RedrawMarkedListViewItems(Hwnd list, int row) {
  const int count = ListViewGetItemCount(list);
  for (int r = 0; r < count; ++r) {
    ListViewSetTextBkColour(list, IsClassRowMarked(r) ? kClassMarkColour : PlainColour());
    ListViewRedrawItems(list, r, r);
  }
  if (row >= 0 && row < count) ListViewEnsureVisible(list, row);
  ListViewSetTextBkColour(list, PlainColour());
}

int GetListViewItemParam(int row, Hwnd list) {
  if (row < 0) return -1;
  bool ok = false;
  const LParam value = ListViewGetItemParam(list, row, &ok);
  return ok ? static_cast<int>(value) : -1;
}

// An index outside the range becomes 1, and the second test then catches an event with no classes
// at all. The search is by code text, so a class filtered out of the list is not found.
int FindListViewClassRow(int cls, Hwnd list) {
  if (cls < 1 || cls > Event().ClassCount()) cls = 1;
  if (cls > Event().ClassCount()) return -1;
  return ListViewFindText(list, -1, Trimmed(ClassAt(cls).code.data(), 6));
}

int HandleClassListViewNotify(Hwnd owner, LParam notification) {
  ClassListViewData& s = ClassListView();
  const NmHdr* header = NotifyHeader(notification);
  Hwnd list = header->from;
  switch (header->code) {
    case LVN_GETDISPINFO: {
      auto* info = reinterpret_cast<NmListViewDispInfo*>(notification);
      // The item value is the class index, so the text stays right whatever the sort order.
      info->text = FormatClassListCell(static_cast<int>(info->param), info->subItem);
      return -1;
    }
    case LVN_COLUMNCLICK: {
      const int column = reinterpret_cast<const NmListView*>(notification)->subItem;
      // A second click on the same heading reverses the order; another heading starts ascending.
      if (column == s.sortColumn)
        s.sortSign = -s.sortSign;
      else
        s.sortSign = 1;
      s.sortColumn = column;
      // The class must be read before sorting, because afterwards the same row number holds
      // another class. Marks are cleared for the same reason, and only the followed class is
      // marked again.
      const int cls = GetListViewItemParam(s.currentRow, list);
      SortRows(list);
      ClearClassRowMarks();
      const int row = cls >= 1 ? FindListViewClassRow(cls, list) : -1;
      if (row >= 0) {
        s.currentRow = s.anchor = row;
        SetClassRowMark(row, true);
      }
      RedrawMarkedListViewItems(list, s.currentRow);
      return GetListViewItemParam(s.currentRow, list);
    }
    case NM_DBLCLK:
      // Posted, so this notification is finished before the owner handles the command.
      PostMessage(owner, WM_COMMAND, kCmdOpenClassSheet, 0);
      return GetListViewItemParam(s.currentRow, list);
    case NM_CLICK: {
      const auto* click = reinterpret_cast<const NmItemActivate*>(notification);
      const int row = click->item;
      if (row < 0) return -1;
      const bool ctrl = (click->keyFlags & MOD_CONTROL) != 0;
      const bool shift = (click->keyFlags & MOD_SHIFT) != 0;
      const bool wasMarked = IsClassRowMarked(row);
      if (ctrl) {
        SetClassRowMark(row, !wasMarked);
        s.anchor = row;
      } else if (shift) {
        // Shift marks from the anchor to the clicked row in either direction, giving the whole
        // range the opposite of the clicked row's former mark. With anchor 2 and an unmarked row
        // 5, rows 2 to 5 become marked. Without an anchor only the clicked row changes.
        const int from = s.anchor < 0 ? row : std::min(s.anchor, row);
        const int to = s.anchor < 0 ? row : std::max(s.anchor, row);
        for (int r = from; r <= to; ++r) SetClassRowMark(r, !wasMarked);
        s.anchor = row;
      } else {
        ClearClassRowMarks();
        // A plain click on a marked row leaves nothing marked, yet that row still becomes the
        // current one.
        if (!wasMarked) {
          s.anchor = row;
          SetClassRowMark(row, true);
        }
      }
      s.currentRow = row;
      RedrawMarkedListViewItems(list, row);
      return GetListViewItemParam(row, list);
    }
    default: return -1;
  }
}

}  // namespace tikora
