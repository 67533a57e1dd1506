// A season's ranking file of 100,000 athletes: looking athletes up by licence (the block
// search of the comparison values) and the record pass of an update, where every line is
// read, a competition's rows merged in and the line written again.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/baseline.h"
#include "core/work_folder.h"
#include "disciplines/ranking_file.h"
#include "disciplines/ranking_points.h"
#include "platform/ini.h"

namespace tikora {
namespace {

constexpr int kAthletes = 100000;
constexpr int kCompetitionRows = 2000;

uint32_t LicenceOf(int i) { return 10000 + 7 * static_cast<uint32_t>(i); }

// The file written once into a folder of its own, with the settings that name it.
struct SeasonFile {
  std::string folder;
  std::vector<std::string> lines;
  std::vector<std::string> rows;  // one competition's rows, every 50th athlete

  SeasonFile() {
    char pattern[] = "/tmp/tikora_ranking_bench_XXXXXX";
    folder = mkdtemp(pattern);
    SetWorkFolder(folder);
    const std::string ini = WorkFilePath("Tikora.ini");
    platform::ProfileWriteString("Ranki", "Tiedosto", "ranki.txt", ini);
    platform::ProfileWriteString("Ranki", "Tunnus", "2025", ini);
    platform::ProfileWriteString("Ranki", "1", "M21;M20", ini);
    platform::ProfileWriteString("Ranki", "2", "N21;N20", ini);
    std::ofstream out(WorkFilePath("ranki.txt"), std::ios::binary);
    char line[256];
    for (int i = 0; i < kAthletes; ++i) {
      std::snprintf(line, sizeof line,
                    "R%8u;%s;%4d;Hiihtaja %06d;Seura %03d;<2025/%6.3f>;<KISA1/%6.3f>;<KISA2/%6.3f>;<KISA3/%6.3f>;",
                    LicenceOf(i), i % 2 ? "M21" : "N21", 1970 + i % 40, i, i % 500, 50.0 + i % 50,
                    40.0 + i % 60, 30.0 + i % 70, 20.0 + i % 80);
      lines.emplace_back(line);
      out << line << "\n";
    }
    for (int k = 0; k < kCompetitionRows; ++k) {
      const int i = k * (kAthletes / kCompetitionRows);
      std::snprintf(line, sizeof line, "r%8u;%s;Hiihtaja %06d;Seura %03d;<SM25/%6.2f>;", LicenceOf(i),
                    i % 2 ? "M21" : "N21", i, i % 500, 60.0 + k % 40);
      rows.emplace_back(line);
    }
  }
  ~SeasonFile() {
    CloseComparisonFile();
    SetWorkFolder("");
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

void BM_FindAthleteInRankingFileOf100000(benchmark::State& state) {
  SeasonFile season;
  RankingState().Reset();
  uint32_t seed = 12345;
  int found = 0;
  // The least a look-up needs: a binary search of the sorted licences in memory.
  std::vector<uint32_t> licences;
  for (int i = 0; i < kAthletes; ++i) licences.push_back(LicenceOf(i));
  std::sort(licences.begin(), licences.end());
  tikora::bench::BaselineRatio ratio;
  for (auto _ : state) {
    seed = seed * 1103515245 + 12345;
    const uint32_t licence = LicenceOf(static_cast<int>(seed % kAthletes));
    ratio.Job([&] {
      RankingRecord record;
      const int result = FindRankingRecord(licence, &record, "Ranki");
      found += result == 0;
      benchmark::DoNotOptimize(record);
    });
    // Repeated: one search is below the clock's grain.
    ratio.Baseline(state, [&] {
      for (int k = 0; k < 1000; ++k)
        benchmark::DoNotOptimize(std::lower_bound(licences.begin(), licences.end(), licence + k % 2));
    });
  }
  ratio.Report(state);
  state.counters["x_baseline"] = state.counters["x_baseline"] * 1000;
  state.counters["baseline_ms"] = state.counters["baseline_ms"] / 1000;
  if (found != static_cast<int>(state.iterations())) state.SkipWithError("an athlete was not found");
  CloseComparisonFile();
  RankingState().Reset();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindAthleteInRankingFileOf100000)->Unit(benchmark::kMicrosecond);

// The merge of a competition's rows into the sorted file, line by line as the update
// writes the new file (the external sort that puts them in order is measured elsewhere).
void BM_UpdateRankingFileOf100000(benchmark::State& state) {
  SeasonFile season;
  RankingState().Reset();
  size_t bytes = 0;
  tikora::bench::BaselineRatio ratio;
  for (auto _ : state) {
    ratio.Job([&] {
      size_t next = 0;
      std::string out;
      for (const std::string& line : season.lines) {
        RankingRecord record;
        ReadRankingRecord(line, &record, "Ranki");
        while (next < season.rows.size() && std::strtoul(season.rows[next].c_str() + 1, nullptr, 10) == record.licence)
          MergeRnkRowIntoRecord(season.rows[next++], &record, false);
        FormatRankingRecord(&out, &record);
        bytes += out.size();
      }
      if (next != season.rows.size()) state.SkipWithError("a row was not merged");
    });
    // The least an update needs: each line of the file copied to the new one.
    ratio.Baseline(state, [&] {
      std::string out;
      for (const std::string& line : season.lines) {
        out = line;
        bytes += out.size();
      }
    });
  }
  ratio.Report(state);
  RankingState().Reset();
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(state.iterations() * kAthletes);
}
BENCHMARK(BM_UpdateRankingFileOf100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tikora
