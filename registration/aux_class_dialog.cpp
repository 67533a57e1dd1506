/*
 * Runs a modal dialog that lists one class's competitors and lets the operator tick the auxiliary
 * classes the selected one belongs to. List rows carry the competitor's index as item data, which
 * SelectedIn turns back into a competitor for the other functions. ShowBoxes loads the ticks from
 * the stored memberships, ApplyBoxes writes the differences back, and ShowMembers lists the
 * members of the chosen auxiliary class. Init has to make the checkboxes before ticks can be shown
 * or applied, and Close runs Sarjatarkistus before it ends the dialog.
 */
#include "registration/aux_class_dialog.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/class_table.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "core/time_value.h"
#include "services/class_selection.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "registration/aux_classes.h"
#include "registration/competitor_sheet.h"
#include "registration/registration_ids.h"
#include "results/placings.h"

namespace tikora {

using namespace platform;
using namespace registration_ids;

namespace {

constexpr int kClassFilter = kNoHeader | kNoAuxiliary;
constexpr int kAuxComboFilter = kOnlyAuxiliary | kNoTeamResult | kNoHeader;
// Team-result classes are of a special kind too, but take no members.
constexpr int kAuxBoxFilter = kOnlyAuxiliary | kNoTeamResult | kNoHeader;

int ComboClass(Hwnd dialog, int id) { return GetComboSelection(GetDlgItem(dialog, id)); }

void AddLine(Hwnd list, int competitor) {
  // The data goes to the row number that the list box returned, so it stays with its text wherever
  // the box placed the line.
  const int row = ListBoxAddString(list, FormatAuxListLine(competitor));
  ListBoxSetItemData(list, row, competitor);
}

void ShowClass(Hwnd dialog) {
  const int cls = ComboClass(dialog, kAuxClassCombo);
  // Without a chosen class the caption, count and list stay as they were.
  if (cls < 1) return;
  const ClassRecord& k = ClassAt(cls);
  char caption[64];
  snprintf(caption, sizeof caption, "%d: %6.6s ", cls, std::string(k.code.data(), 6).c_str());
  SetWindowText(dialog, caption + TrimmedField(k.name.data(), 35));
  SetDlgItemInt(dialog, kAuxClassCount, k.athletes);
  // One slot more than there are competitors, so a class holding them all still has room for an
  // end mark.
  std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
  const int count = CollectClassOrder(cls, order, kPlaceNone, kOrderBib);
  const Hwnd list = GetDlgItem(dialog, kAuxClassList);
  ListBoxResetContent(list);
  for (int p = 0; p < count; ++p) AddLine(list, order[static_cast<size_t>(p)]);
}

void ShowMembers(Hwnd dialog) {
  const int aux = ComboClass(dialog, kAuxAuxCombo);
  if (aux < 1) return;
  const Hwnd list = GetDlgItem(dialog, kAuxMemberList);
  ListBoxResetContent(list);
  int count = 0;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    if (!IsAuxClassMember(aux, i)) continue;
    AddLine(list, i);
    ++count;
  }
  SetDlgItemInt(dialog, kAuxMemberCount, count);
}

int SelectedIn(Hwnd dialog, int listId) {
  const Hwnd list = GetDlgItem(dialog, listId);
  const int row = ListBoxGetCurSel(list);
  // -1 means that no row is selected, as 0 is a valid competitor index.
  return row < 0 ? -1 : static_cast<int>(ListBoxGetItemData(list, row));
}

void ShowBoxes(Hwnd dialog) {
  const int competitor = SelectedIn(dialog, kAuxClassList);
  if (competitor < 0) return;
  // A class's box has the id kAuxBoxes plus the class number; classes without such a control are
  // passed over.
  for (int cls = 1; cls <= Event().ClassCount(); ++cls)
    if (GetDlgItem(dialog, kAuxBoxes + cls))
      CheckDlgButton(dialog, kAuxBoxes + cls, IsAuxClassMember(cls, competitor) ? BST_CHECKED : BST_UNCHECKED);
}

// Memberships are not announced: they travel with the ".ESR" file, which is written when
// the competition is saved; so each change counts, or closing would not ask to save it.
void ApplyBoxes(Hwnd dialog) {
  const int competitor = SelectedIn(dialog, kAuxClassList);
  if (competitor < 0) return;
  for (int cls = 1; cls <= Event().ClassCount(); ++cls) {
    if (!GetDlgItem(dialog, kAuxBoxes + cls)) continue;
    const bool wanted = IsDlgButtonChecked(dialog, kAuxBoxes + cls) != 0;
    // Memberships change just where tick and stored state differ: with class 12 stored and 12 and
    // 14 ticked, 14 alone is added.
    if (wanted == (IsAuxClassMember(cls, competitor) != 0)) continue;
    if (wanted)
      AddAuxClassMember(cls, competitor);
    else
      RemoveAuxClassMember(cls, competitor);
  }
  ShowMembers(dialog);
}

void Init(Hwnd dialog) {
  // std::clamp needs a lower bound no greater than the upper, so the upper is at least 1 even with
  // no classes. Of 20 classes, a current class of 25 becomes 20 and 0 becomes 1.
  FillClassCombo(GetDlgItem(dialog, kAuxClassCombo), std::clamp(ClassSelection().currentClass, 1, std::max(1, Event().ClassCount())), kClassFilter);
  ShowClass(dialog);
  const Hwnd auxCombo = GetDlgItem(dialog, kAuxAuxCombo);
  if (FillClassCombo(auxCombo, -1, kAuxComboFilter) == 0) {
    // The operator asked for the window: he is told why it does not stay.
    MessageBox(dialog, "Kilpailussa ei ole apusarjoja", "Apusarjojen hoito", MB_OK | MB_ICONINFORMATION);
    EndDialog(dialog, 0);
    return;
  }
  ComboSetCurSel(auxCombo, -1);
  CreateClassCheckboxes(dialog, kAuxBoxes, -1, 3, 0, false);
  CreateClassCheckboxes(dialog, kAuxBoxes, kAuxBoxFilter, 3, Event().MaxClasses(), false);
}

void Close(Hwnd dialog) {
  // Both Done and Cancel end here, and neither undoes anything: applied ticks are already in the
  // event data.
  Sarjatarkistus();
  EndDialog(dialog, 0);
}

void Command(Hwnd dialog, int id, int code) {
  switch (id) {
    case kAuxClassCombo:
      if (code == static_cast<int>(CBN_SELCHANGE)) ShowClass(dialog);
      break;
    case kAuxAuxCombo:
      if (code == static_cast<int>(CBN_SELCHANGE)) ShowMembers(dialog);
      break;
    case kAuxClassList:
      if (code == static_cast<int>(LBN_SELCHANGE)) ShowBoxes(dialog);
      if (code == static_cast<int>(LBN_DBLCLK)) ApplyBoxes(dialog);
      break;
    case kAuxApply: ApplyBoxes(dialog); break;
    case kAuxEdit: {
      const int competitor = SelectedIn(dialog, kAuxMemberList);
      if (competitor < 0) break;
      EditCompetitor(dialog, competitor);
      Sarjatarkistus();
      ShowMembers(dialog);
      break;
    }
    case kAuxDone:
    case IDCANCEL: Close(dialog); break;
    default: break;
  }
}

}  // namespace

std::string FormatAuxListLine(int competitor) {
  const Competitor& c = CompetitorAt(competitor);
  char bib[16];
  snprintf(bib, sizeof bib, "%3d. ", c.bib);
  char time[kTimeTextSize];
  FormatTime(time, c.totalTime, Clock().defaultPrecision);
  std::string result = time;
  // Leading blanks are cut; a time of blanks alone becomes empty, and the line then ends in "; ".
  result.erase(0, result.find_first_not_of(' ') == std::string::npos ? result.size() : result.find_first_not_of(' '));
  return bib + TrimmedField(c.name.data(), 32) + "; " + TrimmedField(c.club.data(), 36) + "; " + result;
}

LResult AuxClassDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  switch (message) {
    case WM_INITDIALOG: Init(dialog); return 1;
    // The low 16 bits hold the control id and the high 16 the notification code: 0x00010064 is id
    // 100 with code 1.
    case WM_COMMAND: Command(dialog, static_cast<int>(wParam & 0xFFFF), static_cast<int>((wParam >> 16) & 0xFFFF)); return 1;
    case WM_CLOSE: Close(dialog); return 1;
    default: return 0;
  }
}

LParam ManageAuxClasses(Hwnd owner) { return DialogBox(owner, "SARJAEXTRA", AuxClassDlgProc); }

}  // namespace tikora
