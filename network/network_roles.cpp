#include <string>

#include "core/service_hooks.h"
#include "core/work_folder.h"
#include "network/connection_threads.h"
#include "network/event_output.h"
#include "network/peer_outbox.h"
#include "network/peer_tables.h"
#include "network/receive_journal.h"
#include "platform/ini.h"
#include "platform/window/message_box.h"

namespace tikora {

namespace {

int RoleSetting(const char* key) {
  return platform::ProfileGetInt("Network", key, 0, WorkFilePath("Tikora.ini"));
}

void Started(platform::Hwnd window, const char* caption) {
  platform::MessageBox(window, "K\xE4ynnistetty", caption, platform::MB_OK);
}

}  // namespace

void InstallNetworkFileHooks() {
  ServiceHooks& hooks = Services();
  hooks.competitionOpened = [](std::string_view path) {
    // A competition without a file (empty path): nothing to read, blocks may be applied.
    if (path.empty()) return ReleaseReceivedBlocks();
    JournalCompetitionOpened(path);
    // A rescue's or an interim save's file is the competition it came from: the outboxes
    // stay beside that (at start-up the rescue names it).
    if (KeepsOutboxes(path)) LoadOutboxes(path);
  };
  hooks.competitionSaved = [](std::string_view path) {
    JournalCompetitionSaved(path);
    if (KeepsOutboxes(path)) MoveOutboxes(path);
  };
}

void StartNetworkRoles(platform::Hwnd mainWindow) {
  NetworkState& net = Network();
  net.mainWindow = mainWindow;
  InstallNetworkFileHooks();
  ReadNetworkSettings();
  const bool active = RoleSetting("Active") >= 1;
  const bool listening = RoleSetting("Listening") >= 1;
  const bool tagListening = RoleSetting("TagListening") >= 1;
  if (!active && !listening && !tagListening && RoleSetting("SerPolling") < 1) return;
  if (InitNetwork() < 0) return;
  // What peers send before the competition is open waits for it, unanswered.
  if (listening) HoldReceivedBlocks();
  if (listening && StartReceiving(mainWindow) == 0) Started(mainWindow, "VerkkoServer");
  if (tagListening && StartTagReceiving(mainWindow) == 0) Started(mainWindow, "TagiServer");
  if (active) {
    net.sendBound = ConnectSendPeers(mainWindow);
    Started(mainWindow, "VerkkoClient");
  }
  // The serial-server devices are started by the device code.
}

void StopNetworkRoles() {
  NetworkState& net = Network();
  bool devices = false;
  for (const NetDeviceEntry& d : net.netDevices) devices = devices || d.thread.joinable();
  if (EventOutputMask() == 0 && !net.listener.running && !net.tagListener.running && !devices) {
    for (const char* key : {"TagListening", "Listening", "Active", "SerPolling"}) {
      platform::ProfileWriteString("Network", key, "0", WorkFilePath("Tikora.ini"));
    }
  } else if (net.initResult >= 0) {
    // The roles running now start again at the next start-up.
    WriteNetworkSettings();
  }
  StopNetworkThreads();
}

}  // namespace tikora
