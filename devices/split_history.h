// The control split history EMIT_HISTO ("Rastivälihistoria", 40076): the control splits
// of chosen classes written to a text file, one line per competitor.
#pragma once

#include <string>

#include "core/time_value.h"
#include "platform/window/dialog.h"
#include "platform/window/messages.h"

namespace tikora {

inline constexpr int kHistoClasses = 3200;
inline constexpr int kHistoFile = 1197;
inline constexpr int kHistoChooseFile = 1315;
// The precision of the written times: whole seconds, tenths, hundredths.
inline constexpr int kHistoSeconds = 61;
inline constexpr int kHistoTenths = 62;
inline constexpr int kHistoHundredths = 63;
inline constexpr int kHistoAll = 1174;
inline constexpr int kHistoComplete = 223;
inline constexpr int kHistoUnwritten = 224;
inline constexpr int kHistoNone = 179;
inline constexpr int kHistoIncomplete = 226;
inline constexpr int kHistoWritten = 227;
inline constexpr int kHistoPunchTime = 1316;
inline constexpr int kHistoFromStart = 1317;
inline constexpr int kHistoLeg = 1318;
inline constexpr int kHistoRankStart = 1319;
inline constexpr int kHistoRankLeg = 1320;

struct SplitHistoryColumns {
  bool fromStart = true;
  bool punchTime = true;
  bool rankStart = true;
  bool legTime = true;
  bool rankLeg = true;
};

// One competitor's line: class code; name; start; then per control the chosen columns.
std::string WriteSplitHistoryRow(int competitor, const SplitHistoryColumns& columns, TimePrecision precision);

const platform::DialogTemplate& SplitHistoryTemplate();
platform::LResult OpenSplitHistory(platform::Hwnd owner);

}  // namespace tikora
