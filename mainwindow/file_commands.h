// The file menu's competition commands: open (chosen, recent, from the list of earlier
// competitions, the interim save), restart, new, save under the same or another name,
// the quick save and merging another competition. Each runs on the GUI thread with the
// main window as `window` and talks to the operator in message boxes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/window/dialog.h"
#include "platform/window/messages.h"

namespace tikora {

// Command ids of the file menu.
enum : int {
  kCmdSaveAs = 1015,
  kCmdReadCompetition = 1018,
  kCmdQuickSave = 1027,
  kCmdNewCompetition = 1086,
  kCmdRecentOpened = 3010,
  kCmdRecentSaved = 3012,
  kCmdRestartCompetition = 40071,
  kCmdSaveAgain = 40125,
  kCmdOpenInterimSave = 40253,
  kCmdMergeCompetition = 40274,
  kCmdOldCompetitions = 40319,
};

// Opens the file with the window's part (title, settings, menu, lamp); failures are
// shown in boxes. The result of OpenCompetitionFile.
int OpenCompetitionInWindow(platform::Hwnd window, const std::string& path);

// The command of the id; 0 for an id that is not a file command.
platform::LResult FileCommand(platform::Hwnd window, int commandId);

// The result of OpenCompetitionFile, or 0 when the command ended before it.
int ChooseAndOpenCompetition(platform::Hwnd window);
int OpenRecentCompetition(platform::Hwnd window, int commandId);
int OpenOldCompetitionsDialog(platform::Hwnd window);
int RestartCompetition(platform::Hwnd window);
int OpenLastInterimSave(platform::Hwnd window);

// 1 when a new competition was set up, 0 when the operator declined. With setup the
// operator is asked whether the classes stay and names the competition in the class
// sheet of the header.
int NewCompetition(platform::Hwnd window, bool withSetup);
int OnNewCompetition(platform::Hwnd window);

// The result of SaveCompetitionFile, or 0 when nothing was saved.
int SaveCompetitionAgain(platform::Hwnd window);
int SaveCompetitionAs(platform::Hwnd window);
int QuickSave(platform::Hwnd window);
// The result of MergeCompetitionFile, or 0 when no file was chosen.
int MergeCompetitionCmd(platform::Hwnd window);

// A competition is loaded: a competitor, or at least two classes.
bool CompetitionLoaded();

// The dialog "VANHAT_KISAT": the competitions opened or saved under a new name, read
// back from the log, newest first.
const platform::DialogTemplate& OldCompetitionsTemplate();
platform::LResult OldCompetitionsDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                         platform::LParam lParam);
// The entries of the list from the log's text: "path; (date)", newest first.
std::vector<std::string> OldCompetitionEntries(std::string_view logText);
inline constexpr int kOldCompetitionsList = 1584;
inline constexpr int kOldCompetitionsCount = 1299;
inline constexpr int kOldCompetitionsOpen = 2;
inline constexpr int kOldCompetitionsBack = 777;

}  // namespace tikora
