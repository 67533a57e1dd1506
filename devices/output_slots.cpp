#include "devices/output_slots.h"

#include "devices/port_settings.h"
#include "devices/port_slots.h"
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

}  // namespace tikora
