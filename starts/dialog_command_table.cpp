#include "starts/dialog_command_table.h"

#include "core/event_data.h"
#include "starts/class_caption.h"

namespace tikora {

bool RunDialogCommand(std::span<const DialogCommand> table, platform::Hwnd dialog, int id, int code) {
  for (const DialogCommand& c : table) {
    if (id < c.id || id >= c.id + c.count) continue;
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

}  // namespace tikora
