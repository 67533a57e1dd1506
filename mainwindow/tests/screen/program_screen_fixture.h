// The program started on a real X server (an Xvfb of the test's own) in a temporary
// TIKORA_HOME, for tests that photograph its windows into screenshots/ beside the other
// screenshots, not in the competition's folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "mainwindow/tests/program_test_support.h"
#include "platform/tests/temp_dir.h"
#include "platform/window/fltk/tests/screen_test_support.h"

namespace tikora {

class ProgramScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    using namespace platform::screen;
    if (!XServer::Get().Ready()) GTEST_SKIP() << XServer::Get().Why();
    std::string error;
    ASSERT_TRUE(StartScreenSystem(&display_, &error)) << error;
    ResetProgramState();
    oldFolder_ = std::filesystem::current_path();
    setenv("TIKORA_HOME", dir_.path().c_str(), 1);
    std::ofstream(dir_.File("Tikora.ini"), std::ios::binary)
        << "[Tulostus]\r\nTiedosto=" << dir_.File("tuloste.txt") << "\r\n" << MoreIni();
    std::filesystem::current_path(dir_.path());
    int code = 0;
    ASSERT_TRUE(StartProgram("", true, &code));
  }

  void TearDown() override {
    if (platform::IsWindow(MainWindow())) platform::DestroyWindow(MainWindow());
    if (!oldFolder_.empty()) std::filesystem::current_path(oldFolder_);
    ResetProgramState();
    platform::SetFailureHook({});
    platform::ResetWindowSystem();
    if (display_) XCloseDisplay(display_);
  }

  // Lines after the print file's, in its [Tulostus] section unless they open another.
  virtual std::string MoreIni() const { return ""; }

  void Shoot(platform::Hwnd window, const std::string& name) {
    ASSERT_TRUE(platform::IsWindow(window)) << name;
    EXPECT_TRUE(platform::screen::ShootWindow(display_, window, name, oldFolder_)) << name;
  }

  tikora::testing::TempDir dir_;
  std::filesystem::path oldFolder_;
  Display* display_ = nullptr;
};

}  // namespace tikora
