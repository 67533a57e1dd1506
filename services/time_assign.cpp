#include "services/time_assign.h"

#include "services/history_window.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <string>
#include <vector>

#include "core/competitor_table.h"
#include "core/log.h"
#include "services/class_selection.h"
#include "core/event_data.h"
#include "core/point_nodes.h"
#include "core/relay_teams.h"
#include "core/result_computation.h"
#include "core/service_hooks.h"
#include "services/capture.h"
#include "services/history_window.h"
#include "services/app_state.h"
#include "services/settings.h"
#include "services/status_bar.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"
#include "core/aux_class_members.h"

namespace tikora {

using namespace platform;

namespace {

constexpr const char* kConfirm = "Varmista";
constexpr const char* kError = "Virhe";
// The split points F4 offers: as many as a class's reads are stored at.
constexpr int kMaxSplitPoints = 74;

bool ValidIndex(int index) { return index >= 0 && index < Event().CompetitorCount(); }

bool Ask(Hwnd owner, const char* text, uint32_t extra = 0) {
  return MessageBox(owner, text, kConfirm, MB_YESNO | extra) == IDYES;
}

void Tell(Hwnd owner, const char* text) { MessageBox(owner, text, kError, MB_OK); }

bool InRelay(const Competitor& c) {
  return c.leg > 0 || (c.classIndex >= 1 && c.classIndex < Event().MaxClasses() && ClassAt(c.classIndex).legs > 0);
}

void NotifyFollowWindow(int competitor) {
  const int cls = CompetitorAt(competitor).classIndex;
  if (cls < 1 || cls >= Event().MaxClasses()) return;
  const Hwnd follow = ClassAt(cls).followWindow;
  if (follow && IsWindow(follow))
    PostMessage(follow, WM_COMMAND, (static_cast<WParam>(competitor) << 16) | CmdClassChanged, cls);
}

int DefaultChooseSplit(Hwnd, TimeEntry* row, std::span<const float> distances) {
  // The first point the competitor has not passed yet.
  const Competitor& c = CompetitorAt(row->competitor);
  for (size_t i = 0; i < distances.size(); ++i) {
    uint32_t value = 0;
    if (GetCompetitorPointValue(c, distances[i], 'V', &value) != 0) return static_cast<int>(i);
  }
  return static_cast<int>(distances.size());
}

Hwnd Owner(Hwnd owner) { return owner ? owner : MainWindow(); }

// A bib's competitor for the bib commands; -1 / -2 (already has a row) when none.
int CompetitorOfBib(int bib) {
  if (bib < 1 || bib > kHighestBib) return -1;
  int alternative = -1;
  const int competitor = ChooseCompetitorByBib(bib, &alternative);
  if (competitor >= 0) return competitor;
  return alternative < 0 ? -1 : -2;
}

int MarkOut(int bib, uint32_t flag, const char* status) {
  const int competitor = CompetitorOfBib(bib);
  if (competitor < 0) {
    SetStatusTextColoured("Numerovirhe !", 0, 0, StartupSettings().changeColour);
    return competitor;
  }
  Competitor& c = CompetitorAt(competitor);
  if (c.flags & kFlagOutOfResults) return 0;
  c.flags |= flag | kFlagOutOfResults;
  SetStatusTextColoured(status, 0, 0, StartupSettings().changeColour);
  return 0;
}

int PostForCompetitor(int bib, int command) {
  const int competitor = CompetitorOfBib(bib);
  if (competitor < 0) return competitor;
  if (Hwnd main = MainWindow()) PostMessage(main, WM_COMMAND, static_cast<WParam>(command), competitor);
  return 0;
}

}  // namespace

AssignServicesData& InstalledAssignServices() {
  static AssignServicesData services = [] {
    AssignServicesData s;
    s.tagSplit = [](int, TimeValue, char, std::span<const float>) { return 0; };
    s.chooseSplit = DefaultChooseSplit;
    s.recordLap = [](int, TimeValue) { return -7; };
    s.markTeamAbsent = [](int) { return -1; };
    s.printClassResults = [](int) {};
    s.splitPassed = [](int, float) {};
    return s;
  }();
  return services;
}

void AssignServicesData::Reset() {
  if (this != &InstalledAssignServices()) *this = InstalledAssignServices();
}

AssignServicesData& AssignServices() {
  static AssignServicesData services = InstalledAssignServices();
  return services;
}

int SetStartTimeConfirmed(int competitor, TimeValue time, bool confirm, bool thousandths) {
  if (!ValidIndex(competitor)) return -1;
  const TimeValue old = GetStartTime(competitor);
  const TimeValue t = thousandths ? time / 10 : time;
  if (confirm && old > 0 && std::abs(t - old) > 3000 &&
      !Ask(MainWindow(), "Uusi l\xe4ht\xf6" "aika ?", MB_DEFBUTTON2))
    return -1;
  SetStartTime(competitor, time, thousandths, true);
  CompetitorAt(competitor).flags |= kFlagOwnStartTime;
  // A competitor who finished already: the result is the finish less this start.
  if (GetFinishTime(competitor) != 0) RecomputeCompetitor(competitor);
  return competitor;
}

int GiveStartFromRow(TimeEntry* row, bool confirm) {
  if (!row || !ValidIndex(row->competitor)) return -1;
  const Competitor& c = CompetitorAt(row->competitor);
  const int32_t before = c.startTime;
  const uint32_t beforeFlags = c.flags & (kFlagThousandths | kFlagOwnStartTime);
  const int result = SetStartTimeConfirmed(row->competitor, row->time, confirm, row->flags & kEntryThousandths);
  if (result >= 0) {
    row->startBeforeKnown = true;
    row->startBefore = before;
    row->startBeforeFlags = beforeFlags;
  }
  return result;
}

namespace {

bool GivesStart(const TimeEntry* row, int competitor) {
  return row->InUse() && row->Assigned() && row->Use() == kUseStart && row->HasTime() && row->competitor == competitor;
}

// An older start row of the competitor taken away while a later row's start stands: a
// row given after it that took its start as the one before takes the start before it.
void PassStartBeforeOn(const TimeEntry* row, TimeValue hundredths) {
  for (TimeEntry* r = Times().head; r; r = r->next) {
    if (r == row || !GivesStart(r, row->competitor) || !r->startBeforeKnown) continue;
    const TimeValue noted = (r->startBeforeFlags & kFlagThousandths) ? r->startBefore / 10 : r->startBefore;
    if (noted != hundredths) continue;
    r->startBeforeKnown = row->startBeforeKnown;
    r->startBefore = row->startBefore;
    r->startBeforeFlags = row->startBeforeFlags;
  }
}

// The competitor's start taken from the row that gave it: the start before it comes
// back (the drawn start, or an earlier row's). A row read back from the list file does
// not know it; then the latest other row that gave him a start gives it, and with none
// the start stays and the operator is told. False when the start stayed.
bool TakeStartOfRow(const TimeEntry* row) {
  const int competitor = row->competitor;
  bool known = row->startBeforeKnown;
  int32_t before = row->startBefore;
  uint32_t beforeFlags = row->startBeforeFlags;
  if (!known) {
    for (const TimeEntry* r = Times().head; r; r = r->next) {
      if (r == row || !GivesStart(r, competitor)) continue;
      known = true;
      before = r->time;
      beforeFlags = kFlagOwnStartTime | ((r->flags & kEntryThousandths) ? kFlagThousandths : 0u);
    }
  }
  if (!known) {
    MessageBox(MainWindow(), "L\xe4ht\xf6" "aika j\xe4i ennalleen: aiempaa l\xe4ht\xf6" "aikaa ei tiedet\xe4",
               "Tiedoksi", MB_OK | MB_ICONINFORMATION);
    return false;
  }
  SetStartTimeConfirmed(competitor, before, false, beforeFlags & kFlagThousandths);
  Competitor& c = CompetitorAt(competitor);
  if (!(beforeFlags & kFlagOwnStartTime)) c.flags &= ~static_cast<uint32_t>(kFlagOwnStartTime);
  return true;
}

}  // namespace

std::string ShortTime(TimeValue t, TimePrecision precision = kPrecisionTenths) {
  char text[kTimeTextSize];
  FormatTime(text, t, precision);
  std::string s = text;
  const size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? s : s.substr(first);
}

// A result that would stand far from the results the class has by now (a quarter faster
// than its best, or twice its slowest) is most often another competitor's finish; the
// question names it. Empty when the result fits, or the class has too few to compare.
std::string FarFromClassQuestion(int competitor, TimeValue result) {
  const int cls = CompetitorAt(competitor).classIndex;
  if (result < 1 || InRelay(CompetitorAt(competitor))) return {};
  TimeValue best = 0, slowest = 0;
  int others = 0;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    if (i == competitor || c.classIndex != cls || c.totalTime < 1 || (c.flags & kFlagOutOfResults)) continue;
    best = others == 0 ? c.totalTime : std::min<TimeValue>(best, c.totalTime);
    slowest = std::max<TimeValue>(slowest, c.totalTime);
    ++others;
  }
  if (others < 2) return {};
  if (int64_t{result} * 4 >= int64_t{best} * 3 && int64_t{result} <= int64_t{slowest} * 2) return {};
  return "Tulos " + ShortTime(result) + " poikkeaa sarjan muista (" + ShortTime(best) + " - " + ShortTime(slowest) +
         "). Kirjataanko ?";
}

int SetFinishTimeConfirmed(int competitor, TimeValue time, bool confirm, bool thousandths, bool byKey) {
  if (!ValidIndex(competitor)) return -1;
  const Hwnd owner = MainWindow();
  const TimeValue t = thousandths ? time / 10 : time;
  // Each Yes here replaces a finish or accepts an unlikely one: Enter answers No, and the
  // time stays on its row for the operator.
  if (t != 0 && GetStartTime(competitor) > t + 2000) {
    if (!confirm || !Ask(owner, "Maalissa ennen l\xe4ht\xf6\xe4", MB_DEFBUTTON2)) return -3;
  }
  if (confirm) {
    if (GetFinishTime(competitor) > 0 && !Ask(owner, "Uusi aika", MB_DEFBUTTON2)) return -4;
    if (byKey && t != 0) {
      const std::string far = FarFromClassQuestion(competitor, t - GetStartTime(competitor));
      if (!far.empty() && !Ask(owner, far.c_str(), MB_DEFBUTTON2)) return -6;
    }
    if (CountMissingPoints(competitor, 'V') > 0 &&
        !Ask(owner, "Vaikka puuttuu v\xe4liaikoja ?", MB_DEFBUTTON2))
      return -5;
  }
  if (!InRelay(CompetitorAt(competitor))) {
    SetFinishTime(competitor, time, thousandths);
    RecomputeCompetitor(competitor);
    Services().addHistoryLine(competitor, kHistoryFinish);
    NotifyFollowWindow(competitor);
    return competitor;
  }
  if (t >= 1)
    return SetRelayLegFinish(competitor, time, CompetitorAt(competitor).leg == 0, thousandths, AppState().relayLamp);
  SetFinishTime(competitor, time, thousandths);
  RecomputeCompetitor(competitor);
  return competitor;
}

// A captured line the assigning cannot take (a class without split points, a lap read
// before the start): the capture goes on, so the status bar tells it and the log has it
// once for a run of such lines (a box for each line would stack up and stop the timing
// window). The row stays listed for the operator.
void TellCapturedQuietly(const std::string& text) {
  // The notices' part, where the class line the list writes as the row is painted does
  // not cover it.
  SetStatusTextColoured(text, 4, 0, StartupSettings().changeColour);
  std::string& told = CaptureState().quietNoticeTold;
  if (told == text) return;
  told = text;
  AppendLog("Huom:", text.c_str());
}

std::string BibText(int competitor) { return "(nro " + std::to_string(CompetitorAt(competitor).bib) + ")"; }

// A split or lap for a competitor who has finished: the operator's key asks (Ei keeps
// the time on its row), a captured line is left on its row and told.
bool SplitAfterFinishTaken(int competitor, Hwnd owner, bool captured) {
  if (GetFinishTime(competitor) <= 0) return true;
  if (captured) {
    TellCapturedQuietly("Kilpailijalla on jo loppuaika " + BibText(competitor) + ": aika j\xe4i aikalistaan");
    return false;
  }
  return Ask(owner, "Vaikka on jo loppuaika ?", MB_DEFBUTTON2);
}

void TellNotStarted(int competitor, Hwnd owner, bool captured) {
  if (captured)
    TellCapturedQuietly("L\xe4ht\xf6 ei ole viel\xe4 tapahtunut " + BibText(competitor) + ": aika j\xe4i aikalistaan");
  else
    Tell(owner, "L\xe4ht\xf6 ei ole viel\xe4 tapahtunut");
}

void TellNoSplitPointsQuietly(int competitor) {
  const int cls = CompetitorAt(competitor).classIndex;
  const std::string code = cls >= 1 && cls < Event().MaxClasses() ? TrimmedField(ClassAt(cls).code.data(), 6) : "";
  TellCapturedQuietly("Ei v\xe4liaikapisteit\xe4 (" + code + "): aika j\xe4i aikalistaan");
}

int FitSplitTime(TimeEntry* row, Hwnd owner, bool captured) {
  owner = Owner(owner);
  if (!row || !ValidIndex(row->competitor)) return -1;
  const int competitor = row->competitor;
  std::vector<float> distances;
  VisitClassPoints(CompetitorAt(competitor).classIndex, [&distances](const PointNode& n) {
    if (n.kind == 'V') distances.push_back(n.key);
    return distances.size() < kMaxSplitPoints;
  });
  const int count = static_cast<int>(distances.size());
  if (count < 1) {
    if (captured)
      TellNoSplitPointsQuietly(competitor);
    else
      Tell(owner, "Ei v\xe4liaikapisteit\xe4");
    return -3;
  }
  if (!SplitAfterFinishTaken(competitor, owner, captured)) return -2;
  const TimeValue t = GetTimeEntryHundredths(row);
  if (t - GetStartTime(competitor) < 0) {
    TellNotStarted(competitor, owner, captured);
    return -5;
  }
  const std::span<const float> points(distances.data(), static_cast<size_t>(count));
  if (AssignServices().tagSplit(competitor, t, row->source, points) >= 1) return 3;
  const int choice = AssignServices().chooseSplit(owner, row, points);
  if (choice < 0) {
    Tell(owner, "Ei sopivaa v\xe4liaikapistett\xe4");
    return -4;
  }
  if (choice >= count) {
    const int finish = SetFinishTimeConfirmed(competitor, row->time, false, row->flags & kEntryThousandths);
    return finish < 0 ? finish : 1;
  }
  const float d = distances[static_cast<size_t>(choice)];
  SetPointNode(true, competitor, d, static_cast<uint32_t>(t), 'V');
  AssignServices().splitPassed(competitor, d);
  AddHistorySplitLine(competitor, 'V', t, d);
  return 3;
}

int SetLapTimeConfirmed(int competitor, TimeValue time, Hwnd owner, bool captured) {
  owner = Owner(owner);
  if (!ValidIndex(competitor)) return -1;
  if (!SplitAfterFinishTaken(competitor, owner, captured)) return -2;
  if (time < GetStartTime(competitor)) {
    TellNotStarted(competitor, owner, captured);
    return -5;
  }
  // Everything that could refuse the lap is settled before it is stored, so a refused
  // lap leaves nothing behind: the time stays on its row for the operator. A device's
  // read is told in the status bar and the log; only the operator's key asks.
  auto refuse = [&](int code, const std::string& why, const char* box) {
    if (captured)
      TellCapturedQuietly(why + " " + BibText(competitor) + ": aika j\xe4i aikalistaan");
    else if (box)
      Tell(owner, box);
    return code;
  };
  int32_t lower = 0, upper = 0;
  const int laps = GetLapTimeLimits(CompetitorAt(competitor).classIndex, &lower, &upper);
  float lastKey = 0;
  GetLastLapTime(competitor, &lastKey);
  TimeValue reference = GetStartTime(competitor);
  uint32_t passing = 0;
  if (lastKey != 0 && GetCompetitorPointValue(CompetitorAt(competitor), lastKey, 'C', &passing) == 0)
    reference = static_cast<TimeValue>(passing);
  const int lap = 1 - static_cast<int>(std::lround(lastKey));
  const TimeValue lapTime = time - reference;
  if (lapTime < 0) return refuse(-8, "Kierros ennen edellist\xe4", "Aika on ennen edellist\xe4 kierrosta");
  // A class without a lap count has no limits either: its laps are counted as they come.
  if (laps > 0 && lap > laps) return refuse(-9, "Kierrosm\xe4\xe4r\xe4 ylittyi", "Kierrosm\xe4\xe4r\xe4 ylittyi");
  if (captured && laps > 0 && (lapTime > upper || lapTime < lower))
    return refuse(-7, "Kierrosaika " + ShortTime(lapTime, kPrecisionSeconds) + " ei rajoissa " +
                          ShortTime(lower, kPrecisionSeconds) + " - " + ShortTime(upper, kPrecisionSeconds),
                  nullptr);
  const bool last = laps > 0 && lap == laps;
  // The last lap is the finish: the finish's question comes before the lap is stored.
  if (last && CountMissingPoints(competitor, 'V') > 0) {
    if (captured) return refuse(-5, "V\xe4liaikoja puuttuu", nullptr);
    if (!Ask(owner, "Vaikka puuttuu v\xe4liaikoja ?", MB_DEFBUTTON2)) return -5;
  }
  const int recorded = AssignServices().recordLap(competitor, time);
  if (recorded < 0) return recorded;
  if (!last) return 4;
  const int finish = SetFinishTimeConfirmed(competitor, time, false, false);
  if (finish >= 0) return 1;
  // The finish was not taken (a relay team that cannot be put together): nor is the lap.
  RemovePointNodes(true, competitor, static_cast<float>(-recorded), 'C');
  AddHistorySplitLine(competitor, 'C', 0, static_cast<float>(-recorded));
  return finish;
}

int AssignTimeEntry(int position, int key) {
  TimeEntry* row = GetTimeEntryAt(position);
  if (!row || !row->InUse() || !ValidIndex(row->competitor) || !row->HasTime()) return -1;
  const Hwnd owner = MainWindow();
  if (row->Use() != kUseNone) {
    if (MessageBox(owner,
                   "Onko aika oikealla kilpailijalla [Yes/Kyll\xe4] \n Jos ei [No/Ei] ajan kiinnitys puretaan.",
                   "Aika on jo k\xe4ytetty", MB_YESNO) == IDYES)
      return -1;
    UndoTimeAssignment(row);
    return 0;
  }
  const bool thousandths = row->flags & kEntryThousandths;
  int result = -1;
  int use = kUseNone;
  if (row->source != 0 && row->source == StartupSettings().startGateSource) {
    result = GiveStartFromRow(row, true);
    use = kUseStart;
  } else if (key == kAssignFinishKey) {
    result = SetFinishTimeConfirmed(row->competitor, row->time, true, thousandths, true);
    use = kUseFinish;
  } else if (key == kAssignSplitKey) {
    result = FitSplitTime(row, owner);
    use = result & 7;
  } else if (key == kAssignLapKey) {
    result = SetLapTimeConfirmed(row->competitor, GetTimeEntryHundredths(row), owner);
    if (result == 0) result = -1;
    use = result & 7;
  } else {
    return -1;
  }
  if (result < 0) return result;
  row->SetUse(use);
  row->flags |= kEntryInUse | kEntryAssigned;
  CountTimeListChange();
  return result;
}

// The record that holds the finish a row gave: the competitor itself while its finish
// is still `hundredths`, or for a relay team's row the team's leg whose finish it is
// (of its own legs: another team may carry the same number, and its legs may hold the
// same time; a leg may run in a leg class of its own). -1 when nobody has it now: an
// older row, whose finish a later one replaced, gave nothing that is still there to
// take or correct.
static int FinisherOf(int competitor, TimeValue hundredths) {
  const Competitor& c = CompetitorAt(competitor);
  if (c.leg != 0 || !InRelay(c)) return GetFinishTime(competitor) == hundredths ? competitor : -1;
  for (const int16_t i : OwnTeamRecords(competitor))
    if (CompetitorAt(i).leg > 0 && GetFinishTime(i) == hundredths) return i;
  return -1;
}

bool GivenTimeHeld(const TimeEntry* row) {
  if (!row || !row->Assigned() || !row->HasTime() || !ValidIndex(row->competitor)) return false;
  const TimeValue t = GetTimeEntryHundredths(row);
  float key = 0;
  switch (row->Use()) {
    case kUseFinish: return FinisherOf(row->competitor, t) >= 0;
    case kUseStart: return GetStartTime(row->competitor) == t;
    case kUseSplit: return FindPointByValue(row->competitor, static_cast<uint32_t>(t), &key, 'V') == 0;
    case kUseLap: return FindPointByValue(row->competitor, static_cast<uint32_t>(t), &key, 'C') == 0;
    default: return false;
  }
}

bool TakeGivenTime(const TimeEntry* row, TimeValue hundredths, float* point) {
  if (point) *point = 0;
  // The row's use says what it gave; undoing an assignment takes it whether or not the
  // row was marked accepted.
  if (!row || !ValidIndex(row->competitor)) return false;
  const int competitor = row->competitor;
  switch (row->Use()) {
    case kUseFinish: {
      const int finisher = FinisherOf(competitor, hundredths);
      if (finisher < 0) return false;
      SetFinishTimeConfirmed(finisher, 0, false, false);
      return true;
    }
    case kUseStart:
      // An older start row, whose start a later row replaced, gave nothing that is still
      // there: the competitor keeps the start it holds.
      if (GetStartTime(competitor) != hundredths) {
        PassStartBeforeOn(row, hundredths);
        return false;
      }
      return TakeStartOfRow(row);
    case kUseSplit:
    case kUseLap: {
      const uint8_t kind = row->Use() == kUseSplit ? 'V' : 'C';
      float key = 0;
      if (FindPointByValue(competitor, static_cast<uint32_t>(hundredths), &key, kind) != 0) return false;
      RemovePointNodes(true, competitor, key, kind);
      AddHistorySplitLine(competitor, static_cast<char>(kind), 0, key);
      if (point) *point = key;
      return true;
    }
    default:
      return false;
  }
}

bool GiveTimeAgain(TimeEntry* row, int use, float point) {
  if (!row || !row->HasTime() || !ValidIndex(row->competitor)) return false;
  const int competitor = row->competitor;
  const bool thousandths = row->flags & kEntryThousandths;
  const TimeValue t = GetTimeEntryHundredths(row);
  bool given = false;
  switch (use) {
    case kUseFinish:
      // Another finish given since is the operator's to keep or replace.
      given = SetFinishTimeConfirmed(competitor, row->time, GetFinishTime(competitor) > 0, thousandths) >= 0;
      break;
    case kUseStart:
      given = GiveStartFromRow(row, true) >= 0;
      break;
    case kUseSplit:
    case kUseLap: {
      const uint8_t kind = use == kUseSplit ? 'V' : 'C';
      SetPointNode(true, competitor, point, static_cast<uint32_t>(t), kind);
      AddHistorySplitLine(competitor, static_cast<char>(kind), t, point);
      RecomputeCompetitor(competitor);
      given = true;
      break;
    }
    default:
      break;
  }
  row->SetUse(given ? use : kUseNone);
  if (given)
    row->flags |= kEntryAssigned;
  else
    row->flags &= static_cast<uint8_t>(~kEntryAssigned);
  return given;
}

int UndoTimeAssignment(TimeEntry* row) {
  if (!row) return 0;
  TakeGivenTime(row, GetTimeEntryHundredths(row), nullptr);
  CountTimeListChange();
  row->SetUse(kUseNone);
  row->flags &= static_cast<uint8_t>(~kEntryAssigned);
  return 0;
}

int CorrectTimeEntry(TimeEntry* row, TimeValue time, bool thousandths, char source) {
  if (!row) return 0;
  const bool given = row->Assigned() && ValidIndex(row->competitor) && row->Use() != kUseNone;
  // A time corrected away takes with it what the row gave.
  if (given && time < 1) UndoTimeAssignment(row);
  const TimeValue before = GetTimeEntryHundredths(row);
  SetTimeEntryTime(row, time, thousandths);
  row->source = source;
  PlaceTimeEntryByTime(row);
  if (!given || time < 1) return 0;
  // The typed correction is the operator's word: the competitor gets the corrected time
  // the way the row gave it, without the assigning's questions.
  const int competitor = row->competitor;
  switch (row->Use()) {
    case kUseFinish: {
      // A row of a relay team gave its time to the leg then running; that leg, the one
      // with the old time, gets the corrected one, whichever leg runs now.
      const int finisher = FinisherOf(competitor, before);
      if (finisher < 0) {
        // The row has the corrected time; that it went to nobody is the operator's to know
        // (the status bar is written over by the sweep that follows the command).
        MessageBox(MainWindow(),
                   InRelay(CompetitorAt(competitor)) && CompetitorAt(competitor).leg == 0
                       ? "Korjattua aikaa ei annettu: osuutta, jolla vanha aika on, ei l\xf6ydy"
                       : "Korjattua aikaa ei annettu: kilpailijalla on nyt toinen loppuaika",
                   "Tiedoksi", MB_OK | MB_ICONINFORMATION);
        return 0;
      }
      SetFinishTimeConfirmed(finisher, row->time, false, thousandths);
      break;
    }
    case kUseStart:
      if (GetStartTime(competitor) != before) {
        MessageBox(MainWindow(), "Korjattua aikaa ei annettu: kilpailijalla on nyt toinen l\xe4ht\xf6" "aika",
                   "Tiedoksi", MB_OK | MB_ICONINFORMATION);
        return 0;
      }
      SetStartTimeConfirmed(competitor, row->time, false, thousandths);
      RecomputeCompetitor(competitor);
      break;
    case kUseSplit:
    case kUseLap: {
      const uint8_t kind = row->Use() == kUseSplit ? 'V' : 'C';
      float key = 0;
      if (FindPointByValue(competitor, static_cast<uint32_t>(before), &key, kind) != 0) break;
      const TimeValue t = GetTimeEntryHundredths(row);
      SetPointNode(true, competitor, key, static_cast<uint32_t>(t), kind);
      AddHistorySplitLine(competitor, static_cast<char>(kind), t, key);
      RecomputeCompetitor(competitor);
      break;
    }
    default:
      break;
  }
  return 1;
}

int FindNextStarter(TimeValue* earliest) {
  const int count = Event().CompetitorCount();
  std::vector<bool> listed(static_cast<size_t>(count), false);
  for (const TimeEntry* row = Times().head; row; row = row->next)
    if (row->InUse() && row->competitor >= 0 && row->competitor < count) listed[static_cast<size_t>(row->competitor)] = true;
  int best = -1;
  TimeValue bestStart = NoTime;
  for (int i = 0; i < count; ++i) {
    const Competitor& c = CompetitorAt(i);
    if (c.totalTime >= 1 || (c.flags & kFlagOutOfResults) || listed[static_cast<size_t>(i)]) continue;
    const TimeValue start = GetStartTime(i);
    if (start >= *earliest && start < bestStart) {
      best = i;
      bestStart = start;
    }
  }
  *earliest = bestStart;
  return best;
}

int FindNextResultUpTo(TimeValue limit, int cls, int from) {
  const int count = Event().CompetitorCount();
  const bool auxiliary = cls >= 1 && cls < Event().MaxClasses() && ClassKindOf(ClassAt(cls)) == kKindAuxiliary;
  for (int i = from < 0 ? 0 : from; i < count; ++i) {
    const Competitor& c = CompetitorAt(i);
    const bool member = auxiliary ? IsAuxClassMember(cls, i) > 0 : c.classIndex == cls;
    if (!member || c.totalTime < 1 || c.totalTime > limit) continue;
    RecomputeCompetitor(i);
    return i;
  }
  return -1;
}

int MarkNonStarter(int bib) {
  const int competitor = CompetitorOfBib(bib);
  if (competitor >= 0 && InRelay(CompetitorAt(competitor))) {
    const int answer = MessageBox(MainWindow(), "Koko joukkue ?", "Poisj\xe4\xe4neet", MB_YESNOCANCEL);
    if (answer == IDYES) return AssignServices().markTeamAbsent(competitor);
    if (answer == IDCANCEL) return 0;
  }
  return MarkOut(bib, kFlagDidNotStart, "Poisj\xe4\xe4neet");
}

int MarkNotFinished(int bib) { return MarkOut(bib, kFlagDidNotFinish, "Keskeytt\xe4neet"); }

int FollowCompetitorByBib(int bib) { return PostForCompetitor(bib, CmdCompetitorFollow); }

int ForecastSplitByBib(int bib) { return PostForCompetitor(bib, CmdSplitForecast); }

}  // namespace tikora
