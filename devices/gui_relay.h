// Work that device threads need done where the event data lives: a thread hands a
// function to the GUI thread, which runs it in turn with the times that thread posts.
#pragma once

#include <functional>

#include "platform/window/messages.h"

namespace tikora {

// Makes the relay window; on the GUI thread, before a device thread that uses it starts.
void PrepareGuiRelay();
// Whether the window is this system's relay (GUI thread).
bool IsGuiRelay(platform::Hwnd window);
// From any thread: `work` runs on the GUI thread. False when it could not be handed on.
bool RunOnGuiThread(std::function<void()> work);

}  // namespace tikora
