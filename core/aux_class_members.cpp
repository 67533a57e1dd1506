/*
 * Keeps one bitmap of competitor indexes per auxiliary class and answers who belongs to which
 * class. The class record stores only a handle, so a membership follows its record when classes
 * are reordered. The bitmaps live in one shared store, which registers itself as an index store
 * when a bitmap is made, so that competitor deletions and event resets reach it.
 */
#include "core/aux_class_members.h"

#include <new>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_index_stores.h"
#include "core/event_data.h"

namespace tikora {
namespace {

// Bitmaps by handle - 1; a freed slot is empty and reused.
class AuxMembership final : public CompetitorIndexStore {
 public:
  // Handle 0 means no bitmap, so handle 1 is slot 0. The pointer holds only until Make grows the
  // vector.
  IndexBitmap* Of(int cls) {
    if (cls < 0 || cls >= Event().MaxClasses()) return nullptr;
    const uint32_t handle = ClassAt(cls).auxMembers;
    if (handle == 0 || handle > bitmaps_.size()) return nullptr;
    return &bitmaps_[handle - 1];
  }

  IndexBitmap* Make(int cls) {
    try {
      size_t slot = 0;
      while (slot < bitmaps_.size() && bitmaps_[slot].Size() != 0) ++slot;
      if (slot == bitmaps_.size()) bitmaps_.emplace_back();
      bitmaps_[slot].Resize(Event().MaxCompetitors());
      // The handle is stored only after the resize succeeded. If memory runs out, the class stays
      // without one and an appended empty slot is found again by the next Make.
      ClassAt(cls).auxMembers = static_cast<uint32_t>(slot + 1);
      RegisterIndexStore(this);
      return &bitmaps_[slot];
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }

  void Free(int cls) {
    IndexBitmap* bitmap = Of(cls);
    if (!bitmap) return;
    bitmap->Resize(0);
    ClassAt(cls).auxMembers = 0;
  }

  void OnCompetitorDeleted(int index) override {
    for (IndexBitmap& bitmap : bitmaps_) bitmap.RemoveIndex(index);
  }

  void OnEventReset() override { std::vector<IndexBitmap>().swap(bitmaps_); }

 private:
  std::vector<IndexBitmap> bitmaps_;
};

AuxMembership& Membership() {
  static AuxMembership membership;
  return membership;
}

bool ValidCompetitor(int competitor) {
  return competitor >= 0 && competitor < Event().MaxCompetitors();
}

}  // namespace

int AddAuxClassMember(int auxClass, int competitor) {
  if (!ValidCompetitor(competitor) || auxClass < 0 || auxClass >= Event().MaxClasses()) return -1;
  IndexBitmap* bitmap = Membership().Of(auxClass);
  if (!bitmap) bitmap = Membership().Make(auxClass);
  if (!bitmap) return -1;
  // Setting a bit twice is harmless, but the return value does not tell a new member from an old
  // one.
  bitmap->Set(competitor);
  return competitor;
}

int RemoveAuxClassMember(int auxClass, int competitor) {
  IndexBitmap* bitmap = Membership().Of(auxClass);
  if (!bitmap || !ValidCompetitor(competitor)) return -1;
  bitmap->Clear(competitor);
  return competitor;
}

int IsAuxClassMember(int cls, int competitor) {
  const IndexBitmap* bitmap = Membership().Of(cls);
  return bitmap && bitmap->Test(competitor) ? 1 : 0;
}

void FreeAuxClassBitmap(int cls) { Membership().Free(cls); }

bool IsRankedClassMember(int cls, int competitor) {
  const Competitor& c = CompetitorAt(competitor);
  if (c.flags & kFlagOutOfResults) return false;
  // For an auxiliary class only the bitmap counts; the competitor's own class is not looked at.
  if (ClassKindOf(ClassAt(cls)) == kKindAuxiliary) return IsAuxClassMember(cls, competitor) != 0;
  return c.classIndex == cls;
}

}  // namespace tikora
