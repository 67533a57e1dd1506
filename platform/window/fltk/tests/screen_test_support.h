// The screen backend on a real X server: an Xvfb of the test program's own, a window
// manager when a test asks for one, input synthesised through the server with XTest and
// screenshots written to build/screenshots/.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codepage.h"
#include "platform/window/fltk/fltk_backend.h"
#include "platform/window/window.h"

// Xlib's macros come after the layer's headers.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

extern char** environ;

namespace tikora::platform::screen {

// Fontconfig, Xlib and FLTK keep caches for the life of the process; a test program's
// __lsan_default_suppressions hands this on.
inline const char* ScreenLeakSuppressions() {
  return "leak:libfontconfig\nleak:libX11\nleak:libXft\nleak:libfltk\nleak:libxcb\n"
         "leak:libXrender\nleak:libXext\nleak:libXi\nleak:libXcursor\nleak:libXfixes\n";
}

// Set by scripts/test: a screen test that cannot have its X server or window manager
// fails there instead of skipping itself, which would count as done.
inline bool SkipIsFailure() {
  const char* value = std::getenv("TIKORA_NO_SKIP");
  return value && *value && std::string_view(value) != "0";
}

// One X server for the whole test program, stopped when it ends.
class XServer {
 public:
  static XServer& Get() {
    static XServer server;
    return server;
  }
  bool Ready() const {
    if (!ready_ && SkipIsFailure()) ADD_FAILURE() << "no X server for the screen tests: " << why_;
    return ready_;
  }
  const std::string& Why() const { return why_; }
  bool ManagerRunning() const { return wmPid_ > 0; }

  ~XServer() {
    StopWindowManager();
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

  // Starts openbox on the server; true once it manages the screen. It stays until
  // StopWindowManager, so a test that starts it stops it again.
  bool StartWindowManager(std::string* why) {
    if (wmPid_ > 0) return true;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"openbox", "--sm-disable", nullptr};
    int failed = posix_spawnp(&wmPid_, "openbox", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
      wmPid_ = 0;
      *why = "openbox is not installed";
      if (SkipIsFailure()) ADD_FAILURE() << *why;
      return false;
    }
    // A bounded wait until the manager maps windows: it drops what is asked of it while
    // it starts, so a probe window is mapped again until it shows.
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
      *why = "no display";
      if (SkipIsFailure()) ADD_FAILURE() << *why;
      return false;
    }
    ::Window probe = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    bool managing = false;
    for (int i = 0; i < 500 && !managing; ++i) {
      if (i % 20 == 0) {
        XUnmapWindow(display, probe);
        XMapWindow(display, probe);
      }
      XSync(display, False);
      ::Window root, parent, *children = nullptr;
      unsigned count = 0;
      XWindowAttributes a;
      if (XQueryTree(display, probe, &root, &parent, &children, &count)) {
        if (children) XFree(children);
        managing = parent != root && XGetWindowAttributes(display, probe, &a) && a.map_state == IsViewable;
      }
      if (!managing) usleep(10000);
    }
    XDestroyWindow(display, probe);
    XCloseDisplay(display);
    if (!managing) *why = "openbox did not start";
    if (!managing && SkipIsFailure()) ADD_FAILURE() << *why;
    return managing;
  }

  void StopWindowManager() {
    if (wmPid_ <= 0) return;
    kill(wmPid_, SIGTERM);
    waitpid(wmPid_, nullptr, 0);
    wmPid_ = 0;
  }

 private:
  XServer() {
    // Test programs run side by side: each asks for a display number of its own and
    // moves on when that one is taken.
    int first = 100 + static_cast<int>(getpid() % 400);
    for (int n = first; n < first + 20 && !ready_; ++n) Start(n);
  }

  void Start(int number) {
    int fds[2];
    if (pipe(fds) != 0) {
      why_ = "no pipe";
      return;
    }
    std::string display = ":" + std::to_string(number);
    std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-screen", "0",
                          "1280x1024x24", "-nolisten", "tcp", "-noreset", nullptr};
    if (posix_spawnp(&pid_, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
      pid_ = 0;
      why_ = "Xvfb is not installed";
      close(fds[0]);
      close(fds[1]);
      return;
    }
    close(fds[1]);
    // The number comes when the server is ready; end of file when it gave up.
    std::string written;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') written += c;
    close(fds[0]);
    if (written.empty()) {
      waitpid(pid_, nullptr, 0);
      pid_ = 0;
      why_ = "Xvfb did not start";
      return;
    }
    setenv("DISPLAY", (":" + written).c_str(), 1);
    ready_ = true;
  }

  pid_t pid_ = 0;
  pid_t wmPid_ = 0;
  bool ready_ = false;
  std::string why_;
};

inline bool WritePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

// A fresh window system on the screen backend, faults failing the test, and a display
// connection of the test's own. False with the reason when the display cannot be had.
inline bool StartScreenSystem(Display** display, std::string* error) {
  if (!OpenFltkDisplay(error)) return false;
  ResetWindowSystem();
  SetBackend(MakeFltkBackend());
  SetFailureHook([](const std::string& what) { ADD_FAILURE() << what; });
  *display = XOpenDisplay(nullptr);
  if (!*display) *error = "no display connection";
  return *display != nullptr;
}

// Runs the loop until `done`; the bound only keeps a broken build from hanging.
// Ten seconds by the clock: a flood of events (a window manager starting) wakes the wait
// early, and must not use up the time. The wait ends on the answer `done` gave: a state
// that held and then went (a focus the window manager took back) is not reported as
// never reached.
inline bool RunScreenUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    PumpMessages();
    if (done()) return true;
    GetBackend().WaitForEvents(0, 25);
  }
  return true;
}

// A shown top-level window as the X server holds it.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;
  uint32_t Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFF;
    const unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
  }
};

// The picture of an X window (only the part on the screen can be read), also written to
// screenshots/<name>.png. False when there is no picture.
inline bool CaptureWindowOf(Display* display, unsigned long xid, const std::string& name, Image* shot) {
  XWindowAttributes a;
  if (!xid || !XGetWindowAttributes(display, xid, &a)) return false;
  int rootX = 0, rootY = 0;
  ::Window child;
  XTranslateCoordinates(display, xid, DefaultRootWindow(display), 0, 0, &rootX, &rootY, &child);
  a.width = std::min(a.width, DisplayWidth(display, DefaultScreen(display)) - rootX);
  a.height = std::min(a.height, DisplayHeight(display, DefaultScreen(display)) - rootY);
  if (a.width < 1 || a.height < 1) return false;
  XImage* image = XGetImage(display, xid, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (!image) return false;
  shot->width = a.width;
  shot->height = a.height;
  shot->rgb.clear();
  shot->rgb.reserve(static_cast<size_t>(a.width) * a.height * 3);
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      unsigned long p = XGetPixel(image, x, y);
      shot->rgb.push_back(static_cast<unsigned char>((p & image->red_mask) >> 16));
      shot->rgb.push_back(static_cast<unsigned char>((p & image->green_mask) >> 8));
      shot->rgb.push_back(static_cast<unsigned char>(p & image->blue_mask));
    }
  }
  XDestroyImage(image);
  mkdir("screenshots", 0755);
  return WritePng("screenshots/" + name + ".png", shot->width, shot->height, shot->rgb);
}

// The picture of a window (only the part on the screen can be read), also written to
// screenshots/<name>.png. False when there is no picture.
inline bool CaptureWindow(Display* display, Hwnd hwnd, const std::string& name, Image* shot) {
  SyncFltkMirror();
  Fl::flush();
  XSync(fl_display, False);
  return CaptureWindowOf(display, XWindowOf(hwnd), name, shot);
}

inline bool WriteWindowPng(Display* display, Hwnd hwnd, const std::string& name) {
  Image shot;
  return CaptureWindow(display, hwnd, name, &shot);
}

// Shows a window, waits (bounded) until the server has it and its first paints are done,
// and writes <folder>/screenshots/<name>.png; the working folder (a competition's, say)
// is kept. False when there is no picture.
inline bool ShootWindow(Display* display, Hwnd window, const std::string& name,
                        const std::filesystem::path& folder) {
  if (!IsWindow(window)) return false;
  ShowWindow(window, true);
  RunScreenUntil([&] {
    SyncFltkMirror();
    return XWindowOf(window) != 0;
  });
  for (int i = 0; i < 8; ++i) {
    PumpMessages();
    GetBackend().WaitForEvents(0, 25);
  }
  const std::filesystem::path working = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  const bool written = WriteWindowPng(display, window, name);
  std::filesystem::current_path(working);
  return written;
}

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XServer::Get().Ready()) GTEST_SKIP() << XServer::Get().Why();
    std::string error;
    ASSERT_TRUE(StartScreenSystem(&display_, &error)) << error;
    int event, error_, major, minor;
    ASSERT_TRUE(XTestQueryExtension(display_, &event, &error_, &major, &minor));
  }

  void TearDown() override {
    if (display_) XCloseDisplay(display_);
    SetFailureHook({});
    ResetWindowSystem();
    XServer::Get().StopWindowManager();
  }

  bool RunUntil(const std::function<bool()>& done) { return RunScreenUntil(done); }

  // True when the X server gives the window's keys to it: a window manager hands the
  // focus over some time after the window shows or a dialog above it closes. A manager's
  // hand-over is done once it names the window active: until then the focus the program
  // set itself may still go to the manager's own window for a moment (openbox does so
  // when a focused dialog closes), and a key sent then is lost.
  bool HoldsKeyboard(Hwnd hwnd) {
    SyncFltkMirror();
    XSync(fl_display, False);
    const unsigned long xid = XWindowOf(hwnd);
    ::Window focus;
    int revert;
    XGetInputFocus(display_, &focus, &revert);
    if (!xid || focus != xid) return false;
    return !XServer::Get().ManagerRunning() || ManagersActiveWindow() == xid;
  }

  // The window the manager names active (_NET_ACTIVE_WINDOW on the root); 0 for none.
  unsigned long ManagersActiveWindow() {
    const Atom active = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    unsigned long window = 0;
    if (XGetWindowProperty(display_, DefaultRootWindow(display_), active, 0, 1, False, XA_WINDOW, &type, &format,
                           &count, &after, &data) == Success && data) {
      if (count == 1 && format == 32) window = *reinterpret_cast<unsigned long*>(data);
      XFree(data);
    }
    return window;
  }

  bool Viewable(Hwnd hwnd) {
    SyncFltkMirror();
    unsigned long xid = XWindowOf(hwnd);
    if (!xid) return false;
    // The window may still wait in FLTK's connection; this one would not know it yet.
    XSync(fl_display, False);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, xid, &attributes)) return false;
    return attributes.map_state == IsViewable;
  }

  void MovePointerTo(Hwnd window) {
    Rect r = ScreenRectOfWindow(window);
    XTestFakeMotionEvent(display_, -1, (r.left + r.right) / 2, (r.top + r.bottom) / 2, 0);
    XFlush(display_);
  }

  void Click(Hwnd control) {
    MovePointerTo(control);
    XTestFakeButtonEvent(display_, 1, True, 0);
    XTestFakeButtonEvent(display_, 1, False, 0);
    XFlush(display_);
  }

  void PressKeysym(KeySym sym, bool shift = false) {
    KeyCode code = XKeysymToKeycode(display_, sym);
    if (!code) code = MapSpareKeycode(sym);
    ASSERT_NE(code, 0) << "no key for keysym " << sym;
    KeyCode shiftCode = XKeysymToKeycode(display_, XK_Shift_L);
    if (shift) XTestFakeKeyEvent(display_, shiftCode, True, 0);
    XTestFakeKeyEvent(display_, code, True, 0);
    XTestFakeKeyEvent(display_, code, False, 0);
    if (shift) XTestFakeKeyEvent(display_, shiftCode, False, 0);
    XFlush(display_);
  }

  // Types Windows-1252 text as an operator would, key by key.
  void TypeText(std::string_view cp1252) {
    for (char ch : cp1252) {
      auto c = static_cast<unsigned char>(ch);
      unsigned char lower = Cp1252ToLower(c);
      bool upper = lower != c;
      // Latin-1 letters share their keysym numbers with their code points.
      KeySym sym = c == ' ' ? XK_space : static_cast<KeySym>(Cp1252ToCodePoint(lower));
      // A sign on the shifted level of its key ('_', ':') needs Shift as a capital does.
      KeyCode code = XKeysymToKeycode(display_, sym);
      if (code && !upper) {
        int perCode = 0;
        KeySym* syms = XGetKeyboardMapping(display_, code, 1, &perCode);
        if (syms) {
          upper = perCode > 1 && syms[0] != sym && syms[1] == sym;
          XFree(syms);
        }
      }
      PressKeysym(sym, upper);
    }
  }

  // Letters the server's keyboard lacks (å, ä, ö on a US map) get a spare key.
  KeyCode MapSpareKeycode(KeySym lower) {
    int first, last, perCode;
    XDisplayKeycodes(display_, &first, &last);
    KeySym* map = XGetKeyboardMapping(display_, first, last - first + 1, &perCode);
    KeyCode found = 0;
    for (int code = last; code >= first && !found; --code) {
      bool empty = true;
      for (int i = 0; i < perCode; ++i) empty = empty && map[(code - first) * perCode + i] == NoSymbol;
      if (empty) found = static_cast<KeyCode>(code);
    }
    XFree(map);
    if (!found) return 0;
    KeySym lowerSym, upperSym;
    XConvertCase(lower, &lowerSym, &upperSym);
    KeySym syms[2] = {lowerSym, upperSym};
    XChangeKeyboardMapping(display_, found, 2, syms, 1);
    XSync(display_, False);
    return found;
  }

  // A shown top-level window as the X server holds it, also written to a PNG.
  Image Screenshot(Hwnd hwnd, const std::string& name) {
    Image shot;
    EXPECT_TRUE(CaptureWindow(display_, hwnd, name, &shot)) << "no picture of " << name;
    return shot;
  }

  Display* display_ = nullptr;
};

// A screen test run twice: without a window manager and with one (as scripts/run has).
class ManagedScreenTest : public ScreenTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    std::string why;
    if (GetParam() && !XServer::Get().StartWindowManager(&why)) GTEST_SKIP() << why;
  }
};

inline std::string WindowManagerName(const ::testing::TestParamInfo<bool>& info) {
  return info.param ? "WithWindowManager" : "WithoutWindowManager";
}

}  // namespace tikora::platform::screen
