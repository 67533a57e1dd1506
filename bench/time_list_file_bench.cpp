// Reading the time-list file of a competition of 20,000 competitors in 100 classes at
// start-up: 200,000 rows in time order, with `linked` the finished half of the field
// holding a row each (its line names the bib). Against reading the file's bytes and
// cutting them into lines.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/baseline.h"
#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "services/time_list.h"

namespace {

using namespace tikora;

constexpr int kCompetitors = 20000;
constexpr int kClasses = 100;
constexpr int kTimeRows = 200000;

// The competition in memory and its time list written beside the path given.
void MakeCompetition(const std::string& file, bool linked) {
  Event().Reset(kCompetitors + 10, kClasses + 1);
  Times().Reset();
  for (int k = 0; k < kClasses; ++k) CreateClass(0, "S" + std::to_string(k + 1), 0);
  for (int i = 0; i < kCompetitors; ++i) {
    const int at = AddCompetitor(1 + i % kClasses, i + 1, "Hiihtaja", false);
    if (i % 2 == 0) CompetitorAt(at).finishTime = 11 * 360000 + i;
  }
  TimeValue t = 10 * 360000;
  for (int r = 0; r < kTimeRows; ++r) {
    TimeEntry* row = InsertTimeEntry(t += 1 + r % 3, false);
    if (linked && r % 20 == 0 && r / 10 < kCompetitors) {
      row->competitor = static_cast<int16_t>(r / 10);
      row->flags |= kEntryInUse | kEntryAssigned;
      row->SetUse(kUseFinish);
    }
  }
  WriteTimeListFile(file);
  Times().Reset();
}

void BM_ReadTimeListFile(benchmark::State& state) {
  std::string pattern = "/tmp/tikora_time_list_file_bench_XXXXXX";
  const std::string folder = mkdtemp(pattern.data());
  const std::string file = folder + "/kisa.dat";
  MakeCompetition(file, state.range(0) != 0);
  tikora::bench::BaselineRatio ratio;
  int rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Times().Reset();
    state.ResumeTiming();
    ratio.Job([&] {
      if (ReadTimeListFile(file) != 0) state.SkipWithError("the file was not read");
    });
    state.PauseTiming();
    rows = 0;
    for (const TimeEntry* row = Times().head; row; row = row->next) ++rows;
    state.ResumeTiming();
    ratio.Baseline(state, [&] {
      std::ifstream in(folder + "/kisa.klo", std::ios::binary);
      std::stringstream s;
      s << in.rdbuf();
      const std::string bytes = s.str();
      size_t lines = 0;
      for (size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1)) ++lines;
      benchmark::DoNotOptimize(lines);
    });
  }
  if (rows != kTimeRows) state.SkipWithError("rows were lost");
  ratio.Report(state);
  Times().Reset();
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ReadTimeListFile)->ArgName("linked")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
