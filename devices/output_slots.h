// The output slots' ports: the announcer feed and the broadcast-graphics output are
// written to a device slot's COM port, opened here.
#pragma once

namespace tikora {

// Opens the slot's COM port for the announcer feed (device 130) or the graphics output
// (131): the slot runs (run flag 1, state 2) with the port's line settings kept and DTR
// raised. 0; -1 when the port cannot be opened (the slot is left ended, code -1).
int OpenAnnouncerPort(int slot);
int OpenGraphicsPort(int slot);

}  // namespace tikora
