// A workstation that was away catches up: A holds 10,000 changes in its journal that B
// lacks. Both are the program itself in a process of its own. A's row to B is in its list
// but closed ("suljettu", as a row the operator closed while B was away), so the finishes
// given at A wait in its journal and in B's outbox; then B starts, listening, and A's row
// is connected again ("Yhdistä valitut"). A's connection asks what B holds, B answers,
// and A sends from its journal what B lacks, each change answered, before the outbox.
// The time is taken from the connect until B holds the same competition as A. Beside it,
// the same blocks over a bare loopback socket, the receiver writing them to a file and
// syncing it once at the end: the least a catch-up that keeps what it answered needs.
//
// Counters: "equal" 1 when B became equal within the bound (120 s), else 0 and the time
// is the bound; "unequal_at_b" the rows of B's competition that then differ from A's;
// "waiting_at_a" the blocks in A's outbox for B before the connect (each change once);
// "outbox_drained_ms" when A's outbox for B was empty after the connect (the blocks whose
// change the catch-up gave leave it unsent).
//
// TIKORA_BENCH_HOLD_MS=<ms> prints the two workstations' process ids before the connect
// and waits that long, for attaching strace or perf to them.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "bench/baseline.h"
#include "bench/workstations.h"

#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/result_computation.h"
#include "core/text_utils.h"
#include "network/tests/workstation_process.h"
#include "platform/window/window.h"

namespace {

using namespace tikora;

// Competitors changed (50 finishes each); the competition holds as many as the run's argument.
constexpr int kCompetitors = 200;
constexpr int kChanges = 10000;
constexpr int kBoundMs = 120000;

// The catch-up's blocks over a bare loopback socket, streamed without waiting for
// answers; the receiver appends what it reads to a file and syncs it once all is there.
class BareCatchUp {
 public:
  // A 10-byte header, a 64-byte record, its stamp (19), origin (18) and sender (14) marks.
  static constexpr size_t kBlock = 125;

  explicit BareCatchUp(const std::string& path) {
    sockaddr_in address;
    const int listener = tikora::bench::BoundLoopbackSocket(&address);
    listen(listener, 1);
    sender_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    setsockopt(sender_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    connect(sender_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    const int receiver = accept(listener, nullptr, nullptr);
    close(listener);
    file_ = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    reader_ = std::thread([this, receiver] {
      char buffer[65536];
      ssize_t n;
      while ((n = read(receiver, buffer, sizeof buffer)) > 0) {
        if (write(file_, buffer, static_cast<size_t>(n)) != n) break;
        received_ += static_cast<size_t>(n);
        if (received_ >= expected_) {
          fdatasync(file_);
          synced_ = received_.load();
        }
      }
      close(receiver);
    });
  }
  ~BareCatchUp() {
    shutdown(sender_, SHUT_WR);
    reader_.join();
    close(sender_);
    close(file_);
  }

  void Send(int blocks) {
    const std::string block(kBlock, 'V');
    expected_ = received_ + static_cast<size_t>(blocks) * kBlock;
    for (int i = 0; i < blocks; ++i)
      if (write(sender_, block.data(), block.size()) < 0) return;
    while (synced_ < expected_) std::this_thread::yield();
  }

 private:
  int sender_ = -1;
  int file_ = -1;
  std::thread reader_;
  std::atomic<size_t> received_{0}, synced_{0}, expected_{~size_t{0}};
};

// The process ids of the workstations started in `folder`, for attaching a tracer.
std::string ProcessIds(const std::string& folder) {
  std::string ids;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    std::ifstream in(entry.path() / "cmdline", std::ios::binary);
    const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (line.find(folder + "/kisa.dat") != std::string::npos && line.find("program") != std::string::npos)
      ids += (ids.empty() ? "" : ",") + entry.path().filename().string();
  }
  return ids;
}

int Pending(testing::WorkstationProcess& w) {
  const std::string reply = w.Command("pending");
  return reply.rfind("pending ", 0) == 0 ? atoi(reply.c_str() + 8) : -1;
}

void BM_AwayWorkstationCatchesUpTenThousandChanges(benchmark::State& state) {
  namespace fs = std::filesystem;
  // Under TMPDIR when set (a memory file system there shows the time without disk syncs).
  const char* temporary = getenv("TMPDIR");
  std::string folderTemplate = std::string(temporary && *temporary ? temporary : "/tmp") + "/tikora_catch_up_XXXXXX";
  const std::string root = mkdtemp(folderTemplate.data());
  platform::ResetWindowSystem();
  platform::SetFailureHook([](const std::string&) {});

  // The starting competition at every workstation.
  const std::string start = root + "/alku.dat";
  if (!tikora::bench::SaveStartingCompetition("CATCH", static_cast<int>(state.range(0)), start)) {
    state.SkipWithError("the starting competition could not be saved");
    return;
  }

  const uint16_t portB = tikora::bench::FreePort();
  const std::string folderA = root + "/A", folderB = root + "/B";
  for (const std::string& folder : {folderA, folderB}) {
    fs::create_directories(folder);
    fs::copy_file(start, folder + "/kisa.dat");
  }
  {
    // A sends to B, the row closed: no connect at the start.
    std::ofstream ini(folderA + "/Tikora.ini", std::ios::binary);
    ini << tikora::bench::CapacitySettings(static_cast<int>(state.range(0))) << "[Tulostus]\r\nTiedosto=" << folderA << "/tuloste.txt\r\n[Network]\r\nActive=1\r\nKuittaus=1\r\nJatko=1\r\n"
        << "Send_IP_1=127.0.0.1:" << portB << "\r\n";
  }
  {
    std::ofstream ini(folderB + "/Tikora.ini", std::ios::binary);
    ini << tikora::bench::CapacitySettings(static_cast<int>(state.range(0))) << "[Tulostus]\r\nTiedosto=" << folderB << "/tuloste.txt\r\n[Network]\r\nListening=1\r\nPortti=" << portB
        << "\r\nKuittaus=1\r\nJatko=1\r\n";
  }

  testing::WorkstationProcess a(folderA, folderA + "/kisa.dat");
  a.Command("port");
  // 10,000 finishes at A while B is away, 50 for each competitor, each a change of its own.
  double taken = 0;
  for (int i = 0; i < kChanges; ++i)
    taken += a.Command("finish 1 " + std::to_string(1 + i % kCompetitors) + " " + std::to_string(4000000 + i)) == "ok";
  const double waiting = Pending(a);

  // B comes back: started, listening, before the time is taken.
  testing::WorkstationProcess b(folderB, folderB + "/kisa.dat");
  b.Command("port");
  if (const char* hold = getenv("TIKORA_BENCH_HOLD_MS")) {
    fprintf(stderr, "A %s B %s\n", ProcessIds(folderA).c_str(), ProcessIds(folderB).c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(atoi(hold)));
  }

  BareCatchUp bare(root + "/bare.dat");
  tikora::bench::BaselineRatio ratio;
  double equal = 1, unequalAtB = 0, drainedMs = 0;
  for (auto _ : state) {
    const auto began = std::chrono::steady_clock::now();
    const auto since = [&] {
      return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    };
    ratio.Job([&] {
      a.Command("openpeer 0");
      for (;;) {
        const std::string da = a.Command("describe"), db = b.Command("describe");
        if (da == db) break;
        if (since() > kBoundMs) {
          equal = 0;
          unequalAtB = tikora::bench::UnequalRows(da, db);
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
    state.PauseTiming();
    while (Pending(a) > 0 && since() < kBoundMs) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    drainedMs = since();
    state.ResumeTiming();
    ratio.Baseline(state, [&] { bare.Send(kChanges); });
  }
  ratio.Report(state);
  state.counters["equal"] = equal;
  state.counters["unequal_at_b"] = unequalAtB;
  state.counters["waiting_at_a"] = waiting;
  state.counters["outbox_drained_ms"] = drainedMs;
  // Every finish given was taken (a refused one would make the run too easy).
  state.counters["taken"] = taken;
  state.SetItemsProcessed(state.iterations() * kChanges);
  platform::ResetWindowSystem();
  fs::remove_all(root);
}
// The argument: the competitors the competition holds.
BENCHMARK(BM_AwayWorkstationCatchesUpTenThousandChanges)
    ->Arg(200)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
