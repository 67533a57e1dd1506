/*
 * Shared steps for dialogs that reorder a list, pick a file into an edit or tick a class grid.
 * They work straight on the controls they are given and keep no state between calls, so the rows,
 * edit text and tick boxes are themselves the data. The list and file helpers return whether they
 * did anything, which lets a caller mark its dialog as changed only then.
 */
#include "results/settings/dialog_helpers.h"

#include <string>

#include "core/event_data.h"
#include "services/class_selection.h"
#include "services/file_dialog.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"

namespace tikora {

using namespace platform;

int MoveListBoxItem(Hwnd list, int step) {
  const int item = ListBoxGetCurSel(list);
  // Step 0 counts as up too: from row 2, steps 0 and -1 both give target 1, step 1 gives 3.
  const int target = step < 1 ? item - 1 : item + 1;
  if (item < 0 || target < 0 || target >= ListBoxGetCount(list)) return -1;
  const std::string text = ListBoxGetText(list, item);
  // Text and data must be read before the delete drops them. With the row gone, target is already
  // the final index in both directions.
  const LParam data = ListBoxGetItemData(list, item);
  ListBoxDeleteString(list, item);
  const int at = ListBoxInsertString(list, target, text);
  ListBoxSetItemData(list, at, data);
  ListBoxSetCurSel(list, at);
  return at;
}

bool BrowseIntoEdit(Hwnd dialog, int editId, int mode, std::string_view title, std::string_view filter,
                    std::string_view extension) {
  std::string name = GetDlgItemText(dialog, editId);
  if (!AskFileName(dialog, mode, extension, title, name, filter)) return false;
  SetDlgItemText(dialog, editId, name);
  return true;
}

void TickClassesBy(Hwnd dialog, ClassTick how, const std::function<bool(int cls)>& printedBy) {
  auto complete = [](int cls) { return (ClassAt(cls).flags[0] & kClassComplete) != 0; };
  auto printed = [&printedBy](int cls) {
    // An empty `printedBy` tests false, so the result-list flag decides.
    return printedBy ? printedBy(cls) : (ClassAt(cls).flags[1] & kClassResultPrinted) != 0;
  };
  TickClassBoxes(dialog, [&](int cls) {
    const bool ticked = ClassBoxTicked(dialog, cls);
    switch (how) {
      case ClassTick::All: return true;
      case ClassTick::None: return false;
      case ClassTick::Complete: return ticked || complete(cls);
      case ClassTick::Unprinted: return ticked || !printed(cls);
      case ClassTick::DropIncomplete: return ticked && complete(cls);
      case ClassTick::DropPrinted: return ticked && !printed(cls);
    }
    return ticked;
  });
}

void ReportSettingsNotSaved(Hwnd owner, std::string_view iniPath) {
  MessageBox(owner, "Asetuksia ei voitu tallettaa tiedostoon " + std::string(iniPath), "Tallennus",
             MB_ICONEXCLAMATION);
}

}  // namespace tikora
