// A device-speed burst through the main window: 10,000 captured times posted from a
// device thread's side, handled by the capture funnel into the time list with the view
// repainted after each, as the operator sees it.
#include <benchmark/benchmark.h>

#include "bench/baseline.h"

#include "core/event_data.h"
#include "services/device_messages.h"
#include "services/capture.h"
#include "mainwindow/main_window.h"
#include "services/settings.h"
#include "services/time_list.h"
#include "mainwindow/time_view.h"
#include "platform/window/window.h"

namespace {

using namespace tikora;
using namespace tikora::platform;

constexpr int kBurst = 10000;

void BM_PostedTimesThroughTheFunnel(benchmark::State& state) {
  ResetWindowSystem();
  Event().Reset(20000, 101);
  StartupSettings().Reset();
  WindowDescription description;
  description.rect = Rect{10, 10, 810, 610};
  description.proc = MainWindowProc;
  const Hwnd main = CreateWindowFrom(description);
  TimeView().Reset();
  SendMessage(main, WM_SIZE, 0, 0);
  // The least a burst needs: the same messages posted to a window that does nothing.
  WindowDescription emptyDescription;
  emptyDescription.proc = DefWindowProc;
  const Hwnd empty = CreateWindowFrom(emptyDescription);
  tikora::bench::BaselineRatio ratio;
  for (auto _ : state) {
    state.PauseTiming();
    Times().Reset();
    state.ResumeTiming();
    ratio.Job([&] {
      TimeValue t = 10 * 360000;
      for (int i = 0; i < kBurst; ++i) {
        t += 3 + i % 7;
        PostMessage(main, MsgAddTime, TimeMessageWParam(static_cast<char>('1' + i % 4), false), t);
      }
      PumpMessages();
      benchmark::DoNotOptimize(CountTimeListRows());
    });
    ratio.Baseline(state, [&] {
      for (int i = 0; i < kBurst; ++i) PostMessage(empty, MsgAddTime, 0, i);
      PumpMessages();
    });
  }
  ratio.Report(state);
  state.SetItemsProcessed(state.iterations() * kBurst);
  Times().Reset();
  ResetWindowSystem();
}
BENCHMARK(BM_PostedTimesThroughTheFunnel)->Unit(benchmark::kMillisecond);

}  // namespace
