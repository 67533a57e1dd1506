#include "core/competition_merge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/found_changes.h"
#include "core/point_nodes.h"
#include "core/record_codec.h"
#include "core/series_read.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "services/time_list.h"
#include "platform/files.h"
#include "platform/tests/temp_dir.h"

namespace tikora {
namespace {

template <size_t N>
std::string Text(const std::array<char, N>& field) {
  return std::string(field.data(), static_cast<size_t>(TrimmedLength(field.data(), N)));
}

class MergeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Event().Reset(300, 30);
    Times().Reset();
    SetWorkFolder(dir.path().string());
  }
  void TearDown() override {
    SetWorkFolder("");
    Times().Reset();
    Event().Reset();
  }

  std::string PathOf(const char* name) const { return (dir.path() / name).string(); }

  static int Class(const char* code) { return CreateClass(0, code, 0); }
  static int Person(int cls, int bib, const char* name, int team = 0) {
    const int i = AddCompetitor(cls, bib, name, false);
    EXPECT_GE(i, 0);
    CompetitorAt(i).teamWord = static_cast<uint16_t>(team << 3);
    return i;
  }
  // Saves what the tables hold as another competition's file and empties them.
  std::string SaveAsOther(const char* name) {
    const std::string path = PathOf(name);
    EXPECT_GE(SaveCompetitionFile(path), 0);
    Event().Reset(300, 30);
    Times().Reset();
    return path;
  }
  int Merge(const std::string& path, MergeStatistics* s) {
    told.clear();
    notes.clear();
    return MergeCompetitionFile(
        path, [this](const OperatorMessage& m) { told.push_back(m); },
        [this](const std::string& line) { notes.push_back(line); }, s);
  }
  std::string Log() {
    std::string data;
    platform::ReadWholeFile(WorkFilePath("Tikora.log"), &data);
    return data;
  }

  testing::TempDir dir;
  std::vector<OperatorMessage> told;
  std::vector<std::string> notes;
};

TEST_F(MergeTest, ClassesAreMappedByCodeAndOnlyNewNamesAreAdded) {
  // The other competition: its classes in another order, one class unknown here, a
  // relay team numbered 1 like a team here.
  const int d21 = Class("D21");
  const int h21 = Class("H21");
  const int n35 = Class("N35");
  const int relay = Class("VIESTI");
  ClassAt(n35).fee = 2500;
  ClassAt(n35).distance = 7.5f;
  ClassAt(n35).interval = 30;
  ClassAt(relay).legs = 2;
  Person(h21, 1, "VIRTANEN MATTI");   // known here, same class
  Person(h21, 2, "Nieminen Liisa");   // known here in D21
  Person(d21, 3, "Laine Anna");       // new
  Person(n35, 4, "Koski Eeva");       // new, in the new class
  Person(h21, 5, "Korhonen Pekka");   // two of that name here
  Person(relay, 10, "Joukkue A", 1);
  Person(relay, 10, "Osuus Yksi", 1);
  Person(relay, 10, "Osuus Kaksi", 1);
  SetPointNode(true, 3, 5.0f, 360000, 'V');  // Koski's split goes with her
  const std::string other = SaveAsOther("toinen.dat");

  const int h = Class("H21");
  const int d = Class("D21");
  const int v = Class("VIESTI");
  ClassAt(v).legs = 2;
  Person(h, 1, "Virtanen Matti  ");
  Person(d, 2, "Nieminen Liisa");
  Person(h, 7, "Korhonen Pekka");
  Person(d, 8, "Korhonen Pekka");
  Person(v, 20, "Oma joukkue", 1);
  Person(v, 20, "Oma osuus", 1);
  Event().changeCounter.Reset();

  MergeStatistics s;
  ASSERT_EQ(Merge(other, &s), 0);
  EXPECT_EQ(s.read, 8);
  EXPECT_EQ(s.added, 5);
  EXPECT_EQ(s.duplicates, 1);
  EXPECT_EQ(s.otherClass, 1);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].caption, "Tilastot");
  EXPECT_EQ(told[0].text, "Luettu 8, lisätty 5, tuplia 1, eri sarjassa 1");

  // The new class came with its own settings after the existing ones.
  ASSERT_EQ(Event().ClassCount(), 4);
  const int added = FindClassByCode("N35");
  EXPECT_EQ(added, 4);
  EXPECT_EQ(ClassAt(added).seq, 4);
  EXPECT_EQ(ClassAt(added).fee, 2500);
  EXPECT_EQ(ClassAt(added).distance, 7.5f);
  EXPECT_EQ(ClassAt(added).athletes, 1);
  EXPECT_EQ(ClassAt(d).athletes, 3);

  ASSERT_EQ(Event().CompetitorCount(), 11);
  EXPECT_EQ(Text(CompetitorAt(6).name), "Laine Anna");
  EXPECT_EQ(CompetitorAt(6).classIndex, d);
  EXPECT_EQ(CompetitorAt(7).classIndex, added);
  EXPECT_EQ(Text(CompetitorAt(1).name), "Nieminen Liisa");
  EXPECT_EQ(CompetitorAt(1).classIndex, d);  // never moved
  // The merged team got a number of its own and kept its three records together.
  for (int i = 8; i <= 10; ++i) {
    EXPECT_EQ(CompetitorAt(i).classIndex, v);
    EXPECT_EQ(TeamNumber(CompetitorAt(i)), 2) << i;
  }
  EXPECT_EQ(TeamNumber(CompetitorAt(4)), 1);
  uint32_t split = 0;
  EXPECT_EQ(GetCompetitorPointValue(CompetitorAt(7), 5.0f, 'V', &split), 0);
  EXPECT_EQ(split, 360000u);
  FindChanges();  // as the window thread does after the command
  EXPECT_GE(Event().changeCounter.Value(), 5);
  EXPECT_NE(Log().find("Yhdistely Sarjaero:Nieminen Liisa\n"), std::string::npos);
  EXPECT_NE(Log().find("Yhdistely Useita : Korhonen Pekka\n"), std::string::npos);
}

// A 6.0.0 or 7.0.0 file: the current class record, competitors of its own size.
struct OlderFile {
  const char* tag;
  size_t size, classId, bib, team, name;
};
const OlderFile kOlderFiles[] = {
    {"Tikora 7.0.0", 171, 28, 30, 38, 41},
    {"Tikora 6.0.0", 154, 24, 26, 32, 34},
};

std::string OlderCompetitor(const OlderFile& f, int bib, const char* name, uint16_t team) {
  std::string b(f.size, '\0');
  b[f.classId] = 1;
  b[f.bib] = static_cast<char>(bib);
  b[f.team] = static_cast<char>(team & 0xFF);
  b[f.team + 1] = static_cast<char>(team >> 8);
  std::string field(32, ' ');
  memcpy(field.data(), name, strlen(name));
  b.replace(f.name, 32, field);
  return b;
}

TEST_F(MergeTest, OlderVersionsAreReadWithTheirOwnRecordSize) {
  for (const OlderFile& f : kOlderFiles) {
    SCOPED_TRACE(f.tag);
    Event().Reset(300, 30);
    ClassRecord header;
    FillField(header.code.data(), 6, "VANHA");
    header.seq = 1;
    header.athletes = 3;
    ClassRecord cls;
    FillField(cls.code.data(), 6, "H21");
    cls.seq = 1;
    uint8_t block[kClassRecordSize];
    std::string file(f.tag, 12);
    EncodeClassRecord(header, block);
    file.append(reinterpret_cast<char*>(block), sizeof block);
    EncodeClassRecord(cls, block);
    file.append(reinterpret_cast<char*>(block), sizeof block);
    file += OlderCompetitor(f, 11, "Eka Esa", 0) + OlderCompetitor(f, 12, "Toka Tiina", 0) +
            OlderCompetitor(f, 13, "Kolmas Kalle", 3 << 3);
    const std::string path = PathOf("vanha.dat");
    ASSERT_TRUE(platform::WriteFileAtomic(path, file));

    const int h = Class("H21");
    MergeStatistics s;
    ASSERT_EQ(Merge(path, &s), 0);
    EXPECT_EQ(s.read, 3);
    EXPECT_EQ(s.added, 3);
    ASSERT_EQ(Event().CompetitorCount(), 3);
    EXPECT_EQ(Text(CompetitorAt(1).name), "Toka Tiina");
    EXPECT_EQ(CompetitorAt(2).bib, 13);
    EXPECT_EQ(CompetitorAt(2).classIndex, h);
    EXPECT_EQ(TeamNumber(CompetitorAt(2)), 1);  // renumbered above the highest (none)
  }
}

TEST_F(MergeTest, FilesThatCannotBeMergedAreToldAndChangeNothing) {
  Class("H21");
  Person(1, 1, "Virtanen Matti");
  const std::string good = SaveAsOther("hyva.dat");
  std::string data;
  ASSERT_TRUE(platform::ReadWholeFile(good, &data));
  std::string older = data;
  older.replace(0, 12, "Tikora 5.4.0");
  std::string noClasses = data.substr(0, 12 + 152);
  noClasses[12 + 78] = 0;
  std::string manyClasses = data;
  manyClasses[12 + 78] = 30;
  std::string misplaced = data;
  misplaced[12 + 152 + 78] = 2;
  std::string shortClass = data.substr(0, 12 + 152 + 100);
  struct Case {
    const char* what;
    std::string file;  // empty: missing
    int result;
    bool note;
    const char* caption;  // null: nothing told; "" the system's text
  };
  const Case cases[] = {
      {"missing", "", -1, false, ""},
      {"older version", older, -1, true, nullptr},
      {"no classes", noClasses, -3, false, kWrongFormatCaption},
      {"too many classes", manyClasses, -2, false, kWrongFormatCaption},
      {"class out of place", misplaced, -4, false, kWrongFormatCaption},
      {"short class", shortClass, -4, false, kWrongFormatCaption},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Event().Reset(300, 30);
    Class("H21");
    const std::string path = PathOf("muu.dat");
    std::filesystem::remove(path);
    if (!c.file.empty()) {
      ASSERT_TRUE(platform::WriteFileAtomic(path, c.file));
    }
    EXPECT_EQ(Merge(path, nullptr), c.result);
    EXPECT_EQ(Event().CompetitorCount(), 0);
    EXPECT_EQ(notes.size(), c.note ? 1u : 0u);
    if (c.note) {
      EXPECT_EQ(notes[0], kOlderVersionNote);
    }
    if (!c.caption) {
      EXPECT_TRUE(told.empty());
    } else {
      ASSERT_EQ(told.size(), 1u);
      EXPECT_EQ(told[0].caption, *c.caption ? std::string(c.caption) : path);
    }
  }
}

TEST_F(MergeTest, ANewNameUnderAClassAndBibWornHereIsAddedUnderAFreeBibAndTold) {
  // Merged once, then one of its competitors renamed here and a leg's name mended: the
  // other file's names are new here, and each is added, but never under a class, bib
  // and leg a record here wears (the workstations know a record by them). Every leg of
  // a team gets the same new bib; the bib is above every bib of the class in both files.
  const int h21 = Class("H21");
  const int relay = Class("VIESTI");
  ClassAt(relay).legs = 2;
  Person(h21, 1, "Virtanen Matti");
  Person(h21, 4, "Laine Anna");
  Person(h21, 0, "Numeroton Eka");  // unnumbered records never clash by bib
  Person(relay, 10, "Vieras joukkue", 1);
  const int leg = Person(relay, 10, "Osuus Yksi", 1);
  CompetitorAt(leg).leg = 1;
  const int leg2 = Person(relay, 10, "Osuus Kaksi", 1);
  CompetitorAt(leg2).leg = 2;
  const int last = Person(h21, 32767, "Viimeinen Numero");
  (void)last;
  const std::string other = SaveAsOther("toinen.dat");

  const int h = Class("H21");
  Class("D21");
  const int v = Class("VIESTI");
  ClassAt(v).legs = 2;
  Person(h, 1, "Virtanen Matias");   // renamed here
  Person(h, 0, "Numeroton Toka");
  Person(h, 32767, "Numero Taalla");
  Person(v, 10, "Oma joukkue", 1);  // the team record: leg 0
  const int ownLeg = Person(v, 10, "Osuus Ykkonen", 1);
  CompetitorAt(ownLeg).leg = 1;

  MergeStatistics s;
  ASSERT_EQ(Merge(other, &s), 0);
  EXPECT_EQ(s.read, 7);
  EXPECT_EQ(s.added, 7);
  EXPECT_EQ(s.duplicates, 0);
  EXPECT_EQ(s.renumbered, 5);
  ASSERT_EQ(Event().CompetitorCount(), 12);
  // A bib of H21 above what bib entry takes is worn on both sides: the new bibs are the
  // highest that entry takes and neither file holds.
  const int matti = FindCompetitorByName("Virtanen Matti", nullptr, 0, true);
  ASSERT_GE(matti, 0);
  EXPECT_EQ(CompetitorAt(matti).bib, 9999);
  EXPECT_EQ(CompetitorAt(FindCompetitorByName("Laine Anna", nullptr, 0, true)).bib, 4);
  EXPECT_EQ(CompetitorAt(FindCompetitorByName("Viimeinen Numero", nullptr, 0, true)).bib, 9998);
  for (const char* name : {"Vieras joukkue", "Osuus Yksi", "Osuus Kaksi"}) {
    const int i = FindCompetitorByName(name, nullptr, 0, true);
    ASSERT_GE(i, 0) << name;
    EXPECT_EQ(CompetitorAt(i).bib, 11) << name;
  }
  ASSERT_EQ(told.size(), 1u);
  const std::string box = told[0].text;
  EXPECT_EQ(box.rfind("Luettu 7, lisätty 7, tuplia 0, eri sarjassa 0\n", 0), 0u) << box;
  EXPECT_NE(box.find("H21 Virtanen Matti: numero 1 varattu, sai numeron 9999"), std::string::npos) << box;
  EXPECT_NE(box.find("VIESTI Osuus Yksi: numero 10 varattu, sai numeron 11"), std::string::npos) << box;
  EXPECT_NE(Log().find("Yhdistely VIESTI Osuus Kaksi: numero 10 varattu, sai numeron 11\n"), std::string::npos);
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    if (c.bib == 0) continue;
    int wearers = 0;
    for (int j = 0; j < Event().CompetitorCount(); ++j) {
      const Competitor& o = CompetitorAt(j);
      wearers += o.classIndex == c.classIndex && o.bib == c.bib && o.leg == c.leg;
    }
    EXPECT_EQ(wearers, 1) << Text(c.name);
  }
  EXPECT_EQ(Text(CompetitorAt(FindCompetitorByClassBib(h, 1)).name), "Virtanen Matias");

  // Merged again: every name is here now, and nothing more is appended.
  ASSERT_EQ(Merge(other, &s), 0);
  EXPECT_EQ(s.added, 0);
  EXPECT_EQ(s.renumbered, 0);
  EXPECT_EQ(Event().CompetitorCount(), 12);
}

// A class of two: bib 1 worn here, 2 in the other file. The one renamed gets 3. Its
// split in the other file names bib 1: it is left out and told, never given to the
// competitor here who wears 1.
TEST_F(MergeTest, TheNewBibIsAboveEveryBibOfTheClassInBothFiles) {
  const int h21 = Class("H21");
  const int moved = Person(h21, 1, "Uusi Nimi");
  Person(h21, 2, "Toinen Uusi");
  SetPointNode(true, moved, 5.0f, 360000, 'V');
  SetPointNode(true, moved + 1, 5.0f, 370000, 'V');
  const std::string other = SaveAsOther("toinen.dat");
  const int here = Person(Class("H21"), 1, "Vanha Nimi");
  MergeStatistics s;
  ASSERT_EQ(Merge(other, &s), 0);
  EXPECT_EQ(CompetitorAt(FindCompetitorByName("Uusi Nimi", nullptr, 0, true)).bib, 3);
  const int second = FindCompetitorByName("Toinen Uusi", nullptr, 0, true);
  EXPECT_EQ(CompetitorAt(second).bib, 2);
  EXPECT_EQ(s.renumbered, 1);
  uint32_t split = 0;
  EXPECT_NE(GetCompetitorPointValue(CompetitorAt(here), 5.0f, 'V', &split), 0) << "the split of bib 1 there";
  EXPECT_EQ(GetCompetitorPointValue(CompetitorAt(second), 5.0f, 'V', &split), 0);
  EXPECT_EQ(split, 370000u);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].text.find("1 väliaikaa jätettiin pois: numero vaihtui"), std::string::npos) << told[0].text;
}

// A class whose every bib entry takes is worn: the new name is added without a bib,
// and the operator is told it needs one.
TEST_F(MergeTest, ANewNameGetsNoBibAboveWhatEntryTakesAndIsToldWhenNoneIsFree) {
  const int h21 = Class("H21");
  Person(h21, 1, "Uusi Nimi");
  const std::string other = SaveAsOther("toinen.dat");
  Event().Reset(10050, 30);
  const int h = Class("H21");
  for (int bib = 1; bib <= 9999; ++bib) Person(h, bib, ("Hiihtaja " + std::to_string(bib)).c_str());
  MergeStatistics s;
  ASSERT_EQ(Merge(other, &s), 0);
  EXPECT_EQ(CompetitorAt(FindCompetitorByName("Uusi Nimi", nullptr, 0, true)).bib, 0);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].text.find("H21 Uusi Nimi: numero 1 varattu, tarvitsee numeron"), std::string::npos) << told[0].text;
}

// A name found here under another bib: the other file's split lines of it go to him,
// not to whoever wears that bib here.
TEST_F(MergeTest, TheSplitsOfANameFoundHereFollowHimWhateverBibHeWears) {
  const int h21 = Class("H21");
  const int there = Person(h21, 3, "Virtanen Matti");
  SetPointNode(true, there, 5.0f, 360000, 'V');
  const std::string other = SaveAsOther("toinen.dat");
  const int h = Class("H21");
  const int wearer = Person(h, 3, "Kolmonen Kalle");
  const int matti = Person(h, 5, "Virtanen Matti");
  MergeStatistics s;
  ASSERT_EQ(Merge(other, &s), 0);
  EXPECT_EQ(s.added, 0);
  uint32_t split = 0;
  EXPECT_EQ(GetCompetitorPointValue(CompetitorAt(matti), 5.0f, 'V', &split), 0);
  EXPECT_EQ(split, 360000u);
  EXPECT_NE(GetCompetitorPointValue(CompetitorAt(wearer), 5.0f, 'V', &split), 0) << "nothing lands on bib 3 here";
}

// The other file's Virtanen Matti wears 3 and has a split at 5 km. Here the split goes
// to the Matti found by name, whatever bib he wears here or none; where several here have
// the name, to the one wearing 3, else to nobody, and the box says so. Nobody else here
// ever gets it.
TEST_F(MergeTest, AMatchedNamesSplitsReachHimAndNoOtherEntrant) {
  struct Here {
    const char* name;
    int bib;
    bool getsSplit;
  };
  struct Case {
    const char* what;
    std::vector<Here> here;
    const char* told;  // a line of the box, or null
  };
  const Case cases[] = {
      {"Matti and Aapo without bibs", {{"Virtanen Matti", 0, true}, {"Aaltonen Aapo", 0, false}}, nullptr},
      {"Aapo without a bib before Matti", {{"Aaltonen Aapo", 0, false}, {"Virtanen Matti", 0, true}}, nullptr},
      {"Matti under the same bib", {{"Aaltonen Aapo", 0, false}, {"Virtanen Matti", 3, true}}, nullptr},
      {"two Mattis, one wearing 3",
       {{"Virtanen Matti", 0, false}, {"Virtanen Matti", 3, true}, {"Aaltonen Aapo", 0, false}},
       nullptr},
      {"two Mattis, Aapo wearing 3",
       {{"Virtanen Matti", 0, false}, {"Virtanen Matti", 7, false}, {"Aaltonen Aapo", 3, false}},
       "1 väliaikaa jätettiin pois: nimi usealla kilpailijalla"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Event().Reset(300, 30);
    const int h21 = Class("H21");
    const int there = Person(h21, 3, "Virtanen Matti");
    SetPointNode(true, there, 5.0f, 360000, 'V');
    const std::string other = SaveAsOther("toinen.dat");
    const int h = Class("H21");
    std::vector<int> indexes;
    for (const Here& p : c.here) indexes.push_back(Person(h, p.bib, p.name));
    MergeStatistics s;
    ASSERT_EQ(Merge(other, &s), 0);
    EXPECT_EQ(s.added, 0);
    for (size_t k = 0; k < indexes.size(); ++k) {
      uint32_t split = 0;
      const bool has = GetCompetitorPointValue(CompetitorAt(indexes[k]), 5.0f, 'V', &split) == 0;
      EXPECT_EQ(has, c.here[k].getsSplit) << c.here[k].name << " " << c.here[k].bib;
      if (c.here[k].getsSplit) EXPECT_EQ(split, 360000u);
    }
    ASSERT_EQ(told.size(), 1u);
    if (c.told) EXPECT_NE(told[0].text.find(c.told), std::string::npos) << told[0].text;
  }
}

// Far more new names than the name index starts with room for, each under a bib worn
// here: all are added under free bibs, the box shows the first 20 and says how many
// more, the log has every one; merged again, every name is found and none is added.
TEST_F(MergeTest, ManyRenumberedNamesAreAllLoggedAndTheBoxShowsTheFirst) {
  constexpr int kNew = 120;
  const int h21 = Class("H21");
  for (int i = 0; i < kNew; ++i) Person(h21, i + 1, ("Uusi " + std::to_string(i)).c_str());
  const std::string other = SaveAsOther("toinen.dat");
  const int h = Class("H21");
  for (int i = 0; i < kNew; ++i) Person(h, i + 1, ("Vanha " + std::to_string(i)).c_str());
  // The same name in other cases and with trailing blanks: one competitor, matched.
  Person(h, 0, "uusi 7   ");

  MergeStatistics s;
  ASSERT_EQ(Merge(other, &s), 0);
  EXPECT_EQ(s.read, kNew);
  EXPECT_EQ(s.added, kNew - 1);
  EXPECT_EQ(s.renumbered, kNew - 1);
  ASSERT_EQ(told.size(), 1u);
  const std::string box = told[0].text;
  EXPECT_EQ(std::count(box.begin(), box.end(), '\n'), 20 + 1) << box;
  EXPECT_NE(box.find("H21 Uusi 0: numero 1 varattu, sai numeron 121\n"), std::string::npos) << box;
  EXPECT_NE(box.find("\n... " + std::to_string(kNew - 1 - 20) + " muuta, katso Tikora.log"), std::string::npos) << box;
  const std::string log = Log();
  EXPECT_NE(log.find("Yhdistely H21 Uusi 119: numero 120 varattu, sai numeron 239\n"), std::string::npos);
  EXPECT_EQ(log.find("Uusi 7:"), std::string::npos);

  ASSERT_EQ(Merge(other, &s), 0);
  EXPECT_EQ(s.added, 0);
  EXPECT_EQ(s.duplicates, 0);
  EXPECT_EQ(Event().CompetitorCount(), 2 * kNew);
}

TEST_F(MergeTest, NamesMatchWithoutCaseAndTrailingBlanks) {
  const int h = Class("H21");
  Person(h, 1, "Virtanen Matti   ");
  Person(0, 2, "Virtanen Matti");  // no class: never a match
  Person(h, 3, "virtanen matti");
  Person(h, 4, "Virtanen Mattias");
  int count = 0;
  EXPECT_EQ(FindCompetitorByName("VIRTANEN MATTI", &count, 0, false), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(FindCompetitorByName("Virtanen Matti\r\n", &count, 1, false), 2);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(FindCompetitorByName("virtanen matti", &count, 0, true), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(FindCompetitorByName("Virtanen", &count, 0, false), -1);
  EXPECT_EQ(count, 0);
}

TEST_F(MergeTest, FisFValueFollowsStartAndSprint) {
  const int mass = Class("MASS");
  const int sprint = Class("SPR");
  const int massSprint = Class("MSPR");
  const int distance = Class("DIST");
  ClassAt(sprint).interval = 15;
  ClassAt(sprint).flags[2] = 1;
  ClassAt(massSprint).flags[2] = 2;
  ClassAt(distance).interval = 30;
  ClassAt(mass).interval = 0;
  struct Case {
    const char* code;
    int value;
  };
  for (const Case& c : {Case{"NONE", 800}, Case{"MASS", 1400}, Case{"SPR", 1200}, Case{"MSPR", 1400},
                        Case{"DIST", 800}}) {
    EXPECT_EQ(GetFisFValue(c.code), c.value) << c.code;
  }
}

class SeriesReadTest : public MergeTest {
 protected:
  int Read(int k, const std::string& path, bool complete) {
    notes.clear();
    return ReadSubCompetitionResults([this](const std::string& line) { notes.push_back(line); }, k, path,
                                     complete);
  }
};

TEST_F(SeriesReadTest, MatchedCompetitorsGetTheRaceResultAndMissingOnesAreAdded) {
  const int h = Class("H21");
  ClassAt(h).distance = 10;
  const int a = Person(h, 1, "Virtanen Matti");
  CompetitorAt(a).totalTime = 360000;
  CompetitorAt(a).rank = 2;
  const int b = Person(h, 2, "Laine Anna");
  CompetitorAt(b).flags = kFlagOutOfResults;
  CompetitorAt(b).totalTime = 400000;
  const int c = Person(h, 3, "Uusi Urho");
  CompetitorAt(c).totalTime = 380000;
  CompetitorAt(c).rank = 3;
  const int d = Person(h, 4, "Poissa Pauli");
  CompetitorAt(d).flags = kFlagOutOfResults;
  const std::string race = SaveAsOther("osakisa.dat");

  const int s = Class("H21");
  ClassAt(s).distance = 5;
  Person(s, 1, "VIRTANEN MATTI");
  Person(s, 2, "Laine Anna");
  Event().series.subCompetitionCount = 2;

  ASSERT_EQ(Read(1, race, false), 0);
  ASSERT_EQ(Event().CompetitorCount(), 3);
  EXPECT_EQ(Event().series.Of(0)[1].result, 360000);
  EXPECT_EQ(Event().series.Of(0)[1].placing, 2);
  EXPECT_EQ(Event().series.Of(1)[1].result, 0);  // out of the results there
  EXPECT_EQ(Text(CompetitorAt(2).name), "Uusi Urho");
  EXPECT_EQ(CompetitorAt(2).totalTime, 0);
  EXPECT_EQ(Event().series.Of(2)[1].result, 380000);
  EXPECT_EQ(ClassAt(s).distance, 5);
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes.front(), "Lisätään: H21     Uusi Urho");
  EXPECT_EQ(notes.back(), "Luettu 4, puuttui 2, ei tulosta 1, tuplia 0, eri sarjassa 0");

  // Read again as the other race of a complete series: nobody is added, the distance
  // adds up, and a result missing there is noted.
  CompetitorAt(0).totalTime = 1;
  ASSERT_EQ(Read(0, race, true), 0);
  EXPECT_EQ(Event().CompetitorCount(), 3);
  EXPECT_EQ(Event().series.Of(0)[0].result, 360000);
  EXPECT_EQ(Event().series.Of(0)[1].result, 360000);
  EXPECT_EQ(ClassAt(s).distance, 15);
  EXPECT_NE(std::find(notes.begin(), notes.end(), "Tulos --:Laine Anna"), notes.end());
}

TEST_F(SeriesReadTest, AnOlderFileAddsNothingAndIsNoted) {
  Class("H21");
  Person(1, 1, "Virtanen Matti");
  const std::string race = SaveAsOther("osakisa.dat");
  std::string data;
  ASSERT_TRUE(platform::ReadWholeFile(race, &data));
  data.replace(0, 12, "KL10.10.2000");
  ASSERT_TRUE(platform::WriteFileAtomic(race, data));
  Class("H21");
  Event().series.subCompetitionCount = 1;
  EXPECT_EQ(Read(0, race, false), -1);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0], kOlderSeriesVersionNote);
  EXPECT_EQ(Event().CompetitorCount(), 0);
}

}  // namespace
}  // namespace tikora
