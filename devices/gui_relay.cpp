/*
 * Runs functions handed over by other threads on the GUI thread, through a hidden window whose
 * handle sits in the shared device state. PrepareGuiRelay must have made the window first;
 * RunOnGuiThread then posts the function as a message payload, and the window's procedure calls
 * it.
 */
#include "devices/gui_relay.h"

#include <new>

#include "devices/port_slots.h"
#include "platform/window/window.h"

namespace tikora {
namespace {

constexpr uint32_t MsgRunOnGui = platform::WM_APP + 0xA8;
constexpr char kRelayName[] = "devices: GUI relay";

}  // namespace

bool IsGuiRelay(platform::Hwnd window) {
  return window && platform::IsWindow(window) && platform::GetWindowText(window) == kRelayName;
}

void PrepareGuiRelay() {
  DeviceState& devices = Devices();
  // A handle of an earlier window system may name another window now.
  if (IsGuiRelay(devices.guiRelay.load())) return;
  platform::WindowDescription description;
  description.text = kRelayName;
  description.style = 0;  // never shown
  description.proc = [](platform::Hwnd h, uint32_t m, platform::WParam w, platform::LParam l) -> platform::LResult {
    if (m != MsgRunOnGui) return platform::DefWindowProc(h, m, w, l);
    if (auto* work = platform::PayloadValue<std::function<void()>>(l)) (*work)();
    return 0;
  };
  devices.guiRelay = platform::CreateWindowFrom(description);
}

bool RunOnGuiThread(std::function<void()> work) {
  const platform::Hwnd relay = Devices().guiRelay.load();
  if (!relay) return false;
  try {
    return platform::PostOwned(relay, MsgRunOnGui, 0, platform::MakePayload(std::move(work)));
  } catch (const std::bad_alloc&) {
    // Making the payload can run out of memory; the caller then gets false, as with no relay, and
    // the work never runs.
    return false;
  }
}

}  // namespace tikora
