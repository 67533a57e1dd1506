/*
 * Keeps singly linked lists of points whose nodes all live in one pool in the event data, while
 * the competitor or class record holds only the handle of its first node. Insertion goes through
 * InsertOrUpdate, which keeps a list ascending by key and, within a key, by kind; the early stops
 * of the lookups rest on that order. Removal hands nodes back to the pool's free list for the next
 * insertion. Handles stay good when the pool grows, but references and pointers to nodes do not,
 * so none may be held across an insertion. The last functions merge, sort and rank plain arrays
 * for the callers.
 */
#include "core/point_nodes.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "core/event_data.h"
#include "core/service_hooks.h"
#include "core/time_value.h"

namespace tikora {

// Swapping with an empty vector gives the memory back, which clear() would not. List heads in the
// records are not touched, so any handle still held there is void afterwards.
void PointNodePool::Reset() {
  std::vector<PointNode>().swap(nodes_);
  freeHead_ = kNoNode;
  live_ = 0;
}

// Spare nodes are chained through their own `next`, so taking one costs no search; the pool grows
// only when that chain is empty.
NodeHandle PointNodePool::Allocate() {
  NodeHandle node = freeHead_;
  if (node != kNoNode) {
    freeHead_ = nodes_[static_cast<size_t>(node)].next;
  } else {
    try {
      nodes_.emplace_back();
    } catch (const std::bad_alloc&) {
      return kNoNode;
    }
    node = static_cast<NodeHandle>(nodes_.size() - 1);
  }
  // A spare node still carries its old content and its link into the free list; blanking it keeps
  // both out of the caller's list.
  nodes_[static_cast<size_t>(node)] = PointNode();
  ++live_;
  return node;
}

// The node must already be unlinked and its `next` read by the caller, because that field now
// joins it to the free list.
void PointNodePool::Release(NodeHandle node) {
  nodes_[static_cast<size_t>(node)].next = freeHead_;
  freeHead_ = node;
  --live_;
}

void PointNodePool::ReleaseSpare() {
  // Spare nodes sit among live ones in one block; the block can go only when all are spare.
  if (live_ == 0) Reset();
}

namespace {

PointNodePool& Pool() { return Event().pointNodes; }

// A reference to the head inside the record, so that inserting or removing the first node changes
// the record itself.
NodeHandle& HeadOf(bool competitor, int index) {
  return competitor ? CompetitorAt(index).pointList : ClassAt(index).pointList;
}

// Kind 0 asks for any kind, so nodes of kind 0 cannot be asked for on their own.
bool KindMatches(const PointNode& n, uint8_t kind) { return kind == 0 || n.kind == kind; }

// The shared walk of SetPointNode and SetClassPointNode.
int InsertOrUpdate(NodeHandle& head, float key, uint32_t value, uint8_t kind, uint8_t channel,
                   uint8_t reader, bool replaceReader) {
  PointNodePool& pool = Pool();
  int examined = 0;
  NodeHandle prev = kNoNode;
  NodeHandle cur = head;
  // A new node goes before the first node of a greater key or, at its own key, before
  // the first of a greater kind: every workstation holds the same order whatever order
  // the points came in. The walk still looks for the node itself to the end of its key.
  NodeHandle placedPrev = kNoNode, placedAt = kNoNode;
  bool placed = false;
  while (cur != kNoNode) {
    PointNode& n = pool[cur];
    // Counted before the key test, so the node that ends the walk is included. With 'V' nodes at
    // 1, 2 and 3, updating 2 returns 2 and inserting 2.5 returns 3; appending 4 returns 3 as well,
    // and the first node of an empty list returns 0.
    if (n.kind == kind) ++examined;
    if (n.key > key) break;
    if (n.key == key && n.kind == kind) {
      n.value = value;
      // Without `replaceReader` an existing node keeps its channel and reader, so setting a new
      // value does not undo a reader assigned earlier.
      if (replaceReader) {
        n.channel = channel;
        n.reader = reader;
      }
      return examined;
    }
    if (!placed && n.key == key && n.kind > kind) {
      placed = true;
      placedPrev = prev;
      placedAt = cur;
    }
    prev = cur;
    cur = n.next;
  }
  // When no greater kind stood at the key, `prev` and `cur` already mark the place behind the
  // key's last node. With 'B' and 'V' at 5.0, a new 'C' goes between them.
  if (placed) {
    prev = placedPrev;
    cur = placedAt;
  }
  // The head may live in a record that Allocate cannot move, but the pool may move.
  const NodeHandle fresh = pool.Allocate();
  // Nothing has been linked yet, so on failure the list is as it was.
  if (fresh == kNoNode) return -1;
  PointNode& n = pool[fresh];
  n.value = value;
  n.key = key;
  n.kind = kind;
  n.channel = channel;
  n.reader = reader;
  n.next = cur;
  if (prev == kNoNode)
    head = fresh;
  else
    pool[prev].next = fresh;
  return examined;
}

// Unlinks and releases the nodes `remove` accepts, until `stop` holds for one; `stop` is asked
// first, so that node stays.
template <typename Pred, typename Stop>
int RemoveWhere(NodeHandle& head, Pred remove, Stop stop) {
  PointNodePool& pool = Pool();
  int removed = 0;
  NodeHandle prev = kNoNode;
  NodeHandle cur = head;
  while (cur != kNoNode) {
    // A copy, not a reference: Release overwrites the node's `next`, which is still needed to go
    // on.
    const PointNode n = pool[cur];
    if (stop(n)) break;
    if (remove(n)) {
      if (prev == kNoNode)
        head = n.next;
      else
        pool[prev].next = n.next;
      pool.Release(cur);
      ++removed;
    } else {
      // `prev` moves only past nodes that stay, so several removals in a row all relink the same
      // predecessor.
      prev = cur;
    }
    cur = n.next;
  }
  return removed;
}

void ReleaseList(NodeHandle& head) {
  PointNodePool& pool = Pool();
  while (head != kNoNode) {
    // Read before Release, which reuses the field for the free list.
    const NodeHandle next = pool[head].next;
    pool.Release(head);
    head = next;
  }
}

// Visits the nodes of a list in order until `visit` returns false.
template <typename Visit>
void Walk(NodeHandle head, Visit visit) {
  // `visit` may change a node's value, but must not add or release nodes: growth moves the node it
  // was given, and a released node would lead the walk into the free list.
  PointNodePool& pool = Pool();
  for (NodeHandle cur = head; cur != kNoNode; cur = pool[cur].next)
    if (!visit(pool[cur])) return;
}

}  // namespace

int SetPointNode(bool competitor, int index, float key, uint32_t value, uint8_t kind) {
  // 'V' and 'G' reach only a new node here. Any result of 0 or more is a success, 0 included.
  const int examined = InsertOrUpdate(HeadOf(competitor, index), key, value, kind, 'V', 'G', false);
  // A competitor's count of laps follows the laps it has, wherever a lap is set (the
  // lap page, a device's lap, a peer's lap record): every workstation counts alike.
  if (competitor && kind == 'C' && examined >= 0) CompetitorAt(index).rounds = static_cast<int16_t>(CountLaps(index));
  return examined;
}

// Unlike SetPointNode, an update also replaces the channel and reader of the existing node.
int SetClassPointNode(int cls, float key, uint32_t value, uint8_t kind, uint8_t channel,
                      uint8_t reader) {
  return InsertOrUpdate(HeadOf(false, cls), key, value, kind, channel, reader, true);
}

int RemovePointNodes(bool competitor, int index, float key, uint8_t kind) {
  NodeHandle& head = HeadOf(competitor, index);
  // Laps stand at minus their lap number, so this leaves them in the list: of the keys -2, -1, 1.5
  // and 3.0 the last two go and 2 is returned. The walk cannot stop early, since the keys to
  // remove are at the end.
  if (key == 0.0f)
    return RemoveWhere(
        head, [&](const PointNode& n) { return n.key >= 0.0f && KindMatches(n, kind); },
        [](const PointNode&) { return false; });
  int laps = 0;
  const int removed = RemoveWhere(
      head,
      [&](const PointNode& n) {
        const bool gone = n.key == key && KindMatches(n, kind);
        // Kind 0 can take a lap along with other nodes at the key, so laps are counted by the
        // node's kind, not by the kind asked for.
        if (gone && n.kind == 'C') ++laps;
        return gone;
      },
      [&](const PointNode& n) { return n.key > key; });
  // A competitor's count of laps follows the laps left, wherever a lap is taken away
  // (the lap page, a time taken back, a peer's lap record without a time).
  if (competitor && laps > 0) CompetitorAt(index).rounds = static_cast<int16_t>(CountLaps(index));
  return removed;
}

int CountLaps(int competitor) {
  int laps = 0;
  Walk(CompetitorAt(competitor).pointList, [&](const PointNode& n) {
    // A lap node with value 0 is in the list but has no passing time, and does not count.
    if (n.kind == 'C' && n.value >= 1) ++laps;
    return true;
  });
  return laps;
}

int RemoveClassPointsOfKind(int cls, uint8_t kind) {
  return RemoveWhere(
      HeadOf(false, cls), [&](const PointNode& n) { return n.kind == kind; },
      [](const PointNode&) { return false; });
}

void SetLapTimeLimits(int cls, uint32_t lower, uint32_t upper, int32_t key) {
  // The old limits may stand at another key, where SetPointNode would not find them; they go first
  // so that the class has one pair.
  RemoveClassPointsOfKind(cls, 'c');
  RemoveClassPointsOfKind(cls, 'i');
  SetPointNode(false, cls, static_cast<float>(key), lower, 'c');
  SetPointNode(false, cls, static_cast<float>(key), upper, 'i');
}

// Returns the key of the pair, rounded, once both limits are found, and 0 otherwise. The outputs
// may still be filled on 0: 'c' at 6000 with 'i' at 0 gives lower 6000, upper 0 and result 0.
int GetLapTimeLimits(int cls, int32_t* lower, int32_t* upper) {
  *lower = -1;
  *upper = -1;
  int result = 0;
  Walk(HeadOf(false, cls), [&](const PointNode& n) {
    if (n.kind == 'c') *lower = static_cast<int32_t>(n.value);
    if (n.kind == 'i') *upper = static_cast<int32_t>(n.value);
    if (*lower >= 0 && *upper > 0) {  // a fastest lap of 0 is no lower limit
      result = static_cast<int>(std::lround(n.key));
      return false;
    }
    return true;
  });
  return result;
}

// Only values change, never keys or kinds, so the order of the list holds.
int SetClassPointValues(int cls, uint8_t kind, uint32_t value) {
  int count = 0;
  Walk(HeadOf(false, cls), [&](PointNode& n) {
    if (n.kind == kind) {
      n.value = value;
      ++count;
    }
    return true;
  });
  return count;
}

int CopyClassPoints(int target, int source, uint8_t kind) {
  // Collected first, because each insertion may grow the pool and move the nodes being walked; it
  // also lets source and target be the same class.
  std::vector<PointNode> copied;
  Walk(HeadOf(false, source), [&](const PointNode& n) {
    if (n.kind == kind) copied.push_back(n);
    return true;
  });
  // Points the target already has at other keys stay. A failure part way leaves the points copied
  // so far in place.
  for (const PointNode& n : copied)
    if (SetClassPointNode(target, n.key, n.value, n.kind, n.channel, n.reader) < 0) return -1;
  return static_cast<int>(copied.size());
}

// The competitor's `rounds` is left as it is; RemovePointNodes and FreePointLists are the ones
// that adjust it.
void ReleasePointList(bool competitor, int index) { ReleaseList(HeadOf(competitor, index)); }

int FreePointLists(int mode, bool series) {
  EventData& e = Event();
  // The bits are handled from 4 down to 1, so that with mode 7 the lists are empty by the time the
  // spare storage is asked for; ReleaseSpare does nothing while a node is in use.
  if (mode & 4) {
    for (int i = e.MaxCompetitors() - 1; i >= 0; --i) {
      // A count of laps goes with the laps, as when one lap is taken away.
      bool laps = false;
      // Stops at the first lap, since one is enough to tell that `rounds` must be cleared. Without
      // a lap node the count stays.
      Walk(CompetitorAt(i).pointList, [&laps](const PointNode& n) { return !(laps = n.kind == 'C'); });
      ReleaseList(CompetitorAt(i).pointList);
      if (laps) CompetitorAt(i).rounds = 0;
    }
    if (series) e.series.Clear();
  }
  if (mode & 2)
    for (int i = 1; i < e.MaxClasses(); ++i) ReleaseList(ClassAt(i).pointList);
  if (mode & 1) e.pointNodes.ReleaseSpare();
  return mode;
}

// Returns 0 for a value other than zero and 1 otherwise, so a node holding 0 counts as missing.
// The first node of the kind at or beyond the key decides.
int GetCompetitorPointValue(const Competitor& c, float key, uint8_t kind, uint32_t* value) {
  int result = 1;
  *value = 0;
  Walk(c.pointList, [&](const PointNode& n) {
    if (n.kind != kind || n.key < key) return true;
    if (n.key == key) {
      *value = n.value;
      result = n.value != 0 ? 0 : 1;
    }
    return false;
  });
  return result;
}

// Returns 0 when the 'B' node exists, even with a count of 0, and -1 when it does not; here zero
// is a real answer.
int GetPenaltyCountAt(const Competitor& c, float key, int32_t* count) {
  int result = -1;
  *count = -1;
  Walk(c.pointList, [&](const PointNode& n) {
    if (n.key > key) return false;
    if (n.key == key && n.kind == 'B') {
      *count = static_cast<int32_t>(n.value);
      result = 0;
      return false;
    }
    return true;
  });
  return result;
}

int GetElapsedAtPoint(int competitor, float key, uint8_t kind, int32_t* elapsed) {
  int position = 0;
  int result = 0;
  *elapsed = 0;
  Walk(CompetitorAt(competitor).pointList, [&](const PointNode& n) {
    if (n.key > key) return false;
    if (n.kind != kind) return true;
    ++position;
    if (n.key == key) {
      *elapsed = static_cast<int32_t>(n.value) - GetStartTime(competitor);
      result = position;
      return false;
    }
    return true;
  });
  return result;
}

int FindPointByValue(int competitor, uint32_t value, float* key, uint8_t kind) {
  int result = -1;
  *key = 0.0f;
  // Values follow no order, so the walk cannot stop early; of several equal values the lowest key
  // wins.
  Walk(CompetitorAt(competitor).pointList, [&](const PointNode& n) {
    if (n.kind == kind && n.value == value) {
      *key = n.key;
      result = 0;
      return false;
    }
    return true;
  });
  return result;
}

int32_t GetLastSplit(int competitor, float* key) {
  *key = 0.0f;
  const Competitor& c = CompetitorAt(competitor);
  if (c.classIndex < 0 || c.classIndex >= Event().MaxClasses() ||
      ClassAt(c.classIndex).pointList == kNoNode)
    return -1;
  bool found = false;
  int32_t best = 0;
  Walk(c.pointList, [&](const PointNode& n) {
    if (n.kind == 'V' && (!found || static_cast<int32_t>(n.value) > best)) {
      found = true;
      best = static_cast<int32_t>(n.value);
      *key = n.key;
    }
    return true;
  });
  return found ? best : -1;
}

// Lap keys are negative lap numbers, so the latest lap comes first in the list and the one before
// it second. Lap 3 at 95000 after lap 2 at 64000 gives 31000.
int32_t GetLastLapTime(int competitor, float* key) {
  *key = 0.0f;
  int laps = 0;
  int32_t latest = 0, before = 0;
  Walk(CompetitorAt(competitor).pointList, [&](const PointNode& n) {
    if (n.kind != 'C') return true;
    if (laps++ == 0) {
      latest = static_cast<int32_t>(n.value);
      *key = n.key;
      return true;
    }
    before = static_cast<int32_t>(n.value);
    return false;
  });
  if (laps == 0) return 0;
  // A single lap has no predecessor and is measured from the start time.
  if (laps == 1) before = GetStartTime(competitor);
  return latest - before;
}

// Compares numbers of nodes, not their keys, so the result is negative when the competitor has
// more nodes of the kind than the class.
int CountMissingPoints(int competitor, uint8_t kind) {
  const Competitor& c = CompetitorAt(competitor);
  int classNodes = 0, own = 0;
  Walk(ClassAt(c.classIndex).pointList, [&](const PointNode& n) {
    classNodes += n.kind == kind;
    return true;
  });
  if (classNodes == 0) return 0;
  Walk(c.pointList, [&](const PointNode& n) {
    own += n.kind == kind;
    return true;
  });
  return classNodes - own;
}

namespace {

// The pointer leads into the pool and holds only until the next insertion or reset; the callers
// below read it at once.
const PointNode* FindClassNode(int cls, float key, uint8_t kind) {
  const PointNode* found = nullptr;
  Walk(HeadOf(false, cls), [&](const PointNode& n) {
    if (n.key > key) return false;
    if (n.key == key && n.kind == kind) {
      found = &n;
      return false;
    }
    return true;
  });
  return found;
}

}  // namespace

// 0 stands both for a missing point and for a value of 0; FindClassPointValue tells them apart.
int32_t GetClassPointValue(int cls, float key, uint8_t kind) {
  const PointNode* n = FindClassNode(cls, key, kind);
  return n ? static_cast<int32_t>(n->value) : 0;
}

// With points at 1 and 3, asking for 2 gives -1 because a greater key was met, and asking for 4
// gives -2 because the list ended.
int32_t FindClassPointValue(int cls, float key, uint8_t kind) {
  int32_t result = -2;
  Walk(HeadOf(false, cls), [&](const PointNode& n) {
    if (n.key > key) {
      result = -1;
      return false;
    }
    if (n.key == key && n.kind == kind) {
      result = static_cast<int32_t>(n.value);
      return false;
    }
    return true;
  });
  return result;
}

uint8_t GetClassPointChannel(int cls, float key, uint8_t kind) {
  const PointNode* n = FindClassNode(cls, key, kind);
  return n ? n->channel : 0;
}

uint8_t GetClassPointReaderNumber(int cls, float key, uint8_t kind) {
  const PointNode* n = FindClassNode(cls, key, kind);
  return n ? n->reader : 0;
}

bool GetClassPointReader(int cls, float key, uint8_t kind, uint8_t* channel, uint8_t* reader) {
  const PointNode* n = FindClassNode(cls, key, kind);
  if (!n) return false;
  *channel = n->channel;
  *reader = n->reader;
  return true;
}

// Takes the first node at the key whatever its kind, which by the list order is the lowest kind
// code. Without one, `kind` is 0 and `reader` and `channel` keep what they held.
int32_t GetPointNodeAt(bool competitor, int index, float key, uint8_t* kind, uint16_t* reader,
                       uint8_t* channel) {
  int32_t result = -2;
  *kind = 0;
  Walk(HeadOf(competitor, index), [&](const PointNode& n) {
    if (n.key > key) {
      result = -1;
      return false;
    }
    if (n.key == key) {
      *kind = n.kind;
      *reader = n.reader;
      *channel = n.channel;
      result = static_cast<int32_t>(n.value);
      return false;
    }
    return true;
  });
  return result;
}

int GetPointOrdinal(int cls, float key, uint8_t kind) {
  int position = 0;
  int result = 0;
  Walk(HeadOf(false, cls), [&](const PointNode& n) {
    if (!KindMatches(n, kind)) return true;
    ++position;
    // The key may differ by less than 0.001, so a distance that went through rounding still finds
    // its point; the other lookups compare exactly.
    if (std::fabs(n.key - key) < 0.001f) {
      result = position;
      return false;
    }
    return true;
  });
  return result;
}

int GetClassPointDistances(int cls, std::span<float, 64> out, uint8_t kind) {
  std::fill(out.begin(), out.end(), 0.0f);
  int count = 0;
  Walk(HeadOf(false, cls), [&](const PointNode& n) {
    if (KindMatches(n, kind)) out[static_cast<size_t>(count++)] = n.key;
    // Ends the walk once 64 entries are filled, before a write past the span. With kind 0, a key
    // shared by two kinds appears twice.
    return count < 64;
  });
  return count;
}

void VisitClassPoints(int cls, const std::function<bool(const PointNode&)>& visit) {
  Walk(HeadOf(false, cls), visit);
}

namespace {

// Finds the key's place from `pos` on and inserts it there unless it is present.
// `shift` moves the caller's parallel arrays with the distances. Returns the position,
// or n when the key does not fit.
template <typename Shift>
int MergeKey(float* distances, int n, int pos, float key, Shift shift, bool* inserted) {
  *inserted = false;
  while (pos < n && distances[pos] < key) ++pos;
  // All `n` entries are compared, so the unused ones must hold values above the real keys, such as
  // kFinishKey, for a key to find room.
  if (pos >= n) return n;
  if (distances[pos] != key) {
    *inserted = true;
    // Runs from the end down so that no entry is overwritten before it is copied; the last one
    // drops out. With n = 4, key 2 turns 1, 3, 99999, 99999 into 1, 2, 3, 99999.
    for (int i = n - 1; i > pos; --i) {
      distances[i] = distances[i - 1];
      shift(i);
    }
    distances[pos] = key;
  }
  return pos;
}

}  // namespace

int MergeClassPointDistances(int cls, float* distances, int n, uint8_t kind) {
  int pos = 0;
  Walk(HeadOf(false, cls), [&](const PointNode& node) {
    if (!KindMatches(node, kind)) return true;
    bool inserted;
    const int at = MergeKey(distances, n, pos, node.key, [](int) {}, &inserted);
    // Node keys ascend, so the next search can begin here. The function returns this position, the
    // index of the last key placed, not a count.
    if (at < n) pos = at;
    return true;
  });
  return pos;
}

int MergeSplitPointsWithReaders(int cls, float* distances, uint8_t* channels, uint16_t* readers,
                                int n) {
  int pos = 0;
  Walk(HeadOf(false, cls), [&](const PointNode& node) {
    if (node.kind != 'V') return true;
    bool inserted;
    const int at = MergeKey(
        distances, n, pos, node.key,
        [&](int i) {
          channels[i] = channels[i - 1];
          readers[i] = readers[i - 1];
        },
        &inserted);
    if (at >= n) return true;
    // A distance that was already in the array keeps the channel and reader the caller gave it.
    if (inserted) {
      channels[at] = node.channel;
      readers[at] = node.reader;
    }
    pos = at;
    return true;
  });
  int count = 0;
  while (count < n && distances[count] < kFinishKey) ++count;
  return count;
}

void SortByValue(int count, int16_t* indexes, int32_t* values) {
  // The gap halves down to 1 (10 entries: 5, 2, 1), and the last pass is a plain insertion sort
  // that completes the order. Fewer than two entries give no pass.
  for (int gap = count / 2; gap > 0; gap /= 2)
    for (int i = gap; i < count; ++i)
      for (int j = i - gap; j >= 0 && values[j] > values[j + gap]; j -= gap) {
        std::swap(values[j], values[j + gap]);
        std::swap(indexes[j], indexes[j + gap]);
      }
}

// Ranks belong to the sorted order: ranks[i] goes with indexes[i] after the sort. Values 0, 500,
// 500, 700 get ranks 0, 1, 1, 3.
void RankByValue(int16_t* indexes, int count, int32_t* values, uint16_t* ranks) {
  SortByValue(count, indexes, values);
  int i = 0;
  for (; i < count && values[i] < 1; ++i) ranks[i] = 0;
  const int firstRanked = i;
  for (; i < count; ++i)
    ranks[i] = (i > firstRanked && values[i] == values[i - 1])
                   ? ranks[i - 1]
                   : static_cast<uint16_t>(i - firstRanked + 1);
}

int32_t GetClassPenaltyUnit(int cls) {
  int32_t unit = -1;
  PointNodePool& pool = Event().pointNodes;
  for (NodeHandle n = ClassAt(cls).pointList; n != kNoNode; n = pool[n].next) {
    if (pool[n].kind != 'B') continue;
    // Compared as unsigned, so a value too large for int32_t is also cut to the bound and cannot
    // turn negative and pass for the -1 of a missing point.
    unit = static_cast<int32_t>(std::min<uint32_t>(pool[n].value, kMaxPenaltyUnit));
    break;
  }
  return unit;
}

}  // namespace tikora
