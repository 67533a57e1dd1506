/*
 * Starts the HTML pages of chosen classes, from menu commands and from a start list dialog. The
 * commands take the classes from ChosenClasses and pass them to the template hook or, after a file
 * choice, to WriteResultPageFile. The dialog keeps its output in a StartListsData owned by
 * OpenHtmlStartLists and reached through the dialog's user data: ChooseFile opens it, Write uses
 * and closes it, and cancelling drops one still open. Class lists are ended by 0 on both routes,
 * and ListSettings carries the options.
 */
#include "results/web/html_commands.h"

#include <string>
#include <vector>

#include "core/event_data.h"
#include "core/work_folder.h"
#include "services/class_selection.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "results/html_pages.h"
#include "results/list_hooks.h"
#include "results/list_line.h"
#include "results/list_settings.h"
#include "results/print_layer.h"
#include "results/settings/dialog_helpers.h"
#include "results/web/table_pages.h"

namespace tikora {

namespace {

using namespace platform;

constexpr int kGridColumns = 6;
constexpr size_t kLongestShownPath = 240;

// Writes the page to an open output and closes it; the competitors listed, 0 when the
// file could not be written.
int WriteResultPageFile(int output, const std::vector<int16_t>& classes, int kind, int detail) {
  // The page writer can exchange the output; a negative one has nothing to close and counts as not
  // written.
  int listed = WriteHtmlResultPage(&output, classes.data(), kind, detail);
  if (output >= 0 && !CloseOutputFileReported(output)) return 0;
  return output < 0 ? 0 : listed;
}

// The file chosen for the next write, open until written or the dialog closes.
struct StartListsData {
  int output = -1;
  std::string path;
};

// Valid only after WM_INITDIALOG has stored the pointer.
StartListsData& Data(Hwnd dialog) { return *reinterpret_cast<StartListsData*>(GetUserData(dialog)); }

bool ChooseFile(Hwnd dialog) {
  StartListsData& data = Data(dialog);
  std::string path;
  if (!ChooseHtmlFile("Minne HTML tuloste", &path)) return false;
  // The earlier file is given up only once a new choice is made, so cancelling the choice keeps
  // it. If opening then fails, no file is held and the path is cleared.
  if (data.output >= 0) AbortOutputFile(data.output);
  data.output = OpenOutputFile(path);
  data.path = data.output >= 0 ? path : std::string();
  SetDlgItemText(dialog, kStartStatus, data.output >= 0 ? path : std::string("Ongelmia"));
  return data.output >= 0;
}

void Write(Hwnd dialog, bool teams) {
  StartListsData& data = Data(dialog);
  // Cancelling here leaves the list settings as they were.
  if (data.output < 0 && !ChooseFile(dialog)) return;
  ListSettings().wholeSeconds = IsDlgButtonChecked(dialog, kStartChampionship) == BST_CHECKED;
  uint16_t& html = ListSettings().htmlOptions;
  bool frames = IsDlgButtonChecked(dialog, kStartFramesBox) == BST_CHECKED;
  html = static_cast<uint16_t>(frames ? (html | kHtmlFrames) : (html & ~kHtmlFrames));
  std::vector<int16_t> classes;
  for (int cls = 1; cls <= Event().ClassCount(); ++cls)
    if (ClassBoxTicked(dialog, cls)) classes.push_back(static_cast<int16_t>(cls));
  // With no box ticked the list is just the 0, and the page is still written.
  classes.push_back(0);
  int listed = WriteResultPageFile(data.output, classes, teams ? 2 : 1, teams ? kDetailTeamMembers : 0);
  // The output is closed by now; forgetting it keeps a later cancel from aborting it and makes the
  // next write ask for a file again. The path stays for the status text.
  data.output = -1;
  // A path over 240 characters is left out, while the count is still shown.
  std::string shown = data.path.size() > kLongestShownPath ? std::string() : data.path;
  SetDlgItemText(dialog, kStartStatus, Format("%d kpl tulostettu, %s ", listed, shown.c_str()));
}

void Open(Hwnd dialog, LParam lParam) {
  SetUserData(dialog, lParam);
  SetWindowText(dialog, "HTML-l\xe4ht\xf6listat");
  SetDlgItemText(dialog, kStartFileButton, "Tiedoston nimi");
  SetDlgItemText(dialog, kStartTeamsButton, "Kokoonpanot");
  SetDlgItemText(dialog, kStartFramesBox, "Erillinen otsikko");
  SetDlgItemText(dialog, kStartWriteButton, "&Rastitut HTML");
  SetDlgItemText(dialog, kStartStatus, "Valitse tiedoston polku ja nimi");
  SetDlgItemText(dialog, kStartChampionship, "SM-maasto");
  // The frames box starts from bit 0 of the ini setting, the championship box from the list
  // settings as last left.
  int frames = ProfileGetInt("Tulostus", "HTMLKehys", 0, WorkFilePath("Tikora.ini"));
  CheckDlgButton(dialog, kStartFramesBox, (frames & 1) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kStartChampionship, ListSettings().wholeSeconds ? BST_CHECKED : BST_UNCHECKED);
  // The later refilter gets the same columns and limit, so both calls must change together.
  InitClassCheckboxes(dialog, kGridColumns, kClassBoxLimit, false, kNoHeader);
}

// The classes chosen, ended by 0; empty when the choice was cancelled.
std::vector<int16_t> ChosenClasses(Hwnd owner, bool ordered) {
  std::vector<uint16_t> chosen(static_cast<size_t>(Event().ClassCount()) + 2, kEndOfClasses);
  int n = ordered ? ChooseOutputClassOrder(owner, chosen) : ChooseOutputClasses(owner, chosen);
  // A choice that was made ends in a 0, so the callers can take an empty list as cancelled.
  if (n < 1) return {};
  std::vector<int16_t> classes(chosen.begin(), chosen.begin() + n);
  classes.push_back(0);
  return classes;
}

int WriteTemplatePage(Hwnd owner, int commandId, bool ordered) {
  std::vector<int16_t> classes = ChosenClasses(owner, ordered);
  if (classes.empty()) return 0;
  // Ids other than these two get the "OmaHTML" layout.
  bool moose = commandId == kCmdMooseTemplateHtmlTicked || commandId == kCmdMooseTemplateHtmlOrdered;
  const ListSettingsData& s = ListSettings();
  return moose ? ListHooks().writeTemplateHtml(classes.data(), kMooseHtmlSection, s.mooseRowModel)
               : ListHooks().writeTemplateHtml(classes.data(), "OmaHTML", s.resultRowModel);
}

}  // namespace

int CmdWriteTemplateHtmlSelected(Hwnd owner, int commandId) { return WriteTemplatePage(owner, commandId, false); }
int CmdWriteTemplateHtmlOrdered(Hwnd owner, int commandId) { return WriteTemplatePage(owner, commandId, true); }

int CmdWriteHtmlResults(Hwnd owner, int commandId) {
  std::vector<int16_t> classes = ChosenClasses(owner, commandId == kCmdHtmlResultsOrdered);
  if (classes.empty()) return 0;
  std::string path;
  if (!ChooseHtmlFile("Minne HTML tuloste", &path)) return 0;
  int output = OpenHtmlOutput(path);
  if (output < 0) return 0;
  const ListSettingsData& s = ListSettings();
  return WriteResultPageFile(output, classes, s.resultRowModel, s.resultDetailKind);
}

LResult HtmlStartListsDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  // The commands below reach their state through Data, so the pointer has to be stored here first.
  // The 1 lets Windows set the default focus.
  if (message == WM_INITDIALOG) {
    Open(dialog, lParam);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  switch (static_cast<int>(LowWord(wParam))) {
    case kStartTickAll: TickClassesBy(dialog, ClassTick::All); break;
    case kStartTickComplete: TickClassesBy(dialog, ClassTick::Complete); break;
    case kStartTickUnprinted: TickClassesBy(dialog, ClassTick::Unprinted); break;
    case kStartClearAll: TickClassesBy(dialog, ClassTick::None); break;
    case kStartClearIncomplete: TickClassesBy(dialog, ClassTick::DropIncomplete); break;
    case kStartClearPrinted: TickClassesBy(dialog, ClassTick::DropPrinted); break;
    case kIndividualBox:
    case kTeamsBox: RefilterClassCheckboxes(dialog, kGridColumns, kClassBoxLimit, false); break;
    case kStartFileButton: ChooseFile(dialog); break;
    case kStartWriteButton: Write(dialog, false); break;
    case kStartTeamsButton: Write(dialog, true); break;
    case IDCANCEL:
      // A file chosen but not written leaves nothing behind.
      if (Data(dialog).output >= 0) AbortOutputFile(Data(dialog).output);
      EndDialog(dialog, 0);
      break;
    // Returning 0 leaves the message to the default handling.
    default: return 0;
  }
  return 1;
}

void OpenHtmlStartLists(Hwnd owner, const DialogTemplate* dialogTemplate) {
  // A local is enough: DialogBox returns only when the dialog has ended, so the pointer stays good
  // for the dialog's whole life.
  StartListsData data;
  if (dialogTemplate) DialogBox(owner, *dialogTemplate, HtmlStartListsDlgProc, reinterpret_cast<LParam>(&data));
  else DialogBox(owner, "TULOKSET", HtmlStartListsDlgProc, reinterpret_cast<LParam>(&data));
}

}  // namespace tikora
