// Split-point node lists: per class the points of the course (split points with their
// reference times and readers, shooting ranges, lap-time limits), per competitor what
// was measured there (splits, laps, misses, punches). Each list is kept in ascending
// order of its distance key; nodes of different kinds may share a key.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "core/records.h"

namespace tikora {

inline constexpr float kFinishKey = 99999.0f;

struct PointNode {
  uint32_t value = 0;      // a clock time in hundredths, a count or a setting
  float key = 0;           // km; minus the lap number for laps; control number for punches
  NodeHandle next = kNoNode;
  uint8_t kind = 0;
  uint8_t channel = 0;     // class split points: reader channel character
  uint8_t reader = 0;      // class split points: reader number
};

// Storage of every node, with the free list of spare nodes. Part of the event data.
class PointNodePool {
 public:
  void Reset();
  NodeHandle Allocate();   // a spare node first; kNoNode when memory runs out
  void Release(NodeHandle node);
  void ReleaseSpare();     // gives the storage back once no list holds a node
  PointNode& operator[](NodeHandle node) { return nodes_[static_cast<size_t>(node)]; }
  int LiveCount() const { return live_; }

 private:
  std::vector<PointNode> nodes_;
  NodeHandle freeHead_ = kNoNode;
  int live_ = 0;
};

// Lists are named by (competitor list?, index): a competitor's or a class's list.
// Insert or update a node of the kind at the key; a new node gets channel 'V', reader
// 'G'. A competitor's lap ('C') sets its count of laps to CountLaps. Returns the
// same-kind nodes examined, or -1 when no node could be had.
int SetPointNode(bool competitor, int index, float key, uint32_t value, uint8_t kind);
int SetClassPointNode(int cls, float key, uint32_t value, uint8_t kind, uint8_t channel,
                      uint8_t reader);
// Removes the nodes at the key (of the kind; 0 any kind). Key 0.0 removes every node
// with a key of 0 or more. Returns how many.
int RemovePointNodes(bool competitor, int index, float key, uint8_t kind);
// The competitor's laps with a passing, as its count of laps (`rounds`) holds them; a
// lap set by SetPointNode or taken away by RemovePointNodes sets the count to it.
int CountLaps(int competitor);
int RemoveClassPointsOfKind(int cls, uint8_t kind);
void SetLapTimeLimits(int cls, uint32_t lower, uint32_t upper, int32_t key);
int GetLapTimeLimits(int cls, int32_t* lower, int32_t* upper);
int SetClassPointValues(int cls, uint8_t kind, uint32_t value);
// Copies the source class's nodes of the kind; -1 when a node could not be had.
int CopyClassPoints(int target, int source, uint8_t kind);
// Gives every node of one list back to the spare nodes; the list becomes empty.
void ReleasePointList(bool competitor, int index);
// Mode bits: 4 competitor lists (and with `series` the series results), 2 class lists,
// 1 the spare nodes. Returns the mode.
int FreePointLists(int mode, bool series);

// Queries.
int GetCompetitorPointValue(const Competitor& c, float key, uint8_t kind, uint32_t* value);
int GetPenaltyCountAt(const Competitor& c, float key, int32_t* count);
int GetElapsedAtPoint(int competitor, float key, uint8_t kind, int32_t* elapsed);
int FindPointByValue(int competitor, uint32_t value, float* key, uint8_t kind);
int32_t GetLastSplit(int competitor, float* key);
int32_t GetLastLapTime(int competitor, float* key);
int CountMissingPoints(int competitor, uint8_t kind);
int32_t GetClassPointValue(int cls, float key, uint8_t kind);
int32_t FindClassPointValue(int cls, float key, uint8_t kind);  // -1 passed, -2 end
uint8_t GetClassPointChannel(int cls, float key, uint8_t kind);
uint8_t GetClassPointReaderNumber(int cls, float key, uint8_t kind);
// The reader channel and number of the class's point of the kind at the key; false
// when there is no such point.
bool GetClassPointReader(int cls, float key, uint8_t kind, uint8_t* channel, uint8_t* reader);
// A channel that a record or a line can carry as its character.
inline bool VisibleChannel(uint8_t channel) { return channel > ' ' && channel != 127; }
int32_t GetPointNodeAt(bool competitor, int index, float key, uint8_t* kind, uint16_t* reader,
                       uint8_t* channel);
int GetPointOrdinal(int cls, float key, uint8_t kind);
int GetClassPointDistances(int cls, std::span<float, 64> out, uint8_t kind);
// Visits the class's nodes in list order until `visit` returns false.
void VisitClassPoints(int cls, const std::function<bool(const PointNode&)>& visit);

// Array helpers: merge the class's keys into an ascending array of capacity n.
int MergeClassPointDistances(int cls, float* distances, int n, uint8_t kind);
int MergeSplitPointsWithReaders(int cls, float* distances, uint8_t* channels, uint16_t* readers,
                                int n);
// Shell sort of both arrays by value, ascending; not stable.
void SortByValue(int count, int16_t* indexes, int32_t* values);
// Sorts, then ranks: values below 1 get 0, ties share a rank (1, 1, 3).
void RankByValue(int16_t* indexes, int count, int32_t* values, uint16_t* ranks);

// Shooting values come from split-point files, shooting systems and other workstations.
// A damaged one is held to these bounds, so that no penalty arithmetic can wrap round:
// an hour a miss and 999 misses make 359,640,000 hundredths, well inside a time.
inline constexpr int32_t kMaxPenaltyUnit = 360000;
// The class's penalty per miss (at most kMaxPenaltyUnit); -1 when it has no shootings.
int32_t GetClassPenaltyUnit(int cls);

}  // namespace tikora
