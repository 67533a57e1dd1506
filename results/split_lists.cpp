/*
 * Turns point lists into list box rows and HTML table cells, and records a new lap passing. The
 * fillers empty their box, walk a class's or a competitor's list with WalkPointList and make text
 * of the nodes, whose kind decides their use: 'B' is a shooting, 'V' a split passing and 'C' a
 * lap, while a class's list holds fast and slow predicted times under 'A' and 'V'. Ranks and
 * penalty times come from split_values. The code relies on ascending keys, and as lap k has key
 * -k, the latest lap comes first. CheckLapTimeLimits is the one function here that changes event
 * data.
 */
#include "results/split_lists.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <span>
#include <vector>

#include "core/event_data.h"
#include "core/point_nodes.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "results/list_line.h"
#include "results/print_layer.h"
#include "services/history_window.h"
#include "results/split_values.h"

namespace tikora {

namespace {

// FillClassShootingList counts nodes of all kinds against this limit, FillClassSplitPointList only
// 'A' and 'V' nodes.
constexpr int kMaxClassNodesListed = 65;

// Whole seconds without the leading blanks.
std::string SecondsText(TimeValue t) {
  std::string text = TimeText(t, kPrecisionSeconds);
  // A text of blanks alone has no first character to start from and gives an empty string.
  size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

// Distance in metres, as the item data of the class lists.
platform::LParam Metres(float km) { return static_cast<platform::LParam>((km + 0.0004) * 1000); }

int AddRow(platform::Hwnd list, const std::string& text, platform::LParam data) {
  int at = platform::ListBoxAddString(list, text);
  // A negative index means that the row was not added, so there is no row to attach data to.
  if (at >= 0) platform::ListBoxSetItemData(list, at, data);
  return at;
}

void WriteCell(int file, bool bold, const std::string& text) {
  std::string cell = bold ? "<td><b>" + text + "</b></td>" : "<td>" + text + "</td>";
  WriteOutputLine(file, cell);
}

}  // namespace

// The walk goes over the class's points, not the competitor's own, so a point the competitor has
// not reached still gets a row, with the distance alone. Misses add up along the way: after
// shootings with 1 and 2 misses, the next split row carries the penalty of 3.
int FillCompetitorSplitsList(platform::Hwnd dialog, int listId, int i, int selectIndex,
                             int32_t perMiss) {
  platform::Hwnd list = platform::GetDlgItem(dialog, listId);
  platform::ListBoxResetContent(list);
  const Competitor& c = CompetitorAt(i);
  TimePrecision precision = Clock().defaultPrecision;
  int rows = 0;
  int runningMisses = 0;
  WalkPointList(ClassAt(c.classIndex).pointList, [&](const PointNode& n) {
    // The class can hold an 'A' and a 'V' node at one distance; leaving out 'A' keeps that to one
    // row.
    if (n.kind == 'A') return true;
    std::string row = Format("%6.2f", static_cast<double>(n.key));
    if (n.kind == 'B') {
      int32_t misses = 0;
      // A shooting without a recorded count is shown as 0 and leaves the running total as it was.
      if (GetPenaltyCountAt(c, n.key, &misses) != 0) misses = 0;
      runningMisses += BoundedMisses(misses);
      char text[48];
      snprintf(text, sizeof text, "\t-\t%d\t%d", misses, runningMisses);
      row += text;
    } else if (n.kind == 'V') {
      uint32_t passing = 0;
      if (GetCompetitorPointValue(c, n.key, 'V', &passing) >= 0 && passing >= 1) {
        TimeValue elapsed = static_cast<TimeValue>(passing) - GetStartTime(i);
        // RankAtPoint adds penalties by its own rule (the class's unit when penaltyInSplits is
        // set, else none), so perMiss has to follow the same rule for the rank to compare like
        // with like.
        TimeValue withPenalty = elapsed + PenaltyTime(runningMisses, perMiss);
        TimeValue best;
        row += "\t" + TimeText(static_cast<TimeValue>(passing), kPrecisionHundredths);
        row += "\t" + TimeText(elapsed, precision);
        row += "\t" + TimeText(withPenalty, precision);
        row += "\t" + std::to_string(RankAtPoint(c.classIndex, withPenalty, n.key, &best));
      }
    }
    AddRow(list, row, n.kind);
    ++rows;
    return true;
  });
  platform::ListBoxSetCurSel(list, selectIndex);
  return rows;
}

// The laps are gathered first because a lap's own time needs the passing of the lap below it,
// which comes later in the list. With a start at 1000 and passings at 5000 and 9500, lap 2 is
// listed first with elapsed 8500 and lap time 4500, then lap 1 with 4000 for both.
int FillCompetitorLapsList(platform::Hwnd dialog, int i, int selectIndex) {
  platform::Hwnd list = platform::GetDlgItem(dialog, kPointListBoxId);
  platform::ListBoxResetContent(list);
  struct Lap {
    int lap;
    TimeValue passing;
  };
  std::vector<Lap> laps;  // highest lap first, as the list runs
  WalkPointList(CompetitorAt(i).pointList, [&](const PointNode& n) {
    // A lap node without a time gets no row, and the lap above it is then measured from the next
    // lower lap that has one.
    if (n.kind == 'C' && n.value >= 1)
      laps.push_back({static_cast<int>(-n.key), static_cast<TimeValue>(n.value)});
    return true;
  });
  TimePrecision precision = Clock().defaultPrecision;
  TimeValue start = GetStartTime(i);
  int cls = CompetitorAt(i).classIndex;
  int rows = 0;
  for (size_t k = 0; k < laps.size(); ++k) {
    // The lap below ends where this one begins; lap 1 begins at the start.
    TimeValue below = k + 1 < laps.size() ? laps[k + 1].passing : start;
    TimeValue elapsed = laps[k].passing - start;
    char head[16];
    snprintf(head, sizeof head, "%3d", laps[k].lap);
    std::string row = head;
    row += "\t " + TimeText(laps[k].passing, kPrecisionHundredths);
    row += "\t " + TimeText(elapsed, precision);
    row += "\t " + std::to_string(RankAtLap(cls, elapsed, laps[k].lap));
    row += "\t " + TimeText(laps[k].passing - below, precision);
    // Inserting at -1 appends without sorting, which keeps the highest lap on top.
    platform::ListBoxInsertString(list, -1, row);
    ++rows;
  }
  platform::ListBoxSetCurSel(list, selectIndex);
  return rows;
}

int32_t FillClassShootingList(platform::Hwnd dialog, int selectIndex, int cls) {
  platform::Hwnd list = platform::GetDlgItem(dialog, kPointListBoxId);
  platform::ListBoxResetContent(list);
  int32_t last = 0;
  int looked = 0;
  WalkPointList(ClassAt(cls).pointList, [&](const PointNode& n) {
    if (++looked > kMaxClassNodesListed) return false;
    if (n.kind != 'B') return true;
    last = static_cast<int32_t>(n.value);
    // Metres adds 0.4 m before cutting to a whole number, because a float can lie just under its
    // decimal value: 2.3 km is held as about 2.29999995 and would otherwise give 2299 instead of
    // 2300.
    AddRow(list, Format("%6.2f, Sakko=", static_cast<double>(n.key)) + SecondsText(last), Metres(n.key));
    return true;
  });
  platform::ListBoxSetCurSel(list, selectIndex);
  return last;
}

std::string FormatSplitPredictionRow(TimeValue fastTime, TimeValue slowTime, float distance) {
  std::string row = Format("%6.2f  ", static_cast<double>(distance));
  // A time of 0 or less counts as not given, and blanks take its place.
  row += fastTime > 0 ? TimeText(fastTime, kPrecisionSeconds) : "      ";
  row += " - ";
  row += slowTime > 0 ? TimeText(slowTime, kPrecisionSeconds) : "      ";
  return row;
}

// Nodes at one distance are merged into one row, which works because equal keys stand next to each
// other in the list. The result counts nodes, not rows: an 'A' and a 'V' at 2.5 km make one row
// but count as 2.
int FillClassSplitPointList(platform::Hwnd dialog, int cls) {
  platform::Hwnd list = platform::GetDlgItem(dialog, kPointListBoxId);
  platform::ListBoxResetContent(list);
  float distance = 0;
  TimeValue fast = 0, slow = 0;
  int splitNodes = 0;
  auto flush = [&] {
    // Distance 0 is the state before the first point, so the first change of distance writes no
    // empty row.
    if (distance > 0) AddRow(list, FormatSplitPredictionRow(fast, slow, distance), Metres(distance));
  };
  WalkPointList(ClassAt(cls).pointList, [&](const PointNode& n) {
    if (n.kind != 'A' && n.kind != 'V') return true;
    if (++splitNodes > kMaxClassNodesListed) return false;
    if (n.key != distance) {
      // The finished row must go out before distance and times are overwritten with those of the
      // new point.
      flush();
      distance = n.key;
      fast = slow = 0;
    }
    (n.kind == 'A' ? fast : slow) = static_cast<TimeValue>(n.value);
    return true;
  });
  // No later node triggers the row of the last distance, so it is written here.
  flush();
  // The walk stops when the counter reaches 66, one more than was used.
  return std::min(splitNodes, kMaxClassNodesListed);
}

int WriteHtmlSplitCell(int file, int i, int cls, TimePrecision precision, int bold, float distance) {
  std::array<float, 64> distances{};
  // The count covers the class's split points even when `distance` limits the output to one cell.
  int count = GetClassPointDistances(cls, std::span<float, 64>(distances), 'V');
  int32_t unit = std::max<int32_t>(0, GetClassPenaltyUnit(cls));
  for (int k = 0; k < count; ++k) {
    float d = distances[static_cast<size_t>(k)];
    if (distance > 0 && d != distance) continue;
    TimeValue passing;
    int misses = GetTimeAtPoint(i, d, &passing);
    if (passing < 1) {
      // A point without a passing still gets a cell, so that the columns of the table stay in
      // line.
      WriteCell(file, bold >= 0, " - (-)");
      continue;
    }
    TimeValue time = passing - GetStartTime(i) + PenaltyTime(misses, unit);
    TimeValue best;
    char text[kTimeTextSize];
    FormatCompactTime(text, time, precision);
    WriteCell(file, bold >= 0,
              std::string(text) + " (" + std::to_string(RankAtPoint(cls, time, d, &best)) + ".)");
  }
  return count;
}

// From lap 2 on, the brackets hold the change from the last lap time written: laps of 4000 and
// 4500 give a difference of 500 in the second cell.
int WriteHtmlLapCell(int file, int i, int cls, TimePrecision precision, int bold) {
  int32_t lower, upper;
  int laps = std::max(0, GetLapTimeLimits(cls, &lower, &upper));
  // After a lap without a passing the next lap is measured from the last known passing.
  TimeValue reference = GetStartTime(i);
  TimeValue previousLapTime = 0;
  for (int k = 1; k <= laps; ++k) {
    TimeValue passing = GetLapNodeTime(i, -k);
    if (passing < 1) {
      WriteCell(file, bold >= 0, " - (-)");
      continue;
    }
    TimeValue lapTime = passing - reference;
    char text[kTimeTextSize];
    FormatCompactTime(text, lapTime, precision);
    std::string cell = text;
    if (k > 1) {
      char diff[kTimeTextSize];
      FormatCompactTime(diff, lapTime - previousLapTime, precision);
      cell += std::string(" (") + diff + ")";
    }
    WriteCell(file, bold >= 0, cell);
    previousLapTime = lapTime;
    reference = passing;
  }
  return laps;
}

// Both refusals return before anything is stored, so a refused passing leaves the competitor's
// laps and round count untouched.
int CheckLapTimeLimits(int i, TimeValue passing, TimeValue minLapTime, TimeValue maxLapTime,
                       platform::Hwnd ownerWindow) {
  TimeValue reference = GetStartTime(i);
  int32_t key = 0;
  NodeHandle head = CompetitorAt(i).pointList;
  // The first 'C' node is the latest lap, so the walk ends there. Without one, the start time and
  // key 0 stand in for it.
  WalkPointList(head, [&](const PointNode& n) {
    if (n.kind != 'C') return true;
    reference = static_cast<TimeValue>(n.value);
    key = static_cast<int32_t>(n.key);
    return false;
  });
  TimeValue lapTime = passing - reference;
  if (lapTime < 0) return -8;
  // A class without lap limits holds none (-1 and -1): its laps are not asked about. Enter
  // on the question keeps the lap out.
  if (maxLapTime >= 1 && (lapTime > maxLapTime || lapTime < minLapTime)) {
    std::string text = "Kierrosaika " + SecondsText(lapTime) + " ei rajoissa " +
                       SecondsText(minLapTime) + " - " + SecondsText(maxLapTime) + " ";
    if (platform::MessageBox(ownerWindow, text, "Hyv\xe4ksyt\xe4\xe4nk\xf6, vaikka aika ylitt\xe4\xe4 ihanneajan ?",
                             platform::MB_YESNO | platform::MB_DEFBUTTON2) != platform::IDYES)
      return -7;
  }
  // Keys grow downwards: after lap 3 (key -3) the new node gets key -4, and both the round count
  // and the result become 4. The first lap gets key -1.
  int32_t newKey = key - 1;
  CompetitorAt(i).rounds = static_cast<int16_t>(-newKey);
  SetPointNode(true, i, static_cast<float>(newKey), static_cast<uint32_t>(passing), 'C');
  AddHistorySplitLine(i, 'C', passing, static_cast<float>(newKey));
  return -newKey;
}

}  // namespace tikora
