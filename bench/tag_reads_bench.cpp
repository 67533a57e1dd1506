// Tag reads of a mass event: 20,000 competitors in 100 classes, four tag readers on the
// course (three split points and the finish), each read a reader packet decoded and
// stored as the competitor's split or finish time with its time-list row. The race is
// run point by point: the time from packet to stored time is measured at each point,
// so the last reads (the finish, with 60,000 times already stored) are compared with
// the first. At 1,000 reads a second a read may take at most a millisecond.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/baseline.h"
#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/point_nodes.h"
#include "core/result_computation.h"
#include "core/work_folder.h"
#include "devices/emit_options.h"
#include "devices/port_slots.h"
#include "devices/tag_index.h"
#include "devices/tag_reads.h"
#include "services/settings.h"
#include "services/time_list.h"
#include "network/peer_tables.h"
#include "platform/window/window.h"

namespace tikora {
namespace {

constexpr int kClasses = 100;
constexpr char kChannels[] = {'A', 'B', 'C', 'F'};  // the split readers, then the finish
constexpr float kDistances[] = {2.5f, 5.0f, 7.5f};

uint32_t TagOf(int competitor) { return 0x10000000u + static_cast<uint32_t>(competitor); }

// The packet the reader at point `point` sends for one tag: its address, then the
// report ('"' at 6, flag bit 0 at 8, one record with the id least significant first).
std::vector<unsigned char> Packet(int point, uint32_t tag) {
  std::vector<unsigned char> p = {10, 0, 0, static_cast<unsigned char>(point + 1), 0, 0, '"', 0, 1, 0, 1,
                                  0, 9, 0, 0, 4};
  for (int k = 0; k < 4; ++k) p.push_back(static_cast<unsigned char>(tag >> (8 * k)));
  return p;
}

void Race(int competitors) {
  static std::string folder;
  if (folder.empty()) {
    std::string pattern = "/tmp/tikora_tag_reads_bench_XXXXXX";
    folder = mkdtemp(pattern.data());
    platform::ResetWindowSystem();
    platform::SetFailureHook([](const std::string&) {});
  }
  SetWorkFolder(folder);
  Event().Reset(competitors + 100, kClasses + 1);
  Times().Reset();
  ResetTagIndex();
  StartupSettings().Reset();
  EmitOptions().Reset();
  Devices().mainWindow = 0;
  StartupSettings().splitSources = "ABC";
  StartupSettings().finishSources = "F";
  for (int c = 0; c < kClasses; ++c) {
    const int cls = CreateClass(0, "S" + std::to_string(c), 0);
    for (size_t p = 0; p < 3; ++p) SetClassPointNode(cls, kDistances[p], 0, 'V', kChannels[p], static_cast<uint8_t>(p + 1));
  }
  for (int k = 0; k < competitors; ++k) {
    const int i = AddCompetitor(1 + k % kClasses, k + 1, "Hiihtaja", false);
    SetStartTime(i, 6 * 360000, false, false);  // 06:00:00, before any clock time of the bench
    char tag[12];
    std::snprintf(tag, sizeof tag, "%08X", TagOf(k));
    PackTagId(CompetitorAt(i).tag.data(), tag, 8);
  }
  Network().Reset();
  for (int p = 0; p < 4; ++p) {
    TagReaderEntry& reader = Network().tagReaders[static_cast<size_t>(p)];
    reader.address = 10u | static_cast<uint32_t>(p + 1) << 24;  // 10.0.0.p+1 as the packet holds it
    reader.codeLetter = kChannels[p];
    reader.timeFlag = 3;
  }
  // The program clock well after the start, whatever the hour.
  Clock().clockOffset = 0;
  Clock().clockOffset = 12 * 360000 - GetClockTime(kPrecisionHundredths);
}

void Read(int point, int competitor) {
  const std::vector<unsigned char> packet = Packet(point, TagOf(competitor));
  DecodeTagPacket(0, packet.data(), static_cast<int>(packet.size()));
}

// One reader point's reads for the whole field, after the points before it were read:
// the time per read, and per read at the start and at the end of the point.
void BM_TagReadToStoredTime(benchmark::State& state) {
  const int competitors = static_cast<int>(state.range(0));
  const int point = static_cast<int>(state.range(1));
  Race(competitors);
  for (int p = 0; p < point; ++p)
    for (int k = 0; k < competitors; ++k) Read(p, k);
  int k = 0;
  bool stored = true;
  tikora::bench::BaselineRatio ratio;
  for (auto _ : state) {
    ratio.Job([&] { Read(point, k); });
    if (++k == competitors) {
      state.PauseTiming();
      stored = stored && (point < 3 ? CountMissingPoints(competitors - 1, 'V') == 2 - point
                                    : CompetitorAt(competitors - 1).finishTime > 0);
      // Another round of the same point: the competition is reset to where it stood.
      Race(competitors);
      for (int p = 0; p < point; ++p)
        for (int n = 0; n < competitors; ++n) Read(p, n);
      k = 0;
      state.ResumeTiming();
    }
  }
  if (!stored) state.SkipWithError("the reads were not stored");
  // The least a read needs: its tag looked up among the carriers and its time stored.
  std::unordered_map<uint32_t, int> carriers;
  for (int n = 0; n < competitors; ++n) carriers.emplace(TagOf(n), n);
  std::vector<std::pair<int, TimeValue>> times;
  times.reserve(static_cast<size_t>(state.iterations()));
  int next = 0;
  ratio.BaselineRepeated(state, [&] {
    const auto found = carriers.find(TagOf(next));
    times.emplace_back(found == carriers.end() ? -1 : found->second, 12 * 360000 + next);
    next = (next + 1) % competitors;
  });
  benchmark::DoNotOptimize(times.data());
  ratio.Report(state);
  state.counters["stored_before"] = static_cast<double>(point * competitors);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TagReadToStoredTime)
    ->ArgNames({"competitors", "point"})
    ->Args({5000, 0})
    ->Args({5000, 3})
    ->Args({20000, 0})
    ->Args({20000, 1})
    ->Args({20000, 2})
    ->Args({20000, 3})
    ->Iterations(20000)
    ->Unit(benchmark::kMicrosecond);

// Who carries a tag, by the index and by a walk of the table as before it.
void BM_FindTagCarriers(benchmark::State& state) {
  const int competitors = static_cast<int>(state.range(0));
  const bool walk = state.range(1) != 0;
  Race(competitors);
  int k = 0;
  tikora::bench::BaselineRatio ratio;
  ratio.Loop([&] {
  for (auto _ : state) {
    TagId tag{};
    char text[12];
    std::snprintf(text, sizeof text, "%08X", TagOf(k));
    PackTagId(tag.data(), text, 8);
    if (walk) {
      // Every carrier: a tag may be shared.
      std::vector<int> found;
      for (int i = 0; i < Event().CompetitorCount(); ++i)
        if (TagIdsEqual(CompetitorAt(i).tag, tag) || TagIdsEqual(CompetitorAt(i).tag2, tag)) found.push_back(i);
      benchmark::DoNotOptimize(found);
    } else {
      benchmark::DoNotOptimize(FindTagCarriers(tag));
    }
    k = (k + 7919) % competitors;
  }
  });
  // The least a look-up needs: the tag's text packed and found in a hash map.
  std::unordered_map<uint32_t, int> carriers;
  for (int n = 0; n < competitors; ++n) carriers.emplace(TagOf(n), n);
  k = 0;
  ratio.BaselineRepeated(state, [&] {
    char text[12];
    std::snprintf(text, sizeof text, "%08X", TagOf(k));
    benchmark::DoNotOptimize(carriers.find(static_cast<uint32_t>(strtoul(text, nullptr, 16))));
    k = (k + 7919) % competitors;
  });
  ratio.Report(state);
}
BENCHMARK(BM_FindTagCarriers)
    ->ArgNames({"competitors", "walk"})
    ->Args({5000, 0})
    ->Args({20000, 0})
    ->Args({5000, 1})
    ->Args({20000, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tikora
