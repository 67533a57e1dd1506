/*
 * Writes results and start lists as HTML tables, with the columns taken from a row layout in the
 * ini file. A page starts with its head and class index, may continue in a second file when frames
 * are on, and then gets its rows class by class and a footer. The output is an integer handle that
 * can change on the way, so the value returned by each opening step replaces the old one and a
 * negative value ends the page. Classes come as a list closed by a negative number.
 */
#include "results/web/table_pages.h"

#include <algorithm>
#include <vector>

#include "core/competition_file.h"
#include "core/event_data.h"
#include "core/log.h"
#include "core/relay_teams.h"
#include "core/work_folder.h"
#include "services/file_dialog.h"
#include "platform/ini.h"
#include "platform/window/message_box.h"
#include "results/comments.h"
#include "results/html_pages.h"
#include "results/list_headings.h"
#include "results/list_kinds.h"
#include "results/list_line.h"
#include "results/list_settings.h"
#include "results/placings.h"
#include "results/print_layer.h"
#include "results/row_layouts.h"
#include "results/situation/leg_standings.h"
#include "results/web/club_groups.h"

namespace tikora {

namespace {

constexpr const char* kSummarySection = "OmaHTML";
constexpr const char* kStartSection = "Startti_rivi";
constexpr const char* kHtmlFilter = "HTML-files(*.htm;*.html)|*.htm;*.html|";

std::string Ini() { return WorkFilePath("Tikora.ini"); }
void Out(int output, std::string_view text) { WriteOutputLine(output, text); }
void Line(int output, std::string_view text) { WriteOutputLineCrLf(output, text); }
int Border() { return ListSettings().htmlOptions & kHtmlBorderMask; }

using Layout = HtmlRowLayout;

// The bold highlight of a chosen club's row, else -1.
int Highlight(int competitor, const int16_t* clubs, int clubCount) {
  // Both the option and a list of clubs are needed for a highlight. Otherwise the row is written
  // with -1, as for a club not in the list.
  if (!(ListSettings().htmlOptions & kHtmlBoldChosenClubs) || clubCount < 1) return -1;
  return FindClubInList(competitor, clubs, clubCount);
}

// An empty club list gives false here. Where no clubs should mean all competitors, the caller has
// to test clubCount first, as the start list summary does.
bool OfChosenClub(int competitor, const int16_t* clubs, int clubCount) {
  return clubCount > 0 && FindClubInList(competitor, clubs, clubCount) >= 0;
}

void IndexLinkRow(int output, int cells) {
  // The link cell spans the row of its table; a count below 1 is raised to 1 to keep the colspan
  // valid.
  Line(output, Format("<tr><td colspan=%d>", std::max(1, cells)) + HtmlIndexLink() + "</td></tr>");
}

// Gives the place of the first entry with a result, or n when there is none, so a loop from here
// to n then does nothing.
int FirstWithResult(const std::vector<uint16_t>& order, int n) {
  int first = 0;
  while (first < n && !HasResult(order[static_cast<size_t>(first)])) ++first;
  return first;
}

// Room for all competitors of the event and two elements more: 42 for 40 competitors. The
// consumers of such a list also stop at kEndOfOrder.
std::vector<uint16_t> OrderBuffer() { return std::vector<uint16_t>(static_cast<size_t>(Event().CompetitorCount()) + 2); }

}  // namespace

// For use once the page is open. When the layout has no columns the file is closed before the
// message appears, and the caller must return without writing to it or closing it again.
bool HtmlRowLayout::LoadOrClose(int output, std::string_view section) {
  count = LoadRowParams(section, Ini(), codes.data(), widths.data(), kHtmlRowCapacity);
  if (count > 0) return true;
  CloseOutputFileReported(output);
  return LoadOrTell(section);
}

// Does not touch an output file, so it can run before a file has been chosen. The section name
// serves as the title of the message.
bool HtmlRowLayout::LoadOrTell(std::string_view section) {
  count = LoadRowParams(section, Ini(), codes.data(), widths.data(), kHtmlRowCapacity);
  if (count > 0) return true;
  platform::MessageBox(PrintState().owner, "Ei m\xe4\xe4ritetty tietosarakkeita", section, platform::MB_ICONINFORMATION);
  return false;
}

void HtmlRowLayout::OpenTable(int output) const {
  WriteOutputLineCrLf(output, Format("<TABLE border=\"%d\">", Border()));
  WriteHtmlHeaderRow(output, codes.data(), count, widths.data());
}

int HtmlRowLayout::Cells(int cls) const { return HtmlRowCells(cls, codes.data(), count); }
bool HtmlRowLayout::PerClass() const { return LayoutNeedsClassTables(codes.data(), count); }

// Ends a class in one of two ways. In a shared table the index link is one more row and the table
// stays open; with a table for each class the table is closed first and the link follows outside
// it.
void HtmlRowLayout::EndClass(int output, int cells) const {
  if (!PerClass()) {
    IndexLinkRow(output, cells);
  } else {
    Line(output, "</table>");
    Line(output, HtmlIndexLink() + "<p>");
  }
}

// Writes the comment of a competitor, or of the class when competitor is negative, as one cell
// across the table. The flag is tested first, and a section that comes out empty also writes
// nothing.
void WriteHtmlCommentRow(int output, int cells, int cls, int competitor) {
  std::string section;
  bool marked = competitor >= 0 ? (CompetitorAt(competitor).flags & kFlagHasComment)
                                : (ClassAt(cls).flags[1] & kClassHasComment);
  if (!marked || MakeCommentSection(&section, cls, competitor) < 1) return;
  Out(output, Format("<TR><td colspan=%d>", std::max(1, cells)));
  // Switched on for the comment lines alone. It has to be switched off again before the closing
  // tags, or the rest of the page would be written in this mode.
  SetOutputPageText(output, true);
  OutputComments(output, section);
  SetOutputPageText(output, false);
  Line(output, "</td></TR>");
}

// With frames on, ends the index page and goes on in a second file for the tables. Without frames,
// or when the output name can't be split, the same handle comes back. On failure the result is -1,
// and the old handle must no longer be used.
int ContinueInTablesFrame(int output, std::string_view section) {
  if (!(ListSettings().htmlOptions & kHtmlFrames)) return output;
  std::string folder, base, extension;
  if (!SplitOutputName(&folder, &base, &extension)) return output;
  // A trailing "_o" is replaced, not extended: "lista_o.htm" continues in "lista_t.htm", and so
  // does "lista.htm". A base that is just "_o" is left whole.
  if (base.size() > 2 && base.compare(base.size() - 2, 2, "_o") == 0) base.resize(base.size() - 2);
  // The closing tags belong to the first file and must be written before it is closed. The second
  // file then gets its own head and body, as a page in its own right.
  Line(output, "</BODY></HTML>");
  if (!CloseOutputFileReported(output)) return -1;
  output = OpenOutputFile(folder + base + "_t" + extension);
  if (output < 0) return -1;
  WriteHtmlHead(output, "", section);
  Line(output, "<BODY>");
  return output;
}

// Reports the failure itself, so callers need only return when the handle is negative.
int OpenHtmlOutput(std::string_view path) {
  int output = OpenOutputFile(path);
  if (output < 0)
    platform::MessageBox(PrintState().owner, "Tiedostoa ei voi luoda", path, platform::MB_ICONEXCLAMATION);
  return output;
}

// Returns false when the user cancels, and the caller's path is then left as it was. An empty
// filter stands for the usual HTML one.
bool ChooseHtmlFile(std::string_view title, std::string* path, std::string_view filter) {
  std::string name = WebFolder() + "*.htm";
  if (!AskFileName(PrintState().owner, 1, "htm", title, name, filter.empty() ? kHtmlFilter : filter)) return false;
  *path = name;
  return true;
}

// Lists the chosen clubs' competitors without a result, in four passes over the same order, and
// returns the number of rows. First come those with none of the flags, then those who did not
// start, those who did not finish and last the disqualified. An empty club list writes nothing.
int WriteHtmlUnrankedRows(int output, int orderLength, const uint16_t* order, const int16_t* clubs, int clubCount,
                          const uint8_t* codes, int count) {
  // A doctor's note is grouped with not starting.
  constexpr uint32_t kDidNotStart = kFlagDidNotStart | kFlagDoctorsNote;
  auto pass = [](uint32_t flags, int k) {
    switch (k) {
      case 0: return !(flags & (kFlagDisqualified | kFlagDidNotFinish | kDidNotStart));
      case 1: return (flags & kDidNotStart) != 0;
      case 2: return (flags & kFlagDidNotFinish) != 0;
      default: return (flags & kFlagDisqualified) != 0;
    }
  };
  int rows = 0;
  for (int k = 0; k < 4; ++k) {
    for (int p = 0; p < orderLength && order[p] != kEndOfOrder; ++p) {
      int i = order[p];
      // A disqualified competitor may carry a time: it is still without a result.
      if (HasResult(i) || !OfChosenClub(i, clubs, clubCount) || !pass(CompetitorAt(i).flags, k)) continue;
      // Place 0 goes with a row that has no ranking.
      WriteHtmlTableRow(output, i, 0, codes, count, Highlight(i, clubs, clubCount));
      ++rows;
    }
  }
  return rows;
}

// Writes a page on which the chosen clubs' competitors are listed with the leading rows of their
// classes. A cancelled file dialog or a failed step returns 0.
int WriteWebResultsSummary(int kind, const int16_t* classes, std::string_view caption, int clubCount,
                           const int16_t* clubs, int alwaysShown) {
  std::string path;
  if (!ChooseHtmlFile("Minne WEB-tuloste", &path)) return 0;
  int output = OpenHtmlOutput(path);
  if (output < 0) return 0;
  output = WriteHtmlPageStart(kind, output, "", kSummarySection);
  if (output < 0) return 0;
  Line(output, "Tuloskooste " + HtmlEscape(caption) + "<br>");
  WriteHtmlClassIndex(output, kind, classes);
  output = ContinueInTablesFrame(output, kSummarySection);
  if (output < 0) return 0;
  Layout layout;
  if (!layout.LoadOrClose(output, kSummarySection)) return 0;
  // Some layouts need a table for each class. Otherwise one table is opened here for the whole
  // page and closed after the last class.
  bool single = !layout.PerClass();
  if (single) layout.OpenTable(output);
  std::vector<uint16_t> order = OrderBuffer();
  bool renumber = ListSettings().listOptions & kListRenumberChosen;
  int written = 0;
  for (int k = 0; classes[k] >= 0; ++k) {
    int cls = classes[k];
    written = 0;
    // Entries outside 1 to the class count and classes without athletes are passed over; a
    // negative number is what ends the list.
    if (cls < 1 || cls > Event().ClassCount() || ClassAt(cls).athletes < 1) continue;
    int n = CollectClassOrder(cls, order, 7, kOrderPlacing);
    int first = FirstWithResult(order, n);
    bool any = false;
    // A class gets a heading only if a chosen club appears from the first result onwards. When
    // nobody has a result, first equals n and the class is left out.
    for (int p = first; p < n && !any; ++p) any = OfChosenClub(order[static_cast<size_t>(p)], clubs, clubCount);
    if (!any) continue;
    int cells = layout.Cells(cls);
    if (single) {
      WriteHtmlClassRow(output, cls, layout.codes.data(), cells);
    } else {
      Line(output, "<hr>");
      // The anchor carries the class code, which gives links to the class a target.
      Line(output, "<A NAME=\"" + HtmlClassCode(cls) + "\"><b>" + HtmlClassHeadingText(cls) + "</b></A>");
      Line(output, Format("<TABLE border=\"%d\">", Border()));
      WriteHtmlClassHeaderRow(output, cls, layout.codes.data(), layout.count, layout.widths.data());
    }
    for (int p = first; p < n; ++p) {
      int i = order[static_cast<size_t>(p)];
      const Competitor& c = CompetitorAt(i);
      if (!HasResult(i) || (c.flags & kFlagOutsideCompetition)) continue;
      // The first alwaysShown rows of a class are written whatever the club; after them a chosen
      // club is required. The count starts again from 0 in each class.
      if (!OfChosenClub(i, clubs, clubCount) && written >= alwaysShown) continue;
      // With alwaysShown 3, a chosen competitor ranked 8 who comes fourth on the page gets the
      // number 4 when renumbering and 8 otherwise.
      int row = renumber ? written + 1 : c.rank;
      // Set before the row is written, so the class's leading time is in place for this row and
      // the ones after it.
      if (row == 1) ListSummary().listBestTime = c.totalTime;
      WriteHtmlTableRow(output, i, row, layout.codes.data(), layout.count, Highlight(i, clubs, clubCount));
      ++written;
    }
    WriteHtmlUnrankedRows(output, n, order.data(), clubs, clubCount, layout.codes.data(), layout.count);
    layout.EndClass(output, cells);
  }
  if (single) Line(output, "</table>");
  WriteHtmlFooter(output, kSummarySection);
  if (!CloseOutputFileReported(output)) return 0;
  return written;
}

// Writes one row for each race of the series and then the column captions, and returns the number
// of cells in the caption row. With three fields before the series field, one after it and three
// races, a race row has its name over 3 cells, three race cells and 1 closing cell; the result is
// 3 + 3 + 1 = 7.
int WriteHtmlSeriesRaceHeader(int output, const uint8_t* codes, const uint32_t* widths, int count,
                              const std::vector<std::string>& seriesFiles) {
  int races = std::max<int>(0, Event().series.subCompetitionCount);
  int at = -1;
  for (int k = 0; k < count && at < 0; ++k)
    if (codes[k] == kFieldSeriesRaces) at = k;
  // Counts the columns on either side of the series field. Without that field all columns go to
  // lead, and the race rows consist of the name alone.
  int lead = 0, tail = 0;
  for (int k = 0; k < count; ++k) {
    if (codes[k] == kNoField || codes[k] == kFieldSeriesRaces) continue;
    (at < 0 || k < at ? lead : tail) += 1;
  }
  for (int r = 0; r < races; ++r) {
    std::string name;
    if (static_cast<size_t>(r) < seriesFiles.size()) {
      std::string entry = seriesFiles[static_cast<size_t>(r)];
      // A zero-terminated copy that can be handed over as a plain character buffer.
      std::vector<char> buffer(entry.begin(), entry.end());
      buffer.push_back(0);
      char read[40] = {};
      // If no name can be read from the file, the entry itself is shown. A race beyond the end of
      // the list keeps an empty name.
      name = ReadCompetitionName(buffer.data(), read) > 0 ? std::string(read) : seriesFiles[static_cast<size_t>(r)];
    }
    Line(output, "<tr>");
    Line(output, Format("<td colspan=%d align=left>", std::max(1, lead)) + HtmlEscape(name) + "</td>");
    if (at >= 0) {
      // Marks the column that belongs to this race: in the second row the mark is in the second
      // race cell and the others are blank.
      for (int o = 0; o < races; ++o) Line(output, o == r ? "<td align=left>T\xe4ss\xe4</td>" : "<td> </td>");
      if (tail > 0) Line(output, Format("<td colspan=%d> </td>", tail));
    }
    Line(output, "</tr>");
  }
  Line(output, "<tr>");
  int cells = 0;
  for (int k = 0; k < count; ++k) {
    int code = codes[k];
    if (code == kNoField) continue;
    // The widths are optional; a null pointer or a width of 0 gives a caption cell without a width
    // attribute.
    int width = widths ? static_cast<int>(widths[k]) : 0;
    std::string open = width < 1 ? std::string("<th align=left>") : Format("<th align=left width=\"%d%%\">", width);
    if (code == kFieldSeriesRaces) {
      // The series field is one column in the layout but one cell for each race in the table, so
      // the cell count rises with the races.
      for (int r = 1; r <= races; ++r, ++cells) Line(output, Format("<th align=left>Kisa %d</th>", r));
    } else {
      std::string caption;
      int length = BuildColumnCaptions(code, &caption);
      caption.resize(static_cast<size_t>(std::clamp<int>(length, 0, static_cast<int>(caption.size()))));
      Line(output, open + HtmlEscape(FieldText(caption.data(), static_cast<int>(caption.size()))) + "</th>");
      ++cells;
    }
  }
  Line(output, "</tr>");
  return cells;
}

// Writes the results of the listed classes into one table and returns the number of competitor
// rows, or 0 when a step fails or is cancelled. The path is handed back through written after the
// file has closed properly; until then it is empty.
int WriteHtmlTableResults(const int16_t* classes, std::string_view section,
                          const std::vector<std::string>& seriesFiles, std::string* written) {
  if (written) written->clear();
  // A page without its cells would be only its heading: the layout comes first.
  Layout layout;
  if (!layout.LoadOrTell(section)) return 0;
  std::string path;
  if (!ChooseHtmlFile("Minne HTML tuloste", &path)) return 0;
  std::vector<int16_t> index;
  // Copies the classes up to the first number below 1. The -1 added afterwards ends the loops over
  // the copy. An empty selection returns before a file is created.
  for (int k = 0; classes[k] >= 1; ++k) index.push_back(classes[k]);
  if (index.empty()) return 0;
  index.push_back(-1);
  int output = OpenHtmlOutput(path);
  if (output < 0) return 0;
  output = WriteHtmlPageStart(37, output, "", section);
  if (output < 0) return 0;
  WriteHtmlClassIndexWrapped(output, 37, index.data());
  output = ContinueInTablesFrame(output, section);
  if (output < 0) return 0;
  Line(output, Format("<TABLE border=\"%d\">", Border()));
  int columns = WriteHtmlSeriesRaceHeader(output, layout.codes.data(), layout.widths.data(), layout.count, seriesFiles);
  std::vector<uint16_t> order = OrderBuffer();
  int rows = 0;
  for (size_t k = 0; index[k] >= 1; ++k) {
    int cls = index[k];
    if (cls > Event().ClassCount() || ClassAt(cls).athletes < 1) continue;
    const ClassRecord& c = ClassAt(cls);
    int n;
    // Fitness classes are ordered by name and not by placing; classes scored by points have their
    // own placing rule.
    if (ClassKindOf(c) == kKindFitness) n = CollectClassOrder(cls, order, kPlaceNone, kOrderNameParts);
    else if (c.flags[0] & kClassByPoints) n = CollectClassOrder(cls, order, kPlaceByPoints, kOrderPlacing);
    else n = CollectClassOrder(cls, order, 7, kOrderPlacing);
    // Uses the cell count of the caption row, because the series field takes several cells and the
    // number of layout fields would be too small.
    WriteHtmlClassRow(output, cls, layout.codes.data(), columns);
    int first = FirstWithResult(order, n);
    // A competitor's comment row has to follow directly after the result row, so the two are
    // written together.
    auto row = [&](int i, int number) {
      WriteHtmlTableRow(output, i, number, layout.codes.data(), layout.count, -1);
      WriteHtmlCommentRow(output, columns, cls, i);
      ++rows;
    };
    for (int p = first; p < n; ++p)
      if (HasResult(order[static_cast<size_t>(p)])) row(order[static_cast<size_t>(p)], CompetitorAt(order[static_cast<size_t>(p)]).rank);
    // Starts from 0, not from first: entries without a result can stand ahead of the first result
    // as well as after it. They get place 0.
    for (int p = 0; p < n; ++p)
      if (!HasResult(order[static_cast<size_t>(p)])) row(order[static_cast<size_t>(p)], 0);
    IndexLinkRow(output, columns);
  }
  Line(output, "</TABLE>");
  WriteHtmlFooter(output, section);
  if (!CloseOutputFileReported(output)) return 0;
  if (written) *written = path;
  return rows;
}

// Writes the start lists of the classes into one table and returns the number of rows. After
// success the file is still open, and closing it is left to the caller.
int WriteHtmlStartListSummary(int* outputInOut, int kind, const int16_t* classes, std::string_view caption,
                              int clubCount, const int16_t* clubs) {
  // A reference, so that a handle changed by the page start or by the frames reaches the caller
  // too.
  int& output = *outputInOut;
  output = WriteHtmlPageStart(kind, output, "", kStartSection);
  if (output < 0) return 0;
  Line(output, caption.empty() ? std::string("<br><hr>") : "L\xe4ht\xf6listakooste " + HtmlEscape(caption) + "<br><hr>");
  WriteHtmlClassIndex(output, kind, classes);
  output = ContinueInTablesFrame(output, kStartSection);
  if (output < 0) return 0;
  Layout layout;
  if (!layout.LoadOrClose(output, kStartSection)) return 0;
  layout.OpenTable(output);
  std::vector<uint16_t> order = OrderBuffer();
  int rows = 0;
  for (int k = 0; classes[k] >= 0; ++k) {
    int cls = classes[k];
    if (cls < 1 || cls > Event().ClassCount()) continue;
    int n = CollectClassOrder(cls, order, kPlaceNone, kOrderStart);
    // With no clubs chosen, all classes and starters are listed. With clubs, a class that has none
    // of their starters is left out along with its heading.
    if (clubCount > 0) {
      bool any = false;
      for (int p = 0; p < n && !any; ++p) any = OfChosenClub(order[static_cast<size_t>(p)], clubs, clubCount);
      if (!any) continue;
    }
    int cells = layout.Cells(cls);
    WriteHtmlClassRow(output, cls, layout.codes.data(), cells);
    for (int p = 0; p < n; ++p) {
      int i = order[static_cast<size_t>(p)];
      if (clubCount > 0 && !OfChosenClub(i, clubs, clubCount)) continue;
      WriteHtmlTableRow(output, i, CompetitorAt(i).bib, layout.codes.data(), layout.count, Highlight(i, clubs, clubCount));
      ++rows;
    }
    IndexLinkRow(output, cells);
  }
  Line(output, "</table>");
  WriteHtmlFooter(output, kStartSection);
  return rows;
}

// Writes a start list of relay teams, each team's leading row followed by its members. Classes
// without legs are passed over.
int WriteHtmlStartList(int* outputInOut, int kind, const int16_t* classes) {
  int& output = *outputInOut;
  output = WriteHtmlPageStart(kind, output, "", kStartSection);
  if (output < 0) return 0;
  Line(output, "<br><hr>");
  std::vector<int16_t> index;
  for (int k = 0; classes[k] >= 1; ++k) index.push_back(classes[k]);
  index.push_back(-1);
  WriteHtmlClassIndex(output, kind, index.data());
  output = ContinueInTablesFrame(output, kStartSection);
  if (output < 0) return 0;
  Layout layout;
  if (!layout.LoadOrClose(output, kStartSection)) return 0;
  int maxLegs = 0;
  for (size_t k = 0; index[k] >= 1; ++k)
    if (index[k] <= Event().ClassCount()) maxLegs = std::max<int>(maxLegs, ClassAt(index[k]).legs);
  // Sized for the longest team plus two spare slots. Slot 0 holds the team's leading row and the
  // members follow from slot 1. With four legs there are six slots, and 5 is passed on as the
  // limit.
  std::vector<int16_t> team(static_cast<size_t>(std::max(maxLegs, GetMaxLegCount())) + 2, -1);
  layout.OpenTable(output);
  std::vector<uint16_t> order = OrderBuffer();
  for (size_t k = 0; index[k] >= 1; ++k) {
    int cls = index[k];
    if (cls > Event().ClassCount() || ClassAt(cls).legs < 1) continue;
    int n = CollectClassOrder(cls, order, kPlaceNone, kOrderStart);
    if (n < 1) continue;
    int cells = layout.Cells(cls);
    WriteHtmlClassRow(output, cls, layout.codes.data(), cells);
    int pair = ClassAt(cls).flags[1] & kClassPairSprintMask;
    // In a pair sprint class the masked value plus one is the number of members, so a value of 1
    // gives two; other classes have one member for each leg.
    int members = pair ? pair + 1 : ClassAt(cls).legs;
    for (int p = 0; p < n; ++p) {
      int i = order[static_cast<size_t>(p)];
      // Entries with another leg number are skipped here, as the team is gathered from its leg 0
      // entry and they would otherwise start it again.
      if (CompetitorAt(i).leg != 0) continue;
      if ((PrintState().printOptions & kPrintLeaveOutNonStarters) &&
          (CompetitorAt(i).flags & (kFlagDidNotStart | kFlagDoctorsNote)))
        continue;
      // Cleared for each team, so that a shorter or incomplete team does not show members of the
      // one before.
      std::fill(team.begin(), team.end(), -1);
      int check = CheckRelayTeam(i, team, static_cast<int>(team.size()) - 1);
      if (check < 1 || team[0] < 0) {
        // One faulty team must not end the page of the others.
        AppendLog("Viestilista", Format("joukkue %d: tarkistus %d", CompetitorAt(i).bib, check).c_str());
        continue;
      }
      WriteHtmlTableRow(output, team[0], CompetitorAt(team[0]).bib, layout.codes.data(), layout.count, -1);
      for (int m = 1; m <= members && m < static_cast<int>(team.size()); ++m) {
        int member = team[static_cast<size_t>(m)];
        // An empty slot holds -1 and gives no row, so a team with a missing member is still
        // listed.
        if (member >= 0) WriteHtmlTableRow(output, member, CompetitorAt(member).bib, layout.codes.data(), layout.count, -1);
      }
    }
    IndexLinkRow(output, cells);
  }
  Line(output, "</table>");
  WriteHtmlFooter(output, kStartSection);
  // Reports a finished page and not a number of rows. The file is left open for the caller, as in
  // the summary.
  return 1;
}

}  // namespace tikora
