// The class draw dialog "Sarjan arvonta" (ARVONTA): draws a class or all classes, pulls
// clubs apart, interleaves or redraws draw groups, orders by ranking points, numbers an
// order again, chains a class after the previous one and prints its start list.
#pragma once

#include "platform/window/dialog.h"
#include "platform/window/messages.h"

namespace tikora {

inline constexpr int kCmdDrawDialog = 1093;  // "&Arvonta"

// The draw options kept for the program run; the pursuit dialog shares `sameBibs`.
struct DrawSettingsState {
  bool sameBibsLoaded = false;
  bool sameBibs = false;             // "Entiset numerot säilyvät", [Oletus] Samatnumerot
  bool keepResult = true;            // "Vanha tulos siirretään yhteistulokseen"
  int resetPenalty = 1;              // "Sakko/hyvitys nollataan"
  bool separateClubsLoaded = false;
  bool separateClubs = true;         // "Samaa seuraa olevat erilleen", [Oletus] Seurahajotus
  int spareBibs = 0;                 // [Oletus] Varanumerot, read at every opening

  void Reset() { *this = DrawSettingsState{}; }
};
DrawSettingsState& DrawSettings();

// Control ids of ARVONTA.
namespace draw_ids {
enum : int {
  kKeepResult = 115, kResetPenalty = 116, kSameBibs = 117, kSeparateClubs = 114, kDrawn = 1213,
  kInterleave = 113, kGroupBox1 = 640, kRedrawGroup = 121, kMessage = 909, kPreviousBib = 103,
  kSpareBibs = 1254, kFirstBib = 1141, kPreviousLatest = 84, kFirstStart = 3045, kInterval = 3043,
  kParallel = 3044, kAthletes = 3048, kDuration = 3049, kChain = 1095, kRecalculate = 112,
  kByBib = 1801, kByTime = 1802, kRanking = 120, kSmallestFirst = 1503, kGreatestFirst = 1504,
  kPresentList = 118, kNewList = 119, kClassNumber = 1250, kPrevious = 1272, kNext = 1273,
  kClassCombo = 201, kDrawThis = 1123, kDrawAll = 1104, kDrawSeveral = 1105, kStartList = 222,
  kDone = 1,
};
}  // namespace draw_ids

const platform::DialogTemplate& DrawDialogTemplate();

platform::LResult DrawDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                              platform::LParam lParam);
// Opens the modal dialog.
platform::LParam OpenDrawDialog(platform::Hwnd owner);

}  // namespace tikora
