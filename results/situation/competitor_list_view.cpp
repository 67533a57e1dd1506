/*
 * Keeps the shared column layout and sort state of a competitor list and builds, fills, sorts and
 * repaints the list view from them. A row carries its label as text and the competitor index as
 * item data; the remaining cells are callbacks, formatted on request from the field code of their
 * column. Comparisons resolve columns through the same table, so display and sorting follow one
 * layout. Columns must exist in the control before rows are filled in. A click or re-sort reads
 * the competitor from the row before sorting, because row numbers change, and then finds it again
 * by its label.
 */
#include "results/situation/competitor_list_view.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/field_catalogue.h"
#include "core/status_flags.h"
#include "core/text_utils.h"
#include "core/time_value.h"
#include "services/class_selection.h"
#include "services/app_state.h"
#include "services/settings.h"
#include "services/window_placement.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/list_view.h"
#include "platform/window/message_box.h"
#include "results/list_line.h"
#include "results/split_values.h"

namespace tikora {

using namespace platform;

namespace {

// Rough width used when a column has only a heading to go by: "Sijoitus", 8 characters, becomes 48
// pixels.
constexpr int kPixelsPerChar = 6;

// The bib comes first because column 0 holds the stored row label that FindListViewBib searches
// for.
std::vector<ListColumn> BuiltInColumns() {
  return {
      {'a', "Kilpailijan numero", 48},
      {'n', "Sijoitus", 57},
      {'c', "Kilpailijan nimi", 148},
      {'f', "Seuran nimi", 201},
      {'i', "Kilpailijan tulos", 80},
      {'h', "Kilpailijan maalintulohetki", 95},
      {'g', "Kilpailijan l\xe4ht\xf6"
            "aika",
       95},
  };
}

// The range is tested first, so FieldCatalogue is not asked for a code read from the settings that
// lies outside the catalogue.
bool IsCompetitorField(int code) {
  return code >= 0 && code < kFieldCodes && FieldCatalogue(code).kind == kFieldKindCompetitor;
}

int16_t WidthOf(std::string_view heading) { return static_cast<int16_t>(heading.size() * kPixelsPerChar); }

// A column outside the table gives -1, which matches no field: the cell formatter then shows its
// unknown mark and the comparison falls back to the bib.
int ColumnCode(int column) {
  const auto& columns = CompetitorListView().columns;
  return column >= 0 && column < static_cast<int>(columns.size()) ? columns[static_cast<size_t>(column)].code : -1;
}

std::string Text(const char* field, int width) { return TrimmedField(field, width); }


std::string TagText(const TagId& tag) {
  char buffer[40];
  UnpackTagDigits(static_cast<int>(sizeof(TagId)), buffer, reinterpret_cast<const uint8_t*>(&tag));
  return buffer;
}

// Compares the full fixed width as unsigned bytes, without stopping at a terminator and without
// any alphabet rules, so letters above 127 sort after plain ASCII.
int CompareBytes(const char* a, const char* b, size_t n) { return memcmp(a, b, n); }

// Gives -1, 0 or 1 instead of subtracting, since the difference of two 32-bit values can overflow
// an int.
int Difference(int32_t a, int32_t b) { return (a > b) - (a < b); }

// A class without a precision of its own (0), or an index outside the classes, takes the clock's
// default precision.
TimePrecision ClassPrecision(int cls) {
  uint8_t p = cls > 0 && cls < Event().MaxClasses() ? ClassAt(cls).precision : 0;
  return p ? static_cast<TimePrecision>(p) : Clock().defaultPrecision;
}

// The index is checked before the class is read; a competitor without a valid class counts as
// placed by time.
bool PlacedByPoints(const Competitor& c) {
  return c.classIndex > 0 && c.classIndex < Event().MaxClasses() && (ClassAt(c.classIndex).flags[0] & kClassByPoints);
}

// A finish at or before the start gives 0 rather than a negative time, so such competitors sort
// together at the short end.
TimeValue NetTime(int i) {
  TimeValue start = GetStartTime(i), finish = GetFinishTime(i);
  return finish > start ? finish - start : 0;
}

// Sets the class-list order code that a comparison on this field implies.
void FollowSortKey(int code) {
  // A reference into the shared list data: the assignments below change the order code that other
  // users of ClassListOrder read.
  int16_t& order = ClassListOrder();
  switch (code) {
    case 'a': order = 16; break;
    case 'c': order = 13; break;
    case 'f': order = 14; break;
    case 'g': order = 11; break;
    case 'h': order = 12; break;
    case 'l': order = 15; break;
    // Both fields are compared by rank in CompareListViewRows, hence the one order code.
    case 'm':
    case 'n': order = 17; break;
    // Sorting on a field not named above leaves the previous order code in force.
    default: break;
  }
}

}  // namespace

// Only the columns are given here; the other fields return to their member defaults, so the sort,
// the highlighted row, the last found competitor and the class list order are all lost.
void CompetitorListViewData::Reset() { *this = CompetitorListViewData{BuiltInColumns()}; }

CompetitorListViewData& CompetitorListView() {
  // Built on the first call and shared from then on; references to it stay valid through Reset,
  // which assigns to the same object.
  static CompetitorListViewData data{BuiltInColumns()};
  return data;
}

int16_t& ClassListOrder() { return CompetitorListView().classListOrder; }

std::string ListRowLabel(int competitor) {
  const Competitor& c = CompetitorAt(competitor);
  // Tested before the comment flag, so bib 12 with both flags is "12 *". Filling and searching a
  // list both use this function, and a change of format must reach both.
  if (c.flags & kFlagOutOfResults) return Format("%d *", c.bib);
  if (c.flags & kFlagHasComment) return Format("%d !", c.bib);
  return Format("%d", c.bib);
}

// ---- cells and comparisons ----

std::string FormatListViewCell(int competitor, int column) {
  const Competitor& c = CompetitorAt(competitor);
  const bool thousandths = (c.flags & kFlagThousandths) != 0;
  // Start and finish times follow the competitor's own flag, whereas the result column follows the
  // precision of the class.
  const TimePrecision own = thousandths ? kPrecisionThousandths : kPrecisionHundredths;
  // Codes are either small numbers or character codes, so 'a' and 97 name the same field.
  switch (int code = ColumnCode(column)) {
    case kFieldNation: {
      char nation[7] = {};
      CopyTextBlankControls(nation, c.nation.data(), 6);
      // Keeps exactly six characters, trailing blanks included, unlike the trimmed text fields.
      return std::string(nation, 6);
    }
    case 2: return Format("%d", c.firControl);
    case 3: return Format("%d", c.firEstimate1);
    case 4: return Format("%d", c.firEstimate2);
    case 5: return Format("%d", c.firShooting);
    case 6: return Format("%d", c.secControl);
    case 7: return Format("%d", c.secEstimate1);
    case 8: return Format("%d", c.secEstimate2);
    case 9: return Format("%d", c.secShooting);
    case 12: return Text(c.fisCode.data(), 10);
    case 13: return Format("%6.2f", static_cast<double>(c.racePoints));
    case 14: return Format("%d", c.yearOfBirth);
    // A control character, including a zero byte for an unset value, is shown as a blank.
    case kFieldGender: return std::string(1, static_cast<unsigned char>(c.gender) < 32 ? ' ' : c.gender);
    case 16: return TagText(c.tag2);
    case 17: return Format("%d", c.timePoints);
    case 18: return Format("%d", c.firEstPoints);
    case 19: return Format("%d", c.secEstPoints);
    case 'a': return Format("%4d%c", c.bib, (c.flags & kFlagOutOfResults) ? '*' : ' ');
    case 'b': return c.classIndex > 0 && c.classIndex < Event().MaxClasses()
                         ? Text(ClassAt(c.classIndex).code.data(), 6) : std::string();
    case 'c': return Text(c.name.data(), 32);
    case 'd': return Format("%5u", static_cast<unsigned>(c.leg));
    case 'e': {
      std::string licence = Text(c.licence.data(), 8);
      // Pads on the left so that licences line up at the right: "1234" gets four blanks in front.
      // The min keeps the unsigned subtraction from wrapping.
      return std::string(8 - std::min<size_t>(8, licence.size()), ' ') + licence;
    }
    case 'f': return Text(c.club.data(), 36);
    case 'g': return TimeText(c.startTime, own);
    case 'h': return TimeText(c.finishTime, own);
    case 'i':
      // The result a class is placed by: a class placed by points has its points.
      if (PlacedByPoints(c)) return Format("%6.2f", static_cast<double>(c.points));
      return TimeText(c.totalTime, ClassPrecision(c.classIndex));
    case 'j': return TimeText(c.penalty, kPrecisionHundredths);
    case 'k': return Format("%d", TeamNumber(c));
    // The group is counted from zero internally and shown from one; the start track below is
    // treated alike.
    case 'l': return Format("%d", DrawGroup(c) + 1);
    case 'm': {
      char letters[40] = {};
      FlagsToLetters(c, letters);
      return letters;
    }
    case 'n': return Format("%4d.", c.rank);
    case 'o': return Format("%6.2f", static_cast<double>(c.points));
    case 'p': return TimeText(NetTime(competitor), Clock().defaultPrecision);
    case 'q': return TagText(c.tag);
    case 'r': return Format("%4d.", c.rounds);
    case 's': {
      std::string text;
      // A class with legs lists the penalties of the team, any other class those of the
      // competitor.
      bool relay = c.classIndex > 0 && c.classIndex < Event().MaxClasses() && ClassAt(c.classIndex).legs > 0;
      if (relay) FormatTeamPenaltyDetails(c, &text, 0);
      else FormatPenaltyDetails(c, &text, 0);
      return text;
    }
    case 't': return (c.flags & kFlagChecked) ? "OK" : "Ei";
    case 'u': return Format("%d", StartTrack(c) + 1);
    default: (void)code; return " ?? ";
  }
}

// Negative puts a before b. The field difference is worked out first, ties are settled by bib, and
// the sort direction is applied last. It also updates the class list order as a side effect.
int CompareListViewRows(int a, int b, int column) {
  const Competitor& x = CompetitorAt(a);
  const Competitor& y = CompetitorAt(b);
  const int code = ColumnCode(column);
  // Cuts to whole hundredths, so 12.341 and 12.349 both become 1234 and the bib decides between
  // them.
  auto hundredths = [](float v) { return static_cast<int>(v * 100); };
  int d = 0;
  switch (code) {
    case kFieldNation: d = CompareBytes(x.nation.data(), y.nation.data(), 6); break;
    case 2: d = x.firControl - y.firControl; break;
    case 3: d = x.firEstimate1 - y.firEstimate1; break;
    case 4: d = x.firEstimate2 - y.firEstimate2; break;
    case 5: d = x.firShooting - y.firShooting; break;
    case 6: d = x.secControl - y.secControl; break;
    case 7: d = x.secEstimate1 - y.secEstimate1; break;
    case 8: d = x.secEstimate2 - y.secEstimate2; break;
    case 9: d = x.secShooting - y.secShooting; break;
    case 12: d = CompareBytes(x.fisCode.data(), y.fisCode.data(), 10); break;
    case 13: d = static_cast<int>((x.racePoints - y.racePoints) * 100); break;
    case 14: d = x.yearOfBirth - y.yearOfBirth; break;
    case kFieldGender: d = x.gender - y.gender; break;
    case 16: d = memcmp(&x.tag2, &y.tag2, 8); break;
    case 17: d = x.timePoints - y.timePoints; break;
    case 18: d = x.firEstPoints - y.firEstPoints; break;
    case 19: d = x.secEstPoints - y.secEstPoints; break;
    case 'a': d = x.bib - y.bib; break;
    case 'b': {
      // Six blanks stand in for a missing class, which gives memcmp its full six bytes and sorts
      // such competitors before codes starting with a letter or digit.
      auto code6 = [](const Competitor& c) {
        return c.classIndex > 0 && c.classIndex < Event().MaxClasses() ? ClassAt(c.classIndex).code.data() : "      ";
      };
      d = CompareBytes(code6(x), code6(y), 6);
      break;
    }
    case 'c': d = CompareBytes(x.name.data(), y.name.data(), 32); break;
    case 'd': d = x.leg - y.leg; break;
    case 'e': d = CompareBytes(x.licence.data(), y.licence.data(), 8); break;
    case 'f': d = CompareBytes(x.club.data(), y.club.data(), 36); break;
    case 'g': d = Difference(GetStartTime(a), GetStartTime(b)); break;
    case 'h': d = Difference(GetFinishTime(a), GetFinishTime(b)); break;
    case 'i':
      // The better result first: more points, or less time.
      if (PlacedByPoints(x) && PlacedByPoints(y)) d = hundredths(y.points) - hundredths(x.points);
      else d = Difference(x.totalTime, y.totalTime);
      break;
    case 'j': d = Difference(x.penalty, y.penalty); break;
    case 'k': d = TeamNumber(x) - TeamNumber(y); break;
    case 'l': d = DrawGroup(x) - DrawGroup(y); break;
    // The letters shown in this column are not compared; the rows go by placing.
    case 'm': d = x.rank - y.rank; break;
    case 'n': d = x.rank - y.rank; break;
    case 'o': d = hundredths(x.points) - hundredths(y.points); break;
    case 'p': d = Difference(NetTime(a), NetTime(b)); break;
    case 'q': d = memcmp(&x.tag, &y.tag, 8); break;
    case 'r': d = x.rounds - y.rounds; break;
    case 's': d = ComparePenaltyDetails(x, y); break;
    // Unchecked competitors come first in the ascending direction, as their masked flag is zero.
    case 't': d = static_cast<int>(x.flags & kFlagChecked) - static_cast<int>(y.flags & kFlagChecked); break;
    case 'u': d = StartTrack(x) - StartTrack(y); break;
    // An unknown column leaves the difference at 0, so the rows end up in bib order, and the class
    // list order is set to the code that the bib column uses.
    default: ClassListOrder() = 16; break;
  }
  // Done inside the comparison, so a sort that compares no rows leaves the class list order as it
  // was.
  FollowSortKey(code);
  if (d == 0) d = x.bib - y.bib;
  // The sign covers the tie-break too: bibs 5 and 9 with equal values give -4, and with sign -1
  // that becomes 4, so 9 comes first.
  return d * CompetitorListView().sortSign;
}

// ---- the column table ----

int CountListColumns() { return std::min(kMaxListColumns, static_cast<int>(CompetitorListView().columns.size())); }

// Changes the table only; the columns of an open list view are not touched.
int SwapListColumns(int a, int b) {
  auto& columns = CompetitorListView().columns;
  // Column 0 cannot be moved, as it holds the row label. With 7 columns the accepted indexes are 1
  // to 6.
  if (a < 1 || b < 1 || a > CountListColumns() - 1 || b > CountListColumns() - 1) return -1;
  std::swap(columns[static_cast<size_t>(a)], columns[static_cast<size_t>(b)]);
  return 0;
}

// Inserts into the table before the given zero-based position, with a width estimated from the
// heading. An open list view is not updated.
int InsertListColumn(int position, int code, std::string_view heading) {
  auto& columns = CompetitorListView().columns;
  if (position < 1 || position > kMaxListColumns - 1 || CountListColumns() >= kMaxListColumns) return -1;
  // A position past the end appends: with 7 columns, 12 becomes 7. Without this the insert
  // iterator would lie beyond the end of the vector.
  position = std::min(position, CountListColumns());
  columns.insert(columns.begin() + position,
                 ListColumn{static_cast<uint8_t>(code), std::string(heading), WidthOf(heading)});
  return code;
}

int DeleteListColumn(int column) {
  auto& columns = CompetitorListView().columns;
  if (column < 0 || column >= CountListColumns()) return -1;
  columns.erase(columns.begin() + column);
  return CountListColumns();
}

// Codes and widths stay, so ReadListColumns can put the catalogue labels back when the settings
// hold no layout.
void FreeListColumnHeadings() {
  for (ListColumn& column : CompetitorListView().columns) column.heading.clear();
}

// Reads Field_0, Field_1 and so on into a separate vector and replaces the table only if at least
// one column was read. Returns the resulting column count in every case.
int ReadListColumns(std::string_view section) {
  const std::string ini = IniPath();
  auto& columns = CompetitorListView().columns;
  size_t keyListLength = 0;
  for (const std::string& key : ProfileKeys(section, ini)) keyListLength += key.size() + 1;
  // Each key counts its length plus one, so "Field_0" is 8. Two such keys make 16 and the current
  // columns are kept with their gaps filled; three make 24 and are read.
  if (keyListLength < 21) {
    for (ListColumn& column : columns) {
      if (column.heading.empty()) column.heading = FieldCatalogue(column.code).label;
      if (column.width < 1) column.width = WidthOf(column.heading);
    }
    return CountListColumns();
  }
  std::vector<ListColumn> read;
  bool bibFirst = false;
  for (int n = 0; n < kMaxListColumns; ++n) {
    char key[24];
    snprintf(key, sizeof key, "Field_%d", n);
    std::string value = ProfileGetString(section, key, "", ini);
    // A value too short ends the layout, and any higher-numbered keys are ignored.
    if (value.size() < 3) break;
    // Accepts a decimal code or the letter itself: "99;..." and "c;..." both mean 'c'.
    // WriteListColumns writes the decimal form, and codes such as 14 can be given only that way.
    int code = isdigit(static_cast<unsigned char>(value[0])) ? atoi(value.c_str()) : static_cast<unsigned char>(value[0]);
    if (!IsCompetitorField(code)) {
      MessageBox(0, "Parametreissa viittaus outoon tietoon", "Virhe", MB_ICONEXCLAMATION);
      // The columns before the unknown field are kept; this one and those after it are dropped.
      break;
    }
    // This is a notice only: the column is still added where it stands.
    if (code == 'a' && n != 0) MessageBox(0, "Kilpailijan numeron tulee olla nolla-sarake", "Virhe", MB_OK);
    if (code == 'a' && n == 0) bibFirst = true;
    // Heading and width are optional and start from the catalogue label and 0, where 0 means sized
    // to the contents.
    ListColumn column{static_cast<uint8_t>(code), FieldCatalogue(code).label, 0};
    size_t first = value.find(';');
    if (first != std::string::npos) {
      size_t second = value.find(';', first + 1);
      // For "n;Sija;60" the separators are at 1 and 6, giving the heading "Sija" and the width 60.
      // Without a second separator the rest is the heading and the width stays 0.
      column.heading = value.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
      if (second != std::string::npos) column.width = static_cast<int16_t>(atoi(value.c_str() + second + 1));
    }
    read.push_back(std::move(column));
  }
  if (read.empty()) {
    // Nothing readable: the built-in layout, not a list without columns.
    columns = BuiltInColumns();
    for (ListColumn& column : columns)
      if (column.width < 1) column.width = WidthOf(column.heading);
    return CountListColumns();
  }
  columns = std::move(read);
  // The layout has already been taken into use at this point; the message does not undo it.
  if (!bibFirst) MessageBox(0, "Kilpailijan numerosarake ei oikein", "Virhe", MB_OK);
  return CountListColumns();
}

// Saves the layout in the form ReadListColumns takes, with the widths as they are now on the
// screen. These are also copied back into the table.
int WriteListColumns(Hwnd list) {
  auto& columns = CompetitorListView().columns;
  // The smaller count keeps both the table index and the control's column index in range when the
  // two differ.
  const int count = std::min(CountListColumns(), ListViewColumnCount(list));
  if (count < 2) return -1;
  const std::string ini = IniPath();
  // With neither key nor value the section is emptied, as in the Win32 profile call. Otherwise
  // going from 9 columns to 7 would leave Field_7 and Field_8 behind.
  ProfileWriteString(kListColumnSection, std::nullopt, std::nullopt, ini);
  for (int n = 0; n < count; ++n) {
    ListColumn& column = columns[static_cast<size_t>(n)];
    column.width = static_cast<int16_t>(ListViewGetColumnWidth(list, n));
    char key[24];
    snprintf(key, sizeof key, "Field_%d", n);
    std::string value = std::to_string(column.code) + ";" + column.heading + ";" + std::to_string(column.width);
    ProfileWriteString(kListColumnSection, key, value, ini);
  }
  return count;
}

// ---- the list ----

Hwnd CreateCompetitorListView(Hwnd parent, bool fromSettings) {
  // The sort state is shared by the program, so a new list starts again from ascending column 0
  // with no row highlighted.
  CompetitorListViewData& s = CompetitorListView();
  s.sortColumn = 0;
  s.sortSign = 1;
  s.highlighted = -1;
  Rect client = GetClientRect(parent);
  // Edges, not sizes: a client area of 600 by 400 gives 3, 30, 597, 398, which leaves the top 30
  // pixels free.
  Rect at{3, 30, 3 + client.Width() - 6, 30 + client.Height() * 92 / 100};
  Hwnd list = CreateControl(parent, WindowKind::ListView, 0, "KILPAILIJAT",
                            WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS, at);
  if (!list) return 0;
  // On failure the half-built control is destroyed, so the caller gets either a complete list or
  // 0.
  if (!AddListViewColumns(list, kListColumnSection, fromSettings)) {
    DestroyWindow(list);
    return 0;
  }
  return list;
}

int AddListViewColumns(Hwnd list, std::string_view section, bool fromSettings) {
  if (fromSettings) ReadListColumns(section);
  const auto& columns = CompetitorListView().columns;
  for (int n = 0; n < CountListColumns(); ++n) {
    const ListColumn& column = columns[static_cast<size_t>(n)];
    if (ListViewInsertColumn(list, n, column.heading, column.width > 0 ? column.width : 0) < 0) return 0;
    // Width 0 was only a placeholder for the insertion. FillCompetitorListView sizes the column
    // again once there are rows to measure.
    if (column.width <= 0) ListViewSetColumnWidth(list, n, LVSCW_AUTOSIZE);
  }
  return 1;
}

namespace {

void SortRows(Hwnd list) {
  const int column = CompetitorListView().sortColumn;
  // The values handed to the comparison are the item data, that is competitor indexes, not row
  // numbers.
  ListViewSortItems(
      list, [](LParam a, LParam b, LParam col) { return CompareListViewRows(static_cast<int>(a), static_cast<int>(b), static_cast<int>(col)); },
      column);
}

void HighlightCompetitor(Hwnd list, int competitor) {
  CompetitorListView().highlighted = HighlightListCompetitor(list, competitor);
}

}  // namespace

// Replaces all rows. The given order decides which competitors are listed; their final arrangement
// comes from the current sort column.
int FillCompetitorListView(Hwnd list, std::span<const uint16_t> order) {
  const auto& columns = CompetitorListView().columns;
  ListViewDeleteAllItems(list);
  ListViewSetTextBkColour(list, StartupSettings().listBackground);
  const int columnCount = ListViewColumnCount(list);
  // The list ends at the end marker or at the end of the span, whichever comes first, so a span
  // without a marker is accepted.
  for (size_t p = 0; p < order.size() && order[p] != 0xFFFF; ++p) {
    const int competitor = order[p];
    // The competitor index stored as item data is what sorting, cell formatting and clicks later
    // rely on.
    int row = ListViewInsertItem(list, static_cast<int>(p), ListViewText{ListRowLabel(competitor)}, competitor);
    if (row < 0) {
      DestroyWindow(list);
      return 0;
    }
    // Starts at 1 because column 0 keeps its real text, which the label search needs.
    for (int col = 1; col < columnCount; ++col) ListViewSetItemText(list, row, col, CallbackText());
  }
  SortRows(list);
  for (int n = 0; n < std::min(columnCount, CountListColumns()); ++n) {
    int width = columns[static_cast<size_t>(n)].width;
    // Repeated after the rows are in, because sizing to the contents needs contents.
    ListViewSetColumnWidth(list, n, width > 0 ? width : LVSCW_AUTOSIZE);
  }
  return 1;
}

LResult HandleCompetitorListViewNotify(Hwnd owner, LParam notification) {
  const NmHdr* header = NotifyHeader(notification);
  CompetitorListViewData& s = CompetitorListView();
  Hwnd list = header->from;
  switch (header->code) {
    case LVN_GETDISPINFO: {
      auto* info = reinterpret_cast<NmListViewDispInfo*>(notification);
      // The item data gives the competitor and the subitem gives the column, so a cell shows
      // current data each time it is requested.
      info->text = FormatListViewCell(static_cast<int>(info->param), info->subItem);
      return 1;
    }
    case LVN_COLUMNCLICK:
      // The highlighted row goes in as the row to follow and comes back as its number after
      // sorting, or -1.
      s.highlighted = ResortOnColumnClick(list, notification, s.highlighted, &s.sortColumn, &s.sortSign, SortRows);
      return 1;
    case NM_CLICK: {
      const int row = reinterpret_cast<const NmItemActivate*>(notification)->item;
      // Taken before the sort, which may move the row. A click outside the rows gives a negative
      // result, and the highlight is then only cleared.
      const int competitor = OpenListViewCompetitor(row, list);
      SortRows(list);
      HighlightCompetitor(list, competitor);
      return 1;
    }
    case NM_DBLCLK:
      // Posted, so the edit command runs after this notification has been handled.
      PostMessage(owner, WM_COMMAND, kCmdListViewEdit, 0);
      return 1;
    default: return 0;
  }
}

int OpenListViewCompetitor(int row, Hwnd list) {
  if (row < 0) return -1;
  bool ok = false;
  LParam data = ListViewGetItemParam(list, row, &ok);
  if (!ok) return -3;
  if (data < 0) return -2;
  // Sent, not posted: the status line is updated before the caller goes on to sort or repaint.
  // Without a main window the competitor is still returned.
  if (MainWindow()) SendMessage(MainWindow(), WM_COMMAND, MakeWParam(CmdShowClassStatus, 0), data);
  return static_cast<int>(data);
}

int FindListViewBib(int competitor, Hwnd list) {
  if (competitor < 0 || competitor >= Event().CompetitorCount()) return -1;
  // Set before the search, so the competitor is remembered even when this list does not contain
  // it.
  CompetitorListView().lastFound = competitor;
  // Searches for the label built from the competitor's present flags; it must equal the text
  // stored when the row was filled in.
  return ListViewFindText(list, -1, ListRowLabel(competitor));
}

void RedrawListViewItem(Hwnd list, int row, Colour colour) {
  const Colour own = ListViewGetTextBkColour(list);
  // The text background belongs to the whole list, so it is switched only around the redraw of
  // this one row.
  ListViewSetTextBkColour(list, colour);
  ListViewRedrawItems(list, row, row);
  ListViewSetTextBkColour(list, own);
}

int HighlightListCompetitor(Hwnd list, int competitor) {
  // Removes an earlier highlight, whose row number may be out of date after a sort.
  ListViewRedrawItems(list, 0, ListViewGetItemCount(list) - 1);
  const int row = competitor >= 0 ? FindListViewBib(competitor, list) : -1;
  if (row < 0) return -1;
  ListViewEnsureVisible(list, row);
  RedrawListViewItem(list, row, kListHighlightColour);
  return row;
}

void ChooseSortColumn(int column, int* sortColumn, int* sortSign) {
  if (column == *sortColumn) {
    *sortSign = -*sortSign;
  } else {
    *sortColumn = column;
    *sortSign = 1;
  }
}

int ResortOnColumnClick(Hwnd list, LParam notification, int selected, int* sortColumn, int* sortSign,
                        const std::function<void(Hwnd)>& sort) {
  // Must precede the sort, whose callback reads the new column and direction.
  ChooseSortColumn(reinterpret_cast<const NmListView*>(notification)->subItem, sortColumn, sortSign);
  // Reads the competitor while `selected` is still its row. With -1 nothing is highlighted after
  // the sort.
  const int competitor = OpenListViewCompetitor(selected, list);
  sort(list);
  return HighlightListCompetitor(list, competitor);
}

// ---- SARAKE_VALINTA ----

const DialogTemplate& ColumnSelectTemplate() {
  static const DialogTemplate t = [] {
    DialogTemplate d{"SARAKE_VALINTA", "Sarakkeen valinta", 0, 0, 230, 110, {}};
    d.controls = {
        Label(-1, "Nro", 7, 8, 30, 10),
        EditBox(kColumnPosition, 40, 6, 30, 14, ES_READONLY),
        Label(-1, "Tieto", 7, 28, 30, 10),
        ComboBox(kColumnField, 40, 26, 180, 14),
        Label(-1, "N\xe4ytett\xe4v\xe4 nimi", 7, 48, 60, 10),
        EditBox(kColumnHeading, 70, 46, 150, 14),
        DefaultButton(kColumnAdd, "&T\xe4m\xe4 lis\xe4t\xe4\xe4n", 7, 86, 100, 16),
        Button(kColumnCancel, "&Ei lis\xe4t\xe4k\xe4\xe4n", 120, 86, 100, 16),
    };
    return d;
  }();
  return t;
}

// Ends with the field code when a column was added, -1 when it was refused and 0 on cancel. Only
// the column table changes, so the host has to bring its list up to date.
LResult ColumnSelectDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      if (GetOwner(dialog)) CenterWindowOver(dialog, GetOwner(dialog));
      // Shown counted from one: current column 2 appears as 3 and is turned back into 2 on adding,
      // so the new column goes in before it. With 7 columns the highest value is 8, which appends.
      SetDlgItemInt(dialog, kColumnPosition, std::min(static_cast<int>(lParam) + 1, CountListColumns() + 1));
      Hwnd combo = GetDlgItem(dialog, kColumnField);
      for (int code = 0; code < kFieldCodes; ++code) {
        if (!IsCompetitorField(code)) continue;
        int item = ComboAddString(combo, FieldCatalogue(code).label);
        // Skipped fields make the item index differ from the field code, so the code travels with
        // the item.
        ComboSetItemData(combo, item, code);
      }
      // Starts a little above the middle: 30 fields select item 7, while 10 would give -3 and are
      // held at 0.
      ComboSetCurSel(combo, std::max(0, ComboGetCount(combo) / 2 - 8));
      ComboShowDropDown(combo, true);
      // Selecting an item from code sends no CBN_SELCHANGE, so the first heading is filled in
      // here.
      SetDlgItemText(dialog, kColumnHeading, ComboGetItemText(combo, ComboGetCurSel(combo)));
      EditSetLimit(GetDlgItem(dialog, kColumnHeading), 63);
      return 1;
    }
    case WM_COMMAND: {
      const int id = static_cast<int>(LowWord(wParam));
      Hwnd combo = GetDlgItem(dialog, kColumnField);
      if (id == kColumnField && HighWord(wParam) == CBN_SELCHANGE) {
        SetDlgItemText(dialog, kColumnHeading, ComboGetItemText(combo, ComboGetCurSel(combo)));
      } else if (id == kColumnAdd) {
        int selected = ComboGetCurSel(combo);
        int code = selected >= 0 ? static_cast<int>(ComboGetItemData(combo, selected)) : -1;
        // Cut to the same 63 characters as the edit limit, whichever way the text got into the
        // box.
        std::string heading = GetDlgItemText(dialog, kColumnHeading).substr(0, 63);
        int result = code >= 0 ? InsertListColumn(GetDlgItemInt(dialog, kColumnPosition) - 1, code, heading) : -1;
        EndDialog(dialog, result);
      } else if (id == kColumnCancel || id == IDCANCEL) {
        EndDialog(dialog, 0);
      }
      return 1;
    }
    default: return 0;
  }
}

}  // namespace tikora
