// Captured times entering the time list: hundreds of tag reads a second arrive mostly in
// time order, with a few late ones from slower readers and the rows typed bibs leave.
#include <benchmark/benchmark.h>

#include <random>

#include "mainwindow/time_list.h"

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
  for (auto _ : state) {
    tikora::Times().Reset();
    for (int i = 0; i < kTimes; ++i) {
      if (i % 100 == 0) tikora::GetFreeTimeEntry(1 << 30);  // a typed bib's row
      benchmark::DoNotOptimize(tikora::InsertTimeEntry(arrivals[static_cast<size_t>(i)], false));
    }
  }
  state.SetItemsProcessed(state.iterations() * kTimes);
  tikora::Times().Reset();
}
BENCHMARK(BM_InsertCapturedTimesInArrivalOrder)->Unit(benchmark::kMillisecond);

}  // namespace
