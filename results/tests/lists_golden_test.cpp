// Print files of every list kind from one fixture competition, against golden files.
// TIKORA_UPDATE_GOLDEN=1 rewrites the golden files from what is printed now.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <vector>

#include "platform/files.h"
#include "platform/print_surface.h"
#include "results/list_kinds.h"
#include "results/list_settings.h"
#include "results/placings.h"
#include "results/print_layer.h"
#include "results/relay_lists.h"
#include "results/relay_rows.h"
#include "results/result_rows.h"
#include "results/start_lists.h"
#include "results/team_results.h"
#include "results/tests/list_competition.h"
#include "results/tests/results_fixture.h"
#include "platform/tests/source_tree.h"

namespace tikora {
namespace {

using testing::kTen;

class ListsGoldenTest : public testing::ResultsTest {
 protected:
  // The competition is built after the base set-up, since it adds its classes to the event which
  // that set-up prepares. The placing points are reset before they are loaded, so no values from
  // an earlier test remain.
  void SetUp() override {
    ResultsTest::SetUp();
    competition.Build();
    PlacePoints().Reset();
    LoadPlacePoints();
    LoadListSettings();
  }

  // The end marks filled in first stay behind the collected competitors, and the spare slot
  // guarantees that at least one mark is left.
  std::vector<uint16_t> Order(int cls, int placing, int code) {
    std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
    CollectClassOrder(cls, order, placing, code);
    return order;
  }

  std::string PrintToFile(const std::function<void()>& print) {
    std::string path = UseTextFile();
    print();
    // Ends the last page while the file is still open, so that the page's closing is part of the
    // compared text.
    EndPrintPage(0);
    return CloseTextFile(path);
  }

  void ExpectGolden(const std::string& name, const std::string& printed) {
    std::string golden = ::tikora::test::SourcePath(TIKORA_TEST_DATA) + "/" + name;
    // An updating run writes the file and then reads it back for the comparison below, so it
    // passes whatever was printed; the changed files need a look before they are kept. Binary mode
    // keeps the CR LF bytes as they were printed.
    if (getenv("TIKORA_UPDATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << printed;
    EXPECT_EQ(printed, ReadFile(golden)) << name;
  }

  testing::ListCompetition competition;
};

TEST_F(ListsGoldenTest, StartListsByClassTimeAndBib) {
  ExpectGolden("start_by_class.golden", PrintToFile([&] {
    for (int cls : {competition.h21, competition.d21}) {
      std::vector<uint16_t> order = Order(cls, kPlaceNone, kOrderStart);
      PrintClassStartList(-1, 1, cls, order, kAnyStartPlace, 100);
    }
  }));
  ExpectGolden("start_by_time.golden", PrintToFile([&] { PrintStartListByTime(kTen, kTen + 12000, 'A'); }));
  ExpectGolden("start_by_bib.golden", PrintToFile([&] { PrintStartListByBib(20, 25, kAnyStartPlace); }));
  ExpectGolden("start_relay.golden", PrintToFile([&] {
    std::vector<uint16_t> order = Order(competition.relay, kPlaceNone, kOrderBib);
    PrintRelayList(-1, competition.relay, order);
  }));
}

TEST_F(ListsGoldenTest, IndividualResultsWithEveryStatusGroupAndSplits) {
  ListSettings().resultDetailKind = kDetailSplitIntervals;
  ExpectGolden("results_individual.golden", PrintToFile([&] {
    std::vector<uint16_t> order = Order(competition.h21, kPlaceByTime, kOrderPlacing);
    int count = ClassAt(competition.h21).athletes;
    PrintClassResults(competition.h21, order, count, 21);
  }));
}

TEST_F(ListsGoldenTest, RelayPairSprintAndTeamResults) {
  ListSettings().resultDetailKind = kDetailRelay;
  ExpectGolden("results_relay.golden", PrintToFile([&] {
    std::vector<uint16_t> order = Order(competition.relay, kPlaceByTime, kOrderPlacing);
    PrintRelayClassResults(competition.relay, order, false);
  }));
  ExpectGolden("results_pair_sprint.golden", PrintToFile([&] {
    std::vector<uint16_t> order = Order(competition.pair, kPlaceByTime, kOrderPlacing);
    PrintRelayClassResults(competition.pair, order, false);
  }));
  // Changed only after the relay and pair lists are printed, because the setting applies to
  // whatever is printed next.
  ListSettings().resultDetailKind = kDetailTeamMembers;
  // The returned order is dropped; the call is made for the placing of H21, the class in which
  // members of the teams compete.
  Order(competition.h21, kPlaceByTime, kOrderPlacing);
  ExpectGolden("results_team.golden", PrintToFile([&] {
    std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
    PrintTeamResults(competition.team, order);
  }));
}

// The same lists drawn on printer pages, one PDF per list kind beside the test binary for
// a person to look at, and a PNG of the result list's first page.
TEST_F(ListsGoldenTest, OnePdfPerListKind) {
  if (system("pdftotext -v > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: scripts/setup installs it";
  struct Kind {
    const char* name;
    std::function<void()> print;
    // A piece of text that must turn up in the PDF. Plain ASCII keeps the check independent of the
    // encoding of the extracted text.
    const char* expected;
  };
  // The lambdas run later, in table order, and the detail kind set by one stays for the next, so
  // each result list sets its own. The team list also comes after the result list, which has
  // placed H21.
  const Kind kinds[] = {
      {"start_list", [&] {
         std::vector<uint16_t> order = Order(competition.h21, kPlaceNone, kOrderStart);
         PrintClassStartList(-1, 1, competition.h21, order, kAnyStartPlace, 100);
       }, "Virtanen Ville"},
      {"result_list", [&] {
         ListSettings().resultDetailKind = kDetailSplitIntervals;
         std::vector<uint16_t> order = Order(competition.h21, kPlaceByTime, kOrderPlacing);
         PrintClassResults(competition.h21, order, ClassAt(competition.h21).athletes, 21);
       }, "Keskeytt"},
      {"relay_list", [&] {
         ListSettings().resultDetailKind = kDetailRelay;
         std::vector<uint16_t> order = Order(competition.relay, kPlaceByTime, kOrderPlacing);
         PrintRelayClassResults(competition.relay, order, false);
       }, "Anttila Aki"},
      {"team_list", [&] {
         ListSettings().resultDetailKind = kDetailTeamMembers;
         std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
         PrintTeamResults(competition.team, order);
       }, "Joukkueessa"},
  };
  for (const Kind& kind : kinds) {
    std::string pdf = std::string("list_") + kind.name + ".pdf";
    // Has to be in place before SelectPrinter, which needs the target. The file name is captured
    // by value because the chooser can outlive this pass of the loop, when the local string is
    // gone.
    platform::SetPrintDialogChooser([pdf](platform::PrintDialogRequest& request) {
      request.choice.pdfPath = pdf;
      return true;
    });
    PrintState().Reset();
    ASSERT_EQ(SelectPrinter(false), 1);
    kind.print();
    EndPrintPage(0);
    // The PDF is looked for only once the job has been ended here.
    PrintLine(kPrintEnd);
    platform::ReleasePrintFonts();
    ASSERT_TRUE(platform::FileExists(pdf)) << pdf;
    ASSERT_EQ(system(("pdftotext -layout " + pdf + " " + pdf + ".txt").c_str()), 0);
    EXPECT_NE(ReadFile(pdf + ".txt").find(kind.expected), std::string::npos) << pdf;
  }
  // The picture is an extra: without pdftoppm the test still passes, but a tool that is there and
  // fails is an error.
  if (system("pdftoppm -v > /dev/null 2>&1") == 0) {
    EXPECT_EQ(system("pdftoppm -png -r 60 -singlefile list_result_list.pdf list_result_list"), 0);
  }
}

}  // namespace
}  // namespace tikora
