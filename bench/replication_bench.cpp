// Changes replicated to two other workstations: finish times set here, announced, sent
// by the GUI thread and applied by two workstations that run as processes of their own.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/competitor_table.h"
#include "core/event_data.h"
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

constexpr int kCompetitors = 200;
constexpr int kChangesPerBatch = 1000;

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
  net.sendBound = ConnectSendPeers(main);
  EventOutputMask() |= kNetworkOutputBit;
  for (int i = 0; i < kCompetitors; ++i) AddCompetitor(1, i + 1, "Hiihtaja", false);

  int expected = kCompetitors;
  int32_t time = 3600000;
  for (auto _ : state) {
    for (int i = 0; i < kChangesPerBatch; ++i) {
      SetFinishTime(i % kCompetitors, ++time, false, true);
      if (i % 50 == 49) platform::PumpMessages();
    }
    platform::PumpMessages();
    expected += kChangesPerBatch;
    while (Applied(b) < expected || Applied(c) < expected) {
      if (!b.running() || !c.running()) {
        state.SkipWithError("a peer ended");
        break;
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kChangesPerBatch);
  net.Reset();
  EventOutput().Reset();
  platform::ResetWindowSystem();
  SetWorkFolder("");
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ChangesReplicatedToTwoPeers)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
