/*
 * Runs StatusCodeText over pairs of flags and total time and compares the three-letter text. Rows
 * that set two flags at once, or a flag beside a result, pin down which condition is tested first.
 */
#include "results/status_codes.h"

#include <gtest/gtest.h>

namespace tikora {
namespace {

TEST(StatusCodeTextTest, TheFirstConditionThatHoldsDecides) {
  struct Case {
    uint32_t flags;
    int32_t result;
    const char* text;
  } cases[] = {
      {kFlagStatusCsp | kFlagDisqualified, 0, "CSP"},
      {0, 123400, "QLF"},
      {kFlagDidNotFinish, 123400, "QLF"},  // a result and not out: in the results
      {kFlagOutOfResults | kFlagDidNotStart, 123400, "DNS"},
      {kFlagDoctorsNote, 0, "DNS"},
      {kFlagDisqualified | kFlagLapped, 0, "DSQ"},
      {kFlagLapped | kFlagDidNotFinish, 0, "LPD"},
      {kFlagDidNotFinish | kFlagStatusRal, 0, "DNF"},
      {kFlagStatusRal, 0, "RAL"},
      {kFlagOutOfResults, 5, " - "},
      {0, 0, " - "},
  };
  for (const Case& t : cases) {
    Competitor c;
    c.flags = t.flags;
    c.totalTime = t.result;
    // Three characters and the terminating null fill this exactly; the returned 3 leaves out the
    // null.
    char out[4];
    EXPECT_EQ(StatusCodeText(out, c), 3);
    EXPECT_STREQ(out, t.text) << std::hex << t.flags;
  }
}

}  // namespace
}  // namespace tikora
