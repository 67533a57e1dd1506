// The sweep of found changes after one command: 20,000 competitors in 100 classes with
// two auxiliary classes, class split points and shooting places, splits and a tag each
// (the tag index built, as the readers' first read builds it, and kept up to date by
// the sweep), of which the command changed one record. Against comparing the same competitor bytes once with
// the copy the peers were last given. As at a workstation with its competition open, the
// comments file is known, so the sweep follows the comment marks too.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/baseline.h"

#include "core/aux_class_members.h"
#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/found_changes.h"
#include "core/point_nodes.h"
#include "core/tag_id.h"
#include "core/text_utils.h"
#include "devices/tag_index.h"
#include "results/comments.h"

namespace {

using namespace tikora;

constexpr int kCompetitors = 20000;
constexpr int kClasses = 100;

void Competition() {
  Event().Reset(kCompetitors + 10, kClasses + 4);
  for (int k = 1; k <= kClasses; ++k) {
    CreateClass(0, "K" + std::to_string(k), 0);
    // Three split points with their windows and two shooting places a class.
    for (float km : {2.5f, 5.0f, 7.5f}) {
      SetClassPointNode(k, km, 30000, 'A', 'V', 70);
      SetClassPointNode(k, km, 90000, 'V', 'V', 70);
    }
    for (float km : {4.0f, 8.0f}) SetClassPointNode(k, km, 6000, 'B', 'V', 'G');
  }
  for (int a = 0; a < 2; ++a) {
    const int aux = CreateClass(0, "APU" + std::to_string(a), 0);
    ClassAt(aux).flags[0] = static_cast<uint8_t>((ClassAt(aux).flags[0] & ~kClassKindMask) | (kKindAuxiliary << 3));
  }
  for (int i = 0; i < kCompetitors; ++i) {
    const int c = AddCompetitor(1 + i % kClasses, 1 + i / kClasses, "Hiihtaja " + std::to_string(i), false);
    FillField(CompetitorAt(c).club.data(), 36, "Seura " + std::to_string(i % 300));
    CompetitorAt(c).startTime = 3600000 + i * 30;
    if (i % 4 == 0) SetPointNode(true, c, 5.0f, static_cast<uint32_t>(3700000 + i), 'V');
    if (i % 50 == 0) AddAuxClassMember(kClasses + 1, c);
    PackTagId(CompetitorAt(c).tag.data(), std::to_string(100000 + i), 8);
  }
  // A name set by hand stays: no main window is needed for it.
  CommentFile().Reset();
  CommentFile().fileName = std::string(getenv("TMPDIR") && *getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") +
                           "/tikora_found_changes_bench.txt";
  TakeAllAsKnown();
  ResetTagIndex();
  TagId first{};
  PackTagId(first.data(), "100000", 8);
  FindTagCarriers(first);
}

void BM_FindChangesAfterOneCommand(benchmark::State& state) {
  Competition();
  tikora::bench::BaselineRatio ratio;
  std::vector<Competitor> copy(Event().competitorTable.begin(), Event().competitorTable.begin() + kCompetitors);
  int step = 0;
  for (auto _ : state) {
    // The command: one finish typed.
    const int i = (step++ * 7919) % kCompetitors;
    CompetitorAt(i).finishTime = 3600000 + 200000 + step;
    ratio.Job([&] { benchmark::DoNotOptimize(FindChanges()); });
    // Equal bytes, so that the compare runs to the end as the sweep's does.
    std::memcpy(&copy[static_cast<size_t>(i)], &CompetitorAt(i), sizeof(Competitor));
    ratio.Baseline(state, [&] {
      benchmark::DoNotOptimize(
          std::memcmp(copy.data(), Event().competitorTable.data(), sizeof(Competitor) * kCompetitors));
    });
  }
  ratio.Report(state);
}
BENCHMARK(BM_FindChangesAfterOneCommand)->Unit(benchmark::kMillisecond);

}  // namespace
