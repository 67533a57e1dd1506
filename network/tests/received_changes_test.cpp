// What the operator sees of the changes other workstations send: the class follow window
// and the journal as for the records of a station link, the test message's box, the
// clock records judged by "Aika" on every workstation, and a failed graphics-port write.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/time_value.h"
#include "core/work_folder.h"
#include "services/app_state.h"
#include "services/history_window.h"
#include "services/shell_hooks.h"
#include "mainwindow/main_window.h"
#include "mainwindow/menu_commands.h"
#include "services/status_bar.h"
#include "services/time_assign.h"
#include "network/event_apply.h"
#include "network/event_output.h"
#include "network/output_ports.h"
#include "network/peer_tables.h"
#include "network/tests/workstation_setup.h"
#include "core/competitor_index_stores.h"
#include "registration/class_delete.h"
#include "platform/files.h"
#include "platform/tests/temp_dir.h"
#include "platform/window/bars.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/tests/window_test_support.h"

namespace tikora {
namespace {

class ReceivedChangesTest : public platform::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetWorkFolder(temp_.path().string());
    Clock().Reset();
    EventApply().Reset();
    EventOutput().Reset();
    OutputPorts().Reset();
    HistoryWindow().Reset();
    main_ = testing::SetUpWorkstation(40, 1);
    index_ = AddCompetitor(1, 12, "Virtanen Matti", false);
    SetClassPointNode(1, 5.0f, 0, 'V', 'V', 'G');
    follow_ = MakeRecordingWindow(&followed_);
    ClassAt(1).followWindow = follow_;
  }
  void TearDown() override {
    if (HistoryWindow().window.load()) ToggleJournalWindow(main_, 0);
    HistoryWindow().Reset();
    EventOutput().Reset();
    OutputPorts().Reset();
    SetWorkFolder("");
    WindowTest::TearDown();
  }

  int JournalLines() const {
    return platform::ListBoxGetCount(platform::GetDlgItem(HistoryWindow().window.load(), kHistoryList));
  }
  // The record as this competitor's change would be announced, the change undone here.
  std::string RecordOf(char kind, int32_t value, float x) {
    std::string record = BuildEventRecord(kind, index_, value, x);
    EXPECT_FALSE(record.empty());
    return record;
  }
  int Refreshes() const {
    int n = 0;
    for (const auto& r : followed_) {
      if (r.message == platform::WM_COMMAND && platform::LowWord(r.wParam) == CmdClassChanged &&
          static_cast<int>(r.wParam >> 16) == index_ && r.lParam == 1)
        ++n;
    }
    return n;
  }

  testing::TempDir temp_;
  platform::Hwnd main_ = 0;
  platform::Hwnd follow_ = 0;
  std::vector<Received> followed_;
  int index_ = -1;
};

// The program's own hook, as Reset() and the state's start put it.
void Receive(std::string body) { Network().applyReceivedBlock(body); }

TEST_F(ReceivedChangesTest, AppliedChangesRefreshTheFollowWindowAndAddTheirJournalLines) {
  ToggleJournalWindow(main_, 0);
  ASSERT_NE(HistoryWindow().window.load(), 0u);
  struct Case {
    char kind;
    int32_t value;
    float x;
    int lines;       // journal lines it adds
    int refreshes;   // follow-window refreshes
  };
  const Case cases[] = {
      {'L', 4512300, 0, 1, 1},   // a finish: its change line
      {'V', 3700000, 5.0f, 1, 1},  // a split: its split line (code 0: no change line)
      {'C', 3800000, 1, 1, 1},     // a lap
      {'R', 3900000, 31, 1, 1},    // a punch
      {'H', 6000, 0, 1, 1},        // a penalty: its change line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.kind));
    const int lines = JournalLines();
    const int refreshes = Refreshes();
    Receive(RecordOf(c.kind, c.value, c.x));
    platform::PumpMessages();
    EXPECT_EQ(JournalLines() - lines, c.lines);
    EXPECT_EQ(Refreshes() - refreshes, c.refreshes);
  }
  EXPECT_EQ(CompetitorAt(index_).finishTime, 4512300);

  // A class's split point names no competitor: nothing to refresh, no line.
  const int lines = JournalLines();
  const int refreshes = Refreshes();
  Receive(BuildEventRecord('v', 1, 0, 7.5f));
  platform::PumpMessages();
  EXPECT_EQ(JournalLines(), lines);
  EXPECT_EQ(Refreshes(), refreshes);
}

// Records of a serial station link go through the main window's command and are shown by
// the same rule as the received ones: a deletion or a class's split point refreshes no
// competitor's follow window.
TEST_F(ReceivedChangesTest, StationLinkRecordsAreShownAsReceivedOnes) {
  ToggleJournalWindow(main_, 0);
  ASSERT_NE(HistoryWindow().window.load(), 0u);
  // A competitor at the class's own number, whom a split point's class index would name.
  ASSERT_EQ(AddCompetitor(1, 13, "Korhonen Pekka", false), 1);
  // The deletion names index_ but leaves it in place, so a wrong refresh would be seen.
  EventApply().deleteCompetitorByBib = [this](int, std::string_view) { return index_; };
  struct Case {
    const char* what;
    std::string record;
    int lines;
    int refreshes;
  };
  const Case cases[] = {
      {"a finish", RecordOf('L', 4512300, 0), 1, 1},
      {"a deletion", BuildEventRecord('D', 1, 12, 0), 0, 0},
      {"a class split point", BuildEventRecord('v', 1, 0, 7.5f), 0, 0},
  };
  auto allRefreshes = [this] {
    int n = 0;
    for (const auto& r : followed_)
      if (r.message == platform::WM_COMMAND && platform::LowWord(r.wParam) == CmdClassChanged) ++n;
    return n;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.record.empty());
    const int lines = JournalLines();
    const int refreshes = allRefreshes();
    auto payload = platform::MakePayload(c.record);
    EXPECT_EQ(MainWindowCommand(main_, CmdApplyEventRecord, CmdApplyEventRecord,
                                reinterpret_cast<platform::LParam>(payload.get())),
              0);
    platform::PumpMessages();
    EXPECT_EQ(JournalLines() - lines, c.lines);
    EXPECT_EQ(allRefreshes() - refreshes, c.refreshes);
  }
  EXPECT_EQ(CompetitorAt(index_).finishTime, 4512300);
}

TEST_F(ReceivedChangesTest, ATestMessageShowsItsBox) {
  platform::ScriptMessageBox("Kuuluuko maaliin? \xe4\xf6", "Testisanoma", platform::IDOK);
  Receive("!Kuuluuko maaliin? \xe4\xf6");
  EXPECT_EQ(platform::ShownMessageBoxes().size(), 1u);
}

// A workstation that takes records only over a station link runs no network role: its
// clock records are judged by "Aika" all the same.
TEST_F(ReceivedChangesTest, ClockRecordsFollowAikaWithoutANetworkRole) {
  for (int aika : {0, 1}) {
    SCOPED_TRACE(aika);
    std::ofstream(WorkFilePath("Tikora.ini"), std::ios::binary) << "[Network]\r\nAika=" << aika << "\r\n";
    Network().Reset();
    Clock().Reset();
    StartNetworkRoles(main_);
    ASSERT_EQ(Network().initResult, -1) << "no role was started";
    ApplyEventRecord(BuildEventRecord('@', 0, 4000000, 0));
    EXPECT_EQ(Clock().clockOffset != 0, aika == 0);
  }
}

TEST_F(ReceivedChangesTest, AFailedGraphicsWriteIsTold) {
  SetFinishTime(index_, 4512300, false);
  CompetitorAt(index_).totalTime = 912300;
  struct Case {
    const char* what;
    int written;
    int error;
  };
  const Case cases[] = {{"the port refuses", 0, EIO}, {"half went", 7, EIO}, {"no open port", 0, EBADF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OutputPorts().write = [&c](int, std::string_view, int* error) {
      *error = c.error;
      return c.written;
    };
    platform::ScriptMessageBox("", "WriteFile comx:", platform::IDOK);
    EXPECT_EQ(WriteGraphicsRecord(1, 'L', index_, 0, 0), -c.written);
  }
  // A whole write tells nothing.
  OutputPorts().write = [](int, std::string_view bytes, int* error) {
    *error = 0;
    return static_cast<int>(bytes.size());
  };
  EXPECT_EQ(WriteGraphicsRecord(1, 'L', index_, 0, 0), kGraphicsRecordSize);
  EXPECT_EQ(platform::ShownMessageBoxes().size(), 3u);
}

// Another workstation deletes a competitor who has a time row here: he is deleted as at
// every other workstation (kept, he would keep changes the others dropped), the row keeps
// its time without a competitor, and the operator is told quietly: no box stops this
// workstation (it would hold the block's answer, and every later block of its sender).
TEST_F(ReceivedChangesTest, APeersDeletionOfACompetitorWithATimeRowDeletesHimAndTheRowKeepsItsTime) {
  struct TimeRow final : CompetitorIndexStore {
    int index = -1;
    int HeldTimes(int i) const override { return i == index ? 1 : 0; }
    void OnCompetitorDeleted(int i) override {
      if (index == i)
        index = -1;
      else if (index > i)
        --index;
    }
    void OnEventReset() override { index = -1; }
  } row;
  row.index = index_;
  RegisterIndexStore(&row);
  EventApply().deleteCompetitorByBib = DeleteCompetitorByBib;
  std::vector<std::string> told;
  EventApply().tellUnapplied = [&told](const OperatorMessage& m) { told.push_back(m.text); };
  // The time list's view is brought up to date: the row shows no competitor now.
  std::vector<platform::Hwnd> refreshed;
  ShellHooks().refreshTimeView = [&refreshed](platform::Hwnd window) { refreshed.push_back(window); };
  ASSERT_EQ(CreateStatusBar(main_), 1);
  std::string deletion = "DH21   0012";
  Receive(deletion);
  platform::PumpMessages();
  // The bar's part cuts a long text: the row left without a competitor is said first.
  const std::string status = platform::StatusBarGetText(AppState().statusBar, 4);
  AppState().statusBar = 0;
  EXPECT_EQ(status, "Aikarivi ilman kilpailijaa: Nro 12 Virtanen Matti poistettu toisessa ty\xf6" "asemassa (ks. loki)");
  ShellHooks().Reset();
  UnregisterIndexStore(&row);
  EXPECT_EQ(refreshed, std::vector<platform::Hwnd>{main_}) << "the time list still showed him on the row";
  EXPECT_LT(FindCompetitorByClassBib(1, 12), 0) << "deleted as at the workstation that deleted him";
  EXPECT_EQ(row.index, -1) << "the row keeps its time without a competitor";
  EXPECT_EQ(EventApply().unapplied, 0) << "nothing kept aside";
  EXPECT_TRUE(told.empty());
  EXPECT_TRUE(platform::ShownMessageBoxes().empty()) << "told quietly";
  std::string log;
  platform::ReadWholeFile(WorkFilePath("Tikora.log"), &log);
  EXPECT_NE(log.find("aikarivi j\xe4i ilman kilpailijaa"), std::string::npos) << log;
  EXPECT_NE(log.find("Nro 12 Virtanen Matti"), std::string::npos) << log;

  // An operator's own deletion still refuses a competitor with a time row.
  const int other = AddCompetitor(1, 13, "Koski Kalle", false);
  row.index = other;
  RegisterIndexStore(&row);
  EXPECT_EQ(DeleteCompetitor(other, true), -3);
  UnregisterIndexStore(&row);
}

}  // namespace
}  // namespace tikora
