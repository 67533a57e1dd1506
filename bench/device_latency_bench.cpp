// From a device's line to its row on the screen: a 20,000-competitor competition opened
// by the program's own start-up, two Timy readers bound in Tikora.ini to pseudo-terminals
// and delivering 500 lines a second together. Each line's time runs from the write of its
// last byte to the first paint of the main window (the headless window layer's surface)
// that shows its row: the device thread reads and decodes it, posts it, the main loop
// hands it to the time list and repaints the view. The least this path can take is a
// bare pty write-to-read round trip, measured in the same run.
#include <benchmark/benchmark.h>

#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "mainwindow/device_wiring.h"
#include "mainwindow/startup.h"
#include "services/time_list.h"
#include "platform/window/backend.h"
#include "platform/window/paint.h"
#include "platform/window/window.h"
#include "results/comments.h"

namespace {

using namespace tikora;
using Clock = std::chrono::steady_clock;

constexpr int kCompetitors = 20000;
constexpr int kClasses = 100;
constexpr int kReaders = 2;
constexpr int kLinesPerSecond = 500;  // both readers together
constexpr int kLines = 5000;          // ten seconds of reads

struct Pty {
  int master = -1;
  int slave = -1;
  std::string path;
  bool Open() {
    char name[256];
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return false;
    path = name;
    return true;
  }
  ~Pty() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
};

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t at = std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())));
  return values[at];
}

// The bare path: a line written to a pty's master and read whole from its raw slave by a
// thread waiting in poll, as a device thread waits.
std::vector<double> BareRoundTrips(int count) {
  Pty pty;
  std::vector<double> out;
  if (!pty.Open()) return out;
  termios raw{};
  tcgetattr(pty.slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(pty.slave, TCSANOW, &raw);
  const std::string line = " 0000 C1  12:00:00.0000 00\r";
  std::atomic<int64_t> written{0};
  std::vector<int64_t> arrived;
  std::thread reader([&] {
    std::string got;
    char buffer[256];
    while (static_cast<int>(arrived.size()) < count) {
      pollfd p{pty.slave, POLLIN, 0};
      if (poll(&p, 1, 1000) <= 0) break;
      const ssize_t n = read(pty.slave, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<size_t>(n));
      size_t end;
      while ((end = got.find('\r')) != std::string::npos) {
        got.erase(0, end + 1);
        arrived.push_back(Clock::now().time_since_epoch().count());
      }
    }
  });
  std::vector<int64_t> sent;
  for (int i = 0; i < count; ++i) {
    if (write(pty.master, line.data(), line.size()) != static_cast<ssize_t>(line.size())) break;
    sent.push_back(Clock::now().time_since_epoch().count());
    usleep(1000000 / kLinesPerSecond);
  }
  reader.join();
  for (size_t i = 0; i < std::min(sent.size(), arrived.size()); ++i)
    out.push_back(std::max<double>(0, static_cast<double>(arrived[i] - sent[i])) / 1e6);
  return out;
}

// The competition, its Tikora.ini with the two readers, in a folder of its own.
std::string PrepareFolder(const std::vector<Pty>& ptys) {
  std::string pattern = "/tmp/tikora_device_latency_bench_XXXXXX";
  const std::string folder = mkdtemp(pattern.data());
  Event().Reset(kCompetitors + 10, kClasses + 1);
  Times().Reset();
  for (int k = 0; k < kClasses; ++k) CreateClass(0, "S" + std::to_string(k + 1), 0);
  for (int i = 0; i < kCompetitors; ++i) {
    const int at = AddCompetitor(1 + i % kClasses, i + 1, "Hiihtaja " + std::to_string(i), false);
    CompetitorAt(at).startTime = 10 * 360000 + (i / kClasses) * 3000;
  }
  const std::string file = folder + "/kisa.dat";
  SaveCompetitionFile(file);
  Event().Reset();
  std::ofstream ini(folder + "/Tikora.ini", std::ios::binary);
  ini << "[Tulostus]\r\nTiedosto=" << folder << "/tuloste.txt\r\n[Oletus]\r\nMaximi=" << kCompetitors + 100
      << "\r\nMaximiSarjat=" << kClasses + 1 << "\r\n";
  for (int r = 0; r < kReaders; ++r) ini << "COM" << r + 1 << "=144\r\n";
  for (int r = 0; r < kReaders; ++r)
    ini << "[COM" << r + 1 << "]\r\nLaite=" << ptys[static_cast<size_t>(r)].path << "\r\nKanavasarake=8\r\n";
  return folder;
}

// Each line's time of day, a second apart from 12:00:00 on: unique in whatever precision
// the list shows it, and written as the list writes it.
std::string ClockText(int line) {
  const int seconds = 12 * 3600 + line;
  char text[16];
  std::snprintf(text, sizeof text, "%02d.%02d.%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

void BM_DeviceLineToPaintedRow(benchmark::State& state) {
  std::vector<Pty> ptys(kReaders);
  for (Pty& p : ptys)
    if (!p.Open()) {
      state.SkipWithError("no pseudo-terminal");
      return;
    }
  const std::vector<double> bare = BareRoundTrips(2000);
  const std::filesystem::path before = std::filesystem::current_path();
  const std::string folder = PrepareFolder(ptys);
  setenv("TIKORA_HOME", folder.c_str(), 1);
  std::filesystem::current_path(folder);
  platform::ResetWindowSystem();
  // A question or a message box would wait for an operator: it fails the benchmark.
  std::string fault;
  platform::SetFailureHook([&fault](const std::string& what) { fault = what; });
  int exitCode = 0;
  if (!StartProgram(folder + "/kisa.dat", true, &exitCode)) {
    state.SkipWithError("the program did not start");
    return;
  }
  const platform::Hwnd main = MainWindow();
  const bool opened = Event().CompetitorCount() == kCompetitors;
  if (!opened) state.SkipWithError(("the competition was not opened: " + fault).c_str());

  std::vector<double> latencies;
  size_t seen = 0;
  int scrolledPast = 0;
  for (auto _ : state) {
    if (!opened) break;
    // Lines and their write times by the text the row shows.
    std::mutex lock;
    std::map<std::string, int64_t> pending;
    std::atomic<int> sent{0};
    std::thread writer([&] {
      const auto period = std::chrono::nanoseconds(1000000000LL / kLinesPerSecond);
      auto next = Clock::now();
      for (int i = 0; i < kLines; ++i) {
        std::string text = ClockText(i);
        // Timy: bib, channel, time of day with ten-thousandths, day.
        std::string clock = text;
        clock[2] = clock[5] = ':';
        const std::string line = " 0000 C1  " + clock + ".0000 00\r";
        const int master = ptys[static_cast<size_t>(i % kReaders)].master;
        {
          std::lock_guard<std::mutex> hold(lock);
          if (write(master, line.data(), line.size()) != static_cast<ssize_t>(line.size())) break;
          pending[text] = Clock::now().time_since_epoch().count();
        }
        sent = i + 1;
        next += period;
        std::this_thread::sleep_until(next);
      }
    });
    // The program's loop, looking at each paint of the main window for the rows it shows.
    const auto giveUp = Clock::now() + std::chrono::seconds(kLines / kLinesPerSecond + 10);
    while (latencies.size() - seen < static_cast<size_t>(kLines) && Clock::now() < giveUp) {
      bool painted = false;
      while (platform::PumpOne()) painted = true;
      if (painted) {
        const int64_t now = Clock::now().time_since_epoch().count();
        std::lock_guard<std::mutex> hold(lock);
        std::string latest;
        for (const platform::DrawnText& t : platform::GetWindowSurface(main).Texts()) {
          for (size_t at = 0; at + 8 <= t.text.size(); ++at) {
            if (t.text[at + 2] != '.' || t.text[at + 5] != '.') continue;
            auto it = pending.find(t.text.substr(at, 8));
            if (it == pending.end()) continue;
            latest = std::max(latest, it->first);
            latencies.push_back(static_cast<double>(now - it->second) / 1e6);
            pending.erase(it);
          }
        }
        // Lines whose rows came in one pump with more than the view holds were scrolled
        // past before a paint showed them: they count when a later row is shown.
        for (auto it = pending.begin(); it != pending.end() && it->first < latest; it = pending.erase(it)) {
          latencies.push_back(static_cast<double>(now - it->second) / 1e6);
          ++scrolledPast;
        }
      }
      platform::GetBackend().WaitForEvents(0, 5);
    }
    writer.join();
    if (!fault.empty())
      state.SkipWithError(fault.c_str());
    else if (latencies.size() - seen < static_cast<size_t>(kLines))
      state.SkipWithError(("rows shown for " + std::to_string(latencies.size() - seen) + " of " +
                           std::to_string(sent.load()) + " lines")
                              .c_str());
    seen = latencies.size();
  }

  const double p99 = Percentile(latencies, 0.99);
  const double bareP99 = Percentile(bare, 0.99);
  state.counters["p50_ms"] = Percentile(latencies, 0.50);
  state.counters["p99_ms"] = p99;
  state.counters["max_ms"] = latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end());
  state.counters["scrolled_past"] = scrolledPast;
  state.counters["bare_p50_ms"] = Percentile(bare, 0.50);
  state.counters["bare_p99_ms"] = bareP99;
  state.counters["p99_vs_bare"] = bareP99 > 0 ? p99 / bareP99 : 0;
  const double bareP50 = Percentile(bare, 0.50);
  state.counters["p50_vs_bare"] = bareP50 > 0 ? Percentile(latencies, 0.50) / bareP50 : 0;
  state.SetItemsProcessed(static_cast<int64_t>(latencies.size()));

  DisconnectDevices();
  if (platform::IsWindow(main)) platform::DestroyWindow(main);
  platform::ResetWindowSystem();
  // The program's comments file stays named after its window is gone: the benchmarks
  // after this one are not to follow the comments of a folder removed here.
  CommentFile().Reset();
  std::filesystem::current_path(before);
  unsetenv("TIKORA_HOME");
  Event().Reset();
  Times().Reset();
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_DeviceLineToPaintedRow)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
