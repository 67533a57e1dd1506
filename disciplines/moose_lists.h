// The moose-skiing result outputs: the printed list per class (TULOKSET), the
// preformatted HTML page with the correct distances, the choice between the
// multi-line and the compact list, and the switch that hides the correct distances.
#pragma once

#include <cstdint>
#include <span>

#include "platform/window/messages.h"
#include "results/correct_estimates_text.h"

namespace tikora {

// Menu commands of the moose outputs.
enum : int {
  kCmdMooseResultsMultiLine = 40210,
  kCmdMooseResultsCompact = 40211,
  kCmdMooseResultsChoose = 40212,
  kCmdMooseHtmlByClass = 40195,
  kCmdMooseHtmlOrdered = 40202,
  kCmdMooseHtmlCompact = 40213,
  kCmdMooseHtmlMultiLine = 40215,
  kCmdToggleCorrectEstimates = 40218,
};

// List kinds of the moose list (MooseListStyle, kept in ListSettings().mooseRowModel).
inline constexpr int kMooseListMultiLine = 29;
inline constexpr int kMooseListCompact = 28;

// Sets the list style of the command and its check marks; [Tulostus] "Hirvimalli" is
// written when the style changed. Returns the command.
int SetMooseListStyle(platform::Hwnd window, int command);
platform::LResult ShowMooseResults(platform::Hwnd window, int command);
int WriteMooseHtmlCmd(platform::Hwnd window, int command);
// Flips whether lists and pages leave out the correct distances, with the menu item.
void ToggleCorrectEstimates(platform::Hwnd window);

platform::LResult MooseResultsProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                   platform::LParam lParam);
// The class list to the print layer, `order` by placing. Returns the count, 0 when
// nothing was printed.
int PrintMooseResults(int cls, std::span<uint16_t> order, int count, int listKind);
// The rows of a moose class after its heading, to the print layer (-1) or an output:
// ranked competitors by points, the missing count of an unfinished class or the groups
// without a result, the club points. The controls of the rows listed are added to
// `pageControls`; without one the class's own correct distances follow its rows.
int WriteMooseClassRows(int target, int cls, std::span<uint16_t> order, int count, int listKind,
                        EstimateControlSet* pageControls = nullptr);

}  // namespace tikora
