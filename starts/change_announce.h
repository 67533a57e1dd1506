// What a start-planning dialog changes in the competitor table reaches the serial
// outputs and the other workstations as event records: every message the dialog takes
// is compared with the table as it was before it, and each difference is announced.
#pragma once

#include <cstdint>
#include <vector>

#include "core/records.h"
#include "platform/window/window.h"

namespace tikora {

// The table as the other workstations know it before a change.
class StartChanges {
 public:
  // Takes the table only while changes are announced anywhere.
  StartChanges();
  // Announces what differs now: bib and class moves in an order in which no record at
  // the receiver ever finds another competitor on a bib still in use, then new
  // competitors, then start, finish, penalty and status. Changed classes go as XML
  // records first. A competitor left out of the table (its deletion was announced)
  // leaves the rest unannounced: their indexes no longer match.
  void Announce(platform::Hwnd window);

 private:
  struct Kept {
    int16_t classIndex, bib;
    int32_t startTime, finishTime, penalty;
    uint32_t flags;
  };
  bool taken_ = false;
  std::vector<Kept> competitors_;
  std::vector<ClassRecord> classes_;
};

// Announces that every split, lap, control and shooting node of the competitor is gone,
// as the receiver knows it now: called before its list is released and before its class
// or bib changes.
void AnnouncePointNodesRemoved(int index);

// `proc` with every message's changes announced.
platform::DialogProc AnnouncingChanges(platform::DialogProc proc);

}  // namespace tikora
