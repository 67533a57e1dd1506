// The commands of a dialog as a table, for the dialogs of start management that differ
// only in what their buttons do (the sprint stage dialogs, the draw dialogs, the sprint
// scheme, the default start times).
#pragma once

#include <cstdint>
#include <span>

#include "platform/window/messages.h"

namespace tikora {

// Control `id`, or the row of `count` controls from it (one a heat); only notification
// `code` runs it unless kAnyCode. `run` gets the place in the row; a command
// `withClass` runs only while the caption names a class, and gets that class.
struct DialogCommand {
  static constexpr int kAnyCode = -1;
  int id;
  void (*run)(platform::Hwnd dialog, int value);
  int count = 1;
  int code = kAnyCode;
  bool withClass = false;
};

// The command of the table that control `id` belongs to run with notification `code`;
// false when the table has none (a notification it does not answer is taken as done).
bool RunDialogCommand(std::span<const DialogCommand> table, platform::Hwnd dialog, int id, int code);

// A dialog that is its table and nothing more: `open` as it opens, `close` for its close
// box, Escape and `doneId`, every other command from `commands`.
struct CommandDialog {
  void (*open)(platform::Hwnd dialog);
  void (*close)(platform::Hwnd dialog);
  int doneId;
  std::span<const DialogCommand> commands;
};
platform::LResult RunCommandDialog(const CommandDialog& table, platform::Hwnd dialog, uint32_t message,
                                   platform::WParam wParam, platform::LParam lParam);

}  // namespace tikora
