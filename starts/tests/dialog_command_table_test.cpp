// A dialog that is its command table: opened and closed by its own two functions (the
// close box, Escape and its done button alike), each control's command run only for the
// notification it answers, and a command the table does not hold left to the window.
#include "starts/dialog_command_table.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/tests/window_test_support.h"

namespace tikora {
namespace {

using namespace platform;

constexpr int kEdit = 101, kRun = 102, kDone = 223, kOther = 150;

std::string& Trace() {
  static std::string trace;
  return trace;
}

LResult Proc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  static constexpr DialogCommand kCommands[] = {
      {kEdit, [](Hwnd, int) { Trace() += "changed "; }, 1, EN_CHANGE},
      {kRun, [](Hwnd, int) { Trace() += "run "; }},
  };
  static constexpr CommandDialog kDialog = {[](Hwnd) { Trace() += "open "; },
                                            [](Hwnd d) {
                                              Trace() += "close ";
                                              EndDialog(d, 0);
                                            },
                                            kDone, kCommands};
  return RunCommandDialog(kDialog, dialog, message, wParam, lParam);
}

DialogTemplate Template() {
  DialogTemplate t{"KOMENNOT", "Komennot", 0, 0, 200, 100, {}};
  t.controls.push_back(EditBox(kEdit, 5, 5, 80, 12));
  t.controls.push_back(Button(kRun, "&Aja", 5, 25, 50, 14));
  t.controls.push_back(Button(kDone, "&Valmis", 5, 45, 50, 14));
  return t;
}

class CommandDialogTest : public WindowTest {};

TEST_F(CommandDialogTest, TheTableRunsTheDialogAndEveryWayOutClosesIt) {
  const DialogTemplate t = Template();
  for (int way : {kDone, IDCANCEL, 0}) {
    SCOPED_TRACE(way);
    Trace().clear();
    ScriptDialog("KOMENNOT", [&](Hwnd d) {
      SendMessage(d, WM_COMMAND, MakeWParam(kEdit, EN_CHANGE), 0);
      SendMessage(d, WM_COMMAND, MakeWParam(kEdit, EN_SETFOCUS), 0);  // not a change
      EXPECT_TRUE(UserClick(GetDlgItem(d, kRun)));
      EXPECT_EQ(SendMessage(d, WM_COMMAND, MakeWParam(kOther, 0), 0), 0) << "not in the table";
      if (way == 0)
        SendMessage(d, WM_CLOSE, 0, 0);
      else
        SendMessage(d, WM_COMMAND, MakeWParam(static_cast<uint32_t>(way), 0), 0);
    });
    DialogBox(0, t, Proc);
    EXPECT_EQ(Trace(), "open changed run close ");
  }
}

}  // namespace
}  // namespace tikora
