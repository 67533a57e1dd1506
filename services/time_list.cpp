#include "services/time_list.h"

#include "services/time_assign.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <vector>

#include "core/competitor_index_stores.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "services/shell_hooks.h"
#include "platform/window/message_box.h"

namespace tikora {

namespace {

TimeValue Hundredths(const TimeEntry* row) {
  return (row->flags & kEntryThousandths) ? row->time / 10 : row->time;
}

void Invalidate() { Times().indexValid = false; }

// Every stretch starts at a row whose time is above all rows before it and runs up to
// the next such row: the first row above a key is always the start of a stretch.
void RebuildIndex(TimeList& list) {
  list.stretches.clear();
  TimeList::Stretch* current = nullptr;
  TimeValue currentKey = 0;
  for (TimeEntry* row = list.head; row; row = row->next) {
    const TimeValue h = Hundredths(row);
    if (!current || h > currentKey) {
      currentKey = h;
      // Each new key is above all before it: it goes at the end.
      current = &list.stretches.emplace_hint(list.stretches.end(), h, TimeList::Stretch())->second;
      current->first = row;
    }
    current->last = row;
    if (!row->HasTime()) current->empties.push_back(row);
  }
  list.indexValid = true;
}

void EnsureStretchIndex(TimeList& list) {
  if (!list.indexValid) RebuildIndex(list);
}

// ---- The position index ----

uint32_t Size(const TimeEntry* t) { return t ? t->subtree : 0; }

void Update(TimeEntry* t) {
  t->subtree = 1 + Size(t->left) + Size(t->right);
  if (t->left) t->left->parent = t;
  if (t->right) t->right->parent = t;
}

// Every row of `a` before every row of `b`.
TimeEntry* Merge(TimeEntry* a, TimeEntry* b) {
  if (!a) return b;
  if (!b) return a;
  if (a->priority > b->priority) {
    a->right = Merge(a->right, b);
    Update(a);
    return a;
  }
  b->left = Merge(a, b->left);
  Update(b);
  return b;
}

// The first `count` rows of `t` to *first, the rest to *rest.
void Split(TimeEntry* t, uint32_t count, TimeEntry** first, TimeEntry** rest) {
  if (!t) {
    *first = *rest = nullptr;
    return;
  }
  if (Size(t->left) >= count) {
    Split(t->left, count, first, &t->left);
    Update(t);
    *rest = t;
  } else {
    Split(t->right, count - Size(t->left) - 1, &t->right, rest);
    Update(t);
    *first = t;
  }
}

void SetRoot(TimeList& list, TimeEntry* root) {
  list.root = root;
  if (root) root->parent = nullptr;
}

uint32_t Position(const TimeEntry* row) {
  uint32_t position = Size(row->left);
  for (const TimeEntry* t = row; t->parent; t = t->parent)
    if (t == t->parent->right) position += Size(t->parent->left) + 1;
  return position;
}

uint32_t NextPriority(TimeList& list) {
  // xorshift: the priorities only need to be spread, not secret.
  uint32_t& x = list.priorityState;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  return x;
}

// The position index over the whole list at once, in linear time: each row in list
// order goes onto the right spine of the tree built so far, below the last row there
// of a higher priority, and takes the rows it passes as its left part. A row leaves the
// spine with its part of the tree complete, so it is counted then.
void BuildPositionIndex(TimeList& list) {
  std::vector<TimeEntry*> spine;
  for (TimeEntry* row = list.head; row; row = row->next) {
    row->priority = NextPriority(list);
    row->right = row->parent = nullptr;
    TimeEntry* below = nullptr;
    while (!spine.empty() && spine.back()->priority <= row->priority) {
      below = spine.back();
      spine.pop_back();
      Update(below);
    }
    row->left = below;
    if (!spine.empty()) spine.back()->right = row;
    spine.push_back(row);
  }
  for (auto it = spine.rbegin(); it != spine.rend(); ++it) Update(*it);
  SetRoot(list, spine.empty() ? nullptr : spine.front());
}

void IndexInsert(TimeList& list, uint32_t position, TimeEntry* row) {
  row->priority = NextPriority(list);
  row->left = row->right = row->parent = nullptr;
  row->subtree = 1;
  TimeEntry *before, *after;
  Split(list.root, position, &before, &after);
  SetRoot(list, Merge(Merge(before, row), after));
}

void IndexRemove(TimeList& list, TimeEntry* row) {
  TimeEntry *before, *rest, *self, *after;
  Split(list.root, Position(row), &before, &rest);
  Split(rest, 1, &self, &after);
  SetRoot(list, Merge(before, after));
  row->left = row->right = row->parent = nullptr;
  row->subtree = 1;
}

void LinkAfter(TimeList& list, TimeEntry* pred, TimeEntry* row) {
  IndexInsert(list, pred ? Position(pred) + 1 : 0, row);
  row->prev = pred;
  row->next = pred ? pred->next : list.head;
  if (row->next)
    row->next->prev = row;
  else
    list.tail = row;
  if (pred)
    pred->next = row;
  else
    list.head = row;
}

void Unlink(TimeList& list, TimeEntry* row) {
  IndexRemove(list, row);
  if (row->prev)
    row->prev->next = row->next;
  else
    list.head = row->next;
  if (row->next)
    row->next->prev = row->prev;
  else
    list.tail = row->prev;
  row->next = row->prev = nullptr;
}

// Links a new row after `pred` (null: at the head) where `pred` ends the stretch `at`
// (end(): the row goes to the head), keeping the index in step.
void LinkIndexed(TimeList& list, std::map<TimeValue, TimeList::Stretch>::iterator at,
                 TimeEntry* row) {
  const TimeValue key = Hundredths(row);
  if (at == list.stretches.end()) {
    LinkAfter(list, nullptr, row);
    TimeList::Stretch& s = list.stretches[key];
    s.first = s.last = row;
    if (!row->HasTime()) s.empties.push_back(row);
    return;
  }
  LinkAfter(list, at->second.last, row);
  if (key > at->first) {
    TimeList::Stretch& s = list.stretches[key];
    s.first = s.last = row;
    if (!row->HasTime()) s.empties.push_back(row);
  } else {
    at->second.last = row;
    if (!row->HasTime()) at->second.empties.push_back(row);
  }
}

TimeEntry* NewRow(TimeValue time, bool thousandths) {
  TimeEntry* row = AllocTimeEntry();
  if (!row) return nullptr;
  row->time = time;
  if (thousandths) row->flags |= kEntryThousandths;
  return row;
}

TimeValue KeyOf(TimeValue time, bool thousandths) { return thousandths ? time / 10 : time; }

// The insertion of both entry points; `reuseEmpty` fills an empty row in place.
TimeEntry* InsertOrdered(TimeValue time, bool thousandths, bool reuseEmpty) {
  TimeList& list = Times();
  ++list.unsavedChanges;
  const TimeValue key = KeyOf(time, thousandths);
  if (!list.head) {
    TimeEntry* row = NewRow(time, thousandths);
    if (row) LinkIndexed(list, list.stretches.end(), row);
    return row;
  }
  EnsureStretchIndex(list);
  auto above = list.stretches.upper_bound(key);
  if (above == list.stretches.begin()) {
    TimeEntry* row = NewRow(time, thousandths);
    if (row) LinkIndexed(list, list.stretches.end(), row);
    return row;
  }
  auto at = std::prev(above);
  TimeList::Stretch& s = at->second;
  if (reuseEmpty && s.filled < s.empties.size()) {
    TimeEntry* row = s.empties[s.filled++];
    row->time = time;
    row->flags = static_cast<uint8_t>((row->flags & ~kEntryThousandths) |
                                      (thousandths ? kEntryThousandths : 0) | kEntryInUse);
    if (key > at->first) {
      // The filled row now raises the maximum: it starts a stretch of its own.
      TimeList::Stretch split;
      split.first = row;
      split.last = s.last;
      split.empties.assign(s.empties.begin() + static_cast<std::ptrdiff_t>(s.filled), s.empties.end());
      if (row == s.first) {
        list.stretches.erase(at);
      } else {
        s.last = row->prev;
        s.empties.clear();
        s.filled = 0;
      }
      list.stretches[key] = std::move(split);
    }
    return row;
  }
  TimeEntry* row = NewRow(time, thousandths);
  if (row) LinkIndexed(list, at, row);
  return row;
}

}  // namespace

void TimeList::Reset() {
  RegisterIndexStore(this);
  head = tail = freeList = root = nullptr;
  sequenceCounter = 0;
  rows.clear();
  stretches.clear();
  indexValid = true;
  selectedRow = 0;
  removed.clear();
  lastRemovedId = 0;
}

TimeList& Times() {
  static TimeList list;
  static bool registered = (RegisterIndexStore(&list), true);
  (void)registered;
  return list;
}

int TimeList::HeldTimes(int index) const {
  int held = 0;
  for (const TimeEntry* row = head; row; row = row->next)
    if (row->InUse() && row->competitor == index) ++held;
  return held;
}

namespace {
void FollowDeletion(int& competitor, int index) {
  if (competitor == index)
    competitor = -1;
  else if (competitor > index)
    --competitor;
}
}  // namespace

void TimeList::OnCompetitorDeleted(int index) {
  for (TimeEntry* row = head; row; row = row->next) {
    int competitor = row->competitor;
    FollowDeletion(competitor, index);
    row->competitor = static_cast<int16_t>(competitor);
  }
  for (RemovedTime& r : removed) FollowDeletion(r.competitor, index);
}

// New tables: the old indexes name nobody. The times stay; the list lives for the run.
void TimeList::OnEventReset() {
  for (TimeEntry* row = head; row; row = row->next) row->competitor = -1;
  for (RemovedTime& r : removed) r.competitor = -1;
  RegisterIndexStore(this);
}

TimeValue GetTimeEntryHundredths(const TimeEntry* row) { return Hundredths(row); }

void SetTimeEntryTime(TimeEntry* row, TimeValue time, bool thousandths) {
  ++Times().unsavedChanges;
  row->time = time;
  row->flags = static_cast<uint8_t>((row->flags & ~kEntryThousandths) |
                                    (thousandths ? kEntryThousandths : 0));
  Invalidate();
}

void PlaceTimeEntryByTime(TimeEntry* row) {
  TimeList& list = Times();
  if (!row || !row->HasTime() || (!row->prev && !row->next && list.head != row)) return;
  Unlink(list, row);
  RebuildIndex(list);
  TimeEntry* pred = nullptr;
  if (list.head) {
    const auto above = list.stretches.upper_bound(Hundredths(row));
    if (above != list.stretches.begin()) pred = std::prev(above)->second.last;
  }
  LinkAfter(list, pred, row);
  Invalidate();
}

TimeEntry* AllocTimeEntry() {
  TimeList& list = Times();
  TimeEntry* row = list.freeList;
  if (row) {
    list.freeList = row->next;
  } else {
    try {
      row = &list.rows.emplace_back();
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }
  *row = TimeEntry();
  row->flags = kEntryInUse;
  row->sequence = ++list.sequenceCounter;
  return row;
}

TimeEntry* GetTimeEntryAt(int n) {
  TimeEntry* t = Times().root;
  if (n < 0 || static_cast<uint32_t>(n) >= Size(t)) return nullptr;
  auto left = static_cast<uint32_t>(n);
  while (t) {
    const uint32_t before = Size(t->left);
    if (left < before) {
      t = t->left;
    } else if (left == before) {
      return t;
    } else {
      left -= before + 1;
      t = t->right;
    }
  }
  return nullptr;
}

int CompactTimeList(int purgeAssigned) {
  TimeList& list = Times();
  list.sequenceCounter = 0;
  int kept = 0;
  TimeEntry* row = list.head;
  while (row) {
    TimeEntry* next = row->next;
    if (!row->InUse() || (purgeAssigned && row->Assigned())) {
      Unlink(list, row);
      row->flags &= static_cast<uint8_t>(~kEntryInUse);
      row->next = list.freeList;
      list.freeList = row;
    } else {
      row->sequence = ++list.sequenceCounter;
      ++kept;
    }
    row = next;
  }
  Invalidate();
  return kept;
}

TimeEntry* InsertTimeEntry(TimeValue time, bool thousandths) {
  return InsertOrdered(time, thousandths, true);
}

TimeEntry* InsertNewTimeEntry(TimeValue time, bool thousandths) {
  if (KeyOf(time, thousandths) >= 0) return InsertOrdered(time, thousandths, false);
  // Below zero the walk also passes rows without a time; rare enough to walk.
  TimeList& list = Times();
  const TimeValue key = KeyOf(time, thousandths);
  TimeEntry* pred = nullptr;
  for (TimeEntry* r = list.head; r && (r->time < 1 || Hundredths(r) <= key); r = r->next) pred = r;
  TimeEntry* row = NewRow(time, thousandths);
  if (!row) return nullptr;
  LinkAfter(list, pred, row);
  Invalidate();
  ++list.unsavedChanges;
  return row;
}

namespace {

TimeEntry* FreeRowFrom(int position, bool timedToo) {
  TimeList& list = Times();
  for (TimeEntry* row = GetTimeEntryAt(position < 0 ? 0 : position); row; row = row->next)
    if ((!row->InUse() || row->competitor < 0) && (timedToo || !row->HasTime())) return row;
  TimeEntry* row = AllocTimeEntry();
  if (!row) return nullptr;
  if (!list.head) {
    LinkIndexed(list, list.stretches.end(), row);
  } else {
    EnsureStretchIndex(list);
    LinkIndexed(list, std::prev(list.stretches.end()), row);
  }
  return row;
}

}  // namespace

TimeEntry* GetFreeTimeEntry(int position) { return FreeRowFrom(position, true); }

TimeListLoad::TimeListLoad() : appending_(Times().head == nullptr) {}

TimeListLoad::~TimeListLoad() { End(); }

void TimeListLoad::End() {
  if (!appending_) return;
  appending_ = false;
  TimeList& list = Times();
  BuildPositionIndex(list);
  Invalidate();  // the stretch index is built when a time next looks for its place
}

TimeEntry* TimeListLoad::Append(TimeEntry* row) {
  TimeList& list = Times();
  const TimeValue key = Hundredths(row);
  highest_ = list.head ? std::max(highest_, key) : key;
  row->prev = list.tail;
  row->next = nullptr;
  if (list.tail)
    list.tail->next = row;
  else
    list.head = row;
  list.tail = row;
  ++appended_;
  return row;
}

TimeEntry* TimeListLoad::TimedRow(TimeValue time, bool thousandths) {
  const TimeValue key = KeyOf(time, thousandths);
  // The end is its place when no row before it is above it (a row without a time counts
  // with its hundredths, 0 or below); a time below zero is placed among those rows.
  if (!appending_ || key < 0 || (Times().head && key < highest_)) {
    End();
    return InsertNewTimeEntry(time, thousandths);
  }
  TimeEntry* row = NewRow(time, thousandths);
  return row ? Append(row) : nullptr;
}

TimeEntry* TimeListLoad::FreeRow(int position) {
  // A free row at or after the position can only be among the rows already there.
  if (!appending_ || position < appended_) {
    End();
    return GetFreeTimeEntry(position);
  }
  TimeEntry* row = AllocTimeEntry();
  return row ? Append(row) : nullptr;
}

int SelectedTimeRow() { return Times().selectedRow; }
void SetSelectedTimeRow(int position) { Times().selectedRow = position; }

namespace {

TimeEntry* LinkFreeRow(int competitor, bool timedToo) {
  TimeEntry* row = FreeRowFrom(SelectedTimeRow(), timedToo);
  if (!row) return nullptr;
  CountTimeListChange();
  row->competitor = static_cast<int16_t>(competitor);
  row->flags |= kEntryInUse;
  return row;
}

}  // namespace

TimeEntry* ReserveTimeRowForCompetitor(int competitor) { return LinkFreeRow(competitor, true); }

TimeEntry* ReserveWaitingRowForCompetitor(int competitor) { return LinkFreeRow(competitor, false); }

int ReserveTimeRowForBib(int bib) {
  int alternative = -1;
  const int competitor = ChooseCompetitorByBib(bib, &alternative);
  if (competitor < 0) return alternative < 0 ? -1 : -2;
  return ReserveTimeRowForCompetitor(competitor) ? 0 : -3;
}

uint32_t KeepRemovedTime(const TimeEntry* row) {
  if (!row || !row->HasTime()) return 0;
  TimeList& list = Times();
  RemovedTime r;
  r.id = ++list.lastRemovedId;
  r.time = row->time;
  r.thousandths = row->flags & kEntryThousandths;
  r.source = row->source;
  r.competitor = row->competitor;
  r.use = row->Use();
  r.assigned = row->Assigned();
  // A time given to a competitor goes from the competitor too (counted like any change
  // of its times); putting the row back gives it again.
  if (r.assigned && r.use != kUseNone) r.given = TakeGivenTime(row, GetTimeEntryHundredths(row), &r.point);
  list.removed.push_back(r);
  return r.id;
}

const RemovedTime* FindRemovedTime(uint32_t id) {
  for (const RemovedTime& r : Times().removed)
    if (r.id == id) return &r;
  return nullptr;
}

TimeEntry* RestoreRemovedTime(uint32_t id) {
  std::vector<RemovedTime>& removed = Times().removed;
  auto it = removed.begin();
  while (it != removed.end() && it->id != id) ++it;
  if (it == removed.end()) return nullptr;
  TimeEntry* row = InsertNewTimeEntry(it->time, it->thousandths);
  if (!row) return nullptr;
  row->source = it->source;
  row->flags |= kEntryCaptured;
  const RemovedTime kept = *it;
  removed.erase(it);
  if (kept.competitor >= 0 && kept.competitor < Event().CompetitorCount()) {
    row->competitor = static_cast<int16_t>(kept.competitor);
    if (kept.given) {
      GiveTimeAgain(row, kept.use, kept.point);
    } else {
      row->SetUse(kept.use);
      if (kept.assigned) row->flags |= kEntryAssigned;
    }
  }
  return row;
}

const char* TimeRemovalQuestion(const TimeEntry* row) {
  if (!row->Assigned() || row->Use() == kUseNone) return kDeleteTimeText;
  return GivenTimeHeld(row) ? kDeleteGivenTimeText : kDeleteReplacedTimeText;
}

bool ConfirmTimeRemoval(const TimeEntry* row) {
  if (!row || !row->HasTime()) return true;
  return platform::MessageBox(0, TimeRemovalQuestion(row), kDeleteTimeCaption,
                              platform::MB_YESNO | platform::MB_DEFBUTTON2) == platform::IDYES;
}

int DeleteTimeEntry(int n, int key) {
  TimeEntry* row = GetTimeEntryAt(n);
  if (!row) return 0;
  if (row->InUse() && !row->Assigned() && row->competitor >= 0) {
    CountTimeListChange();
    row->competitor = -1;
    if (row->HasTime()) return 0;  // the first Del only removes the link
  }
  if (row->InUse() && key == kDelKey && !ConfirmTimeRemoval(row)) return 0;
  KeepRemovedTime(row);
  row->competitor = -1;
  SetTimeEntryTime(row, 0, row->flags & kEntryThousandths);
  row->flags &= static_cast<uint8_t>(~(kEntryInUse | kEntryAssigned | kEntryUseMask));
  return 1;
}

int DetachAllTimes(int mode) {
  int walked = 0;
  for (TimeEntry* row = Times().head; row; row = row->next, ++walked) {
    if (!row->InUse() || row->competitor < 0) continue;
    if (mode == kDelKey &&
        platform::MessageBox(0, kDeleteTimeText, kDeleteTimeCaption, platform::MB_YESNO | platform::MB_DEFBUTTON2) !=
            platform::IDYES)
      continue;
    CountTimeListChange();
    row->competitor = -1;
  }
  return walked;
}

int MoveTimeEntry(int n, int direction) {
  TimeList& list = Times();
  const int first = direction < 1 ? n - 1 : n;
  if (first < 0 || !list.head || !list.head->next) return -1;
  TimeEntry* a = GetTimeEntryAt(first);
  TimeEntry* b = a ? a->next : nullptr;
  if (!a || !b) return 0;
  CountTimeListChange();
  if (!a->Assigned() && !b->Assigned()) {
    std::swap(a->competitor, b->competitor);
    for (TimeEntry* row : {a, b}) {
      if (row->competitor >= 0 || row->HasTime())
        row->flags |= kEntryInUse;
      else
        row->flags &= static_cast<uint8_t>(~kEntryInUse);
    }
    return 1;
  }
  Unlink(list, b);
  LinkAfter(list, a->prev, b);
  Invalidate();
  return 1;
}

int CountTimeListRows() {
  const TimeEntry* row = Times().tail;
  while (row && !row->InUse()) row = row->prev;
  return row ? static_cast<int>(Position(row)) + 1 : 0;
}

int UnsavedTimeListChanges() {
  TimeList& list = Times();
  // As saved again (or never changed): what is counted from here on is new.
  if (!TimeListUnsaved()) {
    list.unsavedChanges = 0;
    return 0;
  }
  return std::max(1, list.unsavedChanges);
}

}  // namespace tikora
