#include "mainwindow/device_wiring.h"

#include "devices/device_messages.h"
#include "devices/port_slots.h"
#include "mainwindow/settings.h"
#include "mainwindow/status_bar.h"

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
  return BindConfiguredPorts();
}

void DisconnectDevices() { SaveDeviceBindings(true); }

void ResetDeviceWiring() {
  Devices().Reset();
  DeviceHooks().Reset();
}

}  // namespace tikora
