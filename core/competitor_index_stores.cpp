/*
 * Keeps a list, in the event data, of the outside holders of competitor indexes, so that one call
 * per deletion can shift them all after the table has closed its gap.
 */
#include "core/competitor_index_stores.h"

#include <algorithm>

#include "core/event_data.h"

namespace tikora {

void RegisterIndexStore(CompetitorIndexStore* store) {
  auto& stores = Event().indexStores;
  if (std::find(stores.begin(), stores.end(), store) == stores.end()) stores.push_back(store);
}

void UnregisterIndexStore(CompetitorIndexStore* store) {
  auto& stores = Event().indexStores;
  stores.erase(std::remove(stores.begin(), stores.end(), store), stores.end());
}

int CountHeldTimes(int index) {
  int count = 0;
  for (const CompetitorIndexStore* store : Event().indexStores) count += store->HeldTimes(index);
  return count;
}

namespace {
// A count rather than a flag, so that with nested guards on a thread the effect lasts until the
// outermost one ends.
thread_local int timeRowsKept = 0;
}  // namespace

DeletionKeepsTimeRows::DeletionKeepsTimeRows() { ++timeRowsKept; }
DeletionKeepsTimeRows::~DeletionKeepsTimeRows() { --timeRowsKept; }
bool DeletionKeepsTimeRows::Active() { return timeRowsKept > 0; }

void SelectedCompetitorStore::Select(int index) {
  index_ = index;
  if (index >= 0) RegisterIndexStore(this);
}

void SelectedCompetitorStore::OnCompetitorDeleted(int index) {
  // With 5 deleted, a selection of 5 becomes -1, 7 becomes 6 and 3 stays.
  if (index_ == index)
    index_ = -1;
  else if (index_ > index)
    --index_;
}

void ShiftCompetitorIndexes(int index) {
  EventData& e = Event();
  e.changedBitmap.RemoveIndex(index);
  e.series.RemoveIndex(index);
  for (CompetitorIndexStore* store : e.indexStores) store->OnCompetitorDeleted(index);
}

}  // namespace tikora
