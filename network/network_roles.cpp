#include <cctype>
#include <optional>
#include <string>
#include <string_view>

#include "core/service_hooks.h"
#include "core/work_folder.h"
#include "network/change_distribution.h"
#include "network/change_order.h"
#include "network/connection_threads.h"
#include "network/event_output.h"
#include "network/peer_outbox.h"
#include "network/peer_tables.h"
#include "network/receive_journal.h"
#include "platform/ini.h"
#include "services/session_marker.h"
#include "services/settings.h"
#include "platform/window/message_box.h"

namespace tikora {

namespace {

// The competition file an interim save reopened was made from, where its outboxes are
// kept; empty when it is not known or the file is not an interim save.
std::string OwnFileOfInterimSave(std::string_view path) {
  constexpr std::string_view kInterim = "valitalletus.tmp";
  if (path.size() < kInterim.size()) return {};
  std::string tail(path.substr(path.size() - kInterim.size()));
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (tail != kInterim) return {};
  std::optional<std::string> own = InterimSaveOwnFile();
  // An interim save made before its competition was recorded: the competition opened last.
  if (!own) own = platform::ProfileGetString("Oletus", "File", "", IniPath());
  if (!KeepsOutboxes(*own)) return {};
  return *own;
}

int RoleSetting(const char* key) {
  return platform::ProfileGetInt("Network", key, 0, WorkFilePath("Tikora.ini"));
}

}  // namespace

void InstallNetworkFileHooks() {
  ServiceHooks& hooks = Services();
  hooks.competitionOpened = [](std::string_view path) {
    // A competition without a file (empty path) is not the one the peers' blocks belong
    // to: they wait, unanswered, so their senders keep them, until a competition file is
    // opened or this one is saved as one.
    if (path.empty()) {
      ResetChangeOrder();
      if (ReceivedBlocksHeld())
        LogNet("Verkko", "vastaanotetut tapahtumat odottavat kilpailutiedoston avaamista");
      return;
    }
    JournalCompetitionOpened(path);
    // A rescue's or an interim save's file is the competition it came from: the outboxes
    // stay beside that (at start-up the rescue names it; the interim save reopened by
    // hand names it in the session marker).
    if (KeepsOutboxes(path)) {
      LoadOutboxes(path);
    } else if (const std::string own = OwnFileOfInterimSave(path); !own.empty()) {
      LoadOutboxes(own);
    }
    PassOnReplayedBlocks();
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
  if (listening && StartReceiving(mainWindow) == 0) NoteRoleStarted("VerkkoServer");
  if (tagListening && StartTagReceiving(mainWindow) == 0) NoteRoleStarted("TagiServer");
  if (active) {
    net.sendBound = ConnectSendPeers(mainWindow);
    // Every peer in the list keeps its outbox, the ones not opened too.
    for (int i = 0; i < kSendPeerCount; ++i) {
      const SendPeer& p = net.sendPeers[static_cast<size_t>(i)];
      if (p.address == 0 || p.port == 0) continue;
      EventOutputMask() |= kNetworkOutputBit;
      if (net.sendBound < i + 1) net.sendBound = i + 1;
    }
    NoteRoleStarted("VerkkoClient");
  }
  // The serial-server devices are started by the device code.
}

void NoteRoleStarted(const char* caption) { Network().startedNotices.emplace_back(caption); }

void ShowStartedNotices(platform::Hwnd mainWindow) {
  // Taken first: a box's own loop may run the start-up of another role meanwhile.
  std::vector<std::string> notices = std::move(Network().startedNotices);
  Network().startedNotices.clear();
  for (const std::string& caption : notices) {
    if (!platform::IsWindow(mainWindow)) return;
    platform::MessageBox(mainWindow, "K\xE4ynnistetty", caption, platform::MB_OK);
  }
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
