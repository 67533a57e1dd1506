// A class split point's reader channel and number travel with the point: a change of
// either alone reaches the other workstation, which stores both. Records of an older
// peer, which end at the distance, and split-point files written before keep working.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/found_changes.h"
#include "core/point_nodes.h"
#include "core/split_point_file.h"
#include "network/event_apply.h"
#include "network/event_output.h"
#include "network/output_ports.h"
#include "platform/window/headless.h"
#include "platform/window/property_sheet.h"
#include "registration/class_sheet.h"
#include "registration/sheet_controls.h"
#include "registration/tests/sheet_fixture.h"

namespace tikora {
namespace {

using namespace platform;
using namespace sheet_ids;

class SplitPointReaderTest : public SheetTest {
 protected:
  // H21's split point at 2.5 km on channel V, reader 70, as both workstations start.
  void SetUp() override {
    SheetTest::SetUp();
    ClassAt(1).distance = 10.0f;
    SetClassPointNode(1, 2.5f, 30000, 'A', 'V', 70);
    SetClassPointNode(1, 2.5f, 90000, 'V', 'V', 70);
    start = temp.File("alku.kil");
    ASSERT_GE(SaveCompetitionFile(start), 0);
    Restart();
  }

  void Restart() {
    ASSERT_GE(OpenCompetitionFile(start), 0);
    TakeAllAsKnown();
    outgoing.clear();
    EventOutputMask() = OutputSlotBit(0);
  }

  // H21's points with their channels and readers, in list order.
  static std::string Points() {
    std::string out;
    VisitClassPoints(1, [&out](const PointNode& n) {
      char text[64];
      snprintf(text, sizeof text, "%c%.1f=%u %c%u ", n.kind, static_cast<double>(n.key), n.value,
               n.channel ? static_cast<char>(n.channel) : '0', n.reader);
      out += text;
      return true;
    });
    return out;
  }

  std::string start;
};

// Each operation at A, the sweep after it, and B from the start applying what A sent.
TEST_F(SplitPointReaderTest, AChangedChannelOrReaderAloneReachesTheOtherWorkstation) {
  const struct {
    const char* name;
    std::function<void()> run;
    std::vector<std::string> sent;  // the point's records, as they go out
  } cases[] = {
      {"channel changed alone",
       [] {
         SetClassPointNode(1, 2.5f, 30000, 'A', 'A', 70);
         SetClassPointNode(1, 2.5f, 90000, 'V', 'A', 70);
       },
       {"aH21   0001     5.00,00  2.5 km A 70", "vH21   0001    15.00,00  2.5 km A 70"}},
      {"reader changed alone (the fastest passing's)",
       [] { SetClassPointNode(1, 2.5f, 30000, 'A', 'V', 12); },
       {"aH21   0001     5.00,00  2.5 km V 12"}},
      {"channel typed on the class sheet's split page",
       [this] {
         ScriptDialog("SARJA", [&](Hwnd sheet) {
           Hwnd split = ShowPage(sheet, 4);
           UserSelectItem(GetDlgItem(split, kPointList), 0);
           Type(split, kChannel, "E");
           Click(split, kChangeLimits);
           EXPECT_TRUE(PropSheetPressButton(sheet, PSBTN_OK));
         });
         ShowClassSheet(owner, 1);
       },
       {"aH21   0001     5.00,00  2.5 km E 248", "vH21   0001    15.00,00  2.5 km E 248"}},
      {"a new point with its reader",
       [] {
         SetClassPointNode(1, 6.0f, 70000, 'A', 'K', 3);
         SetClassPointNode(1, 6.0f, 200000, 'V', 'K', 3);
       },
       {"aH21   0001    11.40,00  6.0 km K 3", "vH21   0001    33.20,00  6.0 km K 3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    const std::string before = Points();
    c.run();
    FindChanges();  // as the main window does after every message it handles
    PumpMessages();
    const std::string atA = Points();
    EXPECT_NE(atA, before) << "the operation changed nothing";
    EXPECT_EQ(outgoing, c.sent);
    EXPECT_EQ(FindChanges(), 0) << "found again";
    const std::vector<std::string> sent = outgoing;
    Restart();
    EventOutputMask() = 0;
    for (std::string block : sent) ApplyReceivedBlock(block);
    EXPECT_EQ(Points(), atA);
    EXPECT_EQ(FindChanges(), 0) << "what B received is not sent back";
  }
}

// What B makes of a record, or of a line of a split-point file, at H21's point (B holds
// it on channel V, reader 70) or at a new one.
TEST_F(SplitPointReaderTest, RecordsAndFileLinesWithAndWithoutTheReader) {
  const struct {
    const char* name;
    bool file;  // a line of the ".VAJ" file read at the open; else a received record
    std::string line;
    std::string points;
  } cases[] = {
      {"record with the reader", false, "aH21   0001     6.00,00  2.5 km E 248",
       "A2.5=36000 E248 V2.5=90000 V70 "},
      {"record of an older peer: B keeps its reader", false, "aH21   0001     6.00,00  2.5 km",
       "A2.5=36000 V70 V2.5=90000 V70 "},
      {"record of an older peer for a new point: the defaults", false, "vH21   0001    20.00,00  4.0 km",
       "A2.5=30000 V70 V2.5=90000 V70 V4.0=120000 V71 "},
      {"unreadable reader fields: the value only, logged", false, "aH21   0001     6.00,00  2.5 km E 999",
       "A2.5=36000 V70 V2.5=90000 V70 "},
      {"a point taken away", false, "aH21   0001    -0.00,01  2.5 km",
       "V2.5=90000 V70 "},
      {"old file line with the reader", true, "aH21         0.06.00,00   2.50 km(E,248)",
       "A2.5=36000 E248 V2.5=90000 V70 "},
      {"old file line without it", true, "vH21         0.20.00,00   4.00 km",
       "A2.5=30000 V70 V2.5=90000 V70 V4.0=120000 V0 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_GE(OpenCompetitionFile(start), 0);
    if (c.file) {
      // The competition saved, and the line after the lines of its file.
      const std::string old = temp.File("vanha.kil");
      ASSERT_GE(SaveCompetitionFile(old), 0);
      std::string text;
      {
        std::ifstream in(CompanionFilePath(old, ".VAJ"), std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
      }
      std::ofstream(CompanionFilePath(old, ".VAJ"), std::ios::binary) << text << c.line << "\r\n";
      ASSERT_GE(OpenCompetitionFile(old), 0);
    } else {
      std::string block = c.line;
      ApplyReceivedBlock(block);
    }
    EXPECT_EQ(Points(), c.points);
  }
}

// A saved competition reads back with each point's reader, as the peers were given it.
TEST_F(SplitPointReaderTest, TheSplitPointFileKeepsTheReaders) {
  SetClassPointNode(1, 2.5f, 30000, 'A', 'E', 248);
  SetClassPointNode(1, 6.0f, 70000, 'A', 'K', 3);
  const std::string points = Points();
  ASSERT_GE(SaveCompetitionFile(temp.File("kopio.kil")), 0);
  ASSERT_GE(OpenCompetitionFile(temp.File("kopio.kil")), 0);
  EXPECT_EQ(Points(), points);
}

}  // namespace
}  // namespace tikora
