#include "core/competition_file.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/event_data.h"
#include "core/point_nodes.h"
#include "core/record_codec.h"
#include "core/relay_teams.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "devices/emit_file.h"
#include "services/time_list.h"
#include "platform/files.h"
#include "platform/tests/temp_dir.h"
#include "registration/aux_classes.h"

namespace tikora {
namespace {

using Bytes = std::string;

void Put(Bytes& b, size_t at, const void* data, size_t n) {
  if (b.size() < at + n) b.resize(at + n, '\0');
  memcpy(b.data() + at, data, n);
}
template <typename T>
void PutInt(Bytes& b, size_t at, T v) {
  uint8_t le[sizeof(T)];
  for (size_t i = 0; i < sizeof(T); ++i) le[i] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i));
  Put(b, at, le, sizeof le);
}
void PutText(Bytes& b, size_t at, size_t width, const char* text) {
  std::string field(width, ' ');
  memcpy(field.data(), text, std::min(width, strlen(text)));
  Put(b, at, field.data(), width);
}

template <size_t N>
std::string Text(const std::array<char, N>& field) {
  return std::string(field.data(), static_cast<size_t>(TrimmedLength(field.data(), N)));
}

class CompetitionFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Event().Reset(200, 20);
    Times().Reset();
  }
  void TearDown() override {
    Times().Reset();
    EmitCards().Reset();
    Event().Reset();
  }

  std::string PathOf(const char* name) const { return (dir.path() / name).string(); }
  static Bytes Read(const std::string& path) {
    Bytes data;
    EXPECT_TRUE(platform::ReadWholeFile(path, &data)) << path;
    return data;
  }
  int Open(const std::string& path) {
    told.clear();
    return OpenCompetitionFile(path, [this](const OperatorMessage& m) { told.push_back(m); });
  }
  int Save(const std::string& path) {
    told.clear();
    return SaveCompetitionFile(path, [this](const OperatorMessage& m) { told.push_back(m); });
  }

  static void AddClass(int index, const char* code, uint8_t legs, int kind = kKindNormal) {
    ClassRecord& c = ClassAt(index);
    FillField(c.name.data(), 35, std::string("Sarja ") + code);
    FillField(c.code.data(), 6, code);
    c.seq = static_cast<uint8_t>(index);
    c.legs = legs;
    c.flags[0] = static_cast<uint8_t>(kind << 3);
    c.fee = 1500;
    SetClassPointNode(index, 5.0f, 1000, 'V', 'A', 1);  // the list goes to the .VAJ file
    Event().Header().seq = static_cast<uint8_t>(index);
  }
  static Competitor& AddPerson(int cls, int bib, const char* name) {
    EventData& e = Event();
    Competitor& c = CompetitorAt(e.CompetitorCount());
    c.classIndex = static_cast<int16_t>(cls);
    c.bib = static_cast<int16_t>(bib);
    FillField(c.name.data(), 32, name);
    FillField(c.club.data(), 36, "Kuopion Hiihtoseura");
    e.Header().athletes = static_cast<uint16_t>(e.CompetitorCount() + 1);
    if (cls > 0) ++ClassAt(cls).athletes;
    return c;
  }

  testing::TempDir dir;
  std::vector<OperatorMessage> told;
};

TEST_F(CompetitionFileTest, SavedAndOpenedAgainIsByteIdenticalWithItsCompanions) {
  FillField(Event().Header().name.data(), 35, "Kalevan kierros");
  Event().Header().word0 = 30;
  AddClass(1, "H21", 0);
  AddClass(2, "VIESTI", 3);
  AddClass(3, "SM", 0, kKindAuxiliary);
  Competitor& a = AddPerson(1, 12, "Virtanen Matti");
  a.startTime = 3600000;
  a.finishTime = 3912345;
  a.flags = kFlagThousandths | kFlagChecked;
  a.reserved154 = 0xBEEF;
  SetPointNode(true, 0, 5.0f, 370000, 'V');
  AddPerson(2, 40, "Joukkue");
  AddPerson(1, 15, "Nieminen Liisa").teamWord = (7 << 3) | 2;
  ASSERT_EQ(AddAuxClassMember(3, 0), 0);
  TimeEntry* row = InsertTimeEntry(3912345, true);
  row->source = 'A';
  row->competitor = 0;
  row->flags |= kEntryAssigned | (kUseFinish << 4);
  EmitCard* card = GetEmitCard(4711);
  card->code[0] = 31;
  card->time[0] = 120;
  Event().changeCounter.AddFound(1);

  const std::string first = PathOf("kisa.dat");
  ASSERT_EQ(Save(first), 3);
  EXPECT_TRUE(told.empty());
  EXPECT_EQ(Event().changeCounter.Value(), 0);
  const Bytes saved = Read(first);
  ASSERT_EQ(saved.size(), 12u + 4 * 152 + 3 * 178);
  EXPECT_EQ(saved.substr(12 + 152 * 2 + 100, 2), std::string("\x01\x00", 2));  // H21's count
  EXPECT_EQ(saved.substr(0, 12), "Tikora 7.1.0");

  Event().Reset(200, 20);
  Times().Reset();
  EmitCards().Reset();
  ASSERT_EQ(Open(first), 3);
  EXPECT_TRUE(told.empty());
  EXPECT_EQ(Text(Event().Header().name), "Kalevan kierros");
  ASSERT_NE(FindEmitCard(4711), nullptr);
  EXPECT_EQ(FindEmitCard(4711)->time[0], 120);
  EXPECT_EQ(CompetitorAt(0).reserved154, 0xBEEF);
  // The lists came back from the split-point file, not from the records.
  EXPECT_EQ(GetClassPointValue(1, 5.0f, 'V'), 1000);
  EXPECT_EQ(GetClassPointReaderNumber(1, 5.0f, 'V'), 1);
  uint32_t split = 0;
  EXPECT_EQ(GetCompetitorPointValue(CompetitorAt(0), 5.0f, 'V', &split), 0);
  EXPECT_EQ(split, 370000u);
  EXPECT_EQ(CompetitorAt(2).bib, 15);
  EXPECT_EQ(Event().changeCounter.Value(), 0);
  EXPECT_TRUE(IsAuxClassMember(3, 0));
  ASSERT_NE(Times().head, nullptr);
  EXPECT_EQ(Times().head->competitor, 0);
  EXPECT_TRUE(HasRelayClasses());

  const std::string second = PathOf("kopio.dat");
  ASSERT_EQ(Save(second), 3);
  EXPECT_EQ(Read(second), saved);
  EXPECT_EQ(Read(PathOf("kopio.klo")), Read(PathOf("kisa.klo")));
  EXPECT_EQ(Read(PathOf("kopio.ESR")), Read(PathOf("kisa.ESR")));
  EXPECT_EQ(Read(PathOf("kopio.VAJ")), Read(PathOf("kisa.VAJ")));
  EXPECT_EQ(Read(PathOf("kopio.EMT")), Read(PathOf("kisa.EMT")));
  EXPECT_EQ(Read(PathOf("kisa.EMT")), "E;4711; 31;120\r\n");
  EXPECT_EQ(Read(PathOf("kisa.ESR")), "E H21   ; 12  ;SM     \r\n");

  int version = -5;
  EXPECT_EQ(ProbeCompetitionFile(second, &version), 3);
  EXPECT_EQ(version, 0);
  std::string entry = second + "; (Kalevan kierros)";
  char name[36];
  EXPECT_EQ(ReadCompetitionName(entry.data(), name), 15);
  EXPECT_STREQ(name, "Kalevan kierros");
}

// One older file: a header and class 1 of the version's class record, two competitors.
struct OldVersion {
  const char* tag;
  int code;
  size_t classSize;       // 152: the current class record
  size_t cName, cCode, cSeq, cLegs, cFlags0, cFlags1, cAthletes, cFee;  // cFlags1 0: none
  size_t size;            // competitor record
  size_t penalty, start, classId, bib, team, name, nameWidth, club, clubWidth, leg, flags;
  // Expected after opening.
  uint16_t teamWordOf10, teamWordOf5;
  uint8_t flags0, flags1;
  int16_t fee;
};

const OldVersion kOldVersions[] = {
    {"Tikora 7.0.0", 7, 152, 32, 72, 78, 80, 81, 82, 100, 116,
     171, 0, 4, 28, 30, 38, 41, 32, 81, 36, 137, 143, 1 << 3, 5, 0x19, 0x05, 12},
    {"Tikora 6.0.0", 6, 152, 32, 72, 78, 80, 81, 82, 100, 116,
     154, 0, 4, 24, 26, 32, 34, 32, 74, 36, 120, 126, 1 << 3, 5, 0x19, 0x05, 12},
    {"Tikora 5.4.0", 540, 119, 32, 72, 78, 80, 81, 82, 95, 111,
     111, 0, 4, 24, 26, 32, 34, 24, 66, 24, 106, 107, 1 << 3, 5, 0x19, 0x05, 12},
    {"Tikora 5.0.0", 500, 75, 0, 40, 46, 48, 49, 50, 51, 67,
     111, 0, 4, 24, 26, 32, 34, 24, 66, 24, 106, 107, 1 << 3, 5, 0x19, 0x05, 12},
    {"KL10.10.2000", 2, 74, 0, 40, 46, 48, 49, 0, 50, 66,
     96, 70, 76, 62, 64, 68, 0, 24, 32, 24, 74, 75, 10, 5, 0x01, 0, 12},
    {"KL02.01.1998", 1, 74, 0, 40, 46, 48, 49, 0, 50, 66,
     90, 64, 70, 56, 58, 62, 0, 24, 32, 24, 68, 69, (10 << 3) | 2, (5 << 3) | 5, 0x01, 0, 1200},
};

// seq 0 is the header, whose own-index byte holds the number of classes (1).
Bytes OldClass(const OldVersion& v, int seq, const char* code, uint16_t athletes) {
  Bytes b(v.classSize, '\0');
  PutText(b, v.cName, 35, seq == 0 ? "Vanha kisa" : "Miehet 21");
  PutText(b, v.cCode, 6, code);
  b[v.cSeq] = static_cast<char>(seq == 0 ? 1 : seq);
  b[v.cLegs] = 0;
  b[v.cFlags0] = seq == 0 ? 0 : 0x19;
  if (v.cFlags1) b[v.cFlags1] = seq == 0 ? 0 : 0x05;
  PutInt<uint16_t>(b, v.cAthletes, athletes);
  PutInt<int16_t>(b, v.cFee, seq == 0 ? 0 : 12);
  if (v.classSize == 119 || v.classSize == 152) PutInt<uint32_t>(b, 8, 0xC0FFEE);  // colour
  return b;
}

Bytes OldCompetitor(const OldVersion& v, int bib, uint16_t team) {
  Bytes b(v.size, '\xff');  // bytes no field names must not leak into the record
  PutInt<int32_t>(b, v.penalty, 100);
  PutInt<int32_t>(b, v.start, 3600000);
  PutInt<int16_t>(b, v.classId, 1);
  PutInt<int16_t>(b, v.bib, static_cast<int16_t>(bib));
  PutInt<uint16_t>(b, v.team, team);
  PutText(b, v.name, v.nameWidth, "Virtanen Matti");
  PutText(b, v.club, v.clubWidth, "Kuopion Hiihtoseura");
  b[v.leg] = 0;
  b[v.flags] = static_cast<char>(0x81);
  if (v.code == 7) Put(b, 138, "FIN  ", 5);  // the sixth byte is the flag byte
  return b;
}

TEST_F(CompetitionFileTest, EveryOlderVersionOpensWithItsValuesAndSavesAsTheCurrent) {
  for (const OldVersion& v : kOldVersions) {
    SCOPED_TRACE(v.tag);
    Event().Reset(200, 20);
    Times().Reset();
    Event().Header().followColours = {1, 2, 3, 4};  // the older files lack them
    Bytes file(v.tag, 12);
    file += OldClass(v, 0, "KISA", 2) + OldClass(v, 1, "H21", 2);
    file += OldCompetitor(v, 7, 10) + OldCompetitor(v, 8, 5);
    const std::string path = PathOf("vanha.dat");
    ASSERT_TRUE(platform::WriteFileAtomic(path, file));

    ASSERT_EQ(Open(path), 2);
    EXPECT_TRUE(told.empty());
    const ClassRecord& c = ClassAt(1);
    EXPECT_EQ(Text(c.name), "Miehet 21");
    EXPECT_EQ(Text(c.code), "H21");
    EXPECT_EQ(c.flags[0] & ~kClassComplete, v.flags0);  // the class check sets "complete"
    EXPECT_EQ(c.flags[1], v.flags1);
    EXPECT_EQ(c.fee, v.fee);
    EXPECT_EQ(c.athletes, 2);
    EXPECT_EQ(c.followColours[0], v.classSize >= 119 ? 0xC0FFEEu : 1u);
    EXPECT_EQ(Text(Event().Header().name), "Vanha kisa");

    const Competitor& a = CompetitorAt(0);
    const Competitor& b = CompetitorAt(1);
    EXPECT_EQ(a.penalty, 100);
    EXPECT_EQ(a.startTime, 3600000);
    EXPECT_EQ(a.bib, 7);
    EXPECT_EQ(a.flags, 0x81u);  // the low byte only: times in hundredths
    EXPECT_EQ(Text(a.name), "Virtanen Matti");
    EXPECT_EQ(Text(a.club), "Kuopion Hiihtoseura");
    EXPECT_EQ(a.teamWord, v.teamWordOf10);
    EXPECT_EQ(b.teamWord, v.teamWordOf5);
    EXPECT_EQ(a.tag2, TagId{});
    if (v.code == 7) {
      EXPECT_EQ(std::string(a.nation.data(), 6), std::string("FIN  \0", 6));
    } else {
      EXPECT_EQ(Text(a.nation), "");
      EXPECT_EQ(a.yearOfBirth, 0);
    }

    ASSERT_EQ(Save(PathOf("uusi.dat")), 2);
    const Bytes saved = Read(PathOf("uusi.dat"));
    EXPECT_EQ(saved.substr(0, 12), "Tikora 7.1.0");
    EXPECT_EQ(saved.size(), 12u + 2 * 152 + 2 * 178);
  }
}

TEST_F(CompetitionFileTest, OpenFailuresAreToldAndReturnTheirCodes) {
  const OldVersion& current = kOldVersions[0];  // 7.0.0 has the current class record
  const Bytes header = OldClass(current, 0, "KISA", 1);
  const Bytes cls = OldClass(current, 1, "H21", 1);
  const Bytes person = OldCompetitor(current, 7, 0);
  Bytes tooManyClasses = header;
  tooManyClasses[78] = 20;  // the table holds 20 with the header
  Bytes tooManyCompetitors = header;
  PutInt<uint16_t>(tooManyCompetitors, 100, 201);
  tooManyCompetitors += cls;
  for (int i = 0; i < 201; ++i) tooManyCompetitors += OldCompetitor(current, i + 1, 0);
  Bytes noClasses = OldClass(current, 0, "KISA", 0);
  noClasses[78] = 0;
  Bytes wrongIndex = cls;
  wrongIndex[78] = 2;
  struct Case {
    const char* what;
    Bytes file;  // none: the file is missing
    int result;
    const char* caption;  // null: the system's error with the path as caption
  };
  const Case cases[] = {
      {"missing", "", -1, nullptr},
      {"wrong tag", "Tikora 9.9.9" + header + cls, -1, kWrongFormatCaption},
      {"shorter than a tag", "Tikora", -1, kWrongFormatCaption},
      {"too many classes", "Tikora 7.0.0" + tooManyClasses, -1, kWrongFormatCaption},
      {"short class record", "Tikora 7.0.0" + header + cls.substr(0, 100), -2, kWrongFormatCaption},
      {"class out of place", "Tikora 7.0.0" + header + wrongIndex, -3, kWrongFormatCaption},
      {"too many competitors", "Tikora 7.0.0" + tooManyCompetitors, -4, kWrongFormatCaption},
      {"short competitor", "Tikora 7.0.0" + header + cls + person.substr(0, 50), 0, kDamagedFileCaption},
      {"only a header", "Tikora 7.0.0" + noClasses, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Event().Reset(200, 20);
    const std::string path = PathOf("rikki.dat");
    std::filesystem::remove(path);
    if (!c.file.empty()) {
      ASSERT_TRUE(platform::WriteFileAtomic(path, c.file));
    }
    EXPECT_EQ(Open(path), c.result);
    EXPECT_LT(Event().ClassCount(), Event().MaxClasses());
    // What a refused file leaves can still be saved: no count beyond the tables.
    EXPECT_LE(Event().CompetitorCount(), Event().MaxCompetitors());
    if (c.result < 0) { EXPECT_EQ(Event().CompetitorCount(), 0); }
    const std::vector<OperatorMessage> toldOpening = told;
    EXPECT_GE(Save(PathOf("sen_jalkeen.dat")), 0);
    told = toldOpening;
    if (c.caption && !*c.caption) {
      EXPECT_TRUE(told.empty());
      continue;
    }
    // A wrong format is told with the path; a file that is not there with the system's
    // own text and the path as caption.
    ASSERT_EQ(told.size(), 1u);
    if (c.caption) {
      EXPECT_EQ(told[0].caption, c.caption);
      EXPECT_EQ(told[0].text.substr(0, path.size()), path);
    } else {
      EXPECT_EQ(told[0].caption, path);
      EXPECT_FALSE(told[0].text.empty());
    }
  }
}

TEST_F(CompetitionFileTest, AFailedSaveKeepsThePreviousFileAndTheChanges) {
  AddClass(1, "H21", 0);
  for (int i = 0; i < 20; ++i) AddPerson(1, i + 1, "Hiihtäjä");
  const std::string path = PathOf("kisa.dat");
  ASSERT_EQ(Save(path), 20);
  const Bytes before = Read(path);

  AddPerson(1, 50, "Myöhäinen");
  // The file system refuses to grow a file past 1000 bytes.
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 1000;
  auto previous = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  const int result = Save(path);
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, previous);

  EXPECT_EQ(result, -1);
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told[0].caption, kSaveFailedCaption);
  EXPECT_EQ(Read(path), before);
  EXPECT_EQ(Event().changeCounter.Value(), 1);
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

// A companion that cannot be replaced is told by its name; the competition itself is saved.
TEST_F(CompetitionFileTest, AFailedCompanionFileIsToldAndTheCompetitionStillSaved) {
  AddClass(1, "H21", 0);
  AddPerson(1, 12, "Virtanen Matti");
  InsertTimeEntry(3912345, true);
  GetEmitCard(4711)->code[0] = 31;
  Event().changeCounter.AddFound(1);
  std::filesystem::create_directory(dir.path() / "kisa.klo");
  std::filesystem::create_directory(dir.path() / "kisa.EMT");
  const std::string path = PathOf("kisa.dat");
  EXPECT_EQ(Save(path), 1);
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[0].caption, kSaveFailedCaption);
  EXPECT_NE(told[0].text.find("kisa.klo"), std::string::npos) << told[0].text;
  EXPECT_NE(told[1].text.find("kisa.EMT"), std::string::npos) << told[1].text;
  EXPECT_EQ(Read(path).size(), 12u + 2 * 152 + 178);
  EmitCards().Reset();
}

TEST_F(CompetitionFileTest, ClearingEmptiesTheCardStoreSoNoCardIsSavedWithTheNext) {
  AddClass(1, "H21", 0);
  AddPerson(1, 7, "Kortin Haltija");
  GetEmitCard(4711)->time[0] = 120;
  GetEmitCard(4712);
  ClearCompetition(nullptr);
  EXPECT_EQ(EmitCards().count, 0);
  EXPECT_EQ(FindEmitCard(4711), nullptr);
  EXPECT_EQ(FindEmitCard(4712), nullptr);
  // A card of the next competition is a fresh one.
  EXPECT_EQ(GetEmitCard(4711)->time[0], 0);
}

TEST_F(CompetitionFileTest, ACompetitorWithoutAClassIsNotWritten) {
  AddClass(1, "H21", 0);
  AddPerson(1, 1, "Virtanen Matti");
  AddPerson(0, 2, "Ei sarjaa");
  AddPerson(1, 3, "Nieminen Liisa");
  const std::string path = PathOf("kisa.dat");
  ASSERT_EQ(Save(path), 3);
  EXPECT_EQ(Read(path).size(), 12u + 2 * 152 + 2 * 178);
  Event().Reset(200, 20);
  EXPECT_EQ(Open(path), 2);
  EXPECT_EQ(CompetitorAt(1).bib, 3);
}

TEST_F(CompetitionFileTest, CommentsAreCopiedOnlyToAnotherName) {
  ASSERT_TRUE(platform::WriteFileAtomic(PathOf("kisa.txt"), "[Kilpailu]\r\n"));
  CopyCommentFile(PathOf("kisa.dat"), PathOf("kisa.dat"));
  EXPECT_FALSE(platform::FileExists(PathOf("uusi.txt")));
  ASSERT_TRUE(platform::WriteFileAtomic(PathOf("uusi.txt"), "vanha"));
  CopyCommentFile(PathOf("kisa.dat"), PathOf("uusi.dat"));
  EXPECT_EQ(Read(PathOf("uusi.txt")), "[Kilpailu]\r\n");
}

// A sound competition of 3 classes and 18 competitors (3,824 bytes) damaged in the ways
// a disk, a copy or a stick does: each opens with its sound records, tells what was read
// and what was lost, and keeps the damaged file aside. The box's first line blames the
// competition file only where it was damaged: where it was read whole and only lines of
// the files beside it were refused, it says so. The first save over a damaged competition
// file asks; over one whose companions' refused lines are in their copies it does not.
TEST_F(CompetitionFileTest, ADamagedFileOpensWithItsSoundRecordsAndIsToldAndKeptAside) {
  SetWorkFolder(dir.path().string());
  AddClass(1, "H21", 0);
  AddClass(2, "D21", 0);
  AddClass(3, "H40", 0);
  for (int i = 0; i < 18; ++i) AddPerson(1 + i % 3, 101 + i, "Hiihtäjä");
  InsertTimeEntry(3912345, true)->source = 'A';
  const std::string path = PathOf("kisa.dat");
  ASSERT_EQ(Save(path), 18);
  const Bytes sound = Read(path);
  ASSERT_EQ(sound.size(), 3824u);
  const Bytes soundVaj = Read(PathOf("kisa.VAJ"));
  const Bytes soundKlo = Read(PathOf("kisa.klo"));
  const char* const kDamaged = "Kilpailutiedosto on vioittunut: luettiin ";
  const char* const kReadWhole =
      "Kilpailutiedosto luettiin: 18 kilpailijaa. Liitetiedostojen rivej\xc3\xa4 hyl\xc3\xa4ttiin:\n";
  constexpr size_t kFirst = 12 + 4 * 152;  // the first competitor record
  auto record = [](int n) { return kFirst + 178 * static_cast<size_t>(n); };

  Bytes randomInside = sound;
  std::mt19937 random(43);
  for (size_t i = 1500; i < 1700; ++i) randomInside[i] = static_cast<char>(random() & 0xFF);
  Bytes countTooLow = sound;
  PutInt<uint16_t>(countTooLow, 12 + 100, 10);
  Bytes classOutOfRange = sound;
  PutInt<int16_t>(classOutOfRange, record(3) + 28, 77);
  Bytes controlInName = sound;
  controlInName[record(5) + 45] = '\x07';
  struct Case {
    const char* what;
    Bytes file;
    Bytes vaj;
    std::set<int> lostBibs;  // beside those, every bib of the sound file is there
    std::vector<const char*> toldTexts;
    const char* damaged;  // the file kept aside
    const char* firstLine;  // how the box begins after the competition's path
    const char* companion = nullptr;  // another file beside it, with these bytes
    Bytes companionBytes = {};
    bool bothKept = false;  // the competition file and the companion are kept aside
  };
  const Case cases[] = {
      {"cut short", sound.substr(0, 2000), soundVaj, {108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118},
       {"luettiin 7 kilpailijaa", "mukaan kilpailijoita on 18", "11 kilpailijaa menetettiin"}, "kisa.dat", kDamaged},
      // The records the bytes fall in, 5 to 7, may be lost; the others are not.
      {"random bytes inside", randomInside, soundVaj, {105, 106, 107}, {"vioittunut"}, "kisa.dat", kDamaged},
      {"count too low", countTooLow, soundVaj, {}, {"mukaan kilpailijoita on 10, tiedostossa 18"}, "kisa.dat",
       kDamaged},
      {"class out of range", classOutOfRange, soundVaj, {104}, {"Tietue 4: sarja 77", "luettiin 17"}, "kisa.dat",
       kDamaged},
      {"control byte in a name", controlInName, soundVaj, {}, {"Tietue 6 (numero 106", "luettiin 18"}, "kisa.dat",
       kDamaged},
      {"split-point line damaged", sound, soundVaj + "\x01\x02garbage line of bytes\r\n", {},
       {"kisa.VAJ: 1 rivi\xc3\xa4 hyl\xc3\xa4tty"}, "kisa.VAJ", kReadWhole},
      // A membership of no class and a line of no shape; a card line and a line of noise.
      {"membership lines damaged", sound, soundVaj, {},
       {"kisa.ESR: 2 rivi\xc3\xa4 hyl\xc3\xa4tty, ensimm\xc3\xa4inen rivi 1"}, "kisa.ESR", kReadWhole,
       "kisa.ESR", "E H21   ; 101  ;XYZ   \r\nroskaa\r\n"},
      {"card lines damaged", sound, soundVaj, {},
       {"kisa.EMT: 1 rivi\xc3\xa4 hyl\xc3\xa4tty, ensimm\xc3\xa4inen rivi 2"}, "kisa.EMT", kReadWhole,
       "kisa.EMT", "E;1234;31;100;32;200\r\n\x01\x02\r\n"},
      // A line of noise among the time list's rows.
      {"time list line damaged", sound, soundVaj, {},
       {"kisa.klo: 1 rivi\xc3\xa4 hyl\xc3\xa4tty, ensimm\xc3\xa4inen rivi 2"}, "kisa.klo", kReadWhole,
       "kisa.klo", "A 10.00.00,00;105;0;0\r\n" + std::string(11, '\x1a') + "\r\nB 11.00.00,00;106;0;0\r\n"},
      // Both damaged: the competition file is blamed, and the companion's line still told.
      {"cut short and a membership line damaged", sound.substr(0, 2000), soundVaj,
       {108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118},
       {"luettiin 7 kilpailijaa", "kisa.ESR: 1 rivi\xc3\xa4 hyl\xc3\xa4tty"}, "kisa.dat", kDamaged, "kisa.ESR",
       "roskaa\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Event().Reset(200, 20);
    Times().Reset();
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      if (entry.path().string().ends_with(".vioittunut")) std::filesystem::remove(entry.path());
    ASSERT_TRUE(platform::WriteFileAtomic(path, c.file));
    ASSERT_TRUE(platform::WriteFileAtomic(PathOf("kisa.VAJ"), c.vaj));
    for (const char* other : {"kisa.ESR", "kisa.EMT"}) std::filesystem::remove(PathOf(other));
    ASSERT_TRUE(platform::WriteFileAtomic(PathOf("kisa.klo"), soundKlo));
    if (c.companion) {
      ASSERT_TRUE(platform::WriteFileAtomic(PathOf(c.companion), c.companionBytes));
    }
    Bytes log;
    platform::ReadWholeFile(WorkFilePath("Tikora.log"), &log);
    const size_t logBefore = log.size();
    const int kept = Open(path);
    log = Read(WorkFilePath("Tikora.log")).substr(logBefore);
    std::set<int> bibs;
    for (int i = 0; i < kept; ++i) bibs.insert(CompetitorAt(i).bib);
    for (int bib = 101; bib <= 118; ++bib) {
      if (!c.lostBibs.count(bib)) { EXPECT_TRUE(bibs.count(bib)) << bib; }
    }
    EXPECT_EQ(Event().CompetitorCount(), kept);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].caption, kDamagedFileCaption);
    for (const char* part : c.toldTexts) EXPECT_NE(told[0].text.find(part), std::string::npos) << told[0].text;
    EXPECT_NE(told[0].text.find(path), std::string::npos);
    EXPECT_EQ(told[0].text.rfind(path + "\n" + c.firstLine, 0), 0u) << told[0].text;
    // The damaged bytes are kept beside it before anything is saved.
    const std::string damaged = PathOf(c.damaged);
    EXPECT_NE(told[0].text.find(damaged + ".vioittunut"), std::string::npos) << told[0].text;
    EXPECT_EQ(Read(damaged + ".vioittunut"), Read(damaged));
    // One copy is "tallessa" in the singular, several in the plural.
    const std::string keptAside =
        c.bothKept ? "\nVioittuneet tiedostot ovat tallessa:\n  " + path + ".vioittunut\n  " +
                         PathOf(c.companion) + ".vioittunut"
                   : "\nVioittunut tiedosto on tallessa:\n  " + damaged + ".vioittunut";
    EXPECT_NE(told[0].text.find(keptAside), std::string::npos) << told[0].text;
    // The log names a companion's refused lines by its file once.
    const char* companion = c.companion ? c.companion : strcmp(c.damaged, "kisa.dat") != 0 ? c.damaged : nullptr;
    if (companion) {
      const std::string refused = PathOf(companion) + ": ";
      EXPECT_NE(log.find("Virhe: " + refused), std::string::npos) << log;
      EXPECT_EQ(log.find(refused + refused), std::string::npos) << log;
    }

    std::vector<OperatorMessage> asked;
    const Bytes before = Read(path);
    auto answer = [&](bool yes) {
      return [&asked, yes](const OperatorMessage& m) {
        asked.push_back(m);
        return yes;
      };
    };
    if (c.firstLine != kDamaged) {
      // Only companion lines refused, and the copy made: the save loses nothing and
      // does not ask; the refused lines stay in the copy.
      const Bytes companionBefore = Read(damaged);
      EXPECT_EQ(SaveCompetitionFile(path, {}, answer(false)), kept);
      EXPECT_TRUE(asked.empty()) << asked[0].text;
      EXPECT_EQ(Read(damaged + ".vioittunut"), companionBefore);
      continue;
    }
    // The first save over it asks, "Ei" saves nothing; Yes saves, and the next does not ask.
    EXPECT_EQ(SaveCompetitionFile(path, {}, answer(false)), -1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].text.find(damaged + ".vioittunut"), std::string::npos) << asked[0].text;
    EXPECT_EQ(Read(path), before);
    EXPECT_EQ(SaveCompetitionFile(path, {}, answer(true)), kept);
    EXPECT_EQ(SaveCompetitionFile(path, {}, answer(true)), kept);
    EXPECT_EQ(asked.size(), 2u);
  }
  // A sound file says nothing and keeps no copy.
  Event().Reset(200, 20);
  ASSERT_TRUE(platform::WriteFileAtomic(path, sound));
  ASSERT_TRUE(platform::WriteFileAtomic(PathOf("kisa.VAJ"), soundVaj));
  std::filesystem::remove(path + ".vioittunut");
  EXPECT_EQ(Open(path), 18);
  EXPECT_TRUE(told.empty());
  EXPECT_FALSE(platform::FileExists(path + ".vioittunut"));
  SetWorkFolder("");
}

// What the first save over a file opened damaged asks is true to what was refused. A
// damaged competition file: the question says so. Only companion lines refused: where the
// companion was copied aside the save loses nothing, and the open's box says that the
// refused lines stay in the copy in place of promising a question; where no copy could be
// made, the save would write over the only copy of the refused lines, so it asks, naming
// the companion and not blaming the competition file. A companion refused whole has its
// own box, which names its copy, or says that none could be made (and then the save
// asks). A sound open asks nothing.
TEST_F(CompetitionFileTest, TheSaveOverADamagedOpenAsksTrueToWhatWasRefused) {
  SetWorkFolder(dir.path().string());
  AddClass(1, "H21", 0);
  for (int i = 0; i < 6; ++i) AddPerson(1, 101 + i, "Hiiht�j�");
  const std::string path = PathOf("kisa.dat");
  ASSERT_EQ(Save(path), 6);
  const Bytes sound = Read(path);
  const Bytes cut = sound.substr(0, sound.size() - 100);  // the last record lost
  const Bytes soundVaj = Read(PathOf("kisa.VAJ"));
  const Bytes esr = "E H21   ; 101  ;XYZ   \r\nroskaa\r\n";  // two refused lines
  const std::string kAsksFirst = "\nEnsimm\xc3\xa4inen talletus t\xc3\xa4m\xc3\xa4n nimen p\xc3\xa4\xc3\xa4lle kysyy ensin.";
  const std::string kKeptInCopies =
      "\nTalletus ei kirjoita hyl\xc3\xa4ttyj\xc3\xa4 rivej\xc3\xa4 liitetiedostoihin; ne s\xc3\xa4ilyv\xc3\xa4t kopioissa.";
  const std::string kDatDamaged = path + "\nTiedosto oli vioittunut, kun se avattiin.";
  auto companionRefused = [&](const char* name) {
    return path +
           "\nLiitetiedostojen rivej\xc3\xa4 hyl\xc3\xa4ttiin, kun kilpailu avattiin, eik\xc3\xa4 n\xc3\xa4ist\xc3\xa4 "
           "voitu tehd\xc3\xa4 kopiota:\n  " +
           PathOf(name) + "\nTalletus kirjoittaa ne uudelleen ilman hyl\xc3\xa4ttyj\xc3\xa4 rivej\xc3\xa4.";
  };
  const std::string kEsrRefused = companionRefused("kisa.ESR");
  const std::string kKloRefused = companionRefused("kisa.klo");
  const std::string kVoiKept = "\nTallessa: " + PathOf("kisa.VOI") + ".vioittunut";
  const std::string kNoCopy = "\nKopiota ei voitu tehd\xc3\xa4.";
  struct Case {
    const char* what;
    const Bytes& file;
    const char* companion;  // a damaged file beside it, with these bytes (nullptr: a folder)
    const char* companionBytes;
    bool copyBlocked;       // every name its copy could take holds other bytes
    const char* caption;    // of the open's box; nullptr: no box
    const char* boxEnds;    // the box's last line
    const char* question;   // how the save's question begins; nullptr: it does not ask
    std::vector<std::string> questionParts;
  };
  const Case cases[] = {
      {"nothing refused", sound, nullptr, nullptr, false, nullptr, nullptr, nullptr, {}},
      {"competition file damaged", cut, nullptr, nullptr, false, kDamagedFileCaption, kAsksFirst.c_str(),
       kDatDamaged.c_str(), {"\nTallessa: " + path + ".vioittunut"}},
      {"companion lines refused, kept aside", sound, "kisa.ESR", esr.c_str(), false, kDamagedFileCaption,
       kKeptInCopies.c_str(), nullptr, {}},
      {"companion lines refused, no copy could be made", sound, "kisa.ESR", esr.c_str(), true, kDamagedFileCaption,
       kAsksFirst.c_str(), kEsrRefused.c_str(), {}},
      {"competition file damaged, a companion without a copy", cut, "kisa.ESR", esr.c_str(), true,
       kDamagedFileCaption, kAsksFirst.c_str(), kDatDamaged.c_str(),
       {"\nKopiota ei voitu tehd\xc3\xa4: " + PathOf("kisa.ESR"), "\nTallessa: " + path + ".vioittunut"}},
      // A stamps file of no known shape is refused whole; its copy is named in its box.
      {"companion refused whole, kept aside", sound, "kisa.VOI", "roskaa\r\n", false, kWrongFormatCaption,
       kVoiKept.c_str(), nullptr, {}},
      // A time list that cannot be read cannot be copied either.
      {"companion refused whole, no copy could be made", sound, "kisa.klo", nullptr, false, kWrongFormatCaption,
       kNoCopy.c_str(), kKloRefused.c_str(), {}},
  };
  auto clearAside = [&] {
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      if (entry.path().string().find(".vioittunut") != std::string::npos) std::filesystem::remove(entry.path());
    for (const char* other : {"kisa.ESR", "kisa.EMT", "kisa.klo", "kisa.VOI", "kisa.VJO"})
      std::filesystem::remove_all(PathOf(other));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Event().Reset(200, 20);
    Times().Reset();
    clearAside();
    ASSERT_TRUE(platform::WriteFileAtomic(path, c.file));
    ASSERT_TRUE(platform::WriteFileAtomic(PathOf("kisa.VAJ"), soundVaj));
    const std::string companion = c.companion ? PathOf(c.companion) : std::string();
    if (c.companion && c.companionBytes) ASSERT_TRUE(platform::WriteFileAtomic(companion, c.companionBytes));
    if (c.companion && !c.companionBytes) ASSERT_TRUE(std::filesystem::create_directory(companion));
    if (c.copyBlocked) {
      for (int n = 1; n < 100; ++n)
        ASSERT_TRUE(platform::WriteFileAtomic(companion + ".vioittunut" + (n == 1 ? "" : std::to_string(n)), "toinen"));
    }
    Bytes log;
    platform::ReadWholeFile(WorkFilePath("Tikora.log"), &log);
    const size_t logBefore = log.size();
    const int kept = Open(path);
    ASSERT_GE(kept, 0);
    if (c.caption) {
      ASSERT_EQ(told.size(), 1u);
      EXPECT_EQ(told[0].caption, c.caption);
      EXPECT_TRUE(told[0].text.ends_with(c.boxEnds)) << told[0].text;
      // The log names the damaged companion once, on the line it labels.
      log = Read(WorkFilePath("Tikora.log")).substr(logBefore);
      if (!companion.empty()) {
        EXPECT_NE(log.find("Virhe: " + companion + ": "), std::string::npos) << log;
        EXPECT_EQ(log.find(companion + ": " + companion), std::string::npos) << log;
      }
      EXPECT_EQ(log.find("\nrivist"), std::string::npos) << log;
    } else {
      EXPECT_TRUE(told.empty()) << told[0].text;
    }

    std::vector<OperatorMessage> asked;
    auto answer = [&](bool yes) {
      return [&asked, yes](const OperatorMessage& m) {
        asked.push_back(m);
        return yes;
      };
    };
    const Bytes datBefore = Read(path);
    const Bytes companionBefore = c.companionBytes ? Read(companion) : Bytes();
    if (!c.question) {
      EXPECT_EQ(SaveCompetitionFile(path, {}, answer(false)), kept);
      EXPECT_TRUE(asked.empty()) << asked[0].text;
      // The refused lines stay in the copy the open made.
      if (c.companionBytes) EXPECT_EQ(Read(companion + ".vioittunut"), companionBefore);
      continue;
    }
    // "Ei" leaves the competition file and the companion as they were.
    EXPECT_EQ(SaveCompetitionFile(path, {}, answer(false)), -1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption, kDamagedFileCaption);
    EXPECT_TRUE(asked[0].text.starts_with(c.question)) << asked[0].text;
    EXPECT_TRUE(asked[0].text.ends_with("\nTalletetaanko nykyinen kilpailu sen p\xc3\xa4\xc3\xa4lle?")) << asked[0].text;
    for (const std::string& part : c.questionParts)
      EXPECT_NE(asked[0].text.find(part), std::string::npos) << asked[0].text;
    EXPECT_EQ(Read(path), datBefore);
    if (c.companionBytes) EXPECT_EQ(Read(companion), companionBefore);
    // Yes saves; the next save does not ask again.
    EXPECT_EQ(SaveCompetitionFile(path, {}, answer(true)), kept);
    EXPECT_EQ(SaveCompetitionFile(path, {}, answer(true)), kept);
    EXPECT_EQ(asked.size(), 2u);
  }
  clearAside();
  SetWorkFolder("");
}

// The question of the first save follows the file that opened damaged: a sound open of
// that file (put right meanwhile) ends it, and a save over it asks nothing. A sound open
// of another file, a new competition or a save under another name leave it: a later save
// over the damaged file still asks. The steps run in order; the last save is over
// `saveOver` and is answered "Ei".
TEST_F(CompetitionFileTest, TheDamagedOpensQuestionFollowsTheDamagedFile) {
  SetWorkFolder(dir.path().string());
  AddClass(1, "H21", 0);
  for (int i = 0; i < 6; ++i) AddPerson(1, 101 + i, "Hiiht\xe4j\xe4");
  const std::string kisa = PathOf("kisa.dat");
  const std::string muu = PathOf("muu.dat");
  ASSERT_EQ(Save(kisa), 6);
  ASSERT_EQ(Save(muu), 6);
  const Bytes sound = Read(kisa);
  const Bytes cut = sound.substr(0, sound.size() - 100);  // the last record lost
  enum Step { kOpenDamaged, kOpenSound, kOpenOther, kNewCompetition, kSaveAsOther };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    const std::string& saveOver;
    bool asks;
  };
  const Case cases[] = {
      {"damaged open, then save", {kOpenDamaged}, kisa, true},
      {"damaged open, sound open of the same file, then save", {kOpenDamaged, kOpenSound}, kisa, false},
      {"the same, damaged again", {kOpenDamaged, kOpenSound, kOpenDamaged}, kisa, true},
      {"damaged open, another file opened, saved over", {kOpenDamaged, kOpenOther}, muu, false},
      {"damaged open, another file opened, saved over the damaged one", {kOpenDamaged, kOpenOther}, kisa, true},
      {"damaged open, a new competition saved under another name", {kOpenDamaged, kNewCompetition}, muu, false},
      {"damaged open, a new competition saved over the damaged file", {kOpenDamaged, kNewCompetition}, kisa, true},
      {"damaged open, saved as another, then over the damaged file", {kOpenDamaged, kSaveAsOther}, kisa, true},
      {"damaged open, saved as another, that opened and saved", {kOpenDamaged, kSaveAsOther, kOpenOther}, muu,
       false},
  };
  std::vector<OperatorMessage> asked;
  auto no = [&asked](const OperatorMessage& m) {
    asked.push_back(m);
    return false;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Event().Reset(200, 20);
    Times().Reset();
    ASSERT_TRUE(platform::WriteFileAtomic(muu, sound));
    asked.clear();
    for (const Step step : c.steps) {
      switch (step) {
        case kOpenDamaged:
          ASSERT_TRUE(platform::WriteFileAtomic(kisa, cut));
          ASSERT_EQ(Open(kisa), 5);
          ASSERT_EQ(told.size(), 1u);
          break;
        case kOpenSound:
          ASSERT_TRUE(platform::WriteFileAtomic(kisa, sound));
          ASSERT_EQ(Open(kisa), 6);
          EXPECT_TRUE(told.empty()) << told[0].text;
          break;
        case kOpenOther:
          ASSERT_GT(Open(muu), 0);
          EXPECT_TRUE(told.empty()) << told[0].text;
          break;
        case kNewCompetition:
          ClearCompetition();
          break;
        case kSaveAsOther:
          EXPECT_GE(SaveCompetitionFile(muu, {}, no), 0);
          break;
      }
    }
    ASSERT_TRUE(asked.empty()) << asked[0].text;
    const Bytes before = Read(c.saveOver);
    const int saved = SaveCompetitionFile(c.saveOver, {}, no);
    if (c.asks) {
      EXPECT_EQ(saved, -1);
      ASSERT_EQ(asked.size(), 1u);
      EXPECT_TRUE(asked[0].text.starts_with(kisa + "\nTiedosto oli vioittunut, kun se avattiin.")) << asked[0].text;
      EXPECT_EQ(Read(c.saveOver), before);
    } else {
      EXPECT_GE(saved, 0);
      EXPECT_TRUE(asked.empty()) << asked[0].text;
    }
  }
  SetWorkFolder("");
}

// The log names a competition as opened only when it was.
TEST_F(CompetitionFileTest, OnlyAnOpenedCompetitionIsLoggedAsOpened) {
  SetWorkFolder(dir.path().string());
  const std::string missing = PathOf("puuttuu.dat");
  const std::string wrong = PathOf("vaara.dat");
  ASSERT_TRUE(platform::WriteFileAtomic(wrong, "Tikora 9.9.9 ja muuta"));
  AddClass(1, "H21", 0);
  AddPerson(1, 1, "Virtanen Matti");
  const std::string sound = PathOf("kisa.dat");
  ASSERT_EQ(Save(sound), 1);
  EXPECT_EQ(Open(missing), -1);
  EXPECT_EQ(Open(wrong), -1);
  Event().Reset(200, 20);
  EXPECT_EQ(Open(sound), 1);
  const Bytes log = Read(WorkFilePath("Tikora.log"));
  EXPECT_EQ(log.find("Avaus: " + missing), std::string::npos) << log;
  EXPECT_EQ(log.find("Avaus: " + wrong), std::string::npos) << log;
  EXPECT_NE(log.find("Avaus: " + sound), std::string::npos) << log;
  SetWorkFolder("");
}

// A competition larger than "Maximi" is told with its count and the setting, and opens
// when the operator raises it.
TEST_F(CompetitionFileTest, ACompetitionBeyondTheSettingOpensWhenTheOperatorRaisesIt) {
  AddClass(1, "H21", 0);
  for (int i = 0; i < 150; ++i) AddPerson(1, i + 1, "Hiihtäjä");
  const std::string path = PathOf("kisa.dat");
  ASSERT_EQ(Save(path), 150);
  std::vector<OperatorMessage> asked;
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    Event().Reset(100, 20);
    asked.clear();
    told.clear();
    const int result = OpenCompetitionFile(
        path, [this](const OperatorMessage& m) { told.push_back(m); },
        [&](const OperatorMessage& m) {
          asked.push_back(m);
          return yes;
        });
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption, kTooManyCaption);
    EXPECT_NE(asked[0].text.find("150 kilpailijaa"), std::string::npos) << asked[0].text;
    EXPECT_NE(asked[0].text.find("Maximi=100"), std::string::npos) << asked[0].text;
    if (!yes) {
      EXPECT_EQ(result, -4);
      ASSERT_EQ(told.size(), 1u);
      EXPECT_NE(told[0].text.find("150 kilpailijaa"), std::string::npos) << told[0].text;
      EXPECT_EQ(Event().CompetitorCount(), 0);
      continue;
    }
    EXPECT_EQ(result, 150);
    EXPECT_TRUE(told.empty());
    EXPECT_GT(Event().MaxCompetitors(), 150) << "room to add";
    EXPECT_EQ(CompetitorAt(149).bib, 150);
  }
}

// Past the table's capacity the records read fill the raised table in their order and
// every place after them is blank, the place of a lost last record too; the change bits
// and series blocks have a place for each.
TEST_F(CompetitionFileTest, ARaisedTableHoldsTheRecordsReadAndBlankPlacesAfterThem) {
  SetWorkFolder(dir.path().string());
  AddClass(1, "H21", 0);
  for (int i = 0; i < 150; ++i) AddPerson(1, i + 1, "Hiihtäjä");
  const std::string path = PathOf("kisa.dat");
  ASSERT_EQ(Save(path), 150);
  const Bytes sound = Read(path);
  constexpr size_t kFirst = 12 + 2 * 152;
  ASSERT_EQ(sound.size(), kFirst + 150 * 178);
  Bytes lastClassLost = sound;
  PutInt<int16_t>(lastClassLost, kFirst + 149 * 178 + 28, 77);
  Bytes middleClassLost = sound;
  PutInt<int16_t>(middleClassLost, kFirst + 120 * 178 + 28, 77);
  const struct {
    const char* what;
    Bytes file;
    int lostBib;  // 0: none
  } cases[] = {
      {"sound", sound, 0},
      {"last record's class lost", lastClassLost, 150},
      {"a record's class lost", middleClassLost, 121},
      {"cut inside the last record", sound.substr(0, sound.size() - 100), 150},
  };
  const auto yes = [](const OperatorMessage&) { return true; };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int> want;
    for (int bib = 1; bib <= 150; ++bib)
      if (bib != c.lostBib) want.push_back(bib);
    Event().Reset(100, 20);
    ASSERT_TRUE(platform::WriteFileAtomic(path, c.file));
    EXPECT_EQ(OpenCompetitionFile(path, {}, yes), static_cast<int>(want.size()));
    const EventData& e = Event();
    ASSERT_GT(e.MaxCompetitors(), 150);
    EXPECT_EQ(e.changedBitmap.Size(), e.MaxCompetitors());
    EXPECT_EQ(e.series.blocks.size(), static_cast<size_t>(e.MaxCompetitors()));
    std::vector<int> bibs;
    for (int i = 0; i < e.CompetitorCount(); ++i) {
      bibs.push_back(CompetitorAt(i).bib);
      EXPECT_EQ(CompetitorAt(i).pointList, kNoNode);
    }
    EXPECT_EQ(bibs, want);
    for (int i = e.CompetitorCount(); i < e.MaxCompetitors(); ++i) ASSERT_EQ(CompetitorAt(i), Competitor()) << i;
  }
  SetWorkFolder("");
}

}  // namespace
}  // namespace tikora
