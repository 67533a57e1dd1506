// What every fuzz target shares: the program's state as a fresh start has it, a working
// folder of the process's own for the files a reader opens, and the input cut into the
// pieces a target hands to its readers.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/point_nodes.h"
#include "core/text_utils.h"
#include "core/service_hooks.h"
#include "core/work_folder.h"
#include "devices/emit_file.h"
#include "services/time_list.h"
#include "network/event_output.h"
#include "registration/aux_classes.h"
#include "platform/window/window.h"

namespace tikora::fuzz {

// The tables as a small program has them; every input starts from them.
inline void FreshState() {
  // Boxes a reader shows (a peer's test message, a refused line) are answered with their
  // default; nobody is there to click them.
  platform::ResetWindowSystem();
  platform::SetFailureHook([](const std::string&) {});
  Event().Reset(200, 20);
  Times().Reset();
  EmitCards().Reset();
  Services().Reset();
  EventOutput().Reset();
}

// A small competition: three classes (one a relay) with split points, four competitors
// with splits and results, captured times, an auxiliary-class member and an e-card.
inline void SeedCompetition() {
  fuzz::FreshState();
  EventData& e = Event();
  FillField(e.Header().name.data(), 35, "Seedikisa");
  const char* codes[] = {"M21", "N21", "VIESTI"};
  for (int cls = 1; cls <= 3; ++cls) {
    ClassRecord& c = ClassAt(cls);
    FillField(c.name.data(), 35, std::string("Sarja ") + codes[cls - 1]);
    FillField(c.code.data(), 6, codes[cls - 1]);
    c.seq = static_cast<uint8_t>(cls);
    c.legs = cls == 3 ? 3 : 0;
    c.fee = 1500;
    SetClassPointNode(cls, 5.0f, 1000, 'V', 'A', 1);
    SetClassPointNode(cls, 10.0f, 2000, 'V', 'B', 1);
    e.Header().seq = static_cast<uint8_t>(cls);
  }
  const char* names[] = {"Virtanen Matti", "Korhonen Liisa", "M\xe4kinen \xc5ke", "Nieminen Pekka"};
  for (int i = 0; i < 4; ++i) {
    Competitor& c = CompetitorAt(e.CompetitorCount());
    c.classIndex = static_cast<int16_t>(1 + i % 2);
    c.bib = static_cast<int16_t>(101 + i);
    FillField(c.name.data(), 32, names[i]);
    FillField(c.club.data(), 36, "Kuopion Hiihtoseura");
    c.startTime = 3600000 + i * 3000;
    c.finishTime = 3600000 + i * 3000 + 150000 + i * 777;
    e.Header().athletes = static_cast<uint16_t>(e.CompetitorCount() + 1);
    ++ClassAt(c.classIndex).athletes;
    SetPointNode(true, i, 5.0f, 3600000 + 70000 + i * 100, 'V');
    SetPointNode(true, i, 5.0f, 2, 'B');
  }
  for (int i = 0; i < 3; ++i) InsertNewTimeEntry(3800000 + i * 1234, false);
  AddAuxClassMember(2, 0);
  EmitCard* card = GetEmitCard(123456);
  for (int p = 0; p < 5; ++p) {
    card->code[p] = static_cast<uint8_t>(31 + p);
    card->time[p] = static_cast<uint16_t>(60 * (p + 1));
  }
}

// A folder of this process's own, made once and emptied for each input.
inline const std::filesystem::path& WorkDir() {
  static const std::filesystem::path dir = [] {
    std::filesystem::path d = std::filesystem::temp_directory_path() /
                              ("tikora_fuzz_" + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    platform::ResetWindowSystem();
    SetWorkFolder(d.string());
    return d;
  }();
  return dir;
}

inline void EmptyWorkDir() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(WorkDir(), ec))
    std::filesystem::remove_all(entry.path(), ec);
}

inline void WriteFile(const std::filesystem::path& path, std::string_view data) {
  std::ofstream(path, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
}

// The input as up to `most` pieces separated by "\n@@\n" (a seed writes its files so).
inline std::vector<std::string_view> Pieces(const uint8_t* data, size_t size, size_t most) {
  std::string_view all(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> out;
  constexpr std::string_view kSeparator = "\n@@\n";
  while (out.size() + 1 < most) {
    size_t at = all.find(kSeparator);
    if (at == std::string_view::npos) break;
    out.push_back(all.substr(0, at));
    all.remove_prefix(at + kSeparator.size());
  }
  out.push_back(all);
  return out;
}

}  // namespace tikora::fuzz
