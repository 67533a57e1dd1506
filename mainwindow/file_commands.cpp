#include "mainwindow/file_commands.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "core/competition_file.h"
#include "core/competition_merge.h"
#include "core/event_data.h"
#include "core/log.h"
#include "core/service_hooks.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "services/file_dialog.h"
#include "mainwindow/startup.h"
#include "services/app_state.h"
#include "services/operator_boxes.h"
#include "mainwindow/session_end.h"
#include "services/session_marker.h"
#include "services/settings.h"
#include "services/string_table.h"
#include "services/time_list.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"
#include "registration/class_sheet.h"

namespace tikora {

using namespace platform;

bool EndsWithNoCase(const std::string& text, std::string_view end);

namespace {

// Texts of the window system are Windows-1252.
constexpr const char* kOpenTitle = "Valitse kilpailutiedosto";
constexpr const char* kOpenFilter = "Kilpailutiedosto|*.dat|Tilap\xe4istiedosto|*.tmp|Mik\xe4 tahansa|*.*|";
constexpr const char* kSaveTitle = "Tilanne talteen";
constexpr const char* kSaveFilter = "Kilpailutiedostoksi|*.dat|Tilap\xe4istiedostoksi|*.tmp|";
constexpr const char* kRunningText = "Kilpailu on k\xe4ynniss\xe4";
constexpr const char* kRunningCaption = "Valitse ensin Aloita uusi kilpailu";
constexpr const char* kNoNameText = "Ei viel\xe4 nime\xe4 annettuna";

// The open commands refuse while a competition is loaded.
bool RefusedWhileLoaded(Hwnd window) {
  if (!CompetitionLoaded()) return false;
  MessageBox(window, kRunningText, kRunningCaption, MB_OK);
  return true;
}

// The clearing commands ask first; anything but Yes keeps the competition.
bool ClearingDeclined(Hwnd window) {
  if (!CompetitionLoaded()) return false;
  return MessageBox(window, LoadString(kStringClearOldCompetition), "Varmistus", MB_YESNO | MB_DEFBUTTON2) != IDYES;
}

// The folder the file dialogs start in, with the pattern of competition files.
std::string StartPattern() {
  std::string folder = ProfileGetString("Oletus", "Kansio", WorkFolder(), IniPath());
  if (folder.empty() || (folder.back() != '\\' && folder.back() != '/')) folder += '\\';
  return folder + "*.dat";
}

// The list is compacted and shown from its top, as after the Home key.
void ResetTimeListView(Hwnd window) {
  CompactTimeList(1);
  SetSelectedTimeRow(0);
  InvalidateWindow(window);
}

bool IsFolderTitle(const std::string& title) {
  return !title.empty() && (title.back() == '\\' || title.back() == '/');
}

void SetMenuItemsAfterSave(Hwnd window, const std::string& path) {
  const Hmenu menu = GetMenu(window);
  if (!menu) return;
  EnableMenuItem(menu, kCmdReadCompetition, MF_BYCOMMAND | MF_ENABLED);
  EnableMenuItem(menu, kCmdNewCompetition, MF_BYCOMMAND | MF_ENABLED);
  ModifyMenu(menu, kCmdRecentSaved, MF_BYCOMMAND | MF_STRING, kCmdRecentSaved, path);
}

int SaveUnder(Hwnd window, const std::string& path) {
  EventData& e = Event();
  e.saveState = -static_cast<int32_t>(e.changeCounter.Value());
  const std::string oldPath = GetWindowText(window);
  e.saveState = SaveCompetitionFile(path, NoticeBox(window), QuestionBox(window));
  if (e.saveState >= 0) {
    TakeTimeListAsSaved();
    CopyCommentFile(oldPath, path);
    // The interim save of this competition is now of the file saved to, where its
    // outboxes went.
    // The interim save reopened is the competition it was made from.
    InterimSaveOwnerRenamed(
        EndsWithNoCase(oldPath, "valitalletus.tmp") ? InterimSaveOwnFile().value_or(std::string()) : oldPath, path);
    // What was received since the last save is in the file now: the network's journal
    // beside it starts again.
    Services().competitionSaved(path);
    // Everything is in a file the operator chose: a kill now leaves nothing to offer.
    if (e.changeCounter.Value() == 0) {
      MarkCompetitionSaved();
      ForgetRescue();
    }
  }
  return e.saveState;
}

}  // namespace

int OpenCompetitionInWindow(Hwnd window, const std::string& path) {
  const int result = OpenCompetitionFile(path, NoticeBox(window), QuestionBox(window));
  if (result >= 0) {
    // The title names the comments file: comments among the blocks the journal gives back
    // go beside this competition, and mark their competitors, as they did when they came.
    SetWindowText(window, path);
    // Blocks received after the file's last save come back from the journal beside it.
    Services().competitionOpened(path);
    StoreGrownCompetitorCapacity();
    AfterCompetitionOpened(window, path);
  }
  return result;
}

bool CompetitionLoaded() { return Event().CompetitorCount() >= 1 || Event().ClassCount() >= 2; }

int ChooseAndOpenCompetition(Hwnd window) {
  if (RefusedWhileLoaded(window)) return 0;
  std::string path = StartPattern();
  if (!AskFileName(window, 0, "dat", kOpenTitle, path, kOpenFilter)) return 0;
  return OpenCompetitionInWindow(window, path);
}

int OpenRecentCompetition(Hwnd window, int commandId) {
  if (RefusedWhileLoaded(window)) return 0;
  const bool saved = commandId == kCmdRecentSaved;
  const std::string path = ProfileGetString("Oletus", saved ? "SAVE" : "FILE", "", IniPath());
  if (path.size() < 2) return 0;
  if (const Hmenu menu = GetMenu(window)) {
    if (saved)
      RemoveMenu(menu, kCmdRecentSaved, MF_BYCOMMAND);
    else
      EnableMenuItem(menu, kCmdRecentSaved, MF_BYCOMMAND | MF_GRAYED);
    EnableMenuItem(menu, kCmdRecentOpened, MF_BYCOMMAND | MF_GRAYED);
  }
  return OpenCompetitionInWindow(window, path);
}

int OpenOldCompetitionsDialog(Hwnd window) {
  if (RefusedWhileLoaded(window)) return 0;
  return static_cast<int>(DialogBox(window, OldCompetitionsTemplate(), OldCompetitionsDlgProc));
}

int RestartCompetition(Hwnd window) {
  if (ClearingDeclined(window)) return 0;
  std::string path = GetWindowText(window);
  ClearCompetition();
  ResetTimeListView(window);
  if (path.size() < 2) path = StartPattern();
  return OpenCompetitionInWindow(window, path);
}

int OpenLastInterimSave(Hwnd window) {
  if (ClearingDeclined(window)) return 0;
  // The emergency save declined at a start is the rescue the operator reaches here.
  const auto clear = [window] {
    ClearCompetition();
    ResetTimeListView(window);
  };
  if (const int rescued = OfferDeclinedRescue(window, clear); rescued != 0) {
    InvalidateWindow(window);
    return rescued;
  }
  clear();
  const int result = OpenCompetitionInWindow(window, WorkFilePath("valitalletus.tmp"));
  if (result >= 0) ForgetDeclinedInterimSave();
  return result;
}

int NewCompetition(Hwnd window, bool withSetup) {
  if (ClearingDeclined(window)) return 0;
  const int kept = ClearCompetition(withSetup ? QuestionBox(window) : OperatorQuestion());
  ResetTimeListView(window);
  if (kept == 0) {
    CompetitionHeader& header = Event().Header();
    FillField(header.code.data(), static_cast<int>(header.code.size()), "Tikora");
    header.seq = 0;
  }
  if (withSetup) ShowClassSheet(window, 0);
  if (const Hmenu menu = GetMenu(window)) {
    for (int id : {kCmdReadCompetition, kCmdRecentOpened, kCmdRecentSaved})
      EnableMenuItem(menu, static_cast<uint32_t>(id), MF_BYCOMMAND | MF_ENABLED);
  }
  InvalidateWindow(window);
  return 1;
}

int OnNewCompetition(Hwnd window) { return NewCompetition(window, true); }

int SaveCompetitionAgain(Hwnd window) {
  const std::string path = GetWindowText(window);
  std::error_code error;
  const auto status = std::filesystem::status(NativePath(path), error);
  if (path.empty()) {
    MessageBox(window, kNoNameText, "Virhe", MB_OK | MB_ICONINFORMATION);
    return 0;
  }
  if (!std::filesystem::exists(status)) {
    // Saving again needs a file to save over; the operator is told that there is none.
    MessageBox(window, std::strerror(ENOENT), path, MB_OK | MB_ICONINFORMATION);
    return 0;
  }
  if (std::filesystem::is_directory(status) || access(NativePath(path).c_str(), W_OK) != 0) {
    MessageBox(window, kNoNameText, "Virhe", MB_OK | MB_ICONINFORMATION);
    return 0;
  }
  const int result = SaveUnder(window, path);
  if (result < 0) return result;
  ProfileWriteString("Oletus", "SAVE", path, IniPath());
  SetMenuItemsAfterSave(window, path);
  return result;
}

bool EndsWithNoCase(const std::string& text, std::string_view end) {
  return text.size() >= end.size() && Cp1252EqualNoCase(std::string_view(text).substr(text.size() - end.size()), end);
}

// The name a new name starts from. The program's own temporaries (the interim save
// reopened, a ".tmp" opened by hand) are no competition's name: a competition saved
// under "kisa2.tmp" would share its companion files with "kisa2.dat". In their place the
// competition's own file the interim save was made from, else an empty name in the
// folder of competitions.
std::string ProposedSaveName(Hwnd window) {
  std::string path = GetWindowText(window);
  if (IsFolderTitle(path)) path.clear();
  if (path.size() < 4) path = ProfileGetString("Oletus", "File", "", IniPath());
  if (!EndsWithNoCase(path, ".tmp")) return path.size() < 2 ? StartPattern() : path;
  if (EndsWithNoCase(path, "valitalletus.tmp")) {
    const std::optional<std::string> own = InterimSaveOwnFile();
    if (own && own->size() >= 2 && !IsFolderTitle(*own) && !EndsWithNoCase(*own, ".tmp")) return *own;
  }
  return StartPattern();
}

int SaveCompetitionAs(Hwnd window) {
  std::string path = ProposedSaveName(window);
  if (!AskFileName(window, 1, "dat", kSaveTitle, path, kSaveFilter)) return 0;
  const int result = SaveUnder(window, path);
  // Only a file that was written becomes the competition's name.
  if (result < 0) return result;
  ProfileWriteString("Oletus", "SAVE", path, IniPath());
  AppendLog("Talletus:", path.c_str());
  SetMenuItemsAfterSave(window, path);
  SetWindowText(window, path);
  return result;
}

int QuickSave(Hwnd window) { return PostMessage(window, WM_HOTKEY, kHotKeyF02, 0) ? 1 : 0; }

int MergeCompetitionCmd(Hwnd window) {
  std::string path = StartPattern();
  if (!AskFileName(window, 0, "dat", kOpenTitle, path, kOpenFilter)) return 0;
  // The main window has no list of notes: a refused file is told in a box.
  const int result = MergeCompetitionFile(path, NoticeBox(window), [window](const std::string& line) {
    MessageBox(window, line, "Varoitus", MB_OK | MB_ICONWARNING);
  });
  InvalidateWindow(window);
  return result;
}

LResult FileCommand(Hwnd window, int commandId) {
  switch (commandId) {
    case kCmdReadCompetition: return ChooseAndOpenCompetition(window);
    case kCmdRecentOpened:
    case kCmdRecentSaved: return OpenRecentCompetition(window, commandId);
    case kCmdOldCompetitions: return OpenOldCompetitionsDialog(window);
    case kCmdRestartCompetition: return RestartCompetition(window);
    case kCmdOpenInterimSave: return OpenLastInterimSave(window);
    case kCmdNewCompetition: return OnNewCompetition(window);
    case kCmdSaveAgain: return SaveCompetitionAgain(window);
    case kCmdSaveAs: return SaveCompetitionAs(window);
    case kCmdQuickSave: return QuickSave(window);
    case kCmdMergeCompetition: return MergeCompetitionCmd(window);
    default: return 0;
  }
}

}  // namespace tikora
