// Private to the FLTK backend: the pieces its files share.
#pragma once

#include <FL/Enumerations.H>

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/message_box.h"
#include "platform/window/paint.h"
#include "platform/window/window.h"

class Fl_Window;
class Fl_Widget;
struct Fl_Menu_Item;

namespace tikora::platform::fltkui {

// Text at the screen edge: the layer's Windows-1252 to UTF-8 and back.
std::string Utf8(std::string_view cp1252);
std::string Cp1252(const char* utf8);
// A label: UTF-8 with FLTK's symbol character '@' doubled ('&' keeps its meaning).
std::string LabelUtf8(std::string_view cp1252);

Fl_Font FontFace(const Font& font);
int FontSize(const Font& font);
Fl_Color ToFlColour(Colour colour);
// The pixel size of the dialog font and how far its base units stretch the layer's
// 6 x 13 pixel dialog units.
constexpr int kDialogFontSize = 12;
// The height of a property sheet's tab strip.
constexpr int kTabHeight = 28;
double DialogScaleX();
double DialogScaleY();
void MeasureDialogFont();

// Draws what the surface recorded with its origin at (x, y).
void ReplaySurface(const Surface& surface, int x, int y, double sx = 1.0, double sy = 1.0);

// Keys: X keysyms (FLTK's key numbers) and the layer's virtual keys.
uint32_t KeysymToVirtualKey(unsigned long keysym);
unsigned long VirtualKeyToKeysym(uint32_t virtualKey);
uint32_t ModifiersOfState(unsigned xState);
uint32_t EventModifiers();  // of the FLTK event being handled

// Runs a FLTK window modally on the layer's nested loop, so posted messages and
// timers keep being handled, until `done` or the window is closed. It stands over the
// window `owner` (0 = the modal window up, else the active one) and `focus` (or the
// window) has the keyboard.
void RunModalWindow(Fl_Window* window, const std::function<bool()>& done, Hwnd owner = 0,
                    Fl_Widget* focus = nullptr);

// The stack of modal windows (fltk_modal.cpp): the backend's own boxes and the layer's
// modal dialogs and sheets. ShowModal shows a window on top of it, over `owner` or the
// modal window under it, with FLTK's modal state, the widgets' keyboard (`focus`, else
// the window) and the server's keyboard once it is mapped; ModalHidden takes a hidden
// window off and gives the keyboard back to the one under it.
void ShowModal(Fl_Window* window, Fl_Window* owner, Fl_Widget* focus);
// The top modal window is about to be hidden: the server's keyboard goes now to the one
// that has it next, so no key typed meanwhile finds the window gone and the keyboard
// nowhere.
void ModalHiding(Fl_Window* window);
void ModalHidden(Fl_Window* window);
Fl_Window* TopModal();
// True when a modal window other than this one (a top-level window, or the window of a
// widget) is up: the window takes no input.
bool UnderModal(Fl_Window* window);
// Gives the server's keyboard to the window that is waiting for it, once it is mapped.
void HandOverKeyboard();

// Menu items of a layer menu for FLTK; `labels` keeps the texts alive. Each item's
// user data is its command id.
void BuildMenuItems(Hmenu menu, std::vector<Fl_Menu_Item>* items, std::deque<std::string>* labels);

int ShowMessageBoxWindow(const MessageBoxRequest& request);
bool ShowFileChooserWindow(FileDialogRequest& request);
bool ShowColourWindow(ColourRequest& request);
bool ShowFontWindow(FontRequest& request);
int ShowPopupMenu(Hmenu menu, Point at);

// Held while FLTK runs a menu's own loop (fltk_menu_loop.cpp): the layer's posted
// messages and timers are handled from inside it.
class MenuLoopScope {
 public:
  MenuLoopScope();
  ~MenuLoopScope();
  MenuLoopScope(const MenuLoopScope&) = delete;
  MenuLoopScope& operator=(const MenuLoopScope&) = delete;

 private:
  bool layerWaited_;
};
// Wakes a menu's loop to handle a post; false when no menu is down.
bool WakeMenuLoop();
// A modal window is about to show while a menu is down: the menu closes first, choosing
// nothing, so that the modal window has the operator's input.
void CloseMenusForModal();
// A destroyed window's widget while a menu is down: the menus close and the widget is
// deleted once the menu's loop has ended (true); false when no menu is down.
bool DeleteAfterMenus(Fl_Widget* widget);

// The mirror of the layer's windows.
void MirrorChanged(Hwnd hwnd);
void MirrorDestroyed(Hwnd hwnd);
void MirrorSync();
// Drops every mirrored window: the layer was reset and its handles start again.
void MirrorClear();
// Shows the layer's focus and active window on the screen again at the next sync (a
// modal window that had the keyboard closed).
void MirrorRefocus();
Rect MirrorScreenRect(Hwnd hwnd);
Fl_Window* MirrorTopWindow(Hwnd hwnd);
Rect MirrorSheetTabRect(Hwnd sheet, int page);
// Where a shown window's client area starts on the screen and the scale of its pixels.
bool MirrorClientOnScreen(Hwnd hwnd, Point* origin, double* scaleX, double* scaleY);
// Plays a WAV file with aplay without waiting for it; false when there is no player or
// no sound device (fltk_sound.cpp).
bool PlayWaveWithAplay(const std::string& path);
// Alt+letter on a window with a menu bar: opens the menu of that letter, true when one
// has it.
bool MirrorMenuByAlt(Fl_Window* window);
Fl_Widget* MirrorWidget(Hwnd hwnd);   // null when not mirrored
Hwnd MirrorHwndOf(Fl_Widget* widget);  // 0 for a widget of the backend's own

// Keyboard routing (fltk_keyboard.cpp). Keys that arrive while the layer's loop waits
// and earlier input still has messages queued are held, and handed out one at a time
// by ReplayHeldKey once the queue is empty.
void StartKeyboardRouting();
void SetLayerWaiting(bool on);
bool LayerWaiting();
bool ReplayHeldKey();  // false when none was held
// Gives a widget FLTK's focus without it reading the last key as the way it came.
void FocusQuietly(Fl_Widget* widget);

// An edit control's text as its widget shows it: UTF-8, and in a multi-line control LF
// for the layer's CR LF. Offsets convert between the layer's bytes and the widget's.
std::string EditTextToScreen(std::string_view cp1252, bool multiLine);
std::string EditTextFromScreen(const char* utf8, bool multiLine);
int EditOffsetToScreen(std::string_view cp1252, int offset, bool multiLine);
int EditOffsetFromScreen(std::string_view cp1252, int screenOffset, bool multiLine);

// System-wide hot keys grabbed on the X server and joysticks under /dev/input.
void StartHotKeys();
void SyncHotKeys();
void StartJoysticks();

}  // namespace tikora::platform::fltkui
