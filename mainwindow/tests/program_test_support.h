// A fixture for tests that run the program's start-up: the window-system fixture, a
// temporary working folder as TIKORA_HOME, fresh program state before and after, and
// helpers for Tikora.ini, the log and a small competition file.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/found_changes.h"
#include "core/service_hooks.h"
#include "core/text_utils.h"
#include "core/time_value.h"
#include "core/work_folder.h"
#include "devices/emit_options.h"
#include "mainwindow/main_window.h"
#include "services/settings.h"
#include "mainwindow/startup.h"
#include "services/status_bar.h"
#include "services/time_list.h"
#include "services/capture.h"
#include "mainwindow/captured_times.h"
#include "services/class_selection.h"
#include "mainwindow/follow_windows.h"
#include "services/history_window.h"
#include "services/time_assign.h"
#include "mainwindow/time_row.h"
#include "mainwindow/time_view.h"
#include "core/field_catalogue.h"
#include "core/xml_records.h"
#include "mainwindow/device_wiring.h"
#include "network/event_output.h"
#include "network/peer_tables.h"
#include "platform/ini.h"
#include "platform/print_surface.h"
#include "platform/tests/temp_dir.h"
#include "platform/window/tests/window_test_support.h"
#include "results/moose_scoring.h"
#include "results/print_layer.h"

namespace tikora {

// One record really changed, found as the window thread finds it after a command: the
// first a new competitor, then its name (or its club, for a test that keeps the name).
inline void ChangeOneRecord(bool club = false) {
  static int n = 0;
  if (Event().CompetitorCount() == 0)
    AddCompetitor(0, 1, "Muutos", false);
  else if (club)
    FillField(CompetitorAt(0).club.data(), 36, "Muutos " + std::to_string(++n));
  else
    FillField(CompetitorAt(0).name.data(), 32, "Muutos " + std::to_string(++n));
  FindChanges();
}

inline void ResetProgramState() {
  Network().Reset();
  Event().Reset();
  Times().Reset();
  StartupSettings().Reset();
  AppState().Reset();
  StatusLamps().Reset();
  CurrentSelection().Reset();
  CommandRoutes().Reset();
  PrintState().Reset();
  platform::ResetPrinting();
  Clock().Reset();
  Services().Reset();
  EventOutput().Reset();
  EmitOptions().Reset();
  CorrectEstimates().Reset();
  CaptureState().Reset();
  TimeView().Reset();
  TimeRowLayout().Reset();
  AssignServices().Reset();
  FieldFormat().Reset();
  XmlFields().Reset();
  ResetDeviceWiring();
  HistoryWindow().Reset();
  FollowWindows().Reset();
  ClassSelection().Reset();
  CapturedTimes().Reset();
  SetWorkFolder("");
}

class ProgramTest : public platform::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ResetProgramState();
    if (const char* home = std::getenv("TIKORA_HOME")) oldHome = home;
    setenv("TIKORA_HOME", dir.path().c_str(), 1);
    oldFolder = std::filesystem::current_path();
  }

  void TearDown() override {
    // Destroyed here, while the working folder is still the test's own.
    if (platform::IsWindow(Main())) platform::DestroyWindow(Main());
    std::filesystem::current_path(oldFolder);
    if (oldHome)
      setenv("TIKORA_HOME", oldHome->c_str(), 1);
    else
      unsetenv("TIKORA_HOME");
    ResetProgramState();
    WindowTest::TearDown();
  }

  // Tikora.ini with print output to a file (no printer is asked for) and `more`.
  void WriteIni(const std::string& more = "") {
    std::ofstream(dir.File("Tikora.ini"), std::ios::binary)
        << "[Tulostus]\r\nTiedosto=" << dir.File("tuloste.txt") << "\r\n" << more;
  }

  std::string ReadFile(const std::string& name) {
    std::ifstream in(dir.File(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::string Ini(const char* section, const char* key) {
    return platform::ProfileGetString(section, key, "<none>", dir.File("Tikora.ini"));
  }

  // A competition file: class H21 with bibs 5 and 6; and a relay class when asked.
  std::string MakeCompetitionFile(bool relay = false, const std::string& name = "kisa.dat") {
    Event().Reset();
    CreateClass(0, "H21", 0);
    AddCompetitor(1, 5, "Virtanen", false);
    AddCompetitor(1, 6, "Laine", false);
    if (relay) CreateRelayClass(0, "V1");
    const std::string path = dir.File(name);
    EXPECT_GE(SaveCompetitionFile(path), 0);
    Event().Reset();
    return path;
  }

  bool Start(const std::string& commandLine, int* code = nullptr) {
    int exitCode = 0;
    const bool running = StartProgram(commandLine, true, &exitCode);
    if (code) *code = exitCode;
    return running;
  }

  platform::Hwnd Main() { return MainWindow(); }

  tikora::testing::TempDir dir;
  std::optional<std::string> oldHome;
  std::filesystem::path oldFolder;
};

}  // namespace tikora
