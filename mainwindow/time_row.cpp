/*
 * Keeps the column layout of the time list's rows and turns time entries into text for the window
 * and for printing. The layout is one shared object, read from the settings or taken from the
 * built-in table; its display order is derived from the column starts and has to be sorted again
 * after a start or an enabled flag changes. Both outputs begin with the same prefix of number,
 * source, time and mark, then compute the competitor's values once and format them column by
 * column. The screen follows the sorted order with tab stops, while the printed text goes by
 * column index and writes at character positions.
 */
#include "mainwindow/time_row.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/event_data.h"
#include "core/field_catalogue.h"
#include "core/point_nodes.h"
#include "core/text_utils.h"
#include "mainwindow/main_window.h"
#include "services/settings.h"
#include "mainwindow/startup.h"
#include "mainwindow/time_view.h"
#include "platform/ini.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"
#include "results/club_names.h"
#include "results/split_values.h"

namespace tikora {

using namespace platform;

namespace {

constexpr const char* kSection = "Aikarivi";
// Widths used when the settings section exists but gives a column no usable width. They differ
// from the built-in ones: the name gets 24 here and 20 there.
constexpr int kDefaultWidths[kTimeRowColumns] = {10, 24, 6, 12, 24, 4, 12, 12, 4};
// The built-in columns side by side with a blank between: bib 21-24, name 26-45, club
// 46-65, result 67-78, placing 80-83, finish moment 87-98, class 115-120 (1-based). The
// result and the placing once began inside the club's twenty characters and wrote over it.
constexpr TimeRowColumn kBuiltIn[kTimeRowColumns] = {
    {114, 6, 0}, {45, 20, kColumnShown}, {114, 6, kColumnShown}, {114, 6, kColumnShown}, {25, 20, kColumnShown},
    {20, 4, kColumnShown}, {86, 12, kColumnShown}, {66, 12, kColumnShown}, {79, 4, kColumnShown}};
// Characters 0-17 of a row: number and colon, source letter at 4, time up to 16, mark at 17. The
// lowest column start accepted from the settings, 18 counted from zero, is the first position
// after them.
constexpr int kPrefixLength = 18;
constexpr int kLeftMargin = 10;

bool ValidCompetitor(int index) { return index >= 0 && index < Event().CompetitorCount(); }

std::string Field(const char* src, int width) {
  std::string out(static_cast<size_t>(width) + 1, '\0');
  const int n = CopyField(out.data(), src, width);
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string TimeText(TimeValue t, TimePrecision precision) {
  char text[kTimeTextSize];
  FormatTime(text, t, precision);
  return text;
}

std::string WithoutBlanks(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

// A class precision of 0 means the class has none of its own, so the clock's default applies, as
// it does for a competitor without a valid class.
TimePrecision PrecisionOf(const Competitor& c) {
  if (c.classIndex >= 0 && c.classIndex < Event().MaxClasses()) {
    const uint8_t own = ClassAt(c.classIndex).precision;
    if (own != 0) return static_cast<TimePrecision>(own);
  }
  return Clock().defaultPrecision;
}

// Maps a character to its place in the channel colour tables, 'A' (65) to 33. Characters outside
// 32-127 share slot 0 with the blank, which keeps the index within 0-95.
int SlotOf(int c) { return c >= 32 && c <= 127 ? c - 32 : 0; }

// The 18-character prefix after "%3d: " (one more for each digit past three).
void WritePrefix(const TimeEntry* row, std::string& out) {
  // "%3u: " without the formatter: every captured time repaints a screenful of rows.
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, row->sequence).ptr;
  const auto length = static_cast<size_t>(end - digits);
  out.assign(length < 3 ? 3 - length : 0, ' ');
  out.append(digits, length);
  out += ": ";
  // A row not in use, or one without a time, ends after the number, colon and blank, so callers
  // can't count on the full prefix length.
  if (!row->InUse() || row->time <= 0) return;
  // A number wider than three digits moves the rest on by its extra digits: the letter
  // written over the blank after the colon would otherwise take a digit or the colon.
  const size_t shift = length > 3 ? length - 3 : 0;
  const size_t prefixLength = kPrefixLength + shift;
  if (out.size() < prefixLength) out.resize(prefixLength, ' ');
  // The letter replaces the blank after the colon. Number 7 gives "  7:" and the letter at 4;
  // 19984 has a shift of 2, so its letter goes to 6.
  out[4 + shift] = row->source;
  out[5 + shift] = ' ';
  const bool thousandths = row->flags & kEntryThousandths;
  const std::string t = TimeText(row->time, thousandths ? kPrecisionThousandths : kPrecisionHundredths);
  // A time in thousandths is one character longer, so it starts one place earlier, over the blank
  // just written at 5. Both forms then end at 16, before the mark.
  const size_t at = (thousandths ? 5 : 6) + shift;
  for (size_t i = 0; i < t.size() && at + i < 17 + shift; ++i) out[at + i] = t[i];
  static constexpr char kMarks[8] = {' ', '=', 'L', 'V', 'R', ' ', ' ', 'x'};
  out[17 + shift] = kMarks[row->Use()];
}

// Control characters become blanks before the trimming, so a line break or tab at the end is
// removed too.
std::string Finish(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// One stop for each column in the sorted order, matching the one tab that the painting code writes
// per column. The left margin is added because the tab origin passed when drawing is 0, not the
// margin.
std::vector<int> TabStops() {
  std::vector<int> stops;
  const TimeRowLayoutData& layout = TimeRowLayout();
  for (uint8_t index : layout.order)
    if (index != kNoColumn) stops.push_back(layout.columns[index].start * TimeView().charWidth + kLeftMargin);
  return stops;
}

// The enabled column with the smallest start above `start`, the lowest index on equal
// starts; -1 when none.
int NextByStart(const std::array<TimeRowColumn, kTimeRowColumns>& columns, int start) {
  int next = -1;
  for (int i = 0; i < kTimeRowColumns; ++i) {
    const TimeRowColumn& c = columns[static_cast<size_t>(i)];
    if (c.enabled && c.start > start && (next < 0 || c.start < columns[static_cast<size_t>(next)].start)) next = i;
  }
  return next;
}

// Rebuilds the order by repeatedly taking the next higher start. As the search wants a strictly
// greater start, columns sharing one yield a single entry: in the built-in table indexes 2 and 3
// both start at 114, and 3 is left out. Unused places at the end stay kNoColumn.
void SortColumns(TimeRowLayoutData& layout) {
  layout.order.fill(kNoColumn);
  int start = 0;
  for (size_t n = 0; n < layout.order.size(); ++n) {
    const int next = NextByStart(layout.columns, start);
    if (next < 0) break;
    layout.order[n] = static_cast<uint8_t>(next);
    start = layout.columns[static_cast<size_t>(next)].start;
  }
}

}  // namespace

void TimeRowLayoutData::Reset() {
  std::copy(std::begin(kBuiltIn), std::end(kBuiltIn), columns.begin());
  SortColumns(*this);
}

// Built on first use with the built-in columns, so it can be read before any settings are loaded.
// The reference is to the live layout: changes through it affect the next painting and printing.
TimeRowLayoutData& TimeRowLayout() {
  static TimeRowLayoutData layout = [] {
    TimeRowLayoutData l;
    l.Reset();
    return l;
  }();
  return layout;
}

void SortTimeRowColumns() { SortColumns(TimeRowLayout()); }

// Reads one column from the settings, where starts count from 1; the stored start counts from 0.
// "30,8" becomes start 29, width 8. The column is first reset to hidden, and stays so when the
// value has fewer than two characters. The order is not updated here; the caller sorts after the
// last column.
int ParseTimeRowColumn(char letter, int column, int defaultWidth) {
  TimeRowColumn& c = TimeRowLayout().columns[static_cast<size_t>(column)];
  c = TimeRowColumn{18, static_cast<uint8_t>(defaultWidth), 0};
  std::string value = ProfileGetString(kSection, std::string(1, letter), "", IniPath());
  // The letter itself is tried first, then its character code ("99" for 'c'), which is the key
  // that saving writes. A non-empty entry under the letter therefore takes precedence.
  if (value.empty()) value = ProfileGetString(kSection, std::to_string(static_cast<unsigned char>(letter)), "", IniPath());
  if (value.size() > 64) value.resize(64);
  if (value.size() < 2) return static_cast<int>(value.size());
  int start = std::atoi(value.c_str());
  if (start < 19 || start >= 199) {
    MessageBox(MainWindow(), value, "Sarakkeen oltava suurempi kuin 18", MB_OK);
    start = 19;
  }
  c.start = static_cast<uint8_t>(start - 1);
  int width = defaultWidth;
  // The number conversion stops at the first non-digit, so the tab and label that saving appends
  // after the width do no harm.
  if (const size_t comma = value.find(','); comma != std::string::npos) width = std::atoi(value.c_str() + comma + 1);
  if (width >= 1 && width <= 254) {
    // The column has to end by position 199. "190,40" gives start 189 and an end of 229, so the
    // width is cut to 10. A width outside 1-254 skips this block and leaves the default.
    if (c.start + width >= 200) {
      MessageBox(MainWindow(), value, "Loppusarakkeen oltava pienempi kuin 200", MB_OK);
      width = 199 - c.start;
    }
    c.width = static_cast<uint8_t>(width);
  }
  c.enabled = c.width != 0 ? kColumnShown : 0;
  return static_cast<int>(value.size());
}

int LoadTimeRowLayout() {
  // A section without keys selects the built-in layout. One key of any name is enough to leave it,
  // and then the columns without an entry of their own are hidden.
  if (ProfileKeys(kSection, IniPath()).empty()) {
    TimeRowLayout().Reset();
    return 0;
  }
  for (int i = 0; i < kTimeRowColumns; ++i) ParseTimeRowColumn(kTimeRowLetters[i], i, kDefaultWidths[i]);
  SortTimeRowColumns();
  return kTimeRowColumns;
}

// Writes the start counted from 1, the width and a label under the letter's character code. A
// hidden column is not written, and an entry it already has is not removed here. The limits are
// applied to the live layout as well as to the saved text.
void SaveTimeRowColumn(char letter, int column) {
  TimeRowColumn& c = TimeRowLayout().columns[static_cast<size_t>(column)];
  if (!c.enabled) return;
  if (c.start >= 200) c.start = 197;
  if (c.start + c.width >= 200) c.width = static_cast<uint8_t>(199 - c.start);
  char value[128];
  std::snprintf(value, sizeof value, "%d,%d\t// %s", c.start + 1, c.width,
                FieldCatalogue(static_cast<unsigned char>(letter)).label);
  ProfileWriteString(kSection, std::to_string(static_cast<unsigned char>(letter)), value, IniPath());
}

// Overwrites exactly the column's width in the row, lengthening the row with blanks if needed; a
// short field is padded, a long one cut. Returns the furthest end so far, since fields may be
// placed in any order of position.
int PlaceTimeRowField(std::string_view field, std::string& row, int end, int column) {
  const TimeRowColumn& c = TimeRowLayout().columns[static_cast<size_t>(column)];
  const size_t start = c.start;
  if (row.size() < start + c.width) row.resize(start + c.width, ' ');
  bool blank = false;
  for (size_t i = 0; i < c.width; ++i) {
    char ch = i < field.size() ? field[i] : ' ';
    // A zero or control character blanks the rest of the field, not just itself. Line breaks pass
    // through here and become blanks when the whole row is finished.
    if (ch == 0 || (static_cast<unsigned char>(ch) < 32 && ch != '\r' && ch != '\n')) blank = true;
    row[start + i] = blank ? ' ' : ch;
  }
  return std::max(end, static_cast<int>(start + c.width));
}

// Chooses what the result and placing columns show, in falling order: final result (mode 0),
// latest split (1), latest lap (2). With fitnessBranch set, a fitness class gets 8 for finished or
// 7 for unfinished instead, without time or rank. An invalid competitor, or one with none of
// these, keeps the default values.
TimeRowValues ComputeTimeRowValues(int competitor, bool fitnessBranch) {
  TimeRowValues v;
  if (!ValidCompetitor(competitor)) return v;
  const Competitor& c = CompetitorAt(competitor);
  const int cls = c.classIndex;
  const bool validClass = cls >= 0 && cls < Event().MaxClasses();
  const bool out = c.flags & kFlagOutOfResults;
  if (fitnessBranch && validClass && ClassKindOf(ClassAt(cls)) == kKindFitness) {
    v.mode = c.totalTime > 0 && !out ? 8 : 7;
    return v;
  }
  if (c.totalTime > 0 && !out) {
    v.mode = 0;
    v.time = c.totalTime;
    v.rank = c.rank;
    return v;
  }
  float d = 0;
  const int32_t split = GetLastSplit(competitor, &d);
  if (split >= 1) {
    const int32_t unit = validClass ? std::max<int32_t>(0, GetClassPenaltyUnit(cls)) : 0;
    TimeValue passing = 0;
    const int misses = GetTimeAtPoint(competitor, d, &passing);
    v.mode = 1;
    v.distance = d;
    // The split is turned into time since the competitor's start, plus the class's penalty unit
    // for each miss. With no valid class the unit is 0.
    v.time = split - GetStartTime(competitor) + unit * misses;
    v.pointOrdinal = validClass ? GetPointOrdinal(cls, d, 'V') : 0;
    TimeValue best = 0;
    v.rank = validClass ? RankAtPoint(cls, v.time, d, &best) : 0;
    return v;
  }
  const int32_t lap = GetLastLapTime(competitor, &d);
  if (lap >= 1) {
    v.mode = 2;
    v.time = lap;
    v.distance = d;
    v.rank = validClass ? RankAtLap(cls, lap, c.rounds) : 0;
  }
  return v;
}

int FormatTimeRowField(char letter, std::string& out, int competitor, const TimeRowValues& v) {
  out.clear();
  if (!ValidCompetitor(competitor)) return 0;
  const Competitor& c = CompetitorAt(competitor);
  char text[64];
  const TimePrecision own = (c.flags & kFlagThousandths) ? kPrecisionThousandths : kPrecisionHundredths;
  switch (letter) {
    case 'a':
      // The leading blank holds the place for the star: bib 7 is " 7", or "*7" when out of the
      // results or outside the competition.
      std::snprintf(text, sizeof text, " %d", c.bib);
      if (c.flags & (kFlagOutOfResults | kFlagOutsideCompetition)) text[0] = '*';
      out = text;
      break;
    case 'b': out = Field(ClassAt(c.classIndex).code.data(), 6); break;
    case 'c': out = Field(c.name.data(), 32); break;
    case 'e': out = Field(c.licence.data(), 8); break;
    case 'f': out = AbbreviateClubName(std::string_view(c.club.data(), c.club.size())); break;
    case 'g': out = TimeText(c.startTime, own); break;
    case 'h':
      if (c.finishTime > 0) out = TimeText(c.finishTime, own);
      break;
    case 'i':
      if (v.mode == 8) {
        out = "Valmis";
      } else if (v.mode == 7) {
        out = "Kesken";
      } else if (v.mode == 1) {
        std::snprintf(text, sizeof text, "%d]", v.pointOrdinal);
        out = text + WithoutBlanks(TimeText(v.time, PrecisionOf(c)));
      } else if (v.mode == 2) {
        // The distance is negated for printing, so a lap stored with distance -3 is shown as "3:"
        // before its time.
        std::snprintf(text, sizeof text, "%d:", static_cast<int>(-v.distance));
        out = text + WithoutBlanks(TimeText(v.time, PrecisionOf(c)));
      } else if (v.mode == 0) {
        out = TimeText(v.time, PrecisionOf(c));
        // Leading blanks are dropped so the text begins at the column's edge; a text of nothing
        // but blanks becomes empty.
        out.erase(0, out.find_first_not_of(' ') == std::string::npos ? out.size() : out.find_first_not_of(' '));
      }
      break;
    case 'n':
      if (v.mode == 0) {
        std::snprintf(text, sizeof text, "%d.", v.rank);
        out = text;
      } else if (v.mode == 8) {
        out = "(ei)";
      } else if (v.mode == 7) {
        out = "(-)";
      } else if (v.mode == 1 || v.mode == 2) {
        std::snprintf(text, sizeof text, "[%d]", v.rank);
        out = text;
      }
      break;
    default:
      break;
  }
  return static_cast<int>(out.size());
}

// The row's use picks the colour slot, and where the use has no character of its own the source
// does. A row marked '=' goes under '@', slot 32, so it doesn't share colours with a source that
// is itself '='.
int TimeRowSlot(const TimeEntry* row) {
  if (!row->InUse() || row->time <= 0) return 0;
  static constexpr char kUseChars[8] = {0, '@', 'L', 'V', 'R', 0, 0, 'x'};
  const char c = kUseChars[row->Use()] ? kUseChars[row->Use()] : row->source;
  return SlotOf(static_cast<unsigned char>(c));
}

int FormatTimeListEntry(const TimeEntry* row, std::string& out) {
  WritePrefix(row, out);
  out = Finish(out);
  return TimeRowSlot(row);
}

void PaintTimeRow(Surface& surface, const TimeEntry* row, int y, const std::string& prefix) {
  if (!row->InUse() || !ValidCompetitor(row->competitor)) {
    surface.TextOut(kLeftMargin, y, prefix);
    return;
  }
  const TimeRowValues values = ComputeTimeRowValues(row->competitor, true);
  const TimeRowLayoutData& layout = TimeRowLayout();
  std::string text = prefix;
  std::string field;
  for (size_t n = 0; n < layout.order.size(); ++n) {
    const uint8_t index = layout.order[n];
    if (index == kNoColumn) continue;
    FormatTimeRowField(kTimeRowLetters[index], field, row->competitor, values);
    // A field stops a blank before the next column begins: a tab after a longer text
    // would jump past that column's stop and its field would be painted over this one.
    size_t room = layout.columns[index].width;
    if (n + 1 < layout.order.size() && layout.order[n + 1] != kNoColumn) {
      // The order guarantees rising starts. A name at 25 with the next column at 35 has room for 9
      // characters, whatever its own width, which leaves one blank between them.
      const int gap = layout.columns[layout.order[n + 1]].start - layout.columns[index].start - 1;
      room = std::min(room, static_cast<size_t>(std::max(gap, 0)));
    }
    text += '\t';
    text += field.substr(0, room);
  }
  surface.TabbedTextOut(kLeftMargin, y, text, TabStops(), 0);
}

// Shows the column starts counted from 1, as in the settings, at the same tab stops as the rows.
void PaintTimeListHeader(Surface& surface, int y) {
  std::string text = "Alku";
  const TimeRowLayoutData& layout = TimeRowLayout();
  for (uint8_t index : layout.order)
    if (index != kNoColumn) text += "\t" + std::to_string(layout.columns[index].start + 1);
  surface.TabbedTextOut(kLeftMargin, y, text, TabStops(), 0);
}

// Enabled columns are written by index, so where two overlap the later index wins. That includes
// columns left out of the sorted order for sharing a start. The fitness branch is off, so such
// classes print their actual result or split.
int BuildTimeRowText(const TimeEntry* row, std::string& out) {
  WritePrefix(row, out);
  int end = static_cast<int>(out.size());
  if (row->InUse() && ValidCompetitor(row->competitor)) {
    const TimeRowValues values = ComputeTimeRowValues(row->competitor, false);
    std::string field;
    for (int i = 0; i < kTimeRowColumns; ++i) {
      if (!TimeRowLayout().columns[static_cast<size_t>(i)].enabled) continue;
      FormatTimeRowField(kTimeRowLetters[i], field, row->competitor, values);
      end = PlaceTimeRowField(field, out, end, i);
    }
  }
  out = Finish(out);
  return static_cast<int>(out.size());
}

void PaintTimeList(Hwnd window) {
  TimeViewData& view = TimeView();
  const StartupSettingsData& settings = StartupSettings();
  Surface& surface = BeginPaint(window);
  surface.FillRect(GetClientRect(window), settings.listBackground);
  if (view.hasDisplayFont) surface.SelectFont(view.displayFont);
  const TimeEntry* row = GetTimeEntryAt(view.firstShown);
  int cursorCompetitor = -1;
  bool cursorPainted = false;
  std::string prefix;
  // Stops at the end of the list or after the rows that fit, so a first row past the end paints
  // just the background.
  for (int n = 0; row && n < view.rowsShown; ++n, row = row->next) {
    const int y = view.listArea.top + n * view.rowHeight;
    const int slot = FormatTimeListEntry(row, prefix);
    surface.SetTextColour(settings.channelText[static_cast<size_t>(slot)]);
    if (n == view.selectedOffset) {
      surface.SetBackColour(settings.changeColour);
      cursorPainted = true;
      cursorCompetitor = row->InUse() ? row->competitor : -1;
      if (view.headerRowRequest)
        PaintTimeListHeader(surface, y);
      else
        PaintTimeRow(surface, row, y, prefix);
    } else {
      surface.SetBackColour(settings.channelBack[static_cast<size_t>(slot)]);
      PaintTimeRow(surface, row, y, prefix);
    }
  }
  EndPaint(window);
  // The header request lasts for one painting, in which the header takes the place of the selected
  // row.
  view.headerRowRequest = false;
  // Posted rather than sent, so the command is handled after this painting has ended. Nothing is
  // posted when the selected row is out of view or has no valid competitor.
  if (cursorPainted && ValidCompetitor(cursorCompetitor))
    PostMessage(window, WM_COMMAND, CmdShowClassStatus, cursorCompetitor);
}

}  // namespace tikora
