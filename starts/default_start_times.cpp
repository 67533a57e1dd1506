/*
 * Numbers a run of classes as one start sequence, and moves all who start at one moment to
 * another. The dialog procedure hands its messages to RunCommandDialog, whose table calls the
 * helpers here; they carry values between the edits, the class records and DefaultTimesState,
 * which outlives the dialog. Compute must store the edits before it chains, since ChainClassStarts
 * takes its starting values from the first class's record. ShowFirst and ShowLast then read the
 * records back and end in ShowTotals. CountStartsAt and MoveStartsAt work on the competitor
 * records without the dialog.
 */
#include "starts/default_start_times.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/result_computation.h"
#include "core/time_value.h"
#include "core/work_folder.h"
#include "services/class_selection.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/message_box.h"
#include "results/placings.h"
#include "starts/dialog_command_table.h"
#include "starts/start_dialogs.h"
#include "starts/start_times.h"

namespace tikora {

using namespace platform;
using namespace default_times_ids;

namespace {

constexpr int kStatic = -1;
constexpr int kComboFilter = kNoHeader | kNoAuxiliary;

ControlTemplate Text(std::string text, int x, int y, int cx) { return Label(kStatic, std::move(text), x, y + 2, cx, 10); }
ControlTemplate Edit(int id, int x, int y, int cx, uint32_t extra = 0) {
  return EditBox(id, x, y, cx, 12, ES_AUTOHSCROLL | extra);
}

DialogTemplate MakeTemplate() {
  // The literal is split after \xf6 because a hex escape takes in every hex digit that follows,
  // and the a of "ajat" is one. Keep such breaks when a text is changed.
  DialogTemplate t{"OLETUS_AJAT", "Oletusl\xe4ht\xf6" "ajat", 0, 0, 330, 232, {}};
  auto& c = t.controls;
  c.push_back(Text("Sarja", 60, 3, 50));
  c.push_back(Text("Numero", 125, 3, 50));
  c.push_back(Text("L\xe4ht\xf6" "aika", 180, 3, 60));
  c.push_back(Text("Ensimm\xe4inen", 5, 16, 50));
  c.push_back(ComboBox(kFirstClass, 60, 16, 60, 12));
  c.push_back(Edit(kFirstBib, 125, 16, 45));
  c.push_back(Edit(kFirstStart, 180, 16, 65));
  c.push_back(Text("Viimeinen", 5, 32, 50));
  c.push_back(ComboBox(kLastClass, 60, 32, 60, 12));
  c.push_back(Edit(kLastBib, 125, 32, 45, ES_READONLY));
  c.push_back(Edit(kLastStart, 180, 32, 65, ES_READONLY));
  c.push_back(Text("L\xe4hetysaika yhteens\xe4", 90, 48, 88));
  c.push_back(Edit(kTotal, 180, 48, 65, ES_READONLY));

  c.push_back(GroupBox(kStatic, "Sarjojen v\xe4li", 5, 66, 155, 30));
  c.push_back(Edit(kSpareBibs, 10, 78, 25));
  c.push_back(Text("numeroa, ajassa", 38, 78, 60));
  c.push_back(Edit(kGap, 98, 78, 57, ES_READONLY));
  c.push_back(GroupBox(kStatic, "Sarjan sis\xe4ll\xe4", 165, 66, 160, 44));
  c.push_back(Text("L\xe4ht\xf6v\xe4li sekunteina", 170, 77, 100));
  c.push_back(Edit(kInterval, 275, 77, 45));
  c.push_back(Text("Samalla aikaa l\xe4htij\xe4t", 170, 93, 100));
  c.push_back(Edit(kParallel, 275, 93, 45));
  c.push_back(GroupBox(kStatic, "Annetulta sarjav\xe4lilt\xe4 lasketaan", 5, 112, 155, 26));
  c.push_back(RadioButton(kAll, "Kaikki", 10, 123, 60, 10, WS_GROUP | WS_TABSTOP));
  c.push_back(RadioButton(kFree, "Vapaat", 80, 123, 60, 10));
  c.push_back(DefaultButton(kCompute, "&Laske", 165, 118, 70, 16));

  c.push_back(GroupBox(kStatic, "Vaihda kilpailijoiden l\xe4ht\xf6" "aikaa", 5, 144, 320, 64));
  c.push_back(Text("Nykyinen", 10, 156, 50));
  c.push_back(Edit(kPresentTime, 60, 156, 65));
  c.push_back(Text("Uusi", 10, 172, 50));
  c.push_back(Edit(kNewTime, 60, 172, 65));
  c.push_back(Edit(kIndividuals, 135, 156, 35, ES_READONLY));
  c.push_back(Text("urheilijaa", 175, 156, 45));
  c.push_back(Edit(kTeams, 135, 172, 35, ES_READONLY));
  c.push_back(Text("joukkuetta", 175, 172, 45));
  c.push_back(Button(kCount, "&Ker\xe4\xe4 lukum\xe4\xe4r\xe4t (urh+joukk)", 10, 189, 130, 14));
  c.push_back(Button(kSetNew, "&Aseta uusi", 150, 189, 70, 14));
  c.push_back(Button(kDone, "&Valmis", 255, 212, 70, 14));
  return t;
}

std::string Ini() { return WorkFilePath("Tikora.ini"); }

std::string TimeText(TimeValue t) {
  char text[kTimeTextSize];
  FormatTime(text, t, kPrecisionHundredths);
  std::string s = text;
  const size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first);
}

bool ValidClass(int cls) { return cls >= 1 && cls <= Event().ClassCount(); }

// The header's first and latest start are rebuilt from all classes on each call, before the run is
// checked, so they are renewed even when the chosen run is not valid.
void ShowTotals(Hwnd dialog) {
  CompetitionHeader& header = Event().Header();
  header.latestStart = 0;
  header.firstStart = NoTime;
  for (int cls = 1; cls <= Event().ClassCount(); ++cls) {
    header.latestStart = std::max(header.latestStart, ClassAt(cls).latestStart);
    header.firstStart = std::min(header.firstStart, ClassAt(cls).firstStart);
  }
  const DefaultTimesStateData& s = DefaultTimesState();
  if (!ValidClass(s.firstClass) || !ValidClass(s.lastClass)) return;
  // A last class nobody starts in yet has no latest start (0): its "total" would be
  // a negative time. The field stays empty until the run is computed.
  const TimeValue first = ClassAt(s.firstClass).firstStart;
  const TimeValue latest = ClassAt(s.lastClass).latestStart;
  const bool known = latest > 0 && first != NoTime && latest >= first;
  SetDlgItemText(dialog, kTotal, known ? TimeText(latest - first) : std::string());
}

void ShowFirst(Hwnd dialog) {
  const int cls = DefaultTimesState().firstClass;
  if (!ValidClass(cls)) return;
  const ClassRecord& k = ClassAt(cls);
  SetDlgItemInt(dialog, kFirstBib, k.firstNumber);
  SetDlgItemText(dialog, kFirstStart, TimeText(k.firstStart));
  SetDlgItemInt(dialog, kInterval, k.interval);
  SetDlgItemInt(dialog, kParallel, k.parallel);
  ShowTotals(dialog);
}

void ShowLast(Hwnd dialog) {
  const int cls = DefaultTimesState().lastClass;
  if (!ValidClass(cls)) return;
  const ClassRecord& k = ClassAt(cls);
  // An empty class has no last bib (its first bib less one would be shown, -1 for
  // a class never numbered) and, until computed, no latest start.
  if (k.athletes > 0)
    SetDlgItemInt(dialog, kLastBib, k.firstNumber + k.athletes - 1);
  else
    SetDlgItemText(dialog, kLastBib, "");
  SetDlgItemText(dialog, kLastStart, k.latestStart > 0 ? TimeText(k.latestStart) : std::string());
  ShowTotals(dialog);
}

// Clamped to what the class record's int16_t can hold, as Compute stores it there: 40000 becomes
// 32767, a negative entry 0.
int ReadInterval(Hwnd dialog) {
  return std::clamp<int32_t>(ParseSignedSeconds(GetDlgItemText(dialog, kInterval)), 0, INT16_MAX);
}

// The gap is one interval more than the spares: 2 spare bibs at 60 seconds give (2 + 1) * 60 * 100
// = 18000 hundredths, three minutes. The product is formed in 64 bits and clamped before it is
// narrowed, so a huge entry cannot overflow.
void ShowGap(Hwnd dialog) {
  DefaultTimesStateData& s = DefaultTimesState();
  s.spareBibs = GetDlgItemInt(dialog, kSpareBibs);
  s.interval = ReadInterval(dialog);
  const int64_t gap = (static_cast<int64_t>(s.spareBibs) + 1) * s.interval * 100;
  SetDlgItemText(dialog, kGap, TimeText(static_cast<TimeValue>(std::clamp<int64_t>(gap, INT32_MIN, INT32_MAX))));
}

// The first bib and start go into the first record, then interval and parallel into the classes of
// the run, and only then is the run chained, because ChainClassStarts reads all four from that
// first record. With kChainFree a drawn class keeps its interval and parallel; if it is the first
// class, its stored values drive the whole chain.
void Compute(Hwnd dialog) {
  DefaultTimesStateData& s = DefaultTimesState();
  if (!ValidClass(s.firstClass)) return;
  s.mode = IsDlgButtonChecked(dialog, kAll) == BST_CHECKED ? kChainAll : kChainFree;
  ClassRecord& first = ClassAt(s.firstClass);
  first.firstStart = ParseTimeOfDay(GetDlgItemText(dialog, kFirstStart).substr(0, 12), kPrecisionHundredths);
  first.firstNumber = static_cast<int16_t>(std::strtol(GetDlgItemText(dialog, kFirstBib).c_str(), nullptr, 10));
  s.parallel = GetDlgItemInt(dialog, kParallel);
  s.interval = ReadInterval(dialog);
  for (int cls = s.firstClass; cls <= s.lastClass && ValidClass(cls); ++cls) {
    ClassRecord& k = ClassAt(cls);
    if (s.mode == kChainFree && (k.flags[0] & kClassDrawn)) continue;
    k.parallel = static_cast<int16_t>(s.parallel);
    k.interval = static_cast<int16_t>(s.interval);
  }
  s.spareBibs = GetDlgItemInt(dialog, kSpareBibs);
  const TimeValue gap = ParseTime(GetDlgItemText(dialog, kGap), kPrecisionHundredths);
  ChainClassStarts(gap, s.spareBibs, s.firstClass, s.lastClass, s.mode);
  ShowFirst(dialog);
  ShowLast(dialog);
}

void ShowCounts(Hwnd dialog, const StartMoveCount& n, bool teams) {
  SetDlgItemInt(dialog, kIndividuals, n.individuals);
  if (teams) SetDlgItemInt(dialog, kTeams, n.teams);
}

TimeValue TimeOf(Hwnd dialog, int id) { return ParseTimeOfDay(GetDlgItemText(dialog, id), kPrecisionHundredths); }

// An empty field would read as 0: everybody without a start would be moved, or
// everybody at the present time would lose the start.
bool BothTimesGiven(Hwnd dialog) {
  for (int id : {kPresentTime, kNewTime}) {
    const std::string text = GetDlgItemText(dialog, id);
    if (ParseStartText(text).valid) continue;
    MessageBox(dialog, "Anna nykyinen ja uusi l\xe4ht\xf6" "aika kellonaikana (esim. 10.00.00,00): \"" + text + "\" ei kelpaa",
               "&Aseta uusi", MB_OK | MB_ICONEXCLAMATION);
    SetFocus(GetDlgItem(dialog, id));
    return false;
  }
  return true;
}

// While the opening flag is up, filling the edits does not run ShowGap, which would read an
// interval edit that is still empty. The gap is worked out here from the class record instead.
void Init(Hwnd dialog) {
  DefaultTimesStateData& s = DefaultTimesState();
  s.opening = true;
  const int classes = Event().ClassCount();
  // The upper bound is at least 1 because std::clamp needs its low bound no greater than its high
  // one, also when the event has no classes.
  s.firstClass = std::clamp<int>(ListSummary().lastListedClass, 1, std::max(classes, 1));
  s.lastClass = classes;
  s.spareBibs = ProfileGetInt("Oletus", "Varanumerot", 2, Ini());
  SetDlgItemInt(dialog, kSpareBibs, s.spareBibs);
  Sarjatarkistus();
  FillClassCombo(GetDlgItem(dialog, kFirstClass), s.firstClass, kComboFilter);
  FillClassCombo(GetDlgItem(dialog, kLastClass), s.lastClass, kComboFilter);
  if (ValidClass(s.firstClass)) {
    const int64_t gap = (static_cast<int64_t>(s.spareBibs) + 1) * ClassAt(s.firstClass).interval * 100;
    SetDlgItemText(dialog, kGap, TimeText(static_cast<TimeValue>(std::clamp<int64_t>(gap, INT32_MIN, INT32_MAX))));
  }
  // kChainAll and kChainFree equal the radio button ids kAll and kFree, 101 and 102, so the mode
  // itself names the button to check.
  if (s.mode == 0) s.mode = kChainAll;
  CheckRadioButton(dialog, kAll, kFree, s.mode);
  ShowFirst(dialog);
  ShowLast(dialog);
  s.opening = false;
}

void Close(Hwnd dialog) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", GetDlgItemInt(dialog, kSpareBibs));
  DefaultTimesState().spareBibs = GetDlgItemInt(dialog, kSpareBibs);
  ProfileWriteString("Oletus", "Varanumerot", text, Ini());
  EndDialog(dialog, 0);
}

}  // namespace

DefaultTimesStateData& DefaultTimesState() {
  static DefaultTimesStateData state;
  return state;
}

// One running bib drives the sequence: a class takes it as its first number, then it grows by the
// class's athletes and the spares. With first bib 1, 2 spares and classes of 10 and 5, the second
// class begins at 13 and a third at 20. An invalid first class or a reversed run leaves the
// records untouched.
void ChainClassStarts(TimeValue gap, int spare, int first, int last, int mode) {
  (void)gap;
  if (!ValidClass(first) || last < first) return;
  last = std::min(last, Event().ClassCount());
  // The starting values are copied out because the loop writes to this same record, while later
  // classes must be counted from the values the run began with.
  const ClassRecord& f = ClassAt(first);
  const int32_t firstBib = f.firstNumber;
  const int32_t firstStart = f.firstStart;
  const int32_t parallel = f.parallel;
  const int32_t interval = f.interval;
  int32_t bib = firstBib;
  for (int cls = first; cls <= last; ++cls) {
    ClassRecord& k = ClassAt(cls);
    const bool keep = mode == kChainFree && (k.flags[0] & kClassDrawn);
    if (!keep) {
      k.firstNumber = static_cast<int16_t>(std::clamp<int32_t>(bib, INT16_MIN, INT16_MAX));
      k.firstStart = CalcStartTime(bib, firstBib, firstStart, parallel, interval);
    }
    // Added for a kept class too, so the classes after it leave room for its starters. Only the
    // stored number is clamped, not this counter.
    bib += k.athletes + spare;
    if (keep) continue;
    // Here bib already stands at the next class's first bib, so bib - 1 is the last place reserved
    // for this class, spares included: 12 for 10 athletes from bib 1 with 2 spares.
    k.latestStart = CalcStartTime(bib - 1, firstBib, firstStart, parallel, interval);
  }
}

// Changes nothing, and picks competitors by the same test as MoveStartsAt, so it shows beforehand
// the counts a move would give.
StartMoveCount CountStartsAt(TimeValue present) {
  StartMoveCount n;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    if (GetStartTime(i) != present) continue;
    const int cls = CompetitorAt(i).classIndex;
    // The index is checked against the table before ClassAt is called; a competitor whose index
    // lies outside it counts as an individual.
    const bool relay = cls >= 0 && cls < Event().MaxClasses() && ClassAt(cls).legs > 0;
    ++(relay ? n.teams : n.individuals);
  }
  return n;
}

StartMoveCount MoveStartsAt(TimeValue present, TimeValue moment) {
  StartMoveCount n;
  // Once a start is overwritten, the test against present no longer finds its competitor, so the
  // indexes are kept for recomputing after all starts are in place.
  std::vector<int> moved;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    if (GetStartTime(i) != present) continue;
    Competitor& c = CompetitorAt(i);
    // The start goes in hundredths; a finish kept in thousandths follows it down, so
    // the result stays finish minus start in one unit.
    if (c.flags & kFlagThousandths) c.finishTime /= 10;
    c.startTime = moment;
    // Left set, the flag would have the finish just divided by ten taken for thousandths. A finish
    // of 36001234 has become 3600123 hundredths, its last digit cut off and not rounded.
    c.flags &= ~static_cast<uint32_t>(kFlagThousandths);
    const bool relay = c.classIndex >= 0 && c.classIndex < Event().MaxClasses() && ClassAt(c.classIndex).legs > 0;
    ++(relay ? n.teams : n.individuals);
    moved.push_back(i);
  }
  // Results and places follow the moved starts; one who has not finished has none (a
  // result worked out from no finish would be the start below zero).
  for (int i : moved) RecomputeCompetitor(i);
  for (int cls = 0; cls <= Event().ClassCount(); ++cls) {
    if (ClassAt(cls).firstStart != present) continue;
    ClassAt(cls).firstStart = moment;
  }
  return n;
}

const DialogTemplate& DefaultTimesTemplate() {
  static const DialogTemplate t = MakeTemplate();
  return t;
}

LResult DefaultStartTimesProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  // Static because kDialog holds a constexpr span over it, which can only point to storage that
  // lasts. kDone has no entry, as RunCommandDialog compares it before it looks in the table.
  static constexpr DialogCommand kCommands[] = {
      {kFirstClass, [](Hwnd d, int) {
         DefaultTimesState().firstClass = GetComboSelection(GetDlgItem(d, kFirstClass));
         ShowFirst(d);
       }, 1, CBN_SELCHANGE},
      {kLastClass, [](Hwnd d, int) {
         DefaultTimesState().lastClass = GetComboSelection(GetDlgItem(d, kLastClass));
         ShowLast(d);
       }, 1, CBN_SELCHANGE},
      {kSpareBibs, [](Hwnd d, int) { if (!DefaultTimesState().opening) ShowGap(d); }, 1, EN_CHANGE},
      {kInterval, [](Hwnd d, int) { if (!DefaultTimesState().opening) ShowGap(d); }, 1, EN_CHANGE},
      {kCompute, [](Hwnd d, int) { Compute(d); }},
      {kCount, [](Hwnd d, int) { ShowCounts(d, CountStartsAt(TimeOf(d, kPresentTime)), true); }},
      {kSetNew, [](Hwnd d, int) {
         if (BothTimesGiven(d)) ShowCounts(d, MoveStartsAt(TimeOf(d, kPresentTime), TimeOf(d, kNewTime)), true);
       }},
  };
  static constexpr CommandDialog kDialog = {Init, Close, kDone, kCommands};
  return RunCommandDialog(kDialog, dialog, message, wParam, lParam);
}

LParam OpenDefaultTimesDialog(Hwnd owner) { return DialogBox(owner, DefaultTimesTemplate(), DefaultStartTimesProc); }

}  // namespace tikora
