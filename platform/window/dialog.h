// Dialogs from templates written in C++: controls with kind, id, text, style and a
// position in dialog units. A dialog procedure sees WM_INITDIALOG, WM_COMMAND and
// WM_NOTIFY. Modal dialogs run a nested loop that keeps dispatching posted messages;
// in it Enter presses the default button and Esc cancels.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/window/window.h"

namespace tikora::platform {

struct ControlTemplate {
  WindowKind kind = WindowKind::Static;
  int id = 0;
  std::string text;
  uint32_t style = 0;  // full style; the builders below add the usual bits
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
};

struct DialogTemplate {
  std::string name;     // the resource name, e.g. "NAYTON_PARAMETRIT"
  std::string caption;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  std::vector<ControlTemplate> controls;
  uint32_t style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
};

// Control builders with the styles a resource script gives each statement by default
// (visible child; tab stop where the control takes input). `extra` is added; a hidden
// control drops WS_VISIBLE afterwards.
ControlTemplate Label(int id, std::string text, int x, int y, int cx, int cy, uint32_t extra = 0);
ControlTemplate EditBox(int id, int x, int y, int cx, int cy, uint32_t extra = ES_AUTOHSCROLL);
ControlTemplate Button(int id, std::string text, int x, int y, int cx, int cy, uint32_t extra = 0);
ControlTemplate DefaultButton(int id, std::string text, int x, int y, int cx, int cy,
                              uint32_t extra = 0);
ControlTemplate CheckBox(int id, std::string text, int x, int y, int cx, int cy,
                         uint32_t extra = 0);
// The first radio button of a group carries WS_GROUP (pass it in `extra`).
ControlTemplate RadioButton(int id, std::string text, int x, int y, int cx, int cy,
                            uint32_t extra = 0);
ControlTemplate GroupBox(int id, std::string text, int x, int y, int cx, int cy);
ControlTemplate ListBox(int id, int x, int y, int cx, int cy,
                        uint32_t extra = LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER);
ControlTemplate ComboBox(int id, int x, int y, int cx, int cy,
                         uint32_t extra = CBS_DROPDOWNLIST | WS_VSCROLL);
ControlTemplate UpDown(int id, int x, int y, int cx, int cy, uint32_t extra = UDS_SETBUDDYINT);
ControlTemplate ProgressBar(int id, int x, int y, int cx, int cy);
ControlTemplate ListView(int id, int x, int y, int cx, int cy,
                         uint32_t extra = LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER);
ControlTemplate Hidden(ControlTemplate control);

// Dialog units to pixels (the dialog font's base units are 6 x 13 pixels).
Rect DialogUnitsToPixels(int x, int y, int cx, int cy);

// Pairs of visible controls of a template whose rectangles overlap. Group boxes frame
// other controls and are left out; so are hidden controls.
struct ControlOverlap {
  int firstId = 0;
  int secondId = 0;
  size_t firstIndex = 0;
  size_t secondIndex = 0;
};
std::vector<ControlOverlap> FindOverlappingControls(const DialogTemplate& dialogTemplate);

// Every template of the program, gathered from the lists the rooms registered at start-up
// (see dialog_registry.cpp), and a lookup by name without regard to case.
using DialogTemplateList = std::vector<const DialogTemplate*> (*)();
void RegisterDialogTemplates(DialogTemplateList list);
std::vector<const DialogTemplate*> AllDialogTemplates();
const DialogTemplate* FindDialogTemplate(std::string_view name);

// Modal dialog: disables the owner, runs until EndDialog, returns its result; -1 when
// it could not be created. `initParam` is the lParam of WM_INITDIALOG.
LParam DialogBox(Hwnd owner, const DialogTemplate& dialogTemplate, DialogProc proc,
                 LParam initParam = 0);
LParam DialogBox(Hwnd owner, std::string_view templateName, DialogProc proc,
                 LParam initParam = 0);
// Modeless dialog, shown when the template's style holds WS_VISIBLE or by ShowWindow.
Hwnd CreateDialog(Hwnd owner, const DialogTemplate& dialogTemplate, DialogProc proc,
                  LParam initParam = 0);
// A dialog built inside a parent window (a property-sheet page).
Hwnd CreateChildDialog(Hwnd parent, const DialogTemplate& dialogTemplate, DialogProc proc,
                       LParam initParam);
bool EndDialog(Hwnd dialog, LParam result);
bool IsModalDialog(Hwnd dialog);
const std::string& GetDialogTemplateName(Hwnd dialog);

// The answer to a notification from within a dialog procedure.
void SetDlgMsgResult(Hwnd dialog, LResult result);
// Sends a message to a dialog procedure the way the system does: clears the message
// result first and returns it for WM_NOTIFY, else the procedure's own return value.
LResult SendDialogMessage(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam);

// A control created at run time in a dialog, in pixels.
Hwnd CreateControl(Hwnd parent, WindowKind kind, int id, std::string_view text, uint32_t style,
                   const Rect& rect);

Hwnd GetDlgItem(Hwnd dialog, int id);
bool SetDlgItemText(Hwnd dialog, int id, std::string_view text);
std::string GetDlgItemText(Hwnd dialog, int id);
bool SetDlgItemInt(Hwnd dialog, int id, int value, bool isSigned = true);
// Leading blanks, a sign when signed, digits and trailing blanks; anything else, no
// digits or a value out of range give 0 with *ok false.
int GetDlgItemInt(Hwnd dialog, int id, bool* ok = nullptr, bool isSigned = true);
bool CheckDlgButton(Hwnd dialog, int id, int state);
int IsDlgButtonChecked(Hwnd dialog, int id);
bool CheckRadioButton(Hwnd dialog, int firstId, int lastId, int checkId);
bool EnableDlgItem(Hwnd dialog, int id, bool enable);
bool ShowDlgItem(Hwnd dialog, int id, bool show);

// The next control with a tab stop after `from` (wrapping), for Tab.
Hwnd GetNextTabItem(Hwnd dialog, Hwnd from, bool previous);

}  // namespace tikora::platform
