// The network roles of a workstation, their settings (section "Network" of Tikora.ini)
// and the four peer tables: send peers, receive peers, tag readers and devices behind
// serial-port servers. One instance; Reset() stops every thread first.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "network/message_block.h"
#include "platform/socket.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"

namespace tikora {

inline constexpr int kSendPeerCount = 12;
inline constexpr int kReceivePeerCount = 12;
inline constexpr int kTagReaderCount = 8;
inline constexpr int kNetDeviceCount = 8;
inline constexpr uint32_t kNoAddress = 0xFFFFFFFFu;  // -1 of the tables
inline constexpr uint16_t kThreadStarted = 7;

// One block waiting for a send peer. It leaves the outbox when the peer's system took
// it, or, when `ack`, when the peer answered that it kept it.
struct OutboxBlock {
  std::string body;
  bool ack = false;
  bool immediate = false;  // sent at once (Kirjoita_Verkkoon_Heti): its failure is told so
  uint64_t id = 0;
  long fileAt = -1;        // where it stands in the outbox file; -1 not there
  // Its number in the block header, 1..kOutboxSequenceCycle, the same each time it is
  // sent and kept in the outbox file: the peer tells a block sent again by it.
  int sequence = 0;
  // The run of this program the number belongs to (network/message_block.h), kept with it.
  uint32_t run = 0;
  // The origin and sender marks that go after the text (network/message_block.h).
  std::string marks;
};

inline constexpr int kOutboxSequenceCycle = 9999;

struct SendPeer {
  platform::Hwnd window = 0;        // gets the close notice
  platform::SocketHandle socket = platform::kNoSocket;
  uint32_t address = 0;             // 0: empty entry
  std::atomic<int32_t> blocksSent{-1};  // also the next sequence number; -1 Free, not connected
  uint16_t port = 0;
  uint8_t all = 0;                  // 1: also blocks forwarded from other workstations
  // The connection's sender thread sends the outbox in order, waits for the answers and
  // watches for the peer's close; the window thread only queues (network/peer_outbox.h).
  std::thread sender;
  platform::SocketHandle senderSocket = platform::kNoSocket;  // the connection it serves
  std::unique_ptr<platform::StopSignal> senderStop;  // ends it, and any wait in it
  std::unique_ptr<platform::StopSignal> senderWork;  // more to send
  std::atomic<bool> draining{false};  // on its stop, it sends what it can before it ends
  std::atomic<bool> peerClosed{false};
  std::atomic<bool> failureShown{false};  // the box of a failed send, once until one succeeds
  // Blocks the peer has not got, oldest first; also in its file beside the competition
  // file. Guarded by outboxLock, shared by the window thread and the sender.
  std::mutex outboxLock;
  std::deque<OutboxBlock> outbox;
  uint64_t nextBlockId = 1;
  int nextSequence = 1;
  uint32_t run = 0;               // of the blocks numbered now; 0 until the first
  bool outboxOverflowed = false;  // blocks were dropped: the peer needs the whole copy
  int outboxFile = -1;
  std::string outboxPath;         // of outboxFile
  // Connecting again by itself after a drop, with growing pauses.
  std::thread reconnector;
  std::unique_ptr<platform::StopSignal> reconnectStop;
  std::atomic<platform::SocketHandle> reconnected{platform::kNoSocket};
  bool dropped = false;           // lost and not yet back
  // The operator's connect (and the start-up one) runs here, so the window never waits
  // for it; its socket waits in `connected` until the window takes it.
  std::thread connector;
  std::atomic<platform::SocketHandle> connected{platform::kNoSocket};
  bool connecting = false;        // window thread: started and its outcome not yet taken
  // The run of the workstation at the other end, as it told it when the connection
  // began (its answer of what it holds): what was made there or came from there is not
  // sent back to it. 0 not known (an older peer, or not reached yet).
  std::atomic<uint32_t> peerRun{0};
};

struct ReceivePeer {
  platform::Hwnd window = 0;
  std::thread thread;
  std::atomic<bool> running{false};  // the thread handle of the tables: false = slot free
  platform::SocketHandle socket = platform::kNoSocket;
  std::atomic<int32_t> blocksReceived{0};
  std::atomic<uint16_t> started{0};
  std::atomic<uint32_t> address{kNoAddress};
  // The run of the workstation that connected, once it told it (0: not told).
  std::atomic<uint32_t> peerRun{0};
};

struct TagReaderEntry {
  platform::Hwnd window = 0;
  std::thread thread;
  std::atomic<bool> running{false};
  platform::SocketHandle socket = platform::kNoSocket;
  std::atomic<int32_t> packets{0};
  int modelCode = 0;                 // 1580 Impinj, 1581 CPR50
  std::atomic<uint16_t> started{0};
  std::atomic<uint32_t> address{kNoAddress};
  char codeLetter = 0;
  int timeFlag = 0;                  // 3: reads are timed by this workstation's clock
};

struct NetDeviceEntry {
  uint32_t address = kNoAddress;
  int polling = 0;                   // polling number, later the event count
  platform::SocketHandle socket = platform::kNoSocket;
  platform::Hwnd window = 0;
  std::thread thread;                // started by the device code
  std::unique_ptr<platform::StopSignal> shutdown;
  int state = -1;                    // -1 undefined, 0 defined, 1 to be started
  int startPolling = 0;              // the polling number read at start-up
  uint16_t port = 0;
  int deviceType = 129;
  int lamp = 0;
  char channel = 0;
};

struct NetworkSettings {
  int port = 1440;               // "Portti"
  bool ackImmediate = false;     // "Kuittaus"
  bool ackForward = false;       // "Jatko"
  bool monitor = false;          // "Seuranta"
  bool tagMonitor = false;       // "TagSeuranta"
  int tagPort = 20001;           // "TagPortti"
  bool serMonitor = false;       // "SerSerSeuranta"
  uint8_t defaultAll = 0;        // "Tapahtumat"
  int clock = 1;                 // "Aika": 1 ignores received clock records
  int serPolling = 0;            // "SerPolling" as read at start-up
};

// Room for one XML record of the transfer of changed records, the NUL included where it
// is sent; a longer record is refused. Tests make them small.
struct XmlRecordBuffers {
  int classRecord = 4600;
  int competitorRecord = 1800;      // the senders of changed records
  int competitorPageRecord = 2800;  // the transfer sheet's page
  int splitRecord = 900;
};

// A listener: its thread, stop signal and the port it really listens on.
struct ListenerRecord {
  platform::Hwnd window = 0;
  uint16_t port = 0;
  std::atomic<uint16_t> started{0};
  std::atomic<bool> running{false};
  std::thread thread;
  platform::StopSignal shutdown;
  platform::StopSignal rowFreed;  // a connection ended: a full table has room again
};

struct NetworkState {
  NetworkSettings settings;
  std::array<SendPeer, kSendPeerCount> sendPeers;
  std::array<ReceivePeer, kReceivePeerCount> receivePeers;
  std::array<TagReaderEntry, kTagReaderCount> tagReaders;
  std::array<NetDeviceEntry, kNetDeviceCount> netDevices;
  int sendBound = 0;            // distribution looks at send peers 0 .. sendBound - 1
  int initResult = -1;          // InitNetwork's result; -1 until it ran
  int netDevicesRunning = 0;
  ListenerRecord listener;
  ListenerRecord tagListener;

  platform::Hwnd mainWindow = 0;        // gets the received blocks and notices
  std::atomic<platform::Hwnd> readReceiverWindow{0};  // while open, gets the raw tag packets
  BlockBounds bounds;                   // stall bounds of every transfer
  int connectWaitMs = 10000;            // ConnectSendPeers waits at most this long
  platform::StopSignal connectStop;     // ends the connects under way (shut-down)
  int copyIdleMs = 60000;               // the network copy waits this long for the next block
  int settingsPage = 0;                 // the network sheet opens on the page shown last
  int xmlSheetPage = 0;                 // and the XML transfer sheet on its own
  XmlRecordBuffers xmlBuffers;
  uint32_t bindAddress = 0;             // local address outgoing connections leave from; 0 any
  // Applies a received block to the local data (the event-record applier).
  std::function<void(std::string& body)> applyReceivedBlock;
  // Writes the monitor lines of a tag packet into a list of a window: the tag decoder's
  // report of its records. Until the decoder is built, packets under test show nothing.
  std::function<void(platform::Hwnd window, int listId, const unsigned char* packet, int length)> formatTagReport;
  // The latest bodies sent per record key (kind, class, bib, sub-kind), newest last: an
  // echo of one coming back round a ring of All peers is not sent on again, and an echo
  // of an older one is not applied over the newer change.
  std::unordered_map<std::string, std::vector<std::string>> lastSentByKey;
  // The network copy this workstation requests: the send peer whose connection carries
  // it (-1 none; nothing else is sent there meanwhile) and the thread reading its blocks.
  int copyRow = -1;
  std::thread copyReader;
  platform::StopSignal copyStop;
  // While this workstation serves a copy, the messages of the network (received blocks,
  // changes made here) wait, in order, and are handled after it: the copy goes out as the
  // competition, its stamps and its comments stood when it began.
  bool servingCopy = false;
  std::vector<std::pair<platform::WParam, std::unique_ptr<platform::Payload>>> waitingForCopy;
  // The toolbar lamp that shows a dropped peer (-1 none lit), and how the drop is shown
  // (status text and lamp; by default the main window's).
  int lamp = -1;
  std::function<void(const std::string& text, bool down)> showPeerState;
  // The longest pause between two tries to reach a dropped peer again.
  int reconnectMaxMs = 8000;
  int reconnectFirstMs = 250;
  size_t outboxLimit = 200000;          // blocks kept per peer at most
  // The competition file the outboxes are kept beside (empty: none chosen yet).
  std::string outboxCompetition;
  // Own changes posted to the main window and not yet sent: a block sent at once waits
  // behind them so that the peers get the changes in the order they were made.
  std::atomic<int> queuedOwn{0};
  // The captions of the "K\xe4ynnistetty" notices of the roles started, in order, until
  // they are shown (ShowStartedNotices).
  std::vector<std::string> startedNotices;

  // The program's own hooks are in place from the start; Reset() puts them back.
  NetworkState();
  // Stops and joins every thread, then renews the tables.
  void Reset();
};

NetworkState& Network();

// Settings and tables from Tikora.ini. Returns the send-peer scan bound (0).
int InitNetwork();
// Only the settings of section "Network" (InitNetwork's first step). Start-up reads them
// on every workstation, network or not: a station link's clock records are judged by
// "Aika" too.
void ReadNetworkSettings();

// Send peer `index` (0-based) from "Send_IP_<index+1>", or from `text` (the settings
// page), where the All and Open words are not looked at. Port (1440 by default), 0 for
// a name that does not resolve, -1 for an absent or invalid entry.
int ReadSendPeer(int index, uint32_t* address, const char* text, bool* open);
// Tag reader `index` from "Tag_IP_<index+1>" or `text`: 0, or -1 absent, -2 too short,
// -3 no ':', -4 no ',' after it, -5 invalid address.
int ReadTagReaderEntry(int index, uint32_t* address, const char* text, char* code, int* timeFlag,
                       char* model);
// Serial-server device `index` from "Ser_IP_<index+1>" or `text`; stores address, port and
// type in the entry. Polling number (0 when missing or type 158), -1 absent or invalid.
int ReadSerialServerEntry(int index, const char* text);
void SetNetDeviceEntry(int index, int deviceType, uint32_t address, uint16_t port);
// What an entry's device thread writes while it runs (its state, event count and
// socket), read on the window thread as the thread writes it: atomically.
inline int NetDeviceStateOf(const NetDeviceEntry& d) { return std::atomic_ref<int>(const_cast<int&>(d.state)).load(); }
inline int NetDeviceEventsOf(const NetDeviceEntry& d) {
  return std::atomic_ref<int>(const_cast<int&>(d.polling)).load();
}
inline bool NetDeviceConnected(const NetDeviceEntry& d) {
  return std::atomic_ref<platform::SocketHandle>(const_cast<platform::SocketHandle&>(d.socket)).load() !=
         platform::kNoSocket;
}
// A device whose thread ended without reaching it leaves its entry at state -1 with its
// address: still the operator's entry, listed and kept until it is removed, never a free
// place for another device. GUI thread only (it alone starts and joins the threads).
inline bool NetDeviceStartFailed(const NetDeviceEntry& d) {
  return NetDeviceStateOf(d) < 0 && d.address != kNoAddress && d.thread.joinable();
}
// A place that a new device may take.
inline bool NetDeviceSlotFree(const NetDeviceEntry& d) { return NetDeviceStateOf(d) < 0 && !NetDeviceStartFailed(d); }

// Name of a network device type; row index, or -1 and "Outo laite".
int GetNetDeviceName(int deviceType, std::string* name);
std::string FormatNetDeviceLine(int index, int deviceType);
// "address : port Open|Free Own|All": Open for a peer connected, or dropped and being
// tried again (still the operator's open connection); the settings value and the client
// page's line.
std::string FormatSendPeerLine(int index);
// Code letter of the reader whose address is in the packet's first 4 bytes ('E' for an
// unknown one) and the time to use: the clock now, or 0 for a reader without time flag.
char FindTagReaderCode(const unsigned char* packet, int32_t* time);

// Writes the whole "Network" section back.
int WriteNetworkSettings();

// Signals and joins the threads of the serial-server devices.
void StopNetDevices();

// The competition's open and save also open and trim the network's files beside it (the
// received blocks' journal, the send peers' outboxes). Part of the start-up.
void InstallNetworkFileHooks();

// The roles switched on in the settings, at start-up; and their end at shut-down.
void StartNetworkRoles(platform::Hwnd mainWindow);
void StopNetworkRoles();
// A role started: its notice "K\xe4ynnistetty" under `caption` waits for
// ShowStartedNotices, so that the start-up goes on without the operator.
void NoteRoleStarted(const char* caption);
// Shows the notices of the roles started, in order, each a box with OK. Called once the
// competition is open: while the boxes stand, the program takes its peers' blocks and
// catches up. None is shown once the main window has gone.
void ShowStartedNotices(platform::Hwnd mainWindow);

// A box with the system's text of `code`, captioned with the failing operation.
// On the GUI thread only; threads post a notice (PostNetNotice).
void ShowSocketError(platform::Hwnd window, int code, const char* caption);
// Shuts both ways down, drops what still arrives and closes; -1 always.
int CloseSocketGracefully(platform::Hwnd window, platform::SocketHandle socket);
// A plain connect within the bound; kNoSocket and the box "MakeConnection" on failure.
// On the GUI thread only.
platform::SocketHandle ConnectToAddress(uint32_t address, uint16_t port);
// The same for threads: the failure's text (UTF-8) and caption go to `notice`, which
// posts them, in place of the box.
using ConnectNotice = std::function<void(const std::string& text, const char* caption)>;
platform::SocketHandle ConnectToAddress(uint32_t address, uint16_t port, const ConnectNotice& notice);

// A log line in the log's code page from UTF-8 text.
void LogNet(const char* label, const std::string& utf8Text);

}  // namespace tikora
