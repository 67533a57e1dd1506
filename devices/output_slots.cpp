/*
 * Opens the COM port of an output slot and writes bytes to it, keeping the outcome of the opening
 * in the slot's run flag, state and handle.
 */
#include "devices/output_slots.h"

#include <cerrno>

#include "devices/port_settings.h"
#include "devices/port_slots.h"
#include "network/event_output.h"
#include "platform/serial_port.h"

namespace tikora {

namespace {

int OpenOutputPort(int slotIndex) {
  if (slotIndex < 0 || slotIndex >= kPortSlotCount) return -1;
  PortSlot& slot = Devices().slots[static_cast<size_t>(slotIndex)];
  slot.runFlag = 1;
  slot.state = 2;
  const platform::SerialHandle handle = OpenComm(slot.comNumber);
  slot.handle = handle;
  if (handle == platform::kNoSerial) {
    slot.runFlag = 0;
    slot.state = -1;
    slot.deviceCode = -1;
    return -1;
  }
  SavePortSettings(slot.comNumber);
  platform::RaiseModemLines(handle, true);
  return 0;
}

}  // namespace

int OpenAnnouncerPort(int slot) { return OpenOutputPort(slot); }
int OpenGraphicsPort(int slot) { return OpenOutputPort(slot); }

int WriteSlotPort(int slot, std::string_view bytes, int* error) {
  *error = 0;
  platform::SerialHandle handle = platform::kNoSerial;
  if (slot >= 0 && slot < kPortSlotCount) handle = Devices().slots[static_cast<size_t>(slot)].handle;
  if (handle == platform::kNoSerial || handle < 0) {
    *error = EBADF;
    return 0;
  }
  const long n = platform::WriteSerial(handle, bytes.data(), bytes.size(), 1000, error);
  // A negative result is read as the count of bytes that went before the write fell short; the
  // caller learns of the failure from *error.
  return static_cast<int>(n < 0 ? -n : n);
}

void OutputPortStopped(int slot, int code) {
  EventOutputState& out = EventOutput();
  // graphicsPortSlot holds the slot index plus 10, so slot 2 is kept as 12 and 0 can mean no slot.
  if (code == kDeviceGraphics && out.graphicsPortSlot == slot + 10) out.graphicsPortSlot = 0;
}

}  // namespace tikora
