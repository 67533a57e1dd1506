// Merging a competition of 10,000 competitors into one of 10,000 in 100 classes, half
// of the names known: every record read is matched by name. The 5,000 new names wear
// bibs worn here, so each is added under a free bib and a log line tells it; the same
// merge with the new names under free bibs shows what that part costs.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/baseline.h"
#include "core/competition_file.h"
#include "core/competition_merge.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "services/time_list.h"
#include "platform/files.h"

namespace {

constexpr int kCompetitors = 10000;
constexpr int kClasses = 100;

// `firstBib` 1: the bibs of the open competition.
void Fill(int firstName, int firstBib) {
  tikora::EventData& e = tikora::Event();
  e.Reset(2 * kCompetitors + 10, kClasses + 1);
  tikora::Times().Reset();
  for (int k = 1; k <= kClasses; ++k) {
    tikora::ClassRecord& c = tikora::ClassAt(k);
    tikora::FillField(c.code.data(), 6, "S" + std::to_string(k));
    c.seq = static_cast<uint8_t>(k);
  }
  e.Header().seq = kClasses;
  for (int i = 0; i < kCompetitors; ++i) {
    tikora::Competitor& c = tikora::CompetitorAt(i);
    c.classIndex = static_cast<int16_t>(1 + i % kClasses);
    c.bib = static_cast<int16_t>(firstBib + i);
    tikora::FillField(c.name.data(), 32, "Hiihtaja " + std::to_string(firstName + i));
  }
  e.Header().athletes = kCompetitors;
}

void Merge(benchmark::State& state, int otherFirstBib) {
  const auto folder = std::filesystem::temp_directory_path() / "tikora_merge_bench";
  std::filesystem::create_directories(folder);
  const std::string other = (folder / "toinen.dat").string();
  Fill(kCompetitors / 2, otherFirstBib);
  tikora::SaveCompetitionFile(other);
  tikora::bench::BaselineRatio ratio;
  std::string bytes;
  for (auto _ : state) {
    state.PauseTiming();
    Fill(0, 1);
    state.ResumeTiming();
    ratio.Job([&] { benchmark::DoNotOptimize(tikora::MergeCompetitionFile(other, {})); });
    // The least a merge needs: the other file read.
    ratio.Baseline(state, [&] { benchmark::DoNotOptimize(tikora::platform::ReadWholeFile(other, &bytes)); });
  }
  ratio.Report(state);
  state.SetItemsProcessed(state.iterations() * kCompetitors);
}
void BM_MergeCompetition(benchmark::State& state) { Merge(state, 1); }
BENCHMARK(BM_MergeCompetition)->Unit(benchmark::kMillisecond);

// The other file's bibs above every bib here: nothing is renumbered.
void BM_MergeCompetitionFreeBibs(benchmark::State& state) { Merge(state, kCompetitors + 1); }
BENCHMARK(BM_MergeCompetitionFreeBibs)->Unit(benchmark::kMillisecond);

}  // namespace
