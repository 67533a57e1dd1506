/*
 * Builds one semicolon-separated row per competitor and writes the rows of chosen classes to a
 * file. A row opens with class code, name, bib and start time, goes on with the split groups and
 * the finish group, and closes with the status. Text fields and times pass through one quoting
 * helper, which also adds the closing semicolon. The file writer takes each class in placing order
 * and marks the classes only after the commit has succeeded.
 */
#include "results/csv_results.h"

#include <algorithm>
#include <vector>

#include "core/event_data.h"
#include "core/point_nodes.h"
#include "platform/files.h"
#include "results/list_line.h"
#include "results/placings.h"
#include "results/split_values.h"
#include "results/status_codes.h"

namespace tikora {

namespace {

// The semicolon belongs to the field, so callers join fields without a separator. A quote inside
// is doubled: a"b comes out as "a""b"; with the semicolon after the closing quote.
std::string Field(std::string_view text) {
  if (text.find_first_of(";\"") == std::string_view::npos) return std::string(text) + ";";
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\";";
}

std::string Time(TimeValue t, TimePrecision precision) {
  char text[kTimeTextSize];
  FormatCompactTime(text, t, precision);
  return Field(text);
}

void SplitFields(std::string* row, TimeValue elapsed, TimeValue passing, int rank, TimePrecision precision,
                 int columns) {
  if (columns & kCsvElapsed) *row += Time(elapsed, precision);
  if (columns & kCsvPassing) *row += Time(passing, precision);
  if (columns & kCsvRank) *row += Field(std::to_string(rank));
}

}  // namespace

std::string FormatCsvResultRow(int i, TimePrecision precision, int columns) {
  const Competitor& c = CompetitorAt(i);
  int cls = c.classIndex;
  std::string row = Field(FieldText(ClassAt(cls).code)) + Field(FieldText(c.name)) + Field(std::to_string(c.bib));
  row += Time(GetStartTime(i), precision);
  int32_t unit = std::max<int32_t>(0, GetClassPenaltyUnit(cls));
  std::vector<float> distances;
  // Split groups come from this competitor's own 'V' nodes with a value of at least 1, so the
  // number of fields can differ between rows.
  WalkPointList(c.pointList, [&](const PointNode& n) {
    if (n.kind == 'V' && static_cast<TimeValue>(n.value) >= 1) distances.push_back(n.key);
    return true;
  });
  for (float d : distances) {
    TimeValue passing = 0;
    int misses = GetTimeAtPoint(i, d, &passing);
    // Penalty time is added before ranking: start 1000, passing 5000 and a penalty of 300 give
    // 4300, and the rank is looked up for 4300.
    TimeValue elapsed = passing - GetStartTime(i) + PenaltyTime(misses, unit);
    TimeValue best;
    SplitFields(&row, elapsed, passing, RankAtPoint(cls, elapsed, d, &best), precision, columns);
  }
  if (!(c.flags & kFlagOutOfResults) && HasResult(i)) {
    // The finish place is the placing the lists show: a disqualified finisher ahead
    // takes none from those behind.
    TimeValue best;
    const int place = c.rank >= 1 ? c.rank : RankAtPoint(cls, c.totalTime, 99999.0f, &best);
    SplitFields(&row, c.totalTime, GetFinishTime(i), place, precision, columns);
  }
  // The status ends every row, so a DNF or a DSQ is told from a competitor still out.
  char status[4];
  StatusCodeText(status, c);
  std::string code(status);
  code.erase(std::remove(code.begin(), code.end(), ' '), code.end());
  row += Field(code);
  return row + "\n";
}

int WriteCsvResults(std::string_view path, const int16_t* classes, TimePrecision precision, int columns) {
  platform::AtomicFileWriter file;
  if (!file.Open(platform::NativePath(path))) return -1;
  std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 2);
  int rows = 0;
  int k = 0;
  // k ends as the number of classes handled; the marking loop after the commit relies on it.
  for (; classes[k] >= 1; ++k) {
    int n = CollectClassOrder(classes[k], order, 7, kOrderPlacing);
    for (int p = 0; p < n; ++p, ++rows) file.Write(FormatCsvResultRow(order[static_cast<size_t>(p)], precision, columns));
  }
  if (!file.Commit()) return -1;
  // Only a file in place counts as written: a failed one leaves the classes to do.
  for (int done = 0; done < k; ++done) {
    ClassAt(classes[done]).flags[1] |= kClassFileWritten;
  }
  return rows;
}

// Only the first three characters count: "MYL" gives 2 * 10 + 1 = 21, "N35" gives 35, and "M15"
// gives 0 because it is below 17.
int GetClassAgeFromCode(std::string_view code) {
  if (code.size() < 3 || (code[0] != 'M' && code[0] != 'N')) return 0;
  int tens = code[1] == 'Y' ? 2 : (code[1] >= '0' && code[1] <= '9') ? code[1] - '0' : -1;
  int units = code[2] == 'L' ? 1 : (code[2] >= '0' && code[2] <= '9') ? code[2] - '0' : -1;
  if (tens < 0 || units < 0) return 0;
  int age = tens * 10 + units;
  return age >= 17 ? age : 0;
}

}  // namespace tikora
