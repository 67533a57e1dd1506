// The start-up of the room: its dialog templates and the hooks it fills in the rooms
// below it. Called once, from app/.
#pragma once

namespace tikora {
void InstallRegistrationRoom();
}  // namespace tikora
