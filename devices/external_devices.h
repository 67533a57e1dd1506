// The external devices dialog SARJA_PORTTI: the machine's serial ports with the devices
// bound to them, where the operator picks, configures, binds and releases a device; the
// device parameters dialog KELLOLAITE_PARAMETRIT for a device behind a serial-port
// server; and the line settings dialog of a port.
#pragma once

#include "platform/window/dialog.h"
#include "platform/serial_port.h"
#include "platform/window/messages.h"

namespace tikora {

// Controls of SARJA_PORTTI and KELLOLAITE_PARAMETRIT.
inline constexpr int kPortList = 1013;
inline constexpr int kDeviceCombo = 1521;
inline constexpr int kBindDevice = 1172;
inline constexpr int kReleaseDevice = 1528;
inline constexpr int kLineSettings = 1278;
inline constexpr int kDeviceDefaults = 1453;
inline constexpr int kDeviceMonitor = 40143;
inline constexpr int kChannelColumnField = 1197;
inline constexpr int kOffsetField = 1198;
inline constexpr int kLimitField = 1203;
inline constexpr int kFilterField = 1204;
inline constexpr int kRunningTimeBox = 1413;
inline constexpr int kNetTimesBox = 1414;
inline constexpr int kRtrBox = 1415;
inline constexpr int kBibBox = 1416;
inline constexpr int kAutoAssignBox = 1417;
inline constexpr int kDeviceMessageLine = 1373;
// The device path of a port: typed, or picked from the machine's ports, and added as a
// COM port of its own.
inline constexpr int kDevicePathEdit = 3012;
inline constexpr int kDevicePathCombo = 3010;
inline constexpr int kAddPortPath = 3011;
// Controls of the line settings dialog.
inline constexpr int kBaudCombo = 3001;
inline constexpr int kDataBitsCombo = 3002;
inline constexpr int kParityCombo = 3003;
inline constexpr int kStopBitsCombo = 3004;

const platform::DialogTemplate& ExternalDevicesTemplate();
const platform::DialogTemplate& DeviceParamsTemplate();
const platform::DialogTemplate& LineSettingsTemplate();

platform::LResult ExternalDevicesDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                         platform::LParam lParam);
// Creation parameter: the device code.
platform::LResult DeviceParamsDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                      platform::LParam lParam);

// Command 1043: the modal SARJA_PORTTI. 0.
platform::LResult OpenExternalDevices(platform::Hwnd owner);
// KELLOLAITE_PARAMETRIT for `code` on PortSettings(); 1 when the operator accepted. The
// caller saves what it needs.
int EditDeviceParams(platform::Hwnd owner, int code);
// The line settings dialog on `line`; true when accepted (the line then holds the choice).
bool EditLineSettings(platform::Hwnd owner, platform::SerialLine* line);

// Fills the list `listId` of `dialog` with the ports 1 to 30 that exist or have a slot,
// each with its bound device; a port without a slot takes a free one. Selects the row of
// `comNumber` (the first row when it is not listed). The number of rows.
int ListCommPorts(platform::Hwnd dialog, int listId, int comNumber);
// Every device of the device table, the row of `code` selected. The number of rows.
int FillDeviceCombo(platform::Hwnd combo, int code);
// Shows, enables and fills the parameter fields and boxes that `code` uses.
void ShowDeviceParams(platform::Hwnd dialog, int code);
void ShowNumberOptions(platform::Hwnd dialog);
// The shown fields and enabled boxes into PortSettings().
void ReadDeviceParams(platform::Hwnd dialog);

}  // namespace tikora
