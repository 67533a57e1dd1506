// A number typed by mistake into a field of a heat dialog: the slip, the button pressed
// after it and the box that must tell it, for the tables of slips of those dialogs.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/headless.h"

namespace tikora {

struct NumberSlip {
  int field;
  const char* typed;
  int button;
  const char* text;  // the box's text; its caption is "Virhe"
};

// Types the slip and presses the button, expecting the box; `unchanged` then checks that
// nothing moved, and the field gets back what it held.
inline void TrySlip(platform::Hwnd dialog, const NumberSlip& slip, const std::function<void()>& unchanged) {
  SCOPED_TRACE("\"" + std::string(slip.typed) + "\" in " + std::to_string(slip.field) + ", then " +
               std::to_string(slip.button));
  const platform::Hwnd field = platform::GetDlgItem(dialog, slip.field);
  const std::string kept = platform::GetDlgItemText(dialog, slip.field);
  EXPECT_TRUE(platform::UserSetText(field, slip.typed));
  platform::ScriptMessageBox(slip.text, "Virhe", platform::IDOK);
  EXPECT_TRUE(platform::UserClick(platform::GetDlgItem(dialog, slip.button)));
  unchanged();
  EXPECT_TRUE(platform::UserSetText(field, kept));
}

}  // namespace tikora
