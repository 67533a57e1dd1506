// Class data that B must hold as A does after an operation at A: the moose best of a
// class, the competition header's first start, a class's lap-time limits, and the
// count of laps of a competitor given a lap. A works as the operator's commands work
// and sweeps as the main window does; what it sends out of its output port is what B,
// started from the same competition, applies. B's records then equal A's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/found_changes.h"
#include "core/point_nodes.h"
#include "core/record_codec.h"
#include "core/result_computation.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "network/event_apply.h"
#include "network/event_output.h"
#include "network/output_ports.h"
#include "network/tests/workstation_setup.h"
#include "platform/tests/temp_dir.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/property_sheet.h"
#include "platform/window/tests/window_test_support.h"
#include "registration/class_sheet.h"
#include "registration/competitor_sheet.h"
#include "registration/sheet_controls.h"
#include "results/moose_scoring.h"
#include "results/split_lists.h"

namespace tikora {
namespace {

using namespace sheet_ids;

constexpr int kH21 = 1;  // a normal moose race
constexpr int kN20 = 2;

std::string Hex(const uint8_t* bytes, size_t n) {
  std::string out;
  char two[3];
  for (size_t i = 0; i < n; ++i) {
    snprintf(two, sizeof two, "%02x", bytes[i]);
    out += two;
  }
  return out;
}

std::string Nodes(NodeHandle head) {
  std::string out;
  char node[64];
  for (NodeHandle h = head; h != kNoNode; h = Event().pointNodes[h].next) {
    const PointNode& n = Event().pointNodes[h];
    snprintf(node, sizeof node, "|%c %.3f %u", n.kind, static_cast<double>(n.key), n.value);
    out += node;
  }
  return out;
}

template <size_t N>
std::string Text(const std::array<char, N>& field) {
  return std::string(field.data(), static_cast<size_t>(TrimmedLength(field.data(), static_cast<int>(N))));
}

// Everything the records carry (the competition header, record 0, as "#"), but what each
// workstation keeps or counts for itself (window handles, list handles, the count of
// athletes, the latest start, placings).
std::string Describe() {
  std::vector<std::string> rows;
  for (int k = 0; k <= Event().ClassCount(); ++k) {
    const ClassRecord& c = ClassAt(k);
    rows.push_back((k == 0 ? std::string("# ") : "C ") + Text(c.code) + "|" + testing::TravellingClassBytes(c) + Nodes(c.pointList));
  }
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    Competitor c = CompetitorAt(i);
    c.rank = 0;
    c.pointList = kNoNode;
    std::vector<uint8_t> bytes(CompetitorLayout().size);
    EncodeCompetitor(c, bytes.data());
    rows.push_back("K " + Text(ClassAt(c.classIndex).code) + "|" + std::to_string(c.bib) + "|" + std::to_string(c.leg) +
                   "|" + Hex(bytes.data(), bytes.size()) + Nodes(CompetitorAt(i).pointList));
  }
  std::sort(rows.begin(), rows.end());
  std::string out;
  for (const std::string& r : rows) out += r + "\n";
  return out;
}

// The lines only one side has.
std::string LineDifferences(const std::string& a, const std::string& b) {
  auto lines = [](const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) out.push_back(text.substr(at, end - at));
    return out;
  };
  const std::vector<std::string> la = lines(a), lb = lines(b);
  std::string out;
  for (const std::string& l : la)
    if (std::find(lb.begin(), lb.end(), l) == lb.end()) out += "A only: " + l + "\n";
  for (const std::string& l : lb)
    if (std::find(la.begin(), la.end(), l) == la.end()) out += "B only: " + l + "\n";
  return out;
}

class ClassFieldsConvergenceTest : public platform::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetWorkFolder(temp_.path().string());
    Clock().Reset();
    Clock().defaultPrecision = kPrecisionHundredths;
    EventApply().Reset();
    OutputPorts().Reset();
    CompetitorSheet().Reset();
    ClassSheet().Reset();
    CorrectEstimates().Reset();
  }
  void TearDown() override {
    EventOutput().Reset();
    OutputPorts().Reset();
    SetWorkFolder("");
    WindowTest::TearDown();
  }

  // The competition both workstations start from: H21 a normal moose race of 300 points
  // with four finished skiers, N20 with two.
  void Start() {
    main_ = testing::SetUpWorkstation(40, 1);
    // The classes as the class table holds them: named, blank where nothing is given.
    for (int k : {kH21, kN20}) {
      ClassRecord& c = ClassAt(k);
      c.seq = static_cast<uint8_t>(k);
      FillField(c.name.data(), 35, k == kH21 ? "Miehet" : "Naiset 20");
      c.technique = ' ';
      c.startPlace = ' ';
    }
    ClassRecord& h21 = ClassAt(kH21);
    h21.flags[0] |= kClassByPoints;
    h21.flags[2] = static_cast<uint8_t>(kMooseNormal << 5);
    h21.basePoints = 300;
    FillField(Event().Header().name.data(), 35, "Hirvihiihdot");
    for (int n = 0; n < 6; ++n) {
      const int cls = n < 4 ? kH21 : kN20;
      const int i = AddCompetitor(cls, 10 + n, "Hiihtaja " + std::to_string(n), false);
      Competitor& c = CompetitorAt(i);
      c.firEstimate1 = static_cast<int16_t>(100 + n);
      c.firEstimate2 = 150;
      c.firShooting = static_cast<int16_t>(5 + n);
      SetStartTime(i, 3600000 + n * 3000, false, false);
      SetFinishTime(i, 3600000 + n * 3000 + 400000 + n * 4100, false);
      RecomputeCompetitor(i);
    }
    Event().changedBitmap.ClearAll();
    TakeAllAsKnown();
  }
  // What goes out of output port 1, as B gets it.
  void KeepOutput() {
    OutputPorts().write = [this](int, std::string_view bytes, int*) {
      std::string record(bytes.substr(1, bytes.size() - 2));
      record.resize(strnlen(record.data(), record.size()));
      sent_.push_back(record);
      return static_cast<int>(bytes.size());
    };
    EventOutputMask() = OutputSlotBit(0);
  }

  // The operation at A, swept after each of its commands by the operation itself; A's
  // records and B's after it applied what A sent.
  void RunAtA(const std::function<void()>& operation, std::string* a, std::string* b) {
    sent_.clear();
    Start();
    KeepOutput();
    operation();
    FindChanges();
    *a = Describe();
    const std::vector<std::string> records = sent_;
    Start();
    EventOutputMask() = 0;
    for (std::string record : records) ApplyReceivedBlock(record);
    *b = Describe();
  }

  // The class sheet of `cls`, the operator's edit, closed with OK, and the sweep after it.
  void OnClassSheet(int cls, const std::function<void(platform::Hwnd)>& steps) {
    platform::ScriptDialog("SARJA", [steps](platform::Hwnd sheet) {
      steps(sheet);
      EXPECT_TRUE(platform::PropSheetPressButton(sheet, platform::PSBTN_OK));
    });
    ShowClassSheet(main_, cls);
    ASSERT_TRUE(platform::UnusedScripts().empty());
    FindChanges();
  }
  void OnCompetitorSheet(int index, const std::function<void(platform::Hwnd)>& steps) {
    platform::ScriptDialog("KILPAILIJA", [steps](platform::Hwnd sheet) {
      steps(sheet);
      EXPECT_TRUE(platform::PropSheetPressButton(sheet, platform::PSBTN_OK));
    });
    EditCompetitor(main_, index);
    ASSERT_TRUE(platform::UnusedScripts().empty());
    FindChanges();
  }
  static platform::Hwnd Page(platform::Hwnd sheet, int page) {
    EXPECT_TRUE(platform::PropSheetSetCurSel(sheet, page));
    return platform::PropSheetGetPage(sheet, page);
  }
  static void Type(platform::Hwnd page, int id, const std::string& text) {
    EXPECT_TRUE(platform::UserSetText(platform::GetDlgItem(page, id), text)) << id;
  }
  static void Click(platform::Hwnd page, int id) { EXPECT_TRUE(platform::UserClick(platform::GetDlgItem(page, id))) << id; }
  // A finish at A as a device's time gives it: stored, the result worked out, swept.
  static void Finish(int index, TimeValue t) {
    SetFinishTime(index, t, false);
    RecomputeCompetitor(index);
    FindChanges();
  }

  testing::TempDir temp_;
  platform::Hwnd main_ = 0;
  std::vector<std::string> sent_;
};

TEST_F(ClassFieldsConvergenceTest, BHoldsWhatAHoldsAfterEachOperation) {
  const struct {
    const char* what;
    std::function<void()> run;
  } cases[] = {
      {"moose page: a best entered by hand, then a finish scored against it",
       [&] {
         OnClassSheet(kH21, [&](platform::Hwnd s) {
           const platform::Hwnd page = Page(s, 6);
           Type(page, kBestTime, "1.05.00,00");
           Type(page, kEstimate11, "110");
           Type(page, kEstimate12, "155");
         });
         Finish(FindCompetitorByClassBib(kH21, 11), 3600000 + 3000 + 420000);
       }},
      {"moose page: double race, best from the results",
       [&] { OnClassSheet(kH21, [&](platform::Hwnd s) { Click(Page(s, 6), kMooseDoubleRadio); }); }},
      {"a finish faster than the class best lowers it and rescores the class",
       [&] { Finish(FindCompetitorByClassBib(kH21, 12), 3600000 + 6000 + 300000); }},
      {"class name page: an own precision of seconds",
       [&] {
         OnClassSheet(kN20, [&](platform::Hwnd s) {
           const platform::Hwnd page = Page(s, 0);
           if (!platform::IsDlgButtonChecked(page, kOwnPrecision)) Click(page, kOwnPrecision);
           Click(page, kSeconds);
         });
         Finish(FindCompetitorByClassBib(kN20, 14), 3600000 + 12000 + 410057);
       }},
      {"the competition's first start, as the start-time settings keep it in the header",
       [&] {
         Event().Header().firstStart = 3540000;
         FindChanges();
       }},
      {"class split page: lap limits set",
       [&] {
         OnClassSheet(kN20, [&](platform::Hwnd s) {
           const platform::Hwnd page = Page(s, 4);
           Type(page, kLapCount, "3");
           Type(page, kLapLower, "60");
           Type(page, kLapUpper, "3.20");
         });
       }},
      {"class split page: lap limits set, taken away, set again for another count",
       [&] {
         for (const char* laps : {"3", "0", "5"})
           OnClassSheet(kN20, [&](platform::Hwnd s) {
             const platform::Hwnd page = Page(s, 4);
             Type(page, kLapCount, laps);
             Type(page, kLapLower, "45");
             Type(page, kLapUpper, "2.30");
           });
       }},
      {"a lap by the lap limits that is also the finish, in one command",
       [&] {
         const int i = FindCompetitorByClassBib(kN20, 15);
         const TimeValue passing = 3600000 + 15000 + 12000;
         ASSERT_EQ(CheckLapTimeLimits(i, passing, 6000, 20000, main_), 1);
         SetFinishTime(i, passing, false);
         RecomputeCompetitor(i);
         FindChanges();
       }},
      {"competitor lap page: two laps added",
       [&] {
         OnClassSheet(kN20, [&](platform::Hwnd s) {
           const platform::Hwnd page = Page(s, 4);
           Type(page, kLapCount, "3");
           Type(page, kLapLower, "60");
           Type(page, kLapUpper, "3.20");
         });
         OnCompetitorSheet(FindCompetitorByClassBib(kN20, 14), [&](platform::Hwnd s) {
           const platform::Hwnd page = Page(s, 3);
           Type(page, kLapNumber, "1");
           Type(page, kLapPassing, "10.02.00,00");
           Click(page, kLapAdd);
           Type(page, kLapNumber, "2");
           Type(page, kLapPassing, "10.04.10,00");
           Click(page, kLapAdd);
         });
       }},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.what);
    std::string a, b, start;
    Start();
    start = Describe();
    RunAtA(t.run, &a, &b);
    EXPECT_NE(a, start) << "the operation changed nothing at A";
    EXPECT_TRUE(a == b) << LineDifferences(a, b);
  }
}

// What a peer of an older build does not know it passes over: the class's whole record
// still stores every field it knows, and the header record its code and name.
TEST_F(ClassFieldsConvergenceTest, TheClassRecordsOwnElementsAreInsideItAndKnownFieldsStay) {
  Start();
  ClassAt(kH21).orderValue = 390;
  ClassAt(kH21).correctEstimates = {110, 120, 155, 160};
  ClassAt(kH21).precision = kPrecisionSeconds;
  std::string text;
  BuildWholeClassXml(kH21, &text, 4600);
  EXPECT_NE(text.find("<Bestunits>390</Bestunits><Estimates>110,120,155,160</Estimates><Precision>61</Precision></Classinfo>"),
            std::string::npos)
      << text;
  // Without room for them the record goes with the catalogue's fields alone.
  std::string narrow;
  BuildWholeClassXml(kH21, &narrow, static_cast<int>(text.size()) - 20);
  EXPECT_EQ(narrow.find("Bestunits"), std::string::npos);
  // The header carries its own fields only.
  std::string header;
  BuildWholeClassXml(0, &header, 4600);
  EXPECT_EQ(header.find("Bestunits"), std::string::npos);
  EXPECT_NE(header.find("<firststart>"), std::string::npos) << header;
}

}  // namespace
}  // namespace tikora
