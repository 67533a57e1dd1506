#include "platform/ini.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

#include "platform/files.h"
#include "platform/tests/temp_dir.h"

namespace tikora::platform {
namespace {

class IniTest : public ::testing::Test {
 protected:
  void Put(const std::string& text) { ASSERT_TRUE(WriteFileAtomic(path_, text)); }
  std::string Contents() {
    std::string data;
    ReadWholeFile(path_, &data);
    return data;
  }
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
  EXPECT_EQ(ProfileGetString("Oletus", "Maximi", "x", (dir_ / "none.ini").string()), "x");
}

TEST_F(IniTest, IntegersReadLikeTheSystemDoes) {
  Put(kSample);
  struct Case {
    const char* key;
    int expect;
  };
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
  EXPECT_EQ(ProfileKeys("NETWORK", path_), (std::vector<std::string>{"Listening", "Port"}));
  EXPECT_EQ(ProfileSections(path_), (std::vector<std::string>{"Network", "COM1"}));
  EXPECT_TRUE(ProfileKeys("none", path_).empty());
}

TEST_F(IniTest, AFailedWriteKeepsTheOldFile) {
  Put("[A]\r\nx=1\r\n");
  std::string missing = (dir_ / "no" / "such.ini").string();
  EXPECT_FALSE(ProfileWriteString("A", "x", "2", missing));
  if (geteuid() != 0) {
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_FALSE(ProfileWriteString("A", "x", "2", path_));
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);
    EXPECT_EQ(Contents(), "[A]\r\nx=1\r\n");
  }
}

}  // namespace
}  // namespace tikora::platform
