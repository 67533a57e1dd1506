// Registration from an e-mail file on command 1078.
#include "registration/email_registration.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/text_utils.h"
#include "core/work_folder.h"
#include "platform/ini.h"
#include "platform/window/headless.h"
#include "registration/licence_registration.h"
#include "registration/menu_commands.h"
#include "registration/registration_ids.h"
#include "registration/tests/licence_files.h"
#include "registration/tests/sheet_fixture.h"

namespace tikora {
namespace {

using namespace platform;
using namespace registration_ids;

// The tests share one set of labels, one licence and one mail, so each expected list row can be
// traced to the text written in SetUp. Two blocks of the mail are complete; the third stops before
// its Sarja line.
class EmailRegistrationTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    EmailRegistration().Reset();
    LicenceRegistration().Reset();
    LicenceDb().Reset();
    // These labels must match the words before the colon in the mail. The mail writes SEURA where
    // the label is Seura, and the club is still found, so letter case makes no difference.
    const std::string ini = WorkFilePath("Tikora.ini");
    ProfileWriteString("Email", "f", "Seura", ini);
    ProfileWriteString("Email", "e", "Lisenssi", ini);
    ProfileWriteString("Email", "c", "Nimi", ini);
    ProfileWriteString("Email", "b", "Sarja", ini);
    licence_files::WriteDb(WorkFilePath("LISENSSI.DAT"),
                           {{100, "\"N21\"", 1990, "\"Aho Anna\"", "\"Vuokatti Ski\"", ""}});
    // The mail as saved: a header, the club, then blocks in any order of their lines.
    std::ofstream(WorkFilePath("posti.txt"), std::ios::binary)
        << "From: seura@example.invalid (Vuokatin hiihtoseura)\r\n"
        << "SEURA: Vuokatti Ski\r\n"
        << "Lisenssi: 100\r\nNimi: Aho Anna\r\nSarja: n 21\r\n\r\n"
        << "Nimi: \xc4ij\xe4l\xe4 \xd6rjan\r\nLisenssi: 0\r\nSarja: n21\r\n"
        << "Lisenssi: 5\r\nNimi: Kesken\r\n";
  }
  void TearDown() override {
    EmailRegistration().Reset();
    LicenceDb().Reset();
    SheetTest::TearDown();
  }
};

TEST_F(EmailRegistrationTest, EntriesAreReadCheckedAndRegistered) {
  // The three scripts are queued before the command at the end of the test runs, and they are used
  // in this order. Picking a row ends the current dialog, and the next one opens filled from that
  // row.
  ScriptDialog("LISENSSIT", [&](Hwnd d) {
    EXPECT_EQ(GetWindowText(d), "Email - Ilmoittautuminen");
    ScriptFileDialog(WorkFilePath("posti.txt"));
    Click(d, kSearchButton);
    EXPECT_EQ(GetDlgItemText(d, kClubEdit), "Vuokatti Ski");
    Hwnd list = Item(d, kResultList);
    ASSERT_EQ(ListBoxGetCount(list), 2) << "the unfinished last block is not listed";
    EXPECT_EQ(ListBoxGetText(list, 0), "     100;Aho Anna;N21") << "the class in upper case without the blank";
    ASSERT_TRUE(UserSelectItem(list, 0));
  });
  ScriptDialog("LISENSSIT", [&](Hwnd d) {
    EXPECT_EQ(GetDlgItemText(d, kNameEdit), "Aho Anna");
    EXPECT_TRUE(IsDlgButtonChecked(d, kFemaleRadio));
    // The mail has no line for the birth year, so 1990 can only come from the record of licence
    // 100 in LISENSSI.DAT.
    EXPECT_EQ(GetDlgItemInt(d, kYearEdit), 1990);
    Click(d, kRegister);
    ASSERT_TRUE(UserSelectItem(Item(d, kResultList), 1));
  });
  ScriptDialog("LISENSSIT", [&](Hwnd d) {
    EXPECT_EQ(GetDlgItemText(d, kNameEdit), "\xc4ij\xe4l\xe4 \xd6rjan") << "an entry without a number";
    EXPECT_EQ(GetDlgItemText(d, kYearEdit), "") << "the row has no year; the entry before had 1990";
    Click(d, kRegister);
    Click(d, kDone);
  });
  EXPECT_EQ(RegistrationCommand(owner, kCmdEmailRegistration, 0, 0), 0);
  ASSERT_EQ(Event().CompetitorCount(), 2);
  EXPECT_EQ(TrimmedField(CompetitorAt(0).name.data(), 32), "Aho Anna");
  EXPECT_EQ(TrimmedField(CompetitorAt(0).club.data(), 36), "Vuokatti Ski");
  EXPECT_EQ(CompetitorAt(1).classIndex, 2) << "the class named in the mail";
  // A year field left empty is stored as 0.
  EXPECT_EQ(CompetitorAt(1).yearOfBirth, 0);
}

// Without classes the mail can still be read; registering then does nothing, without a
// box (an unexpected box fails the test).
TEST_F(EmailRegistrationTest, AnEventWithoutClassesOpensWithoutABox) {
  // Resetting the event again after SetUp leaves it with no class that the mail's N21 could match.
  Event().Reset(60, 12);
  ScriptDialog("LISENSSIT", [&](Hwnd d) {
    ScriptFileDialog(WorkFilePath("posti.txt"));
    Click(d, kSearchButton);
    EXPECT_EQ(ListBoxGetCount(Item(d, kResultList)), 2);
    Type(d, kNameEdit, "Aho Anna");
    // Register leaves this dialog open when it adds nobody, so Done can follow in the same script.
    Click(d, kRegister);
    Click(d, kDone);
  });
  EXPECT_EQ(RegistrationCommand(owner, kCmdEmailRegistration, 0, 0), 0);
  EXPECT_EQ(Event().CompetitorCount(), 0);
}

TEST_F(EmailRegistrationTest, MissingLabelsAreTold) {
  // Writing std::nullopt takes the key out of the file. The other three labels stay, so the single
  // scripted box must be the one about b.
  ProfileWriteString("Email", "b", std::nullopt, WorkFilePath("Tikora.ini"));
  ScriptMessageBox("Tikora.ini: [Email] b puuttuu, kentt\xe4 j\xe4\xe4 tyhj\xe4ksi", "S\xe4hk\xf6postin tunniste puuttuu",
                   IDOK);
  EmailLabels table;
  EXPECT_EQ(LoadEmailSettings(&table), -1);
  // The table gets its delimiter even though the load reports -1.
  EXPECT_EQ(table.delimiter, ':');
}

}  // namespace
}  // namespace tikora
