/*
 * Turns competitors into delimited rows whose columns come from the transfer column table, and
 * writes the rows of selected classes to a file. For each column the table gives a code that
 * selects the value and a kind that varies its form, and one large switch maps the code to text.
 * The table's delimiter and quote character are shared by all the helpers, so the table must be
 * set up before a row is formatted. The file writer handles classes in number order, puts relay
 * legs under their team and reports rows only after a successful commit.
 */
#include "results/export_file.h"

#include <cstdio>
#include <span>
#include <vector>

#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/relay_teams.h"
#include "core/status_flags.h"
#include "core/team_number_notice.h"
#include "services/bit_sets.h"
#include "services/export_fields.h"
#include "platform/files.h"
#include "results/list_line.h"
#include "results/list_settings.h"
#include "results/placings.h"
#include "results/print_layer.h"
#include "results/split_values.h"
#include "results/status_codes.h"
#include "results/transfer_params.h"

namespace tikora {

namespace {

std::string Trimmed(const char* field, int width) { return FieldText(field, width); }

// The quote character when one is set; a text that would split the row is quoted anyway.
std::string Quoted(std::string_view text) {
  const TransferColumnsData& t = TransferColumns();
  char quote = static_cast<char>(t.quote);
  // With a quote character set, every text passed here is quoted. Without one, only a text holding
  // the delimiter or '"' is: with ';' as delimiter, a;b becomes "a;b" and ab stays as it is.
  bool needs = text.find(static_cast<char>(t.delimiter)) != std::string_view::npos ||
               text.find('"') != std::string_view::npos || (quote && text.find(quote) != std::string_view::npos);
  if (!quote && !needs) return std::string(text);
  if (!quote) quote = '"';
  std::string out(1, quote);
  for (char c : text) {
    if (c == quote) out += quote;
    out += c;
  }
  out += quote;
  return out;
}

std::string Number(const char* format, double value) {
  char text[64];
  snprintf(text, sizeof text, format, value);
  return text;
}

// The table's quote character goes along to the formatter, so the result must not be passed
// through Quoted as well.
std::string ClockField(int32_t time, TimePrecision precision) {
  char text[32];
  FormatClockTimeField(text, time, precision, TransferColumns().quote);
  return text;
}

std::string Seconds(int32_t hundredths) {
  char text[32];
  size_t end = FormatSecondsDecimal(text, hundredths);
  return std::string(text, end);
}

// Start and finish times are held in thousandths when the competitor's flag says so, otherwise in
// hundredths, so the unit is settled before formatting. Kind 'D' writes seconds as a decimal
// number and needs hundredths: 12345 thousandths are passed on as 1234.
std::string TimeColumn(const Competitor& c, int code, char kind, TimePrecision precision) {
  bool thousandths = c.flags & kFlagThousandths;
  if (code == 'g' || code == 'h') {
    int32_t value = code == 'g' ? c.startTime : c.finishTime;
    if (kind == 'D') return Seconds(thousandths ? value / 10 : value);
    if (kind == 'K') {
      // The formatter gets a value in the unit its precision expects: thousandths are kept only
      // when the list shows thousandths, else they are cut to hundredths.
      if (thousandths && precision != kPrecisionThousandths) value /= 10;
      return ClockField(value, thousandths ? precision : (precision == kPrecisionThousandths ? '?' : precision));
    }
    return ClockField(value, thousandths ? kPrecisionThousandths : kPrecisionHundredths);
  }
  int32_t value = code == 'i' ? c.totalTime : code == 'j' ? c.penalty : 0;
  if (code == 'p') {
    // Both ends are cut to hundredths before subtracting: a start of 10005 and a finish of 20009
    // thousandths give 2000 - 1000 = 1000. A finish not later than the start gives 0.
    int32_t start = thousandths ? c.startTime / 10 : c.startTime;
    int32_t finish = thousandths ? c.finishTime / 10 : c.finishTime;
    value = finish > start ? finish - start : 0;
  }
  if (kind == 'D') return Seconds(value);
  if (kind == 'K') return ClockField(value, kPrecisionTenths);
  return ClockField(value, precision);
}

// Kind 'E' fills two fields from one column: "Matti Juhani Virtanen" gives "Matti Juhani", the
// delimiter and "Virtanen". A one-word name lands in the second field with the first empty, so the
// field count holds.
std::string NameColumns(const Competitor& c, char kind) {
  std::string name = Trimmed(c.name.data(), static_cast<int>(c.name.size()));
  std::vector<std::string> words;
  size_t at = 0;
  while (at < name.size() && words.size() < 9) {
    size_t end = name.find(' ', at);
    if (end == std::string::npos) end = name.size();
    // Empty pieces between repeated spaces are dropped, which keeps them out of the joined first
    // names.
    if (end > at) words.push_back(name.substr(at, end - at));
    at = end + 1;
  }
  if (kind != 'E') return Quoted(name);
  std::string first, last = words.empty() ? "" : words.back();
  for (size_t k = 0; k + 1 < words.size(); ++k) first += (k ? " " : "") + words[k];
  return Quoted(first) + static_cast<char>(TransferColumns().delimiter) + Quoted(last);
}

std::string TagDigits(const TagId& tag) {
  // Room for sixteen digits and a terminator; the buffer starts zeroed, so the text ends after the
  // last digit.
  char text[2 * 8 + 1] = {};
  UnpackTagDigits(8, text, tag.data());
  return text;
}

// Maps a column code to its text: small numbers and letters are separate codes, and upper and
// lower case differ. Texts go through Quoted, while plain numbers are written bare. An unknown
// code gives an empty field, so later columns keep their place.
std::string Column(int i, int code, char kind, TimePrecision precision, bool clubOrNation) {
  const Competitor& c = CompetitorAt(i);
  const ClassRecord& cls = ClassAt(c.classIndex);
  char text[64];
  switch (code) {
    case 1: return Quoted(Trimmed(c.nation.data(), 6));
    case 2: return std::to_string(c.firControl);
    case 3: return std::to_string(c.firEstimate1);
    case 4: return std::to_string(c.firEstimate2);
    case 5: return std::to_string(c.firShooting);
    case 6: return std::to_string(c.secControl);
    case 7: return std::to_string(c.secEstimate1);
    case 8: return std::to_string(c.secEstimate2);
    case 9: return std::to_string(c.secShooting);
    case 12: return Quoted(Trimmed(c.fisCode.data(), 10));
    case 13: return Number("%.3f", c.racePoints);
    case 14: return std::to_string(c.yearOfBirth);
    // A control character or zero byte in the gender field becomes a space, so none can end up in
    // the row.
    case 15: return std::string(1, static_cast<unsigned char>(c.gender) < 32 ? ' ' : c.gender);
    case 16: return Quoted(TagDigits(c.tag2));
    case 17: return std::to_string(c.timePoints);
    case 18: return std::to_string(c.firEstPoints);
    case 19: return std::to_string(c.secEstPoints);
    // These codes give a fixed "?" so that the column still takes up its place in the row.
    case 'A': case 'D': case 'H': case 'I': case 'J': case 'K': case 'L': case 'M': case 'N': return "?";
    case 'B': return Quoted(Trimmed(Event().Header().code.data(), 6));
    case 'C': return std::to_string(cls.legs) + " ";
    case 'E': return Quoted(Trimmed(Event().Header().name.data(), 35));
    case 'F': return Quoted(std::string(1, cls.technique ? cls.technique : ' '));
    case 'G': return Number("%05.1f", cls.distance);
    case 'O': ClassFlagsToText(cls, text); return text;
    case 'Q': return std::to_string(cls.basePoints);
    case 'a': return std::to_string(c.bib);
    case 'b': return Quoted(Trimmed(cls.code.data(), 6));
    case 'c': return NameColumns(c, kind);
    case 'd': return std::to_string(c.leg);
    case 'e': return Quoted(Trimmed(c.licence.data(), 8));
    case 'f': {
      std::string club = Trimmed(c.club.data(), 36);
      // The nation stands in only when the club is empty and the caller asked for it.
      if (club.empty() && clubOrNation) club = Trimmed(c.nation.data(), 6);
      return Quoted(club);
    }
    case 'g': case 'h': case 'i': case 'j': case 'p': return TimeColumn(c, code, kind, precision);
    case 'k': return std::to_string(TeamNumber(c));
    // Stored from zero, shown from one; the start track below is treated the same way.
    case 'l': return std::to_string(DrawGroup(c) + 1);
    case 'm': FormatFlagsHex(c, text); return Quoted(text);
    case 'n':
      // Someone with a placing gets the number; the others get their status code in the same
      // column.
      if (c.rank >= 1) return std::to_string(c.rank);
      StatusCodeText(text, c);
      return Quoted(text);
    case 'o': return Number("%.3f", c.points);
    case 'q': return Quoted(TagDigits(c.tag));
    case 'r': return std::to_string(c.rounds);
    case 's': {
      std::string details;
      FormatPenaltyDetails(c, &details, 0);
      return Quoted(details);
    }
    case 't': return Quoted((c.flags & kFlagChecked) ? "OK" : "Ei");
    case 'u': return std::to_string(StartTrack(c) + 1);
    default: return {};
  }
}

}  // namespace

std::string FormatExportRow(int competitor, TimePrecision precision, bool clubOrNation) {
  const TransferColumnsData& t = TransferColumns();
  std::string row;
  for (int k = 0; k < t.Count(); ++k) {
    // The delimiter goes between fields only, so the row does not end with one.
    if (k) row += static_cast<char>(t.delimiter);
    row += Column(competitor, t.codes[static_cast<size_t>(k)], t.kinds[static_cast<size_t>(k)], precision, clubOrNation);
  }
  return row;
}

int WriteExportFile(const uint8_t* classBitset, std::string_view path, bool clubOrNation) {
  platform::AtomicFileWriter file;
  if (!file.Open(platform::NativePath(path))) return -1;
  const std::string& lineEnd = PrintState().lineEndBytes;
  int rows = 0;
  std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 2);
  // Indexed by leg number from 1, hence the room beyond the highest leg count.
  std::vector<int16_t> team(static_cast<size_t>(GetMaxLegCount()) + 2);
  auto write = [&](int i) {
    // Precision is looked up from the competitor's own class, so classes with different precisions
    // can share one file.
    file.Write(FormatExportRow(i, ListPrecision(CompetitorAt(i).classIndex), clubOrNation) + lineEnd);
    ++rows;
  };
  // Writes a row and, in a relay class, the rows of the team's legs right after it. Outside a
  // relay legs is 0 and the single row is all.
  auto writeWithLegs = [&](int i, int legs) {
    write(i);
    if (legs < 1) return;
    // The buffer is reused for every team. Resetting it to -1 makes the leg loop stop at the first
    // leg not filled in, instead of picking up a member of the previous team.
    std::fill(team.begin(), team.end(), -1);
    if (CheckRelayTeam(i, team, static_cast<int>(team.size()) - 1) < 1) return;
    for (int leg = 1; leg <= legs && leg < static_cast<int>(team.size()) && team[static_cast<size_t>(leg)] >= 0; ++leg)
      write(team[static_cast<size_t>(leg)]);
  };
  for (int cls = 1; cls <= Event().ClassCount(); ++cls) {
    if (classBitset && !TestBit(classBitset, cls)) continue;
    if (ClassAt(cls).athletes < 1) continue;
    int n = CollectClassOrder(cls, order, 7, kOrderPlacing);
    int legs = ClassAt(cls).legs;
    // In a relay class only entries with leg 0 lead a group. The others give -1 and are skipped
    // here, because writeWithLegs brings them in under their team.
    auto listed = [&](int p) {
      int i = order[static_cast<size_t>(p)];
      return legs > 0 && CompetitorAt(i).leg != 0 ? -1 : i;
    };
    // Counts the entries without a result at the head of the order. Those from there on are
    // written first, and the skipped head follows only when the table asks for all rows.
    int first = 0;
    while (first < n && !HasResult(order[static_cast<size_t>(first)])) ++first;
    for (int p = first; p < n; ++p)
      if (int i = listed(p); i >= 0) writeWithLegs(i, legs);
    if (TransferColumns().allRows)
      for (int p = 0; p < first; ++p)
        if (int i = listed(p); i >= 0) writeWithLegs(i, legs);
  }
  // Rows count only when the commit succeeds; a failed one gives -1 whatever was written before.
  return file.Commit() ? rows : -1;
}

}  // namespace tikora

namespace tikora {

std::string ExportTeamNumberNotice(const uint8_t* classBitset) {
  bool numbers = false;
  const TransferColumnsData& columns = TransferColumns();
  for (int k = 0; k < columns.Count(); ++k) {
    const int code = columns.codes[static_cast<size_t>(k)];
    // Only the bib and team number columns matter here; without either, nothing is looked up or
    // logged.
    numbers = numbers || code == 'a' || code == 'k';
  }
  if (!numbers) return {};
  // As in WriteExportFile, a null bitset means every class, so the notice covers the classes that
  // were exported.
  return LogTeamNumberNotices(TeamNumberNotices([classBitset](int cls) { return !classBitset || TestBit(classBitset, cls); }));
}

}  // namespace tikora
