// A crew of three in a hub: A sends to B and C, both rows marked All, and B and C send to
// A; each workstation is the program itself in a process of its own. 10,000 finishes are
// given at A and B at once (5,000 each, each on its own competitors), and the time is
// taken until all three hold the same competition. Beside it, the same blocks over bare
// loopback sockets in the same shape: A's to B and C, B's to A and on from A to C.
//
// The counter "equal" is 1 when all three became equal within the bound (30 s), else 0
// and the time is the bound, and "unequal_at_b" and "unequal_at_c" count the rows of
// B's and C's competition that then differ from A's (either side's); "writers_equal_ms" is when A and B (joined directly) first held the same.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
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
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/baseline.h"
#include "bench/workstations.h"

#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/result_computation.h"
#include "core/text_utils.h"
#include "network/tests/workstation_process.h"
#include "platform/window/headless.h"
#include "platform/window/window.h"

namespace {

using namespace tikora;

constexpr int kChanges = 10000;  // half at A, half at B
constexpr int kBoundMs = 30000;

// The hub's blocks over bare loopback sockets: A writes each of its blocks to B and C, B
// writes its to A, and A's reader writes what it reads on to C. Done when B and C have
// every byte meant for them.
class BareHub {
 public:
  static constexpr size_t kBlock = 74;  // a 10-byte header and a 64-byte record

  BareHub() {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener, 4);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    // Connections: A->B, A->C, B->A, A->C (the passing on).
    for (int& s : out_) {
      s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      const int one = 1;
      setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
      in_.push_back(accept(listener, nullptr, nullptr));
    }
    close(listener);
    readers_.emplace_back([this] { Count(in_[0], &atB_); });
    readers_.emplace_back([this] { Count(in_[1], &atC_); });
    readers_.emplace_back([this] { Count(in_[3], &atC_); });
    // A's reader of B's blocks, passing each read on to C.
    readers_.emplace_back([this] {
      char buffer[65536];
      ssize_t n;
      while ((n = read(in_[2], buffer, sizeof buffer)) > 0)
        if (write(out_[3], buffer, static_cast<size_t>(n)) != n) break;
    });
  }
  ~BareHub() {
    for (int s : out_) shutdown(s, SHUT_WR);
    for (std::thread& t : readers_) t.join();
    for (int s : out_) close(s);
    for (int s : in_) close(s);
  }

  void Send(int changes) {
    const std::string block(kBlock, 'V');
    std::thread b([&] {
      for (int i = 0; i < changes / 2; ++i)
        if (write(out_[2], block.data(), block.size()) < 0) return;
    });
    for (int i = 0; i < changes - changes / 2; ++i)
      for (int k : {0, 1})
        if (write(out_[k], block.data(), block.size()) < 0) break;
    b.join();
    sentToB_ += static_cast<size_t>(changes - changes / 2) * kBlock;
    sentToC_ += static_cast<size_t>(changes) * kBlock;
    while (atB_ < sentToB_ || atC_ < sentToC_) std::this_thread::yield();
  }

 private:
  static void Count(int fd, std::atomic<size_t>* count) {
    char buffer[65536];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) *count += static_cast<size_t>(n);
  }

  int out_[4] = {-1, -1, -1, -1};
  std::vector<int> in_;
  std::vector<std::thread> readers_;
  std::atomic<size_t> atB_{0}, atC_{0};
  size_t sentToB_ = 0, sentToC_ = 0;
};

void BM_HubTwoWritersUntilAllEqual(benchmark::State& state) {
  namespace fs = std::filesystem;
  char folderTemplate[] = "/tmp/tikora_hub_XXXXXX";
  const std::string root = mkdtemp(folderTemplate);
  platform::ResetWindowSystem();
  platform::SetFailureHook([](const std::string&) {});

  // The starting competition at every workstation.
  const std::string start = root + "/alku.dat";
  if (!tikora::bench::SaveStartingCompetition("HUB", static_cast<int>(state.range(0)), start)) {
    state.SkipWithError("the starting competition could not be saved");
    return;
  }

  const uint16_t ports[3] = {tikora::bench::FreePort(), tikora::bench::FreePort(), tikora::bench::FreePort()};
  // Rows of each: A to B and C (All), B and C to A.
  const std::vector<std::vector<int>> sendsTo = {{1, 2}, {0}, {0}};
  std::vector<std::string> folders;
  for (int k = 0; k < 3; ++k) {
    const std::string folder = root + "/" + static_cast<char>('A' + k);
    fs::create_directories(folder);
    fs::copy_file(start, folder + "/kisa.dat");
    std::ofstream ini(folder + "/Tikora.ini", std::ios::binary);
    ini << tikora::bench::CapacitySettings(static_cast<int>(state.range(0))) << "[Tulostus]\r\nTiedosto=" << folder << "/tuloste.txt\r\n[Network]\r\nListening=1\r\nPortti=" << ports[k]
        << "\r\nActive=1\r\nKuittaus=1\r\nJatko=1\r\n";
    int row = 1;
    for (int to : sendsTo[static_cast<size_t>(k)])
      ini << "Send_IP_" << row++ << "=127.0.0.1:" << ports[to] << " Open" << (k == 0 ? " All" : "") << "\r\n";
    folders.push_back(folder);
  }
  // B and C start after A, so they reach it; A is started again after them, so it reaches
  // both.
  auto a = std::make_unique<testing::WorkstationProcess>(folders[0], folders[0] + "/kisa.dat");
  a->Command("port");
  testing::WorkstationProcess b(folders[1], folders[1] + "/kisa.dat"), c(folders[2], folders[2] + "/kisa.dat");
  b.Command("port");
  c.Command("port");
  a.reset();
  a = std::make_unique<testing::WorkstationProcess>(folders[0], folders[0] + "/kisa.dat");
  a->Command("port");

  BareHub bare;
  tikora::bench::BaselineRatio ratio;
  int32_t time = 4000000;
  double equal = 1, writersEqualMs = 0, changesTaken = 0, unequalAtB = 0, unequalAtC = 0;
  for (auto _ : state) {
    ratio.Job([&] {
      const auto began = std::chrono::steady_clock::now();
      const int32_t first = time;
      // A finishes bibs 1-100, B bibs 101-200, at once.
      std::atomic<int> taken{0};
      std::thread atB([&] {
        for (int i = 0; i < kChanges / 2; ++i)
          taken += b.Command("finish 1 " + std::to_string(101 + i % 100) + " " + std::to_string(first + i)) == "ok";
      });
      for (int i = 0; i < kChanges / 2; ++i)
        taken += a->Command("finish 1 " + std::to_string(1 + i % 100) + " " + std::to_string(first + i)) == "ok";
      atB.join();
      changesTaken += taken;
      time += kChanges;
      bool writers = false;
      for (;;) {
        const std::string da = a->Command("describe"), db = b.Command("describe"), dc = c.Command("describe");
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
        if (!writers && da == db) {
          writers = true;
          writersEqualMs = ms;
        }
        if (da == db && db == dc) break;
        if (ms > kBoundMs) {
          equal = 0;
          unequalAtB = tikora::bench::UnequalRows(da, db);
          unequalAtC = tikora::bench::UnequalRows(da, dc);
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
    ratio.Baseline(state, [&] { bare.Send(kChanges); });
  }
  ratio.Report(state);
  state.counters["equal"] = equal;
  state.counters["writers_equal_ms"] = writersEqualMs;
  state.counters["unequal_at_b"] = unequalAtB;
  state.counters["unequal_at_c"] = unequalAtC;
  // Every finish given was taken (a refused one would make the run too easy).
  state.counters["taken"] = changesTaken;
  state.SetItemsProcessed(state.iterations() * kChanges);
  a.reset();
  platform::ResetWindowSystem();
  fs::remove_all(root);
}
// The argument: the competitors the competition holds (the changes go to 200 of them).
BENCHMARK(BM_HubTwoWritersUntilAllEqual)->Arg(200)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
