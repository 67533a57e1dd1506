// The commands of a dialog as a table, for the dialogs of start management that differ
// only in what their buttons do (the sprint stage dialogs, the draw dialogs).
#pragma once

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

}  // namespace tikora
