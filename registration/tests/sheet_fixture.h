// A fresh event with two classes and a few competitors, the window system on the
// headless backend, and the announced events collected; for the sheet tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/service_hooks.h"
#include "core/time_value.h"
#include "core/work_folder.h"
#include "services/class_selection.h"
#include "mainwindow/startup.h"
#include "network/event_output.h"
#include "network/output_ports.h"
#include "network/peer_tables.h"
#include "platform/tests/temp_dir.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/property_sheet.h"
#include "platform/window/tests/window_test_support.h"
#include "registration/class_sheet.h"
#include "registration/competitor_sheet.h"
#include "results/comments.h"
#include "starts/start_times.h"
#include "platform/tests/source_tree.h"

namespace tikora {

class SheetTest : public platform::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetWorkFolder(temp.path().string());
    Event().Reset(60, 12);
    Services().Reset();
    EventOutput().Reset();
    Clock().Reset();
    CompetitorSheet().Reset();
    ClassSheet().Reset();
    Links().Reset();
    Network().readReceiverWindow = 0;
    AppState().Reset();
    CommentFile().Reset();
    MissingBibs().Reset();
    ClassSelection().Reset();
    EventOutput().observer = [this](const AnnouncedEvent& e) { events.push_back(e); };
    // What goes out of output port 1 (EventOutputMask() 0x80), as another workstation
    // would get it: event records, moves, deletions and XML records alike.
    OutputPorts().write = [this](int, std::string_view bytes, int*) {
      std::string record(bytes.substr(1, bytes.size() - 2));
      record.resize(strnlen(record.data(), record.size()));
      outgoing.push_back(record);
      return static_cast<int>(bytes.size());
    };
    owner = MakeRecordingWindow(&ownerLog);
    AppState().mainWindow = MakeRecordingWindow(&mainLog);
    ASSERT_EQ(CreateClass(0, "H21", 0), 1);
    ASSERT_EQ(CreateClass(0, "N21", 0), 2);
  }
  void TearDown() override {
    OutputPorts().Reset();
    EventOutput().Reset();
    WindowTest::TearDown();
  }

  platform::Hwnd Item(platform::Hwnd page, int id) { return platform::GetDlgItem(page, id); }
  void Type(platform::Hwnd page, int id, const std::string& text) {
    EXPECT_TRUE(platform::UserSetText(Item(page, id), text)) << id;
  }
  void Click(platform::Hwnd page, int id) { EXPECT_TRUE(platform::UserClick(Item(page, id))) << id; }
  platform::Hwnd ShowPage(platform::Hwnd sheet, int page) {
    EXPECT_TRUE(platform::PropSheetSetCurSel(sheet, page));
    return platform::PropSheetGetPage(sheet, page);
  }
  std::string Text(const char* field, size_t width) { return std::string(field, width); }
  static std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // A written file against tests/data/<name>; TIKORA_UPDATE_GOLDEN rewrites the golden.
  void ExpectGolden(const std::string& name, const std::string& written) {
    const std::string golden = ::tikora::test::SourcePath(TIKORA_TEST_DATA) + "/" + name;
    if (getenv("TIKORA_UPDATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << written;
    EXPECT_EQ(written, ReadBytes(golden)) << name;
  }
  int Count(char kind) const {
    int n = 0;
    for (const AnnouncedEvent& e : events) n += e.kind == kind;
    return n;
  }

  // The records that went out of the port starting with `kind` ('<' the XML records).
  int Sent(char kind) const {
    int n = 0;
    for (const std::string& r : outgoing) n += !r.empty() && r[0] == kind;
    return n;
  }

  testing::TempDir temp;
  std::vector<AnnouncedEvent> events;
  std::vector<std::string> outgoing;
  std::vector<Received> ownerLog;
  std::vector<Received> mainLog;
  platform::Hwnd owner = 0;
};

}  // namespace tikora
