// The start-given flag of a competitor ends at the other workstations as it is here,
// whichever of its records reach them: the start record says whether the start is the
// competitor's own, so a receiver that got the start and not the flags record behind it
// (the sender closed at once, its outbox kept for a later start) holds no other flag.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/found_changes.h"
#include "core/records.h"
#include "core/work_folder.h"
#include "network/event_apply.h"
#include "network/event_output.h"
#include "network/found_change_output.h"
#include "network/output_ports.h"
#include "network/tests/workstation_setup.h"
#include "platform/tests/temp_dir.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/property_sheet.h"
#include "platform/window/tests/window_test_support.h"
#include "registration/competitor_sheet.h"
#include "registration/sheet_controls.h"
#include "services/time_assign.h"

namespace tikora {
namespace {

constexpr TimeValue kClassStart = 3600000;  // 10.00.00

class StartGivenFlagTest : public platform::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetWorkFolder(temp_.path().string());
    Begin();
  }
  // A competition of H21 with one entry, as every workstation holds it.
  void Begin() {
    EventApply().Reset();
    OutputPorts().Reset();
    CompetitorSheet().Reset();
    main_ = testing::SetUpWorkstation(20, 1);
    for (int k = 1; k <= 2; ++k) ClassAt(k).seq = static_cast<uint8_t>(k);
    // H21 starts together at its first start: the class check gives it to every entry
    // without a start of its own.
    ClassAt(1).firstStart = kClassStart;
    AddCompetitor(1, 1, "Aho Antti", false);
    SetStartTime(0, kClassStart, false, false);
    SetFoundChangeSink(SendFoundChanges);  // as the network room installs it
    TakeAllAsKnown();
  }
  void TearDown() override {
    CompetitorSheet().Reset();
    EventOutput().Reset();
    OutputPorts().Reset();
    SetWorkFolder("");
    WindowTest::TearDown();
  }

  // The records this workstation sends from now on, as another one reads them (the
  // output port carries the text the network does).
  void KeepSent() {
    OutputPorts().write = [this](int, std::string_view bytes, int*) {
      std::string record(bytes.substr(1, bytes.size() - 2));
      record.resize(strnlen(record.data(), record.size()));
      sent_.push_back(record);
      return static_cast<int>(bytes.size());
    };
    EventOutputMask() = OutputSlotBit(0);
  }

  // The competitor's name typed on its sheet, closed with OK.
  void RenameOnSheet(int index, const std::string& name) {
    platform::ScriptDialog("KILPAILIJA", [name](platform::Hwnd sheet) {
      platform::PropSheetSetCurSel(sheet, 0);
      EXPECT_TRUE(platform::UserSetText(platform::GetDlgItem(platform::PropSheetGetPage(sheet, 0), sheet_ids::kName), name));
      EXPECT_TRUE(platform::PropSheetPressButton(sheet, platform::PSBTN_OK));
    });
    EditCompetitor(main_, index);
  }

  std::string Path(const char* name) { return WorkFilePath(name); }

  testing::TempDir temp_;
  platform::Hwnd main_ = 0;
  std::vector<std::string> sent_;
};

// The sender's operations, each ending with the sweep that sends what it changed; the
// receiver holds the sender's competition from before them and gets the records up to
// and including the first start record, or all of them.
TEST_F(StartGivenFlagTest, TheReceiverHoldsTheFlagAsTheSenderWhetherOrNotTheFlagsRecordCame) {
  const struct {
    const char* what;
    std::function<int()> operation;  // the competitor it changed
    bool own;                        // the sender's flag after it
  } cases[] = {
      {"registered, then edited on its sheet: the class check gives the class's start",
       [this] {
         const int index = AddCompetitor(1, 7, "Uusi", false);
         FindChanges();
         RenameOnSheet(index, "Uusi Nimi");
         return FindCompetitorByClassBib(1, 7);
       },
       false},
      {"a start given in the time list", [] { return SetStartTimeConfirmed(0, kClassStart + 3000, false, false); }, true},
      {"the class's start moved for an entry",
       [] {
         SetStartTime(0, kClassStart + 6000, false, false);
         return 0;
       },
       false},
  };
  for (const auto& t : cases) {
    for (const bool flagsRecordCame : {false, true}) {
      SCOPED_TRACE(std::string(t.what) + (flagsRecordCame ? ", every record" : ", up to the start record"));
      Begin();
      ASSERT_GE(SaveCompetitionFile(Path("b.dat")), 0);
      sent_.clear();
      KeepSent();
      const int index = t.operation();
      ASSERT_GE(index, 0);
      FindChanges();
      const Competitor atA = CompetitorAt(index);
      ASSERT_EQ((atA.flags & kFlagOwnStartTime) != 0, t.own);
      ASSERT_NE(atA.startTime, 0);

      std::vector<std::string> records = sent_;
      size_t start = 0;
      while (start < records.size() && records[start][0] != 'S') ++start;
      ASSERT_LT(start, records.size()) << "no start record went";
      // An older peer takes a start it is given for the competitor's own: a flags record
      // follows it for such a one where that is not so here.
      EXPECT_EQ(FlagsAfterStartRecord(records[start]).empty(), t.own) << records[start];
      if (!flagsRecordCame) records.resize(start + 1);

      EventOutputMask() = 0;
      ClearCompetition();
      ASSERT_GE(OpenCompetitionFile(Path("b.dat")), 0);
      for (std::string& record : records) ApplyReceivedBlock(record);
      const int atB = FindCompetitorByClassBib(1, atA.bib);
      ASSERT_GE(atB, 0);
      EXPECT_EQ(CompetitorAt(atB).startTime, atA.startTime);
      EXPECT_EQ(CompetitorAt(atB).flags & kFlagOwnStartTime, atA.flags & kFlagOwnStartTime) << records[start];
    }
  }
}

// A start record of an older peer says nothing of whose start it is: the receiver takes
// a start for the competitor's own and no start for none, as such a peer expects.
TEST_F(StartGivenFlagTest, AnOlderPeersStartRecordMarksTheStartAsTheCompetitorsOwnByItsTime) {
  const struct {
    const char* record;
    bool own;
  } cases[] = {
      {"SH21   0001 10.05.00,00", true},
      {"SH21   0001 10.05.00,000", true},
      {"SH21   0001  0.00.00,00", false},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.record);
    CompetitorAt(0).flags = t.own ? 0u : static_cast<uint32_t>(kFlagOwnStartTime);
    std::string record = t.record;
    ApplyReceivedBlock(record);
    EXPECT_EQ((CompetitorAt(0).flags & kFlagOwnStartTime) != 0, t.own);
  }
}

}  // namespace
}  // namespace tikora
