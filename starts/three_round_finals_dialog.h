// "Keimola-sprintin finaalien teko" (KEIMOLAFINAALI): the five finals A..E of a
// three-round sprint filled from the finished semi-finals by a letter list per
// semi-final.
#pragma once

#include <string_view>
#include <vector>

#include "platform/window/dialog.h"
#include "platform/window/messages.h"

namespace tikora {

inline constexpr int kCmdThreeRoundFinals = 40303;  // "&Välieristä finaaleihin"

namespace three_final_ids {
enum : int {
  kSchemeCode = 1197, kShow = 642, kCreate = 1347, kSemiList1 = 1334, kSemiCode1 = 2021, kDestList1 = 1771,
  kMoveSemi1 = 1778, kMoveAll = 1560, kFinalList1 = 2011, kFinalCode1 = 2341, kSelectedTo1 = 2041, kClearTags = 119,
  kSaveLists = 1413, kStartLists = 1286, kSemiResults = 1350, kCopies = 1372, kStatus = 1373, kDone = 223,
};
inline constexpr int kThreeRoundHeats = 5;
}  // namespace three_final_ids

const char* DefaultDestinationList(int semi);
// The destinations A..E (0..4) of the rows, from the letters of the text; other
// characters are passed over.
std::vector<int> DestinationLetters(std::string_view text, int rows);

const platform::DialogTemplate& ThreeRoundFinalsTemplate();
platform::LResult ThreeRoundFinalsProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                       platform::LParam lParam);
platform::LParam OpenThreeRoundFinals(platform::Hwnd owner);

}  // namespace tikora
