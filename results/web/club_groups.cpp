/*
 * Lists the results of chosen classes for a group of clubs, on the printer or as a preformatted
 * HTML page, and answers who belongs to the group. The group is an array of competitor indexes,
 * each standing for the club in its record, and FindClubInList decides every match against it.
 * Both reports collect a class's order, leave the class out unless ClassHasGroupClubs finds a
 * member, and pass the rest to WriteGroupRows. Row length and split distances go through the
 * shared ListSettings, which is filled before the rows are written.
 */
#include "results/web/club_groups.h"

#include <algorithm>
#include <vector>

#include "core/event_data.h"
#include "core/point_nodes.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "platform/codepage.h"
#include "platform/ini.h"
#include "results/html_pages.h"
#include "results/list_headings.h"
#include "results/list_kinds.h"
#include "results/list_line.h"
#include "results/list_settings.h"
#include "results/placings.h"
#include "results/print_layer.h"
#include "results/relay_rows.h"
#include "results/result_rows.h"
#include "results/web/table_pages.h"

namespace tikora {

namespace {

constexpr uint16_t kEndOfClassList = 0xFFFF;

std::string Ini() { return WorkFilePath("Tikora.ini"); }
void Line(int output, std::string_view text) { WriteOutputLineCrLf(output, text); }

// Both arrays must hold at least `length` characters. Folding goes by Windows-1252, so accented
// letters match in either case too.
bool EqualNoCase(const char* a, const char* b, int length) {
  for (int k = 0; k < length; ++k)
    if (platform::Cp1252ToUpper(static_cast<unsigned char>(a[k])) != platform::Cp1252ToUpper(static_cast<unsigned char>(b[k])))
      return false;
  return true;
}

// A competitor's field against a group club, over the shorter of the two; a field shorter
// than five characters counts as `shortAs`, so that "HS" does not match every club.
template <size_t N>
bool FieldMatchesClub(const std::array<char, N>& field, int shortAs, const std::array<char, 36>& club) {
  int clubLength = TrimmedLength(club.data(), static_cast<int>(club.size()));
  if (clubLength < 1) return false;
  int length = TrimmedLength(field.data(), static_cast<int>(N));
  // With 36 in place of its own length, the field "HS" is compared over all of a longer club:
  // against "HSK" the character after "HS" differs and the match fails, while against "HS" two
  // characters are compared and it holds.
  if (length < 5) length = shortAs;
  length = std::min({length, clubLength, static_cast<int>(N)});
  return EqualNoCase(field.data(), club.data(), length);
}

// The list must hold one of its two end marks, 65535 or 0, as nothing else stops the count.
int ClassCount(const uint16_t* classes) {
  int n = 0;
  while (classes[n] != kEndOfClassList && classes[n] >= 1) ++n;
  return n;
}

// Legs alone do not make a relay here: the team result kind is left out and gets no leg table in
// the extract.
bool IsRelay(int cls) { return ClassAt(cls).legs > 0 && ClassKindOf(ClassAt(cls)) != kKindTeamResult; }

// One class while it is being listed: `order` is longer than its `count` used entries, and `first`
// is a position in it, not a competitor. It is built anew for each class, so a leg table never
// carries over to the next.
struct GroupClass {
  std::vector<uint16_t> order;
  LegTable table;
  int count = 0;
  int first = 0;
  int legs = 0;
  int membersPerTeam = 0;
};

// Gives `count` when nobody has a result, which leaves the row loop nothing to do.
int FirstWithResult(const GroupClass& g) {
  int first = 0;
  while (first < g.count && !HasResult(g.order[static_cast<size_t>(first)])) ++first;
  return first;
}

// The class's rows: the first `bestCount` results whatever the club, then the group's;
// placings renumbered when asked. Returns the rows.
int WriteGroupRows(int target, int kind, const GroupClass& g, const int16_t* clubs, int clubCount, int bestCount) {
  bool renumber = ListSettings().listOptions & kListRenumberChosen;
  int written = 0;
  for (int p = g.first; p < g.count; ++p) {
    int i = GetListedCompetitor(g.order, p, g.count);
    if (i < 0) break;
    const Competitor& c = CompetitorAt(i);
    if (!HasResult(i) || (c.flags & kFlagOutsideCompetition)) continue;
    // Rows without a result or outside the competition have been passed over by now and use up
    // none of `bestCount`. With 3, the first three results go out whatever the club, and from the
    // fourth on only the group's.
    if (written >= bestCount && FindClubInList(i, clubs, clubCount) < 0) continue;
    // After three rows, a group member ranked 9 shows as 4 when renumbering and as 9 otherwise.
    int placing = renumber ? written + 1 : c.rank;
    if (placing == 1) ListSummary().listBestTime = c.totalTime;
    PrintResultRow(target, p, g.order, g.table.Empty() ? nullptr : &g.table, g.count, kind, g.legs, g.membersPerTeam,
                   placing);
    ++written;
  }
  return written;
}

}  // namespace

int CountClubMembers(std::string_view clubText, int* lastIndex) {
  *lastIndex = -1;
  int count = 0;
  if (clubText.empty()) return 0;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    // The length is checked before the view below is made, as a longer text would read past the
    // club field.
    if (c.classIndex < 1 || clubText.size() > c.club.size()) continue;
    if (!platform::Cp1252EqualNoCase(std::string_view(c.club.data(), clubText.size()), clubText)) continue;
    ++count;
    *lastIndex = i;
  }
  return count;
}

int FindClubInList(int competitor, const int16_t* clubs, int clubCount) {
  const Competitor& c = CompetitorAt(competitor);
  bool relay = c.classIndex >= 1 && c.classIndex <= Event().ClassCount() && ClassAt(c.classIndex).legs > 0;
  for (int k = 0; k < clubCount; ++k) {
    if (clubs[k] < 0 || clubs[k] >= Event().CompetitorCount()) continue;
    const std::array<char, 36>& club = CompetitorAt(clubs[k]).club;
    if (FieldMatchesClub(c.club, 36, club)) return k;
    if (relay && FieldMatchesClub(c.name, 32, club)) return k;
  }
  return -1;
}

int ClassHasGroupClubs(const uint16_t* order, int count, const int16_t* clubs, int clubCount) {
  int first = 0;
  while (first < count && !HasResult(order[first])) ++first;
  for (int p = first; p < count && order[p] != kEndOfOrder; ++p)
    if (FindClubInList(order[p], clubs, clubCount) >= 0) return 1;
  return 0;
}

int SetClubGroupNation(const int16_t* clubs, int clubCount, std::string_view code) {
  int count = 0;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    if (FindClubInList(i, clubs, clubCount) < 0) continue;
    Competitor& c = CompetitorAt(i);
    // Matching looks at club and name, so writing the nation here cannot change who matches later
    // in the loop.
    FillField(c.nation.data(), static_cast<int>(c.nation.size()), code.substr(0, c.nation.size()));
    ++count;
  }
  return count;
}

int PrintClubGroupResults(const int16_t* clubs, int clubCount, const uint16_t* classes, std::string_view title,
                          int bestCount) {
  ListSettingsData& s = ListSettings();
  s.rowLength = std::clamp(platform::ProfileGetInt("Oletus", "Rivipituus", 80, Ini()), 1, 260);
  int kind = s.rowKind;
  int rows = 0;
  std::string extra(title);
  for (int k = 0; k < ClassCount(classes); ++k) {
    int cls = classes[k];
    int out = 0, missing = 0;
    if (cls > Event().ClassCount() || CountClassCompetitors(cls, &out, &missing) < 1) continue;
    GroupClass g;
    g.order.assign(static_cast<size_t>(Event().CompetitorCount()) + 2, kEndOfOrder);
    g.count = CollectClassOrder(cls, g.order, 7, kOrderPlacing);
    g.first = FirstWithResult(g);
    if (!ClassHasGroupClubs(g.order.data(), g.count, clubs, clubCount)) continue;
    if (IsRelay(cls)) g.count = PrepareClassLegTable(cls, g.order, g.count, &g.table, &g.legs, &g.membersPerTeam);
    // Preparing the leg table can change the count and the order, so the start is looked up again.
    g.first = FirstWithResult(g);
    // A heading that reports nonzero ends the whole extract; the page is still closed and the rows
    // so far are returned.
    if (PrintClassHeading(-1, kind, cls, extra, 10)) break;
    ResultDetailScope detail(IsRelay(cls) ? kDetailRelay : kDetailNone);
    s.splitCount = static_cast<int16_t>(GetClassPointDistances(cls, std::span<float, 64>(s.splitDistances), 'V'));
    rows += WriteGroupRows(-1, kind, g, clubs, clubCount, bestCount);
  }
  EndPrintPage(0);
  PrintState().printLineNo = PrintLine(kPrintEnd);
  return rows;
}

int WriteClubGroupHtml(const uint16_t* classes, int listKind, int detailKind, std::string_view title, int clubCount,
                       const int16_t* clubs, int bestCount) {
  std::string path;
  if (!ChooseHtmlFile("Minne HTML tuloste", &path)) return 0;
  int output = OpenHtmlOutput(path);
  if (output < 0) return 0;
  std::vector<int16_t> index;
  for (int k = 0; k < ClassCount(classes); ++k) index.push_back(static_cast<int16_t>(classes[k]));
  index.push_back(-1);
  ListSettingsData& s = ListSettings();
  s.rowLength = std::clamp(platform::ProfileGetInt("Oletus", "Rivipituus", 80, Ini()), 1, 260);
  bool frames = s.htmlOptions & kHtmlFrames;
  output = WriteHtmlPageStart(listKind, output, "", "Tulostus");
  if (output < 0) return 0;
  Line(output, "Tuloskooste " + HtmlEscape(title) + "<br>");
  WriteHtmlClassIndex(output, listKind, index.data());
  // Later lines must go to the output returned here, which need not be the one passed in.
  output = ContinueInClassFrame(output, "Tulostus");
  if (output < 0) return 0;
  // For other kinds the classes get their heading and column header only, and the returned count
  // stays 0.
  bool withRows = listKind == 1 || listKind == 2 || listKind == 21 || listKind == 22 || listKind == 28 ||
                  listKind == 29;
  ResultDetailScope detail(detailKind);
  int rows = 0;
  for (size_t k = 0; index[k] >= 1; ++k) {
    int cls = index[k];
    if (cls > Event().ClassCount() || ClassAt(cls).athletes < 1) continue;
    GroupClass g;
    g.order.assign(static_cast<size_t>(Event().CompetitorCount()) + 2, kEndOfOrder);
    g.count = CollectHtmlPageOrder(cls, listKind, g.order);
    if ((listKind == 21 || listKind == 22) && detailKind != kDetailNone)
      g.count = PrepareClassLegTable(cls, g.order, g.count, &g.table, &g.legs, &g.membersPerTeam);
    g.first = FirstWithResult(g);
    if (!ClassHasGroupClubs(g.order.data(), g.count, clubs, clubCount)) continue;
    s.splitCount = static_cast<int16_t>(GetClassPointDistances(cls, std::span<float, 64>(s.splitDistances), 'V'));
    WriteHtmlClassHeading(output, cls);
    Line(output, "");
    Line(output, "<PRE>");
    SetOutputPageText(output, true);
    if (listKind == 1 || listKind == 2 || listKind == 20) PrintStartListHeader(output, listKind);
    else PrintResultListHeader(output, listKind);
    if (withRows) rows += WriteGroupRows(output, listKind, g, clubs, clubCount, bestCount);
    SetOutputPageText(output, false);
    Line(output, "</PRE>");
    if (!frames) Line(output, HtmlIndexLink());
  }
  WriteHtmlFooter(output, "Tulostus");
  if (!CloseOutputFileReported(output)) return 0;
  return rows;
}

}  // namespace tikora
