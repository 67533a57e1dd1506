// The registration rooms in the real program: the `tikora` binary started on a
// competition file on the test's own X server and driven as an operator drives it, menu
// commands by Alt and the menu's letter, buttons and list rows by clicks, texts typed
// key by key. What the program did is read back from its interim save (F2).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <string>
#include <tuple>
#include <thread>
#include <utility>
#include <vector>

#include "app/tests/real_program.h"
#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "services/class_selection.h"
#include "platform/ini.h"
#include "platform/tests/temp_dir.h"
#include "platform/window/dialog.h"
#include "core/relay_teams.h"
#include "core/result_computation.h"
#include "registration/class_maintenance.h"
#include "registration/clipboard_registration.h"
#include "registration/registration_ids.h"
#include "registration/email_registration.h"
#include "registration/licence_registration.h"
#include "registration/relay_leg_classes.h"
#include "registration/relay_team_data_dialog.h"
#include "registration/relay_team_records.h"
#include "registration/tests/licence_files.h"
#include "registration/tests/screen/registration_program.h"
#include "registration/relay_teams_dialog.h"
#include "registration/sheet_controls.h"
#include "platform/tests/source_tree.h"

namespace tikora {
namespace {

using program::FindClassNamed;
using program::FindCompetitorNamed;
using program::RealProgram;
using program::XWindow;

class RegistrationRealProgramTest : public program::RegistrationProgramTest {
 protected:
  RegistrationRealProgramTest() : RegistrationProgramTest("registration_real") {}

  // The competition `build` makes, the program started on it with `moreIni` added to
  // the shipped settings as it stands.
  void StartOn(const std::function<void()>& build, const std::string& moreIni = "") {
    RegistrationProgramTest::StartOn(build, [&](const std::string& ini) {
      std::ofstream(ini, std::ios::binary | std::ios::app) << moreIni;
    });
  }

  // The registration desk with the first competitor whose name begins with `name` made
  // current from its name search.
  XWindow DeskOnFirstNamed(const platform::DialogTemplate& t, const std::string& name) {
    if (!program_.MenuCommandByClick(main_, kCmdRegistration)) {
      ADD_FAILURE() << program_.TitleList();
      return {};
    }
    XWindow desk = WaitFor("Ilmoittautuminen");
    if (!desk) return desk;
    Settle(25);
    TypeInto(desk, t, registration_ids::kCurrentName, name);
    ClickAt(desk, t, registration_ids::kNameSearch);
    Settle(25);
    ClickAt(desk, t, registration_ids::kResultList, true);
    Settle(25);
    return desk;
  }
};


TEST_F(RegistrationRealProgramTest, AClassAndARelayClassAreMadeInTheClassWindowAndItsPagesVisited) {
  StartOn([] {
    CreateClass(0, "H21", 0);
    AddCompetitor(1, 1, "Virtanen Matti", false);
  });
  if (HasFatalFailure()) return;
  // Sarjat / Sarjatiedot
  if (!Menu(XK_s, 1)) GTEST_FAIL() << "Alt and a menu's letter opened no menu";
  XWindow classes = WaitFor("1: H21");
  ASSERT_TRUE(classes);
  program_.Screenshot(classes, "registration_real_sarjahoito");

  int x = 0, y = 0;
  ASSERT_TRUE(RealProgram::FootButtonPoint(classes, ClassMaintenanceTemplate(), kClassNew, &x, &y));
  Settle();
  program_.Click(classes, x, y);
  XWindow sheet = WaitFor("Lis\xc3\xa4tietoa");
  ASSERT_TRUE(sheet);
  // Every page in turn, the keyboard following the page to its first field; round to
  // the first page, whose first field is the order number: the name is three fields on.
  Settle();
  program_.Screenshot(sheet, "registration_real_class_page_0");
  for (int page = 1; page <= 8; ++page) {
    program_.Key(XK_Tab, ControlMask);
    Settle(10);
    if (page < 8) program_.Screenshot(sheet, "registration_real_class_page_" + std::to_string(page));
  }
  Settle();
  for (int i = 0; i < 3; ++i) program_.Key(XK_Tab);
  program_.Type("Testisarja");
  Settle();
  program_.Screenshot(sheet, "registration_real_class_named");
  SheetOk(sheet);
  ASSERT_TRUE(Gone("Lis\xc3\xa4tietoa", "registration_real_class_sheet_stays")) << program_.Output();

  classes = WaitFor("Testisarja");
  ASSERT_TRUE(classes) << "the new class is the window's current class";
  ASSERT_TRUE(RealProgram::FootButtonPoint(classes, ClassMaintenanceTemplate(), kClassNewRelay, &x, &y));
  Settle();
  program_.Click(classes, x, y);
  sheet = WaitFor("Lis\xc3\xa4tietoa");
  ASSERT_TRUE(sheet);
  Settle();
  program_.Screenshot(sheet, "registration_real_relay_class_sheet");
  SheetOk(sheet);
  ASSERT_TRUE(Gone("Lis\xc3\xa4tietoa", "registration_real_relay_sheet_stays")) << program_.Output();
  Settle(25);
  program_.ScreenshotAll("registration_real_sarjahoito_after");
  classes = WaitFor(":");
  ASSERT_TRUE(classes);
  ASSERT_TRUE(RealProgram::FootButtonPoint(classes, ClassMaintenanceTemplate(), kClassDone, &x, &y));
  program_.Click(classes, x, y);
  ASSERT_TRUE(program_.WaitUntil([&] { return program_.Windows().size() == 1; })) << program_.Output();

  ReadInterimSave();
  if (HasFatalFailure()) return;
  EXPECT_EQ(TrimmedField(ClassAt(1).code.data(), 6), "H21");
  EXPECT_GE(FindClassNamed("Testisarja"), 2) << "the named new class was saved";
  int relays = 0;
  for (int c = 1; c <= Event().ClassCount(); ++c) relays += ClassAt(c).legs > 0;
  EXPECT_EQ(relays, 1) << "one relay class";
  EXPECT_EQ(FindCompetitorNamed("Virtanen Matti"), 0);
}

TEST_F(RegistrationRealProgramTest, ARelayTeamIsRegisteredWithItsLegs) {
  StartOn([] {
    const int relay = CreateRelayClass(0, "V1");
    AddRelayLegClasses(relay);
    CreateClass(0, "H21", 0);
  });
  if (HasFatalFailure()) return;
  // Ilmoittautumiset / Viestijoukkueet
  if (!Menu(XK_i, 8)) GTEST_FAIL() << "Alt and a menu's letter opened no menu";
  XWindow teams = WaitFor("Viestijoukkueet");
  ASSERT_TRUE(teams);
  const auto& t = RelayTeamsTemplate();
  TypeInto(teams, t, kTeamClub, "Vuokatti Ski");
  Settle();
  TypeInto(teams, t, kTeamName, "Vuokatti 1");
  Settle();
  program_.Screenshot(teams, "registration_real_viestit");
  ClickAt(teams, t, kTeamRegister);
  Settle(25);
  program_.Screenshot(teams, "registration_real_viestit_registered");
  ClickAt(teams, t, kTeamDone);
  // Offered to the other workstations only when changes go anywhere.
  if (XWindow ask = program_.WaitForWindow("Varmistus", 50)) {
    program_.Focus(ask);
    program_.Key(XK_n);
  }
  ASSERT_TRUE(Gone("Viestijoukkueet", "registration_real_viestit_stays")) << program_.Output();

  ReadInterimSave();
  if (HasFatalFailure()) return;
  const int team = FindCompetitorNamed("Vuokatti 1");
  ASSERT_GE(team, 0);
  const Competitor& c = CompetitorAt(team);
  EXPECT_EQ(TrimmedField(c.club.data(), 36), "Vuokatti Ski");
  EXPECT_EQ(ClassAt(c.classIndex).legs, 4);
  // The team record and one record per leg, all with the team's club.
  int withClub = 0;
  for (int i = 0; i < Event().CompetitorCount(); ++i)
    withClub += TrimmedField(CompetitorAt(i).club.data(), 36) == "Vuokatti Ski";
  EXPECT_EQ(withClub, 5);
}

// Viestijoukkueet: a Nro that a team of the class already wears is not swapped unseen
// for the class's next number: the window asks first, and Enter (Kyll\xe4, its default)
// gives the team the number offered.
TEST_F(RegistrationRealProgramTest, ARelayTeamsNroHeldInTheClassIsAskedAboutFirst) {
  StartOn([] {
    const int relay = CreateRelayClass(0, "V1");
    AddRelayLegClasses(relay);
    AddRelayTeam(relay, 3, "Lahden Hiihtoseura", "Lahti 1", 0);
  });
  if (HasFatalFailure()) return;
  if (!Menu(XK_i, 8)) GTEST_FAIL() << "Alt and a menu's letter opened no menu";
  XWindow teams = WaitFor("Viestijoukkueet");
  ASSERT_TRUE(teams);
  const auto& t = RelayTeamsTemplate();
  TypeOver(teams, t, kTeamNumber, "3");
  Settle();
  TypeInto(teams, t, kTeamName, "Vuokatti 1");
  Settle();
  ClickAt(teams, t, kTeamRegister);
  ASSERT_TRUE(EnterOn("Sama numero sarjassa", "registration_real_viestit_held_nro")) << program_.Output();
  Settle(25);
  program_.Screenshot(teams, "registration_real_viestit_held_nro_given");
  ClickAt(teams, t, kTeamDone);
  if (XWindow ask = program_.WaitForWindow("Varmistus", 50)) {
    program_.Focus(ask);
    program_.Key(XK_n);
  }
  ASSERT_TRUE(Gone("Viestijoukkueet", "registration_real_viestit_held_nro_stays")) << program_.Output();

  ReadInterimSave();
  if (HasFatalFailure()) return;
  const int team = FindCompetitorNamed("Vuokatti 1");
  ASSERT_GE(team, 0);
  EXPECT_EQ(CompetitorAt(team).bib, 4) << "the number offered";
  EXPECT_EQ(CompetitorAt(FindCompetitorNamed("Lahti 1")).bib, 3);
}

// The dark pixels (text in black) inside control `id` of the window's picture, its frame
// left out: a greyed button's caption has none.
int InkIn(const program::Image& shot, const platform::DialogTemplate& t, int id) {
  for (const auto& c : t.controls) {
    if (c.id != id) continue;
    const platform::Rect r = platform::DialogUnitsToPixels(c.x, c.y, c.cx, c.cy);
    double sx = 1, sy = 1;
    RealProgram::DialogScale(&sx, &sy);
    int ink = 0;
    for (int y = static_cast<int>(r.top * sy) + 3; y < static_cast<int>(r.bottom * sy) - 3 && y < shot.height; ++y)
      for (int x = static_cast<int>(r.left * sx) + 3; x < static_cast<int>(r.right * sx) - 3 && x < shot.width; ++x) {
        const unsigned char* p = &shot.rgb[(static_cast<size_t>(y) * shot.width + x) * 3];
        ink += p[0] < 64 && p[1] < 64 && p[2] < 64;
      }
    return ink;
  }
  ADD_FAILURE() << t.name << " has no control " << id;
  return -1;
}

// Viestijoukkueet before any team is registered: Korjaa tietoja and Poista have no team to
// act on and are greyed, so a press on one is seen to do nothing; once a team is
// registered both are there to press.
TEST_F(RegistrationRealProgramTest, RelayTeamsGreysItsTeamButtonsUntilATeamIsRegistered) {
  StartOn([] {
    const int relay = CreateRelayClass(0, "V1");
    AddRelayLegClasses(relay);
  });
  if (HasFatalFailure()) return;
  if (!Menu(XK_i, 8)) GTEST_FAIL() << "Alt and a menu's letter opened no menu";
  XWindow teams = WaitFor("Viestijoukkueet");
  ASSERT_TRUE(teams);
  const auto& t = RelayTeamsTemplate();
  Settle(25);
  program_.WaitUntilPainted(teams);
  const program::Image before = program_.Screenshot(teams, "registration_real_viestit_no_team");
  EXPECT_GT(InkIn(before, t, kTeamRegister), 0) << "Ilmoita is there to press";
  EXPECT_EQ(InkIn(before, t, kTeamEdit), 0) << "Korjaa tietoja greyed";
  EXPECT_EQ(InkIn(before, t, kTeamDelete), 0) << "Poista greyed";
  // A click on the greyed Korjaa tietoja opens no competitor sheet.
  ClickAt(teams, t, kTeamEdit);
  Settle(25);
  EXPECT_FALSE(program_.WaitForWindow("Kilpailija", 50)) << program_.TitleList();

  TypeInto(teams, t, kTeamName, "Vuokatti 1");
  Settle();
  ClickAt(teams, t, kTeamRegister);
  Settle(25);
  program_.WaitUntilPainted(teams);
  const program::Image after = program_.Screenshot(teams, "registration_real_viestit_team_registered");
  EXPECT_GT(InkIn(after, t, kTeamEdit), 0) << "Korjaa tietoja for the team";
  EXPECT_GT(InkIn(after, t, kTeamDelete), 0) << "Poista for the team";
  ClickAt(teams, t, kTeamDone);
  if (XWindow ask = program_.WaitForWindow("Varmistus", 50)) {
    program_.Focus(ask);
    program_.Key(XK_n);
  }
  ASSERT_TRUE(Gone("Viestijoukkueet", "registration_real_viestit_team_registered_stays")) << program_.Output();
  ReadInterimSave();
  if (HasFatalFailure()) return;
  EXPECT_GE(FindCompetitorNamed("Vuokatti 1"), 0);
}

TEST_F(RegistrationRealProgramTest, RowsOnTheXClipboardAreRegisteredWithTheirFinnishLetters) {
  std::ifstream in(std::filesystem::path(::tikora::test::SourceRoot()) / "registration/tests/data/clipboard_utf8.txt",
                   std::ios::binary);
  std::stringstream fixture;
  fixture << in.rdbuf();
  ASSERT_FALSE(fixture.str().empty());
  StartOn([] {
    CreateClass(0, "H21", 0);
    CreateClass(0, "N21", 0);
  });
  if (HasFatalFailure()) return;
  program::XClipboardOwner clipboard(fixture.str());
  ASSERT_TRUE(clipboard.Owned());

  // Ilmoittautumiset / Ota leikepoydalta
  if (!Menu(XK_i, 3)) GTEST_FAIL() << "Alt and a menu's letter opened no menu";
  XWindow paste = WaitFor("Leikkaa-liimaa");
  ASSERT_TRUE(paste);
  EXPECT_GE(clipboard.Served(), 1) << "the dialog read the clipboard as it opened";
  const auto& t = ClipboardRegistrationTemplate();
  ClickAt(paste, t, registration_ids::kResultList, true);
  Settle(25);
  program_.Screenshot(paste, "registration_real_leikepoyta");
  // "Hae Lis.nroa" on a number the database does not hold (there is none here): the
  // operator is told, and the pasted name stays to be registered.
  ClickAt(paste, t, registration_ids::kLookUp);
  program_.AnswerBox("Lisenssikantaa ei ole");
  XWindow told = WaitFor("Varmista");
  ASSERT_TRUE(told);
  Settle(10);
  program_.Screenshot(told, "registration_real_leikepoyta_not_in_db");
  program_.Focus(told);
  program_.Key(XK_Return);
  ASSERT_TRUE(Gone("Varmista", "registration_real_leikepoyta_not_in_db_stays"));
  Settle(25);
  program_.Screenshot(paste, "registration_real_leikepoyta_name_kept");
  ClickAt(paste, t, registration_ids::kRegister);
  Settle(25);
  ClickAt(paste, t, registration_ids::kDone);
  ASSERT_TRUE(Gone("Leikkaa-liimaa", "registration_real_leikepoyta_stays")) << program_.Output();

  ReadInterimSave();
  if (HasFatalFailure()) return;
  const int i = FindCompetitorNamed("\xc4ij\xe4l\xe4 \xd6rjan");
  ASSERT_GE(i, 0) << "the UTF-8 row came in as the name in the file's letters";
  EXPECT_EQ(TrimmedField(CompetitorAt(i).club.data(), 36), "IF L\xe4nken");
  EXPECT_EQ(CompetitorAt(i).classIndex, 1);
  EXPECT_EQ(CompetitorAt(i).yearOfBirth, 1990);
  EXPECT_EQ(std::string(CompetitorAt(i).licence.data(), 8), "     300");
}

// Ilmoittautumiset > Viestijoukkueen muutokset on race day: a leg's runner renamed and
// his finish typed; the next leg starts where he finished.
TEST_F(RegistrationRealProgramTest, ARelayTeamIsEditedOnRaceDay) {
  constexpr int32_t kHour = 360000;
  std::vector<int16_t> members(8, -1);
  StartOn([&] {
    const int relay = CreateClass(0, "VIESTI", 0);
    FillField(ClassAt(relay).name.data(), 35, "Viesti 3 x 5 km");
    ClassAt(relay).legs = 3;
    AddRelayLegClasses(relay);
    const int team = AddRelayTeam(relay, 101, "Vuokatti Ski", "Vuokatti 1", 0);
    ASSERT_GE(CheckRelayTeam(team, members, 3), 1);
    const char* names[] = {"", "Aho Antti", "Berg Bo", "Carlsson Carl"};
    for (int leg = 1; leg <= 3; ++leg) FillField(CompetitorAt(members[static_cast<size_t>(leg)]).name.data(), 32, names[leg]);
    for (int leg = 0; leg <= 3; ++leg) SetStartTime(members[static_cast<size_t>(leg)], 10 * kHour, false, false);
  });
  if (HasFatalFailure()) return;
  // Ilmoittautumiset / Viestijoukkueen muutokset
  if (!Menu(XK_i, 9)) GTEST_FAIL() << "Alt and a menu's letter opened no menu";
  // The window's title names the class it shows.
  XWindow data = WaitFor("1: VIESTI Viesti 3 x 5 km");
  ASSERT_TRUE(data);
  const auto& t = RelayTeamDataTemplate();
  Settle(25);
  ClickAt(data, t, kDataLegList, true);
  Settle(25);
  program_.Screenshot(data, "registration_real_joukkuetiedot_leg");
  int x = 0, y = 0;
  ASSERT_TRUE(RealProgram::TemplatePoint(t, kDataLegName, &x, &y));
  program_.FillAt(data, x, y, "Aho Aarne");
  ASSERT_TRUE(RealProgram::TemplatePoint(t, kDataLegFinish, &x, &y));
  program_.FillAt(data, x, y, "10.15.00,00");
  Settle();
  program_.Screenshot(data, "registration_real_joukkuetiedot_typed");
  ClickAt(data, t, kDataSaveLeg);
  Settle(25);
  program_.Screenshot(data, "registration_real_joukkuetiedot_saved");
  // The team is saved with its legs; closing then asks nothing more.
  ClickAt(data, t, kDataSaveTeam);
  Settle(25);
  ClickAt(data, t, kDataDone);
  if (XWindow ask = program_.WaitForWindow("Varmistus", 50)) {
    program_.Screenshot(ask, "registration_real_joukkuetiedot_ask");
    ADD_FAILURE() << "a saved team is asked about again";
    program_.Focus(ask);
    program_.Key(XK_Return);
  }
  ASSERT_TRUE(Gone("1: VIESTI", "registration_real_joukkuetiedot_stays")) << program_.Output();

  ReadInterimSave();
  if (HasFatalFailure()) return;
  const int first = FindCompetitorNamed("Aho Aarne");
  ASSERT_GE(first, 0) << "the runner of leg 1 was renamed";
  EXPECT_EQ(CompetitorAt(first).finishTime, 10 * kHour + 15 * 6000);
  const int second = FindCompetitorNamed("Berg Bo");
  ASSERT_GE(second, 0);
  EXPECT_EQ(CompetitorAt(second).startTime, 10 * kHour + 15 * 6000) << "leg 2 starts when leg 1 finishes";
}

// Two desks each numbered a team 10: Kaleva stands under the clash bib -5 beside Imatra,
// its legs under -105, -205, -305, each record commented. The operator gives Kaleva bib
// 3 on its competitor sheet (Ilmoittautumiset, the team found by name, "Korjaa"); the
// relay team window then shows Kaleva first in its class with its legs under 103, 203,
// 303, and Imatra's legs keep theirs. Each comment of Kaleva's went with its record's new
// bib; Imatra's stay.
TEST_F(RegistrationRealProgramTest, ARelayTeamsBibGivenOnItsSheetTakesItsLegsAlong) {
  const std::string comments = home_.File("kisa.txt");
  const char* const codes[] = {"VIESTI", "VIEST1", "VIEST2", "VIEST3"};
  auto section = [&](int leg, int bib) { return std::string(codes[leg]) + "-" + std::to_string(bib); };
  auto legBib = [](int bib, int leg) { return leg == 0 ? bib : (bib < 0 ? -1 : 1) * (leg * 100 + std::abs(bib)); };
  StartOn([&] {
    const int relay = CreateClass(0, "VIESTI", 0);
    FillField(ClassAt(relay).name.data(), 35, "Viesti 3 x 5 km");
    ClassAt(relay).legs = 3;
    AddRelayLegClasses(relay);
    for (const auto& [name, bib] : {std::pair<const char*, int>{"Imatra", 5}, {"Kaleva", -5}}) {
      const int team = AddRelayTeam(relay, std::abs(bib), "Seura", name, 10);
      ASSERT_GE(team, 0);
      const int sign = bib < 0 ? -1 : 1;
      CompetitorAt(team).bib = static_cast<int16_t>(bib);
      for (int leg = 1; leg <= 3; ++leg) {
        CompetitorAt(team + leg).bib = static_cast<int16_t>(sign * LegBib(relay, std::abs(bib), leg, 3));
        FillField(CompetitorAt(team + leg).name.data(), 32, std::string(name) + " " + std::to_string(leg));
      }
      for (int leg = 0; leg <= 3; ++leg) {
        ASSERT_EQ(CompetitorAt(team + leg).bib, legBib(bib, leg));
        CompetitorAt(team + leg).flags |= kFlagHasComment;
        ASSERT_TRUE(platform::ProfileWriteString(section(leg, legBib(bib, leg)), "1",
                                                 std::string(name) + " osuus " + std::to_string(leg), comments));
      }
    }
  });
  if (HasFatalFailure()) return;
  const platform::DialogTemplate* t = platform::FindDialogTemplate("LISENSSIT");
  ASSERT_NE(t, nullptr);
  XWindow desk = DeskOnFirstNamed(*t, "Kaleva");
  ASSERT_TRUE(desk);
  program_.Screenshot(desk, "registration_real_team_sheet_desk");
  ClickAt(desk, *t, registration_ids::kEdit);
  XWindow sheet = WaitFor("Kaleva");
  ASSERT_TRUE(sheet);
  Settle(25);
  if (program_.FindWindow("Kaleva 1")) {
    program_.Screenshot(sheet, "registration_real_team_sheet_wrong_record");
    GTEST_FAIL() << "the desk opened a leg, not the team: " << program_.TitleList();
  }
  ASSERT_TRUE(program_.FillControl(sheet, "Urheilijan_ID_tiedot", sheet_ids::kBib, "3", true));
  Settle();
  program_.Screenshot(sheet, "registration_real_team_sheet_bib_typed");
  SheetOk(sheet);
  if (XWindow refused = program_.FindWindow("Numerovirhe")) {
    program_.Screenshot(refused, "registration_real_team_sheet_refused");
    GTEST_FAIL() << "the free bib was refused";
  }
  ASSERT_TRUE(Gone("Kaleva", "registration_real_team_sheet_stays")) << program_.Output();
  ClickAt(desk, *t, registration_ids::kDone);
  ASSERT_TRUE(Gone("Ilmoittautuminen", "registration_real_team_sheet_desk_stays")) << program_.Output();

  // Ilmoittautumiset / Viestijoukkueen muutokset: the class's first team (by bib) shown
  // with its legs.
  if (!Menu(XK_i, 9)) GTEST_FAIL() << "Alt and a menu's letter opened no menu";
  XWindow data = WaitFor("1: VIESTI Viesti 3 x 5 km");
  ASSERT_TRUE(data);
  Settle(25);
  program_.WaitUntilPainted(data);
  program_.Screenshot(data, "registration_real_team_sheet_legs_follow");
  ClickAt(data, RelayTeamDataTemplate(), kDataDone);
  ASSERT_TRUE(Gone("1: VIESTI", "registration_real_team_sheet_data_stays")) << program_.Output();

  ReadInterimSave();
  if (HasFatalFailure()) return;
  const int relay = FindClassNamed("Viesti 3 x 5 km");
  ASSERT_GE(relay, 1);
  // Kaleva, given a bib of its own, took a team number of its own too (11), legs and all.
  for (const auto& [name, bib, number] : {std::tuple<const char*, int, int>{"Imatra", 5, 10}, {"Kaleva", 3, 11}}) {
    const int team = FindCompetitorNamed(name);
    ASSERT_GE(team, 0) << name;
    EXPECT_EQ(CompetitorAt(team).bib, bib) << name;
    EXPECT_EQ(TeamNumber(CompetitorAt(team)), number) << name;
    for (int leg = 1; leg <= 3; ++leg) {
      const int record = FindCompetitorNamed(std::string(name) + " " + std::to_string(leg));
      ASSERT_GE(record, 0) << name << leg;
      EXPECT_EQ(CompetitorAt(record).bib, LegBib(relay, bib, leg, 3)) << name << " leg " << leg;
      EXPECT_EQ(TeamNumber(CompetitorAt(record)), number) << name << " leg " << leg;
    }
  }
  for (const auto& [name, bib] : {std::pair<const char*, int>{"Imatra", 5}, {"Kaleva", 3}})
    for (int leg = 0; leg <= 3; ++leg)
      EXPECT_EQ(platform::ProfileGetString(section(leg, legBib(bib, leg)), "1", "", comments),
                std::string(name) + " osuus " + std::to_string(leg))
          << section(leg, legBib(bib, leg));
  for (int leg = 0; leg <= 3; ++leg)
    EXPECT_TRUE(platform::ProfileKeys(section(leg, legBib(-5, leg)), comments).empty())
        << section(leg, legBib(-5, leg)) << " left behind";
}

// The same two teams of number 10. In the relay team window (Ilmoittautumiset >
// Viestijoukkueen muutokset) Kaleva, first in its class by its clash bib, is given bib 7
// with "&Uusi nro": the window shows it under 7 with a team number of its own, 11, and
// its legs under 107, 207, 307; nothing is asked or told on screen, the log has the line.
TEST_F(RegistrationRealProgramTest, ARelayTeamGivenANewNumberWhereItsTeamNumberIsSharedTakesItsOwn) {
  StartOn([] {
    const int relay = CreateClass(0, "VIESTI", 0);
    FillField(ClassAt(relay).name.data(), 35, "Viesti 3 x 5 km");
    ClassAt(relay).legs = 3;
    AddRelayLegClasses(relay);
    for (const auto& [name, bib] : {std::pair<const char*, int>{"Imatra", 5}, {"Kaleva", -5}}) {
      const int team = AddRelayTeam(relay, std::abs(bib), "Seura", name, 10);
      ASSERT_GE(team, 0);
      const int sign = bib < 0 ? -1 : 1;
      CompetitorAt(team).bib = static_cast<int16_t>(bib);
      for (int leg = 1; leg <= 3; ++leg) {
        CompetitorAt(team + leg).bib = static_cast<int16_t>(sign * LegBib(relay, std::abs(bib), leg, 3));
        FillField(CompetitorAt(team + leg).name.data(), 32, std::string(name) + " " + std::to_string(leg));
      }
    }
  });
  if (HasFatalFailure()) return;
  if (!Menu(XK_i, 9)) GTEST_FAIL() << "Alt and a menu's letter opened no menu";
  XWindow data = WaitFor("1: VIESTI Viesti 3 x 5 km");
  ASSERT_TRUE(data);
  const auto& t = RelayTeamDataTemplate();
  Settle(25);
  program_.WaitUntilPainted(data);
  program_.Screenshot(data, "registration_real_team_number_before");
  ASSERT_TRUE(program_.FillControl(data, "JOUKKUETIEDOT", kDataTeamBib, "7"));
  ClickAt(data, t, kDataNewBib);
  Settle(25);
  program_.WaitUntilPainted(data);
  program_.Screenshot(data, "registration_real_team_number_own");
  for (const char* box : {"Numerovirhe", "Virhe", "Varmistus", "Lis\xc3\xa4tietoa"})
    if (XWindow told = program_.FindWindow(box)) {
      program_.Screenshot(told, "registration_real_team_number_told");
      ADD_FAILURE() << "a box came: " << box;
    }
  ClickAt(data, t, kDataDone);
  ASSERT_TRUE(Gone("1: VIESTI", "registration_real_team_number_stays")) << program_.Output();

  const std::string log = RealProgram::ReadFile(home_.path() / "Tikora.log");
  EXPECT_NE(log.find("Joukkueelle Kaleva annettiin oma joukkuetunniste 11 (oli 10, yhteinen joukkueen Imatra kanssa)"),
            std::string::npos)
      << log;
  ReadInterimSave();
  if (HasFatalFailure()) return;
  const int relay = FindClassNamed("Viesti 3 x 5 km");
  ASSERT_GE(relay, 1);
  for (const auto& [name, bib, number] : {std::tuple<const char*, int, int>{"Imatra", 5, 10}, {"Kaleva", 7, 11}}) {
    const int team = FindCompetitorNamed(name);
    ASSERT_GE(team, 0) << name;
    EXPECT_EQ(CompetitorAt(team).bib, bib) << name;
    EXPECT_EQ(TeamNumber(CompetitorAt(team)), number) << name;
    for (int leg = 1; leg <= 3; ++leg) {
      const int record = FindCompetitorNamed(std::string(name) + " " + std::to_string(leg));
      ASSERT_GE(record, 0) << name << leg;
      EXPECT_EQ(CompetitorAt(record).bib, LegBib(relay, bib, leg, 3)) << name << " leg " << leg;
      EXPECT_EQ(TeamNumber(CompetitorAt(record)), number) << name << " leg " << leg;
    }
  }
}

// Ilmoittautumiset > Email-tiedosto: a club's mail saved as a file, chosen in the file
// chooser; its entries are checked against the licence database and registered.
TEST_F(RegistrationRealProgramTest, EntriesOfAMailFileAreRegistered) {
  licence_files::WriteDb(home_.File("LISENSSI.DAT"),
                         {{100, "\"N\"", 1990, "\"Aho Anna\"", "\"Vuokatti Ski\"", ""}});
  // As a mail program saves it: a header, the club, then blocks in any order of their
  // lines, the letters in cp1252.
  const std::string mail = home_.File("posti.txt");
  std::ofstream(mail, std::ios::binary) << "From: seura@example.invalid (Vuokatin hiihtoseura)\r\n"
                                        << "SEURA: Vuokatti Ski\r\n"
                                        << "Lisenssi: 100\r\nNimi: Aho Anna\r\nSarja: n\r\n\r\n"
                                        << "Nimi: \xc4ij\xe4l\xe4 \xd6rjan\r\nLisenssi: 0\r\nSarja: h 21\r\n";
  StartOn(
      [] {
        CreateClass(0, "H21", 0);
        CreateClass(0, "N", 0);
      },
      "[Email]\r\nf=Seura\r\ne=Lisenssi\r\nc=Nimi\r\nb=Sarja\r\nKansio=" + home_.path().string() + "\r\n");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(program_.MenuCommandByClick(main_, kCmdEmailRegistration)) << program_.TitleList();
  XWindow desk = WaitFor("Email - Ilmoittautuminen");
  ASSERT_TRUE(desk);
  Settle(25);
  program_.Screenshot(desk, "registration_real_email_desk");
  const platform::DialogTemplate* t = platform::FindDialogTemplate("LISENSSIT");
  ASSERT_NE(t, nullptr);
  ClickAt(desk, *t, registration_ids::kSearchButton);
  XWindow chooser = WaitFor("Mist\xc3\xa4 Email");
  ASSERT_TRUE(chooser);
  program_.Screenshot(chooser, "registration_real_email_chooser");
  program_.Focus(chooser);
  program_.Key(XK_a, ControlMask);
  program_.Type(mail + "\n");
  ASSERT_TRUE(Gone("Mist\xc3\xa4 Email", "registration_real_email_chooser_stays"));
  desk = WaitFor("Email - ");
  ASSERT_TRUE(desk);
  Settle(25);
  program_.Screenshot(desk, "registration_real_email_read");
  // The first entry is found in the database; it fills the form and is registered.
  ClickAt(desk, *t, registration_ids::kResultList, true);
  Settle(40);
  program_.Screenshot(desk, "registration_real_email_first");
  ClickAt(desk, *t, registration_ids::kRegister);
  Settle(25);
  // The second has no licence number: the list's own row gives name and class.
  ClickAt(desk, *t, registration_ids::kResultList, true);
  program_.Key(XK_Down);
  Settle(40);
  program_.Screenshot(desk, "registration_real_email_second");
  ClickAt(desk, *t, registration_ids::kRegister);
  Settle(25);
  program_.Screenshot(desk, "registration_real_email_registered");
  ClickAt(desk, *t, registration_ids::kDone);
  ASSERT_TRUE(Gone("Email - ", "registration_real_email_stays")) << program_.Output();

  ReadInterimSave();
  if (HasFatalFailure()) return;
  const int anna = FindCompetitorNamed("Aho Anna");
  ASSERT_GE(anna, 0) << program_.Output();
  EXPECT_EQ(TrimmedField(ClassAt(CompetitorAt(anna).classIndex).code.data(), 6), "N") << "the class the database proposes";
  EXPECT_EQ(TrimmedField(CompetitorAt(anna).club.data(), 36), "Vuokatti Ski");
  EXPECT_EQ(CompetitorAt(anna).yearOfBirth, 1990);
  EXPECT_EQ(CompetitorAt(anna).gender, 'N');
  EXPECT_EQ(std::string(CompetitorAt(anna).licence.data(), 8), "     100");
  const int orjan = FindCompetitorNamed("\xc4ij\xe4l\xe4 \xd6rjan");
  ASSERT_GE(orjan, 0) << "the mail's letters came in as they stand";
  EXPECT_EQ(TrimmedField(ClassAt(CompetitorAt(orjan).classIndex).code.data(), 6), "H21");
  EXPECT_EQ(TrimmedField(CompetitorAt(orjan).club.data(), 36), "Vuokatti Ski") << "the mail's club";
  EXPECT_EQ(CompetitorAt(orjan).yearOfBirth, 0) << "not the first entry's year";
  EXPECT_EQ(CompetitorAt(orjan).gender, 'M') << "a man by his class, not a woman as the entry before";
}

// Commands the menu walk saw do nothing: without auxiliary classes "Apusarjojen hoito"
// says so; without classes the clipboard desk opens at once, no error box before it.
TEST_F(RegistrationRealProgramTest, CommandsOfAnEventWithoutClassesTellOrOpen) {
  StartOn([] {});
  if (HasFatalFailure()) return;
  // Ilmoittautumiset / Apusarjojen hoito
  if (!Menu(XK_i, 10)) GTEST_FAIL() << "Alt and a menu's letter opened no menu";
  XWindow told = WaitFor("Apusarjojen hoito");
  ASSERT_TRUE(told);
  Settle(15);
  program_.Screenshot(told, "registration_real_no_aux_classes");
  program_.Focus(told);
  program_.Key(XK_Return);
  ASSERT_TRUE(Gone("Apusarjojen hoito", "registration_real_no_aux_classes_stays"));

  // Ilmoittautumiset / Ota leikepoydalta
  ASSERT_TRUE(Menu(XK_i, 3));
  XWindow paste = WaitFor("Leikkaa-liimaa");
  ASSERT_TRUE(paste);
  EXPECT_FALSE(program_.FindWindow("Virhe")) << program_.TitleList();
  Settle(25);
  program_.Screenshot(paste, "registration_real_leikepoyta_no_classes");
  ClickAt(paste, ClipboardRegistrationTemplate(), registration_ids::kDone);
  ASSERT_TRUE(Gone("Leikkaa-liimaa", "registration_real_leikepoyta_no_classes_stays"));
  EXPECT_FALSE(program_.FindWindow("Virhe")) << "no box is left behind";
}

// The shipped settings name no e-mail labels: each missing one is told in a box of its
// own that names the setting and says what is missing, before the desk opens.
TEST_F(RegistrationRealProgramTest, TheMailDeskTellsEachMissingLabelAndOpens) {
  StartOn([] { CreateClass(0, "H21", 0); });
  if (HasFatalFailure()) return;
  // The program's framed windows, boxes without a title among them.
  auto shown = [&] {
    Display* d = program_.XDisplay();
    ::Window root, parent, *children = nullptr;
    unsigned count = 0;
    int windows = 0;
    XSync(d, False);
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes a;
      if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable && !a.override_redirect) ++windows;
    }
    if (children) XFree(children);
    return windows;
  };
  ASSERT_TRUE(program_.MenuCommandByClick(main_, kCmdEmailRegistration)) << program_.TitleList();
  int boxes = 0;
  for (; boxes < 6 && !program_.FindWindow("Email - "); ++boxes) {
    if (!program_.WaitUntil([&] { return shown() > 1 || program_.FindWindow("Email - "); }, 200)) break;
    if (program_.FindWindow("Email - ")) break;
    Settle(10);
    if (boxes == 0) {
      program_.ScreenshotAll("registration_real_email_label_missing");
      EXPECT_TRUE(program_.FindWindow("S\xc3\xa4hk\xc3\xb6postin tunniste puuttuu")) << program_.TitleList();
    }
    program_.Key(XK_Return);
    program_.WaitUntil([&] { return shown() == 1 || program_.FindWindow("Email - "); }, 200);
  }
  EXPECT_EQ(boxes, 4) << "f, e, c and b";
  XWindow desk = WaitFor("Email - Ilmoittautuminen");
  ASSERT_TRUE(desk);
  const platform::DialogTemplate* t = platform::FindDialogTemplate("LISENSSIT");
  ASSERT_NE(t, nullptr);
  ClickAt(desk, *t, registration_ids::kDone);
  ASSERT_TRUE(Gone("Email - ", "registration_real_email_desk_stays"));
}

// Sarjat > Sarjatiedot: a right click on a row opens the class menu where the pointer
// is, beside the row it acts on.
TEST_F(RegistrationRealProgramTest, TheClassMenuOpensAtThePointer) {
  StartOn([] {
    for (const char* code : {"H21", "N21", "D21", "H35"}) CreateClass(0, code, 0);
  });
  if (HasFatalFailure()) return;
  if (!Menu(XK_s, 1)) GTEST_FAIL() << "Alt and a menu's letter opened no menu";
  XWindow classes = WaitFor("1: H21");
  ASSERT_TRUE(classes);
  Settle(25);
  // Well inside the list, far from its top left corner.
  const int x = classes.width / 2, y = 75;
  program_.Click(classes, x, y, 3);
  ASSERT_TRUE(program_.WaitUntil([&] { return program_.OpenPopups() > 0; }, 300)) << "no menu opened";
  Settle(10);
  program_.ScreenshotAll("registration_real_class_menu_at_pointer");
  const XWindow menu = program_.Popup(classes, 0);
  ASSERT_TRUE(menu) << program_.PopupList();
  EXPECT_LE(std::abs(menu.x - (classes.x + x)), 12) << program_.PopupList();
  EXPECT_LE(std::abs(menu.y - (classes.y + y)), 12) << program_.PopupList();
  program_.Key(XK_Escape);
  ASSERT_TRUE(program_.WaitUntil([&] { return program_.OpenPopups() == 0; }, 300));
  int bx = 0, by = 0;
  ASSERT_TRUE(RealProgram::FootButtonPoint(classes, ClassMaintenanceTemplate(), kClassDone, &bx, &by));
  program_.Click(classes, bx, by);
  ASSERT_TRUE(Gone("1: H21", "registration_real_class_menu_window_stays"));
}

// Ilmoittautumiset > the registration desk: a competitor found by name and "&Poista"d.
// Enter on the question keeps him ("Ei" is its default); "Kyllä" deletes him, and the
// search list then shows only who is left.
TEST_F(RegistrationRealProgramTest, PoistaAsksWithEiAsItsDefaultAndTheListKeepsOnlyWhoIsLeft) {
  StartOn([] {
    CreateClass(0, "H21", 0);
    int bib = 0;
    for (const char* name : {"Virta Aatu", "Virta Bertta", "Virta Cecilia"}) AddCompetitor(1, ++bib, name, false);
  });
  if (HasFatalFailure()) return;
  const platform::DialogTemplate* t = platform::FindDialogTemplate("LISENSSIT");
  ASSERT_NE(t, nullptr);
  XWindow desk = DeskOnFirstNamed(*t, "Virta");
  ASSERT_TRUE(desk);
  program_.Screenshot(desk, "registration_real_poista_chosen");
  for (const bool yes : {false, true}) {
    ClickAt(desk, *t, registration_ids::kDelete);
    XWindow ask = WaitFor("Kilpailija poistetaan");
    ASSERT_TRUE(ask);
    Settle(10);
    if (!yes) {
      program_.Screenshot(ask, "registration_real_poista_question");
      program_.Focus(ask);
      program_.Key(XK_Return);
    } else {
      program_.ClickBoxButton(ask, 0, 2);
    }
    ASSERT_TRUE(Gone("Kilpailija poistetaan", "registration_real_poista_question_stays"));
    Settle(25);
  }
  program_.Screenshot(desk, "registration_real_poista_after");
  ClickAt(desk, *t, registration_ids::kDone);
  ASSERT_TRUE(Gone("Ilmoittautuminen", "registration_real_poista_desk_stays")) << program_.Output();

  ReadInterimSave();
  if (HasFatalFailure()) return;
  EXPECT_EQ(Event().CompetitorCount(), 2) << "Enter kept him, Kyll\xe4 deleted one";
  EXPECT_LT(FindCompetitorNamed("Virta Aatu"), 0);
  EXPECT_GE(FindCompetitorNamed("Virta Bertta"), 0);
}

// DSQ ticked on the competitor sheet's result page is a change: it is saved, and closing
// the program asks about the unsaved change.
TEST_F(RegistrationRealProgramTest, ADsqTickIsAChangeThatClosingAsksAbout) {
  StartOn([] {
    CreateClass(0, "H21", 0);
    AddCompetitor(1, 1, "Virta Aatu", false);
  });
  if (HasFatalFailure()) return;
  const platform::DialogTemplate* t = platform::FindDialogTemplate("LISENSSIT");
  ASSERT_NE(t, nullptr);
  XWindow desk = DeskOnFirstNamed(*t, "Virta");
  ASSERT_TRUE(desk);
  ClickAt(desk, *t, registration_ids::kEdit);
  XWindow sheet = WaitFor("Virta Aatu");
  ASSERT_TRUE(sheet);
  Settle(25);
  program_.Key(XK_Tab, ControlMask);
  Settle(25);
  ASSERT_TRUE(program_.ClickPageControl(sheet, "Urheilijan_muut_tiedot", sheet_ids::kDsq));
  Settle(25);
  program_.Screenshot(sheet, "registration_real_dsq_ticked");
  SheetOk(sheet);
  ASSERT_TRUE(Gone("Virta Aatu", "registration_real_dsq_sheet_stays")) << program_.Output();
  ClickAt(desk, *t, registration_ids::kDone);
  ASSERT_TRUE(Gone("Ilmoittautuminen", "registration_real_dsq_desk_stays")) << program_.Output();
  Settle(25);
  program_.Screenshot(main_, "registration_real_dsq_main");

  // Closing offers to save the change first; cancelled, it asks whether to drop it, and
  // the default of that question keeps the program open.
  program_.Close(main_);
  XWindow save = WaitFor("Tilanne talteen");
  ASSERT_TRUE(save) << "closing offered no save for the tick";
  Settle(10);
  program_.ScreenshotAll("registration_real_dsq_close_offers_save");
  program_.Focus(save);
  program_.Key(XK_Escape);
  ASSERT_TRUE(Gone("Tilanne talteen", "registration_real_dsq_save_stays"));
  ASSERT_TRUE(EnterOn("Varmistus", "registration_real_dsq_close_asks"))
      << "the unsaved tick was dropped without a question";
  EXPECT_TRUE(program_.FindWindow("kisa.dat")) << "Enter kept the program open";

  ReadInterimSave();
  if (HasFatalFailure()) return;
  ASSERT_EQ(Event().CompetitorCount(), 1);
  EXPECT_TRUE(CompetitorAt(0).flags & kFlagDisqualified) << "the tick was saved";
}

// Virta Aatu (born 1990, FIS code 3456789) opened with "Korjaa" and closed with OK: the
// desk's form shows his year and code; a new entrant typed next with a name only takes
// neither.
TEST_F(RegistrationRealProgramTest, ANewEntrantAfterKorjaaTakesNoYearOrFisCodeOfTheEditedOne) {
  StartOn([] {
    CreateClass(0, "H21", 0);
    const int aatu = AddCompetitor(1, 1, "Virta Aatu", false);
    CompetitorAt(aatu).yearOfBirth = 1990;
    FillField(CompetitorAt(aatu).fisCode.data(), 10, "3456789");
  });
  if (HasFatalFailure()) return;
  const platform::DialogTemplate* t = platform::FindDialogTemplate("LISENSSIT");
  ASSERT_NE(t, nullptr);
  XWindow desk = DeskOnFirstNamed(*t, "Virta");
  ASSERT_TRUE(desk);
  ClickAt(desk, *t, registration_ids::kEdit);
  XWindow sheet = WaitFor("Virta Aatu");
  ASSERT_TRUE(sheet);
  Settle(25);
  SheetOk(sheet);
  ASSERT_TRUE(Gone("Virta Aatu", "registration_real_korjaa_sheet_stays")) << program_.Output();
  Settle(25);
  program_.Screenshot(desk, "registration_real_after_korjaa");
  TypeOver(desk, *t, registration_ids::kNameEdit, "Uusi Ukko");
  ClickAt(desk, *t, registration_ids::kRegister);
  Settle(25);
  program_.Screenshot(desk, "registration_real_entry_after_korjaa");
  ClickAt(desk, *t, registration_ids::kDone);
  ASSERT_TRUE(Gone("Ilmoittautuminen", "registration_real_korjaa_desk_stays")) << program_.Output();

  ReadInterimSave();
  if (HasFatalFailure()) return;
  const int added = FindCompetitorNamed("Uusi Ukko");
  ASSERT_GE(added, 0);
  EXPECT_EQ(CompetitorAt(added).yearOfBirth, 0) << "not Virta Aatu's year";
  EXPECT_EQ(TrimmedField(CompetitorAt(added).fisCode.data(), 10), "") << "nor his FIS code";
  const int aatu = FindCompetitorNamed("Virta Aatu");
  ASSERT_GE(aatu, 0);
  EXPECT_EQ(CompetitorAt(aatu).yearOfBirth, 1990);
  EXPECT_EQ(TrimmedField(CompetitorAt(aatu).fisCode.data(), 10), "3456789");
}

}  // namespace
}  // namespace tikora
