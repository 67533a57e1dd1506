// The series window's totals at a mass event: two races of 20,000 competitors in 100
// classes taken into a series competition that holds half of them. The other half is
// taken in under the bibs its races gave, which here are the others' (each race numbers
// its classes from 1), so each newcomer is given a bib of its own; then every total is
// worked out and the classes placed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "bench/baseline.h"
#include "core/competition_file.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "disciplines/series_competitions.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/headless.h"
#include "platform/window/window.h"
#include "services/time_list.h"

namespace tikora {
namespace {

constexpr int kCompetitors = 20000;
constexpr int kClasses = 100;
constexpr int kPerClass = kCompetitors / kClasses;
constexpr int32_t kHour = 360000;

void MakeClasses() {
  Event().Reset(kCompetitors + 100, kClasses + 1);
  Times().Reset();
  for (int k = 1; k <= kClasses; ++k) {
    ClassRecord& c = ClassAt(k);
    FillField(c.code.data(), 6, "S" + std::to_string(k));
    c.seq = static_cast<uint8_t>(k);
    c.flags[0] |= kClassComplete;
  }
  Event().Header().seq = kClasses;
}

void Add(int n, int bib) {
  const int i = Event().CompetitorCount();
  Competitor& c = CompetitorAt(i);
  c.classIndex = static_cast<int16_t>(1 + n % kClasses);
  c.bib = static_cast<int16_t>(bib);
  FillField(c.name.data(), 32, "Hiihtaja " + std::to_string(n));
  ++Event().Header().athletes;
}

// A race of all 20,000, bibs from 1 in each class, times drawn by the race.
void Race(uint32_t seed) {
  MakeClasses();
  for (int n = 0; n < kCompetitors; ++n) {
    Add(n, 1 + n / kClasses);
    seed = seed * 1103515245 + 12345;
    Competitor& c = CompetitorAt(n);
    c.totalTime = c.finishTime = kHour + static_cast<int32_t>(seed % 90000);
  }
  // The placings the race's own lists gave.
  for (int k = 1; k <= kClasses; ++k) {
    std::vector<std::pair<int32_t, int>> order;
    for (int n = k - 1; n < kCompetitors; n += kClasses) order.emplace_back(CompetitorAt(n).totalTime, n);
    std::sort(order.begin(), order.end());
    for (size_t p = 0; p < order.size(); ++p) CompetitorAt(order[p].second).rank = static_cast<int16_t>(p + 1);
  }
}

// The series competition: the first half of the names, under bibs above the races' first
// half in each class, so the races' second half meets them.
void Base() {
  MakeClasses();
  for (int n = 0; n < kCompetitors / 2; ++n) Add(n, kPerClass / 2 + 1 + n / kClasses);
}

void BM_SeriesTakeInOfTwentyThousand(benchmark::State& state) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tikora_series_bench";
  std::filesystem::create_directories(folder);
  SetWorkFolder(folder.string());
  const std::vector<std::string> files = {(folder / "kisa1.dat").string(), (folder / "kisa2.dat").string()};
  for (size_t r = 0; r < files.size(); ++r) {
    Race(static_cast<uint32_t>(17 + r));
    if (SaveCompetitionFile(files[r]) < 0) {
      state.SkipWithError("the races were not saved");
      return;
    }
  }
  const std::string ini = WorkFilePath("Tikora.ini");
  platform::ProfileWriteString("Sarjakisa", "Tunniste", "CUP1", ini);
  for (size_t r = 0; r < files.size(); ++r) platform::ProfileWriteString("CUP1", std::to_string(r + 1), files[r], ini);
  platform::ResetWindowSystem();
  std::string fault;
  platform::SetFailureHook([&fault](const std::string& what) { fault = what; });
  const auto click = [](platform::Hwnd d, int id) { platform::UserClick(platform::GetDlgItem(d, id)); };

  tikora::bench::BaselineRatio ratio;
  std::string bytes;
  std::vector<std::tuple<int, int32_t, int>> keys;
  for (auto _ : state) {
    state.PauseTiming();
    Base();
    platform::ScriptDialog("SARJAKILPAILUT", [&](platform::Hwnd d) {
      click(d, kSeriesBestOnly);
      click(d, kSeriesTimeSum);
      click(d, kSeriesCompute);
      click(d, platform::IDOK);
    });
    state.ResumeTiming();
    ratio.Job([&] { ShowSeriesCompetitions(0); });
    if (Event().CompetitorCount() != kCompetitors || !fault.empty()) {
      state.SkipWithError(("the take-in did not end as it should: " + fault).c_str());
      break;
    }
    // The least a take-in needs: the races' bytes read and the totals sorted once by
    // class and time.
    ratio.Baseline(state, [&] {
      for (const std::string& file : files) benchmark::DoNotOptimize(platform::ReadWholeFile(file, &bytes));
      keys.clear();
      for (int i = 0; i < kCompetitors; ++i) keys.emplace_back(CompetitorAt(i).classIndex, CompetitorAt(i).totalTime, i);
      std::sort(keys.begin(), keys.end());
      benchmark::DoNotOptimize(keys.data());
    });
  }
  ratio.Report(state);
  state.SetItemsProcessed(state.iterations() * kCompetitors);
  platform::SetFailureHook({});
  platform::ResetWindowSystem();
  SetWorkFolder("");
}
BENCHMARK(BM_SeriesTakeInOfTwentyThousand)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tikora
