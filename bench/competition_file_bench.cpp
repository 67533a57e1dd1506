// Opening and saving a large competition: 20,000 competitors in 100 classes.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "core/competition_file.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "mainwindow/time_list.h"

namespace {

constexpr int kCompetitors = 20000;
constexpr int kClasses = 100;

std::string BenchPath() {
  const auto folder = std::filesystem::temp_directory_path() / "tikora_competition_bench";
  std::filesystem::create_directories(folder);
  return (folder / "kisa.dat").string();
}

void FillCompetition() {
  tikora::EventData& e = tikora::Event();
  e.Reset(kCompetitors + 10, kClasses + 1);
  tikora::Times().Reset();
  for (int k = 1; k <= kClasses; ++k) {
    tikora::ClassRecord& c = tikora::ClassAt(k);
    tikora::FillField(c.code.data(), 6, "S" + std::to_string(k));
    tikora::FillField(c.name.data(), 35, "Sarja " + std::to_string(k));
    c.seq = static_cast<uint8_t>(k);
  }
  e.Header().seq = kClasses;
  for (int i = 0; i < kCompetitors; ++i) {
    tikora::Competitor& c = tikora::CompetitorAt(i);
    c.classIndex = static_cast<int16_t>(1 + i % kClasses);
    c.bib = static_cast<int16_t>(i + 1);
    c.startTime = 3600000 + i * 1500;
    tikora::FillField(c.name.data(), 32, "Hiihtaja " + std::to_string(i));
    tikora::FillField(c.club.data(), 36, "Seura " + std::to_string(i % 400));
  }
  e.Header().athletes = kCompetitors;
}

void BM_SaveCompetition(benchmark::State& state) {
  FillCompetition();
  const std::string path = BenchPath();
  for (auto _ : state) benchmark::DoNotOptimize(tikora::SaveCompetitionFile(path));
  state.SetItemsProcessed(state.iterations() * kCompetitors);
}
BENCHMARK(BM_SaveCompetition)->Unit(benchmark::kMillisecond);

void BM_OpenCompetition(benchmark::State& state) {
  FillCompetition();
  const std::string path = BenchPath();
  tikora::SaveCompetitionFile(path);
  for (auto _ : state) {
    tikora::Event().Reset(kCompetitors + 10, kClasses + 1);
    benchmark::DoNotOptimize(tikora::OpenCompetitionFile(path));
  }
  state.SetItemsProcessed(state.iterations() * kCompetitors);
  std::filesystem::remove_all(std::filesystem::path(path).parent_path());
  tikora::Event().Reset();
}
BENCHMARK(BM_OpenCompetition)->Unit(benchmark::kMillisecond);

}  // namespace
