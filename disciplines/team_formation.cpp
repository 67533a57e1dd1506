/*
 * Forms teams out of competitors from other classes, shows them in a modal window and edits the
 * points table in a second one. A team is itself a competitor record in the chosen team class; its
 * members stay in their own classes and are tied to it by carrying the same team number.
 * TeamFormationDlgProc hands each command to a helper that reads its input from the controls,
 * changes the competitor table and rebuilds a list from it. List rows carry competitor indexes as
 * item data, so a selection leads back to a record. The last class and the points-classes choice
 * outlive the window in TeamFormationState.
 */
#include "disciplines/team_formation.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/operator_message.h"
#include "core/text_utils.h"
#include "core/time_value.h"
#include "core/work_folder.h"
#include "services/bit_sets.h"
#include "services/class_selection.h"
#include "services/window_placement.h"
#include "platform/codepage.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"
#include "registration/class_delete.h"
#include "registration/competitor_sheet.h"
#include "registration/relay_team_records.h"
#include "results/club_names.h"
#include "results/list_line.h"
#include "results/placings.h"
#include "results/team_results.h"

namespace tikora {

using namespace platform;
using namespace team_formation_ids;

TeamFormationStateData& TeamFormationState() {
  static TeamFormationStateData state;
  return state;
}

// Places 10, 8, 0, 5 give "10, 8": the 8 is padded to two characters, and the 0 ends the table, so
// the 5 behind it is not written. An empty table gives an empty string, which must not reach
// pop_back.
std::string FormatPlacePoints() {
  std::string text;
  for (int16_t p : PlacePoints().placePoints) {
    if (p < 1) break;
    text += Format("%2d,", p);
  }
  if (!text.empty()) text.pop_back();
  return text;
}

namespace {

// Texts for the window are Windows-1252 bytes written as hex escapes. An escape swallows every hex
// digit after it, so a letter from a to f directly behind one needs the literal split in two.
constexpr const char* kInfo = "Lis\xe4tietoa";
constexpr int kGridColumns = 4;
constexpr int kGridLimit = 52;

std::string Ini() { return WorkFilePath("Tikora.ini"); }

int TeamClass(Hwnd dialog) { return GetComboSelection(GetDlgItem(dialog, kTeamClassCombo)); }
// A combo without a class gives a number below 1, which is stopped here before ClassAt is asked
// for it.
bool ByPoints(int cls) { return cls >= 1 && (ClassAt(cls).flags[0] & kClassByPoints); }

void Info(Hwnd dialog, const char* text) { MessageBox(dialog, text, kInfo, MB_OK); }
// The second button is the default, so pressing Enter without reading answers No and leaves the
// records as they are.
bool Ask(Hwnd dialog, const char* text, const char* caption) {
  return MessageBox(dialog, text, caption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

// A new team record (AddRelayTeam); a team not formed is told over the dialog: a full
// table as "Ei en\xe4\xe4 tilaa", any other reason (a team bib whose legs' bibs would not
// fit, a team number too large) in AddRelayTeam's own words.
int AddTeam(Hwnd dialog, int cls, int bib, const std::string& club, const std::string& name, int team) {
  OperatorMessage said;
  const int record =
      AddRelayTeam(cls, bib, club, name, team, [&said](const OperatorMessage& m) { said = m; });
  if (record >= 0) return record;
  // The texts written here are already Windows-1252, while AddRelayTeam's message is UTF-8 and has
  // to be converted before it is shown. Callers test for a result below 0, whichever of the two
  // messages was given.
  if (record == -1 || said.text.empty()) Info(dialog, "Ei en\xe4\xe4 tilaa");
  else MessageBox(dialog, platform::Utf8ToCp1252(said.text), said.caption, MB_OK);
  return record;
}

void SetTeam(int competitor, int team) {
  Competitor& c = CompetitorAt(competitor);
  // The team number lies above the low three bits of teamWord, which are kept as they were. Team 5
  // over low bits 3 gives 5 * 8 + 3 = 43. The field has 16 bits, so 8191 is the largest number
  // that fits.
  c.teamWord = static_cast<uint16_t>((team << 3) | (c.teamWord & 7));
}

std::string ClubText(const Competitor& c) { return FieldText(c.club); }

// A row of the team list: the team number, '+' before the class code of a member from
// another class (the team record's own class is a team-result class), the bib, name and
// club; last the time (none without one: a zero would read as a result), or with
// `byPoints` the points as a whole number.
std::string TeamMemberRow(int competitor, bool byPoints) {
  const Competitor& c = CompetitorAt(competitor);
  const ClassRecord& k = ClassAt(c.classIndex);
  std::string row = Format(ClassKindOf(k) == kKindTeamResult ? "%3d %6.6s %3d. " : "%3d+%6.6s %3d. ", TeamNumber(c),
                           k.code.data(), c.bib);
  row += FieldText(c.name) + "; " + ClubText(c) + "; ";
  if (byPoints) return row + Format("%d", static_cast<int>(c.points));
  if (c.totalTime <= 0) return row;
  char text[kTimeTextSize];
  FormatTime(text, c.totalTime, Clock().defaultPrecision);
  std::string time(text);
  // The leading blanks of the formatted time are cut off. For a text of blanks alone the search
  // finds nothing and returns npos; the smaller of that and the length then clears the string.
  time.erase(0, std::min(time.find_first_not_of(' '), time.size()));
  return row + time;
}

// A row of the competitor list, by club: the club, the name, the class code and bib.
std::string ClubMemberRow(int competitor) {
  const Competitor& c = CompetitorAt(competitor);
  return ClubText(c) + "; " + FieldText(c.name) + "; " + Format("%6.6s %3d. ", ClassAt(c.classIndex).code.data(), c.bib);
}

void AddRow(Hwnd dialog, int listId, int competitor, const std::string& row) {
  const Hwnd list = GetDlgItem(dialog, listId);
  // Position -1 appends the row, and the index that comes back is used to attach the competitor.
  // SelectedIn relies on this item data and never reads the row's text.
  ListBoxSetItemData(list, ListBoxInsertString(list, -1, row), competitor);
}

// Tells two failures apart: -1 when no row is selected, -2 when the selected row's number is
// outside the present competitor table. AddMember gives them different messages, the other callers
// just test for below 0.
int SelectedIn(Hwnd dialog, int listId) {
  const Hwnd list = GetDlgItem(dialog, listId);
  const int at = ListBoxGetCurSel(list);
  if (at < 0) return -1;
  const LParam data = ListBoxGetItemData(list, at);
  return data >= 0 && data < Event().CompetitorCount() ? static_cast<int>(data) : -2;
}

// Lists the team records of the chosen class without their members. The Aika and Sija buttons are
// set from the class's own flag, and the same flag decides whether the rows end in points or a
// time. The name box is emptied because no row is selected after the refill.
void ShowTeams(Hwnd dialog) {
  const int cls = TeamClass(dialog);
  CheckRadioButton(dialog, kTeamShowTime, kTeamShowPlacing, ByPoints(cls) ? kTeamShowPlacing : kTeamShowTime);
  ListBoxResetContent(GetDlgItem(dialog, kTeamList));
  for (int i = 0; i < Event().CompetitorCount(); ++i)
    if (CompetitorAt(i).classIndex == cls) AddRow(dialog, kTeamList, i, TeamMemberRow(i, ByPoints(cls)));
  SetDlgItemText(dialog, kTeamName, "");
}

// Picks by team number across all classes, so the team's own record and its members come together.
// Team 0 lists everyone who has no team.
void ListTeam(Hwnd dialog, int team, int listId) {
  const int cls = TeamClass(dialog);
  const Hwnd list = GetDlgItem(dialog, listId);
  ListBoxResetContent(list);
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    if (TeamNumber(c) != team) continue;
    AddRow(dialog, listId, i, TeamMemberRow(i, ByPoints(cls)));
    if (c.classIndex == cls) {
      // The record of the team class has just been appended as the last row. Selecting it lets
      // AddMember be pressed again at once, since that takes its team from the selected row.
      ListBoxSetCurSel(list, ListBoxGetCount(list) - 1);
      SetDlgItemText(dialog, kTeamName, FieldText(c.name));
    }
  }
  SetDlgItemInt(dialog, kTeamNumber, team);
}

std::vector<uint8_t> SourceClasses(Hwnd dialog, bool inPointsOnly) {
  // Classes are numbered from 1, so the bitmap needs bits 0 to MaxClasses. With 8 classes (8 + 8)
  // / 8 gives two bytes; one byte would end at bit 7.
  std::vector<uint8_t> bitmap(static_cast<size_t>(Event().MaxClasses() + 8) / 8, 0);
  for (int cls = 1; cls <= Event().ClassCount(); ++cls) {
    const bool source = inPointsOnly ? (ClassAt(cls).flags[1] & kClassInPoints) != 0 : ClassBoxTicked(dialog, cls);
    if (source) SetBit(bitmap.data(), cls);
  }
  return bitmap;
}

int NextBib(Hwnd dialog, int cls) {
  int bib = GetDlgItemInt(dialog, kTeamNextBib);
  // The operator's number is used when it is at least 1 and free in the class. If the box says 12,
  // 12 is taken and the highest bib is 20, the team gets 21.
  if (bib < 1 || IsBibUsedInClass(cls, bib)) bib = HighestBibInClass(cls) + 1;
  return bib;
}

int NextFreeBib(int cls, int after) {
  // The search begins one past `after`, so a caller that wants `bib` itself considered passes bib
  // - 1, as FormTeams does.
  int bib = after + 1;
  while (IsBibUsedInClass(cls, bib)) ++bib;
  return bib;
}

void ListCompetitors(Hwnd dialog) {
  ListBoxResetContent(GetDlgItem(dialog, kTeamCompetitors));
  // Competitors who already have a team are listed too; StartNewTeam and AddMember ask before
  // moving them.
  for (int i = 0; i < Event().CompetitorCount(); ++i)
    if (ClassBoxTicked(dialog, CompetitorAt(i).classIndex)) AddRow(dialog, kTeamCompetitors, i, ClubMemberRow(i));
}

void RemoveFromCompetitorList(Hwnd dialog, int competitor) {
  const Hwnd list = GetDlgItem(dialog, kTeamCompetitors);
  // Goes from the last row to the first, because a deletion moves up the rows behind it and a
  // forward loop would skip one.
  for (int k = ListBoxGetCount(list) - 1; k >= 0; --k)
    if (ListBoxGetItemData(list, k) == competitor) ListBoxDeleteString(list, k);
}

void ShowMembers(Hwnd dialog) {
  const int row = SelectedIn(dialog, kTeamList);
  if (row < 0) {
    Info(dialog, "Valitse jokin urheilija");
    return;
  }
  const int team = TeamNumber(CompetitorAt(row));
  // Number 0 means no team, and listing it brings up every competitor without one, so the operator
  // is asked first.
  if (team != 0)
    ListTeam(dialog, team, kTeamList);
  else if (Ask(dialog, "JoukkueID puuttuu", "Listataanko kaikki"))
    ListTeam(dialog, 0, kTeamList);
}

void TeamResult(Hwnd dialog) {
  // One place more than there are competitors, all preset to kEndOfOrder, so that even a list
  // naming every competitor still ends in the mark. The array and the count are not read here
  // afterwards; ListTeam goes back to the records.
  std::vector<uint16_t> work(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
  int most = 0;
  CollectClassMembers(TeamClass(dialog), work, &most);
  ListTeam(dialog, std::max(0, GetDlgItemInt(dialog, kTeamNumber)), kTeamList);
}

// Makes the selected competitor the first member of a new team. The name comes from the name box,
// or from the competitor's club when fewer than two characters are there.
void StartNewTeam(Hwnd dialog) {
  const int competitor = SelectedIn(dialog, kTeamCompetitors);
  if (competitor < 0) {
    Info(dialog, "Valitse ensin kilpailija");
    return;
  }
  if (TeamNumber(CompetitorAt(competitor)) != 0 && !Ask(dialog, "Vaihdetaanko toiseen", "JoukkueID on jo")) return;
  const int cls = TeamClass(dialog);
  const int bib = NextBib(dialog, cls);
  const int team = static_cast<int>(NextTeamId(static_cast<uint32_t>(bib - 1), Event().CompetitorCount()));
  SetDlgItemInt(dialog, kTeamNumber, team);
  std::string name = GetDlgItemText(dialog, kTeamName);
  const std::string club = ClubText(CompetitorAt(competitor));
  if (name.size() < 2) name = club;
  // The record is made before the competitor is touched. If that fails, the competitor stays in
  // the list and keeps the former team number.
  if (AddTeam(dialog, cls, bib, club, name, team) < 0) return;
  RemoveFromCompetitorList(dialog, competitor);
  SetTeam(competitor, team);
  ListTeam(dialog, team, kTeamList);
  SetDlgItemInt(dialog, kTeamNextBib, NextFreeBib(cls, bib));
}

// Any row of the team list will do as the target, the team's own record or one of its members,
// since both carry the number. A competitor moved from another team just has the number replaced;
// the record of the former team is not changed here.
void AddMember(Hwnd dialog) {
  const int competitor = SelectedIn(dialog, kTeamCompetitors);
  if (competitor < 0) {
    Info(dialog, "Valitse ensin kilpailija");
    return;
  }
  const int row = SelectedIn(dialog, kTeamList);
  if (row == -1) {
    Info(dialog, "Valitse joukkue, johon lis\xe4t\xe4\xe4n");
    return;
  }
  if (row < 0) {
    Info(dialog, "Joukkuenumero nollaa !");
    return;
  }
  const int team = TeamNumber(CompetitorAt(row));
  SetDlgItemInt(dialog, kTeamNumber, team);
  const int now = TeamNumber(CompetitorAt(competitor));
  if (now == team) {
    MessageBox(dialog, "Kuuluu jo t\xe4h\xe4n joukkueeseen", "JoukkueID on jo", MB_OK);
    return;
  }
  if (now != 0 && !Ask(dialog, "Vaihdetaanko toiseen", "JoukkueID on jo")) return;
  RemoveFromCompetitorList(dialog, competitor);
  SetTeam(competitor, team);
  ListTeam(dialog, team, kTeamList);
}

void RemoveMember(Hwnd dialog) {
  const int row = SelectedIn(dialog, kTeamList);
  if (row < 0) {
    Info(dialog, "Valitse ensin kilpailija");
    return;
  }
  // The team's own record cannot be taken out this way: with its number set to 0 the remaining
  // members would carry a number that no longer leads to it.
  if (CompetitorAt(row).classIndex == TeamClass(dialog)) {
    Info(dialog, "Rivi on itse j_ii, ei poisteta");
    return;
  }
  // Read before SetTeam clears it, because the list is rebuilt for the team the member has just
  // left.
  const int team = TeamNumber(CompetitorAt(row));
  SetTeam(row, 0);
  ListTeam(dialog, team, kTeamList);
}

// A class that already has teams loses them when the operator agrees.
void ClearOldTeams(Hwnd dialog, int cls) {
  bool any = false;
  for (int i = 0; i < Event().CompetitorCount() && !any; ++i) any = CompetitorAt(i).classIndex == cls;
  // With No the old records stay and the new teams are added beside them.
  if (any && Ask(dialog, "Poistetaanko vanhat joukkueet", "Sarjassa on jo joukkueita")) DeleteClassCompetitors(cls);
}

// The team number the new team record carries, or the next free one given to it.
int TeamOfRecord(int record, int wanted) {
  int team = TeamNumber(CompetitorAt(record));
  if (team == 0) {
    // The wanted number may be 0 when its box is empty. Without the lower limit, 0 - 1 would turn
    // into 4294967295 in the unsigned argument.
    team = static_cast<int>(NextTeamId(static_cast<uint32_t>(std::max(0, wanted - 1)), Event().CompetitorCount()));
    SetTeam(record, team);
  }
  return team;
}

// Works in two ways. With `eachClub` a club gets one team, made of its first `size` members, or of
// all of them when no size is given. Otherwise a club gets as many full teams as its members
// allow: 7 members and size 3 give two teams, and the seventh is left without.
void FormTeams(Hwnd dialog, bool eachClub) {
  const int cls = TeamClass(dialog);
  if (cls < 1) return;
  // Comes before the bib is chosen and the clubs are listed, as both are read from the competitor
  // table that this may shorten.
  ClearOldTeams(dialog, cls);
  int bib = NextBib(dialog, cls);
  const int size = GetDlgItemInt(dialog, kTeamSize);
  bool inPointsOnly = false;
  // The points-classes box counts, and is remembered, just for one team per club. Teams by club
  // name take their source classes from the ticked class boxes.
  if (eachClub) {
    TeamFormationState().pointsClassesOnly = IsDlgButtonChecked(dialog, kTeamPointsClassesOnly) == BST_CHECKED;
    inPointsOnly = TeamFormationState().pointsClassesOnly != 0;
  }
  const std::vector<uint8_t> sources = SourceClasses(dialog, inPointsOnly);
  const bool onePerClub = IsDlgButtonChecked(dialog, kTeamOnePerClub) == BST_CHECKED;
  const bool withResultOnly = IsDlgButtonChecked(dialog, kTeamWithResultOnly) == BST_CHECKED;
  const bool noOneWord = IsDlgButtonChecked(dialog, kTeamNoOneWordClubs) == BST_CHECKED;
  std::vector<uint16_t> clubs(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
  const int clubCount = ListDistinctClubsInClasses(clubs, sources.data(), withResultOnly, noOneWord);
  int team = GetDlgItemInt(dialog, kTeamNumber);
  if (team < 1) team = static_cast<int>(NextTeamId(0, Event().CompetitorCount()));
  for (int k = 0; k < clubCount; ++k) {
    // The list holds competitor indexes, one competitor standing for each club, so the club's name
    // is read through that record.
    const std::string club = ClubText(CompetitorAt(clubs[static_cast<size_t>(k)]));
    // Sized anew for each club, because the teams added on earlier rounds count as competitors
    // too.
    std::vector<uint16_t> members(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
    const int m = ListClubCompetitorsInClasses(members, club, sources.data(), kClubSortResult, withResultOnly);
    const int per = size >= 1 ? size : m;
    // With neither a size nor any members `per` is 0. The loop below would then step by 0 and go
    // on adding empty teams.
    if (per < 1) continue;
    if (eachClub) {
      if (size >= 1 && m < size) continue;
      const int record = AddTeam(dialog, cls, bib, club, club, 0);
      if (record < 0) break;
      ++bib;
      team = TeamOfRecord(record, GetDlgItemInt(dialog, kTeamNumber));
      SetDlgItemInt(dialog, kTeamNumber, team);
      for (int n = 0; n < per && n < m; ++n) SetTeam(members[static_cast<size_t>(n)], team);
      continue;
    }
    bool full = false;
    for (int used = 0; m - used >= per; used += per) {
      const int record = AddTeam(dialog, cls, bib, club, club, team);
      if (record < 0) {
        full = true;
        break;
      }
      // The record may carry another number than the one asked for, so the members get the number
      // read back from it, and the next team asks for the one after that.
      const int given = TeamOfRecord(record, team);
      for (int n = used; n < used + per; ++n) SetTeam(members[static_cast<size_t>(n)], given);
      ++bib;
      team = given + 1;
      SetDlgItemInt(dialog, kTeamNextBib, bib);
      SetDlgItemInt(dialog, kTeamNumber, team);
      if (onePerClub) break;
    }
    // The inner break leaves just this club's loop. The flag ends the outer one too; otherwise the
    // same message would come up again for the next club.
    if (full) break;
  }
  if (!eachClub) {
    std::vector<uint16_t> work(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
    int most = 0;
    CollectClassMembers(cls, work, &most);
  }
  // Here `bib` is one past the last bib given out. After teams 1 to 4 it is 5, and passing 4 lets
  // 5 be offered if it is free.
  SetDlgItemInt(dialog, kTeamNextBib, NextFreeBib(cls, bib - 1));
  ShowTeams(dialog);
}

// Zeroes the points of the class's team records first, so nothing of an earlier collection
// remains, then goes through the source classes one at a time.
void CollectPoints(Hwnd dialog) {
  const int cls = TeamClass(dialog);
  if (cls < 1) return;
  for (int i = 0; i < Event().CompetitorCount(); ++i)
    if (CompetitorAt(i).classIndex == cls) CompetitorAt(i).points = 0;
  const int mode = IsDlgButtonChecked(dialog, kTeamNoPointLimits) == BST_CHECKED ? 1 : 0;
  TeamFormationState().pointsClassesOnly = IsDlgButtonChecked(dialog, kTeamPointsClassesOnly) == BST_CHECKED;
  const std::vector<uint8_t> sources = SourceClasses(dialog, TeamFormationState().pointsClassesOnly != 0);
  for (int source = 1; source <= Event().ClassCount(); ++source)
    if (TestBit(sources.data(), source)) AssignClubPointsToTeams(cls, source, mode);
  // Placings wait until all source classes are through, since a team's place depends on the final
  // points of the others. Times and result flags are cleared along with it, leaving the points as
  // the team's result.
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    Competitor& c = CompetitorAt(i);
    if (c.classIndex != cls) continue;
    c.rank = static_cast<int16_t>(GetPointsPlacing(c.points, cls, i));
    c.flags &= ~(kFlagDidNotFinish | kFlagDisqualified | kFlagDidNotStart | kFlagOutOfResults);
    c.startTime = c.finishTime = c.totalTime = 0;
  }
  ShowTeams(dialog);
}

void Init(Hwnd dialog) {
  if (Hwnd owner = GetOwner(dialog)) CenterWindowOver(dialog, owner);
  CreateClassCheckboxes(dialog, kClassBoxBase, -1, kGridColumns, kGridLimit, false);
  CreateClassCheckboxes(dialog, kClassBoxBase, kNoHeader | kNoTeamResult | kNoAuxiliary | kNoRelay, kGridColumns,
                        kGridLimit, false);
  const int filter = kOnlyAuxiliary | kNoRelay | kNoAuxiliary | kNoHeader;
  // No class has been remembered on the first opening, so the 0 in lastClass is raised to 1. When
  // the combo gets no class, the window closes here without going through Close, and the
  // remembered class is not changed.
  if (FillClassCombo(GetDlgItem(dialog, kTeamClassCombo), std::max(1, TeamFormationState().lastClass), filter) < 1) {
    // Teams need a class of their own to go to: the operator is told why nothing opens.
    MessageBox(dialog, "Ei joukkuekilpailu", "Joukkueiden muodostus", MB_OK | MB_ICONINFORMATION);
    EndDialog(dialog, 0);
    return;
  }
  const int cls = TeamClass(dialog);
  SetDlgItemInt(dialog, kTeamSize, ProfileGetInt("Pisteet", "Joukkue", 2, Ini()));
  SetDlgItemText(dialog, kTeamHeading, FieldText(ClassAt(cls).name) + "  Joukkue");
  SetDlgItemInt(dialog, kTeamNextBib, HighestBibInClass(cls) + 1);
  CheckDlgButton(dialog, kTeamPointsClassesOnly, TeamFormationState().pointsClassesOnly ? BST_CHECKED : BST_UNCHECKED);
  // One complete class is enough for the window to open with competitors without a result left
  // out; the operator can untick the box.
  bool complete = false;
  for (int k = 1; k <= Event().ClassCount(); ++k) complete = complete || (ClassAt(k).flags[0] & kClassComplete);
  CheckDlgButton(dialog, kTeamWithResultOnly, complete ? BST_CHECKED : BST_UNCHECKED);
  ShowTeams(dialog);
}

// The team size is written to the ini file just for kTeamDone; Cancel and closing the window leave
// the stored one. The chosen class is remembered either way, and is read before EndDialog while
// the combo can still be asked.
void Close(Hwnd dialog, bool save) {
  if (save) ProfileWriteString("Pisteet", "Joukkue", Format("%d", GetDlgItemInt(dialog, kTeamSize)), Ini());
  TeamFormationState().lastClass = TeamClass(dialog);
  EndDialog(dialog, 0);
  Sarjatarkistus();
}

}  // namespace

// Returns 1 for what it has dealt with and 0 for the rest. Commands without a code check run on
// whatever notification their control sends.
LResult TeamFormationDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  if (message == WM_INITDIALOG) {
    Init(dialog);
    return 1;
  }
  if (message == WM_CLOSE) {
    Close(dialog, false);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  const int id = static_cast<int>(LowWord(wParam));
  const uint32_t code = HighWord(wParam);
  switch (id) {
    case kTeamClassCombo:
      if (code == CBN_SELCHANGE) ShowTeams(dialog);
      return 1;
    case kTeamShowTeams: ShowTeams(dialog); return 1;
    case kTeamListCompetitors: ListCompetitors(dialog); return 1;
    case kTeamShowMembers: ShowMembers(dialog); return 1;
    case kTeamResults: TeamResult(dialog); return 1;
    case kTeamStartNew: StartNewTeam(dialog); return 1;
    case kTeamAddMember: AddMember(dialog); return 1;
    case kTeamCompetitors:
      if (code == LBN_DBLCLK) AddMember(dialog);
      return 1;
    case kTeamRemoveMember: RemoveMember(dialog); return 1;
    case kTeamList: {
      const int row = SelectedIn(dialog, kTeamList);
      if (code == LBN_SELCHANGE && row >= 0) SetDlgItemInt(dialog, kTeamNumber, TeamNumber(CompetitorAt(row)));
      if (code == LBN_DBLCLK && row >= 0) {
        EditCompetitor(dialog, row);
        Sarjatarkistus();
        // The edit may have changed the name, class or team shown in the row, so the list is
        // filled again from the records.
        ShowTeams(dialog);
      }
      return 1;
    }
    // For this command the high word is a team number instead of a notification code, and lParam
    // is the id of a list box in this window, not a handle.
    case kTeamListTeam: ListTeam(dialog, static_cast<int>(code), static_cast<int>(lParam)); return 1;
    case kTeamByClubName: FormTeams(dialog, false); return 1;
    case kTeamOnePerEachClub: FormTeams(dialog, true); return 1;
    case kTeamCollectPoints: CollectPoints(dialog); return 1;
    case kTeamDefinePoints: DialogBox(dialog, PlacePointsTemplate(), PlacePointsDlgProc); return 1;
    case kTeamDone: Close(dialog, true); return 1;
    case IDCANCEL: Close(dialog, false); return 1;
    default: return 0;
  }
}

// Edits the table in PlacePoints(). Nothing is changed until kPointsSave, so Cancel and closing
// leave both the values and the ini file alone.
LResult PlacePointsDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  if (message == WM_INITDIALOG) {
    SetDlgItemInt(dialog, kPointsMemberLimit, PlacePoints().clubMemberLimit);
    SetDlgItemInt(dialog, kPointsParticipation, PlacePoints().participationPoints);
    SetDlgItemText(dialog, kPointsTable, FormatPlacePoints());
    return 1;
  }
  if (message == WM_CLOSE) {
    EndDialog(dialog, 0);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  switch (static_cast<int>(LowWord(wParam))) {
    case kPointsSave: {
      PlacePointsData& p = PlacePoints();
      std::string table = GetDlgItemText(dialog, kPointsTable);
      if (table.size() > 259) table.resize(259);
      ParsePlacePoints(table, &p.placePoints);
      p.participationPoints = static_cast<int16_t>(GetDlgItemInt(dialog, kPointsParticipation));
      p.clubMemberLimit = static_cast<int16_t>(GetDlgItemInt(dialog, kPointsMemberLimit));
      const std::string ini = Ini();
      // The line written is formatted from the parsed table, not copied from the box, so the file
      // gets what is in use. In the next two writes `&& ok` stands last, so each is tried even if
      // an earlier one failed.
      bool ok = ProfileWriteString("Pisteet", "Jako", FormatPlacePoints(), ini);
      ok = ProfileWriteString("Pisteet", "Osanotto", Format("%d", p.participationPoints), ini) && ok;
      ok = ProfileWriteString("Pisteet", "kpl", Format("%d", p.clubMemberLimit), ini) && ok;
      // The new values are already in PlacePoints() and stay in use while the program runs, even
      // when they could not be stored.
      if (!ok) MessageBox(dialog, "Asetuksia ei voitu tallettaa", "Pisteet sijoituksista", MB_OK | MB_ICONSTOP);
      EndDialog(dialog, 1);
      return 1;
    }
    case IDCANCEL: EndDialog(dialog, 0); return 1;
    default: return 0;
  }
}

LResult OpenTeamCompetitionsDialog(Hwnd window) {
  DialogBox(window, TeamFormationTemplate(), TeamFormationDlgProc);
  return 0;
}

namespace {

// Has no LBS_SORT, so rows stay in the order they were added; ListTeam counts on its newest row
// being the last.
constexpr uint32_t kPlainList = LBS_NOTIFY | WS_VSCROLL | WS_BORDER;

// Labels with id -1 are never addressed again, while kTeamHeading has an id because Init writes
// the class name into it.
DialogTemplate MakeTeamFormation() {
  DialogTemplate t{"JOUKKOSARJA", "Joukkueiden muodostus", 0, 0, 470, 340, {}};
  auto& c = t.controls;
  c.push_back(Label(-1, "Joukkuesarja", 7, 8, 50, 9));
  c.push_back(ComboBox(kTeamClassCombo, 60, 6, 60, 12));
  c.push_back(Label(kTeamHeading, "", 126, 8, 180, 9));
  c.push_back(Label(-1, "Koko", 7, 26, 22, 9));
  c.push_back(EditBox(kTeamSize, 30, 24, 22, 12, ES_AUTOHSCROLL | ES_NUMBER));
  c.push_back(Label(-1, "Seuraava nro", 58, 26, 50, 9));
  c.push_back(EditBox(kTeamNextBib, 110, 24, 30, 12, ES_AUTOHSCROLL | ES_NUMBER));
  c.push_back(Label(-1, "JoukkueID", 146, 26, 40, 9));
  c.push_back(EditBox(kTeamNumber, 188, 24, 30, 12, ES_AUTOHSCROLL | ES_NUMBER));
  c.push_back(Label(-1, "Nimi", 224, 26, 20, 9));
  c.push_back(EditBox(kTeamName, 246, 24, 100, 12));
  c.push_back(Label(-1, "Kilpailijat", 7, 42, 100, 9));
  c.push_back(ListBox(kTeamCompetitors, 7, 52, 220, 120, kPlainList));
  c.push_back(Label(-1, "Joukkueet ja j\xe4senet", 232, 42, 100, 9));
  c.push_back(RadioButton(kTeamShowTime, "Aika", 340, 41, 30, 10, WS_GROUP));
  c.push_back(RadioButton(kTeamShowPlacing, "Sija", 372, 41, 30, 10));
  c.push_back(ListBox(kTeamList, 232, 52, 231, 120, kPlainList));
  // The letter after & is the button's access key. Each one is used once in this window, so a new
  // button needs a letter that is still free.
  c.push_back(Button(kTeamShowTeams, "N\xe4yt\xe4 &sarjan joukkueet", 352, 6, 111, 14));
  c.push_back(Button(kTeamListCompetitors, "&Listaa kilpailijat alla merkityist\xe4 sarjoista", 7, 176, 220, 14));
  c.push_back(Button(kTeamShowMembers, "&N\xe4yt\xe4 j\xe4senet", 232, 176, 75, 14));
  c.push_back(Button(kTeamResults, "&Joukkuetulos", 310, 176, 75, 14));
  c.push_back(Button(kTeamRemoveMember, "&Poista j\xe4senyys", 388, 176, 75, 14));
  c.push_back(Button(kTeamStartNew, "&Aloita t\xe4st\xe4 uusi joukkue", 7, 194, 220, 14));
  c.push_back(Button(kTeamAddMember, "&Uusi j\xe4sen joukkueeseen (=Tupla-klik)", 7, 212, 220, 14));
  c.push_back(Label(-1, "Sarjat", 7, 232, 60, 9));
  // The template has a single class box; Init passes its id to CreateClassCheckboxes, which sees
  // to the boxes for the classes.
  c.push_back(CheckBox(kClassBoxBase, "Check1", 7, 243, 44, 10));
  c.push_back(CheckBox(kTeamOnePerClub, "Yksi joukkue seuraa kohti", 232, 194, 231, 10));
  c.push_back(CheckBox(kTeamWithResultOnly, "Ilman tulosta olevat pois", 232, 206, 231, 10));
  c.push_back(CheckBox(kTeamNoOneWordClubs, "Yksiosaiset seuranimet pois", 232, 218, 231, 10));
  c.push_back(CheckBox(kTeamNoPointLimits, "Ei rajoja sijoituspisteiss\xe4", 232, 230, 231, 10));
  c.push_back(CheckBox(kTeamPointsClassesOnly, "Mukaan vain pistekisaan merkityt sarjat", 232, 242, 231, 10));
  c.push_back(Button(kTeamByClubName, "&Tee joukkueet seuranimen perusteella", 232, 258, 231, 14));
  c.push_back(Button(kTeamOnePerEachClub, "&Oma joukkue joka seurasta", 232, 276, 231, 14));
  c.push_back(Button(kTeamCollectPoints, "&Ker\xe4\xe4 pisteet", 232, 294, 114, 14));
  c.push_back(Button(kTeamDefinePoints, "&M\xe4\xe4rit\xe4 pisteet", 349, 294, 114, 14));
  c.push_back(Button(kTeamDone, "&Valmis", 388, 318, 75, 14));
  return t;
}

DialogTemplate MakePlacePoints() {
  DialogTemplate t{"SIJAPISTEET", "Pisteet sijoituksista", 0, 0, 330, 110, {}};
  auto& c = t.controls;
  c.push_back(Label(-1, "Pisteit\xe4 saa enint\xe4\xe4n samasta seurasta", 7, 9, 150, 9));
  c.push_back(EditBox(kPointsMemberLimit, 160, 7, 24, 12, ES_AUTOHSCROLL | ES_NUMBER));
  c.push_back(Label(-1, "Osanottopisteet", 196, 9, 70, 9));
  c.push_back(EditBox(kPointsParticipation, 268, 7, 24, 12, ES_AUTOHSCROLL | ES_NUMBER));
  c.push_back(Label(-1, "Paras sijoitus on vasemmalla", 7, 28, 200, 9));
  std::string places;
  // Each heading takes three characters, " 9 " or "10 ", the same as an entry in the points table,
  // " 9," or "10,", so that the places follow the points in the box below.
  for (int p = 1; p <= 30; ++p) places += Format(p < 10 ? " %d " : "%d ", p);
  c.push_back(Label(-1, places, 7, 40, 316, 9));
  c.push_back(EditBox(kPointsTable, 7, 52, 316, 12));
  c.push_back(DefaultButton(kPointsSave, "Talleta", 180, 88, 68, 14));
  c.push_back(Button(IDCANCEL, "Peruuta", 255, 88, 68, 14));
  return t;
}

}  // namespace

// Built on the first call and kept until the program ends, so the reference stays valid for as
// long as a window uses it.
const DialogTemplate& TeamFormationTemplate() {
  static const DialogTemplate t = MakeTeamFormation();
  return t;
}

const DialogTemplate& PlacePointsTemplate() {
  static const DialogTemplate t = MakePlacePoints();
  return t;
}

}  // namespace tikora
