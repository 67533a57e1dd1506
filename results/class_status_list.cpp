// The status of every class (entered, results, missing, out of the results by reason),
// in the list box of KISAHALLINTA or on paper.
#include <algorithm>
#include <string>
#include <vector>

#include "core/aux_class_members.h"
#include "core/event_data.h"
#include "core/time_value.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/window.h"
#include "results/list_dialog_support.h"
#include "results/list_dialogs.h"
#include "results/list_headings.h"
#include "results/list_line.h"
#include "results/list_page_header.h"
#include "results/placings.h"
#include "results/print_layer.h"

namespace tikora {

using namespace platform;

namespace {

// The tally of one class, or of the total row. Add puts each competitor into exactly one of
// results, missing and noResult, so these three sum to count.
struct ClassStatus {
  int count = 0, results = 0, missing = 0, noResult = 0, notStarted = 0, interrupted = 0, disqualified = 0;
  TimeValue latestStart = 0;

  void Add(int competitor) {
    const Competitor& c = CompetitorAt(competitor);
    ++count;
    latestStart = std::max(latestStart, GetStartTime(competitor));
    // This flag is tested before the result, so a competitor out of the results who has a time is
    // not counted in results. The reasons are tested independently: one flagged both as not
    // finished and as disqualified adds 1 to noResult, 1 to interrupted and 1 to disqualified, so
    // the reasons need not sum to noResult.
    if (c.flags & kFlagOutOfResults) {
      ++noResult;
      if (c.flags & (kFlagDidNotFinish | kFlagStatusCsp)) ++interrupted;
      if (c.flags & kFlagDisqualified) ++disqualified;
      if (c.flags & (kFlagDidNotStart | kFlagDoctorsNote)) ++notStarted;
    } else if (HasResult(competitor)) {
      ++results;
    } else {
      ++missing;
    }
  }
  // Counts add up, but the latest start is the larger of the two.
  void Sum(const ClassStatus& other) {
    count += other.count, results += other.results, missing += other.missing, noResult += other.noResult;
    notStarted += other.notStarted, interrupted += other.interrupted, disqualified += other.disqualified;
    latestStart = std::max(latestStart, other.latestStart);
  }
};

bool IsAuxiliary(int cls) { return ClassKindOf(ClassAt(cls)) == kKindAuxiliary; }

// Own competitors in one pass over the table; an auxiliary class's members by its bitmap.
std::vector<ClassStatus> CountClasses(int classes) {
  // One slot more than there are classes, so that class numbers, which start at 1, index directly;
  // slot 0 stays empty.
  std::vector<ClassStatus> status(static_cast<size_t>(classes) + 1);
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const int cls = CompetitorAt(i).classIndex;
    if (cls >= 1 && cls <= classes) status[static_cast<size_t>(cls)].Add(i);
  }
  // These members stay counted in their own class as well. Skipping those whose own class is this
  // one keeps the first pass from being repeated.
  for (int cls = 1; cls <= classes; ++cls)
    if (IsAuxiliary(cls))
      for (int i = 0; i < Event().CompetitorCount(); ++i)
        if (CompetitorAt(i).classIndex != cls && IsAuxClassMember(cls, i)) status[static_cast<size_t>(cls)].Add(i);
  return status;
}

std::string ListBoxRow(const std::string& code, const std::string& start, const ClassStatus& s) {
  return Format("%6.6s\t%s", code.c_str(), start.c_str()) + Format("\t%4d\t%4d\t%4d", s.count, s.results, s.missing) +
         Format("\t%3d\t%3d\t%3d\t%3d", s.noResult, s.notStarted, s.interrupted, s.disqualified);
}

// Needs nine columns: the code, the start, then one for each of the seven counts.
std::string PrintedRow(const std::vector<int>& columns, const std::string& code, const std::string& start,
                       const ClassStatus& s) {
  ListLine line;
  line.Put(columns[0], Format("%6.6s ", code.c_str()));
  line.Put(columns[1], start + " ");
  const int values[] = {s.count, s.results, s.missing, s.noResult, s.notStarted, s.interrupted, s.disqualified};
  for (size_t k = 0; k < std::size(values); ++k)
    line.Put(columns[k + 2], Format(k < 3 ? "%4d " : "%3d ", values[k]));
  return line.Text();
}

}  // namespace

// Without a dialog the list goes to paper, with one it refills the list box. Both take the same
// rows through put, and the returned number includes the total row.
int PrintClassStatusList(Hwnd dialog, int listId) {
  const Hwnd list = dialog ? GetDlgItem(dialog, listId) : 0;
  PrintStateData& ps = PrintState();
  if (!dialog) {
    PrintListPageHeader(-1, 32, GetHeaderText("KTOT", "Tilanne"));
    ps.printLineNo = PrintLine(kPrintRow);
  }
  std::string caption = "Sarja ";
  const std::pair<const char*, const char*> captions[] = {
      {"L\xe4ht\xf6" "aika", "L\xe4ht\xf6" "aika"}, {"kpl", "kpl"}, {"Tuloksia", "Tuloksia"},
      {"Puuttuvat", "Puuttuvat"}, {"KESKEN", kNoResultDefault}, {"POIS", "Poisj\xe4\xe4neet"},
      {"KESK", "Keskeytt\xe4neet"}, {"HYL", "Hyl\xe4tyt"}};
  for (const auto& [key, text] : captions) caption += std::string("\t") + GetHeaderText(key, text);
  // Printed, each value stands under the start of its caption.
  std::vector<int> columns{0};
  // Each tab becomes a blank and the position after it a column: "Sarja " fills positions 0 to 5,
  // so the first tab is at 6 and the start column is 7.
  for (size_t at = caption.find('\t'); at != std::string::npos; at = caption.find('\t', at + 1)) {
    columns.push_back(static_cast<int>(at) + 1);
    caption[at] = ' ';
  }
  if (list) {
    ListBoxResetContent(list);
    std::string tabbed = caption;
    // The tabs were blanked above, so the list box gets them back just before each column. Column
    // 0 has no tab before it, hence the start at 1.
    for (size_t k = 1; k < columns.size(); ++k) tabbed[static_cast<size_t>(columns[k]) - 1] = '\t';
    ListBoxAddString(list, tabbed);
  } else {
    ps.printLineNo = PrintLine(kPrintRow, caption);
    ps.printLineNo = PrintLine(kPrintRow);
  }
  const int classes = Event().ClassCount();
  const std::vector<ClassStatus> status = CountClasses(classes);
  ClassStatus total;
  int rows = 0;
  auto put = [&](const std::string& code, const std::string& start, const ClassStatus& s) {
    if (list)
      ListBoxAddString(list, ListBoxRow(code, start, s));
    else
      ps.printLineNo = PrintLine(kPrintRow, PrintedRow(columns, code, start, s));
    ++rows;
  };
  for (int cls = 1; cls <= classes; ++cls) {
    const ClassRecord& c = ClassAt(cls);
    // A code beginning with XX ends the list: neither that class nor those after it are shown or
    // added to the total.
    if (c.code[0] == 'X' && c.code[1] == 'X') break;
    const ClassStatus& s = status[static_cast<size_t>(cls)];
    put(std::string(c.code.data(), c.code.size()), IsAuxiliary(cls) ? "Lis\xe4sarja" : SecondsField(c.firstStart), s);
    // Members of an auxiliary class are already in the tally of their own class, so adding its row
    // would count them twice.
    if (!IsAuxiliary(cls)) total.Sum(s);
  }
  // The start column holds the first start in the rows of ordinary classes, but here the latest
  // start among the classes summed.
  put("***", SecondsField(total.latestStart), total);
  if (!list) EndListPrintJob();
  return rows;
}

// OK counts again and refills the list without closing the dialog, so it works as a refresh;
// printing passes no dialog, which selects paper.
LResult OverallSituationDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  if (message == WM_INITDIALOG) {
    ListBoxSetTabStops(GetDlgItem(dialog, kStatusList), {50, 100, 130, 160, 200, 250, 300, 340, 380, 420});
    PrintClassStatusList(dialog, kStatusList);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  switch (LowWord(wParam)) {
    case IDOK: PrintClassStatusList(dialog, kStatusList); return 1;
    case kStatusToPaper: PrintClassStatusList(0, 0); return 1;
    case kStatusDone:
    case IDCANCEL: EndDialog(dialog, 0); return 1;
    default: return 0;
  }
}

}  // namespace tikora
