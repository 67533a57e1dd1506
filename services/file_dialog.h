// The file-name dialog of the program.
#pragma once

#include <string>
#include <string_view>

#include "platform/window/messages.h"

namespace tikora {

constexpr size_t kFileNameBuffer = 260;

// Mode 0 opens an existing file, 1 saves (asking before overwriting), 3 saves asking
// before creating a new file; any other mode returns 1 at once. `filter` is written as
// name|pattern|name|pattern|. `fileName` proposes a name and receives the choice.
// Returns 1 when a file was chosen, 0 when the operator cancelled.
int AskFileName(platform::Hwnd owner, int mode, std::string_view defaultExtension,
                std::string_view title, std::string& fileName, std::string_view filter);

}  // namespace tikora
