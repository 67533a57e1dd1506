// The real program's start-up under an X server of the benchmark's own (Xvfb): the
// `tikora` binary is started on a competition of 20,000 competitors in 100 classes with
// a 200,000-row time list, and timed from its exec to its main window painted with the
// file, then from the menu command to the class situation window of the largest class
// painted with its competitors. The least work of the start is reading the same files'
// bytes, measured in the same run. With `linked` the finished half of the field holds a
// row of the list each, as after a restart in the middle of a race: each such line of the
// time-list file names its bib.
//
// The program is found by TIKORA_PROGRAM, else as `tikora` beside this benchmark binary.
// The benchmark binary does not link Xlib, so the few calls it makes are looked up at run
// time in libX11 and libXtst.
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "services/time_list.h"

extern char** environ;

namespace {

using namespace tikora;
using Clock = std::chrono::steady_clock;

constexpr int kCompetitors = 20000;
constexpr int kClasses = 100;
constexpr int kTimeRows = 200000;
constexpr int kLargestClass = 1000;  // class 1; the other classes share the rest

// The Xlib and XTest calls, looked up in the shared libraries.
struct XCalls {
  decltype(&XOpenDisplay) open = nullptr;
  decltype(&XCloseDisplay) close = nullptr;
  decltype(&XQueryTree) queryTree = nullptr;
  decltype(&XGetWindowAttributes) attributes = nullptr;
  decltype(&XFetchName) fetchName = nullptr;
  decltype(&XFree) free = nullptr;
  decltype(&XGetImage) getImage = nullptr;
  decltype(&XSync) sync = nullptr;
  decltype(&XKeysymToKeycode) keycode = nullptr;
  decltype(&XSetErrorHandler) errorHandler = nullptr;
  int (*fakeKey)(Display*, unsigned, Bool, unsigned long) = nullptr;

  bool Load() {
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    if (!x11 || !xtst) return false;
    open = reinterpret_cast<decltype(open)>(dlsym(x11, "XOpenDisplay"));
    close = reinterpret_cast<decltype(close)>(dlsym(x11, "XCloseDisplay"));
    queryTree = reinterpret_cast<decltype(queryTree)>(dlsym(x11, "XQueryTree"));
    attributes = reinterpret_cast<decltype(attributes)>(dlsym(x11, "XGetWindowAttributes"));
    fetchName = reinterpret_cast<decltype(fetchName)>(dlsym(x11, "XFetchName"));
    free = reinterpret_cast<decltype(free)>(dlsym(x11, "XFree"));
    getImage = reinterpret_cast<decltype(getImage)>(dlsym(x11, "XGetImage"));
    sync = reinterpret_cast<decltype(sync)>(dlsym(x11, "XSync"));
    keycode = reinterpret_cast<decltype(keycode)>(dlsym(x11, "XKeysymToKeycode"));
    errorHandler = reinterpret_cast<decltype(errorHandler)>(dlsym(x11, "XSetErrorHandler"));
    fakeKey = reinterpret_cast<decltype(fakeKey)>(dlsym(xtst, "XTestFakeKeyEvent"));
    return open && close && queryTree && attributes && fetchName && free && getImage && sync && keycode &&
           errorHandler && fakeKey;
  }
};

XCalls& X() {
  static XCalls calls;
  return calls;
}

// A window that goes between two requests is no fault of the benchmark.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// An Xvfb of the benchmark's own, as long as the benchmark runs.
class Server {
 public:
  ~Server() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool Start(std::string* display) {
    for (int n = 600 + static_cast<int>(getpid() % 300); n < 620 + static_cast<int>(getpid() % 300); ++n) {
      int fds[2];
      if (pipe(fds) != 0) return false;
      const std::string name = ":" + std::to_string(n), fd = std::to_string(fds[1]);
      const char* argv[] = {"Xvfb", name.c_str(), "-displayfd", fd.c_str(), "-screen", "0",
                            "1280x1024x24", "-nolisten", "tcp", "-noreset", nullptr};
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
      const int failed = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
      posix_spawn_file_actions_destroy(&actions);
      close(fds[1]);
      if (failed != 0) {
        close(fds[0]);
        pid_ = 0;
        return false;
      }
      std::string written;
      char c;
      while (read(fds[0], &c, 1) == 1 && c != '\n') written += c;
      close(fds[0]);
      if (!written.empty()) {
        *display = ":" + written;
        return true;
      }
      waitpid(pid_, nullptr, 0);
      pid_ = 0;
    }
    return false;
  }

 private:
  pid_t pid_ = 0;
};

struct Shown {
  ::Window id = 0;
  int width = 0, height = 0;
};

// The last viewable top-level window whose title holds `part`.
Shown FindWindow(Display* display, const std::string& part) {
  Shown found;
  ::Window root, parent, *children = nullptr;
  unsigned count = 0;
  if (!X().queryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return found;
  for (unsigned i = count; i-- > 0 && !found.id;) {
    XWindowAttributes a;
    if (!X().attributes(display, children[i], &a) || a.map_state != IsViewable) continue;
    char* name = nullptr;
    if (!X().fetchName(display, children[i], &name) || !name) continue;
    if (std::strstr(name, part.c_str())) found = {children[i], a.width, a.height};
    X().free(name);
  }
  if (children) X().free(children);
  return found;
}

// Dark pixels (text) in the middle band of the window, away from its menu, toolbar and
// status bar, between columns `left` and `right`: the rows of a filled list. A window
// not yet painted at all shows what lies under it (the server keeps no background for
// it), or is dark throughout and counts as none.
int DarkPixels(Display* display, const Shown& w, int left, int right) {
  const int top = w.height * 3 / 10, height = w.height / 2;
  if (height < 1 || w.width < 1) return 0;
  XImage* image = X().getImage(display, w.id, 0, top, static_cast<unsigned>(w.width), static_cast<unsigned>(height),
                               AllPlanes, ZPixmap);
  if (!image) return 0;
  int dark = 0, light = 0;
  for (int y = 0; y < image->height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(image->data + static_cast<ptrdiff_t>(y) * image->bytes_per_line);
    for (int x = left; x < std::min(right, image->width); ++x) {
      const uint32_t p = row[x], sum = ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
      dark += sum < 200;
      light += sum > 600;
    }
  }
  const int area = (std::min(right, image->width) - left) * image->height;
  image->f.destroy_image(image);
  return light > area / 2 ? dark : 0;
}

// Waits until a window whose title holds `part` shows at least `minimum` pixels of text;
// false when the program ended or the bound passed.
bool WaitForPainted(Display* display, const std::string& part, int left, int right, int minimum, pid_t program) {
  const auto giveUp = Clock::now() + std::chrono::seconds(60);
  while (Clock::now() < giveUp) {
    X().sync(display, False);
    if (Shown w = FindWindow(display, part); w.id && DarkPixels(display, w, left, right) >= minimum) return true;
    if (waitpid(program, nullptr, WNOHANG) == program) return false;
    usleep(1000);
  }
  return false;
}

void Key(Display* display, KeySym sym, bool alt = false) {
  const unsigned altCode = X().keycode(display, XK_Alt_L), code = X().keycode(display, sym);
  if (alt) X().fakeKey(display, altCode, True, 0);
  X().fakeKey(display, code, True, 0);
  X().fakeKey(display, code, False, 0);
  if (alt) X().fakeKey(display, altCode, False, 0);
  X().sync(display, False);
}

std::string ProgramPath() {
  if (const char* given = std::getenv("TIKORA_PROGRAM")) return given;
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "tikora").string();
}

// The competition and its time list in a folder of their own, with the shipped
// Tikora.ini; the path of the competition file.
std::string MakeCompetition(const std::string& folder, const std::string& program, bool linked) {
  Event().Reset(kCompetitors + 10, kClasses + 1);
  Times().Reset();
  for (int k = 0; k < kClasses; ++k) CreateClass(0, "S" + std::to_string(k + 1), 0);
  for (int i = 0; i < kCompetitors; ++i) {
    const int cls = i < kLargestClass ? 1 : 2 + i % (kClasses - 1);
    const int at = AddCompetitor(cls, i + 1, "Hiihtaja " + std::to_string(i), false);
    CompetitorAt(at).startTime = 10 * 360000 + (i % 500) * 3000;
    // Half of the field has finished: the situation window places them.
    if (i % 2 == 0) CompetitorAt(at).finishTime = 11 * 360000 + (i * 37) % 180000;
  }
  TimeValue t = 10 * 360000;
  for (int r = 0; r < kTimeRows; ++r) {
    TimeEntry* row = InsertTimeEntry(t += 1 + r % 3, false);
    // Every 20th row given to the next finished competitor (the even ones).
    if (linked && r % 20 == 0 && r / 10 < kCompetitors) {
      row->competitor = static_cast<int16_t>(r / 10);
      row->flags |= kEntryInUse | kEntryAssigned;
      row->SetUse(kUseFinish);
    }
  }
  const std::string file = folder + "/kisa.dat";
  SaveCompetitionFile(file);
  WriteTimeListFile(file);
  Event().Reset();
  Times().Reset();
  // The shipped settings, from TIKORA_SOURCE or the source tree the program was built from.
  std::string source = std::getenv("TIKORA_SOURCE") ? std::getenv("TIKORA_SOURCE") : "";
  if (source.empty()) {
    std::ifstream cache(std::filesystem::path(program).parent_path() / "CMakeCache.txt");
    const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
    for (std::string line; std::getline(cache, line);)
      if (line.rfind(key, 0) == 0) source = line.substr(key.size());
  }
  // Its capacity made room for the field.
  std::ifstream shipped(std::filesystem::path(source) / "share" / "Tikora.ini", std::ios::binary);
  if (!shipped) return file;
  std::ofstream ini(folder + "/Tikora.ini", std::ios::binary);
  for (std::string line; std::getline(shipped, line);) {
    if (line.rfind("Maximi=", 0) == 0) line = "Maximi=" + std::to_string(kCompetitors + 100) + "\r";
    if (line.rfind("MaximiSarjat=", 0) == 0) line = "MaximiSarjat=" + std::to_string(kClasses + 1) + "\r";
    ini << line << '\n';
  }
  return file;
}

double ReadBytesMs(const std::vector<std::string>& files) {
  const auto start = Clock::now();
  size_t total = 0;
  for (const std::string& f : files) {
    std::ifstream in(f, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    total += s.str().size();
  }
  benchmark::DoNotOptimize(total);
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_ProgramStartup(benchmark::State& state) {
  const std::string program = ProgramPath();
  if (!std::filesystem::exists(program)) {
    state.SkipWithError(("no program at " + program + " (TIKORA_PROGRAM)").c_str());
    return;
  }
  if (!X().Load()) {
    state.SkipWithError("libX11 or libXtst cannot be loaded");
    return;
  }
  Server server;
  std::string displayName;
  if (!server.Start(&displayName)) {
    state.SkipWithError("Xvfb did not start");
    return;
  }
  X().errorHandler(IgnoreErrors);
  Display* display = X().open(displayName.c_str());
  if (!display) {
    state.SkipWithError("no display connection");
    return;
  }
  std::string pattern = "/tmp/tikora_startup_bench_XXXXXX";
  const std::string folder = mkdtemp(pattern.data());
  const std::string file = MakeCompetition(folder, program, state.range(0) != 0);
  if (!std::filesystem::exists(folder + "/Tikora.ini")) {
    state.SkipWithError("no shipped Tikora.ini (TIKORA_SOURCE)");
    return;
  }

  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "TIKORA_HOME=", 12) != 0 && std::strncmp(*e, "DISPLAY=", 8) != 0) env.emplace_back(*e);
  env.push_back("TIKORA_HOME=" + folder);
  env.push_back("DISPLAY=" + displayName);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = {program, file};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  double mainMs = 0, situationMs = 0, readMs = 0;
  int runs = 0;
  for (auto _ : state) {
    readMs += ReadBytesMs({file, folder + "/kisa.klo"});
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (folder + "/program-output.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    pid_t pid = 0;
    const auto start = Clock::now();
    const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    std::filesystem::current_path(before);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
      state.SkipWithError("the program could not be started");
      break;
    }
    // The main window's title names the file; its time list shows rows.
    const bool mainShown = WaitForPainted(display, "kisa", 0, 800, 400, pid);
    const auto mainPainted = Clock::now();
    bool situationShown = false;
    if (mainShown) {
      // Kilpailu > Sarjan tilanne by the keyboard; the window opens on class 1.
      Key(display, XK_k, true);
      Key(display, XK_t);
      // Its list's names and clubs lie right of the menu that opened it, where the main
      // window under it is blank.
      situationShown = WaitForPainted(display, "1: S1", 430, 780, 400, pid);
    }
    const auto situationPainted = Clock::now();
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    if (!mainShown || !situationShown) {
      state.SkipWithError(mainShown ? "no class situation window" : "no main window with the competition");
      break;
    }
    const double exec = std::chrono::duration<double>(mainPainted - start).count();
    state.SetIterationTime(exec);
    mainMs += exec * 1000;
    situationMs += std::chrono::duration<double, std::milli>(situationPainted - mainPainted).count();
    ++runs;
  }
  if (runs > 0) {
    state.counters["main_window_ms"] = mainMs / runs;
    state.counters["class_situation_ms"] = situationMs / runs;
    state.counters["exec_to_situation_ms"] = (mainMs + situationMs) / runs;
    state.counters["read_bytes_ms"] = readMs / runs;
    state.counters["main_vs_read"] = readMs > 0 ? mainMs / readMs : 0;
  }
  X().close(display);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ProgramStartup)->ArgName("linked")->Arg(0)->Arg(1)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
