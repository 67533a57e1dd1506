/*
 * Keeps the one shared table of network state: send peers, receive peers, tag readers, serial
 * devices and listeners. InitNetwork fills the rows from the settings file through the Read...
 * parsers, other code runs connections on those rows, and WriteNetworkSettings turns them back
 * into text the same parsers accept. Rows with a live connection are left alone when the settings
 * are read again. Reset stops the network threads first and then puts the fields back to their
 * starting values. The rest stops devices, opens and closes sockets, and shows peer state and
 * errors to the operator.
 */
#include "network/peer_tables.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/log.h"
#include "core/time_value.h"
#include "core/work_folder.h"
#include "services/status_bar.h"
#include "network/connection_threads.h"
#include "network/event_apply.h"
#include "network/peer_outbox.h"
#include "network/receive_journal.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/ini.h"
#include "platform/window/message_box.h"

namespace tikora {

namespace {

constexpr const char* kSection = "Network";
constexpr size_t kEntryMax = 63;

std::string IniFile() { return WorkFilePath("Tikora.ini"); }

int IniInt(const char* key, int def) { return platform::ProfileGetInt(kSection, key, def, IniFile()); }

// A null `value` is handed on as no value at all, not as an empty text. WriteNetworkSettings
// relies on the difference when it clears the numbered rows before writing those in use.
void IniWrite(const std::string& key, const char* value) {
  platform::ProfileWriteString(kSection, key, value ? std::optional<std::string_view>(value)
                                                    : std::nullopt,
                               IniFile());
}

void IniWriteInt(const char* key, int value) {
  char text[16];
  snprintf(text, sizeof text, "%d", value);
  IniWrite(key, text);
}

// Rows count from 0 in the tables but from 1 in the settings file: index 0 with "Send_IP_%d" gives
// "Send_IP_1".
std::string KeyOf(const char* pattern, int index) {
  char key[24];
  snprintf(key, sizeof key, pattern, index + 1);
  return key;
}

// The entry text from `text` or the settings file, cut to what was ever read of it.
std::string EntryText(const char* pattern, int index, const char* text) {
  // A non-null `text` wins even when it is empty; the settings file is read only for a null one.
  std::string entry = text ? text : platform::ProfileGetString(kSection, KeyOf(pattern, index), "", IniFile());
  // Whatever stands after the 63rd character is unseen by the parsers, so a word such as "Open"
  // must come before that.
  if (entry.size() > kEntryMax) entry.resize(kEntryMax);
  return entry;
}

std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

struct DeviceName {
  int code;
  const char* name;
};
// The names are CP1252 bytes. GetNetDeviceName returns the position in this table, so reordering
// the rows changes its results. Code 129 is what Reset and InitNetwork give a row without a
// device.
constexpr DeviceName kDeviceNames[] = {
    {129, " -ei mit\xe4\xe4n-"},  {150, "ATU-X, ICcontrol"}, {139, "Omega Powertime"},
    {144, "Timy, Alge"},    {147, "KES, Biathlon"},    {148, "ECB, emit"},
    {158, "Datepron taulu"}, {159, "Tagien lukija"},
};

bool Connected(platform::SocketHandle s) { return s != platform::kNoSocket; }

}  // namespace

// Callers pass UTF-8; label and text are both turned into CP1252 before they reach the log.
void LogNet(const char* label, const std::string& utf8Text) {
  AppendLog(platform::Utf8ToCp1252(label).c_str(), platform::Utf8ToCp1252(utf8Text).c_str());
}

namespace {

// A dropped peer lights the network lamp red and says so in the status bar; the lamp
// goes out when every peer is back.
void ShowPeerStateOnMainWindow(const std::string& text, bool down) {
  // No peers are counted here: the caller must keep `down` true while some peer is still lost,
  // because one call with false frees the lamp. A lamp of -1 means none is held, so repeated drops
  // reuse the first one.
  NetworkState& net = Network();
  PostStatusText(text, 4);
  if (down && net.lamp < 0) net.lamp = AllocLamp(0, kLampError);
  if (down && net.lamp >= 0) SetLampState(net.lamp, kLampError);
  if (!down && net.lamp >= 0) {
    FreeLamp(net.lamp);
    net.lamp = -1;
  }
}

}  // namespace

// Reset sets the same two handlers again, so a changed default has to go in both places.
NetworkState::NetworkState() {
  applyReceivedBlock = ApplyReceivedBlock;
  showPeerState = ShowPeerStateOnMainWindow;
}

// The threads are stopped before anything is cleared, since they work on these same rows.
// Handlers, limits and waits that were replaced at run time return to their defaults too.
void NetworkState::Reset() {
  StopNetworkThreads();
  settings = NetworkSettings{};
  queuedOwn = 0;
  startedNotices.clear();
  servingCopy = false;
  waitingForCopy.clear();
  for (SendPeer& p : sendPeers) {
    p.window = 0;
    p.socket = platform::kNoSocket;
    p.address = 0;
    // -1 stands for a row not marked open; InitNetwork puts 0 here for an entry that says "Open".
    p.blocksSent = -1;
    p.port = 0;
    p.all = 0;
    p.peerClosed = false;
    p.failureShown = false;
    p.outbox.clear();
    p.nextSequence = 1;
    p.run = 0;
    p.outboxOverflowed = false;
    // Descriptor 0 is a valid one, hence the test against -1 as "no file". Closing leaves the
    // outbox file itself on disk; only the copy in memory is dropped.
    if (p.outboxFile >= 0) close(p.outboxFile);
    p.outboxFile = -1;
    p.outboxPath.clear();
    p.dropped = false;
    p.peerRun = 0;
  }
  for (ReceivePeer& r : receivePeers) {
    r.window = 0;
    r.socket = platform::kNoSocket;
    r.blocksReceived = 0;
    r.started = 0;
    r.address = kNoAddress;
    r.peerRun = 0;
  }
  for (TagReaderEntry& t : tagReaders) {
    t.window = 0;
    t.socket = platform::kNoSocket;
    t.packets = 0;
    t.modelCode = 0;
    t.started = 0;
    t.address = kNoAddress;
    t.codeLetter = 0;
    t.timeFlag = 0;
  }
  for (NetDeviceEntry& d : netDevices) {
    d.address = kNoAddress;
    d.polling = 0;
    d.socket = platform::kNoSocket;
    d.window = 0;
    // -1 is a row without a usable entry, 0 one that is set but not started, and 1 one that is to
    // be started.
    d.state = -1;
    d.port = 0;
    d.deviceType = 129;
    d.lamp = 0;
    d.channel = 0;
  }
  sendBound = 0;
  initResult = -1;
  netDevicesRunning = 0;
  for (ListenerRecord* l : {&listener, &tagListener}) {
    l->window = 0;
    l->port = 0;
    l->started = 0;
    // A signal still raised from the stop above would otherwise be met by the next listener.
    l->shutdown.Clear();
    l->rowFreed.Clear();
  }
  mainWindow = 0;
  readReceiverWindow = 0;
  bounds = BlockBounds{};
  connectWaitMs = 10000;
  copyIdleMs = 60000;
  settingsPage = 0;
  xmlSheetPage = 0;
  xmlBuffers = XmlRecordBuffers{};
  copyRow = -1;
  copyStop.Clear();
  bindAddress = 0;
  applyReceivedBlock = ApplyReceivedBlock;
  formatTagReport = nullptr;
  lastSentByKey.clear();
  // The lamp has to be freed while its number is still known; 0 is a valid lamp.
  if (lamp >= 0) FreeLamp(lamp);
  lamp = -1;
  showPeerState = ShowPeerStateOnMainWindow;
  reconnectMaxMs = 8000;
  reconnectFirstMs = 250;
  outboxLimit = 200000;
  outboxCompetition.clear();
  ResetJournal();
}

// Built at the first call and shared by every caller. The language guards only the construction,
// so access to the fields from several threads needs its own care.
NetworkState& Network() {
  static NetworkState state;
  return state;
}

// Returns the port (1 to 65535), 0 when a host name could not be resolved, or -1 when the entry is
// unusable. "relay:1500 Open All" gives 1500, with `open` true and the row's `all` at 1. With a
// non-null `text` only the address and port are parsed: the row is not touched and `open` stays
// false.
int ReadSendPeer(int index, uint32_t* address, const char* text, bool* open) {
  std::string entry = EntryText("Send_IP_%d", index, text);
  if (open) *open = false;
  if (entry.size() < 2 || entry.size() < 4) return -1;
  size_t i = 0;
  while (i < entry.size() && entry[i] == ' ') ++i;
  size_t hostEnd = entry.find_first_of(" :/", i);
  if (hostEnd == std::string::npos) hostEnd = entry.size();
  std::string host = entry.substr(i, hostEnd - i);
  if (host.empty()) return -1;
  // A missing, unreadable or out-of-range port falls back to this one: "relay:70000" gives 1440.
  int port = 1440;
  size_t j = hostEnd;
  while (j < entry.size() && entry[j] == ' ') ++j;
  if (j < entry.size() && (entry[j] == ':' || entry[j] == '/')) {
    // atoi skips leading spaces and stops at the first non-digit, so both ":1500 Open" and ": 1500
    // Open" give 1500.
    int value = atoi(entry.c_str() + j + 1);
    if (value > 0 && value <= 65535) port = value;
  }
  if (!text) {
    // This is stored before the host is checked, so the row's `all` can change even when the call
    // then returns 0 or -1.
    Network().sendPeers[static_cast<size_t>(index)].all =
        entry.find("All") != std::string::npos ? 1 : Network().settings.defaultAll;
    if (open) *open = entry.find("Open") != std::string::npos;
  }
  // A leading letter makes it a name to look up; anything else must parse as a numeric IPv4
  // address.
  if (isalpha(static_cast<unsigned char>(host[0]))) {
    if (!platform::ResolveIPv4(host, address)) return 0;
    return port;
  }
  if (!platform::ParseIPv4(host, address)) return -1;
  return port;
}

// Returns 0, or -1 to -5 for the check that failed: nearly empty, too short, no colon, no comma
// after it, bad address. An address followed by " :T, Yes, C" gives code 'T', time flag 3 and
// model 'C'. The code, flag and model are written only once the address has parsed, so callers set
// them beforehand.
int ReadTagReaderEntry(int index, uint32_t* address, const char* text, char* code, int* timeFlag,
                       char* model) {
  std::string entry = EntryText("Tag_IP_%d", index, text);
  if (entry.size() < 2) return -1;
  if (entry.size() < 4) return -2;
  size_t colon = entry.find(':');
  if (colon == std::string::npos) return -3;
  size_t comma = entry.find(',', colon);
  if (comma == std::string::npos) return -4;
  if (!platform::ParseIPv4(Trim(std::string_view(entry).substr(0, colon)), address)) return -5;
  std::string letter = Trim(std::string_view(entry).substr(colon + 1, comma - colon - 1));
  *code = letter.empty() ? 'T' : letter[0];
  size_t next = comma + 1;
  while (next < entry.size() && entry[next] == ' ') ++next;
  *timeFlag = next < entry.size() && (entry[next] == 'Y' || entry[next] == 'y') ? 3 : 0;
  *model = 0;
  // The model is optional: without a second comma, or with nothing after it, it stays 0.
  size_t second = entry.find(',', next);
  if (second != std::string::npos) {
    std::string m = Trim(std::string_view(entry).substr(second + 1));
    if (!m.empty()) *model = m[0];
  }
  return 0;
}

// Returns the count in the fourth field, 0 when there is none, or -1 for an unusable entry. An
// address followed by " :4001, 144, 2" gives port 4001, type 144 and the result 2. The row is
// written only after the address and port have passed, so a rejected entry leaves it as it was.
int ReadSerialServerEntry(int index, const char* text) {
  std::string entry = EntryText("Ser_IP_%d", index, text);
  if (entry.size() < 4) return -1;
  std::vector<std::string> fields;
  size_t i = 0;
  while (i < entry.size()) {
    size_t end = entry.find_first_of(",: ", i);
    if (end == std::string::npos) end = entry.size();
    // Empty pieces are dropped, so separators in a row such as " :" or ", " count as one break.
    if (end > i) fields.push_back(entry.substr(i, end - i));
    i = end + 1;
  }
  uint32_t address = 0;
  if (fields.size() < 3 || !platform::ParseIPv4(fields[0], &address)) return -1;
  int port = atoi(fields[1].c_str());
  int type = atoi(fields[2].c_str());
  if (port <= 0 || port > 65535) return -1;
  NetDeviceEntry& d = Network().netDevices[static_cast<size_t>(index)];
  d.address = address;
  d.port = static_cast<uint16_t>(port);
  d.deviceType = type;
  // Type 158 gives 0 even when a count is written, so InitNetwork never marks it to be started.
  if (fields.size() < 4 || type == 158) return 0;
  return atoi(fields[3].c_str());
}

// Sets up the entry only: thread, socket and window are untouched, which is why InitNetwork passes
// over rows whose thread can still be joined.
void SetNetDeviceEntry(int index, int deviceType, uint32_t address, uint16_t port) {
  NetDeviceEntry& d = Network().netDevices[static_cast<size_t>(index)];
  d.deviceType = deviceType;
  d.address = address;
  d.port = port;
  d.polling = 0;
  d.startPolling = 0;
  d.state = 0;
}

// `name` is set in both cases; an unknown type gets a general name and the result -1.
int GetNetDeviceName(int deviceType, std::string* name) {
  for (size_t i = 0; i < std::size(kDeviceNames); ++i) {
    if (kDeviceNames[i].code == deviceType) {
      *name = kDeviceNames[i].name;
      return static_cast<int>(i);
    }
  }
  *name = "Outo laite";
  return -1;
}

// The name shown follows the `deviceType` argument, not the type stored in the row.
std::string FormatNetDeviceLine(int index, int deviceType) {
  const NetDeviceEntry& d = Network().netDevices[static_cast<size_t>(index)];
  std::string name;
  GetNetDeviceName(deviceType, &name);
  char text[160];
  snprintf(text, sizeof text, "%s:%d %s %d kpl (%s)", platform::FormatIPv4(d.address).c_str(),
           d.port, NetDeviceConnected(d) ? "Open" : "Free", NetDeviceEventsOf(d), name.c_str());
  return text;
}

// WriteNetworkSettings saves this very line, so ReadSendPeer must be able to read it. In "address
// : 1440 Open All" the host ends at the first space, the spaces up to the colon are skipped, and
// the port and both words are found after it.
std::string FormatSendPeerLine(int index) {
  const SendPeer& p = Network().sendPeers[static_cast<size_t>(index)];
  char text[96];
  snprintf(text, sizeof text, "%s : %d %s %s", platform::FormatIPv4(p.address).c_str(), p.port,
           Connected(p.socket) || p.dropped ? "Open" : "Free", p.all ? "All" : "Own");
  return text;
}

// The packet must hold at least four bytes: it begins with the sender's address in the same byte
// order as the table. Unused rows hold kNoAddress, so a packet with that value must not match
// them. A known reader's letter comes with the clock time if its time flag is set, otherwise with
// 0; an unknown sender gives 'E' and the clock time.
char FindTagReaderCode(const unsigned char* packet, int32_t* time) {
  uint32_t address;
  memcpy(&address, packet, 4);
  for (const TagReaderEntry& t : Network().tagReaders) {
    if (t.address != address || address == kNoAddress) continue;
    // A reader that connected without being configured has no letter of its own.
    if (t.codeLetter == 0) break;
    *time = t.timeFlag ? GetClockTime(kPrecisionHundredths) : 0;
    return t.codeLetter;
  }
  *time = GetClockTime(kPrecisionHundredths);
  return 'E';
}

// The second arguments are the values used when a key is missing. "Tapahtumat" is read here but
// not written by WriteNetworkSettings.
void ReadNetworkSettings() {
  NetworkSettings& s = Network().settings;
  s.port = IniInt("Portti", 1440);
  s.ackImmediate = IniInt("Kuittaus", 0) != 0;
  s.ackForward = IniInt("Jatko", 0) != 0;
  s.monitor = IniInt("Seuranta", 0) != 0;
  s.tagMonitor = IniInt("TagSeuranta", 0) != 0;
  s.tagPort = IniInt("TagPortti", 20001);
  s.serMonitor = IniInt("SerSerSeuranta", 0) != 0;
  s.defaultAll = IniInt("Tapahtumat", 0) != 0 ? 1 : 0;
  s.clock = IniInt("Aika", 1);
  s.serPolling = IniInt("SerPolling", 0);
}

// Fills the tables but connects nothing. The general settings come first because the send peer
// rows take their default for `all` from them. It can be called again while connections run, since
// each loop passes over its live rows.
int InitNetwork() {
  NetworkState& net = Network();
  ReadNetworkSettings();
  for (ReceivePeer& r : net.receivePeers) {
    if (r.running) continue;  // a live connection keeps its row
    r.blocksReceived = 0;
    r.address = kNoAddress;
  }
  net.netDevicesRunning = 0;
  for (int i = 0; i < kNetDeviceCount; ++i) {
    NetDeviceEntry& d = net.netDevices[static_cast<size_t>(i)];
    if (d.thread.joinable()) continue;
    // The row is emptied before it is read, as a missing or bad entry writes nothing and would
    // leave the old device in place. State -1 then stands unless the entry proves usable.
    SetNetDeviceEntry(i, 129, kNoAddress, 0);
    d.state = -1;
    d.window = 0;
    d.socket = platform::kNoSocket;
    int polling = ReadSerialServerEntry(i, nullptr);
    // A count of 1 or more marks the device to be started, 0 keeps it set but idle, and a negative
    // result leaves the row unused.
    if (polling >= 1) {
      d.polling = polling;
      d.startPolling = polling;
      d.state = 1;
    } else if (polling == 0) {
      d.state = 0;
    }
  }
  for (int i = 0; i < kTagReaderCount; ++i) {
    TagReaderEntry& t = net.tagReaders[static_cast<size_t>(i)];
    if (t.running) continue;
    uint32_t address = 0;
    char code = 0, model = 0;
    int flag = 0;
    if (ReadTagReaderEntry(i, &address, nullptr, &code, &flag, &model) == 0) {
      t.address = address;
      t.codeLetter = code;
      t.timeFlag = flag;
      t.modelCode = model == 'C' ? 1581 : model == 'I' ? 1580 : 0;
    } else {
      t.address = kNoAddress;
      t.codeLetter = 0;
      t.timeFlag = 0;
      t.modelCode = 0;
    }
    t.packets = 0;
  }
  net.sendBound = 0;
  for (int i = 0; i < kSendPeerCount; ++i) {
    SendPeer& p = net.sendPeers[static_cast<size_t>(i)];
    if (Connected(p.socket)) continue;
    // Needed before the read, because an entry that is too short returns before `all` is set.
    p.all = net.settings.defaultAll;
    uint32_t address = 0;
    bool open = false;
    int port = ReadSendPeer(i, &address, nullptr, &open);
    if (port >= 1) {
      p.address = address;
      p.port = static_cast<uint16_t>(port);
    } else {
      // An unresolved name (0) and a bad entry (-1) end alike: port 0 marks the row as unused.
      p.address = 0;
      p.port = 0;
    }
    p.blocksSent = open ? 0 : -1;
  }
  net.initResult = 0;
  return 0;
}

// Each numbered group is cleared whole before its rows are written, so a removed row does not come
// back at the next start. Rows keep their numbers, gaps included.
int WriteNetworkSettings() {
  NetworkState& net = Network();
  const NetworkSettings& s = net.settings;
  IniWriteInt("Portti", s.port);
  IniWriteInt("Kuittaus", s.ackImmediate);
  IniWriteInt("Jatko", s.ackForward);
  IniWriteInt("Seuranta", s.monitor);
  IniWriteInt("TagSeuranta", s.tagMonitor);
  IniWriteInt("TagPortti", s.tagPort);
  IniWriteInt("SerSerSeuranta", s.serMonitor);
  IniWriteInt("Aika", s.clock);

  int active = 0;
  for (int i = 0; i < kSendPeerCount; ++i) IniWrite(KeyOf("Send_IP_%d", i), nullptr);
  for (int i = 0; i < kSendPeerCount; ++i) {
    const SendPeer& p = net.sendPeers[static_cast<size_t>(i)];
    if (p.port == 0) continue;
    // A peer lost and being tried again is still the operator's connection ("Open"): the
    // next start connects it again and sends it what it has not got.
    IniWrite(KeyOf("Send_IP_%d", i), FormatSendPeerLine(i).c_str());
    // One that keeps changes for it (closed, never reached) is the sending role's too: the
    // next start keeps its outbox.
    if (Connected(p.socket) || p.dropped || PendingBlockCount(i) > 0) ++active;
  }
  IniWriteInt("Active", active);

  for (int i = 0; i < kTagReaderCount; ++i) IniWrite(KeyOf("Tag_IP_%d", i), nullptr);
  for (int i = 0; i < kTagReaderCount; ++i) {
    const TagReaderEntry& t = net.tagReaders[static_cast<size_t>(i)];
    // A reader that connected without being configured has no letter and is not saved as an entry.
    if (t.address == kNoAddress || t.codeLetter == 0) continue;
    char text[64];
    snprintf(text, sizeof text, "%s :%c, %s, %c ", platform::FormatIPv4(t.address).c_str(),
             t.codeLetter, t.timeFlag ? "Yes" : "No", t.modelCode == 1581 ? 'C' : 'I');
    IniWrite(KeyOf("Tag_IP_%d", i), text);
  }

  int polling = 0;
  for (int i = 0; i < kNetDeviceCount; ++i) IniWrite(KeyOf("Ser_IP_%d", i), nullptr);
  for (int i = 0; i < kNetDeviceCount; ++i) {
    NetDeviceEntry& d = net.netDevices[static_cast<size_t>(i)];
    // A device whose thread could not connect is still the operator's entry: it keeps its
    // address (only removing it clears that) and is written back.
    if (NetDeviceStateOf(d) < 0 && !NetDeviceStartFailed(d) && (d.address == kNoAddress || d.startPolling < 1))
      continue;
    // InitNetwork starts a device only for a count of at least 1. So a connected device whose
    // count is 0 is written with 1, and one offline now at 2 but set to start at 5 is written with
    // 5.
    int count = NetDeviceEventsOf(d);
    if (NetDeviceConnected(d)) {
      // A connected device always starts again at the next start-up.
      count = std::atomic_ref<int>(d.polling).fetch_add(1) + 1;
      ++polling;
    } else if (count < d.startPolling) {
      // Offline this session: it starts again as it was set to.
      count = d.startPolling;
    }
    char text[64];
    snprintf(text, sizeof text, "%s :%d, %d, %d", platform::FormatIPv4(d.address).c_str(), d.port,
             d.deviceType, count);
    IniWrite(KeyOf("Ser_IP_%d", i), text);
  }
  // With no device reached this session the role stays as the operator set it.
  IniWriteInt("SerPolling", polling > 0 ? polling : s.serPolling);
  IniWriteInt("Listening", net.listener.running ? 1 : 0);
  IniWriteInt("TagListening", net.tagListener.running ? 1 : 0);
  return 0;
}

// Waits for each thread to end before going on to the next, so it must not be called from a
// device's own thread, which would wait for itself.
void StopNetDevices() {
  NetworkState& net = Network();
  for (NetDeviceEntry& d : net.netDevices) {
    // A thread that gave up (state -1) has ended but is still joined here.
    if (!d.thread.joinable()) continue;
    // Raised before the join, which would otherwise wait for a thread nobody had asked to end.
    if (d.shutdown) d.shutdown->Raise();
    d.thread.join();
  }
  net.netDevicesRunning = 0;
}

void ShowSocketError(platform::Hwnd window, int code, const char* caption) {
  platform::MessageBox(window, platform::SocketErrorText(code), caption,
                       platform::MB_OK | platform::MB_ICONINFORMATION);
}

// The result is -1 on every path and says nothing about success. A failure is shown to the
// operator, except EBADF, which means the descriptor was not open any more.
int CloseSocketGracefully(platform::Hwnd window, platform::SocketHandle socket) {
  if (socket == platform::kNoSocket) return -1;
  int r = platform::CloseGracefully(socket);
  if (r != 0 && r != EBADF) ShowSocketError(window, r, "closesocket");
  return -1;
}

// The form for callers with an operator at hand: a failure appears in a message box, converted
// from UTF-8 to the CP1252 the box is given.
platform::SocketHandle ConnectToAddress(uint32_t address, uint16_t port) {
  return ConnectToAddress(address, port, [](const std::string& text, const char* caption) {
    platform::MessageBox(0, platform::Utf8ToCp1252(text), caption,
                         platform::MB_OK | platform::MB_ICONINFORMATION);
  });
}

// Blocks the calling thread for the connect, bounded by `connectWaitMs` (10000 after Reset, ten
// seconds). On failure it calls `notice` on that same thread and returns kNoSocket; an empty
// `notice` keeps the failure silent, so the caller must test the handle.
platform::SocketHandle ConnectToAddress(uint32_t address, uint16_t port, const ConnectNotice& notice) {
  int error = 0;
  platform::SocketHandle s = platform::ConnectTcp(address, port, Network().connectWaitMs, &error,
                                                    Network().bindAddress);
  if (s == platform::kNoSocket && notice) notice(platform::SocketErrorText(error), "MakeConnection");
  return s;
}

}  // namespace tikora
