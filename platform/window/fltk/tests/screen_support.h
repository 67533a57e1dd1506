// What the tests of the screen backend share: an Xvfb of the test program's own and
// PNG screenshots of shown windows, written to screenshots/ in the working folder.
#pragma once

#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/window/backend.h"
#include "platform/window/fltk/fltk_backend.h"
#include "platform/window/window.h"

// Xlib's macros come after the layer's headers.
#include <FL/Fl.H>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace tikora::platform {

// One X server for the whole test program, stopped when it ends.
class XServer {
 public:
  static XServer& Get() {
    static XServer server;
    return server;
  }
  bool Ready() const { return ready_; }
  const std::string& Why() const { return why_; }

  ~XServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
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
inline bool RunScreenUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 400 && !done(); ++i) {
    PumpMessages();
    if (!done()) GetBackend().WaitForEvents(0, 25);
  }
  return done();
}

// A PNG of a shown top-level window, as the X server holds it.
inline bool WriteWindowPng(Display* display, Hwnd hwnd, const std::string& name) {
  SyncFltkMirror();
  Fl::flush();
  unsigned long xid = XWindowOf(hwnd);
  if (!xid) return false;
  XWindowAttributes a;
  if (!XGetWindowAttributes(display, xid, &a)) return false;
  // Only the part on the screen can be read.
  int rootX = 0, rootY = 0;
  ::Window child;
  XTranslateCoordinates(display, xid, DefaultRootWindow(display), 0, 0, &rootX, &rootY, &child);
  a.width = std::min(a.width, DisplayWidth(display, DefaultScreen(display)) - rootX);
  a.height = std::min(a.height, DisplayHeight(display, DefaultScreen(display)) - rootY);
  if (a.width < 1 || a.height < 1) return false;
  XImage* image = XGetImage(display, xid, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (!image) return false;
  std::vector<unsigned char> rgb;
  rgb.reserve(static_cast<size_t>(a.width) * a.height * 3);
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      unsigned long p = XGetPixel(image, x, y);
      rgb.push_back(static_cast<unsigned char>((p & image->red_mask) >> 16));
      rgb.push_back(static_cast<unsigned char>((p & image->green_mask) >> 8));
      rgb.push_back(static_cast<unsigned char>(p & image->blue_mask));
    }
  }
  XDestroyImage(image);
  mkdir("screenshots", 0755);
  return WritePng("screenshots/" + name + ".png", a.width, a.height, rgb);
}

}  // namespace tikora::platform
