// The ECB monitor ("Emit ECB"): the raw messages of the ECB readers, their fields, the
// query commands sent to the readers, and the e-card unit options kept in [EMIT].
#pragma once

#include <string>
#include <string_view>

#include "platform/window/dialog.h"
#include "platform/window/messages.h"

namespace tikora {

inline constexpr int kEcbPortStatus = 711;
inline constexpr int kEcbMessages = 712;
inline constexpr int kEcbToken = 724;
inline constexpr int kEcbSerialNumber = 726;
inline constexpr int kEcbTransaction = 727;
inline constexpr int kEcbTime = 728;
inline constexpr int kEcbPostcode = 729;
inline constexpr int kEcbStatusLine = 730;
inline constexpr int kEcbRadio = 731;
inline constexpr int kEcbElapsed = 732;
inline constexpr int kEcbInformation = 739;
inline constexpr int kEcbClockTime = 740;
inline constexpr int kEcbStatus = 741;
inline constexpr int kEcbBattery = 742;
inline constexpr int kEcbOperation = 743;
inline constexpr int kEcbFreeText = 744;
inline constexpr int kEcbGate = 746;
inline constexpr int kEcbKeypad = 747;
inline constexpr int kEcbVersion = 748;
inline constexpr int kEcbFieldList = 749;
inline constexpr int kEcbSerial = 750;
inline constexpr int kEcbCommand = 752;
// Query radio buttons, in order.
inline constexpr int kEcbQueryAll = 713;
inline constexpr int kEcbQueryToday = 714;
inline constexpr int kEcbQueryFrom = 715;
inline constexpr int kEcbQueryThis = 716;
inline constexpr int kEcbDisplayOn = 717;
inline constexpr int kEcbDisplayOff = 718;
inline constexpr int kEcbClearMemory = 719;
inline constexpr int kEcbSetTime = 720;
inline constexpr int kEcbSend = 721;
inline constexpr int kEcbRepeat = 722;
inline constexpr int kEcbRepeatCount = 723;
inline constexpr int kEcbFilterOn = 733;
inline constexpr int kEcbNoTime = 734;
inline constexpr int kEcbGateClosed = 735;
inline constexpr int kEcbNoAlive = 736;
inline constexpr int kEcbNoLog = 737;
inline constexpr int kEcbTeamTags = 738;
inline constexpr int kEcbAutomatch = 745;
inline constexpr int kEcbFilterLimit = 760;
inline constexpr int kEcbNextLeg = 761;
inline constexpr int kEcbNextLegLabel = 762;
inline constexpr int kEcbClearList = 764;
inline constexpr int kEcbExit = 725;  // also sent by the main window at closing
inline constexpr int kEcbNoDevices = 766;
inline constexpr int kEcbDeviceBoxFirst = 7000;  // + reader-point slot

const platform::DialogTemplate& EcbMonitorTemplate();

// Command 40123: an open ECB monitor closes, a closed one opens. 0.
platform::LResult ToggleEcbMonitor(platform::Hwnd mainWindow);

// The elapsed-time text of a 'Q' field's milliseconds: " %d.%02d:%02d:%02d,%03d" from a
// day upwards, "  %d:%02d:%02d,%03d" below.
std::string EcbElapsedText(long long milliseconds);

}  // namespace tikora
