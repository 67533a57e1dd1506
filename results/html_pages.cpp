/*
 * Writes the parts of HTML result and start list pages: head, titles, class index, class headings,
 * table rows and footer. Each function writes to an output number, and those that may close one
 * file and open another return the number to go on with, or a negative value on failure. With
 * frames on, a page becomes three files: the frameset under the plain name, a header page ending
 * in "_o" and a class page ending in "_t". The page start must come first, then the class index,
 * then the move to the class page, because the last two derive the class page's name from the open
 * header page. Header cells, table rows and the cell count walk the same layout codes, in which
 * splits, laps and series races can take several cells.
 */
#include "results/html_pages.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "core/event_data.h"
#include "core/field_catalogue.h"
#include "core/point_nodes.h"
#include "core/time_value.h"
#include "core/work_folder.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "results/comments.h"
#include "results/list_headings.h"
#include "results/list_kinds.h"
#include "results/list_settings.h"
#include "results/placings.h"
#include "results/print_layer.h"
#include "results/result_list_rows.h"
#include "results/result_rows.h"
#include "results/row_layouts.h"
#include "results/series_points.h"
#include "results/split_lists.h"
#include "results/web/table_pages.h"

namespace tikora {

namespace {

std::string Ini() { return WorkFilePath("Tikora.ini"); }

std::string Setting(std::string_view section, const char* key) {
  return platform::ProfileGetString(section, key, "", Ini());
}

void Out(int output, std::string_view text) { WriteOutputLine(output, text); }
void Line(int output, std::string_view text) { WriteOutputLineCrLf(output, text); }

bool Frames() { return ListSettings().htmlOptions & kHtmlFrames; }

std::string CompetitionName() { return HtmlEscape(FieldText(Event().Header().name)); }

// Kinds 4 and 9 add the current date and time to the title. A kind without a title yields
// "Puuttuu" and its number, so the gap shows on the page.
std::string PageTitle(int kind) {
  switch (kind) {
    case 1: case 2: return GetHeaderText("LAOT", "L \xc4 H T \xd6 L I S T A");
    case 4: case 9: {
      std::string title = GetHeaderText("ILOT", "I L M O I T E T U T");
      const platform::LocalTime t = platform::NowLocal();
      return Format("%s %d.%d.%d %02d:%02d", title.c_str(), t.day, t.month, t.year, t.hour, t.minute);
    }
    case 21: case 22: case 34: return GetHeaderText("TUOT", "T U L O K S E T");
    case 24: return GetHeaderText("V\xe4liajat", "V\xe4liajat");
    case 28: case 29: return GetHeaderText("HHOT", "Hirvenhiihto/juoksu");
    case 33: return GetHeaderText("OSTI", "O S U U S T I L A N N E");
    case 35: return GetHeaderText("RANKISL", "Seurojen pistetilanne");
    case 37: return GetHeaderText("YHTEIS", "Y H T E I S T U L O S");
    default: return Format("Puuttuu %d", kind);
  }
}

// Caption text of a layout field, escaped; empty when it has none.
std::string Caption(int code) {
  std::string text;
  int length = BuildColumnCaptions(code, &text);
  // A negative length means that the field has no caption. Otherwise the text is cut to the length
  // given; the minimum keeps resize from padding it.
  if (length < 0) return {};
  text.resize(std::min<size_t>(text.size(), static_cast<size_t>(length)));
  return HtmlEscape(FieldText(text.data(), static_cast<int>(text.size())));
}

std::string ClassHeadingText(int cls) {
  ListLine line;
  line.Blank();
  FormatClassHeading(&line, 0, cls, "");
  return HtmlEscape(line.Text());
}

void ClassComments(int output, int cls) {
  std::string section;
  if ((ClassAt(cls).flags[1] & kClassHasComment) && MakeCommentSection(&section, cls, -1) > 0) {
    // The earlier mode is remembered and put back, so a caller that was already writing page text
    // stays in that mode afterwards.
    bool was = PrintState().pageTextOutputs.count(output);
    SetOutputPageText(output, true);
    OutputComments(output, section);
    SetOutputPageText(output, was);
  }
}

// The difference to the class's best time, the speed and the result or difference.
int WebColumn(int code, char* out, const Competitor& c, int cls, TimePrecision precision, int placing,
              bool html) {
  std::vector<Competitor>& table = Event().competitorTable;
  // The index is worked out from the address, so the competitor must be the record in the event
  // table itself. A copy gives an empty column.
  if (table.empty() || &c < table.data() || &c >= table.data() + table.size()) return 0;
  int index = static_cast<int>(&c - table.data());
  std::string text;
  if (code == 201 || code == 203) {
    FormatResultField(index, &text, code == 201 ? 53 : 48);
  } else if (code == 200) {
    bool seconds = ListSettings().wholeSeconds;
    TimePrecision cut = seconds ? kPrecisionSeconds : Clock().defaultPrecision;
    TimeValue best = ListSummary().listBestTime;
    // Each time is cut before subtracting, so the difference matches the times shown: 61.9 s
    // against 60.1 s in whole seconds gives 61 - 60 = 1 s.
    TimeValue difference = TruncateTime(c.totalTime, cut) - TruncateTime(best, cut);
    // The placing from the list, when given, goes before the stored rank.
    int rank = placing > 0 ? placing : c.rank;
    char time[kTimeTextSize];
    // The leader, those level with the best time and lists without a best time get a blank instead
    // of a difference.
    if (best == NoTime || difference == 0 || rank < 2) {
      text = " ";
    } else if (difference < 0) {
      text = "&nbsp;&nbsp;";
    } else if (html) {
      // The HTML form has its own spacing entities in front of the time, and so the row writer
      // must not escape this column.
      FormatCompactTime(time, difference, seconds ? kPrecisionSeconds : precision);
      text = std::string("&nbsp;&nbsp;") + time;
    } else {
      FormatTime(time, difference, cut);
      text = time;
      text.erase(0, text.find_first_not_of(' '));
    }
  }
  (void)cls;
  // Cut to fit the caller's field buffer with its terminator; the length returned is the length
  // after cutting.
  size_t n = std::min<size_t>(text.size(), kFieldTextSize - 1);
  text.copy(out, n);
  out[n] = 0;
  return static_cast<int>(n);
}

// The text goes in as it is, so the caller must have escaped it. A highlight of zero or more makes
// the cell bold; a negative one means none.
void Cell(int output, std::string_view text, int highlight) {
  Out(output, highlight >= 0 ? "<td><b>" + std::string(text) + "</b></td>" : "<td>" + std::string(text) + "</td>");
}

int SplitPointCount(int cls) {
  std::array<float, 64> distances{};
  return GetClassPointDistances(cls, std::span<float, 64>(distances), 'V');
}

int LapCount(int cls) {
  int32_t lower, upper;
  // A negative count is taken as no laps, so it cannot reduce the cell totals.
  return std::max(0, GetLapTimeLimits(cls, &lower, &upper));
}

}  // namespace

void InstallWebColumns() {
  // A formatter already in place is kept. The check makes the call cheap enough to repeat for each
  // table row.
  if (!FieldFormat().webColumn) FieldFormat().webColumn = WebColumn;
}

// Points at the anchor of the same name that ClassIndex writes at the head of the class index.
std::string HtmlIndexLink() {
  return std::string("<A HREF=\"#Sarjat\">") + HtmlEscape(GetHeaderText("Sarjat", "Sarjaluettelo")) + "</A>";
}

// The three parts joined give the name back: "www/tulos.htm" splits into "www/", "tulos" and
// ".htm". Returns false, with the parts untouched, when the output has no file name.
bool SplitOutputName(std::string* folder, std::string* base, std::string* extension) {
  std::string name = PrintState().outputFileName;
  if (name.empty()) return false;
  size_t slash = name.find_last_of("/\\");
  size_t start = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot < start) dot = name.size();
  *folder = name.substr(0, start);
  *base = name.substr(start, dot - start);
  *extension = name.substr(dot);
  return true;
}

// Ends the header page and goes on in the class page; without frames the same output is returned
// and nothing is written. The caller must use the number returned, since the old output is closed.
int ContinueInClassFrame(int output, std::string_view section) {
  if (!(ListSettings().htmlOptions & kHtmlFrames)) return output;
  std::string folder, base, extension;
  // The name is read while the file is still open, before closing can change the output state.
  const bool named = SplitOutputName(&folder, &base, &extension);
  Line(output, "</BODY></HTML>");
  if (!CloseOutputFileReported(output) || !named) return -1;
  // Swaps only the last letter, so "tulos_o" becomes "tulos_t", the name the frameset refers to.
  if (base.size() > 1) base.back() = 't';
  output = OpenHtmlOutput(folder + base + extension);
  if (output < 0) return -1;
  WriteHtmlHead(output, "", section);
  Line(output, "<BODY>");
  return output;
}

std::string HtmlClassHeadingText(int cls) { return ClassHeadingText(cls); }

// The code ends at the first space, control character or zero byte. Anchors and index links both
// use this function, so the two must keep the same text for the links to work.
std::string HtmlClassCode(int cls) {
  const ClassRecord& c = ClassAt(cls);
  std::string code;
  for (char ch : c.code) {
    if (static_cast<unsigned char>(ch) < 33) break;
    code += ch;
  }
  return HtmlEscape(code);
}

namespace {

// Checks the byte structure to tell UTF-8 from a single-byte text. Plain ASCII passes. A Latin-1
// "\xe4" followed by "t" fails, because its lead byte calls for two continuation bytes and "t" is
// not one.
bool IsUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The number of continuation bytes that the lead byte calls for; 9 marks a byte that cannot
    // start a character.
    size_t more = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 9;
    // Lead bytes 0xC0 and 0xC1 would only spell ASCII in two bytes, which UTF-8 forbids. The last
    // test catches a character cut short by the end of the text.
    if (more == 9 || (more == 1 && c < 0xC2) || i + more >= text.size()) return false;
    for (size_t k = 1; k <= more; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += more + 1;
  }
  return true;
}

}  // namespace

// Copies a page fragment line by line and returns the number of lines. A file that cannot be
// opened gives 0 and adds nothing to the page.
int CopyTextFileToOutput(int output, std::string_view path) {
  std::ifstream in(platform::NativePath(path), std::ios::binary);
  if (!in) return 0;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string_view bom = "\xEF\xBB\xBF";
  const bool marked = text.compare(0, bom.size(), bom) == 0;
  // The mark is dropped because the text lands in the middle of a page, where it would be a stray
  // character.
  if (marked) text.erase(0, bom.size());
  // The page is UTF-8: a file that is UTF-8 already must not be converted a second time.
  const bool utf8 = marked || IsUtf8(text);
  int lines = 0;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    // Characters below 32 at the end of the line, such as the CR of a CR LF pair, are trimmed
    // next, so that both branches can add their own line end.
    std::string_view line(text.data() + at, end - at);
    at = end + 1;
    while (!line.empty() && static_cast<unsigned char>(line.back()) < 32) line.remove_suffix(1);
    if (utf8)
      WriteOutputUtf8(output, std::string(line) + "\r\n");
    else
      Line(output, line);
    ++lines;
  }
  return lines;
}

void WriteHtmlHead(int output, std::string_view headInclude, std::string_view section) {
  Line(output, "<HTML>");
  Line(output, "<HEAD>");
  Line(output, "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">");
  Line(output, "<meta name=\"GENERATOR\" content=\"Tikora\">");
  // A name of five characters or fewer counts as not set; the style and footer settings follow the
  // same rule.
  if (headInclude.size() > 5) CopyTextFileToOutput(output, headInclude);
  Line(output, "<TITLE>" + CompetitionName() + "</TITLE>");
  std::string style = Setting(section, "HTMLTyyli");
  if (style.size() > 5) CopyTextFileToOutput(output, style);
  Line(output, "</HEAD>");
}

// With frames on, the output handed in receives only the frameset and is closed. The header page
// is then opened and its number returned, so the caller must go on with the return value.
int WriteHtmlPageStart(int kind, int output, std::string_view headInclude, std::string_view section) {
  WriteHtmlHead(output, headInclude, section);
  if (Frames()) {
    std::string folder, base, extension;
    if (!SplitOutputName(&folder, &base, &extension)) return output;
    Line(output, "<FRAMESET cols=\"*\" rows=\"150,554\" frameborder=\"yes\">");
    Out(output, "<FRAME name=\"otsi\" src=\"" + HtmlEscape(base) + "_o" + HtmlEscape(extension) + "\" ");
    Line(output, "marginWidth=\"0\" marginHeight=\"0\" frameborder=\"no\" scrolling=\"no\" noResize>");
    // The index links aim at the frame name "kisa", so it has to stay the same here and in
    // ClassIndex.
    Out(output, "<FRAME name=\"kisa\" src=\"" + HtmlEscape(base) + "_t" + HtmlEscape(extension) + "\" ");
    Line(output, "marginWidth=\"0\" marginHeight=\"0\" frameborder=\"no\" scrolling=\"auto\" noResize>");
    Out(output, "</FRAMESET></HTML>");
    if (!CloseOutputFileReported(output)) return -1;
    output = OpenOutputFile(folder + base + "_o" + extension);
    if (output < 0) return -1;
    WriteHtmlHead(output, headInclude, section);
  }
  Line(output, "<BODY>");
  std::string header = Setting(section, "HTMLHeader");
  // A header file replaces the font and both title lines, so the settings below apply only without
  // one.
  if (header.size() >= 6) {
    CopyTextFileToOutput(output, header);
    return output;
  }
  std::string font = Setting(section, "HTMLFont");
  if (font.size() >= 4 && static_cast<unsigned char>(font[0]) > ' ')
    Line(output, "<font face=\"" + HtmlEscape(font) + "\">");
  if (Frames()) Line(output, "<H3><CENTER>" + CompetitionName() + "</CENTER></H3>");
  else Line(output, "<H1><CENTER>" + CompetitionName() + "</CENTER></H1>");
  Line(output, "<H3><CENTER>" + HtmlEscape(PageTitle(kind)) + "</CENTER></H3>");
  return output;
}

// Closes the body and the document, so nothing may be written to the page after it.
void WriteHtmlFooter(int output, std::string_view section) {
  std::string footer = Setting(section, "HTMLFooter");
  if (footer.size() > 5) CopyTextFileToOutput(output, footer);
  Out(output, "</p><HR></BODY></HTML>");
}

// Writes a link for each class that has athletes, and with frames also the list heading in a
// preformatted block. The class list ends at a negative number; a zero or an unknown class number
// is skipped without ending it.
static void ClassIndex(int output, int kind, const int16_t* classes, bool wrapped) {
  std::string target;
  bool frames = Frames();
  if (frames) {
    std::string folder, base, extension;
    if (SplitOutputName(&folder, &base, &extension)) {
      // The links are written on the header page but must open the class page, so the last letter
      // becomes 't', as in ContinueInClassFrame. Without frames the target stays empty and the
      // links lead within the page.
      if (base.size() > 2) base.back() = 't';
      target = HtmlEscape(base + extension);
    }
  }
  Out(output, "<A NAME=\"Sarjat\"><B>Kilpailun sarjat: </B></A>");
  // A running width for the wrapped form. It starts at 20, and a three-character code adds 5:
  // twelve links make 80, and the thirteenth makes 85 and breaks the line. After a break the count
  // starts from 0.
  int count = 20;
  for (int k = 0; classes[k] >= 0; ++k) {
    int cls = classes[k];
    if (cls < 1 || cls > Event().ClassCount() || ClassAt(cls).athletes < 1) continue;
    std::string code = HtmlClassCode(cls);
    std::string link = "<A HREF=\"" + target + "#" + code + "\"" + (frames ? " target=\"kisa\"" : "") + ">" +
                       code + "</A>; ";
    Out(output, link);
    if (wrapped) {
      count += static_cast<int>(code.size()) + 2;
      if (count > 80) {
        Line(output, "<br>");
        count = 0;
      }
    }
  }
  Line(output, "");
  if (frames) {
    Out(output, "<pre>");
    // Page text mode is on only while the list heading is written and is off again before the
    // closing tag.
    SetOutputPageText(output, true);
    if (kind <= 20) PrintStartListHeader(output, kind);
    else PrintResultListHeader(output, kind);
    SetOutputPageText(output, false);
    Line(output, "</pre>");
  }
}

void WriteHtmlClassIndex(int output, int kind, const int16_t* classes) { ClassIndex(output, kind, classes, false); }
void WriteHtmlClassIndexWrapped(int output, int kind, const int16_t* classes) {
  ClassIndex(output, kind, classes, true);
}

// The name has to equal the fragment in the index links; both come from HtmlClassCode.
void WriteHtmlClassAnchor(int output, int cls) {
  std::string code = HtmlClassCode(cls);
  Out(output, "<A NAME=\"" + code + "\">" + code + "</A>");
}

// The heading for pages where each class stands on its own; WriteHtmlClassRow does the same inside
// a shared table.
void WriteHtmlClassHeading(int output, int cls) {
  Line(output, "<HR>");
  Line(output, "<DIV CLASS=SARJA>");
  Out(output, "<H4>");
  WriteHtmlClassAnchor(output, cls);
  Line(output, " " + ClassHeadingText(cls) + "</H4>");
  Out(output, "</DIV>");
  ClassComments(output, cls);
}

void WriteHtmlClassRow(int output, int cls, const uint8_t* codes, int columns) {
  (void)codes;
  Line(output, "<tr class=SARJA>");
  Out(output, "<td>");
  WriteHtmlClassAnchor(output, cls);
  // The anchor takes the first cell and the heading spans the rest: with 6 columns the span is 5.
  // It does not drop below 1, so a one-column layout still gets a valid span.
  Line(output, Format("</td><td colspan=%d>", std::max(1, columns - 1)) + ClassHeadingText(cls) + "</td></TR>");
  std::string section;
  // The comment text is tried out first, so that the table row is opened only when there is
  // something to put in it.
  if ((ClassAt(cls).flags[1] & kClassHasComment) && MakeCommentSection(&section, cls, -1) > 0) {
    Out(output, Format("<TR><td colspan=%d>", std::max(1, columns)));
    ClassComments(output, cls);
    Line(output, "</td></TR>");
  }
}

// Writes a single heading cell per layout field and returns the number written. Widths are
// percentages; a missing table or a width below 1 leaves the width to the browser.
int WriteHtmlHeaderRow(int output, const uint8_t* codes, int count, const uint32_t* widths) {
  Out(output, "<tr class=SARJA>");
  int cells = 0;
  for (int k = 0; k < count; ++k) {
    if (codes[k] == kNoField) continue;
    int width = widths ? static_cast<int>(widths[k]) : 0;
    std::string caption = Caption(codes[k]);
    Out(output, width < 1 ? "<th>" + caption + "</th>" : Format("<th align=left width=\"%d%%\">", width) + caption + "</th>");
    ++cells;
  }
  Line(output, "</tr>");
  return cells;
}

// The header for a table that belongs to one class: splits and laps open out into a cell for each
// point or lap of that class, so the class must be known.
int WriteHtmlClassHeaderRow(int output, int cls, const uint8_t* codes, int count, const uint32_t* widths) {
  Line(output, "<tr>");
  int cells = 0;
  auto open = [&](int width) {
    return width < 1 ? std::string("<th align=left>") : Format("<th align=left width=\"%d%%\">", width);
  };
  for (int k = 0; k < count; ++k) {
    int code = codes[k];
    if (code == kNoField) continue;
    int width = widths ? static_cast<int>(widths[k]) : 0;
    if (code == kFieldSplits) {
      std::array<float, 64> distances{};
      int n = GetClassPointDistances(cls, std::span<float, 64>(distances), 'V');
      for (int s = 0; s < n; ++s, ++cells)
        Line(output, open(width) + Format("%6.1f km(Sij.)", distances[static_cast<size_t>(s)]) + "</th>");
    } else if (code == kFieldLaps) {
      int laps = LapCount(cls);
      // The first lap is captioned "Kierr. 1" and the later ones get "(ero)" as well, as in
      // "Kierr. 2 (ero)".
      for (int lap = 1; lap <= laps; ++lap, ++cells)
        Line(output, open(width) + Format(lap == 1 ? "Kierr. %d" : "Kierr. %d (ero)", lap) + "</th>");
    } else if (code == kFieldSeriesRaces) {
      continue;
    } else {
      Line(output, open(width) + Caption(code) + "</th>");
      ++cells;
    }
  }
  Line(output, "</tr>");
  return cells;
}

// The number of table cells a layout takes in this class. Two plain fields and a splits field in a
// class with three split points make 5.
int HtmlRowCells(int cls, const uint8_t* codes, int count) {
  int cells = 0;
  for (int k = 0; k < count; ++k) {
    if (codes[k] == kNoField) continue;
    if (codes[k] == kFieldSplits) cells += SplitPointCount(cls);
    else if (codes[k] == kFieldLaps) cells += LapCount(cls);
    else if (codes[k] == kFieldSeriesRaces) cells += std::max<int>(0, Event().series.subCompetitionCount);
    else ++cells;
  }
  return cells;
}

// The number of splits and laps depends on the class, so a layout with either cannot share one
// column header between classes.
bool LayoutNeedsClassTables(const uint8_t* codes, int count) {
  for (int k = 0; k < count; ++k)
    if (codes[k] == kFieldSplits || codes[k] == kFieldLaps) return true;
  return false;
}

// Writes one competitor's row and returns its cell count. Odd and even row numbers get different
// style classes, so the caller's numbering sets the striping.
int WriteHtmlTableRow(int output, int competitor, int rowNumber, const uint8_t* codes, int count,
                      int highlight) {
  // The web column formatter has to be in place before the fields are formatted below.
  InstallWebColumns();
  const Competitor& c = CompetitorAt(competitor);
  int cls = c.classIndex;
  TimePrecision precision = ListPrecision(cls);
  Out(output, rowNumber % 2 ? "<tr class=PARITON>" : "<tr class=PARILLINEN>");
  int cells = 0;
  for (int k = 0; k < count; ++k) {
    int code = codes[k];
    if (code == kNoField) continue;
    if (code == kFieldSplits) {
      cells += WriteHtmlSplitCell(output, competitor, cls, precision, highlight, 0);
    } else if (code == kFieldLaps) {
      cells += WriteHtmlLapCell(output, competitor, cls, precision, highlight);
    } else if (code == kFieldSeriesRaces) {
      cells += WriteHtmlSeriesRaceCells(output, competitor, cls, highlight);
    } else {
      char text[kFieldTextSize];
      int length = FormatFieldValue(code, text, c, cls, precision, rowNumber, true);
      // A negative length is taken as an empty text, so the cell is still written and the columns
      // stay in line.
      std::string value(text, static_cast<size_t>(std::max(0, length)));
      // Column 200 carries the program's own spacing entities.
      Cell(output, code == kFieldDifference ? value : HtmlEscape(value), highlight);
      ++cells;
    }
  }
  Line(output, "</tr>");
  return cells;
}

// Writes a cell for each race of the series, also for races without a result, so that the columns
// stay in line. Returns the number of races, or 0 when there is no series.
int WriteHtmlSeriesRaceCells(int output, int competitor, int cls, int highlight) {
  (void)cls;
  int races = Event().series.subCompetitionCount;
  if (races < 1) return 0;
  std::span<SeriesEntry> entries = Event().series.Of(competitor);
  const SeriesScoringData& scoring = SeriesScoring();
  for (int r = 0; r < races; ++r) {
    // The competitor may have fewer entries than the series has races, so the size is tested
    // before the entry is read.
    if (static_cast<size_t>(r) >= entries.size() || entries[static_cast<size_t>(r)].result < 1) {
      Out(output, highlight >= 0 ? "<td><b> - (-)</b></td>" : "<td> - (-)</td>");
      continue;
    }
    const SeriesEntry& e = entries[static_cast<size_t>(r)];
    int placing = e.placing;
    std::string value;
    if (scoring.method == 1547) {
      char time[kTimeTextSize];
      FormatTime(time, static_cast<TimeValue>(e.result), Clock().defaultPrecision);
      value = time;
    } else if (scoring.method == 1548 && placing >= 1) {
      value = Format(" %d", SeriesPlacePoints(placing, scoring.table, scoring.defaultPoints));
    } else if (scoring.method == 1549 && placing >= 1 && placing <= 30) {
      value = Format(" %d", McPlacementPoints(placing));
    }
    // When the scoring method gives no value, " --" takes its place and the placing still follows
    // in brackets.
    std::string text = value.empty() ? Format(" -- (%d)", placing) : Format("%s (%d)", value.c_str(), placing);
    // Highlighting goes before the strike-through: a highlighted row is bold throughout, and only
    // in other rows are the races that do not count struck out.
    if (highlight >= 0) Out(output, "<td><b>" + text + "</b></td>");
    else if (e.counts) Out(output, "<td>" + text + " </td>");
    else Out(output, "<td><strike>" + text + "</strike></td>");
  }
  return races;
}

}  // namespace tikora
