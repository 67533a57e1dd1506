// One record received from another workstation and applied here, as the program's main
// window takes a peer's block: handed to it by the connection, dispatched, decided in its
// order (its stamp against what stands) and applied, and what the window's procedure
// changed looked for at its end. A finish of one competitor, at 2,000 and at 20,000
// competitors. Applying it should cost what it changes, not the size of the tables: the
// two times stay close. Against setting that finish and working out that competitor's
// result directly.
//
// The window is titled with the competition's path, as the program's is once a file is
// opened or saved: its comments file is then known and is followed at every sweep, as at
// a workstation. Whatever an earlier benchmark of the run left in the process (a comments
// file, a tag index) is dropped first, so the figure is the same alone and in the whole
// run. BM_OneReceivedRecordAppliedTagsRead is the same at a workstation whose competitors
// carry tags and which has read one (its index of who carries which tag built).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/baseline.h"
#include "bench/workstations.h"

#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/found_changes.h"
#include "core/result_computation.h"
#include "core/tag_id.h"
#include "devices/tag_index.h"
#include "mainwindow/main_window.h"
#include "network/change_order.h"
#include "network/connection_threads.h"
#include "network/event_apply.h"
#include "network/peer_tables.h"
#include "platform/window/window.h"
#include "results/comments.h"

namespace {

using namespace tikora;

void ReceivedRecordApplied(benchmark::State& state, bool tagsRead) {
  const int competitors = static_cast<int>(state.range(0));
  const std::string path = std::string(getenv("TMPDIR") && *getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") +
                           "/tikora_apply_bench_" + std::to_string(competitors) + ".dat";
  platform::ResetWindowSystem();
  if (!tikora::bench::SaveStartingCompetition("APPLY", competitors, path)) {
    state.SkipWithError("the starting competition could not be saved");
    return;
  }
  std::remove(path.c_str());
  ResetChangeOrder();
  EventApply().Reset();
  Network().Reset();
  CommentFile().Reset();
  ResetTagIndex();
  platform::WindowDescription description;
  description.proc = MainWindowProc;
  description.text = path;
  Network().mainWindow = platform::CreateWindowFrom(description);
  if (tagsRead) {
    for (int i = 0; i < competitors; ++i) {
      char tag[12];
      snprintf(tag, sizeof tag, "%08X", 0x10000000u + static_cast<unsigned>(i));
      PackTagId(CompetitorAt(i).tag.data(), tag, 8);
    }
  }
  TakeAllAsKnown();
  if (tagsRead) FindTagCarriers(CompetitorAt(0).tag);
  platform::PumpMessages();
  tikora::bench::BaselineRatio ratio;
  uint32_t clock = 1000;
  int step = 0;
  for (auto _ : state) {
    const int bib = 1 + step % 200;
    char text[40];
    snprintf(text, sizeof text, "LH21   %04d %02d.%02d.%02d,00", bib, 10 + step / 3600 % 10, step / 60 % 60, step % 60);
    ++step;
    std::string body = text + StampMark(ChangeStamp{++clock, 0x77777777u, false});
    ratio.Job([&] {
      NetMessage message;
      message.body = std::move(body);
      message.fromAddress = 0x0200007Fu;
      platform::PostOwned(Network().mainWindow, platform::WM_COMMAND, CmdNetMessage,
                          platform::MakePayload(std::move(message)));
      platform::PumpMessages();
    });
    ratio.Baseline(state, [&] {
      const int index = FindCompetitorByClassBib(1, bib);
      CompetitorAt(index).finishTime = 3600000 + 100 * step;
      RecomputeCompetitor(index);
    });
  }
  ratio.Report(state);
  Network().Reset();
  CommentFile().Reset();
  platform::ResetWindowSystem();
  Event().Reset();
}
void BM_OneReceivedRecordApplied(benchmark::State& state) { ReceivedRecordApplied(state, false); }
void BM_OneReceivedRecordAppliedTagsRead(benchmark::State& state) { ReceivedRecordApplied(state, true); }
// The argument: the competitors the competition holds.
BENCHMARK(BM_OneReceivedRecordApplied)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneReceivedRecordAppliedTagsRead)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
