/*
 * Turns competitor records into printed start lists. Competitors come either from an order array
 * that the caller supplies, ended by kEndOfOrder, or from a scan of the competitor table for a
 * time, slot or bib. They are then laid out row by row according to the list kind. Print options
 * read from PrintState() control left-out non-starters, optional columns and group gaps, so they
 * must be set beforehand. Besides printing, a class list marks its class as printed, and the start
 * queues write a lane into the competitors' flags.
 */
#include "results/start_lists.h"

#include <algorithm>
#include <vector>

#include "core/event_data.h"
#include "results/club_names.h"
#include "results/list_dialog_support.h"
#include "results/list_headings.h"
#include "results/list_kinds.h"
#include "results/list_line.h"
#include "results/list_settings.h"
#include "results/placings.h"
#include "results/print_layer.h"
#include "results/result_list_rows.h"

namespace tikora {

namespace {

uint32_t Options() { return PrintState().printOptions; }
// Two four-bit choices lie side by side in the options: bits 8 to 11 for column 1, bits 12 to 15
// for column 2. Options 0x3200 give 2 for column 1 and 3 for column 2.
int OptionalColumn(int which) { return static_cast<int>((Options() >> (which == 1 ? 8 : 12)) & 0xF); }
bool LeavesOut(const Competitor& c) {
  return (Options() & kPrintLeaveOutNonStarters) && (c.flags & (kFlagDidNotStart | kFlagDoctorsNote));
}
bool AtStartPlace(int cls, char startPlace) {
  return startPlace == kAnyStartPlace || ClassAt(cls).startPlace == startPlace;
}
std::string Seconds(TimeValue t) { return TimeText(t, kPrecisionSeconds); }

// Names of up to 20 characters go in unchanged and longer ones are abbreviated; the final cut
// catches an abbreviation that is still too long.
std::string ClubForKind1(const Competitor& c) {
  std::string club = FieldText(c.club);
  if (club.size() > 20) club = AbbreviateClubName(club);
  return club.substr(0, 20);
}

// Row layout for the lists by time, slot and bib: a nonzero value in option bits 4 to 7 selects
// the free row, kind 20.
int ListedKind() { return ((Options() >> 4) & 0xF) ? 20 : 1; }

// The competitors at one start place that start at `time`, and the next start after it.
std::vector<uint16_t> StartingAt(TimeValue time, char startPlace, TimeValue* next) {
  // NoTime must compare greater than real starts, because the search for the smallest later start
  // begins from it. Left unchanged, it tells the caller that nobody starts later.
  std::vector<uint16_t> found;
  *next = NoTime;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    if (c.classIndex < 1 || !AtStartPlace(c.classIndex, startPlace) || LeavesOut(c)) continue;
    TimeValue start = GetStartTime(i);
    if (start == time) found.push_back(static_cast<uint16_t>(i));
    else if (start > time && start < *next) *next = start;
  }
  return found;
}

void SortStartOrder(std::vector<uint16_t>& list) {
  std::sort(list.begin(), list.end(), [](uint16_t a, uint16_t b) { return CompareStartOrder(a, b) < 0; });
}

}  // namespace

bool StartListPrinted(int cls) {
  return cls >= 1 && cls <= Event().ClassCount() && (ClassAt(cls).flags[1] & kClassStartListPrinted);
}

void MarkStartListPrinted(int cls) {
  if (cls < 1 || cls > Event().ClassCount()) return;
  ClassAt(cls).flags[1] |= kClassStartListPrinted;
}

// Pages only for the print layer, target -1. With 60 lines a page, a row that finds the line
// number at 59 or more gets a new header first.
void PrintStartListRow(int target, int kind, int competitor, TimeValue startTime, int bib) {
  PrintStateData& ps = PrintState();
  if (target == -1 && ps.printLineNo > ps.pageLines - 2) PrintStartListHeader(target, kind);
  ListLine line;
  // A free slot has no record, so it must be finished before CompetitorAt is called. Except in
  // kind 20, a start time of 0 leaves the time column blank.
  if (competitor < 0) {
    if (kind == 20) {
      FormatFreeRow(&line, -1, bib);
    } else {
      if (startTime > 0) line.Put(0, Seconds(startTime));
      line.Put(8, std::string(10, ' '));
      line.Put(30, Format(" %3d", bib));
    }
    OutputListLine(target, line);
    return;
  }
  const Competitor& c = CompetitorAt(competitor);
  std::string_view code(ClassAt(c.classIndex).code.data(), 6);
  switch (kind) {
    case 1:
      line.Put(0, Seconds(startTime));
      line.Put(10, FormatStartColumnValue(competitor, OptionalColumn(1), 1));
      line.Put(20, FormatStartColumnValue(competitor, OptionalColumn(2), 2));
      line.Put(30, Format(" %3d", c.bib));
      line.PutField(36, c.name.data(), 32);
      line.Put(60, ClubForKind1(c));
      break;
    case 2:
      line.Put(0, code);
      line.Put(7, Format(" %3d", c.bib));
      line.Put(13, std::string_view(c.name.data(), 32));
      line.Put(40, std::string_view(c.club.data(), 36));
      if (startTime > 0) line.PutRight(78, Seconds(startTime));
      break;
    case 4:
      line.Put(30, Format("%3d.  %6.6s    ", c.bib, std::string(code).c_str()));
      line.Put(44, std::string_view(c.name.data(), 32));
      line.Put(71, std::string_view(c.licence.data(), 8));
      break;
    case 9:
      // Both marks use the same columns, so a late entry outside the competition shows UL., which
      // is put last.
      if (c.flags & kFlagLateEntry) line.Put(1, "JI.");
      if (c.flags & kFlagOutsideCompetition) line.Put(1, "UL.");
      line.Put(12, FormatStartColumnValue(competitor, OptionalColumn(1), 1));
      line.Put(22, FormatStartColumnValue(competitor, OptionalColumn(2), 2));
      line.Put(35, Format(" %3d", c.bib));
      line.Put(40, std::string_view(c.name.data(), 32));
      line.PutRight(78, Seconds(startTime));
      break;
    case 10:
      line.Put(2, FormatStartColumnValue(competitor, OptionalColumn(1), 1));
      line.Put(12, FormatStartColumnValue(competitor, OptionalColumn(2), 2));
      line.Put(22, Format(" %d", c.bib));
      line.Put(30, std::string_view(c.name.data(), 32));
      break;
    case 11:
      line.Put(0, code);
      line.Put(7, Format(" %d", c.bib));
      line.Put(13, std::string_view(c.name.data(), 32));
      line.Put(44, FormatStartColumnValue(competitor, OptionalColumn(1), 1));
      line.Put(55, FormatStartColumnValue(competitor, OptionalColumn(2), 2));
      if (startTime > 0) line.PutRight(78, TimeText(startTime, Clock().defaultPrecision));
      break;
    case 12:
      line.Put(0, code);
      line.Put(7, Format(" %3d", c.bib));
      line.Put(15, std::string_view(c.name.data(), 32));
      line.Put(42, std::string_view(c.club.data(), 36));
      break;
    case 20:
      FormatFreeRow(&line, competitor, c.bib);
      break;
    default:
      break;
  }
  OutputListLine(target, line);
}

// maxPositions limits places in the array, not rows: with a limit of 10 and two non-starters left
// out among the first ten, 8 rows come out. A wrong start place or a heading that asks to stop
// gives 0.
int PrintClassStartList(int target, int kind, int cls, std::span<const uint16_t> order, char startPlace,
                        int maxPositions) {
  if (maxPositions < 1 || !AtStartPlace(cls, startPlace)) return 0;
  const PrintRunCheck check;
  if (PrintClassHeading(target, kind, cls, " ", 10)) return 0;
  int rows = 0;
  int group = -1;
  for (int p = 0; p < static_cast<int>(order.size()) && p < maxPositions && order[static_cast<size_t>(p)] != kEndOfOrder; ++p) {
    int i = order[static_cast<size_t>(p)];
    const Competitor& c = CompetitorAt(i);
    if (LeavesOut(c)) continue;
    // Separates draw groups by a blank line. The initial -1 prevents a gap before the first row,
    // and left-out competitors are skipped before they can change the group.
    if ((Options() & kPrintDrawGroupGaps) && group >= 0 && DrawGroup(c) != group) OutputListText(target, "");
    group = DrawGroup(c);
    PrintStartListRow(target, kind, i, GetStartTime(i), c.bib);
    ++rows;
  }
  // Only a list that printed rows, all of which reached the output, counts as printed:
  // the mark makes every workstation's unprinted choice skip the class.
  if (rows > 0 && (target != -1 || !check.LostLines())) MarkStartListPrinted(cls);
  return rows;
}

namespace {
// Gates as set for the lists; none set (0 or an empty field) is one gate for everyone.
int GateCount() { return std::max(1, ListSettings().startLanes); }
}  // namespace

// Goes through the order once per gate. Tracks count from 0 and headings from 1, so track 2 comes
// under number 3. A track at or above the gate count matches no heading, so the gate setting must
// fit the stored tracks.
int PrintStartQualificationGroups(int target, int cls, std::span<const uint16_t> order) {
  int lanes = GateCount();
  int members = ClassAt(cls).athletes;
  for (int lane = 0; lane < lanes; ++lane) {
    if (PrintClassHeading(target, 1, cls, Format("L\xe4ht\xf6karsina %d", lane + 1), 10)) return lane;
    for (int p = 0; p < members && p < static_cast<int>(order.size()) && order[static_cast<size_t>(p)] != kEndOfOrder; ++p) {
      int i = order[static_cast<size_t>(p)];
      if (StartTrack(CompetitorAt(i)) == lane) PrintStartListRow(target, 1, i, GetStartTime(i), CompetitorAt(i).bib);
    }
    PrintRuleLine(target, '=');
    OutputListText(target, "");
  }
  return lanes;
}

// Deals the order out over the gates in turn and returns the queue lines written. With 3 gates,
// positions 0 to 2 get lanes 0 to 2 and position 3 is back in lane 0.
int PrintStartQueues(int target, int cls, std::span<const uint16_t> order) {
  int count = 0;
  while (count < static_cast<int>(order.size()) && order[static_cast<size_t>(count)] != kEndOfOrder) ++count;
  if (count == 0) return 0;
  int lanes = GateCount();
  bool wide = lanes < 5;
  int cellWidth = wide ? 20 : 16;
  // More lanes than fit one line go on as continuation lines of the same group.
  int cellsPerLine = std::max(1, kListLineWidth / cellWidth);
  // Both divisions round up. If a line holds 5 cells, 12 gates take 3 lines a group, and 30
  // competitors make 3 groups, so 9 rows.
  int linesPerGroup = (lanes + cellsPerLine - 1) / cellsPerLine;
  int rowsNeeded = (count + lanes - 1) / lanes * linesPerGroup;
  PrintStateData& ps = PrintState();
  if (target == -1 && ps.printLineNo != kNoPageOpen &&
      ps.printLineNo + rowsNeeded + EndPrintPage(1) >= ps.pageLines - 3)
    EndPrintPage(0);
  std::string extra = GetHeaderText("JONOT", "L\xe4ht\xf6jonot");
  if (PrintClassHeading(target, wide ? 7 : 8, cls, extra, 10)) return 0;
  int lines = 0;
  for (int first = 0; first < count; first += lanes) {
    ListLine line;
    int cell = 0;
    for (int p = 0; p < lanes && first + p < count; ++p) {
      int i = order[static_cast<size_t>(first + p)];
      Competitor& c = CompetitorAt(i);
      // The old lane is masked out first, since OR-ing alone would mix the two numbers. This
      // happens whatever the target is, so a queue shown elsewhere than on paper also reassigns
      // lanes.
      c.flags = (c.flags & ~kFlagTrackMask) | (static_cast<uint32_t>(p) << 16);
      // Hundredths become seconds. For 3723 seconds the wide cell shows 1.02.03 and the narrow
      // one, which has no hours field, 62.03.
      long t = GetStartTime(i) / 100;
      std::string text = wide ? Format("   %3d  %2ld.%02ld.%02ld      ", c.bib, t / 3600, t / 60 % 60, t % 60)
                              : Format("  %3d  %4ld.%02ld    ", c.bib, t / 60, t % 60);
      if (cell == cellsPerLine) {
        OutputListLine(target, line);
        ++lines;
        line.Clear();
        cell = 0;
      }
      line.Put(cell * cellWidth, text);
      ++cell;
    }
    OutputListLine(target, line);
    ++lines;
  }
  PrintRuleLine(target, '=');
  return lines;
}

// Jumps from one start time in use to the next, with one pass over the competitors per jump.
// `from` itself is tried first; if nobody starts then, a blank line is printed and no row counted.
int PrintStartListByTime(TimeValue from, TimeValue to, char startPlace) {
  int kind = ListedKind();
  int rows = 0;
  TimeValue current = from;
  while (current <= to) {
    TimeValue next;
    std::vector<uint16_t> found = StartingAt(current, startPlace, &next);
    if (found.size() == 1) {
      PrintStartListRow(-1, kind, found[0], current, CompetitorAt(found[0]).bib);
      ++rows;
    } else {
      SortStartOrder(found);
      for (uint16_t i : found) PrintStartListRow(-1, kind, i, current, CompetitorAt(i).bib);
      rows += static_cast<int>(found.size());
      OutputListText(-1, "");
    }
    if (next == NoTime) break;
    current = next;
  }
  return rows;
}

int PrintStartListBySlots(TimeValue from, TimeValue to, int intervalSeconds, char startPlace) {
  int kind = ListedKind();
  int rows = 0;
  int lastBib = 0;
  // Seconds become hundredths, 30 giving 3000. The minimum of one second keeps the loop advancing
  // when the interval is zero or negative.
  TimeValue step = std::max(1, intervalSeconds) * 100;
  for (TimeValue slot = from; slot <= to; slot += step) {
    std::vector<uint16_t> found;
    for (int i = 0; i < Event().CompetitorCount(); ++i) {
      const Competitor& c = CompetitorAt(i);
      if (c.classIndex < 1 || !AtStartPlace(c.classIndex, startPlace) || LeavesOut(c)) continue;
      // A start belongs to the slot when it is less than three seconds away on either side: 299
      // hundredths is in, 300 is out.
      if (std::abs(GetStartTime(i) - slot) < 300) found.push_back(static_cast<uint16_t>(i));
    }
    if (found.empty()) {
      // A vacant slot takes the number after the last one printed. After bib 14, two vacant slots
      // show 15 and 16; if bib 20 follows, the next vacant slot shows 21.
      PrintStartListRow(-1, kind, -1, slot, ++lastBib);
      ++rows;
      continue;
    }
    SortStartOrder(found);
    for (uint16_t i : found) {
      PrintStartListRow(-1, kind, i, GetStartTime(i), CompetitorAt(i).bib);
      lastBib = CompetitorAt(i).bib;
      ++rows;
    }
    if (found.size() > 1) OutputListText(-1, "");
  }
  return rows;
}

int PrintStartListByBib(int fromBib, int toBib, char startPlace) {
  int kind = ListedKind();
  int rows = 0;
  for (int bib = fromBib; bib <= toBib; ++bib) {
    std::vector<uint16_t> found;
    for (int i = 0; i < Event().CompetitorCount(); ++i) {
      const Competitor& c = CompetitorAt(i);
      if (c.bib == bib && c.classIndex >= 1 && AtStartPlace(c.classIndex, startPlace) && !LeavesOut(c))
        found.push_back(static_cast<uint16_t>(i));
    }
    if (found.empty()) {
      // A bib whose holder was left out also comes here and prints as a vacant row. Time 0 keeps
      // the time column of kind 1 blank.
      PrintStartListRow(-1, kind, -1, 0, bib);
      ++rows;
      continue;
    }
    if (found.size() > 1) SortStartOrder(found);
    for (uint16_t i : found) PrintStartListRow(-1, kind, i, GetStartTime(i), bib);
    rows += static_cast<int>(found.size());
  }
  return rows;
}

bool PrintRegisteredList(int target, std::string_view club, int force) {
  PrintStateData& ps = PrintState();
  int advert = target == -1 ? EndPrintPage(1) : 0;
  // A `force` above 30 brings the header on any target. Otherwise only the print layer gets one,
  // when the current line plus the EndPrintPage(1) count reaches the last seven lines of the page.
  if (force > 30 || (target == -1 && ps.printLineNo + advert >= ps.pageLines - 7))
    if (PrintStartListHeader(target, 9)) return true;
  ListLine line;
  line.Blank();
  line.Put(0, club.substr(0, std::min<size_t>(club.size(), 36)));
  line.Put(40, "I L M O I T E T U T");
  OutputListLine(target, line);
  if (target == -1) OutputListText(target, "");
  return false;
}

}  // namespace tikora
