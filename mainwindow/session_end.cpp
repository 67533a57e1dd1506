#include "mainwindow/session_end.h"

#include <csignal>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

#include "core/log.h"
#include "services/settings.h"
#include "mainwindow/startup.h"
#include "platform/codepage.h"
#include "platform/ini.h"
#include "services/session_marker.h"

namespace tikora {

using namespace platform;

namespace {

constexpr char kSessionEndByte = 'E';
constexpr char kStopByte = 'Q';

struct SessionEndState {
  int pipe[2] = {-1, -1};
  std::thread watcher;
  struct sigaction oldTerm {};
  struct sigaction oldHup {};
  // A signal that comes before the main window exists waits for it.
  std::mutex mutex;
  Hwnd window = 0;
  bool pending = false;
  bool posted = false;
};

SessionEndState& SessionEnd() {
  static SessionEndState state;
  return state;
}

// Only what is safe in a signal handler: one write to the pipe, whose end it finds here.
volatile std::sig_atomic_t g_signalPipe = -1;

void OnSignal(int) {
  const int saved = errno;
  const char byte = kSessionEndByte;
  if (g_signalPipe >= 0) (void)!write(g_signalPipe, &byte, 1);
  errno = saved;
}

// Posts once: a second signal while the first is being handled changes nothing.
void PostWhenPossible(SessionEndState& s) {
  if (s.pending && s.window && !s.posted) s.posted = PostMessage(s.window, MsgSessionEnd, 0, 0);
}

void Watch(int readEnd) {
  SessionEndState& s = SessionEnd();
  for (;;) {
    char byte = 0;
    const ssize_t n = read(readEnd, &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || byte == kStopByte) return;
    std::lock_guard<std::mutex> lock(s.mutex);
    s.pending = true;
    PostWhenPossible(s);
  }
}

}  // namespace

bool InstallSessionEndSignals(Hwnd mainWindow) {
  SessionEndState& s = SessionEnd();
  if (s.watcher.joinable()) {
    SetSessionEndWindow(mainWindow);
    return true;
  }
  if (::pipe2(s.pipe, O_CLOEXEC) != 0) return false;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.window = mainWindow;
    s.pending = s.posted = false;
  }
  g_signalPipe = s.pipe[1];
  s.watcher = std::thread(Watch, s.pipe[0]);
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, &s.oldTerm);
  sigaction(SIGHUP, &action, &s.oldHup);
  return true;
}

void SetSessionEndWindow(Hwnd mainWindow) {
  SessionEndState& s = SessionEnd();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.window = mainWindow;
  PostWhenPossible(s);
}

void RemoveSessionEndSignals() {
  SessionEndState& s = SessionEnd();
  if (!s.watcher.joinable()) return;
  sigaction(SIGTERM, &s.oldTerm, nullptr);
  sigaction(SIGHUP, &s.oldHup, nullptr);
  const char byte = kStopByte;
  (void)!write(s.pipe[1], &byte, 1);
  s.watcher.join();
  g_signalPipe = -1;
  close(s.pipe[0]);
  close(s.pipe[1]);
  s.pipe[0] = s.pipe[1] = -1;
}

namespace {
// A box would wait for an operator who has gone: a failed save is logged.
void LogNotice(const OperatorMessage& m) { AppendLog("Virhe:", Utf8ToCp1252(m.caption + " " + m.text).c_str()); }
}  // namespace

void SaveWhenDisplayLost() {
  const Hwnd window = MainWindow();
  if (!window) return;
  const int saved = EmergencySave(window, LogNotice);
  AppendLog("N\xe4ytt\xf6yhteys katkesi:", saved == kNothingToRescue ? "ei tallentamattomia muutoksia"
                                       : saved >= 0                  ? "kilpailu talletettu recovery.tmp"
                                                                     : "talletus ep\xe4onnistui");
}

LResult OnSessionEnd(Hwnd window, uint32_t, WParam, LParam) {
  EmergencySave(window, LogNotice);
  // Nobody is there to answer: the program closes as after the operator's consent.
  CloseMainWindow(window);
  return 0;
}

}  // namespace tikora
