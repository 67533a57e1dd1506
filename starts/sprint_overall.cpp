/*
 * Combines the stages of a sprint into one overall result for a qualification class, on paper, as
 * an HTML page or written back to the competitor records. RankSprintOverall makes a row for each
 * qualified competitor, links the copies found in the heat, semi-final and final classes by FIS
 * code or licence, and sorts the rows. In a row, slot 0 holds the qualification time and 1 to 4
 * the times of heats, semi-finals, B final and A final; slots 5 to 9 hold the placings and 10 to
 * 14 the competitor indexes in the same stage order. PrintClass and WriteHtmlClass list the linked
 * rows first, then the others by qualification rank, and last those out of the results.
 */
#include "starts/sprint_overall.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/log.h"
#include "core/time_value.h"
#include "core/work_folder.h"
#include "services/class_selection.h"
#include "services/file_dialog.h"
#include "platform/ini.h"
#include "platform/window/message_box.h"
#include "results/html_pages.h"
#include "results/list_headings.h"
#include "results/list_kinds.h"
#include "results/list_page_header.h"
#include "results/list_settings.h"
#include "results/placings.h"
#include "results/print_layer.h"
#include "results/status_codes.h"
#include "registration/competitor_copy.h"
#include "starts/heat_classes.h"

namespace tikora {

using namespace platform;

namespace {

constexpr int kSprintOverallKind = 34;
constexpr int kLineWidth = 260;
constexpr int32_t kFisIdentifierFloor = 500000;

std::string Ini() { return WorkFilePath("Tikora.ini"); }

// Reads the number in a fixed-width field. The field may lack a terminator, so it is copied into a
// buffer one longer and closed there. Text that does not start with a number gives 0, which
// callers treat as no code.
template <size_t N>
int32_t FieldNumber(const std::array<char, N>& field) {
  char text[N + 1];
  std::memcpy(text, field.data(), N);
  text[N] = 0;
  return static_cast<int32_t>(std::strtol(text, nullptr, 10));
}

bool Out(const Competitor& c) { return (c.flags & kFlagOutOfResults) != 0; }

// Returns the competitor indexes of a class in placing order, without an end mark. The buffer has
// one place more than there are competitors, so the end mark fits even when one class holds them
// all; a negative count becomes an empty list.
std::vector<uint16_t> PlacingOrder(int cls) {
  std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
  const int n = CollectClassOrder(cls, order, kPlaceByTime, kOrderPlacing);
  order.resize(static_cast<size_t>(std::max(n, 0)));
  return order;
}

int32_t RaceTime(int i) { return GetFinishTime(i) - GetStartTime(i); }

std::string Status(const Competitor& c) {
  char text[8];
  StatusCodeText(text, c);
  return text;
}

std::string TimeText(int32_t t, TimePrecision precision) {
  char text[kTimeTextSize];
  FormatTime(text, t, precision);
  return text;
}

// A class precision of 0 means none of its own, and the clock's default is used.
TimePrecision StagePrecision(int cls) {
  const uint8_t own = ClassAt(cls).precision;
  return own ? static_cast<TimePrecision>(own) : Clock().defaultPrecision;
}

// A print line of blanks with texts put at columns; trailing blanks cut.
struct Line {
  std::string text = std::string(kLineWidth, ' ');
  void Put(int column, std::string_view s) {
    // Text past the line width is dropped. Control characters, such as the zero padding of fixed
    // fields, become blanks; the cast to unsigned keeps letters like \xe4, negative in a signed
    // char, from being blanked too.
    for (size_t k = 0; k < s.size() && column + static_cast<int>(k) < kLineWidth; ++k)
      text[static_cast<size_t>(column) + k] = static_cast<unsigned char>(s[k]) < ' ' ? ' ' : s[k];
  }
  // The column is the one just after the text: an eight-letter caption ending at 47 starts at 39.
  // Longer texts start at 0 instead of before the line.
  void PutEnding(int column, std::string_view s) { Put(std::max(0, column - static_cast<int>(s.size())), s); }
  void Print() {
    std::string cut = text;
    while (!cut.empty() && cut.back() == ' ') cut.pop_back();
    PrintLine(kPrintRow, cut);
  }
};

std::string Field(const char* data, int width) { return TrimmedField(data, width); }

// Slots 11 to 14 hold the copies of the later stages, and -1 means none, so this tells whether the
// competitor got past the qualification.
bool LaterCopy(const SprintOverallRow& row) {
  for (int k = 11; k <= 14; ++k)
    if (row[static_cast<size_t>(k)] >= 0) return true;
  return false;
}

// Skips a class that is not complete and asks about one that is no qualification.
bool Printable(int cls) {
  const ClassRecord& k = ClassAt(cls);
  char text[96];
  const std::string code = std::string(k.code.data(), 6);
  if (!(k.flags[0] & kClassComplete)) {
    std::snprintf(text, sizeof text, "Sarja %6.6s ei ole valmis", code.c_str());
    MessageBox(0, text, "Ei tulosteta", MB_OK | MB_ICONINFORMATION);
    return false;
  }
  if ((k.flags[2] & kClassSprintPhaseMask) != 1 || !(k.flags[1] & kClassSprint)) {
    std::snprintf(text, sizeof text, "Sarja %6.6s ei ole sprinttisarja tai sprintin karsintasarja.", code.c_str());
    // The question is whether to skip the class, so the answer No is the one that prints it.
    return MessageBox(0, text, "Ohitetaanko ?", MB_YESNO | MB_ICONQUESTION) == IDNO;
  }
  return true;
}

void PrintHeader(int cls) {
  PrintListPageHeader(-1, kSprintOverallKind, GetHeaderText("TUOT", "T U L O K S E T"));
  Line first;
  first.Put(0, GetHeaderText("Sija", "Sija"));
  first.Put(5, GetHeaderText("Nimi", "Nimi"));
  first.PutEnding(47, GetHeaderText("Karsinta", "Karsinta"));
  first.PutEnding(62, GetHeaderText("Alkuer\xe4", "Alkuer\xe4"));
  first.Print();
  Line second;
  second.Put(5, GetHeaderText("Seura", "Seura"));
  second.PutEnding(62, GetHeaderText("V\xe4lier\xe4", "V\xe4lier\xe4"));
  second.PutEnding(79, GetHeaderText("Finaali", "Finaali"));
  second.Print();
  PrintClassHeading(-1, kSprintOverallKind, cls, GetHeaderText("YHTTUL", "Kokonaistulokset"), 10);
}

// Prints in three passes: competitors linked to a later stage, the rest by qualification rank, and
// those out of the results. Returns the number of ranked rows, not of lines printed.
int PrintClass(int cls, std::string_view letters) {
  std::vector<SprintOverallRow> rows;
  StageCounts counts{};
  const int n = RankSprintOverall(cls, letters, SprintGoingOn(), &rows, &counts);
  PrintHeader(cls);
  const TimePrecision precision = StagePrecision(cls);
  int rank = 1;
  for (int p = 0; p < n; ++p) {
    const SprintOverallRow& row = rows[static_cast<size_t>(p)];
    // The first row without a later stage ends this pass; the second pass picks up such
    // competitors from the class order.
    if (row[10] < 0 || !LaterCopy(row)) break;
    const Competitor& q = CompetitorAt(row[10]);
    bool timed = false;
    Line one;
    char text[64];
    std::snprintf(text, sizeof text, "%3d.   ", rank);
    one.Put(0, text);
    one.Put(5, std::string(q.name.data(), 32));
    std::snprintf(text, sizeof text, "(%2d)", row[5]);
    // The 32-character name field reaches column 36, so the time at column 32 has to be put after
    // it. The name therefore shows at most 27 characters.
    one.Put(32, TimeText(row[0], kPrecisionHundredths) + text);
    if (row[11] >= 0) {
      const Competitor& h = CompetitorAt(row[11]);
      std::snprintf(text, sizeof text, " (%d.)", row[6]);
      // The heat result starts straight after the last character so far. The search always finds
      // one, because the rank is already on the line.
      one.Put(static_cast<int>(one.text.find_last_not_of(' ')) + 1,
              Out(h) ? "    " + Status(h) : TimeText(row[1], precision) + text);
      timed = timed || !Out(h);
    }
    Line two;
    two.Put(5, std::string(q.club.data(), 36));
    if (row[12] >= 0) {
      const Competitor& s = CompetitorAt(row[12]);
      if (Out(s)) {
        two.Put(51, Status(s));
      } else {
        std::snprintf(text, sizeof text, " (%d.) ", row[7]);
        two.Put(47, TimeText(row[2], precision) + text);
        timed = true;
      }
    }
    int column = 64;
    // The B final comes before the A final, and the column moves on by the width of the cell just
    // put, so a competitor with both gets them side by side.
    for (int stage : {3, 4}) {
      const int32_t copy = row[static_cast<size_t>(stage + 10)];
      if (copy < 0) continue;
      const Competitor& f = CompetitorAt(copy);
      std::snprintf(text, sizeof text, " %3d.", row[static_cast<size_t>(stage + 5)]);
      const std::string cell = Out(f) ? "    " + Status(f) : TimeText(row[static_cast<size_t>(stage)], precision) + text;
      two.Put(column, cell);
      column += static_cast<int>(cell.size());
      timed = timed || !Out(f);
    }
    one.Print();
    two.Print();
    // The rank advances only past a row with at least one valid later result, and then to the
    // row's position plus one. After twelve such rows it is 13, where the next pass takes over.
    if (timed) rank = p + 2;
  }
  const std::vector<uint16_t> order = PlacingOrder(cls);
  for (uint16_t i : order) {
    const Competitor& c = CompetitorAt(i);
    // Competitors ranked above this point belong to the rows already printed, and those out of the
    // results wait for the last pass.
    if (c.rank < rank || Out(c)) continue;
    Line one;
    char text[32];
    std::snprintf(text, sizeof text, "%3d.   ", c.rank);
    one.Put(0, text);
    one.Put(5, std::string(c.name.data(), 32));
    std::snprintf(text, sizeof text, "(%2d)", c.rank);
    one.Put(32, TimeText(c.totalTime, kPrecisionHundredths) + text);
    one.Print();
    Line two;
    two.Put(5, std::string(c.club.data(), 36));
    two.Print();
  }
  for (uint16_t i : order) {
    const Competitor& c = CompetitorAt(i);
    if (!Out(c)) continue;
    Line one;
    one.Put(1, Status(c));
    one.Put(5, std::string(c.name.data(), 32));
    one.Print();
    Line two;
    two.Put(5, std::string(c.club.data(), 36));
    two.Print();
  }
  return n;
}

// ---- HTML ----

std::string Cell(const std::string& a) { return "<td>" + HtmlEscape(a) + "</td>"; }
std::string Pair(const std::string& a, const std::string& b) { return Cell(a) + Cell(b); }
// Stands for a stage the competitor did not run. It has two cells, like each stage with a time and
// a placing, so that the columns stay aligned.
const char* kEmptyPair = "<td></td><td></td>";

std::string Trim(const std::string& s) {
  const size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Writes the start of the table, its column captions and the class row. A negative out sends the
// lines to the print layer instead of a file.
void WriteHtmlHeader(int out, int cls, bool fisNumbers, const StageCounts& counts) {
  std::vector<std::string> lines;
  char text[256];
  // The low four bits of the options give the border width, so it lies between 0 and 15.
  std::snprintf(text, sizeof text, "<TABLE border=\"%d\">", ListSettings().htmlOptions & 0xF);
  lines.push_back(text);
  std::string head = "<tr class=SARJA align=left>";
  head += std::string("<th>") + GetHeaderText("Sija", "Sija") + "&nbsp;&nbsp;</th>";
  head += std::string("<th>") + GetHeaderText("Nro", "Nro") + "&nbsp;&nbsp;</th>";
  head += std::string("<th>") + (fisNumbers ? GetHeaderText("FIS", "FIS") : GetHeaderText("Lisenssi", "Lisenssi")) + "</th>";
  head += std::string("<th>") + GetHeaderText("Nimi", "Nimi") + "</th>";
  head += std::string("<th>") + GetHeaderText("Seura", "Seura") + "</th>";
  const char* captions[] = {"Karsinta", "Alkuer\xe4", "V\xe4lier\xe4", "Finaali"};
  // Both finals share one column pair, so either of them brings it in.
  const bool present[] = {counts[0] > 0, counts[1] > 0, counts[2] > 0, counts[3] + counts[4] > 0};
  int columns = 0;
  for (int k = 0; k < 4; ++k) {
    if (!present[k]) continue;
    // One caption at a time: the header texts share one buffer.
    const std::string caption = GetHeaderText(captions[k], captions[k]);
    head += "<th>" + caption + "</th><th>" + GetHeaderText("Sija", "Sija") + "&nbsp;</th>";
    ++columns;
  }
  lines.push_back(head + "</tr>");
  // The class row must span as many columns as the caption row. That row has five fixed columns
  // and two for each stage; the class row covers 1, then 3, then 1 + 2 * columns. With four stages
  // both come to 13.
  std::snprintf(text, sizeof text, "</b></td><td colspan=%d><b>%s</b></td></tr>", 1 + 2 * columns,
                GetHeaderText("YHTTUL", "Kokonaistulokset"));
  lines.push_back("<tr class=SARJA align=left><td><b>" + HtmlEscape(std::string(ClassAt(cls).code.data(), 6)) +
                  "</b></td><td colspan=3><b>" + HtmlEscape(std::string(ClassAt(cls).name.data(), 35)) + text);
  for (const std::string& line : lines) {
    if (out < 0)
      PrintLine(kPrintRow, line);
    else
      WriteOutputLineCrLf(out, line);
  }
}

std::string Identifier(int32_t value) {
  if (value <= kFisIdentifierFloor) return " - ";
  return std::to_string(value);
}

// Starts a table row, its class alternating between odd and even numbers. The identifier goes in
// without escaping, so it must be plain text such as digits or a dash.
std::string RowStart(int number, int bib, const std::string& identifier) {
  char text[160];
  std::snprintf(text, sizeof text, "<tr class=%s><td>%d.</td><td>%d</td><td>%s</td>", number % 2 ? "PARITON" : "PARILLINEN",
                number, bib, identifier.c_str());
  return text;
}

int WriteHtmlClass(int out, int cls, std::string_view letters) {
  std::vector<SprintOverallRow> rows;
  StageCounts counts{};
  const int n = RankSprintOverall(cls, letters, SprintGoingOn(), &rows, &counts);
  // The first row decides for the whole class: if its FIS code is not 0, the identifier column
  // shows FIS codes, otherwise licences.
  const bool fisNumbers = n > 0 && rows[0][16] != 0;
  WriteHtmlHeader(out, cls, fisNumbers, counts);
  const bool heats = counts[1] > 0, semis = counts[2] > 0, finals = counts[3] + counts[4] > 0;
  const TimePrecision precision = StagePrecision(cls);
  // Gives exactly two cells in each case: empty ones without a copy, the status and an empty cell
  // for a competitor out of the results, else time and placing.
  auto stageCells = [&](int32_t copy, int32_t time, int32_t placing) {
    if (copy < 0) return std::string(kEmptyPair);
    const Competitor& c = CompetitorAt(copy);
    if (Out(c)) return Cell(Status(c)) + "<td></td>";
    return Pair(Trim(TimeText(time, precision)), std::to_string(placing));
  };
  int number = 1;
  for (int p = 0; p < n; ++p, ++number) {
    const SprintOverallRow& row = rows[static_cast<size_t>(p)];
    if (row[10] < 0 || !LaterCopy(row)) break;
    const Competitor& q = CompetitorAt(row[10]);
    // A heat copy is its own record and can carry another bib, so the heat's bib is preferred to
    // the qualification's.
    const int bib = row[11] >= 0 ? CompetitorAt(row[11]).bib : q.bib;
    std::string line = RowStart(number, bib, Identifier(fisNumbers ? row[16] : row[17]));
    line += Cell(Field(q.name.data(), 32)) + Cell(Field(q.club.data(), 36));
    line += Pair(Trim(TimeText(row[0], kPrecisionHundredths)), std::to_string(row[5]));
    if (heats) line += stageCells(row[11], row[1], row[6]);
    // The rank is read before stageCells looks at the copy, so a missing copy of -1 is raised to 0
    // to keep the index valid. The rank fetched that way is not used.
    if (semis) line += stageCells(row[12], row[2], CompetitorAt(std::max(row[12], 0)).rank);
    if (finals) {
      // A B-final copy takes the shared final column; the A-final slot is used only without one.
      if (row[13] >= 0) {
        const Competitor& b = CompetitorAt(row[13]);
        line += Out(b) ? Cell(Status(b)) + "<td></td>"
                       : (row[8] >= 1 ? Pair(Trim(TimeText(row[3], precision)), std::to_string(row[8])) : kEmptyPair);
      } else {
        line += stageCells(row[14], row[4], row[9]);
      }
    }
    WriteOutputLineCrLf(out, line + "</tr>");
  }
  const int columnsAfter = (heats ? 1 : 0) + (semis ? 1 : 0) + (finals ? 1 : 0);
  // Competitors who stopped at the qualification get an empty pair for each later stage in the
  // table, which keeps their rows as wide as the others.
  std::string empties;
  for (int k = 0; k < columnsAfter; ++k) empties += kEmptyPair;
  const std::vector<uint16_t> order = PlacingOrder(cls);
  for (uint16_t i : order) {
    const Competitor& c = CompetitorAt(i);
    // After the loop, number is one more than the count of rows written, so the remaining
    // competitors follow from that rank on.
    if (c.rank < number || Out(c)) continue;
    const int32_t id = fisNumbers ? FieldNumber(c.fisCode) : FieldNumber(c.licence);
    std::string line = RowStart(c.rank, c.bib, id < kFisIdentifierFloor ? " - " : std::to_string(id));
    line += Cell(Field(c.name.data(), 32)) + Cell(Field(c.club.data(), 36));
    line += Pair(Trim(TimeText(c.totalTime, kPrecisionHundredths)), std::to_string(c.rank)) + empties;
    WriteOutputLineCrLf(out, line + "</tr>");
  }
  for (uint16_t i : order) {
    const Competitor& c = CompetitorAt(i);
    if (!Out(c)) continue;
    char text[96];
    std::snprintf(text, sizeof text, "<tr><td> - </td><td>%d</td><td>%d</td>", c.bib,
                  fisNumbers ? FieldNumber(c.fisCode) : FieldNumber(c.licence));
    std::string line = text + Cell(Field(c.name.data(), 32)) + Cell(Field(c.club.data(), 36));
    line += Cell(Trim(TimeText(c.totalTime, kPrecisionHundredths))) + "<td>N/A</td>" + empties;
    WriteOutputLineCrLf(out, line + "</tr>");
  }
  WriteOutputLineCrLf(out, "</table>");
  return n;
}

}  // namespace

int SprintGoingOn() { return std::clamp(ProfileGetInt("Sprint", "Jatkoon", 30, Ini()), 0, kMaxSprintRows); }

// Reads the stage letters from the FIS or the sprint section of the ini file. At most five are
// kept, and an empty setting falls back to the default letters.
std::string SprintStageLetters(bool fis) {
  std::string letters = fis ? ProfileGetString("FIS", "HEATS", kDefaultStageLetters, Ini())
                            : ProfileGetString("Sprint", "Tunnukset", kDefaultStageLetters, Ini());
  if (letters.size() > 5) letters.resize(5);
  return letters.empty() ? kDefaultStageLetters : letters;
}

// Builds the class id of a stage from the qualification's code and replaces its last character
// with the wanted heat. Returns 0 when there is no such class. The empty test has to precede
// back(), which needs at least one character.
int FindStageClass(int qualification, std::string_view letters, int stage, char heat) {
  std::string id = std::string(ClassAt(qualification).code.data(), 6);
  MakeHeatClassId(&id, stage, letters, true);
  if (id.empty()) return 0;
  id.back() = heat;
  const int cls = CheckClassCode(0, id);
  return cls > 0 ? cls : 0;
}

int FindFinalClass(int qualification, std::string_view letters, char letter) {
  const int cls = FindStageClass(qualification, letters, kStageFinals, letter);
  if (cls > 0) return cls;
  // The sprint finals dialog numbers its finals like heats (_F1, then _F2) and names
  // them A- and B-finaali by that number.
  return FindStageClass(qualification, letters, kStageFinals, static_cast<char>('1' + (letter - 'A')));
}

// Orders rows by how far the competitors got: A-final placing, B-final placing, semi-final
// placing, then heat placing, with the qualification time last. Smaller is better throughout, and
// a negative result puts a first.
int CompareSprintRank(const SprintOverallRow& a, const SprintOverallRow& b) {
  auto cmp = [](int32_t x, int32_t y) { return (x > y) - (x < y); };
  if (int c = cmp(a[9], b[9])) return c;
  if (int c = cmp(a[8], b[8])) return c;
  if (int c = cmp(a[7], b[7])) return c;
  // Competitors with the same semi-final placing below 10, such as two thirds from different
  // semi-finals, are separated by qualification time before their heat placings are looked at.
  if (a[7] < 10)
    if (int c = cmp(a[0], b[0])) return c;
  if (int c = cmp(a[6], b[6])) return c;
  return cmp(a[0], b[0]);
}

// Finds the qualification row of a competitor's copy in a later class and stores the copy's result
// there. The FIS code is the key, or the licence when that code is 0. Returns the row index, or -1
// with a log line such as 2:1234, stage and number, when no row matches.
int LinkStageResult(std::vector<SprintOverallRow>& rows, int copy, int stage) {
  const Competitor& c = CompetitorAt(copy);
  const int32_t fis = FieldNumber(c.fisCode);
  const int32_t number = fis != 0 ? fis : FieldNumber(c.licence);
  const size_t slot = fis != 0 ? 16 : 17;
  int found = -1;
  for (size_t r = 0; r < rows.size() && found < 0; ++r)
    if (rows[r][slot] == number) found = static_cast<int>(r);
  char text[32];
  std::snprintf(text, sizeof text, "%d:%d", stage, number);
  if (found < 0) {
    AppendLog("ei l\xf6ydy", text);
    return -1;
  }
  SprintOverallRow& row = rows[static_cast<size_t>(found)];
  // The copy is stored even without a valid time, because the lists read the status to show from
  // it.
  row[static_cast<size_t>(stage + 10)] = copy;
  if (!Out(c) && GetFinishTime(copy) >= GetStartTime(copy)) {
    row[static_cast<size_t>(stage)] = c.totalTime;
    row[static_cast<size_t>(stage + 5)] = c.rank;
  } else {
    AppendLog("puuttuu aika", text);
    row[static_cast<size_t>(stage)] = NoTime;
    // Without a time the placing becomes 99 less the stage, 95 in the A final and 97 in a
    // semi-final, which sorts behind ordinary placings of that stage.
    row[static_cast<size_t>(stage + 5)] = 99 - stage;
  }
  return found;
}

// Builds and sorts the rows of one qualification class and returns their number. The qualification
// rows come first, since linking only fills existing rows. Finals are linked before heats, because
// the heats need to know whether there were finalists. The counts tell how many copies were linked
// at each stage, not how large the classes are.
int RankSprintOverall(int cls, std::string_view letters, int maximum, std::vector<SprintOverallRow>* rows,
                      StageCounts* counts) {
  *counts = StageCounts{};
  rows->clear();
  // The limit covers the qualified competitors only; copies of anyone beyond it find no row and
  // are logged.
  maximum = std::min(maximum, kMaxSprintRows);
  for (uint16_t i : PlacingOrder(cls)) {
    if (static_cast<int>(rows->size()) >= maximum) break;
    const Competitor& c = CompetitorAt(i);
    if (Out(c) || c.totalTime < 1) continue;
    SprintOverallRow row{};
    row[0] = RaceTime(i);
    for (int k = 1; k < kSprintStages; ++k) {
      // Empty stages need these values: -1 marks a missing copy, and kNotRun is what the
      // comparison sees as the placing.
      row[static_cast<size_t>(k)] = NoTime;
      row[static_cast<size_t>(k + 5)] = kNotRun;
      row[static_cast<size_t>(k + 10)] = -1;
    }
    row[5] = c.rank;
    row[10] = i;
    row[15] = c.firControl;
    row[16] = FieldNumber(c.fisCode);
    row[17] = FieldNumber(c.licence);
    rows->push_back(row);
    ++(*counts)[0];
  }
  int finalists = 0;
  auto linkClass = [&](int heatClass, int stage) {
    int linked = 0;
    if (heatClass <= 0) return linked;
    for (uint16_t i : PlacingOrder(heatClass))
      if (LinkStageResult(*rows, i, stage) >= 0) ++linked;
    return linked;
  };
  const int a = linkClass(FindFinalClass(cls, letters, 'A'), 4);
  const int b = linkClass(FindFinalClass(cls, letters, 'B'), 3);
  (*counts)[4] = static_cast<uint16_t>(a);
  (*counts)[3] = static_cast<uint16_t>(b);
  finalists = a + b;
  for (char heat : {'1', '2'}) (*counts)[2] += static_cast<uint16_t>(linkClass(FindStageClass(cls, letters, kStageSemis, heat), 2));
  // Used when no finalist was linked: the heats are then ranked one after another, from the
  // highest number down. If heats 2 and 1 have six competitors each, heat 2 takes places 1 to 6
  // and heat 1 places 7 to 12.
  int offset = finalists + 1;
  for (char heat = '5'; heat >= '1'; --heat) {
    const int heatClass = FindStageClass(cls, letters, kStageHeats, heat);
    if (heatClass <= 0) continue;
    const std::vector<uint16_t> order = PlacingOrder(heatClass);
    for (uint16_t i : order) {
      const int r = LinkStageResult(*rows, i, 1);
      if (r < 0) continue;
      SprintOverallRow& row = (*rows)[static_cast<size_t>(r)];
      // These lines replace the placing and time that LinkStageResult has just stored: a rank of 0
      // becomes kNotRun, and the time is finish minus start.
      row[6] = CompetitorAt(i).rank ? CompetitorAt(i).rank : kNotRun;
      row[1] = RaceTime(i);
      row[11] = i;
      ++(*counts)[1];
      if (finalists == 0) {
        // The heat result is copied into the A-final slots, so the comparison, which looks at slot
        // 9 first, ranks by it, and the lists show it in the final column.
        row[9] = row[6] + offset - 1;
        row[4] = row[1];
        row[14] = row[11];
      }
    }
    offset += static_cast<int>(order.size());
  }
  std::stable_sort(rows->begin(), rows->end(),
                   [](const SprintOverallRow& x, const SprintOverallRow& y) { return CompareSprintRank(x, y) < 0; });
  return static_cast<int>(rows->size());
}

// Writes the overall ranking into the qualification records. Their rank is overwritten, and
// RankSprintOverall reads that same rank, so a ranking made afterwards starts from the new values.
int ApplySprintOverallRanks(int cls, std::string_view letters, int maximum) {
  std::vector<SprintOverallRow> rows;
  StageCounts counts{};
  const int n = RankSprintOverall(cls, letters, maximum, &rows, &counts);
  int next = 1;
  for (int p = 0; p < n; ++p) {
    const SprintOverallRow& row = rows[static_cast<size_t>(p)];
    if (row[10] < 0) break;
    Competitor& q = CompetitorAt(row[10]);
    q.rank = static_cast<int16_t>(next);
    q.flags |= kFlagPlacingFixed;
    q.points = 5.0f;
    // Stages are gone through in rising order, so the furthest one with a valid result sets the
    // points: 4 for heats, 3 for semi-finals, 2 for the B final and 1 for the A final. The 5 set
    // above stays for someone with none.
    const float points[] = {0, 4.0f, 3.0f, 2.0f, 1.0f};
    for (int stage = 1; stage < kSprintStages; ++stage) {
      const int32_t copy = row[static_cast<size_t>(stage + 10)];
      if (copy < 0 || Out(CompetitorAt(copy))) continue;
      q.points = points[stage];
      next = p + 2;
      if (stage >= 3) {
        // A finalist's record takes over the time of the final. With the start at 0 and the finish
        // equal to the total, finish minus start still gives the total.
        q.totalTime = CompetitorAt(copy).totalTime;
        q.finishTime = CompetitorAt(copy).totalTime;
        q.startTime = 0;
        q.flags &= ~static_cast<uint32_t>(kFlagThousandths);
      }
    }
  }
  // Competitors ranked after the rows handled above keep their rank, which is marked as fixed, and
  // get 5 points; those out of the results get 0.
  for (uint16_t i : PlacingOrder(cls)) {
    Competitor& c = CompetitorAt(i);
    if (c.rank >= next && !Out(c)) {
      c.points = 5.0f;
      c.flags |= kFlagPlacingFixed;
    }
    if (Out(c)) c.points = 0.0f;
  }
  return n;
}

// Prints the classes up to a 0 or kEndOfClasses and skips those that Printable turns down. Returns
// the row count of the last class printed, or 0 if there was none.
int PrintSprintOverall(std::span<const uint16_t> classes, bool fis) {
  const std::string letters = SprintStageLetters(fis);
  int n = 0;
  for (uint16_t cls : classes) {
    if (cls < 1 || cls == kEndOfClasses) break;
    if (cls > Event().ClassCount() || !Printable(cls)) continue;
    n = PrintClass(cls, letters);
  }
  EndPrintPage(0);
  PrintState().printLineNo = PrintLine(kPrintEnd);
  return n;
}

int WriteSprintOverallHtmlTo(Hwnd owner, const std::string& path, std::span<const uint16_t> classes, bool fis) {
  (void)owner;
  const int handle = OpenOutputFile(path);
  if (handle < 0) return 0;
  const int out = WriteHtmlPageStart(kSprintOverallKind, handle, "", "Tulostus");
  // When the page start gives no handle of its own, the page is written to the file opened here.
  const int target = out < 0 ? handle : out;
  const std::string letters = SprintStageLetters(fis);
  int n = 0;
  for (uint16_t cls : classes) {
    if (cls < 1 || cls == kEndOfClasses) break;
    if (cls > Event().ClassCount() || !Printable(cls)) continue;
    n = WriteHtmlClass(target, cls, letters);
  }
  WriteHtmlFooter(target, "Tulostus");
  // The two handles can be the same, and the test keeps that one from being closed twice.
  if (target != handle) CloseOutputFileReported(target);
  CloseOutputFileReported(handle);
  return n;
}

int WriteSprintOverallHtml(Hwnd owner, std::span<const uint16_t> classes, bool fis) {
  std::string folder = ProfileGetString("Tulostus", "WWWKansio", "", Ini());
  if (folder.empty()) folder = WorkFilePath("");
  // A separator is added only where the folder lacks one, since the file pattern is appended
  // directly.
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
  std::string path = folder + "*.htm";
  if (AskFileName(owner, 1, "htm", "Minne kokonaistulos HTM", path, "HTML-tiedostot(*.htm;*.html)|*.htm;*.html|") != 1)
    return 0;
  return WriteSprintOverallHtmlTo(owner, path, classes, fis);
}

int PrintSprintOverallCmd(Hwnd owner, int command) {
  // Two places more than there are classes, all 0, leave an end mark after the list even when each
  // class is chosen.
  std::vector<uint16_t> classes(static_cast<size_t>(Event().ClassCount()) + 2, 0);
  // The four commands combine two choices: boxes or the operator's own class order, and paper or
  // HTML. Each flag picks out one of them.
  const bool ownOrder = command == kCmdSprintOverallPaperOrder || command == kCmdSprintOverallHtmlOrder;
  const int chosen = ownOrder ? ChooseOutputClassOrder(owner, classes) : ChooseOutputClasses(owner, classes);
  if (chosen <= 0) return 0;
  const bool html = command == kCmdSprintOverallHtmlBoxes || command == kCmdSprintOverallHtmlOrder;
  return html ? WriteSprintOverallHtml(owner, classes, false) : PrintSprintOverall(classes, false);
}

}  // namespace tikora
