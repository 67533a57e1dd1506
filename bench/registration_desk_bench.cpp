// The registration desk at a championship's size: 20,000 competitors in 100 classes hold
// bibs 1-20,000 and the class entered into takes its numbers from bib 1 up, so that every
// proposal must pass all of them. One "&Ilmoita", and one class change, each through the
// desk as the operator works it.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "bench/baseline.h"
#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/work_folder.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/headless.h"
#include "platform/window/window.h"
#include "registration/licence_registration.h"
#include "registration/registration_ids.h"

namespace tikora {
namespace {

using namespace registration_ids;

constexpr int kCompetitors = 20000;
constexpr int kClasses = 100;

void FullEvent() {
  Event().Reset(kCompetitors + 100, kClasses + 1);
  for (int k = 0; k < kClasses; ++k) CreateClass(0, "S" + std::to_string(k), 0);
  // Every class numbers from 1 up, none is drawn.
  for (int k = 1; k <= kClasses; ++k) ClassAt(k).firstNumber = 1;
  for (int b = 1; b <= kCompetitors; ++b) AddCompetitor(1 + (b - 1) % kClasses, b, "Hiihtaja " + std::to_string(b), false);
  LicenceRegistration().Reset();
}

// The least a proposal needs: the held bibs read from the table, sorted, and the first
// free one from the class's first bib found among them.
int FreeNumberInSortedSet(std::vector<int>& bibs, int first) {
  bibs.clear();
  for (int i = 0; i < Event().CompetitorCount(); ++i) bibs.push_back(CompetitorAt(i).bib);
  std::sort(bibs.begin(), bibs.end());
  int free = first;
  for (auto at = std::lower_bound(bibs.begin(), bibs.end(), first); at != bibs.end() && *at <= free; ++at)
    if (*at == free) ++free;
  return free;
}

// Opens the desk on the full event and runs `measure` inside it, the benchmark's loop
// with it.
void AtTheDesk(benchmark::State& state, const std::function<void(platform::Hwnd)>& measure) {
  std::string pattern = "/tmp/tikora_desk_bench_XXXXXX";
  SetWorkFolder(mkdtemp(pattern.data()));
  platform::ResetWindowSystem();
  std::string fault;
  platform::SetFailureHook([&fault](const std::string& what) { fault = what; });
  FullEvent();
  platform::ScriptDialog("LISENSSIT", measure);
  platform::ScriptDialog("LISENSSIT", [](platform::Hwnd d) { platform::UserClick(platform::GetDlgItem(d, kDone)); });
  RegisterFromLicenceDb(0);
  if (!fault.empty()) state.SkipWithError(fault.c_str());
  platform::SetFailureHook({});
  platform::ResetWindowSystem();
  SetWorkFolder("");
}

void BM_RegistrationDeskEntry(benchmark::State& state) {
  tikora::bench::BaselineRatio ratio;
  std::vector<int> bibs;
  AtTheDesk(state, [&](platform::Hwnd d) {
    for (auto _ : state) {
      platform::UserSetText(platform::GetDlgItem(d, kNameEdit), "Uusi Hiihtaja");
      ratio.Job([&] { platform::UserClick(platform::GetDlgItem(d, kRegister)); });
      const int added = Event().CompetitorCount() - 1;
      if (added != kCompetitors || CompetitorAt(added).bib != kCompetitors + 1) {
        state.SkipWithError("the entry did not get the first free bib");
        break;
      }
      ratio.Baseline(state, [&] { benchmark::DoNotOptimize(FreeNumberInSortedSet(bibs, 1)); });
      state.PauseTiming();
      DeleteCompetitor(added, true);
      state.ResumeTiming();
    }
  });
  ratio.Report(state);
}
BENCHMARK(BM_RegistrationDeskEntry)->Unit(benchmark::kMillisecond);

void BM_RegistrationDeskClassChange(benchmark::State& state) {
  tikora::bench::BaselineRatio ratio;
  std::vector<int> bibs;
  int item = 0;
  AtTheDesk(state, [&](platform::Hwnd d) {
    const platform::Hwnd combo = platform::GetDlgItem(d, kClassCombo);
    for (auto _ : state) {
      item = 1 - item;
      ratio.Job([&] { platform::UserSelectItem(combo, item); });
      if (platform::GetDlgItemInt(d, kBibEdit) != kCompetitors + 1) {
        state.SkipWithError("the class change did not propose the first free bib");
        break;
      }
      ratio.Baseline(state, [&] { benchmark::DoNotOptimize(FreeNumberInSortedSet(bibs, 1)); });
    }
  });
  ratio.Report(state);
}
BENCHMARK(BM_RegistrationDeskClassChange)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tikora
