// The menu commands that start HTML output: the preformatted result page and the
// template page of chosen classes and the HTML start lists of ticked classes (on the list dialog template
// TULOKSET). The HTML row layouts' editor is EditHtmlRowParameters
// (results/settings/row_layout_dialog.h).
#pragma once

#include "platform/window/messages.h"

namespace tikora::platform {
struct DialogTemplate;
}

namespace tikora {

// Commands.
inline constexpr int kCmdHtmlResultsOrdered = 40190;   // classes in the operator's order
inline constexpr int kCmdHtmlResultsTicked = 40191;    // classes by check boxes
inline constexpr int kCmdHtmlStartLists = 1037;
// The template page in the "OmaHTML" layout and in the moose-skiing "Hirvenhiihto" one.
inline constexpr int kCmdTemplateHtmlTicked = 40188;
inline constexpr int kCmdTemplateHtmlOrdered = 40187;
inline constexpr int kCmdMooseTemplateHtmlTicked = 40206;
inline constexpr int kCmdMooseTemplateHtmlOrdered = 40197;

// Controls of the HTML start lists on TULOKSET.
enum : int {
  kStartFileButton = 914,   // "Tiedoston nimi"
  kStartTeamsButton = 910,  // "Kokoonpanot"
  kStartFramesBox = 911,    // "Erillinen otsikko"
  kStartWriteButton = 1,    // "&Rastitut HTML"
  kStartStatus = 1197,
  kStartChampionship = 1380,  // "SM-maasto"
  kStartTickAll = 1174,
  kStartTickComplete = 223,
  kStartTickUnprinted = 224,
  kStartClearAll = 179,
  kStartClearIncomplete = 226,
  kStartClearPrinted = 227,
};

// The preformatted result page of the classes chosen (40190 in order, 40191 by boxes) in
// the result-row model's list kind with the "HISTORIA" detail rows. Returns the
// competitors listed, 0 when cancelled or not written.
int CmdWriteHtmlResults(platform::Hwnd owner, int commandId);

// The template page of the classes chosen by check boxes (40188, 40206) or in the
// operator's order (40187, 40197): "OmaHTML" in the result-row model's list kind, or
// "Hirvenhiihto" in the moose-skiing one. Returns the rows written, 0 when cancelled.
int CmdWriteTemplateHtmlSelected(platform::Hwnd owner, int commandId);
int CmdWriteTemplateHtmlOrdered(platform::Hwnd owner, int commandId);

platform::LResult HtmlStartListsDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                        platform::LParam lParam);
// On the list dialog template TULOKSET, or the one given.
void OpenHtmlStartLists(platform::Hwnd owner, const platform::DialogTemplate* dialogTemplate = nullptr);

}  // namespace tikora
