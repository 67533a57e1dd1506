#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/relay_teams.h"
#include "core/result_computation.h"
#include "core/service_hooks.h"
#include "core/text_utils.h"

namespace tikora {
namespace {

std::string RecordName(int index) {
  const Competitor& c = CompetitorAt(index);
  return std::string(c.name.data(), static_cast<size_t>(TrimmedLength(c.name.data(), 32)));
}

// A relay team deleted with questions that stay open while another workstation's
// deletion is applied (the question's callback stands in for the received block): every
// record of the team is asked about once, an answer takes the record it was asked about,
// and the next team is left whole.
TEST(RelayTeamDeleteTest, QuestionsFollowTheRecordsThroughADeletionAppliedMeanwhile) {
  const struct {
    const char* name;
    std::vector<bool> answers;  // for the team's records from the last down
    int arrivesAt;              // the question open when the deletion is applied
    bool ofTheOneAsked;         // the deletion takes the record asked about, else an earlier one
    std::vector<std::string> left;
  } cases[] = {
      {"earlier one, all Yes", {true, true, true}, 0, false, {"T8-0", "T8-1", "T8-2"}},
      {"earlier one during the last", {true, true, true}, 2, false, {"T8-0", "T8-1", "T8-2"}},
      {"earlier one, No kept", {false, true, true}, 0, false, {"T7-2", "T8-0", "T8-1", "T8-2"}},
      {"the one asked about", {true, true, true}, 1, true, {"Aho", "T8-0", "T8-1", "T8-2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Event().Reset(12, 6);
    Services().Reset();
    ClassAt(3).legs = 2;
    ASSERT_EQ(AddCompetitor(2, 1, "Aho", false), 0);
    for (int team : {7, 8})
      for (int leg = 0; leg <= 2; ++leg) {
        const int record = AddCompetitor(3, team, "T" + std::to_string(team) + "-" + std::to_string(leg), false);
        ASSERT_GE(record, 0);
        CompetitorAt(record).teamWord = static_cast<uint16_t>(team << 3);
        CompetitorAt(record).leg = static_cast<uint8_t>(leg);
      }
    std::vector<std::string> asked;
    const auto ask = [&](const OperatorMessage& question) {
      const size_t n = asked.size();
      asked.push_back(question.text.substr(question.text.rfind(' ') + 1));
      if (static_cast<int>(n) == c.arrivesAt) {
        int gone = 0;
        if (c.ofTheOneAsked)
          while (RecordName(gone) != asked.back()) ++gone;
        EXPECT_GE(DeleteCompetitor(gone, true), 0);
      }
      return n < c.answers.size() && c.answers[n];
    };
    DeleteRelayTeam(1, false, ask);
    EXPECT_EQ(asked, (std::vector<std::string>{"T7-2", "T7-1", "T7-0"})) << "each record once";
    std::vector<std::string> left;
    for (int i = 0; i < Event().CompetitorCount(); ++i) left.push_back(RecordName(i));
    EXPECT_EQ(left, c.left);
  }
}

// The operator deletes one leg of a timed team (Yes for that record only): the team keeps
// its finish, has no result a leg short, and the leg left is worked out at once from what
// it has, as every workstation works it out whenever the deletion reaches it.
TEST(RelayTeamDeleteTest, ALegDeletedAloneLeavesTheTeamsFinishAndWorksTheTeamOutAgain) {
  const struct {
    const char* name;
    std::vector<bool> answers;  // for the team's records from the last down
    int left;                   // the leg left
    int32_t leftsResult;
  } cases[] = {
      {"the first leg", {false, true, false}, 2, 60000},
      {"the last leg", {true, false, false}, 1, 120000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Event().Reset(12, 6);
    Services().Reset();
    ClassAt(3).legs = 2;
    int records[3];
    for (int leg = 0; leg <= 2; ++leg) {
      records[leg] = AddCompetitor(3, 7, "T7-" + std::to_string(leg), false);
      ASSERT_GE(records[leg], 0);
      CompetitorAt(records[leg]).teamWord = static_cast<uint16_t>(7 << 3);
      CompetitorAt(records[leg]).leg = static_cast<uint8_t>(leg);
    }
    for (int k : {0, 1}) SetStartTime(records[k], 3600000, false, false);
    SetFinishTime(records[1], 3720000, false);
    SetStartTime(records[2], 3720000, false, false);
    CompetitorAt(records[2]).flags |= kFlagOwnStartTime;
    SetFinishTime(records[2], 3780000, false);
    RecomputeCompetitor(records[0]);
    ASSERT_EQ(CompetitorAt(records[0]).finishTime, 3780000);
    ASSERT_EQ(CompetitorAt(records[0]).totalTime, 180000);
    size_t asked = 0;
    DeleteRelayTeam(records[0], false, [&](const OperatorMessage&) { return c.answers[asked++]; });
    ASSERT_EQ(Event().CompetitorCount(), 2);
    const int team = FindTeamRecordByNumber(7);
    ASSERT_GE(team, 0);
    EXPECT_EQ(CompetitorAt(team).finishTime, 3780000) << "the team's finish kept";
    EXPECT_EQ(CompetitorAt(team).totalTime, 0) << "no result a leg short";
    const int left = team == 0 ? 1 : 0;
    EXPECT_EQ(CompetitorAt(left).leg, c.left);
    EXPECT_EQ(CompetitorAt(left).totalTime, c.leftsResult);
  }
}

}  // namespace
}  // namespace tikora
