/*
 * Turns one competitor and a list kind number into lines of text at fixed columns.
 * PrintResultListRow starts a new page when the paper page is full, decides how many lines the
 * kind takes and has FormatResultListRow fill a fresh ListLine for each before it goes to the
 * output. Several kinds fill their right-hand columns through FormatResultField, by the codes in
 * ListSettings(). Gaps are measured against the best time and points in ListSummary(), so these
 * must belong to the competitor's class before a row is formatted. Kinds 20 and 32 take their
 * layout from the ini file instead, through FormatFreeRow.
 */
#include "results/result_list_rows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/event_data.h"
#include "core/field_catalogue.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "results/html_pages.h"
#include "results/list_kinds.h"
#include "results/list_settings.h"
#include "results/moose_scoring.h"
#include "results/placings.h"
#include "results/print_layer.h"
#include "results/row_layouts.h"
#include "results/split_values.h"

namespace tikora {

namespace {

bool IsFitness(int cls) { return ClassKindOf(ClassAt(cls)) == kKindFitness; }
// The mask keeps the method bits and the shift moves them down, so a masked value of 64 becomes 2
// and can be compared with the kMoose constants.
int PointsMethod(int cls) { return (ClassAt(cls).flags[2] & kClassPointsMethodMask) >> 5; }

// A placing below 1 gives dashes, four characters wide like a placing up to 999. Fitness classes
// show no placing, whatever number is passed.
std::string PlacingText(int cls, int placing) {
  if (IsFitness(cls)) return "(-)";
  return placing >= 1 ? Format("%3d.", placing) : " -- ";
}

// Columns count from 1 but the setting array from 0. Kind 22 asks for columns 1 to 6, so the array
// needs at least six codes.
std::string Column(int competitor, int column) {
  std::string text;
  FormatResultField(competitor, &text, ListSettings().resultColumns[static_cast<size_t>(column - 1)]);
  return text;
}

// Text of nothing but spaces is emptied by the loop, and the search then finds nothing, so the
// result is an empty string.
std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

std::string PenaltyDetails(const Competitor& c, float limit) {
  std::string text;
  FormatPenaltyDetails(c, &text, limit);
  return text;
}

// Gives empty text in a class without legs or for a competitor without a team number; callers test
// for that and leave the details out.
std::string TeamPenaltyDetails(int competitor) {
  const Competitor& c = CompetitorAt(competitor);
  if (ClassAt(c.classIndex).legs < 1 || TeamNumber(c) < 1) return {};
  std::string text;
  FormatTeamPenaltyDetails(c, &text, 0);
  return text;
}

std::string PlacingInParens(bool none, int placing) { return none ? "( - )" : Format("(%2d.)", placing); }

// Points followed by how far each estimate is from the correct one, with its sign: 290 points with
// estimates 120 and 98 against 115 and 100 give "290(5/-2)". Without points there are dashes, and
// the correct values are not looked up.
std::string EstimateBlock(const Competitor& c, int which) {
  int points = which == 0 ? c.firEstPoints : c.secEstPoints;
  if (points < 1) return Format("%3d( - / - )", points);
  int control = which == 0 ? c.firControl : c.secControl;
  int e1 = which == 0 ? c.firEstimate1 : c.secEstimate1;
  int e2 = which == 0 ? c.firEstimate2 : c.secEstimate2;
  return Format("%3d(%d/%d)", points, e1 - GetCorrectEstimate1(control), e2 - GetCorrectEstimate2(control));
}

}  // namespace

// The text is cleared first, so an unknown code, or a value that does not apply, gives an empty
// column and length 0.
int FormatResultField(int competitor, std::string* text, int code) {
  const Competitor& c = CompetitorAt(competitor);
  int cls = c.classIndex;
  const ClassRecord& klass = ClassAt(cls);
  ListSettingsData& s = ListSettings();
  TimePrecision precision = ListPrecision(cls);
  // Whole seconds change only how a time is shown; `result` and `best` stay cut to the class's own
  // precision for the comparisons below.
  TimePrecision shown = s.wholeSeconds ? kPrecisionSeconds : precision;
  TimeValue result = TruncateTime(c.totalTime, precision);
  TimeValue best = TruncateTime(ListSummary().listBestTime, precision);
  bool fitness = IsFitness(cls), byPoints = klass.flags[0] & kClassByPoints;
  std::string minutes;
  text->clear();
  switch (code) {
    case 47:
      if (fitness) *text = "Ei aikaa";
      else if (byPoints) *text = Format("%2d", static_cast<int>(c.points));
      else *text = TimeText(result, shown);
      break;
    case 48: {
      char buffer[kTimeTextSize];
      // The leader, or anyone level with the best time, shows the full time. The others show best
      // minus own result, a negative number: 360000 against 361500 gives -1500.
      if (best - result >= 0) {
        FormatCompactTime(buffer, result, precision);
      } else if (s.wholeSeconds) {
        FormatCompactTime(buffer, RoundTime(best, kPrecisionSeconds) - RoundTime(c.totalTime, kPrecisionSeconds),
                          kPrecisionSeconds);
      } else {
        FormatCompactTime(buffer, best - result, precision);
      }
      *text = buffer;
      break;
    }
    case 49: *text = fitness ? "Ei aikaa" : TimeText(result, shown); break;
    case 50: *text = FieldText(c.licence); break;
    case 51:
      if (fitness) {
        *text = " -- ";
      } else if (byPoints) {
        // Only a competitor behind the best points gets a gap; the leader's column stays empty.
        double diff = ListSummary().listBestPoints - c.points;
        if (diff > 0) *text = s.pointsDecimals ? Format("%7.3f", diff) : Format("%d", static_cast<int>(diff));
      } else {
        // With whole seconds both times are rounded before the subtraction, not after. If rounding
        // is to the nearest second, 10049 and 10051 become 100 s and 101 s, a gap of one second
        // from a difference of two hundredths.
        TimeValue diff = s.wholeSeconds ? RoundTime(c.totalTime, kPrecisionSeconds) -
                                              RoundTime(ListSummary().listBestTime, kPrecisionSeconds)
                                        : result - best;
        if (diff >= 1) FormatMinutesTime(diff, text, shown);
      }
      break;
    case 52: *text = Format("  %d", c.bib); break;
    case 53:
      // Times are in hundredths, 360000 to the hour: distance 10 in 180000 gives 20.000 per hour.
      // The test also keeps a zero time out of the division.
      if (klass.distance > 0.02f && c.totalTime > 0)
        *text = Format("%7.3f", klass.distance / (c.totalTime / 360000.0));
      else
        *text = " N/A ";
      break;
    case 54:
      if (c.penalty > 0) FormatMinutesTime(TruncateTime(c.penalty, precision), text, precision);
      break;
    case 55: {
      // Without a finish time the difference is zero or negative, and the column stays empty.
      TimeValue net = TruncateTime(GetFinishTime(competitor) - GetStartTime(competitor), precision);
      if (net > 0) FormatMinutesTime(net, text, precision);
      break;
    }
    case 56:
      if (c.penalty > 0) *text = TimeText(TruncateTime(c.penalty, precision), precision);
      break;
    case 57: *text = Format("%6.2f", static_cast<double>(c.racePoints)); break;
    case 58: *text = Format("%6.0f", static_cast<double>(c.points)); break;
    case 59: *text = Format("%6.3f", static_cast<double>(c.points)); break;
    case 61: *text = FieldText(c.nation); break;
    case 62: *text = klass.legs > 0 ? TeamPenaltyDetails(competitor) : PenaltyDetails(c, 0); break;
    case 63:
      if (GetStartTime(competitor) > 0) FormatMinutesTime(GetStartTime(competitor), text, precision);
      break;
    case 64:
      if (GetFinishTime(competitor) > 0) FormatMinutesTime(GetFinishTime(competitor), text, precision);
      break;
    default: break;
  }
  // The cut keeps the start of the text, and the returned length is that of the cut text.
  if (text->size() > 12) text->resize(12);
  return static_cast<int>(text->size());
}

// With a competitor, each field of the layout is looked up in the field catalogue. With a negative
// index the slot is empty, and only the field coded 'a' gets a value, the bib passed in.
int FormatFreeRow(ListLine* line, int competitor, int bib) {
  uint8_t codes[kFreeRowCapacity];
  uint32_t columns[kFreeRowCapacity];
  // The layout is read again for each row, so `codes` and `columns` run in parallel for `count`
  // fields and nothing is kept between calls.
  int count = LoadRowParams(kFreeRowSection, WorkFilePath("Tikora.ini"), codes, columns, kFreeRowCapacity);
  InstallWebColumns();
  bool tabs = ListSettings().listOptions & kListTabbedFreeRow;
  int at = 0;
  for (int k = 0; k < count; ++k) {
    std::string value;
    if (competitor >= 0) {
      if (codes[k] == kNoField) continue;
      char buffer[kFieldTextSize] = {};
      const Competitor& c = CompetitorAt(competitor);
      int n = FormatFieldValue(codes[k], buffer, c, c.classIndex, ListPrecision(c.classIndex), 0, false);
      // The clamp turns a negative length into empty text and keeps a large one inside the buffer.
      value.assign(buffer, static_cast<size_t>(std::clamp(n, 0, kFieldTextSize - 1)));
      if (value.empty() || columns[k] < 1) continue;
    } else {
      if (codes[k] == 'a') value = Format("%d", bib);
      if (tabs && k > 0) at = line->Put(at, "\t");
      if (tabs) at = line->Put(at, value);
      else if (!value.empty() && columns[k] >= 1) line->Put(static_cast<int>(columns[k]) - 1, value);
      continue;
    }
    if (tabs) {
      if (k > 0) at = line->Put(at, "\t");
      at = line->Put(at, value);
    } else {
      line->Put(static_cast<int>(columns[k]) - 1, value);
    }
  }
  return 1;
}

// Only kinds 22, 29 and 30 look at `lineNumber`; the other kinds give the same text for each
// number. A kind without a case leaves the line as it was handed in.
int FormatResultListRow(int competitor, ListLine* line, TimeValue time, int placing, int kind, int lineNumber) {
  const Competitor& c = CompetitorAt(competitor);
  int cls = c.classIndex;
  TimePrecision precision = ListPrecision(cls);
  ListSettingsData& s = ListSettings();
  bool out = c.flags & kFlagOutOfResults;
  switch (kind) {
    case 20: case 32:
      FormatFreeRow(line, competitor, c.bib);
      break;
    case 21: case 23: {
      line->Put(0, PlacingText(cls, placing));
      line->PutField(5, c.name.data(), 32);
      line->Put(30, std::string_view(c.club.data(), 36));
      std::string first = Column(competitor, 1);
      if (!first.empty()) {
        // The club may reach from 30 to 65, so it is cleared from 53 on when the first result
        // column has text. Otherwise the club keeps its full length.
        for (int k = 53; k < kListLineWidth; ++k) line->Data()[k] = '\0';
        line->PutRight(53, first);
      }
      line->PutRight(66, Column(competitor, 2));
      line->PutRight(79, Column(competitor, 3));
      break;
    }
    case 22:
      if (lineNumber == 1) {
        line->Put(0, IsFitness(cls) ? "(-)" : placing >= 1 ? Format("%3d.%4d  ", placing, c.bib) : Format(" -- %4d  ", c.bib));
        line->Put(10, std::string_view(c.name.data(), 32));
        for (int k = 0; k < 3; ++k) line->PutRight(53 + 13 * k, Column(competitor, k + 1));
      } else {
        line->Put(10, std::string_view(c.club.data(), 36));
        for (int k = 0; k < 3; ++k) line->PutRight(53 + 13 * k, Column(competitor, k + 4));
      }
      break;
    case 24:
      line->Put(0, Format("%3d.  %3d", placing, c.bib));
      line->Put(10, std::string_view(c.name.data(), 32));
      line->Put(34, std::string_view(c.club.data(), 36));
      // Thirty-six characters from 34 end at 69, so the club's last one is cleared where the time
      // field begins.
      for (int k = 69; k < kListLineWidth; ++k) line->Data()[k] = '\0';
      line->PutRight(69, TimeText(time, precision));
      // Code 62 in the third column setting replaces the gap with penalty details up to the split
      // distance. Otherwise the gap to the reference time is shown, and a time equal to it or
      // better shows none.
      if (s.resultColumns[2] == 62) {
        line->PutRight(79, PenaltyDetails(c, s.splitDistance));
      } else if (time - s.referenceTime > 0) {
        std::string diff;
        FormatMinutesTime(time - s.referenceTime, &diff, precision);
        line->PutRight(79, diff);
      }
      break;
    case 25:
      line->Put(0, std::string_view(ClassAt(cls).code.data(), 6));
      line->Put(7, Format(" %3d", placing));
      line->Put(13, std::string_view(c.name.data(), 32));
      line->Put(40, std::string_view(c.club.data(), 36));
      if (time > 0) line->PutRight(78, TimeText(time, precision));
      break;
    case 26: {
      line->Put(5, Format("%4d", c.bib));
      line->Put(10, std::string_view(c.name.data(), 32));
      int at = line->Put(32, TimeText(time, precision));
      at = std::max(at, 44);
      // The first placing belongs to the time passed in, the one further on to the total time.
      // Each turns into dashes when its own time is missing, and both do when the competitor is
      // out of the results.
      at = line->Put(44, PlacingInParens(out || time < 1, placing));
      at = line->Put(at, " " + TimeText(c.totalTime, precision) + "  ");
      at = line->Put(at, PlacingInParens(out || c.totalTime < 1, GetCompetitorPlacing(competitor)));
      std::string details = PenaltyDetails(c, 0);
      if (!details.empty()) line->Put(at, " " + details);
      break;
    }
    case 27: case 36: case 38:
      // A negative placing reduces the row to the bare name for kinds 27 and 38; kind 36 goes on
      // to its full row.
      if (placing < 0 && kind != 36) {
        line->Put(7, FieldText(c.name).substr(0, 32));
        break;
      }
      line->Put(2, std::string_view(ClassAt(cls).code.data(), 6));
      line->Put(7, Format("%3d", c.bib));
      line->Put(12, FieldText(c.name).substr(0, 28));
      if (kind == 38) {
        // For kind 38 the `time` argument carries a plain number and is printed as such, not as a
        // time.
        line->Put(38, Format("%4d", time));
        line->Put(50, Format("%4d", static_cast<int>(c.points)));
        line->Put(62, !out && c.points > 0 ? Format("(%2d.)", placing) : "( - )");
        break;
      }
      // Kind 27 shows the time passed in and then the total time; kind 36 shows the points and
      // then the time passed in.
      if (kind == 27) line->Put(38, TimeText(time, precision));
      else line->Put(38, Format("%4d", static_cast<int>(c.points)));
      {
        int at = line->Put(50, TimeText(kind == 27 ? c.totalTime : time, precision));
        at = line->Put(at, "  ");
        at = line->Put(at, PlacingInParens(out || (kind == 36 && c.totalTime < 1), placing));
        std::string details = TeamPenaltyDetails(competitor);
        if (!details.empty()) line->Put(at, " " + details);
      }
      break;
    case 28: {
      int method = PointsMethod(cls);
      line->Put(0, Format("%3d.", placing));
      line->Put(5, FieldText(c.name).substr(0, 25));
      line->Put(30, Format("%3d", c.bib));
      line->Put(35, FieldText(c.nation));
      // The kMooseWalk method shows no time points, so its two estimate blocks take the places of
      // time and first estimate.
      if (method != kMooseWalk) {
        std::string seconds = Trimmed(TimeText(c.totalTime, kPrecisionSeconds));
        line->Put(40, Format("%3d(", c.timePoints) + seconds + ")");
        line->Put(52, EstimateBlock(c, 0));
      } else {
        line->Put(40, EstimateBlock(c, 0));
        line->Put(52, EstimateBlock(c, 1));
      }
      // Shows the first shooting times six with the raw figure behind it: 90 gives "540(90)".
      line->Put(67, Format("%3d(%d)", c.firShooting * 6, c.firShooting));
      line->Put(76, Format("%4d", static_cast<int>(c.points)));
      break;
    }
    case 29: {
      int method = PointsMethod(cls);
      if (lineNumber == 0) {
        line->Put(0, Format("%4d. %4d", placing, c.bib));
        line->Put(11, std::string_view(c.name.data(), 28));
        line->Put(38, std::string_view(c.nation.data(), 6));
        line->Put(44, Format("%6d  ", c.firEstPoints + c.secEstPoints));
        if (method != kMooseWalk) line->Put(52, Format("%9d", c.timePoints));
        // The first shooting counts six times and the second as it is: 90 and 80 give 620.
        line->Put(63, Format("%7d %8d", c.firShooting * 6 + c.secShooting, static_cast<int>(c.points)));
      } else if (lineNumber == 1) {
        line->Put(11, std::string_view(c.club.data(), 28));
        line->Put(38, Format("%3d%5d%4d", c.firControl, c.firEstimate1, c.firEstimate2));
        if (method != kMooseWalk) line->PutRight(61, TimeText(c.totalTime, precision));
        line->Put(62, Format("%8d", c.firShooting));
      } else {
        line->Put(38, Format("%3d%5d%4d", c.secControl, c.secEstimate1, c.secEstimate2));
        if (method == kMooseDouble) line->Put(62, Format("%8d", c.secShooting));
      }
      break;
    }
    case 30:
      if (lineNumber == 0) {
        line->Put(0, "***");
        line->Put(7, "Laskennan suhdeluvut");
        line->PutRight(66, TimeText(time, precision));
        line->Put(66, "*");
        line->PutRight(79, Format("%7.3f", s.rankingRatio));
      } else {
        line->Put(0, std::string_view(ClassAt(cls).code.data(), 6));
        line->Put(6, FieldText(c.licence));
        if (c.flags & (1u << 27)) line->Put(5, ">");
        char joined[80];
        // The name fills bytes 0 to 31 and the club 33 to 68. Byte 32 is not copied to, so this
        // fill is what puts a space between them.
        memset(joined, ' ', sizeof joined);
        memcpy(joined, c.name.data(), 32);
        memcpy(joined + 33, c.club.data(), 36);
        joined[69] = '\0';
        int n = CollapseSeparatorRuns(joined, 2, 59, " \t");
        // At most 42 characters from position 15 end at 56, short of the time field at 66.
        line->Put(15, std::string_view(joined, static_cast<size_t>(std::clamp(n, 0, 42))));
        line->PutRight(66, TimeText(time, precision));
        line->PutRight(78, Format("%6.2f", static_cast<double>(c.points)));
      }
      break;
    default:
      break;
  }
  return static_cast<int>(line->Text().size());
}

int PrintResultListRow(int target, int kind, int competitor, TimeValue time, int placing) {
  PrintStateData& ps = PrintState();
  if (target == -1 && ps.printLineNo > ps.pageLines - 2) PrintResultListHeader(target, kind);
  // An index outside the competitor list still takes up one empty line.
  if (competitor < 0 || competitor >= Event().CompetitorCount()) {
    OutputListText(target, "");
    return 1;
  }
  auto line = [&](int number) {
    ListLine text;
    FormatResultListRow(competitor, &text, time, placing, kind, number);
    OutputListLine(target, text);
  };
  switch (kind) {
    case 20: case 21: case 23: case 24: case 25: case 26: case 27: case 32: case 36: case 38:
      line(1);
      break;
    case 22:
      line(1);
      line(2);
      break;
    case 28:
      line(0);
      break;
    case 29: {
      line(0);
      line(1);
      int method = PointsMethod(CompetitorAt(competitor).classIndex);
      // The third line holds the second control, which only these two methods print.
      if (method == kMooseDouble || method == kMooseWalk) line(2);
      break;
    }
    case 30: case 35:
      // A negative placing asks for the ratio heading and an empty line. The competitor index must
      // still be valid, as it has been checked above.
      if (placing < 0) {
        line(0);
        OutputListText(target, "");
      } else {
        line(1);
      }
      break;
    default:
      OutputListText(target, "");
      break;
  }
  return 1;
}

}  // namespace tikora
