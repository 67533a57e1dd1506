/*
 * Keeps the rows of one list box in step with the competitor table. Between Follow and Stop the
 * object is registered as an index store; OnCompetitorDeleted then decodes each row's data and
 * drops or renumbers the row, while OnEventReset empties the list. CompetitorOf and DataOf are
 * inverses for both kinds of row.
 */
#include "registration/competitor_list_rows.h"

#include "platform/window/controls.h"
#include "platform/window/window.h"

namespace tikora {

using namespace platform;

void CompetitorListRows::Follow(Hwnd list) {
  list_ = list;
  RegisterIndexStore(this);
}

void CompetitorListRows::Stop() {
  list_ = 0;
  UnregisterIndexStore(this);
}

int CompetitorListRows::CompetitorOf(LParam data) const {
  if (kind_ == Kind::kIndex) return static_cast<int>(data);
  return data < 0 ? static_cast<int>(-data - 1) : -1;
}

// For kNameRow competitor 5 is held as -6, and becomes -5 when a lower index is deleted.
LParam CompetitorListRows::DataOf(int competitor) const {
  return kind_ == Kind::kIndex ? static_cast<LParam>(competitor) : -static_cast<LParam>(competitor) - 1;
}

void CompetitorListRows::OnCompetitorDeleted(int index) {
  if (!list_ || !IsWindow(list_)) return;
  // From the bottom up, so that a removed row moves none still to be looked at.
  for (int row = ListBoxGetCount(list_) - 1; row >= 0; --row) {
    const int competitor = CompetitorOf(ListBoxGetItemData(list_, row));
    if (competitor < 0 || competitor < index) continue;
    if (competitor == index)
      ListBoxDeleteString(list_, row);
    else
      ListBoxSetItemData(list_, row, DataOf(competitor - 1));
  }
}

void CompetitorListRows::OnEventReset() {
  if (list_ && IsWindow(list_)) ListBoxResetContent(list_);
  list_ = 0;
}

}  // namespace tikora
