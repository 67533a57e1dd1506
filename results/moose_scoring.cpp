/*
 * Computes moose-skiing points and keeps the table of correct distances they depend on. A result
 * is cut to ten-second units and set against the class best; a better one lowers that best and
 * rescores the whole class. MooseTotalPoints drives the work for one competitor: time points
 * first, then estimate points, both stored in the competitor record, and last the sum. The
 * distances are loaded from and saved to a text file beside the competition file, and must be
 * loaded before estimates at numbered controls can be scored.
 */
#include "results/moose_scoring.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/event_data.h"
#include "core/text_utils.h"
#include "platform/ini.h"
#include "results/comments.h"

namespace tikora {

CorrectEstimateTable& CorrectEstimates() {
  static CorrectEstimateTable table;
  return table;
}

MooseScoringState& MooseScoring() {
  static MooseScoringState state;
  return state;
}

// Whole units only, the rest is cut off: 123456 and 123999 both give 123, so two results within
// the same ten seconds earn equal time points.
int32_t DivideBy1000(int32_t result) { return result / 1000; }

// With base points 300 and best 360, a result of 365 units gives 295. The inner limit matters
// while the best is held: a result faster than the best then gets the base points and no more.
int TimePointsAgainst(int32_t units, int32_t bestUnits, int basePoints) {
  return std::max(0, basePoints - std::max<int32_t>(0, units - bestUnits));
}

namespace {

// A control outside the table and a distance that is not set both come back as 0, so callers need
// no range check of their own.
int Correct(int control, int which) {
  if (control < 0 || control >= kEstimateControls) return 0;
  const int value = CorrectEstimates().pairs[static_cast<size_t>(control)][static_cast<size_t>(which)];
  return value < 1 ? 0 : value;
}

// The best result of a moose class in 10-second units, kept in the class word at 124.
int16_t& BestTimeUnits(ClassRecord& cls) { return cls.orderValue; }

int TimePointsFrom(int32_t units, const ClassRecord& cls) {
  return TimePointsAgainst(units, cls.orderValue, cls.basePoints);
}

bool ValidCompetitor(int competitor) {
  return competitor >= 0 && competitor < Event().MaxCompetitors();
}

// Null when the competitor's class index is out of range; callers have to test it before use.
ClassRecord* ClassOf(const Competitor& c) {
  if (c.classIndex < 0 || c.classIndex >= Event().MaxClasses()) return nullptr;
  return &ClassAt(c.classIndex);
}

}  // namespace

int GetCorrectEstimate1(int control) { return Correct(control, 0); }
int GetCorrectEstimate2(int control) { return Correct(control, 1); }

int MooseTimePoints(int competitor) {
  if (competitor < 0) return -1;
  if (!ValidCompetitor(competitor)) return 0;
  const Competitor& c = CompetitorAt(competitor);
  ClassRecord* cls = ClassOf(c);
  if (c.totalTime < 1 || !cls) return 0;
  const int32_t units = DivideBy1000(c.totalTime);
  // Under ten seconds there are no units; such a result must not clear the class best.
  if (units < 1) return 0;
  // Units are at least 1 here, so a best of 0 or 1 is never lowered: the word must hold a larger
  // value for the first result to take its place. Being below an int16_t value, units also fits
  // the cast.
  if (BestTimeUnits(*cls) > units && !MooseScoring().classBestHeld) {
    BestTimeUnits(*cls) = static_cast<int16_t>(units);
    // The new best has to be stored before this call, which reads it back from the class record.
    // The shift brings bits 5-7 down to a MooseMethod: a byte of 0x40 gives 2, kMooseDouble.
    RecomputeMooseClassPoints(c.classIndex, (cls->flags[2] & kClassPointsMethodMask) >> 5);
  }
  return TimePointsFrom(units, *cls);
}

int RecomputeMooseClassPoints(int cls, int method) {
  EventData& e = Event();
  if (cls < 0 || cls >= e.MaxClasses()) return 0;
  const ClassRecord& record = ClassAt(cls);
  for (int i = 0; i < e.CompetitorCount(); ++i) {
    Competitor& c = CompetitorAt(i);
    if (c.classIndex != cls || c.totalTime < 1) continue;
    if (method == kMooseWalk) {
      c.timePoints = 0;
    } else {
      const int32_t units = DivideBy1000(c.totalTime);
      // Below ten seconds the stored points are left untouched, in line with MooseTimePoints,
      // which gives such a result no say in the class best.
      if (units < 1) continue;
      c.timePoints = static_cast<int16_t>(TimePointsFrom(units, record));
    }
    // With 290 time points, 280 estimate points and 45 shooting points the sum is 290 + 280 + 270
    // = 840. The double method adds the second estimate and second shooting, the walk only the
    // second estimate.
    int total = c.timePoints + c.firEstPoints + 6 * c.firShooting;
    if (method == kMooseDouble || method == kMooseWalk) total += c.secEstPoints;
    if (method == kMooseDouble) total += 6 * c.secShooting;
    c.points = static_cast<float>(total);
  }
  return 0;
}

int MooseEstimatePoints(int competitor, int control) {
  if (!ValidCompetitor(competitor)) return 0;
  const Competitor& c = CompetitorAt(competitor);
  const int n = control == 0 ? c.firControl : c.secControl;
  const int e1 = control == 0 ? c.firEstimate1 : c.secEstimate1;
  const int e2 = control == 0 ? c.firEstimate2 : c.secEstimate2;
  int c1 = 0;
  int c2 = 0;
  // A numbered control takes its distances from the shared table. Control 0 means the class's own
  // four distances, stored as both first values and then both second values: the first control
  // reads slots 0 and 2, the second 1 and 3.
  if (n != 0) {
    c1 = Correct(n, 0);
    c2 = Correct(n, 1);
  } else if (const ClassRecord* cls = ClassOf(c)) {
    const int slot = control == 0 ? 0 : 1;
    c1 = cls->correctEstimates[static_cast<size_t>(slot)];
    c2 = cls->correctEstimates[static_cast<size_t>(slot + 2)];
  }
  // Each unit of error costs two points. Correct 120 and 80 with estimates 115 and 90 give 10 + 20
  // = 30, so 270 points; a combined error of 150 or more leaves 0.
  const int error = 2 * std::abs(e1 - c1) + 2 * std::abs(e2 - c2);
  return error <= 300 ? 300 - error : 0;
}

// Adds up the points already stored in the record and works nothing out again, so time and
// estimate points must be current before the call.
float SumMoosePoints(int competitor, int method) {
  if (!ValidCompetitor(competitor)) return 0;
  const Competitor& c = CompetitorAt(competitor);
  switch (method) {
    case kMooseNormal:
      return static_cast<float>(c.timePoints + c.firEstPoints + 6 * c.firShooting);
    case kMooseDouble:
      return static_cast<float>(c.timePoints + c.firEstPoints + c.secEstPoints +
                                6 * (c.firShooting + c.secShooting));
    case kMooseWalk:
      return static_cast<float>(c.firEstPoints + c.secEstPoints + 6 * c.firShooting);
    default:
      return 0;
  }
}

double MooseTotalPoints(int competitor, int method) {
  if (competitor < 0) return -1.0;
  if (!ValidCompetitor(competitor)) return 0;
  if (method != kMooseWalk) {
    // May rescore the whole class, this competitor included, so the stored time points are looked
    // at only afterwards.
    const int tp = MooseTimePoints(competitor);
    Competitor& c = CompetitorAt(competitor);
    // Only a 0 or a lower stored value is replaced; a higher one stays.
    if (c.timePoints == 0 || c.timePoints < tp) c.timePoints = static_cast<int16_t>(tp);
  } else {
    CompetitorAt(competitor).timePoints = 0;
  }
  const int first = MooseEstimatePoints(competitor, 0);
  const int second =
      (method == kMooseDouble || method == kMooseWalk) ? MooseEstimatePoints(competitor, 1) : 0;
  Competitor& c = CompetitorAt(competitor);
  c.firEstPoints = static_cast<int16_t>(first);
  c.secEstPoints = static_cast<int16_t>(second);
  return SumMoosePoints(competitor, method);
}

// "120, 80" gives 120 and 80 and returns 2. A number missing from the text is set to 0, anything
// after the second is ignored, and either pointer may be null.
int ParseNumberPair(std::string_view text, int* a, int* b) {
  int values[2] = {0, 0};
  int found = 0;
  size_t pos = 0;
  const std::string_view separators = " .;,\t";
  while (found < 2 && pos < text.size()) {
    pos = text.find_first_not_of(separators, pos);
    if (pos == std::string_view::npos) break;
    size_t end = text.find_first_of(separators, pos);
    if (end == std::string_view::npos) end = text.size();
    // strtol needs a terminated string, which a view into the text does not provide.
    const std::string piece(text.substr(pos, end - pos));
    pos = end;
    // A piece without digits ("a", "-") is no number and must not count as a 0.
    char* stop = nullptr;
    const long value = std::strtol(piece.c_str(), &stop, 10);
    if (stop == piece.c_str()) continue;
    values[found++] = static_cast<int>(value);
  }
  if (a) *a = values[0];
  if (b) *b = values[1];
  return found;
}

namespace {

std::string CompanionFile(std::string_view competitionPath, bool* hadExtension) {
  std::string path;
  const int rc = MakeSiblingFileName(competitionPath, &path, std::nullopt, ".txt");
  if (hadExtension) *hadExtension = rc == 0;
  return path;
}

}  // namespace

int LoadCorrectEstimates(std::string_view competitionPath, const OperatorNotice& warn) {
  bool hadExtension = false;
  const std::string file = CompanionFile(competitionPath, &hadExtension);
  if (!hadExtension && warn) warn(OperatorMessage{"Kisa pitää tallettaa ensin", "Nimi puuttuu"});
  CorrectEstimateTable& table = CorrectEstimates();
  int loaded = 0;
  for (int n = 1; n < kEstimateControls; ++n) {
    auto& pair = table.pairs[static_cast<size_t>(n)];
    // Cleared before reading, so a control without a valid entry does not keep distances from the
    // competition loaded earlier.
    pair = {0, 0};
    std::string value = platform::ProfileGetString("HHARVIOT", std::to_string(n), "", file);
    if (value.size() > 18) value.resize(18);
    int first = 0;
    int second = 0;
    if (value.size() < 3 || ParseNumberPair(value, &first, &second) != 2) continue;
    // Both distances must lie in 50..300 or the pair is dropped as a whole: "120, 40" leaves the
    // control unset.
    if (first < 50 || first > 300 || second < 50 || second > 300) continue;
    pair = {static_cast<int16_t>(first), static_cast<int16_t>(second)};
    ++loaded;
  }
  return loaded;
}

bool SaveCorrectEstimates(std::string_view competitionPath) {
  const std::string file = CompanionFile(competitionPath, nullptr);
  std::vector<std::pair<std::string, std::string>> lines;
  for (int n = 1; n < kEstimateControls; ++n) {
    const auto& pair = CorrectEstimates().pairs[static_cast<size_t>(n)];
    // A half-set pair is not written, so every line in the section holds two distances.
    if (pair[0] < 1 || pair[1] < 1) continue;
    char value[32];
    snprintf(value, sizeof value, "%d, %d", pair[0], pair[1]);
    lines.emplace_back(std::to_string(n), value);
  }
  // The open competition's table goes through the comments file's own writes, which the
  // other workstations get: they score estimates against the same distances.
  FixCommentFileName();
  if (!file.empty() && file == CommentFile().fileName) return WriteCommentFileSection("HHARVIOT", lines);
  // Without key and value this removes the whole section, so controls no longer set do not linger
  // in the file.
  bool ok = platform::ProfileWriteString("HHARVIOT", std::nullopt, std::nullopt, file);
  // The write stands before `&& ok` so that the remaining lines are still tried after one has
  // failed.
  for (const auto& [key, value] : lines) ok = platform::ProfileWriteString("HHARVIOT", key, value, file) && ok;
  return ok;
}

}  // namespace tikora
