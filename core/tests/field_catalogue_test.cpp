/*
 * Checks the catalogue of printable fields: finding a field's code by its key, the rows
 * themselves, and the text the formatter gives for each code. The fixture fills class 1 in the
 * shared event and keeps one competitor of its own outside the table, which the tests alter before
 * calling Format. The texts also depend on the shared format settings and correct estimates, so a
 * test sets these first and then compares the result.
 */
#include "core/field_catalogue.h"

#include <gtest/gtest.h>

#include <string>

#include "core/event_data.h"
#include "core/text_utils.h"
#include "results/moose_scoring.h"
#include "core/tag_id.h"

namespace tikora {
namespace {

class FieldCatalogueTest : public ::testing::Test {
 protected:
  // The event, format settings and correct estimates are global, so resetting them here keeps one
  // test's list kind or decimals setting from reaching the next.
  void SetUp() override {
    Event().Reset(20, 6);
    Clock().Reset();
    FieldFormat().Reset();
    CorrectEstimates().Reset();
    Event().Header().seq = 1;
    ClassRecord& k = ClassAt(1);
    FillField(k.code.data(), 6, "H21");
    FillField(k.name.data(), 35, "Miehet 21");
    k.technique = 0;
    k.startPlace = 'A';
    k.distance = 15;
    // Times are in hundredths of a second: 3600000 is 36000 seconds, or ten hours.
    k.firstStart = 36000000 / 10;  // 10.00.00
    k.fee = 1250;
    k.legs = 0;
    c.classIndex = 1;
    c.bib = 7;
    FillField(c.name.data(), 32, "  Virtanen Matti");
    FillField(c.club.data(), 36, "");
    FillField(c.licence.data(), 8, "");
    FillField(c.nation.data(), 6, "FIN");
    FillField(c.fisCode.data(), 10, "");
  }

  // Also checks on every call that the returned length matches the terminated text.
  std::string Format(int code, TimePrecision precision = kPrecisionHundredths, int placing = 0, int cls = 1) {
    char out[kFieldTextSize];
    const int n = FormatFieldValue(code, out, c, cls, precision, placing, false);
    EXPECT_EQ(static_cast<int>(strlen(out)), n) << "code " << code;
    return std::string(out, static_cast<size_t>(n));
  }

  Competitor c;
};

TEST_F(FieldCatalogueTest, KeysAreFoundWithoutRegardToCase) {
  struct Case {
    const char* tag;
    int code;
    int kind;
  } cases[] = {
      {"BIB", 97, 1},        {"Bib", 97, 1},          {"Classinfo", 64, 3}, {"classinfo", 64, 3},
      {"unknown", -1, 0},    {"Nation", 1, 1},        {"tag", 113, 1},      {"tag2", 16, 1},
      {"track", 117, 1},     {"ClassTrack", 80, 2},   {"Firstname", 10, 0}, {"seq", 65, 2},
      {"Competitor", 96, 3}, {"ta", -1, 0},           {"", -1, 0},          {"Bibx", -1, 0},
  };
  for (const Case& t : cases) {
    // Starts at a value no field has, so a lookup that leaves the kind unset is caught. Kind 0
    // doesn't mean unknown, as "Firstname" has it too; only code -1 does.
    int kind = 99;
    EXPECT_EQ(LookupFieldKey(t.tag, &kind), t.code) << t.tag;
    EXPECT_EQ(kind, t.kind) << t.tag;
  }
}

TEST_F(FieldCatalogueTest, RowsCarryTheirKeyLengthAndTheEndMark) {
  EXPECT_EQ(FieldCatalogue(1).keyLength, 6);
  EXPECT_EQ(FieldCatalogue(kFieldEndCode).keyLength, kFieldEndMark);
  EXPECT_EQ(FieldCatalogue(119).keyLength, 0);
  EXPECT_EQ(FieldCatalogue(20).kind, kFieldKindNone);
  // The label is in a single-byte character set. The literal is split because the "a" after \xF6
  // would otherwise be read as another hex digit.
  EXPECT_STREQ(FieldCatalogue(72).label, "Sarjan l\xE4ht\xF6"
                                         "aika");
  // Every key is found back at its own code.
  for (int code = 1; code < kFieldEndCode; ++code) {
    // The round trip holds only while keys are unique without regard to case; a repeated key would
    // be found at just one of its codes.
    const FieldRow& row = FieldCatalogue(code);
    if (row.keyLength == 0) continue;
    int kind = 0;
    EXPECT_EQ(LookupFieldKey(row.key, &kind), code) << row.key;
  }
}

TEST_F(FieldCatalogueTest, FormatterGivesEachFieldItsText) {
  c.firControl = 3;
  c.firEstimate1 = 250;
  c.secControl = 0;
  c.yearOfBirth = 1990;
  c.racePoints = -1;
  c.totalTime = 0;
  c.flags = kFlagOutOfResults;
  c.teamWord = (5 << 3) | 2;
  c.startTime = 3600000;
  // The finish less the start is 112345 hundredths, which code 112 must show as 18:43.45.
  c.finishTime = 3712345;
  PackTagId(c.tag.data(), "04A1", 8);
  struct Case {
    int code;
    const char* text;
  } cases[] = {
      {1, "FIN"},        {2, "3"},           {6, " - "},      {3, "250"},       {7, " N/A "},
      {10, ""},          {11, ""},           {12, " - "},     {13, " - "},      {14, "1990"},
      {15, "H"},         {16, " "},          {113, "04A1"},   {65, "1"},        {66, "H21"},
      {67, " - "},       {69, "Miehet 21"},  {70, " "},       {71, "15.00"},    {72, "10:00:00.00"},
      {76, "12.50"},     {77, "0.00"},       {80, " "},       {97, "  7"},      {98, "H21"},
      {99, "Virtanen Matti"}, {101, "-"},    {102, "-"},      {105, " - "},     {107, "5"},
      {108, "3"},        {109, "00000001"},  {110, "DNS"},    {112, "18:43.45"}, {116, "NO"},
      {117, "1"},        {103, "10.00.00,00"}, {104, "10.18.43,45"}, {0, ""},   {204, ""},
  };
  c.flags |= kFlagDidNotStart;
  for (const Case& t : cases) {
    // Code 109 prints the flags themselves, so the did-not-start bit, needed for "DNS" at code
    // 110, is taken off for that one case and put back after it.
    if (t.code == 109) c.flags = kFlagOutOfResults;
    EXPECT_EQ(Format(t.code), t.text) << "code " << t.code;
    if (t.code == 109) c.flags = kFlagOutOfResults | kFlagDidNotStart;
  }
}

TEST_F(FieldCatalogueTest, PlacingResultAndListKindsChangeTheText) {
  c.totalTime = 1234567;
  c.rank = 4;
  EXPECT_EQ(Format(110), "4.");
  EXPECT_EQ(Format(110, kPrecisionHundredths, 2), "2.") << "a given placing wins";
  c.flags = kFlagStatusRal | kFlagOutOfResults;
  EXPECT_EQ(Format(110, kPrecisionHundredths, 2), "RAL") << "a status wins over a given placing";
  c.flags = 0;
  // 1234567 hundredths is 3:25:45.67; the text ends in .6, so the extra digit is cut off, not
  // rounded.
  EXPECT_EQ(Format(105, kPrecisionTenths), "3:25:45.6");
  // This setting overrides the precision asked for: hundredths are requested, yet whole seconds
  // come out.
  FieldFormat().secondsResults = true;
  EXPECT_EQ(Format(105, kPrecisionHundredths), "3:25:45");

  c.startTime = 3600050;
  FieldFormat().listKind = 1;
  EXPECT_EQ(Format(103), "10.00.00");
  FieldFormat().listKind = 2;
  c.leg = 2;
  EXPECT_EQ(Format(103), " ");
  // With this flag the competitor's times count thousandths, so 37123456 is 10.18.43,456; read as
  // hundredths it would be over 100 hours.
  c.flags = kFlagThousandths;
  c.finishTime = 37123456;
  FieldFormat().listKind = 0;
  EXPECT_EQ(Format(104), "10.18.43,456");

  c.points = 12.5f;
  EXPECT_EQ(Format(111), "12.50");
  FieldFormat().pointsDecimals = false;
  EXPECT_EQ(Format(111), "  12");
}

TEST_F(FieldCatalogueTest, EstimatesShowTheDifferenceFromTheCorrectOne) {
  c.firControl = 4;
  c.firEstimate1 = 260;
  c.firEstimate2 = 180;
  // The first control picks the pair: 260 - 250 gives 10 and 180 - 200 gives -20. Control 50 has
  // no pair set, hence " N/A " below.
  CorrectEstimates().pairs[4] = {250, 200};
  FieldFormat().estimateDifferences = true;
  EXPECT_EQ(Format(3), "10 m");
  EXPECT_EQ(Format(4), "-20 m");
  c.firControl = 50;
  EXPECT_EQ(Format(3), " N/A ");
}

TEST_F(FieldCatalogueTest, AControlCharacterInATechniqueIsBlankedInTheClass) {
  ClassAt(1).technique = '\t';
  EXPECT_EQ(Format(70), " ");
  // Formatting is not read-only here: the blank is written back to the shared class record, not
  // just to the output text.
  EXPECT_EQ(ClassAt(1).technique, ' ');
  EXPECT_EQ(Format(78), "A");
}

}  // namespace
}  // namespace tikora
