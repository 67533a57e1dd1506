// The time list: every captured time is a row, kept in time order and shown in the
// main window; rows may be linked to a competitor and record how their time was used.
// The list is saved beside the competition file as "<name>.klo". One instance, Times();
// it belongs to the GUI thread.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string_view>
#include <vector>

#include "core/competitor_index_stores.h"
#include "core/time_value.h"

namespace tikora {

// TimeEntry flags.
enum : uint8_t {
  kEntryInUse = 0x01,
  kEntryAssigned = 0x02,   // the time has been given to the linked competitor
  kEntryCaptured = 0x04,   // entered by a time source or read from the ".klo" file
  kEntryUseMask = 0x70,    // TimeUse << 4
  kEntryThousandths = 0x80,
};
enum TimeUse : int { kUseNone = 0, kUseFinish = 1, kUseStart = 2, kUseSplit = 3, kUseLap = 4 };

// One row. The list links its rows itself: change `time` only through SetTimeEntryTime
// and the links only through the operations below.
struct TimeEntry {
  TimeValue time = 0;          // thousandths with kEntryThousandths; below 1: no time
  uint32_t sequence = 0;
  int16_t competitor = -1;
  TimeEntry* next = nullptr;
  TimeEntry* prev = nullptr;   // kept by the list, so a row can be unlinked in place
  char source = 0;
  uint8_t flags = 0;
  // The start the competitor had before this row gave its own (as the record held it,
  // with the record's thousandths and own-start flags): taking the row's start away gives
  // that one back. Known only while the row lives in this run; the list file has no room.
  bool startBeforeKnown = false;
  int32_t startBefore = 0;
  uint32_t startBeforeFlags = 0;
  // The list's position index: a tree over the rows in list order, so that the row at a
  // position and the position of a row are found without walking the list. Only the
  // list's own operations touch these.
  TimeEntry* left = nullptr;
  TimeEntry* right = nullptr;
  TimeEntry* parent = nullptr;
  uint32_t subtree = 1;  // rows in this row's part of the tree, itself included
  uint32_t priority = 0;

  bool InUse() const { return flags & kEntryInUse; }
  bool Assigned() const { return flags & kEntryAssigned; }
  bool HasTime() const { return time >= 1; }
  int Use() const { return (flags & kEntryUseMask) >> 4; }
  void SetUse(int use) { flags = static_cast<uint8_t>((flags & ~kEntryUseMask) | ((use & 7) << 4)); }
};

// Rows live in a deque of blocks and never move or return to the heap, so a dialog may
// hold a row while times arrive. A position index (a randomised balanced tree over the
// rows in list order) gives the row at a position and a row's position in logarithmic
// time, so the view's rows and the row count cost the same at 200,000 rows as at 200. Next to the linked order an index of the rows that
// raise the running maximum time (each with the stretch of rows up to the next one)
// lets a time that arrives in order find its place without walking the list.
// A time taken off the list (Del, "Poista tämä aika"): kept for the run, so that the
// timing history can put it back as it was.
struct RemovedTime {
  uint32_t id = 0;  // 1 and up
  TimeValue time = 0;
  bool thousandths = false;
  char source = 0;
  int competitor = -1;
  int use = 0;
  bool assigned = false;
  bool given = false;  // taken from the competitor as it was removed: given again on restore
  float point = 0;     // the split or lap point it was given at
};

// Rows hold competitor indexes, so the list follows deletions from the table.
class TimeList final : public CompetitorIndexStore {
 public:
  TimeEntry* head = nullptr;
  uint32_t sequenceCounter = 0;  // the last sequence number given

  void Reset();

  int HeldTimes(int index) const override;
  void OnCompetitorDeleted(int index) override;
  void OnEventReset() override;

  // Internal to the list's operations.
  struct Stretch {
    TimeEntry* first = nullptr;
    TimeEntry* last = nullptr;
    std::vector<TimeEntry*> empties;  // rows without a time, in list order
    size_t filled = 0;                // the first `filled` of them have been used
  };
  std::deque<TimeEntry> rows;
  TimeEntry* freeList = nullptr;
  TimeEntry* tail = nullptr;
  std::map<TimeValue, Stretch> stretches;  // by the hundredths of the stretch's first row
  bool indexValid = true;
  TimeEntry* root = nullptr;        // of the position index
  uint32_t priorityState = 2463534242u;
  int selectedRow = 0;
  std::vector<RemovedTime> removed;
  uint32_t lastRemovedId = 0;
  // Changes to the rows since the list was last taken as saved (a time taken, given,
  // corrected, moved or removed): the status bar counts them as unsaved while the list
  // differs from the save.
  int unsavedChanges = 0;
};

TimeList& Times();

// The row's time in hundredths (a thousandths time truncated).
TimeValue GetTimeEntryHundredths(const TimeEntry* row);

// Sets a row's time and thousandths flag; the only way to change a listed row's time.
void SetTimeEntryTime(TimeEntry* row, TimeValue time, bool thousandths);

// A listed row whose time was corrected moves to its place in time order (after the
// rows of the same time); a row without a time stays where it is.
void PlaceTimeEntryByTime(TimeEntry* row);

// A fresh, unlinked row (from the free list first); null when memory is exhausted.
TimeEntry* AllocTimeEntry();

// The row at 0-based position n, or null.
TimeEntry* GetTimeEntryAt(int n);

// Drops rows not in use (and, with purgeAssigned, assigned rows) to the free list and
// renumbers the rest from 1. Returns the rows kept.
int CompactTimeList(int purgeAssigned);

// A captured time in time order, filling an empty row that lies in its place.
TimeEntry* InsertTimeEntry(TimeValue time, bool thousandths);
// Always a new row, in time order.
TimeEntry* InsertNewTimeEntry(TimeValue time, bool thousandths);

// The first row at or after `position` that is not in use or has no competitor; else a
// new row at the end.
TimeEntry* GetFreeTimeEntry(int position);

// A saved list read into an empty list: while its rows come in time order each is
// linked at the end and the indexes are built once, when the load ends (or when a row
// out of order, or a list not empty to begin with, sends it the usual way). The rows
// are the same as InsertNewTimeEntry and GetFreeTimeEntry would make; nothing else may
// touch the list while a load is open.
class TimeListLoad {
 public:
  TimeListLoad();
  ~TimeListLoad();
  TimeListLoad(const TimeListLoad&) = delete;
  TimeListLoad& operator=(const TimeListLoad&) = delete;
  TimeEntry* TimedRow(TimeValue time, bool thousandths);  // as InsertNewTimeEntry
  TimeEntry* FreeRow(int position);                       // as GetFreeTimeEntry
  void End();

 private:
  TimeEntry* Append(TimeEntry* row);

  bool appending_ = false;
  int appended_ = 0;
  TimeValue highest_ = 0;  // the highest hundredths appended
};

// The selected row of the view (first shown plus the selected offset); the view of the
// main window keeps it current.
int SelectedTimeRow();
void SetSelectedTimeRow(int position);

// 0, -1/-2 when the bib has no competitor (-1 when the lookup's alternative is
// negative), -3 when no row can be had.
int ReserveTimeRowForBib(int bib);
TimeEntry* ReserveTimeRowForCompetitor(int competitor);
// The same with a row without a time (a new one when none is free): the row waits for the
// competitor's time, and a captured time still without a bib stays the operator's.
TimeEntry* ReserveWaitingRowForCompetitor(int competitor);

inline constexpr int kDelKey = 851;  // the time list's Del key: asks before clearing a time

// 1 when the row was cleared, 0 otherwise. With kDelKey a time is cleared only after
// the operator's Yes ("Ei" the default), a time already given to a competitor included;
// a cleared time is kept among the removed times, and a given one taken from its
// competitor as well.
int DeleteTimeEntry(int n, int key);

// Keeps the row's time (when it has one) among the removed times before it is cleared:
// its id, 0 when there was no time. What the row gave its competitor is taken from the
// competitor; RestoreRemovedTime gives it back.
uint32_t KeepRemovedTime(const TimeEntry* row);
// Puts a removed time back into the list in time order, with its link and use, giving
// the competitor again what its removal took: the row, or null when the id is not kept
// (or no row could be had).
TimeEntry* RestoreRemovedTime(uint32_t id);
const RemovedTime* FindRemovedTime(uint32_t id);

// Unlinks every row in use (with kDelKey asking for each one). Returns the rows walked.
int DetachAllTimes(int mode);

// direction below 1: rows n-1 and n, else n and n+1. 1 moved, 0 no pair, -1 invalid.
int MoveTimeEntry(int n, int direction);

// Positions up to and including the last row in use.
int CountTimeListRows();

// A change to the list's rows made outside the list's own operations (a row given to its
// competitor or taken back).
inline void CountTimeListChange() { ++Times().unsavedChanges; }
// The changes the status bar counts for the list: 0 while it is as saved, else those made
// since the save (at least 1).
int UnsavedTimeListChanges();

// The ".klo" file of the competition. Reading returns 0, -1 when no row could be had, or
// -2 when a file that is there cannot be read (`badLine` 1); a missing file is not an
// error. A damaged line is refused and logged and the sound lines around it are read:
// `badLine` (optional) gets the first such line (1-based), `refused` how many there were.
// Writing returns the lines written, -1 when the list is empty (no file is left), -2 when
// the file cannot be written (the old one stays).
int ReadTimeListFile(std::string_view competitionPath, int* badLine = nullptr, int* refused = nullptr);
int WriteTimeListFile(std::string_view competitionPath);

// Captions of the question before a time is cleared.
inline constexpr const char* kDeleteTimeText = "Aika poistetaan";
inline constexpr const char* kDeleteTimeCaption = "Pois";
inline constexpr const char* kDeleteGivenTimeText = "Aika on jo annettu kilpailijalle. Aika poistetaan my\xf6s kilpailijalta";
inline constexpr const char* kDeleteReplacedTimeText =
    "Aika poistetaan vain rivilt\xe4: kilpailijalla ei ole en\xe4\xe4 t\xe4t\xe4 aikaa, ja h\xe4nen aikansa s\xe4ilyv\xe4t";
// The question before a time is taken off its row (Del, "Poista tämä aika"), saying what
// goes: the time alone, or the competitor's time with it. true when there is no time or
// the operator answers Kyllä; No is the default.
const char* TimeRemovalQuestion(const TimeEntry* row);
bool ConfirmTimeRemoval(const TimeEntry* row);

}  // namespace tikora
