// ILMO_TILANNE on command 40073: the registered competitors by class and club.
#include "registration/registration_status.h"
#include "registration/club_envelope_dialog.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/text_utils.h"
#include "core/work_folder.h"
#include "platform/ini.h"
#include "platform/window/headless.h"
#include "registration/menu_commands.h"
#include "registration/relay_team_records.h"
#include "registration/tests/sheet_fixture.h"

namespace tikora {
namespace {

using namespace platform;

// Each test queues a script with ScriptDialog and then sends the menu command that opens the
// window. The script runs while RegistrationCommand is at work, so checks on what outlives the
// window come after that call. Three competitors in two classes and two clubs are the common
// ground: Vuokatti Ski has one in each class, so a choice by club cuts across the classes.
class RegistrationStatusTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    // The sort choices outlive the window, as the first test checks, so one test's clicks would
    // otherwise turn the rows of the next.
    RegistrationSort().Reset();
    Add(1, "Virtanen Matti", "Vuokatti Ski", "     300");
    Add(1, "Aho Pekka", "Kalevan Kisa", "     100");
    Add(2, "Berg Anna", "Vuokatti Ski", "     200");
  }
  // The number is the count plus one, which gives 1, 2 and 3 here. The licence is copied as
  // exactly 8 bytes without a terminator, so the text must be padded on the left to that width:
  // five spaces and "300".
  void Add(int cls, const char* name, const char* club, const char* licence) {
    const int i = AddCompetitor(cls, Event().CompetitorCount() + 1, name, false);
    FillField(CompetitorAt(i).club.data(), 36, club);
    std::memcpy(CompetitorAt(i).licence.data(), licence, 8);
  }
  std::vector<std::string> Rows(Hwnd d) {
    std::vector<std::string> rows;
    for (int k = 0; k < ListBoxGetCount(Item(d, kStatusList)); ++k) rows.push_back(ListBoxGetText(Item(d, kStatusList), k));
    return rows;
  }
  // Takes the whole text of an entry, not a part of it, and gives -1 when none matches.
  int ItemOf(Hwnd combo, const std::string& text) {
    for (int k = 0; k < ComboGetCount(combo); ++k)
      if (ComboGetItemText(combo, k) == text) return k;
    return -1;
  }
};

TEST_F(RegistrationStatusTest, ByClassByClubAndByName) {
  ScriptDialog("ILMO_TILANNE", [&](Hwnd d) {
    Hwnd classes = Item(d, kStatusClassCombo);
    Hwnd clubs = Item(d, kStatusClubCombo);
    EXPECT_EQ(ComboGetCount(clubs), 3) << "..Kaikki and two clubs";
    // The whole situation at once, its count too.
    EXPECT_EQ(ComboGetCurSel(clubs), ItemOf(clubs, "..Kaikki"));
    EXPECT_EQ(ComboGetCurSel(classes), ItemOf(classes, "..Kaikki"));
    EXPECT_EQ(Rows(d), (std::vector<std::string>{"100; Aho Pekka", "200; Berg Anna", "300; Virtanen Matti"}));
    EXPECT_EQ(GetDlgItemInt(d, kStatusCount), 3);
    // The class stays at ..Kaikki, so the club brings one competitor from class 1 and one from
    // class 2, and only Kalevan Kisa's row goes.
    ASSERT_TRUE(UserSelectItem(clubs, ItemOf(clubs, "Vuokatti Ski")));
    EXPECT_EQ(Rows(d), (std::vector<std::string>{"200; Berg Anna", "300; Virtanen Matti"}));
    // The first click puts the name before the licence. The second turns surname-first off, as the
    // rows above began with it on: "Berg Anna" becomes "Anna Berg".
    Click(d, kStatusNameFirst);
    Click(d, kStatusSurnameFirst);
    EXPECT_EQ(Rows(d), (std::vector<std::string>{"Anna Berg; 200", "Matti Virtanen; 300"}));
    Click(d, kStatusBack);
  });
  EXPECT_EQ(RegistrationCommand(owner, kCmdRegistrationStatus, 0, 0), 0);
  EXPECT_TRUE(RegistrationSort().nameFirst) << "kept for the next opening";
}

// "Kappalemäärä" counts who registered: a relay team once, not its leg rows, which are
// listed under it. Two teams of three legs beside the three skiers, as a whole and by
// the relay class; a club's count the same way.
TEST_F(RegistrationStatusTest, TheCountTakesARelayTeamOnceWithoutItsLegRows) {
  const int relay = CreateClass(0, "VIESTI", 0);
  ASSERT_GT(relay, 0);
  // Set before the teams are added: each team then takes four records, its own and one for each of
  // the three legs.
  ClassAt(relay).legs = 3;
  ASSERT_GE(AddRelayTeam(relay, 101, "Vuokatti Ski", "Vuokatti 1", 0), 0);
  ASSERT_GE(AddRelayTeam(relay, 102, "Kalevan Kisa", "Kalevan Kisa 1", 0), 0);
  struct Case {
    const char* className;
    const char* club;
    int rows;
    int count;
  };
  // Rows and count part only where teams are listed. The whole is 3 + 8 = 11 rows but 5
  // registered; Vuokatti Ski has two skiers and one team, 6 rows but 3 registered.
  const Case cases[] = {
      {"..Kaikki", "..Kaikki", 3 + 2 * 4, 3 + 2},
      {"VIESTI", "..Kaikki", 2 * 4, 2},
      {"..Kaikki", "Vuokatti Ski", 2 + 4, 2 + 1},
  };
  ScriptDialog("ILMO_TILANNE", [&](Hwnd d) {
    Hwnd classes = Item(d, kStatusClassCombo);
    Hwnd clubs = Item(d, kStatusClubCombo);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.className) + " / " + c.club);
      int shown = -1;
      // The class is found by a part of its entry's text, so the entry may hold more than the
      // name; the first match is taken.
      for (int k = 0; k < ComboGetCount(classes) && shown < 0; ++k)
        if (ComboGetItemText(classes, k).find(c.className) != std::string::npos) shown = k;
      ASSERT_GE(shown, 0) << c.className;
      // Both combos are chosen anew for every case, so that the VIESTI choice of the second does
      // not narrow the third.
      ASSERT_TRUE(UserSelectItem(classes, shown));
      ASSERT_TRUE(UserSelectItem(clubs, ItemOf(clubs, c.club)));
      EXPECT_EQ(static_cast<int>(Rows(d).size()), c.rows);
      EXPECT_EQ(GetDlgItemInt(d, kStatusCount), c.count);
    }
    Click(d, kStatusBack);
  });
  EXPECT_EQ(RegistrationCommand(owner, kCmdRegistrationStatus, 0, 0), 0);
}

// The entry lists the window writes, by club and by class (names turned the second
// time, alphabetical by surname), as the files a web server is given.
TEST_F(RegistrationStatusTest, TheEntryListsByClubAndByClassMatchTheirGoldenFiles) {
  // A fourth competitor with letters outside ASCII in both name and club, as single Latin-1 bytes.
  // Each escape is followed by a letter that is no hex digit, which ends it after two digits.
  Add(2, "\xc4ij\xe4l\xe4 \xd6rjan", "IF L\xe4nken", "     400");
  const std::string byClub = temp.File("ilmo_seurat.html");
  const std::string byClass = temp.File("ilmo_sarjat.html");
  ScriptDialog("ILMO_TILANNE", [&](Hwnd d) {
    // The answer to the file dialog must be waiting before the click that opens it.
    ScriptFileDialog(byClub);
    Click(d, kStatusWebByClub);
    Click(d, kStatusNameFirst);
    Click(d, kStatusSurnameFirst);
    ScriptFileDialog(byClass);
    Click(d, kStatusWebByClass);
    Click(d, kStatusBack);
  });
  EXPECT_EQ(RegistrationCommand(owner, kCmdRegistrationStatus, 0, 0), 0);
  ExpectGolden("registration_status_by_club.golden", ReadBytes(byClub));
  ExpectGolden("registration_status_by_class.golden", ReadBytes(byClass));
}

// SEURA_HOMMAT on command 1052: the clubs and districts, and its settings kept.
TEST_F(RegistrationStatusTest, ClubDialogListsClubsAndKeepsItsSettings) {
  ClubEnvelopes().Reset();
  // The field is filled to its 6 characters with spaces. Only the first competitor gets a
  // district; the others fall under "--", which the combo lists but the status line leaves out of
  // its count.
  std::memcpy(CompetitorAt(0).nation.data(), "ISS   ", 6);
  ScriptDialog("SEURA_HOMMAT", [&](Hwnd d) {
    EXPECT_EQ(GetDlgItemText(d, kClubsStatus), "Kisassa mukana 2 seuraa 1 piirist\xe4");
    EXPECT_EQ(ListBoxGetCount(Item(d, kClubsList)), 2);
    EXPECT_EQ(ComboGetCount(Item(d, kClubsDistricts)), 2) << "ISS and --";
    // Row 1 is the second club, after Kalevan Kisa.
    ASSERT_TRUE(UserSelectItem(Item(d, kClubsList), 1));
    EXPECT_EQ(GetDlgItemText(d, kClubsChosen), "Vuokatti Ski");
    EXPECT_EQ(ListBoxGetCount(Item(d, kClubsMembers)), 2);
    Click(d, kClubsOwnPage);
    EXPECT_FALSE(IsWindowEnabled(Item(d, kClubsMinimumLines)));
    Click(d, kClubsDone);
  });
  EXPECT_EQ(RegistrationCommand(owner, kCmdClubEnvelopes, 0, 0), 0);
  // Read back from the ini file, whereas ownPage below is read from memory. The script never types
  // this 120.
  EXPECT_EQ(ProfileGetString("Tulostus", "Pussituslistankoko", "", WorkFilePath("Tikora.ini")), "120");
  EXPECT_TRUE(ClubEnvelopes().ownPage);
}

}  // namespace
}  // namespace tikora
