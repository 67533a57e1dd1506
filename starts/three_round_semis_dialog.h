// "Keimola-sprintin karsintakaavio, karsinnasta välieriin" (KEIMOLASPRINT): the five
// semi-finals of a three-round sprint filled from the combined results of the chosen
// qualification classes by five rank lists.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/window/dialog.h"
#include "platform/window/messages.h"

namespace tikora {

inline constexpr int kCmdThreeRoundSemis = 40301;  // "&Karsinnasta välieriin"

namespace three_round_ids {
enum : int {
  kChooseClasses = 1453, kAthletes = 3048, kGoingOn = 1129, kSchemeCode = 1197, kNextBib = 1410,
  kNextBibLabel = 1411, kKeepBibs = 117, kClearTags = 119, kQualifiers = 118, kSemiList1 = 1334,
  kSemiCode1 = 2021, kRankList1 = 1711, kOneHeat1 = 1778, kSingle1 = 2031, kCreate = 1347, kMoveAll = 1348,
  kSaveLists = 1413, kStartLists = 1286, kCopies = 1372, kStatus = 1373, kDone = 223,
};
inline constexpr int kThreeRoundSemis = 5;
}  // namespace three_round_ids

// The chosen qualification classes and the class the new semi-finals copy; for the
// dialog's lifetime.
struct ThreeRoundStateData {
  std::vector<uint16_t> chosen;  // class numbers ended by an end mark
  int templateClass = 0;

  void Reset() { *this = ThreeRoundStateData{}; }
};
ThreeRoundStateData& ThreeRoundState();

const char* DefaultThreeRoundList(int semi);

const platform::DialogTemplate& ThreeRoundSemisTemplate();
platform::LResult ThreeRoundSemisProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                      platform::LParam lParam);
platform::LParam OpenThreeRoundSemis(platform::Hwnd owner);

}  // namespace tikora
