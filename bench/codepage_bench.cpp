// Converting list lines between code pages: every printed and web line goes through it.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "bench/baseline.h"
#include "platform/codepage.h"

namespace {

std::string SampleLine() {
  std::string s;
  for (int i = 0; i < 8; ++i) s += "  12 M\xe4kel\xe4 \xc4ij\xf6         \xc5" "bo IFK      1.02.03,4  "
                 "\xe5\xe4\xf6";
  return s;
}

void BM_Cp1252ToUtf8(benchmark::State& state) {
  const std::string line = SampleLine();
  tikora::bench::BaselineRatio ratio;
  ratio.Loop([&] {
    for (auto _ : state) benchmark::DoNotOptimize(tikora::platform::Cp1252ToUtf8(line));
  });
  // The least a conversion needs: the bytes copied once.
  ratio.BaselineRepeated(state, [&] { benchmark::DoNotOptimize(std::string(line)); });
  ratio.Report(state);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(line.size()));
}
BENCHMARK(BM_Cp1252ToUtf8);

void BM_Utf8ToCp1252(benchmark::State& state) {
  const std::string line = tikora::platform::Cp1252ToUtf8(SampleLine());
  tikora::bench::BaselineRatio ratio;
  ratio.Loop([&] {
    for (auto _ : state) benchmark::DoNotOptimize(tikora::platform::Utf8ToCp1252(line));
  });
  // The least a conversion needs: the bytes copied once.
  ratio.BaselineRepeated(state, [&] { benchmark::DoNotOptimize(std::string(line)); });
  ratio.Report(state);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(line.size()));
}
BENCHMARK(BM_Utf8ToCp1252);

void BM_Cp1252ToCp850(benchmark::State& state) {
  const std::string line = SampleLine();
  tikora::bench::BaselineRatio ratio;
  ratio.Loop([&] {
    for (auto _ : state) benchmark::DoNotOptimize(tikora::platform::Cp1252ToCp850(line));
  });
  // The least a conversion needs: the bytes copied once.
  ratio.BaselineRepeated(state, [&] { benchmark::DoNotOptimize(std::string(line)); });
  ratio.Report(state);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(line.size()));
}
BENCHMARK(BM_Cp1252ToCp850);

}  // namespace
