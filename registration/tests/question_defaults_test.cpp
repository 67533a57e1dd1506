// Questions whose Yes deletes, overwrites, clears or throws work away have "Ei" as their
// default, so that one Enter keeps the data. The program is asked: each operation is
// driven to its question, whose box must have "Ei" as its default, and Ei must keep the
// data.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/competition_file.h"
#include "platform/window/headless.h"
#include "platform/window/dialog.h"
#include "platform/window/controls.h"
#include "core/text_utils.h"
#include "registration/checks_dialog.h"
#include "registration/class_delete.h"
#include "registration/menu_commands.h"
#include "results/print_layer.h"
#include "registration/licence_db.h"
#include "registration/licence_registration.h"
#include "registration/registration_ids.h"
#include "registration/tests/licence_files.h"
#include "registration/tests/sheet_fixture.h"
#include "services/operator_boxes.h"
#include "platform/window/message_box.h"
#include "platform/window/tests/window_test_support.h"

namespace tikora {
namespace {

// The other rooms' questions whose Yes loses or replaces something are driven in their
// own tests, answered as Enter answers (kAnswerEnter), each checking that the default
// keeps the data:
//   the same FIS code again                 formats/tests/fis_list_test.cpp
//   the same licence at the tag desk        devices/tests/tag_registration_test.cpp
//   deleting the listed / a competitor      formats/tests/transfer_dialogs_test.cpp
//   renaming a club, a group's nation       results/web/tests/club_group_dialog_test.cpp
//   an archived template's name again       results/web/tests/template_archives_test.cpp
//   drawing a drawn class again             starts/tests/draw_dialog_test.cpp, pursuit_test.cpp
//   copying onto an existing class          starts/tests/pursuit_test.cpp, fis_sprint_whole_test.cpp
//   semi-finals with competitors in them    starts/tests/fis_sprint_semis_test.cpp
//   leaving missing bibs unsaved            starts/tests/missing_bibs_dialog_test.cpp
//   clearing the Timy's / the ECB's memory  devices/tests/device_monitors_test.cpp, ecb_monitor_test.cpp
//   leaving unhandled tag reads             devices/tests/tag_reading_window_test.cpp
//   old teams, a member's team              disciplines/tests/team_formation_test.cpp
//   deleting a captured time, unlinking     services/tests/time_list_links_test.cpp
//   clearing every class's tags             devices/tests/external_devices_test.cpp
//   overwriting a chosen file               platform/window/fltk/tests/fltk_sheet_chooser_test.cpp
// The closing and clearing questions (the old competition's data cleared by a new or an
// opened one included) are driven by mainwindow/tests/shutdown_test.cpp, a lap's
// overwrite by the point pages' test.

// The operations' own questions: a delete defaults to "Ei"; keeping the classes of a
// cleared competition, whose "Ei" throws them away, keeps "Kyllä".
class OperationQuestionTest : public platform::WindowTest {};

TEST_F(OperationQuestionTest, ADeleteDefaultsToEiAndKeepingTheClassesToKyllae) {
  const struct {
    OperatorMessage question;
    int defaultButton;
  } cases[] = {
      {{"Nro 5 (karsina=0)  Virta Aatu", "Kilpailija poistetaan"}, platform::IDNO},
      {{kKeepClassesText, kKeepClassesCaption, QuestionDefault::kYes}, platform::IDYES},
  };
  for (const auto& k : cases) {
    platform::ScriptMessageBox("", "", platform::IDNO);
    EXPECT_FALSE(QuestionBox(0)(k.question));
    ASSERT_FALSE(platform::ShownMessageBoxes().empty());
    EXPECT_EQ(platform::MessageBoxDefaultButton(platform::ShownMessageBoxes().back().type), k.defaultButton)
        << k.question.caption;
  }
}

// The registration's own questions, driven: every box the operation shows has "Ei" as
// its default, and the scripted Ei keeps what was there.
class DrivenQuestionTest : public SheetTest {
 protected:
  void ExpectEveryBoxDefaultsToEi(const char* what) {
    ASSERT_FALSE(platform::ShownMessageBoxes().empty()) << what << ": nothing was asked";
    for (const platform::MessageBoxRequest& box : platform::ShownMessageBoxes())
      EXPECT_EQ(platform::MessageBoxDefaultButton(box.type), platform::IDNO) << what << ": " << box.text;
  }
};

TEST_F(DrivenQuestionTest, DeletingAClassAndItsCompetitors) {
  AddCompetitor(1, 1, "Aho Antti", false);
  AddCompetitor(1, 2, "Berg Bo", false);
  // The class is asked about first; Kyll\xe4 there reaches the question about its members.
  platform::ScriptMessageBox("Sarja H21    poistetaan", "Sarja poistetaan", platform::IDYES);
  platform::ScriptMessageBox("2 kilpailijan tiedot poistuvat", "Kilpailijat poistetaan", platform::IDNO);
  const int classes = Event().ClassCount();
  EXPECT_LT(DeleteClass(1, false), 0);
  EXPECT_EQ(platform::ShownMessageBoxes().size(), 2u);
  ExpectEveryBoxDefaultsToEi("the class delete");
  EXPECT_EQ(Event().ClassCount(), classes);
  EXPECT_EQ(Event().CompetitorCount(), 2);
}

TEST_F(DrivenQuestionTest, RegisteringALicenceThatIsThereAlready) {
  LicenceDb().Reset();
  LicenceRegistration().Reset();
  licence_files::WriteDb(WorkFilePath("LISENSSI.DAT"), {{100, "\"M21\"", 1990, "\"Virtanen Matti\"", "\"Vuokatti Ski\"", ""}});
  const int known = AddCompetitor(1, 7, "Virtanen Matti", false);
  std::memcpy(CompetitorAt(known).licence.data(), "     100", 8);
  platform::ScriptMessageBox("Sama lisenssi l\xf6ytyy jo", "Lis\xe4t\xe4\xe4nk\xf6 silti", platform::IDNO);
  platform::ScriptDialog("LISENSSIT", [](platform::Hwnd d) {
    platform::UserSetText(platform::GetDlgItem(d, registration_ids::kLicenceEdit), "100");
    platform::UserClick(platform::GetDlgItem(d, registration_ids::kLookUp));
    platform::UserClick(platform::GetDlgItem(d, registration_ids::kRegister));
  });
  platform::ScriptDialog("LISENSSIT", [](platform::Hwnd d) {
    platform::UserClick(platform::GetDlgItem(d, registration_ids::kDone));
  });
  RegisterFromLicenceDb(owner);
  ExpectEveryBoxDefaultsToEi("the same licence again");
  EXPECT_EQ(Event().CompetitorCount(), 1) << "Ei adds nobody";
  LicenceDb().Reset();
}

TEST_F(DrivenQuestionTest, TakingTheDatabasesNumberForAnotherNumber) {
  LicenceDb().Reset();
  licence_files::WriteDb(WorkFilePath("LISENSSI.DAT"), {{300, "\"M21\"", 1980, "\"Carlsson Carl\"", "\"IF Lanken\"", ""}});
  PrintState().printMode = kPrintModeNone;
  const int carl = AddCompetitor(1, 1, "Carlsson Carl", false);
  FillField(CompetitorAt(carl).club.data(), 36, "IF Lanken");
  std::memcpy(CompetitorAt(carl).licence.data(), "     999", 8);
  platform::ScriptMessageBox("Eri lisenssinumerot", "Vaihdetaanko", platform::IDNO);
  platform::ScriptDialog("TARKISTUS", [](platform::Hwnd d) {
    platform::UserClick(platform::GetDlgItem(d, kCheckCompareNames));
    platform::UserClick(platform::GetDlgItem(d, kCheckDone));
  });
  RegistrationCommand(owner, kCmdChecks, 0, 0);
  ExpectEveryBoxDefaultsToEi("another licence number");
  EXPECT_EQ(std::string(CompetitorAt(carl).licence.data(), 8), "     999") << "Ei keeps the number";
  LicenceDb().Reset();
}

}  // namespace
}  // namespace tikora
