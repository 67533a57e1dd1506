/*
 * Carries out the main window's own menu commands and passes the dialogs of other subsystems to
 * their owners. MainWindowCommand offers a command first to TimeListCommand, then to the
 * kForeignDialogs table and last to its own switch, so an id taken at one step does not reach the
 * next. The helpers above it work directly on shared state, such as the event, the class selection
 * and the print state, and several tell their outcome in the status bar. TimeListMessage is the
 * counterpart for window messages, called through the timeListMessage route.
 */
#include "mainwindow/menu_commands.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/event_data.h"
#include "core/log.h"
#include "mainwindow/file_commands.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "mainwindow/about_box.h"
#include "services/capture.h"
#include "mainwindow/captured_times.h"
#include "services/class_selection.h"
#include "services/file_dialog.h"
#include "mainwindow/follow_windows.h"
#include "services/history_window.h"
#include "mainwindow/main_window.h"
#include "services/settings.h"
#include "mainwindow/settings_dialogs.h"
#include "mainwindow/startup.h"
#include "services/status_bar.h"
#include "services/time_assign.h"
#include "services/time_list.h"
#include "mainwindow/time_row.h"
#include "mainwindow/time_view.h"
#include "network/change_distribution.h"
#include "network/event_apply.h"
#include "network/event_output.h"
#include "network/output_ports.h"
#include "network/xml_transfer.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"
#include "registration/licence_db.h"
#include "registration/class_maintenance.h"
#include "results/list_headings.h"
#include "results/list_page_header.h"
#include "results/print_layer.h"
#include "results/transfer_params.h"

namespace tikora {

using namespace platform;

namespace {

// Dialogs of the other subsystems, opened through their entry points.
enum class Owner { Registration, Starts, Devices, Results, Disciplines, Formats, Network };

// Pairs a command id with the subsystem that opens its dialog. The id is passed on unchanged, so
// one entry point can tell its dialogs apart, such as 1063 and 40016.
struct ForeignDialog {
  int command;
  Owner owner;
};

// An id listed here hides a case of the same number in MainWindowCommand's switch. Commands 1050
// and 1081 also end in another subsystem but are left out, because their parameters have to be
// prepared first.
constexpr ForeignDialog kForeignDialogs[] = {
    {1035, Owner::Registration},  // Lisenssit
    {1052, Owner::Registration},  // SEURA_HOMMAT
    {1078, Owner::Registration},  // Lisenssit with the e-mail file fields
    {1088, Owner::Registration},  // Viestit
    {40006, Owner::Registration},  // TARKISTUS
    {40021, Owner::Registration},  // SARJAEXTRA
    {40022, Owner::Registration},  // MASSAILMO
    {40040, Owner::Registration},  // Leikepoyta
    {40073, Owner::Registration},  // ILMO_TILANNE
    {1076, Owner::Starts},  // Oletus_ajat
    {1093, Owner::Starts},  // Arvonta
    {1114, Owner::Starts},  // Takaaajo
    {40015, Owner::Starts},  // PuuttuvatNrot
    {40017, Owner::Starts},  // Olvar_Korjaus
    {40209, Owner::Starts},  // Olvar_Korjaus, starter errors
    {40055, Owner::Starts},  // SPRINTTISTARTTI
    {40056, Owner::Starts},  // SIIRTO
    {1043, Owner::Devices},  // SARJA_PORTTI
    {40151, Owner::Devices},  // TAGI_ILMO
    {40011, Owner::Devices},  // TOKENIT
    {1048, Owner::Results},  // SEURA_TULOKSET
    {1063, Owner::Results},  // SARJATILANNE
    {1073, Owner::Results},  // LAHTO_LISTAT
    {1083, Owner::Results},  // CSVTULOKSET
    {40001, Owner::Results},  // TULOKSET
    {40016, Owner::Results},  // SARJATILANNE, split standings
    {40030, Owner::Results},  // LAAJAT_TULOSTEET
    {40045, Owner::Results},  // KISAHALLINTA
    {40047, Owner::Results},  // STT_TULOKSET
    {40054, Owner::Results},  // TULOKSET, ticked start lists
    {40160, Owner::Results},  // VALIAIKATULOSTEET
    {40023, Owner::Disciplines},  // JOUKKOSARJA
    {40034, Owner::Disciplines},  // KIERROKSET
    {40044, Owner::Disciplines},  // SAKOT
    {40049, Owner::Disciplines},  // AMMUNTA
    {40132, Owner::Formats},  // FISLIST
    {40078, Owner::Network},  // XML transfer settings
};

// Gives a reference to the live route, so a replacement made in CommandRoutes() is used here too.
// Network leaves the switch and shares the final return, which gives the function a value on every
// path.
CommandRoutesData::Route& RouteOf(Owner owner) {
  CommandRoutesData& r = CommandRoutes();
  switch (owner) {
    case Owner::Registration: return r.registration;
    case Owner::Starts: return r.starts;
    case Owner::Devices: return r.devices;
    case Owner::Results: return r.results;
    case Owner::Disciplines: return r.disciplines;
    case Owner::Formats: return r.formats;
    case Owner::Network: break;
  }
  return r.network;
}

LResult OpenClassMaintenanceDialog(Hwnd window, WParam wParam) {
  // A reference into the shared selection: the assignments below change the current class for the
  // whole program.
  int& current = ClassSelection().currentClass;
  // Brings the class into range before the dialog sees it: with 12 classes, 0 becomes 1 and 15
  // becomes 12. The inner max keeps the upper bound at 1 when there are no classes, as std::clamp
  // must not get an upper bound below the lower one.
  current = std::clamp(current, 1, std::max(Event().ClassCount(), 1));
  const LResult chosen = CommandRoutes().registration(window, 1050, wParam, current);
  // The class count is read again here, so the answer is judged by the number of classes after the
  // dialog. An answer outside the range leaves the selection as it was.
  if (chosen >= 1 && chosen <= Event().ClassCount()) current = static_cast<int>(chosen);
  return 0;
}

// The request goes through the chooser, the file check and, when needed, the choice of a class;
// giving up at any of them returns 0 with nothing read.
LResult ReadExcelCsv(Hwnd window, WParam wParam) {
  std::string name = ProfileGetString("Excel", "Kansio", WorkFolder(), IniPath());
  // Either kind of slash counts as a separator, and one is added only when the folder lacks it. An
  // empty folder gets none, since "/" alone would point to the root.
  if (!name.empty() && name.back() != '\\' && name.back() != '/') name += '/';
  name += "*.csv";
  // name goes in as a search pattern and comes back as the chosen file.
  if (!AskFileName(window, 0, "csv", "Mist\xe4 siirret\xe4\xe4n", name, "Excel Files|*.csv|")) return 0;
  // The chooser lets a typed name through: a file that is not there is told before the
  // class is asked for.
  if (std::error_code error; !std::filesystem::is_regular_file(NativePath(name), error)) {
    AppendLog("Tiedosto puuttuu:", name.c_str());
    MessageBox(window, "Tiedosto puuttuu", name, MB_OK | MB_ICONSTOP);
    return 0;
  }
  CsvImportRequest request{name, LoadImportParams(IniPath(), "Excel")};
  // A negative column means that the import settings name no class column, so the operator chooses
  // one class, which becomes the current class before the import starts.
  if (request.classColumn < 0) {
    const int cls = SelectClass(window, kNoHeader);
    if (cls < 1) return 0;
    ClassSelection().currentClass = cls;
    request.classColumn = -1;
  }
  // The request lives on this function's stack and travels as a bare pointer in lParam. The route
  // must be done with it before returning; a receiver that kept or posted the pointer would be
  // left with a dangling one.
  return CommandRoutes().formats(window, 1081, wParam, reinterpret_cast<LParam>(&request));
}

// The print output goes to a text file: appended to, as the file of the settings is at
// start-up, so nothing printed before is lost; a file that cannot be opened is told and
// the previous output stays.
LResult PrintToFile(Hwnd window) {
  std::string name = ProfileGetString("Tulostus", "Kansio", WorkFolder(), IniPath());
  if (!name.empty() && name.back() != '\\' && name.back() != '/') name += '/';
  name += "*.txt";
  // Up to this point nothing has been changed, so a cancelled chooser leaves the current output
  // alone.
  if (AskFileName(window, 1, "txt", "Valitse tulostustiedosto", name, "txt-tiedosto|*.txt|") != 1) return 0;
  PrintStateData& ps = PrintState();
  // The output is switched before the file is opened, so a failed open has to be undone with
  // RestorePrintOutput. Both calls return the value for pageLines, which must be stored each time
  // to match the output in use.
  ps.pageLines = static_cast<int16_t>(SwitchPrintOutput(kPrintModeFile));
  // Mode "ab" creates a missing file and otherwise writes at its end, without translating line
  // ends.
  ps.printStream = std::fopen(NativePath(name).c_str(), "ab");
  if (!ps.printStream) {
    MessageBox(window, name + "\n" + SystemErrorText(errno), "Virhe", MB_OK | MB_ICONERROR);
    ps.pageLines = static_cast<int16_t>(RestorePrintOutput());
    return -1;
  }
  if (const Hmenu menu = GetMenu(window)) {
    const std::string text = "&Tulostus tiedostoon " + name;
    // A text too long for the buffer size leaves the menu item's old wording in place; the output
    // is the new file all the same, and the check marks below are still set.
    if (text.size() < kFileNameBuffer)
      ModifyMenu(menu, kCmdPrintToFile, MF_BYCOMMAND | MF_STRING, kCmdPrintToFile, text);
    ModifyMenu(menu, kCmdSelectPrinter, MF_BYCOMMAND | MF_STRING, kCmdSelectPrinter, "&Valitse kirjoitin");
    CheckMenuItem(menu, kCmdPrintToFile, MF_BYCOMMAND | MF_CHECKED);
    CheckMenuItem(menu, kCmdSelectPrinter, MF_BYCOMMAND | MF_UNCHECKED);
  }
  return 0;
}

// The clock time goes to the output ports and workstations; with none of them there is
// nothing to reach, and the operator is told so.
LResult SyncClocks(Hwnd window) {
  // One reachable target is enough: the command gives up only when the output mask is empty and
  // the graphics port has no slot either.
  if (EventOutputMask() == 0 && EventOutput().graphicsPortSlot == 0) {
    MessageBox(window, "Ei yhteyksi\xe4 kelloihin eik\xe4 ty\xf6" "asemiin", "Tahdista kellot", MB_OK);
    return 0;
  }
  AnnounceEvent('@', 0, GetClockTime(kPrecisionSeconds), 0);
  return 0;
}

// Prints the page header, an empty row and then the time list in the order of its links, head
// first. printLineNo takes the number that PrintLine returns after each row, so the print state
// keeps up with the paper; the end of the page and kPrintEnd close the job.
LResult PrintTimeListStatus() {
  PrintListPageHeader(-1, 60, GetHeaderText("KTOT", "Tilanne"));
  PrintState().printLineNo = PrintLine(kPrintRow, "");
  std::string text;
  for (TimeEntry* row = Times().head; row; row = row->next) {
    BuildTimeRowText(row, text);
    PrintState().printLineNo = PrintLine(kPrintRow, text);
  }
  EndPrintPage(0);
  PrintLine(kPrintEnd);
  return 0;
}

// The work of a command that opens no window is told in the status bar.
void Say(const char* format, int count) {
  // The format must hold exactly one %d, as count is the only argument. A text longer than 127
  // characters is cut.
  char text[128];
  snprintf(text, sizeof text, format, count);
  SetStatusText(text, 0);
}

// A rewrite of every competitor's name cannot be taken back: asked first, "Ei" by default.
bool AskToRewriteAllNames(Hwnd window, const std::string& what) {
  char count[32];
  snprintf(count, sizeof count, "%d", Event().CompetitorCount());
  const std::string text = what + "?\nKaikkien kilpailijoiden (" + count + ") nimet muuttuvat.";
  // Any answer but IDYES counts as a refusal, also when the box is merely closed. The status bar
  // then says that nothing was done, and the caller must return without touching the names.
  if (MessageBox(window, text, "Varmistus", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES) return true;
  SetStatusText(what + ": ei tehty", 0);
  return false;
}

LResult UncapitalizeNames(Hwnd window) {
  if (!AskToRewriteAllNames(window, "Isot kirjaimet nimist\xe4 pois")) return 0;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    Competitor& c = CompetitorAt(i);
    // The whole fixed-size field is handed over with its length, so the name is changed in place.
    // The club is treated the same way.
    CapitalizeName(c.name.data(), static_cast<int>(c.name.size()));
    CapitalizeName(c.club.data(), static_cast<int>(c.club.size()));
  }
  Say("Isot kirjaimet poistettu nimist\xe4: %d kilpailijaa", Event().CompetitorCount());
  return 0;
}

// One byte is replaced by one byte, so a converted text cannot outgrow its field. The loop covers
// the full array and does not stop at the end of the text.
template <size_t N>
void ConvertField(std::array<char, N>& field, bool toOem) {
  for (char& ch : field) {
    // Through unsigned char, so that a letter above 127 does not become a negative number where
    // char is signed.
    const auto b = static_cast<unsigned char>(ch);
    ch = static_cast<char>(toOem ? Cp1252ToCp850(b) : Cp850ToCp1252(b));
  }
}

// The conversion does not recognise text that is already converted. The letter \xe4 becomes 0x84
// in the DOS set; a second run in the same direction would take that 0x84 for a different Windows
// character and change it again.
LResult ConvertCharset(Hwnd window, int command) {
  const bool toOem = command == 1096;
  if (!AskToRewriteAllNames(window, toOem ? "Muunna DOS-merkist\xf6\xf6n" : "Muunna Windows-merkist\xf6\xf6n")) return 0;
  // Classes are numbered from 1 to ClassCount(), so the end is included, and slot 0 is converted
  // along with them. Competitors below run from 0 to one less than their count.
  for (int cls = 0; cls <= Event().ClassCount(); ++cls) {
    ConvertField(ClassAt(cls).name, toOem);
  }
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    ConvertField(CompetitorAt(i).name, toOem);
    ConvertField(CompetitorAt(i).club, toOem);
  }
  Say(toOem ? "Nimet muunnettu DOS-merkist\xf6\xf6n: %d kilpailijaa" : "Nimet muunnettu Windows-merkist\xf6\xf6n: %d kilpailijaa",
      Event().CompetitorCount());
  return 0;
}

// Puts the competitor given by FindNextStarter into a free row of the time list. With nobody to
// fetch the operator is told; with no free row the list stays as it was.
LResult FetchArrivals(Hwnd window) {
  TimeValue earliest = 0;
  const int competitor = FindNextStarter(&earliest);
  if (competitor < 0) {
    SetStatusText("Ei haettavia tulijoita", 0);
    return 0;
  }
  TimeEntry* row = GetFreeTimeEntry(SelectedTimeRow());
  if (!row) return 0;
  row->competitor = static_cast<int16_t>(competitor);
  // The flag is added to those the row already has. The view is refreshed only after both fields
  // are set, so the new row is drawn complete.
  row->flags |= kEntryInUse;
  RefreshTimeView(window);
  return 0;
}

// The class maintenance window's "Tyhjät" from the main menu: the classes are moved
// the same way.
LResult MoveEmptyClassesLastFromMenu() {
  // The result counts moves, not empty classes, and 0 means that the order was already right or
  // that there was nothing to move.
  const int moves = MoveEmptyClassesLast();
  if (moves > 0)
    Say("Tyhj\xe4t sarjat siirretty viimeisiksi: %d siirtoa", moves);
  else
    SetStatusText("Ei siirrett\xe4vi\xe4 tyhji\xe4 sarjoja", 0);
  return 0;
}

// The record is passed on first and applied afterwards, so the ports and the network get it
// exactly as it arrived. A message without a payload does nothing.
LResult ProcessResultMessage(LParam lParam) {
  const std::string* record = PayloadValue<std::string>(lParam);
  if (!record) return 0;
  // The network queue gets the record only while output slot 7 is in the mask; SendToOutputPorts
  // is called for each record regardless.
  if (EventOutputMask() & OutputSlotBit(7)) QueueNetMessage(static_cast<int>(record->size()), record->c_str());
  SendToOutputPorts(static_cast<int>(record->size()), record->c_str());
  ShowAppliedChange(ApplyEventRecord(*record));
  return 0;
}

}  // namespace

LResult MainWindowCommand(Hwnd window, int commandId, WParam wParam, LParam lParam) {
  // A true answer means that the time list has taken the command, and nothing below sees it.
  if (TimeListCommand(window, commandId, wParam, lParam)) return 0;
  for (const ForeignDialog& d : kForeignDialogs)
    if (d.command == commandId) return RouteOf(d.owner)(window, commandId, wParam, lParam);
  switch (commandId) {
    case CmdApplyEventRecord: return ProcessResultMessage(lParam);
    case CmdAbout: ShowAboutBox(window); return 0;
    case CmdSettings: OpenSettingsDialog(window); return 0;
    case CmdFolders: OpenFoldersDialog(window); return 0;
    case CmdPcClock: OpenPcClockDialog(window); return 0;
    // Posted, not called, so this command returns before the window begins to close. WM_CLOSE then
    // takes the usual way through the message table to OnClose.
    case 1014: PostMessage(window, WM_CLOSE, 0, 0); return 0;
    case 1050: return OpenClassMaintenanceDialog(window, wParam);
    case 1081: return ReadExcelCsv(window, wParam);
    case 1085: return PrintToFile(window);
    case 1340: return PrintTimeListStatus();
    case 40139: return UncapitalizeNames(window);
    case 1096:
    case 1098: return ConvertCharset(window, commandId);
    case 40043: return SyncClocks(window);
    case CmdFetchNextArrival: return FetchArrivals(window);
    case CmdToggleJournal: return ToggleJournalWindow(window, lParam);
    case CmdJournalFont: return ChooseJournalFont(window);
    case 40280:
    case 40285:
    case 40286:
    case 40287:
    case 40288:
    case 40289: return ChooseEventColour(window, commandId);
    case CmdBestSplits: return ToggleBestSplitsWindow(window, lParam);
    case CmdFinishFollow: return ToggleFinishFollowWindow(window, lParam);
    case CmdClassFollow:
      // The menu item "Siirrä tyhjät sarjat viimeisiksi" shares the id of the class
      // follow request and brings no class (lParam 0): it does what it says.
      if (lParam == 0) return MoveEmptyClassesLastFromMenu();
      return ToggleClassFollowWindow(window, wParam, lParam);
    case CmdCompetitorFollow: return ShowCompetitorFollow(window, lParam);
    case CmdSplitForecast: return ShowSplitForecast(window, lParam);
    case CmdFollowClassOfRow: return FollowClassOfRow(window);
    case 40061: ReclassByLicenceDb(window); return 0;
    case 40267: OpenChooseClasses(window); return 0;
    case CmdTimeWindow: ShowTimeWindow(window); return 0;
    default: return 0;
  }
}

// The file commands need only the window and the id; both message parameters are dropped here.
LResult CompetitionFileCommand(Hwnd window, int commandId, WParam, LParam) {
  return FileCommand(window, commandId);
}

// Unpacks the message parameters for the time list's handlers. It must accept each message that
// the main window's table sends to the time list: one missing from the switch would silently get
// the default procedure.
LResult TimeListMessage(Hwnd window, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_PAINT: PaintTimeList(window); return 0;
    case WM_KEYDOWN: return OnKeyDown(window, static_cast<uint32_t>(wParam));
    case WM_CHAR: return OnChar(window, static_cast<char>(wParam));
    case WM_HOTKEY:
      // F2 (the key, the menu, the class status's limit) writes the interim save: a
      // declined one is not written over.
      if (static_cast<int>(wParam) == kHotKeyF02) KeepDeclinedInterimSaveAside();
      return OnHotKey(window, wParam);
    case WM_CONTEXTMENU: return OnContextMenu(window, wParam, lParam);
    // Both joysticks share one handler, told apart by the index 0 or 1.
    case MM_JOY1BUTTONDOWN: return OnJoyButtonDown(window, 0, wParam);
    case MM_JOY2BUTTONDOWN: return OnJoyButtonDown(window, 1, wParam);
    case WM_LBUTTONDBLCLK: return OnLButtonDblClk(window, lParam);
    case WM_LBUTTONDOWN: return OnLButtonDown(window, lParam);
    case WM_SIZE:
    // A size message comes by way of OnSize, which has already placed the toolbar and the status
    // bar; a move comes here directly.
    case WM_MOVE: LayoutMainWindow(window); return 0;
    case WM_VSCROLL: return OnVScroll(window, wParam);
    case MsgAddTime: return OnAddTime(window, wParam, lParam);
    case MsgAddNumberTime: return OnAddNumberTime(window, wParam, lParam);
    case MsgAddCompetitorTime: return OnAddCompetitorTime(window, wParam, lParam);
    case WM_ACTIVATE: return OnActivate(window, wParam);
    // Also reached when another caller uses the route with a message that the time list does not
    // know.
    default: return DefWindowProc(window, message, wParam, lParam);
  }
}

}  // namespace tikora
