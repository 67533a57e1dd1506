// VIESTIT as the operator meets it on command 1088.
#include "registration/relay_teams_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/found_changes.h"
#include "core/relay_teams.h"
#include "core/field_text.h"
#include "core/work_folder.h"
#include "disciplines/team_formation.h"
#include "mainwindow/main_window.h"
#include "network/event_apply.h"
#include "network/xml_transfer.h"
#include "platform/ini.h"
#include "platform/window/headless.h"
#include "registration/class_delete.h"
#include "registration/licence_db.h"
#include "registration/menu_commands.h"
#include "registration/relay_leg_classes.h"
#include "registration/relay_team_records.h"
#include "registration/sheet_controls.h"
#include "registration/tests/licence_files.h"
#include "registration/tests/sheet_fixture.h"

namespace tikora {
namespace {

using namespace platform;

class RelayTeamsDialogTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    RelayTeams().Reset();
    LicenceDb().Reset();
    relay = CreateClass(0, "VIESTI", 0);
    ClassAt(relay).legs = 3;
    ClassAt(relay).firstNumber = 101;
    ASSERT_EQ(AddRelayLegClasses(relay), 4);
    ClassSelection().currentClass = relay;
  }
  void TearDown() override {
    LicenceDb().Reset();
    SheetTest::TearDown();
  }
  void Run(const std::vector<std::function<void(Hwnd)>>& steps) {
    for (const auto& step : steps) ScriptDialog("VIESTIT", step);
    ScriptDialog("VIESTIT", [this](Hwnd d) { Click(d, kTeamDone); });
    EXPECT_EQ(RegistrationCommand(owner, kCmdRelayTeams, 0, 0), 0);
  }
  std::vector<int> TeamBibs(int cls) {
    std::vector<int> bibs;
    for (int i = 0; i < Event().CompetitorCount(); ++i)
      if (CompetitorAt(i).classIndex == cls) bibs.push_back(CompetitorAt(i).bib);
    return bibs;
  }
  int relay = 0;
};

TEST_F(RelayTeamsDialogTest, TeamsAreRegisteredOneAfterAnotherWithTheirLegs) {
  Run({[&](Hwnd d) {
    EXPECT_EQ(GetDlgItemInt(d, kTeamNumber), 101) << "the class's first number";
    EXPECT_FALSE(IsWindowEnabled(Item(d, kTeamSend))) << "no output anywhere";
    // Nothing registered yet: Korjaa tietoja and Poista are greyed, and neither a click
    // nor the command itself does anything.
    for (int id : {kTeamEdit, kTeamDelete}) {
      EXPECT_FALSE(IsWindowEnabled(Item(d, id))) << id;
      EXPECT_FALSE(UserClick(Item(d, id))) << id;
      SendDialogMessage(d, WM_COMMAND, MakeWParam(static_cast<uint32_t>(id), BN_CLICKED), 0);
    }
    EXPECT_EQ(Event().CompetitorCount(), 0);
    EXPECT_EQ(GetDlgItemText(d, kTeamLastName), "");
    Type(d, kTeamClub, "Vuokatti Ski");
    Type(d, kTeamName, "Vuokatti 1");
    Click(d, kTeamRegister);
    for (int id : {kTeamEdit, kTeamDelete}) EXPECT_TRUE(IsWindowEnabled(Item(d, id))) << id << " with a team";
    EXPECT_EQ(GetDlgItemInt(d, kTeamNumber), 102) << "the next team's proposal";
    EXPECT_EQ(GetDlgItemText(d, kTeamLastName), "Vuokatti 1");
    EXPECT_EQ(GetDlgItemText(d, kTeamLastClass), "VIESTI");
    Type(d, kTeamName, "Vuokatti 2");
    Click(d, kTeamRegister);
  }});
  EXPECT_EQ(TeamBibs(relay), (std::vector<int>{101, 102}));
  // Each team has its leg records in the leg classes.
  for (int leg = 1; leg <= 3; ++leg) EXPECT_EQ(TeamBibs(relay + leg).size(), 2u) << leg;
  std::vector<int16_t> members(8, -1);
  const int team = RelayTeams().lastTeam;
  ASSERT_GE(team, 0);
  EXPECT_GE(CheckRelayTeam(team, members, 3), 1) << "a whole team";
  for (int leg = 0; leg <= 3; ++leg) EXPECT_GE(members[static_cast<size_t>(leg)], 0) << leg;
  EXPECT_EQ(CompetitorAt(team).bib, 102);
  bool status = false;
  for (const Received& r : mainLog) status |= r.message == WM_COMMAND && r.wParam == CmdShowClassStatus;
  EXPECT_TRUE(status) << "the main window shows the new team's class";
}

// The team and its legs wear the team's bib: one that a competitor of another class holds
// (N21 drawn from 101) is asked about; No takes the new team away with its legs, Yes keeps
// it.
TEST_F(RelayTeamsDialogTest, ABibAnotherClassHoldsIsAskedAbout) {
  const int niemi = AddCompetitor(2, 101, "Niemi Anna", false);
  const int before = Event().CompetitorCount();
  const char* const kHeld = "Numero 101 on jo sarjassa N21: Niemi Anna\nAnnetaanko numero silti?";
  Run({[&](Hwnd d) {
    Type(d, kTeamClub, "Vuokatti Ski");
    Type(d, kTeamName, "Vuokatti 1");
    ScriptMessageBox(kHeld, "Sama numero toisessa sarjassa", IDNO);
    Click(d, kTeamRegister);
    EXPECT_EQ(Event().CompetitorCount(), before) << "No: no team, no legs";
    EXPECT_EQ(GetDlgItemInt(d, kTeamNumber), 101);
    ScriptMessageBox(kHeld, "Sama numero toisessa sarjassa", IDYES);
    Click(d, kTeamRegister);
    EXPECT_EQ(GetDlgItemText(d, kTeamLastName), "Vuokatti 1");
  }});
  EXPECT_EQ(TeamBibs(relay), (std::vector<int>{101}));
  for (int leg = 1; leg <= 3; ++leg) EXPECT_EQ(TeamBibs(relay + leg).size(), 1u) << leg;
  EXPECT_EQ(CompetitorAt(niemi).bib, 101);
}

// A Nro that the class does not give, held in it or typed into a drawn class, is never
// swapped unseen for the number the class gives: the operator is asked before the team is
// made, and No makes none and leaves him on the Nro. What the window proposes itself is a
// number the class gives. The class is asked again after each
// answer: another workstation may take the number offered while the question is open.
TEST_F(RelayTeamsDialogTest, ANroTheClassDoesNotGiveIsAskedAboutBeforeTheTeamIsMade) {
  struct Box {
    std::string text;
    const char* caption;
    int answer;
    bool teamArrivesMeanwhile = false;  // another workstation's team takes the number offered
  };
  const std::string held = "Numero 101 on jo sarjassa VIESTI: Vuokatti 1\nAnnetaanko numero ";
  struct Case {
    const char* what;
    bool drawn;
    const char* typed;
    std::vector<Box> boxes;
    std::vector<int> bibsAfter;  // the class's team bibs in table order
  } cases[] = {
      {"held, Yes", false, "101", {{held + "102?", "Sama numero sarjassa", IDYES}}, {101, 102}},
      {"held, Enter takes the number offered", false, "101", {{held + "102?", "Sama numero sarjassa", kAnswerEnter}},
       {101, 102}},
      {"held, No", false, "101", {{held + "102?", "Sama numero sarjassa", IDNO}}, {101}},
      {"the number offered taken meanwhile", false, "101",
       {{held + "102?", "Sama numero sarjassa", IDYES, true}, {held + "103?", "Sama numero sarjassa", IDYES}},
       {101, 102, 103}},
      {"a drawn class", true, "150",
       {{"Sarja VIESTI on arvottu: numeroa 150 ei anneta\nAnnetaanko numero 100?", "Arvottu sarja", IDYES}},
       {101, 100}},
      {"a free number", false, "120", {}, {101, 120}},
      {"a number the team word cannot hold is told once", false, "9000",
       {{"Joukkueen numero 9000 on suurempi kuin 8191", "Virhe", IDOK}}, {101}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    if (&k != &cases[0]) {
      TearDown();
      SetUp();
    }
    ASSERT_EQ(AddRelayTeam(relay, 101, "Vuokatti Ski", "Vuokatti 1", 0), 0);
    if (k.drawn) ClassAt(relay).flags[0] |= kClassDrawn;
    const size_t shownBefore = ShownMessageBoxes().size();
    Run({[&](Hwnd d) {
      // The class's first number is held: what is proposed is the number the class gives.
      EXPECT_EQ(GetDlgItemInt(d, kTeamNumber), k.drawn ? 100 : 102) << "proposed as the class gives it";
      Type(d, kTeamNumber, k.typed);
      Type(d, kTeamName, "Vuokatti 2");
      for (const Box& b : k.boxes)
        ScriptMessageBox(b.text, b.caption, b.answer, [&b, this] {
          if (b.teamArrivesMeanwhile) AddRelayTeam(relay, 102, "Muualta", "Muualta 1", 0);
        });
      Click(d, kTeamRegister);
      if (k.bibsAfter.size() == 1 && k.boxes.size() == 1 && k.boxes[0].answer == IDNO) {
        EXPECT_EQ(GetFocus(), Item(d, kTeamNumber)) << "back on the Nro";
        EXPECT_EQ(GetDlgItemText(d, kTeamNumber), k.typed);
        EXPECT_EQ(GetDlgItemText(d, kTeamLastName), "");
      }
    }});
    EXPECT_EQ(ShownMessageBoxes().size() - shownBefore, k.boxes.size());
    EXPECT_EQ(TeamBibs(relay), k.bibsAfter);
    for (int leg = 1; leg <= 3; ++leg) EXPECT_EQ(TeamBibs(relay + leg).size(), k.bibsAfter.size()) << leg;
  }
}

// A Nro whose legs' bibs would not fit the bib field (leg number last: Nro * 10 + leg) is
// refused before anything is asked or made, as a team number above 8191 is; a Nro the
// class gives in place of the typed one (held) is refused alike when agreed to.
TEST_F(RelayTeamsDialogTest, ANroWhoseLegBibsDoNotFitIsRefusedAndNoTeamIsMade) {
  ClassAt(relay).flags[0] |= kClassLegPrintedLast;
  ASSERT_EQ(AddRelayTeam(relay, 3276, "Vuokatti Ski", "Vuokatti 1", 0), 0);
  const std::string refused =
      "Joukkueen nro 3277 ei sovi sarjaan VIESTI: osuuksien numerot menisiv\xe4t yli 32767.\n"
      "Suurin sopiva joukkueen nro on 3276.";
  struct Case {
    const char* what;
    const char* typed;
    std::vector<std::pair<std::string, int>> boxes;  // text and answer
  } cases[] = {
      {"typed", "3277", {{refused, IDOK}}},
      {"given by the class for a held Nro", "3276",
       {{"Numero 3276 on jo sarjassa VIESTI: Vuokatti 1\nAnnetaanko numero 3277?", IDYES}, {refused, IDOK}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const int records = Event().CompetitorCount();
    const size_t shownBefore = ShownMessageBoxes().size();
    Run({[&](Hwnd d) {
      Type(d, kTeamNumber, k.typed);
      Type(d, kTeamName, "Vuokatti 2");
      for (const auto& [text, answer] : k.boxes)
        ScriptMessageBox(text, answer == IDOK ? "Virhe" : "Sama numero sarjassa", answer);
      Click(d, kTeamRegister);
      if (k.boxes.size() == 1) EXPECT_EQ(GetFocus(), Item(d, kTeamNumber)) << "back on the Nro";
      EXPECT_EQ(GetDlgItemText(d, kTeamLastName), "") << "no team";
    }});
    EXPECT_EQ(ShownMessageBoxes().size() - shownBefore, k.boxes.size());
    EXPECT_EQ(Event().CompetitorCount(), records) << "no record made";
    EXPECT_EQ(TeamBibs(relay), (std::vector<int>{3276}));
  }
}

// A team of a class of one leg takes a bib free in every class: a bib another class
// holds is asked about alike.
TEST_F(RelayTeamsDialogTest, AOneLegClassAsksAboutABibAnyClassHolds) {
  const int single = CreateClass(0, "SPRINT", 0);
  ClassAt(single).legs = 1;
  AddCompetitor(2, 7, "Niemi Anna", false);
  AddCompetitor(1, 40, "Aho Pekka", false);
  Run({[&](Hwnd d) {
    Hwnd combo = Item(d, kTeamClassCombo);
    for (int k = 0; k < ComboGetCount(combo); ++k)
      if (static_cast<int>(ComboGetItemData(combo, k)) == single) UserSelectItem(combo, k);
    Type(d, kTeamNumber, "7");
    Type(d, kTeamName, "Pari");
    ScriptMessageBox("Numero 7 on jo sarjassa N21: Niemi Anna\nAnnetaanko numero 41?", "Sama numero sarjassa", IDYES);
    Click(d, kTeamRegister);
    EXPECT_EQ(GetDlgItemInt(d, kTeamLastBib), 41);
  }});
  EXPECT_EQ(TeamBibs(single), (std::vector<int>{41, 141})) << "the team and its leg, kept in the class";
}

// Ilmoita without a class chosen says so instead of doing nothing.
TEST_F(RelayTeamsDialogTest, RegisteringWithoutAClassIsTold) {
  Run({[&](Hwnd d) {
    ComboSetCurSel(Item(d, kTeamClassCombo), -1);
    ScriptMessageBox("Valitse sarja", "Lis\xe4tietoa", IDOK);
    Click(d, kTeamRegister);
    EXPECT_EQ(GetFocus(), Item(d, kTeamClassCombo));
  }});
  EXPECT_EQ(Event().CompetitorCount(), 0);
}

TEST_F(RelayTeamsDialogTest, ClubSearchAndItsRefusal) {
  licence_files::WriteDb(WorkFilePath("LISENSSI.DAT"), {{100, "M", 1990, "\"Aho Pekka\"", "\"Vuokatti Ski\"", ""}});
  Run({[&](Hwnd d) {
    Type(d, kTeamClub, "Vu");
    ScriptMessageBox("Liian lyhyt nimi", "Hakutiedossa virhe", IDOK);
    Click(d, kTeamFindClub);
    Type(d, kTeamClub, "vuok");
    Click(d, kTeamFindClub);
    EXPECT_EQ(GetDlgItemText(d, kTeamClub), "Vuokatti Ski");
  }});
  EXPECT_EQ(LicenceDb().db, nullptr) << "closing closes the database";
}

TEST_F(RelayTeamsDialogTest, TheLastTeamIsDeletedWithEveryLeg) {
  EventOutputMask() = 0x80;
  Run({[&](Hwnd d) {
         Type(d, kTeamName, "Poistuva");
         Click(d, kTeamRegister);
         for (int k = 0; k < 4; ++k) ScriptMessageBox("", "", IDYES);
         SetFocus(Item(d, kTeamDelete));
         Click(d, kTeamDelete);
         EXPECT_EQ(GetDlgItemText(d, kTeamLastName), "");
         EXPECT_EQ(Event().CompetitorCount(), 0);
         EXPECT_EQ(RelayTeams().lastTeam, -1);
         for (int id : {kTeamEdit, kTeamDelete}) EXPECT_FALSE(IsWindowEnabled(Item(d, id))) << id << " greyed again";
         EXPECT_EQ(GetFocus(), Item(d, kTeamClub)) << "the focus leaves the greyed button";
         Type(d, kTeamName, "J\xe4\xe4v\xe4");
         Click(d, kTeamRegister);
       }});
  EXPECT_EQ(Event().CompetitorCount(), 4);
  // The last team outlives the window: opened again, the buttons act on it.
  Run({[&](Hwnd d) {
    EXPECT_EQ(GetDlgItemText(d, kTeamLastName), "J\xe4\xe4v\xe4");
    for (int id : {kTeamEdit, kTeamDelete}) EXPECT_TRUE(IsWindowEnabled(Item(d, id))) << id;
  }});
}

// The last team deleted elsewhere while the window shows it (another workstation's
// deletion, applied while the window is open): a press on Korjaa tietoja or Poista finds
// no team and says so by emptying the group and greying both buttons, instead of nothing.
TEST_F(RelayTeamsDialogTest, APressOnATeamGoneMeanwhileGreysTheButtons) {
  for (int pressed : {kTeamEdit, kTeamDelete}) {
    SCOPED_TRACE(pressed);
    if (pressed != kTeamEdit) {
      TearDown();
      SetUp();
    }
    Run({[&](Hwnd d) {
      Type(d, kTeamName, "Poistunut");
      Click(d, kTeamRegister);
      ASSERT_EQ(GetDlgItemText(d, kTeamLastName), "Poistunut");
      DeleteRelayTeam(RelayTeams().lastTeam, true);
      ASSERT_EQ(Event().CompetitorCount(), 0);
      EXPECT_TRUE(IsWindowEnabled(Item(d, pressed))) << "the window has not looked yet";
      Click(d, pressed);
      EXPECT_EQ(GetDlgItemText(d, kTeamLastName), "");
      for (int id : {kTeamEdit, kTeamDelete}) EXPECT_FALSE(IsWindowEnabled(Item(d, id))) << id;
    }});
    EXPECT_EQ(Event().CompetitorCount(), 0);
  }
}

// Poista asks about each of the team's records; while the first question is open another
// workstation deletes a competitor earlier in the table, and the one registered after the
// team moves into the place asked about. The Yes answers take only the team.
TEST_F(RelayTeamsDialogTest, TheLastTeamDeletedWhileADeletionArrivesTakesOnlyTheTeam) {
  EventApply().deleteCompetitorByBib = DeleteCompetitorByBib;
  AddCompetitor(2, 1, "Niemi Anna", false);
  Run({[&](Hwnd d) {
    Type(d, kTeamName, "Poistuva");
    Click(d, kTeamRegister);
    ASSERT_EQ(RelayTeams().lastTeam, 1);
    const int later = AddCompetitor(2, 50, "Lahti Liisa", false);
    ASSERT_EQ(later, 5);
    ScriptMessageBox("", "", IDYES, [] {
      std::string deletion = "DN21   0001";
      ApplyReceivedBlock(deletion);
    });
    for (int k = 0; k < 3; ++k) ScriptMessageBox("", "", IDYES);
    const size_t before = ShownMessageBoxes().size();
    Click(d, kTeamDelete);
    EXPECT_EQ(ShownMessageBoxes().size() - before, 4u) << "one question for each record of the team";
    EXPECT_EQ(RelayTeams().lastTeam, -1);
  }});
  ASSERT_EQ(Event().CompetitorCount(), 1);
  EXPECT_EQ(CompetitorAt(0).bib, 50) << "the one registered after the team stays";
  EventApply().Reset();
}

// No way out of the window asks whether to send: a registered team and its legs go to
// the other workstations with the changes the main window finds, whatever the operator
// would answer.
TEST_F(RelayTeamsDialogTest, EscAsksNothingAndTheTeamGoesOutWithTheFoundChanges) {
  TakeAllAsKnown();
  EventOutputMask() = 0x80;
  ScriptDialog("VIESTIT", [&](Hwnd d) {
    Type(d, kTeamName, "Kotona");
    Click(d, kTeamRegister);
    SendDialogMessage(d, WM_COMMAND, MakeWParam(IDCANCEL, 0), 0);  // Esc
  });
  RegistrationCommand(owner, kCmdRelayTeams, 0, 0);
  ASSERT_EQ(Event().CompetitorCount(), 4);
  FindChanges();
  std::vector<int> made;
  for (const AnnouncedEvent& e : events)
    if (e.kind == 'U' && e.value == 0 && !e.record.empty()) made.push_back(e.index);
  std::sort(made.begin(), made.end());
  EXPECT_EQ(made, (std::vector<int>{0, 1, 2, 3})) << "the team and its three legs";
  EXPECT_EQ(ReadBytes(WorkFilePath("Tikora.log")).find("ei l\xe4htenyt muille koneille"), std::string::npos)
      << ReadBytes(WorkFilePath("Tikora.log"));
}

// "&Korjaa tietoja" that moves the team to another relay class moves its legs with it.
TEST_F(RelayTeamsDialogTest, ATeamMovedInTheSheetTakesItsLegs) {
  const int other = CreateClass(0, "V2", 0);
  ClassAt(other).legs = 3;
  ASSERT_EQ(AddRelayLegClasses(other), 4);
  Run({[&](Hwnd d) {
    Type(d, kTeamName, "Siirtyv\xe4");
    Click(d, kTeamRegister);
    ScriptDialog("KILPAILIJA", [&](Hwnd sheet) {
      Hwnd page = ShowPage(sheet, 0);
      Hwnd combo = Item(page, sheet_ids::kClass);
      for (int k = 0; k < ComboGetCount(combo); ++k)
        if (static_cast<int>(ComboGetItemData(combo, k)) == other) UserSelectItem(combo, k);
      EXPECT_TRUE(PropSheetPressButton(sheet, PSBTN_OK));
    });
    ScriptMessageBox("Vaihdetaanko my\xf6s joukkueen j\xe4senten sarjat ?", "Varmistus", IDYES);
    Click(d, kTeamEdit);
  }});
  const int team = RelayTeams().lastTeam;
  std::vector<int16_t> members(8, -1);
  ASSERT_GE(CheckRelayTeam(team, members, 3), 1);
  for (int leg = 0; leg <= 3; ++leg) EXPECT_EQ(CompetitorAt(members[static_cast<size_t>(leg)]).classIndex, other + leg) << leg;
}

// The team forming window names its controls alike in a namespace of its own, so both
// windows' ids can be used in one file.
TEST(RelayTeamsIds, StandBesideTheTeamFormingWindowsIds) {
  auto kindOf = [](const DialogTemplate& t, int id) {
    const auto at = std::find_if(t.controls.begin(), t.controls.end(), [id](const auto& c) { return c.id == id; });
    return at == t.controls.end() ? WindowKind::Frame : at->kind;
  };
  EXPECT_EQ(kindOf(RelayTeamsTemplate(), kTeamClassCombo), WindowKind::ComboBox);
  EXPECT_EQ(kindOf(TeamFormationTemplate(), team_formation_ids::kTeamClassCombo), WindowKind::ComboBox);
  EXPECT_NE(kTeamClassCombo, team_formation_ids::kTeamClassCombo);
}

// "&Poista" asks about each record of the last team: a leg deleted alone (the others kept
// with No) takes his comment with him, as any competitor's deletion does; the comments of
// the records kept, his team's and the other team's, stay where they are.
TEST_F(RelayTeamsDialogTest, ALegDeletedAloneTakesItsCommentAlong) {
  const int other = AddRelayTeam(relay, 101, "Seura", "Toinen", 0);
  const int team = AddRelayTeam(relay, 102, "Seura", "Poistuva", 0);
  ASSERT_GE(other, 0);
  ASSERT_GE(team, 0);
  RelayTeams().lastTeam = team;
  // As the results room installs it in the program: a deleted competitor's section goes.
  Services().removeCommentSection = [](int i) {
    MoveCommentSection(-1, i, CompetitorAt(i).classIndex, CompetitorAt(i).bib);
  };
  CommentFile().Reset();
  CommentFile().fileName = temp.File("kisa.txt");
  auto section = [](int i) {
    return TrimmedField(ClassAt(CompetitorAt(i).classIndex).code.data(), 6) + "-" + std::to_string(CompetitorAt(i).bib);
  };
  std::vector<std::string> sections;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    sections.push_back(section(i));
    ASSERT_TRUE(ProfileWriteString(sections.back(), "1", "Kommentti " + sections.back(), CommentFile().fileName));
    CompetitorAt(i).flags |= kFlagHasComment;
  }
  const int leg2 = team + 2;
  ASSERT_EQ(CompetitorAt(leg2).leg, 2);
  const std::string gone = section(leg2);
  Run({[&](Hwnd d) {
    // Asked from the team's last record back: leg 3, leg 2, leg 1, the team.
    for (int answer : {IDNO, IDYES, IDNO, IDNO}) ScriptMessageBox("", "Kilpailija poistetaan", answer);
    Click(d, kTeamDelete);
  }});
  EXPECT_TRUE(UnusedScripts().empty());
  ASSERT_EQ(Event().CompetitorCount(), static_cast<int>(sections.size()) - 1);
  std::vector<std::string> kept;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    kept.push_back(section(i));
    EXPECT_EQ(ProfileGetString(kept.back(), "1", "", CommentFile().fileName), "Kommentti " + kept.back());
  }
  EXPECT_EQ(std::find(kept.begin(), kept.end(), gone), kept.end()) << "leg 2 deleted";
  EXPECT_TRUE(ProfileKeys(gone, CommentFile().fileName).empty()) << gone << " left behind";
  std::vector<std::string> held = ProfileSections(CommentFile().fileName);
  std::sort(held.begin(), held.end());
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(held, kept);
  CommentFile().Reset();
}

}  // namespace
}  // namespace tikora
