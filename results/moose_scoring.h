// Moose-skiing scoring: time points against the class best, estimate points per
// estimate control against the correct distances, six points per shooting point.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/operator_message.h"

namespace tikora {

// Points methods, bits 5-7 of the third class flag byte.
enum MooseMethod : int { kMooseNone = 0, kMooseNormal = 1, kMooseDouble = 2, kMooseWalk = 7 };

inline constexpr int kEstimateControls = 50;  // 1..49 in use

// The correct distances (first, second) by estimate control; below 1 means not set.
// Belongs to the open competition and lives in its ".txt" companion, [HHARVIOT].
struct CorrectEstimateTable {
  std::array<std::array<int16_t, 2>, kEstimateControls> pairs{};
  // Set while result lists and pages leave the correct distances out.
  uint8_t hidden = 0;

  void Reset() {
    pairs = {};
    hidden = 0;
  }
};

CorrectEstimateTable& CorrectEstimates();

// Whether working a result out may lower its class's best. A workstation applying a
// peer's records one by one passes through states the peer never had (a new start with
// the old finish, until the finish record comes): a best lowered there would stay, as the
// best never rises by itself. The peer sends its class, best and all, after its
// competitors, and the rescored competitors with it.
struct MooseScoringState {
  bool classBestHeld = false;
  void Reset() { classBestHeld = false; }
};
MooseScoringState& MooseScoring();

// Holds the class best for the life of the guard (when `hold`), as it was before.
class HoldMooseClassBest {
 public:
  explicit HoldMooseClassBest(bool hold) : was_(MooseScoring().classBestHeld) {
    MooseScoring().classBestHeld = was_ || hold;
  }
  ~HoldMooseClassBest() { MooseScoring().classBestHeld = was_; }
  HoldMooseClassBest(const HoldMooseClassBest&) = delete;
  HoldMooseClassBest& operator=(const HoldMooseClassBest&) = delete;

 private:
  bool was_;
};

int32_t DivideBy1000(int32_t result);
// The time points of a result of `units` ten-second units against a class best of
// `bestUnits`: the class's base points less one per unit behind the best, never below 0.
int TimePointsAgainst(int32_t units, int32_t bestUnits, int basePoints);
int GetCorrectEstimate1(int control);
int GetCorrectEstimate2(int control);

// Time points: -1 for an index below 0, 0 without a result. A result better than the
// class best lowers the best and rescores the class, unless the best is held.
int MooseTimePoints(int competitor);
// Time points and totals of every competitor of the class that has a result; the
// stored estimate points are used as they stand. Returns 0.
int RecomputeMooseClassPoints(int cls, int method);
// Estimate points 0..300 of control 0 (first) or 1 (second); 0 for an index below 0.
int MooseEstimatePoints(int competitor, int control);
float SumMoosePoints(int competitor, int method);
// Stores the time and estimate points and returns the total; -1.0 for an index
// below 0. The result computation stores the total in the competitor's points.
double MooseTotalPoints(int competitor, int method);

// Integers of the text split at blanks, '.', ';', ',' and tabs: how many of two. A piece
// without digits is no number and is passed over.
int ParseNumberPair(std::string_view text, int* a, int* b);

// Reads [HHARVIOT] of the ".txt" beside the competition file; returns the pairs
// taken. A path without an extension tells `warn` "Kisa pitää tallettaa ensin".
int LoadCorrectEstimates(std::string_view competitionPath, const OperatorNotice& warn = {});
// Rewrites [HHARVIOT]; false when the file could not be written.
bool SaveCorrectEstimates(std::string_view competitionPath);

}  // namespace tikora
