// Entries coming in by file: a national championship's 20,000 entries read from a
// delimited file (added, then matched again by bib), and a 50,000-athlete licence
// database searched by name as the registration dialog searches it.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/baseline.h"
#include "core/class_table.h"
#include "core/event_data.h"
#include "core/work_folder.h"
#include "formats/csv_import.h"
#include "platform/files.h"
#include "platform/window/window.h"
#include "registration/licence_db.h"
#include "results/transfer_params.h"

namespace tikora {
namespace {

std::string BenchFolder(const char* name) {
  std::string pattern = std::string("/tmp/tikora_") + name + "_XXXXXX";
  std::string folder = mkdtemp(pattern.data());
  SetWorkFolder(folder);
  // The closing boxes are answered with their defaults: nobody sits at this program.
  platform::ResetWindowSystem();
  platform::SetFailureHook([](const std::string&) {});
  return folder;
}

void ImportColumns() {
  TransferColumnsData& t = TransferColumns();
  t = TransferColumnsData{};
  const int codes[] = {'b', 'a', 'c', 'f'};
  for (size_t k = 0; k < 4; ++k) {
    t.codes[k] = codes[k];
    t.kinds[k] = ' ';
  }
  t.delimiter = ';';
}

void BM_ImportTwentyThousandEntries(benchmark::State& state) {
  const std::string folder = BenchFolder("import_bench");
  const std::string path = folder + "/ilmot.csv";
  {
    std::ofstream out(path, std::ios::binary);
    for (int k = 0; k < 20000; ++k)
      out << "S" << k % 100 << ";" << k + 1 << ";Hiihtaja " << k << ";Seura " << k % 300 << "\r\n";
  }
  const bool matchAgain = state.range(0) != 0;
  tikora::bench::BaselineRatio ratio;
  std::vector<std::vector<std::string_view>> rows;
  std::string bytes;
  for (auto _ : state) {
    state.PauseTiming();
    Event().Reset(20100, 101);
    for (int k = 0; k < 100; ++k) CreateClass(0, "S" + std::to_string(k), 0);
    ImportColumns();
    if (matchAgain) {
      ImportCsvFile(0, path, -1);
      TransferColumns().addIfNotFound = 1;
      TransferColumns().key = 'b';
    }
    state.ResumeTiming();
    ratio.Job([&] { benchmark::DoNotOptimize(ImportCsvFile(0, path, -1)); });
    if (Event().CompetitorCount() != 20000) state.SkipWithError("the entries did not all go in");
    // The least an import needs: the file read and split into its rows and fields.
    ratio.Baseline(state, [&] {
      platform::ReadWholeFile(path, &bytes);
      rows.clear();
      std::string_view rest(bytes);
      while (!rest.empty()) {
        const size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        auto& fields = rows.emplace_back();
        for (size_t at = 0;;) {
          const size_t cut = line.find(';', at);
          fields.push_back(line.substr(at, cut - at));
          if (cut == std::string_view::npos) break;
          at = cut + 1;
        }
      }
      benchmark::DoNotOptimize(rows.data());
    });
  }
  ratio.Report(state);
  state.SetItemsProcessed(state.iterations() * 20000);
  state.SetLabel(matchAgain ? "every row matched by bib and updated" : "every row added");
}
BENCHMARK(BM_ImportTwentyThousandEntries)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LicenceDatabaseNameSearch(benchmark::State& state) {
  BenchFolder("licence_bench");
  {
    std::ofstream out(WorkFilePath("LISENSSI.DAT"), std::ios::binary);
    char line[128];
    for (int i = 0; i < 50000; ++i) {
      std::snprintf(line, sizeof line, "T%08d;%s;%04d;Hiihtaja%05d Etunimi;\"Seura %03d\"\r\n", 10 + i,
                    i % 2 ? "M" : "N", 1950 + i % 60, i, i % 400);
      out << line;
    }
  }
  // A name near the end of the file: the scan reads the whole database.
  const std::string pattern = "Hiihtaja49990";
  tikora::bench::BaselineRatio ratio;
  std::string bytes;
  for (auto _ : state) {
    ratio.Job([&] {
      CloseLicenceDb();
      LicenceRecord record;
      long position = 0;
      int found = 0;
      while ((position = FindLicenceRecordByName(pattern, &record, position, 2200, true)) > 0) ++found;
      if (found != 1) state.SkipWithError("the athlete was not found once");
    });
    // The least a search needs: the database read and scanned for the name once.
    ratio.Baseline(state, [&] {
      platform::ReadWholeFile(WorkFilePath("LISENSSI.DAT"), &bytes);
      benchmark::DoNotOptimize(bytes.find(pattern));
    });
  }
  ratio.Report(state);
  CloseLicenceDb();
  state.SetItemsProcessed(state.iterations() * 50000);
  state.SetLabel("licence lines scanned");
}
BENCHMARK(BM_LicenceDatabaseNameSearch)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tikora
