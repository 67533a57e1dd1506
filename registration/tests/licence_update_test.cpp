// The licence database and tag file updates of commands 40003, 40004 and 40149.
#include "registration/licence_update.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "core/text_utils.h"
#include "core/work_folder.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/window/headless.h"
#include "registration/licence_db.h"
#include "registration/menu_commands.h"
#include "registration/tests/licence_files.h"
#include "registration/tests/sheet_fixture.h"

namespace tikora {
namespace {

using namespace platform;

// Checks the round trip between the event's competitors and the files kept beside it. SetUp writes
// a two-record licence database and registers three competitors: one known to it, one new and one
// without a licence. The tests then run the collecting step, which writes a change file, and the
// updating step, which merges that file into the database, and compare the resulting files byte
// for byte. Each message box is scripted before the call that shows it.
class LicenceUpdateTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    LicenceDb().Reset();
    licence_files::WriteDb(WorkFilePath("LISENSSI.DAT"),
                           {{100, "\"D21\"", 1990, "\"Aho Anna\"", "\"Vuokatti Ski\"", "FIN;x"},
                            {300, "H", 1985, "\"Berg Bo\"", "\"Kalevan Kisa\"", ""}});
    // Year 0 stands for a birth year not given, so the merge has to keep the 1990 already in the
    // database.
    Register(1, "Aho Anna", "Kainuun Hiihto", 100, 0, 'N');  // changes club
    Register(1, "Carlsson Carl", "IF L\xe4nken", 200, 2001, 'M');  // new
    Register(2, "Ei Lisenssi\xe4", "Seura", 0, 1999, 'N');
  }
  void TearDown() override {
    CloseTagFile();
    LicenceDb().Reset();
    SheetTest::TearDown();
  }
  // Bibs run from 1 in order of registration, and the tests rely on that order when they address
  // competitors by index.
  void Register(int cls, const char* name, const char* club, int licence, int year, char sex) {
    const int i = AddCompetitor(cls, Event().CompetitorCount() + 1, name, false);
    Competitor& c = CompetitorAt(i);
    FillField(c.club.data(), 36, club);
    char text[9];
    FormatLicenceNumber(text, "", licence, true);
    // Licence 0 leaves the field as AddCompetitor made it, so this competitor counts as having no
    // licence.
    if (licence > 0) std::memcpy(c.licence.data(), text, 8);
    c.yearOfBirth = static_cast<int16_t>(year);
    c.gender = sex;
  }
  std::string File(const char* name) {
    std::string data;
    ReadWholeFile(WorkFilePath(name), &data);
    return data;
  }
};

TEST_F(LicenceUpdateTest, TheDatabaseTakesTheChangesAndKeepsItsOldSelfAsBackup) {
  const std::string before = File("LISENSSI.DAT");
  ProfileWriteString("Lisenssit", "Lainausmerkit", "1", WorkFilePath("Tikora.ini"));
  ScriptMessageBox("Lisenssin haltijoita oli 2 kappaletta", "Tilanne", IDOK);
  EXPECT_EQ(RegistrationCommand(owner, kCmdCollectLicenceHolders, 0, 0), 0);
  // Two lines from three competitors: the one without a licence is left out.
  EXPECT_EQ(File("LISENSSI.TMP"),
            "U00000100;N21;   0;Aho Anna;Kainuun Hiihto\r\nU00000200;M21;2001;Carlsson Carl;IF L\xe4nken\r\n");
  for (const char* box : {"Lisenssimuutoksia luettu 2 kappaletta", "Vanhoja lisenssitietoja oli 2 kappaletta",
                          "P\xe4ivitettyj\xe4 lisenssitietoja on nyt 3 kappaletta"})
    ScriptMessageBox(box, "Tilanne", IDOK);
  EXPECT_EQ(RegistrationCommand(owner, kCmdUpdateLicenceDb, 0, 0), 0);
  EXPECT_EQ(File("LISENSSI.BAK"), before);
  // Record 100 takes the new class and club but keeps 1990 and its trailing FIN;x. Record 200 goes
  // in between by licence number, and the untouched 300 is rewritten with its class padded to
  // three characters.
  EXPECT_EQ(File("LISENSSI.DAT"),
            "T00000100;\"N21\";1990;\"Aho Anna\";\"Kainuun Hiihto\";FIN;x\r\n"
            "T00000200;\"M21\";2001;\"Carlsson Carl\";\"IF L\xe4nken\";\r\n"
            "T00000300;\"H  \";1985;\"Berg Bo\";\"Kalevan Kisa\";\r\n");
  LicenceRecord r;
  // Here 0 means found, while the search by name below answers with a positive value.
  ASSERT_EQ(FindLicenceRecord(200, &r), 0) << "found by licence";
  EXPECT_STREQ(r.name.data(), "Carlsson Carl");
  ASSERT_GT(FindLicenceRecordByName("Aho Anna", &r, 0, 2200, false), 0) << "found by name";
  EXPECT_EQ(r.licence, 100u);
}

TEST_F(LicenceUpdateTest, AFailedWriteLeavesTheDatabaseAsItWas) {
  const std::string before = File("LISENSSI.DAT");
  ScriptMessageBox("", "Tilanne", IDOK);
  CollectLicenceHolders();
  // The backup cannot be written: a folder stands where it would go.
  std::filesystem::create_directory(WorkFilePath("LISENSSI.BAK"));
  // Only the first of the three count boxes comes before the failure, as the backup is attempted
  // before the old records are reported.
  ScriptMessageBox("", "Tilanne", IDOK);
  ScriptMessageBox(WorkFilePath("LISENSSI.BAK"), "Tiedostoa ei voida tehd\xe4", IDOK);
  EXPECT_EQ(UpdateLicenceDb(), -1);
  EXPECT_EQ(File("LISENSSI.DAT"), before);
}

TEST_F(LicenceUpdateTest, TagsAreCollectedMergedAndFound) {
  WriteFileAtomic(WorkFilePath("tunnisteet.csv"), "E00000100;1111;2222\r\nE00000300;3333\r\n");
  StoreTags(CompetitorAt(0), "4444");
  StoreTags(CompetitorAt(1), "5555,6666");
  ScriptMessageBox("Tunnisteiden haltijoita oli 2 kappaletta", "Tilanne", IDOK);
  ScriptMessageBox("P\xe4ivitettyj\xe4 tunnistenumerorivej\xe4 on nyt 3 kappaletta", "", IDOK);
  EXPECT_EQ(RegistrationCommand(owner, kCmdCollectIdentifiers, 0, 0), 0);
  // A change replaces the whole line of its licence, so 2222 goes along with 1111, while 300,
  // which has no change, stays as it was.
  EXPECT_EQ(File("tunnisteet.csv"), "E00000100;4444;\r\nE00000200;5555;6666\r\nE00000300;3333\r\n");
  EXPECT_EQ(FindLicenceByTag("4444"), 100);
  EXPECT_EQ(FindLicenceByTag("6666"), 200) << "a tag at the end of the line";
  EXPECT_EQ(FindLicenceByTag("1111"), -1) << "the change line won";
}

}  // namespace
}  // namespace tikora
