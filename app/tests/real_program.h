// The real program, the `tikora` binary, started as a process of its own on an X server
// of the test's own (Xvfb) and driven the way an operator drives it: key presses and
// clicks synthesised through the server with XTest, windows found by their titles,
// screenshots read from the server. Nothing of the program runs inside the test, so what
// these tests see is what an operator meets.
//
// Waits are bounded by a number of polls, never by a measured time.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <poll.h>

#include "mainwindow/main_menu.h"
#include "platform/codepage.h"
#include "platform/ini.h"
#include "platform/window/dialog.h"
#include <FL/x.H>

#include "platform/window/fltk/fltk_internal.h"
#include "platform/window/fltk/tests/screen_test_support.h"
#include "platform/tests/source_tree.h"

namespace tikora::program {

using platform::screen::Image;
using platform::screen::XServer;

// The program's windows come and go while the test looks at them: a window that is
// gone between two requests is no reason to end the test process, as Xlib's default
// handler would.
inline int IgnoreGoneWindows(Display*, XErrorEvent*) { return 0; }

// The races of these tests are held in the evening, whatever the hour they run at: their
// start lists begin in the morning, the devices' times fall around noon, and a time
// taken from the clock must come after both and before midnight. The local time of the
// test process and of every program it starts is moved to 20 o'clock plus this hour's
// minutes by a fixed zone (TZ, no summer time), set once when the test binary loads.
inline bool HoldRacesInTheEvening() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  int offset = 20 - utc.tm_hour;  // hours east of UTC
  if (offset >= 12) offset -= 24;
  const std::string zone = "TKR" + std::string(offset > 0 ? "-" : "+") + std::to_string(offset < 0 ? -offset : offset);
  setenv("TZ", zone.c_str(), 1);
  tzset();
  return true;
}
inline const bool kRacesInTheEvening = HoldRacesInTheEvening();

// One poll of the waits below; a wait of `polls` gives the program that many chances.
inline void PollPause() { usleep(20000); }

// Where a command sits in the main menu: the title's index (-1: not in the menu) and, a
// level at a time, the item's index among the shown items (separators not counted) and
// how many are shown.
struct MenuPath {
  int title = -1;
  std::vector<std::pair<int, int>> steps;
};

inline MenuPath FindMenuPath(int commandId) {
  MenuPath path;
  std::function<bool(const std::vector<platform::MenuTemplateItem>&)> find =
      [&](const std::vector<platform::MenuTemplateItem>& items) {
        int shown = 0;
        for (const auto& item : items) shown += item.text.empty() ? 0 : 1;
        int at = 0;
        for (const auto& item : items) {
          if (item.text.empty()) continue;
          path.steps.push_back({at++, shown});
          if (item.children.empty() ? item.id == commandId : find(item.children)) return true;
          path.steps.pop_back();
        }
        return false;
      };
  const auto& bar = MainMenuTemplate().items;
  for (size_t t = 0; t < bar.size() && path.title < 0; ++t)
    if (find(bar[t].children)) path.title = static_cast<int>(t);
  return path;
}

struct XWindow {
  ::Window id = 0;
  std::string title;  // UTF-8
  int x = 0, y = 0, width = 0, height = 0;  // on the screen
  explicit operator bool() const { return id != 0; }
};

// The program as one process: its working folder (TIKORA_HOME), its output and the
// windows it shows on the test's X server.
class RealProgram {
 public:
  RealProgram() = default;
  RealProgram(const RealProgram&) = delete;
  RealProgram& operator=(const RealProgram&) = delete;
  ~RealProgram() {
    Kill();
    if (display_) XCloseDisplay(display_);
  }

  // Starts the program in `home` (made when missing) with `arguments` as its command
  // line. A home without "Tikora.ini" gets the shipped one. `extraEnvironment` holds
  // "NAME=value" strings. False with the reason in *why.
  bool Start(const std::filesystem::path& home, const std::vector<std::string>& arguments = {},
             const std::vector<std::string>& extraEnvironment = {}, std::string* why = nullptr) {
    std::string none;
    if (!why) why = &none;
    if (!XServer::Get().Ready()) {
      *why = XServer::Get().Why();
      return false;
    }
    if (!display_) {
      display_ = XOpenDisplay(nullptr);
      XSetErrorHandler(IgnoreGoneWindows);
    }
    if (!display_) {
      *why = "no display connection";
      return false;
    }
    // The Finnish letters get their keys before the program reads the keyboard map: a
    // key given to a letter while the program runs may reach it before the new map does.
    for (KeySym letter : {XK_adiaeresis, XK_odiaeresis, XK_aring, XK_udiaeresis, XK_eacute}) KeyFor(letter);
    home_ = home;
    std::filesystem::create_directories(home_);
    if (!std::filesystem::exists(home_ / "Tikora.ini")) {
      std::filesystem::path shipped = std::filesystem::path(::tikora::test::SourceRoot()) /
                                      "share" / "Tikora.ini";
      std::error_code ec;
      std::filesystem::copy_file(shipped, home_ / "Tikora.ini", ec);
      if (ec) {
        *why = "cannot copy " + shipped.string() + ": " + ec.message();
        return false;
      }
    }
    // The program reads the same settings at its start-up and ends the file menu with
    // the competitions they name.
    recentFileItems_ = RecentFileItems(home_ / "Tikora.ini");
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      std::string_view entry(*e);
      if (entry.rfind("TIKORA_HOME=", 0) == 0) continue;
      env.emplace_back(entry);
    }
    env.push_back("TIKORA_HOME=" + home_.string());
    for (const auto& e : extraEnvironment) env.push_back(e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    std::vector<std::string> args = {::tikora::test::BuildFile("tikora")};
    for (const auto& a : arguments) args.push_back(a);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    // The program's working folder is the current directory when it is started
    // without a file; posix_spawn has no chdir of its own in this libc, so a helper
    // shell changes into it.
    std::string log = (home_ / "program-output.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::string script = "cd \"$0\" && exec \"$@\"";
    std::vector<char*> shellArgv = {const_cast<char*>("sh"), const_cast<char*>("-c"), script.data(),
                                    const_cast<char*>(home_.c_str())};
    for (char* a : argv) shellArgv.push_back(a);
    int failed = posix_spawn(&pid_, "/bin/sh", &actions, nullptr, shellArgv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
      pid_ = 0;
      *why = "cannot start " + ::tikora::test::BuildFile("tikora");
      return false;
    }
    lastPid_ = pid_;
    return true;
  }

  const std::filesystem::path& Home() const { return home_; }

  // The items a start with the settings `ini` appends to the end of the Tiedosto menu,
  // which its template does not hold: the competition last opened, and the one last
  // saved when it is another. A save while the program runs renames the saved item but
  // adds none, so the count holds from one start to the next.
  static int RecentFileItems(const std::filesystem::path& ini) {
    const std::string opened = platform::ProfileGetString("Oletus", "FILE", "", ini.string());
    const std::string saved = platform::ProfileGetString("Oletus", "SAVE", "", ini.string());
    return (opened.size() > 2 ? 1 : 0) + (saved.size() > 2 && saved != opened ? 1 : 0);
  }
  // The same for the program's last start.
  int RecentFileItems() const { return recentFileItems_; }
  pid_t Pid() const { return pid_; }
  Display* XDisplay() const { return display_; }

  // What the program wrote to its standard output and error.
  std::string Output() const {
    std::ifstream in(home_ / "program-output.txt", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // True while the process runs; when it has ended, its exit status is kept.
  bool Running() {
    if (pid_ <= 0) return false;
    int status = 0;
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == 0) return true;
    if (r == pid_) {
      exitStatus_ = status;
      pid_ = 0;
    }
    return false;
  }
  // The ended process's status as waitpid gave it.
  std::optional<int> ExitStatus() const { return exitStatus_; }

  // Waits until the process ends by itself.
  bool WaitForExit(int polls = 1500) {
    for (int i = 0; i < polls; ++i) {
      if (!Running()) return true;
      PollPause();
    }
    return !Running();
  }

  void Signal(int sig) {
    if (Running()) kill(pid_, sig);
  }

  void Kill() {
    if (!Running()) return;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    exitStatus_ = status;
    pid_ = 0;
  }

  // The viewable top-level windows of the program's process (by _NET_WM_PID where the
  // window tells it; a window that does not is taken).
  std::vector<XWindow> Windows() {
    std::vector<XWindow> out;
    if (!display_) return out;
    XSync(display_, False);
    Collect(DefaultRootWindow(display_), 0, &out);
    return out;
  }

  // The first viewable window whose title holds `titlePart` (UTF-8).
  XWindow FindWindow(std::string_view titlePart) {
    for (const auto& w : Windows())
      if (w.title.find(titlePart) != std::string::npos) return w;
    return {};
  }

  XWindow WaitForWindow(std::string_view titlePart, int polls = 1500) {
    for (int i = 0; i < polls; ++i) {
      if (XWindow w = FindWindow(titlePart)) return w;
      if (!Running()) return {};
      PollPause();
    }
    return FindWindow(titlePart);
  }

  // Waits until no window's title holds `titlePart`.
  bool WaitForWindowGone(std::string_view titlePart, int polls = 1500) {
    for (int i = 0; i < polls; ++i) {
      if (!FindWindow(titlePart)) return true;
      PollPause();
    }
    return !FindWindow(titlePart);
  }

  // Waits until `done` holds, giving the program time between looks.
  bool WaitUntil(const std::function<bool()>& done, int polls = 1500) {
    for (int i = 0; i < polls; ++i) {
      if (done()) return true;
      PollPause();
    }
    return done();
  }

  // A file in the working folder appears (or changes to hold `text`).
  bool WaitForFile(const std::filesystem::path& name, std::string_view text = {}, int polls = 1500) {
    return WaitUntil([&] {
      std::error_code ec;
      if (!std::filesystem::exists(home_ / name, ec)) return false;
      if (text.empty()) return true;
      return ReadFile(home_ / name).find(text) != std::string::npos;
    }, polls);
  }

  static std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // --- input ---------------------------------------------------------------------------

  // Gives `window` the keyboard as a click on it would (without a window manager the
  // server's focus is where the pointer is or what the program set).
  void Focus(const XWindow& window) {
    XSetInputFocus(display_, window.id, RevertToParent, CurrentTime);
    XRaiseWindow(display_, window.id);
    XSync(display_, False);
  }

  // The server hands the keys to `window` (or a window inside it): its focus is there, or
  // the focus follows the pointer (none set, or the root's) and the pointer is there.
  bool HoldsKeyboard(const XWindow& window) {
    XSync(display_, False);
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    const ::Window rootWindow = DefaultRootWindow(display_);
    if (focus == None) return false;
    if (focus == PointerRoot || focus == rootWindow) {
      // The deepest window under the pointer.
      ::Window at = rootWindow, root = 0, child = 0;
      int rootX = 0, rootY = 0, x = 0, y = 0;
      unsigned mask = 0;
      while (XQueryPointer(display_, at, &root, &child, &rootX, &rootY, &x, &y, &mask) && child) at = child;
      focus = at;
    }
    for (::Window at = focus; at && at != rootWindow;) {
      if (at == window.id) return true;
      ::Window root = 0, parent = 0, *children = nullptr;
      unsigned count = 0;
      if (!XQueryTree(display_, at, &root, &parent, &children, &count)) return false;
      if (children) XFree(children);
      at = parent;
    }
    return false;
  }

  // Waits until the server hands the keys to `window`; a window that does not get them
  // is given them as a click would (Focus) and waited for again.
  bool WaitForKeyboard(const XWindow& window, int polls = 250) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (WaitUntil([&] { return HoldsKeyboard(window); }, attempt == 0 ? 0 : polls)) return true;
      Focus(window);
    }
    return HoldsKeyboard(window);
  }

  void Key(KeySym sym, unsigned modifiers = 0) {
    KeyCode code = KeyFor(sym);
    if (!code) {
      ADD_FAILURE() << "no key for keysym " << sym;
      return;
    }
    std::vector<KeyCode> held;
    if (modifiers & ShiftMask) held.push_back(XKeysymToKeycode(display_, XK_Shift_L));
    if (modifiers & ControlMask) held.push_back(XKeysymToKeycode(display_, XK_Control_L));
    if (modifiers & Mod1Mask) held.push_back(XKeysymToKeycode(display_, XK_Alt_L));
    for (KeyCode m : held) XTestFakeKeyEvent(display_, m, True, 0);
    // The press a moment after what came before, as a hand's: a release and a press of
    // one server time are how the server repeats a held key, and the program takes them so.
    XTestFakeKeyEvent(display_, code, True, 2);
    XTestFakeKeyEvent(display_, code, False, 0);
    for (auto it = held.rbegin(); it != held.rend(); ++it) XTestFakeKeyEvent(display_, *it, False, 0);
    XFlush(display_);
    XSync(display_, False);
  }

  // Types UTF-8 text key by key, as an operator would.
  void Type(std::string_view utf8) {
    std::string cp1252 = platform::Utf8ToCp1252(utf8);
    for (char ch : cp1252) {
      auto c = static_cast<unsigned char>(ch);
      if (c == '\n') {
        Key(XK_Return);
        continue;
      }
      unsigned char lower = platform::Cp1252ToLower(c);
      bool upper = lower != c;
      KeySym sym = c == ' ' ? XK_space : static_cast<KeySym>(platform::Cp1252ToCodePoint(lower));
      // Shifted punctuation: the server's map tells which level the symbol is on.
      if (!upper && !std::isalnum(c)) {
        KeySym direct = static_cast<KeySym>(platform::Cp1252ToCodePoint(c));
        KeyCode code = KeyFor(direct);
        if (code && XkbKeycodeToKeysymCompat(code, 1) == direct &&
            XkbKeycodeToKeysymCompat(code, 0) != direct) {
          Key(direct, ShiftMask);
          continue;
        }
        Key(direct);
        continue;
      }
      Key(sym, upper ? ShiftMask : 0);
    }
  }

  // The pointer to (x, y) inside `window`.
  void Move(const XWindow& window, int x, int y) {
    int rootX = 0, rootY = 0;
    ::Window child;
    XTranslateCoordinates(display_, window.id, DefaultRootWindow(display_), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display_, -1, rootX, rootY, 0);
    XFlush(display_);
    XSync(display_, False);
  }

  // The pointer to the middle of `window`, away from its buttons: over the main window
  // that is its time list. It stays over the program, where the keyboard goes back to
  // when a window of the program closes without a window manager.
  void ParkPointer(const XWindow& window) { Move(window, window.width / 2, window.height / 2); }

  // A click at (x, y) inside `window` (pixels from its top-left corner).
  void Click(const XWindow& window, int x, int y, int button = 1, bool twice = false) {
    int rootX = 0, rootY = 0;
    ::Window child;
    XTranslateCoordinates(display_, window.id, DefaultRootWindow(display_), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display_, -1, rootX, rootY, 0);
    for (int i = 0; i < (twice ? 2 : 1); ++i) {
      XTestFakeButtonEvent(display_, static_cast<unsigned>(button), True, 0);
      XTestFakeButtonEvent(display_, static_cast<unsigned>(button), False, 0);
    }
    XFlush(display_);
    XSync(display_, False);
  }

  // The program draws its dialogs larger than their templates' pixels by the measure of
  // its dialog font on this server; the same measure taken here places the clicks.
  static void DialogScale(double* sx, double* sy) {
    static const bool measured = [] {
      fl_open_display();
      platform::fltkui::MeasureDialogFont();
      XSetErrorHandler(IgnoreGoneWindows);  // FLTK put its own in place
      return true;
    }();
    (void)measured;
    *sx = platform::fltkui::DialogScaleX();
    *sy = platform::fltkui::DialogScaleY();
  }

  // The centre of control `id` of the dialog template `templateName`, in pixels of the
  // dialog's window: the program lays its controls out from the same templates.
  static bool ControlCentre(std::string_view templateName, int id, int* x, int* y,
                            int offsetX = 0, int offsetY = 0) {
    const platform::DialogTemplate* t = platform::FindDialogTemplate(templateName);
    if (!t) return false;
    for (const auto& c : t->controls) {
      if (c.id != id) continue;
      platform::Rect r = platform::DialogUnitsToPixels(c.x, c.y, c.cx, c.cy);
      double sx = 1, sy = 1;
      DialogScale(&sx, &sy);
      *x = offsetX + static_cast<int>((r.left + r.right) / 2.0 * sx);
      *y = offsetY + static_cast<int>((r.top + r.bottom) / 2.0 * sy);
      return true;
    }
    return false;
  }

  // The same from the template itself; with `nearTop` a point in the control's first line
  // (a list's first row) instead of its centre.
  static bool TemplatePoint(const platform::DialogTemplate& t, int id, int* x, int* y, bool nearTop = false,
                            int offsetX = 0, int offsetY = 0) {
    for (const auto& c : t.controls) {
      if (c.id != id) continue;
      platform::Rect r = platform::DialogUnitsToPixels(c.x, c.y, c.cx, c.cy);
      double sx = 1, sy = 1;
      DialogScale(&sx, &sy);
      *x = offsetX + static_cast<int>((nearTop ? r.left + 20 : (r.left + r.right) / 2.0) * sx);
      *y = offsetY + static_cast<int>((nearTop ? r.top + 6 : (r.top + r.bottom) / 2.0) * sy);
      return true;
    }
    return false;
  }

  // Control `id` of a dialog whose button row the program lays out at run time along the
  // window's foot, left to right in the template's order (the class window's).
  static bool FootButtonPoint(const XWindow& dialog, const platform::DialogTemplate& t, int id, int* x, int* y) {
    double sx = 1, sy = 1;
    DialogScale(&sx, &sy);
    const platform::Rect unit = platform::DialogUnitsToPixels(0, 0, 4, 14);
    int left = 3;
    for (const auto& c : t.controls) {
      const int width = platform::DialogUnitsToPixels(0, 0, c.cx, c.cy).Width();
      if (c.id == id) {
        *x = static_cast<int>((left + width / 2.0) * sx);
        *y = dialog.height - static_cast<int>((4 + unit.Height() / 2.0) * sy);
        return true;
      }
      left += width + 4;
    }
    return false;
  }

  // Clicks control `id` of a dialog shown from `templateName`.
  bool ClickControl(const XWindow& dialog, std::string_view templateName, int id) {
    int x = 0, y = 0;
    if (!ControlCentre(templateName, id, &x, &y)) return false;
    Click(dialog, x, y);
    return true;
  }

  // The id of the control of `templateName` whose text is `utf8` (a button's or a box's
  // caption, '&' included); with `next`, of the control that follows it in the template
  // (the edit beside a label). 0 when there is none.
  static int ControlId(std::string_view templateName, std::string_view utf8, bool next = false) {
    const platform::DialogTemplate* t = platform::FindDialogTemplate(templateName);
    if (!t) return 0;
    const std::string text = platform::Utf8ToCp1252(utf8);
    for (size_t i = 0; i < t->controls.size(); ++i) {
      if (t->controls[i].text != text) continue;
      if (!next) return t->controls[i].id;
      return i + 1 < t->controls.size() ? t->controls[i + 1].id : 0;
    }
    return 0;
  }

  // The control that follows the label `labelUtf8` in the template, as a (x, y) centre.
  static bool CentreAfterLabel(std::string_view templateName, std::string_view labelUtf8, int* x, int* y,
                               int offsetX = 0, int offsetY = 0) {
    const platform::DialogTemplate* t = platform::FindDialogTemplate(templateName);
    if (!t) return false;
    const std::string text = platform::Utf8ToCp1252(labelUtf8);
    for (size_t i = 0; i + 1 < t->controls.size(); ++i) {
      if (t->controls[i].text != text) continue;
      return ControlCentre(templateName, t->controls[i + 1].id, x, y, offsetX, offsetY);
    }
    return false;
  }

  // Clicks control `id` of a page of a property sheet: the pages sit under the sheet's
  // tab strip and a little in from its left edge.
  bool ClickPageControl(const XWindow& sheet, std::string_view pageTemplate, int id) {
    int x = 0, y = 0;
    if (!ControlCentre(pageTemplate, id, &x, &y, kSheetPageLeft, kSheetPageTop)) return false;
    Click(sheet, x, y);
    return true;
  }

  // Replaces the text of the edit at (x, y) of `window` by `utf8`, as an operator does:
  // a click into it, everything selected, the new text typed over it.
  // The window is first let finish its painting (a page just turned, a list refilled).
  // The keys go only once the server hands them to the window: sent before, they would
  // reach whichever window had the keyboard. The program handles the click and the keys
  // in the order they came; each step still gives it a moment, so that what the dialog
  // does on the click or on the emptied field (it may fill a field of its own) is done
  // before the next keys come.
  void FillAt(const XWindow& window, int x, int y, std::string_view utf8) {
    WaitUntilPainted(window, 100);
    Click(window, x, y);
    EXPECT_TRUE(WaitForKeyboard(window)) << "the keyboard never came to " << window.title;
    for (int i = 0; i < 5; ++i) PollPause();
    Key(XK_a, ControlMask);
    Key(XK_BackSpace);
    for (int i = 0; i < 5; ++i) PollPause();
    Type(utf8);
  }

  // Fills edit `id` of a dialog shown from `templateName`; `inSheet` for a sheet's page.
  bool FillControl(const XWindow& dialog, std::string_view templateName, int id, std::string_view utf8,
                   bool inSheet = false) {
    int x = 0, y = 0;
    if (!ControlCentre(templateName, id, &x, &y, inSheet ? kSheetPageLeft : 0, inSheet ? kSheetPageTop : 0))
      return false;
    FillAt(dialog, x, y, utf8);
    return true;
  }

  // Opens a command of the main window's menu bar by keyboard: Alt with the menu's
  // '&' letter opens the menu, `downs` Down arrows walk to the item, Enter runs it.
  // Each entry of `downs` after the first walks one submenu further (Right opens it).
  void MenuByKeyboard(const XWindow& main, char letter, const std::vector<int>& downs) {
    Focus(main);
    Key(static_cast<KeySym>(std::tolower(static_cast<unsigned char>(letter))), Mod1Mask);
    for (size_t level = 0; level < downs.size(); ++level) {
      if (level > 0) Key(XK_Right);
      for (int i = 0; i < downs[level]; ++i) Key(XK_Down);
    }
    Key(XK_Return);
  }

  // The same by the mouse, for a menu bar that does not answer Alt yet: a click on the
  // title of menu number `menu` (0 = the first) opens it, then the arrows and Enter.
  void MenuByClick(const XWindow& main, int menu, const std::vector<int>& downs) {
    Focus(main);
    Click(main, kMenuTitleX[menu], kMenuTitleY);
    // The keys go to the menu only once its window holds the keyboard.
    WaitUntil([&] { return OpenPopups() > 0; }, 250);
    for (int i = 0; i < 5; ++i) PollPause();
    for (size_t level = 0; level < downs.size(); ++level) {
      if (level > 0) Key(XK_Right);
      for (int i = 0; i < downs[level]; ++i) Key(XK_Down);
    }
    Key(XK_Return);
    if (!WaitUntil([&] { return OpenPopups() == 0; }, 250)) Key(XK_Escape);
  }

  // Runs menu command `commandId` of the main window's menu bar with the mouse: the
  // title, then the item in each opened menu (submenus included), each found by its
  // place in the program's own menu template; the file menu's rows are counted with the
  // recent competitions the start appended to it.
  bool MenuCommandByClick(const XWindow& main, int commandId) { return WalkMenu(main, commandId, nullptr); }

  // Opens the menus down to command `commandId` as MenuCommandByClick does, but leaves the
  // item unclicked: the last opened menu, with the pointer resting on the item, is shot
  // into *shot (its check mark shows whether a toggle is on) and the menus are closed
  // again. False when the item could not be reached.
  bool MenuItemShot(const XWindow& main, int commandId, Image* shot) { return WalkMenu(main, commandId, shot); }

  // Waits until the program is done with what it was sent before: its window thread
  // opens a menu of the bar only once it is back from the command it was running (F2
  // rewrites Tikora.ini after the interim save is already there). The first menu is
  // opened by a click and closed again; a click the program let go by is given again.
  // False when no menu opened or it stayed open.
  bool WaitUntilHandled(const XWindow& main) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      WaitUntil([&] { return OpenPopups() == 0; }, 500);
      Focus(main);
      Move(main, kMenuTitleX[0], kMenuTitleY);
      for (int i = 0; i < 5; ++i) PollPause();
      Click(main, kMenuTitleX[0], kMenuTitleY);
      if (!WaitUntil([&] { return static_cast<bool>(Popup(main, 0)); }, 500)) continue;
      Key(XK_Escape);
      ParkPointer(main);
      return WaitUntil([&] { return OpenPopups() == 0; }, 500);
    }
    return false;
  }

 private:
  bool WalkMenu(const XWindow& main, int commandId, Image* shot) {
    const MenuPath found = FindMenuPath(commandId);
    const int title = found.title;
    const std::vector<std::pair<int, int>>& path = found.steps;  // (index among shown items, shown items)
    if (title < 0) return false;
    // A menu closed just before may still be let go of by a slow program (one under the
    // sanitizers beside other tests): a click on the bar before no menu is left and the
    // main window has been drawn again goes unanswered.
    WaitUntil([&] { return OpenPopups() == 0; }, 500);
    WaitUntilPainted(main, 250);
    // A loaded program may let the bar's click go by: it is given again, up to three
    // times, while no menu opened.
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (attempt > 0) WaitUntil([&] { return OpenPopups() == 0; }, 500);
      Focus(main);
      // The pointer comes to the title first: a tooltip elsewhere goes, and the press
      // lands where the program expects it.
      Move(main, kMenuTitleX[title], kMenuTitleY);
      for (int i = 0; i < 5; ++i) PollPause();
      Click(main, kMenuTitleX[title], kMenuTitleY);
      if (WaitUntil([&] { return static_cast<bool>(Popup(main, 0)); }, 750)) break;
    }
    for (size_t level = 0; level < path.size(); ++level) {
      XWindow popup;
      // A program under the sanitizers opens its menus slowly: the wait is generous.
      WaitUntil([&] { popup = Popup(main, static_cast<int>(level)); return static_cast<bool>(popup); }, 750);
      if (!popup) {
        walkFailure_ = "no menu opened at level " + std::to_string(level) + "; " + PopupList();
        ScreenshotAll("menu_unreached_" + std::to_string(commandId));
        return false;
      }
      for (int i = 0; i < 3; ++i) PollPause();
      const auto [index, templateShown] = path[level];
      // The recent competitions stand below the file menu's own items, in rows of the
      // same height.
      const int shown = templateShown + (level == 0 && title == kRecentFilesMenu ? recentFileItems_ : 0);
      const int x = popup.width / 2, y = static_cast<int>((index + 0.5) * popup.height / shown);
      // The pointer rests on the item, as a hand does: a submenu opens under it by itself
      // (a click there would close it again); a command is clicked.
      Move(popup, x - 1, y);
      for (int i = 0; i < 3; ++i) PollPause();
      Move(popup, x, y);
      for (int i = 0; i < 5; ++i) PollPause();
      if (level + 1 < path.size()) continue;
      if (!shot) {
        Click(popup, x, y);
        // The menu's first items lie over the toolbar: a pointer left there brings up a
        // button's tooltip, a window of the same kind as a menu, as soon as the menu goes.
        ParkPointer(main);
        continue;
      }
      // The menu is looked at once it has been painted.
      WaitUntilPainted(popup, 100);
      *shot = ShotOf(popup);
      // Each Escape closes one menu.
      for (size_t k = 0; k <= path.size() && OpenPopups() > 0; ++k) {
        Key(XK_Escape);
        WaitUntil([&] { return OpenPopups() < static_cast<int>(path.size() - k); }, 50);
      }
    }
    if (!WaitUntil([&] { return OpenPopups() == 0; }, 500)) {
      walkFailure_ = "the menus stayed open; " + PopupList();
      ScreenshotAll("menu_unreached_" + std::to_string(commandId));
      Key(XK_Escape);
      Key(XK_Escape);
      return false;
    }
    // The chosen command is handled once the menu has gone; what the test does next (a
    // menu opened again to see a check mark) waits until the main window is drawn again.
    if (!shot) WaitUntilPainted(main, 250);
    return true;
  }
  std::string walkFailure_;
  // The menu of the bar the start-up appends the recent competitions to (Tiedosto).
  static constexpr int kRecentFilesMenu = 0;

 public:
  // Why the last walk of the menus did not reach its item.
  const std::string& WalkFailure() const { return walkFailure_; }

  // The windows of the kind of a menu on the screen, with their places, for a message.
  std::string PopupList() {
    std::string text = "menu-like windows:";
    ::Window root, up, *children = nullptr;
    unsigned count = 0;
    XSync(display_, False);
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &up, &children, &count)) return text;
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes a;
      if (XGetWindowAttributes(display_, children[i], &a) && a.map_state == IsViewable && a.override_redirect)
        text += " " + std::to_string(a.width) + "x" + std::to_string(a.height) + "+" + std::to_string(a.x) + "+" +
                std::to_string(a.y);
    }
    if (children) XFree(children);
    return text;
  }

 public:
  // The `level`th open menu window (0 the first one opened), by its place on the screen:
  // each submenu opens right of the one before.
  XWindow Popup(const XWindow& main, int level) {
    std::vector<XWindow> open;
    ::Window root, up, *children = nullptr;
    unsigned count = 0;
    XSync(display_, False);
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &up, &children, &count)) return {};
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes a;
      if (!XGetWindowAttributes(display_, children[i], &a) || a.map_state != IsViewable || !a.override_redirect)
        continue;
      if (a.y < main.y + 2 * kMenuTitleY - 2) continue;  // the opened title on the bar
      XWindow w;
      w.id = children[i];
      w.x = a.x;
      w.y = a.y;
      w.width = a.width;
      w.height = a.height;
      open.push_back(w);
    }
    if (children) XFree(children);
    std::sort(open.begin(), open.end(), [](const XWindow& a, const XWindow& b) { return a.x < b.x; });
    return level < static_cast<int>(open.size()) ? open[static_cast<size_t>(level)] : XWindow{};
  }

  // Chooses row `row` of the `rows` of combo `id` of a dialog shown from `templateName`:
  // the combo clicked, its list opens under the pointer and the row is clicked in it.
  // False when the list did not open or did not close.
  bool ChooseComboRow(const XWindow& dialog, std::string_view templateName, int id, int row, int rows) {
    if (!ClickControl(dialog, templateName, id)) return false;
    XWindow everywhere;
    everywhere.y = -100000;
    XWindow popup;
    if (!WaitUntil([&] { popup = Popup(everywhere, 0); return static_cast<bool>(popup); }, 250)) return false;
    for (int i = 0; i < 5; ++i) PollPause();
    const int y = static_cast<int>((row + 0.5) * popup.height / rows);
    Move(popup, popup.width / 2, y);
    for (int i = 0; i < 5; ++i) PollPause();
    Click(popup, popup.width / 2, y);
    return WaitUntil([&] { return OpenPopups() == 0; }, 250);
  }

  // Menus and other override-redirect windows on the screen.
  int OpenPopups() {
    ::Window root, up, *children = nullptr;
    unsigned count = 0;
    int open = 0;
    XSync(display_, False);
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &up, &children, &count)) return 0;
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes a;
      if (XGetWindowAttributes(display_, children[i], &a) && a.map_state == IsViewable && a.override_redirect)
        ++open;
    }
    if (children) XFree(children);
    return open;
  }
  // Where the titles of the main window's menu bar stand (Tiedosto .. ?), measured from
  // its screenshot.
  static constexpr int kMenuTitleX[] = {33, 124, 207, 262, 323, 386, 463, 544, 618, 679, 729, 767};
  static constexpr int kMenuTitleY = 13;

  // Answers a box whose title holds `titlePart` with `key` (Return takes its default
  // button). False when no such box came.
  bool AnswerBox(std::string_view titlePart, KeySym key = XK_Return, int polls = 500) {
    XWindow box = WaitForWindow(titlePart, polls);
    if (!box) return false;
    Focus(box);
    Key(key);
    return WaitForWindowGone(titlePart, polls);
  }

  // The file chooser (TIKORA_FILE_CHOOSER=fltk) whose title holds `titlePart`: a click in
  // its name field (the chooser comes up centred on the pointer, and a dialog it was
  // opened from may still cover its middle), what was offered erased and `typed` typed (an
  // empty `typed` takes the name offered), shot as `shot` when one is named, then Return.
  // True once the chooser is gone.
  bool ChooseFile(std::string_view titlePart, const std::string& typed, const std::string& shot = {}) {
    const XWindow chooser = WaitForWindow(titlePart);
    if (!chooser) return false;
    WaitUntil([] { return false; }, 15);
    Click(chooser, chooser.width / 2 + 60, 323);
    WaitUntil([] { return false; }, 10);
    if (!typed.empty()) {
      Key(XK_a, ControlMask);
      Key(XK_BackSpace);
      Type(typed);
    }
    WaitUntil([] { return false; }, 10);
    if (!shot.empty()) Screenshot(chooser, shot);
    Key(XK_Return);
    return WaitForWindowGone(titlePart);
  }

  // True when another viewable window stands above `window` in the stacking order and
  // overlaps it: what an operator cannot see there, the keyboard does not reach either.
  bool Covered(const XWindow& window) {
    ::Window root, up, *children = nullptr;
    unsigned count = 0;
    XSync(display_, False);
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &up, &children, &count)) return false;
    // Children come bottom first; a window manager's frame holds its client.
    auto holds = [&](::Window frame, ::Window client) {
      if (frame == client) return true;
      ::Window r, p, *inner = nullptr;
      unsigned n = 0;
      bool found = false;
      if (XQueryTree(display_, frame, &r, &p, &inner, &n))
        for (unsigned i = 0; i < n && !found; ++i) found = inner[i] == client;
      if (inner) XFree(inner);
      return found;
    };
    bool above = false, covered = false;
    for (unsigned i = 0; i < count && !covered; ++i) {
      if (!above) {
        above = holds(children[i], window.id);
        continue;
      }
      XWindowAttributes a;
      if (!XGetWindowAttributes(display_, children[i], &a) || a.map_state != IsViewable) continue;
      covered = a.x < window.x + window.width && window.x < a.x + a.width && a.y < window.y + window.height &&
                window.y < a.y + a.height;
    }
    if (children) XFree(children);
    return covered;
  }

  // Clicks button `index` (0 the first, left) of a message box of `count` buttons, raised
  // first: the buttons stand in one centred row above the box's bottom edge, each at
  // least 80 pixels wide (wider for a long caption, given as `buttonWidth`).
  // A box that another window covers is first moved to the free lower right of the screen.
  void ClickBoxButton(XWindow box, int index, int count, int buttonWidth = 80) {
    const int screenWidth = DisplayWidth(display_, DefaultScreen(display_));
    const int screenHeight = DisplayHeight(display_, DefaultScreen(display_));
    XMoveWindow(display_, box.id, screenWidth - box.width - 10, screenHeight - box.height - 10);
    XSync(display_, False);
    for (int i = 0; i < 10; ++i) PollPause();
    Focus(box);
    const int row = count * (buttonWidth + 8);
    const int x = (box.width - row) / 2 + 4 + index * (buttonWidth + 8) + buttonWidth / 2;
    Click(box, x, box.height - 30);
  }

  // The windows' titles, for messages.
  std::string TitleList() {
    std::string out;
    for (const auto& w : Windows()) out += "[" + w.title + "] ";
    return out;
  }

  static constexpr int kSheetPageLeft = 6;
  static constexpr int kSheetPageTop = 28;

  // Asks the window to close as the title bar's close button does.
  void Close(const XWindow& window) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window.id;
    e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window.id, False, NoEventMask, &e);
    XFlush(display_);
    XSync(display_, False);
  }

  // --- pictures --------------------------------------------------------------------------

  // The window as the server shows it, also written to screenshots/<name>.png in the
  // test's working folder.
  Image Screenshot(const XWindow& window, const std::string& name) {
    Image shot = ShotOf(window);
    if (shot.width < 1) return shot;
    mkdir("screenshots", 0755);
    EXPECT_TRUE(platform::screen::WritePng("screenshots/" + name + ".png", shot.width, shot.height, shot.rgb))
        << name;
    return shot;
  }

  // Waits until the window has been painted: three looks in a row see the same picture
  // (or the window has gone). The looks compare the server's bytes as they come: the
  // status bar's clock changes each second, and looks slowed by a pixel-by-pixel
  // conversion (a test built with the thread sanitizer) never saw three alike in one.
  // The clock's corner is not compared at all: a look at a large window under the address
  // sanitizer on a loaded machine takes longer than a third of a second, and three looks
  // alike between two ticks never came (each wait ran to its bound, minutes long).
  void WaitUntilPainted(const XWindow& window, int polls = 500) {
    ServerImage before;
    int same = 0;
    WaitUntil([&] {
      int width = 0, height = 0;
      ServerImage now(Grab(window, &width, &height));
      if (!now) return true;
      same = SamePicture(now.get(), before.get()) ? same + 1 : 0;
      before = std::move(now);
      return same >= 3;
    }, polls);
  }

  // The window as the server shows it, written nowhere.
  Image ShotOf(const XWindow& window) {
    Image shot;
    int width = 0, height = 0;
    ServerImage image(Grab(window, &width, &height));
    if (!image) return shot;
    shot.width = width;
    shot.height = height;
    shot.rgb.resize(static_cast<size_t>(width) * height * 3);
    unsigned char* out = shot.rgb.data();
    const XImage* x = image.get();
    // A 32-bit picture in this machine's byte order is read a word at a time.
    const bool words = x->bits_per_pixel == 32 && x->byte_order == LSBFirst;
    for (int y = 0; y < height; ++y) {
      const char* row = x->data + static_cast<size_t>(y) * x->bytes_per_line;
      for (int col = 0; col < width; ++col) {
        unsigned long p = 0;
        if (words) {
          uint32_t word;
          std::memcpy(&word, row + static_cast<size_t>(col) * 4, 4);
          p = word;
        } else {
          p = XGetPixel(image.get(), col, y);
        }
        *out++ = static_cast<unsigned char>((p & x->red_mask) >> 16);
        *out++ = static_cast<unsigned char>((p & x->green_mask) >> 8);
        *out++ = static_cast<unsigned char>(p & x->blue_mask);
      }
    }
    return shot;
  }

  // The whole screen, for a step where several windows matter.
  Image ScreenshotAll(const std::string& name) {
    XWindow root;
    root.id = DefaultRootWindow(display_);
    return Screenshot(root, name);
  }

 private:
  struct DestroyImage {
    void operator()(XImage* image) const { XDestroyImage(image); }
  };
  using ServerImage = std::unique_ptr<XImage, DestroyImage>;

  // The window's picture as the server holds it (its part on the screen), or none when
  // the window has gone.
  XImage* Grab(const XWindow& window, int* width, int* height) {
    XSync(display_, False);
    XWindowAttributes a;
    if (!XGetWindowAttributes(display_, window.id, &a)) return nullptr;
    int rootX = 0, rootY = 0;
    ::Window child;
    XTranslateCoordinates(display_, window.id, DefaultRootWindow(display_), 0, 0, &rootX, &rootY, &child);
    *width = std::min(a.width, DisplayWidth(display_, DefaultScreen(display_)) - rootX);
    *height = std::min(a.height, DisplayHeight(display_, DefaultScreen(display_)) - rootY);
    if (*width < 1 || *height < 1) return nullptr;
    return XGetImage(display_, window.id, 0, 0, *width, *height, AllPlanes, ZPixmap);
  }

  // The same picture but for the bottom right, where a main window's status bar shows its
  // clock.
  static bool SamePicture(const XImage* a, const XImage* b) {
    if (!a || !b || a->width != b->width || a->height != b->height || a->bytes_per_line != b->bytes_per_line ||
        a->bits_per_pixel != b->bits_per_pixel)
      return false;
    constexpr int kStatusBarHeight = 24;
    const int whole = std::max(0, a->height - kStatusBarHeight);
    const size_t line = static_cast<size_t>(a->bytes_per_line);
    if (std::memcmp(a->data, b->data, line * whole) != 0) return false;
    // Below, the left half: the status bar's texts, without the clock.
    const size_t left = std::min(line, static_cast<size_t>(a->width / 2) * static_cast<size_t>(a->bits_per_pixel) / 8);
    for (int y = whole; y < a->height; ++y)
      if (std::memcmp(a->data + y * line, b->data + y * line, left) != 0) return false;
    return true;
  }

  KeySym XkbKeycodeToKeysymCompat(KeyCode code, int level) {
    int perCode = 0;
    KeySym* map = XGetKeyboardMapping(display_, code, 1, &perCode);
    KeySym sym = map && level < perCode ? map[level] : NoSymbol;
    if (map) XFree(map);
    return sym;
  }

  KeyCode KeyFor(KeySym sym) {
    KeyCode code = XKeysymToKeycode(display_, sym);
    if (code) return code;
    // Letters the server's keyboard lacks (å, ä, ö on a US map) get a spare key, once:
    // this connection's copy of the map may not know yet of a key given before, so the
    // server's map is asked.
    int first, last, perCode;
    XDisplayKeycodes(display_, &first, &last);
    KeySym* map = XGetKeyboardMapping(display_, first, last - first + 1, &perCode);
    for (int c = first; c <= last; ++c)
      for (int i = 0; i < perCode; ++i)
        if (map[(c - first) * perCode + i] == sym) {
          XFree(map);
          return static_cast<KeyCode>(c);
        }
    KeyCode found = 0;
    for (int c = last; c >= first && !found; --c) {
      bool empty = true;
      for (int i = 0; i < perCode; ++i) empty = empty && map[(c - first) * perCode + i] == NoSymbol;
      if (empty) found = static_cast<KeyCode>(c);
    }
    XFree(map);
    if (!found) return 0;
    KeySym lowerSym, upperSym;
    XConvertCase(sym, &lowerSym, &upperSym);
    KeySym syms[2] = {lowerSym, upperSym};
    XChangeKeyboardMapping(display_, found, 2, syms, 1);
    XSync(display_, False);
    // The program reads the changed map when the server tells it; a key pressed before
    // that would reach it as the old, empty key.
    for (int i = 0; i < 25; ++i) PollPause();
    return found;
  }

  std::string TitleOf(::Window w) {
    Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    Atom netName = XInternAtom(display_, "_NET_WM_NAME", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display_, w, netName, 0, 1024, False, utf8, &type, &format, &count, &after,
                           &data) == Success && data) {
      title.assign(reinterpret_cast<char*>(data), count);
      XFree(data);
      if (!title.empty()) return title;
    }
    char* name = nullptr;
    if (XFetchName(display_, w, &name) && name) {
      title = name;
      XFree(name);
    }
    return title;
  }

  bool OwnedByProgram(::Window w) {
    Atom pidAtom = XInternAtom(display_, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) != Success || !data) {
      return true;  // no pid told: take it
    }
    bool ours = count == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == lastPid_;
    XFree(data);
    return ours || lastPid_ == 0;
  }

  // Top-level client windows: children of the root, or of a window manager's frames.
  void Collect(::Window parent, int depth, std::vector<XWindow>* out) {
    ::Window root, up, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, parent, &root, &up, &children, &count)) return;
    for (unsigned i = 0; i < count; ++i) {
      ::Window w = children[i];
      XWindowAttributes a;
      if (!XGetWindowAttributes(display_, w, &a) || a.map_state != IsViewable) continue;
      std::string title = TitleOf(w);
      if (!title.empty()) {
        if (!OwnedByProgram(w)) continue;
        XWindow found;
        found.id = w;
        found.title = title;
        ::Window child;
        XTranslateCoordinates(display_, w, root, 0, 0, &found.x, &found.y, &child);
        found.width = a.width;
        found.height = a.height;
        out->push_back(found);
      } else if (depth < 2) {
        Collect(w, depth + 1, out);
      }
    }
    if (children) XFree(children);
  }

  std::filesystem::path home_;
  pid_t pid_ = 0;
  pid_t lastPid_ = 0;
  int recentFileItems_ = 0;
  std::optional<int> exitStatus_;
  Display* display_ = nullptr;
};

// An X server of a second workstation's own: each program grabs the capture keys (F10,
// F2) on its server, and on one server only the first would get them. Started with Xvfb
// on a free display number; Display() is empty when none could be had.
class SecondXServer {
 public:
  SecondXServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string fd = std::to_string(fds[1]);
    const int first = 600 + static_cast<int>(getpid() % 300);
    for (int n = first; n < first + 20 && display_.empty(); ++n) {
      const std::string name = ":" + std::to_string(n);
      const char* argv[] = {"Xvfb", name.c_str(), "-displayfd", fd.c_str(), "-screen", "0",
                            "1280x1024x24", "-nolisten", "tcp", "-noreset", nullptr};
      if (posix_spawnp(&pid_, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) break;
      int pipeCopy = dup(fds[0]);
      std::string written;
      char c;
      // The number comes when the server is ready; nothing when it gave up.
      pollfd p = {pipeCopy, POLLIN, 0};
      while (poll(&p, 1, 10000) > 0 && read(pipeCopy, &c, 1) == 1 && c != '\n') written += c;
      close(pipeCopy);
      if (!written.empty()) {
        display_ = ":" + written;
      } else {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = 0;
      }
    }
    close(fds[0]);
    close(fds[1]);
  }
  SecondXServer(const SecondXServer&) = delete;
  SecondXServer& operator=(const SecondXServer&) = delete;
  ~SecondXServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& Display() const { return display_; }

  // Runs `start` with DISPLAY naming this server: a RealProgram started there, and its
  // connection to the server, both take it.
  template <typename Start>
  bool Run(Start start) const {
    const std::string own = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    setenv("DISPLAY", display_.c_str(), 1);
    const bool started = start();
    setenv("DISPLAY", own.c_str(), 1);
    return started;
  }

 private:
  pid_t pid_ = 0;
  std::string display_;
};

// Owns the X clipboard as a spreadsheet or a browser would, answering the program's
// requests with UTF-8 text, until it is destroyed.
class XClipboardOwner {
 public:
  explicit XClipboardOwner(std::string utf8) : text_(std::move(utf8)) {
    display_ = XOpenDisplay(nullptr);
    if (!display_) return;
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
    utf8_ = XInternAtom(display_, "UTF8_STRING", False);
    targets_ = XInternAtom(display_, "TARGETS", False);
    textAtom_ = XInternAtom(display_, "TEXT", False);
    XSetSelectionOwner(display_, clipboard_, window_, CurrentTime);
    XSync(display_, False);
    owned_ = XGetSelectionOwner(display_, clipboard_) == window_;
    thread_ = std::thread([this] { Serve(); });
  }
  XClipboardOwner(const XClipboardOwner&) = delete;
  XClipboardOwner& operator=(const XClipboardOwner&) = delete;
  ~XClipboardOwner() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (display_) XCloseDisplay(display_);
  }
  bool Owned() const { return owned_; }
  // How many requests for the text were answered.
  int Served() const { return served_; }

 private:
  void Serve() {
    pollfd p{ConnectionNumber(display_), POLLIN, 0};
    while (!stop_) {
      while (XPending(display_)) {
        XEvent e;
        XNextEvent(display_, &e);
        if (e.type == SelectionRequest) Answer(e.xselectionrequest);
      }
      poll(&p, 1, 20);
    }
  }

  void Answer(const XSelectionRequestEvent& request) {
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = request.display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    const Atom property = request.property != None ? request.property : request.target;
    reply.property = None;
    if (request.target == targets_) {
      Atom offered[] = {targets_, utf8_, XA_STRING, textAtom_};
      XChangeProperty(display_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(offered), 4);
      reply.property = property;
    } else if (request.target == utf8_ || request.target == XA_STRING || request.target == textAtom_) {
      XChangeProperty(display_, request.requestor, property, request.target == XA_STRING ? XA_STRING : utf8_, 8,
                      PropModeReplace, reinterpret_cast<const unsigned char*>(text_.data()),
                      static_cast<int>(text_.size()));
      reply.property = property;
      ++served_;
    }
    XSendEvent(display_, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(display_);
  }

  std::string text_;
  Display* display_ = nullptr;
  ::Window window_ = 0;
  Atom clipboard_ = 0, utf8_ = 0, targets_ = 0, textAtom_ = 0;
  bool owned_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<int> served_{0};
  std::thread thread_;
};

}  // namespace tikora::program
