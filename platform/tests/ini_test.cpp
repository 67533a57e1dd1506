/*
 * Checks how INI files are read, changed and saved through the Profile functions, each test
 * working on one file in its own temporary folder. Tests lay down known text, call a Profile
 * function, then look at the value returned or at the exact bytes left in the file. Reading tests
 * share one sample; writing tests compare whole contents, since line ends and untouched lines
 * matter as much as the changed key. The last tests cover failed writes, whole sections and two
 * threads writing at once.
 */
#include "platform/ini.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/files.h"
#include "platform/tests/temp_dir.h"

namespace tikora::platform {
namespace {

class IniTest : public ::testing::Test {
 protected:
  // ASSERT_TRUE needs a function returning void. On failure it leaves only this helper, and the
  // calling test goes on, marked as failed.
  void Put(const std::string& text) { ASSERT_TRUE(WriteFileAtomic(path_, text)); }
  std::string Contents() {
    std::string data;
    ReadWholeFile(path_, &data);
    return data;
  }
  // Must be declared before the two members below: members are initialised in order of
  // declaration, and both take their value from it.
  testing::TempDir temp_;
  const std::filesystem::path& dir_ = temp_.path();
  std::string path_ = temp_.File("Tikora.ini");
};

// Section "Lähtö" is written in Windows-1252: L\xe4ht\xf6.
const char kSample[] =
    "; asetukset\n"
    "[Oletus]\n"
    "Maximi=2000\n"
    "  Nimi  =  Kisa 1  \r\n"
    "Lainattu=\"  sisalla  \"\n"
    "Heittomerkit='x'\n"
    "Yksi=\"vain alussa\n"
    "Tyhja=\n"
    "Negatiivinen=-45\n"
    "Sekaluku= 12abc\n"
    "Kirjaimia=abc\n"
    "Iso=99999999999\n"
    "Kaksi=1\n"
    "Kaksi=2\n"
    "ilman yhtasuuruutta\n"
    "\n"
    "[L\xe4ht\xf6]\n"
    "V\xe4li=15\n"
    "[oletus]\n"
    "Toinen=ei luettu\n";

TEST_F(IniTest, ReadingFollowsTheProfileRules) {
  Put(kSample);
  struct Case {
    const char* section;
    const char* key;
    const char* expect;
  };
  // A result of "oletus" means the lookup found nothing, since that is the default passed in.
  // "Toinen" has a value in the sample, but only under the second [oletus], so the default must
  // come back.
  const Case cases[] = {
      {"Oletus", "Maximi", "2000"},
      {"OLETUS", "maximi", "2000"},                // case-insensitive section and key
      {"Oletus", "Nimi", "Kisa 1"},                // key and value trimmed, CR dropped
      {"Oletus", "Lainattu", "  sisalla  "},       // one pair of quotes removed, inside kept
      {"Oletus", "Heittomerkit", "x"},
      {"Oletus", "Yksi", "\"vain alussa"},         // unpaired quote stays
      {"Oletus", "Tyhja", ""},                     // empty value is not the default
      {"Oletus", "Puuttuu", "oletus"},             // missing key
      {"Puuttuu", "Maximi", "oletus"},             // missing section
      {"Oletus", "Kaksi", "1"},                    // the first of two keys
      {"Oletus", "Toinen", "oletus"},              // a later section of the same name is not read
      {"L\xc4HT\xd6", "V\xc4LI", "15"},            // å ä ö compare without case too
      {"l\xe4ht\xf6", "v\xe4li", "15"},
      {"Oletus", "; asetukset", "oletus"},         // comments are no keys
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProfileGetString(c.section, c.key, "oletus", path_), c.expect)
        << c.section << "/" << c.key;
  }
  // A file that doesn't exist gives the default too, not an error.
  EXPECT_EQ(ProfileGetString("Oletus", "Maximi", "x", (dir_ / "none.ini").string()), "x");
}

TEST_F(IniTest, IntegersReadLikeTheSystemDoes) {
  Put(kSample);
  struct Case {
    const char* key;
    int expect;
  };
  // The default 77 is only for a missing key. A key that is there but empty or without leading
  // digits reads as 0, "12abc" stops after 12, and 99999999999 is held at the largest 32-bit int.
  const Case cases[] = {
      {"Maximi", 2000}, {"Negatiivinen", -45}, {"Sekaluku", 12}, {"Kirjaimia", 0},
      {"Tyhja", 0},     {"Puuttuu", 77},       {"Iso", 2147483647},
  };
  for (const Case& c : cases) EXPECT_EQ(ProfileGetInt("Oletus", c.key, 77, path_), c.expect) << c.key;
}

TEST_F(IniTest, WritingKeepsOtherLinesAndEndsLinesInCrLf) {
  struct Case {
    const char* name;
    const char* before;
    const char* section;
    std::optional<std::string_view> key;
    std::optional<std::string_view> value;
    const char* after;
  };
  // A change rewrites the whole file with CR LF, untouched lines included, while a deletion that
  // finds nothing leaves even the LF ends as they were. In the first case the key takes the
  // caller's spelling, x becoming X, but the header stays [A] although "a" was asked for.
  const Case cases[] = {
      {"replace a value in place, case of the key ignored",
       "; c\n[A]\nx=1\ny=2\n", "a", "X", "9", "; c\r\n[A]\r\nX=9\r\ny=2\r\n"},
      {"a new key goes after the section's last line, before the blank line",
       "[A]\nx=1\n\n[B]\nz=3\n", "A", "y", "2", "[A]\r\nx=1\r\ny=2\r\n\r\n[B]\r\nz=3\r\n"},
      {"a new section goes to the end", "[A]\nx=1\n", "B", "k", "v",
       "[A]\r\nx=1\r\n[B]\r\nk=v\r\n"},
      {"a missing value deletes the key", "[A]\nx=1\ny=2\n", "A", "x", std::nullopt,
       "[A]\r\ny=2\r\n"},
      {"a missing key deletes the whole section", "[A]\nx=1\n;c\n[B]\ny=2\n", "A", std::nullopt,
       std::nullopt, "[B]\r\ny=2\r\n"},
      {"deleting what is not there changes nothing", "[A]\nx=1\n", "B", "x", std::nullopt,
       "[A]\nx=1\n"},
      {"a value is written as given, blanks and quotes included", "[A]\n", "A", "k",
       "\"a b\" ", "[A]\r\nk=\"a b\" \r\n"},
      {"a new file is created", "", "L\xe4ht\xf6", "V\xe4li", "15", "[L\xe4ht\xf6]\r\nV\xe4li=15\r\n"},
  };
  for (const Case& c : cases) {
    // Each case starts without the file of the one before; an empty `before` leaves none at all,
    // which is what the last case needs.
    std::filesystem::remove(path_);
    if (*c.before) Put(c.before);
    EXPECT_TRUE(ProfileWriteString(c.section, c.key, c.value, path_)) << c.name;
    EXPECT_EQ(Contents(), c.after) << c.name;
  }
}

TEST_F(IniTest, WrittenValuesReadBack) {
  ASSERT_TRUE(ProfileWriteString("Network", "Listening", "1", path_));
  ASSERT_TRUE(ProfileWriteString("Network", "Port", "1440", path_));
  ASSERT_TRUE(ProfileWriteString("COM1", "Laite", "Timy", path_));
  EXPECT_EQ(ProfileGetInt("network", "port", 0, path_), 1440);
  EXPECT_EQ(ProfileGetString("com1", "LAITE", "", path_), "Timy");
  // Keys and sections are listed in file order with the spelling they were written in, whatever
  // the case of the name asked for.
  EXPECT_EQ(ProfileKeys("NETWORK", path_), (std::vector<std::string>{"Listening", "Port"}));
  EXPECT_EQ(ProfileSections(path_), (std::vector<std::string>{"Network", "COM1"}));
  EXPECT_TRUE(ProfileKeys("none", path_).empty());
}

TEST_F(IniTest, AFailedWriteKeepsTheOldFile) {
  Put("[A]\r\nx=1\r\n");
  // The folder "no" is never made, so the write has nowhere to go.
  std::string missing = (dir_ / "no" / "such.ini").string();
  EXPECT_FALSE(ProfileWriteString("A", "x", "2", missing));
  // Root passes over permission bits, so this part would not fail as expected under root.
  if (geteuid() != 0) {
    // The mode of the file itself isn't touched: the failure expected comes from the folder, where
    // no new file can be made or renamed.
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_FALSE(ProfileWriteString("A", "x", "2", path_));
    // The check above is an EXPECT, not an ASSERT, so this line is reached even if it fails and
    // the folder becomes writable again.
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);
    EXPECT_EQ(Contents(), "[A]\r\nx=1\r\n");
  }
}

// A section written whole: the old block goes (every one of the name), the new one
// takes its place in the order given, in one write; the same section again writes
// nothing; no lines remove it.
TEST_F(IniTest, ASectionIsWrittenWholeInOneWrite) {
  Put("; kommentti\r\n[B]\r\nx=1\r\n[a]\r\nold=1\r\nold2=2\r\n[C]\r\ny=2\r\n[A]\r\nstray=3\r\n");
  // Gives the key that decides where a section stands among the others. Upper-casing makes [a] and
  // [A] equal; the cast keeps bytes above 0x7F within the range toupper accepts.
  const auto byName = [](std::string_view name) {
    std::string key(name);
    for (char& c : key) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return key;
  };
  ASSERT_TRUE(ProfileWriteSection("A", {{"1", "yksi"}, {"2", "kaksi"}, {"1", "taas"}}, path_, byName));
  // Both [a] and the later [A] are gone, and the new block stands before [B] because "A" sorts
  // first, not where [a] stood. The key "1", given twice, keeps one line with the last value.
  EXPECT_EQ(Contents(), "; kommentti\r\n[A]\r\n1=taas\r\n2=kaksi\r\n[B]\r\nx=1\r\n[C]\r\ny=2\r\n");
  const auto stamp = std::filesystem::last_write_time(path_);
  // A file replaced by renaming another over it has a new inode, which shows a rewrite even if the
  // clock is too coarse to change the time stamp.
  const ino_t inode = [&] { struct stat st {}; stat(path_.c_str(), &st); return st.st_ino; }();
  ASSERT_TRUE(ProfileWriteSection("A", {{"1", "taas"}, {"2", "kaksi"}}, path_, byName));
  struct stat after {};
  stat(path_.c_str(), &after);
  EXPECT_EQ(after.st_ino, inode) << "the same section written again";
  EXPECT_EQ(std::filesystem::last_write_time(path_), stamp);
  ASSERT_TRUE(ProfileWriteSection("B", {}, path_));
  EXPECT_EQ(Contents(), "; kommentti\r\n[A]\r\n1=taas\r\n2=kaksi\r\n[C]\r\ny=2\r\n");
  // Without an ordering function the new section lands after the last one.
  ASSERT_TRUE(ProfileWriteSection("D", {{"k", "v"}}, path_));
  EXPECT_EQ(ProfileSections(path_), (std::vector<std::string>{"A", "C", "D"}));
  std::string missing = (dir_ / "no" / "such.ini").string();
  EXPECT_FALSE(ProfileWriteSection("A", {{"1", "x"}}, missing));
}

// Two threads of the program writing one file (each write a load, a change and a save)
// keep each other's keys.
TEST_F(IniTest, WritesFromTwoThreadsKeepEachOthersKeys) {
  constexpr int kEach = 60;
  const auto writer = [this](const char* prefix) {
    // Results aren't checked inside the thread; a lost write shows afterwards as a missing key.
    for (int k = 0; k < kEach; ++k) ProfileWriteString("Oletus", prefix + std::to_string(k), "1", path_);
  };
  std::thread first(writer, "a");
  // Uses sections of its own, so the two threads clash only over the file. A save based on a stale
  // load would drop keys the other thread had just added.
  std::thread second([this] {
    for (int k = 0; k < kEach; ++k) {
      ProfileWriteString("Muu", "b" + std::to_string(k), "1", path_);
      ProfileWriteSection("Osa", {{"c", std::to_string(k)}}, path_);
    }
  });
  first.join();
  second.join();
  EXPECT_EQ(ProfileKeys("Oletus", path_).size(), static_cast<size_t>(kEach));
  EXPECT_EQ(ProfileKeys("Muu", path_).size(), static_cast<size_t>(kEach));
  // Only the second thread writes this key, in rising order, so the value left must be its last,
  // 59.
  EXPECT_EQ(ProfileGetString("Osa", "c", "", path_), std::to_string(kEach - 1));
}

}  // namespace
}  // namespace tikora::platform
