// The 64 latest finish and split events (competitor, distance) for the result
// scoreboard. Pushed from the GUI thread and the tag reader's thread, read on the
// GUI thread.
#pragma once

#include <cstdint>
#include <functional>

namespace tikora {

inline constexpr int kScoreboardRingSize = 64;
inline constexpr uint16_t kScoreboardEmpty = 65535;

// Every entry empty, nothing written yet.
void ResetScoreboardRing();
// Stores the event after the latest one and tells the scoreboard window, when one is
// open. Returns the new write position.
int16_t PushScoreboardEvent(uint16_t competitor, float distance);
// The n-th latest event (0 the latest): the competitor index, -1 when n is outside
// 0..63 or the entry is empty.
int16_t GetScoreboardEvent(int16_t n, float* distance);

// Set by the scoreboard window while it is open; called after each push, outside the
// ring's lock (the window posts itself its update command).
void SetScoreboardWindowNotice(std::function<void()> notice);

}  // namespace tikora
