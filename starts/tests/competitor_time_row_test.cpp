// The start or finish row of one competitor: the time's precision follows the record,
// the mark follows the time, and the texts lose only their outer blanks.
#include "starts/competitor_time_row.h"

#include <gtest/gtest.h>

#include <string>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/text_utils.h"

namespace tikora {
namespace {

TEST(CompetitorTimeRowTest, TimeMarkBibAndTrimmedTexts) {
  Event().Reset(20, 6);
  ASSERT_EQ(CreateClass(0, " H21", 0), 1);
  struct Case {
    const char* name;
    const char* club;
    int bib;
    int32_t start, finish;
    bool thousandths, finishRow;
    const char* row;
  } cases[] = {
      {"Aho Antti", "Seura", 12, 3240000, 3630050, false, true, "10.05.00,50; M;  12; H21; Aho Antti; Seura"},
      {"Aho Antti", "Seura", 12, 3240000, 3630050, false, false, " 9.00.00,00; L;  12; H21; Aho Antti; Seura"},
      // Kept in thousandths: the row shows all three decimals.
      {"Berg Bo", "Seura", 7, 32400000, 36300505, true, true, "10.05.00,505; M;   7; H21; Berg Bo; Seura"},
      {"Berg Bo", "Seura", 1234, 32400125, 0, true, false, " 9.00.00,125; L; 1234; H21; Berg Bo; Seura"},
      // Windows-1252 letters stay as they are; blanks go only at the ends.
      {"  M\xe4ki  Mikko ", " Ski  Team ", 3, 0, 3630000, false, true, "10.05.00,00; M;   3; H21; M\xe4ki  Mikko; Ski  Team"},
  };
  for (const Case& c : cases) {
    const int i = AddCompetitor(1, c.bib, "", false);
    Competitor& r = CompetitorAt(i);
    FillField(r.name.data(), 32, c.name);
    FillField(r.club.data(), 36, c.club);
    r.bib = static_cast<int16_t>(c.bib);
    r.startTime = c.start;
    r.finishTime = c.finish;
    if (c.thousandths) r.flags |= kFlagThousandths;
    EXPECT_EQ(FormatCompetitorTimeRow(i, c.finishRow), c.row) << c.name;
  }
}

}  // namespace
}  // namespace tikora
