// The main window's toolbar with its row of device lamps, and its five-part status bar:
// 0 class status and menu help, 1 "Talletettu"/"Muutoksia:", 2 unsaved changes, 3 the
// clock, 4 device and output messages. Device and network threads set their lamps and
// write part 4 directly.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/service_hooks.h"
#include "platform/window/paint.h"
#include "platform/window/messages.h"

namespace tikora {

inline constexpr int kStatusBarId = 501;
inline constexpr int kToolbarId = 1065;
inline constexpr int kLampCount = 16;


// Lamp i: a circle 18 pixels across at x = 504 + 26 i, y = 4 on the toolbar.
inline constexpr int kLampLeft = 504;
inline constexpr int kLampPitch = 26;
inline constexpr int kLampTop = 4;
inline constexpr int kLampSize = 18;

// The lamp table: one 32-bit store per change, so threads need no lock.
struct StatusLampsData {
  std::array<std::atomic<int32_t>, kLampCount> state;
  StatusLampsData() { Reset(); }
  void Reset() {
    for (auto& s : state) s.store(kLampFree);
  }
};
StatusLampsData& StatusLamps();

// The competitor last shown by the class status, read by the follow and split windows.
struct CurrentSelectionData {
  int competitor = -1;
  int bib = 0;
  int leg = 0;
  int cls = 0;
  std::string classCode;
  int splitCount = 0;
  std::array<float, 64> splitDistances{};
  float chosenSplit = 0;

  void Reset() { *this = CurrentSelectionData(); }
};
CurrentSelectionData& CurrentSelection();

int CreateStatusBar(platform::Hwnd mainWindow);
int CreateMainToolbar(platform::Hwnd mainWindow);
void SetStatusParts(platform::Hwnd mainWindow);

void SetStatusText(std::string_view text, int part, uint32_t style = 0);
void SetStatusTextColoured(std::string_view text, int part, uint32_t style, platform::Colour colour);
// The same from a device or network thread: the text is posted to the GUI thread.
void PostStatusText(std::string text, int part);

void PaintLamps();
int AllocLamp(int first, int state);
int FreeLamp(int slot);
int SetLampState(int slot, int state);

platform::LResult OnMainNotify(platform::Hwnd window, uint32_t message, platform::WParam wParam,
                               platform::LParam lParam);
platform::LResult ShowClassStatus(platform::Hwnd window, uint32_t message, platform::WParam wParam,
                                  platform::LParam competitor);

// The class-check report: "Sarjavirheitä:" and the count, coloured.
void ShowClassErrors(int errors);

}  // namespace tikora
