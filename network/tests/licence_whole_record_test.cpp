// A competitor that goes to the other workstations as a whole record arrives there with
// its licence as it stands here, byte for byte: the whole record carries the licence
// without its blanks, and a licence kept to the right would arrive kept to the left.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/found_changes.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "network/event_apply.h"
#include "network/event_output.h"
#include "network/found_change_output.h"
#include "network/output_ports.h"
#include "network/tests/workstation_setup.h"
#include "platform/tests/temp_dir.h"
#include "platform/window/tests/window_test_support.h"

namespace tikora {
namespace {

class LicenceWholeRecordTest : public platform::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetWorkFolder(temp_.path().string());
    EventApply().Reset();
    OutputPorts().Reset();
  }
  void TearDown() override {
    EventOutput().Reset();
    OutputPorts().Reset();
    SetWorkFolder("");
    WindowTest::TearDown();
  }

  // Both workstations start with the classes and nothing else.
  void Start() {
    testing::SetUpWorkstation(20, 1);
    TakeAllAsKnown();
  }
  // What goes out of output port 1, as the other workstation gets it.
  void KeepOutput() {
    OutputPorts().write = [this](int, std::string_view bytes, int*) {
      std::string record(bytes.substr(1, bytes.size() - 2));
      record.resize(strnlen(record.data(), record.size()));
      sent_.push_back(record);
      return static_cast<int>(bytes.size());
    };
    EventOutputMask() = OutputSlotBit(0);
  }

  testing::TempDir temp_;
  std::vector<std::string> sent_;
};

TEST_F(LicenceWholeRecordTest, TheLicenceArrivesAsItStandsHere) {
  const struct {
    const char* what;
    const char* licence;  // the 8 bytes of the field
  } cases[] = {
      {"numeric, kept to the right", "     100"},
      {"numeric, full width", "12345678"},
      {"alphanumeric, kept to the left", "FIN123  "},
      {"alphanumeric, full width", "SWE12345"},
      {"blanks before and after", "  AB12  "},
      {"empty", "        "},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.what);
    sent_.clear();
    Start();
    KeepOutput();
    // Made here (its name record goes at once), given a licence and a club, and sent
    // whole as the sweep sends a record.
    const int index = AddCompetitor(1, 7, "Aho Antti", false);
    ASSERT_GE(index, 0);
    std::memcpy(CompetitorAt(index).licence.data(), t.licence, 8);
    FillField(CompetitorAt(index).club.data(), 36, "Kiri");
    FoundChange whole;
    whole.kind = FoundChange::CompetitorWhole;
    whole.index = index;
    SendFoundChanges({whole});
    Competitor atA = CompetitorAt(index);

    std::vector<std::string> records = sent_;
    Start();
    EventOutputMask() = 0;
    for (std::string& record : records) ApplyReceivedBlock(record);
    const int atB = FindCompetitorByClassBib(1, 7);
    ASSERT_GE(atB, 0);
    const Competitor& b = CompetitorAt(atB);
    EXPECT_EQ(std::string(b.licence.data(), 8), std::string(t.licence, 8));
    // The whole record, but for what each workstation keeps its own (the place in the
    // lists and the handle of the split-point list).
    atA.rank = b.rank;
    atA.pointList = b.pointList;
    EXPECT_EQ(std::memcmp(&atA, &b, sizeof(Competitor)), 0);
  }
}

// The FIS code likewise, both when the competitor goes whole and when only its licence
// record goes for a code changed here.
TEST_F(LicenceWholeRecordTest, TheFisCodeArrivesAsItStandsHere) {
  const char* codes[] = {"   3421007", "3421007   ", "1234567890", "  AB12    ", "          "};
  for (const bool whole : {true, false}) {
    for (const char* code : codes) {
      SCOPED_TRACE(std::string(whole ? "whole, " : "licence record, ") + "'" + code + "'");
      sent_.clear();
      Start();
      const int index = AddCompetitor(1, 7, "Aho Antti", false);
      ASSERT_GE(index, 0);
      std::vector<std::string> made;
      if (!whole) {
        // The other workstation has the competitor already.
        TakeAllAsKnown();
        made = {BuildEventRecord('U', index, 0, 0)};
      }
      KeepOutput();
      std::memcpy(CompetitorAt(index).fisCode.data(), code, 10);
      FoundChange f;
      f.index = index;
      if (whole) {
        f.kind = FoundChange::CompetitorWhole;
      } else {
        f.kind = FoundChange::CompetitorRecord;
        f.record = 'U';
        f.value = 2;
      }
      SendFoundChanges({f});
      made.insert(made.end(), sent_.begin(), sent_.end());
      Start();
      EventOutputMask() = 0;
      for (std::string& record : made) ApplyReceivedBlock(record);
      const int atB = FindCompetitorByClassBib(1, 7);
      ASSERT_GE(atB, 0);
      EXPECT_EQ(std::string(CompetitorAt(atB).fisCode.data(), 10), std::string(code, 10));
    }
  }
}

// A licence that the whole record carries as it stands needs nothing more.
TEST_F(LicenceWholeRecordTest, ALicenceKeptToTheLeftGoesInTheWholeRecordAlone) {
  Start();
  KeepOutput();
  const int index = AddCompetitor(1, 7, "Aho Antti", false);
  std::memcpy(CompetitorAt(index).licence.data(), "FIN123  ", 8);
  FoundChange whole;
  whole.kind = FoundChange::CompetitorWhole;
  whole.index = index;
  SendFoundChanges({whole});
  ASSERT_FALSE(sent_.empty());
  for (const std::string& r : sent_) EXPECT_NE(r.rfind("UH21   0007 L", 0), 0u) << r;
}

}  // namespace
}  // namespace tikora
