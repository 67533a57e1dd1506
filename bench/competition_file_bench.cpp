// Opening and saving a large competition: 20,000 competitors in 100 classes (and 25,000
// opened past the shipped "Maximi" of 1,200, raised as the operator would).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/baseline.h"
#include "core/competition_file.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "services/time_list.h"
#include "platform/files.h"

namespace {

// Builds a synthetic competition in the process-wide event and time list, saves it under the temp
// folder, and times the real save and open against plain file I/O on the same data. Each benchmark
// fills and saves before its loop, because the baselines and the open need the files on disk. Both
// use one path and the same global state, so they have to run one after the other, and each
// removes the folder when done.
constexpr int kCompetitors = 20000;
constexpr int kClasses = 100;

std::string BenchPath() {
  const auto folder = std::filesystem::temp_directory_path() / "tikora_competition_bench";
  std::filesystem::create_directories(folder);
  return (folder / "kisa.dat").string();
}

// Replaces whatever the global event held. Class numbers start at 1, hence room for kClasses + 1
// records, while competitors are indexed from 0. Bibs are cast to int16_t, so a count above 32,767
// would wrap; the largest used here is 25,000.
void FillCompetition(int competitors) {
  tikora::EventData& e = tikora::Event();
  e.Reset(competitors + 10, kClasses + 1);
  tikora::Times().Reset();
  for (int k = 1; k <= kClasses; ++k) {
    tikora::ClassRecord& c = tikora::ClassAt(k);
    tikora::FillField(c.code.data(), 6, "S" + std::to_string(k));
    tikora::FillField(c.name.data(), 35, "Sarja " + std::to_string(k));
    c.seq = static_cast<uint8_t>(k);
  }
  e.Header().seq = kClasses;
  for (int i = 0; i < competitors; ++i) {
    tikora::Competitor& c = tikora::CompetitorAt(i);
    // Deals competitors out in turn: i = 0 gets class 1, i = 99 class 100, i = 100 class 1 again,
    // so 20,000 competitors make 200 a class.
    c.classIndex = static_cast<int16_t>(1 + i % kClasses);
    c.bib = static_cast<int16_t>(i + 1);
    c.startTime = 3600000 + i * 1500;
    tikora::FillField(c.name.data(), 32, "Hiihtaja " + std::to_string(i));
    tikora::FillField(c.club.data(), 36, "Seura " + std::to_string(i % 400));
  }
  e.Header().athletes = static_cast<uint16_t>(competitors);
}

// The files a save leaves, with their bytes.
std::vector<std::pair<std::string, std::string>> SavedFiles(const std::string& path) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const char* ext : {".dat", ".VAJ", ".klo", ".ESR", ".EMT"}) {
    const std::string file = tikora::CompanionFilePath(path, ext);
    std::string data;
    // A companion that cannot be read is left out, so the baseline writes just the files the save
    // really produced.
    if (tikora::platform::ReadWholeFile(file, &data)) files.emplace_back(file, std::move(data));
  }
  return files;
}

// What any save needs: each file's bytes written to a temporary file, synced and renamed.
void WriteSyncRename(const std::vector<std::pair<std::string, std::string>>& files) {
  for (const auto& [path, data] : files) {
    const std::string temp = path + ".base";
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    size_t done = 0;
    while (done < data.size()) {
      // write may take fewer bytes than asked, so the loop goes on from the offset reached.
      const ssize_t n = write(fd, data.data() + done, data.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    fsync(fd);
    close(fd);
    // The target is a ".copy" name, which keeps the baseline from replacing the competition's own
    // files between timed saves.
    rename(temp.c_str(), (path + ".copy").c_str());
  }
}

void BM_SaveCompetition(benchmark::State& state) {
  FillCompetition(kCompetitors);
  const std::string path = BenchPath();
  tikora::SaveCompetitionFile(path);
  const auto files = SavedFiles(path);
  tikora::bench::BaselineRatio ratio;
  for (auto _ : state) {
    ratio.Job([&] { benchmark::DoNotOptimize(tikora::SaveCompetitionFile(path)); });
    ratio.Baseline(state, [&] { WriteSyncRename(files); });
  }
  ratio.Report(state);
  state.SetItemsProcessed(state.iterations() * kCompetitors);
  std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}
BENCHMARK(BM_SaveCompetition)->Unit(benchmark::kMillisecond);

void BM_OpenCompetition(benchmark::State& state) {
  const int competitors = static_cast<int>(state.range(0));
  FillCompetition(competitors);
  const std::string path = BenchPath();
  tikora::SaveCompetitionFile(path);
  // Answers yes to every operator message, so opening past the limit goes on without anyone at the
  // screen.
  const auto yes = [](const tikora::OperatorMessage&) { return true; };
  std::string bytes;
  tikora::bench::BaselineRatio ratio;
  for (auto _ : state) {
    // Every open starts from empty tables at the default size; otherwise later rounds would begin
    // with the previous round's competitors and capacity. The reset itself stays out of the
    // timing.
    state.PauseTiming();
    tikora::Event().Reset(tikora::kDefaultMaxCompetitors, kClasses + 1);  // the shipped "Maximi"
    tikora::Times().Reset();
    state.ResumeTiming();
    ratio.Job([&] { benchmark::DoNotOptimize(tikora::OpenCompetitionFile(path, {}, yes)); });
    // The least an open needs: the file's bytes read.
    ratio.Baseline(state, [&] { benchmark::DoNotOptimize(tikora::platform::ReadWholeFile(path, &bytes)); });
  }
  // An open that stopped short would look fast, so a wrong count turns the result into an error.
  if (tikora::Event().CompetitorCount() != competitors) state.SkipWithError("not all competitors opened");
  ratio.Report(state);
  state.SetItemsProcessed(state.iterations() * competitors);
  std::filesystem::remove_all(std::filesystem::path(path).parent_path());
  tikora::Event().Reset();
}
BENCHMARK(BM_OpenCompetition)->Arg(kCompetitors)->Arg(25000)->Unit(benchmark::kMillisecond);

}  // namespace
