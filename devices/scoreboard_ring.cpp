/*
 * Keeps the latest arrivals, competitor index and distance, in a fixed ring that is read newest
 * first. A push overwrites the oldest place and then calls the notice, while a read counts back
 * from the last write. One mutex guards the entries, the position and the notice.
 * ResetScoreboardRing must run to register the ring, so that deleting a competitor also corrects
 * the stored indexes.
 */
#include "devices/scoreboard_ring.h"

#include <array>
#include <mutex>

#include "core/competitor_index_stores.h"

namespace tikora {
namespace {

struct Entry {
  uint16_t competitor = kScoreboardEmpty;
  float distance = 0;
};

class ScoreboardRing final : public CompetitorIndexStore {
 public:
  void Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.fill(Entry());
    // A position equal to the ring size means nothing has been pushed; the next push wraps to
    // place 0.
    position_ = kScoreboardRingSize;
  }

  int16_t Push(uint16_t competitor, float distance) {
    int16_t position;
    std::function<void()> notice;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      position_ = (position_ >= kScoreboardRingSize - 1) ? 0 : static_cast<int16_t>(position_ + 1);
      entries_[static_cast<size_t>(position_)] = Entry{competitor, distance};
      position = position_;
      notice = notice_;
    }
    // Called on a copy after the lock is released, since a notice that reads the ring through Get
    // would otherwise deadlock on the mutex. It runs on the pushing thread.
    if (notice) notice();
    return position;
  }

  int16_t Get(int16_t n, float* distance) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (n < 0 || n >= kScoreboardRingSize) return -1;
    const int base = position_ == kScoreboardRingSize ? 0 : position_;
    // n = 0 is the newest. With the last write at place 2, n = 3 gives -1, which wraps to the last
    // place.
    const Entry& e = entries_[static_cast<size_t>((base - n + kScoreboardRingSize) % kScoreboardRingSize)];
    if (e.competitor == kScoreboardEmpty) return -1;
    if (distance) *distance = e.distance;
    return static_cast<int16_t>(e.competitor);
  }

  void SetNotice(std::function<void()> notice) {
    std::lock_guard<std::mutex> lock(mutex_);
    notice_ = std::move(notice);
  }

  // Events of a deleted competitor go; later competitors' events follow their records.
  void OnCompetitorDeleted(int index) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // If 5 is deleted, entries of 5 become empty, 7 turns into 6 and 3 stays.
    for (Entry& e : entries_) {
      if (e.competitor == kScoreboardEmpty || e.competitor < index) continue;
      if (e.competitor == index)
        e = Entry();
      else
        --e.competitor;
    }
  }

  // The ring lives for the whole run, so it stays registered.
  void OnEventReset() override {
    Reset();
    RegisterIndexStore(this);
  }

 private:
  std::mutex mutex_;
  std::array<Entry, kScoreboardRingSize> entries_{};
  int16_t position_ = kScoreboardRingSize;
  std::function<void()> notice_;
};

ScoreboardRing& Ring() {
  static ScoreboardRing ring;
  return ring;
}

}  // namespace

// Called on the GUI thread, which owns the registry; pushes may come from the tag
// reader's thread.
void ResetScoreboardRing() {
  Ring().Reset();
  RegisterIndexStore(&Ring());
}

int16_t PushScoreboardEvent(uint16_t competitor, float distance) {
  return Ring().Push(competitor, distance);
}

int16_t GetScoreboardEvent(int16_t n, float* distance) { return Ring().Get(n, distance); }

void SetScoreboardWindowNotice(std::function<void()> notice) { Ring().SetNotice(std::move(notice)); }

}  // namespace tikora
