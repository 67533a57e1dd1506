// The FIS list file: fields, filters and the sort column of the listing, one row shown
// and entered as a competitor, and the update of entered competitors by FIS code with
// points, names and the columns named by letters.
#include "formats/fis_list.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/found_changes.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "services/class_selection.h"
#include "platform/ini.h"
#include "platform/window/headless.h"
#include "registration/tests/sheet_fixture.h"

namespace tikora {
namespace {

using namespace platform;
using namespace fis_list_ids;

// Fixture for tests that drive the list and lookup dialogs without a screen. A test writes its
// files and settings, queues the dialog's steps with ScriptDialog and the answers with
// ScriptMessageBox, and then opens the dialog, which runs the queued steps.
class FisListTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    // The column numbers are shared state, so without this reset a test that sets them would hand
    // them on to the next one.
    FisListColumns().Reset();
  }
  // Binary mode keeps the CR LF line ends as given. The stream is a temporary that closes at the
  // end of its statement, so the text is written out before the path is returned.
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = WorkFilePath(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::vector<std::string> Rows(Hwnd d, int id) {
    std::vector<std::string> rows;
    for (int k = 0; k < ListBoxGetCount(Item(d, id)); ++k) rows.push_back(ListBoxGetText(Item(d, id), k));
    return rows;
  }
  // The settings count columns from 1, while FisListColumns() counts them from 0. Call this before
  // a dialog opens, since the opening loads them.
  void SetColumns(std::initializer_list<std::pair<const char*, int>> keys) {
    for (const auto& [key, value] : keys) ProfileWriteString("FISLIST", key, std::to_string(value), WorkFilePath("Tikora.ini"));
  }
};

// Columns count from 0, so column 1 of a;bb;ccc is bb. The return value tells whether the row has
// the column.
TEST_F(FisListTest, FieldsStopAtTheDelimiterOrAControlCharacter) {
  std::string field;
  EXPECT_TRUE(FisListField("a;bb;ccc", ';', 1, 10, &field));
  EXPECT_EQ(field, "bb");
  EXPECT_TRUE(FisListField("a;bb;ccc", ';', 2, 2, &field));
  EXPECT_EQ(field, "cc") << "cut to the width";
  EXPECT_FALSE(FisListField("a;bb", ';', 3, 10, &field)) << "the row ends before it";
  EXPECT_FALSE(FisListField("a;bb", ';', -1, 10, &field)) << "a column not in use";
  EXPECT_TRUE(FisListField("a\tb;c", ';', 0, 10, &field));
  EXPECT_EQ(field, "a\tb") << "a tab is no delimiter here";
  // The escape ends before z, which is no hex digit. The field stops at character 1, although the
  // tab above was kept.
  EXPECT_TRUE(FisListField("a\x01z;c", ';', 0, 10, &field));
  EXPECT_EQ(field, "a");
}

TEST_F(FisListTest, TheListingSortsFiltersAndSkipsShortLines) {
  const std::string path = Write("fis.csv",
                                 "1234;SMITH;John;FIN;M\r\n"
                                 "short\r\n"
                                 "5678;JONES;Jane;fin;L\r\n"
                                 "9012;BROWN;Bob;SWE;M\r\n"
                                 "3456;GREEN;Gil\r\n");
  ScriptDialog("FISLIST", [&](Hwnd d) {
    FisListColumns().country = 3;  // the opening loaded the settings' columns
    FisListColumns().sex = 4;
    const Hwnd list = Item(d, kList);
    ListBoxResetContent(list);
    EXPECT_EQ(FillListFromListFile(path, list, ';', "", "", 1), 4);
    // Sort field 1 is the surname, put in front of the row so that the list box orders by it:
    // BROWN, GREEN, JONES, SMITH, hence index 3.
    EXPECT_EQ(Rows(d, kList)[3], "SMITH: 1234;SMITH;John;FIN;M") << "the list sorts by the sort field";
    ListBoxResetContent(list);
    // The filter takes FIN of SMITH and fin of JONES; GREEN was listed above without a filter but
    // has no country cell to match.
    EXPECT_EQ(FillListFromListFile(path, list, ';', "fin", "", 1), 2) << "any case; a row without the field goes";
    ListBoxResetContent(list);
    // M leaves SMITH and BROWN. Their rows have no column 9, so the row text itself is sorted,
    // 1234 before 9012.
    EXPECT_EQ(FillListFromListFile(path, list, ';', "", "M", 9), 2);
    EXPECT_EQ(Rows(d, kList)[0], "1234;SMITH;John;FIN;M") << "no sort field: the row as it stands";
    ListBoxResetContent(list);
    EXPECT_EQ(FillListFromListFile(WorkFilePath("none.csv"), list, ';', "", "", 1), -1);
    const std::string tabbed = Write("tab.csv", "1234\tSMITH\tJohn\tFIN\r\n");
    EXPECT_EQ(FillListFromListFile(tabbed, list, '\t', "", "", 1), 1);
    // The file's tabs are shown as semicolons, so a listed row looks the same whichever delimiter
    // the file uses.
    EXPECT_EQ(Rows(d, kList)[0], "SMITH: 1234;SMITH;John;FIN");
    Click(d, kExit);
  });
  OpenFisListDialog(owner);
}

TEST_F(FisListTest, ARowShownIsEnteredAsACompetitor) {
  // FIS code, surname, forename, sex, birth date, country, club, points.
  SetColumns({{"FIScode", 1}, {"Surname", 2}, {"Forename", 3}, {"Sex", 4}, {"Birthdate", 5}, {"Country", 6},
              {"Club", 7}, {"FISPoints", 8}});
  const std::string path = Write("fis.csv",
                                 "3420001;VIRTA;Liisa;L;12.05.1990;FIN;Lahden Hiihtoseura;45,50\r\n"
                                 "3420002;NIEMI;Matti;M;1985-05-12;FIN;Vuokatti;12.00\r\n"
                                 "3420003;AHO;Aki;H;85;FIN;Kainuu;1.00\r\n");
  ProfileWriteString("FISLIST", "filename", path, WorkFilePath("Tikora.ini"));
  const int women = CreateClass(0, "N", 0);  // an open class fits a woman of any age
  AddCompetitor(1, 1, "Niemi Matti", false);
  FillField(CompetitorAt(0).fisCode.data(), 10, "3420002");
  ScriptDialog("FISLIST", [&](Hwnd d) {
    EXPECT_EQ(GetDlgItemInt(d, kSort), 4);
    // The number typed counts from 1, so 2 is the surname, whereas FillListFromListFile takes 1
    // for it. The search also saves it in the settings.
    Type(d, kSort, "2");
    Click(d, kSearch);
    EXPECT_EQ(GetDlgItemInt(d, kListed), 3);
    EXPECT_EQ(ProfileGetString("FISLIST", "Sort", "", WorkFilePath("Tikora.ini")), "2");
    struct Shown {
      int row;
      const char* name;
      const char* year;
      bool man;
    };
    // Rows stand in surname order: AHO 0, NIEMI 1, VIRTA 2. The years come from 12.05.1990,
    // 1985-05-12 and 85, and both M and H count as a man.
    const Shown shown[] = {{2, "Liisa VIRTA", "1990", false}, {1, "Matti NIEMI", "1985", true}, {0, "Aki AHO", "1985", true}};
    for (const Shown& s : shown) {
      ListBoxSetCurSel(Item(d, kList), s.row);
      // Setting the selection from code sends no notification in Win32, so the test sends
      // LBN_SELCHANGE itself to have the row's fields filled.
      SendMessage(d, WM_COMMAND, MakeWParam(kList, LBN_SELCHANGE), 0);
      EXPECT_EQ(GetDlgItemText(d, kRowName), s.name);
      EXPECT_EQ(GetDlgItemText(d, kRowBirthyear), s.year) << s.name;
      EXPECT_EQ(IsDlgButtonChecked(d, kMan) == BST_CHECKED, s.man) << s.name;
    }
    // VIRTA is listed last (sorted by surname): a woman of 1990 goes to the open class.
    ListBoxSetCurSel(Item(d, kList), 2);
    SendMessage(d, WM_COMMAND, MakeWParam(kList, LBN_SELCHANGE), 0);
    EXPECT_EQ(GetComboSelection(Item(d, kRowClass)), women);
    EXPECT_EQ(GetDlgItemInt(d, kRowBib), 1) << "the class's highest bib plus 1";
    // The field shows the cell as the list writes it, with its comma; the competitor entered from
    // it has the number 45.5.
    EXPECT_EQ(GetDlgItemText(d, kRowFisPoints), "45,50");
    // The two tags go to tag and tag2, whose first element holds the number of digits.
    Type(d, kRowTags, "1A2B 3C4D");
    // Bib 1 is Niemi's in H21: asked, as the registration desks ask, and given.
    ScriptMessageBox("Numero 1 on jo sarjassa H21: Niemi Matti\nAnnetaanko numero silti?", "Sama numero toisessa sarjassa",
                     IDYES);
    Click(d, kEnter);
    // NIEMI is there already: No leaves him out.
    ListBoxSetCurSel(Item(d, kList), 1);
    SendMessage(d, WM_COMMAND, MakeWParam(kList, LBN_SELCHANGE), 0);
    // Niemi was given the code 3420002 at the start, so this row is a duplicate. The answer must
    // be queued before the click that brings up the box.
    ScriptMessageBox("Sama lisenssi l\xf6ytyy jo", "Lis\xe4t\xe4\xe4nk\xf6 silti", IDNO);
    Click(d, kEnter);
    Click(d, kExit);
  });
  OpenFisListDialog(owner);
  ASSERT_EQ(Event().CompetitorCount(), 2);
  const int i = FindCompetitorByClassBib(women, 1);
  ASSERT_GE(i, 0);
  const Competitor& c = CompetitorAt(i);
  EXPECT_EQ(TrimmedField(c.name.data(), 32), "Liisa VIRTA");
  EXPECT_EQ(TrimmedField(c.club.data(), 36), "Lahden Hiihtoseura");
  EXPECT_EQ(TrimmedField(c.fisCode.data(), 10), "3420001");
  EXPECT_EQ(TrimmedField(c.nation.data(), 6), "FIN");
  EXPECT_FLOAT_EQ(c.racePoints, 45.5f);
  EXPECT_EQ(c.yearOfBirth, 1990);
  // The list's L for a woman is stored as N.
  EXPECT_EQ(c.gender, 'N');
  EXPECT_EQ(c.tag[0], 4) << "four digits in the first tag";
  EXPECT_EQ(c.tag2[0], 4);
  FindChanges();  // as the main window does after the command
  EXPECT_TRUE(Event().changedBitmap.Test(i));
}

// A FIS code is stored as the competitor sheet stores it, so that the same athlete entered
// at either desk has the same record: a number right-justified, other text as typed.
TEST_F(FisListTest, AnEnteredFisCodeIsStoredAsTheSheetStoresIt) {
  const int cls = CreateClass(0, "H21", 0);
  struct Case {
    const char* typed;
    const char* stored;
  };
  // The stored field is ten characters wide. 3420001 gets three blanks in front, 0000042 loses its
  // zeros and stands behind eight blanks, and FIN-7 is no number, so its blanks come after it.
  const Case cases[] = {
      {"3420001", "   3420001"}, {"  100", "       100"}, {"0000042", "        42"}, {"FIN-7", "FIN-7     "}};
  ScriptDialog("FISLIST", [&](Hwnd d) {
    // A position in the combo is not the class number, which is kept in the item data. The class
    // chosen here stays chosen for the entries that follow.
    const Hwnd combo = Item(d, kRowClass);
    for (int k = 0; k < ComboGetCount(combo); ++k)
      if (static_cast<int>(ComboGetItemData(combo, k)) == cls) EXPECT_TRUE(UserSelectItem(combo, k));
    int bib = 1;
    for (const Case& c : cases) {
      Type(d, kRowName, std::string("Hiihtaja ") + c.typed);
      // Each case gets its own bib, 1 to 4, by which its record is found after the dialog has
      // closed.
      Type(d, kRowBib, std::to_string(bib++));
      Type(d, kRowFisCode, c.typed);
      Click(d, kEnter);
    }
    // The same number typed without its blanks is the athlete already entered; Enter, the
    // question's default, adds nobody.
    Type(d, kRowFisCode, "100");
    ScriptMessageBox("Sama lisenssi l\xf6ytyy jo", "Lis\xe4t\xe4\xe4nk\xf6 silti", kAnswerEnter);
    Click(d, kEnter);
    Click(d, kExit);
  });
  OpenFisListDialog(owner);
  ASSERT_EQ(Event().CompetitorCount(), 4);
  for (int bib = 1; bib <= 4; ++bib) {
    const int i = FindCompetitorByClassBib(cls, bib);
    ASSERT_GE(i, 0);
    // Compares the ten characters as they stand, since trimming would hide the padding.
    EXPECT_EQ(std::string(CompetitorAt(i).fisCode.data(), 10), cases[bib - 1].stored) << cases[bib - 1].typed;
  }
}

TEST_F(FisListTest, AClassChosenProposesItsNextBibAndAWornBibIsAskedAbout) {
  SetColumns({{"FIScode", 1}, {"Surname", 2}, {"Forename", 3}, {"Sex", 4}, {"Birthdate", 5}});
  const std::string path = Write("fis.csv", "3420011;KOSKI;Kalle;M;1990;\r\n");
  ProfileWriteString("FISLIST", "filename", path, WorkFilePath("Tikora.ini"));
  const int h21 = CreateClass(0, "H21", 0);
  const int d21 = CreateClass(0, "D21", 0);
  // With bibs 1 to 3 in H21 and 10 in D21 the next bibs are 4 and 11, and there are four
  // competitors before the dialog opens.
  for (int bib = 1; bib <= 3; ++bib) AddCompetitor(h21, bib, "Mies " + std::to_string(bib), false);
  AddCompetitor(d21, 10, "Nainen Kymmenen", false);
  const auto choose = [&](Hwnd d, int cls) {
    const Hwnd combo = Item(d, kRowClass);
    for (int k = 0; k < ComboGetCount(combo); ++k)
      if (static_cast<int>(ComboGetItemData(combo, k)) == cls) EXPECT_TRUE(UserSelectItem(combo, k));
    EXPECT_EQ(GetComboSelection(combo), cls);
  };
  ScriptDialog("FISLIST", [&](Hwnd d) {
    Click(d, kSearch);
    ASSERT_EQ(ListBoxGetCount(Item(d, kList)), 1);
    EXPECT_TRUE(UserSelectItem(Item(d, kList), 0));
    choose(d, d21);
    EXPECT_EQ(GetDlgItemInt(d, kRowBib), 11) << "D21's highest plus 1";
    choose(d, h21);
    EXPECT_EQ(GetDlgItemInt(d, kRowBib), 4) << "H21's highest plus 1";
    // A bib worn in the class chosen, then one worn in another: No adds nobody.
    for (const char* worn : {"2", "10"}) {
      Type(d, kRowBib, worn);
      ScriptMessageBox("", "Sama numero toisessa sarjassa", IDNO);
      Click(d, kEnter);
      EXPECT_EQ(Event().CompetitorCount(), 4) << worn;
    }
    EXPECT_NE(ShownMessageBoxes().back().text.find("Numero 10 on jo sarjassa D21: Nainen Kymmenen"), std::string::npos);
    // The bib proposed is free: no question.
    choose(d, h21);
    const size_t boxes = ShownMessageBoxes().size();
    Click(d, kEnter);
    EXPECT_EQ(ShownMessageBoxes().size(), boxes);
    Click(d, kExit);
  });
  OpenFisListDialog(owner);
  ASSERT_EQ(Event().CompetitorCount(), 5);
  const int i = FindCompetitorByClassBib(h21, 4);
  ASSERT_GE(i, 0);
  EXPECT_EQ(TrimmedField(CompetitorAt(i).name.data(), 32), "Kalle KOSKI");
}

TEST_F(FisListTest, TheLookupUpdatesByFisCodeFromTheLetteredColumns) {
  SetColumns({{"FIScode", 3}, {"Surname", 4}, {"Forename", 5}});
  const std::string path = Write("fis.csv",
                                 "Id;x;FIScode;Lastname;Firstname;Sex;Dist;Nat;Year;Sprint\r\n"
                                 "1;x;3420001;VAN DER BERG;Anna;L;;NED;1990;120.5\r\n"
                                 "2;x;3420002;SMITH;Bob;M;;GBR;1991;\r\n"
                                 "3;x;3420003;AHO;Aki;M;80,25;FIN;1992;80.25\r\n");
  for (int k = 1; k <= 3; ++k) {
    const int i = AddCompetitor(1, k, "Nimi " + std::to_string(k), false);
    // Stored as 003420001 while the file has 3420001, so the match must not depend on leading
    // zeros.
    FillField(CompetitorAt(i).fisCode.data(), 10, "00342000" + std::to_string(k));
  }
  ScriptDialog("PISTEHAKU", [&](Hwnd d) {
    EXPECT_EQ(GetDlgItemText(d, kFisCode), "C");
    EXPECT_EQ(GetDlgItemText(d, kSurname), "D");
    // G and J are the seventh and tenth columns, Dist and Sprint in this file.
    EXPECT_EQ(GetDlgItemText(d, kDistPoints), "G");
    EXPECT_EQ(GetDlgItemText(d, kSprintPoints), "J");
    // A column's copy box has the id of its letter field plus kCopyOffset. Distance points are
    // marked for copying when the dialog opens.
    EXPECT_TRUE(IsDlgButtonChecked(d, kDistPoints + kCopyOffset));
    Type(d, kFileName, path);
    // This click turns the key off, and the update is then refused. The next click on it, after
    // the message, turns it on again.
    Click(d, kKey);
    ScriptMessageBox("ID-field (FIS-code) must be used", "Updating data from FIS-datatable (CSV)", IDOK);
    Click(d, kUpdate);
    Click(d, kKey);
    Click(d, kSurname + kCopyOffset);
    Click(d, kForename + kCopyOffset);
    Click(d, kUpdate);
    EXPECT_EQ(GetDlgItemText(d, kChanged), "3 competitor changed");
    Type(d, kFileName, WorkFilePath("none.csv"));
    Click(d, kUpdate);
    // A file that cannot be found shows as -2 in the text used for the count, unlike the -1 of
    // FillListFromListFile.
    EXPECT_EQ(GetDlgItemText(d, kChanged), "-2 competitor changed");
    Click(d, kExit);
  });
  OpenFisPointsLookup(owner, 1);
  auto by = [](int bib) -> const Competitor& { return CompetitorAt(FindCompetitorByClassBib(1, bib)); };
  EXPECT_EQ(TrimmedField(by(1).name.data(), 32), "VAN DER BERG Anna") << "surname first";
  EXPECT_FLOAT_EQ(by(1).racePoints, 120.5f) << "no distance points: the sprint points";
  // With no points in either column the competitor gets 1000000, not 0.
  EXPECT_FLOAT_EQ(by(2).racePoints, 1000000.0f) << "both empty";
  EXPECT_FLOAT_EQ(by(3).racePoints, 80.25f) << "a tie takes the sprint value";
  EXPECT_EQ(TrimmedField(by(3).nation.data(), 6), "") << "a column without its copy box stays";
}

// Two digits are completed to a century: 90 gives 1990 and 05 gives 2005. Eight digits in a row
// may have the year first, as in 19940512, or last, as in 12051999. One or three digits, a day and
// month alone, and the year 3000 count as no year.
TEST_F(FisListTest, TheLookupStoresTheYearOfABirthDateInAnyForm) {
  // 1977 is the year the competitor had: a cell that tells no year leaves it.
  struct Form {
    const char* cell;
    int year;
  } forms[] = {
      {"12.05.1990", 1990}, {"1991-03-04", 1991}, {"1992", 1992},       {"85", 1985},
      {"", 1977},           {"   ", 1977},        {"12.05.", 1977},     {"1.5.", 1977},
      {"12.05.90", 1990},   {"05/12/1990", 1990}, {"12/05/90", 1990},   {"1.5.1993", 1993},
      {"12.05.05", 2005},   {"05", 2005},         {"19940512", 1994},   {"12-05-1995", 1995},
      {"1996/05/12", 1996}, {" 1997 ", 1997},     {"12 May 1998", 1998}, {"5", 1977},
      {"190", 1977},        {"12.05.3000", 1977}, {"12051999", 1999},
  };
  std::string rows;
  const int count = static_cast<int>(std::size(forms));
  // k is both the bib and the end of the FIS code, 3420001 to 3420023, and its form stands at k -
  // 1.
  for (int k = 1; k <= count; ++k) {
    rows += std::to_string(k) + ";x;" + std::to_string(3420000 + k) + ";" + forms[k - 1].cell + "\r\n";
    const int i = AddCompetitor(1, k, "Nimi " + std::to_string(k), false);
    FillField(CompetitorAt(i).fisCode.data(), 10, std::to_string(3420000 + k));
    CompetitorAt(i).yearOfBirth = 1977;
  }
  const std::string path = Write("syntyneet.csv", rows);
  FisListColumnsData& columns = FisListColumns();
  columns = FisListColumnsData{};
  // The rows below have no cells for these columns, and -1 marks a column as not in use.
  for (int* column : {&columns.surname, &columns.forename, &columns.sex, &columns.club, &columns.country})
    *column = -1;
  // Set directly, the columns count from 0: the code is the third cell and the birth date the
  // fourth.
  columns.fisCode = 2;
  columns.birthdate = 3;
  // The result counts all 23 rows, including those whose competitor keeps the year 1977.
  EXPECT_EQ(ApplyFisListPoints(path, ';'), count);
  for (int k = 1; k <= count; ++k)
    EXPECT_EQ(CompetitorAt(FindCompetitorByClassBib(1, k)).yearOfBirth, forms[k - 1].year) << '"' << forms[k - 1].cell << '"';
}

}  // namespace
}  // namespace tikora
