// Rows of a desk's list that carry competitor indexes follow their records while the desk
// is open. A competitor deleted meanwhile (here, or by a block received from another
// workstation) takes his row with him and the rows after him move down with their
// records, so that a highlighted row never names another competitor than the one shown.
#pragma once

#include "core/competitor_index_stores.h"
#include "platform/window/messages.h"

namespace tikora {

class CompetitorListRows : public CompetitorIndexStore {
 public:
  // How a row carries its competitor: the index itself (the class list), or -(index + 1)
  // beside rows of other kinds that hold 0 or more (the name search's rows among
  // licence numbers).
  enum class Kind { kIndex, kNameRow };

  explicit CompetitorListRows(Kind kind) : kind_(kind) {}
  // The list is followed until Stop(); call again after the list was filled, as an event
  // reset ends the following.
  void Follow(platform::Hwnd list);
  void Stop();

  void OnCompetitorDeleted(int index) override;
  // The rows would name records of another competition: the list is emptied.
  void OnEventReset() override;

 private:
  int CompetitorOf(platform::LParam data) const;
  platform::LParam DataOf(int competitor) const;

  Kind kind_;
  platform::Hwnd list_ = 0;
};

}  // namespace tikora
