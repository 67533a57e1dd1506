// The option byte of the e-card and tag code and the leg offset used when a
// finishing relay leg hands its tags on. Loaded with the settings.
#pragma once

#include <cstdint>

namespace tikora {

enum : uint8_t {
  kEmitShowOnly = 0x20,     // "EMIT" / "ECBSHOW"
  kEmitTeamTags = 0x40,     // "EMIT" / "ECBTEAMUSE"
};

struct EmitOptionsState {
  uint8_t options = 0;
  uint8_t nextLeg = 3;      // "EMIT" / "ECBNEXTLEG"

  void Reset() { *this = EmitOptionsState(); }
};

EmitOptionsState& EmitOptions();

}  // namespace tikora
