// AIKA_KORJAUS, the correction of a row's time, and NUMERO, the bib typed on the time
// list.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/competitor_index_stores.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/relay_teams.h"
#include "core/text_utils.h"
#include "services/capture.h"
#include "services/class_selection.h"
#include "services/dialog_templates.h"
#include "services/settings.h"
#include "services/app_state.h"
#include "services/time_assign.h"
#include "services/shell_hooks.h"
#include "services/window_placement.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"

namespace tikora {

using namespace platform;

namespace {

constexpr TimePrecision kPrecisions[3] = {kPrecisionSeconds, kPrecisionTenths, kPrecisionHundredths};

DialogTemplate MakeTimeCorrectionTemplate() {
  DialogTemplate t;
  t.name = "AIKA_KORJAUS";
  t.caption = "Ajan muutos";
  t.cx = 170;
  t.cy = 70;
  t.controls = {EditBox(kTimeCorrectionField, 7, 7, 70, 12),
                Label(-1, "Tunnus:", 85, 9, 30, 9),
                EditBox(kTimeCorrectionSource, 117, 7, 16, 12),
                RadioButton(kTimeCorrectionSeconds, "1/1", 7, 26, 30, 10, BS_AUTORADIOBUTTON | WS_GROUP),
                RadioButton(kTimeCorrectionTenths, "1/10", 42, 26, 30, 10, BS_AUTORADIOBUTTON),
                RadioButton(kTimeCorrectionHundredths, "1/100", 77, 26, 34, 10, BS_AUTORADIOBUTTON),
                DefaultButton(IDOK, "OK", 7, 48, 45, 14),
                Button(IDCANCEL, "Peruuta", 60, 48, 45, 14),
                Button(kTimeCorrectionDouble, "Tuplaa", 113, 48, 45, 14)};
  return t;
}

DialogTemplate MakeBibEntryTemplate() {
  DialogTemplate t;
  t.name = "NUMERO";
  t.caption = "Numerosy\xf6tt\xf6";
  t.cx = 120;
  t.cy = 50;
  t.controls = {EditBox(kBibEntryField, 7, 7, 50, 12),
                Label(kBibEntryStatus, "", 62, 9, 50, 9),
                DefaultButton(IDOK, "T\xe4m\xe4 CR", 7, 28, 50, 14),
                Button(IDCANCEL, "Ohi ESC", 62, 28, 50, 14)};
  return t;
}

DialogTemplate MakeBibChoiceTemplate() {
  DialogTemplate t;
  t.name = "NUMERO_VALINTA";
  t.caption = "Sama numero usealla kilpailijalla";
  t.cx = 220;
  t.cy = 100;
  t.controls = {Label(-1, "Kenen aika?", 7, 5, 200, 9),
                ListBox(kBibChoiceList, 7, 16, 206, 58, LBS_NOTIFY | WS_VSCROLL | WS_BORDER),
                DefaultButton(IDOK, "&Valitse", 7, 80, 50, 14),
                Button(IDCANCEL, "Peruuta", 62, 80, 50, 14)};
  return t;
}

const DialogTemplate& TimeCorrectionTemplate() {
  static const DialogTemplate t = MakeTimeCorrectionTemplate();
  return t;
}

const DialogTemplate& BibEntryTemplate() {
  static const DialogTemplate t = MakeBibEntryTemplate();
  return t;
}

std::string Trimmed(const char* text) {
  std::string s(text);
  s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
  return s;
}

std::string FormatRowTime(TimeValue t, TimePrecision precision) {
  char text[kTimeTextSize];
  FormatTime(text, t, precision);
  return Trimmed(text);
}

TimePrecision KeptPrecision() {
  TimePrecision& p = CaptureState().correctionPrecision;
  if (p != kPrecisionSeconds && p != kPrecisionTenths && p != kPrecisionHundredths) {
    p = Clock().defaultPrecision;
    if (p != kPrecisionSeconds && p != kPrecisionTenths) p = kPrecisionHundredths;
  }
  return p;
}

int PrecisionButton(TimePrecision p) {
  for (int i = 0; i < 3; ++i)
    if (kPrecisions[i] == p) return kTimeCorrectionSeconds + i;
  return kTimeCorrectionHundredths;
}

// The typed text read as a time of day at the precision it was shown in, or false for a
// slip: anything but digits and the separators, a minus, more fields than a time has,
// minutes or seconds above 59, a fraction of more than three digits, or a time that is
// not one of the day (0 or 24 hours and more). A slip changes nothing.
bool ReadCorrectedTime(const std::string& typed, TimePrecision shown, TimeValue* time, bool* thousandths) {
  const size_t first = typed.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  const std::string text = typed.substr(first, typed.find_last_not_of(' ') - first + 1);
  std::vector<std::string> fields(1);
  for (char c : text) {
    if (c >= '0' && c <= '9')
      fields.back() += c;
    else if (c == '.' || c == ',' || c == ':' || c == '/')
      fields.emplace_back();
    else
      return false;
  }
  const bool fraction = shown != kPrecisionSeconds;
  const size_t wholeFields = fraction ? fields.size() - 1 : fields.size();
  if (wholeFields > 3 || (fraction && fields.back().size() > 3)) return false;
  for (size_t i = 0; i < wholeFields; ++i) {
    const std::string& f = fields[i];
    // The first field takes what it holds (a bare "90" is ninety seconds); below it the
    // minutes and the seconds are of a clock.
    if (i == 0 ? f.size() > 7 : f.size() > 2 || (!f.empty() && std::atoi(f.c_str()) > 59)) return false;
  }
  *time = ReadShownTime(text, shown, thousandths);
  const TimeValue limit = *thousandths ? 10 * kDayHundredths : kDayHundredths;
  return *time >= 1 && *time < limit;
}

bool RefuseSlip(Hwnd dialog, const std::string& typed) {
  MessageBox(dialog,
             ("Virheellinen aika \"" + typed +
              "\".\nAnna kellonaika muodossa t.mm.ss,cc (alle 24 tuntia). Aikaa ei muutettu.")
                 .c_str(),
             "Virhe", MB_OK | MB_ICONERROR);
  const Hwnd field = GetDlgItem(dialog, kTimeCorrectionField);
  SetFocus(field);
  EditSetSel(field, 0, -1);
  return true;
}

struct CorrectionData {
  TimeEntry* row = nullptr;
  TimePrecision shown = kPrecisionHundredths;  // the precision of the text shown
};

LResult TimeChangeProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  if (message == WM_INITDIALOG) {
    auto* data = reinterpret_cast<CorrectionData*>(lParam);
    SetUserData(dialog, lParam);
    const TimePrecision kept = KeptPrecision();
    data->shown = (data->row->flags & kEntryThousandths) ? kPrecisionThousandths : kept;
    EditSetLimit(GetDlgItem(dialog, kTimeCorrectionField), 13);
    EditSetLimit(GetDlgItem(dialog, kTimeCorrectionSource), 2);
    SetDlgItemText(dialog, kTimeCorrectionField, FormatRowTime(data->row->time, data->shown));
    EditSetSel(GetDlgItem(dialog, kTimeCorrectionField), 0, -1);
    SetDlgItemText(dialog, kTimeCorrectionSource, data->row->source ? std::string(1, data->row->source) : "");
    CheckRadioButton(dialog, kTimeCorrectionSeconds, kTimeCorrectionHundredths, PrecisionButton(kept));
    if (Hwnd main = MainWindow()) PlaceWindowBottomLeft(dialog, main, AppState().statusBar);
    SetFocus(GetDlgItem(dialog, kTimeCorrectionField));
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  auto* data = reinterpret_cast<CorrectionData*>(GetUserData(dialog));
  const int id = static_cast<int>(LowWord(wParam));
  const std::string text = GetDlgItemText(dialog, kTimeCorrectionField);
  const std::string source = GetDlgItemText(dialog, kTimeCorrectionSource);
  if (id >= kTimeCorrectionSeconds && id <= kTimeCorrectionHundredths) {
    const TimePrecision p = kPrecisions[id - kTimeCorrectionSeconds];
    const TimeValue t = ParseTime(text, data->shown);
    const TimeValue hundredths = data->shown == kPrecisionThousandths ? t / 10 : t;
    SetDlgItemText(dialog, kTimeCorrectionField, FormatRowTime(hundredths, p));
    data->shown = p;
    CaptureState().correctionPrecision = p;
    return 1;
  }
  // The text is read back in the form it was shown in: "6.01.00" at whole seconds is
  // six hours and a minute, "5.20" five minutes twenty.
  if (id == kTimeCorrectionDouble) {
    bool thousandths = false;
    TimeValue t = 0;
    if (!ReadCorrectedTime(text, data->shown, &t, &thousandths)) return RefuseSlip(dialog, text);
    Lisaa_Uusi_Aika(t, source.empty() ? 0 : source[0], thousandths);
    if (Hwnd main = MainWindow()) RefreshTimeView(main);
    return 1;
  }
  if (id == IDOK) {
    bool thousandths = false;
    TimeValue t = 0;
    if (!ReadCorrectedTime(text, data->shown, &t, &thousandths)) return RefuseSlip(dialog, text);
    CorrectTimeEntry(data->row, t, thousandths, source.empty() ? 0 : source[0]);
    EndDialog(dialog, 1);
    return 1;
  }
  if (id == IDCANCEL) {
    EndDialog(dialog, 0);
    return 1;
  }
  return 0;
}

const DialogTemplate& BibChoiceTemplate() {
  static const DialogTemplate t = MakeBibChoiceTemplate();
  return t;
}

bool RelayRecord(const Competitor& c) { return c.leg > 0 || ClassAt(c.classIndex).legs > 0; }

bool HasTimeOrRow(int competitor) {
  return CompetitorAt(competitor).finishTime >= 1 || CountHeldTimes(competitor) > 0;
}

// The entries that may own a time typed for the bib: each competitor not out, and a relay
// team once, by its first leg still out there (without a finish or a row), else by its
// team record, else by its last leg. An individual or a team with a time or a row is
// still offered: whose the new time is, is the operator's to say, not one of them by
// default.
int TeamStandInRank(int competitor) {
  const Competitor& c = CompetitorAt(competitor);
  const bool timed = HasTimeOrRow(competitor);
  if (c.leg == 0) return timed ? 2 : 1;
  return timed ? 3 : 0;
}

std::vector<int> BibCandidates(int bib) {
  std::vector<int> candidates;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    if (c.bib != bib || c.classIndex < 1 || c.classIndex > Event().ClassCount()) continue;
    if ((ClassAt(c.classIndex).flags[2] & kClassSkippedBySearch) || (c.flags & kFlagOutOfResults)) continue;
    bool sameTeam = false;
    if (RelayRecord(c) && TeamNumber(c) != 0) {
      // Its own team's records: another team may carry the same number.
      const std::vector<int16_t> team = OwnTeamRecords(i);
      for (int& other : candidates) {
        const Competitor& o = CompetitorAt(other);
        if (!RelayRecord(o) || o.classIndex != c.classIndex ||
            std::find(team.begin(), team.end(), other) == team.end())
          continue;
        sameTeam = true;
        const int rank = TeamStandInRank(i), otherRank = TeamStandInRank(other);
        if (rank < otherRank || (rank == otherRank && (rank == 3 ? c.leg > o.leg : c.leg < o.leg))) other = i;
      }
    }
    if (!sameTeam) candidates.push_back(i);
  }
  return candidates;
}

std::string CandidateText(int competitor) {
  const Competitor& c = CompetitorAt(competitor);
  std::string text = TrimmedField(ClassAt(c.classIndex).code.data(), 6) + "  " + TrimmedField(c.name.data(), 32);
  if (c.leg > 0)
    text += "  (" + std::to_string(c.leg) + ". osuus)";
  else if (ClassAt(c.classIndex).legs > 0)
    text += "  (viestijoukkue)";
  if (HasTimeOrRow(competitor)) text += "  (on jo aika)";
  return text;
}

struct BibChoice {
  std::vector<int> candidates;
  int chosen = -1;
};

LResult BibChoiceProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  if (message == WM_INITDIALOG) {
    SetUserData(dialog, lParam);
    const auto* choice = reinterpret_cast<BibChoice*>(lParam);
    const Hwnd list = GetDlgItem(dialog, kBibChoiceList);
    int selected = -1;
    for (size_t k = 0; k < choice->candidates.size(); ++k) {
      ListBoxAddString(list, CandidateText(choice->candidates[k]));
      if (choice->candidates[k] == choice->chosen) selected = static_cast<int>(k);
    }
    ListBoxSetCurSel(list, selected);
    if (Hwnd main = MainWindow()) CenterWindowOver(dialog, main);
    SetFocus(list);
    return 0;
  }
  if (message != WM_COMMAND) return 0;
  auto* choice = reinterpret_cast<BibChoice*>(GetUserData(dialog));
  const int id = static_cast<int>(LowWord(wParam));
  const bool doubleClick = id == kBibChoiceList && HighWord(wParam) == LBN_DBLCLK;
  if (id == IDOK || doubleClick) {
    const int k = ListBoxGetCurSel(GetDlgItem(dialog, kBibChoiceList));
    if (k < 0 || k >= static_cast<int>(choice->candidates.size())) {
      // Nothing offered and nothing chosen yet: the operator picks a line first.
      MessageBeep(StartupSettings().otherBeep);
      SetFocus(GetDlgItem(dialog, kBibChoiceList));
      return 1;
    }
    choice->chosen = choice->candidates[static_cast<size_t>(k)];
    EndDialog(dialog, 1);
    return 1;
  }
  if (id == IDCANCEL) {
    EndDialog(dialog, 0);
    return 1;
  }
  return 0;
}

// The competitor a typed bib names: the lookup's choice when one entry has the bib, the
// operator's when several have (N21's 101 and a relay team's 101). -1 when the bib names
// nobody, -2 when the operator chose none.
int ChooseBibOwner(Hwnd owner, int bib) {
  BibChoice choice;
  choice.candidates = BibCandidates(bib);
  if (choice.candidates.size() < 2) return ChooseCompetitorByBib(bib, nullptr);
  // Enter on the chooser must not hand an individual's finish to a relay team: the
  // first individual still without a time is offered, else the first individual, else
  // nothing (the operator picks).
  for (const bool timed : {false, true})
    for (const int i : choice.candidates)
      if (choice.chosen < 0 && !RelayRecord(CompetitorAt(i)) && HasTimeOrRow(i) == timed) choice.chosen = i;
  if (DialogBox(owner, BibChoiceTemplate(), BibChoiceProc, reinterpret_cast<LParam>(&choice)) != 1) return -2;
  return choice.chosen;
}

int AutoAddClass() {
  const int cls = StartupSettings().autoAddClass;
  return cls >= 1 && cls <= Event().ClassCount() ? cls : 0;
}

// The typed bib without its letter; -1 / -2 as ReserveTimeRowForBib, kBibNotChosen when
// the operator chose none of a shared bib's owners.
constexpr int kBibNotChosen = -4;
int ReserveOrTime(Hwnd dialog, int bib) {
  if (bib < 1 || bib > kHighestBib) return -1;
  // The time of the option is taken as the bib is entered, before any question.
  const TimeValue now = GetClockTime(kPrecisionHundredths);
  const int owner = ChooseBibOwner(dialog, bib);
  if (owner == -2) return kBibNotChosen;
  if (StartupSettings().captureOptions & kCaptureTimeFromNumber)
    return owner >= 0 ? Lisaa_Uusi_Inde_Aika(now, 'P', owner, false) : Lisaa_Uusi_Nro_Aika(now, 'P', bib, false);
  if (owner >= 0) return ReserveTimeRowForCompetitor(owner) ? 0 : -3;
  return ReserveTimeRowForBib(bib);
}

int BibCommand(Hwnd dialog, const std::string& typed, int bib, bool* lettered) {
  *lettered = true;
  auto has = [&typed](char upper) {
    return typed.find(upper) != std::string::npos ||
           typed.find(static_cast<char>(std::tolower(static_cast<unsigned char>(upper)))) != std::string::npos;
  };
  if (has('P')) return MarkNonStarter(bib);
  if (has('K')) return MarkNotFinished(bib);
  if (has('S')) return FollowCompetitorByBib(bib);
  if (has('V')) return ForecastSplitByBib(bib);
  *lettered = false;
  return ReserveOrTime(dialog, bib);
}

LResult BibNumberDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  if (message == WM_INITDIALOG) {
    if (const int cls = AutoAddClass())
      SetDlgItemText(dialog, kBibEntryStatus, std::string(ClassAt(cls).code.data(), 6));
    if (Hwnd main = MainWindow()) PlaceWindowBottomRight(dialog, main, AppState().statusBar);
    const Hwnd edit = GetDlgItem(dialog, kBibEntryField);
    EditSetLimit(edit, 10);
    const char first = static_cast<char>(lParam);
    SetDlgItemText(dialog, kBibEntryField, first ? std::string(1, first) : "");
    SetFocus(edit);
    EditSetSel(edit, first ? 1 : 0, first ? 1 : 0);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  const int id = static_cast<int>(LowWord(wParam));
  if (id == IDCANCEL) {
    EndDialog(dialog, 0);
    return 1;
  }
  if (id != IDOK) return 0;
  std::string typed = GetDlgItemText(dialog, kBibEntryField);
  if (typed.size() > 10) typed.resize(10);
  const long number = std::strtol(typed.c_str(), nullptr, 10);
  const int bib = number < 1 || number > kHighestBib ? 0 : static_cast<int>(number);
  bool lettered = false;
  int result = BibCommand(dialog, typed, bib, &lettered);
  if (result == kBibNotChosen) {
    SetDlgItemText(dialog, kBibEntryStatus, "Ei valittu");
    return 1;
  }
  if (result == -2) {
    SetDlgItemText(dialog, kBibEntryStatus, "On jo");
    return 1;
  }
  if (result < 0) {
    const int cls = AutoAddClass();
    // Only a bib nobody has is added, and only where the row would be reserved.
    const bool added = cls && !lettered && bib >= 1 && FindCompetitorByBib(bib, 0) < 0 &&
                       AddCompetitor(cls, bib, "U", false) >= 0;
    if (added) result = ReserveTimeRowForBib(bib);
    if (!cls) {
      SetDlgItemText(dialog, kBibEntryStatus, "Ei ole");
      EditSetSel(GetDlgItem(dialog, kBibEntryField), 0, -1);
    }
    if (result < 0) return 1;
  }
  EndDialog(dialog, 1);
  return 1;
}

}  // namespace

const DialogTemplate* TimeCorrectionDialogTemplate() { return &TimeCorrectionTemplate(); }
const DialogTemplate* BibEntryDialogTemplate() { return &BibEntryTemplate(); }
const DialogTemplate* BibChoiceDialogTemplate() { return &BibChoiceTemplate(); }

LParam OpenTimeCorrection(Hwnd owner, TimeEntry* row) {
  if (!row) return 0;
  CorrectionData data{row, kPrecisionHundredths};
  return DialogBox(owner, TimeCorrectionTemplate(), TimeChangeProc, reinterpret_cast<LParam>(&data));
}

LParam OpenBibEntry(Hwnd owner, char firstDigit) {
  return DialogBox(owner, BibEntryTemplate(), BibNumberDlgProc, static_cast<unsigned char>(firstDigit));
}

}  // namespace tikora
