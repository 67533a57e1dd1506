// A draw dialog (the class draw "Arvonta", the FIS draw, the pursuit) as data: one class
// at a time, named in the caption, chosen in the class combo or stepped round the classes
// with "<" and ">"; what its buttons do is its own table; "&Valmis", Escape and the
// close box end it.
#pragma once

#include <cstdint>
#include <span>

#include "platform/window/messages.h"
#include "starts/dialog_command_table.h"

namespace tikora {

// The controls every draw dialog has, under the same ids.
inline constexpr int kDrawClassCombo = 201, kDrawPrevious = 1272, kDrawNext = 1273, kDrawDone = 1;

struct DrawDialog {
  void (*open)(platform::Hwnd dialog);
  void (*close)(platform::Hwnd dialog);
  void (*showClass)(platform::Hwnd dialog, int cls);
  void (*beforeStep)(platform::Hwnd dialog);  // before "<" or ">"; null for nothing
  std::span<const DialogCommand> commands;
};

platform::LResult RunDrawDialog(const DrawDialog& draw, platform::Hwnd dialog, uint32_t message,
                                platform::WParam wParam, platform::LParam lParam);

}  // namespace tikora
