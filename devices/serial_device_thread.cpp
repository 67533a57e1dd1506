// The skeleton every serial device thread runs: open the port, raise the modem lines,
// read in a poll with the slot's stop signal, hand each byte to the protocol, and close
// the port as the thread's last act.
#include <cerrno>
#include <cstdio>

#include "core/log.h"
#include "devices/device_thread.h"
#include "devices/device_threads_internal.h"
#include "devices/port_slots.h"
#include "platform/codepage.h"
#include "platform/window/message_box.h"

namespace tikora {
namespace {

// An empty read of the original port time-outs and the pause after it.
constexpr int kSilenceMs = 200;

constexpr SerialDeviceKind kKinds[] = {
    // code, message, state, dtr, idle, free, early, scoreboard, failure, caption, text
    {kDeviceAlgeS3, MsgAddTime, 3, false, true, true, false, false, ReadFailure::End, nullptr, nullptr},
    {kDeviceAlgeS4, MsgAddTime, 3, false, false, false, false, false, ReadFailure::End, nullptr, nullptr},
    {kDeviceAlgeComet, MsgAddTime, 3, false, false, false, false, false, ReadFailure::End, nullptr,
     nullptr},
    {kDevicePolarpro, MsgAddTime, 2, false, false, false, false, false, ReadFailure::NoticeAndEnd,
     "Jotain häikkää", "Polarpro luku"},
    {kDeviceRei, MsgAddTime, 3, true, false, false, false, false, ReadFailure::NoticeAndEnd,
     "REI2:n luku", nullptr},
    {kDeviceRaceTime, MsgAddTime, 0, true, true, true, false, true, ReadFailure::End, nullptr, nullptr},
    {kDeviceDataClockMx, MsgAddTime, 3, true, true, true, false, false, ReadFailure::NoticeAndEnd,
     "MX:n luku", nullptr},
    {kDeviceEltrip, MsgAddTime, 2, true, false, false, true, false, ReadFailure::NoticeAndReadOn,
     "ELTRIP-C2 lukeminen", nullptr},
    {kDeviceTimy, MsgAddTime, 3, true, true, true, false, false, ReadFailure::End, nullptr, nullptr},
    {kDevicePowertime, MsgAddTime, 3, true, false, true, false, false, ReadFailure::End, nullptr,
     nullptr},
    {kDeviceRegnly, MsgAddTime, 0, true, false, false, false, false, ReadFailure::NoticeAndReadOn,
     "Regnlyn luku", nullptr},
    {kDeviceMicroTime, MsgAddTime, kKeepSlotState, true, false, false, false, false,
     ReadFailure::NoticeAndReadOn, "MicroTimen luku", nullptr},
    {kDeviceChampionChip, MsgAddCompetitorTime, 3, true, false, false, false, false,
     ReadFailure::NoticeAndReadOn, "CChip luku", nullptr},
    {kDeviceHego, MsgAddTime, 2, false, false, false, false, false, ReadFailure::End, nullptr, nullptr},
    {kDeviceEcb, MsgAddCompetitorTime, 2, true, true, true, false, false, ReadFailure::End, nullptr, nullptr},
    {kDeviceEmit250, MsgAddCompetitorTime, 2, true, false, false, false, false, ReadFailure::End, nullptr,
     nullptr},
    {kDeviceAtuX, MsgAddTime, 16, true, false, false, false, false, ReadFailure::NoticeAndReadOn,
     "ATU-X:n lukeminen", nullptr},
    {kDeviceStationLink, kCmdApplyEventRecord, 2, true, false, false, false, false,
     ReadFailure::NoticeAndReadOn, "Ajanoton lukeminen", nullptr},
};

// True when StartDevice no longer waits for the report: the outcome is then told here.
bool ReportStarted(PortSlot& slot) {
  std::lock_guard<std::mutex> lock(slot.startMutex);
  slot.started = true;
  slot.startReported.notify_all();
  return slot.late;
}

void ShowLateStatus(platform::Hwnd window, const char* text, StatusColour colour) {
  platform::PostOwned(window, MsgDeviceStatus, 0, platform::MakePayload(DeviceStatusText{text, colour}));
}

// What became of the slot's line, in the status bar and the log; the system's text of
// the error goes to the log only, beside the operator's words.
void TellLine(DeviceIo& io, const PortSlot& slot, int code, const std::string& what, StatusColour colour,
              const std::string& detail = {}) {
  std::string name;
  if (GetDeviceName(code, &name) < 0) name.clear();
  while (!name.empty() && name.front() == ' ') name.erase(0, 1);
  const std::string text = "COM" + std::to_string(slot.comNumber) + (name.empty() ? "" : " " + name) + ": " + what;
  io.ShowText(text, colour);
  AppendLog("LAITE", platform::Utf8ToCp1252(detail.empty() ? text : text + " (" + detail + ")").c_str());
}

// The line went (an adapter unplugged, a cable pulled, the far end closed): the port is
// closed, the operator told and the lamp lit red, and the port is tried now and then
// until it opens again. The new handle, or kNoSerial when the slot was stopped first.
platform::SerialHandle RebindLostLine(PortSlot& slot, const SerialDeviceKind* kind, const std::string& path,
                                      const platform::SerialLine& line, DeviceIo& io,
                                      platform::SerialHandle port, int error) {
  platform::CloseSerialPort(port);
  slot.handle = platform::kNoSerial;
  io.SetPort(platform::kNoSerial);
  io.SetLamp(kLampError);
  TellLine(io, slot, kind->code, "yhteys katkesi, odotetaan laitetta..", StatusColour::Red,
           platform::SocketErrorText(error));
  while (slot.runFlag == 1) {
    if (!io.Pause(Devices().reopenMs)) return platform::kNoSerial;
    int openError = 0;
    const platform::SerialHandle again = Devices().openSerial(path, line, &openError);
    if (again == platform::kNoSerial) continue;
    if (slot.stop.Raised() || slot.runFlag != 1) {
      platform::CloseSerialPort(again);
      return platform::kNoSerial;
    }
    slot.handle = again;
    io.SetPort(again);
    io.RaiseModemLines(kind->dtr);
    io.SetLamp(kLampData);
    TellLine(io, slot, kind->code, "laite kiinnitetty uudelleen", StatusColour::Green);
    return again;
  }
  return platform::kNoSerial;
}

}  // namespace

std::unique_ptr<DeviceProtocol> MakeDeviceProtocol(int code) {
  switch (code) {
    case kDeviceAlgeS3: return MakeAlgeS3();
    case kDeviceAlgeS4: return MakeAlgeS4();
    case kDeviceAlgeComet: return MakeAlgeComet();
    case kDevicePolarpro: return MakePolarpro();
    case kDeviceRei: return MakeRei();
    case kDeviceRaceTime: return MakeRaceTime();
    case kDeviceDataClockMx: return MakeDataClockMx();
    case kDeviceEltrip: return MakeEltrip();
    case kDeviceTimy: return MakeTimySerial();
    case kDevicePowertime: return MakePowertimeSerial();
    case kDeviceRegnly: return MakeRegnly();
    case kDeviceMicroTime: return MakeMicroTime();
    case kDeviceChampionChip: return MakeChampionChip();
    case kDeviceAtuX: return MakeAtuXSerial();
    case kDeviceStationLink: return MakeStationLink();
    case kDeviceHego: return MakeHegoTiming();
    default: return nullptr;
  }
}

const SerialDeviceKind* FindSerialDeviceKind(int code) {
  for (const SerialDeviceKind& kind : kKinds)
    if (kind.code == code) return &kind;
  return nullptr;
}

void SerialDeviceThread(int index, const SerialDeviceKind* kind, std::string path,
                        platform::SerialLine line, DeviceSettings settings) {
  PortSlot& slot = Devices().slots[static_cast<size_t>(index)];
  slot.runFlag = 1;
  if (kind->stateBeforeOpen) slot.state = kind->runningState;
  DeviceIo io(slot.window, slot.message, slot.lamp, settings, &slot.stop);
  int error = 0;
  platform::SerialHandle port = Devices().openSerial(path, line, &error);
  if (port != platform::kNoSerial && (slot.stop.Raised() || slot.runFlag != 1)) {
    // Stopped while the port was still opening: it was never in use.
    platform::CloseSerialPort(port);
    slot.runFlag = 0;
    slot.state = -1;
    slot.deviceCode = -1;
    ReportStarted(slot);
    return;
  }
  slot.handle = port;
  if (port == platform::kNoSerial) {
    slot.runFlag = 0;
    slot.state = -1;
    slot.deviceCode = -1;
    if (ReportStarted(slot)) {
      char text[64];
      std::snprintf(text, sizeof text, "Porttia %d ei voitu käyttää", slot.comNumber);
      ShowLateStatus(slot.window, "Virhe sarjaportissa", StatusColour::Red);
      io.Notice(text, "Sarjaportin avaus", platform::MB_ICONEXCLAMATION);
      io.FreeLamp();
      slot.lamp = -1;
    }
    return;
  }
  if (kind->clearsScoreboard) slot.scoreboardFlag = 0;
  if (ReportStarted(slot)) ShowLateStatus(slot.window, "Käynnistys OK", StatusColour::Default);

  io.SetPort(port);
  io.SetComNumber(slot.comNumber);
  // The scoreboard window leaves an ATU-X port alone.
  if (kind->code == kDeviceAtuX) slot.scoreboardFlag = 1;
  io.RaiseModemLines(kind->dtr);
  // The Emit reader looks at its slot's state: the tag window may want raw frames.
  std::unique_ptr<DeviceProtocol> protocol =
      kind->code == kDeviceEmit250 ? MakeEmit250(index)
      : kind->code == kDeviceEcb   ? MakeEcbSerial(index)
                                   : MakeDeviceProtocol(kind->code);
  protocol->TakeSlotState(slot.state);
  if (kind->runningState != kKeepSlotState) slot.state = kind->runningState;
  protocol->OnStart(io);
  IdleLamp idle;
  int failures = 0;
  uint8_t buffer[256];
  while (slot.runFlag == 1) {
    protocol->OnTick(io);
    const platform::WaitResult w = platform::WaitSerial(port, &slot.stop, protocol->WaitMs());
    if (w == platform::WaitResult::Stopped) break;
    long n = 0;
    if (w == platform::WaitResult::Ready) n = platform::ReadSerial(port, buffer, sizeof buffer, &error);
    if (n < 0) {
      // An unplugged adapter keeps failing: say so once per box, then wait for it.
      io.SetLamp(kLampError);
      if (kind->failure != ReadFailure::End) {
        io.Notice(kind->failureText ? kind->failureText : platform::SocketErrorText(error),
                  kind->failureCaption, platform::MB_ICONINFORMATION);
      }
      if (kind->failure != ReadFailure::NoticeAndReadOn || ++failures >= Devices().readFailureLimit) {
        failures = 0;
        port = RebindLostLine(slot, kind, path, line, io, port, error);
        if (port == platform::kNoSerial) break;
        continue;
      }
      if (!io.Pause(kSilenceMs)) break;
      continue;
    }
    if (n == 0) {
      if (kind->idleLamp) {
        int state = idle.OnEmptyRead();
        if (state >= 0) io.SetLamp(state);
      }
      protocol->OnSilence(io);
      continue;
    }
    failures = 0;
    if (kind->idleLamp) io.SetLamp(idle.OnByte());
    for (long i = 0; i < n && slot.runFlag == 1; ++i) protocol->OnByte(buffer[i], io);
  }
  protocol->OnStop(io);
  if (port != platform::kNoSerial) platform::CloseSerialPort(port);
  slot.handle = platform::kNoSerial;
  slot.state = -1;
  slot.deviceCode = -1;
  slot.runFlag = 0;
  if (kind->freeLamp) {
    io.FreeLamp();
    slot.lamp = -1;
  }
}

}  // namespace tikora
