/*
 * Pins the texts and layouts that users see: column captions with their overrides, the printed
 * schedule of classes and the choices offered by the combo boxes. Settings are written through the
 * fixture before the calls that should see them. The schedule test builds classes in the event,
 * prints to a text file and compares lines by character position. The combo test fills one control
 * through function pointers, so the same checks serve each fill function.
 */
#include "results/list_headings.h"

#include <gtest/gtest.h>

#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "results/tests/results_fixture.h"

namespace tikora {
namespace {

using testing::ResultsTest;

class ListHeadingsTest : public ResultsTest {};

TEST_F(ListHeadingsTest, DefaultsAndOverrides) {
  struct Case {
    const char* key;
    const char* expected;
  };
  // No [Otsikot]: the vocabulary's defaults, the key itself for column captions.
  const Case defaults[] = {
      {"TUOT", "T U L O K S E T"},   {"SPRV", "T U L O K S E T"},
      {"LAOT", "L \xc4 H T \xd6 L I S T A"}, {"Tiedot", "Tiedot  "},
      {"2Arvio2", "2Arvio 2"},       {"Osuustulos ", "Osuustulos "},
      {"Seura", "Seura"},            {"L\xe4ht\xf6" "aika", "L\xe4ht\xf6" "aika"},
  };
  for (const Case& c : defaults) EXPECT_STREQ(GetHeaderText(c.key), c.expected) << c.key;
  EXPECT_STREQ(GetHeaderText("KESKEN", kClassIncompleteDefault), "Sarja on kesken, puuttuu");

  // The defaults above are checked before these settings exist. From here on the same lookup has
  // to pick up the new values without a reload.
  Setting("Otsikot", "TUOT", "R E S U L T S");
  Setting("Otsikot", "Seura", "Club");
  EXPECT_STREQ(GetHeaderText("TUOT"), "R E S U L T S");
  EXPECT_STREQ(GetHeaderText("SPRV"), "T U L O K S E T") << "sprint lists keep their own key";
  EXPECT_STREQ(GetHeaderText("seura"), "Club") << "keys ignore case";
}

TEST_F(ListHeadingsTest, LongCaptionIsCutAndTheBufferIsShared) {
  Setting("Otsikot", "TUOT", std::string(200, 'x'));
  const char* first = GetHeaderText("TUOT");
  // 200 characters come back as 127. This has to be checked before the next call, because that
  // call writes over the same buffer.
  EXPECT_EQ(strlen(first), 127u);
  const char* second = GetHeaderText("HYL");
  EXPECT_EQ(first, second);
  EXPECT_STREQ(first, "Hyl\xe4tyt");
}

TEST_F(ListHeadingsTest, ScheduleList) {
  Setting("Tulostus", "Sivu", "20");
  LoadPrintSettings();
  Event().Header().name.fill(' ');
  // Copies four bytes without a terminator; the blanks filled in before it pad the rest of the
  // field.
  memcpy(Event().Header().name.data(), "Kisa", 4);
  int h21 = AddClass("H21");
  ClassAt(h21).startPlace = 'A';
  ClassAt(h21).firstNumber = 101;
  ClassAt(h21).interval = 30;
  // Times are in hundredths of a second: 11 * 360000 + 30 * 6000 = 4140000, printed as 11.30.00.
  ClassAt(h21).firstStart = 11 * 360000 + 30 * 6000;
  for (int i = 0; i < 25; ++i) AddCompetitor(h21, 101 + i);
  int d21 = AddClass("D21");
  ClassAt(d21).firstNumber = 1;
  ClassAt(d21).interval = 15;
  ClassAt(d21).firstStart = 10 * 360000;
  AddCompetitor(d21, 1);
  AddClass("XX");
  AddClass("H40");

  std::string path = UseTextFile();
  EXPECT_EQ(PrintScheduleList(), 0);
  std::string text = CloseTextFile(path);
  std::vector<std::string> lines;
  // Splits at CR LF. What follows the last one, the form feed, does not become a line and is
  // checked on its own at the end.
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) break;
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  ASSERT_GE(lines.size(), 9u);
  EXPECT_EQ(lines[0].substr(0, 4), "Kisa");
  EXPECT_EQ(lines[0].substr(42, 17), "A I K A T A U L U");
  EXPECT_EQ(lines[0].size(), 79u) << "the date ends in column 78";
  EXPECT_EQ(lines[1].substr(42, 17), std::string(17, '-'));
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4], "   Sarjan  Ensimm\xe4isen   Kilpailijoita     L\xe4ht\xf6-");
  EXPECT_EQ(lines[6], "");
  // Bibs 101 -- 125: the first in four positions from column 28, the last in three.
  EXPECT_EQ(lines[7], "A  H21     11.30.00      25  101 -- 125      30 s");
  EXPECT_EQ(lines[8], "   D21     10.00.00       1    1 --   1      15 s");
  // The class coded XX ends the list: only padding follows up to the page change.
  for (size_t i = 9; i < lines.size(); ++i) EXPECT_EQ(lines[i], "") << i;
  EXPECT_EQ(text.back(), '\x0c');
}

TEST_F(ListHeadingsTest, ComboChoices) {
  platform::WindowDescription description;
  description.kind = platform::WindowKind::ComboBox;
  platform::Hwnd combo = platform::CreateWindowFrom(description);
  struct Case {
    int (*fill)(platform::Hwnd, int);
    int current;
    int entries;
    int selectedData;
  };
  const Case cases[] = {
      {FillResultFieldCombo, 55, 18, 55},
      {FillResultFieldCombo, 99, 18, 49},  // unknown: "Loppuaika"
      {FillExtraRowCombo, 4, 9, 4},
      {FillExtraRowCombo, 99, 9, 60},
      {FillRowKindCombo, 0, 4, 0},        // code 0 is a real entry here
      {FillRowKindCombo, 99, 4, 21},
  };
  for (const Case& c : cases) {
    // The combo is not emptied here between cases, so a count equal to the return value shows that
    // a fill replaces the former entries.
    EXPECT_EQ(c.fill(combo, c.current), c.entries);
    EXPECT_EQ(platform::ComboGetCount(combo), c.entries);
    EXPECT_EQ(GetComboSelectionData(combo), c.selectedData) << c.current;
  }
  // No selection gives -1, which keeps it apart from code 0, a real entry in one of the lists.
  platform::ComboSetCurSel(combo, -1);
  EXPECT_EQ(GetComboSelectionData(combo), -1);
}

}  // namespace
}  // namespace tikora
