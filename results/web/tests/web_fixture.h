// The list competition with names that break a page unless escaped, row layouts in the
// settings, and the file dialog answered with a file of the test folder.
#pragma once

#include <string>
#include <vector>

#include "platform/window/headless.h"
#include "results/tests/html_check.h"
#include "results/tests/list_competition.h"
#include "results/tests/results_fixture.h"
#include "results/web/club_groups.h"

namespace tikora::testing {

class WebTest : public ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    competition.Build();
    ListCompetition::Text(CompetitorAt(0).name.data(), 32, "A&B <x>");
    ListCompetition::Text(ClassAt(competition.d21).name.data(), 35, "Naiset <21>");
    ListCompetition::Text(Event().Header().name.data(), 35, "Hiihdot & <kisat>");
  }

  void Layout(const char* section, const std::vector<std::string>& fields) {
    for (size_t k = 0; k < fields.size(); ++k) Setting(section, ("Field_" + std::to_string(k + 1)).c_str(), fields[k]);
  }
  // The next file dialog chooses this file of the test folder.
  std::string AnswerFile(const std::string& name) {
    std::string path = dir_.File(name);
    platform::ScriptFileDialog(path);
    return path;
  }
  // The group's representatives, one per club text.
  std::vector<int16_t> Group(const std::vector<std::string>& clubs) {
    std::vector<int16_t> group;
    for (const std::string& club : clubs) {
      int last = -1;
      CountClubMembers(club, &last);
      group.push_back(static_cast<int16_t>(last));
    }
    return group;
  }
  // Class lists as the page writers take them (ended by -1) and as the club group keeps
  // them (ended by 65535).
  std::vector<int16_t> PageClasses(std::initializer_list<int> classes) {
    std::vector<int16_t> list(classes.begin(), classes.end());
    list.push_back(-1);
    return list;
  }
  std::vector<uint16_t> GroupClasses(std::initializer_list<int> classes) {
    std::vector<uint16_t> list(classes.begin(), classes.end());
    list.push_back(0xFFFF);
    return list;
  }
  int Rows(const std::string& page, const std::string& what) {
    int n = 0;
    for (size_t at = page.find(what); at != std::string::npos; at = page.find(what, at + 1)) ++n;
    return n;
  }

  ListCompetition competition;
  const std::vector<std::string> names{"A&B <x>", "Naiset <21>", "Hiihdot & <kisat>"};
};

}  // namespace tikora::testing
