// What the event data needs of the time capture and the results, which are built on
// top of it: those subsystems install their operations here at start-up. Until they
// do, each hook does the least that keeps the data sound, as noted.
#pragma once

#include <cstdint>
#include <functional>

#include "core/records.h"

namespace tikora {

struct ServiceHooks {
  // Placings of the competitor's class; returns the number placed. Default: nothing.
  std::function<int(int competitor)> computeClassPlacings;
  // The placing a competitor would have now. Default: the stored placing.
  std::function<int(int competitor)> competitorPlacing;
  // Shooting penalty time of a competitor in hundredths. Default: 0.
  std::function<int32_t(const Competitor&)> penaltyTimeTotal;
  // Members of a class, with the ones out of the results and the ones still without a
  // result. Default: counted here (an auxiliary class counts its members).
  std::function<int(int cls, int* out, int* missing)> countClassCompetitors;
  // A line of the timing history window, when it is open (517 start, 518 finish).
  std::function<void(int competitor, int kind)> addHistoryLine;
  // A status lamp state (1 red); default: none shown.
  std::function<void(int slot, int state)> setLampState;
  // Drops the competitor's section of the comments file.
  std::function<void(int competitor)> removeCommentSection;
  // Status-bar report of Sarjatarkistus: the number of class errors found.
  std::function<void(int errors)> showClassErrors;

  void Reset();
};

ServiceHooks& Services();

inline constexpr int kHistoryStart = 517;
inline constexpr int kHistoryFinish = 518;
inline constexpr int kLampRed = 1;

}  // namespace tikora
