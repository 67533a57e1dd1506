// A stage dialog of the sprint heat schemes (the FIS quarter-finals, semi-finals and
// finals, the three-round semi-finals, finals and points) as data: every one runs the
// same procedure, which opens and closes it, lets the heat lists' keys work and runs
// its commands from the dialog's own table.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/window/messages.h"
#include "starts/dialog_command_table.h"
#include "starts/heat_dialogs.h"

namespace tikora {

struct StageDialog {
  void (*open)(platform::Hwnd dialog);
  // The close box and Escape ("&Valmis" is a command of the table: some remember more).
  void (*close)(platform::Hwnd dialog);
  // After Del or F5 in a heat list has changed the competitors.
  void (*afterListKey)(platform::Hwnd dialog, HeatListChange change);
  std::span<const DialogCommand> commands;
};

// One heat of a stage as a dialog shows it: the class of the heat id "<code>_<stage
// letter><heat>" (with `create` made from `templateClass` as heat `number`), its code in
// `codeId` and its competitors in `listId`.
struct StageHeat {
  int stage;
  char heat;
  int number;
  int codeId;
  int listId;
};
// The heat's class shown; 0 when there is none, the fields left as they were.
int ShowStageHeat(platform::Hwnd dialog, std::string_view code, std::string_view letters, const StageHeat& at,
                  bool create, int templateClass);
// A heat that is not there: its code field and list emptied.
void ClearStageHeat(platform::Hwnd dialog, const StageHeat& at);

// The heat classes named in `count` code fields from `firstCodeId`, up to the first
// field that names none; printed as start lists or as result lists, in the copies typed
// in `copiesId`; nothing printed (the operator told) when they are no number of copies.
enum class StagePrint { kStartLists, kResults };
void PrintStageClasses(platform::Hwnd dialog, int firstCodeId, int count, StagePrint what, int copiesId);

// The scheme's code typed in field `id`: six characters at most, trailing blanks gone.
std::string StageCodeText(platform::Hwnd dialog, int id);

platform::LResult RunStageDialog(const StageDialog& stage, platform::Hwnd dialog, uint32_t message,
                                 platform::WParam wParam, platform::LParam lParam);

}  // namespace tikora
