// Announcing changes as event records to the output ports and the workstations.
// Until the event records are built, AnnounceEvent sends nothing; an observer lets
// tests and tools see what would have gone out.
#pragma once

#include <cstdint>
#include <functional>

namespace tikora {

struct AnnouncedEvent {
  char kind = 0;       // 'L' finish, 'S' start, 'U' record, 'D' deleted, 'H' team penalty...
  int index = 0;       // competitor index, or the class for 'D' and copied class points
  int32_t value = 0;
  double distance = 0;
};

struct EventOutputState {
  // EventOutputMask: bits 0-5 from the top the device slots, bit 7 the network.
  uint8_t mask = 0;
  std::function<void(const AnnouncedEvent&)> observer;

  void Reset();
};

EventOutputState& EventOutput();

// The mask byte itself; nonzero when changes are announced anywhere.
inline uint8_t& EventOutputMask() { return EventOutput().mask; }

void AnnounceEvent(char kind, int index, int32_t value, double distance);

}  // namespace tikora
