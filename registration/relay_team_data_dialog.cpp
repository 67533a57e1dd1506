/*
 * Runs the dialog in which the operator edits relay teams, each held as a team record and one
 * record per leg, gathered into members[0..legs] with the team in slot 0. Command routes the
 * messages: FillClass lists a class, ShowTeam loads one team and ShowLegRecord one leg. Which team
 * and leg are shown is kept in the dialog's own controls. An edit only enables a save button;
 * SaveLeg and SaveTeam write to the competitor table, and OfferPending asks about waiting edits.
 * Code that changes bibs or classes takes PlacesOf first and calls CommentsFollowRecords
 * afterwards.
 */
#include "registration/relay_team_data_dialog.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/relay_teams.h"
#include "core/result_computation.h"
#include "core/service_hooks.h"
#include "core/text_utils.h"
#include "core/time_value.h"
#include "services/class_selection.h"
#include "services/operator_boxes.h"
#include "services/app_state.h"
#include "services/status_bar.h"
#include "services/window_placement.h"
#include "network/event_output.h"
#include "platform/codepage.h"
#include "platform/window/controls.h"
#include "platform/window/message_box.h"
#include "registration/bib_check.h"
#include "registration/competitor_sheet.h"
#include "registration/competitor_sheet_internal.h"
#include "registration/relay_team_records.h"
#include "results/placings.h"
#include "results/split_values.h"

namespace tikora {

using namespace platform;

namespace {

// The class combo and the choice of a target class in ToOtherClass use the same filter, so both
// offer the same kinds of class.
constexpr int kClassFilter = kNoIndividual | kNoTeamResult | kNoAuxiliary | kNoHeader;
constexpr int kStatic = -1;

// Records count from 0 and classes from 1. The -1 of an unfilled members slot fails this test, as
// class 0 fails IsClass.
bool IsRecord(int index) { return index >= 0 && index < Event().CompetitorCount(); }
bool IsClass(int cls) { return cls >= 1 && cls <= Event().ClassCount(); }

// A negative lamp index means that there is no lamp to set.
void Lamp(int state) {
  if (AppState().relayLamp >= 0) SetLampState(AppState().relayLamp, state);
}

void Status(std::string_view text) {
  if (AppState().statusBar) SetStatusText(text, 4);
}

// The hook may be unset; the change then stands without a history line.
void History(int index, int kind) {
  if (Services().addHistoryLine) Services().addHistoryLine(index, kind);
}

// The title is the store of the listed class: ShowCaption writes "5: ..." and atoi stops at the
// colon. The template's own title has no leading number and gives 0, which IsClass refuses.
int CaptionClass(Hwnd dialog) { return std::atoi(GetWindowText(dialog).c_str()); }

int Legs(int cls) { return IsClass(cls) ? ClassAt(cls).legs : 0; }

// Runners who alternate over the legs; 0 when they do not.
int Runners(int cls) {
  // The masked value is one less than the number of runners: 1 means two who take turns, 2 means
  // three.
  const int bits = IsClass(cls) ? ClassAt(cls).flags[1] & kClassPairSprintMask : 0;
  return bits ? bits + 1 : 0;
}

// Record 0 is a valid team, so a blank field cannot be told by its value; the ok flag tells it,
// and -1 comes back.
int ShownTeam(Hwnd dialog) {
  bool ok = false;
  const int index = GetDlgItemInt(dialog, kDataTeamIndex, &ok);
  return ok && IsRecord(index) ? index : -1;
}

// A blank field or a leg number left from a longer relay falls back to leg 1, so with at least one
// leg the answer can index members.
int ShownLeg(Hwnd dialog, int legs) {
  const int leg = GetDlgItemInt(dialog, kDataLeg);
  return leg >= 1 && leg <= legs ? leg : 1;
}

// The team of the record collected into members[0..legs]; >= 1 when it is whole.
int Collect(int team, std::vector<int16_t>& members, Hwnd dialog) {
  // Sized for the longest relay, with the team's slot and one to spare: six entries when that
  // relay has 4 legs. All start as -1, so a slot that is not filled fails IsRecord.
  const int legs = std::max(GetMaxLegCount(), 1);
  members.assign(static_cast<size_t>(legs) + 2, -1);
  if (!IsRecord(team)) return -1;
  return CheckRelayTeam(team, members, Legs(CompetitorAt(team).classIndex), dialog ? NoticeBox(dialog) : OperatorNotice{});
}

// A leg time typed (a duration: "35.10,5" is 35 minutes); the starts and finishes are
// times of day (ReadTimeOfDay).
TimeValue ParseLegTimeText(const std::string& text, bool* thousandths) {
  // The text is split inside the buffer it is given, hence the copy; the field pointers are used
  // only while the buffer lives.
  char buffer[64];
  snprintf(buffer, sizeof buffer, "%s", text.c_str());
  char* fields[kMaxTimeFields] = {};
  int count = SplitTimeFields(buffer, fields, static_cast<int>(strlen(buffer)));
  *thousandths = false;
  if (count < 1) return 0;
  // The count goes in by address and is tested again afterwards: a 1 there marks the value as
  // thousandths, which SaveLeg needs for scaling it.
  const TimeValue t = CombineTimeFields(fields, &count);
  *thousandths = count == 1;
  return t;
}

bool InThousandths(const Competitor& c) { return (c.flags & kFlagThousandths) != 0; }

void FillList(Hwnd dialog, int listId, int cls, bool withClub) {
  Hwnd list = GetDlgItem(dialog, listId);
  ListBoxResetContent(list);
  std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
  // The order array has one entry more than there are competitors, so the end mark has room even
  // when everybody is in the class.
  const int count = CollectClassOrder(cls, order, kPlaceNone, kOrderBib);
  for (int p = 0; p < count; ++p) {
    const int record = order[static_cast<size_t>(p)];
    // Inserting at -1 appends, which keeps the bib order. The record index goes into the item
    // data, and a click finds the record without reading the row's text.
    const int row = ListBoxInsertString(list, -1, FormatRelayMemberRow(record, withClub));
    ListBoxSetItemData(list, row, record);
  }
}

void EmptyFields(Hwnd dialog) {
  // Blanking the index field makes ShownTeam answer -1, so the buttons that work on the shown team
  // do nothing until another team is shown.
  for (int id : {kDataTeamNumber, kDataTeamName, kDataClub, kDataTeamBib, kDataTeamResult, kDataTeamIndex,
                 kDataLegIndex, kDataLegName, kDataLegBib, kDataLegTags, kDataLegLicence, kDataLegClass,
                 kDataLegStart, kDataLegFinish, kDataLegResult})
    SetDlgItemText(dialog, id, "");
  ListBoxResetContent(GetDlgItem(dialog, kDataLegList));
}

// ---- saving ----

void SaveLeg(Hwnd dialog);
void SaveTeam(Hwnd dialog);

// Changes still waiting on the buttons are offered before the dialog moves on.
void OfferPending(Hwnd dialog, bool plural = false) {
  // The enabled state of the two save buttons is the only record of unsaved edits. A completed
  // SaveLeg enables the team button, so a Yes here is followed by the question about the team.
  if (IsWindowEnabled(GetDlgItem(dialog, kDataSaveLeg)) &&
      MessageBox(dialog, plural ? "Talletanko osuusmuutokset" : "Talletanko osuusmuutoksen", "Varmistus",
                 MB_YESNO | MB_ICONQUESTION) == IDYES)
    SaveLeg(dialog);
  EnableDlgItem(dialog, kDataSaveLeg, false);
  // With `plural` the caller stays on the same team, so edits to the team itself are left waiting.
  if (plural) return;
  if (IsWindowEnabled(GetDlgItem(dialog, kDataSaveTeam)) &&
      MessageBox(dialog, "Talletanko joukkueen muutokset", "Varmistus", MB_YESNO | MB_ICONQUESTION) == IDYES)
    SaveTeam(dialog);
  EnableDlgItem(dialog, kDataSaveTeam, false);
}

void ShowTeam(Hwnd dialog, int team);

void SelectLegLine(Hwnd dialog, int leg) { ListBoxSetCurSel(GetDlgItem(dialog, kDataLegList), leg - 1); }

// The leg of step 1 and 5 in an alternating class: the runner's first leg.
int RunnerLeg(int leg, int runners) {
  // With two runners leg 3 belongs to the runner of leg 1 and leg 4 to that of leg 2. With three,
  // leg 6 leaves remainder 0 and gives leg 3.
  if (runners < 1) return leg;
  const int m = leg % runners;
  return m == 0 ? runners : m;
}

// Whether the record is still of the team of `teamRecord`. Where two relay teams carry
// one number a leg is its team's by its bib; a bib that follows neither team's would
// hand the leg to the other team, or leave it between the two.
bool StaysInTeam(int record, int teamRecord) {
  // The search starts from the leg, so the answer depends on the bib it wears at that moment. The
  // caller has to store the new bib first and put the old one back on a no.
  const std::vector<int16_t> own = OwnTeamRecords(record);
  return std::find(own.begin(), own.end(), teamRecord) != own.end();
}

// The steps read their fields one after another, so the dialog must not be refreshed before step
// 9: ShowTeam would put the stored values over those not yet read. The times build on each other
// too, as step 7 adds a leg time to the start that step 6 stored.
void SaveLeg(Hwnd dialog) {
  EnableDlgItem(dialog, kDataSaveLeg, false);
  std::vector<int16_t> members;
  const int team = ShownTeam(dialog);
  if (Collect(team, members, dialog) < 1) return;
  const int cls = CompetitorAt(team).classIndex;
  const int legs = Legs(cls);
  const int k = ShownLeg(dialog, legs);
  const int runners = Runners(cls);
  const int leg = members[static_cast<size_t>(k)];
  if (!IsRecord(leg)) return;
  // The record that owns the runner's bib and name. Without alternation RunnerLeg returns k
  // itself, and this is the same record as `leg`.
  const int runnerLeg = members[static_cast<size_t>(RunnerLeg(k, runners))];
  // Where the team's records stand before a bib of theirs changes (step 1, and the
  // runner's later legs copying his in step 5): their comments go along.
  const std::vector<RecordPlace> before = PlacesOf(members);

  // 1. Bib.
  const int bib = std::atoi(GetDlgItemText(dialog, kDataLegBib).substr(0, 5).c_str());
  // Five digits reach past the bib field: such a bib would be stored as a clash bib.
  const bool fits = bib >= -INT16_MAX && bib <= INT16_MAX;
  // A bib that does not fit is reported and left out, while the rest of the leg is still saved.
  if (!fits) {
    char text[96];
    snprintf(text, sizeof text, "Osuuden numero %d on suurempi kuin %d", bib, INT16_MAX);
    MessageBox(dialog, text, "Numerovirhe !", MB_OK | MB_ICONSTOP);
  }
  if (fits && bib != CompetitorAt(leg).bib && IsRecord(runnerLeg)) {
    Competitor& c = CompetitorAt(runnerLeg);
    const int16_t old = c.bib;
    c.bib = static_cast<int16_t>(bib);
    // The new bib is already in the record for this trial; on a no the old one goes back before
    // the message.
    if (!StaysInTeam(runnerLeg, members[0])) {
      c.bib = old;
      MessageBox(dialog, LegLeavesTeamText(bib, CompetitorAt(members[0]).bib, TeamNumber(CompetitorAt(members[0]))),
                 "Numerovirhe !", MB_OK | MB_ICONSTOP);
    }
  }
  // 2. Mass start: the team record follows.
  const bool mass = IsDlgButtonChecked(dialog, kDataLegMassStart) != 0;
  // Flags are written only when the box differs from the leg's own flag, so saving another change
  // leaves the team record's flag as it is.
  if (mass != ((CompetitorAt(leg).flags & kFlagMassStarted) != 0)) {
    for (int record : {leg, static_cast<int>(members[0])}) {
      if (!IsRecord(record)) continue;
      uint32_t& flags = CompetitorAt(record).flags;
      flags = mass ? (flags | kFlagMassStarted) : (flags & ~kFlagMassStarted);
    }
  }
  // 3. Did not finish.
  {
    uint32_t& flags = CompetitorAt(leg).flags;
    // Ticking sets both flags. Unticking clears them only when the leg is neither disqualified nor
    // marked kFlagStatusCsp, since either of those has its own claim to keep the leg out of the
    // results.
    if (IsDlgButtonChecked(dialog, kDataLegDnf))
      flags |= kFlagDidNotFinish | kFlagOutOfResults;
    else if (!(flags & (kFlagDisqualified | kFlagStatusCsp)))
      flags &= ~(kFlagDidNotFinish | kFlagOutOfResults);
  }
  // 4. Tags and licence.
  {
    Competitor& c = CompetitorAt(leg);
    // The answer is the text of what was refused, empty when all was stored. A refusal is shown,
    // and the licence is stored all the same.
    const std::string refused = StoreTags(c, GetDlgItemText(dialog, kDataLegTags));
    if (!refused.empty()) MessageBox(dialog, refused, kTagTooLong, MB_OK | MB_ICONSTOP);
    FillField(c.licence.data(), 8, GetDlgItemText(dialog, kDataLegLicence).substr(0, 8));
    BlankControls(c.licence.data(), 8);
  }
  // 5. Name; in an alternating class the runner's first leg, copied to the others.
  {
    const int named = runners ? runnerLeg : leg;
    if (IsRecord(named)) {
      Competitor& c = CompetitorAt(named);
      StoreField(c.name.data(), 32, GetDlgItemText(dialog, kDataLegName));
      // The club from the last licence lookup is used only while that licence is still the
      // record's. Without the comparison a lookup made for one runner would give its club to the
      // next one saved.
      const RelayTeamDataState& s = RelayTeamData();
      if (IsDlgButtonChecked(dialog, kDataOwnClub) && s.haveFound &&
          ParseLicenceNumber(c.licence.data()) == static_cast<int32_t>(s.found.licence))
        StoreField(c.club.data(), 36, TrimmedField(s.found.club.data(), 36));
      if (runners) CopyAlternatingLegs(legs, members, runners);
    }
  }
  // The comment of each leg given a new bib goes with it, not left to whoever wears the
  // old bib next.
  CommentsFollowRecords(before);
  // 6. Start, with the previous leg's finish.
  bool thousandths = false;
  const TimeValue start = ReadTimeOfDay(GetDlgItemText(dialog, kDataLegStart), &thousandths);
  // Compared before SetStartTime, since afterwards the two would agree and a typed start could not
  // be told from an old one.
  const bool startTyped = start != CompetitorAt(leg).startTime;
  if (startTyped) SetStartTime(leg, start, thousandths, true);
  // Taken back from the record, so the handover below passes on what was stored.
  const TimeValue legStart = CompetitorAt(leg).startTime;
  // A start typed here is the handover: the previous leg finishes then. A start left as
  // it was (the class's start given to every leg, while the previous leg still runs) is
  // none, and no start at all says nothing of the previous leg's finish.
  if (k > 1 && startTyped && legStart > 0) {
    const int previous = members[static_cast<size_t>(k - 1)];
    // A mass start on either side breaks the chain, because such a start is not the moment the
    // previous runner came in.
    if (IsRecord(previous) && !(CompetitorAt(leg).flags & kFlagMassStarted) &&
        !(CompetitorAt(previous).flags & kFlagMassStarted) && CompetitorAt(previous).finishTime != legStart) {
      SetFinishTime(previous, legStart, InThousandths(CompetitorAt(leg)));
      RecomputeCompetitor(previous);
      History(previous, kHistoryFinish);
    }
  } else if (k == 1 && IsRecord(members[0]) && CompetitorAt(members[0]).startTime != legStart) {
    // The team starts when its first leg does. This is checked even when the start was not
    // retyped, so a team record that differs is brought into line.
    SetStartTime(members[0], legStart, InThousandths(CompetitorAt(leg)), false);
  }
  // 7. Finish, typed or from the leg time.
  TimeValue finish = 0;
  if (IsDlgButtonChecked(dialog, kDataFromLegTime)) {
    bool legThousandths = false;
    TimeValue legTime = ParseLegTimeText(GetDlgItemText(dialog, kDataLegResult), &legThousandths);
    const bool recordThousandths = InThousandths(CompetitorAt(leg));
    // Record and typed time may be in different units. 35 minutes is 210000 hundredths and becomes
    // 2100000 for a record in thousandths; the other way the last digit is dropped.
    if (recordThousandths && !legThousandths) legTime *= 10;
    if (!recordThousandths && legThousandths) legTime /= 10;
    // Both terms are now in the record's unit, and its precision goes on to SetFinishTime.
    finish = CompetitorAt(leg).startTime + legTime;
    thousandths = recordThousandths;
  } else {
    finish = ReadTimeOfDay(GetDlgItemText(dialog, kDataLegFinish), &thousandths);
  }
  if (finish != CompetitorAt(leg).finishTime) {
    SetFinishTime(leg, finish, thousandths);
    RecomputeCompetitor(leg);
    History(leg, kHistoryFinish);
  }
  // 8. The chain goes on: the next leg starts, or the team finishes.
  const TimeValue legFinish = CompetitorAt(leg).finishTime;
  // Only a finish the leg has hands the next leg its start: a leg not yet finished (a
  // new name saved on it) leaves the next leg's start as it was given.
  if (k < legs) {
    const int next = members[static_cast<size_t>(k + 1)];
    if (legFinish > 0 && IsRecord(next) && !(CompetitorAt(next).flags & kFlagMassStarted) &&
        CompetitorAt(next).startTime != legFinish)
      SetStartTime(next, legFinish, InThousandths(CompetitorAt(leg)), true);
  } else if (IsRecord(members[0])) {
    const int teamRecord = members[0];
    // Unlike the handover to a next leg this has no test for a positive time: when the last leg's
    // finish is removed, the zero goes to the team record as well.
    if (CompetitorAt(teamRecord).finishTime != legFinish) {
      SetFinishTime(teamRecord, legFinish, InThousandths(CompetitorAt(leg)));
      History(teamRecord, kHistoryFinish);
    }
  }
  // The team and every leg worked out from the times as they now stand, as every other
  // workstation works them out from the times it is given: a result summed here from the
  // legs' results as they happened to stand (a leg not worked out since its start moved)
  // would differ from theirs.
  if (IsRecord(members[0])) RecomputeCompetitor(members[0]);
  // 9. On to the next leg.
  int shown = k;
  // After the last leg the same team's first leg comes up again, not the next team.
  if (IsDlgButtonChecked(dialog, kDataAuto)) shown = k >= legs ? 1 : k + 1;
  // Set before ShowTeam, which reads this field through ShownLeg to choose the leg to load.
  SetDlgItemInt(dialog, kDataLeg, shown);
  ShowTeam(dialog, team);
  // The cursor goes where the next entry is expected, the result when working from leg times and
  // otherwise the name. The whole text is selected, so typing replaces it.
  const int focus = IsDlgButtonChecked(dialog, kDataFromLegTime) ? kDataLegResult : kDataLegName;
  SetFocus(GetDlgItem(dialog, focus));
  EditSetSel(GetDlgItem(dialog, focus), 0, -1);
  EnableDlgItem(dialog, kDataSaveLeg, false);
  // ShowTeam has just disabled both buttons. The team's is enabled again so that OfferPending will
  // ask for SaveTeam, which computes the team result.
  EnableDlgItem(dialog, kDataSaveTeam, true);
}

void SaveTeam(Hwnd dialog) {
  // Waiting leg edits are settled first, so that the team result below comes from the legs as
  // saved. A SaveLeg started here enables the team button, hence the disabling after it.
  OfferPending(dialog, true);
  EnableDlgItem(dialog, kDataSaveTeam, false);
  std::vector<int16_t> members;
  const int team = ShownTeam(dialog);
  if (Collect(team, members, dialog) < 1) return;
  const int teamRecord = members[0];
  const int cls = CompetitorAt(teamRecord).classIndex;
  const int legs = Legs(cls);
  const bool dns = IsDlgButtonChecked(dialog, kDataTeamDns) != 0;
  if (dns != ((CompetitorAt(teamRecord).flags & kFlagDidNotStart) != 0)) SetTeamNotStarted(members, legs, dns);
  const bool outside = IsDlgButtonChecked(dialog, kDataTeamOutside) != 0;
  if (outside != ((CompetitorAt(teamRecord).flags & kFlagOutsideCompetition) != 0))
    SetTeamOutsideCompetition(members, legs, outside);
  // Computed after both status boxes are stored, so that it works on the flags as they now stand.
  ComputeTeamResult(members, legs, legs);
  SetDlgItemText(dialog, kDataTeamResult, SheetTimeText(CompetitorAt(teamRecord).totalTime, Clock().defaultPrecision));
  StoreField(CompetitorAt(teamRecord).name.data(), 32, GetDlgItemText(dialog, kDataTeamName));
  const std::string club = GetDlgItemText(dialog, kDataClub).substr(0, 36);
  // Without this test every save would write the team's club over a runner's own club, which
  // SaveLeg may have stored. A changed club goes to slot 0 and to each leg.
  if (club != TrimmedField(CompetitorAt(teamRecord).club.data(), 36)) {
    for (int slot = 0; slot <= legs; ++slot) {
      const int record = members[static_cast<size_t>(slot)];
      if (!IsRecord(record)) continue;
      StoreField(CompetitorAt(record).club.data(), 36, club);
    }
  }
  if (const int runners = Runners(cls)) CopyAlternatingLegs(legs, members, runners);
}

void ShowTeam(Hwnd dialog, int team) {
  Lamp(kLampData);
  Status("");
  ListBoxResetContent(GetDlgItem(dialog, kDataLegList));
  if (!IsRecord(team) || Legs(CompetitorAt(team).classIndex) < 1) return;
  // The index is stored before the team is checked: if the check fails, RebuildMembers still finds
  // through ShownTeam which team to mend.
  SetDlgItemInt(dialog, kDataTeamIndex, team);
  std::vector<int16_t> members;
  if (Collect(team, members, dialog) < 1) {
    Lamp(kLampError);
    MessageBox(dialog, "Joukkueen kokoonpano virheit\xe4.. nappi J\xe4senet perustaa", "Virhe", MB_OK | MB_ICONSTOP);
    SetDlgItemText(dialog, kDataTeamName, "");
    SetDlgItemText(dialog, kDataClub, "");
    // The button for rebuilding the team is enabled here, where the team has turned out not to be
    // whole.
    EnableDlgItem(dialog, kDataMembers, true);
    return;
  }
  const int teamRecord = members[0];
  const Competitor& t = CompetitorAt(teamRecord);
  const int cls = t.classIndex;
  const int legs = Legs(cls);
  // The record asked for may have been a leg; from here on the index is that of the team record.
  SetDlgItemInt(dialog, kDataTeamIndex, teamRecord);
  SetDlgItemInt(dialog, kDataTeamNumber, TeamNumber(t));
  SetDlgItemText(dialog, kDataTeamName, TrimmedField(t.name.data(), 32));
  CheckDlgButton(dialog, kDataTeamDns, (t.flags & kFlagDidNotStart) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kDataTeamOutside, (t.flags & kFlagOutsideCompetition) ? BST_CHECKED : BST_UNCHECKED);
  SetDlgItemText(dialog, kDataClub, TrimmedField(t.club.data(), 36));
  SetDlgItemInt(dialog, kDataTeamBib, t.bib);
  // In an alternating class merely showing a team can change its records, as the later legs are
  // filled from the runners' first ones.
  if (const int runners = Runners(cls)) {
    // A later leg given its runner's bib takes its comment along.
    const std::vector<RecordPlace> before = PlacesOf(members);
    const int filled = FillAlternatingLegs(legs, members, runners, NoticeBox(dialog));
    CommentsFollowRecords(before);
    if (filled < 0) {
      Lamp(kLampError);
      Status("Kokoonpanovirhe");
    }
  }
  Hwnd list = GetDlgItem(dialog, kDataLegList);
  for (int leg = 1; leg <= legs; ++leg) {
    const int record = members[static_cast<size_t>(leg)];
    if (!IsRecord(record)) {
      Lamp(kLampError);
      Status("Kokoonpanovirhe");
      // Stopping at the first missing leg keeps row r on leg r + 1, which SelectLegLine and the
      // click handling in Command depend on; skipping it would shift the rows that follow.
      break;
    }
    const int row = ListBoxInsertString(list, -1, FormatRelayMemberRow(record, false));
    ListBoxSetItemData(list, row, record);
  }
  const int leg = ShownLeg(dialog, legs);
  SetDlgItemInt(dialog, kDataLeg, leg);
  if (IsRecord(members[static_cast<size_t>(leg)])) ShowLegRecord(dialog, members[static_cast<size_t>(leg)], 3);
  SelectLegLine(dialog, leg);
  SetDlgItemText(dialog, kDataTeamResult, SheetTimeText(CompetitorAt(teamRecord).totalTime, Clock().defaultPrecision));
  // Putting text into an edit box sends EN_CHANGE just as typing does, and Command answers by
  // enabling a save button. Both are therefore disabled last, when the fields hold the stored
  // values.
  EnableDlgItem(dialog, kDataSaveLeg, false);
  EnableDlgItem(dialog, kDataSaveTeam, false);
}

void ShowCaption(Hwnd dialog, int cls) {
  char head[32];
  // The number has to come first, because CaptionClass reads it back from the title. The code
  // passes through a std::string of six characters so that the format gets a terminated text.
  snprintf(head, sizeof head, "%d: %6.6s ", cls, std::string(ClassAt(cls).code.data(), 6).c_str());
  SetWindowText(dialog, head + TrimmedField(ClassAt(cls).name.data(), 35));
}

// A team given in `teamToShow` goes before `showFirst`; with neither, the list is filled and no
// team is loaded. An invalid class falls back to class 1, and a class without legs leaves the list
// empty.
void FillClass(Hwnd dialog, int cls, int teamToShow, bool showFirst) {
  ListBoxResetContent(GetDlgItem(dialog, kDataClassList));
  if (!IsClass(cls)) cls = 1;
  if (!IsClass(cls)) return;
  SelectClassInCombo(GetDlgItem(dialog, kDataClassCombo), cls);
  if (Legs(cls) < 1) return;
  // This has to come before the leg field is set to 1: SaveLeg takes the leg from that field and
  // would store the edits on the wrong runner.
  OfferPending(dialog);
  ShowCaption(dialog, cls);
  SetDlgItemInt(dialog, kDataLeg, 1);
  FillList(dialog, kDataClassList, cls, true);
  Hwnd list = GetDlgItem(dialog, kDataClassList);
  if (ListBoxGetCount(list) == 0) {
    EmptyFields(dialog);
    return;
  }
  if (teamToShow >= 0) {
    for (int row = 0; row < ListBoxGetCount(list); ++row)
      if (ListBoxGetItemData(list, row) == teamToShow) ListBoxSetCurSel(list, row);
    // The team is loaded even when no row matched it.
    ShowTeam(dialog, teamToShow);
  } else if (showFirst) {
    // Selecting a row from code sends no LBN_SELCHANGE, so the team has to be shown by a call.
    ListBoxSetCurSel(list, 0);
    ShowTeam(dialog, static_cast<int>(ListBoxGetItemData(list, 0)));
  }
}

void StepClass(Hwnd dialog, int step) {
  Hwnd combo = GetDlgItem(dialog, kDataClassCombo);
  const int count = ComboGetCount(combo);
  if (count < 1) return;
  int item = ComboGetCurSel(combo);
  // Wraps at both ends: of 5 classes, item 0 with step -1 gives -1, then 4, the last. The added
  // count is needed because % keeps the minus sign. With nothing selected either direction starts
  // at item 0.
  item = ((item < 0 ? 0 : item + step) % count + count) % count;
  FillClass(dialog, static_cast<int>(ComboGetItemData(combo, item)), -1, true);
}

// A team bib that another competitor of the class holds is asked about, as the desk asks
// ("Annetaanko numero silti?"). Held by another team carrying this team's number, it is
// refused: that team's legs would follow this team's bib as much as their own, and
// neither team could be told its own legs any more.
// Several may wear the bib in the class (a clash: a team and an individual): every one is
// looked at, not the first alone.
bool MayTakeBib(Hwnd dialog, const std::vector<int16_t>& members, int bib) {
  const Competitor& t = CompetitorAt(members[0]);
  if (const int same = TeamOfSameNumberWearing(members[0], t.classIndex, bib); same >= 0) {
    MessageBox(dialog, BibOfSameNumberText(bib, same), "Numerovirhe !", MB_OK | MB_ICONSTOP);
    return false;
  }
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    // The team's own records are passed over, so a leg that already wears the bib raises no
    // question. The first holder outside the team is the one asked about, and that answer decides.
    if (c.classIndex == t.classIndex && c.bib == bib && std::find(members.begin(), members.end(), i) == members.end())
      return ConfirmBibOfTheClass(dialog, i);
  }
  return true;
}

void NewBib(Hwnd dialog) {
  const int bib = GetDlgItemInt(dialog, kDataTeamBib);
  // A blank field reads as 0 and stops here too.
  if (bib < 1) return;
  std::vector<int16_t> members;
  const int team = ShownTeam(dialog);
  if (Collect(team, members, dialog) < 1) return;
  const int teamRecord = members[0];
  // A bib whose legs' bibs would not fit is refused before the team's bib is touched.
  if (!LegBibsFit(CompetitorAt(teamRecord).classIndex, bib)) {
    MessageBox(dialog, Utf8ToCp1252(LegBibsDoNotFitText(CompetitorAt(teamRecord).classIndex, bib)), "Numerovirhe !",
               MB_OK | MB_ICONSTOP);
    SetDlgItemInt(dialog, kDataTeamBib, CompetitorAt(teamRecord).bib);
    return;
  }
  if (CompetitorAt(teamRecord).bib != bib && !MayTakeBib(dialog, members, bib)) {
    SetDlgItemInt(dialog, kDataTeamBib, CompetitorAt(teamRecord).bib);
    return;
  }
  Competitor& t = CompetitorAt(teamRecord);
  // The team's own records, told by its bib before it changes.
  const std::vector<int16_t> own = OwnTeamRecords(teamRecord);
  const std::vector<RecordPlace> before = PlacesOf(members);
  // With an unchanged bib the team record and its number are left alone, but the legs are still
  // renumbered, so the button can also bring their bibs back in line.
  const bool newBib = t.bib != bib;
  if (newBib) {
    t.bib = static_cast<int16_t>(bib);
  }
  RenumberTeamLegs(Legs(t.classIndex), members, bib);
  // The comments of the team and of each leg go with their new bibs.
  CommentsFollowRecords(before);
  // A number another team carries too would still make the two one team in the files
  // that carry it: the team given a new bib takes a number of its own.
  if (newBib) GiveTeamItsOwnNumber(teamRecord, own);
  FillClass(dialog, t.classIndex, teamRecord, false);
}

void ToOtherClass(Hwnd dialog) {
  const int target = SelectClass(dialog, kClassFilter, 1);
  // Without a valid class chosen nothing is touched.
  if (!IsClass(target)) return;
  std::vector<int16_t> members;
  const int team = ShownTeam(dialog);
  if (Collect(team, members, dialog) < 1) return;
  const int teamRecord = members[0];
  Competitor& t = CompetitorAt(teamRecord);
  // Kept aside because `t` refers to the record itself: after the move its classIndex is the
  // target, while the old leg count and the list to show again belong to the former class.
  const int former = t.classIndex;
  if (target != former) {
    const std::vector<RecordPlace> before = PlacesOf(members);
    t.classIndex = static_cast<int16_t>(target);
    // Given the leg count of the former class, since members was collected by that class.
    MoveTeamLegsToClass(target, members, Legs(former), teamRecord);
    CommentsFollowRecords(before);
    Sarjatarkistus();
  }
  FillClass(dialog, former, -1, true);
}

void RebuildMembers(Hwnd dialog) {
  const int team = ShownTeam(dialog);
  if (!IsRecord(team)) return;
  const Competitor& t = CompetitorAt(team);
  // Bib, club and class are copied out before the repair, so the later steps do not depend on what
  // it does to the record.
  const int bib = t.bib;
  const std::string club = TrimmedField(t.club.data(), 36);
  const int cls = t.classIndex;
  // Collect is not used here, as it turns away the very teams that need rebuilding. The array
  // takes the larger of the two leg counts, so the class's legs fit in either case.
  std::vector<int16_t> members(static_cast<size_t>(std::max(GetMaxLegCount(), Legs(cls))) + 2, -1);
  // The team's own records as they stand before the rebuild: a leg renumbered takes its
  // comment to its new bib; one left out of the team keeps its bib and its comment.
  const std::vector<RecordPlace> before = PlacesOf(OwnTeamRecords(team));
  RepairRelayTeam(team, members, Legs(cls), bib, club);
  // A team whose bib no longer fits its legs (the class's rule changed since) keeps the
  // legs' bibs as they are, and the operator is told.
  if (RenumberTeamLegs(Legs(cls), members, bib) == kLegBibsDoNotFit)
    MessageBox(dialog, Utf8ToCp1252(LegBibsDoNotFitText(cls, bib)), "Numerovirhe !", MB_OK | MB_ICONSTOP);
  CommentsFollowRecords(before);
  Sarjatarkistus();
  EnableDlgItem(dialog, kDataSaveTeam, false);
  // The repaired team record is shown if there is one, otherwise the record the work began with.
  FillClass(dialog, cls, members[0] >= 0 ? members[0] : team, false);
  EnableDlgItem(dialog, kDataMembers, false);
}

void SwapNames(Hwnd dialog) {
  std::vector<int16_t> members;
  const int team = ShownTeam(dialog);
  if (Collect(team, members, dialog) < 1) return;
  const int cls = CompetitorAt(members[0]).classIndex;
  const int legs = Legs(cls);
  const int k = ShownLeg(dialog, legs);
  // A leg swaps with the next one and the last leg with the one before it: of 4 legs, 2 swaps with
  // 3 and 4 with 3. A relay of one leg gives partner 0 and ends here.
  const int partner = k < legs ? k + 1 : k - 1;
  if (partner < 1) return;
  const int runners = Runners(cls);
  // Names belong to the runners' first legs. With two runners only leg 1 may start a swap, with
  // leg 2; the partner of leg 2 would be leg 3, which CopyAlternatingLegs fills again from leg 1.
  if (runners && k >= runners) {
    Status("Sprintiss\xe4 vain aloitusosuus");
    return;
  }
  SwapMemberIdentity(members[static_cast<size_t>(k)], members[static_cast<size_t>(partner)]);
  if (runners) CopyAlternatingLegs(legs, members, runners);
  ShowTeam(dialog, team);
}

void ReturnTime(Hwnd dialog, int field) {
  bool thousandths = false;
  TimeValue t = ReadTimeOfDay(GetDlgItemText(dialog, field), &thousandths);
  if (t == 0) return;
  if (thousandths) t /= 10;  // the time list takes hundredths here
  // Posted, so the main window takes the time once it gets back to its messages. The competitor
  // record is not changed here.
  if (MainWindow()) PostMessage(MainWindow(), kMsgAddTime, static_cast<WParam>('X') << 16, t);
  // The blanked field counts as an edit, so SaveLeg has to run before the time leaves the record.
  SetDlgItemText(dialog, field, "");
}

void FindByLicence(Hwnd dialog) {
  char licence[9];
  const int32_t number = FormatLicenceNumber(licence, GetDlgItemText(dialog, kDataLegLicence).substr(0, 8), 0, false);
  if (number < 1) return;
  RelayTeamDataState& s = RelayTeamData();
  // A failed lookup sets haveFound to false, so SaveLeg cannot use a club left from an earlier
  // one. The lookup fills only the name field; the record waits for saving.
  s.haveFound = FindLicenceRecord(static_cast<uint32_t>(number), &s.found) == 0;
  SetDlgItemText(dialog, kDataLegName, s.haveFound ? std::string(s.found.name.data()) : std::string("Ei tietoa"));
  CloseLicenceDb();
}

void SumPoints(Hwnd dialog) {
  OfferPending(dialog);
  // The class comes from the title, which names the class whose teams were last listed.
  const int cls = CaptionClass(dialog);
  if (!IsClass(cls)) return;
  std::vector<int16_t> members;
  const int legs = Legs(cls);
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    // Only team records pass: leg 0 with a team number, in this class.
    if (c.classIndex != cls || c.leg != 0 || TeamNumber(c) == 0) continue;
    // A team that cannot be collected ends the run: those before it have their new sums, those
    // after it keep what they had.
    if (Collect(i, members, dialog) < 1) break;
    float points = 0, fisPoints = 0;
    for (int leg = 1; leg <= legs; ++leg) {
      const int record = members[static_cast<size_t>(leg)];
      // A missing leg adds nothing to either sum.
      if (!IsRecord(record)) continue;
      points += CompetitorAt(record).points;
      fisPoints += CompetitorAt(record).racePoints;
    }
    CompetitorAt(i).points = points;
    CompetitorAt(i).racePoints = fisPoints;
  }
}

// Saves nothing by itself; the kDataDone case calls OfferPending first, while cancelling and
// closing the window come straight here.
void Close(Hwnd dialog) {
  Lamp(kLampIdle);
  Status("");
  EndDialog(dialog, 0);
}

void Init(Hwnd dialog) {
  CheckDlgButton(dialog, kDataAuto, BST_CHECKED);
  CheckDlgButton(dialog, kDataOwnClub, BST_CHECKED);
  EnableDlgItem(dialog, kDataSaveLeg, false);
  EnableDlgItem(dialog, kDataSaveTeam, false);
  EnableDlgItem(dialog, kDataMembers, false);
  // The limits match the 32 and 36 characters that StoreField writes, so a name or club is not cut
  // when saved.
  EditSetLimit(GetDlgItem(dialog, kDataTeamName), 32);
  EditSetLimit(GetDlgItem(dialog, kDataClub), 36);
  EditSetLimit(GetDlgItem(dialog, kDataLegName), 32);
  if (MainWindow()) PlaceWindowBottomRight(dialog, MainWindow(), AppState().statusBar);
  int cls = ClassSelection().currentClass;
  if (!IsClass(cls)) cls = 1;
  Hwnd combo = GetDlgItem(dialog, kDataClassCombo);
  FillClassCombo(combo, cls, kClassFilter);
  const int selected = GetComboSelection(combo);
  // Posted rather than called, so it runs after WM_INITDIALOG has returned and a message from
  // ShowTeam comes up over a finished dialog. The lParam of 0 asks for the first team.
  if (selected > 0) PostMessage(dialog, WM_COMMAND, MakeWParam(kDataFillClass, static_cast<uint32_t>(selected)), 0);
}

void Command(Hwnd dialog, int id, uint32_t code, LParam lParam) {
  // These ids carry a class number in the place of the notification code and a record in lParam.
  // They are handled first, as a class number could otherwise be taken for a code such as
  // EN_CHANGE.
  switch (id) {
    case kDataShowTeam: ShowTeam(dialog, static_cast<int>(lParam)); return;
    case kDataRefillClass: FillClass(dialog, static_cast<int>(code), static_cast<int>(lParam), false); return;
    case kDataEmpty: EmptyFields(dialog); return;
    case kDataFillClass: FillClass(dialog, static_cast<int>(code), -1, lParam == 0); return;
    default: break;
  }
  // The team bib is not among these fields: it has its own button, and neither save stores it.
  if (code == EN_CHANGE) {
    if (id == kDataTeamName || id == kDataClub) EnableDlgItem(dialog, kDataSaveTeam, true);
    if (id == kDataLegName || id == kDataLegBib || id == kDataLegTags || id == kDataLegLicence ||
        id == kDataLegStart || id == kDataLegFinish || id == kDataLegResult)
      EnableDlgItem(dialog, kDataSaveLeg, true);
    return;
  }
  if (id == kDataClassCombo && code == CBN_SELCHANGE) {
    FillClass(dialog, GetComboSelection(GetDlgItem(dialog, kDataClassCombo)), -1, true);
    return;
  }
  if (id == kDataClassList && code == LBN_SELCHANGE) {
    OfferPending(dialog);
    Hwnd list = GetDlgItem(dialog, kDataClassList);
    const int row = ListBoxGetCurSel(list);
    SetDlgItemInt(dialog, kDataLeg, 1);
    if (row >= 0) ShowTeam(dialog, static_cast<int>(ListBoxGetItemData(list, row)));
    return;
  }
  if (id == kDataLegList) {
    Hwnd list = GetDlgItem(dialog, kDataLegList);
    // The row is read before OfferPending, because a save there refills this list and moves its
    // selection to another leg.
    const int row = ListBoxGetCurSel(list);
    if (code == LBN_SELCHANGE && row >= 0) {
      OfferPending(dialog, true);
      SetDlgItemInt(dialog, kDataLeg, row + 1);
      ShowLegRecord(dialog, static_cast<int>(ListBoxGetItemData(list, row)), 3);
      EnableDlgItem(dialog, kDataSaveLeg, false);
    } else if (code == LBN_DBLCLK) {
      SetFocus(GetDlgItem(dialog, kDataLegName));
      EditSetSel(GetDlgItem(dialog, kDataLegName), 0, -1);
    }
    return;
  }
  // IDOK and IDCANCEL pass with any code, as Enter and Esc also arrive under these ids.
  if (code != BN_CLICKED && id != IDOK && id != IDCANCEL) return;
  switch (id) {
    case kDataTeamDns:
    case kDataTeamOutside: EnableDlgItem(dialog, kDataSaveTeam, true); break;
    case kDataLegMassStart:
    case kDataLegDnf: EnableDlgItem(dialog, kDataSaveLeg, true); break;
    case kDataPrevious: StepClass(dialog, -1); break;
    case kDataNext: StepClass(dialog, 1); break;
    case kDataSaveLeg: SaveLeg(dialog); break;
    case kDataSaveTeam: SaveTeam(dialog); break;
    case kDataNewBib: NewBib(dialog); break;
    case kDataOtherClass: ToOtherClass(dialog); break;
    case kDataMembers: RebuildMembers(dialog); break;
    case kDataSwapNames: SwapNames(dialog); break;
    case kDataRemoveStart: ReturnTime(dialog, kDataLegStart); break;
    case kDataRemoveFinish: ReturnTime(dialog, kDataLegFinish); break;
    // Enter in a field looks up the licence; it neither saves nor closes.
    case IDOK:
    case kDataFindLicence: FindByLicence(dialog); break;
    case kDataPointSums: SumPoints(dialog); break;
    case kDataDone:
      OfferPending(dialog);
      Close(dialog);
      break;
    case IDCANCEL: Close(dialog); break;
    default: break;
  }
}

}  // namespace

// One state for the whole program, so the last licence found outlives the dialog.
RelayTeamDataState& RelayTeamData() {
  static RelayTeamDataState state;
  return state;
}

// Bibs are padded to three places: bib 7 with the club gives "  7 Name; Club".
std::string FormatRelayMemberRow(int record, bool withClub) {
  const Competitor& c = CompetitorAt(record);
  char bib[16];
  snprintf(bib, sizeof bib, "%3d ", c.bib);
  std::string row = bib + TrimmedField(c.name.data(), 32);
  if (withClub) row += "; " + TrimmedField(c.club.data(), 36);
  return row;
}

// Bit 1 of `mode` loads the name and bit 2 the times, so 3 loads both; the other fields are filled
// for any mode.
void ShowLegRecord(Hwnd dialog, int record, int mode) {
  if (!IsRecord(record)) return;
  // Showing a leg also writes to it: the result is worked out anew so that it agrees with the
  // times beside it.
  RecomputeCompetitor(record);
  const Competitor& c = CompetitorAt(record);
  if (mode & 1) SetDlgItemText(dialog, kDataLegName, TrimmedField(c.name.data(), 32));
  if (mode & 2) {
    // Start and finish are shown in the record's own precision because SaveLeg reads the text back
    // and compares it. A thousandth lost here would look like a newly typed time.
    const TimePrecision own = InThousandths(c) ? kPrecisionThousandths : kPrecisionHundredths;
    SetDlgItemText(dialog, kDataLegStart, SheetTimeText(c.startTime, own));
    SetDlgItemText(dialog, kDataLegFinish, SheetTimeText(c.finishTime, own));
    SetDlgItemText(dialog, kDataLegResult, SheetTimeText(c.totalTime, Clock().defaultPrecision));
  }
  CheckDlgButton(dialog, kDataLegMassStart, (c.flags & kFlagMassStarted) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kDataLegDnf, (c.flags & kFlagDidNotFinish) ? BST_CHECKED : BST_UNCHECKED);
  SetDlgItemText(dialog, kDataLegTags, FormatTags(c));
  SetDlgItemText(dialog, kDataLegLicence, TrimmedField(c.licence.data(), 8));
  SetDlgItemText(dialog, kDataLegClass, IsClass(c.classIndex) ? TrimmedField(ClassAt(c.classIndex).code.data(), 6) : "");
  // ShownLeg reads this field, so the record's own leg number decides which leg the next save
  // writes to.
  SetDlgItemInt(dialog, kDataLeg, c.leg);
  SetDlgItemInt(dialog, kDataLegBib, c.bib);
  SetDlgItemInt(dialog, kDataLegIndex, record);
  EnableDlgItem(dialog, kDataSaveLeg, false);
}

// Only what belongs to the person changes places; bib, tags, club and times stay with the leg. An
// invalid index or a record paired with itself changes nothing.
void SwapMemberIdentity(int a, int b) {
  if (!IsRecord(a) || !IsRecord(b) || a == b) return;
  Competitor& x = CompetitorAt(a);
  Competitor& y = CompetitorAt(b);
  std::swap(x.name, y.name);
  std::swap(x.licence, y.licence);
  std::swap(x.fisCode, y.fisCode);
  std::swap(x.nation, y.nation);
}

const DialogTemplate& RelayTeamDataTemplate() {
  static const DialogTemplate t = [] {
    DialogTemplate d{"JOUKKUETIEDOT", "Viestijoukkueen tietojen muutos", 0, 0, 430, 285, {}};
    // The order of this list is also the tab order, as in Windows dialogs.
    d.controls = {
        ComboBox(kDataClassCombo, 7, 7, 90, 12),
        Button(kDataPrevious, "&Edellinen", 102, 6, 50, 14),
        Button(kDataNext, "&Seuraava", 157, 6, 50, 14),
        ListBox(kDataClassList, 7, 26, 200, 150, LBS_NOTIFY | WS_VSCROLL | WS_BORDER),
        Label(kStatic, "Joukkue- tunniste", 7, 183, 70, 10),
        EditBox(kDataTeamNumber, 80, 181, 40, 12, ES_READONLY),
        Label(kStatic, "Indeksi", 130, 183, 30, 10),
        Label(kDataTeamIndex, "", 162, 183, 40, 10),
        Label(kStatic, "Joukkueen nimi", 7, 199, 70, 10),
        EditBox(kDataTeamName, 80, 197, 127, 12),
        Label(kStatic, "Seuran nimi", 7, 215, 70, 10),
        EditBox(kDataClub, 80, 213, 127, 12),
        GroupBox(kStatic, "Joukkueen numero", 7, 229, 100, 28),
        EditBox(kDataTeamBib, 13, 240, 40, 12, ES_AUTOHSCROLL | ES_NUMBER),
        Button(kDataNewBib, "&Uusi nro", 57, 239, 45, 14),
        Label(kStatic, "Joukkueen loppuaika", 112, 233, 90, 10),
        EditBox(kDataTeamResult, 112, 243, 95, 12, ES_READONLY),
        CheckBox(kDataTeamDns, "J\xe4\xe4 kisasta pois", 7, 262, 75, 12),
        CheckBox(kDataTeamOutside, "Ulkopuolinen", 85, 262, 60, 12),
        Button(kDataOtherClass, "T&oiseen sarjaan", 147, 261, 60, 14),
        ListBox(kDataLegList, 215, 7, 208, 70, LBS_NOTIFY | WS_VSCROLL | WS_BORDER),
        GroupBox(kStatic, "Osuuden tiedot", 215, 80, 208, 158),
        Label(kStatic, "Osuus:", 221, 93, 28, 10),
        EditBox(kDataLeg, 250, 91, 25, 12, ES_READONLY),
        Label(kDataLegIndex, "", 280, 93, 30, 10),
        Label(kStatic, "Osuussarja", 315, 93, 45, 10),
        EditBox(kDataLegClass, 362, 91, 55, 12, ES_READONLY),
        Label(kStatic, "Kilpailijan nimi", 221, 109, 60, 10),
        EditBox(kDataLegName, 285, 107, 132, 12),
        Label(kStatic, "Nro", 221, 125, 20, 10),
        EditBox(kDataLegBib, 245, 123, 35, 12),
        Label(kStatic, "Tunnisteet", 285, 125, 42, 10),
        EditBox(kDataLegTags, 330, 123, 87, 12),
        Label(kStatic, "Lisenssi", 221, 141, 35, 10),
        EditBox(kDataLegLicence, 258, 139, 60, 12),
        Button(kDataFindLicence, "&Hae Sportti-ID", 323, 138, 94, 14),
        Label(kStatic, "L\xe4ht\xf6", 221, 159, 60, 10),
        Label(kStatic, "Maali", 288, 159, 60, 10),
        Label(kStatic, "Tulos", 355, 159, 60, 10),
        EditBox(kDataLegStart, 221, 170, 62, 12),
        EditBox(kDataLegFinish, 288, 170, 62, 12),
        EditBox(kDataLegResult, 355, 170, 62, 12),
        CheckBox(kDataLegMassStart, "Yhteisl\xe4hd\xf6ss\xe4", 221, 186, 80, 12),
        CheckBox(kDataLegDnf, "Keskeytys", 305, 186, 60, 12),
        CheckBox(kDataAuto, "Auto", 221, 200, 40, 12),
        CheckBox(kDataFromLegTime, "Osuusajasta", 263, 200, 60, 12),
        CheckBox(kDataOwnClub, "Oma seuranimi", 325, 200, 70, 12),
        Button(kDataRemoveStart, "Poista &l\xe4ht\xf6", 221, 217, 62, 14),
        Button(kDataRemoveFinish, "&Poista maali", 288, 217, 62, 14),
        Button(kDataSwapNames, "&Nimivaihto", 355, 217, 62, 14),
        Button(kDataSaveLeg, "&Muutos OK", 215, 243, 100, 14),
        Button(kDataSaveTeam, "&Talleta Joukkuemuutos", 323, 243, 100, 14),
        Button(kDataMembers, "&J\xe4senet", 215, 263, 50, 14),
        Button(kDataPointSums, "&Laske pistesummat", 270, 263, 80, 14),
        Button(kDataDone, "&Valmis", 355, 263, 68, 14),
    };
    return d;
  }();
  return t;
}

// DialogBox is modal: the call returns when Close ends the dialog, and the result is 0 however
// that happened.
int OpenRelayTeamData(Hwnd owner) {
  DialogBox(owner, RelayTeamDataTemplate(), RelayTeamDataDlgProc, 0);
  return 0;
}

LResult RelayTeamDataDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG: Init(dialog); return 1;
    case WM_COMMAND:
      // lParam is passed on because the dialog's own commands carry a record index in it.
      Command(dialog, static_cast<int>(LowWord(wParam)), HighWord(wParam), lParam);
      return 1;
    case WM_CLOSE: Close(dialog); return 1;
  }
  // 0 leaves a message to the default handling of the dialog.
  return 0;
}

}  // namespace tikora
