/*
 * Shows the stored pairs of correct estimates by control, as rows of a list box or as text lines
 * to the printer or an output file.
 */
#include "results/correct_estimates_text.h"

#include "platform/window/controls.h"
#include "results/list_line.h"
#include "results/print_layer.h"

namespace tikora {

int FormatCorrectEstimates(platform::Hwnd list, int select) {
  platform::ListBoxResetContent(list);
  int lines = 0;
  for (int n = 1; n < kEstimateControls; ++n) {
    const auto& pair = CorrectEstimates().pairs[static_cast<size_t>(n)];
    if (pair[0] < 1 || pair[1] < 1) continue;
    int at = platform::ListBoxInsertString(list, -1, Format("%2d = %d ja %d ", n, pair[0], pair[1]));
    // Skipped controls make row and control number differ: with pairs at 2 and 5 only, row 1 is
    // control 5.
    platform::ListBoxSetItemData(list, at, n);
    if (n == select) platform::ListBoxSetCurSel(list, at);
    ++lines;
  }
  return lines;
}

namespace {

// To the printer (-1) each line goes through PrintLine; to a file with its line end.
void PutLine(int output, const std::string& text, const char* end) {
  if (output == -1)
    PrintState().printLineNo = PrintLine(kPrintRow, text);
  else
    WriteOutputLine(output, text + end);
}

}  // namespace

// The heading goes out even when no pair follows, and is not counted in the result. A null
// `controls` lets every control through.
int WriteCorrectEstimatesHtml(int output, const EstimateControlSet* controls, bool plain) {
  if (HideCorrectEstimates()) return 0;
  const char* end = plain ? "\r\n" : "<br>\r\n";
  PutLine(output, " Rasti: oikeat arviot", end);
  int lines = 0;
  for (int n = 0; n < kEstimateControls; ++n) {
    if (controls && !controls->test(static_cast<size_t>(n))) continue;
    const auto& pair = CorrectEstimates().pairs[static_cast<size_t>(n)];
    // One value is enough here, unlike in the list box: 120 and 0 is written, the 0 included.
    if (pair[0] < 1 && pair[1] < 1) continue;
    PutLine(output, Format("  %2d:  %5d, %5d", n, pair[0], pair[1]), end);
    ++lines;
  }
  return lines;
}

}  // namespace tikora
