// TARKISTUS on command 40006: identities against the licence database.
#include "registration/checks_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "core/found_changes.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "disciplines/ranking_points.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/print_surface.h"
#include "platform/window/headless.h"
#include "registration/menu_commands.h"
#include "registration/tests/licence_files.h"
#include "registration/tests/sheet_fixture.h"
#include "results/print_layer.h"

namespace tikora {
namespace {

using namespace platform;

class ChecksTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    LicenceDb().Reset();
    licence_files::WriteDb(WorkFilePath("LISENSSI.DAT"),
                           {{100, "\"N21\"", 1990, "\"Aho Anna\"", "\"Vuokatti Ski\"", ""},
                            {200, "\"M21\"", 1985, "\"*Berg Bo\"", "\"Kalevan Kisa\"", ""},
                            {300, "\"M21\"", 1980, "\"Carlsson Carl\"", "\"IF Lanken\"", ""}});
    ProfileWriteString("Ranki", "SVUOSI", "2010", WorkFilePath("Tikora.ini"));
    aho = Add("Aho Anna", "Vuokatti", 100);          // club differs
    berg = Add("Berg Bo", "Kalevan Kisa", 200);      // '*' in the database: equal
    missing = Add("Dahl Dan", "Seura", 400);         // not in the database
    carl = Add("Carlsson Carl", "IF Lanken", 0);     // no number: found by name
    // The check list goes to a file nobody reads here.
    PrintState().printMode = kPrintModeNone;
  }
  void TearDown() override {
    LicenceDb().Reset();
    SheetTest::TearDown();
  }
  int Add(const char* name, const char* club, int licence) {
    const int i = AddCompetitor(1, Event().CompetitorCount() + 1, name, false);
    FillField(CompetitorAt(i).club.data(), 36, club);
    if (licence > 0) {
      char text[9];
      FormatLicenceNumber(text, "", licence, true);
      std::memcpy(CompetitorAt(i).licence.data(), text, 8);
    }
    return i;
  }
  std::vector<std::string> Rows(Hwnd d, int id) {
    std::vector<std::string> rows;
    for (int k = 0; k < ListBoxGetCount(Item(d, id)); ++k) rows.push_back(ListBoxGetText(Item(d, id), k));
    return rows;
  }
  int aho = -1, berg = -1, missing = -1, carl = -1;
};

TEST_F(ChecksTest, NumberComparisonListsDifferencesAndCorrectsClubs) {
  ScriptDialog("TARKISTUS", [&](Hwnd d) {
    EXPECT_EQ(GetDlgItemInt(d, kCheckLatestYear), 2010);
    Click(d, kCheckCompareNumbers);
    EXPECT_EQ(Rows(d, kCheckOwnList),
              (std::vector<std::string>{"T0000 100 Aho Anna Vuokatti ", "T0002 400 puuttuu Dahl Dan Seura ",
                                        "T0003  0 Carlsson Carl IF Lanken "}));
    EXPECT_EQ(Rows(d, kCheckDbList).size(), 1u);
    EXPECT_TRUE(IsWindowEnabled(Item(d, kCheckDone)));
    Click(d, kCheckDone);
  });
  EXPECT_EQ(RegistrationCommand(owner, kCmdChecks, 0, 0), 0);
  EXPECT_EQ(TrimmedField(CompetitorAt(aho).club.data(), 36), "Vuokatti Ski") << "the club corrected";
  EXPECT_EQ(CompetitorAt(aho).yearOfBirth, 1990) << "birth data copied";
  EXPECT_EQ(TrimmedField(CompetitorAt(berg).name.data(), 32), "Berg Bo") << "equal but for the '*'";
  EXPECT_EQ(LicenceDb().db, nullptr) << "closed with the dialog";
}

// "Kopioi lisenssikannasta" copies only what the database knows: without a FIS column the
// competitor's FIS code stays, a year "*" keeps the competitor's year, a blank FIS field
// keeps the code; a competitor whose fields change counts once, so closing the
// competition asks.
TEST_F(ChecksTest, TheNumberComparisonCopiesOnlyWhatTheDatabaseKnows) {
  struct Case {
    const char* what;
    const char* category;
    int fisColumn;       // "Lisenssit" / "FIScode"; -1 none
    int dbYear;          // 0 writes "*"
    const char* dbFis;   // the sixth field
    int wantYear;
    const char* wantFis;
    int wantChanges;     // records changed
  };
  const Case cases[] = {
      {"no FIS column, year \"*\"", "\"M21\"", -1, 0, "3500999", 1977, "3100001", 0},
      {"no FIS column, a year", "\"M21\"", -1, 1978, "3500999", 1978, "3100001", 1},
      {"a blank FIS field", "\"M21\"", 6, 1977, "\"  \"", 1977, "3100001", 0},
      {"a FIS code", "\"M21\"", 6, 0, "3500999", 1977, "3500999", 1},
      {"FIS code and year", "\"M21\"", 6, 1979, "3500999", 1979, "3500999", 1},
      {"no sex letter", "\"21\"", -1, 0, "", 1977, "3100001", 0},
      {"no category", "\"\"", -1, 0, "", 1977, "3100001", 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    LicenceDb().Reset();
    licence_files::WriteDb(WorkFilePath("LISENSSI.DAT"),
                           {{500, k.category, k.dbYear, "\"Eklund Erik\"", "\"Seura\"", k.dbFis}});
    if (k.fisColumn > 0)
      ProfileWriteString("Lisenssit", "FIScode", std::to_string(k.fisColumn).c_str(), WorkFilePath("Tikora.ini"));
    else
      ProfileWriteString("Lisenssit", "FIScode", std::nullopt, WorkFilePath("Tikora.ini"));
    const int erik = Add("Eklund Erik", "Seura", 500);
    CompetitorAt(erik).yearOfBirth = 1977;
    CompetitorAt(erik).gender = 'M';
    FillField(CompetitorAt(erik).fisCode.data(), 10, "3100001");
    // The others of the fixture are not in this database: nothing of theirs is copied.
    TakeAllAsKnown();  // what the other workstations hold
    Event().changeCounter.Reset();
    ScriptDialog("TARKISTUS", [&](Hwnd d) {
      EXPECT_EQ(IsDlgButtonChecked(d, kCheckCopyFromDb), 1u);
      Click(d, kCheckCompareNumbers);
      Click(d, kCheckDone);
    });
    RegistrationCommand(owner, kCmdChecks, 0, 0);
    EXPECT_EQ(CompetitorAt(erik).yearOfBirth, k.wantYear);
    EXPECT_EQ(TrimmedField(CompetitorAt(erik).fisCode.data(), 10), k.wantFis);
    EXPECT_EQ(CompetitorAt(erik).gender, 'M');
    FindChanges();  // as the window thread does after the command
    EXPECT_EQ(Event().changeCounter.Value(), k.wantChanges);
    DeleteCompetitor(erik, true);
  }
}

// The check list of a number comparison as the print file has it.
TEST_F(ChecksTest, TheNumberComparisonPrintsTheCheckList) {
  const std::string path = temp.File("tarkistuslista.txt");
  PrintState().printMode = kPrintModeFile;
  PrintState().printStream = std::fopen(path.c_str(), "wb");
  PrintState().printLineNo = 1;
  ScriptDialog("TARKISTUS", [&](Hwnd d) {
    Click(d, kCheckCompareNumbers);
    Click(d, kCheckDone);
  });
  EXPECT_EQ(RegistrationCommand(owner, kCmdChecks, 0, 0), 0);
  if (PrintState().printStream) std::fclose(PrintState().printStream);
  PrintState().printStream = nullptr;
  PrintState().printMode = kPrintModeNone;
  ExpectGolden("check_list.golden", ReadBytes(path));
}

// The check list goes to the printer (here a PDF kept in the working folder) only when a
// comparison printed rows into it: the window opened and closed prints no empty list.
TEST_F(ChecksTest, TheCheckListIsPrintedOnlyWhenItHasRows) {
  SetPrintDialogChooser([this](PrintDialogRequest& request) {
    request.choice.pdfFolder = temp.path().string();
    return true;
  });
  ASSERT_EQ(SelectPrinter(true), 1);
  const auto pdfs = [this] {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(temp.path())) n += entry.path().extension() == ".pdf";
    return n;
  };
  struct Case {
    const char* name;
    int button;  // 0: none
    int kept;
  } cases[] = {{"opened and closed", 0, 0}, {"a number comparison", kCheckCompareNumbers, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = pdfs();
    if (c.kept) ScriptMessageBox("", "Tulostus", IDOK);  // where the list was kept
    ScriptDialog("TARKISTUS", [&](Hwnd d) {
      if (c.button) Click(d, c.button);
      Click(d, kCheckDone);
    });
    EXPECT_EQ(RegistrationCommand(owner, kCmdChecks, 0, 0), 0);
    EXPECT_EQ(pdfs() - before, c.kept);
  }
  EXPECT_TRUE(UnusedScripts().empty());
  PrintState().Reset();
  ResetPrinting();
  platform::ReleasePrintFonts();  // the fonts cairo loaded, for the leak check
}

TEST_F(ChecksTest, NameComparisonGivesANumberToWhoHasNone) {
  ScriptDialog("TARKISTUS", [&](Hwnd d) {
    Click(d, kCheckAll);  // only those without a number
    Click(d, kCheckCompareNames);
    Click(d, kCheckDone);
  });
  RegistrationCommand(owner, kCmdChecks, 0, 0);
  EXPECT_EQ(std::string(CompetitorAt(carl).licence.data(), 8), "     300");
  EXPECT_EQ(std::string(CompetitorAt(berg).licence.data(), 8), "     200") << "skipped: it had a number";
}

// Without the database the run tells it once, whichever comparison runs over however many
// competitors; in mass ranking the latest year is that section's.
TEST_F(ChecksTest, AMissingDatabaseIsToldOnceAndMassRankingKeepsItsYear) {
  std::remove(WorkFilePath("LISENSSI.DAT").c_str());
  ProfileWriteString("Massaranki", "SVUOSI", "2012", WorkFilePath("Tikora.ini"));
  RankingState().mode = kMassRanking;
  for (int button : {kCheckCompareNumbers, kCheckCompareNames}) {
    ScriptMessageBox(WorkFilePath("LISENSSI.DAT"), "", IDOK);
    ScriptDialog("TARKISTUS", [&](Hwnd d) {
      EXPECT_EQ(GetDlgItemInt(d, kCheckLatestYear), 2012);
      Click(d, button);
      Click(d, kCheckDone);
    });
    RegistrationCommand(owner, kCmdChecks, 0, 0);
  }
  RankingState().Reset();
  size_t told = 0;
  for (const MessageBoxRequest& box : ShownMessageBoxes()) told += box.text == WorkFilePath("LISENSSI.DAT");
  EXPECT_EQ(told, 2u) << "once per run";
}

// The check list as printed: number right-aligned to column 8, class from 10, name from
// 18, club from 44 (cut at 68 beside a remark), the remark from 70.
TEST_F(ChecksTest, TheCheckListKeepsItsColumns) {
  const std::string path = temp.File("tarkistus.txt");
  PrintState().printMode = kPrintModeFile;
  PrintState().printStream = std::fopen(path.c_str(), "wb");
  PrintState().printLineNo = 1;
  PrintCheckRow(300, "H21", "Carlsson Carl", "IF Lanken", "Kisa");
  PrintCheckRow(0, nullptr, nullptr, "Hyvin pitk\xe4n seuran nimi joka katkeaa", "Puute");
  std::fclose(PrintState().printStream);
  PrintState().printStream = nullptr;
  PrintState().printMode = kPrintModeNone;
  std::string printed;
  ASSERT_TRUE(ReadWholeFile(path, &printed));
  EXPECT_NE(printed.find("     300  H21     Carlsson Carl             IF Lanken                 Kisa"), std::string::npos)
      << printed;
  EXPECT_NE(printed.find("                                            Hyvin pitk\xe4n seuran nimi  Puute"),
            std::string::npos)
      << printed;
}

}  // namespace
}  // namespace tikora
