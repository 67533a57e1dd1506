// Class draws: random order within draw groups (groups in ascending order), pulling
// apart clubs, interleaving two groups, drawing one group again, relay teams sharing
// the class start, the row of the draw lists and the draws' random generator. The draw
// keys are kept beside the records: no start time changes until the order is assigned.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/operator_message.h"

namespace tikora {

// The draws' generator: state x 214013 + 2531011 (mod 2^32), result bits 16-30 of the
// new state (0..32767). Seeded when a draw dialog opens.
struct DrawRandomState {
  uint32_t state = 1;

  void Reset() { *this = DrawRandomState{}; }
};
DrawRandomState& DrawRandom();
void SeedDrawRandom(uint32_t seed);
int NextDrawRandom();
// The seed of a draw dialog: the number in TIKORA_DRAW_SEED when it holds one (a draw
// that can be repeated), else the calendar time.
uint32_t DrawSeedAtOpening();
// The calendar time in seconds (the test clock's in tests).
int64_t CurrentTime();

inline constexpr int kDrawKeyRange = 9999;  // r of a key stays below, so groups never mix
inline constexpr int kDrawGroupWeight = 10000;

// An order of competitor indexes with the key each was drawn with, position by position.
struct DrawnOrder {
  std::vector<uint16_t> list;  // competitor indexes
  std::vector<int32_t> keys;   // draw group x 10000 + r, or r alone for a redrawn group
  int Count() const { return static_cast<int>(list.size()); }
};

// Draws the class's competitors (table order, one random value each) and sorts them by
// key, then start lane, draw group, bib and index. Records are not touched.
DrawnOrder DrawRandomKeys(int cls);
// The same over several classes, in the order given and table order within each.
DrawnOrder DrawRandomKeysOfClasses(std::span<const int> classes);

// Pulls same-club neighbours of one draw group apart (up to four passes, forward and
// backward). Returns the clashes counted by the last pass run (0 when one found none).
int SeparateClubs(int count, std::span<uint16_t> list);

// Draws a relay class: teams in random order, every team on the class's first start,
// bibs from the first bib (unless kept) with the legs renumbered. Legs restart with the
// team. Returns 0; -1, nothing changed and told to `notice`, when a bib to be given
// would give legs bibs that do not fit (LegBibsFit).
int DrawRelayTeams(int cls, bool sameBibs, const OperatorNotice& notice = {});

// The class in start order with the last positions of groups a and b swapped, and so on
// backwards (a steps two of its positions, b one). Returns the number of competitors.
int InterleaveDrawGroups(int cls, std::vector<uint16_t>* list, int groupA, int groupB);
// The competitors of one group (members, for an auxiliary class) drawn again and sorted
// alone. Returns their number.
int RedrawDrawGroup(int cls, std::vector<uint16_t>* list, int group);

// What a draw keeps, adds or clears (the dialog's check boxes).
struct DrawOptions {
  bool keepResult = true;    // the old result becomes the penalty
  bool sameBibs = false;     // bibs stay, only start times are given
  int resetPenalty = 1;
  bool separateClubs = true;
};

// Draws the class with the parameters stored in its record and gives the drawn order
// bibs and start times; the class is then drawn and recounted. Returns the latest start
// handed out; -1 when the assignment failed, and then nothing of the class changed (its
// latest start and drawn flag neither).
int32_t DrawClass(int cls, const DrawOptions& options, const OperatorNotice& notice = {});
// Several classes drawn as one order with the given numbering; no class record's
// parameters change. 0; -1 when the assignment failed and nothing changed.
int DrawClassesTogether(std::span<const int> classes, int firstBib, int32_t firstStart, int parallel,
                        int interval, const OperatorNotice& notice = {});

// A row of the draw lists; mode 0 without, 1 and 3 with the start time; mode 3 and
// `classCode` with the class code; `lane` shows the start lane instead of the group.
std::string FormatDrawListRow(int competitor, int mode, bool lane, bool classCode);

}  // namespace tikora
