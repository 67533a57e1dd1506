// What the event data calls of the time capture and the results, which are built on
// top of it. Each hook starts as the owning subsystem's own operation (or, where that
// subsystem is not built yet, the least that keeps the data sound, as noted); tests
// may put a stand-in in its place.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "core/records.h"

namespace tikora {

struct ServiceHooks {
  // Placings of the competitor's class; returns the number placed.
  std::function<int(int competitor)> computeClassPlacings;
  // The placing a competitor would have now.
  std::function<int(int competitor)> competitorPlacing;
  // Shooting penalty time of a competitor in hundredths.
  std::function<int32_t(const Competitor&)> penaltyTimeTotal;
  // Members of a class, with the ones out of the results and the ones still without a
  // result (an auxiliary class counts its members).
  std::function<int(int cls, int* out, int* missing)> countClassCompetitors;
  // A line of the timing history window, when it is open (517 start, 518 finish).
  std::function<void(int competitor, int kind)> addHistoryLine;
  // A status lamp state (1 red); default: none shown.
  std::function<void(int slot, int state)> setLampState;
  // Drops the competitor's section of the comments file.
  std::function<void(int competitor)> removeCommentSection;
  // Status-bar report of Sarjatarkistus: the number of class errors found.
  std::function<void(int errors)> showClassErrors;
  // The competition file was opened or saved under the path: the network keeps the
  // blocks received since the last save beside it and applies them again at the open.
  std::function<void(std::string_view path)> competitionOpened;
  std::function<void(std::string_view path)> competitionSaved;

  void Reset();
};

ServiceHooks& Services();

inline constexpr int kHistoryStart = 517;
inline constexpr int kHistoryFinish = 518;

}  // namespace tikora
