// ON_LINE: the three on-line pages' sections, one page at a time. Accepting writes the
// page's section and puts its interval and active flag in force at once.
#include "results/settings/online_settings_dialog.h"

#include <string>
#include <vector>

#include "core/event_data.h"
#include "core/work_folder.h"
#include "services/class_selection.h"
#include "services/window_placement.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"
#include "results/online_pages.h"
#include "results/settings/dialog_helpers.h"
#include "results/settings/row_layout_dialog.h"
#include "results/situation/leg_standings.h"

namespace tikora {

using namespace platform;

namespace {

// Indexed by page number from 0. The ids are not consecutive (1485, 1420, 1486), so a page cannot
// be computed from its button id.
constexpr int kPageButtons[kOnlinePages] = {kOnlinePage1, kOnlinePage2, kOnlinePage3};
constexpr int kMaxFollowed = 40;  // the pages use no more codes than this

// Created in Open, kept in the dialog's user data and deleted on WM_DESTROY.
struct OnlineEditor {
  int page = 0;
  bool filling = false;  // the dialog sets its own controls
};

// Dereferences the user data unchecked, so it may be called only between Open and WM_DESTROY; the
// dialog procedure turns other messages away first.
OnlineEditor& Editor(Hwnd dialog) { return *reinterpret_cast<OnlineEditor*>(GetUserData(dialog)); }

std::string Ini() { return WorkFilePath("Tikora.ini"); }
// Pages count from 0 in the code and from 1 in the file: page 0 is section ONLINE_1.
std::string Section(int page) { return "ONLINE_" + std::to_string(page + 1); }

// Only the first letter counts: "YES" and "y" are active, "NO" and an empty text are not.
bool IsActiveText(const std::string& text) { return !text.empty() && (text[0] == 'Y' || text[0] == 'y'); }

// Setting an edit from code also raises EN_CHANGE; without the flag, loading a page would look
// like the operator's change.
void Changed(Hwnd dialog) {
  if (!Editor(dialog).filling) EnableDlgItem(dialog, kOnlineAccept, true);
}

Hwnd Followed(Hwnd dialog) { return GetDlgItem(dialog, kOnlineFollowed); }

// The list box is the only store of the followed classes: the item data is the class number and
// the row order is the page's order.
std::vector<int> FollowedClasses(Hwnd dialog) {
  std::vector<int> classes;
  const Hwnd list = Followed(dialog);
  for (int k = 0; k < ListBoxGetCount(list); ++k) classes.push_back(static_cast<int>(ListBoxGetItemData(list, k)));
  return classes;
}

// The separator goes between codes and not after the last, so classes coded H21 and D21 give
// "H21;D21" and an empty list gives an empty text.
std::string JoinedCodes(const std::vector<int>& classes) {
  std::string text;
  for (int cls : classes) {
    if (!text.empty()) text += ';';
    text += TrimmedField(ClassAt(cls).code.data(), 6);
  }
  return text;
}

// The followed list is rebuilt from the codes so that it reads as the pages do.
void ShowFollowed(Hwnd dialog, const std::vector<int>& classes, int select) {
  const Hwnd list = Followed(dialog);
  FillOnlineClassList(JoinedCodes(classes), list);
  if (select >= 0 && select < ListBoxGetCount(list)) ListBoxSetCurSel(list, select);
}

// Sets all the page buttons, so the right one ends up checked whatever the operator's click did.
void CheckPageButton(Hwnd dialog, int page) {
  for (int n = 0; n < kOnlinePages; ++n) CheckDlgButton(dialog, kPageButtons[n], n == page ? BST_CHECKED : BST_UNCHECKED);
}

// The filling flag covers all the setting of controls, and Accept is disabled at the end, so a
// freshly loaded page counts as unchanged.
void LoadPage(Hwnd dialog, int page) {
  OnlineEditor& e = Editor(dialog);
  e.page = page;
  e.filling = true;
  CheckPageButton(dialog, page);
  const std::string ini = Ini(), section = Section(page);
  auto key = [&](const char* name) { return ProfileGetString(section, name, "", ini); };
  std::string file = key("FILE");
  if (file.size() < 2) file = WebFolder() + "*.htm";
  SetDlgItemText(dialog, kOnlineFile, file);
  auto shown = [&](int id, const char* name) {
    std::string value = key(name);
    // Texts under 5 characters are shown as empty: "a.ba" disappears, "a.bat" stays.
    SetDlgItemText(dialog, id, value.size() < 5 ? std::string() : value);
  };
  shown(kOnlineCommand, "COMMAND");
  shown(kOnlineBody, "BODY");
  shown(kOnlineHead, "HEAD");
  CheckDlgButton(dialog, kOnlineAlways, ProfileGetInt(section, "ALWAYS", 0, ini) >= 1 ? BST_CHECKED : BST_UNCHECKED);
  SetDlgItemInt(dialog, kOnlineInterval, ProfileGetInt(section, "INTERVAL", 0, ini));
  const bool active = IsActiveText(ProfileGetString(section, "ACTIVE", "NO", ini));
  CheckDlgButton(dialog, kOnlineActive, active ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kOnlineInactive, active ? BST_UNCHECKED : BST_CHECKED);
  FillOnlineClassList(key("CLASSES"), Followed(dialog));
  EnableDlgItem(dialog, kOnlineAccept, false);
  e.filling = false;
}

// Writes the page's section; its interval and active flag follow at once (the countdown
// runs on) and a failure already shown may be shown again.
bool Accept(Hwnd dialog) {
  const int page = Editor(dialog).page;
  const std::string ini = Ini(), section = Section(page);
  const bool active = IsDlgButtonChecked(dialog, kOnlineActive) == BST_CHECKED;
  bool ok = true;
  // `&=` does not short-circuit, so the remaining keys are still written after one fails and the
  // failure is remembered.
  auto write = [&](const char* key, const std::string& value) { ok &= ProfileWriteString(section, key, value, ini); };
  write("FILE", GetDlgItemText(dialog, kOnlineFile));
  write("COMMAND", GetDlgItemText(dialog, kOnlineCommand));
  write("HEAD", GetDlgItemText(dialog, kOnlineHead));
  write("BODY", GetDlgItemText(dialog, kOnlineBody));
  write("ALWAYS", IsDlgButtonChecked(dialog, kOnlineAlways) == BST_CHECKED ? "1" : "0");
  write("INTERVAL", GetDlgItemText(dialog, kOnlineInterval));
  write("ACTIVE", active ? "YES" : "NO");
  write("CLASSES", JoinedCodes(FollowedClasses(dialog)));
  // On failure the running page is left as it was and Accept stays enabled, which keeps the
  // changes pending for another try.
  if (!ok) {
    ReportSettingsNotSaved(dialog, ini);
    return false;
  }
  OnlinePage& p = OnlinePages().pages[static_cast<size_t>(page)];
  // Read back from the file, so the running page gets the number LoadPage would show and not a
  // separate reading of the edit's text.
  p.interval = ProfileGetInt(section, "INTERVAL", 0, ini);
  p.active = active;
  p.reportedSettings.clear();
  EnableDlgItem(dialog, kOnlineAccept, false);
  return true;
}

// Unaccepted changes are offered for accepting; false when they could not be written.
bool OfferAccept(Hwnd dialog) {
  // The enabled state of the Accept button is the record of unaccepted changes; there is no other
  // flag. Answering No also returns true, and the caller goes on without them.
  if (!IsWindowEnabled(GetDlgItem(dialog, kOnlineAccept))) return true;
  if (MessageBox(dialog, "Hyv\xe4ksytk\xf6 tehdyt muutokset", "Varmistus", MB_YESNO) != IDYES) return true;
  return Accept(dialog);
}

// Changes that could not be written stay on screen with their page.
void SelectPage(Hwnd dialog, int page) {
  // By now the click may have checked the new page's button, so a failed accept has to put the
  // mark back on the page still shown.
  if (OfferAccept(dialog)) LoadPage(dialog, page);
  else CheckPageButton(dialog, Editor(dialog).page);
}

void TakeClass(Hwnd dialog) {
  const Hwnd classes = GetDlgItem(dialog, kOnlineClasses);
  const int cls = GetComboSelection(classes);
  if (cls < 1) return;
  std::vector<int> followed = FollowedClasses(dialog);
  if (static_cast<int>(followed.size()) >= kMaxFollowed) {
    MessageBox(dialog, "Seurattavia sarjoja voi olla enint\xe4\xe4n 40", "ONLINE", MB_OK);
    return;
  }
  // The selected entry stays selected, so classes taken one after another keep their order.
  const int selected = ListBoxGetCurSel(Followed(dialog));
  // The new class goes in front of the selected one. With A, B and B selected, taking C gives A,
  // C, B; B is selected again at index 2, so taking D gives A, C, D, B. With nothing selected,
  // classes are appended.
  followed.insert(selected < 0 ? followed.end() : followed.begin() + selected, cls);
  ShowFollowed(dialog, followed, selected < 0 ? -1 : selected + 1);
  // Steps the combo to the next class so that repeated presses take classes in a row; on the last
  // one it stays.
  if (const int next = ComboGetCurSel(classes) + 1; next < ComboGetCount(classes)) ComboSetCurSel(classes, next);
  Changed(dialog);
}

void RemoveClass(Hwnd dialog) {
  const int selected = ListBoxGetCurSel(Followed(dialog));
  if (selected < 0) return;
  std::vector<int> followed = FollowedClasses(dialog);
  followed.erase(followed.begin() + selected);
  // The row that moves up into the gap is selected, or the first row when the last was removed.
  // For an emptied list, ShowFollowed finds 0 outside the count and selects nothing.
  ShowFollowed(dialog, followed, selected < static_cast<int>(followed.size()) ? selected : 0);
  Changed(dialog);
}

void Open(Hwnd dialog) {
  // Must come before LoadPage, which reaches its state through the user data.
  SetUserData(dialog, reinterpret_cast<LParam>(new OnlineEditor));
  if (Hwnd owner = GetOwner(dialog)) CenterWindowOver(dialog, owner);
  FillClassCombo(GetDlgItem(dialog, kOnlineClasses), 1, kNoHeader | kNoAuxiliary);
  LoadPage(dialog, 0);
}

void Close(Hwnd dialog) {
  // The dialog stays open when the changes were to be kept but could not be written.
  if (OfferAccept(dialog)) EndDialog(dialog, 1);
}

LResult OnCommand(Hwnd dialog, int id, int code) {
  // Tested before the ids, so a change in whichever edit counts. This is also how a browsed file
  // name marks the page changed, which is why the browse results below are ignored.
  if (code == static_cast<int>(EN_CHANGE)) {
    Changed(dialog);
    return 1;
  }
  for (int n = 0; n < kOnlinePages; ++n) {
    if (id != kPageButtons[n]) continue;
    // Clicking the page already shown must not reload it, as that would drop unaccepted edits.
    if (n != Editor(dialog).page) SelectPage(dialog, n);
    return 1;
  }
  switch (id) {
    case kOnlineAlways:
    case kOnlineActive:
    case kOnlineInactive: Changed(dialog); return 1;
    case kOnlineTake: TakeClass(dialog); return 1;
    case kOnlineRemove: RemoveClass(dialog); return 1;
    case kOnlineFileBrowse:
      BrowseIntoEdit(dialog, kOnlineFile, 1, "Seurantatiedosto", "HTML-tiedostot|*.htm|", "HTM");
      return 1;
    case kOnlineCommandBrowse:
      BrowseIntoEdit(dialog, kOnlineCommand, 0, "Komentotiedosto", "BAT-tiedostot|*.bat|", "BAT");
      return 1;
    case kOnlineHeadBrowse:
    case kOnlineBodyBrowse:
      BrowseIntoEdit(dialog, id == kOnlineHeadBrowse ? kOnlineHead : kOnlineBody, 0, "Teksti", "txt-tiedostot|*.txt|",
                     "txt");
      return 1;
    case kOnlineLayout: EditHtmlRowParameters(dialog, kCmdOnlineRowLayout); return 1;
    case kOnlineAccept: Accept(dialog); return 1;
    // Enter and Esc take the same way out as the done button, so they too offer to accept changes.
    case kOnlineDone:
    case IDOK:
    case IDCANCEL: Close(dialog); return 1;
    default: return 0;
  }
}

}  // namespace

LResult OnlineSettingsDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  if (message != WM_INITDIALOG && !GetUserData(dialog)) return 0;  // before opening or after closing
  switch (message) {
    case WM_INITDIALOG: Open(dialog); return 1;
    case WM_DESTROY:
      delete reinterpret_cast<OnlineEditor*>(GetUserData(dialog));
      // Zeroed after the delete so that messages arriving later stop at the guard above.
      SetUserData(dialog, 0);
      return 0;
    case WM_NOTIFY: {
      const NmHdr* hdr = NotifyHeader(lParam);
      if (hdr->idFrom != kOnlineMoveSpin || hdr->code != UDN_DELTAPOS) return 0;
      // A negative delta moves up, a positive one down. At either end the result is -1 and the
      // page is not marked changed.
      if (MoveListBoxItem(Followed(dialog), reinterpret_cast<const NmUpDown*>(lParam)->delta) >= 0) Changed(dialog);
      // A result of 1 refuses the spin's own change of position; it serves only as a pair of
      // arrows.
      SetDlgMsgResult(dialog, 1);
      return 1;
    }
    case WM_COMMAND:
      return OnCommand(dialog, static_cast<int>(LowWord(wParam)), static_cast<int>(HighWord(wParam)));
    default: return 0;
  }
}

void OpenOnlineSettingsDialog(Hwnd owner) { DialogBox(owner, *OnlineSettingsTemplate(), OnlineSettingsDlgProc, 0); }

}  // namespace tikora
