// Start clock programming HEGOKELLO ("Lähtökellon ohjelmointi", 1116): connect a start
// clock, set its time and alarm values, build the list of start times and transfer it.
#pragma once

#include "platform/window/dialog.h"
#include "platform/window/messages.h"

namespace tikora {

inline constexpr int kHegoCom = 1111;
inline constexpr int kHegoModel0 = 1150;
inline constexpr int kHegoModel1 = 1151;
inline constexpr int kHegoModel2 = 1152;
inline constexpr int kHegoConnect = 1164;
inline constexpr int kHegoReset = 1165;
inline constexpr int kHegoAlarm = 1129;
inline constexpr int kHegoCloseLink = 40137;
inline constexpr int kHegoPcTime = 1135;
inline constexpr int kHegoSetTime = 1137;
inline constexpr int kHegoSetTimeBox = 1138;
inline constexpr int kHegoAlarmMode = 1160;
inline constexpr int kHegoHighTone = 1161;
inline constexpr int kHegoLowTone = 1162;
inline constexpr int kHegoCorrection = 1163;
inline constexpr int kHegoWarning = 1166;
inline constexpr int kHegoList = 1200;
inline constexpr int kHegoLog = 1201;
inline constexpr int kHegoTimeBox = 1202;
inline constexpr int kHegoNumberBox = 1203;
inline constexpr int kHegoQueueBox = 1204;
inline constexpr int kHegoQueues = 1205;
inline constexpr int kHegoInterval = 1206;
inline constexpr int kHegoFirstClass = 1208;
inline constexpr int kHegoLastClass = 1209;
inline constexpr int kHegoPick = 1117;
inline constexpr int kHegoEmpty = 1122;
inline constexpr int kHegoTransfer = 1121;
inline constexpr int kHegoAdd = 1132;
inline constexpr int kHegoDuplicate = 1128;
inline constexpr int kHegoDelete = 1126;
inline constexpr int kHegoClearLog = 1322;
inline constexpr int kHegoDone = 1120;
inline constexpr int kHegoStatus = 1373;
inline constexpr int kHegoGenerate = 2203;
inline constexpr int kHegoUntilBox = 1139;      // generate up to this time
inline constexpr int kHegoRequeue = 1124;
inline constexpr int kHegoClassFirstQueue = 1141;  // "Sarjan eka 1. kellojonoon"
inline constexpr int kHegoWriteFile = 1119;
inline constexpr int kHegoNewPcTime = 1134;
inline constexpr int kHegoDifference = 1140;    // "Erotuksena": the set-time box is a shift in seconds

const platform::DialogTemplate& HegoClockTemplate();
// Command 1116: the modal HEGOKELLO. 0.
platform::LResult ShowHegoClock(platform::Hwnd owner);

}  // namespace tikora
