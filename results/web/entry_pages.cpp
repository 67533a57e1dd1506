/*
 * Builds HTML tables of the entered competitors, one group of rows per club or per class, and
 * counts the rows. WriteEntriesHtml stores the frame choice in the shared list settings, asks for
 * the file, opens it and hands the output by pointer to one of the two writers. StartTable may put
 * another output, or a negative one, behind that pointer, so the closing step looks at what it
 * holds afterwards. The writers then go through their clubs or classes and end the table and the
 * page.
 */
#include "results/web/entry_pages.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "core/event_data.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "platform/ini.h"
#include "results/club_names.h"
#include "results/html_pages.h"
#include "results/list_headings.h"
#include "results/list_line.h"
#include "results/list_settings.h"
#include "results/placings.h"
#include "results/print_layer.h"
#include "results/web/table_pages.h"

namespace tikora {

namespace {

constexpr const char* kSection = "Tulostus";

void Line(int output, std::string_view text) { WriteOutputLineCrLf(output, text); }

std::string Caption(const char* key, const char* def) { return HtmlEscape(GetHeaderText(key, def)); }

// The name is turned round in a copy, so the competitor's record stays as it was.
std::string ShownName(const Competitor& c, const EntrySortOptions& options) {
  std::array<char, 32> name = c.name;
  if (options.alphabetical && options.bySurname) RotateNameOrder(name.data(), static_cast<int>(name.size()), true);
  return HtmlEscape(FieldText(name));
}

std::string Cell(const std::string& text) { return "<td>" + text + "</td>"; }

// `width` is a percentage; the four of each page add up to 100.
struct Heading {
  const char* key;
  const char* def;
  int width;
};

// The page start (kind 4, with the date) and the table with its four caption cells.
bool StartTable(int* output, const std::array<Heading, 4>& headings) {
  *output = WriteHtmlPageStart(4, *output, "", kSection);
  if (*output >= 0) *output = ContinueInClassFrame(*output, kSection);
  // On failure the caller's output is negative already, so nothing is left for it to close.
  if (*output < 0) return false;
  Line(*output, "<hr>");
  // The masked option bits are themselves the border width in the tag.
  Line(*output, Format("<TABLE border=\"%d\">", ListSettings().htmlOptions & kHtmlBorderMask));
  for (size_t k = 0; k < headings.size(); ++k) {
    std::string cell = Format("<td width=%d%%><font size=+1>", headings[k].width) +
                       Caption(headings[k].key, headings[k].def) + "</font></td>";
    Line(*output, (k == 0 ? "<tr>" : "") + cell + (k + 1 == headings.size() ? "</tr>" : ""));
  }
  return true;
}

}  // namespace

int WriteEntriesClubRows(int output, std::string_view club, const EntrySortOptions& options) {
  std::vector<uint16_t> list(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
  int n = ListClubCompetitors(list, club, kClubSortNone);
  // Without the alphabetical choice the order is by licence; alphabetical but not by surname keeps
  // the order ListClubCompetitors gave.
  if (!options.alphabetical) SortOrder(list, n, CompareLicence);
  else if (options.bySurname) SortOrder(list, n, CompareNameParts);
  int rows = 0;
  for (int k = 0; k < n; ++k) {
    const Competitor& c = CompetitorAt(list[static_cast<size_t>(k)]);
    if (ClassAt(c.classIndex).legs > 0) continue;
    // Tests the rows written, not `k`: when the first entry is in a class with legs and skipped,
    // the next one still gets the club name.
    std::string row = rows == 0 ? "<tr><td><b>" + HtmlEscape(club) + "</b></td>" : std::string("<tr><td></td>");
    row += Cell(HtmlClassCode(c.classIndex)) + Cell(ShownName(c, options));
    row += "<td>" + HtmlEscape(FieldText(c.licence)) + "</td></tr>";
    Line(output, row);
    ++rows;
  }
  Line(output, "");
  return rows;
}

int WriteEntriesByClub(int* outputInOut, const EntrySortOptions& options) {
  int& output = *outputInOut;
  std::vector<uint16_t> clubs(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
  int n = ListDistinctClubs(clubs);
  if (n < 1) return -1;
  // Each entry is a competitor standing for a club. The club fields are compared as bytes,
  // capitals before small letters in ASCII, and equal ones go by the lower index, which keeps the
  // order fixed.
  std::sort(clubs.begin(), clubs.begin() + n, [](uint16_t a, uint16_t b) {
    int order = memcmp(CompetitorAt(a).club.data(), CompetitorAt(b).club.data(), kClubWidth);
    return order != 0 ? order < 0 : a < b;
  });
  if (!StartTable(&output, {{{"Seura", "Seura", 40}, {"Sarja", "Sarja", 10}, {"Nimi", "Nimi", 40},
                              {"Lisenssi", "Lisenssi", 10}}}))
    return 0;
  int rows = 0;
  for (int k = 0; k < n; ++k)
    rows += WriteEntriesClubRows(output, ClubKey(CompetitorAt(clubs[static_cast<size_t>(k)]).club.data()), options);
  Line(output, "</table>");
  WriteHtmlFooter(output, kSection);
  return rows;
}

int WriteEntriesClassRows(int output, int cls, const EntrySortOptions& options) {
  std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 2, kEndOfOrder);
  int code = !options.alphabetical ? kOrderLicence : options.bySurname ? kOrderNameParts : kOrderName;
  int n = CollectClassOrder(cls, order, kPlaceNone, code);
  // An empty class leaves no heading behind either; for the others the heading row is not in the
  // count returned.
  if (n < 1) return 0;
  std::string classCode = HtmlClassCode(cls);
  Line(output, "<tr><td><b>" + classCode + "</b></td>");
  Line(output, "<td><b>" + HtmlClassHeadingText(cls) + "</b></td>");
  Line(output, Format("<td><b>%d ", n) + Caption("kpl", "kpl") + "</b></td>");
  Line(output, "<td> </td></tr>");
  // The rows under the heading show one dash for each character of the class code, "---" for
  // "H21".
  std::string dashes(FieldText(ClassAt(cls).code).size(), '-');
  for (int p = 0; p < n; ++p) {
    const Competitor& c = CompetitorAt(order[static_cast<size_t>(p)]);
    Line(output, "<tr>" + Cell(dashes) + Cell(ShownName(c, options)) + Cell(HtmlEscape(FieldText(c.club))) + "<td>" +
                     HtmlEscape(FieldText(c.licence)) + "</td></tr>");
  }
  Line(output, "");
  return n;
}

int WriteEntriesByClass(int* outputInOut, const EntrySortOptions& options) {
  int& output = *outputInOut;
  if (!StartTable(&output, {{{"Sarja", "Sarja", 10}, {"Nimi", "Nimi", 40}, {"Seura", "Seura", 40},
                              {"LISE", "Lisenssi", 10}}}))
    return 0;
  int rows = 0;
  for (int cls = 1; cls <= Event().ClassCount(); ++cls) rows += WriteEntriesClassRows(output, cls, options);
  Line(output, "</table>");
  WriteHtmlFooter(output, kSection);
  return rows;
}

int WriteEntriesHtml(int mode, std::string_view section, const EntrySortOptions& options) {
  int frames = platform::ProfileGetInt(section, "HTMLKehys", 0, WorkFilePath("Tikora.ini"));
  uint16_t& html = ListSettings().htmlOptions;
  // Only bit 0 of the setting matters: 3 turns frames on, 2 turns them off. The change holds even
  // when the file choice below is cancelled.
  html = static_cast<uint16_t>((frames & 1) ? (html | kHtmlFrames) : (html & ~kHtmlFrames));
  std::string path;
  if (!ChooseHtmlFile("Miss\xe4 surffaillaan", &path, "HTML-tiedostot(*.htm;*.html)|*.htm;*.html|")) return 0;
  int output = OpenHtmlOutput(path);
  if (output < 0) return 0;
  int rows = mode == 1 ? WriteEntriesByClub(&output, options) : WriteEntriesByClass(&output, options);
  // A negative output means StartTable failed and `rows` is 0 already; the -1 for no clubs comes
  // with a file still open, which is closed here.
  if (output >= 0 && !CloseOutputFileReported(output)) rows = 0;
  return rows;
}

}  // namespace tikora
