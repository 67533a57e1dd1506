#include "mainwindow/main_window.h"

#include "services/status_bar.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"

namespace tikora {

using namespace platform;

namespace {

// A room that does not serve a command yet says so; the operator is told in a box
// rather than left with a command that does nothing.
// Only the operator's own commands (the menu, an accelerator, a toolbar button) get the
// box: the program's internal sends, such as the closing calls with their own lParam,
// stay quiet.
bool FromOperator(LParam lParam) {
  if (lParam == 0) return true;
  const auto control = static_cast<Hwnd>(lParam);
  return static_cast<LParam>(control) == lParam && IsWindow(control) &&
         GetWindowKind(control) == WindowKind::Toolbar;
}

LResult Served(Hwnd window, LParam lParam, LResult result) {
  if (result != kCommandNotServed) return result;
  if (FromOperator(lParam)) MessageBox(window, kNotServedText, kNotServedCaption, MB_OK | MB_ICONINFORMATION);
  return 0;
}

LResult ToMainWindow(Hwnd w, int id, WParam wp, LParam lp) { return Served(w, lp, CommandRoutes().mainWindow(w, id, wp, lp)); }
LResult ToFileCommands(Hwnd w, int id, WParam wp, LParam lp) { return Served(w, lp, CommandRoutes().fileCommands(w, id, wp, lp)); }
LResult ToResults(Hwnd w, int id, WParam wp, LParam lp) { return Served(w, lp, CommandRoutes().results(w, id, wp, lp)); }
LResult ToRegistration(Hwnd w, int id, WParam wp, LParam lp) { return Served(w, lp, CommandRoutes().registration(w, id, wp, lp)); }
LResult ToStarts(Hwnd w, int id, WParam wp, LParam lp) { return Served(w, lp, CommandRoutes().starts(w, id, wp, lp)); }
LResult ToDevices(Hwnd w, int id, WParam wp, LParam lp) { return Served(w, lp, CommandRoutes().devices(w, id, wp, lp)); }
LResult ToNetwork(Hwnd w, int id, WParam wp, LParam lp) { return Served(w, lp, CommandRoutes().network(w, id, wp, lp)); }
LResult ToDisciplines(Hwnd w, int id, WParam wp, LParam lp) { return Served(w, lp, CommandRoutes().disciplines(w, id, wp, lp)); }
LResult ToFormats(Hwnd w, int id, WParam wp, LParam lp) { return Served(w, lp, CommandRoutes().formats(w, id, wp, lp)); }
LResult ToTagMonitorLine(Hwnd w, int id, WParam wp, LParam lp) { return CommandRoutes().tagMonitorLine(w, id, wp, lp); }
LResult ToNetMessage(Hwnd w, int id, WParam wp, LParam lp) { return CommandRoutes().netMessage(w, id, wp, lp); }
LResult ShowClassStatusCommand(Hwnd w, int, WParam wp, LParam lp) { return ShowClassStatus(w, WM_COMMAND, wp, lp); }

// The menu's toggles change only their own item, which nobody sees with the menu shut:
// the status bar says what the toggle is now, in the item's words (or by its check mark).
struct ToggleContext {
  int id;
  const char* context;
  bool byCheckMark;
};
constexpr ToggleContext kToggles[] = {
    {40298, "Tunnisteiden luenta", false},  {40292, "Yksi tunniste", false}, {40295, "F1-kuittaus", false},
    {40218, "Hirvenhiihto", false},         {40025, "Ranki", false},
    {40039, "Aika numerosy\xf6t\xf6st\xe4", true},
};

void TellToggle(Hwnd window, int id) {
  const Hmenu menu = GetMenu(window);
  if (!menu) return;
  for (const ToggleContext& t : kToggles) {
    if (t.id != id) continue;
    std::string state;
    if (t.byCheckMark) {
      state = (GetMenuState(menu, static_cast<uint32_t>(id), MF_BYCOMMAND) & MF_CHECKED) ? "k\xe4yt\xf6ss\xe4"
                                                                                         : "ei k\xe4yt\xf6ss\xe4";
    } else {
      for (char c : GetMenuString(menu, static_cast<uint32_t>(id), MF_BYCOMMAND))
        if (c != '&') state += c;
    }
    SetStatusText(std::string(t.context) + ": " + state, 0);
  }
}

template <LResult (*Route)(Hwnd, int, WParam, LParam)>
LResult Told(Hwnd w, int id, WParam wp, LParam lp) {
  const LResult result = Route(w, id, wp, lp);
  if (FromOperator(lp)) TellToggle(w, id);
  return result;
}

// In table order; the first match wins. Several ids share a handler, which tells them
// apart by the id.
constexpr CommandEntry kCommands[] = {
    {896, ToTagMonitorLine},  // OnTagMonitorLine
    {898, ToMainWindow},  // ProcessResultMessage
    {899, ToNetMessage},  // DistributeNetMessage
    {1001, ToMainWindow},  // ShowAboutBox
    {1003, ToMainWindow},  // ToggleJoysticks
    {1004, ToMainWindow},  // OpenSettingsDialog
    {1009, ToMainWindow},  // CopyRowTime
    {1010, ToMainWindow},  // ClearRowTime
    {1011, ToMainWindow},  // RepaintTimeList
    {1014, ToMainWindow},  // ExitProgram
    {1015, ToFileCommands},  // SaveCompetitionAs
    {1018, ToFileCommands},  // ChooseAndOpenCompetition
    {1027, ToFileCommands},  // QuickSave
    {1035, ToMainWindow},  // OpenRegistrationsDialog
    {1037, ToResults},  // OpenHtmlStartLists
    {1043, ToMainWindow},  // OpenDevicesDialog
    {1048, ToMainWindow},  // OpenClubResultsDialog
    {1050, ToMainWindow},  // OpenClassMaintenanceDialog
    {1052, ToMainWindow},  // OpenClubListsDialog
    {1063, ToMainWindow},  // OpenClassStandingDialog
    {1073, ToMainWindow},  // OpenStartListsDialog
    {1076, ToMainWindow},  // OpenDefaultTimesDialog
    {1078, ToMainWindow},  // OpenEmailFileDialog
    {1081, ToMainWindow},  // ReadExcelCsv
    {1083, ToMainWindow},  // OpenWriteCsvDialog
    {1085, ToMainWindow},  // PrintToFile
    {1086, ToFileCommands},  // OnNewCompetition
    {1088, ToMainWindow},  // OpenRelayTeamsDialog
    {1092, ToMainWindow},  // OnEditCompetitor
    {1093, ToMainWindow},  // OpenDrawDialog
    {1096, ToMainWindow},  // ConvertCharset
    {1098, ToMainWindow},  // ConvertCharset
    {1114, ToMainWindow},  // OpenPursuitDialog
    {1116, ToDevices},  // ShowHegoClock
    {1143, ToFormats},  // ShowExcelParamsDialog
    {1171, ToMainWindow},  // EditRowTime
    {1281, ToMainWindow},  // AssignAsFinish
    {1282, ToMainWindow},  // AssignAsStart
    {1283, ToMainWindow},  // AssignAsSplit
    {1284, ToMainWindow},  // AssignAsLap
    {1285, ToMainWindow},  // EditRowCompetitor
    {1286, ToMainWindow},  // ShowRowClassResults
    {1287, ToMainWindow},  // CaptureTimeKey
    {1294, ToMainWindow},  // FollowClassOfRow
    {1295, ToMainWindow},  // ToggleClassFollowWindow
    {1340, ToMainWindow},  // PrintTimeListStatus
    {2074, ToMainWindow},  // MoveTimeSelection
    {2075, ShowClassStatusCommand},  // ShowClassStatus
    {3010, ToFileCommands},  // OpenRecentCompetition
    {3012, ToFileCommands},  // OpenRecentCompetition
    {3355, ToMainWindow},  // ShowSplitForecast
    {22355, ToMainWindow},  // ShowCompetitorFollow
    {40001, ToMainWindow},  // OpenResultSlipsDialog
    {40002, ToDisciplines},  // OpenRankingDialog
    {40003, ToRegistration},  // CollectLicenceHolders
    {40004, ToRegistration},  // UpdateLicenceDb
    {40005, ToDisciplines},  // UpdateRankingFile
    {40006, ToMainWindow},  // OpenLicenceCheckDialog
    {40007, ToDisciplines},  // PrintRankingLists
    {40008, ToDevices},  // OpenStartFollowWindow
    {40009, ToMainWindow},  // ToggleFinishFollowWindow
    {40010, ToResults},  // OnSelectPrinter
    {40011, ToMainWindow},  // OnForeignTag
    {40012, ToDisciplines},  // MakeRankingWebPages
    {40015, ToMainWindow},  // OpenMissingNumbersDialog
    {40016, ToMainWindow},  // OpenSplitStandingDialog
    {40017, ToMainWindow},  // OpenTimeGapsDialog
    {40019, ToMainWindow},  // FollowRowCompetitor
    {40020, ToMainWindow},  // ForecastRowSplit
    {40021, ToMainWindow},  // OpenAuxClassesDialog
    {40022, ToMainWindow},  // OpenMassRegistrationDialog
    {40023, ToMainWindow},  // OpenTeamCompetitionsDialog
    {40024, ToMainWindow},  // OpenFoldersDialog
    {40025, Told<ToDisciplines>},  // ToggleRankingMode
    {40027, ToMainWindow},  // FetchArrivals
    {40030, ToMainWindow},  // OpenListSettingsDialog
    {40031, ToMainWindow},  // ToggleBestSplitsWindow
    {40032, ToDevices},  // CheckCompetitorPunches
    {40033, ToDevices},  // OpenPunchCheck
    {40034, ToMainWindow},  // OpenLapCountDialog
    {40036, ToNetwork},  // OnNetworkMenu
    {40037, ToResults},  // OpenLegStandings
    {40038, ToRegistration},  // OpenRelayTeamData
    {40039, Told<ToMainWindow>},  // ToggleTimeFromNumber
    {40040, ToMainWindow},  // OpenClipboardImport
    {40041, ToResults},  // ShowRowParamsDialog
    {40042, ToMainWindow},  // OpenDisplayParamsDialog
    {40043, ToMainWindow},  // SyncClocks
    {40044, ToMainWindow},  // OpenPenaltyEntryDialog
    {40045, ToMainWindow},  // OpenCompetitionStatusDialog
    {40047, ToMainWindow},  // OpenSttSettingsDialog
    {40049, ToMainWindow},  // OpenShootingDialog
    {40050, ToDisciplines},  // WriteRankingAverages
    {40051, ToDisciplines},  // OpenCombinedDialog
    {40052, ToDisciplines},  // CmdCombinedResults
    {40053, ToFormats},  // CmdWriteRaceXml
    {40054, ToMainWindow},  // OpenTickedStartListsDialog
    {40055, ToMainWindow},  // OpenSprintStartDialog
    {40056, ToMainWindow},  // OpenStartShiftDialog
    {40061, ToMainWindow},  // CheckAges
    {40070, ToFormats},  // CmdWriteEntriesXml
    {40071, ToFileCommands},  // RestartCompetition
    {40073, ToMainWindow},  // OpenRegistrationStatusDialog
    {40074, ToDevices},  // OpenTagReading
    {40075, ToDevices},  // OpenCoursePlanning
    {40076, ToDevices},  // OpenSplitHistory
    {40077, ToResults},  // OpenCsvResultsDialog
    {40078, ToMainWindow},  // OpenXmlSettings
    {40079, ToDevices},  // OpenStartClockDialog
    {40080, ToDevices},  // ToggleStartClock
    {40082, ToStarts},  // ShowMassStart
    {40083, ToMainWindow},  // ChooseChannelTextColour
    {40084, ToMainWindow},  // ChooseChannelBackColour
    {40085, ToStarts},  // ShowFisSprintQuarter
    {40086, ToStarts},  // ShowFisSprintSemi
    {40087, ToStarts},  // ShowFisSprintFinal
    {40088, ToResults},  // OpenComments
    {40090, ToDisciplines},  // ShowMooseScoreEntry
    {40092, ToDisciplines},  // ShowCorrectEstimates
    {40118, ToFormats},  // ShowFisPoints
    {40120, ToFormats},  // ShowFisCover
    {40123, ToDevices},  // OpenEcbMonitor
    {40125, ToFileCommands},  // SaveCompetitionAgain
    {40127, ToResults},  // EditHtmlRowParameters
    {40129, ToResults},  // EditHtmlRowParameters
    {40132, ToMainWindow},  // OpenFisListEntriesDialog
    {40135, ToDevices},  // OpenTagReaderMonitor
    {40139, ToMainWindow},  // UncapitalizeNames
    {40143, ToDevices},  // OpenTimyMonitor
    {40145, ToResults},  // OpenOnlineSettingsDialog
    {40149, ToRegistration},  // CollectIdentifiers
    {40151, ToMainWindow},  // OpenTagRegistrationDialog
    {40153, ToMainWindow},  // OpenPcClockDialog
    {40156, ToResults},  // EditHtmlRowParameters
    {40158, ToNetwork},  // StartNetCopy
    {40160, ToMainWindow},  // OpenSplitPrintsDialog
    {40177, ToDevices},  // OpenAtuXMonitor
    {40187, ToResults},  // CmdWriteTemplateHtmlOrdered
    {40188, ToResults},  // CmdWriteTemplateHtmlSelected
    {40189, ToResults},  // EditHtmlRowParameters
    {40190, ToResults},  // CmdWriteHtmlResults
    {40191, ToResults},  // CmdWriteHtmlResults
    {40195, ToDisciplines},  // WriteMooseHtmlCmd
    {40196, ToResults},  // EditHtmlRowParameters
    {40197, ToResults},  // CmdWriteTemplateHtmlOrdered
    {40202, ToDisciplines},  // WriteMooseHtmlCmd
    {40206, ToResults},  // CmdWriteTemplateHtmlSelected
    {40209, ToMainWindow},  // OpenTimeGapsDialog
    {40210, ToDisciplines},  // ShowMooseResults
    {40211, ToDisciplines},  // ShowMooseResults
    {40212, ToDisciplines},  // ShowMooseResults
    {40213, ToDisciplines},  // WriteMooseHtmlCmd
    {40215, ToDisciplines},  // WriteMooseHtmlCmd
    {40216, ToDevices},  // ShowScoreboard
    {40218, Told<ToDisciplines>},  // ToggleCorrectEstimates
    {40221, ToFormats},  // ShowSkiXml
    {40223, ToFormats},  // WriteWebscorerStartList
    {40224, ToFormats},  // ImportHegoIdentifiersCmd
    {40230, ToResults},  // ChooseListOrder
    {40232, ToResults},  // ChooseListOrder
    {40238, ToResults},  // ChooseListOrder
    {40240, ToResults},  // ChooseListOrder
    {40241, ToResults},  // EditHtmlRowParameters
    {40245, ToResults},  // ChooseListOrder
    {40246, ToResults},  // ChooseListOrder
    {40251, ToResults},  // ChooseListOrder
    {40252, ToResults},  // ChooseListOrder
    {40253, ToFileCommands},  // OpenLastInterimSave
    {40254, ToStarts},  // ShowFisDraw
    {40255, ToFormats},  // ExportHegoData
    {40258, ToDevices},  // ChooseClass
    {40259, ToDevices},  // ChooseClass
    {40261, ToDevices},  // OpenReaderPlacementDialog
    {40264, ToFormats},  // ImportXmlWithTemplate
    {40267, ToMainWindow},  // OpenChooseClasses
    {40268, ToFormats},  // ShowManipulatorDialog
    {40270, ToDevices},  // ShowLogReplay
    {40271, ToDevices},  // ShowLogReplay
    {40272, ToDisciplines},  // ShowSeriesCompetitions
    {40274, ToFileCommands},  // MergeCompetitionCmd
    {40277, ToMainWindow},  // ChooseJournalFont
    {40279, ToMainWindow},  // ToggleJournalWindow
    {40280, ToMainWindow},  // ChooseEventColour
    {40285, ToMainWindow},  // ChooseEventColour
    {40286, ToMainWindow},  // ChooseEventColour
    {40287, ToMainWindow},  // ChooseEventColour
    {40288, ToMainWindow},  // ChooseEventColour
    {40289, ToMainWindow},  // ChooseEventColour
    {40292, Told<ToDevices>},  // ToggleSingleTag
    {40295, Told<ToDevices>},  // ToggleF1Acknowledge
    {40298, Told<ToDevices>},  // ToggleTagWindowMode
    {40299, ToMainWindow},  // ShowTimeWindow
    {40301, ToStarts},  // ShowThreeRoundSprint
    {40303, ToStarts},  // ShowThreeRoundFinals
    {40304, ToStarts},  // ShowThreeRoundPoints
    {40307, ToStarts},  // ShowSprintScheme
    {40308, ToStarts},  // ShowSprintScheme
    {40315, ToStarts},  // PrintSprintOverallCmd
    {40316, ToStarts},  // PrintSprintOverallCmd
    {40317, ToStarts},  // PrintSprintOverallCmd
    {40318, ToStarts},  // PrintSprintOverallCmd
    {40319, ToFileCommands},  // OpenOldCompetitionsDialog
    {40321, ToResults},  // ChooseListOrder
};

static_assert(sizeof(kCommands) / sizeof(kCommands[0]) == 203);

}  // namespace

std::span<const CommandEntry> MainCommandTable() { return kCommands; }

}  // namespace tikora
