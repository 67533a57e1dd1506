// Every store outside the competitor table that holds competitor indexes (the time
// list, the auxiliary-class bitmaps, the scoreboard ring, open selections) registers
// here, so that deleting a competitor, which compacts the table, moves their indexes
// with the records and nothing ends up on the wrong person.
#pragma once

namespace tikora {

class CompetitorIndexStore {
 public:
  virtual ~CompetitorIndexStore() = default;
  // Captured times this store holds for the competitor; a competitor with times
  // cannot be deleted.
  virtual int HeldTimes(int /*index*/) const { return 0; }
  // The record at `index` left the table and every later record moved down one place.
  virtual void OnCompetitorDeleted(int index) = 0;
  // The event data was allocated afresh; the store drops what it holds. The
  // registration ends with it: a store registers again when it next holds an index
  // (a store that lives for the whole run may register again from here).
  virtual void OnEventReset() = 0;
};

// One competitor index that a selection holds (the main window's current competitor,
// the registration desk's). A deletion moves it with its record, and a deleted or
// reset competitor leaves nothing selected (-1).
class SelectedCompetitorStore : public CompetitorIndexStore {
 public:
  explicit SelectedCompetitorStore(int& index) : index_(index) {}
  // Selects the competitor and keeps the store registered while it holds an index.
  void Select(int index);
  void OnCompetitorDeleted(int index) override;
  void OnEventReset() override { index_ = -1; }

 private:
  int& index_;
};

// Registering twice is harmless.
void RegisterIndexStore(CompetitorIndexStore* store);
void UnregisterIndexStore(CompetitorIndexStore* store);

// Sum of HeldTimes over the registered stores.
int CountHeldTimes(int index);

// While one lives, DeleteCompetitor does not refuse a competitor who has captured
// times: his time rows keep their times without a competitor. A deletion another
// workstation made is done so, as it is done there, and the operator is told.
class DeletionKeepsTimeRows {
 public:
  DeletionKeepsTimeRows();
  ~DeletionKeepsTimeRows();
  DeletionKeepsTimeRows(const DeletionKeepsTimeRows&) = delete;
  DeletionKeepsTimeRows& operator=(const DeletionKeepsTimeRows&) = delete;
  // Whether one lives on this thread.
  static bool Active();
};

// The one hook of a deletion: the changed bits, the series blocks and every
// registered store follow the records that moved down over `index`.
void ShiftCompetitorIndexes(int index);

}  // namespace tikora
