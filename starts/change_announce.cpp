#include "starts/change_announce.h"

#include <deque>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/event_data.h"
#include "core/point_nodes.h"
#include "network/event_output.h"
#include "network/peer_tables.h"
#include "network/xml_transfer.h"

namespace tikora {

namespace {

int64_t Place(int cls, int bib) { return (static_cast<int64_t>(cls) << 32) | static_cast<uint32_t>(bib); }

// 'X' carries the record's present class and bib as the new ones: a step through a free
// bib is announced with the record put there for the moment.
void AnnounceMove(int index, int fromClass, int fromBib, int toClass, int toBib) {
  Competitor& c = CompetitorAt(index);
  const int16_t cls = c.classIndex, bib = c.bib;
  c.classIndex = static_cast<int16_t>(toClass);
  c.bib = static_cast<int16_t>(toBib);
  AnnounceEvent('X', index, fromBib, static_cast<float>(fromClass));
  c.classIndex = cls;
  c.bib = bib;
}

struct Move {
  int index;
  int cls, bib;  // where the receiver has it now
};

// The receiver finds a record by class and bib, so a move may not land on a bib that
// another record still holds there: chains go from their free end, and a ring is opened
// by one step through a bib nobody uses.
void AnnounceMoves(std::vector<Move> moves, const std::unordered_set<int64_t>& used) {
  std::unordered_map<int64_t, size_t> holder;   // place -> move still holding it
  std::unordered_map<int64_t, size_t> waiting;  // place -> move that goes there
  for (size_t m = 0; m < moves.size(); ++m) holder[Place(moves[m].cls, moves[m].bib)] = m;
  std::deque<size_t> ready;
  std::vector<bool> done(moves.size(), false), opened(moves.size(), false);
  for (size_t m = 0; m < moves.size(); ++m) {
    const Competitor& c = CompetitorAt(moves[m].index);
    const int64_t target = Place(c.classIndex, c.bib);
    if (holder.count(target) && !waiting.count(target))
      waiting[target] = m;
    else
      ready.push_back(m);
  }
  std::unordered_map<int, int> nextFree;  // class -> lowest bib not yet looked at
  size_t left = moves.size(), ring = 0;
  while (left > 0) {
    if (ready.empty()) {
      while (done[ring]) ++ring;
      Move& m = moves[ring];
      if (opened[ring]) {  // already on a free bib: nothing can stand in its way
        ready.push_back(ring);
        continue;
      }
      opened[ring] = true;
      int& bib = nextFree.try_emplace(m.cls, 1).first->second;
      while (used.count(Place(m.cls, bib))) ++bib;
      const int64_t from = Place(m.cls, m.bib);
      AnnounceMove(m.index, m.cls, m.bib, m.cls, bib);
      holder.erase(from);
      m.bib = bib++;
      holder[Place(m.cls, m.bib)] = ring;
      const auto w = waiting.find(from);
      if (w != waiting.end()) {
        ready.push_back(w->second);
        waiting.erase(w);
      }
      continue;
    }
    const size_t k = ready.front();
    ready.pop_front();
    Move& m = moves[k];
    const Competitor& c = CompetitorAt(m.index);
    AnnounceMove(m.index, m.cls, m.bib, c.classIndex, c.bib);
    const int64_t from = Place(m.cls, m.bib);
    holder.erase(from);
    done[k] = true;
    --left;
    const auto w = waiting.find(from);
    if (w != waiting.end()) {
      ready.push_back(w->second);
      waiting.erase(w);
    }
  }
}

// A copied competitor brings what was measured of it: splits, laps, punches and misses.
void AnnouncePointNodes(int index) {
  for (NodeHandle h = CompetitorAt(index).pointList; h != kNoNode;) {
    const PointNode n = Event().pointNodes[h];
    h = n.next;
    switch (n.kind) {
      case 'V': AnnounceEvent('V', index, static_cast<int32_t>(n.value), n.key); break;
      case 'R': AnnounceEvent('R', index, static_cast<int32_t>(n.value), n.key); break;
      case 'C': AnnounceEvent('C', index, static_cast<int32_t>(n.value), -n.key); break;  // keyed by minus the lap
      case 'B': AnnounceEvent('B', index, static_cast<int32_t>(n.value) * 100, n.key); break;  // misses as seconds
      default: break;
    }
  }
}

}  // namespace

void AnnouncePointNodesRemoved(int index) {
  if (!EventOutputMask()) return;
  std::vector<PointNode> nodes;
  for (NodeHandle h = CompetitorAt(index).pointList; h != kNoNode; h = Event().pointNodes[h].next)
    nodes.push_back(Event().pointNodes[h]);
  for (const PointNode& n : nodes) {
    switch (n.kind) {
      // A passing of 0 takes the node away at the receiver.
      case 'V': AnnounceEvent('V', index, 0, n.key); break;
      case 'R': AnnounceEvent('R', index, 0, n.key); break;
      case 'C': AnnounceEvent('C', index, 0, -n.key); break;
      case 'B': AnnounceEvent('B', index, -100, n.key); break;  // misses below 0 remove the node
      default: break;
    }
  }
}

StartChanges::StartChanges() {
  if (!EventOutputMask()) return;
  taken_ = true;
  const int count = Event().CompetitorCount();
  competitors_.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const Competitor& c = CompetitorAt(i);
    competitors_.push_back({c.classIndex, c.bib, c.startTime, c.finishTime, c.penalty, c.flags});
  }
  classes_ = Event().classTable;
}

void StartChanges::Announce(platform::Hwnd window) {
  if (!taken_ || !EventOutputMask()) return;
  const int count = Event().CompetitorCount();
  const int before = static_cast<int>(competitors_.size());
  if (count < before) return;

  // New heat classes must be there before their competitors.
  bool classChanged = false;
  const int classes = std::min(Event().MaxClasses(), static_cast<int>(classes_.size()));
  for (int k = 1; k < classes; ++k) {
    if (ClassAt(k) == classes_[static_cast<size_t>(k)]) continue;
    Event().classChangedBitmap.Set(k);
    classChanged = true;
  }
  // A start plan changes a class's first start, interval, parallel starts and drawn
  // flag: a peer times the class by them, so every field goes.
  if (classChanged && (EventOutputMask() & kNetworkOutputBit)) SendChangedClassesWhole(window);

  std::vector<Move> moves;
  std::unordered_set<int64_t> used;
  for (int i = 0; i < count; ++i) {
    const Competitor& c = CompetitorAt(i);
    used.insert(Place(c.classIndex, c.bib));
    if (i >= before) continue;
    const Kept& k = competitors_[static_cast<size_t>(i)];
    used.insert(Place(k.classIndex, k.bib));
    if (k.classIndex != c.classIndex || k.bib != c.bib) moves.push_back({i, k.classIndex, k.bib});
  }
  if (!moves.empty()) AnnounceMoves(std::move(moves), used);

  for (int i = 0; i < count; ++i) {
    const Competitor& c = CompetitorAt(i);
    const bool added = i >= before;
    Kept k{};
    if (added) {
      // The name creates the record at the receiver; the rest of its identity follows.
      for (int part : {0, 1, 2, 3, 4}) AnnounceEvent('U', i, part, 0);
      AnnouncePointNodes(i);
    } else {
      k = competitors_[static_cast<size_t>(i)];
    }
    bool sent = added;
    if (added || c.penalty != k.penalty) sent |= AnnounceEvent('H', i, c.penalty, 0) == 0;
    // A start makes the receiver mark the start time as the competitor's own: the status
    // that follows puts the flags right.
    if (added || c.startTime != k.startTime) sent |= AnnounceEvent('S', i, c.startTime, 0) == 0;
    if (added || c.finishTime != k.finishTime) sent |= AnnounceEvent('L', i, c.finishTime, 0) == 0;
    if (sent || c.flags != k.flags) AnnounceEvent('P', i, 0, 0);
  }
}

platform::DialogProc AnnouncingChanges(platform::DialogProc proc) {
  return [proc = std::move(proc)](platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                  platform::LParam lParam) -> platform::LResult {
    StartChanges changes;
    const platform::LResult result = proc(dialog, message, wParam, lParam);
    changes.Announce(dialog);
    return result;
  };
}

}  // namespace tikora
