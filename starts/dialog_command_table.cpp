/*
 * Runs a dialog's commands from a table: RunCommandDialog answers opening and closing itself and
 * passes other commands to RunDialogCommand, which finds the entry by control id and calls its
 * function. Neither keeps state between messages.
 */
#include "starts/dialog_command_table.h"

#include "core/event_data.h"
#include "starts/class_caption.h"

namespace tikora {

bool RunDialogCommand(std::span<const DialogCommand> table, platform::Hwnd dialog, int id, int code) {
  for (const DialogCommand& c : table) {
    if (id < c.id || id >= c.id + c.count) continue;
    // The first entry covering the id settles it: another notification ends the search, so a
    // second entry for the same control would not be reached.
    if (c.code != DialogCommand::kAnyCode && c.code != code) return true;
    if (!c.withClass) {
      c.run(dialog, id - c.id);
      return true;
    }
    const int cls = ClassInCaption(dialog);
    if (cls >= 1 && cls <= Event().ClassCount()) c.run(dialog, cls);
    return true;
  }
  return false;
}

platform::LResult RunCommandDialog(const CommandDialog& table, platform::Hwnd dialog, uint32_t message,
                                   platform::WParam wParam, platform::LParam) {
  switch (message) {
    case platform::WM_INITDIALOG: table.open(dialog); return 1;
    case platform::WM_CLOSE: table.close(dialog); return 1;
    case platform::WM_COMMAND: {
      const int id = static_cast<int>(platform::LowWord(wParam));
      if (id == table.doneId || id == platform::IDCANCEL) {
        table.close(dialog);
        return 1;
      }
      return RunDialogCommand(table.commands, dialog, id, static_cast<int>(platform::HighWord(wParam))) ? 1 : 0;
    }
    default: return 0;
  }
}

}  // namespace tikora
