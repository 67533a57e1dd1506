// The list competition in a fresh working folder, and the operator's hand on a dialog's
// controls by id.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/headless.h"
#include "results/tests/list_competition.h"
#include "results/tests/results_fixture.h"

namespace tikora::testing {

class SettingsDialogTest : public ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    // The base runs first, so the competition is built on the state it prepares.
    competition.Build();
  }

  // A failed click is reported but does not stop the test, so later steps still run and may fail
  // as a consequence.
  static void Click(platform::Hwnd dialog, int id) {
    EXPECT_TRUE(platform::UserClick(platform::GetDlgItem(dialog, id))) << "button " << id;
  }
  static void Type(platform::Hwnd dialog, int id, std::string_view text) {
    EXPECT_TRUE(platform::UserSetText(platform::GetDlgItem(dialog, id), text)) << "edit " << id;
  }
  static bool Enabled(platform::Hwnd dialog, int id) {
    return platform::IsWindowEnabled(platform::GetDlgItem(dialog, id));
  }
  // Clicks the list row whose item data is `data`.
  static void SelectByData(platform::Hwnd dialog, int listId, platform::LParam data) {
    platform::Hwnd list = platform::GetDlgItem(dialog, listId);
    // The first match wins, so among rows with equal data the topmost is clicked.
    for (int k = 0; k < platform::ListBoxGetCount(list); ++k) {
      if (platform::ListBoxGetItemData(list, k) != data) continue;
      EXPECT_TRUE(platform::UserSelectItem(list, k));
      return;
    }
    // Without a match the selection stays as it was and the test is marked failed.
    ADD_FAILURE() << "no row with data " << data << " in list " << listId;
  }
  // Texts come in display order, so a comparison also checks the order of the rows.
  static std::vector<std::string> ListTexts(platform::Hwnd dialog, int listId) {
    platform::Hwnd list = platform::GetDlgItem(dialog, listId);
    std::vector<std::string> texts;
    for (int k = 0; k < platform::ListBoxGetCount(list); ++k) texts.push_back(platform::ListBoxGetText(list, k));
    return texts;
  }
  // A key that is absent and one with an empty value both read as "" here; a test that must tell
  // them apart has to look at the section's keys.
  std::string Value(const char* section, const char* key) {
    return platform::ProfileGetString(section, key, "", Ini());
  }

  ListCompetition competition;
};

}  // namespace tikora::testing
