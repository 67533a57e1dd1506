/*
 * Checks how competitor records reach the registration controls, both as a list of names matching
 * a typed prefix and as the fields of one competitor. The fixture builds a small event and a
 * window holding the controls the fillers write to. Each test calls a filler and reads the result
 * back through the dialog functions, so record order matters: expected row data and bibs follow
 * from the order in which competitors were added.
 */
#include "registration/registration_fillers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "services/class_selection.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/tests/window_test_support.h"
#include "registration/aux_classes.h"

namespace tikora {
namespace {

using namespace platform;
namespace view = registration_view;

constexpr int kList = 513;

class RegistrationFillersTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // The event is emptied before anything is added, so the five competitors get indexes 0 to 4
    // and H21 becomes class 1, which the tests rely on.
    Event().Reset(20, 6);
    CreateClass(0, "H21", 0);
    CreateClass(0, "APU", 0);
    Add(1, 7, "Virtanen Ville", "     100");
    Add(1, 8, "Aho Ville", "        ");
    Add(1, 9, "V\xe4is\xe4nen \xc4ke", "    2024");
    Add(1, 10, "Pitk\xe4nimisyydenhaltija Ville", "ABC-12  ");
    Add(1, 11, "Ville", "        ");
    window = MakeRecordingWindow(&log);
    for (int id : {view::kClassCode, view::kName, view::kBib, view::kYear, view::kFisCode, view::kTags, view::kTotal})
      Make(WindowKind::Edit, id);
    Make(WindowKind::AutoRadioButton, view::kFemale);
    Make(WindowKind::AutoRadioButton, view::kMale);
    Make(WindowKind::AutoCheckBox, kClassBoxBase + 2);
    Make(WindowKind::ListBox, kList);
  }
  // The licence is copied as 8 raw bytes without a terminator, so the literal must be padded with
  // blanks to 8 characters; a much shorter one would be read past its end.
  void Add(int cls, int bib, const char* name, const char* licence) {
    const int i = AddCompetitor(cls, bib, name, false);
    memcpy(CompetitorAt(i).licence.data(), licence, 8);
  }
  void Make(WindowKind kind, int id) {
    CreateControl(window, kind, id, "", WS_CHILD | WS_VISIBLE, Rect{0, 0, 50, 20});
  }

  Hwnd window = 0;
  std::vector<Received> log;
};

TEST_F(RegistrationFillersTest, NameListRows) {
  const struct {
    // A plain prefix is compared with the start of the name, ignoring case; a leading asterisk
    // compares it with what follows the first word. The 22-letter surname loses 20 letters,
    // leaving "ja Ville", so "*ja v" finds it and "*ville" does not.
    const char* prefix;
    int mode;
    std::vector<std::string> rows;
    // Licence rows carry the licence number, 0 when blank. Index rows carry minus the index less
    // one, so index 3 gives -4 and index 0 stays distinct from a blank licence.
    std::vector<LParam> data;
  } cases[] = {
      {"vir", kNameRowsByLicence, {"     100 Virtanen Ville"}, {100}},
      {"*VIL", kNameRowsByIndex, {"     100 Virtanen Ville", "T0001 Aho Ville"}, {-1, -2}},
      {"V\xc4IS  \x01x", kNameRowsByLicence, {"    2024 V\xe4is\xe4nen \xc4ke"}, {2024}},  // cut at the control, blanks dropped
      {"*\xe4k", kNameRowsByIndex, {"    2024 V\xe4is\xe4nen \xc4ke"}, {-3}},
      // A first word of more than 20 characters is skipped only that far.
      {"*ja v", kNameRowsByIndex, {"T0003 Pitk\xe4nimisyydenhaltija Ville"}, {-4}},
      {"*ville", kNameRowsByIndex, {"     100 Virtanen Ville", "T0001 Aho Ville"}, {-1, -2}},
      {"ville", kNameRowsByLicence, {"         Ville"}, {0}},
      {"x", kNameRowsByIndex, {}, {}},
  };
  const Hwnd list = GetDlgItem(window, kList);
  for (const auto& k : cases) {
    EXPECT_EQ(FillCompetitorNameList(k.prefix, window, kList, k.mode), static_cast<int>(k.rows.size())) << k.prefix;
    std::vector<std::string> rows;
    std::vector<LParam> data;
    // Reading the whole list, not just the new rows, also proves that each fill clears the rows of
    // the previous case.
    for (int i = 0; i < ListBoxGetCount(list); ++i) {
      rows.push_back(ListBoxGetText(list, i));
      data.push_back(ListBoxGetItemData(list, i));
    }
    EXPECT_EQ(rows, k.rows) << k.prefix;
    EXPECT_EQ(data, k.data) << k.prefix;
  }
  EXPECT_EQ(FillCompetitorNameList("", window, kList, kNameRowsByIndex), 5) << "no prefix lists everybody";
  EXPECT_EQ(CompetitorOfNameRow(-1), 0);
  EXPECT_EQ(CompetitorOfNameRow(-5), 4);
  EXPECT_EQ(CompetitorOfNameRow(100), -1) << "a licence row";
}

TEST_F(RegistrationFillersTest, TheCompetitorShownInFullOrShortAndEmptied) {
  Competitor& c = CompetitorAt(2);
  c.yearOfBirth = 1988;
  c.gender = 'N';
  FillField(c.fisCode.data(), 10, "FIS77");
  PackTagId(c.tag.data(), "12AB", 8);
  ASSERT_EQ(AddAuxClassMember(2, 2), 2);
  ShowCompetitorInRegistration(window, 2, false);
  EXPECT_EQ(GetDlgItemText(window, view::kClassCode), "H21");
  EXPECT_EQ(GetDlgItemText(window, view::kName), "V\xe4is\xe4nen \xc4ke");
  EXPECT_EQ(GetDlgItemInt(window, view::kBib), 9);
  EXPECT_EQ(GetDlgItemInt(window, view::kYear), 1988);
  EXPECT_EQ(GetDlgItemText(window, view::kFisCode), "FIS77");
  EXPECT_TRUE(IsDlgButtonChecked(window, view::kFemale));
  EXPECT_EQ(GetDlgItemText(window, view::kTags), "12AB");
  // The total is the five competitors added in SetUp, not a value of this record.
  EXPECT_EQ(GetDlgItemInt(window, view::kTotal), 5);
  EXPECT_TRUE(IsDlgButtonChecked(window, kClassBoxBase + 2));

  ShowCompetitorInRegistration(window, 0, true);
  EXPECT_EQ(GetDlgItemText(window, view::kName), "Virtanen Ville");
  EXPECT_EQ(GetDlgItemInt(window, view::kYear), 1988) << "the short form leaves the rest";
  EXPECT_TRUE(IsDlgButtonChecked(window, kClassBoxBase + 2));

  // The indexes just outside the table, 0 to 4, empty the class, name and bib but leave the FIS
  // code from the full display.
  for (int nobody : {-1, 5}) {
    ShowCompetitorInRegistration(window, nobody, false);
    EXPECT_EQ(GetDlgItemText(window, view::kClassCode), "") << nobody;
    EXPECT_EQ(GetDlgItemText(window, view::kName), "");
    EXPECT_EQ(GetDlgItemText(window, view::kBib), "");
    EXPECT_EQ(GetDlgItemText(window, view::kFisCode), "FIS77");
  }
}

}  // namespace
}  // namespace tikora
