/*
 * Runs the stage dialogs from a StageDialog's functions and command table, and shows, clears and
 * prints their heats. RunStageDialog routes each message to the stage's open, close, list-key or
 * command handling. The code fields double as the record of which heats are shown: ShowStageHeat
 * writes them and PrintStageClasses reads them back.
 */
#include "starts/heat_stage_dialog.h"

#include <algorithm>
#include <vector>

#include "core/class_table.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "services/class_selection.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "results/relay_rows.h"
#include "starts/class_caption.h"
#include "starts/heat_classes.h"

namespace tikora {

using namespace platform;

int ShowStageHeat(Hwnd dialog, std::string_view code, std::string_view letters, const StageHeat& at, bool create,
                  int templateClass) {
  std::string name;
  const int cls = CreateHeatClass(StageHeatId(code, at.stage, letters, at.heat), &name, templateClass, at.stage, letters,
                                  create, at.number, false);
  // No class and a failed creation both come back as 0 with the old heat still shown;
  // ClearStageHeat empties it.
  if (cls < 1) return 0;
  SetDlgItemText(dialog, at.codeId, TrimmedField(ClassAt(cls).code.data(), 6));
  FillHeatList(dialog, at.listId, cls);
  return cls;
}

void ClearStageHeat(Hwnd dialog, const StageHeat& at) {
  SetDlgItemText(dialog, at.codeId, "");
  ListBoxResetContent(GetDlgItem(dialog, at.listId));
}

void PrintStageClasses(Hwnd dialog, int firstCodeId, int count, StagePrint what, int copiesId) {
  const std::optional<int> copies = ReadCopiesField(dialog, copiesId);
  if (!copies) return;
  std::vector<int> classes;
  for (int k = 0; k < count; ++k) {
    const int cls = HeatClassInField(dialog, firstCodeId + k);
    // Fields naming classes 12, 13, none and 15 print 12 and 13 only. The 0 added after the loop
    // ends the list for the printing call.
    if (!cls) break;
    classes.push_back(cls);
  }
  classes.push_back(0);
  if (what == StagePrint::kStartLists) {
    PrintHeatStartLists(classes, *copies);
    return;
  }
  std::vector<int16_t> list(classes.begin(), classes.end());
  PrintClassResultsList(list.data(), *copies);
}

std::string StageCodeText(Hwnd dialog, int id) {
  std::string code = GetDlgItemText(dialog, id).substr(0, 6);
  while (!code.empty() && code.back() == ' ') code.pop_back();
  return code;
}

// `open` and `close` must be set; `afterListKey` may be null. The key answer is passed on
// unchanged, since the list box needs its -1 or -2. IDCANCEL is taken before the table, so a
// command entry for it would not run.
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
  if (RunDialogCommand(stage.commands, dialog, id, code)) return 1;
  return 0;
}

}  // namespace tikora
