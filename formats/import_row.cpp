/*
 * Reads one delimited row into a staged Competitor and copies it onto a competitor, both steered
 * by the column table of TransferColumns(). ParseImportFields splits the row, settles the class
 * first and then takes the columns in table order; ApplyImportRow walks the same table, so a field
 * without a column keeps its old value and the table must not change between the two.
 * FindCompetitorByKeyField looks up a competitor by the staged values and so needs the parse done
 * first. Trouble with a row is left in ImportRowProblem, while event and class columns write
 * straight into the event data, not into the staged record.
 */
#include "formats/import_row.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/status_flags.h"
#include "core/text_utils.h"
#include "core/time_value.h"
#include "core/tag_id.h"
#include "results/status_codes.h"
#include "services/settings.h"
#include "services/status_bar.h"
#include "platform/window/message_box.h"
#include "registration/class_maintenance.h"
#include "results/print_layer.h"
#include "results/transfer_params.h"

namespace tikora {

namespace {

constexpr const char* kNoImportForm = "M\xe4\xe4ritys puuttuu ";

// A quote setting of 0 means the double quote, the same fallback SplitImportRow applies to its own
// parameter.
char QuoteChar() {
  const uint8_t q = TransferColumns().quote;
  return q ? static_cast<char>(q) : '"';
}

void Put(char* field, int width, std::string_view text) { FillField(field, width, text); }

int Integer(const std::string& text) { return atoi(text.c_str()); }

double Decimal(std::string text) { return ParseDecimal(text.data()); }

bool IsStatusText(const std::string& text) {
  return !text.empty() && (text[0] == 'D' || text[0] == 'L' || text[0] == 'C' || text[0] == 'R');
}

// Whole seconds, then digits after a separator read as hundredths: 12,5 is 1205.
TimeValue DecimalSeconds(const std::string& text) {
  size_t at = 0;
  TimeValue value = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') value = value * 10 + (text[at++] - '0');
  value *= 100;
  if (at < text.size()) value += atoi(text.c_str() + at + 1);
  return value;
}

// `kind` picks the notation and `code` the column. Within kind 'A', the result and penalty columns
// use the clock's default precision, while start and finish times are split into fields.
TimeValue ImportTime(int code, char kind, const std::string& text, Competitor& staged) {
  if (kind == 'A') {
    if (code == 'i' || code == 'j') return ParseTime(text, Clock().defaultPrecision);
    // The splitter gets a writable copy because the fields it fills in are char pointers into that
    // buffer, so the copy has to outlive CombineTimeFields.
    std::string copy = text;
    char* fields[kMaxTimeFields] = {};
    int count = SplitTimeFields(copy.data(), fields, static_cast<int>(copy.size()));
    const TimeValue value = CombineTimeFields(fields, &count);
    // The flag goes into the staged record, and ApplyImportRow carries it over with the start or
    // finish time.
    if (count == 1) staged.flags |= kFlagThousandths;
    return value;
  }
  if (kind == 'K') return ParseSignedSeconds(text) * 100;
  if (kind == 'B') return ParseCompactClockDigits(text);
  return DecimalSeconds(text);
}

// The first name column replaces whatever the staged name held. Later ones are joined to the
// trimmed name, so "Matti" and then "Virtanen" give "Matti Virtanen"; an empty part adds no blank.
void NameColumn(Competitor& staged, const std::string& text, bool first) {
  char* name = staged.name.data();
  const int width = static_cast<int>(staged.name.size());
  if (first) {
    Put(name, width, text);
    return;
  }
  // Further name columns follow the name so far with one blank.
  int length = TrimmedLength(name, width);
  std::string joined(name, static_cast<size_t>(length));
  if (!joined.empty() && !text.empty()) joined += ' ';
  Put(name, width, joined + text);
}

void NoImportForm(platform::Hwnd owner, int column, int code) {
  char text[48];
  snprintf(text, sizeof text, "%d = %c (%d)", column, static_cast<char>(code), code);
  platform::MessageBox(owner, text, kNoImportForm, platform::MB_OK);
}

// The class of the row: found, created when allowed, or -1.
int ClassOfRow(const std::string& codeText, std::string* classCode, ImportRowProblem* problem) {
  std::string code;
  for (char c : codeText)
    if (c != QuoteChar()) code += c;
  // Class codes are six characters wide and blank-padded: a longer text is cut, and "H21" is
  // looked up as "H21" with three blanks after it.
  if (code.size() > 6) code.resize(6);
  if (classCode) *classCode = code;
  std::string padded = code;
  padded.resize(6, ' ');
  int cls = FindClassByCode(padded);
  if (cls >= 1) return cls;
  // The code is checked as that of the class after the last one. A nonzero result, or a setting
  // that forbids adding classes, leaves a reason and gives -1, which then becomes the staged class
  // index.
  const int check = CheckClassCode(Event().ClassCount() + 1, padded);
  if (check != 0 || !TransferColumns().addMissingClass) {
    if (problem) problem->reason = "sarjaa " + code + " ei ole";
    return -1;
  }
  cls = CreateIndividualClass(padded);
  if (cls < 1) {
    if (problem) problem->reason = "sarjaa " + code + " ei voi lis\xe4t\xe4";
    return -1;
  }
  // The changes found after the import send the class before the first competitor in it.
  char text[64];
  snprintf(text, sizeof text, "%s lis\xe4tty sarjaksi %d", code.c_str(), cls);
  SetStatusTextColoured(text, 4, 0, platform::Rgb(255, 255, 0));
  return cls;
}

// Writes into the class record itself, so with many rows of one class the last row decides.
// Without a class the column is ignored.
void ClassField(int code, const std::string& text, int cls) {
  if (cls < 1) return;
  ClassRecord& c = ClassAt(cls);
  switch (code) {
    case 'C': c.legs = static_cast<uint8_t>(Integer(text)); break;
    case 'F': c.technique = text.empty() ? ' ' : text[0]; break;
    case 'G': c.distance = static_cast<float>(Decimal(text)); break;
    case 'O': ClassFlagsFromText(c, text.c_str()); break;
    case 'Q': c.basePoints = static_cast<int16_t>(Integer(text)); break;
    default: return;
  }
}

// An empty text clears the tag and counts as success. Text past 15 characters is cut before
// packing. ParseImportFields does not use the result, so a failure reaches the caller only through
// the reason in `problem`.
bool PackTag(TagId& tag, const std::string& text, ImportRowProblem* problem) {
  std::string digits = text.substr(0, 15);
  if (digits.empty()) {
    tag = TagId{};
    return true;
  }
  if (PackTagId(tag.data(), digits, static_cast<int>(tag.size())) >= 0) return true;
  if (problem) problem->reason = "tunniste " + digits + " on liian pitk\xe4";
  return false;
}

}  // namespace

// There is always at least one column: an empty row gives one empty text, and a trailing delimiter
// gives an empty last column. Delimiters inside quotes are kept, so "a;b";c gives a;b and c. A
// quote that is never closed takes the rest of the row.
std::vector<std::string> SplitImportRow(std::string_view row, char delimiter, char quote) {
  if (!quote) quote = '"';
  std::vector<std::string> columns;
  size_t at = 0;
  while (true) {
    std::string text;
    if (at < row.size() && row[at] == quote) {
      ++at;
      while (at < row.size()) {
        if (row[at] == quote) {
          // A doubled quote inside a quoted column stands for one quote character and does not end
          // it.
          if (at + 1 < row.size() && row[at + 1] == quote) {
            text += quote;
            at += 2;
            continue;
          }
          ++at;
          break;
        }
        text += row[at++];
      }
    }
    while (at < row.size() && row[at] != delimiter) text += row[at++];
    // The cut comes after the whole column is read, so an overlong text cannot shift the columns
    // behind it.
    if (text.size() > kImportColumnText) text.resize(kImportColumnText);
    columns.push_back(std::move(text));
    if (at >= row.size()) break;
    ++at;  // the delimiter
  }
  return columns;
}

namespace {

// Where each entry of the column table starts in a split row: a name written in two
// fields ('E': first names, then the last name) takes two columns, as the export writes it.
std::vector<size_t> ColumnPositions() {
  // With the codes 'a', 'c' of kind 'E' and 'b', the entries start at 0, 1 and 3. Every reader of
  // a split row must go through these positions and not use the table index itself.
  const TransferColumnsData& t = TransferColumns();
  std::vector<size_t> at(static_cast<size_t>(t.Count()) + 1);
  for (int k = 0, field = 0; k < t.Count(); ++k) {
    at[static_cast<size_t>(k)] = static_cast<size_t>(field);
    field += t.codes[static_cast<size_t>(k)] == 'c' && t.kinds[static_cast<size_t>(k)] == 'E' ? 2 : 1;
  }
  return at;
}

// These are the columns where IsHeaderRow expects a word in a heading. A code added here makes
// that test stricter, as each listed column present in the row must then hold a word.
bool IsNumberField(int code) {
  switch (code) {
    case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 12: case 13: case 14: case 17: case 18:
    case 19: case 'a': case 'd': case 'g': case 'h': case 'i': case 'j': case 'k': case 'l': case 'o': case 'r':
    case 'u':
      return true;
    default:
      return false;
  }
}

}  // namespace

// Gives positions in the split row, not table indexes, ready to be passed to IsHeaderRow. The
// first 'b' column counts as the class column, the same one ParseImportFields uses.
std::vector<int> ImportNumberColumns(int* classColumn) {
  const TransferColumnsData& t = TransferColumns();
  const std::vector<size_t> at = ColumnPositions();
  std::vector<int> numbers;
  if (classColumn) *classColumn = -1;
  for (int k = 0; k < t.Count(); ++k) {
    const int code = t.codes[static_cast<size_t>(k)];
    if (IsNumberField(code)) numbers.push_back(static_cast<int>(at[static_cast<size_t>(k)]));
    if (code == 'b' && classColumn && *classColumn < 0) *classColumn = static_cast<int>(at[static_cast<size_t>(k)]);
  }
  return numbers;
}

// The result is 1 whatever the row held, so the caller has to look at `problem` to learn of a
// missing class, an unpackable tag or a refused bib. A later reason replaces an earlier one.
int ParseImportFields(Competitor& staged, std::string_view row, std::string* classCode, platform::Hwnd owner,
                      ImportRowProblem* problem) {
  const TransferColumnsData& t = TransferColumns();
  const std::vector<std::string> columns =
      SplitImportRow(row.substr(0, kImportRowBytes), static_cast<char>(t.delimiter), static_cast<char>(t.quote));
  const std::vector<size_t> at = ColumnPositions();
  // A row shorter than the table reads as empty texts, which number columns turn into 0. The
  // shared empty string is static because the lambda returns a reference.
  auto column = [&](int k, int part = 0) -> const std::string& {
    static const std::string none;
    const size_t field = at[static_cast<size_t>(k)] + static_cast<size_t>(part);
    return field < columns.size() ? columns[field] : none;
  };
  if (classCode) classCode->clear();
  // The class is known before any other column, whatever the order.
  for (int k = 0; k < t.Count(); ++k) {
    if (t.codes[static_cast<size_t>(k)] != 'b') continue;
    staged.classIndex = static_cast<int16_t>(ClassOfRow(column(k), classCode, problem));
    break;
  }
  // Without a class column this is the class the caller had already put in the staged record, and
  // the class columns below write to that one.
  const int cls = staged.classIndex;
  bool firstName = true;
  for (int k = 0; k < t.Count(); ++k) {
    const int code = t.codes[static_cast<size_t>(k)];
    const char kind = t.kinds[static_cast<size_t>(k)];
    const std::string& text = column(k);
    switch (code) {
      case 1: Put(staged.nation.data(), 6, text); break;
      case 2: staged.firControl = static_cast<int16_t>(Integer(text)); break;
      case 3: staged.firEstimate1 = static_cast<int16_t>(Integer(text)); break;
      case 4: staged.firEstimate2 = static_cast<int16_t>(Integer(text)); break;
      case 5: staged.firShooting = static_cast<int16_t>(Integer(text)); break;
      case 6: staged.secControl = static_cast<int16_t>(Integer(text)); break;
      case 7: staged.secEstimate1 = static_cast<int16_t>(Integer(text)); break;
      case 8: staged.secEstimate2 = static_cast<int16_t>(Integer(text)); break;
      case 9: staged.secShooting = static_cast<int16_t>(Integer(text)); break;
      // Only digits are kept, ten at most, so "12-345" is stored as "12345".
      case 12: {
        std::string digits;
        for (char c : text)
          if (c >= '0' && c <= '9' && digits.size() < 10) digits += c;
        Put(staged.fisCode.data(), 10, digits);
        break;
      }
      case 13: staged.racePoints = static_cast<float>(Decimal(text)); break;
      case 14: {
        // The year is what follows the last dot: "12.05.1998" and "1998" both give 1998.
        const size_t dot = text.rfind('.');
        staged.yearOfBirth = static_cast<int16_t>(Integer(dot == std::string::npos ? text : text.substr(dot + 1)));
        break;
      }
      case 15: staged.gender = text.empty() ? 0 : text[0]; break;
      case 16: PackTag(staged.tag2, text, problem); break;
      case 17: staged.timePoints = static_cast<int16_t>(Integer(text)); break;
      case 18: staged.firEstPoints = static_cast<int16_t>(Integer(text)); break;
      case 19: staged.secEstPoints = static_cast<int16_t>(Integer(text)); break;
      // The event code and name go straight into the event header, so each row read sets them
      // again, even if the row is later refused.
      case 'B': Put(Event().Header().code.data(), 6, text); break;
      case 'E': Put(Event().Header().name.data(), 35, text); break;
      case 'C': case 'F': case 'G': case 'O': case 'Q': ClassField(code, text, cls); break;
      case 'a': {
        // A bib past the field would wrap round, a large one to a clash bib: the row is
        // refused instead, and no bib of it is kept.
        errno = 0;
        const long n = strtol(text.c_str(), nullptr, 10);
        // strtol sets errno only on failure, hence the reset before it. 40000 fits a long and is
        // caught by the INT16_MAX test; ERANGE catches what is too large even for a long. Bib 0
        // then counts as no bib in ApplyImportRow and in the key search.
        if (errno == ERANGE || n > INT16_MAX || n < INT16_MIN) {
          staged.bib = 0;
          if (problem) problem->refused = "numero " + text + " ei mahdu (suurin " + std::to_string(INT16_MAX) + ")";
        } else {
          staged.bib = static_cast<int16_t>(n);
        }
        break;
      }
      case 'c':
        // For kind 'E' the neighbouring column is taken in as well, matching the two positions
        // ColumnPositions sets aside.
        NameColumn(staged, text, firstName);
        firstName = false;
        if (kind == 'E') NameColumn(staged, column(k, 1), false);
        break;
      case 'd': staged.leg = static_cast<uint8_t>(Integer(text)); break;
      case 'e': {
        // The first eight characters are kept and then set against the right edge of the field.
        std::string cut = text.substr(0, 8);
        RightJustifyField(cut.c_str(), static_cast<int>(cut.size()), staged.licence.data(), 8);
        break;
      }
      case 'f': Put(staged.club.data(), 36, text); break;
      case 'g': staged.startTime = ImportTime(code, kind, text, staged); break;
      case 'h': staged.finishTime = ImportTime(code, kind, text, staged); break;
      case 'i':
        // A status word stands in a result column of any form.
        if (IsStatusText(text)) {
          ParseFisStatusCode(staged, text);
          staged.totalTime = 0;
        } else {
          staged.totalTime = ImportTime(code, kind, text, staged);
        }
        break;
      case 'j': staged.penalty = ImportTime(code, kind, text, staged); break;
      // The team number takes the 13 bits above the lowest three, and the mask keeps it within the
      // 16-bit word after the shift. The group already staged is kept, so 'k' and 'l' may come in
      // either order.
      case 'k': staged.teamWord = static_cast<uint16_t>(((Integer(text) & 0x1FFF) << 3) | DrawGroup(staged)); break;
      case 'l': {
        const int n = Integer(text);
        // The group is stored as one less than written: group 3 with a team word of 40 gives 42.
        // Anything outside 1 to 4 is stored as 0, the same as group 1.
        staged.teamWord = static_cast<uint16_t>((staged.teamWord & ~7u) | (n >= 1 && n <= 4 ? n - 1 : 0));
        break;
      }
      case 'm': ParseFlagsHex(staged, text.c_str()); break;
      case 'n':
        if (IsStatusText(text)) ParseFisStatusCode(staged, text);
        else staged.rank = static_cast<int16_t>(Integer(text));
        break;
      case 'o': staged.points = static_cast<float>(Decimal(text)); break;
      case 'q': PackTag(staged.tag, text, problem); break;
      case 'r': staged.rounds = static_cast<int16_t>(Integer(text) & 255); break;
      case 't':
        // Only the first two characters count, and any other text, an empty one included, clears
        // the flag.
        if (text.compare(0, 2, "OK") == 0) staged.flags |= kFlagChecked;
        else staged.flags &= ~kFlagChecked;
        break;
      case 'u': {
        const int n = Integer(text);
        // The track is stored as one less than written, from bit 16 up: track 3 becomes 0x20000. A
        // number outside 1 to 16 is stored like track 1.
        staged.flags = (staged.flags & ~kFlagTrackMask) | (static_cast<uint32_t>(n >= 1 && n <= 16 ? n - 1 : 0) << 16);
        break;
      }
      case 'P': case 's': case '@': case '`': NoImportForm(owner, k, code); break;
      default: break;  // 'A', 'D', 'H'-'N', 'X', 'p' and the class pass's 'b'
    }
  }
  return 1;
}

int UpdateCompetitorFromImportRow(int competitor, const Competitor& staged, platform::Hwnd owner) {
  ApplyImportRow(CompetitorAt(competitor), staged, owner, true);
  return 1;
}

// Columns are applied in table order, and several of them change the same flags word, so the order
// of the table can matter. With `tell` false no box is shown, and a bad class or a column that
// cannot be imported is passed over silently.
void ApplyImportRow(Competitor& c, const Competitor& staged, platform::Hwnd owner, bool tell) {
  const TransferColumnsData& t = TransferColumns();
  for (int k = 0; k < t.Count(); ++k) {
    const int code = t.codes[static_cast<size_t>(k)];
    switch (code) {
      case 1: c.nation = staged.nation; break;
      case 2: c.firControl = staged.firControl; break;
      case 3: c.firEstimate1 = staged.firEstimate1; break;
      case 4: c.firEstimate2 = staged.firEstimate2; break;
      case 5: c.firShooting = staged.firShooting; break;
      case 6: c.secControl = staged.secControl; break;
      case 7: c.secEstimate1 = staged.secEstimate1; break;
      case 8: c.secEstimate2 = staged.secEstimate2; break;
      case 9: c.secShooting = staged.secShooting; break;
      case 12: c.fisCode = staged.fisCode; break;
      case 13: c.racePoints = staged.racePoints; break;
      case 14: c.yearOfBirth = staged.yearOfBirth; break;
      case 15: c.gender = staged.gender; break;
      case 16: c.tag2 = staged.tag2; break;
      case 17: c.timePoints = staged.timePoints; break;
      case 18: c.firEstPoints = staged.firEstPoints; break;
      case 19: c.secEstPoints = staged.secEstPoints; break;
      case 'a':
        // An empty, refused or negative bib leaves the competitor's own bib in place.
        if (staged.bib > 0) c.bib = staged.bib;
        break;
      case 'b':
        // The range is checked because the staged index is -1 when the row's class was not found;
        // the competitor then stays in the old class.
        if (staged.classIndex >= 1 && staged.classIndex <= Event().ClassCount())
          c.classIndex = staged.classIndex;
        else if (tell)
          platform::MessageBox(owner, "Ei p\xe4ivitetty sarjatietoa", "Virheellinen sarjan tunnus", platform::MB_OK);
        break;
      case 'c':
        c.name = staged.name;
        // Control characters from the file are blanked here, on the competitor's copy; the staged
        // name keeps them.
        BlankControls(c.name.data(), static_cast<int>(c.name.size()));
        break;
      case 'd': c.leg = staged.leg; break;
      case 'e': c.licence = staged.licence; break;
      case 'f':
        c.club = staged.club;
        BlankControls(c.club.data(), static_cast<int>(c.club.size()));
        break;
      case 'g':
      case 'h':
        (code == 'g' ? c.startTime : c.finishTime) = code == 'g' ? staged.startTime : staged.finishTime;
        // Both times share one precision flag, so it is replaced, not added, with either of them.
        c.flags = (c.flags & ~kFlagThousandths) | (staged.flags & kFlagThousandths);
        break;
      case 'i':
        c.totalTime = staged.totalTime;
        // A status word in the result column takes the competitor out of results.
        for (uint32_t out : {kFlagDisqualified, kFlagDidNotFinish, kFlagDidNotStart})
          if (staged.flags & out) c.flags |= out | kFlagOutOfResults;
        break;
      case 'j': c.penalty = staged.penalty; break;
      // The team comes from the row and the draw group from the competitor; 'l' does the reverse.
      // A table with just one of the two columns therefore leaves the other half of the word
      // alone.
      case 'k': c.teamWord = static_cast<uint16_t>((staged.teamWord & ~7u) | DrawGroup(c)); break;
      case 'l': c.teamWord = static_cast<uint16_t>((c.teamWord & ~7u) | DrawGroup(staged)); break;
      // Replaces the whole flags word, including bits set by columns earlier in the table; later
      // columns then change the new value.
      case 'm': c.flags = staged.flags; break;
      case 'n':
        c.rank = staged.rank;
        // A status word in the rank column leaves the staged rank unset, so rank 0 is the sign to
        // look at the status flags. A competitor with a real rank gets none of them from this
        // column.
        if (staged.rank == 0) {
          for (uint32_t out : {kFlagDisqualified, kFlagDidNotFinish, kFlagDidNotStart})
            if (staged.flags & out) c.flags |= out | kFlagOutOfResults;
          c.flags |= staged.flags & (kFlagLapped | kFlagStatusCsp | kFlagStatusRal);
        }
        break;
      case 'o': c.points = staged.points; break;
      case 'q': c.tag = staged.tag; break;
      case 'r': c.rounds = staged.rounds; break;
      case 't': c.flags = (c.flags & ~kFlagChecked) | (staged.flags & kFlagChecked); break;
      case 'u': c.flags = (c.flags & ~kFlagTrackMask) | (staged.flags & kFlagTrackMask); break;
      case 'P': case 's':
        if (tell) NoImportForm(owner, k, code);
        break;
      default: break;
    }
  }
}

// Codes are compared as numbers, so padding and leading zeros do not matter: "0342" finds "342".
// Starting again from the last hit plus one finds further competitors with the same code.
int FindCompetitorByFisCode(std::string_view text, int from) {
  auto value = [](const char* field, size_t width) {
    char copy[11] = {};
    // The fields have no terminating zero, so at most ten characters are copied into a zeroed
    // buffer of eleven before strtol reads them.
    memcpy(copy, field, std::min<size_t>(width, 10));
    return strtol(copy, nullptr, 10);
  };
  const long wanted = value(text.data(), text.size());
  // A blank code reads as 0 and is turned away here; otherwise it would match the first competitor
  // without a code.
  if (wanted < 1) return -1;
  for (int i = std::max(from, 0); i < Event().CompetitorCount(); ++i)
    if (value(CompetitorAt(i).fisCode.data(), 10) == wanted) return i;
  return -1;
}

// `keyCode` uses the codes of the column table. An empty key gives -1 instead of a search, so that
// a row without the key is not matched to a competitor who also lacks it.
int FindCompetitorByKeyField(const Competitor& staged, int keyCode) {
  switch (keyCode) {
    case 12: return FindCompetitorByFisCode(std::string_view(staged.fisCode.data(), 10), 0);
    case 'a': return staged.bib > 0 ? FindCompetitorByBib(staged.bib, 0) : -1;
    case 'b': return staged.bib > 0 ? FindCompetitorByClassBib(staged.classIndex, staged.bib) : -1;
    case 'e': {
      const int32_t licence = LicenceValue(staged);
      return licence > 0 ? FindCompetitorByLicence(licence, 0) : -1;
    }
    case 'q': {
      // A cleared tag starts with 0 and stops here.
      if (staged.tag[0] < 1 || staged.tag[0] > 15) return -1;
      const int found = FindCompetitorByTag(staged.tag, 0);
      // The tag search answers 0 for no match, and a hit carries the competitor in its low 16
      // bits, so the rest is masked off.
      return found ? (found & 0xFFFF) : -1;
    }
    default: return -1;
  }
}

}  // namespace tikora
