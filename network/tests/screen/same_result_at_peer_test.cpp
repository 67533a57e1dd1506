// Two real programs, the tikora binary twice, each on an X server of its own: A sends to
// B, which listens. The operator gives a finish at A with F10, the bib and F1, and a
// finish to a bib nobody has, which adds the competitor; B must hold the same results as
// A, which the interim saves (F2) of both show record for record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/tests/real_program.h"
#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "network/tests/screen/two_homes.h"
#include "platform/tests/temp_dir.h"

namespace tikora::program {
namespace {

class SameResultAtPeerTest : public TwoHomesTest {
 protected:
  // H21 with bibs 5 and 6, N20 with bib 7, all started at 1.00.00; N20 drawn at
  // 30-second intervals from bib 7, so that a late entry gets a start of its own.
  static std::string Competition(const std::filesystem::path& home) {
    Event().Reset();
    CreateClass(0, "H21", 0);
    const int n20 = CreateClass(0, "N20", 0);
    ClassAt(n20).firstStart = 360000;
    ClassAt(n20).interval = 30;
    ClassAt(n20).firstNumber = 7;
    ClassAt(n20).flags[0] |= kClassDrawn;
    const struct {
      int cls, bib;
      const char* name;
    } competitors[] = {{1, 5, "Virtanen"}, {1, 6, "Laine"}, {2, 7, "Niemi"}};
    for (const auto& c : competitors) CompetitorAt(AddCompetitor(c.cls, c.bib, c.name, false)).startTime = 360000;
    const std::string path = (home / "kisa.dat").string();
    EXPECT_GE(SaveCompetitionFile(path), 0);
    Event().Reset();
    return path;
  }

  // Every competitor of a saved competition: class, bib, name, start, finish, result and
  // status, sorted.
  static std::vector<std::string> Results(const std::filesystem::path& path) {
    Event().Reset();
    EXPECT_GE(OpenCompetitionFile(path.string()), 0) << path;
    std::vector<std::string> rows;
    for (int i = 0; i < Event().CompetitorCount(); ++i) {
      const Competitor& c = CompetitorAt(i);
      char line[200];
      snprintf(line, sizeof line, "%.6s/%d/%.32s/s %d/f %d/t %d/fl %08x", ClassAt(c.classIndex).code.data(), c.bib,
               c.name.data(), c.startTime, c.finishTime, c.totalTime, c.flags);
      rows.push_back(line);
    }
    Event().Reset();
    std::sort(rows.begin(), rows.end());
    return rows;
  }

  static std::string Joined(const std::vector<std::string>& rows) {
    std::string out;
    for (const std::string& r : rows) out += r + "\n";
    return out;
  }
};

TEST_F(SameResultAtPeerTest, AFinishAndANewCompetitorGivenAtAHaveTheSameResultsAtB) {
  ASSERT_TRUE(SendToOnlinePage()) << "no free port";
  SenderAndListener two;
  ASSERT_NO_FATAL_FAILURE(StartBoth(two, Competition(Home("b")), Competition(Home("a")), {}, "online.htm"));
  // A finish for Virtanen and one for bib 8, whom nobody has, given at A; B has both once
  // its on-line page shows them.
  ASSERT_TRUE(FinishesAtAShownAtB(two, "network_same_result"));

  // The interim save of each: the same records, results and statuses.
  two.a.Key(XK_F2);
  ASSERT_TRUE(two.a.WaitForFile("valitalletus.tmp")) << two.a.TitleList();
  two.b.Focus(two.mainB);
  two.b.Key(XK_F2);
  ASSERT_TRUE(two.b.WaitForFile("valitalletus.tmp")) << two.b.TitleList();
  // The saves are written whole before they are renamed into place.
  const std::vector<std::string> atA = Results(Home("a") / "valitalletus.tmp");
  const std::vector<std::string> atB = Results(Home("b") / "valitalletus.tmp");
  EXPECT_EQ(atA.size(), 4u) << Joined(atA);
  EXPECT_EQ(Joined(atA), Joined(atB));
  // Virtanen has a finish and a result; bib 8 was added with a finish of its own.
  for (const char* who : {"/5/Virtanen", "/8/"}) {
    const auto row = std::find_if(atA.begin(), atA.end(), [who](const std::string& r) { return r.find(who) != std::string::npos; });
    ASSERT_NE(row, atA.end()) << who << "\n" << Joined(atA);
    EXPECT_EQ(row->find("/f 0/"), std::string::npos) << *row;
  }
  EXPECT_EQ(std::find_if(atA.begin(), atA.end(), [](const std::string& r) { return r.find("/5/Virtanen") != std::string::npos; })
                ->find("/t 0/"),
            std::string::npos);
  two.a.Kill();
  two.b.Kill();
}

}  // namespace
}  // namespace tikora::program
