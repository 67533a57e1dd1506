/*
 * Holds the event in memory and the operations that size it, empty it and shift data kept per
 * index. The first call of Event() builds the single instance and resets it, so callers find the
 * tables allocated; CompetitorAt and ClassAt go through it. Reset, GrowCompetitors and
 * ReserveCompetitors take the recursive data lock themselves, while the two accessors take none.
 * The tables are vectors, so a reset or a growth can move the records and leave references taken
 * earlier dangling.
 */
#include "core/event_data.h"

#include <algorithm>
#include <cassert>

#include "core/competitor_index_stores.h"
#include "core/found_changes.h"
#include "core/text_utils.h"

namespace tikora {

// The setting does not count the header: 100 gives 101 records, 0 gives 2 and 300 gives the cap,
// 254.
int MaxClassesFromSetting(int setting) {
  return std::clamp(setting + 1, 2, kMaxClassesCap);
}

void IndexBitmap::Resize(int bits) {
  bits_ = bits;
  // Rounds up to whole bytes: 9 bits take (9 + 7) / 8 = 2.
  bytes_.assign(static_cast<size_t>((bits + 7) / 8), 0);
}

void IndexBitmap::Set(int index) {
  assert(index >= 0 && index < bits_);
  // Index 10 is byte 1 with mask 0x80 >> 2 = 0x20.
  bytes_[static_cast<size_t>(index / 8)] |= static_cast<uint8_t>(0x80 >> (index % 8));
}

void IndexBitmap::Clear(int index) {
  assert(index >= 0 && index < bits_);
  bytes_[static_cast<size_t>(index / 8)] &= static_cast<uint8_t>(~(0x80 >> (index % 8)));
}

bool IndexBitmap::Test(int index) const {
  // An index out of range reads as clear, where Set and Clear assert.
  if (index < 0 || index >= bits_) return false;
  return bytes_[static_cast<size_t>(index / 8)] & (0x80 >> (index % 8));
}

void IndexBitmap::ClearAll() { std::fill(bytes_.begin(), bytes_.end(), 0); }

void IndexBitmap::RemoveIndex(int index) {
  if (index < 0 || index >= bits_) return;
  for (int i = index; i + 1 < bits_; ++i) {
    if (Test(i + 1))
      Set(i);
    else
      Clear(i);
  }
  Clear(bits_ - 1);
}

void IndexBitmap::MoveIndex(int from, int to) {
  if (from < 0 || to < 0 || from >= bits_ || to >= bits_ || from == to) return;
  // Saved first, because the first step of the loop overwrites it. Moving 1 to 3 copies bit 2 to 1
  // and bit 3 to 2, then puts the saved bit at 3.
  const bool moved = Test(from);
  const int step = from < to ? 1 : -1;
  for (int i = from; i != to; i += step) {
    if (Test(i + step))
      Set(i);
    else
      Clear(i);
  }
  if (moved)
    Set(to);
  else
    Clear(to);
}

void SeriesResults::Reset(int capacity) {
  subCompetitionCount = 0;
  blocks.assign(static_cast<size_t>(capacity), {});
}

void SeriesResults::Clear() {
  subCompetitionCount = 0;
  // Swapping with an empty vector gives the memory back, which clear() need not do; the number of
  // blocks stays.
  for (auto& b : blocks) std::vector<SeriesEntry>().swap(b);
}

std::span<SeriesEntry> SeriesResults::Of(int index) {
  if (index < 0 || index >= static_cast<int>(blocks.size())) return {};
  return blocks[static_cast<size_t>(index)];
}

std::span<SeriesEntry> SeriesResults::Ensure(int index) {
  assert(index >= 0 && index < static_cast<int>(blocks.size()));
  auto& block = blocks[static_cast<size_t>(index)];
  // Only lengthens a block: existing results stay and the added entries are zero.
  if (block.size() < static_cast<size_t>(std::max<int>(subCompetitionCount, 0)))
    block.resize(static_cast<size_t>(subCompetitionCount));
  return block;
}

void SeriesResults::RemoveIndex(int index) {
  if (index < 0 || index >= static_cast<int>(blocks.size())) return;
  auto from = blocks.begin() + index;
  // The removed block travels to the end, where the swap below empties it.
  std::rotate(from, from + 1, blocks.end());
  std::vector<SeriesEntry>().swap(blocks.back());
}

void EventData::Reset(int maxCompetitors, int maxClasses) {
  std::lock_guard<std::recursive_mutex> lock(dataLock);
  // Copied first: a store may unregister itself while it resets.
  const std::vector<CompetitorIndexStore*> stores = indexStores;
  indexStores.clear();
  for (CompetitorIndexStore* store : stores) store->OnEventReset();
  assert(maxCompetitors >= 1 && maxClasses >= 1 && maxClasses <= kMaxClassesCap);
  classTable.assign(static_cast<size_t>(maxClasses), ClassRecord());
  competitorTable.assign(static_cast<size_t>(maxCompetitors), Competitor());
  changedBitmap.Resize(maxCompetitors);
  classChangedBitmap.Resize(maxClasses);
  classIdentity.resize(static_cast<size_t>(maxClasses));
  // lastClassIdentity runs on through a reset, so a number remembered from the event before
  // matches no class of this one.
  for (uint32_t& identity : classIdentity) identity = ++lastClassIdentity;
  changeCounter.Reset();
  saveState = 0;
  savedTimeRows = 0;
  pointNodes.Reset();
  series.Reset(maxCompetitors);
  damagedPath.clear();
  damagedCopies.clear();
  damagedCompetitionFile = false;
  damagedUncopied.clear();
  CompetitionHeader& header = classTable[0];
  FillField(header.name.data(), static_cast<int>(header.name.size()), "Kilpailu");
  FillField(header.code.data(), static_cast<int>(header.code.size()), "Tikora");
}

void EventData::GrowCompetitors(int capacity) {
  std::lock_guard<std::recursive_mutex> lock(dataLock);
  if (capacity <= MaxCompetitors()) return;
  competitorTable.resize(static_cast<size_t>(capacity));
  // Resize clears every bit, so the marks are carried over through a second bitmap.
  ChangedBitmap bits;
  bits.Resize(capacity);
  for (int i = 0; i < changedBitmap.Size(); ++i)
    if (changedBitmap.Test(i)) bits.Set(i);
  changedBitmap = std::move(bits);
  series.blocks.resize(static_cast<size_t>(capacity));
}

void EventData::ReserveCompetitors(int capacity) {
  std::lock_guard<std::recursive_mutex> lock(dataLock);
  competitorTable.reserve(static_cast<size_t>(std::max(capacity, 0)));
}

EventData& Event() {
  // Every record access comes through here: after the first call this is one check of
  // the static's guard, where a call_once cost a library call each time.
  static EventData& data = []() -> EventData& {
    static EventData allocated;
    allocated.Reset();
    return allocated;
  }();
  return data;
}

Competitor& CompetitorAt(int index) {
  EventData& e = Event();
  assert(index >= 0 && index < e.MaxCompetitors());
  return e.competitorTable[static_cast<size_t>(index)];
}

ClassRecord& ClassAt(int index) {
  EventData& e = Event();
  assert(index >= 0 && index < e.MaxClasses());
  return e.classTable[static_cast<size_t>(index)];
}

}  // namespace tikora
