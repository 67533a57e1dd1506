#include "mainwindow/startup.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "core/competition_file.h"
#include "core/event_data.h"
#include "mainwindow/file_commands.h"
#include "core/log.h"
#include "core/relay_teams.h"
#include "core/service_hooks.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "devices/device_monitors.h"
#include "devices/net_devices.h"
#include "devices/tag_reading_window.h"
#include "services/class_selection.h"
#include "mainwindow/device_wiring.h"
#include "mainwindow/main_menu.h"
#include "mainwindow/main_window.h"
#include "services/operator_boxes.h"
#include "mainwindow/program_hooks.h"
#include "mainwindow/session_end.h"
#include "services/settings.h"
#include "services/status_bar.h"
#include "services/string_table.h"
#include "services/time_list.h"
#include "mainwindow/time_view.h"
#include "services/windows_version.h"
#include "network/peer_outbox.h"
#include "network/peer_tables.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/window/dialog.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"
#include "results/comments.h"
#include "results/moose_scoring.h"
#include "results/print_layer.h"

namespace tikora {

using namespace platform;

namespace {

constexpr const char* kAsk = "Varmistus";

bool AskYes(Hwnd window, const char* text) {
  return MessageBox(window, text, kAsk, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// A question whose Yes throws work away: "Ei" is the default, so one Enter keeps it.
bool AskYesToDiscard(Hwnd window, const char* text) {
  return MessageBox(window, text, kAsk, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

std::string CurrentFolder() {
  char buffer[4096];
  return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string(".");
}

std::string WithoutQuotes(std::string_view commandLine) {
  std::string path;
  for (char c : commandLine)
    if (c != '"') path += c;
  return path;
}

void SetUpEmptyCompetition(Hwnd window) {
  CompetitionHeader& header = Event().Header();
  FillField(header.code.data(), static_cast<int>(header.code.size()), "Tikora");
  FillField(header.name.data(), static_cast<int>(header.name.size()), "Kilpailu");
  header.seq = 0;
  if (Event().MaxClasses() > 1) FillField(ClassAt(1).code.data(), 6, "MYL   ");
  SetWindowText(window, WorkFolderTitle());
  Services().competitionOpened({});
}

void AddRecentFiles(Hwnd window) {
  const Hmenu fileMenu = GetSubMenu(GetMenu(window), 0);
  if (!fileMenu) return;
  const std::string opened = ProfileGetString("Oletus", "FILE", "", IniPath());
  if (opened.size() > 2) AppendMenu(fileMenu, MF_STRING, CmdRecentOpened, opened);
  const std::string saved = ProfileGetString("Oletus", "SAVE", "", IniPath());
  if (saved.size() > 2 && saved != opened) AppendMenu(fileMenu, MF_STRING, CmdRecentSaved, saved);
}

// [Oletus] "Pelastus": written by the emergency save with the competition's own file
// (empty when it had none); while it stands, the next start offers "recovery.tmp".
constexpr const char* kRescueKey = "Pelastus";

bool IsCompetitionPath(const std::string& title) {
  return title.size() >= 2 && title.back() != '\\' && title.back() != '/';
}

struct Rescue {
  std::string file;
  std::string own;  // the competition's own file; empty when it had none
  time_t written = 0;
};

std::optional<Rescue> RescueFile(const std::string& file, const std::string& own) {
  struct stat st {};
  if (stat(NativePath(file).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return Rescue{file, own, st.st_mtime};
}

std::string AgeText(time_t written) {
  const long minutes = static_cast<long>(std::max<time_t>(0, std::time(nullptr) - written) / 60);
  if (minutes < 1) return "alle minuutti sitten";
  if (minutes < 60) return std::to_string(minutes) + " min sitten";
  if (minutes < 48 * 60) return std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min sitten";
  return std::to_string(minutes / (24 * 60)) + " vrk sitten";
}

// A rescue the operator declined stays offered while its file is as it was: [Oletus]
// "Avaamatta <file>" holds the file's time and the competition's own file. Only opening
// it ends that; an automatic save that would write over it (F2, an emergency save) first
// moves it aside, where its record follows it.
std::string DeclinedKey(const std::string& file) {
  const size_t slash = file.find_last_of("/\\");
  return "Avaamatta " + (slash == std::string::npos ? file : file.substr(slash + 1));
}

std::optional<Rescue> DeclinedRescue(const std::string& file) {
  const std::string value = ProfileGetString("Oletus", DeclinedKey(file), "", IniPath());
  const size_t bar = value.find('|');
  if (bar == std::string::npos) return std::nullopt;
  std::optional<Rescue> rescue = RescueFile(file, value.substr(bar + 1));
  if (!rescue || std::to_string(static_cast<long long>(rescue->written)) != value.substr(0, bar)) {
    ProfileWriteString("Oletus", DeclinedKey(file), std::nullopt, IniPath());
    return std::nullopt;
  }
  return rescue;
}

constexpr std::string_view kDeclinedPrefix = "Avaamatta ";

// Every declined rescue whose file is as it was, newest first.
std::vector<Rescue> DeclinedRescues() {
  std::vector<Rescue> found;
  for (const std::string& key : ProfileKeys("Oletus", IniPath())) {
    if (key.size() <= kDeclinedPrefix.size() || !Cp1252EqualNoCase(key.substr(0, kDeclinedPrefix.size()), kDeclinedPrefix))
      continue;
    if (std::optional<Rescue> r = DeclinedRescue(WorkFilePath(key.substr(kDeclinedPrefix.size())))) found.push_back(*r);
  }
  std::sort(found.begin(), found.end(), [](const Rescue& a, const Rescue& b) { return a.written > b.written; });
  return found;
}

void RememberDeclined(const Rescue& rescue) {
  ProfileWriteString("Oletus", DeclinedKey(rescue.file),
                     std::to_string(static_cast<long long>(rescue.written)) + "|" + rescue.own, IniPath());
}

// "Ei" is the default: Enter leaves the files as they are, offered again.
bool AskToOpenRescue(Hwnd window, const Rescue& offer) {
  const std::string own = IsCompetitionPath(offer.own) ? offer.own : std::string();
  std::tm t {};
  localtime_r(&offer.written, &t);
  char when[64];
  std::strftime(when, sizeof when, "%d.%m.%Y klo %H:%M:%S", &t);
  const std::string question = "Edellinen istunto p\xe4\xe4ttyi tallentamatta. Avataanko pelastettu kilpailu" +
                               (own.empty() ? std::string() : " (" + own + ")") + "?\n" + offer.file +
                               ", talletettu " + when + " (" + AgeText(offer.written) + ")";
  if (MessageBox(window, question, "Pelastettu kilpailu", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES)
    return true;
  RememberDeclined(offer);
  return false;
}

// Opens a rescue as the competition it was rescued from: it is saved under its own name,
// and until then it counts as unsaved.
bool OpenRescue(Hwnd window, const Rescue& offer) {
  if (OpenCompetitionInWindow(window, offer.file) < 0) return false;
  ProfileWriteString("Oletus", DeclinedKey(offer.file), std::nullopt, IniPath());
  const std::string own = IsCompetitionPath(offer.own) ? offer.own : std::string();
  // What the peers had not got waits beside the competition's own file.
  LoadOutboxes(own);
  if (!own.empty()) {
    // The comments file was written as comments came, the rescue's is a copy of an
    // earlier moment with what its journal gave back at the open: what the competition's
    // own holds stays (comments accepted since the rescue was made, a comment cleared
    // since stays cleared), and what the journal gave back is taken as the rescue holds it.
    TakeRescuedComments(offer.file, own);
    SetWindowText(window, own);
    ProfileWriteString("Oletus", "File", own, IniPath());
  } else {
    SetWindowText(window, WorkFolderTitle());
    ProfileWriteString("Oletus", "File", std::nullopt, IniPath());
  }
  Event().saveState = -1;
  SetStatusText("Pelastettu kilpailu avattu tiedostosta " + offer.file + ", talleta se kilpailutiedostoksi", 0);
  return true;
}

// The last session ended without saving its work (the emergency save, or a kill after
// an interim save that held unsaved changes), or a rescue was declined earlier: the
// newest file that holds that work is offered before anything else is opened. True when
// it was opened.
bool OfferRescuedCompetition(Hwnd window) {
  const std::string rescuedOwn = ProfileGetString("Oletus", kRescueKey, "\x01", IniPath());
  const std::optional<std::string> interimOwn = UnsavedInterimSave();
  // Asked once as this session's rescue; declined, its own record offers it again.
  if (rescuedOwn != "\x01") ProfileWriteString("Oletus", kRescueKey, std::nullopt, IniPath());
  const std::string recovery = WorkFilePath("recovery.tmp");
  const std::string interimFile = WorkFilePath("valitalletus.tmp");
  std::optional<Rescue> offer;
  auto consider = [&offer](const std::optional<Rescue>& r) {
    if (r && (!offer || r->written > offer->written)) offer = r;
  };
  if (rescuedOwn != "\x01") consider(RescueFile(recovery, rescuedOwn));
  if (interimOwn) consider(RescueFile(interimFile, *interimOwn));
  for (const Rescue& declined : DeclinedRescues()) consider(declined);
  if (!offer) return false;
  if (!AskToOpenRescue(window, *offer)) return false;
  return OpenRescue(window, *offer);
}

void LogEnd() {
  const LocalTime t = NowLocal();
  char text[64];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d  kello %02d:%02d:%02d", t.day, t.month, t.year, t.hour,
                t.minute, t.second);
  AppendLog("Tikora lopetus:", text);
}

}  // namespace

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

int HexToBytes(const char* text, uint8_t* out, int length) {
  int written = 0;
  for (int i = 0; i < length; i += 2)
    out[written++] = static_cast<uint8_t>(HexDigitValue(text[i]) << 4 | HexDigitValue(text[i + 1]));
  return written;
}

std::string SystemErrorText(int error) { return std::strerror(error); }

Rect ParseWindowPlacement(std::string_view text) {
  int left = 0, top = 0, right = 0, bottom = 0;
  const std::string t(text);
  if (std::sscanf(t.c_str(), " %d,%d, %d,%d ", &left, &top, &right, &bottom) == 4 && right > left &&
      bottom > top)
    return Rect{left, top, right, bottom};
  return Rect{10, 10, 800, 600};
}

void AfterCompetitionOpened(Hwnd window, std::string_view path) {
  AppStateData& app = AppState();
  if (app.relayLamp >= 0) FreeLamp(app.relayLamp);
  app.relayLamp = HasRelayClasses() ? AllocLamp(15, kLampData) : -1;
  // The class dialogs start from the first class of the competition just opened, not
  // from an index of the one before.
  ClassSelection().currentClass = 1;
  const std::string file(path);
  SetWindowText(window, file);
  LoadCorrectEstimates(file);
  ProfileWriteString("Oletus", "File", file, IniPath());
  if (const Hmenu menu = GetMenu(window)) {
    EnableMenuItem(menu, CmdReadCompetition, MF_BYCOMMAND | MF_GRAYED);
    ModifyMenu(menu, CmdRecentOpened, MF_BYCOMMAND | MF_STRING, CmdRecentOpened, file);
    EnableMenuItem(menu, CmdRecentOpened, MF_BYCOMMAND | MF_GRAYED);
    EnableMenuItem(menu, CmdRecentSaved, MF_BYCOMMAND | MF_GRAYED);
  }
  // The scroll bar spans the time list the file brought, which is as the file holds it.
  UpdateTimeScrollRange();
  TakeTimeListAsSaved();
  InvalidateWindow(window);
}

int StartUp(Hwnd mainWindow) {
  InstallProgramHooks(mainWindow);
  PrintStateData& print = PrintState();
  if (print.printStream) fclose(print.printStream);
  print.printStream = nullptr;
  print.owner = mainWindow;
  LoadSettings();
  for (ClassRecord& c : Event().classTable) {
    c.athletes = 0;
    c.seq = 0;
  }
  print.printLineNo = kNoPageOpen;
  AddRecentFiles(mainWindow);
  ConnectDevices(mainWindow);
  StartNetworkRoles(mainWindow);
  StartSerialServerRole(mainWindow);
  return 0;
}

LResult OnCreate(Hwnd window, uint32_t, WParam, LParam) {
  AppState().mainWindow = window;
  SetMenu(window, LoadMenu(MainMenuTemplate()));
  SetSelectedTimeRow(0);
  RegisterHotKey(window, kHotKeyF10, 0, VK_F10);
  RegisterHotKey(window, kHotKeyF02, 0, VK_F2);
  if (!CreateMainToolbar(window) || !CreateStatusBar(window)) return -1;
  SetTimer(window, kMainTimer, 1000);
  DragAcceptFiles(window, true);
  return 0;
}

LResult OnDropFiles(Hwnd window, uint32_t, WParam, LParam lParam) {
  const DroppedFiles* files = GetDroppedFiles(lParam);
  if (!files || files->size() != 1) {
    MessageBox(window, "Vain yksi kisatiedosto kerrallaan", kAsk, MB_OK);
    return 0;
  }
  if (Event().CompetitorCount() >= 1 || Event().ClassCount() >= 2) {
    if (!AskYesToDiscard(window, LoadString(kStringClearOldCompetition).c_str())) return 0;
  }
  ClearCompetition();
  InvalidateWindow(window);
  OpenCompetitionInWindow(window, files->front());
  return 0;
}

LResult OnClose(Hwnd window, uint32_t, WParam, LParam lParam) {
  if (AskEcbMonitorToClose() != 0) return 0;
  // Unhandled reads in the tag reading window may keep the program open.
  if (const Hwnd tokens = TokenWindow()) {
    if (SendDialogMessage(tokens, WM_COMMAND, kTokenDone, lParam) != 0) return 0;
    OnForeignTag(window, kForeignTagClose, 0);
  }
  EventData& e = Event();
  auto unsaved = [&e] { return e.saveState < 0 || e.changeCounter.Value() >= 1; };
  if (unsaved()) {
    SendMessage(window, WM_COMMAND, CmdSaveAs, 0);
    if (unsaved() && !AskYesToDiscard(window, "Muutokset j\xe4tet\xe4\xe4n tallentamatta ?")) return 0;
  }
  if (CountTimeListRows() > 0 && !AskYesToDiscard(window, "Ruudun ajat saavat h\xe4vit\xe4 ?")) return 0;
  // Only a bound device has a link to let go.
  if (AnyDeviceBound() && !AskYes(window, "Yhteys laitteisiin saa katketa ?")) return 0;
  MarkSessionClosed();
  // A rescue written while the session went on (a command that failed) is not offered
  // after a close the operator consented to.
  ForgetRescue();
  CloseMainWindow(window);
  return 0;
}

void CloseMainWindow(Hwnd window) {
  EventData& e = Event();
  SendMessage(window, WM_COMMAND, 40008, 3);
  SendMessage(window, WM_COMMAND, 40009, 3);
  SendMessage(window, WM_COMMAND, 40216, 3);
  SendMessage(window, WM_COMMAND, CmdCompetitorFollow, -1);
  SendMessage(window, WM_COMMAND, CmdSplitForecast, -1);
  for (int c = 1; c <= e.ClassCount() && c < e.MaxClasses(); ++c) {
    ClassRecord& cls = ClassAt(c);
    if (cls.followWindow && IsWindow(cls.followWindow)) DestroyWindow(cls.followWindow);
    cls.followWindow = 0;
  }
  CloseDeviceWindows();
  ReleasePrinter();
  PrintStateData& print = PrintState();
  if (print.printStream) fclose(print.printStream);
  print.printStream = nullptr;
  // Every device and network thread is joined here, before the tables go with the window.
  DisconnectDevices();
  StopNetworkRoles();
  DestroyWindow(window);
  TakeProgramDate();
  LogEnd();
}

LResult OnDestroy(Hwnd window, uint32_t, WParam, LParam) {
  const Rect r = GetWindowRect(window);
  char placement[64];
  std::snprintf(placement, sizeof placement, " %d,%d, %d,%d ", r.left, r.top, r.right, r.bottom);
  ProfileWriteString("Oletus", "window", placement, IniPath());
  {
    EventData& e = Event();
    std::lock_guard<std::recursive_mutex> lock(e.dataLock);
    FreePointLists(7, true);
  }
  UnregisterHotKey(window, kHotKeyF10);
  UnregisterHotKey(window, kHotKeyF02);
  AppState().mainWindow = 0;
  PostQuitMessage(0);
  return 0;
}

uint64_t TimeListFingerprint() {
  // FNV-1a over what the list file keeps of each row, in list order.
  uint64_t hash = 0;
  const int rows = CountTimeListRows();
  if (rows <= 0) return 0;
  hash = 1469598103934665603ull;
  auto add = [&hash](uint64_t v) {
    for (int b = 0; b < 8; ++b) {
      hash ^= (v >> (8 * b)) & 0xFF;
      hash *= 1099511628211ull;
    }
  };
  const TimeEntry* row = GetTimeEntryAt(0);
  for (int n = 0; n < rows && row; ++n, row = row->next) {
    add(static_cast<uint64_t>(static_cast<uint32_t>(row->time)));
    add(static_cast<uint64_t>(static_cast<uint16_t>(row->competitor)) | static_cast<uint64_t>(row->flags) << 16 |
        static_cast<uint64_t>(static_cast<uint8_t>(row->source)) << 24);
  }
  return hash == 0 ? 1 : hash;
}

void TakeTimeListAsSaved() {
  Event().savedTimeRows = TimeListFingerprint();
  Times().unsavedChanges = 0;
}

bool TimeListUnsavedHere() { return CountTimeListRows() > 0 && TimeListFingerprint() != Event().savedTimeRows; }

bool HasUnsavedWork() {
  const EventData& e = Event();
  // Captured times count as work until the competition file holds them as they are.
  return e.saveState < 0 || e.changeCounter.Value() >= 1 || TimeListUnsavedHere();
}

namespace {

// A rescue the operator declined is not written over: its files (the competition and its
// companions, all of one name) move to a name of their own, offered as before.
void KeepDeclinedRescueAside(const std::string& path) {
  const std::optional<Rescue> declined = DeclinedRescue(path);
  if (!declined) return;
  std::error_code error;
  const std::filesystem::path file(NativePath(path));
  const std::string stem = file.stem().string();
  char when[32];
  std::tm t {};
  localtime_r(&declined->written, &t);
  std::strftime(when, sizeof when, "-%Y%m%d-%H%M%S", &t);
  const std::string keptStem = stem + when;
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), error)) {
    const std::filesystem::path& p = entry.path();
    if (p.stem().string() != stem) continue;
    std::filesystem::rename(p, p.parent_path() / (keptStem + p.extension().string()), error);
    if (error) {
      AppendLog("Pelastusta ei voitu siirt\xe4\xe4:", p.string().c_str());
      return;
    }
  }
  const std::string kept = WorkFilePath(keptStem + file.extension().string());
  ProfileWriteString("Oletus", DeclinedKey(path), std::nullopt, IniPath());
  if (std::optional<Rescue> moved = RescueFile(kept, declined->own)) RememberDeclined(*moved);
  AppendLog("Avaamaton pelastus s\xe4ilytetty:", kept.c_str());
}

}  // namespace

void ForgetRescue() { ProfileWriteString("Oletus", kRescueKey, std::nullopt, IniPath()); }

int OfferDeclinedRescue(Hwnd window, const std::function<void()>& clear) {
  // Newest first, each until one is taken; the interim save is what the command opens
  // anyway.
  for (const Rescue& declined : DeclinedRescues()) {
    if (declined.file == WorkFilePath("valitalletus.tmp")) continue;
    if (!AskToOpenRescue(window, declined)) continue;
    clear();
    return OpenRescue(window, declined) ? 1 : -1;
  }
  return 0;
}

void ForgetDeclinedInterimSave() {
  ProfileWriteString("Oletus", DeclinedKey(WorkFilePath("valitalletus.tmp")), std::nullopt, IniPath());
}

void KeepDeclinedInterimSaveAside() { KeepDeclinedRescueAside(WorkFilePath("valitalletus.tmp")); }

int EmergencySave(Hwnd window, const OperatorNotice& notice) {
  EventData& e = Event();
  // Everything is in the competition's own file: there is nothing to rescue, and the next
  // start must not say that the session ended without saving.
  if (!HasUnsavedWork()) return kNothingToRescue;
  const std::string path = WorkFilePath("recovery.tmp");
  KeepDeclinedRescueAside(path);
  const std::string oldPath = GetWindowText(window);
  // The rescue is not the competition file: what the counter held stays unsaved (the save
  // resets the counter), added to what earlier emergency or interim saves left unsaved. A
  // save that fails leaves the count as it was.
  const int32_t before = e.saveState;
  if (e.changeCounter.Value() > 0)
    e.saveState = (before < 0 ? before : 0) - static_cast<int32_t>(e.changeCounter.Value());
  const int result = SaveCompetitionFile(path, notice);
  if (result < 0) e.saveState = before;
  if (result >= 0) {
    CarryCommentFile(IsCompetitionPath(oldPath) ? oldPath : std::string(), path);
    // Only a file that was written may become the last competition.
    ProfileWriteString("Oletus", "File", path, IniPath());
    // A rescue of a rescue keeps the name of the competition it came from.
    ProfileWriteString("Oletus", kRescueKey, IsCompetitionPath(oldPath) && oldPath != path ? oldPath : "",
                       IniPath());
  }
  return result;
}

LResult OnQueryEndSession(Hwnd window, uint32_t, WParam, LParam) {
  EmergencySave(window, NoticeBox(window));
  return 1;
}

bool StartProgram(std::string_view commandLine, bool show, int* exitCode) {
  const std::string className = LoadString(kStringClassName);
  const std::string title = LoadString(kStringTitle);
  (void)className;
  SetWorkFolder(commandLine.empty() ? CurrentFolder() : NativePath("C:\\Tikora\\"));

  if (FILE* ini = std::fopen(NativePath(IniPath()).c_str(), "rb")) {
    std::fclose(ini);
  } else {
    MessageBox(0, SystemErrorText(errno), IniPath(), MB_OK | MB_ICONERROR);
    *exitCode = -1;
    return false;
  }

  WindowDescription windowDescription;
  windowDescription.text = title;
  windowDescription.style = WS_OVERLAPPEDWINDOW | WS_VSCROLL;
  windowDescription.rect = ParseWindowPlacement(ProfileGetString("Oletus", "window", kDefaultWindowPlacement, IniPath()));
  windowDescription.proc = MainWindowProc;
  const Hwnd main = CreateWindowFrom(windowDescription);
  if (!main) {
    *exitCode = 0;
    return false;
  }
  AppState().mainWindow = main;
  Times().Reset();

  StartUp(main);
  LayoutMainWindow(main);
  ShowWindow(main, show);
  UpdateWindow(main);
  SetSelectedTimeRow(0);
  Event().saveState = 0;

  const bool rescued = OfferRescuedCompetition(main);
  // Set after the offer: until the operator closes, a kill leaves it for the next start.
  MarkSessionOpen();
  if (rescued) {
    // The rescued competition comes first.
  } else if (!commandLine.empty()) {
    OpenCompetitionInWindow(main, WithoutQuotes(commandLine));
  } else {
    SetUpEmptyCompetition(main);
  }
  // The roles' notices come once the competition is open: while they stand, the
  // workstation takes its peers' blocks and catches up, the operator there or not.
  ShowStartedNotices(main);
  *exitCode = 0;
  return true;
}

int WinMain(std::string_view commandLine, bool show) {
  int code = 0;
  // Caught from the start: a session that ends while a competition is being opened still
  // gets its emergency save once the window is there.
  InstallSessionEndSignals();
  if (!StartProgram(commandLine, show, &code)) {
    RemoveSessionEndSignals();
    return code;
  }
  SetSessionEndWindow(MainWindow());
  code = RunMessageLoop();
  RemoveSessionEndSignals();
  return code;
}

}  // namespace tikora
