// Two real workstations whose competitions differ: E sends to D. E holds Aaltonen as
// H21 101, read from its file; D holds its runners under H22 and has an empty H21. The
// competitor sheet's edit of several of Aaltonen's fields at E is a change of one D does
// not hold: D keeps it aside, tells it quietly and makes nobody of it. The copies the
// operator sends from the XML transfer sheet ("Kilpailijan tiedot", "Kaikki siirretään",
// "Tee XML siirto") are what bring him to D, with the fields as E edited them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/text_utils.h"
#include "network/tests/screen/desk_steps.h"
#include "network/tests/screen/free_port.h"
#include "network/tests/screen/workstation_crew.h"
#include "network/xml_transfer.h"
#include "registration/class_maintenance.h"
#include "registration/menu_commands.h"
#include "registration/sheet_controls.h"
#include "registration/tests/screen/desk_sheet.h"
#include "registration/tests/screen/sheet_pages.h"
#include "registration/tests/screen/two_workstations.h"

namespace tikora::program {
namespace {

using desk::RowsOf;
using desk::RowsWith;
using NotHeldSheetEditTest = WorkstationCrewTest;

constexpr const char* kIdentityPage = "Urheilijan_ID_tiedot";
constexpr const char* kXmlCompetitorPage = "XML_KILPA";
constexpr int kXmlTransfer = 1318;  // "Tee XML siirto" of the competitor page
constexpr int kXmlAll = 1321;       // "Kaikki siirretään"

// `code` with Aaltonen (101, licence and FIS code) and Berg (102); N20 with Salo.
void Build(const char* code, bool emptyH21) {
  const int cls = CreateClass(0, code, 0);
  const int aaltonen = AddCompetitor(cls, 101, "Aaltonen Aapo", false);
  FillField(CompetitorAt(aaltonen).club.data(), 36, "Vuokatti Ski");
  FillCodeField(CompetitorAt(aaltonen).licence.data(), 8, "123456");
  FillCodeField(CompetitorAt(aaltonen).fisCode.data(), 10, "3430101");
  AddCompetitor(cls, 102, "Berg Bertta", false);
  if (emptyH21) CreateClass(0, "H21", 0);
  AddCompetitor(CreateClass(0, "N20", 0), 7, "Salo Sanni", false);
}

// The lines of `log` that tell of a received change kept aside, of one holding `record`.
size_t KeptLines(const std::string& log, const std::string& record) {
  size_t lines = 0;
  for (size_t at = 0; at < log.size();) {
    const size_t end = std::min(log.find('\n', at), log.size());
    const std::string line = log.substr(at, end - at);
    if (line.find("Vastaanotettu tapahtuma ei sovi kilpailuun") != std::string::npos &&
        line.find(record) != std::string::npos)
      ++lines;
    at = end + 1;
  }
  return lines;
}

// Sarjat > Sarjatiedot at `program` (its first class `first`): the class list, each class
// with its count of competitors, shot as `shot`, then "Valmis". Whether it came and went.
bool ShootClassList(RealProgram& program, const XWindow& main, const char* first, const std::string& shot) {
  if (!program.MenuCommandByClick(main, kCmdClassMaintenance)) return false;
  const XWindow classes = program.WaitForWindow(first);
  if (!classes) return false;
  program.WaitUntilPainted(classes);
  program.Screenshot(classes, shot);
  int x = 0, y = 0;
  if (!RealProgram::FootButtonPoint(classes, ClassMaintenanceTemplate(), kClassDone, &x, &y)) return false;
  program.Click(classes, x, y);
  return program.WaitUntil([&] { return program.Windows().size() == 1; });
}

TEST_F(NotHeldSheetEditTest, ASheetsEditOfOneNotHeldWaitsThereAndMakesNobodyTheTransfersCopyMakesHim) {
  // E at home "a" on the test's X server, D at "b" on one of its own.
  std::filesystem::create_directories(Home("a"));
  std::filesystem::create_directories(Home("b"));
  SaveNewCompetition([] { Build("H21", false); }, Home("a") / "kisa.dat");
  ASSERT_FALSE(HasFatalFailure());
  SaveNewCompetition([] { Build("H22", true); }, Home("b") / "kisa.dat");
  ASSERT_FALSE(HasFatalFailure());
  const uint16_t portD = FreePort();
  ASSERT_NE(portD, 0);
  Settings("a", "Active=1\r\nSend_IP_1=127.0.0.1:" + std::to_string(portD) + " Open\r\n");
  Settings("b", "Listening=1\r\nPortti=" + std::to_string(portD) + "\r\n");
  const XWindow mainD = Start("b", {"VerkkoServer"});
  ASSERT_TRUE(mainD) << programs_["b"].TitleList();
  const XWindow mainE = Start("a", {"VerkkoClient"});
  ASSERT_TRUE(mainE) << programs_["a"].TitleList();
  RealProgram& e = programs_["a"];
  RealProgram& d = programs_["b"];
  const std::vector<std::string> before = TwoWorkstations::Saved(d, mainD);
  ASSERT_EQ(RowsOf(before, "class H21 athletes=0 "), 1u) << ::testing::PrintToString(before);
  ASSERT_EQ(RowsWith(before, " class=H21 "), 0u) << ::testing::PrintToString(before);

  // At E: Aaltonen's sheet from the desk, his name, club and draw group changed, OK (the
  // group is no field of its own to the peers: the sheet's edit goes as his whole record).
  XWindow deskE, sheetE;
  OpenSheetAtTheDesk(e, mainE, "Aaltonen", "Aaltonen Aapo", &deskE, &sheetE);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(e.FillControl(sheetE, kIdentityPage, sheet_ids::kName, "Aaltonen Antti", true));
  ASSERT_TRUE(e.FillControl(sheetE, kIdentityPage, sheet_ids::kClub, "Kalevan Kisa", true));
  ASSERT_TRUE(e.ClickPageControl(sheetE, kIdentityPage, sheet_ids::kGroup2));
  e.WaitUntilPainted(sheetE);
  e.Screenshot(sheetE, "network_real_not_held_sheet_at_e");
  ConfirmSheetAndCloseTheDesk(e, deskE, sheetE, "Aaltonen Aapo");
  ASSERT_FALSE(HasFatalFailure());
  const std::vector<std::string> atE = TwoWorkstations::Saved(e, mainE);
  ASSERT_EQ(RowsOf(atE, "Aaltonen Antti bib=101 class=H21 club=Kalevan Kisa "), 1u) << ::testing::PrintToString(atE);

  // At D: the change, his whole record among its records, is kept aside and told once in
  // the log (and the status bar); nobody is made of it.
  EXPECT_TRUE(d.WaitUntil([&] { return KeptLines(LogOf("b"), "<Competitor>") == 1; }, 3000)) << LogOf("b");
  d.WaitUntilPainted(mainD);
  d.Screenshot(mainD, "network_real_not_held_kept_at_d");
  const std::vector<std::string> kept = TwoWorkstations::Saved(d, mainD);
  ASSERT_FALSE(kept.empty()) << "D wrote no interim save";
  EXPECT_EQ(kept, before) << Differences(before, kept) << LogOf("b");
  for (const char* record : {"<Competitor>", "NAaltonen Antti", "SKalevan Kisa"})
    EXPECT_EQ(KeptLines(LogOf("b"), record), 1u) << record << "\n" << LogOf("b");
  EXPECT_TRUE(ShootClassList(d, mainD, "1: H22", "network_real_not_held_classes_kept_at_d")) << d.TitleList();

  // At E: the XML transfer sheet, its competitor page, "Kaikki siirretään" and "Tee XML
  // siirto" (his edit went to the peers already: he is no longer counted as changed).
  ASSERT_TRUE(e.MenuCommandByClick(mainE, kXmlTransferMenuCommand)) << e.WalkFailure();
  const XWindow xml = e.WaitForWindow("XML");
  ASSERT_TRUE(xml) << e.TitleList();
  e.WaitUntilPainted(xml);
  ASSERT_TRUE(TurnToSheetPage(e, xml, {"Sarjan tiedot", "Kilpailijan tiedot", "V\xe4liajat, ammuntapaikat"}, 1));
  ASSERT_TRUE(e.ClickPageControl(xml, kXmlCompetitorPage, kXmlAll));
  e.WaitUntilPainted(xml);
  e.Screenshot(xml, "network_real_not_held_xml_page_at_e");
  ASSERT_TRUE(e.ClickPageControl(xml, kXmlCompetitorPage, kXmlTransfer));
  e.WaitUntilPainted(xml);
  e.Focus(xml);
  e.Key(XK_Escape);
  ASSERT_TRUE(e.WaitForWindowGone("XML")) << e.TitleList();

  // At D: he is made in H21 with the fields as E edited them (and Berg with him, E's H21
  // whole); D's own runners stay.
  const std::vector<std::string> made = SavedUntil(
      "b", mainD, [](const std::vector<std::string>& rows) { return RowsWith(rows, " class=H21 ") >= 2; }, 120);
  d.WaitUntilPainted(mainD);
  d.Screenshot(mainD, "network_real_not_held_copied_at_d");
  EXPECT_TRUE(ShootClassList(d, mainD, "1: H22", "network_real_not_held_classes_copied_at_d")) << d.TitleList();
  EXPECT_EQ(RowsOf(made, "Aaltonen Antti bib=101 class=H21 club=Kalevan Kisa "), 1u)
      << ::testing::PrintToString(made) << LogOf("b");
  EXPECT_EQ(RowsOf(made, "Berg Bertta bib=102 class=H21 "), 1u) << ::testing::PrintToString(made);
  EXPECT_EQ(RowsWith(made, " class=H21 "), 2u) << ::testing::PrintToString(made);
  EXPECT_EQ(RowsOf(made, "class H21 athletes=2 "), 1u) << ::testing::PrintToString(made);
  EXPECT_EQ(RowsOf(made, "Aaltonen Aapo bib=101 class=H22 club=Vuokatti Ski "), 1u) << ::testing::PrintToString(made);
  EXPECT_EQ(RowsOf(made, "Berg Bertta bib=102 class=H22 "), 1u) << ::testing::PrintToString(made);
  EXPECT_EQ(RowsOf(made, "Salo Sanni bib=7 class=N20 "), 1u) << ::testing::PrintToString(made);
  // What was kept aside was told once, not again as it was tried after the copies.
  EXPECT_EQ(KeptLines(LogOf("b"), "<Competitor>"), 1u) << LogOf("b");
}

}  // namespace
}  // namespace tikora::program
