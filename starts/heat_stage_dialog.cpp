#include "starts/heat_stage_dialog.h"

#include "core/event_data.h"
#include "platform/window/dialog.h"
#include "starts/class_caption.h"

namespace tikora {

using namespace platform;

LResult RunStageDialog(const StageDialog& stage, Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  if (message == WM_INITDIALOG) {
    stage.open(dialog);
    return 1;
  }
  if (message == WM_CLOSE) {
    stage.close(dialog);
    return 1;
  }
  if (message == WM_VKEYTOITEM) {
    return HeatListKey(dialog, wParam, lParam, [&stage, dialog](HeatListChange change) {
      if (stage.afterListKey) stage.afterListKey(dialog, change);
    });
  }
  if (message != WM_COMMAND) return 0;
  const int id = static_cast<int>(LowWord(wParam));
  const int code = static_cast<int>(HighWord(wParam));
  if (id == IDCANCEL) {
    stage.close(dialog);
    return 1;
  }
  for (const StageCommand& c : stage.commands) {
    if (id < c.id || id >= c.id + c.count) continue;
    if (c.code != StageCommand::kAnyCode && c.code != code) return 1;
    const int cls = ClassInCaption(dialog);
    if (c.needsClass && (cls < 1 || cls > Event().ClassCount())) return 1;
    c.run(dialog, id - c.id);
    return 1;
  }
  return 0;
}

}  // namespace tikora
