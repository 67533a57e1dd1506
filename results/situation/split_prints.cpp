// The split prints dialog VALIAIKATULOSTEET and the class block of the interval lists.
#include <algorithm>
#include <cstdio>

#include "core/event_data.h"
#include "core/point_nodes.h"
#include "core/text_utils.h"
#include "services/class_selection.h"
#include "services/file_dialog.h"
#include "platform/window/controls.h"
#include "platform/window/message_box.h"
#include "results/html_pages.h"
#include "results/web/table_pages.h"
#include "results/list_headings.h"
#include "results/list_kinds.h"
#include "results/list_line.h"
#include "results/list_settings.h"
#include "results/print_layer.h"
#include "results/relay_lists.h"
#include "results/result_list_rows.h"
#include "results/situation/leg_standings.h"
#include "results/situation/situation_templates.h"
#include "results/situation/split_situation.h"

namespace tikora {

using namespace platform;

namespace {

constexpr int kSplitGridFilter = kNoHeader | kNoRelay | kNoTeamResult | kNoAuxiliary | kOnlyFirstPhase;
constexpr int kMaxMergedPoints = 74;
// Marks an unused slot, so a real distance has to stay below it.
constexpr float kNoDistance = 99999.0f;

// Class numbers come out in ascending order, which is also the order of printing.
std::vector<int> CheckedClasses(Hwnd dialog) {
  std::vector<int> classes;
  for (int cls = 1; cls <= Event().ClassCount(); ++cls)
    if (IsDlgButtonChecked(dialog, kClassBoxBase + cls)) classes.push_back(cls);
  return classes;
}

// Rebuilds both combos from the split points of the checked classes. Earlier choices are lost: the
// interval returns to start and finish each time.
void FillDistances(Hwnd dialog) {
  // All slots start as unused. Each class merges its points into the same arrays, and the loop
  // below stops at the first slot still unused.
  std::vector<float> distances(kMaxMergedPoints, kNoDistance);
  std::vector<uint8_t> channels(kMaxMergedPoints, 0);
  std::vector<uint16_t> readers(kMaxMergedPoints, 0);
  for (int cls : CheckedClasses(dialog))
    MergeSplitPointsWithReaders(cls, distances.data(), channels.data(), readers.data(), kMaxMergedPoints);
  Hwnd from = GetDlgItem(dialog, kSplitPrintFrom);
  Hwnd to = GetDlgItem(dialog, kSplitPrintTo);
  ComboResetContent(from);
  ComboResetContent(to);
  // The start is offered as a beginning only; the end combo gets no zero.
  ComboAddString(from, "0.00");
  for (float d : distances) {
    if (d >= kNoDistance) break;
    char text[24];
    snprintf(text, sizeof text, "%.2f", static_cast<double>(d));
    ComboAddString(from, text);
    ComboAddString(to, text);
  }
  ComboSetCurSel(from, 0);
  // Adding the string returns its index, so the finish is added and selected in one step.
  ComboSetCurSel(to, ComboAddString(to, "MAALI"));
}

// The end of the interval: the finish for "MAALI".
float EndDistance(Hwnd dialog) {
  Hwnd to = GetDlgItem(dialog, kSplitPrintTo);
  // Tested as text first, because GetComboNumber would answer -2 for this word.
  if (ComboGetItemText(to, ComboGetCurSel(to)) == "MAALI") return kFinishKey;
  return static_cast<float>(GetComboNumber(to));
}

// The format must take two floating-point values and then an int, in that order, since the
// arguments are fixed here.
void Status(Hwnd dialog, const char* format, float from, float to, int rows) {
  char text[96];
  snprintf(text, sizeof text, format, static_cast<double>(from), static_cast<double>(to), rows);
  SetDlgItemText(dialog, kSplitPrintStatus, text);
}

// Starts from the web folder. On cancel the file name field keeps its old content and false is
// returned.
bool AskHtmlName(Hwnd dialog) {
  std::string name = WebFolder();
  if (!AskFileName(dialog, 1, "htm", "Mihin HTML kirjoitetaan", name, "HTML-tiedostot(*.htm;*.html)|*.htm;*.html|"))
    return false;
  SetDlgItemText(dialog, kSplitPrintFileName, name);
  return true;
}

void PrintNormal(Hwnd dialog) {
  const float from = static_cast<float>(GetComboNumber(GetDlgItem(dialog, kSplitPrintFrom)));
  const float to = EndDistance(dialog);
  int rows = 0;
  // An output of -1 means the printer. Negative answers count as 0, so one class cannot reduce the
  // total of the others.
  for (int cls : CheckedClasses(dialog)) rows += std::max(0, PrintIntervalResults(-1, cls, from, to));
  // The page is ended only if something was printed, so an empty interval does not feed a sheet.
  if (rows > 0) {
    EndPrintPage(0);
    PrintLine(kPrintEnd);
  }
  Status(dialog, "V\xe4lin %6.2f - %6.2f tulostus %d kilpailijalla", from, to, rows);
}

void WriteHtml(Hwnd dialog) {
  std::vector<int> classes = CheckedClasses(dialog);
  if (classes.empty()) return;
  // A name under three characters counts as missing and is asked for once. The answer arrives
  // through the field, which is why it is read again; after a cancel it is still short and nothing
  // is written.
  if (GetDlgItemText(dialog, kSplitPrintFileName).size() < 3) AskHtmlName(dialog);
  const std::string name = GetDlgItemText(dialog, kSplitPrintFileName);
  if (name.size() < 3) return;
  const float from = static_cast<float>(GetComboNumber(GetDlgItem(dialog, kSplitPrintFrom)));
  const float to = EndDistance(dialog);
  int file = OpenOutputFile(name);
  if (file == -1) {
    MessageBox(dialog, "Tiedostoa " + name + " ei voi kirjoittaa", "HTML-tuloste", MB_ICONEXCLAMATION);
    return;
  }
  // In frame mode the page start commits the frame set and goes on in the "_o" page,
  // which takes the class index; the results go to the "_t" page.
  int out = WriteHtmlPageStart(24, file, "", "Tulostus");
  int rows = 0;
  if (out != -1) {
    // The class index takes a list ended by -1.
    std::vector<int16_t> index(classes.begin(), classes.end());
    index.push_back(-1);
    WriteHtmlClassIndex(out, 24, index.data());
    out = ContinueInTablesFrame(out, "Tulostus");
  }
  // Either page step can answer -1; the remaining output is then skipped and the status shows 0
  // competitors.
  if (out != -1) {
    for (int cls : classes) rows += std::max(0, PrintIntervalResults(out, cls, from, to));
    WriteHtmlFooter(out, "Tulostus");
    // A failed close means the page may be incomplete, so its rows are not reported as written.
    if (!CloseOutputFileReported(out)) rows = 0;
  }
  Status(dialog, "V\xe4lin %.3f - %.3f tulostus %d kilpailijalla", from, to, rows);
}

// Mode 1 checks all the boxes, 0 clears them and 2 checks just the classes flagged complete.
void CheckBoxes(Hwnd dialog, int mode) {
  for (int cls = 1; cls <= Event().ClassCount(); ++cls) {
    // The grid is filtered, so some class numbers have no box.
    if (!GetDlgItem(dialog, kClassBoxBase + cls)) continue;
    bool on = mode == 1 || (mode == 2 && (ClassAt(cls).flags[0] & kClassComplete));
    CheckDlgButton(dialog, kClassBoxBase + cls, on ? BST_CHECKED : BST_UNCHECKED);
  }
  // Setting a box from code sends no click command, so the distances have to be refreshed here.
  FillDistances(dialog);
}

}  // namespace

// Negative answers are codes: -1 for no selection, -2 for text that does not begin like a number,
// such as MAALI.
double GetComboNumber(Hwnd combo) {
  int selected = ComboGetCurSel(combo);
  if (selected < 0) return -1;
  std::string text = ComboGetItemText(combo, selected);
  if (text.empty() || !(isdigit(static_cast<unsigned char>(text[0])) || text[0] == '.' || text[0] == ','))
    return -2;
  return ParseDecimal(text.data());
}

// Prints one class from three parallel lists and returns the number of rows. The shortest list
// sets the limit, so uneven lengths cannot lead to reading past an end.
int PrintIntervalClassBlock(int out, int cls, std::span<const int> order, float km, const std::string& title,
                            std::span<const int32_t> values, std::span<const uint16_t> placings) {
  const int count = static_cast<int>(std::min({order.size(), values.size(), placings.size()}));
  if (count == 0) return 0;
  ListSettingsData& s = ListSettings();
  // Cleared first, so the heading is not printed with the previous class's reference.
  s.referenceTime = 0;
  const bool html = out != -1;
  if (html) {
    WriteOutputLine(out, "<HR>\r\n");
    WriteHtmlClassAnchor(out, cls);
    ListLine heading;
    FormatClassHeading(&heading, 0, cls, title);
    WriteOutputLine(out, HtmlEscape(heading.Text()) + "\r\n");
    WriteOutputLine(out, "<PRE>\r\n");
    SetOutputPageText(out, true);
    PrintResultListHeader(out, 24);
  } else if (PrintClassHeading(out, 24, cls, title, 10)) {
    return 0;
  }
  // Leading entries without a time are skipped, and the first real time becomes the reference.
  // Values 0, 0, 1830, 1900 give a reference of 1830 and two rows.
  int p = 0;
  while (p < count && values[static_cast<size_t>(p)] < 1) ++p;
  s.referenceTime = p < count ? values[static_cast<size_t>(p)] : 0;
  s.splitDistance = km;
  int rows = 0;
  // A negative competitor also ends the list, ahead of the count.
  for (; p < count && order[static_cast<size_t>(p)] >= 0; ++p, ++rows)
    PrintResultListRow(out, 24, order[static_cast<size_t>(p)], values[static_cast<size_t>(p)], placings[static_cast<size_t>(p)]);
  if (html) {
    // Undoes the page text mode set before the rows, so the closing tags are written outside it.
    SetOutputPageText(out, false);
    WriteOutputLine(out, "</PRE>\r\n");
    // Without frames the class index is on the same page, so a link back to it makes sense.
    if (!(s.htmlOptions & kHtmlFrames))
      WriteOutputLine(out, std::string("<A HREF=\"#Sarjat\">") + GetHeaderText("Sarjat", "Sarjaluettelo") + "</A>\r\n");
  }
  return rows;
}

LResult SplitPrintsDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG:
      CreateClassCheckboxes(dialog, kClassBoxBase, -1, 8, 0, false);
      CreateClassCheckboxes(dialog, kClassBoxBase, kSplitGridFilter, 8, 32, false);
      // The parameter is the class to check at the start; 0 or less leaves all boxes clear.
      if (lParam > 0) CheckDlgButton(dialog, kClassBoxBase + static_cast<int>(lParam), BST_CHECKED);
      FillDistances(dialog);
      return 1;
    case WM_COMMAND: {
      const int id = static_cast<int>(LowWord(wParam));
      // The base id itself is left out, as it belongs to the hidden box of the template.
      if (id > kClassBoxBase && id < kClassBoxBase + kClassBoxLimit) {
        FillDistances(dialog);
        return 1;
      }
      switch (id) {
        case kSplitPrintAll: CheckBoxes(dialog, 1); break;
        case kSplitPrintNone: CheckBoxes(dialog, 0); break;
        case kSplitPrintComplete: CheckBoxes(dialog, 2); break;
        case kSplitPrintFileButton: {
          const bool frames = HtmlFrameMode();
          uint16_t& options = ListSettings().htmlOptions;
          // Changes the frame bit alone to match the ini setting and keeps the other options.
          options = static_cast<uint16_t>(frames ? options | kHtmlFrames : options & ~kHtmlFrames);
          AskHtmlName(dialog);
          break;
        }
        case kSplitPrintNormal: PrintNormal(dialog); break;
        case kSplitPrintHtml: WriteHtml(dialog); break;
        case kSplitPrintBack:
        case IDCANCEL: EndDialog(dialog, 0); break;
        default: break;
      }
      return 1;
    }
    default: return 0;
  }
}

LParam OpenSplitPrintsDialog(Hwnd owner, int cls) { return DialogBox(owner, SplitPrintsTemplate(), SplitPrintsDlgProc, cls); }

}  // namespace tikora
