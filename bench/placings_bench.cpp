// Placing a class of 10,000 finishers: one collection, the placing sort and the order sort.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "bench/baseline.h"

#include "core/event_data.h"
#include "results/placings.h"

namespace tikora {
namespace {

void BM_PlaceClassOfTenThousand(benchmark::State& state) {
  constexpr int kFinishers = 10000;
  Event().Reset(kFinishers + 1, 3);
  ClassRecord& cls = ClassAt(1);
  memcpy(cls.code.data(), "H21   ", 6);
  cls.flags[0] |= kClassComplete;  // no beep in the measured loop
  Event().Header().seq = 1;
  uint32_t seed = 12345;
  for (int i = 0; i < kFinishers; ++i) {
    Competitor& c = CompetitorAt(i);
    c.classIndex = 1;
    c.bib = static_cast<int16_t>(i + 1);
    seed = seed * 1103515245 + 12345;
    c.totalTime = 360000 + static_cast<int32_t>(seed % 180000);  // many ties at tenths
  }
  Event().Header().athletes = kFinishers;
  cls.athletes = kFinishers;
  std::vector<uint16_t> list(kFinishers + 2);
  // The least a placing needs: the class's keys sorted once.
  std::vector<std::pair<int32_t, int16_t>> keys;
  tikora::bench::BaselineRatio ratio;
  for (auto _ : state) {
    ratio.Job([&] { benchmark::DoNotOptimize(CollectClassOrder(1, list, kPlaceByTime, kOrderPlacing)); });
    ratio.Baseline(state, [&] {
      keys.clear();
      for (int i = 0; i < kFinishers; ++i) keys.emplace_back(CompetitorAt(i).totalTime, CompetitorAt(i).bib);
      std::sort(keys.begin(), keys.end());
      benchmark::DoNotOptimize(keys.data());
    });
  }
  ratio.Report(state);
  state.SetItemsProcessed(state.iterations() * kFinishers);
}
BENCHMARK(BM_PlaceClassOfTenThousand)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tikora
