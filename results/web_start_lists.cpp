// The web start-list commands: choose classes, choose the file, write the page; and the
// own-club display of the member rows.
#include <string>
#include <vector>

#include "core/event_data.h"
#include "core/work_folder.h"
#include "mainwindow/class_selection.h"
#include "mainwindow/file_dialog.h"
#include "platform/ini.h"
#include "results/html_pages.h"
#include "results/list_dialog_support.h"
#include "results/list_dialogs.h"
#include "results/list_settings.h"
#include "results/print_layer.h"

namespace tikora {

using namespace platform;

namespace {

enum class WebPage { Results, TeamResults, StartListSummary, TeamStartList };

struct WebCommand {
  int id;
  bool ordered;
  WebPage page;
};

constexpr WebCommand kWebCommands[] = {
    {kCmdHtmlResultsByStart, false, WebPage::Results},
    {kCmdHtmlResultsOrdered, true, WebPage::Results},
    {kCmdHtmlTeamResultsByStart, false, WebPage::TeamResults},
    {kCmdHtmlTeamResultsOrdered, true, WebPage::TeamResults},
    {kCmdHtmlSummaryByStart, false, WebPage::StartListSummary},
    {kCmdHtmlSummaryOrdered, true, WebPage::StartListSummary},
    {kCmdHtmlTeamsByStart, false, WebPage::TeamStartList},
    {kCmdHtmlTeamsOrdered, true, WebPage::TeamStartList},
};

bool ForTeams(WebPage page) { return page == WebPage::TeamResults || page == WebPage::TeamStartList; }

// The file of the page, proposed in the web folder; false when the operator cancels.
bool ChooseWebFile(Hwnd window, std::string* path) {
  std::string name = ProfileGetString("Tulostus", "WWWKansio", WorkFolder(), WorkFilePath("Tikora.ini"));
  if (!name.empty() && name.back() != '\\' && name.back() != '/') name += '\\';
  name += "*.htm";
  if (!AskFileName(window, 1, "htm", "Minne HTML tuloste", name, "HTML-files(*.htm;*.html)|*.htm;*.html|"))
    return false;
  *path = name;
  return true;
}

void WritePage(int* output, WebPage page, const int16_t* classes) {
  switch (page) {
    case WebPage::Results: WriteHtmlResultPage(output, classes, 1, 0); break;
    case WebPage::TeamResults: WriteHtmlResultPage(output, classes, 2, kDetailTeamMembers); break;
    case WebPage::StartListSummary: break;
    case WebPage::TeamStartList: break;
  }
}

}  // namespace

LResult ChooseListOrder(Hwnd window, int commandId) {
  if (commandId == kCmdOwnClubRows) {
    SetOwnClubRows(window, !ListSettings().ownClubRows);
    return 0;
  }
  const WebCommand* command = nullptr;
  for (const WebCommand& c : kWebCommands)
    if (c.id == commandId) command = &c;
  if (!command) return 0;
  // The team pages offer the team classes first.
  ClassSelection().filterBoxes = ForTeams(command->page) ? 2 : 3;
  ListClassChoice choice;
  if (choice.Choose(window, command->ordered) < 1) return 0;
  std::string path;
  if (!ChooseWebFile(window, &path)) return 0;
  int output = OpenOutputFile(path);
  if (output < 0) return 0;
  std::vector<int16_t> classes;
  for (int cls : choice.Classes()) classes.push_back(static_cast<int16_t>(cls));
  classes.push_back(-1);
  WritePage(&output, command->page, classes.data());
  if (output >= 0) CloseOutputFileReported(output);
  return 0;
}

}  // namespace tikora
