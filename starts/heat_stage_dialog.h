// A stage dialog of the sprint heat schemes (the FIS quarter-finals, semi-finals and
// finals, the three-round semi-finals, finals and points) as data: every one runs the
// same procedure, which opens and closes it, lets the heat lists' keys work and runs
// its commands from the dialog's own table.
#pragma once

#include <cstdint>
#include <span>

#include "platform/window/messages.h"
#include "starts/heat_dialogs.h"

namespace tikora {

// A command of a stage dialog: control `id` (or the row of `count` controls from it,
// one a heat, the handler told which); with `code` other than kAnyCode only that
// notification runs it. `needsClass`: only with a class in the caption.
struct StageCommand {
  static constexpr int kAnyCode = -1;
  int id;
  void (*run)(platform::Hwnd dialog, int index);
  int count = 1;
  int code = kAnyCode;
  bool needsClass = false;
};

struct StageDialog {
  void (*open)(platform::Hwnd dialog);
  // The close box and Escape ("&Valmis" is a command of the table: some remember more).
  void (*close)(platform::Hwnd dialog);
  // After Del or F5 in a heat list has changed the competitors.
  void (*afterListKey)(platform::Hwnd dialog, HeatListChange change);
  std::span<const StageCommand> commands;
};

platform::LResult RunStageDialog(const StageDialog& stage, platform::Hwnd dialog, uint32_t message,
                                 platform::WParam wParam, platform::LParam lParam);

}  // namespace tikora
