/*
 * Runs the class maintenance dialog: a class list above a row of buttons, with a popup menu on the
 * right button. Buttons and menu items end in one command function, which works on the class of
 * the list's current row and then posts a refresh that refills the list and finds the current
 * class again. Two notions of position are kept side by side, the current row in the list's state
 * and the current class in the dialog's state, and each command has to leave the class index valid
 * before the refresh. The functions at the end generate free class codes, copy a field to marked
 * classes and reorder the class table.
 */
#include "registration/class_maintenance.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "services/class_selection.h"
#include "services/app_state.h"
#include "services/operator_boxes.h"
#include "services/settings.h"
#include "services/status_bar.h"
#include "network/peer_tables.h"
#include "platform/window/controls.h"
#include "platform/window/input_state.h"
#include "platform/window/list_view.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "registration/aux_classes.h"
#include "registration/class_delete.h"
#include "registration/class_list_view.h"
#include "registration/class_sheet.h"
#include "registration/relay_leg_classes.h"

namespace tikora {

using namespace platform;

namespace {

// In dialog units; Layout converts it to pixels.
constexpr int kButtonHeight = 14;
constexpr int kNamePage = 0;
constexpr int kRelayPage = 3;

// The button row, left to right: id, text, width in dialog units.
struct ButtonSpec {
  int id;
  const char* text;
  int width;
};
// Both the dialog template and Layout walk this table, so a button added here is created and
// placed without further changes. Its order is the order on screen.
constexpr ButtonSpec kButtons[] = {
    {kClassInfo, "&Tiedot", 34},
    {kClassNew, "&Uusi sarja", 46},
    {kClassNewRelay, "&Viestisarjan lis\xe4ys", 72},
    {kClassDelete, "&Poista sarja", 50},
    {kClassMerge, "&Yhdist\xe4", 36},
    {kClassHeader, "Kilpailun perustiedot", 78},
    {kClassFollow, "&Seuranta", 40},
    {kClassEmptiesLast, "Tyhj\xe4t", 32},
    {kClassRelaysOnly, "Vain viestit", 50},
    {kClassDone, "&Valmis", 36},
};

// All items sit in one submenu, the first, which is the one ShowClassPopupMenu opens. Items that
// share an id with a button run the same command.
MenuTemplate PopupMenuTemplate() {
  return MenuTemplate{"OMINAISUUDET",
                      {MenuPopup("Sarja",
                                 {MenuCommand("&Sarjan tiedot", kClassInfo),
                                  MenuCommand("&Lis\xe4\xe4 uusi sarja", kClassMenuNew),
                                  MenuCommand("Lis\xe4\xe4 &viestisarja", kClassNewRelay),
                                  MenuCommand("&Poista sarja", kClassDelete),
                                  MenuCommand("&Nollaa sarja poistamalla kilpailijat", kClassMenuEmpty),
                                  MenuCommand("&Yhdist\xe4 t\xe4m\xe4 sarja toiseen sarjaan", kClassMerge),
                                  MenuCommand("&Kilpailun perustiedot", kClassHeader),
                                  MenuCommand("&Aloita sarjan seuranta", kClassFollow),
                                  MenuCommand("Siirr\xe4 &tyhj\xe4t sarjat viimeisiksi", kClassEmptiesLast),
                                  MenuCommand("Kopioi sarjan kilpailijat my\xf6s toisen sarjaan", kClassMenuAuxCopy),
                                  MenuCommand("&Tiedon monistus merkattuihin sarjoihin", kClassMenuCopyColumn),
                                  MenuCommand("Merkatun sarjan siirto &uuteen paikkaan", kClassMenuMoveMarked)})}};
}

// Keeps the padding: "H21" comes back as six characters, three of them spaces.
std::string Code6(int cls) { return std::string(ClassAt(cls).code.data(), 6); }

bool IsClass(int cls) { return cls >= 1 && cls <= Event().ClassCount(); }

Hwnd List() { return ClassListView().window; }

// Follows the current row, not the marks: several rows may be marked while one class is selected.
// Gives -1 when the row has no valid class, for instance in an empty list.
int SelectedClass() {
  const int cls = GetListViewItemParam(ClassListView().currentRow, List());
  return IsClass(cls) ? cls : -1;
}

// Posted rather than called, so the refill runs after the present message has been dealt with. The
// flag travels in lParam, where 1 asks for a new list instead of a refill.
void PostRefresh(Hwnd dialog, bool create = false) {
  PostMessage(dialog, WM_COMMAND, kClassRefresh, create ? 1 : 0);
}

void ShowCaption(Hwnd dialog) {
  const int cls = ClassMaintenance().currentClass;
  if (cls < 0 || cls > Event().ClassCount()) {
    SetWindowText(dialog, "Sarjaluettelo");
    return;
  }
  char head[32];
  // The name is appended to this fixed part. Class 12 with code "H21" starts the caption "12: H21
  // ", the code keeping its padding.
  snprintf(head, sizeof head, "%d: %6.6s ", cls, Code6(cls).c_str());
  SetWindowText(dialog, head + TrimmedField(ClassAt(cls).name.data(), 35));
}

void Layout(Hwnd dialog) {
  const Rect client = GetClientRect(dialog);
  const Rect unit = DialogUnitsToPixels(0, 0, 4, kButtonHeight);
  const int buttonHeight = unit.Height();
  // Below six button heights of list the window itself grows.
  const int minimum = 6 * buttonHeight + buttonHeight + 12;
  if (client.Height() < minimum) {
    Rect frame = GetWindowRect(dialog);
    frame.bottom += minimum - client.Height();
    MoveWindow(dialog, frame);
    // Resizing the window brings a new WM_SIZE, which runs Layout again with enough height;
    // placing the controls now would be wasted.
    return;
  }
  const int top = client.Height() - buttonHeight - 4;
  int x = 3;
  for (const ButtonSpec& b : kButtons) {
    Hwnd button = GetDlgItem(dialog, b.id);
    if (!button) continue;
    // Buttons keep the width they were created with and are only moved, each 4 pixels after the
    // one before.
    const int width = GetWindowRect(button).Width();
    MoveWindow(button, Rect{x, top, x + width, top + buttonHeight});
    x += width + 4;
  }
  // WM_SIZE can arrive before the list has been created, hence the test.
  if (IsWindow(List())) MoveWindow(List(), Rect{2, 2, 2 + client.Width() - 6, top - 4});
}

// Brings the list, the caption and the current row back in step with the class table. The row is
// looked up from currentClass, so commands steer the selection by setting that before they post a
// refresh.
void Refresh(Hwnd dialog, bool create) {
  ClassMaintenanceState& s = ClassMaintenance();
  ShowCaption(dialog);
  const int options = IsDlgButtonChecked(dialog, kClassRelaysOnly) ? 1 : 0;
  Hwnd list = CreateClassListView(dialog, !create, options);
  if (!list) return;
  if (create) Layout(dialog);
  int row = FindListViewClassRow(s.currentClass, list);
  // The class may be hidden by the relay filter; the first row then becomes current while
  // currentClass keeps its value.
  if (row < 0) row = 0;
  ClassListViewData& view = ClassListView();
  view.currentRow = row;
  ClearClassRowMarks();
  SetClassRowMark(row, true);
  // A new list has no anchor, so Shift+click starts from the current row; a refill keeps the one
  // already set.
  if (view.anchor < 0) view.anchor = row;
  // Item -1 stands for every row: the old selection is wiped first, so that exactly one row ends
  // up selected and focused.
  ListViewSetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  ListViewSetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  RedrawMarkedListViewItems(list, row);
}

// Used once the selected class has been dealt with. The list still holds its old rows at this
// point, as the refresh is only posted. On the top row the position stays where it is.
void MoveFocusUp() {
  int& row = ClassListView().currentRow;
  if (row > 0) --row;
  const int cls = GetListViewItemParam(row, List());
  if (IsClass(cls)) ClassMaintenance().currentClass = static_cast<int16_t>(cls);
}

// The class is created before its sheet is shown, so a sheet that returns 0 means it has to be
// deleted again. The code is derived from the selected class, or from "MYL" when nothing is
// selected, and nothing is created if no free code is found.
void NewClass(Hwnd dialog) {
  ClassMaintenanceState& s = ClassMaintenance();
  const int selected = SelectedClass();
  char code[8];
  snprintf(code, sizeof code, "%s", selected > 0 ? Code6(selected).c_str() : "MYL   ");
  if (MakeAgeClassCode(code, false) < 0) return;
  const int cls = CreateClass(selected > 0 ? selected : Event().ClassCount(), code, 0);
  if (cls < 1) return;
  s.currentClass = static_cast<int16_t>(cls);
  // A new class is named first: code, name and distance typed at once belong on that page.
  ClassSheet().lastPage = kNamePage;
  if (ShowClassSheet(dialog, cls) == 0) {
    DeleteClass(cls, false, true);
    s.currentClass = static_cast<int16_t>(std::max(1, selected));
  } else {
    // The index is taken back from the sheet because the class may have changed place there.
    s.currentClass = ClassSheet().lastClassIndex;
  }
}

void NewRelayClass(Hwnd dialog) {
  ClassMaintenanceState& s = ClassMaintenance();
  const int selected = SelectedClass();
  char code[8];
  snprintf(code, sizeof code, "%s", selected > 0 ? Code6(selected).c_str() : "MYL-V ");
  if (MakeAgeClassCode(code, true) < 0) return;
  const int cls = CreateRelayClass(selected > 0 ? selected : 0, code);
  if (cls < 1) return;
  s.currentClass = static_cast<int16_t>(cls);
  ClassSheet().lastPage = kRelayPage;
  if (ShowClassSheet(dialog, cls) == 0) {
    DeleteClass(cls, false, true);
    s.currentClass = static_cast<int16_t>(std::max(1, selected));
  } else {
    const int relay = ClassSheet().lastClassIndex;
    s.currentClass = static_cast<int16_t>(relay);
    // Leg classes are added only once the sheet has been accepted, using the index the relay has
    // by then.
    AddRelayLegClasses(relay, NoticeBox(dialog));
  }
  bool anyRelay = false;
  for (int c = 1; c <= Event().ClassCount(); ++c) anyRelay |= ClassAt(c).legs > 0;
  int& lamp = AppState().relayLamp;
  // A negative lamp means none has been allocated yet, so the allocation is made once, when the
  // first relay class is present.
  if (anyRelay && lamp < 0) lamp = AllocLamp(15, 2);
}

void Merge(Hwnd dialog) {
  ClassMaintenanceState& s = ClassMaintenance();
  const int selected = SelectedClass();
  if (selected < 1) return;
  const int target = SelectClass(dialog, kNoHeader | kNoAuxiliary, s.mergeTarget);
  // Covers a cancelled choice and a class merged into itself, which would otherwise be deleted
  // with its own competitors.
  if (!IsClass(target) || target == selected) return;
  s.mergeTarget = target;
  // The changes found after the command send each competitor's move before the class
  // goes, also where the class index comes back as it was (merged into the next class).
  MoveClassCompetitors(target, selected);
  if (DeleteClass(selected, true) >= 0) {
    // Deleting a class lowers the indexes above it by one. Merging class 3 into class 7 therefore
    // leaves 6 as the remembered target offered next time.
    if (s.mergeTarget > selected) --s.mergeTarget;
    MoveFocusUp();
  }
}

void CopyToAuxClass(Hwnd dialog) {
  const int selected = SelectedClass();
  if (selected < 1) return;
  const int aux = SelectClass(dialog, kOnlyAuxiliary | kNoTeamResult | kNoHeader);
  if (!IsClass(aux)) return;
  AddClassToAuxClass(aux, selected);
  MoveFocusUp();
}

void OpenSheet(Hwnd dialog, int cls) {
  ClassMaintenanceState& s = ClassMaintenance();
  s.currentClass = static_cast<int16_t>(cls);
  ShowClassSheet(dialog, cls);
  // "&Vaihda" may have moved it.
  if (cls > 0) s.currentClass = ClassSheet().lastClassIndex;
}

// A case that ends in break goes on to the refresh below; one that returns leaves the list as it
// is. The selected class is read before the switch, since the commands change the table and the
// current row.
void Command(Hwnd dialog, int id, LParam lParam) {
  ClassMaintenanceState& s = ClassMaintenance();
  const int selected = SelectedClass();
  switch (id) {
    case kClassRefresh: Refresh(dialog, lParam == 1); return;
    case kClassDone:
    case IDCANCEL:
      // The list goes before the dialog ends, so no notification reaches a closing dialog through
      // it. The dialog's result is the current class.
      DestroyClassListView();
      EndDialog(dialog, s.currentClass);
      return;
    case kClassInfo:
      if (selected < 1) return;
      OpenSheet(dialog, selected);
      break;
    case kClassNew:
    case kClassMenuNew: NewClass(dialog); break;
    case kClassNewRelay: NewRelayClass(dialog); break;
    case kClassDelete:
      if (selected < 1) return;
      if (DeleteClass(selected, true) >= 0) MoveFocusUp();
      break;
    case kClassMenuEmpty:
      if (selected < 1) return;
      DeleteClassCompetitors(selected);
      break;
    case kClassMerge: Merge(dialog); break;
    case kClassMenuAuxCopy: CopyToAuxClass(dialog); break;
    case kClassHeader:
      // Index 0 stands for the event's own data while its sheet is open. Afterwards a real class
      // is restored, class 1 if none was selected.
      s.currentClass = 0;
      ShowClassSheet(dialog, 0);
      s.currentClass = static_cast<int16_t>(std::max(selected, 1));
      break;
    case kClassFollow:
      if (selected < 1) return;
      // The following is done by the main window; the class index goes along as lParam.
      if (MainWindow()) PostMessage(MainWindow(), WM_COMMAND, CmdClassFollow, selected);
      return;
    case kClassEmptiesLast: MoveEmptyClassesLast(); break;
    // The check box has already changed its own state and Refresh reads it, so nothing is left to
    // do here.
    case kClassRelaysOnly: break;
    case kClassMenuCopyColumn:
      // The column is the one last right-clicked, so the command does nothing when that click hit
      // no row.
      if (selected < 1 || s.hitColumn < 0) return;
      CopyColumnToMarkedClasses(List(), selected, s.hitColumn);
      break;
    case kClassMenuMoveMarked:
      if (selected < 1 || s.hitColumn < 0) return;
      s.currentClass = static_cast<int16_t>(selected);
      if (MoveMarkedClassesAfter(List(), selected) < 0)
        MessageBox(dialog, "Uusi paikka v\xe4\xe4rin osoitettu", "Katso ohjetta", MB_OK | MB_ICONEXCLAMATION);
      else
        s.currentClass = static_cast<int16_t>(ClassAt(selected).seq);
      break;
    default: return;
  }
  PostRefresh(dialog);
}

// The class that serves as source or destination may be marked too, and is left out here so that
// it is neither copied onto itself nor moved after itself.
bool IsMarkedRowClass(Hwnd list, int row, int target) {
  if (!IsClassRowMarked(row)) return false;
  const int cls = GetListViewItemParam(row, list);
  return IsClass(cls) && cls != target;
}

}  // namespace

ClassMaintenanceState& ClassMaintenance() {
  static ClassMaintenanceState state;
  return state;
}

// Built once, on first use. Controls are set 3 units apart along the bottom edge: the first starts
// at 2, is 34 wide, and the next starts at 39.
const DialogTemplate& ClassMaintenanceTemplate() {
  static const DialogTemplate t = [] {
    DialogTemplate d{"SARJAHOITO", "Sarjaluettelo", 0, 0, 510, 240, {}};
    int x = 2;
    for (const ButtonSpec& b : kButtons) {
      if (b.id == kClassRelaysOnly)
        d.controls.push_back(CheckBox(b.id, b.text, x, 240 - kButtonHeight - 3, b.width, kButtonHeight));
      else
        d.controls.push_back(Button(b.id, b.text, x, 240 - kButtonHeight - 3, b.width, kButtonHeight));
      x += b.width + 3;
    }
    return d;
  }();
  return t;
}

// Modal: it returns when the dialog has ended, with the class that was current then. The stored
// window is cleared so that nothing takes the closed dialog for an open one.
int OpenClassMaintenance(Hwnd owner, int currentClass) {
  const LParam result = DialogBox(owner, ClassMaintenanceTemplate(), ClassListDlgProc, currentClass);
  ClassMaintenance().window = 0;
  return static_cast<int>(result);
}

LResult ClassListDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  ClassMaintenanceState& s = ClassMaintenance();
  switch (message) {
    case WM_INITDIALOG:
      s.window = dialog;
      s.hitColumn = -1;
      s.currentClass = static_cast<int16_t>(lParam);
      // The list's state outlives the dialog, so the row left from an earlier opening has to be
      // reset.
      ClassListView().currentRow = 0;
      // The operator's unsaved changes stay counted: the recount only repairs the classes.
      Sarjatarkistus();
      // The list is created by the posted message, after initialisation is over and the classes
      // have been checked.
      PostRefresh(dialog, true);
      return 1;
    case WM_SIZE:
      Layout(dialog);
      return 0;
    case WM_NOTIFY: {
      const NmHdr* header = NotifyHeader(lParam);
      // Other controls' notifications are left to the default handling.
      if (header->from != List()) return 0;
      if (header->code == NM_RCLICK) {
        const auto* click = reinterpret_cast<const NmItemActivate*>(lParam);
        // The right-clicked row becomes current but the marks are not touched. This lets the
        // operator mark the target classes first and then right-click the cell to copy from, or
        // the class after which the marked ones are to go.
        if (click->item >= 0) ClassListView().currentRow = click->item;
        s.hitColumn = click->item >= 0 ? click->subItem : -1;
        const int cls = SelectedClass();
        if (cls > 0 && cls != s.currentClass) {
          s.currentClass = static_cast<int16_t>(cls);
          ShowCaption(dialog);
        }
        // The menu opens at the pointer, beside the row it acts on.
        const Point at = GetCursorPos();
        ShowClassPopupMenu(dialog, at.x, at.y);
        return 1;
      }
      const int cls = HandleClassListViewNotify(dialog, lParam);
      // Requests for cell texts say nothing about the current row, so the caption is left alone.
      if (header->code == LVN_GETDISPINFO) return 1;
      if (cls > 0 && cls != s.currentClass) {
        s.currentClass = static_cast<int16_t>(cls);
        ShowCaption(dialog);
      }
      return 1;
    }
    case WM_COMMAND: Command(dialog, static_cast<int>(LowWord(wParam)), lParam); return 1;
    // Closing by the title bar takes the same path as cancelling, which also destroys the list.
    case WM_CLOSE: Command(dialog, IDCANCEL, 0); return 1;
  }
  return 0;
}

// The chosen item arrives at the window as an ordinary WM_COMMAND, just like a button press. The
// menu is loaded for each use and destroyed after tracking ends.
void ShowClassPopupMenu(Hwnd window, int x, int y) {
  const Hmenu menu = LoadMenu(PopupMenuTemplate());
  TrackPopupMenu(GetSubMenu(menu, 0), TPM_RIGHTBUTTON, x, y, window);
  DestroyMenu(menu);
}

// Finds a free code near the given one: it splits the code into prefix and number, then tries
// further numbers until CheckClassCode accepts one. The buffer must hold seven bytes; it is
// overwritten on success and left unchanged when -1 is returned.
int MakeAgeClassCode(char* code, bool relay) {
  char c[7];
  std::memset(c, ' ', 6);
  c[6] = 0;
  std::memcpy(c, code, strnlen(code, 6));
  int n = 0, scale = 1, at = 1;
  bool prefixFound = false;
  // Reads from the right, so digits build up from the units: "H21" gives 1, then 21, and 'H' ends
  // the number with the prefix length 1. Digits to the left of a letter are ignored: "H21A" has
  // the prefix "H21A" and number 0. For relays no letter stops the search.
  for (int i = 5; i >= 0; --i) {
    const unsigned char ch = static_cast<unsigned char>(c[i]);
    if (ch >= '0' && ch <= '9') {
      if (prefixFound) continue;
      n += (ch - '0') * scale;
      scale *= 10;
    } else if (!relay && ch != ' ' && ch != 0 && !prefixFound) {
      prefixFound = true;
      at = i + 1;
    }
  }
  if (relay) at = 1;
  while (n > 100) n /= 10;
  // In "MYL" all three letters would count as prefix and give "MYLYL"; the open class mark "YL"
  // takes the place of the number, so writing starts at position 1.
  if (c[1] == 'Y' && c[2] == 'L') at = 1;
  if (relay) {
    for (int i = 5; i >= 2; --i) {
      if (c[i] == '-' || c[i] == '_') {
        // The number or "YL" takes the two characters before the hyphen. In "AB21-V" the hyphen is
        // at 4, so writing starts at 2 and the prefix "AB" is kept.
        at = std::max(i - 2, 1);
        break;
      }
    }
  }
  // The sequence runs in a circle through 0 and 35, so the search ends at the first number met a
  // second time.
  std::set<int> tried;
  while (tried.insert(n).second) {
    char number[8];
    if (relay)
      snprintf(number, sizeof number, n == 0 ? "YL-V" : "%02d-V", n);
    else
      snprintf(number, sizeof number, n == 0 ? "YL" : "%02d", n);
    const int length = static_cast<int>(strlen(number));
    // A long prefix gives way so that the number stays whole within six characters.
    const int place = std::min(at, 6 - length);
    char candidate[7];
    std::memcpy(candidate, c, 6);
    std::memcpy(candidate + place, number, static_cast<size_t>(length));
    // Blanks whatever the old code had after the number, keeping the code padded to six
    // characters.
    std::memset(candidate + place + length, ' ', static_cast<size_t>(6 - place - length));
    candidate[6] = 0;
    if (CheckClassCode(0, candidate) == 0) {
      std::memcpy(code, candidate, 7);
      return 0;
    }
    // Steps by two up to the adult classes, then to the open class, then by five through the older
    // ones. From 16 the order is 16, 18, 20, YL, 35, 40 and on to 80, after which 0 comes up again
    // and the search stops.
    if (n < 1)
      n = 35;
    else if (n < 20)
      n += 2;
    else if (n > 30 && n < 80)
      n += 5;
    else
      n = 0;
  }
  return -1;
}

// Copies one field, chosen by the column's letter, to each marked class other than the source.
// Columns such as code, name, legs and flags have no case here and change nothing, though the
// marked classes are still counted in the result.
int CopyColumnToMarkedClasses(Hwnd list, int source, int column) {
  if (!IsClass(source)) return 0;
  const auto& columns = ClassListView().columns;
  const int code = column >= 0 && column < static_cast<int>(columns.size()) ? columns[static_cast<size_t>(column)].code : 0;
  const ClassRecord from = ClassAt(source);
  int touched = 0;
  for (int row = 0; row < ListViewGetItemCount(list); ++row) {
    if (!IsMarkedRowClass(list, row, source)) continue;
    ClassRecord& to = ClassAt(GetListViewItemParam(row, list));
    switch (code) {
      case 'F': to.technique = from.technique; break;
      case 'G': to.distance = from.distance; break;
      case 'H': to.firstStart = from.firstStart; break;
      case 'I': to.firstNumber = from.firstNumber; break;
      case 'J': to.interval = from.interval; break;
      case 'K': to.parallel = from.parallel; break;
      case 'L': to.fee = from.fee; break;
      case 'M': to.lateFee = from.lateFee; break;
      case 'N': to.startPlace = from.startPlace; break;
      case 'P': to.track = from.track; break;
      case 'Q': to.basePoints = from.basePoints; break;
      default: break;
    }
    ++touched;
  }
  return touched;
}

// Works out the whole new order first and then reaches it by single moves. The marked classes go
// directly after the target in the order of their rows, so the list's present sorting decides how
// they follow each other. With five classes, 4 and 5 marked and target 1, the order becomes 1, 4,
// 5, 2, 3 in two moves.
int MoveMarkedClassesAfter(Hwnd list, int target) {
  if (!IsClass(target)) return -1;
  const int count = Event().ClassCount();
  std::vector<int> marked;
  for (int row = 0; row < ListViewGetItemCount(list); ++row)
    if (IsMarkedRowClass(list, row, target)) marked.push_back(GetListViewItemParam(row, list));
  std::vector<int> order;
  for (int cls = 1; cls <= count; ++cls)
    if (std::find(marked.begin(), marked.end(), cls) == marked.end()) order.push_back(cls);
  const auto after = std::find(order.begin(), order.end(), target);
  if (after == order.end()) return -1;
  order.insert(after + 1, marked.begin(), marked.end());
  // Each class is moved into its place in turn; MoveClass keeps the competitors' class
  // indexes, the changed bits and an open class sheet with it.
  std::vector<int> where(static_cast<size_t>(count) + 1);
  // Maps each class, by its index before the moves, to where it stands now. It is needed because
  // every move shifts the indexes of others.
  for (int cls = 1; cls <= count; ++cls) where[static_cast<size_t>(cls)] = cls;
  int moves = 0;
  for (int place = 1; place <= count; ++place) {
    const int wanted = order[static_cast<size_t>(place - 1)];
    const int now = where[static_cast<size_t>(wanted)];
    // Places before this one are already final, so a class that is not in place can only stand
    // further back.
    if (now == place) continue;
    MoveClass(now, place);
    FollowClassMove(now, place);
    // Mirrors what the move did to the table: classes from the new place up to the old one slide
    // back by one. In the example, moving 4 to place 2 sends class 2 to 3 and class 3 to 4.
    for (int cls = 1; cls <= count; ++cls) {
      int& w = where[static_cast<size_t>(cls)];
      if (w >= place && w < now) ++w;
    }
    where[static_cast<size_t>(wanted)] = place;
    ++moves;
  }
  return moves;
}

// Moves each empty class to the position of the last class that has athletes. Counts 0, 5, 0, 3
// become 5, 0, 3, 0 and then 5, 3, 0, 0: two moves, with the non-empty classes still in their old
// order.
int MoveEmptyClassesLast() {
  int moves = 0;
  const int count = Event().ClassCount();
  for (int i = 1; i <= count; ++i) {
    if (ClassAt(i).athletes > 0) continue;
    int j = count;
    while (j > i && ClassAt(j).athletes == 0) --j;
    // Nothing but empty classes follows, so this one is already in the tail.
    if (j <= i) continue;
    MoveClass(i, j);
    FollowClassMove(i, j);
    ++moves;
    --i;  // position i holds another class now
  }
  return moves;
}

// A result below 1 from CreateClass is passed on to the caller, and no record is touched then.
int CreateIndividualClass(std::string_view code) {
  const int cls = CreateClass(0, code, 0);
  if (cls < 1) return cls;
  ClassRecord& c = ClassAt(cls);
  c.legs = 0;
  // A competition file's header may hold no defaults at all (no distance, no interval,
  // no parallel starters, no first start): the class then takes those of Tikora.ini, as
  // the header took them when the program started, so that a draw does not put everybody
  // at one time.
  const ClassRecord& h = Event().Header();
  // All four must be zero. If the header has even one of them set, the class stays as CreateClass
  // made it, apart from its legs.
  if (h.distance == 0 && h.interval == 0 && h.parallel == 0 && h.firstStart == 0) {
    ClassRecord defaults;
    LoadClassDefaults(defaults);
    c.distance = defaults.distance;
    c.firstStart = defaults.firstStart;
    c.interval = defaults.interval;
    c.parallel = defaults.parallel;
  }
  return cls;
}

}  // namespace tikora
