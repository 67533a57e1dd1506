// A FIS code is kept alike whichever desk stores it: the competitor sheet, the licence
// desk (typed or looked up) and the checks dialog's copy from the licence database give
// the same bytes, a number right-justified as the FIS list looks it up.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/found_changes.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "platform/ini.h"
#include "platform/window/headless.h"
#include "platform/window/property_sheet.h"
#include "registration/checks_dialog.h"
#include "registration/competitor_sheet.h"
#include "registration/licence_db.h"
#include "registration/licence_registration.h"
#include "registration/menu_commands.h"
#include "registration/registration_ids.h"
#include "registration/sheet_controls.h"
#include "registration/tests/licence_files.h"
#include "registration/tests/sheet_fixture.h"
#include "results/print_layer.h"

namespace tikora {
namespace {

using namespace platform;

class FisCodeDesksTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    LicenceDb().Reset();
    LicenceRegistration().Reset();
    PrintState().printMode = kPrintModeNone;
  }
  void TearDown() override {
    LicenceDb().Reset();
    SheetTest::TearDown();
  }

  // The database with athlete 500, whose sixth field is `fis`.
  static void Database(const std::string& fis) {
    LicenceDb().Reset();
    licence_files::WriteDb(WorkFilePath("LISENSSI.DAT"),
                           {{500, "\"M21\"", 1980, "\"Eklund Erik\"", "\"Seura\"", fis}});
    ProfileWriteString("Lisenssit", "FIScode", "6", WorkFilePath("Tikora.ini"));
  }

  // Each desk on a competition of its own: athlete 500 is not there twice.
  static void Fresh() {
    Event().Reset(60, 12);
    ASSERT_EQ(CreateClass(0, "H21", 0), 1);
  }

  // A competitor with licence 500 and the FIS code field as `fis` (10 bytes).
  static int Athlete(const std::string& fis) {
    const int i = AddCompetitor(1, Event().CompetitorCount() + 1, "Eklund Erik", false);
    FillField(CompetitorAt(i).club.data(), 36, "Seura");
    char licence[9];
    FormatLicenceNumber(licence, "", 500, true);
    std::memcpy(CompetitorAt(i).licence.data(), licence, 8);
    std::memcpy(CompetitorAt(i).fisCode.data(), fis.data(), 10);
    return i;
  }

  static std::string Fis(int i) { return std::string(CompetitorAt(i).fisCode.data(), 10); }

  // The FIS code as the competitor sheet stores it when typed there.
  std::string Sheet(const std::string& typed) {
    Fresh();
    const int i = Athlete(std::string(10, ' '));
    ScriptDialog("KILPAILIJA", [&](Hwnd sheet) {
      Type(ShowPage(sheet, 0), sheet_ids::kFisCode, typed);
      EXPECT_TRUE(PropSheetPressButton(sheet, PSBTN_OK));
    });
    EditCompetitor(owner, i);
    return Fis(i);
  }

  // The licence desk: the athlete looked up (the FIS code comes from the database), the
  // code typed over when `typed` is given, and registered.
  std::string Desk(const std::string& fromDb, const std::string* typed) {
    Fresh();
    Database(fromDb);
    const int before = Event().CompetitorCount();
    ScriptDialog("LISENSSIT", [&](Hwnd d) {
      Type(d, registration_ids::kLicenceEdit, "500");
      Click(d, registration_ids::kLookUp);
      if (typed) Type(d, registration_ids::kFisEdit, *typed);
      Click(d, registration_ids::kRegister);
    });
    ScriptDialog("LISENSSIT", [this](Hwnd d) { Click(d, registration_ids::kDone); });
    RegisterFromLicenceDb(owner);
    EXPECT_EQ(Event().CompetitorCount(), before + 1);
    return Event().CompetitorCount() > before ? Fis(before) : std::string();
  }

  // The checks dialog's number comparison copying the database's FIS code onto a
  // competitor that had none.
  std::string Checks(const std::string& fromDb) {
    Fresh();
    Database(fromDb);
    const int i = Athlete(std::string(10, ' '));
    ScriptDialog("TARKISTUS", [&](Hwnd d) {
      EXPECT_EQ(IsDlgButtonChecked(d, kCheckCopyFromDb), 1u);
      Click(d, kCheckCompareNumbers);
      Click(d, kCheckDone);
    });
    RegistrationCommand(owner, kCmdChecks, 0, 0);
    return Fis(i);
  }
};

TEST_F(FisCodeDesksTest, EveryDeskStoresAFisCodeAsTheCompetitorSheetDoes) {
  const struct {
    const char* text;    // as typed, and as the database's field holds it
    const char* stored;  // the 10 bytes of the record
  } cases[] = {
      {"3420001", "   3420001"},
      {" 3420001 ", "   3420001"},   // blanks around it
      {"1234567890", "1234567890"},  // the whole width
      {"7", "         7"},
      {"SWE12345", "SWE12345  "},    // a text stays as typed
      {"12ab", "12ab      "},        // even one that begins with a number
      {"0", "0         "},           // no number above 0: a text
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string text = c.text;
    EXPECT_EQ(Sheet(text), c.stored) << "the competitor sheet";
    EXPECT_EQ(Desk("\"" + text + "\"", nullptr), c.stored) << "the licence desk, looked up";
    EXPECT_EQ(Desk("\"1\"", &text), c.stored) << "the licence desk, typed";
    EXPECT_EQ(Checks("\"" + text + "\""), c.stored) << "the checks dialog";
  }
}

}  // namespace
}  // namespace tikora
