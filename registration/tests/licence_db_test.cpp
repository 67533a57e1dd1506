/*
 * Checks the look-ups in the licence database and the club-name file against small files written
 * to a temporary work folder. The number look-up expects lines in ascending order and answers 0
 * for a hit, 2 for a gap and -1 past the end or on a bad line. The club and name scans return a
 * position instead, which the caller passes back until it is no longer positive. The look-ups
 * share the state in LicenceDb(), including the open file and the column numbers from Tikora.ini,
 * so a test that replaces a file or a setting has to close or reset it first unless an error has
 * already closed it.
 */
#include "registration/licence_db.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/event_data.h"
#include "core/work_folder.h"
#include "services/settings.h"
#include "platform/ini.h"
#include "platform/tests/temp_dir.h"
#include "platform/window/message_box.h"
#include "platform/window/tests/window_test_support.h"
#include "registration/tests/licence_files.h"
#include "results/club_names.h"

namespace tikora {
namespace {

using namespace platform;
using licence_files::Athlete;

class LicenceDbTest : public WindowTest {
 protected:
  // The work folder has to be set before a test calls WorkFilePath, or its files would not land in
  // the temporary folder.
  void SetUp() override {
    WindowTest::SetUp();
    SetWorkFolder(temp.path().string());
    Event().Reset(100, 20);
    StartupSettings().Reset();
    LicenceDb().Reset();
  }
  // The shared state is cleared here while temp still exists, because the fixture's members are
  // destroyed only after TearDown.
  void TearDown() override {
    LicenceDb().Reset();
    WindowTest::TearDown();
  }
  std::string Ini() { return WorkFilePath("Tikora.ini"); }

  // Licences 1000, 1010, ... with names and clubs made from the number; every seventh
  // line is as short as a valid line may be, so bisection probes meet short lines too.
  std::vector<Athlete> ManyAthletes(int n) {
    std::vector<Athlete> all;
    for (int i = 0; i < n; ++i) {
      // Steps of 10 leave a gap after every number, so number + 5 is never in the file.
      const int number = 1000 + 10 * i;
      // This picks i = 3, 10, 17 and so on. These lines carry club B, so a line with i = 3 or 38
      // is missing from Seura 3 although i % 5 is 3.
      if (i % 7 == 3)
        all.push_back({number, "M", 1990, "A", "B", ""});
      else
        all.push_back({number, "\"M21\"", 1980 + i % 30, "\"Hiihtaja" + std::to_string(number) + " Testi\"",
                       "\"Seura " + std::to_string(i % 5) + "\"", "FIN;" + std::to_string(number * 3)});
    }
    return all;
  }

  testing::TempDir temp;
};

// Wrapping the text in a std::string makes EXPECT_EQ compare characters; two char pointers would
// be compared by address.
std::string Str(const char* text) { return std::string(text); }

TEST_F(LicenceDbTest, ASmallDatabaseIsSearchedFromItsFirstLine) {
  licence_files::WriteDb(WorkFilePath("LISENSSI.DAT"),
                         {{100, "N", 1995, "\"Aho Anna\"", "\"Vuokatti Ski\"", ""},
                          {200, "\"D35\"", 0, "Berg Bea", "Kalevan Kisa", ""},
                          {300, "H20", 2004, "\"Carlsson Carl\"", "\"IF L\xe4nken\"", ""},
                          {400, "P", 10, "Dahl Dan", "Club", ""},
                          {500, "F", 1960, "Ek Eva", "Club", ""},
                          {600, "X", 1970, "Fors Fia", "Club", ""}});
  // The sex letter is normalised by this look-up: D35 and F give N, H20 and P give M, and the
  // unknown X stays. The category is padded with blanks to six characters. Number 50 lies before
  // the first line and 250 between two lines, so both give 2, while 700 is past the end.
  struct Case {
    uint32_t licence;
    int result;
    char sex;
    int year;
    const char* name;
    const char* category;
  } cases[] = {
      {100, 0, 'N', 1995, "Aho Anna", "N     "},     {200, 0, 'N', 0, "Berg Bea", "D35   "},
      {300, 0, 'M', 2004, "Carlsson Carl", "H20   "}, {400, 0, 'M', 10, "Dahl Dan", "P     "},
      {500, 0, 'N', 1960, "Ek Eva", "F     "},         {600, 0, 'X', 1970, "Fors Fia", "X     "},
      {50, 2, 0, 0, "", ""},                           {250, 2, 0, 0, "", ""},
      {700, -1, 0, 0, "", ""},
  };
  for (const Case& k : cases) {
    LicenceRecord r;
    EXPECT_EQ(FindLicenceRecord(k.licence, &r), k.result) << k.licence;
    // The record's fields are compared only after a hit.
    if (k.result != 0) continue;
    EXPECT_EQ(r.licence, k.licence);
    EXPECT_EQ(r.sex, k.sex) << k.licence;
    EXPECT_EQ(r.birthYear, k.year) << k.licence;
    EXPECT_EQ(Str(r.name.data()), k.name);
    EXPECT_EQ(Str(r.category.data()), k.category);
  }
  LicenceRecord r;
  ASSERT_EQ(FindLicenceRecord(300, &r), 0);
  EXPECT_EQ(Str(r.club.data()), "IF L\xe4nken") << "the club as written, quotes gone";
  EXPECT_EQ(r.fisCode, (std::array<char, 11>{})) << "no FIS column set: zero bytes";
  EXPECT_EQ(r.tag, (std::array<char, 15>{}));
}

TEST_F(LicenceDbTest, EveryNumberOfALargeDatabaseIsFoundAndGapsEndTheSearch) {
  const std::vector<Athlete> all = ManyAthletes(400);
  licence_files::WriteDb(WorkFilePath("LISENSSI.DAT"), all);
  for (size_t i = 0; i < all.size(); ++i) {
    LicenceRecord r;
    ASSERT_EQ(FindLicenceRecord(static_cast<uint32_t>(all[i].licence), &r), 0) << all[i].licence;
    EXPECT_EQ(r.licence, static_cast<uint32_t>(all[i].licence));
    // With 400 athletes the numbers run from 1000 to 4990. 1005 falls between two lines and gives
    // 2; only 4995, after the last line, gives -1.
    ASSERT_EQ(FindLicenceRecord(static_cast<uint32_t>(all[i].licence + 5), &r), i + 1 < all.size() ? 2 : -1)
        << all[i].licence + 5;
  }
  LicenceRecord r;
  EXPECT_EQ(FindLicenceRecord(1, &r), 2) << "below the first record";
  EXPECT_GT(LicenceDb().dbBlocks, 10) << "the file spans many blocks";
  EXPECT_EQ(FindLicenceRecord(999999, &r), -1) << "above the last record: end of file";
}

TEST_F(LicenceDbTest, SizesAroundBlockEdgesAllSearchRight) {
  // Files whose size is exactly a number of blocks, and files of 0, 1 and 2 blocks.
  for (int lines : {1, 2, 9, 10, 18, 19, 20, 37, 38, 39, 64}) {
    std::vector<std::string> text;
    for (int i = 0; i < lines; ++i) {
      // The numbers are even, starting at 10, so the odd number after each one is a gap, or the
      // end of the file after the last line.
      char line[64];
      // 25 characters + CR LF = 27 bytes: 19 lines fill 513 bytes.
      snprintf(line, sizeof line, "T%08d;M;1990;Nimi;Seura", 10 + 2 * i);
      text.push_back(line);
    }
    licence_files::Write(WorkFilePath("LISENSSI.DAT"), text);
    // The file has just been replaced by one of another length, so the database must be opened
    // afresh before the next search.
    CloseLicenceDb();
    for (int i = 0; i < lines; ++i) {
      LicenceRecord r;
      EXPECT_EQ(FindLicenceRecord(static_cast<uint32_t>(10 + 2 * i), &r), 0) << lines << " lines, " << i;
      EXPECT_EQ(FindLicenceRecord(static_cast<uint32_t>(11 + 2 * i), &r), i + 1 < lines ? 2 : -1) << lines;
    }
  }
}

TEST_F(LicenceDbTest, MalformedLinesEndTheSearchWithMinusOne) {
  licence_files::Write(WorkFilePath("LISENSSI.DAT"), {"T00000010;M;1990;Nimi;Seura", "short", "T00000030;M;1990;Nimi;Seura"});
  LicenceRecord r;
  // Number 30 does exist, but the search meets the line "short" on its way. The result is the same
  // -1 as for a number past the end, so a caller can't tell the two apart.
  EXPECT_EQ(FindLicenceRecord(30, &r), -1);
  EXPECT_EQ(LicenceDb().db, nullptr) << "an error closes the database";
  // No CloseLicenceDb is needed before this rewrite, since the failed search has already left db
  // null.
  licence_files::Write(WorkFilePath("LISENSSI.DAT"), {"T00000010abcdefghijklmnop"});
  EXPECT_EQ(FindLicenceRecord(10, &r), -1) << "no field 2";
  licence_files::Write(WorkFilePath("LISENSSI.DAT"), {"T00000010;abcdefghijklmnop"});
  EXPECT_EQ(FindLicenceRecord(10, &r), -2) << "no field 3";
}

// A line that stops after its birth year has no name or club field: both are read as
// empty, never copied from a field that is not there.
TEST_F(LicenceDbTest, ALineWithoutNameOrClubReadsThemEmpty) {
  licence_files::Write(WorkFilePath("LISENSSI.DAT"), {"T00000010;M21;1990", "T00000020;N21;1991;Aho Anna"});
  // Both columns lie beyond the last field of either line, so the optional fields are missing here
  // as well as the name or club.
  ASSERT_TRUE(ProfileWriteString("Lisenssit", "FIScode", "7", Ini()));
  ASSERT_TRUE(ProfileWriteString("Lisenssit", "Tagi", "8", Ini()));
  LicenceRecord r;
  ASSERT_EQ(FindLicenceRecord(10, &r), 0);
  EXPECT_EQ(r.birthYear, 1990);
  EXPECT_STREQ(r.name.data(), "");
  EXPECT_STREQ(r.club.data(), "");
  ASSERT_EQ(FindLicenceRecord(20, &r), 0);
  EXPECT_STREQ(r.name.data(), "Aho Anna");
  EXPECT_STREQ(r.club.data(), "");
}

TEST_F(LicenceDbTest, FisCodeAndTagColumnsComeFromTheSettings) {
  // Fields are counted from 1 with the licence number first and the club fifth. FIN is therefore
  // field 6, the quoted 3421 field 7 and ABCDEF field 8.
  licence_files::WriteDb(WorkFilePath("LISENSSI.DAT"), {{10, "M", 1990, "Nimi", "Seura", "FIN;\"3421\";ABCDEF"},
                                                        {20, "M", 1990, "Nimi", "Seura", ""}});
  ASSERT_TRUE(ProfileWriteString("Lisenssit", "FIScode", "7", Ini()));
  ASSERT_TRUE(ProfileWriteString("Lisenssit", "Tagi", "8", Ini()));
  LicenceRecord r;
  ASSERT_EQ(FindLicenceRecord(10, &r), 0);
  // A field that is present fills its whole array with blanks, 4 digits and 7 blanks here, so the
  // text is taken by length and not up to a zero byte.
  EXPECT_EQ(std::string(r.fisCode.data(), 11), "3421       ");
  EXPECT_EQ(std::string(r.tag.data(), 15), "ABCDEF         ");
  // The record still holds the code 3421 of licence 10, so this also shows that a look-up clears
  // what an earlier one left.
  ASSERT_EQ(FindLicenceRecord(20, &r), 0);
  EXPECT_EQ(r.fisCode, (std::array<char, 11>{})) << "a missing field stays zero";
  CloseLicenceDb();
  // Closing forgets the column number, so a changed setting can take effect at the next opening.
  EXPECT_EQ(LicenceDb().fisField, -1);
}

TEST_F(LicenceDbTest, ClubScanListsEveryAthleteOfTheClubAndResumes) {
  const std::vector<Athlete> all = ManyAthletes(120);
  licence_files::WriteDb(WorkFilePath("LISENSSI.DAT"), all);
  // Of the 24 athletes with i % 5 equal to 3, the four short lines at i = 3, 38, 73 and 108 have
  // club B, which leaves 20.
  std::vector<uint32_t> expected;
  for (const Athlete& a : all)
    if (a.club == "\"Seura 3\"") expected.push_back(static_cast<uint32_t>(a.licence));
  std::vector<uint32_t> found;
  LicenceRecord r;
  long at = 0;
  // The number look-up between scan steps must not disturb the scan.
  while ((at = FindLicenceRecordByClub("sEURA 3", &r, at)) > 0) {
    found.push_back(r.licence);
    // The scan pads the club to 36 characters and the name to 32, whereas the number look-up
    // returns them without padding.
    EXPECT_EQ(std::string(r.club.data()), "Seura 3" + std::string(29, ' '));
    EXPECT_EQ(std::strlen(r.name.data()), 32u);
    LicenceRecord other;
    // This search moves about in the same database, so the scan has to continue from the position
    // passed in and not from where the file was last read.
    EXPECT_EQ(FindLicenceRecord(1000, &other), 0);
  }
  EXPECT_EQ(at, -1);
  EXPECT_EQ(found, expected);

  int every = 0;
  for (at = 0; (at = FindLicenceRecordByClub("", &r, at)) > 0;) ++every;
  EXPECT_EQ(every, 120) << "an empty club text matches every line";
  // The line ends with its fourth field. Without a club field to compare, the scan gives -2 rather
  // than the -1 of a normal end.
  licence_files::Write(WorkFilePath("LISENSSI.DAT"), {"T00000010;M;1990;Nimi seura puuttuu"});
  EXPECT_EQ(FindLicenceRecordByClub("X", &r, 0), -2);
}

TEST_F(LicenceDbTest, NameScanMatchesBeginningsSecondWordsAndWholeNames) {
  licence_files::Write(WorkFilePath("SEUNIMET.TXT"), {licence_files::ClubLine(12, "Kalevan Kisa"),
                                                      licence_files::ClubLine(40, "Vuokatti Ski")});
  licence_files::WriteDb(WorkFilePath("LISENSSI.DAT"),
                         {{10, "\"H35\"", 1980, "\"Virtanen Matti\"", "\"Oma Seura\"", ""},
                          {20, "D", 2001, "*Virtanen Liisa", "000012", ""},
                          {30, "N", 1999, "Korhonen Maija", "000099", ""},
                          {40, "M", 1970, "Viren Lasse", "000040", ""}});
  // The third value is the latest birth year accepted: 1990 drops licence 20, born in 2001. A star
  // in the pattern asks for the beginning of a later word, so *Ma finds Matti and Maija. With
  // prefix false the whole name is compared, yet a pattern one letter short, Virtanen Matt, still
  // matches, while Virtanen Mat does not.
  struct Case {
    const char* pattern;
    bool prefix;
    int latest;
    std::vector<uint32_t> expected;
  } cases[] = {
      {"virtanen", true, 2200, {10, 20}},
      {"Vir", true, 2200, {10, 20, 40}},
      {"Vir", true, 1990, {10, 40}},
      {"*Ma", true, 2200, {10, 30}},
      {"Virtanen Matt", false, 2200, {10}},
      {"Virtanen Mat", false, 2200, {}},
      {"Viren Lasse", false, 2200, {40}},
  };
  for (const Case& k : cases) {
    std::vector<uint32_t> found;
    LicenceRecord r;
    for (long at = 0; (at = FindLicenceRecordByName(k.pattern, &r, at, k.latest, k.prefix)) > 0;)
      found.push_back(r.licence);
    EXPECT_EQ(found, k.expected) << k.pattern;
  }
  LicenceRecord r{};
  ASSERT_GT(FindLicenceRecordByName("*Liisa", &r, 0, 2200, true), 0);
  EXPECT_EQ(Str(r.name.data()), "*Virtanen Liisa") << "the leading star stays in the name";
  EXPECT_EQ(r.sex, 'D') << "scans give the letter as written";
  EXPECT_EQ(Str(r.club.data()), "Kalevan Kisa") << "a club number is looked up";
  EXPECT_EQ(Str(r.category.data()), "D");
  // The club is set to a marker first, because only then can a field left alone be told from one
  // that was cleared. Korhonen's club number 99 is not in SEUNIMET.TXT.
  r.club = {};
  std::strcpy(r.club.data(), "kept");
  ASSERT_GT(FindLicenceRecordByName("Korhonen", &r, 0, 2200, true), 0);
  EXPECT_EQ(Str(r.club.data()), "kept") << "an unknown club number leaves the club";
  ASSERT_GT(FindLicenceRecordByName("Virtanen M", &r, 0, 2200, true), 0);
  EXPECT_EQ(Str(r.club.data()), "Oma Seura");
  // H stays H here, while FindLicenceRecord would turn it into M.
  EXPECT_EQ(r.sex, 'H');
}

TEST_F(LicenceDbTest, ClubNamesAreFoundInSmallAndLargeFiles) {
  for (int count : {3, 300}) {
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i) lines.push_back(licence_files::ClubLine(i * 3, "Seura numero " + std::to_string(i)));
    licence_files::Write(WorkFilePath("SEUNIMET.TXT"), lines);
    // The second round replaces the club file under the same name, so whatever was kept from the
    // first has to go.
    LicenceDb().Reset();
    std::string line;
    for (int i = 1; i <= count; ++i) {
      // A hit is 1 here, not 0 as in FindLicenceRecord. The numbers are multiples of 3, so i * 3 +
      // 1 is always missing.
      ASSERT_EQ(FindClubName(i * 3, &line), 1) << count << " " << i;
      // The closing quote is part of the text sought; without it "Seura numero 1" would also be
      // found in the line of number 10.
      EXPECT_NE(line.find("Seura numero " + std::to_string(i) + "\""), std::string::npos);
      ASSERT_EQ(FindClubName(i * 3 + 1, &line), i < count ? 2 : -1);
    }
    EXPECT_EQ(FindClubName(1, &line), 2);
  }
}

TEST_F(LicenceDbTest, AMissingDatabaseIsToldOncePerSessionAndEveryTimeOutside) {
  LicenceRecord r;
  const std::string path = WorkFilePath("LISENSSI.DAT");
  ScriptMessageBox(path, "Lisenssikantaa ei ole k\xe4yt\xf6ss\xe4", IDOK);
  ScriptMessageBox(path, "", IDOK);
  EXPECT_EQ(FindLicenceRecord(10, &r), -1);
  EXPECT_EQ(FindLicenceRecordByClub("X", &r, 0), -1);
  EXPECT_EQ(ShownMessageBoxes().size(), 2u);

  BeginLicenceDbSession(0);
  // One box is scripted for three failing look-ups, and the count below rises only from 2 to 3.
  // The session remembers the message across look-ups by number and by name.
  ScriptMessageBox(path, "", IDOK);
  EXPECT_EQ(FindLicenceRecord(10, &r), -1);
  EXPECT_EQ(FindLicenceRecord(11, &r), -1);
  EXPECT_EQ(FindLicenceRecordByName("X", &r, 0, 2200, true), -1);
  EXPECT_EQ(ShownMessageBoxes().size(), 3u);
  EndLicenceDbSession();
}

TEST_F(LicenceDbTest, ClassGuessBySexAndAge) {
  EXPECT_EQ(GuessClassBySexAge('M', 1988, 7), 7) << "no class: the default";
  for (const char* code : {"H21", "N21", "H16", "D16", "H35", "D50", "N", "MAB", "SEKA", "APU"}) CreateClass(0, code, 0);
  // Classes are numbered from 1 in the order of creation, so 10 is APU. The kind is stored from
  // bit 3 of the flags upwards.
  ClassAt(10).flags[0] = static_cast<uint8_t>(kKindAuxiliary << 3);
  // The season year is 2024.
  struct Case {
    char sex;
    int year;
    const char* expected;
  } cases[] = {
      {'M', 2009, "H16"},   // 15: H16 one year off, H21 six
      {'N', 2008, "D16"},   // 16
      {'M', 2000, "MAB"},   // 24: the young classes are too young; MAB and SEKA tie at 24
      {'M', 1988, "H35"},   // 36: classes 1..29 are skipped from 25 on
      {'N', 1970, "D50"},   // 54
      {'N', 1995, "N"},     // 29: D50 is too old, N takes every age
      {'n', 0, "N"},        // "*   " is 2000: 24
      {'M', 10, "H16"},     // 2010: 14
      {'M', 70, "H35"},     // 1970: 54
      {'X', 1988, "SEKA"},  // another letter: only classes of no sex
  };
  for (const Case& k : cases) {
    // The default is class 1, H21, which no case expects, so falling back to it would show up as a
    // failure.
    const int cls = GuessClassBySexAge(k.sex, k.year, 1);
    std::string code(ClassAt(cls).code.data(), 6);
    // The code is padded with blanks to six characters. If it were all blanks, npos + 1 would wrap
    // to 0 and the whole string would be erased.
    code.erase(code.find_last_not_of(' ') + 1);
    EXPECT_EQ(code, k.expected) << k.sex << " " << k.year;
  }
  StartupSettings().nextSeasonMonth = 3;
  EXPECT_EQ(SeasonYear(), 2025);
  // No month reaches 13, so the shift to the next season is off again and the previous-season
  // month alone moves the year back to 2023.
  StartupSettings().nextSeasonMonth = 13;
  StartupSettings().previousSeasonMonth = 3;
  EXPECT_EQ(SeasonYear(), 2023);
}

TEST(LicenceFields, LineStartsAndLicenceNumbers) {
  const char block[] = "ail;x\r\nT0001;\xe4ok";
  // With false the start of the block counts as the start of a line. With true the cut-off "ail;x"
  // is skipped and the line after CR LF begins at index 7.
  EXPECT_EQ(FindNextLineInBlock(block, sizeof block - 1, false), 0);
  EXPECT_EQ(FindNextLineInBlock(block, sizeof block - 1, true), 7);
  EXPECT_EQ(FindNextLineInBlock("abc", 3, true), -1);
  // At most eight characters are read: two blanks and six digits here. A leading letter gives 0,
  // so the T of a database line has to be skipped before the call.
  EXPECT_EQ(ParseLicenceNumber("  123456789"), 123456);
  EXPECT_EQ(ParseLicenceNumber("T1234567"), 0);
}

TEST(LicenceFields, ClubAbbreviations) {
  // The text is changed in place, so it needs a writable array. Only whole words are raised to
  // capitals: Ik becomes IK, but Ikaalinen keeps its spelling.
  char club[] = "Vantaan If hs Ik Ikaalinen";
  FixClubAbbreviations(club, static_cast<int>(std::strlen(club)));
  EXPECT_STREQ(club, "Vantaan IF HS IK Ikaalinen");
}

}  // namespace
}  // namespace tikora
