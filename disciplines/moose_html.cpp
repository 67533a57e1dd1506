/*
 * Writes the result page of chosen classes into an HTML file the user picks. WriteMooseHtml passes
 * one output handle through the page start and the tables frame, either of which may hand back
 * another. For each class it collects an order of competitors, writes the ranked rows from it and
 * then walks the same order again for each group without a placing. One set of estimate controls
 * grows over all the classes and is written out last, under a page whose section name begins with
 * "Hirven".
 */
#include "disciplines/moose_html.h"

#include <string>
#include <vector>

#include "core/event_data.h"
#include "results/html_pages.h"
#include "results/list_line.h"
#include "results/list_settings.h"
#include "results/placings.h"
#include "results/print_layer.h"
#include "results/web/table_pages.h"

namespace tikora {

namespace {

// Groups listed after the ranked rows; all but 'U' may be left out by the HTML options.
constexpr char kOptionalGroups[] = {'C', 'H', 'K', 'P'};
// HtmlOptions bit 3: leave the groups without a result out of the page.
constexpr uint16_t kHtmlNoUnranked = 0x08;

void Line(int output, std::string_view text) { WriteOutputLineCrLf(output, text); }

// Turns a group letter into a mask. 'P' joins two flags, so either one is enough to match; an
// unknown letter gives 0, which matches nobody and so yields no rows.
uint32_t GroupFlags(char group) {
  switch (group) {
    case 'U': return kFlagOutsideCompetition;
    case 'C': return kFlagStatusCsp;
    case 'H': return kFlagDisqualified;
    case 'K': return kFlagDidNotFinish;
    case 'P': return kFlagDidNotStart | kFlagDoctorsNote;
    case 'V': return kFlagLapped;
    case 'R': return kFlagStatusRal;
    default: return 0;
  }
}

// Fills the order and returns how many entries belong to the class. The fitness test comes first,
// so a fitness class is listed by name without places even if its points flag is set.
int CollectPageOrder(int cls, std::vector<uint16_t>& order) {
  const ClassRecord& c = ClassAt(cls);
  if (ClassKindOf(c) == kKindFitness) return CollectClassOrder(cls, order, kPlaceNone, kOrderNameParts);
  if (c.flags[0] & kClassByPoints) return CollectClassOrder(cls, order, kPlaceByPoints, kOrderPlacing);
  return CollectClassOrder(cls, order, 7, kOrderPlacing);
}

// The ranked rows of the class; the estimate controls they used go into the set.
int WriteRankedRows(int output, const std::vector<uint16_t>& order, int n, const HtmlRowLayout& layout, int cls,
                    EstimateControlSet& controls) {
  // The method is stored from bit 5 upwards, so it must be shifted down before it is compared: a
  // masked value of 0x40 means method 2.
  int method = (ClassAt(cls).flags[2] & kClassPointsMethodMask) >> 5;
  int cells = layout.Cells(cls);
  int first = 0;
  while (first < n && !HasResult(order[static_cast<size_t>(first)])) ++first;
  int rows = 0;
  for (int p = first; p < n; ++p) {
    int i = order[static_cast<size_t>(p)];
    const Competitor& c = CompetitorAt(i);
    // Competitors outside the competition are left for the 'U' pass; without this test those with
    // a result would appear twice.
    if ((c.flags & kFlagOutsideCompetition) || !HasResult(i)) continue;
    WriteHtmlTableRow(output, i, c.rank, layout.codes.data(), layout.count, -1);
    WriteHtmlCommentRow(output, cells, cls, i);
    AddEstimateControl(controls, c.firControl);
    // The other methods use one control, so secControl must not bring an unused control into the
    // list of correct distances.
    if (method == kMooseDouble || method == kMooseWalk) AddEstimateControl(controls, c.secControl);
    ++rows;
  }
  return rows;
}

}  // namespace

// Works in a single pass over the order and stops at the end mark even when count is larger. The
// rank is given as 0, because these rows have no placing.
int WriteMooseHtmlRow(int output, const uint16_t* order, int count, const HtmlRowLayout& layout, int cls,
                      char group) {
  uint32_t flags = GroupFlags(group);
  int cells = layout.Cells(cls);
  int rows = 0;
  for (int p = 0; p < count && order[p] != kEndOfOrder; ++p) {
    int i = order[p];
    if (!(CompetitorAt(i).flags & flags)) continue;
    WriteHtmlTableRow(output, i, 0, layout.codes.data(), layout.count, -1);
    WriteHtmlCommentRow(output, cells, cls, i);
    ++rows;
  }
  return rows;
}

int WriteMooseHtml(const int16_t* classes, std::string_view section, int kind) {
  std::vector<int16_t> index;
  for (int k = 0; classes[k] >= 1; ++k) index.push_back(classes[k]);
  if (index.empty()) return 0;
  // The copy gets its own end mark, since both the class index and the loop below read until an
  // entry below 1.
  index.push_back(-1);
  std::string path;
  if (!ChooseHtmlFile("Minne HTML tuloste", &path)) return 0;
  int output = OpenHtmlOutput(path);
  if (output < 0) return 0;
  output = WriteHtmlPageStart(kind, output, "", section);
  if (output < 0) return 0;
  WriteHtmlClassIndexWrapped(output, kind, index.data());
  output = ContinueInTablesFrame(output, section);
  if (output < 0) return 0;
  HtmlRowLayout layout;
  if (!layout.LoadOrClose(output, section)) return 0;
  // A layout that is the same for all classes gives one table, opened here and closed after the
  // loop; otherwise each class gets a heading and a table of its own.
  bool single = !layout.PerClass();
  if (single) {
    Line(output, "");
    layout.OpenTable(output);
  }
  // Read after the layout: its border value carries the bit that leaves the groups out.
  uint16_t options = ListSettings().htmlOptions;
  // Shared by all the classes, so only the first n entries are valid for the class at hand.
  std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 2);
  EstimateControlSet controls;
  int rows = 0;
  for (size_t k = 0; index[k] >= 1; ++k) {
    int cls = index[k];
    // The class number is checked before ClassAt uses it; classes without athletes get no table.
    if (cls > Event().ClassCount() || ClassAt(cls).athletes < 1) continue;
    int n = CollectPageOrder(cls, order);
    int cells = layout.Cells(cls);
    if (single) {
      WriteHtmlClassRow(output, cls, layout.codes.data(), cells);
    } else {
      WriteHtmlClassHeading(output, cls);
      Line(output, Format("<TABLE border=\"%d\">", options & kHtmlBorderMask));
      WriteHtmlClassHeaderRow(output, cls, layout.codes.data(), layout.count, layout.widths.data());
    }
    rows += WriteRankedRows(output, order, n, layout, cls, controls);
    rows += WriteMooseHtmlRow(output, order.data(), n, layout, cls, 'U');
    if (!(options & kHtmlNoUnranked))
      for (char group : kOptionalGroups) rows += WriteMooseHtmlRow(output, order.data(), n, layout, cls, group);
    layout.EndClass(output, cells);
  }
  if (single) Line(output, "</TABLE>");
  // substr shortens itself to a name under six characters, so a short or empty section simply
  // fails to match.
  if (section.substr(0, 6) == "Hirven") WriteCorrectEstimatesHtml(output, &controls, false);
  WriteHtmlFooter(output, section);
  // A failed close makes the result 0, although rows were already counted.
  if (!CloseOutputFileReported(output)) return 0;
  return rows;
}

}  // namespace tikora
