// The device codes, the current line and device settings of the port being started or
// edited (sections "COM%d" and "Kello" of Tikora.ini), and where a COM port is on
// this machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/time_value.h"
#include "platform/serial_port.h"

namespace tikora {

enum DeviceCode : int {
  kDeviceNone = 129,
  kDeviceAnnouncer = 130,
  kDeviceGraphics = 131,
  kDeviceHego = 132,
  kDeviceDataClockMx = 133,
  kDeviceRegnly = 134,
  kDeviceAlgeComet = 135,
  kDevicePolarpro = 136,
  kDeviceStationLink = 137,
  kDeviceAlgeS4 = 138,
  kDevicePowertime = 139,
  kDeviceAlgeS3 = 140,
  kDeviceEmit250 = 141,
  kDeviceChampionChip = 142,
  kDeviceMicroTime = 143,
  kDeviceTimy = 144,
  kDeviceRei = 145,
  kDeviceRaceTime = 146,
  kDeviceBiathlon = 147,
  kDeviceEcb = 148,
  kDeviceEltrip = 149,
  kDeviceAtuX = 150,
  kDeviceScoreboardNet = 158,
};

struct DeviceRow {
  int16_t code;
  const char* name;  // UTF-8
};

// The rows in the order of the device list, ended by a row with code 0.
const DeviceRow* DeviceTable();
inline constexpr int kDeviceRows = 22;

// Copies the name of the code's row into `text` and returns the row number; "Outo
// laite" and -1 for a code not in the table.
int GetDeviceName(int code, std::string* text);

// The device's default baud rate, data bits, parity and stop bits. 0.
int SetDefaultLineSettings(int code, platform::SerialLine* line);

struct PortSettingsState {
  platform::SerialLine line;
  int32_t offset = 0;          // "Offset": minutes added to every device time
  int32_t limit = 0;           // "Limit": seconds allowed between device and program clock
  int32_t filter = 0;          // "Filter": duplicate filter, 1/100 s
  bool netTimes = false;       // "Nettoaika"
  int32_t channelColumn = 1;   // "Kanavasarake": 1-based column of the channel character
  bool rtr = false;            // "RTR"
  bool runningTime = false;    // "naytajuoksevaaika"
  int32_t bibMode = 0;         // "nronkuittaus": 0 no bibs, 1 bibs, 2 bibs assigned at once
  int32_t deviceCode = kDeviceNone;

  void Reset() { *this = PortSettingsState(); }
};

// One instance, written by the GUI thread only; threads get a copy when they start.
PortSettingsState& PortSettings();

// The current device code and its defaults: channel column, net times off, RTR on, and
// the bib mode of section "Kello" (2 while bib times are assigned at once).
void SetDeviceDefaults(int code);

// Section "COM%d" ("Kello" for 0) into and out of PortSettings().
void LoadPortSettings(int comNumber);
void SavePortSettings(int comNumber);

// The device path of COM port n: key "Laite" of section "COM%d", else /dev/ttyS{n-1}.
std::string ComPortPath(int comNumber);

// The machine's USB serial adapters (ttyUSB*, ttyACM*, by their /dev/serial/by-id names
// where present) under the device folder (/dev; TIKORA_DEVICE_ROOT in a test's program).
// Each one not yet mapped gets a COM number of its own whose "Laite" is its path; the
// operator keeps choosing COMn and COMn stays what Tikora.ini holds. The number mapped now.
int MapMachineSerialDevices();
// The machine's name of COM port n's device ("ttyUSB0 usb-FTDI_…"), empty for a
// plain /dev/ttyS port.
std::string ComPortDeviceLabel(int comNumber);
// The machine's serial ports for the operator to pick from: the /dev/ttyS ports that have
// a port behind them, then the USB adapters by their by-id names (or their nodes).
std::vector<std::string> MachineSerialPaths();
// The COM number whose device is `path` (the same file by any name); 0 when none.
int ComNumberOfPath(const std::string& path);
// Gives `path` the first COM number that has no device of its own and writes its "Laite"
// in Tikora.ini; the number, or 0 when every number is taken.
int AddComPortPath(const std::string& path);

// What a device thread keeps of the settings, copied when it starts.
struct DeviceSettings {
  TimeValue offset = 0;        // 1/100 s
  int32_t clockLimit = 0;      // 1/100 s
  int32_t filter = 0;          // 1/100 s
  int channelIndex = 0;        // 0-based
  int bibMode = 0;
  bool netTimes = false;
  bool runningTime = false;
  bool rtr = false;
  char startGateSource = 0;
  TimePrecision precision = kPrecisionHundredths;  // the competition's own
  int pollMs = 2000;           // MicroTime: "YHTEYS" / "Pollaus"
};

DeviceSettings CopyDeviceSettings();

}  // namespace tikora
