/*
 * Builds the about dialog and fills it when it opens. Each version label starts out with its key
 * as its text; at WM_INITDIALOG that text is read back, looked up in a fixed table and replaced by
 * the value found. Two further labels get the memory and system texts at the same moment, so the
 * box shows the state at opening and is not refreshed later.
 */
#include "mainwindow/about_box.h"

#include "services/window_placement.h"
#include "services/windows_version.h"
#include "platform/window/dialog.h"
#include "platform/window/window.h"

namespace tikora {

using namespace platform;

namespace {

constexpr const char* kKeys[] = {"CompanyName", "LegalCopyright", "FileDescription", "PrivateBuild",
                                 "ProductVersion", "ProductName", "LegalTrademarks", "SpecialBuild"};

// The program's own version texts; a key not here keeps its name in the box.
struct VersionText {
  const char* key;
  const char* value;
};
constexpr VersionText kVersionTexts[] = {
    {"CompanyName", "Tikora"},
    {"LegalCopyright", "Tikora"},
    {"FileDescription", "Ohjelma tulospalveluun"},
    {"ProductVersion", "7.1.0"},
    {"ProductName", "Tikora"},
};

DialogTemplate MakeAboutTemplate() {
  DialogTemplate t;
  t.name = "AboutBox";
  t.caption = "Tulospalveluohjelman tietoja";
  t.cx = 240;
  t.cy = 160;
  for (int i = 0; i < 8; ++i) t.controls.push_back(Label(kAboutFirstKey + i, kKeys[i], 50, 7 + i * 12, 183, 10));
  t.controls.push_back(Label(kAboutMemory, "", 7, 108, 226, 10));
  t.controls.push_back(Label(kAboutSystem, "", 7, 120, 226, 10));
  t.controls.push_back(DefaultButton(IDOK, "OK", 94, 138, 50, 14));
  return t;
}

}  // namespace

std::string ProgramVersionValue(std::string_view key) {
  for (const VersionText& v : kVersionTexts)
    if (key == v.key) return v.value;
  return {};
}

const DialogTemplate* AboutBoxTemplate() {
  // Built on the first call and kept until the program ends, so the returned pointer stays valid
  // and is not the caller's to free.
  static const DialogTemplate t = MakeAboutTemplate();
  return &t;
}

void InitAboutBox(Hwnd dialog) {
  if (Hwnd owner = GetOwner(dialog)) CenterWindowOver(dialog, owner);
  Font bold;
  bold.face = "Arial";
  // Eight points at 96 dots per inch: 768 / 72 gives 10 in whole-number division.
  bold.height = 96 * 8 / 72;
  bold.weight = 700;
  SetWindowFont(GetDlgItem(dialog, kAboutMemory), bold);
  // The loop tries eleven ids while the template creates eight; an id without a control is
  // skipped.
  for (int id = kAboutFirstKey; id <= kAboutFirstKey + 10; ++id) {
    const Hwnd control = GetDlgItem(dialog, id);
    if (!control) continue;
    const std::string value = ProgramVersionValue(GetWindowText(control));
    if (!value.empty()) SetWindowText(control, value);
  }
  SetDlgItemText(dialog, kAboutMemory, FormatMemoryStatus());
  SetDlgItemText(dialog, kAboutSystem, FormatOsVersion());
}

LResult AboutBoxProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  if (message == WM_INITDIALOG) {
    InitAboutBox(dialog);
    return 1;
  }
  if (message == WM_COMMAND && (LowWord(wParam) == IDOK || LowWord(wParam) == IDCANCEL)) {
    EndDialog(dialog, 1);
    return 1;
  }
  return 0;
}

LParam ShowAboutBox(Hwnd owner) { return DialogBox(owner, *AboutBoxTemplate(), AboutBoxProc); }

}  // namespace tikora
