// The web start-list commands: choose classes, choose the file, write the page; and the
// own-club display of the member rows.
#include <string>
#include <vector>

#include "core/event_data.h"
#include "services/class_selection.h"
#include "services/status_bar.h"
#include "results/html_pages.h"
#include "results/list_dialog_support.h"
#include "results/list_dialogs.h"
#include "results/list_settings.h"
#include "results/print_layer.h"
#include "results/web/table_pages.h"

namespace tikora {

using namespace platform;

namespace {

enum class WebPage { Results, TeamResults, StartListSummary, TeamStartList };

struct WebCommand {
  int id;
  bool ordered;
  WebPage page;
};

// Each page has two commands that differ only in the order flag, which is handed on to the class
// choice.
constexpr WebCommand kWebCommands[] = {
    {kCmdWebResultsByStart, false, WebPage::Results},
    {kCmdWebResultsOrdered, true, WebPage::Results},
    {kCmdWebTeamResultsByStart, false, WebPage::TeamResults},
    {kCmdWebTeamResultsOrdered, true, WebPage::TeamResults},
    {kCmdWebSummaryByStart, false, WebPage::StartListSummary},
    {kCmdWebSummaryOrdered, true, WebPage::StartListSummary},
    {kCmdWebTeamsByStart, false, WebPage::TeamStartList},
    {kCmdWebTeamsOrdered, true, WebPage::TeamStartList},
};

bool ForTeams(WebPage page) { return page == WebPage::TeamResults || page == WebPage::TeamStartList; }

// The individual pages pass 1 and the team pages 2, the same division as in ForTeams. The file
// number goes by pointer so that a writer can change it, and the caller looks at it again
// afterwards.
void WritePage(int* output, WebPage page, const int16_t* classes) {
  switch (page) {
    case WebPage::Results: WriteHtmlResultPage(output, classes, 1, 0); break;
    case WebPage::TeamResults: WriteHtmlResultPage(output, classes, 2, kDetailTeamMembers); break;
    case WebPage::StartListSummary: WriteHtmlStartListSummary(output, 1, classes, {}, 0, nullptr); break;
    case WebPage::TeamStartList: WriteHtmlStartList(output, 2, classes); break;
  }
}

}  // namespace

// Returns 0 on every path, so the caller cannot tell a written page from a cancelled or unknown
// command.
LResult ChooseListOrder(Hwnd window, int commandId) {
  if (commandId == kCmdOwnClubRows) {
    SetOwnClubRows(window, !ListSettings().ownClubRows);
    // Reads the setting again after the switch, so the text tells the new state.
    SetStatusText(ListSettings().ownClubRows ? "Jokaisella oma seura n\xe4kyviss\xe4" : "Ei omaa seuraa n\xe4kyviss\xe4", 0);
    return 0;
  }
  const WebCommand* command = nullptr;
  for (const WebCommand& c : kWebCommands)
    if (c.id == commandId) command = &c;
  if (!command) return 0;
  // The team pages offer the team classes first.
  ClassSelection().filterBoxes = ForTeams(command->page) ? 2 : 3;
  ListClassChoice choice;
  // Cancelling here or in the file dialog ends the command before a file has been opened.
  if (choice.Choose(window, command->ordered) < 1) return 0;
  std::string path;
  if (!ChooseHtmlFile("Minne HTML tuloste", &path)) return 0;
  int output = OpenHtmlOutput(path);
  if (output < 0) return 0;
  std::vector<int16_t> classes;
  for (int cls : choice.Classes()) classes.push_back(static_cast<int16_t>(cls));
  // The writers get a bare pointer without a length, so the list must end in -1.
  classes.push_back(-1);
  WritePage(&output, command->page, classes.data());
  // A page without a layout has closed its file already.
  if (output >= 0 && PrintState().outputFiles.count(output)) CloseOutputFileReported(output);
  return 0;
}

}  // namespace tikora
