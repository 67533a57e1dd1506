// Steps of the network sheet's screen tests in the real program.
#pragma once

#include <gtest/gtest.h>

#include <string>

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

// The client page ("Verkko_Client"): its list of send rows and the buttons acting on the
// rows chosen there.
inline constexpr const char* kClientPage = "Verkko_Client";
inline constexpr int kSendRowList = 1220;
inline constexpr int kChooseNoRow = 1279;
inline constexpr int kConnectChosen = 1251;
inline constexpr int kCloseChosen = 1270;

// "Laitteet" > "Verkko", the client page (turned to when the sheet opens on the server
// page, as it does the first time), its first send row alone chosen and `button`
// clicked; the page shot as `shot` and the sheet closed.
inline void OnFirstSendRow(RealProgram& program, const XWindow& main, bool turnPage, int button,
                           const std::string& shot) {
  const XWindow sheet = OpenNetworkSheet(program, main);
  ASSERT_TRUE(sheet) << program.TitleList();
  if (turnPage) {
    program.Key(XK_Tab, ControlMask);
    program.WaitUntilPainted(sheet, 50);
  }
  ASSERT_TRUE(program.ClickPageControl(sheet, kClientPage, kChooseNoRow));
  program.WaitUntilPainted(sheet, 50);
  const platform::DialogTemplate* page = platform::FindDialogTemplate(kClientPage);
  ASSERT_NE(page, nullptr);
  int x = 0, y = 0;
  ASSERT_TRUE(RealProgram::TemplatePoint(*page, kSendRowList, &x, &y, true, RealProgram::kSheetPageLeft,
                                         RealProgram::kSheetPageTop));
  program.Click(sheet, x, y);
  program.WaitUntilPainted(sheet, 50);
  ASSERT_TRUE(program.ClickPageControl(sheet, kClientPage, button));
  program.WaitUntilPainted(sheet);
  program.Screenshot(sheet, shot);
  program.Focus(sheet);
  program.Key(XK_Escape);
  ASSERT_TRUE(program.WaitUntil([&] { return program.Windows().size() == 1; }, 250)) << program.TitleList();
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
