// What the window system asks of whatever shows it. The headless backend (headless.h)
// shows nothing and answers from test scripts; a screen backend mirrors the same state
// in real windows and feeds the operator's input back through the User* functions.
#pragma once

#include <memory>
#include <string>

#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"

namespace tikora::platform {

class Backend {
 public:
  virtual ~Backend() = default;
  // A message was posted, possibly from another thread.
  virtual void Wake() {}
  // Nothing is queued. Wait for input up to `timeoutMs` (-1 = no limit) while `modal`
  // (0 = none) runs; false when nothing can ever arrive.
  virtual bool WaitForEvents(Hwnd modal, int64_t timeoutMs) = 0;
  // A window's state or its painting changed; the backend refreshes its mirror.
  virtual void WindowChanged(Hwnd) {}
  virtual void WindowDestroyed(Hwnd) {}
  virtual int ShowMessageBox(const MessageBoxRequest& request) = 0;
  virtual bool ShowFileDialog(FileDialogRequest& request) = 0;
  virtual bool ShowColourChooser(ColourRequest& request) = 0;
  virtual bool ShowFontChooser(FontRequest& request) = 0;
  // The id chosen from a popup menu, 0 for none.
  virtual int TrackPopupMenu(Hmenu menu, Hwnd owner, Point at) = 0;
  virtual void Beep(uint32_t) {}
  // Starts playing a sound file; false when the backend has no way to play it.
  virtual bool PlaySound(const std::string&) { return false; }
  // The mouse pointer on the screen, when the backend can ask where it is.
  virtual bool QueryPointer(Point*) { return false; }
  // Where a shown window's client area starts on the screen and how much larger than
  // the layer's pixels the backend draws it (dialogs grow with their font); false when
  // the backend does not place windows itself.
  virtual bool ClientOnScreen(Hwnd, Point*, double* scaleX, double* scaleY) {
    (void)scaleX;
    (void)scaleY;
    return false;
  }
  // How much larger than the layer's pixels the backend draws a dialog (it grows with its
  // font); false when it draws them as they are.
  virtual bool DialogScale(double* scaleX, double* scaleY) {
    (void)scaleX;
    (void)scaleY;
    return false;
  }
  // The layer's clipboard text changed (Windows-1252); a screen backend offers it to
  // the other programs.
  virtual void ClipboardChanged(const std::string&) {}
  // The system clipboard's text in Windows-1252, when the backend can read one.
  virtual bool ReadClipboard(std::string*) { return false; }
};

// Replaces the backend (the system owns it); ResetWindowSystem installs a headless one.
void SetBackend(std::unique_ptr<Backend> backend);
Backend& GetBackend();

}  // namespace tikora::platform
