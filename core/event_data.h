// The event in memory: the class table (element 0 the competition header), the
// competitor table, the change bits and counter, the data lock, the split-point nodes
// and the series results. One program instance, Event(); Reset() starts afresh.
#pragma once

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "core/point_nodes.h"
#include "core/records.h"

namespace tikora {

inline constexpr int kDefaultMaxCompetitors = 1200;  // "Oletus" / "Maximi"
inline constexpr int kDefaultClassSetting = 100;     // "Oletus" / "MaximiSarjat"
inline constexpr int kMaxClassesCap = 254;           // header included
// Competitor indexes are signed 16-bit with -1 for none.
inline constexpr int kMaxCompetitorCapacity = 32767;

// "MaximiSarjat" to the class table's capacity: one more for the header, at most 254.
int MaxClassesFromSetting(int setting);

// One bit per record index, the most significant bit of each byte first.
class IndexBitmap {
 public:
  void Resize(int bits);  // all clear
  void Set(int index);
  void Clear(int index);
  bool Test(int index) const;
  void ClearAll();
  // The record at `index` left the table: each later bit moves down one place and
  // the last bit is cleared.
  void RemoveIndex(int index);
  // The record at `from` moved to `to` and those between moved one place towards
  // `from`: each keeps its bit.
  void MoveIndex(int from, int to);
  int Size() const { return bits_; }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  int bits_ = 0;
  std::vector<uint8_t> bytes_;
};

struct FoundChangeMarks;     // core/found_changes.cpp
struct ChangeMarksForTests;  // the tests' own set-up, never in the program

// The change marks: a record's bit says it changed since it was last sent. Only the
// sweep of found changes (core/found_changes.h) sets a bit, for a record it found
// changed by comparing it: no operation marks its own changes. A sent record's bit is
// cleared.
class ChangedBitmap : private IndexBitmap {
 public:
  using IndexBitmap::Bytes;
  using IndexBitmap::Clear;
  using IndexBitmap::ClearAll;
  using IndexBitmap::MoveIndex;
  using IndexBitmap::RemoveIndex;
  using IndexBitmap::Resize;
  using IndexBitmap::Size;
  using IndexBitmap::Test;

 private:
  friend struct FoundChangeMarks;
  friend struct ChangeMarksForTests;
  friend struct EventData;
  using IndexBitmap::Set;
};

// Unsaved changes. It stops at its top instead of wrapping: a wrap to 0 would make
// unsaved work look saved. The sweep of found changes (core/found_changes.h) counts
// each record that really changed (viewing adds nothing, every change counts).
class ChangeCounter {
 public:
  void AddFound(int found) {
    value_ = static_cast<uint16_t>(std::min<int>(UINT16_MAX, value_ + std::max(found, 0)));
  }
  uint16_t Value() const { return value_; }
  void Reset() { value_ = 0; }

 private:
  uint16_t value_ = 0;
};

// One sub-competition's result of a competitor in a loaded series.
struct SeriesEntry {
  int32_t result = 0;
  int16_t placing = 0;
  uint16_t counts = 0;  // 0: the race is not counted
};

// The series results, a block per competitor index (kept apart from the split-point
// lists, so nothing walks a block as a node list). Blocks move with their competitors.
struct SeriesResults {
  int16_t subCompetitionCount = 0;
  std::vector<std::vector<SeriesEntry>> blocks;

  void Reset(int capacity);
  void Clear();
  std::span<SeriesEntry> Of(int index);      // empty when the competitor has none
  std::span<SeriesEntry> Ensure(int index);  // made with subCompetitionCount entries
  // The competitor at `index` left the table: later blocks move down, the last is empty.
  void RemoveIndex(int index);
};

class CompetitorIndexStore;  // core/competitor_index_stores.h

struct EventData {
  std::vector<ClassRecord> classTable;      // MaxClasses records; 0 the header
  std::vector<Competitor> competitorTable;  // MaxCompetitors records, dense from 0
  ChangedBitmap changedBitmap;              // per competitor index
  ChangedBitmap classChangedBitmap;         // per class index
  // Which class each place of the class table holds: a number given when a class is
  // made, moved with it, never given twice in a run. A class renamed keeps its number;
  // one deleted and another made in its place, even under the same code, is another.
  std::vector<uint32_t> classIdentity;      // per class index
  uint32_t lastClassIdentity = 0;
  ChangeCounter changeCounter;
  int32_t saveState = 0;                    // minus the changes during a save, then its result
  // The shell's fingerprint of the time list as the competition file holds it (0: none).
  uint64_t savedTimeRows = 0;
  std::recursive_mutex dataLock;            // class recounts, allocation, teardown
  PointNodePool pointNodes;
  SeriesResults series;
  // Stores outside the tables that hold competitor indexes; they follow deletions.
  // Reset tells each to drop its data and empties the list.
  std::vector<CompetitorIndexStore*> indexStores;
  // The competition file opened damaged or with companion lines refused (a native path),
  // and the copies kept of the damaged files. Empty when the open found no damage. The
  // first save over it asks where the competition file itself was damaged, or where a
  // damaged file could not be copied aside (the save would write over its only copy).
  std::string damagedPath;
  std::vector<std::string> damagedCopies;
  bool damagedCompetitionFile = false;     // the competition file itself, not only companions
  std::vector<std::string> damagedUncopied;  // damaged files no copy could be made of

  // Allocates the tables afresh and sets up an empty competition with default names.
  void Reset(int maxCompetitors = kDefaultMaxCompetitors,
             int maxClasses = kDefaultClassSetting + 1);

  // A larger competitor table; records, change bits and series blocks stay where they
  // are. A smaller capacity changes nothing.
  void GrowCompetitors(int capacity);
  // Room for `capacity` competitors, none made yet: an open past the capacity appends
  // the records it reads and then grows the table, so that each record is written once
  // instead of being blanked first and overwritten.
  void ReserveCompetitors(int capacity);

  int MaxCompetitors() const { return static_cast<int>(competitorTable.size()); }
  int MaxClasses() const { return static_cast<int>(classTable.size()); }
  CompetitionHeader& Header() { return classTable[0]; }
  int ClassCount() const { return classTable[0].seq; }
  int CompetitorCount() const { return classTable[0].athletes; }
};

EventData& Event();

// Range-checked access by index (an index out of range is a broken invariant).
Competitor& CompetitorAt(int index);
ClassRecord& ClassAt(int index);

}  // namespace tikora
