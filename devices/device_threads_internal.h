// The serial device threads of the skeleton, as the slots start them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "devices/device_thread.h"

#include "devices/port_settings.h"
#include "platform/serial_port.h"

namespace tikora {

enum class ReadFailure { End, NoticeAndEnd, NoticeAndReadOn };

// The running state of a thread that keeps what StartDevice put in the slot.
inline constexpr int kKeepSlotState = -2;

struct SerialDeviceKind {
  int code;
  uint32_t message;          // what the slot posts
  int runningState;
  bool dtr;                  // DTR raised besides RTS
  bool idleLamp;             // the idle lamp rule
  bool freeLamp;             // the lamp is freed at exit
  bool stateBeforeOpen;      // the running state is set before the port opens
  bool clearsScoreboard;
  ReadFailure failure;
  const char* failureCaption;
  const char* failureText;   // null: the system's text of the error
};

// Null for a code that has no serial thread here.
const SerialDeviceKind* FindSerialDeviceKind(int code);

void SerialDeviceThread(int slot, const SerialDeviceKind* kind, std::string path,
                        platform::SerialLine line, DeviceSettings settings);

// The protocols, one maker per device.
std::unique_ptr<DeviceProtocol> MakeAlgeS3();
std::unique_ptr<DeviceProtocol> MakeAlgeS4();
std::unique_ptr<DeviceProtocol> MakeAlgeComet();
std::unique_ptr<DeviceProtocol> MakePolarpro();
std::unique_ptr<DeviceProtocol> MakeRei();
std::unique_ptr<DeviceProtocol> MakeRaceTime();
std::unique_ptr<DeviceProtocol> MakeDataClockMx();
std::unique_ptr<DeviceProtocol> MakeEltrip();
std::unique_ptr<DeviceProtocol> MakeTimySerial();
std::unique_ptr<DeviceProtocol> MakePowertimeSerial();
std::unique_ptr<DeviceProtocol> MakeRegnly();
std::unique_ptr<DeviceProtocol> MakeMicroTime();
std::unique_ptr<DeviceProtocol> MakeChampionChip();
std::unique_ptr<DeviceProtocol> MakeAtuXSerial();
std::unique_ptr<DeviceProtocol> MakeStationLink();
std::unique_ptr<DeviceProtocol> MakeEmit250(int slot);
std::unique_ptr<DeviceProtocol> MakeEcbSerial(int slot);
std::unique_ptr<DeviceProtocol> MakeHegoTiming();

// The main window's command that applies an event record (a heap string).
inline constexpr uint32_t kCmdApplyEventRecord = 898;

}  // namespace tikora
