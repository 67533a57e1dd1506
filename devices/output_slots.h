// The output slots' ports: the announcer feed and the broadcast-graphics output are
// written to a device slot's COM port, opened and written here.
#pragma once

#include <string_view>

namespace tikora {

// Opens the slot's COM port for the announcer feed (device 130) or the graphics output
// (131): the slot runs (run flag 1, state 2) with the port's line settings kept and DTR
// raised. 0; -1 when the port cannot be opened (the slot is left ended, code -1).
int OpenAnnouncerPort(int slot);
int OpenGraphicsPort(int slot);

// Writes bytes to the slot's port (the output ports' write): the bytes written and, when
// not all went, the system's error code in *error (EBADF: the slot has no open port).
int WriteSlotPort(int slot, std::string_view bytes, int* error);

// An output slot was stopped: a graphics slot no longer takes the announcements.
void OutputPortStopped(int slot, int code);

}  // namespace tikora
