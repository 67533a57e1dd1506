// A fixture for tests that use the window system: a fresh system on the headless
// backend, a frozen clock, faults reported as test failures, and every scripted answer
// used by the end of the test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/window/headless.h"
#include "platform/window/window.h"

namespace tikora::platform {

class WindowTest : public ::testing::Test {
 public:
  struct Received {
    uint32_t message;
    WParam wParam;
    LParam lParam;
  };

 protected:
  void SetUp() override {
    ResetWindowSystem();
    SetTestClock(LocalTime{2024, 3, 2, 6, 10, 0, 0, 0});
    SetFailureHook([this](const std::string& what) {
      failures.push_back(what);
      if (!expectFailures) ADD_FAILURE() << what;
    });
  }

  void TearDown() override {
    for (const std::string& unused : UnusedScripts()) ADD_FAILURE() << "unused script: " << unused;
    SetFailureHook({});
    ResetWindowSystem();
    UseSystemClock();
  }

  // A plain top-level window whose procedure records what it gets.
  Hwnd MakeRecordingWindow(std::vector<Received>* log) {
    WindowDescription description;
    description.text = "test";
    description.rect = Rect{10, 10, 810, 610};
    description.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    description.proc = [log](Hwnd h, uint32_t m, WParam w, LParam l) -> LResult {
      if (m != WM_PAINT) log->push_back(Received{m, w, l});
      return DefWindowProc(h, m, w, l);
    };
    return CreateWindowFrom(description);
  }

  bool expectFailures = false;
  std::vector<std::string> failures;
};

}  // namespace tikora::platform
