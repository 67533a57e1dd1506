// The registration desk, the licence check, the class window and the entry file in the
// real program: what the operator points at is what is deleted, a bib another class
// wears is asked about, the check keeps what the database does not know, a new class
// opens on its first page, and a class an entry file brings is an individual class.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/tests/real_program.h"
#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "core/time_value.h"
#include "platform/ini.h"
#include "services/class_selection.h"
#include "platform/tests/temp_dir.h"
#include "platform/window/dialog.h"
#include "registration/checks_dialog.h"
#include "registration/class_maintenance.h"
#include "registration/licence_registration.h"
#include "registration/registration_ids.h"
#include "registration/tests/licence_files.h"
#include "registration/tests/screen/registration_program.h"

namespace tikora {
namespace {

using program::FindClassNamed;
using program::FindCompetitorNamed;
using program::RealProgram;
using program::XWindow;

class RegistrationDeskRealProgramTest : public program::RegistrationProgramTest {
 protected:
  RegistrationDeskRealProgramTest() : RegistrationProgramTest("registration_desk") {}
};

// The desk shows Virta Cecilia (found by name); the operator clicks Virta Aatu's row and
// presses "Poista": Aatu goes, and nothing of his stays in the form; "Poista" again, with
// nobody chosen, says so. A bib N21 wears, typed to be kept, is asked about; Enter (Ei)
// adds nobody.
TEST_F(RegistrationDeskRealProgramTest, PoistaTakesTheRowClickedAndABibOfAnotherClassIsAskedAbout) {
  StartOn([] {
    CreateClass(0, "H21", 0);
    CreateClass(0, "N21", 0);
    int bib = 0;
    for (const char* name : {"Virta Aatu", "Virta Bertta", "Virta Cecilia"}) AddCompetitor(1, ++bib, name, false);
    CompetitorAt(0).yearOfBirth = 1990;
    FillField(CompetitorAt(0).fisCode.data(), 10, "3456789");
    AddCompetitor(2, 7, "Niemi Anna", false);
  });
  if (HasFatalFailure()) return;
  const platform::DialogTemplate* t = platform::FindDialogTemplate("LISENSSIT");
  ASSERT_NE(t, nullptr);
  ASSERT_TRUE(program_.MenuCommandByClick(main_, kCmdRegistration)) << program_.WalkFailure();
  XWindow desk = WaitFor("Ilmoittautuminen");
  ASSERT_TRUE(desk);
  Settle(25);
  TypeOver(desk, *t, registration_ids::kCurrentName, "Virta C");
  ClickAt(desk, *t, registration_ids::kNameSearch);
  Settle(25);
  ClickAt(desk, *t, registration_ids::kResultList, true);
  Settle(25);
  // The class list's first row: Virta Aatu.
  ClickAt(desk, *t, registration_ids::kClassList, true);
  Settle(25);
  program_.Screenshot(desk, "registration_desk_row_clicked");
  ClickAt(desk, *t, registration_ids::kDelete);
  XWindow ask = WaitFor("Kilpailija poistetaan");
  ASSERT_TRUE(ask);
  Settle(10);
  program_.Screenshot(ask, "registration_desk_poista_question");
  program_.ClickBoxButton(ask, 0, 2);
  ASSERT_TRUE(Gone("Kilpailija poistetaan", "registration_desk_poista_question_stays"));
  Settle(25);
  program_.Screenshot(desk, "registration_desk_after_poista");
  // Nobody is chosen now: "Poista" says so and deletes nobody.
  ClickAt(desk, *t, registration_ids::kDelete);
  ASSERT_TRUE(EnterOn("Lis\xc3\xa4tietoa", "registration_desk_poista_nobody"))
      << "Poista with nobody chosen said nothing";
  Settle(25);

  TypeOver(desk, *t, registration_ids::kNameEdit, "Uusi Ukko");
  ClickAt(desk, *t, registration_ids::kKeepBib);
  TypeOver(desk, *t, registration_ids::kBibEdit, "7");
  ClickAt(desk, *t, registration_ids::kRegister);
  ASSERT_TRUE(EnterOn("Sama numero toisessa sarjassa", "registration_desk_bib_question"))
      << "a bib N21 wears was given without a word";
  Settle(25);
  // Without the bib kept, the class's own rule gives a free one.
  ClickAt(desk, *t, registration_ids::kKeepBib);
  ClickAt(desk, *t, registration_ids::kRegister);
  Settle(25);
  program_.Screenshot(desk, "registration_desk_registered");
  ClickAt(desk, *t, registration_ids::kDone);
  ASSERT_TRUE(Gone("Ilmoittautuminen", "registration_desk_stays")) << program_.Output();

  ReadInterimSave();
  if (HasFatalFailure()) return;
  EXPECT_LT(FindCompetitorNamed("Virta Aatu"), 0) << "the row clicked was deleted";
  EXPECT_GE(FindCompetitorNamed("Virta Cecilia"), 0) << "not the one shown before the click";
  EXPECT_GE(FindCompetitorNamed("Virta Bertta"), 0);
  const int added = FindCompetitorNamed("Uusi Ukko");
  ASSERT_GE(added, 0);
  EXPECT_EQ(Event().CompetitorCount(), 4) << "Ei added nobody; the second press added one";
  // The bib its class's rule gave is nobody else's.
  for (int i = 0; i < Event().CompetitorCount(); ++i)
    if (i != added) EXPECT_NE(CompetitorAt(i).bib, CompetitorAt(added).bib) << i;
  EXPECT_EQ(CompetitorAt(added).yearOfBirth, 0) << "not the deleted competitor's year";
  EXPECT_EQ(TrimmedField(CompetitorAt(added).fisCode.data(), 10), "") << "nor his FIS code";
}

// Two entries one after the other into an undrawn class numbered from 1, where 300
// bibs from 1 up are worn (some in another class): each takes the first free bib, and
// the second, typed with a name only, keeps nothing of the first one's year of birth,
// tag or draw group.
TEST_F(RegistrationDeskRealProgramTest, TwoEntriesTakeTheNextFreeBibsAndTheSecondNothingOfTheFirst) {
  StartOn([] {
    CreateClass(0, "H21", 0);
    CreateClass(0, "N21", 0);
    for (int cls : {1, 2}) ClassAt(cls).firstNumber = 1;
    for (int bib = 1; bib <= 300; ++bib) AddCompetitor(bib % 3 == 0 ? 2 : 1, bib, "Hiihtaja " + std::to_string(bib), false);
  });
  if (HasFatalFailure()) return;
  const platform::DialogTemplate* t = platform::FindDialogTemplate("LISENSSIT");
  ASSERT_NE(t, nullptr);
  ASSERT_TRUE(program_.MenuCommandByClick(main_, kCmdRegistration)) << program_.WalkFailure();
  XWindow desk = WaitFor("Ilmoittautuminen");
  ASSERT_TRUE(desk);
  Settle(25);
  TypeOver(desk, *t, registration_ids::kNameEdit, "Eka Uusi");
  TypeOver(desk, *t, registration_ids::kYearEdit, "1985");
  TypeOver(desk, *t, registration_ids::kTagEdit, "4711");
  ClickAt(desk, *t, 642);  // draw group 3
  program_.Screenshot(desk, "registration_desk_first_entry_typed");
  ClickAt(desk, *t, registration_ids::kRegister);
  Settle(25);
  program_.Screenshot(desk, "registration_desk_first_entry_registered");
  TypeOver(desk, *t, registration_ids::kNameEdit, "Toka Uusi");
  ClickAt(desk, *t, registration_ids::kRegister);
  Settle(25);
  program_.Screenshot(desk, "registration_desk_second_entry_registered");
  ClickAt(desk, *t, registration_ids::kDone);
  ASSERT_TRUE(Gone("Ilmoittautuminen", "registration_desk_stays")) << program_.Output();

  ReadInterimSave();
  if (HasFatalFailure()) return;
  const int first = FindCompetitorNamed("Eka Uusi");
  const int second = FindCompetitorNamed("Toka Uusi");
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  EXPECT_EQ(CompetitorAt(first).bib, 301);
  EXPECT_EQ(CompetitorAt(second).bib, 302);
  EXPECT_EQ(CompetitorAt(first).yearOfBirth, 1985);
  EXPECT_EQ(DrawGroup(CompetitorAt(first)), 2);
  EXPECT_EQ(FormatTags(CompetitorAt(first)), "4711");
  EXPECT_EQ(CompetitorAt(second).yearOfBirth, 0) << "not the first one's year";
  EXPECT_EQ(DrawGroup(CompetitorAt(second)), 0) << "not the first one's draw group";
  EXPECT_EQ(FormatTags(CompetitorAt(second)), "") << "not the first one's tag";
}

// "Vertaa numerot" with the shipped settings (no FIS column) and a database year "*":
// the competitor keeps his FIS code and year.
TEST_F(RegistrationDeskRealProgramTest, TheLicenceCheckKeepsWhatTheDatabaseDoesNotKnow) {
  licence_files::WriteDb(home_.File("LISENSSI.DAT"),
                         {{500, "\"M21\"", 0, "\"Eklund Erik\"", "\"Seura\"", "\"3500999\""}});
  StartOn([] {
    CreateClass(0, "H21", 0);
    const int i = AddCompetitor(1, 1, "Eklund Erik", false);
    Competitor& c = CompetitorAt(i);
    FillField(c.club.data(), 36, "Seura");
    FillField(c.licence.data(), 8, "     500");
    FillField(c.fisCode.data(), 10, "3100001");
    c.yearOfBirth = 1977;
    c.gender = 'M';
  });
  if (HasFatalFailure()) return;
  const platform::DialogTemplate* t = platform::FindDialogTemplate("TARKISTUS");
  ASSERT_NE(t, nullptr);
  ASSERT_TRUE(program_.MenuCommandByClick(main_, kCmdChecks)) << program_.WalkFailure();
  XWindow checks = WaitFor("Tarkistukset");
  ASSERT_TRUE(checks);
  Settle(25);
  ClickAt(checks, *t, kCheckCompareNumbers);
  Settle(40);
  program_.Screenshot(checks, "registration_desk_tarkistus");
  ClickAt(checks, *t, kCheckDone);
  ASSERT_TRUE(Gone("Tarkistukset", "registration_desk_tarkistus_stays")) << program_.Output();

  ReadInterimSave();
  if (HasFatalFailure()) return;
  ASSERT_EQ(Event().CompetitorCount(), 1);
  EXPECT_EQ(TrimmedField(CompetitorAt(0).fisCode.data(), 10), "3100001");
  EXPECT_EQ(CompetitorAt(0).yearOfBirth, 1977);
}

// The sheet of H21 is left on its start page; "Uusi sarja" opens the new class on its
// first page, so the name typed three fields on is the class's name.
TEST_F(RegistrationDeskRealProgramTest, ANewClassOpensOnItsFirstPage) {
  StartOn([] { CreateClass(0, "H21", 0); });
  if (HasFatalFailure()) return;
  ASSERT_TRUE(program_.MenuCommandByClick(main_, kCmdClassMaintenance)) << program_.WalkFailure();
  XWindow classes = WaitFor("1: H21");
  ASSERT_TRUE(classes);
  FootClick(classes, ClassMaintenanceTemplate(), kClassInfo);
  XWindow sheet = WaitFor("Lis\xc3\xa4tietoa");
  ASSERT_TRUE(sheet);
  Settle(25);
  program_.Key(XK_Tab, ControlMask);
  Settle(25);
  program_.Screenshot(sheet, "registration_desk_h21_start_page");
  SheetOk(sheet);
  ASSERT_TRUE(Gone("Lis\xc3\xa4tietoa", "registration_desk_h21_sheet_stays")) << program_.Output();

  classes = WaitFor("1: H21");
  ASSERT_TRUE(classes);
  FootClick(classes, ClassMaintenanceTemplate(), kClassNew);
  sheet = WaitFor("Lis\xc3\xa4tietoa");
  ASSERT_TRUE(sheet);
  Settle(25);
  program_.Screenshot(sheet, "registration_desk_new_class_sheet");
  for (int i = 0; i < 3; ++i) program_.Key(XK_Tab);
  program_.Type("Testisarja");
  Settle();
  program_.Screenshot(sheet, "registration_desk_new_class_named");
  SheetOk(sheet);
  ASSERT_TRUE(Gone("Lis\xc3\xa4tietoa", "registration_desk_new_class_sheet_stays")) << program_.Output();
  classes = WaitFor("Testisarja");
  ASSERT_TRUE(classes) << "the name went to the first page";
  FootClick(classes, ClassMaintenanceTemplate(), kClassDone);
  ASSERT_TRUE(program_.WaitUntil([&] { return program_.Windows().size() == 1; })) << program_.Output();

  ReadInterimSave();
  if (HasFatalFailure()) return;
  EXPECT_EQ(FindClassNamed("Testisarja"), 2);
}

// An entry file names H35, which the competition lacks; its last class is a 3-leg relay
// of 5 km, and its header holds a first bib but no distance, interval or first start.
// H35 is made an individual class with the start defaults of Tikora.ini, and the entry
// in it keeps the year of birth the file gives.
TEST_F(RegistrationDeskRealProgramTest, AClassAnEntryFileBringsIsAnIndividualClass) {
  const std::filesystem::path transfers = home_.path() / "siirrot";
  std::filesystem::create_directories(transfers);
  std::ofstream(transfers / "ilmot.csv", std::ios::binary) << "12;H35;Salo Eero;Kainuun Hiihto;1985\r\n";
  StartOn(
      [] {
        ClassAt(0).firstNumber = 401;
        CreateClass(0, "H21", 0);
        const int relay = CreateRelayClass(0, "V3");
        ClassAt(relay).legs = 3;
        ClassAt(relay).distance = 5;
        ClassAt(relay).firstNumber = 301;
      },
      [&](const std::string& ini) {
        for (auto [key, value] : {std::pair{"Field_1", "a"}, {"Field_2", "b"}, {"Field_3", "c"}, {"Field_4", "f"},
                                  {"Field_5", "14"}, {"Delimiter", "3B"}, {"Quote", "22"}, {"AddifNotFound", "1"}, {"Key", "97"}})
          platform::ProfileWriteString("Excel", key, value, ini);
        platform::ProfileWriteString("Excel", "Kansio", transfers.string(), ini);
        for (auto [key, value] : {std::pair{"G", "10"}, {"H", " 10.30.00,0"}, {"J", "15"}, {"K", "2"}})
          platform::ProfileWriteString("Oletus", key, value, ini);
      },
      {"TIKORA_FILE_CHOOSER=fltk"});
  if (HasFatalFailure()) return;
  // Tiedosto > Lue Excel, the file's name typed into the chooser.
  ASSERT_TRUE(program_.MenuCommandByClick(main_, 1081)) << program_.WalkFailure();
  ASSERT_TRUE(WaitFor("Mist"));
  ASSERT_TRUE(program_.ChooseFile("Mist", "ilmot.csv")) << program_.TitleList();
  XWindow statistics = WaitFor("Tilastot");
  ASSERT_TRUE(statistics);
  Settle(10);
  program_.Screenshot(statistics, "registration_desk_import_statistics");
  ASSERT_TRUE(program_.AnswerBox("Tilastot"));

  ReadInterimSave();
  if (HasFatalFailure()) return;
  const int h35 = FindClassByCode("H35   ");
  ASSERT_GE(h35, 1) << "the file's class was made";
  EXPECT_EQ(ClassAt(h35).legs, 0) << "an individual class, not the relay's copy";
  EXPECT_EQ(ClassAt(h35).distance, 10.0f) << "Tikora.ini's distance, not the relay's";
  EXPECT_EQ(ClassAt(h35).interval, 15);
  EXPECT_EQ(ClassAt(h35).parallel, 2);
  EXPECT_EQ(ClassAt(h35).firstStart, ParseTime(" 10.30.00,0", kPrecisionHundredths));
  const int salo = FindCompetitorNamed("Salo Eero");
  ASSERT_GE(salo, 0);
  EXPECT_EQ(CompetitorAt(salo).classIndex, h35);
  EXPECT_EQ(CompetitorAt(salo).bib, 12);
  EXPECT_EQ(CompetitorAt(salo).yearOfBirth, 1985) << "the year the file gives";
}

}  // namespace
}  // namespace tikora
