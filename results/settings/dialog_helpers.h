// What the settings and output dialogs of results share: moving a list row, browsing for
// a file into an edit, the tick buttons of a class grid, and telling the operator that the
// settings file could not be written.
#pragma once

#include <functional>
#include <string_view>

#include "platform/window/messages.h"

namespace tikora {

// Moves the selected row of a list box one place up (step below 1) or down, keeping its
// item data and the selection; never past either end. The new place, -1 when nothing
// moved.
int MoveListBoxItem(platform::Hwnd list, int step);

// AskFileName of the given mode, starting from the edit's text; the choice goes to the
// edit. True when a file was chosen.
bool BrowseIntoEdit(platform::Hwnd dialog, int editId, int mode, std::string_view title,
                    std::string_view filter, std::string_view extension);

// The tick buttons of an output dialog's class grid: every class or none; complete or
// unprinted classes ticked beside those already ticked; incomplete or printed ones taken
// off the ticked. A class counts as printed when its result list is, or by `printed`
// when given (a start-list dialog).
enum class ClassTick { All, None, Complete, Unprinted, DropIncomplete, DropPrinted };
void TickClassesBy(platform::Hwnd dialog, ClassTick how, const std::function<bool(int cls)>& printed = {});

// The box shown when the settings file could not be written.
void ReportSettingsNotSaved(platform::Hwnd owner, std::string_view iniPath);

}  // namespace tikora
