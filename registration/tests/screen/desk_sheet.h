// The registration desk of a real program: a competitor found by a part of the name and
// his competitor sheet opened with "Korjaa", as an operator does it.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "app/tests/real_program.h"
#include "platform/window/dialog.h"
#include "registration/licence_registration.h"
#include "registration/registration_ids.h"

namespace tikora::program {

// Opens the desk from the menu and the sheet of the first competitor `search` finds; the
// sheet's title holds `sheetTitle`. Fails the test (and leaves the windows empty) when a
// window does not come.
inline void OpenSheetAtTheDesk(RealProgram& program, const XWindow& main, std::string_view search,
                               std::string_view sheetTitle, XWindow* desk, XWindow* sheet) {
  ASSERT_TRUE(program.MenuCommandByClick(main, kCmdRegistration)) << program.TitleList();
  *desk = program.WaitForWindow("Ilmoittautuminen");
  ASSERT_TRUE(*desk) << program.TitleList();
  program.WaitUntilPainted(*desk);
  ASSERT_TRUE(program.FillControl(*desk, "LISENSSIT", registration_ids::kCurrentName, search));
  ASSERT_TRUE(program.ClickControl(*desk, "LISENSSIT", registration_ids::kNameSearch));
  program.WaitUntilPainted(*desk);
  const platform::DialogTemplate* t = platform::FindDialogTemplate("LISENSSIT");
  ASSERT_NE(t, nullptr);
  int x = 0, y = 0;
  ASSERT_TRUE(RealProgram::TemplatePoint(*t, registration_ids::kResultList, &x, &y, true));
  program.Click(*desk, x, y);
  program.WaitUntilPainted(*desk);
  ASSERT_TRUE(program.ClickControl(*desk, "LISENSSIT", registration_ids::kEdit));
  *sheet = program.WaitForWindow(sheetTitle);
  ASSERT_TRUE(*sheet) << program.TitleList();
  program.WaitUntilPainted(*sheet);
}

// OK on the competitor sheet (the first of its three buttons at its bottom right), then
// "Valmis" on the desk; both windows gone.
inline void ConfirmSheetAndCloseTheDesk(RealProgram& program, const XWindow& desk, const XWindow& sheet,
                                        std::string_view sheetTitle) {
  program.Click(sheet, sheet.width - 6 - 252 + 40, sheet.height - 44 + 9 + 13);
  ASSERT_TRUE(program.WaitForWindowGone(sheetTitle)) << program.TitleList();
  ASSERT_TRUE(program.ClickControl(desk, "LISENSSIT", registration_ids::kDone));
  ASSERT_TRUE(program.WaitForWindowGone("Ilmoittautuminen")) << program.TitleList();
}

}  // namespace tikora::program
