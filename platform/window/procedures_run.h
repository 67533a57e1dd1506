// Every table write a command, dialog, device or timer makes happens inside a window or
// dialog procedure. A count of the procedures entered and left tells a caller that no
// such code can have run between two moments: the count is the same at both.
#pragma once

#include <cstdint>

namespace tikora::platform {

// Entries to and returns from window and dialog procedures since the start, each one
// counted (a return too: the procedure that called it runs on after it).
uint64_t ProcedureEvents();
// The procedures running now, nested: 1 is one the message loop dispatched.
int ProcedureDepth();

}  // namespace tikora::platform
