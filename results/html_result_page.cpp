// The preformatted result page: the printed list of each class inside <PRE>.
#include <algorithm>
#include <vector>

#include "core/event_data.h"
#include "core/point_nodes.h"
#include "core/work_folder.h"
#include "platform/ini.h"
#include "results/correct_estimates_text.h"
#include "results/html_pages.h"
#include "results/list_headings.h"
#include "results/list_hooks.h"
#include "results/list_kinds.h"
#include "results/list_settings.h"
#include "results/placings.h"
#include "results/print_layer.h"
#include "results/relay_lists.h"
#include "results/result_rows.h"
#include "results/start_lists.h"

namespace tikora {

namespace {

void Line(int output, std::string_view text) { WriteOutputLineCrLf(output, text); }

}  // namespace

// The kind alone settles the order except for 21 and 22, where the class decides: points first,
// then a fitness class by name, else by placing. A fitness class that is also flagged for points
// is therefore listed by points. Kinds not named here are ordered by placing.
int CollectHtmlPageOrder(int cls, int kind, std::span<uint16_t> order) {
  const ClassRecord& c = ClassAt(cls);
  if (kind == 1 || kind == 2) return CollectClassOrder(cls, order, kPlaceNone, kOrderStart);
  if (kind == 21 || kind == 22) {
    if (c.flags[0] & kClassByPoints) return CollectClassOrder(cls, order, kPlaceByPoints, kOrderPlacing);
    if (ClassKindOf(c) == kKindFitness) return CollectClassOrder(cls, order, kPlaceNone, kOrderNameParts);
    return CollectClassOrder(cls, order, 7, kOrderPlacing);
  }
  if (kind == 28 || kind == 29) return CollectClassOrder(cls, order, kPlaceByPoints, kOrderPlacing);
  return CollectClassOrder(cls, order, 7, kOrderPlacing);
}

// Works on the caller's output through a reference, because the page start and the frame step can
// each swap it for another. When either gives a negative output, that value is already in the
// caller's variable and the return is 0, so a 0 alone does not tell a failure from an empty page.
int WriteHtmlResultPage(int* outputInOut, const int16_t* classes, int kind, int detailMode) {
  int& output = *outputInOut;
  const std::string ini = WorkFilePath("Tikora.ini");
  ListSettingsData& s = ListSettings();
  // A missing entry gives 80, and the clamp keeps the width within 1 to 260, so 300 in the file
  // becomes 260.
  s.rowLength = std::clamp(platform::ProfileGetInt("Oletus", "Rivipituus", 80, ini), 1, 260);
  ResultDetailScope detail(detailMode);
  std::vector<int16_t> index;
  // The copy replaces the caller's end mark, any entry below 1, with the negative one the class
  // index stops at: 3, 5, 0 becomes 3, 5, -1. A bare 0 would not end the index.
  for (int k = 0; classes[k] >= 1; ++k) index.push_back(classes[k]);
  index.push_back(-1);

  output = WriteHtmlPageStart(kind, output, "", "Tulostus");
  if (output < 0) return 0;
  WriteHtmlClassIndex(output, kind, index.data());
  output = ContinueInClassFrame(output, "Tulostus");
  if (output < 0) return 0;

  std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 2);
  int listed = 0;
  const bool moose = kind == 28 || kind == 29;
  EstimateControlSet controls;  // the estimate controls of the moose rows listed
  for (int k = 0; classes[k] >= 1; ++k) {
    int cls = classes[k];
    if (cls > Event().ClassCount()) continue;
    int out = 0, missing = 0;
    if (CountClassCompetitors(cls, &out, &missing) < 1) continue;
    int count = CollectHtmlPageOrder(cls, kind, order);
    // The shared settings hold the split points of one class at a time, so they are replaced
    // before this class's headings and rows are written.
    s.splitCount = static_cast<int16_t>(GetClassPointDistances(cls, std::span<float, 64>(s.splitDistances), 'V'));
    WriteHtmlClassHeading(output, cls);
    Line(output, "");
    Line(output, "<PRE>");
    // Switched on after the opening tag and off again before the closing one, so the tags
    // themselves are written outside page text mode.
    SetOutputPageText(output, true);
    if (kind == 1 || kind == 2 || kind == 20) PrintStartListHeader(output, kind);
    else PrintResultListHeader(output, kind);
    if (kind == 1) {
      for (int p = 0; p < count; ++p) {
        int i = order[static_cast<size_t>(p)];
        PrintStartListRow(output, 1, i, GetStartTime(i), CompetitorAt(i).bib);
      }
    } else if (kind == 2) {
      // The team rows leave count as it was collected, so the total still counts the class's
      // competitors, not its teams.
      if (ClassAt(cls).legs > 0) PrintRelayTeamRows(output, cls, order);
      else
        for (int p = 0; p < count; ++p) {
          int i = order[static_cast<size_t>(p)];
          PrintStartListRow(output, 1, i, GetStartTime(i), CompetitorAt(i).bib);
        }
    } else {
      // The moose rows mark the controls whose correct distances end the page.
      if (moose) count = ListHooks().writeMooseClassRows(output, cls, order, count, kind, &controls);
      else count = WriteClassResultRows(output, cls, order, count, kind);
    }
    SetOutputPageText(output, false);
    listed += count;
    Line(output, "</PRE>");
    // With frames the index stands on the other page, so the link back to it is written only
    // without them.
    if (!(ListSettings().htmlOptions & kHtmlFrames)) Line(output, HtmlIndexLink());
  }
  if (moose) {
    Line(output, "<PRE>");
    SetOutputPageText(output, true);
    WriteCorrectEstimatesHtml(output, &controls, true);
    SetOutputPageText(output, false);
    Line(output, "</PRE>");
  }
  WriteHtmlFooter(output, "Tulostus");
  return listed;
}

}  // namespace tikora
