// The settings dialog of the on-line pages, ON_LINE: one page's section at a time, the
// classes it follows in their order, and the row layout of all three pages.
#include <algorithm>
#include <string>

#include "core/event_data.h"
#include "core/work_folder.h"
#include "mainwindow/class_selection.h"
#include "mainwindow/file_dialog.h"
#include "mainwindow/window_placement.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "results/online_pages.h"
#include "results/web/online_settings.h"
#include "results/web/row_layout_dialog.h"
#include "results/web/table_pages.h"

namespace tikora {

namespace {

using namespace platform;

// Indexed by page number, 0 to 2. The ids 1485, 1420 and 1486 don't rise in step with the pages,
// so LoadPage checks the buttons one by one and can't give CheckRadioButton a range.
constexpr int kPageRadios[kOnlinePages] = {kOnlinePage1, kOnlinePage2, kOnlinePage3};

std::string Ini() { return WorkFilePath("Tikora.ini"); }
// Pages count from 0 in the code and from 1 in the ini file: page 0 is kept in the section
// ONLINE_1.
std::string Section(int page) { return "ONLINE_" + std::to_string(page + 1); }

// The page on show lives in the dialog's user data, where LoadPage puts it. Accept picks its
// section from here, so the value has to change after the old page is accepted, not before.
int ShownPage(Hwnd dialog) { return static_cast<int>(GetUserData(dialog)); }
// There is no separate flag for unsaved changes: the enabled state of the accept button is that
// flag. Code that edits a setting must enable the button, or the change is dropped without a
// question.
bool Pending(Hwnd dialog) { return IsWindowEnabled(GetDlgItem(dialog, kOnlineAccept)); }
Hwnd Followed(Hwnd dialog) { return GetDlgItem(dialog, kOnlineFollowed); }

// The code field is cut at its first blank, control character or zero byte, all of which lie below
// 33. The cast matters where char is signed: a letter such as \xe4 would be negative there and end
// the code too early.
std::string ClassCode(int cls) {
  std::string code;
  for (char c : ClassAt(cls).code) {
    if (static_cast<unsigned char>(c) < 33) break;
    code += c;
  }
  return code;
}

// Reads the controls back into the section of the page on show and then into the running page's
// record. Disabling the button at the end marks the dialog as having nothing pending.
void Accept(Hwnd dialog) {
  int page = ShownPage(dialog);
  std::string section = Section(page), ini = Ini();
  auto put = [&](const char* key, const std::string& value) { ProfileWriteString(section, key, value, ini); };
  put("FILE", GetDlgItemText(dialog, kOnlineFile));
  put("COMMAND", GetDlgItemText(dialog, kOnlineCommand));
  put("HEAD", GetDlgItemText(dialog, kOnlineHead));
  put("BODY", GetDlgItemText(dialog, kOnlineBody));
  put("ALWAYS", IsDlgButtonChecked(dialog, kOnlineAlways) == BST_CHECKED ? "1" : "0");
  put("INTERVAL", GetDlgItemText(dialog, kOnlineInterval));
  bool active = IsDlgButtonChecked(dialog, kOnlineActive) == BST_CHECKED;
  put("ACTIVE", active ? "YES" : "NO");
  // The order of the list box is the order stored. Three items with the codes A, B and C give
  // "A;B;C": the first item gets no separator, and an empty list writes an empty value.
  std::string classes;
  Hwnd list = Followed(dialog);
  for (int k = 0; k < ListBoxGetCount(list); ++k)
    classes += (k ? ";" : "") + ClassCode(static_cast<int>(ListBoxGetItemData(list, k)));
  put("CLASSES", classes);
  // The page follows at once; its countdown goes on.
  OnlinePage& p = OnlinePages().pages[static_cast<size_t>(page)];
  p.interval = GetDlgItemInt(dialog, kOnlineInterval);
  p.active = active;
  EnableDlgItem(dialog, kOnlineAccept, false);
}

// Asks just when something is pending. The answer No changes nothing here; the edits vanish
// because the callers go on to reload the fields or to close the dialog.
void AskAccept(Hwnd dialog) {
  if (Pending(dialog) && MessageBox(dialog, "Hyv\xe4ksytk\xf6 tehdyt muutokset", "Varmistus", MB_YESNO) == IDYES)
    Accept(dialog);
}

// Fills the controls from the page's section. Page and user data change first, and the pending
// mark is cleared last, so a caller with unsaved edits must run AskAccept before this.
void LoadPage(Hwnd dialog, int page) {
  SetUserData(dialog, page);
  for (int n = 0; n < kOnlinePages; ++n) CheckDlgButton(dialog, kPageRadios[n], n == page ? BST_CHECKED : BST_UNCHECKED);
  std::string section = Section(page), ini = Ini();
  auto get = [&](const char* key) { return ProfileGetString(section, key, "", ini); };
  std::string file = get("FILE");
  // A stored name of one character or none counts as missing, and the field then gets a pattern in
  // the web folder for the file dialog to start from.
  if (file.size() < 2) file = WebFolder() + "*.htm";
  SetDlgItemText(dialog, kOnlineFile, file);
  SetDlgItemText(dialog, kOnlineCommand, get("COMMAND"));
  // Values under five characters are shown as blank: "a.txt" is kept, while a one-letter
  // placeholder is not.
  for (auto [key, id] : {std::pair{"BODY", kOnlineBody}, {"HEAD", kOnlineHead}}) {
    std::string value = get(key);
    SetDlgItemText(dialog, id, value.size() < 5 ? std::string() : value);
  }
  CheckDlgButton(dialog, kOnlineAlways, ProfileGetInt(section, "ALWAYS", 0, ini) >= 1 ? BST_CHECKED : BST_UNCHECKED);
  SetDlgItemInt(dialog, kOnlineInterval, ProfileGetInt(section, "INTERVAL", 0, ini));
  std::string active = ProfileGetString(section, "ACTIVE", "NO", ini);
  // The first letter decides, in either case, so "YES" and "y" both switch the page on. A missing
  // key reads as "NO" and an empty value also means off.
  bool on = !active.empty() && (active[0] == 'Y' || active[0] == 'y');
  CheckRadioButton(dialog, kOnlineActive, kOnlineInactive, on ? kOnlineActive : kOnlineInactive);
  FillOnlineClassList(get("CLASSES"), Followed(dialog));
  // Setting the text of the edit fields above raises EN_CHANGE, which enables the accept button
  // through the dialog procedure. This line must therefore stay last, or a freshly loaded page
  // would look edited.
  EnableDlgItem(dialog, kOnlineAccept, false);
}

// Adds the class chosen in the combo to the followed list, in front of the selected line. The
// class number travels as item data, since Accept builds the codes from it and not from the text
// shown.
void Take(Hwnd dialog) {
  Hwnd classes = GetDlgItem(dialog, kOnlineClasses), list = Followed(dialog);
  int from = ComboGetCurSel(classes);
  if (from < 0) return;
  int cls = static_cast<int>(ComboGetItemData(classes, from));
  // With no line selected this is -1, which a list box takes as an insert at its end.
  int before = ListBoxGetCurSel(list);
  std::string shown = ClassCode(cls) + " " + std::string(ClassAt(cls).name.data(), ClassAt(cls).name.size());
  int at = ListBoxInsertString(list, before, shown);
  ListBoxSetItemData(list, at, cls);
  // Steps to the next class so that repeated presses take consecutive classes. On the last class
  // the selection stays where it is.
  if (from + 1 < ComboGetCount(classes)) ComboSetCurSel(classes, from + 1);
  EnableDlgItem(dialog, kOnlineAccept, true);
}

// The selection stays at the same index, which is now the following class. Deleting the last of
// three lines (index 2, two left) moves it to the top.
void Remove(Hwnd dialog) {
  Hwnd list = Followed(dialog);
  int at = ListBoxGetCurSel(list);
  if (at < 0) return;
  int left = ListBoxDeleteString(list, at);
  ListBoxSetCurSel(list, at < left ? at : 0);
  EnableDlgItem(dialog, kOnlineAccept, true);
}

// Moves the selected class one place, up for a delta below 1 and down otherwise. A move past
// either end is ignored, and so is one without a selection.
void Move(Hwnd dialog, int delta) {
  Hwnd list = Followed(dialog);
  int at = ListBoxGetCurSel(list);
  int to = delta < 1 ? at - 1 : at + 1;
  if (at < 0 || to < 0 || to >= ListBoxGetCount(list)) return;
  std::string text = ListBoxGetText(list, at);
  LParam cls = ListBoxGetItemData(list, at);
  ListBoxDeleteString(list, at);
  to = ListBoxInsertString(list, to, text);
  ListBoxSetItemData(list, to, cls);
  ListBoxSetCurSel(list, to);
  EnableDlgItem(dialog, kOnlineAccept, true);
}

// The name goes in as the starting point and comes back as the choice. If the dialog is cancelled
// the field keeps its text; a new name raises EN_CHANGE and so marks the page as edited.
void Browse(Hwnd dialog, int edit, int mode, const char* extension, const char* title, const char* filter) {
  std::string name = GetDlgItemText(dialog, edit);
  if (AskFileName(dialog, mode, extension, title, name, filter)) SetDlgItemText(dialog, edit, name);
}

}  // namespace

LResult OnlineSettingsDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  if (message == WM_INITDIALOG) {
    if (Hwnd owner = GetOwner(dialog)) CenterWindowOver(dialog, owner);
    FillClassCombo(GetDlgItem(dialog, kOnlineClasses), 1, kNoHeader | kNoAuxiliary);
    LoadPage(dialog, 0);
    return 1;
  }
  if (message == WM_NOTIFY) {
    const NmHdr* hdr = NotifyHeader(lParam);
    // Notifications of other controls, and other codes of the spin control, are left unhandled.
    if (hdr->idFrom != kOnlineSpin || hdr->code != UDN_DELTAPOS) return 0;
    Move(dialog, reinterpret_cast<const NmUpDown*>(lParam)->delta);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  int id = static_cast<int>(LowWord(wParam)), code = static_cast<int>(HighWord(wParam));
  switch (id) {
    case kOnlinePage1:
    case kOnlinePage2:
    case kOnlinePage3: {
      int page = id == kOnlinePage1 ? 0 : id == kOnlinePage2 ? 1 : 2;
      // A click on the page already shown must not reload it, as that would throw away edits
      // without asking.
      if (page == ShownPage(dialog)) break;
      // The question comes before LoadPage, while the user data and the fields still belong to the
      // old page.
      AskAccept(dialog);
      LoadPage(dialog, page);
      break;
    }
    case kOnlineFile:
    case kOnlineCommand:
    case kOnlineHead:
    case kOnlineBody:
    case kOnlineInterval:
      // Edit fields also report focus and scrolling through WM_COMMAND, so the notification code
      // is tested before the page is marked as edited.
      if (code == static_cast<int>(EN_CHANGE)) EnableDlgItem(dialog, kOnlineAccept, true);
      break;
    case kOnlineAlways:
    case kOnlineActive:
    case kOnlineInactive: EnableDlgItem(dialog, kOnlineAccept, true); break;
    case kOnlineTake: Take(dialog); break;
    case kOnlineRemove: Remove(dialog); break;
    case kOnlineFileBrowse: Browse(dialog, kOnlineFile, 1, "HTM", "Seurantatiedosto", "HTML-tiedostot|*.htm;*.html|"); break;
    case kOnlineCommandBrowse: Browse(dialog, kOnlineCommand, 0, "BAT", "Komentotiedosto", "BAT-tiedostot|*.bat|"); break;
    case kOnlineHeadBrowse: Browse(dialog, kOnlineHead, 0, "txt", "Teksti", "txt-tiedostot|*.txt|"); break;
    case kOnlineBodyBrowse: Browse(dialog, kOnlineBody, 0, "txt", "Teksti", "txt-tiedostot|*.txt|"); break;
    case kOnlineLayout: EditHtmlRowParameters(dialog, 40127); break;
    case kOnlineAccept: Accept(dialog); break;
    case kOnlineDone:
    // Cancel takes the same path as the done button: pending edits are offered for saving, not
    // dropped at once.
    case IDCANCEL:
      AskAccept(dialog);
      EndDialog(dialog, 0);
      break;
    default: return 0;
  }
  return 1;
}

void OpenOnlineSettingsDialog(Hwnd owner) { DialogBox(owner, *OnlineSettingsTemplate(), OnlineSettingsDlgProc, 0); }

const DialogTemplate* OnlineSettingsTemplate() {
  // Built on the first call and kept for the life of the program, so the pointer returned stays
  // valid.
  static const DialogTemplate t = [] {
    DialogTemplate d{"ON_LINE", "OnLine seurannan m\xe4\xe4ritykset", 0, 0, 400, 250, {}};
    // WS_GROUP on the first page button and on the active button splits the radio buttons into two
    // sets; without the second, the page choice and the active state would form one set.
    d.controls = {
        RadioButton(kOnlinePage1, "Seuranta 1", 7, 5, 60, 10, WS_GROUP),
        RadioButton(kOnlinePage2, "Seuranta 2", 72, 5, 60, 10),
        RadioButton(kOnlinePage3, "Seuranta 3", 137, 5, 60, 10),
        Label(-1, "Tiedosto", 7, 22, 50, 9),
        EditBox(kOnlineFile, 60, 21, 270, 12),
        Button(kOnlineFileBrowse, "&Selaa..", 335, 20, 58, 14),
        Label(-1, "Komento", 7, 38, 50, 9),
        EditBox(kOnlineCommand, 60, 37, 270, 12),
        Button(kOnlineCommandBrowse, "&Selaa..", 335, 36, 58, 14),
        EditBox(kOnlineHead, 7, 54, 263, 12),
        Button(kOnlineHeadBrowse, "&HEAD-m\xe4\xe4ritys", 275, 53, 118, 14),
        EditBox(kOnlineBody, 7, 70, 263, 12),
        Button(kOnlineBodyBrowse, "&BODY-m\xe4\xe4ritys", 275, 69, 118, 14),
        Label(-1, "Toistov\xe4li sek.", 7, 88, 60, 9),
        EditBox(kOnlineInterval, 70, 87, 40, 12),
        CheckBox(kOnlineAlways, "Head-m\xe4\xe4re mukaan my\xf6s valmiina oleville sarjoille", 120, 88, 273, 10,
                 BS_AUTOCHECKBOX),
        RadioButton(kOnlineActive, "Seuranta k\xe4yt\xf6ss\xe4", 7, 104, 100, 10, WS_GROUP),
        RadioButton(kOnlineInactive, "Ei nyt k\xe4yt\xf6ss\xe4", 120, 104, 100, 10),
        ComboBox(kOnlineClasses, 7, 122, 120, 100, CBS_SIMPLE | WS_VSCROLL),
        Button(kOnlineTake, "<< Ota &Mukaan", 135, 140, 70, 14),
        Button(kOnlineRemove, "&Poista >>", 135, 160, 70, 14),
        ListBox(kOnlineFollowed, 213, 122, 160, 100, LBS_NOTIFY | WS_VSCROLL | WS_BORDER),
        UpDown(kOnlineSpin, 378, 150, 12, 24, 0),
        Button(kOnlineLayout, "&Listauksen muodon m\xe4\xe4ritys", 7, 230, 120, 14),
        Button(kOnlineAccept, "Hyv\xe4ksy tehdyt muutokset", 135, 230, 120, 14),
        DefaultButton(kOnlineDone, "&Valmis", 263, 230, 60, 14),
        Button(IDCANCEL, "Cancel", 333, 230, 60, 14),
    };
    return d;
  }();
  return &t;
}

}  // namespace tikora
