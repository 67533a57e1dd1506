// The FLTK backend: Fl::wait is the wait of the layer's loops, Fl::awake wakes it for
// posts from other threads, and the mirror is brought up to date before each wait.
#include "platform/window/fltk/fltk_backend.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/window/fltk/fltk_internal.h"

// Xlib's macros (None, Bool, Status ...) come after the layer's headers.
#include <FL/Fl.H>
#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/x.H>

namespace tikora::platform {

namespace {

using namespace fltkui;

// Takes what Fl::paste hands over.
class PasteReceiver : public Fl_Widget {
 public:
  PasteReceiver() : Fl_Widget(0, 0, 0, 0) {}
  void draw() override {}
  int handle(int event) override {
    if (event != FL_PASTE) return 0;
    text = Fl::event_text() ? Fl::event_text() : "";
    received = true;
    return 1;
  }
  std::string text;
  bool received = false;
};

class FltkBackend : public Backend {
 public:
  FltkBackend() {
    StartHotKeys();
    StartJoysticks();
    StartKeyboardRouting();
    SetScreenSize(Size{Fl::w(), Fl::h()});
  }
  // A reset of the window system replaces the backend after it forgot its windows and
  // hot keys: their keys are given back to the server, or another program on the same
  // display never gets them (its F2 and F10 would come here).
  ~FltkBackend() override {
    MirrorClear();
    SyncHotKeys();
  }

  void Wake() override {
    if (!WakeMenuLoop()) Fl::awake();
  }

  bool WaitForEvents(Hwnd, int64_t timeoutMs) override {
    Refresh();
    // The queue is empty: what the last key posted has been handled, so a key typed
    // ahead goes now, to the focus as it is after that.
    if (ReplayHeldKey()) return true;
    // A post from another thread between the pump and here has written to the awake
    // pipe, so the wait below returns at once.
    if (PendingMessages() > 0) return true;
    SetLayerWaiting(true);
    Fl::wait(timeoutMs < 0 ? 1e20 : static_cast<double>(timeoutMs) / 1000.0);
    SetLayerWaiting(false);
    return true;
  }

  void WindowChanged(Hwnd hwnd) override { MirrorChanged(hwnd); }
  void WindowDestroyed(Hwnd hwnd) override { MirrorDestroyed(hwnd); }

  int ShowMessageBox(const MessageBoxRequest& request) override {
    Refresh();
    return ShowMessageBoxWindow(request);
  }
  bool ShowFileDialog(FileDialogRequest& request) override {
    Refresh();
    return ShowFileChooserWindow(request);
  }
  bool ShowColourChooser(ColourRequest& request) override {
    Refresh();
    return ShowColourWindow(request);
  }
  bool ShowFontChooser(FontRequest& request) override {
    Refresh();
    return ShowFontWindow(request);
  }
  int TrackPopupMenu(Hmenu menu, Hwnd, Point at) override {
    Refresh();
    return ShowPopupMenu(menu, at);
  }

  void Beep(uint32_t type) override {
    switch (type & MB_ICONMASK) {
      case MB_ICONSTOP: fl_beep(FL_BEEP_ERROR); break;
      case MB_ICONQUESTION: fl_beep(FL_BEEP_QUESTION); break;
      case MB_ICONEXCLAMATION: fl_beep(FL_BEEP_NOTIFICATION); break;
      default: fl_beep(FL_BEEP_DEFAULT); break;
    }
  }

  bool PlaySound(const std::string& path) override {
    if (PlayWaveWithAplay(path)) return true;
    // What cannot be played is at least heard.
    fl_beep(FL_BEEP_DEFAULT);
    return false;
  }

  bool QueryPointer(Point* at) override {
    Fl::get_mouse(at->x, at->y);
    return true;
  }

  bool ClientOnScreen(Hwnd hwnd, Point* origin, double* scaleX, double* scaleY) override {
    return MirrorClientOnScreen(hwnd, origin, scaleX, scaleY);
  }
  bool DialogScale(double* scaleX, double* scaleY) override {
    *scaleX = DialogScaleX();
    *scaleY = DialogScaleY();
    return true;
  }

  void ClipboardChanged(const std::string& text) override {
    std::string utf8 = Utf8(text);
    Fl::copy(utf8.c_str(), static_cast<int>(utf8.size()), 1);
  }

  bool ReadClipboard(std::string* text) override {
    // The X server hands the text over through a window of ours.
    if (!Fl::first_window()) return false;
    receiver_.received = false;
    Fl::paste(receiver_, 1);
    for (int i = 0; i < 100 && !receiver_.received; ++i) Fl::wait(0.01);
    if (!receiver_.received) return false;
    *text = Cp1252(receiver_.text.c_str());
    return true;
  }

 private:
  static void Refresh() {
    MirrorSync();
    SyncHotKeys();
  }

  PasteReceiver receiver_;
};

std::function<void()>& DisplayLostHandler() {
  static std::function<void()> handler;
  return handler;
}

// Xlib's handler of a connection that has gone: Xlib ends the process when it returns.
int OnDisplayLost(Display*) {
  static std::atomic<bool> once{false};
  if (!once.exchange(true)) {
    std::fprintf(stderr, "tikora: the connection to the X display was lost\n");
    if (DisplayLostHandler()) DisplayLostHandler()();
  }
  std::_Exit(1);
}

}  // namespace

void SetDisplayLostHandler(std::function<void()> handler) { DisplayLostHandler() = std::move(handler); }

bool OpenFltkDisplay(std::string* error) {
  static bool open = false;
  if (open) return true;
  Display* probe = XOpenDisplay(nullptr);
  if (!probe) {
    if (error) {
      const char* name = getenv("DISPLAY");
      *error = std::string("cannot open the X display \"") + (name ? name : "") + "\"";
    }
    return false;
  }
  // Closed only after FLTK is connected: a server whose last client leaves resets, and
  // refuses connections while it does.
  fl_open_display();
  XCloseDisplay(probe);
  XSetIOErrorHandler(OnDisplayLost);
  Fl::lock();  // makes Fl::awake usable from other threads
  Fl::scheme("gtk+");
  FL_NORMAL_SIZE = kDialogFontSize;
  Fl::visible_focus(1);
  MeasureDialogFont();
  open = true;
  return true;
}

std::unique_ptr<Backend> MakeFltkBackend() { return std::make_unique<FltkBackend>(); }

Rect ScreenRectOfWindow(Hwnd hwnd) { return MirrorScreenRect(hwnd); }

Rect ScreenRectOfSheetTab(Hwnd sheet, int page) { return MirrorSheetTabRect(sheet, page); }

unsigned long XWindowOf(Hwnd hwnd) {
  Fl_Window* window = MirrorTopWindow(hwnd);
  return window && window->shown() ? fl_xid(window) : 0;
}

void SyncFltkMirror() {
  MirrorSync();
  SyncHotKeys();
}

}  // namespace tikora::platform
