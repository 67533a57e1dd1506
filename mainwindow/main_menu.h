// The main menu "TULOS": twelve popups, their top-level help texts in the main window's
// status bar. The recent-file items are appended to the first popup at start-up.
#pragma once

#include "platform/window/menu.h"

namespace tikora {

const platform::MenuTemplate& MainMenuTemplate();

}  // namespace tikora
