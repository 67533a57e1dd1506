#include "starts/time_corrections.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/relay_teams.h"
#include "core/result_computation.h"
#include "core/service_hooks.h"
#include "core/time_value.h"
#include "services/device_messages.h"
#include "services/capture.h"
#include "services/app_state.h"
#include "services/status_bar.h"
#include "services/window_placement.h"
#include "platform/window/controls.h"
#include "platform/window/message_box.h"
#include "registration/competitor_sheet.h"
#include "starts/competitor_time_row.h"

namespace tikora {

using namespace platform;
using namespace correction_ids;

namespace {

constexpr int kStatic = -1;
constexpr int kNoSelection = -1;

DialogTemplate MakeTemplate() {
  DialogTemplate t{"OLVAR_KORJAUS", "Aikapuutteet", 0, 0, 420, 250, {}};
  auto& c = t.controls;
  c.push_back(ListBox(kList, 5, 5, 260, 200, LBS_NOTIFY | WS_VSCROLL | WS_HSCROLL | WS_BORDER));
  c.push_back(GroupBox(kStatic, "Nro- tai aikav\xe4li, aika t\xe4ysin\xe4 sekunteina", 270, 3, 145, 81));
  c.push_back(Label(kStatic, "Ensimm\xe4inen", 275, 14, 60, 10));
  c.push_back(Label(kStatic, "Viimeinen", 340, 14, 60, 10));
  c.push_back(EditBox(kFirstBib, 275, 25, 60, 12));
  c.push_back(EditBox(kLastBib, 340, 25, 60, 12));
  c.push_back(Button(kByBibs, "&Nrov\xe4li", 275, 40, 125, 13));
  c.push_back(EditBox(kFirstTime, 275, 55, 60, 12));
  c.push_back(EditBox(kLastTime, 340, 55, 60, 12));
  c.push_back(Button(kByTime, "&Poimi ajan mukaan", 275, 68, 125, 12));
  c.push_back(Button(kReuse, "&Uusi k\xe4ytt\xf6", 270, 86, 70, 14));
  c.push_back(EditBox(kFreedTime, 345, 87, 70, 12, ES_READONLY));
  // The move buttons tell when they get the focus: the starter-error dialog says which
  // way the start times would go.
  c.push_back(Button(kToLast, "Valittu &listan viimeiseksi", 270, 106, 145, 14, WS_DISABLED | BS_NOTIFY));
  c.push_back(CheckBox(kKeepSelected, "Valittua &ei korjata automaattisesti", 270, 123, 145, 10));
  c.push_back(Button(kToFirst, "Valittu listan &ensimm\xe4iseksi", 270, 136, 145, 14, WS_DISABLED | BS_NOTIFY));
  c.push_back(Button(kRemoveRow, "&Poista valittu listalta", 270, 156, 145, 14));
  c.push_back(Button(kDone, "&Valmis", 270, 190, 145, 14));
  c.push_back(EditBox(kMessage, 5, 210, 410, 12, ES_READONLY));
  c.push_back(Label(kStatic, "Tuplaklikkauksella p\xe4\xe4set korjaamaan valittua kilpailijaa", 5, 228, 300, 10));
  return t;
}

// One dialog procedure serves both; the finish flag tells them apart.
bool IsFinishDialog(Hwnd dialog) { return GetUserData(dialog) != 0; }
int& Listing(Hwnd dialog) {
  return IsFinishDialog(dialog) ? CorrectionsState().timeGapsListing : CorrectionsState().starterListing;
}

struct HeldTime {
  int32_t value = 0;
  bool thousandths = false;
};

HeldTime TimeOf(int competitor, bool finish) {
  const Competitor& c = CompetitorAt(competitor);
  return {finish ? c.finishTime : c.startTime, (c.flags & kFlagThousandths) != 0};
}

std::string TimeText(const HeldTime& t) {
  char text[kTimeTextSize];
  FormatTime(text, t.value, t.thousandths ? kPrecisionThousandths : kPrecisionHundredths);
  std::string s = text;
  const size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first);
}

std::string SecondsText(TimeValue t) {
  char text[kTimeTextSize];
  FormatTime(text, t, kPrecisionSeconds);
  std::string s = text;
  const size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first);
}

void AddRow(Hwnd dialog, int competitor, int select) {
  const Hwnd list = GetDlgItem(dialog, kList);
  const int row = ListBoxAddString(list, FormatCompetitorTimeRow(competitor, IsFinishDialog(dialog)));
  ListBoxSetItemData(list, row, competitor);
  if (competitor == select) ListBoxSetCurSel(list, row);
}

// The record of leg `leg` of the competitor's own relay team (another team may carry the
// same number); -1 for none, an individual or a team-result member.
int OwnLeg(int competitor, int leg) {
  if (!WorkedOutWithRelayTeam(competitor)) return -1;
  for (int16_t i : OwnTeamRecords(competitor))
    if (CompetitorAt(i).leg == leg) return i;
  return -1;
}

// A relay team starts once: its own record and its first leg hold that one start. For
// either of the two, the other while they hold one start; -1 otherwise (an individual, a
// later leg, a team whose first leg was started apart from it).
int StartPartnerOf(int competitor) {
  const int leg = CompetitorAt(competitor).leg;
  if (leg > 1) return -1;
  const int partner = OwnLeg(competitor, leg == 0 ? 1 : 0);
  return partner >= 0 && partner != competitor && GetStartTime(partner) == GetStartTime(competitor) ? partner : -1;
}

// A later leg started at its team's changeover: its start is the finish of the leg
// before it, not one the starter gave (a leg in a mass start has a start of its own).
bool StartedAtChangeover(int competitor) {
  const Competitor& c = CompetitorAt(competitor);
  if (c.leg < 2 || (c.flags & kFlagMassStarted)) return false;
  const int previous = OwnLeg(competitor, c.leg - 1);
  return previous >= 0 && GetFinishTime(previous) > 0 && GetStartTime(competitor) == GetFinishTime(previous);
}

// A relay team's own record has no finish of its own: its finish is its last leg's,
// worked out again whenever a leg's time changes. A time moved into it would be replaced
// by that at once (lost from the chain) and the next row would take a copy of the leg's.
// The starter's list holds the starts the starter gave: a leg started at its changeover
// is left out (moved, it would no longer follow the finish before it), and a team whose
// own record and first leg hold one start is one row (`listedTeams`: their records that
// were listed), the first of the two.
bool Listed(Hwnd dialog, int competitor, std::set<int>& listedTeams) {
  const Competitor& c = CompetitorAt(competitor);
  if (IsFinishDialog(dialog)) {
    const bool relayClass = c.classIndex >= 1 && c.classIndex < Event().MaxClasses() && ClassAt(c.classIndex).legs > 0;
    return !(relayClass && c.leg == 0 && TeamNumber(c) != 0);
  }
  if (StartedAtChangeover(competitor)) return false;
  const int partner = StartPartnerOf(competitor);
  if (partner >= 0 && listedTeams.contains(partner)) return false;
  listedTeams.insert(competitor);
  return true;
}

void EnableMoves(Hwnd dialog, bool on) {
  EnableWindow(GetDlgItem(dialog, kToLast), on);
  EnableWindow(GetDlgItem(dialog, kToFirst), on);
}

void ListByBibs(Hwnd dialog, int select) {
  const int first = GetDlgItemInt(dialog, kFirstBib);
  const int last = GetDlgItemInt(dialog, kLastBib);
  if (first > last) {
    MessageBox(dialog, "Pienempi numero yl\xf6s", "Numerot v\xe4\xe4rin p\xe4in", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  Listing(dialog) = kByBibs;
  ListBoxResetContent(GetDlgItem(dialog, kList));
  EnableMoves(dialog, false);
  std::set<int> listedTeams;
  for (int i = 0; i < Event().CompetitorCount(); ++i)
    if (CompetitorAt(i).bib >= first && CompetitorAt(i).bib <= last && Listed(dialog, i, listedTeams))
      AddRow(dialog, i, select);
  if (select >= 0) EnableMoves(dialog, ListBoxGetCurSel(GetDlgItem(dialog, kList)) >= 0);
}

void ListByTime(Hwnd dialog, int select) {
  const bool finish = IsFinishDialog(dialog);
  const int64_t first = static_cast<int64_t>(ParseSignedSeconds(GetDlgItemText(dialog, kFirstTime))) * 100;
  const int64_t last = static_cast<int64_t>(ParseSignedSeconds(GetDlgItemText(dialog, kLastTime))) * 100;
  if (finish ? first >= last : first > last) {
    MessageBox(dialog, "Pienempi aika yl\xf6s", "Ajat v\xe4\xe4rin p\xe4in", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  Listing(dialog) = kByTime;
  ListBoxResetContent(GetDlgItem(dialog, kList));
  EnableMoves(dialog, false);
  std::set<int> listedTeams;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const TimeValue t = finish ? GetFinishTime(i) : GetStartTime(i);
    if (t >= first && t <= last && Listed(dialog, i, listedTeams)) AddRow(dialog, i, select);
  }
  if (select >= 0) EnableMoves(dialog, ListBoxGetCurSel(GetDlgItem(dialog, kList)) >= 0);
}

void Redraw(Hwnd dialog, int select) {
  if (Listing(dialog) == kByTime)
    ListByTime(dialog, select);
  else if (Listing(dialog) == kByBibs)
    ListByBibs(dialog, select);
}

std::vector<int> ListedCompetitors(Hwnd dialog) {
  const Hwnd list = GetDlgItem(dialog, kList);
  std::vector<int> rows;
  for (int row = 0; row < ListBoxGetCount(list); ++row) rows.push_back(static_cast<int>(ListBoxGetItemData(list, row)));
  return rows;
}

// The next leg of a relay leg's own team (another team may carry the same number); -1
// for the last leg, an individual or a team-result member.
int NextLegOf(int competitor) {
  const int leg = CompetitorAt(competitor).leg;
  return leg == 0 ? -1 : OwnLeg(competitor, leg + 1);
}

// A relay leg's finish is its team's changeover: the next leg, started from the finish
// that moves, starts from the one that comes in its place (as a finish given from the
// time list starts it). A next leg started apart (a mass start, a start of its own)
// keeps its start.
void GiveFinish(int competitor, const HeldTime& t) {
  const TimeValue before = GetFinishTime(competitor);
  SetFinishTime(competitor, t.value, t.thousandths);
  if (const int next = NextLegOf(competitor);
      next >= 0 && before > 0 && GetStartTime(next) == before && !(CompetitorAt(next).flags & kFlagMassStarted)) {
    SetStartTime(next, t.value, t.thousandths, true);
    RecomputeCompetitor(next);
  }
  RecomputeCompetitor(competitor);
  Services().addHistoryLine(competitor, kHistoryFinish);
}

// A start for a listed row; `partner` (the team's own record or first leg that held the
// same start, -1 none) takes it too, so the team and its first leg keep one start.
void GiveStart(int competitor, int partner, const HeldTime& t) {
  SetStartTime(competitor, t.value, t.thousandths, true);
  if (partner >= 0) SetStartTime(partner, t.value, t.thousandths, true);
  RecomputeCompetitor(competitor);
  if (partner >= 0) RecomputeCompetitor(partner);
}

// Finish times one row towards the end (`down`) or the start of the list; the time
// pushed off the end is freed and, unless kept, goes to the selected competitor.
void MoveFinishes(Hwnd dialog, bool down) {
  const std::vector<int> rows = ListedCompetitors(dialog);
  const int s = ListBoxGetCurSel(GetDlgItem(dialog, kList));
  const int last = static_cast<int>(rows.size()) - 1;
  if (s < 0 || (down ? s >= last : s <= 0)) return;
  const int selected = rows[static_cast<size_t>(s)];
  HeldTime carry = TimeOf(selected, true);
  const int step = down ? 1 : -1;
  for (int r = s + step; r >= 0 && r <= last; r += step) {
    const int competitor = rows[static_cast<size_t>(r)];
    const HeldTime old = TimeOf(competitor, true);
    GiveFinish(competitor, carry);
    carry = old;
  }
  SetDlgItemText(dialog, kFreedTime, TimeText(carry));
  if (IsDlgButtonChecked(dialog, kKeepSelected) != BST_CHECKED) GiveFinish(selected, carry);
  EnableMoves(dialog, false);
  Redraw(dialog, selected);
}

// Start times one row along: later takes the start of the row below, earlier the
// start of the row above; the end row keeps its own.
void MoveStarts(Hwnd dialog, bool later) {
  const std::vector<int> rows = ListedCompetitors(dialog);
  const int s = ListBoxGetCurSel(GetDlgItem(dialog, kList));
  const int last = static_cast<int>(rows.size()) - 1;
  if (s < 0 || (later ? s >= last : s <= 0)) return;
  const int selected = rows[static_cast<size_t>(s)];
  const HeldTime freed = TimeOf(selected, false);
  // Each team's other record of its one start, as they stand before the move (a row's
  // new start must not make it a partner of a record that has its own row).
  const std::set<int> listed(rows.begin(), rows.end());
  std::vector<int> partners;
  for (int row : rows) {
    const int partner = StartPartnerOf(row);
    partners.push_back(listed.contains(partner) ? -1 : partner);
  }
  auto give = [&](int r, int from) {
    GiveStart(rows[static_cast<size_t>(r)], partners[static_cast<size_t>(r)], TimeOf(rows[static_cast<size_t>(from)], false));
  };
  int lastChanged = selected;
  if (later) {
    for (int r = s; r < last; ++r) {
      lastChanged = rows[static_cast<size_t>(r)];
      give(r, r + 1);
    }
  } else {
    for (int r = s; r >= 1; --r) {
      lastChanged = rows[static_cast<size_t>(r)];
      give(r, r - 1);
    }
  }
  char text[128];
  if (later)
    std::snprintf(text, sizeof text, "L\xe4ht\xf6" "aikoja on muutettu my\xf6h\xe4isemmiksi numeroilla %d - %d",
                  CompetitorAt(selected).bib, CompetitorAt(lastChanged).bib);
  else
    std::snprintf(text, sizeof text, "L\xe4ht\xf6" "aikoja on muutettu aikaisemmiksi numeroilla %d - %d",
                  CompetitorAt(lastChanged).bib, CompetitorAt(selected).bib);
  SetDlgItemText(dialog, kMessage, text);
  SetDlgItemText(dialog, kFreedTime, TimeText(freed));
  EnableMoves(dialog, false);
  Redraw(dialog, selected);
}

// The freed time back to the time list as a captured time, to be assigned again.
void Reuse(Hwnd dialog) {
  const std::string text = GetDlgItemText(dialog, kFreedTime).substr(0, 13);
  if (text.find_first_of("0123456789") == std::string::npos) return;
  bool thousandths = false;
  const TimeValue time = ReadTimeOfDay(text, &thousandths);
  PostMessage(AppState().mainWindow, MsgAddTime, TimeMessageWParam(kReturnedTimeSource, thousandths),
              static_cast<LParam>(time));
}

void EditRow(Hwnd dialog) {
  const Hwnd list = GetDlgItem(dialog, kList);
  const int row = ListBoxGetCurSel(list);
  if (row < 0) return;
  const int competitor = static_cast<int>(ListBoxGetItemData(list, row));
  EditCompetitor(dialog, competitor);
  Redraw(dialog, competitor);
}

void Init(Hwnd dialog, bool finish) {
  SetUserData(dialog, finish ? 1 : 0);
  if (Hwnd owner = GetOwner(dialog)) CenterWindowOver(dialog, owner);
  if (!finish) {
    SetWindowText(dialog, "L\xe4ht\xf6" "aikojen siirto");
    ShowDlgItem(dialog, kKeepSelected, false);
  }
  const int selected = CurrentSelection().competitor;
  if (selected >= 0 && selected < Event().CompetitorCount())
    SetDlgItemText(dialog, kFirstTime, SecondsText(finish ? GetFinishTime(selected) : GetStartTime(selected)));
}

LResult CorrectionProc(bool finish, Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  if (message == WM_INITDIALOG) {
    Init(dialog, finish);
    return 1;
  }
  if (message == WM_CLOSE) {
    EndDialog(dialog, 0);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  const int code = static_cast<int>(HighWord(wParam));
  (void)lParam;
  switch (static_cast<int>(LowWord(wParam))) {
    case kByBibs: ListByBibs(dialog, kNoSelection); break;
    case kByTime: ListByTime(dialog, kNoSelection); break;
    case kList:
      if (code == static_cast<int>(LBN_SELCHANGE)) EnableMoves(dialog, ListBoxGetCurSel(GetDlgItem(dialog, kList)) >= 0);
      if (code == static_cast<int>(LBN_DBLCLK)) EditRow(dialog);
      return 1;
    case kToLast:
    case kToFirst: {
      const bool toLast = LowWord(wParam) == kToLast;
      if (code == static_cast<int>(BN_SETFOCUS) && !finish)
        SetDlgItemText(dialog, kMessage,
                       toLast ? "L\xe4ht\xf6" "ajat my\xf6h\xe4istyv\xe4t" : "L\xe4ht\xf6" "ajat aikaistuvat");
      if (code != static_cast<int>(BN_CLICKED)) return 1;
      if (finish)
        MoveFinishes(dialog, toLast);
      else
        MoveStarts(dialog, toLast);
      break;
    }
    case kReuse: Reuse(dialog); break;
    case kRemoveRow: {
      const Hwnd list = GetDlgItem(dialog, kList);
      const int row = ListBoxGetCurSel(list);
      if (row >= 0) ListBoxDeleteString(list, row);
      EnableMoves(dialog, false);
      break;
    }
    case kDone:
    case IDCANCEL: EndDialog(dialog, 0); break;
    default: return 0;
  }
  return 1;
}

}  // namespace

CorrectionsStateData& CorrectionsState() {
  static CorrectionsStateData state;
  return state;
}

const DialogTemplate& CorrectionsTemplate() {
  static const DialogTemplate t = MakeTemplate();
  return t;
}

LResult TimeGapsProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  return CorrectionProc(true, dialog, message, wParam, lParam);
}
LResult StarterErrorProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  return CorrectionProc(false, dialog, message, wParam, lParam);
}

LParam OpenTimeGapsDialog(Hwnd owner) { return DialogBox(owner, CorrectionsTemplate(), TimeGapsProc); }
LParam OpenStarterErrorDialog(Hwnd owner) { return DialogBox(owner, CorrectionsTemplate(), StarterErrorProc); }

}  // namespace tikora
