// Captured times entering the time list: hundreds of tag reads a second arrive mostly in
// time order, with a few late ones from slower readers and the rows typed bibs leave.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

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

constexpr int kTimes = 50000;

void BM_InsertCapturedTimesInArrivalOrder(benchmark::State& state) {
  std::mt19937 random(11);
  std::vector<tikora::TimeValue> arrivals;
  tikora::TimeValue t = 10 * 360000;
  for (int i = 0; i < kTimes; ++i) {
    t += static_cast<tikora::TimeValue>(random() % 40);
    // One in twenty comes from a reader a few seconds behind.
    arrivals.push_back(random() % 20 == 0 ? t - static_cast<tikora::TimeValue>(random() % 500) : t);
  }
  tikora::bench::BaselineRatio ratio;
  std::vector<tikora::TimeValue> sorted;
  for (auto _ : state) {
    ratio.Job([&] {
      tikora::Times().Reset();
      for (int i = 0; i < kTimes; ++i) {
        if (i % 100 == 0) tikora::GetFreeTimeEntry(1 << 30);  // a typed bib's row
        benchmark::DoNotOptimize(tikora::InsertTimeEntry(arrivals[static_cast<size_t>(i)], false));
      }
    });
    // The least the list needs: each time put in its place in a sorted array.
    ratio.Baseline(state, [&] {
      sorted.clear();
      for (const tikora::TimeValue time : arrivals) sorted.insert(std::upper_bound(sorted.begin(), sorted.end(), time), time);
      benchmark::DoNotOptimize(sorted.data());
    });
  }
  ratio.Report(state);
  state.SetItemsProcessed(state.iterations() * kTimes);
  tikora::Times().Reset();
}
BENCHMARK(BM_InsertCapturedTimesInArrivalOrder)->Unit(benchmark::kMillisecond);

}  // namespace

// Per-row cost of filling the list through the capture funnel, each time repainting the
// view as the operator sees it, at 25,000 and at 200,000 captured times: with the position
// index the two stay side by side (the list once walked its rows for every count and
// every view, so each row cost more the longer the list grew).
namespace {

using namespace tikora;
using namespace tikora::platform;

Hwnd MakeMainWindow() {
  ResetWindowSystem();
  Event().Reset(20000, 101);
  StartupSettings().Reset();
  WindowDescription description;
  description.rect = Rect{10, 10, 810, 610};
  description.proc = MainWindowProc;
  const Hwnd main = CreateWindowFrom(description);
  TimeView().Reset();
  SendMessage(main, WM_SIZE, 0, 0);
  return main;
}

// The least a posted time needs: the same message posted and handled by a window that
// does nothing with it.
Hwnd MakeEmptyWindow() {
  WindowDescription description;
  description.proc = DefWindowProc;
  return CreateWindowFrom(description);
}

void PostToAnEmptyWindow(Hwnd empty, int rows) {
  for (int i = 0; i < rows; ++i) {
    PostMessage(empty, MsgAddTime, TimeMessageWParam(static_cast<char>('1' + i % 4), false), i);
    PumpMessages();
  }
}

void BM_CapturedTimesPerRow(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const Hwnd main = MakeMainWindow();
  const Hwnd empty = MakeEmptyWindow();
  std::mt19937 random(5);
  tikora::bench::BaselineRatio ratio;
  for (auto _ : state) {
    state.PauseTiming();
    Times().Reset();
    state.ResumeTiming();
    ratio.Job([&] {
      TimeValue t = 8 * 360000;
      for (int i = 0; i < rows; ++i) {
        t += static_cast<TimeValue>(random() % 9);
        // One in twenty from a reader a few seconds behind.
        const TimeValue time = random() % 20 == 0 ? t - static_cast<TimeValue>(random() % 500) : t;
        PostMessage(main, MsgAddTime, TimeMessageWParam(static_cast<char>('1' + i % 4), false), time);
        PumpMessages();
      }
    });
    ratio.Baseline(state, [&] { PostToAnEmptyWindow(empty, rows); });
  }
  ratio.Report(state);
  state.SetItemsProcessed(state.iterations() * rows);
  state.counters["per_row"] = benchmark::Counter(
      static_cast<double>(state.iterations() * rows), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
      benchmark::Counter::kIs1000);
  Times().Reset();
  ResetWindowSystem();
}
BENCHMARK(BM_CapturedTimesPerRow)->Arg(25000)->Arg(200000)->Unit(benchmark::kMillisecond);

// The view at the end of a long list: painting its last rows and counting the rows, as
// each new time does.
void BM_PaintTheLastRows(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const Hwnd main = MakeMainWindow();
  Times().Reset();
  TimeValue t = 8 * 360000;
  for (int i = 0; i < rows; ++i) InsertTimeEntry(t += 3, false);
  TimeViewData& view = TimeView();
  tikora::bench::BaselineRatio ratio;
  ratio.Loop([&] {
    for (auto _ : state) {
      view.firstShown = std::max(0, CountTimeListRows() - view.rowsShown);
      InvalidateWindow(main);
      UpdateWindow(main);
    }
  });
  // The least a view needs: the texts of its rows formatted.
  char text[64];
  ratio.BaselineRepeated(state, [&] {
    for (int r = 0; r < view.rowsShown; ++r) {
      std::snprintf(text, sizeof text, "%5d  %2d.%02d.%02d,%02d  %c", rows - r, 8, r % 60, r % 60, r % 100, 'A');
      benchmark::DoNotOptimize(text);
    }
  });
  ratio.Report(state);
  Times().Reset();
  ResetWindowSystem();
}
BENCHMARK(BM_PaintTheLastRows)->Arg(25000)->Arg(200000)->Unit(benchmark::kMicrosecond);

}  // namespace
