// The registration dialog LISENSSIT.
#include "registration/licence_registration.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/competitor_index_stores.h"
#include "core/event_data.h"
#include "core/found_changes.h"
#include "registration/registration_fillers.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "services/class_selection.h"
#include "services/app_state.h"
#include "network/event_output.h"
#include "network/peer_tables.h"
#include "services/operator_boxes.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "registration/aux_classes.h"
#include "registration/bib_check.h"
#include "services/delete_asked.h"
#include "registration/competitor_list_rows.h"
#include "registration/competitor_sheet.h"
#include "registration/licence_db.h"
#include "registration/registration_ids.h"

namespace tikora {

using namespace platform;
using namespace registration_ids;

// The desk's controls are the ones the shared filler writes.
static_assert(kCurrentClass == registration_view::kClassCode && kCurrentName == registration_view::kName &&
              kCurrentBib == registration_view::kBib && kYearEdit == registration_view::kYear &&
              kFisEdit == registration_view::kFisCode && kFemaleRadio == registration_view::kFemale &&
              kMaleRadio == registration_view::kMale && kCurrentTags == registration_view::kTags &&
              kTotalEdit == registration_view::kTotal && kAuxBoxBase == kClassBoxBase);

namespace {

constexpr int kClassFilter = kNoTeamResult | kNoHeader | kNoAuxiliary | kNoRelay;
constexpr int kAuxFilter = kNoTeamResult | kNoHeader | kNoRelay | kOnlyAuxiliary;
constexpr const char* kNoClasses = "Kilpailusarjat puuttuvat viel\xe4";
constexpr const char* kNothingToDelete = "Poistettavaa kilpailijaa ei ole valittu";

LicenceRegistrationState& S() { return LicenceRegistration(); }

// The current competitor stays on its record when a delete (here or from another
// workstation, while the dialog runs) moves the table.
SelectedCompetitorStore& CurrentStore() {
  static SelectedCompetitorStore store(LicenceRegistration().current);
  return store;
}

// The rows of the class list and of the name search carry table indexes: they follow
// their records through a deletion made while the desk is open, here or received from
// another workstation, so that "Poista" takes the row the operator sees highlighted.
CompetitorListRows& ClassRows() {
  static CompetitorListRows rows(CompetitorListRows::Kind::kIndex);
  return rows;
}
CompetitorListRows& NameRows() {
  static CompetitorListRows rows(CompetitorListRows::Kind::kNameRow);
  return rows;
}

// Lists the class's competitors and follows their rows.
void ListClass(Hwnd dialog, int cls) {
  ListClassCompetitors(dialog, kClassList, cls);
  ClassRows().Follow(GetDlgItem(dialog, kClassList));
}

// Showing a competitor puts his birth year and FIS code into the form's fields; they are
// remembered, so that an entry typed next does not take them as its own.
void ShowCurrent(Hwnd dialog) {
  LicenceRegistrationState& s = S();
  ShowCompetitorInRegistration(dialog, s.current, false);
  if (s.current < 0 || s.current >= Event().CompetitorCount()) return;
  s.shownInForm = true;
  s.shownYear = GetDlgItemText(dialog, kYearEdit);
  s.shownFis = GetDlgItemText(dialog, kFisEdit);
}

// A field of the form for a new entry: empty while it still holds what a shown
// competitor put there.
std::string EntryField(Hwnd dialog, int id) {
  const LicenceRegistrationState& s = S();
  const std::string text = GetDlgItemText(dialog, id);
  if (s.shownInForm && text == (id == kYearEdit ? s.shownYear : s.shownFis)) return {};
  return text;
}

std::string Ini() { return WorkFilePath("Tikora.ini"); }

std::string Ansi(Hwnd dialog, int id) { return GetDlgItemText(dialog, id); }

int SelectedClass(Hwnd dialog) { return GetComboSelection(GetDlgItem(dialog, kClassCombo)); }

bool IsValidCompetitor(int index) { return index >= 0 && index < Event().CompetitorCount(); }

// The bibs from `first` up that competitors of a class hold, marked in one pass over the
// table: a proposal looks at each number once, not at every competitor for each.
std::vector<bool> HeldBibsFrom(int first) {
  std::vector<bool> held;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    if (c.classIndex < 1 || c.bib < first) continue;
    const size_t at = static_cast<size_t>(c.bib - first);
    if (at >= held.size()) held.resize(at + 1, false);
    held[at] = true;
  }
  return held;
}

// The bib an entry into the class gets: in a drawn class below its lowest bib (late
// entries go before the drawn ones), else above its highest; in an undrawn class with a
// first bib the first bib from there up that nobody holds, else above the event's highest.
int BibForEntry(int cls) {
  const ClassRecord& k = ClassAt(cls);
  if (k.flags[0] & kClassDrawn) {
    const int below = LowestBibInClass(cls, -1) - 1;
    return below >= 1 ? below : HighestBibInClass(cls) + 1;
  }
  if (k.firstNumber < 1) return HighestBibInClass(0) + 1;
  const std::vector<bool> held = HeldBibsFrom(k.firstNumber);
  int bib = k.firstNumber;
  while (bib < INT16_MAX && static_cast<size_t>(bib - k.firstNumber) < held.size() &&
         held[static_cast<size_t>(bib - k.firstNumber)])
    ++bib;
  return bib;
}

void ProposeBib(Hwnd dialog) {
  const int cls = S().currentClass;
  if (cls < 1 || cls > Event().ClassCount()) return;
  SetDlgItemInt(dialog, kBibEdit, BibForEntry(cls));
}

// The competitor becomes current: the main window shows its class, the lower part shows
// it and its class's list selects its row.
void MakeCurrent(Hwnd dialog, int index) {
  CurrentStore().Select(index);
  if (MainWindow()) PostMessage(MainWindow(), WM_COMMAND, MakeWParam(CmdShowClassStatus, 0), index);
  ShowCurrent(dialog);
  if (!IsValidCompetitor(index)) return;
  S().currentClass = CompetitorAt(index).classIndex;
  ListClass(dialog, S().currentClass);
  SelectCompetitorRow(dialog, kClassList, index);
}

void ClearCurrent(Hwnd dialog) {
  CurrentStore().Select(-1);
  ShowCurrent(dialog);
}

// What a look-up, a read, a pasted row or the competitor shown below put into the form
// belongs to that athlete: an entry typed next must not take his birth year, FIS code,
// tags or draw group with it.
void ClearEntryLeftovers(Hwnd dialog) {
  S().shownInForm = false;
  for (int id : {kYearEdit, kFisEdit, kTagEdit}) SetDlgItemText(dialog, id, "");
  Competitor none{};
  SetDrawGroup(&none, dialog);
}

void ShowCount(Hwnd dialog) { SetDlgItemInt(dialog, kTotalEdit, Event().CompetitorCount()); }

void ClubSearch(Hwnd dialog) {
  LicenceRegistrationState& s = S();
  s.lastWordFirst = IsDlgButtonChecked(dialog, kLastWordFirst);
  s.nameFirst = IsDlgButtonChecked(dialog, kNameFirst);
  ListBoxResetContent(GetDlgItem(dialog, kResultList));
  s.namesListed = false;
  const int shortest = GetDlgItemInt(dialog, kShortestEdit);
  std::string text = Ansi(dialog, kSearchEdit);
  if (static_cast<int>(text.size()) < shortest) {
    text = Ansi(dialog, kClubEdit);
    SetDlgItemText(dialog, kSearchEdit, text);
  }
  if (static_cast<int>(text.size()) < shortest) {
    MessageBox(dialog, "Liian lyhyt nimi", "Hakutiedossa virhe", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  LicenceRecord r;
  for (long at = 0; (at = FindLicenceRecordByClub(text, &r, at)) > 0;) {
    char number[16];
    FormatLicenceNumber(number, "", static_cast<int32_t>(r.licence), true);
    char name[33];
    std::memcpy(name, r.name.data(), 32);
    name[32] = 0;
    if (s.lastWordFirst) RotateNameOrder(name, 32, true);
    char row[96];
    if (s.nameFirst)
      snprintf(row, sizeof row, "%s %u", name, r.licence);
    else
      snprintf(row, sizeof row, "%s %s", number, name);
    if (std::strlen(row) > 10) CollapseSeparatorRuns(row + 10, 3, ';', " \t");
    const Hwnd list = GetDlgItem(dialog, kResultList);
    const int item = ListBoxAddString(list, row);
    ListBoxSetItemData(list, item, static_cast<LParam>(r.licence));
  }
}

void NameSearch(Hwnd dialog) {
  SetDlgItemText(dialog, kSearchEdit, "Kisaan ilmoitetut");
  S().namesListed = true;
  S().namePrefix = Ansi(dialog, kCurrentName).substr(0, 32);
  FillCompetitorNameList(S().namePrefix, dialog, kResultList, kNameRowsByIndex);
  NameRows().Follow(GetDlgItem(dialog, kResultList));
}

// Rows of the event's competitors carry table indexes: after a delete they are listed
// again, so that no row names the deleted or points at his neighbour.
void RelistNames(Hwnd dialog) {
  if (!S().namesListed) return;
  FillCompetitorNameList(S().namePrefix, dialog, kResultList, kNameRowsByIndex);
  NameRows().Follow(GetDlgItem(dialog, kResultList));
}

void LookUp(Hwnd dialog) {
  const std::string text = Ansi(dialog, kLicenceEdit).substr(0, 8);
  const long number = std::strtol(text.c_str(), nullptr, 10);
  if (number < 1) return;
  LicenceRecord r;
  if (FindLicenceRecord(static_cast<uint32_t>(number), &r) != 0) {
    SetDlgItemText(dialog, kNameEdit, "Ei tietoa");
    return;
  }
  if (SelectClassInCombo(GetDlgItem(dialog, kClassCombo), r.suggestedClass) > 0) S().currentClass = r.suggestedClass;
  ListClass(dialog, S().currentClass);
  const int found = FindCompetitorByLicence(static_cast<int32_t>(number), 0);
  if (found >= 0)
    MakeCurrent(dialog, found);
  else
    ClearCurrent(dialog);
  CheckRadioButton(dialog, kFemaleRadio, kMaleRadio, (r.sex == 'N' || r.sex == 'D') ? kFemaleRadio : kMaleRadio);
  auto trimmed = [](const char* field, int width) {
    std::string t(field, static_cast<size_t>(width));
    t = t.c_str();
    return t.substr(0, t.find_last_not_of(' ') + 1);
  };
  // The database's data are the entry's own.
  S().shownInForm = false;
  SetDlgItemText(dialog, kFisEdit, trimmed(r.fisCode.data(), 11));
  SetDlgItemText(dialog, kTagEdit, trimmed(r.tag.data(), 15));
  SetDlgItemInt(dialog, kYearEdit, r.birthYear);
  SetDlgItemText(dialog, kNameEdit, r.name.data());
  SetDlgItemText(dialog, kClubEdit, r.club.data());
  SetDlgItemText(dialog, kSearchEdit, r.club.data());
  ProposeBib(dialog);
}

void Register(Hwnd dialog) {
  if (Event().ClassCount() < 1) {
    if (!S().variant) MessageBox(dialog, kNoClasses, "Virhe", MB_OK | MB_ICONINFORMATION);
    return;
  }
  const std::string licenceText = Ansi(dialog, kLicenceEdit);
  const long number = std::strtol(licenceText.c_str(), nullptr, 10);
  if (number >= 1) {
    const int same = FindCompetitorByLicence(static_cast<int32_t>(number), 0);
    if (same >= 0) {
      CurrentStore().Select(same);
      ShowCurrent(dialog);
      if (MessageBox(dialog, "Sama lisenssi l\xf6ytyy jo", "Lis\xe4t\xe4\xe4nk\xf6 silti",
                     MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
        MakeCurrent(dialog, same);
        return;
      }
    }
  }
  SetDlgItemText(dialog, kLicenceEdit, licenceText.substr(0, 8));
  const int cls = SelectedClass(dialog);
  if (cls < 1) return;
  if (ClassKindOf(ClassAt(cls)) == kKindAuxiliary) {
    MessageBox(dialog, "Valittuun sarja ei voi ilmoittautua", "Lis\xe4tietoa", MB_OK | MB_ICONINFORMATION);
    return;
  }
  // Tags are checked first, so that a refused tag adds nobody.
  Competitor tags;
  const std::string tagText = Ansi(dialog, kTagEdit);
  if (const std::string refused = StoreTags(tags, tagText); !refused.empty()) {
    MessageBox(dialog, refused, kTagTooLong, MB_OK | MB_ICONINFORMATION);
    return;
  }
  S().currentClass = cls;
  ListClass(dialog, cls);
  // A bib typed is kept only on request; otherwise the class's own rule gives it.
  const int bib = IsDlgButtonChecked(dialog, kKeepBib) ? GetDlgItemInt(dialog, kBibEdit) : BibForEntry(cls);
  const int bibs[] = {bib}, classes[] = {cls};
  if (bib > 0 && !ConfirmBibClash(dialog, FindBibClash(bibs, classes))) return;
  // A bib kept as typed that a competitor of the class holds by now is asked about too.
  if (bib > 0 && IsDlgButtonChecked(dialog, kKeepBib) && ClassAt(cls).legs == 0 &&
      !ConfirmBibOfTheClass(dialog, FindCompetitorByClassBib(cls, bib)))
    return;
  const int index = AddCompetitor(cls, bib, Ansi(dialog, kNameEdit).substr(0, 32), false);
  if (index < 0) {
    MessageBox(dialog, "Ei en\xe4\xe4 tilaa", "Lis\xe4tietoa", MB_OK | MB_ICONINFORMATION);
    ClearCurrent(dialog);
    return;
  }
  Competitor& c = CompetitorAt(index);
  FillField(c.club.data(), 36, Ansi(dialog, kClubEdit));
  BlankControls(c.club.data(), 36);
  c.teamWord = static_cast<uint16_t>((c.teamWord & ~7u) | static_cast<unsigned>(GetDrawGroup(dialog)));
  c.gender = IsDlgButtonChecked(dialog, kMaleRadio) ? 'M' : 'N';
  c.yearOfBirth = static_cast<int16_t>(std::strtol(EntryField(dialog, kYearEdit).c_str(), nullptr, 10));
  char licence[9];
  FormatLicenceNumber(licence, Ansi(dialog, kLicenceEdit), 0, false);
  std::memcpy(c.licence.data(), licence, 8);
  c.tag = tags.tag;
  c.tag2 = tags.tag2;
  // As the competitor sheet and the FIS list keep it: a number right-justified, any
  // other text as typed, a control character read from a pasted or scanned text blanked
  // as in the club.
  FillCodeField(c.fisCode.data(), 10, EntryField(dialog, kFisEdit));
  FillField(c.nation.data(), 6, Ansi(dialog, kNationEdit));
  BlankControls(c.nation.data(), 6);
  for (int aux = 1; aux <= Event().ClassCount(); ++aux)
    if (GetDlgItem(dialog, kAuxBoxBase + aux) && IsDlgButtonChecked(dialog, kAuxBoxBase + aux))
      AddAuxClassMember(aux, index);
  ProposeBib(dialog);
  MakeCurrent(dialog, index);
  // The next entry starts without this athlete's data, as the mass desk empties its tag
  // field after each entry.
  ClearEntryLeftovers(dialog);
  Sarjatarkistus();
  ShowCount(dialog);
  // The entry goes to the other workstations now, not when the desk is closed: a block
  // received meanwhile takes what has changed as its own, and the entry would be lost to
  // them.
  FindChanges();
  // Sending it puts one who held a bib given all the same under his clash bib: the list
  // shows him there.
  if (IsValidCompetitor(S().current)) {
    ListClass(dialog, S().currentClass);
    SelectCompetitorRow(dialog, kClassList, S().current);
  }
}

void ChooseRow(Hwnd dialog, bool registerToo) {
  const Hwnd list = GetDlgItem(dialog, kResultList);
  const int row = ListBoxGetCurSel(list);
  if (row < 0) return;
  const LParam data = ListBoxGetItemData(list, row);
  if (data < 0) {
    const int index = CompetitorOfNameRow(data);
    if (IsValidCompetitor(index)) MakeCurrent(dialog, index);
    return;
  }
  char number[24];
  snprintf(number, sizeof number, "%8ld", static_cast<long>(data));
  std::string text = number;
  text.erase(text.find_last_not_of(' ') + 1);
  text.erase(0, text.find_first_not_of(' '));
  SetDlgItemText(dialog, kLicenceEdit, text);
  if (registerToo) {
    SendMessage(dialog, WM_COMMAND, MakeWParam(kLookUp, 0), 0);
    PostMessage(dialog, WM_COMMAND, MakeWParam(kRegister, 0), 0);
  } else {
    PostMessage(dialog, WM_COMMAND, MakeWParam(kLookUp, 0), 0);
  }
}

// The competitor of the highlighted row of the class list; -1 when none is highlighted.
int HighlightedCompetitor(Hwnd dialog) {
  const Hwnd list = GetDlgItem(dialog, kClassList);
  const int row = ListBoxGetCurSel(list);
  return row < 0 ? -1 : static_cast<int>(ListBoxGetItemData(list, row));
}

// A row clicked in the class list makes its competitor the one shown below, so that
// "Korjaa", "Trimmaa" and "Poista" act on what the operator sees highlighted.
void ChooseClassRow(Hwnd dialog) {
  const int index = HighlightedCompetitor(dialog);
  if (!IsValidCompetitor(index)) return;
  CurrentStore().Select(index);
  if (MainWindow()) PostMessage(MainWindow(), WM_COMMAND, MakeWParam(CmdShowClassStatus, 0), index);
  ShowCurrent(dialog);
}

void ChangeClass(Hwnd dialog) {
  const int cls = SelectedClass(dialog);
  if (cls < 1) return;
  S().currentClass = cls;
  ListClass(dialog, cls);
  ProposeBib(dialog);
}

void Init(Hwnd dialog, bool variant) {
  LicenceRegistrationState& s = S();
  s.dialog = dialog;
  s.variant = variant;
  s.namesListed = false;
  BeginLicenceDbSession(dialog);
  s.previousReceiver = Network().readReceiverWindow;
  Network().readReceiverWindow = dialog;
  SetDlgItemInt(dialog, kShortestEdit, ProfileGetInt("Lisenssit", "Lyhin", 4, Ini()));
  CheckDlgButton(dialog, kLastWordFirst, s.lastWordFirst ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kNameFirst, s.nameFirst ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kKeepBib, BST_UNCHECKED);
  const std::pair<int, size_t> limits[] = {{kSearchEdit, 36}, {kLicenceEdit, 9}, {kNameEdit, 32}, {kClubEdit, 36},
                                           {kNationEdit, 6},  {kFisEdit, 10},     {kCurrentName, 32}};
  for (const auto& [id, limit] : limits) EditSetLimit(GetDlgItem(dialog, id), limit);
  SetDrawGroup(nullptr, dialog);
  CheckRadioButton(dialog, kFemaleRadio, kMaleRadio, kMaleRadio);
  ShowCount(dialog);
  // Room for "1234.", a six-letter code and a name of some eighteen letters before the
  // club, which keeps some sixteen letters inside the list.
  ListBoxSetTabStops(GetDlgItem(dialog, kClassList), {22, 52, 130});
  CreateClassCheckboxes(dialog, kAuxBoxBase, -1, 3, 0, false);
  CreateClassCheckboxes(dialog, kAuxBoxBase, kAuxFilter, 3, Event().MaxClasses(), false);
  s.currentClass = IsValidCompetitor(s.current) ? CompetitorAt(s.current).classIndex : ClassSelection().currentClass;
  s.currentClass = std::clamp(s.currentClass, 1, std::max(1, Event().ClassCount()));
  ListClass(dialog, s.currentClass);
  ProposeBib(dialog);
  if (FillClassCombo(GetDlgItem(dialog, kClassCombo), s.currentClass, kClassFilter) == 0 && !s.variant)
    MessageBox(dialog, kNoClasses, "Virhe", MB_OK | MB_ICONINFORMATION);
  ShowCurrent(dialog);
}

void Finish(Hwnd dialog) {
  LicenceRegistrationState& s = S();
  Network().readReceiverWindow = s.previousReceiver;
  ClassRows().Stop();
  NameRows().Stop();
  s.dialog = 0;
  EndLicenceDbSession();
  EndDialog(dialog, 0);
}

void Command(Hwnd dialog, int id, int code, LParam lParam) {
  LicenceRegistrationState& s = S();
  switch (id) {
    case kSearchButton: ClubSearch(dialog); break;
    case kNameSearch: NameSearch(dialog); break;
    case kLookUp: LookUp(dialog); break;
    case kRegister: Register(dialog); break;
    case kResultList:
      if (code == static_cast<int>(LBN_SELCHANGE)) ChooseRow(dialog, false);
      if (code == static_cast<int>(LBN_DBLCLK)) ChooseRow(dialog, true);
      break;
    case kClassCombo:
      if (code == static_cast<int>(CBN_SELCHANGE)) ChangeClass(dialog);
      break;
    case kEdit:
      if (!IsValidCompetitor(s.current)) break;
      EditCompetitor(dialog, s.current);
      MakeCurrent(dialog, s.current);
      break;
    case kTrim: {
      if (!IsValidCompetitor(s.current)) break;
      Competitor& c = CompetitorAt(s.current);
      const int length = TrimMiddleNames(c.name.data(), 32);
      CapitalizeName(c.name.data(), length);
      ShowCurrent(dialog);
      SelectCompetitorRow(dialog, kClassList, s.current);
      break;
    }
    case kClassList:
      if (code == static_cast<int>(LBN_SELCHANGE)) ChooseClassRow(dialog);
      break;
    case kDelete: {
      // The highlighted row is what the operator points at; without one, the competitor
      // shown below.
      const int victim = HighlightedCompetitor(dialog);
      const int index = IsValidCompetitor(victim) ? victim : s.current;
      if (!IsValidCompetitor(index)) {
        // E.g. another workstation deleted the entry shown here.
        MessageBox(dialog, kNothingToDelete, "Lis\xe4tietoa", MB_OK | MB_ICONINFORMATION);
        break;
      }
      s.currentClass = CompetitorAt(index).classIndex;
      if (DeleteCompetitorAsked(dialog, index) >= 0) {
        ClearCurrent(dialog);
        // The form showed the deleted competitor: none of his data may go to the next entry.
        ClearEntryLeftovers(dialog);
        // As an entry: the deletion goes to the other workstations now. Sending it first
        // gives a bib he wore back to the one still asking it, so the lists show that.
        FindChanges();
        ListClass(dialog, s.currentClass);
        RelistNames(dialog);
        ShowCount(dialog);
      }
      break;
    }
    case kCmdRawRead: {
      // A read that holds no tag leaves what the field has.
      const std::string text = Links().rawReadText ? Links().rawReadText(code, lParam) : std::string();
      if (!text.empty()) SetDlgItemText(dialog, kTagEdit, text);
      break;
    }
    case kDone:
    case IDCANCEL: Finish(dialog); break;
    default: break;
  }
}

}  // namespace

LicenceRegistrationState& LicenceRegistration() {
  static LicenceRegistrationState state;
  return state;
}

LResult RegistrationDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG: Init(dialog, lParam == kDeskVariant); return 1;
    case WM_COMMAND:
      Command(dialog, static_cast<int>(wParam & 0xFFFF), static_cast<int>((wParam >> 16) & 0xFFFF), lParam);
      return 1;
    case WM_CLOSE: Finish(dialog); return 1;
    default: return 0;
  }
}

LParam RegisterFromLicenceDb(Hwnd owner) { return DialogBox(owner, "LISENSSIT", RegistrationDlgProc); }

}  // namespace tikora
