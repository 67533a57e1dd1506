#include "registration/relay_teams_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/competitor_index_stores.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/log.h"
#include "core/relay_teams.h"
#include "core/text_utils.h"
#include "services/app_state.h"
#include "services/class_selection.h"
#include "services/operator_boxes.h"
#include "services/status_bar.h"
#include "network/event_output.h"
#include "network/peer_tables.h"
#include "network/xml_transfer.h"
#include "platform/codepage.h"
#include "platform/window/controls.h"
#include "platform/window/message_box.h"
#include "registration/bib_check.h"
#include "registration/competitor_sheet.h"
#include "registration/licence_db.h"
#include "registration/relay_team_records.h"

namespace tikora {

using namespace platform;

namespace {

constexpr int kClassFilter = kNoIndividual | kNoTeamResult | kNoAuxiliary | kNoHeader;
constexpr int kStatic = -1;

// The last team follows its record when a delete moves the table.
SelectedCompetitorStore& LastTeamStore() {
  static SelectedCompetitorStore store(RelayTeams().lastTeam);
  return store;
}

bool IsRecord(int index) { return index >= 0 && index < Event().CompetitorCount(); }

int SelectedClass(Hwnd dialog) { return GetComboSelection(GetDlgItem(dialog, kTeamClassCombo)); }

int ClassHighestBib(int cls) {
  int highest = 0;
  for (int i = 0; i < Event().CompetitorCount(); ++i)
    if (CompetitorAt(i).classIndex == cls) highest = std::max<int>(highest, CompetitorAt(i).bib);
  return highest;
}

// The Nro proposed: `bib` (the class's first number, or its highest + 1 after a team),
// as the class gives it, so that a number left as proposed is given as shown.
void ProposeBib(Hwnd dialog, int cls, int bib) {
  SetDlgItemInt(dialog, kTeamNumber, RelayTeamBib(cls, std::max(1, bib)));
}

// "&Korjaa tietoja" and "&Poista" act on the last team: greyed while there is none, so
// that a press never goes by without a sign. The focus leaves a button greyed under it.
void EnableLastTeamButtons(Hwnd dialog, bool enable) {
  const Hwnd focus = GetFocus();
  const bool focused = focus == GetDlgItem(dialog, kTeamEdit) || focus == GetDlgItem(dialog, kTeamDelete);
  EnableDlgItem(dialog, kTeamEdit, enable);
  EnableDlgItem(dialog, kTeamDelete, enable);
  if (!enable && focused) SetFocus(GetDlgItem(dialog, kTeamClub));
}

void ShowLastTeam(Hwnd dialog) {
  const int team = RelayTeams().lastTeam;
  EnableLastTeamButtons(dialog, IsRecord(team));
  if (!IsRecord(team)) {
    for (int id : {kTeamLastClass, kTeamLastName, kTeamLastBib}) SetDlgItemText(dialog, id, "");
    return;
  }
  const Competitor& c = CompetitorAt(team);
  const int cls = c.classIndex;
  SetDlgItemText(dialog, kTeamLastClass,
                 cls >= 0 && cls <= Event().ClassCount() ? TrimmedField(ClassAt(cls).code.data(), 6) : std::string());
  SetDlgItemText(dialog, kTeamLastName, TrimmedField(c.name.data(), 32));
  SetDlgItemInt(dialog, kTeamLastBib, c.bib);
}

// A Nro the class does not give (held in the class, or the class is drawn and gives a
// late team a number of its own) is never swapped for another unseen: the operator is
// asked whether the team takes the number the class gives, as the registration desk asks
// about a held bib; No registers nothing.
bool AskToGiveAnotherBib(Hwnd dialog, int cls, int typed, int given) {
  const int holder = RelayTeamBibHolder(cls, typed);
  char text[240];
  const char* caption = "Sama numero sarjassa";
  if (holder >= 0) {
    const Competitor& other = CompetitorAt(holder);
    const std::string code = TrimmedField(ClassAt(other.classIndex).code.data(), 6);
    snprintf(text, sizeof text, "Numero %d on jo sarjassa %s: %s\nAnnetaanko numero %d?", typed, code.c_str(),
             TrimmedField(other.name.data(), 32).c_str(), given);
  } else {
    caption = "Arvottu sarja";
    snprintf(text, sizeof text, "Sarja %s on arvottu: numeroa %d ei anneta\nAnnetaanko numero %d?",
             TrimmedField(ClassAt(cls).code.data(), 6).c_str(), typed, given);
  }
  return MessageBox(dialog, text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// The bib the new team is to wear, agreed with the operator; 0 when he answered No. The
// class is asked again after each answer: blocks applied while the question was open may
// have taken the number just offered.
int AgreedTeamBib(Hwnd dialog, int cls, int typed) {
  int agreed = typed;
  for (int given = RelayTeamBib(cls, typed); given != agreed; given = RelayTeamBib(cls, typed)) {
    if (!AskToGiveAnotherBib(dialog, cls, typed, given)) return 0;
    agreed = given;
  }
  return agreed;
}

void Register(Hwnd dialog) {
  RelayTeamsState& s = RelayTeams();
  const int cls = SelectedClass(dialog);
  if (cls < 1) {
    MessageBox(dialog, "Valitse sarja", "Lis\xe4tietoa", MB_OK | MB_ICONINFORMATION);
    SetFocus(GetDlgItem(dialog, kTeamClassCombo));
    return;
  }
  s.cls = static_cast<int16_t>(cls);
  const int bib = std::max(1, GetDlgItemInt(dialog, kTeamNumber));
  // A Nro whose legs' bibs would not fit is refused before anything is asked or made.
  if (!LegBibsFit(cls, bib)) {
    MessageBox(dialog, Utf8ToCp1252(LegBibsDoNotFitText(cls, bib)), "Virhe", MB_OK | MB_ICONEXCLAMATION);
    SetFocus(GetDlgItem(dialog, kTeamNumber));
    EditSetSel(GetDlgItem(dialog, kTeamNumber), 0, -1);
    return;
  }
  if (AgreedTeamBib(dialog, cls, bib) == 0) {
    SetFocus(GetDlgItem(dialog, kTeamNumber));
    EditSetSel(GetDlgItem(dialog, kTeamNumber), 0, -1);
    return;
  }
  const std::string club = GetDlgItemText(dialog, kTeamClub).substr(0, 36);
  const std::string name = GetDlgItemText(dialog, kTeamName).substr(0, 32);
  const int team = AddRelayTeam(cls, bib, club, name, 0, NoticeBox(dialog));
  if (team < 0) {
    // A number above what the team word holds, or a bib whose legs' bibs would not fit
    // (the class gave another than the Nro), was told by AddRelayTeam itself.
    if (team != -4 && team != kTeamBibDoesNotFit) MessageBox(dialog, "Ei en\xe4\xe4 tilaa", "Lis\xe4tietoa", MB_OK | MB_ICONINFORMATION);
    s.lastTeam = -1;
    ShowLastTeam(dialog);
    return;
  }
  // The team and each of its legs wear a bib: any of them held in another class is asked
  // about, and a No takes the new team away again.
  std::vector<int> bibs, classes;
  for (int k = 0; k <= ClassAt(cls).legs && team + k < Event().CompetitorCount(); ++k) {
    bibs.push_back(CompetitorAt(team + k).bib);
    classes.push_back(CompetitorAt(team + k).classIndex);
  }
  if (!ConfirmBibClash(dialog, FindBibClash(bibs, classes, team))) {
    DeleteRelayTeam(team, true);
    SetFocus(GetDlgItem(dialog, kTeamNumber));
    return;
  }
  LastTeamStore().Select(team);
  ProposeBib(dialog, cls, ClassHighestBib(cls) + 1);
  if (MainWindow()) PostMessage(MainWindow(), WM_COMMAND, CmdShowClassStatus, team);
  ShowLastTeam(dialog);
  SetFocus(GetDlgItem(dialog, kTeamClub));
}

void FindClub(Hwnd dialog) {
  const std::string club = GetDlgItemText(dialog, kTeamClub);
  if (club.size() < 3) {
    MessageBox(dialog, "Liian lyhyt nimi", "Hakutiedossa virhe", MB_OK | MB_ICONEXCLAMATION);
    SetFocus(GetDlgItem(dialog, kTeamClub));
    return;
  }
  LicenceRecord record;
  if (FindLicenceRecordByClub(club, &record, 0) <= 0) return;
  SetDlgItemText(dialog, kTeamClub, TrimmedField(record.club.data(), 36));
  SetFocus(GetDlgItem(dialog, kTeamName));
}

void EditLastTeam(Hwnd dialog) {
  RelayTeamsState& s = RelayTeams();
  // The team may have gone since it was shown (another workstation deleted it): the
  // window shows that instead of leaving the press unanswered.
  if (!IsRecord(s.lastTeam)) return ShowLastTeam(dialog);
  const int former = CompetitorAt(s.lastTeam).classIndex;
  s.cls = static_cast<int16_t>(former);
  EditCompetitor(dialog, s.lastTeam);
  ShowLastTeam(dialog);
  if (!IsRecord(s.lastTeam)) return;
  const int now = CompetitorAt(s.lastTeam).classIndex;
  if (now == former || former < 1 || former > Event().ClassCount() || ClassAt(former).legs == 0) return;
  if (MessageBox(dialog, "Vaihdetaanko my\xf6s joukkueen j\xe4senten sarjat ?", "Varmistus",
                 MB_YESNO | MB_ICONQUESTION) == IDNO)
    return;
  const int legs = ClassAt(former).legs;
  std::vector<int16_t> members(static_cast<size_t>(std::max(legs, GetMaxLegCount())) + 2, -1);
  if (CheckRelayTeam(s.lastTeam, members, legs, NoticeBox(dialog)) >= 1) {
    MoveTeamLegsToClass(now, members, legs, s.lastTeam);
    s.cls = static_cast<int16_t>(now);
  }
}

void DeleteLastTeam(Hwnd dialog) {
  RelayTeamsState& s = RelayTeams();
  if (!IsRecord(s.lastTeam)) return ShowLastTeam(dialog);
  DeleteRelayTeam(s.lastTeam, false, QuestionBox(dialog), NoticeBox(dialog));
  ShowLastTeam(dialog);
}

// The teams need no question on the way out: what the window changed goes to the other
// workstations by itself.
void Close(Hwnd dialog) {
  CloseLicenceDb();
  EndDialog(dialog, 0);
}

void Init(Hwnd dialog) {
  RelayTeamsState& s = RelayTeams();
  EditSetLimit(GetDlgItem(dialog, kTeamClub), 37);
  EditSetLimit(GetDlgItem(dialog, kTeamName), 33);
  EditSetLimit(GetDlgItem(dialog, kTeamLastClass), 7);
  int cls = ClassSelection().currentClass;
  if (cls < 1 || cls > Event().ClassCount()) cls = 1;
  Hwnd combo = GetDlgItem(dialog, kTeamClassCombo);
  FillClassCombo(combo, cls, kClassFilter);
  const int shown = GetComboSelection(combo);
  s.cls = static_cast<int16_t>(shown > 0 ? shown : cls);
  if (s.cls >= 1 && s.cls <= Event().ClassCount())
    ProposeBib(dialog, s.cls, ClassAt(s.cls).firstNumber);
  else
    SetDlgItemInt(dialog, kTeamNumber, 1);
  EnableDlgItem(dialog, kTeamSend, EventOutputMask() != 0);
  ShowLastTeam(dialog);
}

}  // namespace

void RelayTeamsState::Reset() { *this = RelayTeamsState{}; }

RelayTeamsState& RelayTeams() {
  static RelayTeamsState state;
  return state;
}

const DialogTemplate& RelayTeamsTemplate() {
  static const DialogTemplate t = [] {
    DialogTemplate d{"VIESTIT", "Viestijoukkueet", 0, 0, 300, 170, {}};
    d.controls = {
        Label(kStatic, "Sarja", 7, 9, 60, 10),
        ComboBox(kTeamClassCombo, 70, 7, 90, 12),
        Label(kStatic, "Nro", 170, 9, 20, 10),
        EditBox(kTeamNumber, 195, 7, 40, 12, ES_AUTOHSCROLL | ES_NUMBER),
        Label(kStatic, "Seura", 7, 27, 60, 10),
        EditBox(kTeamClub, 70, 25, 130, 12),
        Button(kTeamFindClub, "&Hae seuraa rekisterist\xe4", 205, 24, 88, 14),
        Label(kStatic, "Joukkueen nimi", 7, 45, 60, 10),
        EditBox(kTeamName, 70, 43, 130, 12),
        Button(kTeamRegister, "&Ilmoita", 205, 42, 88, 14),
        GroupBox(kStatic, "T\xe4m\xe4n kilpailun tiedot", 7, 65, 286, 34),
        EditBox(kTeamLastClass, 14, 79, 45, 12, ES_READONLY),
        EditBox(kTeamLastName, 64, 79, 160, 12, ES_READONLY),
        EditBox(kTeamLastBib, 229, 79, 55, 12, ES_READONLY),
        Button(kTeamEdit, "&Korjaa tietoja", 7, 110, 70, 14),
        Button(kTeamDelete, "&Poista", 82, 110, 50, 14),
        Button(kTeamSend, "&Jaa tietoa", 137, 110, 60, 14),
        DefaultButton(kTeamDone, "&Valmis", 223, 110, 70, 14),
    };
    d.cy = 132;
    return d;
  }();
  return t;
}

int OpenRelayTeams(Hwnd owner) {
  DialogBox(owner, RelayTeamsTemplate(), RelayTeamsDlgProc, 0);
  return 0;
}

LResult RelayTeamsDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  switch (message) {
    case WM_INITDIALOG: Init(dialog); return 1;
    case WM_COMMAND: {
      const int id = static_cast<int>(LowWord(wParam));
      if (HighWord(wParam) != BN_CLICKED && id != IDOK && id != IDCANCEL) return 0;
      switch (id) {
        case kTeamRegister: Register(dialog); return 1;
        case kTeamFindClub: FindClub(dialog); return 1;
        case kTeamEdit: EditLastTeam(dialog); return 1;
        case kTeamDelete: DeleteLastTeam(dialog); return 1;
        case kTeamSend: SendChangedCompetitorsWhole(dialog, "Viestijoukkueet"); return 1;
        case kTeamDone:
        case IDOK: Close(dialog); return 1;
        case IDCANCEL: PostMessage(dialog, WM_CLOSE, 0, 0); return 1;
      }
      return 0;
    }
    case WM_CLOSE: Close(dialog); return 1;
  }
  return 0;
}

}  // namespace tikora
