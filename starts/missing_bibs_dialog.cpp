#include "starts/missing_bibs_dialog.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/work_folder.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/message_box.h"
#include "starts/start_times.h"

namespace tikora {

using namespace platform;
using namespace missing_ids;

namespace {

constexpr int kStatic = -1;

DialogTemplate MakeTemplate() {
  DialogTemplate t{"PUUTTUVATNROT", "Puuttuvat numerolaput", 0, 0, 190, 170, {}};
  auto& c = t.controls;
  c.push_back(Label(kStatic, "Numerot", 5, 5, 60, 10));
  c.push_back(EditBox(kNumbers, 5, 16, 90, 12));
  c.push_back(DefaultButton(kAdd, "Lis\xe4\xe4 numero", 100, 15, 85, 14));
  c.push_back(ListBox(kList, 5, 34, 90, 130, LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER));
  c.push_back(Button(kRemove, "Poista numero", 100, 34, 85, 14));
  c.push_back(Button(kClear, "Tyhj\xe4\xe4 lista", 100, 52, 85, 14));
  c.push_back(Button(kSave, "&Talleta n\xe4m\xe4", 100, 132, 85, 14));
  c.push_back(Button(kReturn, "Paluu", 100, 150, 85, 14));
  return t;
}

std::string Ini() { return WorkFilePath("Tikora.ini"); }

// Edits since opening, kept in the dialog's user data; a leave without saving asks first.
int Changes(Hwnd dialog) { return static_cast<int>(GetUserData(dialog)); }
void CountChange(Hwnd dialog) { SetUserData(dialog, GetUserData(dialog) + 1); }

void AddNumbers(Hwnd list, const std::string& text) {
  for (int16_t bib : ParseBibNumbers(text)) {
    char row[16];
    std::snprintf(row, sizeof row, "%3d", bib);
    ListBoxAddString(list, row);
  }
}

void End(Hwnd dialog) {
  EndDialog(dialog, 0);
  LoadMissingBibs(0, true);
}

void Save(Hwnd dialog) {
  const Hwnd list = GetDlgItem(dialog, kList);
  int rows = ListBoxGetCount(list);
  if (rows > kMaxMissingBibs) {
    MessageBox(dialog, "Vain 40 otetaan", "Liian monta", MB_OK | MB_ICONEXCLAMATION);
    rows = kMaxMissingBibs;
  }
  std::string line;
  int last = 0;
  for (int row = 0; row < rows; ++row) {
    const std::string text = ListBoxGetText(list, row);
    const int number = std::atoi(text.c_str());
    if (number == last) continue;
    line += text + ",";
    last = number;
  }
  ProfileWriteString("Arvonta", "Puuttuvat", line, Ini());
  End(dialog);
}

void Leave(Hwnd dialog) {
  if (Changes(dialog) > 0 &&
      MessageBox(dialog, "Viimeiset muutokset j\xe4tet\xe4\xe4n tallettamatta", "Varmistus", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDNO)
    return;
  End(dialog);
}

}  // namespace

const DialogTemplate& MissingBibsTemplate() {
  static const DialogTemplate t = MakeTemplate();
  return t;
}

LResult MissingBibsDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  const Hwnd list = GetDlgItem(dialog, kList);
  if (message == WM_INITDIALOG) {
    ListBoxResetContent(list);
    AddNumbers(list, ProfileGetString("Arvonta", "Puuttuvat", "", Ini()));
    SetUserData(dialog, 0);
    return 1;
  }
  if (message == WM_CLOSE) {
    Leave(dialog);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  switch (static_cast<int>(LowWord(wParam))) {
    case kAdd:
      AddNumbers(list, GetDlgItemText(dialog, kNumbers));
      SetDlgItemText(dialog, kNumbers, "");
      SetFocus(GetDlgItem(dialog, kNumbers));
      CountChange(dialog);
      break;
    case kRemove: {
      const int row = ListBoxGetCurSel(list);
      if (row < 0) break;
      ListBoxDeleteString(list, row);
      CountChange(dialog);
      break;
    }
    case kClear:
      ListBoxResetContent(list);
      CountChange(dialog);
      break;
    case kSave: Save(dialog); break;
    case kReturn:
    case IDCANCEL: Leave(dialog); break;
    default: return 0;
  }
  return 1;
}

LParam OpenMissingBibsDialog(Hwnd owner) { return DialogBox(owner, MissingBibsTemplate(), MissingBibsDlgProc); }

}  // namespace tikora
