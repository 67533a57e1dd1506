// What the draws ask of the rooms above starts: the FIS points look-up of the FIS list
// file, filled by the formats room when it is installed. Before that the look-up tells
// the operator it is not available.
#pragma once

#include <functional>

#include "platform/window/messages.h"

namespace tikora {

struct DrawHooksData {
  // Opens the FIS points look-up over `owner` (parameter 1: the FIS draw's columns).
  std::function<platform::LParam(platform::Hwnd owner, platform::LParam parameter)> fisPointsLookup;

  // What the rooms installed (tests put stand-ins in its place and reset back).
  void Reset();
};
DrawHooksData& DrawHooks();
// The rooms' own: Reset() returns to these.
DrawHooksData& InstalledDrawHooks();

}  // namespace tikora
