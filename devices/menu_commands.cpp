/*
 * Connects menu command numbers with the device windows and actions behind them, and lists the
 * dialog templates these use. DevicesCommand is a plain dispatch: it passes on the window and,
 * where the target needs them, the message parameters, and returns the target's result. Only the
 * two commands that clear tags do work here, asking the user first and reporting the outcome on
 * the status bar. The code keeps no state of its own.
 */
#include "devices/menu_commands.h"

#include "devices/course_planning.h"
#include "devices/device_monitors.h"
#include "core/class_table.h"
#include "devices/dialog_templates.h"
#include "devices/ecb_monitor.h"
#include "devices/emit250.h"
#include "devices/external_devices.h"
#include "devices/hego_clock.h"
#include "devices/log_replay.h"
#include "devices/punch_check.h"
#include "devices/reader_points.h"
#include "devices/split_history.h"
#include "devices/scoreboard.h"
#include "devices/start_clock.h"
#include "devices/tag_reading_window.h"
#include "devices/tag_registration.h"
#include "devices/tag_reads.h"
#include "services/class_selection.h"
#include "services/status_bar.h"
#include "platform/window/message_box.h"

#include <cstdio>

namespace tikora {
namespace {

// Every class's tags go, and the clear reaches every workstation: asked first ("Ei" the
// default), then confirmed through the class choice, whose Cancel backs out.
platform::LResult ClearEveryClassTags(platform::Hwnd window) {
  // The order matters: after any answer but yes the class choice is not opened at all. Both ways
  // of backing out end in the same status text, with no tags cleared.
  if (platform::MessageBox(window, "Tyhjennet\xe4\xe4nk\xf6 kaikkien sarjojen kaikki tunnisteet?",
                           "Varmistus",
                           platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2) != platform::IDYES ||
      SelectClass(window, kNoHeader) < 1) {
    SetStatusText("Tunnisteita ei tyhjennetty", 0);
    return 0;
  }
  char text[80];
  // The class picked above is not used beyond confirming; the 0 passed here asks for all classes.
  // The text takes at most 66 characters with the longest int, so it fits in 80.
  std::snprintf(text, sizeof text, "Tunnisteet tyhjennetty kaikista sarjoista: %d kilpailijaa", ClearClassTags(0));
  SetStatusText(text, 0);
  return 0;
}

}  // namespace

// The vector holds addresses, not copies. A template function added here must therefore return a
// reference to an object that outlives the list, as LogReplayTemplate does with its static.
std::vector<const platform::DialogTemplate*> DevicesDialogTemplates() {
  return {&TagReadingTemplate(), &ExternalDevicesTemplate(), &DeviceParamsTemplate(), &LineSettingsTemplate(), &MonitorTemplate(), &EcbMonitorTemplate(),
          &ReaderPlacementTemplate(), &SplitFitTemplate(), &LogReplayTemplate(),
          &StartClockTemplate(), &StartFollowTemplate(),
          &ScoreboardTemplate(), &ScoreboardConnectionTemplate(), &HegoClockTemplate(),
          &CoursePlanningTemplate(), &PunchCheckTemplate(),
          &SplitHistoryTemplate(), &TagRegistrationTemplate()};
}

// Numbers not listed give kCommandNotServed, which lets the caller tell a command that belongs
// elsewhere from one handled here. A new case must return its own result, as there is no code
// after the switch.
platform::LResult DevicesCommand(platform::Hwnd window, int commandId, platform::WParam wParam,
                                 platform::LParam lParam) {
  switch (commandId) {
    case 1116: return ShowHegoClock(window);  // "&Ohjelmoi lähtökello"
    case 1043: return OpenExternalDevices(window);  // "&Ulkoiset laitteet"
    case 40008: return OpenStartFollowWindow(window, lParam);  // "&Lähdön seuranta"
    case 40079: return OpenStartClockDialog(window);            // "Lähtökellon &Ominaisuudet"
    case 40080: return ToggleStartClock(window);                // "&Starttaa lähtökello"
    case 40075: return OpenCoursePlanning(window);      // "&Ratasuunnittelu"
    case 40033: return OpenPunchCheck(window);          // "&Leimojen tarkistus"
    case 40076: return OpenSplitHistory(window);        // "&Kilpailuhistoria"
    case 40032: return CheckCompetitorPunches(window);  // "Tarkista &rastit"
    case 40011: return OnForeignTag(window, wParam, lParam);  // "Vieraat &Tunnisteet"
    case 40074: return OpenTagReading(window);
    case 40123: return ToggleEcbMonitor(window);                // "&ECB Monitori"
    case 40135: return ToggleTagReaderMonitor(window, lParam);  // "&Tagilukijan monitori"
    case 40143: return ToggleClockMonitor(window, lParam);      // Timy / Powertime
    case 40151: return OpenTagRegistration(window);  // "T&unnisteilla ilmoittautuminen"
    case 40177: return ToggleAtuXMonitor(window);
    case 40216: return ShowScoreboard(window, lParam);  // "Tulosvalotaulun &Hallinta"
    case 40258: return ClearEveryClassTags(window);  // "&Kaikista sarjoista"
    // Here the chosen class is the one cleared, and choosing it is the only confirmation: unlike
    // 40258, no yes or no question comes first. A result below 1 means that no class was chosen,
    // and it must not reach ClearClassTags, where 0 clears every class.
    case 40259: {  // "&Yhdestä sarjasta": the class chosen in SARJA_VALINTA
      const int cls = SelectClass(window, kNoHeader);
      if (cls < 1) {
        SetStatusText("Tunnisteita ei tyhjennetty", 0);
        return 0;
      }
      char text[80];
      std::snprintf(text, sizeof text, "Sarjan tunnisteet tyhjennetty: %d kilpailijaa", ClearClassTags(cls));
      SetStatusText(text, 0);
      return 0;
    }
    case 40261: return OpenReaderPlacementDialog(window);  // "&Väliaikapisteet, lukijoiden sijoittelu"
    // Both logs share one dialog, and the command number decides which kind it reads. wParam has
    // to go along because its high word may hold 777, the request to close. The replay dialog
    // sends that itself when the user quits, as command 40270 for either kind of log.
    case 40270:  // "&EMit/ECB loki"
    case 40271: return ShowLogReplay(window, commandId, wParam);  // "&Palkeon loki"
    case 40292: return ToggleSingleTag(window, lParam);
    case 40295: return ToggleF1Acknowledge(window, lParam);
    case 40298: return ToggleTagWindowMode(window, lParam);
    default: return platform::kCommandNotServed;
  }
}

}  // namespace tikora
