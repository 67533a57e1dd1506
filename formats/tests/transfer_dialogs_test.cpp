/*
 * Plays an operator through the transfer-format and search-and-change dialogs, and runs the
 * relay-team file import and its licence check. Dialog scripts, file choices and message-box
 * answers are queued first and used up when the command or import runs, so they are queued in the
 * order the program will ask. The checks then read the event records, the ini and comments files,
 * the exported file, the announced changes or the printed check list. Transfer columns, search
 * settings, print state and the licence database are shared by the whole process, so the tests
 * reset what they touch.
 */
#include "formats/transfer_dialogs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/found_changes.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "formats/dialog_templates.h"
#include "formats/menu_commands.h"
#include "formats/relay_team_file.h"
#include "network/event_output.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/headless.h"
#include "registration/licence_db.h"
#include "registration/tests/licence_files.h"
#include "results/comments.h"
#include "results/print_layer.h"
#include "results/tests/list_competition.h"
#include "results/tests/results_fixture.h"
#include "results/transfer_params.h"

namespace tikora {
namespace {

using namespace platform;
using testing::ListCompetition;

// Each test starts with class H21 and three runners whose record indexes 0, 1 and 2 belong to bibs
// 1, 2 and 3; many expectations below are written as these indexes. The tests that need an empty
// event reset it themselves.
class TransferDialogsTest : public testing::ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    // Column and search settings outlive a test, so they are cleared here and again in TearDown;
    // otherwise the columns or conditions of one test would show up in the next dialog.
    TransferColumns() = TransferColumnsData{};
    SearchAndChange().Reset();
    Setting("Excel", "Kansio", dir_.path().string());
    h21 = build.Class("H21", "Miehet", 10, 'V');
    Runner(1, "Virtanen Matti", "FIN", 1985);
    Runner(2, "Koski Aino", "SWE", 1990);
    Runner(3, "Niemi Anna", "FIN", 2001);
  }
  void TearDown() override {
    TransferColumns() = TransferColumnsData{};
    SearchAndChange().Reset();
    ResultsTest::TearDown();
  }
  // Returns the record's index, not its bib. Start and finish are 0, so a test that needs a result
  // sets the times itself.
  int Runner(int bib, const char* name, const char* nation, int year) {
    const int i = build.Add(h21, bib, name, "Kiri", 0, 0);
    ListCompetition::Text(CompetitorAt(i).nation.data(), 6, nation);
    CompetitorAt(i).yearOfBirth = static_cast<int16_t>(year);
    return i;
  }
  // Finds the row by the field code kept as its item data, so the test does not depend on the
  // order or wording of the list. A code that is not listed leaves the selection as it was.
  static void ChooseField(Hwnd d, int code) {
    const Hwnd list = GetDlgItem(d, kSacFields);
    for (int row = 0; row < ListBoxGetCount(list); ++row)
      if (ListBoxGetItemData(list, row) == code) UserSelectItem(list, row);
  }
  // Lists the competitors whose field `code` lies from `lower` to `upper`.
  static void Search(Hwnd d, int code, const char* lower, const char* upper) {
    // The field is chosen before the condition button is pressed, since the condition is made for
    // the field selected at that moment; the bounds are typed after that.
    ChooseField(d, code);
    UserClick(GetDlgItem(d, kSacConditionButton));
    UserSetText(GetDlgItem(d, kSacLower), lower);
    UserSetText(GetDlgItem(d, kSacUpper), upper);
    UserClick(GetDlgItem(d, kSacSearch));
  }
  ListCompetition build;
  int h21 = 0;
};

TEST_F(TransferDialogsTest, TheColumnTableIsBuiltSavedAndUsedForBothWays) {
  const std::string file = dir_.File("siirto.csv");
  // The dialog asks for a file twice, once to write and once to read back, and both answers name
  // the same file.
  ScriptFileDialog(file);
  ScriptFileDialog(file);
  ScriptMessageBox("Luettu rivej\xe4 3, lis\xe4tty 0, muutettu 3 kilpailijaa", "Tilastot", IDOK);
  ScriptDialog("EXCEL_PARAMETRIT", [&](Hwnd d) {
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 371)));
    for (int code : {'c', 'a'}) {  // each goes before the selected column: bib, then name
      ChooseField(d, code);
      UserClick(GetDlgItem(d, 375));
    }
    // The class goes before the bib, which went before the name, so the columns end up as b, a, c.
    // That is why Field_1 starts with 98, the character code of 'b', and the written row begins
    // with H21.
    ChooseField(d, 'b');
    UserClick(GetDlgItem(d, 375));
    EXPECT_EQ(ListBoxGetCount(GetDlgItem(d, 122)), 3);
    EXPECT_EQ(ListBoxGetText(GetDlgItem(d, 122), 0).substr(0, 3), " 1 ");
    // The delimiter is typed as a hexadecimal code after an x. The ini keeps it as "09" without
    // the x, and the file is written with tabs.
    UserSetText(GetDlgItem(d, 1102), "x09");
    UserClick(GetDlgItem(d, 1524));  // match by the key
    UserClick(GetDlgItem(d, 346));   // bib
    UserClick(GetDlgItem(d, 371));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 371)));
    UserClick(GetDlgItem(d, 379));   // write
    UserClick(GetDlgItem(d, 372));   // and read back
    UserClick(GetDlgItem(d, IDOK));
  });
  EXPECT_EQ(FormatsCommand(0, 1143, 0, 0), 0);
  EXPECT_EQ(ProfileGetString("Excel", "Delimiter", "", Ini()), "09");
  EXPECT_EQ(ProfileGetString("Excel", "Key", "", Ini()), "97");
  EXPECT_EQ(ProfileGetString("Excel", "Field_1", "", Ini()).substr(0, 2), "98");
  // The first 22 bytes are already a competitor's row: the export puts no heading line before the
  // data.
  EXPECT_EQ(ReadFile(file).substr(0, 22), "H21\t1\tVirtanen Matti\r\n");
  // Reading the file back matched each row to its competitor by bib, so nobody was added.
  EXPECT_EQ(Event().CompetitorCount(), 3);
  // Opened again, the delimiter shows as it was typed.
  ScriptDialog("EXCEL_PARAMETRIT", [&](Hwnd d) {
    EXPECT_EQ(GetDlgItemText(d, 1102), "x09");
    EXPECT_EQ(IsDlgButtonChecked(d, 346), BST_CHECKED);
    UserClick(GetDlgItem(d, IDOK));
  });
  ShowExcelParamsDialog(0);
}

// Values are compared as blank-padded text, so "FIN" followed by blanks sorts above an upper bound
// of "FIN" but below "FINZ", because Z sorts after a blank. A leading * lets the bounds match a
// later word of the name. In the last check "and" binds first: FIN and the 1980s gives record 0,
// or SWE adds record 1. Had "or" bound first, only record 0 would be left.
TEST_F(TransferDialogsTest, ConditionsCompareByTheirFieldsAndAndBindsBeforeOr) {
  auto find = [](std::vector<FieldCondition> c) { return ListMatchingCompetitors(c); };
  EXPECT_EQ(find({{1, "FIN", "FIN"}}), std::vector<int>{});  // the field's blanks sort above
  EXPECT_EQ(find({{1, "FIN", "FINZ"}}), (std::vector<int>{0, 2}));
  EXPECT_EQ(find({{14, "1980", "1989"}}), std::vector<int>{0});
  EXPECT_EQ(find({{'c', "*Aino", "*Aino"}}), std::vector<int>{});  // a word then blanks
  EXPECT_EQ(find({{'c', "*Aino", "*AinoZ"}}), std::vector<int>{1});
  // FIN and born in the 1980s, or from SWE.
  EXPECT_EQ(find({{1, "FIN", "FINZ", true}, {14, "1980", "1989", false}, {1, "SWE", "SWEZ"}}),
            (std::vector<int>{0, 1}));
}

TEST_F(TransferDialogsTest, SearchAndChangeSetsAFieldOfTheListedCompetitors) {
  ScriptMessageBox("Ei erikseen valittuja, muutetaanko kaikki listallaolijat ?", "Lis\xe4tietoa", IDYES);
  // This only queues the script. It runs when command 40268 opens the dialog, after the counter
  // has been read and the observer set below.
  ScriptDialog("MANIPULAATTORI", [&](Hwnd d) {
    Search(d, 1, "FIN", "FINZ");
    EXPECT_EQ(GetDlgItemText(d, kSacCount), "2");
    ChooseField(d, 'f');
    UserClick(GetDlgItem(d, kSacChangeField));
    UserSetText(GetDlgItem(d, kSacValue), "Vuokatin Urheilijat");
    UserClick(GetDlgItem(d, kSacSet));
    UserClick(GetDlgItem(d, kSacDone));
  });
  const uint16_t before = Event().changeCounter.Value();
  std::vector<std::pair<char, int>> announced;
  EventOutputMask() = 0x80;
  // Takes the present records as the baseline, so that FindChanges afterwards reports only what
  // the command altered.
  TakeAllAsKnown();
  EventOutput().observer = [&](const AnnouncedEvent& e) { announced.push_back({e.kind, e.index}); };
  EXPECT_EQ(FormatsCommand(0, 40268, 0, 0), 0);
  FindChanges();  // as the main window does after every command
  // The observer holds a reference to the local vector `announced`, so the output is reset while
  // that vector still exists.
  EventOutput().Reset();
  // Each changed club is told once, as its club record.
  EXPECT_EQ(announced, (std::vector<std::pair<char, int>>{{'U', 0}, {'U', 2}}));
  EXPECT_EQ(std::string(CompetitorAt(0).club.data(), 19), "Vuokatin Urheilijat");
  EXPECT_EQ(std::string(CompetitorAt(1).club.data(), 4), "Kiri");
  EXPECT_EQ(std::string(CompetitorAt(2).club.data(), 19), "Vuokatin Urheilijat");
  // The counter moves at least once for each of the two changed records; the exact number is left
  // open.
  EXPECT_GE(Event().changeCounter.Value(), before + 2);
  EXPECT_EQ(SearchAndChange().conditions[0], 1);  // kept for the next time
}

// What follows from a field set in the search-and-change window follows at once, as from
// the competitor sheet: the result from a time, the comment and the class counts from a
// bib or class. A workstation receiving the change works the same out.
TEST_F(TransferDialogsTest, SearchAndChangeCarriesWhatFollowsFromTheFieldItSets) {
  const int d21 = build.Class("D21", "Naiset 21", 5, 'P');
  CommentFile().fileName = dir_.File("kisa.txt");
  // The cases build on each other and must stay in this order. Starting at 10:00, a finish of
  // 10.30 gives 180000; moving the start to 10.10 leaves 120000, which the bib and class changes
  // then keep. The comment's section goes from H21-1 to H21-7 to D21-7 as the bib and then the
  // class change.
  struct Case {
    const char* name;
    int field;
    const char* value;
    TimeValue total;      // of the first competitor afterwards
    const char* section;  // where its comment is afterwards
    int h21Count, d21Count;
  } cases[] = {
      {"finish", 'h', "10.30.00,00", 180000, "H21-1", 3, 0},
      {"start", 'g', "10.10.00,00", 120000, "H21-1", 3, 0},
      {"bib", 'a', "7", 120000, "H21-7", 3, 0},
      {"class", 'b', "D21", 120000, "D21-7", 2, 1},
  };
  CompetitorAt(0).startTime = 3600000;
  CompetitorAt(0).flags |= kFlagHasComment;
  ProfileWriteString("H21-1", "1", "Protesti", CommentFile().fileName);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ScriptDialog("MANIPULAATTORI", [&](Hwnd d) {
      // "Virtanen Matti" sorts between the two bounds because M comes before Z, so just this one
      // competitor is listed.
      Search(d, 'c', "Virtanen", "Virtanen Z");
      ASSERT_EQ(GetDlgItemText(d, kSacCount), "1");
      // With a row selected the change applies to it alone, and the question about changing the
      // whole list is not asked; no answer is scripted for it.
      UserSelectItem(GetDlgItem(d, kSacList), 0);
      ChooseField(d, k.field);
      UserClick(GetDlgItem(d, kSacChangeField));
      UserSetText(GetDlgItem(d, kSacValue), k.value);
      UserClick(GetDlgItem(d, kSacSet));
      UserClick(GetDlgItem(d, kSacDone));
    });
    EXPECT_EQ(FormatsCommand(0, 40268, 0, 0), 0);
    EXPECT_EQ(CompetitorAt(0).totalTime, k.total);
    EXPECT_EQ(ProfileGetString(k.section, "1", "-", CommentFile().fileName), "Protesti");
    // A single section shows that the comment was moved to its new name and not copied, which
    // would leave the old section behind.
    EXPECT_EQ(ProfileSections(CommentFile().fileName).size(), 1u);
    EXPECT_TRUE(CompetitorAt(0).flags & kFlagHasComment);
    EXPECT_EQ(ClassAt(h21).athletes, k.h21Count);
    EXPECT_EQ(ClassAt(d21).athletes, k.d21Count);
  }
}

// Two records of one class, bib and leg could not be told apart by a typed finish nor by
// another workstation: a bib or class that would make them is refused and told, and the
// record keeps what it had; the ones changed before it stay changed.
TEST_F(TransferDialogsTest, SearchAndChangeRefusesABibAnotherOfTheClassWears) {
  const int d21 = build.Class("D21", "Naiset 21", 5, 'P');
  // Laine Eeva wears bib 1 in D21, the number Virtanen Matti wears in H21, which makes the clash
  // of the second case. Her nation is NOR so that the search for FIN does not list her.
  ListCompetition::Text(CompetitorAt(build.Add(d21, 1, "Laine Eeva", "Kiri", 0, 0)).nation.data(), 6, "NOR");
  // The two listed are set last first: Niemi Anna, then Virtanen Matti.
  struct Case {
    const char* name;
    int field;
    const char* value;
    const char* told;
    // In the first case Niemi Anna gets bib 4, and Virtanen Matti is then refused because she
    // wears it. The second case starts from there: she moves to D21 with 4, which is free, while
    // his 1 is taken by Laine Eeva.
    std::vector<std::pair<int, int>> classAndBib;  // of the three runners afterwards
  } cases[] = {
      {"a bib given to two", 'a', "4", "Numero 4 on jo sarjassa H21: Niemi Anna\nKilpailijaa Virtanen Matti ei muutettu.",
       {{h21, 1}, {h21, 2}, {h21, 4}}},
      {"a class with the bib", 'b', "D21", "Numero 1 on jo sarjassa D21: Laine Eeva\nKilpailijaa Virtanen Matti ei muutettu.",
       {{h21, 1}, {h21, 2}, {d21, 4}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ScriptMessageBox("Ei erikseen valittuja, muutetaanko kaikki listallaolijat ?", "Lis\xe4tietoa", IDYES);
    ScriptMessageBox(k.told, "Sama numero samassa sarjassa", IDOK);
    ScriptDialog("MANIPULAATTORI", [&](Hwnd d) {
      Search(d, 1, "FIN", "FINZ");
      ASSERT_EQ(GetDlgItemText(d, kSacCount), "2");
      ChooseField(d, k.field);
      UserClick(GetDlgItem(d, kSacChangeField));
      UserSetText(GetDlgItem(d, kSacValue), k.value);
      UserClick(GetDlgItem(d, kSacSet));
      UserClick(GetDlgItem(d, kSacDone));
    });
    EXPECT_EQ(FormatsCommand(0, 40268, 0, 0), 0);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(std::make_pair(static_cast<int>(CompetitorAt(i).classIndex), static_cast<int>(CompetitorAt(i).bib)),
                k.classAndBib[static_cast<size_t>(i)])
          << i;
  }
}

// Two deletes shift the record indexes under a shown list. The list holds indexes, so writing
// through an outdated one would change the wrong competitor or go past the end of the table.
TEST_F(TransferDialogsTest, SearchAndChangeNeverWritesToARecordItsListNoLongerShows) {
  ScriptMessageBox("", "Kilpailija poistetaan", IDYES);
  ScriptMessageBox("Ei erikseen valittuja, muutetaanko kaikki listallaolijat ?", "Lis\xe4tietoa", IDYES);
  ScriptMessageBox("", "Lis\xe4tietoa", IDOK);  // the list had changed
  ScriptMessageBox("Ei erikseen valittuja, muutetaanko kaikki listallaolijat ?", "Lis\xe4tietoa", IDYES);
  ScriptDialog("MANIPULAATTORI", [&](Hwnd d) {
    Search(d, 1, "FIN", "FINZ");
    ASSERT_EQ(GetDlgItemText(d, kSacCount), "2");
    // Deleting the first listed moves the later records down: the list follows.
    UserSelectItem(GetDlgItem(d, kSacList), 0);
    UserClick(GetDlgItem(d, kSacDelete));
    EXPECT_EQ(GetDlgItemText(d, kSacCount), "1");
    // Niemi Anna was record 2 and moved to 1 when the record before her went. The next delete
    // calls the table directly, past the dialog, so she becomes record 0 while the list still says
    // 1.
    EXPECT_EQ(ListBoxGetItemData(GetDlgItem(d, kSacList), 0), 1);
    // A delete from elsewhere (another workstation) while the list is shown.
    ASSERT_GE(DeleteCompetitor(0, true), 0);
    ChooseField(d, 'f');
    UserClick(GetDlgItem(d, kSacChangeField));
    UserSetText(GetDlgItem(d, kSacValue), "Vuokatti");
    UserClick(GetDlgItem(d, kSacSet));  // refused: the list is made again
    EXPECT_EQ(std::string(CompetitorAt(0).club.data(), 4), "Kiri");
    // The refused press wrote nothing but listed the competitors again, now with index 0; the
    // second press therefore asks its question anew and reaches the right record.
    EXPECT_EQ(ListBoxGetItemData(GetDlgItem(d, kSacList), 0), 0);
    UserClick(GetDlgItem(d, kSacSet));
    UserClick(GetDlgItem(d, kSacDone));
  });
  EXPECT_EQ(FormatsCommand(0, 40268, 0, 0), 0);
  ASSERT_EQ(Event().CompetitorCount(), 1);
  EXPECT_EQ(std::string(CompetitorAt(0).name.data(), 10), "Niemi Anna");
  EXPECT_EQ(std::string(CompetitorAt(0).club.data(), 8), "Vuokatti");
}

// Both deletes ask, the whole list's and each competitor's; Enter, their default, deletes
// nobody.
TEST_F(TransferDialogsTest, EnterOnTheDeleteQuestionsDeletesNobody) {
  const int competitors = Event().CompetitorCount();
  ScriptMessageBox("Ei valittuja, poistetaanko kaikki listallaolijat ?", "Lis\xe4tietoa", kAnswerEnter);
  ScriptMessageBox("", "Kilpailija poistetaan", kAnswerEnter);
  ScriptDialog("MANIPULAATTORI", [&](Hwnd d) {
    Search(d, 1, "FIN", "FINZ");
    ASSERT_EQ(GetDlgItemText(d, kSacCount), "2");
    UserClick(GetDlgItem(d, kSacDelete));  // none chosen: the whole list
    // With a row selected the second question comes instead, the one asked for each competitor.
    // Both paths have to be tried, since each has its own message box and its own default button.
    UserSelectItem(GetDlgItem(d, kSacList), 0);
    UserClick(GetDlgItem(d, kSacDelete));
    EXPECT_EQ(GetDlgItemText(d, kSacCount), "2");
    UserClick(GetDlgItem(d, kSacDone));
  });
  EXPECT_EQ(FormatsCommand(0, 40268, 0, 0), 0);
  EXPECT_EQ(Event().CompetitorCount(), competitors);
}

TEST_F(TransferDialogsTest, ARelayTeamFileBuildsTheRelayAndItsLegClasses) {
  // Empties the event of the fixture's class and runners, so that the class numbers and record
  // counts below come from the file alone.
  Event().Reset(200, 20);
  TransferColumns().delimiter = ';';
  const std::string path = dir_.File("viesti.csv");
  std::ofstream(path, std::ios::binary)
      << "Sarja;x;Seura;Nimi;x;Maksu;Osuus1;x;Osuus2;x;Osuus3;x;Osuus4\r\n"
         "H21;;Kiri;1;;120;Eka Juoksija;;Toka Juoksija;;Kolmas Juoksija;;Nelj\xe4s Juoksija\r\n"
         "VIESTI;;Sisu;;;0;A B;;C D;;E F;;G H\r\n";
  ScriptMessageBox("H21-V", "Uusi sarja on lis\xe4tty", IDOK);
  ScriptMessageBox("", "Lisenssikantaa ei ole k\xe4yt\xf6ss\xe4", IDOK);  // told once
  ScriptMessageBox("VIESTI-V", "Uusi sarja on lis\xe4tty", IDOK);
  // Each of the two rows makes five records, a team and its four legs, hence 10 added.
  ScriptMessageBox("Luettu rivej\xe4 2, lis\xe4tty 10, muutettu 0 kilpailijaa", "Tilastot", IDOK);  // teams and legs
  // The return value is the number of legs the file has, 4 here, and not the number of rows or
  // records.
  EXPECT_EQ(ImportRelayTeamsFile(0, path, 0), 4);
  std::vector<std::string> codes;
  for (int cls = 1; cls <= Event().ClassCount(); ++cls)
    codes.push_back(std::string(ClassAt(cls).code.data(), static_cast<size_t>(TrimmedLength(ClassAt(cls).code.data(), 6))));
  // A class code holds six characters. H21 leaves room for "-V" and "-1", but "VIESTI-V" is cut to
  // VIESTI, and its leg classes shorten the stem to VIES before the digit.
  EXPECT_EQ(codes, (std::vector<std::string>{"H21-V", "H21-1", "H21-2", "H21-3", "H21-4", "VIESTI", "VIES1",
                                             "VIES2", "VIES3", "VIES4"}));
  const int relay = 1;
  EXPECT_EQ(ClassAt(relay).legs, 4);
  int team = -1;
  for (int i = 0; i < Event().CompetitorCount(); ++i)
    if (CompetitorAt(i).classIndex == relay && CompetitorAt(i).leg == 0) team = i;
  ASSERT_GE(team, 0);
  EXPECT_EQ(std::string(CompetitorAt(team).name.data(), 6), "Kiri 1");
  // The legs are stored right after their team in leg order, so team + 2 is the second leg. The
  // team's own name joins the club and the name column: "Kiri 1".
  EXPECT_EQ(std::string(CompetitorAt(team + 2).name.data(), 13), "Toka Juoksija");
  EXPECT_EQ(CompetitorAt(team + 2).leg, 2);
}

// Each runner is looked up in the licence database by name: one match fills the runner
// (an old record's name replaces the runner's, printed "Vanha"), several are each printed
// "L\xf6ytyi" and listed, none lists the runner's own check record.
TEST_F(TransferDialogsTest, RelayRunnersAreCheckedAgainstTheLicenceDatabase) {
  // Drops whatever database an earlier test left in use, so the lookups meet the file written
  // next; the reset after the printing does the same for later tests.
  LicenceDb().Reset();
  licence_files::WriteDb(WorkFilePath("LISENSSI.DAT"),
                         {{100, "\"M21\"", 1990, "\"Aho Antti\"", "\"Kiri\"", ""},
                          {200, "\"M21\"", 1985, "\"*Berg Bo\"", "\"Sisu\"", ""},
                          {300, "\"M21\"", 1980, "\"Carlsson Carl\"", "\"IF Lanken\"", ""},
                          {301, "\"M21\"", 1981, "\"Carlsson Carl\"", "\"Kalevan Kisa\"", ""}});
  // The runners are entered without a year of birth, so the 1990 checked below can only have come
  // from the licence record.
  const int aho = Runner(11, "Aho Antti", "FIN", 0), berg = Runner(12, "Berg Bo", "FIN", 0),
            carl = Runner(13, "Carlsson Carl", "FIN", 0), dahl = Runner(14, "Dahl Dan", "FIN", 0);
  WindowDescription description;
  description.style = 0;
  // The matcher takes a window and the id of a list box in it, so a bare window with one list
  // stands in for a dialog.
  const Hwnd owner = CreateWindowFrom(description);
  constexpr int kList = 77;
  ASSERT_TRUE(CreateControl(owner, WindowKind::ListBox, kList, "", WS_CHILD | WS_VISIBLE, Rect{0, 0, 200, 100}));
  const std::string printed = dir_.File("tarkistus.txt");
  PrintState().printMode = kPrintModeFile;
  PrintState().printStream = std::fopen(printed.c_str(), "wb");
  PrintState().printLineNo = 1;
  // The return value is the number of licence records of that name: one for Aho and for Berg, two
  // for Carlsson, none for Dahl.
  EXPECT_EQ(MatchRelayRunner(aho, 10, owner, kList), 1);
  EXPECT_EQ(MatchRelayRunner(berg, 10, owner, kList), 1);
  EXPECT_EQ(MatchRelayRunner(carl, 10, owner, kList), 2);
  EXPECT_EQ(MatchRelayRunner(dahl, 10, owner, kList), 0);
  // The stream has to be closed before the file is read back, or text still held in its buffer
  // would be absent from the checks.
  std::fclose(PrintState().printStream);
  PrintState().printStream = nullptr;
  PrintState().printMode = kPrintModeNone;
  LicenceDb().Reset();

  EXPECT_EQ(std::string(CompetitorAt(aho).licence.data(), 8), "     100");
  EXPECT_EQ(CompetitorAt(aho).yearOfBirth, 1990);
  EXPECT_EQ(std::string(CompetitorAt(berg).name.data(), 8), "*Berg Bo");
  std::vector<std::string> listed;
  for (int row = 0; row < ListBoxGetCount(GetDlgItem(owner, kList)); ++row)
    listed.push_back(ListBoxGetText(GetDlgItem(owner, kList), row));
  // Only unsettled runners are listed: a row for each candidate of Carlsson with club and licence
  // number, and Dahl with his own club and licence 0. Aho and Berg were filled in from their
  // single match.
  EXPECT_EQ(listed, (std::vector<std::string>{" Carlsson Carl;IF Lanken;300", " Carlsson Carl;Kalevan Kisa;301",
                                              " Dahl Dan;Kiri;0"}));
  std::string text;
  ASSERT_TRUE(ReadWholeFile(printed, &text));
  EXPECT_NE(text.find("     200  H21     *Berg Bo                  Sisu"), std::string::npos) << text;
  EXPECT_NE(text.find("Vanha"), std::string::npos) << text;
  EXPECT_NE(text.find("     300  H21     Carlsson Carl             IF Lanken                 L\xf6ytyi"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("     301  H21     Carlsson Carl"), std::string::npos) << text;
  EXPECT_EQ(text.find("Dahl"), std::string::npos) << "nothing to check is printed";
  DestroyWindow(owner);
}

TEST_F(TransferDialogsTest, TheTemplatesHaveNoOverlappingControls) {
  // Every overlap is reported as a failure of its own with both control ids, so one run shows all
  // the pairs to move apart.
  for (const DialogTemplate* t : {&TransferFormatTemplate(), &SearchAndChangeTemplate()})
    for (const ControlOverlap& o : FindOverlappingControls(*t)) ADD_FAILURE() << t->name << ": " << o.firstId << " / " << o.secondId;
}

}  // namespace
}  // namespace tikora

namespace tikora {
namespace {

// Comparing the whole vector fixes the order as well, and fails on a template that is absent,
// repeated or new; a new dialog has to be added here too.
TEST(FormatsDialogTemplates, EveryTemplateIsListedOnceWithItsName) {
  std::vector<std::string> names;
  for (const platform::DialogTemplate* t : FormatsDialogTemplates()) names.push_back(t->name);
  EXPECT_EQ(names, (std::vector<std::string>{"EXCEL_PARAMETRIT", "MANIPULAATTORI", "FISPOINTS", "FIS_KANSI",
                                             "DOR_KANSI"}));
}

// A relay-team file's runners the licence database does not know ("Ei lis #") or knows
// several times ("Etsitty") are printed on the check list, and the list's page is ended
// when the file is read.
TEST_F(TransferDialogsTest, ARelayTeamFilePrintsItsUnsettledRunnersAndEndsThePage) {
  Event().Reset(200, 20);
  TransferColumns().delimiter = ';';
  LicenceDb().Reset();
  licence_files::WriteDb(WorkFilePath("LISENSSI.DAT"),
                         {{100, "\"M21\"", 1990, "\"Aho Antti\"", "\"Kiri\"", ""},
                          {300, "\"M21\"", 1980, "\"Carlsson Carl\"", "\"IF Lanken\"", ""},
                          {301, "\"M21\"", 1981, "\"Carlsson Carl\"", "\"Kalevan Kisa\"", ""}});
  const std::string path = dir_.File("viesti.csv");
  // The one row covers the three outcomes: Aho has one licence record, Carlsson two and Dahl none.
  std::ofstream(path, std::ios::binary) << "Sarja;x;Seura;Nimi;x;Maksu;Osuus1;x;Osuus2;x;Osuus3\r\n"
                                           "H21;;Kiri;1;;0;Aho Antti;;Carlsson Carl;;Dahl Dan\r\n";
  const std::string printed = dir_.File("tarkistus.txt");
  PrintState().printMode = kPrintModeFile;
  PrintState().printStream = std::fopen(printed.c_str(), "wb");
  ScriptMessageBox("H21-V", "Uusi sarja on lis\xe4tty", IDOK);
  ScriptMessageBox("Luettu rivej\xe4 1, lis\xe4tty 4, muutettu 0 kilpailijaa", "Tilastot", IDOK);
  EXPECT_EQ(ImportRelayTeamsFile(0, path, 0), 3);
  // An empty list of unused scripts shows that both boxes queued above really came up.
  EXPECT_TRUE(UnusedScripts().empty());
  // This is checked before the test closes the stream, so it is the import itself that ends the
  // page.
  EXPECT_EQ(PrintState().printLineNo, kNoPageOpen) << "the check list's page is ended";
  std::fclose(PrintState().printStream);
  PrintState().printStream = nullptr;
  PrintState().printMode = kPrintModeNone;
  LicenceDb().Reset();
  std::string text;
  ASSERT_TRUE(ReadWholeFile(printed, &text));
  EXPECT_NE(text.find("H21-V   Dahl Dan                  Kiri                      Ei lis #"), std::string::npos)
      << text;
  EXPECT_NE(text.find("H21-V   Carlsson Carl             Kiri                      Etsitty"), std::string::npos)
      << text;
  EXPECT_NE(text.find("L\xf6ytyi"), std::string::npos) << "the candidates are printed too";
  EXPECT_EQ(text.find("Aho Antti"), std::string::npos) << "a runner found once needs no check";
  EXPECT_NE(text.find('\f'), std::string::npos) << "the page is fed out";
}

}  // namespace
}  // namespace tikora
