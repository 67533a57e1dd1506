// Changes replicated to two other workstations: finish times set here, announced, sent
// by the GUI thread and applied by two workstations that run as processes of their own.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "bench/baseline.h"

#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/found_changes.h"
#include "core/result_computation.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "network/change_distribution.h"
#include "network/connection_threads.h"
#include "network/event_output.h"
#include "network/peer_tables.h"
#include "network/tests/workstation_process.h"
#include "network/tests/workstation_setup.h"
#include "platform/window/window.h"

namespace {

using namespace tikora;

// Times a batch of finish changes from being set here until both peer processes report them
// applied, beside the same number of blocks pushed through bare sockets. The peers are started and
// asked for their ports, then connected, and the network output bit is set before the competitors
// are added, so those additions head the count the peers must reach. Each round pumps this
// thread's messages while it polls, since sending and waiting share the thread.
constexpr int kCompetitors = 200;
constexpr int kChangesPerBatch = 1000;

// The least replication needs: the same number of blocks sent to two receivers over
// bare loopback sockets, each read whole on the other side. A change's block is about
// a 10-byte header and a 64-byte record.
class BareLoopback {
 public:
  static constexpr size_t kBlock = 74;
  BareLoopback() {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener, 2);
    // The port was left at zero, so the system picked a free one at bind; it is read back here for
    // the senders to connect to.
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    for (int k = 0; k < 2; ++k) {
      senders_[k] = socket(AF_INET, SOCK_STREAM, 0);
      const int one = 1;
      setsockopt(senders_[k], IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      // On loopback the connection completes from the listener's backlog, so one thread can
      // connect first and accept afterwards without blocking itself.
      connect(senders_[k], reinterpret_cast<sockaddr*>(&address), sizeof address);
      const int receiver = accept(listener, nullptr, nullptr);
      readers_[k] = std::thread([this, k, receiver] {
        char buffer[65536];
        ssize_t n;
        while ((n = read(receiver, buffer, sizeof buffer)) > 0) received_[k] += static_cast<size_t>(n);
        close(receiver);
      });
    }
    close(listener);
  }
  ~BareLoopback() {
    for (int k = 0; k < 2; ++k) {
      // Closing the sending end makes the reader's read return 0 and its loop end; joining before
      // the close would wait for ever.
      close(senders_[k]);
      readers_[k].join();
    }
  }
  void Send(int blocks) {
    const std::string block(kBlock, 'V');
    for (int i = 0; i < blocks; ++i)
      for (int k = 0; k < 2; ++k) {
        if (write(senders_[k], block.data(), block.size()) < 0) return;
      }
    // The totals run on over calls: 1,000 blocks add 74,000 bytes for each receiver, so a second
    // call waits for 148,000.
    sent_ += static_cast<size_t>(blocks) * kBlock;
    while (received_[0] < sent_ || received_[1] < sent_) std::this_thread::yield();
  }

 private:
  int senders_[2] = {-1, -1};
  std::thread readers_[2];
  std::atomic<size_t> received_[2] = {0, 0};
  size_t sent_ = 0;
};

// Gives the number a peer reports, as 1200 from "count 1200". Another reply gives -1, which is
// below the expected total and so keeps the caller waiting.
int Applied(testing::WorkstationProcess& w) {
  const std::string reply = w.Command("count");
  return reply.rfind("count ", 0) == 0 ? atoi(reply.c_str() + 6) : -1;
}

void BM_ChangesReplicatedToTwoPeers(benchmark::State& state) {
  char folderTemplate[] = "/tmp/tikora_replication_XXXXXX";
  const std::string folder = mkdtemp(folderTemplate);
  platform::ResetWindowSystem();
  platform::SetFailureHook([](const std::string&) {});
  SetWorkFolder(folder);
  platform::Hwnd main = testing::SetUpWorkstation(kCompetitors + 10, 1);
  NetworkState& net = Network();

  testing::WorkstationProcess b(folder, 2), c(folder, 3);
  int row = 0;
  for (auto* w : {&b, &c}) {
    const std::string reply = w->Command("listen");
    SendPeer& p = net.sendPeers[static_cast<size_t>(row)];
    platform::ParseIPv4("127.0.0.1", &p.address);
    p.port = static_cast<uint16_t>(atoi(reply.c_str() + 5));
    p.blocksSent = 0;
    ++row;
  }
  net.sendBound = testing::ConnectSendPeersAndWait(main);
  EventOutputMask() |= kNetworkOutputBit;
  for (int i = 0; i < kCompetitors; ++i) AddCompetitor(1, i + 1, "Hiihtaja", false);

  int expected = kCompetitors;
  int32_t time = 3600000;
  BareLoopback bare;
  tikora::bench::BaselineRatio ratio;
  for (auto _ : state) {
    ratio.Job([&] {
      for (int i = 0; i < kChangesPerBatch; ++i) {
        // Each change carries a new time, so none equals the one it replaces. Fifty in a row fall
        // on fifty different competitors, so no finish is overwritten before FindChanges has run.
        SetFinishTime(i % kCompetitors, ++time, false);
        if (i % 50 == 49) {
          FindChanges();
          platform::PumpMessages();
        }
      }
      FindChanges();
      platform::PumpMessages();
      expected += kChangesPerBatch;
      // The answers are taken on this thread, and the outboxes drain as they come.
      while (Applied(b) < expected || Applied(c) < expected) {
        platform::PumpMessages();
        // A peer that has ended can never reach the total, so the wait must be left here.
        if (!b.running() || !c.running()) {
          state.SkipWithError("a peer ended");
          break;
        }
      }
    });
    ratio.Baseline(state, [&] { bare.Send(kChangesPerBatch); });
  }
  ratio.Report(state);
  state.SetItemsProcessed(state.iterations() * kChangesPerBatch);
  net.Reset();
  EventOutput().Reset();
  platform::ResetWindowSystem();
  SetWorkFolder("");
  std::filesystem::remove_all(folder);
}
// Wall time is used because much of the work happens in the two peer processes, outside this
// thread's processor time.
BENCHMARK(BM_ChangesReplicatedToTwoPeers)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
