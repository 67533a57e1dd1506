#include "devices/tag_index.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "core/competitor_index_stores.h"
#include "core/event_data.h"
#include "core/found_changes.h"

namespace tikora {

namespace {

// The significant bytes of a tag id as one number (what TagIdsEqual compares); 0 for
// an empty tag, which nobody carries.
uint64_t KeyOf(const TagId& tag) {
  if (tag[0] == 0) return 0;
  const size_t compared = tag[0] <= kMaxTagDigits ? 1 + (tag[0] + 1u) / 2 : tag.size();
  uint8_t bytes[8] = {};
  std::memcpy(bytes, tag.data(), compared);
  uint64_t key = 0;
  std::memcpy(&key, bytes, sizeof key);
  return key;
}

class TagIndex final : public CompetitorIndexStore {
 public:
  std::vector<int> Find(const TagId& tag, size_t limit) {
    Sync();
    const uint64_t key = KeyOf(tag);
    if (key == 0) return {};
    std::vector<int> found = Listed(key, limit);
    // A listed carrier who no longer carries the tag: changed within the command that
    // looks it up, before the change sweep saw it. The records are compared.
    if (!AllCarry(found, key)) {
      Sweep();
      found = Listed(key, limit);
    }
    return found;
  }

  void Note(int index) {
    if (!built_ || index < 0 || index >= static_cast<int>(keys_.size())) return;  // the next look-up sees it
    Reindex(index);
  }

  // The change sweep ran: a tag changed anywhere (a sheet, an import, a peer) is in
  // the records it compared, and the index follows them before the next look-up.
  void Follow(const std::vector<int>* compared) {
    if (!built_) return;
    if (Event().CompetitorCount() < static_cast<int>(keys_.size())) {
      Drop();
      return;
    }
    Grow();
    // After a received record of one class's competitors only they can carry another tag.
    if (compared) {
      for (int i : *compared)
        if (i >= 0 && i < static_cast<int>(keys_.size())) ReindexIfChanged(i);
      return;
    }
    Sweep();
  }

  void Drop() {
    buckets_.clear();
    keys_.clear();
    built_ = false;
  }

  void OnCompetitorDeleted(int) override { Drop(); }  // every later index moved: built again when next asked
  void OnEventReset() override { Drop(); }

 private:
  void Sync() {
    EventData& e = Event();
    const int count = e.CompetitorCount();
    if (!built_ || count < static_cast<int>(keys_.size())) {
      Build();
      return;
    }
    Grow();
  }

  // Records added since: the table only grows at its end.
  void Grow() {
    const int count = Event().CompetitorCount();
    while (static_cast<int>(keys_.size()) < count) {
      keys_.push_back({0, 0});
      Reindex(static_cast<int>(keys_.size()) - 1);
    }
  }

  void Sweep() {
    const int count = static_cast<int>(keys_.size());
    for (int i = 0; i < count; ++i) ReindexIfChanged(i);
  }

  void ReindexIfChanged(int i) {
    const Competitor& c = CompetitorAt(i);
    if (KeyOf(c.tag) != keys_[static_cast<size_t>(i)].first || KeyOf(c.tag2) != keys_[static_cast<size_t>(i)].second)
      Reindex(i);
  }

  std::vector<int> Listed(uint64_t key, size_t limit) const {
    std::vector<int> found;
    const auto it = buckets_.find(key);
    if (it == buckets_.end()) return found;
    for (int i : it->second) {
      if (found.size() >= limit) break;
      found.push_back(i);
    }
    return found;
  }

  static bool AllCarry(const std::vector<int>& found, uint64_t key) {
    for (int i : found) {
      const Competitor& c = CompetitorAt(i);
      if (KeyOf(c.tag) != key && KeyOf(c.tag2) != key) return false;
    }
    return true;
  }

  void Build() {
    Drop();
    RegisterIndexStore(this);  // again after an event reset ended the registration
    EventData& e = Event();
    const int count = e.CompetitorCount();
    keys_.assign(static_cast<size_t>(count), {0, 0});
    buckets_.reserve(static_cast<size_t>(count) * 2);
    for (int i = 0; i < count; ++i) {
      const Competitor& c = CompetitorAt(i);
      keys_[static_cast<size_t>(i)] = {KeyOf(c.tag), KeyOf(c.tag2)};
      // Built in table order: each bucket is sorted as it grows.
      if (keys_[static_cast<size_t>(i)].first) buckets_[keys_[static_cast<size_t>(i)].first].push_back(i);
      if (keys_[static_cast<size_t>(i)].second && keys_[static_cast<size_t>(i)].second != keys_[static_cast<size_t>(i)].first)
        buckets_[keys_[static_cast<size_t>(i)].second].push_back(i);
    }
    built_ = true;
    // Each change sweep brings the index in step with the records it compared; a
    // competition read in or cleared without one is indexed afresh when next asked.
    AddChangeCompanion("tag index",
                       ChangeCompanion{[this](std::vector<FoundChange>*, const std::vector<int>* compared) {
                                         Follow(compared);
                                       },
                                       [this] { Drop(); }});
  }

  void Unlist(uint64_t key, int index) {
    if (key == 0) return;
    const auto it = buckets_.find(key);
    if (it == buckets_.end()) return;
    auto& list = it->second;
    const auto at = std::lower_bound(list.begin(), list.end(), index);
    if (at != list.end() && *at == index) list.erase(at);
    if (list.empty()) buckets_.erase(it);
  }

  void List(uint64_t key, int index) {
    if (key == 0) return;
    auto& list = buckets_[key];
    const auto at = std::lower_bound(list.begin(), list.end(), index);
    if (at == list.end() || *at != index) list.insert(at, index);
  }

  void Reindex(int index) {
    auto& keys = keys_[static_cast<size_t>(index)];
    Unlist(keys.first, index);
    Unlist(keys.second, index);
    const Competitor& c = CompetitorAt(index);
    keys = {KeyOf(c.tag), KeyOf(c.tag2)};
    List(keys.first, index);
    List(keys.second, index);
  }

  std::unordered_map<uint64_t, std::vector<int>> buckets_;
  std::vector<std::pair<uint64_t, uint64_t>> keys_;  // what is listed for each competitor
  bool built_ = false;
};

TagIndex& Index() {
  static TagIndex index;
  return index;
}

}  // namespace

std::vector<int> FindTagCarriers(const TagId& tag, size_t limit) { return Index().Find(tag, limit); }

void NoteCompetitorTags(int index) { Index().Note(index); }

void ResetTagIndex() {
  UnregisterIndexStore(&Index());
  Index().Drop();
}


}  // namespace tikora
