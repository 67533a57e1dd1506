// LEIKEPOYTA on command 40040: pasted entry rows split into the registration form.
#include "registration/clipboard_registration.h"

#include <gtest/gtest.h>

#include "core/found_changes.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "platform/ini.h"
#include "platform/window/headless.h"
#include "platform/window/window.h"
#include "registration/licence_db.h"
#include "registration/licence_registration.h"
#include "registration/menu_commands.h"
#include "registration/registration_ids.h"
#include "registration/tests/licence_files.h"
#include "registration/tests/sheet_fixture.h"

namespace tikora {
namespace {

using namespace platform;
using namespace registration_ids;

class ClipboardRegistrationTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    ClipboardColumns().Reset();
    LicenceRegistration().Reset();
    LicenceDb().Reset();
    // A spreadsheet's cells come tab-separated; a web page's text with blanks.
    SetClipboardText("  100\tKorhonen Liisa\t2008\tN21\t\"Kalevan Kisa\"\r\n"
                     "ab\r\n"
                     "200\t\xc4ij\xe4l\xe4 \xd6rjan\t1990\tM40\tIF L\xe4nken\r\n");
  }
  void TearDown() override {
    LicenceDb().Reset();
    SheetTest::TearDown();
  }
  void Run(const std::function<void(Hwnd)>& step) {
    ScriptDialog("LEIKEPOYTA", step);
    ScriptDialog("LEIKEPOYTA", [this](Hwnd d) { Click(d, kDone); });
    EXPECT_EQ(RegistrationCommand(owner, kCmdClipboardRegistration, 0, 0), 0);
  }
};

TEST_F(ClipboardRegistrationTest, RowsAreSplitIntoTheFormAndRegistered) {
  Run([&](Hwnd d) {
    Hwnd list = Item(d, kResultList);
    ASSERT_EQ(ListBoxGetCount(list), 2) << "a line of three characters or fewer is left out";
    EXPECT_EQ(ListBoxGetText(list, 0), "100;Korhonen Liisa;2008;N21;Kalevan Kisa") << "tabs as ';', quotes dropped";
    ASSERT_TRUE(UserSelectItem(list, 0));
    EXPECT_EQ(GetDlgItemText(d, kNameEdit), "Korhonen Liisa") << "a single blank inside a name stays";
    EXPECT_EQ(GetDlgItemText(d, kClubEdit), "Kalevan Kisa");
    EXPECT_EQ(GetDlgItemText(d, kLicenceEdit), "100");
    EXPECT_EQ(GetDlgItemInt(d, kYearEdit), 2008);
    EXPECT_TRUE(IsDlgButtonChecked(d, kFemaleRadio));
    Click(d, kRegister);
    // A class that does not exist is made (the import settings allow it by default).
    ScriptMessageBox("M40", "Uusi sarja on lis\xe4tty", IDOK);
    ASSERT_TRUE(UserSelectItem(list, 1));
    EXPECT_EQ(GetDlgItemText(d, kNameEdit), "\xc4ij\xe4l\xe4 \xd6rjan");
    Click(d, kRegister);
  });
  ASSERT_EQ(Event().CompetitorCount(), 2);
  EXPECT_EQ(TrimmedField(CompetitorAt(0).name.data(), 32), "Korhonen Liisa");
  EXPECT_EQ(CompetitorAt(0).classIndex, 2);
  EXPECT_EQ(std::string(CompetitorAt(0).licence.data(), 8), "     100");
  EXPECT_EQ(TrimmedField(CompetitorAt(1).club.data(), 36), "IF L\xe4nken");
  EXPECT_EQ(TrimmedField(ClassAt(CompetitorAt(1).classIndex).code.data(), 6), "M40");
}

// A pasted athlete the database does not know keeps his pasted name through the look-up
// (the button and Enter) and is registered by it; the trim puts the pasted club in shape.
TEST_F(ClipboardRegistrationTest, AnAthleteMissingFromTheDatabaseKeepsThePastedName) {
  licence_files::WriteDb(WorkFilePath("LISENSSI.DAT"), {{300, "H", 1985, "\"Aho Pekka\"", "\"Vuokatti Ski\"", ""}});
  SetClipboardText("100\tkorhonen liisa maria\t2008\tN21\tifk kalevan kisa\r\n");
  Run([&](Hwnd d) {
    ASSERT_TRUE(UserSelectItem(Item(d, kResultList), 0));
    for (int press : {0, 1}) {
      ScriptMessageBox("Kilpailijaa ei lisenssikannassa", "Varmista", IDOK);
      if (press == 0)
        Click(d, kLookUp);
      else
        SendMessage(d, WM_COMMAND, MakeWParam(IDOK, 0), 0);
      EXPECT_EQ(GetDlgItemText(d, kNameEdit), "korhonen liisa maria") << press;
    }
    Click(d, kRegister);
    Click(d, kTrim);
  });
  ASSERT_EQ(Event().CompetitorCount(), 1);
  EXPECT_EQ(TrimmedField(CompetitorAt(0).name.data(), 32), "Korhonen Maria");
  EXPECT_EQ(TrimmedField(CompetitorAt(0).club.data(), 36), "IFK Kalevan Kisa");
  FindChanges();  // as the window thread does after the command
  EXPECT_TRUE(Event().changedBitmap.Test(0));
}

// The rows make the classes they name, so an event without classes is no error here:
// the desk opens without a box (an unexpected box fails the test).
TEST_F(ClipboardRegistrationTest, AnEventWithoutClassesTakesItsClassesFromTheRows) {
  Event().Reset(60, 12);
  Run([&](Hwnd d) {
    ScriptMessageBox("N21", "Uusi sarja on lis\xe4tty", IDOK);
    ASSERT_TRUE(UserSelectItem(Item(d, kResultList), 0));
    Click(d, kRegister);
  });
  ASSERT_EQ(Event().CompetitorCount(), 1);
  EXPECT_EQ(TrimmedField(ClassAt(CompetitorAt(0).classIndex).code.data(), 6), "N21");
}

TEST_F(ClipboardRegistrationTest, TheLayoutGoesToTheSettings) {
  Run([&](Hwnd d) {
    Type(d, kPasteFisColumn, "6");
    Type(d, kPasteRunLength, "3");
    Click(d, kPasteStoreLayout);
    Click(d, kPasteEmpty);
    EXPECT_EQ(ListBoxGetCount(Item(d, kResultList)), 0);
    Click(d, kPasteAppend);
    EXPECT_EQ(ListBoxGetCount(Item(d, kResultList)), 2);
  });
  EXPECT_EQ(ProfileGetString("CLIPBOARD", "FISKOODI", "", WorkFilePath("Tikora.ini")), "6");
  EXPECT_EQ(ProfileGetString("Excel", "spaces", "", WorkFilePath("Tikora.ini")), "3");
  EXPECT_EQ(ClipboardColumns().fis, 6) << "kept for the next opening";
}

}  // namespace
}  // namespace tikora
