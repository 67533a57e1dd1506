/*
 * Runs a modal desk for entering one competitor after another into a chosen class. Init fills the
 * controls and posts an internal command that lists the class; from then on the dialog procedure
 * turns button presses and reader messages into calls of the helpers above it. Add takes the
 * fields through the bib check, the start time, the new record, its auxiliary classes and its
 * tags, then readies the fields for the next competitor. The list rows hold table indexes, through
 * which editing and deleting find their record. Ending goes through WM_CLOSE, so that Close can
 * undo what Init and the listing set up.
 */
#include "registration/mass_registration.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/result_computation.h"
#include "core/text_utils.h"
#include "core/time_value.h"
#include "services/class_selection.h"
#include "services/operator_boxes.h"
#include "services/window_placement.h"
#include "network/event_output.h"
#include "network/peer_tables.h"
#include "platform/window/controls.h"
#include "platform/window/message_box.h"
#include "registration/aux_classes.h"
#include "registration/bib_check.h"
#include "services/delete_asked.h"
#include "registration/competitor_list_rows.h"
#include "registration/competitor_sheet.h"

namespace tikora {

using namespace platform;

namespace {

constexpr int kStatic = -1;
constexpr int kClassFilter = 24;  // no competition entry, no auxiliary classes
constexpr int kAuxFilter = 17;    // the auxiliary kinds, no competition entry

int SelectedClass(Hwnd dialog) { return GetComboSelection(GetDlgItem(dialog, kMassClass)); }

// Guards the indexes taken from list rows: a deletion can shorten the table while the desk is
// open.
bool IsRecord(int index) { return index >= 0 && index < Event().CompetitorCount(); }

// The list's rows carry table indexes: they follow their records through a deletion
// made while the desk is open (one received from another workstation too), so that
// "Korjaa" and "Poista" take the row the operator sees highlighted.
CompetitorListRows& Rows() {
  static CompetitorListRows rows(CompetitorListRows::Kind::kIndex);
  return rows;
}

// The refill comes first and Follow after it, so that the rows now in the box are the ones
// tracked.
void ListRows(Hwnd dialog, int cls) {
  ListClassCompetitors(dialog, kMassList, cls);
  Rows().Follow(GetDlgItem(dialog, kMassList));
}

// Lists the class and proposes its next bib: a highest bib of 57 gives 58. Without a class (below
// 1) the fields and the list stay as they are.
void ListClass(Hwnd dialog, int cls) {
  if (cls < 1) return;
  SetDlgItemInt(dialog, kMassBib, HighestBibInClass(cls) + 1);
  ListRows(dialog, cls);
}

// Gives -1 both when no row is selected and when the row's index no longer lies in the table, so
// callers need the one test only.
int SelectedCompetitor(Hwnd dialog) {
  Hwnd list = GetDlgItem(dialog, kMassList);
  const int row = ListBoxGetCurSel(list);
  if (row < 0) return -1;
  const int index = static_cast<int>(ListBoxGetItemData(list, row));
  return IsRecord(index) ? index : -1;
}

// Nothing is stored until a class is chosen and the bib clash, if one is found, is confirmed;
// leaving before that keeps the typed fields for another try.
void Add(Hwnd dialog) {
  const int cls = SelectedClass(dialog);
  if (cls < 1) return;
  const int bib = GetDlgItemInt(dialog, kMassBib);
  const int bibs[] = {bib}, classes[] = {cls};
  if (!ConfirmBibClash(dialog, FindBibClash(bibs, classes))) return;
  const ClassRecord& k = ClassAt(cls);
  // Derived from the bib and the class's start settings before the record exists; SetStartTime
  // stores it once AddCompetitor has given an index.
  const TimeValue start = CalcStartTime(bib, k.firstNumber, k.firstStart, k.parallel, k.interval);
  char name[33];
  // The name field is 32 characters wide while the edit box lets 33 through, so the text is cut
  // here; the 33rd byte of the buffer holds the terminator.
  FillField(name, 32, GetDlgItemText(dialog, kMassName).substr(0, 32));
  name[32] = 0;
  if (IsDlgButtonChecked(dialog, kMassTidyName)) {
    // The middle names go first, because CapitalizeName works on the length that remains after
    // them.
    int length = TrimMiddleNames(name, 32);
    BlankControls(name, 32);
    CapitalizeName(name, length);
  }
  const int index = AddCompetitor(cls, bib, TrimmedField(name, 32), false);
  // A negative index means no record was made; the fields stay filled and no later step may use
  // the index.
  if (index < 0) {
    MessageBox(dialog, "Ei en\xe4\xe4 tilaa", "Lis\xe4tietoa", MB_OK | MB_ICONINFORMATION);
    return;
  }
  Competitor& c = CompetitorAt(index);
  FillField(c.club.data(), 36, GetDlgItemText(dialog, kMassClub).substr(0, 36));
  BlankControls(c.club.data(), 36);
  SetStartTime(index, start, false, false);
  // The box of auxiliary class n has the id kMassAuxBoxes + n, so class 5 is 3205. Only some
  // classes have a box, hence the look-up before the state is asked.
  for (int aux = 1; aux <= Event().ClassCount(); ++aux)
    if (GetDlgItem(dialog, kMassAuxBoxes + aux) && IsDlgButtonChecked(dialog, kMassAuxBoxes + aux))
      AddAuxClassMember(aux, index);
  // The competitor is already in the table here: refused tags bring up a message but do not take
  // the entry back.
  const std::string refused = StoreTags(CompetitorAt(index), GetDlgItemText(dialog, kMassTags));
  if (!refused.empty()) MessageBox(dialog, refused, kTagTooLong, MB_OK | MB_ICONSTOP);
  // Counted from the stored record: after bib 12 the field shows 13. The tags are emptied so that
  // the next competitor does not get them too, while the club stays for the next entry.
  SetDlgItemInt(dialog, kMassBib, CompetitorAt(index).bib + 1);
  SetDlgItemText(dialog, kMassTags, "");
  AddCompetitorListRow(dialog, kMassList, index, true);
  Hwnd nameBox = GetDlgItem(dialog, kMassName);
  SetFocus(nameBox);
  // The whole name is selected, so typing the next one replaces it.
  EditSetSel(nameBox, 0, -1);
}

// The receiver window is cleared before the dialog ends, so that no later read is directed to a
// window that is gone. Rows() is a static object that outlives the dialog and therefore has to be
// stopped here.
void Close(Hwnd dialog) {
  Network().readReceiverWindow = 0;
  Rows().Stop();
  Sarjatarkistus();
  EndDialog(dialog, 1);
}

void Init(Hwnd dialog) {
  Network().readReceiverWindow = dialog;
  if (GetOwner(dialog)) CenterWindowOver(dialog, GetOwner(dialog));
  EditSetLimit(GetDlgItem(dialog, kMassName), 33);
  EditSetLimit(GetDlgItem(dialog, kMassClub), 37);
  ListBoxSetTabStops(GetDlgItem(dialog, kMassList), {22, 52, 160});
  int cls = ClassSelection().currentClass;
  // A current class outside 1..ClassCount falls back to class 1.
  if (cls < 1 || cls > Event().ClassCount()) cls = 1;
  FillClassCombo(GetDlgItem(dialog, kMassClass), cls, kClassFilter);
  CreateClassCheckboxes(dialog, kMassAuxBoxes, -1, 3, 0, false);
  const int selected = SelectedClass(dialog);
  if (selected < 1) return;
  CreateClassCheckboxes(dialog, kMassAuxBoxes, kAuxFilter, 3, Event().MaxClasses(), false);
  SetDlgItemText(dialog, kMassTags, "");
  SetDlgItemInt(dialog, kMassBib, HighestBibInClass(selected) + 1);
  CheckDlgButton(dialog, kMassTidyName, BST_CHECKED);
  // Posted rather than called, so the list is filled after WM_INITDIALOG has returned. The class
  // travels in the high word, where the procedure reads it as the code.
  PostMessage(dialog, WM_COMMAND, MakeWParam(kMassListClass, static_cast<uint32_t>(selected)), 0);
}

}  // namespace

// Built on the first call and kept for the life of the program, so the reference stays valid.
const DialogTemplate& MassRegistrationTemplate() {
  static const DialogTemplate t = [] {
    DialogTemplate d{"MASSAILMO", "Massailmoittautumiset", 0, 0, 330, 262, {}};
    d.controls = {
        Label(kStatic, "Valitse ensin t\xe4st\xe4 kilpailijalle sarja", 7, 7, 150, 10),
        ComboBox(kMassClass, 160, 5, 80, 12),
        Label(kStatic, "Nro", 7, 24, 40, 10),
        EditBox(kMassBib, 60, 22, 40, 12, ES_AUTOHSCROLL | ES_NUMBER),
        Label(kStatic, "Tarkista, ett\xe4 annettu numero on sama kuin t\xe4ss\xe4", 105, 24, 200, 10),
        Label(kStatic, "Nimi", 7, 40, 50, 10),
        EditBox(kMassName, 60, 38, 150, 12),
        CheckBox(kMassTidyName, "Siivoa nimi automaattisesti", 215, 38, 110, 12),
        Label(kStatic, "Seura/yhteis\xf6/paikkakunta", 7, 56, 100, 10),
        EditBox(kMassClub, 110, 54, 150, 12),
        Label(kStatic, "Tunnistimet", 7, 72, 50, 10),
        EditBox(kMassTags, 60, 70, 150, 12),
        GroupBox(kStatic, "ja kilpailija on lis\xe4ksi seuraavissa apusarjoissa", 7, 86, 316, 40),
        CheckBox(kMassAuxBoxes, "Apusarja", 14, 98, 60, 10, BS_AUTOCHECKBOX),
        Label(kStatic, "Historia", 7, 130, 50, 10),
        ListBox(kMassList, 7, 141, 316, 95, LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER | LBS_USETABSTOPS),
        DefaultButton(kMassAdd, "&Hyv\xe4ksy", 7, 242, 55, 14),
        Button(kMassNewClass, "&Tyhjenn\xe4 / listaa uusi sarja", 66, 242, 110, 14),
        Button(kMassEdit, "&Korjaa", 180, 242, 45, 14),
        Button(kMassDelete, "&Poista", 229, 242, 45, 14),
        Button(kMassDone, "&Valmis", 278, 242, 45, 14),
    };
    return d;
  }();
  return t;
}

int OpenMassRegistration(Hwnd owner) {
  DialogBox(owner, MassRegistrationTemplate(), MassRegistrationDlgProc, 0);
  return 0;
}

LResult MassRegistrationDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG: Init(dialog); return 1;
    case WM_COMMAND: {
      const int id = static_cast<int>(LowWord(wParam));
      const uint32_t code = HighWord(wParam);
      // Has to come before the tests of the notification code: the high word is a class number
      // here, and class 3 would be turned away as something other than a click.
      if (id == kMassListClass) {
        ListRows(dialog, static_cast<int>(code));
        return 1;
      }
      // The low word carries 16 bits, so the command id is masked to the same width before
      // comparing. If the dialog has a control with that id, the message is taken as the control's
      // own. The high word is the kind of read and lParam its data.
      if (id == (kCmdRawRead & 0xFFFF) && !GetDlgItem(dialog, id)) {
        if (Links().rawReadText) {
          const std::string text = Links().rawReadText(static_cast<int>(code), lParam);
          if (!text.empty()) SetDlgItemText(dialog, kMassTags, text);
        }
        return 1;
      }
      if (id == kMassClass && code == CBN_SELCHANGE) {
        ListRows(dialog, SelectedClass(dialog));
        return 1;
      }
      if (id == kMassList && code == LBN_DBLCLK) {
        // The high word is 0, which equals BN_CLICKED, so the double click runs the same branch as
        // the edit button.
        PostMessage(dialog, WM_COMMAND, kMassEdit, 0);
        return 1;
      }
      // IDOK and IDCANCEL pass with whatever code they bring; other ids need a click.
      if (code != BN_CLICKED && id != IDOK && id != IDCANCEL) return 0;
      switch (id) {
        case IDOK:
        case kMassAdd: Add(dialog); return 1;
        case kMassNewClass: ListClass(dialog, SelectedClass(dialog)); return 1;
        case kMassEdit:
          if (const int competitor = SelectedCompetitor(dialog); competitor >= 0) {
            EditCompetitor(dialog, competitor);
            Sarjatarkistus();
            // The record is checked and its class read again after the sheet closes, as editing
            // may have moved the competitor to another class or the record may be gone.
            if (IsRecord(competitor)) ListRows(dialog, CompetitorAt(competitor).classIndex);
          }
          return 1;
        case kMassDelete:
          if (const int competitor = SelectedCompetitor(dialog); competitor >= 0) {
            // Read before the deletion: afterwards the index may belong to another competitor or
            // to none.
            const int cls = CompetitorAt(competitor).classIndex;
            DeleteCompetitorAsked(dialog, competitor);
            Sarjatarkistus();
            ListRows(dialog, cls);
          }
          return 1;
        case kMassDone:
        case IDCANCEL: PostMessage(dialog, WM_CLOSE, 0, 0); return 1;
      }
      return 0;
    }
    case WM_CLOSE: Close(dialog); return 1;
  }
  return 0;
}

}  // namespace tikora
