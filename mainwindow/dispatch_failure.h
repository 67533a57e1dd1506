// What the window thread does with an exception that escaped a command, a dialog, a
// timer or a received block: the work is saved as at an emergency, the failure is logged
// with what was being done and told in a box, and the program goes on.
#pragma once

#include <string>

#include "platform/window/window.h"

namespace tikora {

// "komento 40307 N\xe4yt\xe4 ajalla jatkajat", "ajastin 701", ...: what was being done.
std::string DescribeDispatch(const platform::DispatchFailure& failure);
// The window thread's handler of those failures (platform::SetDispatchFailureHandler).
platform::DispatchFailureHandler MakeDispatchFailureHandler();

}  // namespace tikora
