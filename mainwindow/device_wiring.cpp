#include "mainwindow/device_wiring.h"

#include "services/capture.h"
#include "services/device_messages.h"
#include "devices/port_slots.h"
#include "devices/reader_points.h"
#include "devices/tag_reads.h"
#include "network/peer_tables.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "services/settings.h"
#include "services/status_bar.h"
#include "services/time_assign.h"

namespace tikora {

int ConnectDevices(platform::Hwnd mainWindow) {
  Devices().mainWindow = mainWindow;
  DeviceServices& hooks = DeviceHooks();
  hooks.allocLamp = AllocLamp;
  hooks.startGateSource = [] { return StartupSettings().startGateSource; };
  hooks.assignBibTimes = [] { return (StartupSettings().captureOptions & kCaptureAssignBibTimes) != 0; };
  hooks.setAssignBibTimes = [](bool on) {
    uint32_t& options = StartupSettings().captureOptions;
    options = on ? options | kCaptureAssignBibTimes : options & ~static_cast<uint32_t>(kCaptureAssignBibTimes);
  };
  // The network sheet's "&Testaa" lists a packet's tags as the decoder reads them.
  Network().formatTagReport = [](platform::Hwnd window, int listId, const unsigned char* packet, int length) {
    platform::ListBoxAddString(platform::GetDlgItem(window, listId), FormatTagReport(packet, length, 5));
  };
  // F4 fits a split by the reader's channel first, by the operator's choice in
  // VAIKASOVITUS only when the channel names no point.
  AssignServices().tagSplit = [](int competitor, TimeValue time, char source, std::span<const float>) {
    // A typed time has no channel to fit by.
    if (static_cast<unsigned char>(source) <= ' ') return 0;
    return AssignTagSplitTime(competitor, time, source) == kTagSplitStored ? 1 : 0;
  };
  AssignServices().chooseSplit = ChooseSplitPoint;
  return BindConfiguredPorts();
}

void DisconnectDevices() { SaveDeviceBindings(true); }

bool AnyDeviceBound() {
  for (const PortSlot& slot : Devices().slots) {
    const int code = slot.deviceCode.load();
    if (slot.thread.joinable() || (code != kDeviceNone && code > 0)) return true;
  }
  for (const NetDeviceEntry& d : Network().netDevices)
    if (d.thread.joinable()) return true;
  // Tag readers on the network and the joysticks are devices too.
  const CaptureStateData& capture = CaptureState();
  return Network().tagListener.running || capture.joystickCaptured[0] || capture.joystickCaptured[1];
}

void ResetDeviceWiring() {
  Devices().Reset();
  DeviceHooks().Reset();
}

}  // namespace tikora
