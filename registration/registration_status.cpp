/*
 * Shows who has registered, narrowed by class and club, and starts the web lists of entries. Any
 * change of a combo or a sort box leads to Relist, which reads the controls, refills the list and
 * updates the count. The two sort options live in one shared object: ReadFlags writes it from the
 * boxes, and the row builder and the web output read it. Combo and list items carry numbers as
 * item data, a club being represented by the index of one competitor who belongs to it.
 */
#include "registration/registration_status.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "services/class_selection.h"
#include "platform/window/controls.h"
#include "registration/competitor_sheet.h"
#include "results/club_names.h"
#include "results/placings.h"
#include "results/web/entry_pages.h"

namespace tikora {

using namespace platform;

namespace {

constexpr int kStatic = -1;
constexpr const char* kAll = "..Kaikki";

bool IsRecord(int index) { return index >= 0 && index < Event().CompetitorCount(); }

// Item data -1 is a real choice, "..Kaikki", so the return value alone cannot tell it from an
// empty selection; `selected` does.
int ComboData(Hwnd dialog, int id, bool* selected) {
  Hwnd combo = GetDlgItem(dialog, id);
  const int item = ComboGetCurSel(combo);
  *selected = item >= 0;
  return item >= 0 ? static_cast<int>(ComboGetItemData(combo, item)) : -1;
}

void ReadFlags(Hwnd dialog) {
  RegistrationSortOptions& o = RegistrationSort();
  o.surnameFirst = IsDlgButtonChecked(dialog, kStatusSurnameFirst) != 0;
  o.nameFirst = IsDlgButtonChecked(dialog, kStatusNameFirst) != 0;
}

// Who registered: the competitors and the relay teams listed. A relay team's legs are
// listed under it but registered with it: they are not counted again.
int CountRegistered(Hwnd dialog) {
  const Hwnd list = GetDlgItem(dialog, kStatusList);
  int count = 0;
  for (int item = 0; item < ListBoxGetCount(list); ++item) {
    const int i = static_cast<int>(ListBoxGetItemData(list, item));
    // A row is left out only when it has both a leg and a team number: a team row with leg 0 and
    // its three leg rows count as 1. A row whose data is no table index counts as well.
    if (!IsRecord(i) || CompetitorAt(i).leg == 0 || TeamNumber(CompetitorAt(i)) == 0) ++count;
  }
  return count;
}

void Relist(Hwnd dialog) {
  bool classChosen = false, clubChosen = false;
  const int cls = ComboData(dialog, kStatusClassCombo, &classChosen);
  const int club = ComboData(dialog, kStatusClubCombo, &clubChosen);
  // Both combos must have a selection, since -1 from an unselected one would otherwise be taken as
  // everything.
  if (!classChosen || !clubChosen) return;
  ReadFlags(dialog);
  // A club value of 0 or more is a competitor's index, whose club is listed; -1 lists all clubs.
  const int rows = club >= 0 ? ListClubRegistered(club, cls, dialog, kStatusList) : ListAllRegistered(cls, dialog, kStatusList);
  if (club < 0 || rows > 0) SetDlgItemInt(dialog, kStatusCount, CountRegistered(dialog));
}

void FillClubs(Hwnd dialog) {
  Hwnd combo = GetDlgItem(dialog, kStatusClubCombo);
  ComboResetContent(combo);
  ComboSetItemData(combo, ComboAddString(combo, kAll), -1);
  // One element more than there are competitors: even if each had a club of their own, an end mark
  // would remain after the last.
  std::vector<uint16_t> clubs(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
  const int count = ListDistinctClubs(clubs);
  for (int k = 0; k < count; ++k) {
    const int first = clubs[static_cast<size_t>(k)];
    // The combo sorts its entries, so the data is attached at the position the insertion returned,
    // not at k.
    const int item = ComboAddString(combo, TrimmedField(CompetitorAt(first).club.data(), 36));
    ComboSetItemData(combo, item, first);
  }
}

// "..Kaikki" chosen: the window opens on the whole situation.
void ChooseAll(Hwnd combo) {
  // Sorting decides where "..Kaikki" lands, so it is found by its data -1 and not by position.
  for (int item = 0; item < ComboGetCount(combo); ++item)
    if (static_cast<int>(ComboGetItemData(combo, item)) == -1) ComboSetCurSel(combo, item);
}

void Init(Hwnd dialog) {
  Hwnd classes = GetDlgItem(dialog, kStatusClassCombo);
  FillClassCombo(classes, 1, kNoHeader | kNoAuxiliary);
  ComboSetItemData(classes, ComboAddString(classes, kAll), -1);
  // The boxes must show the remembered options before Relist runs: its ReadFlags copies the boxes
  // back, and boxes left empty would clear the options.
  CheckDlgButton(dialog, kStatusSurnameFirst, RegistrationSort().surnameFirst ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kStatusNameFirst, RegistrationSort().nameFirst ? BST_CHECKED : BST_UNCHECKED);
  FillClubs(dialog);
  ChooseAll(classes);
  ChooseAll(GetDlgItem(dialog, kStatusClubCombo));
  Relist(dialog);
}

void WriteWeb(Hwnd dialog, int mode) {
  // Takes the boxes as they stand now. The class and club chosen in the combos are not passed on
  // to the web list.
  ReadFlags(dialog);
  const RegistrationSortOptions& o = RegistrationSort();
  WriteEntriesHtml(mode, "ilmolista", EntrySortOptions{o.nameFirst, o.surnameFirst});
}

}  // namespace

// A single object for the whole program, so the choices hold from one opening of the window to the
// next.
RegistrationSortOptions& RegistrationSort() {
  static RegistrationSortOptions options;
  return options;
}

// Returns the length of the row text, not its position in the list; 0 when the index is not in the
// table.
int AddRegisteredRow(int competitor, Hwnd dialog, int listId) {
  if (!IsRecord(competitor)) return 0;
  const Competitor& c = CompetitorAt(competitor);
  const RegistrationSortOptions& o = RegistrationSort();
  char name[33];
  std::memcpy(name, c.name.data(), 32);
  name[32] = 0;
  // Turns the order in the local copy, so the name in the record stays as it is.
  if (o.surnameFirst) RotateNameOrder(name, 32, true);
  const std::string shownName = TrimmedField(name, 32);
  const std::string licence = TrimmedField(c.licence.data(), 8);
  // The list box sorts by row text, so the part put first decides the order: "name; licence" sorts
  // by name, "licence; name" by licence.
  std::string row = o.nameFirst ? shownName + "; " + licence : licence + "; " + shownName;
  // Without a licence the name-first row would end in "; "; the blank is removed and the semicolon
  // stays.
  row.erase(row.find_last_not_of(' ') + 1);
  Hwnd list = GetDlgItem(dialog, listId);
  const int item = ListBoxAddString(list, row);
  ListBoxSetItemData(list, item, competitor);
  return static_cast<int>(row.size());
}

// A negative `cls` takes every class. Returns the number of competitors listed.
int ListAllRegistered(int cls, Hwnd dialog, int listId) {
  ListBoxResetContent(GetDlgItem(dialog, listId));
  int rows = 0;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    if (cls >= 0 && CompetitorAt(i).classIndex != cls) continue;
    AddRegisteredRow(i, dialog, listId);
    ++rows;
  }
  return rows;
}

// `clubOf` is the index of any competitor of the wanted club, and a negative `cls` takes every
// class. When the index is outside the table or no members are found, it returns 0 before the list
// is emptied, so the earlier rows stay.
int ListClubRegistered(int clubOf, int cls, Hwnd dialog, int listId) {
  if (!IsRecord(clubOf)) return 0;
  // Taken at the full width of 36 characters, so the text does not depend on a terminator in the
  // field.
  const std::string club(CompetitorAt(clubOf).club.data(), 36);
  std::vector<uint16_t> members(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
  const int count = ListClubCompetitors(members, club, kClubSortNameParts);
  if (count < 1) return 0;
  ListBoxResetContent(GetDlgItem(dialog, listId));
  int rows = 0;
  for (int k = 0; k < count; ++k) {
    const int i = members[static_cast<size_t>(k)];
    // Members come from all classes, so the class is checked here and `rows` can be smaller than
    // `count`.
    if (cls >= 0 && CompetitorAt(i).classIndex != cls) continue;
    AddRegisteredRow(i, dialog, listId);
    ++rows;
  }
  return rows;
}

// Both combos and the list are sorted controls, which the filling code relies on for its order.
// The count field is read-only, as CountRegistered supplies its value.
const DialogTemplate& RegistrationStatusTemplate() {
  static const DialogTemplate t = [] {
    DialogTemplate d{"ILMO_TILANNE", "Ilmoittautumistilanne", 0, 0, 300, 230, {}};
    d.controls = {
        Label(kStatic, "Sarja", 7, 9, 30, 10),
        ComboBox(kStatusClassCombo, 40, 7, 90, 12, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL),
        Label(kStatic, "Seura", 140, 9, 30, 10),
        ComboBox(kStatusClubCombo, 172, 7, 121, 12, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL),
        ListBox(kStatusList, 7, 26, 286, 140, LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER),
        Label(kStatic, "Tuplaklikkaamalla kilpailijaa voi tietoja muuttaa", 7, 170, 200, 10),
        Label(kStatic, "Kappalem\xe4\xe4r\xe4", 210, 170, 48, 10),
        EditBox(kStatusCount, 260, 168, 33, 12, ES_READONLY),
        CheckBox(kStatusSurnameFirst, "&Sukunimen mukaan", 7, 186, 90, 12),
        CheckBox(kStatusNameFirst, "&Aakkosj\xe4rjestys", 100, 186, 90, 12),
        Button(kStatusWebByClub, "&WEB-lista seuraj\xe4rj.", 7, 206, 90, 14),
        Button(kStatusWebByClass, "WEB-&lista sarjaj\xe4rj.", 102, 206, 90, 14),
        DefaultButton(kStatusBack, "&Paluu", 223, 206, 70, 14),
    };
    return d;
  }();
  return t;
}

int OpenRegistrationStatus(Hwnd owner) {
  DialogBox(owner, RegistrationStatusTemplate(), RegistrationStatusDlgProc, 0);
  return 0;
}

// Answers 1 for what it has handled and 0 for the rest, which is left to the default dialog
// handling.
LResult RegistrationStatusDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  switch (message) {
    case WM_INITDIALOG: Init(dialog); return 1;
    case WM_COMMAND: {
      const int id = static_cast<int>(LowWord(wParam));
      const uint32_t code = HighWord(wParam);
      if ((id == kStatusClassCombo || id == kStatusClubCombo) && code == CBN_SELCHANGE) {
        Relist(dialog);
        return 1;
      }
      if (id == kStatusList && code == LBN_DBLCLK) {
        Hwnd list = GetDlgItem(dialog, kStatusList);
        const int row = ListBoxGetCurSel(list);
        // The row's data is the competitor's table index. A double click on an empty part of the
        // list can leave no row selected, hence the test.
        if (row >= 0) EditCompetitor(dialog, static_cast<int>(ListBoxGetItemData(list, row)));
        return 1;
      }
      // The combo and list notifications are served above, so only clicks go on; their code is 0,
      // which Esc also brings with IDCANCEL.
      if (code != BN_CLICKED) return 0;
      switch (id) {
        case kStatusSurnameFirst:
        // A changed option alters the text of the rows and with it their sorted order, so the list
        // is built anew.
        case kStatusNameFirst: Relist(dialog); return 1;
        case kStatusWebByClub: WriteWeb(dialog, 1); return 1;
        case kStatusWebByClass: WriteWeb(dialog, 2); return 1;
        case kStatusBack:
        case IDCANCEL: EndDialog(dialog, 0); return 1;
      }
      return 0;
    }
    case WM_CLOSE: EndDialog(dialog, 0); return 1;
  }
  return 0;
}

}  // namespace tikora
