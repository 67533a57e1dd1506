#include "network/event_output.h"

namespace tikora {

void EventOutputState::Reset() {
  mask = 0;
  observer = nullptr;
}

EventOutputState& EventOutput() {
  static EventOutputState state;
  return state;
}

void AnnounceEvent(char kind, int index, int32_t value, double distance) {
  const EventOutputState& state = EventOutput();
  if (state.observer) state.observer(AnnouncedEvent{kind, index, value, distance});
}

}  // namespace tikora
