// Writing the result lists of 20,000 competitors in 100 classes to a print file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/baseline.h"
#include "platform/files.h"

#include "core/event_data.h"
#include "core/work_folder.h"
#include "results/list_settings.h"
#include "results/print_layer.h"
#include "results/relay_rows.h"

namespace tikora {
namespace {

// Times one printing of the class result lists, beside writing the same bytes to a second file in
// one go. Fill builds the competition once before the loop, with times from a fixed seed, so each
// run prints the same data. Every round then resets the print state, opens the file and prints;
// the bytes read back become the baseline's input.
constexpr int kClasses = 100;
constexpr int kPerClass = 200;

void Fill() {
  Event().Reset(kClasses * kPerClass + 1, kClasses + 1);
  uint32_t seed = 12345;
  for (int k = 1; k <= kClasses; ++k) {
    ClassRecord& cls = ClassAt(k);
    char code[8];
    // For k = 7 this gives C7 and four spaces: six characters, which the copies take without the
    // closing null.
    snprintf(code, sizeof code, "C%-5d", k);
    memcpy(cls.code.data(), code, 6);
    memset(cls.name.data(), ' ', cls.name.size());
    memcpy(cls.name.data(), code, 6);
    cls.distance = 10.0f;
    cls.flags[0] |= kClassComplete;  // no beep in the measured loop
    cls.athletes = kPerClass;
  }
  for (int i = 0; i < kClasses * kPerClass; ++i) {
    Competitor& c = CompetitorAt(i);
    // Competitors 0 to 199 go to class 1, 200 starts class 2 and 19,999 ends class 100.
    c.classIndex = static_cast<int16_t>(i / kPerClass + 1);
    c.bib = static_cast<int16_t>(i + 1);
    memset(c.name.data(), ' ', c.name.size());
    memset(c.club.data(), ' ', c.club.size());
    snprintf(c.name.data(), c.name.size(), "Kilpailija %d", i + 1);
    snprintf(c.club.data(), c.club.size(), "Seura %d", i % 300);
    seed = seed * 1103515245 + 12345;
    c.startTime = 3600000;
    // Totals run from 180,000 to 239,999 hundredths, that is from 30 minutes to just under 40.
    c.finishTime = c.startTime + 180000 + static_cast<int32_t>(seed % 60000);
    c.totalTime = c.finishTime - c.startTime;
    if (seed % 50 == 0) c.flags = kFlagOutOfResults | kFlagDidNotFinish;
  }
  Event().Header().seq = kClasses;
  Event().Header().athletes = kClasses * kPerClass;
}

void BM_WriteAllResultLists(benchmark::State& state) {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "tikora_bench_lists";
  std::filesystem::create_directories(folder);
  SetWorkFolder(folder.string());
  // Opening for writing empties a file left by an earlier run, so no old settings reach the lists.
  FILE* ini = fopen((folder / "Tikora.ini").string().c_str(), "wb");
  if (ini) fclose(ini);
  Fill();
  std::vector<int16_t> classes;
  for (int k = 1; k <= kClasses; ++k) classes.push_back(static_cast<int16_t>(k));
  // Classes are numbered from 1, so 0 can end a list that is passed as a bare pointer without its
  // length.
  classes.push_back(0);
  std::string path = (folder / "lists.txt").string();
  const std::string copy = (folder / "copy.txt").string();
  std::string bytes;
  tikora::bench::BaselineRatio ratio;
  for (auto _ : state) {
    ratio.Job([&] {
      PrintState().Reset();
      ListSettings().Reset();
      PrintState().printMode = kPrintModeFile;
      PrintState().printStream = fopen(path.c_str(), "wb");
      PrintClassResultsList(classes.data(), 1);
      // Closing inside the job counts the flushing of buffered output, and the file is then whole
      // when it is read back below.
      fclose(PrintState().printStream);
      PrintState().printStream = nullptr;
    });
    // The least the lists need: their bytes written to a file.
    state.PauseTiming();
    platform::ReadWholeFile(path, &bytes);
    state.ResumeTiming();
    ratio.Baseline(state, [&] {
      FILE* out = fopen(copy.c_str(), "wb");
      if (!out) return;
      fwrite(bytes.data(), 1, bytes.size(), out);
      fclose(out);
    });
  }
  ratio.Report(state);
  state.SetItemsProcessed(state.iterations() * kClasses * kPerClass);
  PrintState().Reset();
  SetWorkFolder("");
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_WriteAllResultLists)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tikora
