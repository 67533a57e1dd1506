#include "services/capture.h"

#include <cstdio>

#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/log.h"
#include "core/work_folder.h"
#include "services/app_state.h"
#include "services/device_messages.h"
#include "services/session_marker.h"
#include "services/settings.h"
#include "services/status_bar.h"
#include "services/time_assign.h"
#include "services/time_list.h"
#include "services/shell_hooks.h"
#include "platform/codepage.h"
#include "platform/window/joystick.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"

namespace tikora {

using namespace platform;

namespace {

constexpr uint64_t kThousandthsBit = 1ull << 26;
constexpr uint64_t kNumberThousandthsBit = 1ull << 31;

TimeValue Hundredths(TimeValue time, bool thousandths) { return thousandths ? time / 10 : time; }

bool IsStartGate(char source) {
  return source != 0 && source == StartupSettings().startGateSource;
}

char SourceOf(WParam wParam) { return static_cast<char>((wParam >> 16) & 0xFF); }

void Beep(char source) {
  if (IsChannelInSet(StartupSettings().beepSources, source, 8))
    MessageBeep(StartupSettings().captureBeep);
}

// Hidden start assignment: a start-gate time given to its one starter without a row.
bool AssignHiddenStart(TimeValue time, char source, bool thousandths) {
  if (!IsStartGate(source) || !(StartupSettings().captureOptions & kCaptureHiddenAcknowledge))
    return false;
  if (FindStarterByTime(time, StartupSettings().startMatchTolerance, thousandths) < 0) return false;
  CaptureState().lastStartGateTime = Hundredths(time, thousandths);
  UpdateTimeScrollRange();
  return true;
}

TimeEntry* EnterCaptured(TimeEntry* row, char source) {
  if (!row) return nullptr;
  row->flags |= kEntryCaptured;
  row->source = source;
  return row;
}

// The automatic adding of a bib nobody has, into the configured class when it is one.
int AutoAddCompetitor(int bib) {
  const int cls = StartupSettings().autoAddClass;
  if (cls < 1 || cls > Event().ClassCount()) return -1;
  if (bib < 1 || bib > kHighestBib || FindCompetitorByBib(bib, 0) >= 0) return -1;
  return AddCompetitor(cls, bib, "U", false);
}

// Step 7 of the bib and index entries: the time by its source, when the option is on.
void GiveBySource(TimeEntry* row, char source, bool splitsAllowed) {
  const StartupSettingsData& s = StartupSettings();
  if (row->competitor < 0 || !(s.captureOptions & kCaptureAssignBibTimes)) return;
  const bool thousandths = row->flags & kEntryThousandths;
  int use = 0;
  if (IsChannelInSet(s.finishSources, source, 4)) {
    if (SetFinishTimeConfirmed(row->competitor, row->time, true, thousandths) >= 0) use = kUseFinish;
  } else if (IsChannelInSet(s.lapSources, source, 4)) {
    const int r = SetLapTimeConfirmed(row->competitor, GetTimeEntryHundredths(row), MainWindow(), true);
    if (r > 0) use = r & 7;
  } else if (splitsAllowed) {
    // The split dialog may place the time as the finish: the row says what it became.
    const int r = FitSplitTime(row, MainWindow(), true);
    if (r > 0) use = r & 7;
  }
  if (use == 0) return;
  row->SetUse(use);
  row->flags |= kEntryInUse | kEntryAssigned;
}

// A time of day from a device, a reader or another workstation is below 24 hours. One
// outside (line noise, a garbled clock text) is shown and dropped before any tolerance or
// offset is added to it; a box would stop the capture, so the status bar and the log tell.
bool TimeOfDayInRange(LParam lParam, bool thousandths, char source) {
  const int64_t limit = thousandths ? 10LL * kDayHundredths : kDayHundredths;
  if (lParam >= 0 && lParam < limit) return true;
  char text[96];
  std::snprintf(text, sizeof text, "Virheellinen aika %lld (%c) hyl\xe4tty", static_cast<long long>(lParam),
                source > ' ' ? source : '?');
  SetStatusText(text, 0);
  AppendLog("Virhe:", text);
  return false;
}

LResult Failed(Hwnd window, const char* operation) {
  MessageBox(window, operation, "Virhe", MB_OK);
  return -1;
}

}  // namespace

CaptureStateData& CaptureState() {
  static CaptureStateData state;
  return state;
}

int IsChannelInSet(std::string_view set, char c, int length) {
  if (static_cast<unsigned char>(c) <= 32) return 0;
  for (int i = 0; i < length && i < static_cast<int>(set.size()); ++i) {
    if (static_cast<unsigned char>(set[static_cast<size_t>(i)]) <= 32) return 0;
    if (set[static_cast<size_t>(i)] == c) return 1;
  }
  return 0;
}

int FindStarterInTimeRange(int from, TimeValue low, TimeValue high) {
  const int count = Event().CompetitorCount();
  for (int i = from < 0 ? 0 : from; i < count; ++i) {
    const TimeValue start = GetStartTime(i);
    if (start >= low && start <= high && start % 100 == 0) return i;
  }
  return -1;
}

int MatchTimeToStarter(TimeEntry* row, int tolerance) {
  const TimeValue t = GetTimeEntryHundredths(row);
  const int first = FindStarterInTimeRange(0, t - tolerance, t + tolerance);
  if (first < 0) return -1;
  if (FindStarterInTimeRange(first + 1, t - tolerance, t + tolerance) >= 0) return 0;
  row->competitor = static_cast<int16_t>(first);
  if (!(StartupSettings().captureOptions & kCaptureAutoAcknowledge)) return 1;
  if (GiveStartFromRow(row, true) < 0) return 1;
  row->SetUse(kUseStart);
  row->flags |= kEntryInUse | kEntryAssigned;
  return 1;
}

int FindStarterByTime(TimeValue time, int tolerance, bool thousandths) {
  const TimeValue t = Hundredths(time, thousandths);
  const int first = FindStarterInTimeRange(0, t - tolerance, t + tolerance);
  if (first < 0) return -1;
  if (FindStarterInTimeRange(first + 1, t - tolerance, t + tolerance) >= 0) return -2;
  return SetStartTimeConfirmed(first, time, true, thousandths);
}

int Lisaa_Uusi_Aika(TimeValue time, char source, bool thousandths) {
  CaptureStateData& state = CaptureState();
  const TimeValue t = Hundredths(time, thousandths);
  if (IsStartGate(source) && t > state.lastStartGateTime &&
      t - state.lastStartGateTime < StartupSettings().startFilterGap)
    return 0;
  if (AssignHiddenStart(time, source, thousandths)) return UpdateTimeScrollRange();
  TimeEntry* row = EnterCaptured(InsertTimeEntry(time, thousandths), source);
  if (!row) return -1;
  if (IsStartGate(source) && MatchTimeToStarter(row, StartupSettings().startMatchTolerance) == 1)
    state.lastStartGateTime = t;
  return UpdateTimeScrollRange();
}

int Lisaa_Uusi_Nro_Aika(TimeValue time, char source, int bib, bool thousandths) {
  if (AssignHiddenStart(time, source, thousandths)) return 0;
  TimeEntry* row =
      EnterCaptured(bib < 1 ? InsertTimeEntry(time, thousandths) : InsertNewTimeEntry(time, thousandths), source);
  if (!row) return -1;
  if (IsStartGate(source) && MatchTimeToStarter(row, StartupSettings().startMatchTolerance) == 1) return 0;
  if (bib < 1) return 0;
  if (bib <= kHighestBib) {
    int competitor = ChooseCompetitorByBib(bib, nullptr);
    if (competitor < 0) competitor = AutoAddCompetitor(bib);
    if (competitor >= 0) row->competitor = static_cast<int16_t>(competitor);
  }
  GiveBySource(row, source, true);
  return 0;
}

int Lisaa_Uusi_Inde_Aika(TimeValue time, char source, int index, bool thousandths) {
  if (AssignHiddenStart(time, source, thousandths)) return 0;
  TimeEntry* row =
      EnterCaptured(index < 0 ? InsertTimeEntry(time, thousandths) : InsertNewTimeEntry(time, thousandths), source);
  if (!row) return -1;
  if (IsStartGate(source) && MatchTimeToStarter(row, StartupSettings().startMatchTolerance) == 1) return 0;
  // An index from another thread or workstation names a record only inside the table.
  if (index < 0 || index >= Event().CompetitorCount()) return 0;
  row->competitor = static_cast<int16_t>(index);
  if (source != kReturnedTimeSource) GiveBySource(row, source, static_cast<unsigned char>(source) < 'a');
  return 0;
}

TimeEntry* DuplicateTimeRow(int n) {
  TimeEntry* row = GetTimeEntryAt(n);
  if (!row || !row->HasTime()) return nullptr;
  return Lisaa_Uusi_Aika(row->time, 'T', row->flags & kEntryThousandths) < 0 ? nullptr : row;
}

WParam TimeMessageWParam(char source, bool thousandths, int low) {
  WParam w = (static_cast<WParam>(static_cast<uint8_t>(source)) << 16) | static_cast<WParam>(low & 0xFFFF);
  if (thousandths) w |= kThousandthsBit;
  return w;
}

LResult OnAddTime(Hwnd window, WParam wParam, LParam lParam) {
  const bool thousandths = wParam & kThousandthsBit;
  const char source = SourceOf(wParam);
  if (!TimeOfDayInRange(lParam, thousandths, source)) return 0;
  if (Hwnd dialog = CaptureState().startDialogWindow; dialog && IsWindow(dialog))
    PostMessage(dialog, WM_COMMAND, CmdCapturedTime + (thousandths ? 0x10000 : 0), lParam);
  Beep(source);
  if (Lisaa_Uusi_Aika(static_cast<TimeValue>(lParam), source, thousandths) < 0)
    return Failed(window, "Lisaa_Uusi_Aika");
  RefreshTimeView(window);
  return 0;
}

LResult OnAddNumberTime(Hwnd window, WParam wParam, LParam lParam) {
  const char source = SourceOf(wParam);
  if (!TimeOfDayInRange(lParam, wParam & kNumberThousandthsBit, source)) return 0;
  Beep(source);
  if (Lisaa_Uusi_Nro_Aika(static_cast<TimeValue>(lParam), source, static_cast<int>(LowWord(wParam)),
                          wParam & kNumberThousandthsBit) < 0)
    return Failed(window, "Lisaa_Uusi_Nro_Aika");
  RefreshTimeView(window);
  return 0;
}

LResult OnAddCompetitorTime(Hwnd window, WParam wParam, LParam lParam) {
  const char source = SourceOf(wParam);
  if (!TimeOfDayInRange(lParam, wParam & kThousandthsBit, source)) return 0;
  Beep(source);
  // The low word is a signed 16-bit index; 0xFFFF is none.
  const int index = static_cast<int16_t>(LowWord(wParam));
  if (Lisaa_Uusi_Inde_Aika(static_cast<TimeValue>(lParam), source, index, wParam & kThousandthsBit) < 0)
    return Failed(window, "Lisaa_Uusi_Inde_Aika");
  RefreshTimeView(window);
  return 0;
}

int InterimSave(Hwnd window) {
  EventData& e = Event();
  // The interim file is not the competition file: what the counter held stays unsaved
  // (the save resets the counter), added to what earlier interim saves left unsaved,
  // also through a second F2 with nothing new.
  // A failed save leaves the counter as it was, and the count as it was.
  const int32_t before = e.saveState;
  if (e.changeCounter.Value() > 0)
    e.saveState = (before < 0 ? before : 0) - static_cast<int32_t>(e.changeCounter.Value());
  const std::string path = WorkFilePath("valitalletus.tmp");
  // The interim save is offered at the next start, under the competition's own name,
  // once a kill could leave it behind: the mark goes first, so that a kill between the
  // last interim file and the mark cannot leave a whole interim save that is not offered
  // (each file is replaced whole). Captured times count as work: the list has no counter.
  // A save that fails puts the mark back as it was.
  const std::optional<std::string> marker = SessionMarker();
  const bool work = e.saveState < 0 || TimeListUnsaved();
  std::string own = GetWindowText(window);
  if (own.empty() || own.back() == '/' || own.back() == '\\') own.clear();
  if (work) MarkInterimSaveUnsaved(own);
  const int result = SaveCompetitionFile(path, [window](const OperatorMessage& m) {
    MessageBox(window, Utf8ToCp1252(m.text), Utf8ToCp1252(m.caption), MB_OK);
  });
  if (result < 0) {
    e.saveState = before;
    if (work) RestoreSessionMarker(marker);
  }
  // The interim save reopened is saved for the competition it was made from.
  if (result >= 0 && own != path) MarkInterimSaveOf(own);
  // Its comments go with it, as its stamps do: the rescue goes on from them. Without
  // comments of its own the last interim save's are not left to be taken for them.
  if (result >= 0) CarryCommentFile(own, path);
  // What was saved where: the competition's own file is not the interim file.
  if (result >= 0)
    SetStatusText("V\xe4litalletus tiedostoon " + path +
                      (e.saveState < 0 ? ", kilpailutiedostoon ei talletettu" : std::string()),
                  0);
  return result;
}

LResult OnHotKey(Hwnd window, WParam wParam) {
  if (static_cast<int>(wParam) == kHotKeyF10) {
    PostMessage(window, MsgAddTime, TimeMessageWParam('N', false), GetClockTime(kPrecisionHundredths));
  } else if (static_cast<int>(wParam) == kHotKeyF02) {
    InterimSave(window);
  }
  return 0;
}

LResult OnJoyButtonDown(Hwnd window, int joystick, WParam wParam) {
  static constexpr uint32_t kBits[4] = {JOY_BUTTON1CHG, JOY_BUTTON2CHG, JOY_BUTTON3CHG, JOY_BUTTON4CHG};
  char source = 0;
  for (int b = 0; b < 4; ++b) {
    if (wParam & kBits[b]) {
      source = static_cast<char>((joystick == 0 ? 'A' : 'E') + b);
      break;
    }
  }
  PostMessage(window, MsgAddTime, TimeMessageWParam(source, false), GetClockTime(kPrecisionHundredths));
  return 0;
}

void ToggleJoysticks(Hwnd window) {
  bool* captured = CaptureState().joystickCaptured;
  const Hmenu menu = GetMenu(window);
  if (captured[0] || captured[1]) {
    if (MessageBox(window, "Joystickien seuranta loppuu", "Varmistus", MB_YESNO) == IDNO) return;
    static constexpr const char* kReleaseCaption[kJoystickCount] = {"ReleaseCapture 1", "ReleaseCapture 2"};
    for (int j = 0; j < kJoystickCount; ++j)
      if (captured[j] && !JoyReleaseCapture(j)) MessageBox(window, "Some joystick error", kReleaseCaption[j], MB_OK);
    captured[0] = captured[1] = false;
    if (menu) CheckMenuItem(menu, CmdJoysticks, MF_BYCOMMAND | MF_UNCHECKED);
    SetStatusText("Pelitikkujen seuranta lopetettu", 0);
    return;
  }
  if (JoystickCount() == 0) {
    MessageBox(window, "Ei pelitikun ajureita", "Voi", MB_OK);
    return;
  }
  // A joystick counts as captured only when the capture took, so the check mark never
  // promises times that cannot come.
  if (JoystickPresent(0)) {
    captured[0] = JoySetCapture(window, 0);
    if (!captured[0]) MessageBox(window, "Cannot capture joystick input", "SetCapture 1", MB_OK);
  }
  if (JoystickPresent(1)) {
    captured[1] = JoySetCapture(window, 1);
    if (!captured[1]) MessageBox(window, "Some joystick error", "SetCapture 2", MB_OK);
  }
  if (captured[0] || captured[1]) {
    if (menu) CheckMenuItem(menu, CmdJoysticks, MF_BYCOMMAND | MF_CHECKED);
    SetStatusText(captured[0] && captured[1] ? "Pelitikkujen 1 ja 2 seuranta aloitettu"
                                             : captured[0] ? "Pelitikun 1 seuranta aloitettu"
                                                           : "Pelitikun 2 seuranta aloitettu",
                  0);
  } else {
    MessageBox(window, "Joystick Error", "No in use", MB_OK);
  }
}

}  // namespace tikora
