// "Apusarjojen hoito": the operator sets a competitor's auxiliary-class memberships.
#pragma once

#include <string>

#include "platform/window/messages.h"

namespace tikora {

inline constexpr int kCmdAuxClasses = 40021;

// Opens the modal dialog SARJAEXTRA; in an event without auxiliary classes it tells so
// and closes.
platform::LParam ManageAuxClasses(platform::Hwnd owner);

platform::LResult AuxClassDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                  platform::LParam lParam);

// "%3d. " bib, name, "; ", club, "; ", result, each without blanks at its ends.
std::string FormatAuxListLine(int competitor);

}  // namespace tikora
