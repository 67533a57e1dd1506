// Steps of the network sheet's screen tests in the real program.
#pragma once

#include "app/tests/real_program.h"

namespace tikora::program {

// "Laitteet" > "Verkko" from the main window, the sheet let settle and focused, the
// pointer over it. An empty window when it did not open.
inline XWindow OpenNetworkSheet(RealProgram& program, const XWindow& main) {
  if (!program.MenuCommandByClick(main, 40036)) return {};
  XWindow sheet;
  program.WaitUntil([&] {
    for (const XWindow& w : program.Windows())
      if (w.id != main.id) sheet = w;
    return static_cast<bool>(sheet);
  });
  if (!sheet) return {};
  program.WaitUntil([] { return false; }, 10);
  program.Focus(sheet);
  program.Move(sheet, sheet.width / 2, sheet.height / 2);
  return sheet;
}

// The program closed by the operator, Enter answering each closing question. Whether it ended.
inline bool CloseProgram(RealProgram& program, const XWindow& main) {
  program.Close(main);
  return program.WaitUntil([&] {
    for (const XWindow& w : program.Windows()) {
      if (w.id == main.id) continue;
      program.Focus(w);  // the closing questions: Enter takes the default
      program.Key(XK_Return);
    }
    return !program.Running();
  }, 1000);
}

}  // namespace tikora::program
