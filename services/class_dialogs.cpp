// SARJA_VALINTA, VALINTA_BOXIT and VALINTA_LISTAAN, and the reclassification by the
// licence database that follows a class choice.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/service_hooks.h"
#include "services/class_selection.h"
#include "services/window_placement.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/window.h"

namespace tikora {

using namespace platform;

namespace {

constexpr int kClassCombo = 201;
constexpr int kOrderCombo = 202;
constexpr int kCounter = 1197;
constexpr int kTickAll = 1174;
constexpr int kUntickAll = 179;
constexpr int kTickComplete = 223;
constexpr int kUntickComplete = 226;
constexpr int kInsert = 1487;
constexpr int kRemove = 1488;
constexpr int kStandardOrder = 1489;
constexpr int kMoveSpin = 1267;
constexpr int kEmptyOrder = 1122;
constexpr int kTakeAll = 1123;
constexpr int kAcceptOrder = 1492;
// The same number as kTickComplete. They do not clash because each control is in a different
// dialog, whose procedure switches on its own ids.
constexpr int kLeaveOrder = 223;
constexpr int kGridColumns = 6;

DialogTemplate MakeSelectClassTemplate() {
  DialogTemplate t;
  t.name = "SARJA_VALINTA";
  t.caption = "Sarjan valinta";
  t.cx = 150;
  t.cy = 120;
  // An \x escape takes in every hex digit that follows it, so a letter from a to f directly after
  // one would need the string split in two.
  t.controls = {Label(-1, "Sarja", 7, 7, 40, 9), ComboBox(kClassCombo, 7, 18, 70, 90),
                DefaultButton(IDOK, "&Valitse t\xe4m\xe4", 85, 18, 58, 14),
                Button(IDCANCEL, "&Ei valintaa", 85, 38, 58, 14)};
  return t;
}

DialogTemplate MakeClassBoxesTemplate() {
  DialogTemplate t;
  t.name = "VALINTA_BOXIT";
  t.caption = "Sarjojen valinta";
  t.cx = 330;
  t.cy = 236;
  t.controls = {CheckBox(kIndividualBox, "Yksil\xf6sarjat", 7, 7, 60, 10, BS_AUTOCHECKBOX),
                CheckBox(kTeamsBox, "Joukkueet", 72, 7, 60, 10, BS_AUTOCHECKBOX),
                Label(kCounter, "", 140, 8, 110, 9),
                CheckBox(kClassBoxBase, "XXXXXX", 7, 24, 38, 10, BS_AUTOCHECKBOX),
                Button(kTickAll, "&Kaikki", 256, 24, 68, 14),
                Button(kUntickAll, "&Jokainen", 256, 42, 68, 14),
                Button(kTickComplete, "&Valmiit", 256, 60, 68, 14),
                Button(kUntickComplete, "K&esken", 256, 78, 68, 14),
                DefaultButton(IDOK, "&Hyv\xe4ksy valinta", 256, 196, 68, 14),
                Button(IDCANCEL, "&Paluu ilman valintaa", 256, 214, 68, 14)};
  return t;
}

DialogTemplate MakeClassOrderTemplate() {
  DialogTemplate t;
  t.name = "VALINTA_LISTAAN";
  t.caption = "Sarjavalinta tulostusj\xe4rjestykseen";
  t.cx = 260;
  t.cy = 200;
  // Both combos are CBS_SIMPLE, so their lists stay open. CBN_DBLCLK, which the procedure takes as
  // an insert, is sent only by combos of that style.
  t.controls = {Label(-1, "Kilpailun sarjat", 7, 7, 70, 9),
                ComboBox(kClassCombo, 7, 18, 70, 150, CBS_SIMPLE | WS_VSCROLL),
                Button(kInsert, "&Lis\xe4\xe4 >>", 84, 30, 70, 14),
                Button(kRemove, "<< &Poista valittu", 84, 48, 70, 14),
                Button(kStandardOrder, "&Vakioj\xe4rjestys", 84, 66, 70, 14),
                Button(kEmptyOrder, "&Tyhj\xe4\xe4 valinta", 84, 84, 70, 14),
                Button(kTakeAll, "&Valitse kaikki", 84, 102, 70, 14),
                CheckBox(kIndividualBox, "Yksil\xf6sarjat", 84, 122, 70, 10, BS_AUTOCHECKBOX),
                CheckBox(kTeamsBox, "Joukkueet", 84, 134, 70, 10, BS_AUTOCHECKBOX),
                Label(-1, "Tulostusj\xe4rjestys", 162, 7, 70, 9),
                ComboBox(kOrderCombo, 162, 18, 70, 150, CBS_SIMPLE | WS_VSCROLL),
                UpDown(kMoveSpin, 236, 18, 12, 24, 0),
                Label(kCounter, "", 7, 174, 114, 9),
                DefaultButton(kAcceptOrder, "&Hyv\xe4ksy valinta", 124, 172, 62, 14),
                Button(kLeaveOrder, "&Ei valita, poistutaan", 189, 172, 66, 14)};
  return t;
}

// ---- SARJA_VALINTA ----

LResult SelectClassProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  if (message == WM_INITDIALOG) {
    // The parameter is packed by SelectClass: the class in the high word, the filter in the low
    // word. Class 0 asks for the class accepted last time.
    int cls = static_cast<int>(HighWord(static_cast<uint64_t>(lParam)));
    if (cls == 0) cls = ClassSelection().lastClass;
    FillClassCombo(GetDlgItem(dialog, kClassCombo), cls, static_cast<int>(LowWord(static_cast<uint64_t>(lParam))));
    if (Hwnd owner = GetOwner(dialog)) CenterWindowOver(dialog, owner);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  switch (LowWord(wParam)) {
    case IDOK: {
      const int cls = GetComboSelection(GetDlgItem(dialog, kClassCombo));
      // With nothing selected the remembered class is kept, and the dialog ends with 0, the same
      // result as a cancel.
      if (cls >= 1) ClassSelection().lastClass = cls;
      EndDialog(dialog, std::max(cls, 0));
      return 1;
    }
    case IDCANCEL: EndDialog(dialog, 0); return 1;
    default: return 0;
  }
}

// ---- VALINTA_BOXIT ----

enum class BoxVariant { Draw, Output, Skipped };

void CountTicked(Hwnd dialog, BoxVariant variant) {
  // Counts afresh from the boxes each time instead of adjusting a running total, so it is right
  // after any bulk tick, untick or refilter.
  int total = 0;
  for (int cls = 1; cls <= Event().ClassCount(); ++cls)
    if (ClassBoxTicked(dialog, cls)) total += ClassAt(cls).athletes;
  char text[64];
  std::snprintf(text, sizeof text,
                variant == BoxVariant::Skipped ? "Sarjoissa %d kilpailijaa" : "Valinnassa %d kilpailijaa", total);
  SetDlgItemText(dialog, kCounter, text);
}

// Classes of a list up to its end mark, a value below 1, or its capacity.
std::vector<int> ClassesOfList(std::span<const uint16_t> list) {
  // A list of 3, 7, 0, 5 gives 3 and 7: what follows the first end value is never looked at.
  std::vector<int> classes;
  for (uint16_t v : list) {
    if (v == kEndOfClasses || v < 1) break;
    classes.push_back(v);
  }
  return classes;
}

// Writes the classes and the end mark; what the list cannot hold is left out. The
// number written.
int WriteClassList(std::span<uint16_t> list, const std::vector<int>& classes) {
  // An empty span must leave here, since size() - 1 below would wrap around to a huge count.
  if (list.empty()) return 0;
  // One place is kept for the end mark. Five classes into a list of four places write three
  // classes and the mark, and the result is 3.
  const size_t n = std::min(classes.size(), list.size() - 1);
  for (size_t i = 0; i < n; ++i) list[i] = static_cast<uint16_t>(classes[i]);
  list[n] = kEndOfClasses;
  return static_cast<int>(n);
}

// Draw and Skipped add kNoAuxiliary to the filter; Output leaves it out and so offers a wider
// choice.
int BaseFilter(BoxVariant v) { return v == BoxVariant::Output ? kNoHeader : kNoHeader | kNoAuxiliary; }

// The parameter is the class list to fill (a std::span<uint16_t>*; none for Skipped).
LResult ClassBoxesProc(BoxVariant variant, Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  if (message == WM_INITDIALOG) {
    // WM_COMMAND does not carry the parameter, so the pointer is kept with the window for IDOK to
    // read back. The span it points to must outlive the dialog.
    SetUserData(dialog, lParam);
    if (Hwnd owner = GetOwner(dialog)) CenterWindowOver(dialog, owner);
    InitClassCheckboxes(dialog, kGridColumns, kClassBoxLimit, false, BaseFilter(variant));
    // Skipped has no class list: its ticks come from the class flags and go back to them on IDOK.
    // The filter boxes are hidden for this variant.
    if (variant == BoxVariant::Skipped) {
      SetWindowText(dialog, "Sarjat, joista kilpailijoita ei haeta numerolla");
      ShowDlgItem(dialog, kIndividualBox, false);
      ShowDlgItem(dialog, kTeamsBox, false);
      TickClassBoxes(dialog, [](int cls) { return (ClassAt(cls).flags[2] & kClassSkippedBySearch) != 0; });
    } else {
      const std::vector<int> given = ClassesOfList(*reinterpret_cast<std::span<uint16_t>*>(lParam));
      TickClassBoxes(dialog, [&given](int cls) { return std::find(given.begin(), given.end(), cls) != given.end(); });
    }
    // Counted last, when the ticks are in place.
    CountTicked(dialog, variant);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  // Cases that break go on to the recount at the end; those that return have either closed the
  // dialog or set the counter themselves.
  const int id = static_cast<int>(LowWord(wParam));
  switch (id) {
    case kTickAll: TickClassBoxes(dialog, [](int) { return true; }); break;
    // Returns without the recount, so the counter is left blank instead of showing zero
    // competitors.
    case kUntickAll:
      TickClassBoxes(dialog, [](int) { return false; });
      SetDlgItemText(dialog, kCounter, "");
      return 1;
    case kTickComplete: TickClassBoxes(dialog, [](int cls) { return (ClassAt(cls).flags[0] & kClassComplete) != 0; }); break;
    // Keeps a tick only where there was one already and the class is not complete. It narrows the
    // choice and never adds to it, unlike kTickComplete, which replaces the choice with the
    // complete classes.
    case kUntickComplete:
      TickClassBoxes(dialog, [dialog](int cls) { return ClassBoxTicked(dialog, cls) && !(ClassAt(cls).flags[0] & kClassComplete); });
      break;
    case kIndividualBox:
    case kTeamsBox: RefilterClassCheckboxes(dialog, kGridColumns, kClassBoxLimit, false); break;
    case IDOK: {
      // Gathered in class number order, which is therefore the order of the list written below.
      std::vector<int> ticked;
      for (int cls = 1; cls <= Event().ClassCount(); ++cls)
        if (ClassBoxTicked(dialog, cls)) ticked.push_back(cls);
      if (variant == BoxVariant::Skipped) {
        // Runs through all the classes, not just the ticked ones, because an unticked class must
        // lose the flag. The other bits of flags[2] are kept.
        for (int cls = 1; cls <= Event().ClassCount(); ++cls) {
          uint8_t& flags = ClassAt(cls).flags[2];
          flags = ClassBoxTicked(dialog, cls) ? (flags | kClassSkippedBySearch) : (flags & ~kClassSkippedBySearch);
        }
        EndDialog(dialog, static_cast<LParam>(ticked.size()));
      } else {
        // With nothing ticked this still writes the end mark and returns 0. Cancel returns 0 as
        // well but leaves the list untouched, so the result alone does not tell the two apart.
        EndDialog(dialog, WriteClassList(*reinterpret_cast<std::span<uint16_t>*>(GetUserData(dialog)), ticked));
      }
      return 1;
    }
    case IDCANCEL: EndDialog(dialog, 0); return 1;
    default:
      // A click on a class box ends up here. The box is an auto checkbox and has already changed
      // its own state, so just the count needs renewing.
      if (id < kClassBoxBase || id > kClassBoxBase + Event().ClassCount()) return 0;
      break;
  }
  CountTicked(dialog, variant);
  return 1;
}

int OpenClassBoxes(Hwnd owner, BoxVariant variant, std::span<uint16_t> list) {
  // DialogBox takes a procedure of four parameters; the lambda carries the variant along with it.
  auto proc = [variant](Hwnd d, uint32_t m, WParam w, LParam l) { return ClassBoxesProc(variant, d, m, w, l); };
  // The address of a by-value parameter is good enough here, because the dialog is modal and has
  // ended before this function returns.
  const LParam r = DialogBox(owner, *ClassBoxesTemplate(), proc, reinterpret_cast<LParam>(&list));
  return r < 0 ? 0 : static_cast<int>(r);
}

// ---- VALINTA_LISTAAN ----

void CountOrder(Hwnd dialog) {
  const Hwnd order = GetDlgItem(dialog, kOrderCombo);
  int total = 0;
  // Goes by the items of the order, so a class inserted twice is counted twice.
  for (int i = 0; i < ComboGetCount(order); ++i) total += ClassAt(static_cast<int>(ComboGetItemData(order, i))).athletes;
  char text[64];
  std::snprintf(text, sizeof text, "Valinnassa %d kilpailijaa", total);
  SetDlgItemText(dialog, kCounter, text);
}

int InsertOrderItem(Hwnd order, int at, int cls) {
  // Position -1 appends. The text shows the class code, while the item data holds the class
  // number; counting, moving and accepting all read the number, so an item must not be added
  // without it.
  const int item = ComboInsertString(order, at, ClassCodeField(cls));
  ComboSetItemData(order, item, cls);
  return item;
}

void SaveBoxes(Hwnd dialog) {
  // Bit 1 is individual classes and bit 2 teams, so both ticked gives 3. WM_INITDIALOG reads the
  // same bits to restore the boxes the next time the dialog opens.
  uint8_t boxes = 0;
  if (IsDlgButtonChecked(dialog, kIndividualBox) == BST_CHECKED) boxes |= 1;
  if (IsDlgButtonChecked(dialog, kTeamsBox) == BST_CHECKED) boxes |= 2;
  ClassSelection().filterBoxes = boxes;
}

void FillSourceCombo(Hwnd dialog) {
  // The filter comes from the remembered bits, not from the check boxes, so after a click
  // SaveBoxes has to run first.
  FillClassCombo(GetDlgItem(dialog, kClassCombo), 1, kNoHeader | FilterOfBoxes(ClassSelection().filterBoxes));
}

// Men's and women's classes first ("N" sorts after "M"), each in code order.
void StandardOrder(Hwnd dialog) {
  const Hwnd order = GetDlgItem(dialog, kOrderCombo);
  // The present order is thrown away and built anew from the two check boxes as they stand now.
  ComboResetContent(order);
  const bool individuals = IsDlgButtonChecked(dialog, kIndividualBox) == BST_CHECKED;
  const bool teams = IsDlgButtonChecked(dialog, kTeamsBox) == BST_CHECKED;
  auto taken = [&](int cls) {
    // A class with legs counts as a team class, any other as individual. With neither box ticked
    // no class is taken and the order ends up empty.
    const bool relay = ClassAt(cls).legs > 0;
    return (individuals && !relay) || (teams && relay);
  };
  // Compares the six bytes of the code, padding included. A space sorts before digits and letters,
  // so "M2    " comes before "M21   ".
  auto byCode = [](int a, int b) { return std::memcmp(ClassAt(a).code.data(), ClassAt(b).code.data(), 6) < 0; };
  std::vector<int> women, men;
  for (int cls = 1; cls <= Event().ClassCount(); ++cls) {
    if (!taken(cls)) continue;
    const char* code = ClassAt(cls).code.data();
    // "N21   " sorts above "N     " and goes to the first list; "M21   " does not, and is caught
    // by the second test. A code that is just the letter equals its bound and fails the test, and
    // a class that passes neither test is left out.
    if (std::memcmp(code, "N     ", 6) > 0)
      women.push_back(cls);
    else if (code[0] == 'M' && std::memcmp(code, "M     ", 6) > 0)
      men.push_back(cls);
  }
  std::sort(women.begin(), women.end(), byCode);
  std::sort(men.begin(), men.end(), byCode);
  for (int cls : women) InsertOrderItem(order, -1, cls);
  for (int cls : men) InsertOrderItem(order, -1, cls);
}

void MoveOrderItem(Hwnd order, int step) {
  const int item = ComboGetCurSel(order);
  // Just the sign of the step matters: positive moves one place down, anything else one place up.
  const int target = step > 0 ? item + 1 : item - 1;
  // No selection, or a move past either end, changes nothing.
  if (item < 0 || target < 0 || target >= ComboGetCount(order)) return;
  const int cls = static_cast<int>(ComboGetItemData(order, item));
  // The target needs no adjusting after the delete. Moving A down in A, B, C leaves B, C, and
  // inserting at 1 gives B, A, C. The moved item is selected again so that repeated clicks carry
  // it further.
  ComboDeleteString(order, item);
  ComboSetCurSel(order, InsertOrderItem(order, target, cls));
}

// The order being edited lives in the items of the right-hand combo. Accepting copies it to the
// caller's list, whose span arrives as the parameter and must stay alive while the dialog is open.
LResult ClassOrderProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  const Hwnd order = GetDlgItem(dialog, kOrderCombo);
  if (message == WM_INITDIALOG) {
    SetUserData(dialog, lParam);
    if (Hwnd owner = GetOwner(dialog)) CenterWindowOver(dialog, owner);
    // A class number above the present class count is dropped here, before its code and athletes
    // are looked up.
    for (int cls : ClassesOfList(*reinterpret_cast<std::span<uint16_t>*>(lParam)))
      if (cls <= Event().ClassCount()) InsertOrderItem(order, -1, cls);
    if (ComboGetCount(order) > 0) ComboSetCurSel(order, 0);
    const uint8_t boxes = ClassSelection().filterBoxes;
    // The boxes are set from the remembered bits, the same ones FillSourceCombo filters by, so the
    // boxes and the source list agree from the start.
    CheckDlgButton(dialog, kIndividualBox, (boxes & 1) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kTeamsBox, (boxes & 2) ? BST_CHECKED : BST_UNCHECKED);
    FillSourceCombo(dialog);
    CountOrder(dialog);
    return 1;
  }
  if (message == WM_NOTIFY) {
    const NmHdr* hdr = NotifyHeader(lParam);
    if (hdr->idFrom != kMoveSpin || hdr->code != UDN_DELTAPOS) return 0;
    MoveOrderItem(order, reinterpret_cast<const NmUpDown*>(lParam)->delta);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  auto& list = *reinterpret_cast<std::span<uint16_t>*>(GetUserData(dialog));
  const int id = static_cast<int>(LowWord(wParam));
  switch (id) {
    case kClassCombo:
      // A double click in the source list works as the insert button; other notifications from the
      // combo are left unhandled.
      if (HighWord(wParam) != CBN_DBLCLK) return 0;
      [[fallthrough]];
    case kInsert: {
      const int cls = GetComboSelection(GetDlgItem(dialog, kClassCombo));
      if (cls < 1) return 1;
      const int selected = ComboGetCurSel(order);
      // Goes in after the selected item, or at the end when none is selected, and becomes the
      // selection itself. With item 1 selected, two inserts land at 2 and 3, in the order they
      // were made.
      ComboSetCurSel(order, InsertOrderItem(order, selected < 0 ? -1 : selected + 1, cls));
      break;
    }
    case kRemove: {
      const int selected = ComboGetCurSel(order);
      if (selected < 0) return 1;
      // The delete returns how many items are left. Removing item 1 of three leaves two, and 1
      // then selects the item that followed; removing the last, item 2, goes back to item 0.
      const int left = ComboDeleteString(order, selected);
      if (left > 0) ComboSetCurSel(order, selected < left ? selected : 0);
      break;
    }
    case kStandardOrder: StandardOrder(dialog); break;
    case kEmptyOrder:
      ComboResetContent(order);
      // The caller's list gets its end mark at once, not on accepting, so it stays emptied even if
      // the dialog is then left without a choice.
      if (!list.empty()) list[0] = kEndOfClasses;
      break;
    case kTakeAll: {
      // Saved first, because the filter below is made from the remembered bits. The classes come
      // in number order here, not in the code order of StandardOrder.
      SaveBoxes(dialog);
      ComboResetContent(order);
      const int filter = kNoHeader | FilterOfBoxes(ClassSelection().filterBoxes);
      for (int cls = 1; cls <= Event().ClassCount(); ++cls)
        if (ClassPassesFilter(cls, filter)) InsertOrderItem(order, -1, cls);
      break;
    }
    case kIndividualBox:
    case kTeamsBox:
      // Changes what the source list offers. The order already chosen stays as it is, so no
      // recount is needed.
      SaveBoxes(dialog);
      FillSourceCombo(dialog);
      return 1;
    case kAcceptOrder: {
      std::vector<int> classes;
      for (int i = 0; i < ComboGetCount(order); ++i) classes.push_back(static_cast<int>(ComboGetItemData(order, i)));
      // The result is the number written, which is less than the number of items when the list is
      // too short for them and the end mark.
      EndDialog(dialog, WriteClassList(list, classes));
      return 1;
    }
    case kLeaveOrder:
    case IDCANCEL: EndDialog(dialog, 0); return 1;
    default: return 0;
  }
  CountOrder(dialog);
  return 1;
}

}  // namespace

// The template is built on the first call and shared by later ones; the pointer stays valid
// because the object is static.
const DialogTemplate* SelectClassTemplate() {
  static const DialogTemplate t = MakeSelectClassTemplate();
  return &t;
}

const DialogTemplate* ClassBoxesTemplate() {
  static const DialogTemplate t = MakeClassBoxesTemplate();
  return &t;
}

const DialogTemplate* ClassOrderTemplate() {
  static const DialogTemplate t = MakeClassOrderTemplate();
  return &t;
}

// The parameter must point to a std::span<uint16_t> that lives as long as the dialog: its classes
// are ticked at the start, and the choice is written through it on IDOK.
LResult OutputClassSelectProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  return ClassBoxesProc(BoxVariant::Output, dialog, message, wParam, lParam);
}

LResult OutputClassListSelectProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  return ClassOrderProc(dialog, message, wParam, lParam);
}

// Expects the parameter packed as SelectClass packs it, with the filter in the low word and the
// class in the high word.
LResult SelectClassDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  return SelectClassProc(dialog, message, wParam, lParam);
}

int SelectClass(Hwnd owner, int filter, int cls) {
  // Each value is cut to 16 bits to fit its word: filter 1 with class 5 gives 0x00050001.
  const LParam param = static_cast<LParam>(MakeWParam(static_cast<uint32_t>(filter) & 0xFFFF, static_cast<uint32_t>(cls) & 0xFFFF));
  const LParam r = DialogBox(owner, *SelectClassTemplate(), SelectClassProc, param);
  return r < 0 ? 0 : static_cast<int>(r);
}

int ChooseClassesForDraw(Hwnd owner, std::span<uint16_t> list) { return OpenClassBoxes(owner, BoxVariant::Draw, list); }

int ChooseOutputClasses(Hwnd owner, std::span<uint16_t> list) { return OpenClassBoxes(owner, BoxVariant::Output, list); }

// No list is needed, as the choice is kept in the class flags. The result is the number of classes
// ticked, or 0 on a cancel.
int OpenChooseClasses(Hwnd owner) { return OpenClassBoxes(owner, BoxVariant::Skipped, {}); }

int ChooseOutputClassOrder(Hwnd owner, std::span<uint16_t> list) {
  const LParam r = DialogBox(owner, *ClassOrderTemplate(), ClassOrderProc, reinterpret_cast<LParam>(&list));
  // A negative result means the dialog could not be run; the caller gets 0, as for a cancel.
  return r < 0 ? 0 : static_cast<int>(r);
}

}  // namespace tikora
