// The XML transfer sheet, driven as the operator would through the headless layer; what
// it sends is read from the output ports (and a workstation that went away).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/event_data.h"
#include "core/split_point_file.h"
#include "core/work_folder.h"
#include "core/xml_records.h"
#include "network/connection_threads.h"
#include "network/event_output.h"
#include "network/menu_commands.h"
#include "network/output_ports.h"
#include "network/peer_outbox.h"
#include "network/peer_tables.h"
#include "network/tests/loopback.h"
#include "network/tests/workstation_setup.h"
#include "network/xml_transfer.h"
#include "network/xml_transfer_sheet.h"
#include "platform/ini.h"
#include "platform/tests/temp_dir.h"
#include "platform/files.h"
#include "platform/window/bars.h"
#include "platform/window/controls.h"
#include "platform/window/headless.h"
#include "platform/window/property_sheet.h"
#include "platform/window/tests/window_test_support.h"
#include "platform/window/window.h"
#include "core/tests/change_marks_for_tests.h"
#include "services/app_state.h"
#include "services/status_bar.h"

namespace tikora {
namespace {

using platform::Hwnd;

class XmlTransferSheetTest : public platform::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetWorkFolder(temp_.path().string());
    main_ = testing::SetUpWorkstation(200, 1);
    testing::PopulateCompetition(24);
    Event().changedBitmap.ClearAll();
    Event().classChangedBitmap.ClearAll();
    OutputPorts().write = [this](int, std::string_view bytes, int*) {
      sent_.emplace_back(bytes.substr(1, bytes.size() - 2));  // without STX and ETX
      return static_cast<int>(bytes.size());
    };
    EventOutputMask() = OutputSlotBit(0);
    AppState().statusBar = platform::CreateStatusBar(main_, 501, "");
    platform::StatusBarSetParts(AppState().statusBar, {100, 200, 300, 400, -1});
  }
  void TearDown() override {
    AppState().statusBar = 0;
    Network().Reset();
    EventOutput().Reset();
    OutputPorts().Reset();
    SetWorkFolder("");
    WindowTest::TearDown();
  }

  // Opens the sheet from the menu, shows `page`, runs the steps and presses `button`.
  int Run(int page, const std::function<void(Hwnd sheet, Hwnd page)>& steps, int button = platform::PSBTN_OK) {
    platform::ScriptDialog("XML", [&, page, button](Hwnd sheet) {
      ASSERT_TRUE(platform::PropSheetSetCurSel(sheet, page));
      steps(sheet, platform::PropSheetGetPage(sheet, page));
      EXPECT_TRUE(platform::PropSheetPressButton(sheet, button));
    });
    return static_cast<int>(NetworkCommand(main_, kXmlTransferMenuCommand, kXmlTransferMenuCommand, 0));
  }
  static void Click(Hwnd page, int id) { ASSERT_TRUE(platform::UserClick(platform::GetDlgItem(page, id))); }
  static bool Checked(Hwnd page, int id) { return platform::IsDlgButtonChecked(page, id) == platform::BST_CHECKED; }
  static std::string Ini(const char* key) {
    return platform::ProfileGetString("XML", key, "(none)", WorkFilePath("Tikora.ini"));
  }
  // What the status bar shows once the texts posted to it are taken, as the main loop takes them.
  static std::string Status() {
    platform::PumpMessages();
    return platform::StatusBarGetText(AppState().statusBar, 4);
  }
  static std::string Log() {
    std::string log;
    platform::ReadWholeFile(WorkFilePath("Tikora.log"), &log);
    return log;
  }
  static std::string WithNul(std::string text) {
    text.push_back('\0');
    return text;
  }

  testing::TempDir temp_;
  Hwnd main_ = 0;
  std::vector<std::string> sent_;
};

TEST_F(XmlTransferSheetTest, FieldBoxesFollowTheCatalogueAndOkSavesTheChoice) {
  XmlFields().fields.reset();
  XmlFields().fields.set(102);
  ASSERT_EQ(Run(0,
                [&](Hwnd sheet, Hwnd page) {
                  // One box per class field in code order; 12 a column.
                  EXPECT_EQ(platform::GetDlgItemText(page, 1600), "seq");
                  EXPECT_EQ(platform::GetDlgItemText(page, 1604), "classname");
                  const platform::Rect first = platform::GetWindowRect(platform::GetDlgItem(page, 1600));
                  const platform::Rect next = platform::GetWindowRect(platform::GetDlgItem(page, 1612));
                  EXPECT_EQ(next.left, first.right + 2);
                  EXPECT_EQ(next.top, first.top);
                  EXPECT_EQ(platform::GetDlgItem(page, 1617), Hwnd{0});  // 17 class fields
                  // seq and class are always chosen.
                  EXPECT_TRUE(Checked(page, 1600));
                  EXPECT_TRUE(Checked(page, 1601));
                  EXPECT_FALSE(Checked(page, 1604));
                  Click(page, 1321);
                  EXPECT_FALSE(platform::PropSheetApplyEnabled(sheet));
                  Click(page, 1604);  // classname
                  EXPECT_TRUE(platform::PropSheetApplyEnabled(sheet));

                  ASSERT_TRUE(platform::PropSheetSetCurSel(sheet, 1));
                  const Hwnd competitors = platform::PropSheetGetPage(sheet, 1);
                  EXPECT_EQ(platform::GetDlgItemText(competitors, 1600), "Nation");
                  EXPECT_EQ(platform::GetDlgItemText(competitors, 1637), "track");  // 38 fields
                  EXPECT_EQ(platform::GetDlgItem(competitors, 1638), Hwnd{0});
                  EXPECT_TRUE(Checked(competitors, 1622));  // Clubname, as chosen
                  EXPECT_FALSE(Checked(competitors, 1623));
                  Click(competitors, 1622);  // Clubname off
                  Click(competitors, 1619);  // name on
                }),
            1);
  EXPECT_EQ(Ini("Sarja"), "65,66,69,");
  EXPECT_EQ(Ini("Kilpailija"), "97,98,99,");
  const XmlFieldSet chosen = XmlFields().fields;
  LoadXmlFieldSelection();
  EXPECT_EQ(XmlFields().fields, chosen);

  // It opens on the page shown last; a cancel saves nothing.
  int shown = -1;
  platform::ScriptDialog("XML", [&](Hwnd sheet) {
    shown = platform::PropSheetGetCurSel(sheet);
    const Hwnd page = platform::PropSheetGetPage(sheet, shown);
    Click(page, 1600);
    EXPECT_TRUE(platform::PropSheetPressButton(sheet, platform::PSBTN_CANCEL));
  });
  ShowXmlTransferSheet(main_);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(Ini("Kilpailija"), "97,98,99,");
}

TEST_F(XmlTransferSheetTest, ClassPageSendsTheChangedClassesAndClearsTheirBits) {
  ChangeMarksForTests::Class(1);
  ChangeMarksForTests::Class(3);
  Run(0, [&](Hwnd, Hwnd page) {
    EXPECT_EQ(platform::GetDlgItemText(page, 1319), "2");
    Click(page, 1320);
  });
  std::string one, three;
  BuildClassXml(1, &one, XmlFields().fields, 4600);
  BuildClassXml(3, &three, XmlFields().fields, 4600);
  EXPECT_EQ(sent_, (std::vector<std::string>{WithNul(one), WithNul(three)}));
  EXPECT_EQ(CountChangedClasses(), 0);

  // No network and no output port: the bits of the classes gone through still clear.
  sent_.clear();
  EventOutputMask() = 0;
  ChangeMarksForTests::Class(2);
  Run(0, [&](Hwnd, Hwnd page) {
    Click(page, 1321);  // all
    Click(page, 1320);
  });
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(CountChangedClasses(), 0);
}

// The other workstation went away: the records go into what waits for it, and the
// failed send is told quietly (no box over the window); nothing is lost, so their
// changes are sent.
TEST_F(XmlTransferSheetTest, ClassPageKeepsTheRecordsForAWorkstationThatWentAwayAndTellsIt) {
  testing::SocketPair pair;
  SendPeer& peer = Network().sendPeers[0];
  peer.socket = pair.client;
  pair.client = platform::kNoSocket;  // the peer table closes it
  peer.address = testing::LoopbackAddress();
  peer.port = 1;
  peer.blocksSent = 0;
  platform::CloseSocket(pair.server);  // the other workstation went away
  pair.server = platform::kNoSocket;
  Network().sendBound = 1;
  Network().settings.ackImmediate = true;  // its answer is awaited, so the loss is seen
  Network().reconnectFirstMs = 600000;
  EventOutputMask() |= kNetworkOutputBit;
  ChangeMarksForTests::Class(2);
  ChangeMarksForTests::Class(4);
  Run(0, [&](Hwnd, Hwnd page) { Click(page, 1320); });
  EXPECT_EQ(sent_.size(), 2u);
  ASSERT_TRUE(testing::PumpUntil([&] { return peer.dropped; }));
  EXPECT_TRUE(platform::ShownMessageBoxes().empty());
  EXPECT_EQ(peer.socket, platform::kNoSocket);
  const std::vector<std::string> kept = PendingBlocks(0);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0], sent_[0]);
  EXPECT_EQ(kept[1], sent_[1]);
  EXPECT_FALSE(Event().classChangedBitmap.Test(2));
  EXPECT_FALSE(Event().classChangedBitmap.Test(4));
}

TEST_F(XmlTransferSheetTest, CompetitorPageSendsEveryCompetitorWhenAllIsChosen) {
  ChangeMarksForTests::Competitor(4);
  Run(1, [&](Hwnd, Hwnd page) {
    EXPECT_EQ(platform::GetDlgItemText(page, 1197), "1");
    Click(page, 1321);
    Click(page, 1318);
  });
  ASSERT_EQ(static_cast<int>(sent_.size()), Event().CompetitorCount());
  std::string record;
  BuildCompetitorXml(Event().CompetitorCount() - 1, &record, RecordFields());
  EXPECT_EQ(sent_.back(), WithNul(record));
  EXPECT_EQ(CountChangedCompetitors(), 0);
}

// The transfer button answers every press in the status bar and the log: how many went,
// or that nothing had changed (pointing to "Kaikki siirret‰‰n"), or what was refused;
// the page's count of changed records follows what is left.
TEST_F(XmlTransferSheetTest, TransferButtonTellsWhatItDidAndUpdatesTheCount) {
  struct Case {
    const char* name;
    int page;
    std::vector<int> changed;  // competitors (page 1) or classes (page 0) marked changed
    bool all;
    int capacity;              // the record buffer; 0 keeps the default
    size_t records;            // records that went out
    const char* countBefore;
    const char* countAfter;
    const char* told;
  };
  const Case cases[] = {
      {"nothing changed", 1, {}, false, 0, 0, "0", "0",
       "Ei muuttuneita kilpailijoita, mit\xe4\xe4n ei l\xe4hetetty. Kaikki l\xe4htev\xe4t, kun Kaikki siirret\xe4\xe4n on valittu"},
      {"no class changed", 0, {}, false, 0, 0, "0", "0", "Ei muuttuneita sarjoja"},
      {"two competitors", 1, {3, 7}, false, 0, 2, "2", "0", "2 kilpailijaa l\xe4hetetty"},
      {"all with none changed", 1, {}, true, 0, 24, "0", "0", "24 kilpailijaa l\xe4hetetty"},
      {"refused as too long", 0, {1, 2}, false, 8, 0, "2", "2",
       "0 sarjaa l\xe4hetetty, 2 liian pitk\xe4\xe4 j\xe4i l\xe4hett\xe4m\xe4tt\xe4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sent_.clear();
    const size_t boxes = platform::ShownMessageBoxes().size();
    for (int i : c.changed) c.page == 1 ? ChangeMarksForTests::Competitor(i) : ChangeMarksForTests::Class(i);
    const XmlRecordBuffers kept = Network().xmlBuffers;
    if (c.capacity > 0) Network().xmlBuffers.classRecord = c.capacity;
    if (c.capacity > 0) platform::ScriptMessageBox("", "XML-siirto", platform::IDOK);
    const int countField = c.page == 1 ? 1197 : 1319;
    const int button = c.page == 1 ? 1318 : 1320;
    std::string before, after;
    SetStatusText("", 4);
    Run(c.page, [&](Hwnd, Hwnd page) {
      before = platform::GetDlgItemText(page, countField);
      if (c.all) Click(page, 1321);
      Click(page, button);
      after = platform::GetDlgItemText(page, countField);
    });
    Network().xmlBuffers = kept;
    EXPECT_EQ(sent_.size(), c.records);
    EXPECT_EQ(before, c.countBefore);
    EXPECT_EQ(after, c.countAfter);
    EXPECT_EQ(Status().rfind(std::string("XML-siirto: ") + c.told, 0), 0u) << Status();
    EXPECT_NE(Log().find(std::string("XML-siirto ") + c.told), std::string::npos) << Log();
    EXPECT_EQ(platform::ShownMessageBoxes().size() - boxes, c.capacity > 0 ? 1u : 0u) << "only the refused are a box";
    Event().changedBitmap.ClearAll();
    Event().classChangedBitmap.ClearAll();
  }
}

TEST_F(XmlTransferSheetTest, SplitsPageSendsTheChosenClassesAndDistances) {
  Run(2, [&](Hwnd, Hwnd page) {
    // Classes 1 and 3 have split points at 2.5 and 5.
    EXPECT_EQ(platform::GetDlgItemText(page, 1319), "2");
    EXPECT_NE(platform::GetDlgItem(page, 1601), Hwnd{0});
    EXPECT_EQ(platform::GetDlgItem(page, 1602), Hwnd{0});
    EXPECT_NE(platform::GetDlgItem(page, 1603), Hwnd{0});
    EXPECT_EQ(platform::GetDlgItemText(page, 12700), "2.5");
    EXPECT_EQ(platform::GetDlgItemText(page, 12701), "5");
    EXPECT_EQ(platform::GetDlgItem(page, 12702), Hwnd{0});
    Click(page, 1603);  // checks the class's distances
    EXPECT_TRUE(Checked(page, 12700));
    EXPECT_TRUE(Checked(page, 12701));
    Click(page, 12700);  // 2.5 off
    Click(page, 1320);
  });
  std::vector<std::string> expected{FormatSplitPointXml(3, -1, 5.0f)};
  for (int j = 0; j < Event().CompetitorCount(); ++j) {
    if (CompetitorAt(j).classIndex != 3) continue;
    const std::string value = FormatSplitPointXml(3, j, 5.0f);
    if (!value.empty()) expected.push_back(value);
  }
  ASSERT_GT(expected.size(), 2u);
  EXPECT_EQ(sent_, expected);
}

// Dialogs that change many records send them whether or not the sheet was ever opened:
// the records carry what a peer finds them by also with the settings' default fields.
TEST_F(XmlTransferSheetTest, ChangedRecordsCarryTheirKeysWithTheDefaultFields) {
  XmlFields().Reset();
  ChangeMarksForTests::Competitor(0);
  ChangeMarksForTests::Class(1);
  EXPECT_EQ(SendChangedCompetitorsXml(main_), 1);
  EXPECT_EQ(SendChangedClassesXml(main_), 1);
  ASSERT_EQ(sent_.size(), 2u);
  EXPECT_NE(sent_[0].find("<Bib>"), std::string::npos) << sent_[0];
  EXPECT_NE(sent_[0].find("<classID>"), std::string::npos) << sent_[0];
  EXPECT_NE(sent_[1].find("<seq>1</seq>"), std::string::npos) << sent_[1];
  EXPECT_NE(sent_[1].find("<class>"), std::string::npos) << sent_[1];
}

}  // namespace
}  // namespace tikora
