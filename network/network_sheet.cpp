/*
 * Runs the network settings sheet: four dialog pages for receiving from workstations, sending to
 * them, serial-port servers and tag readers. The pages work directly on the shared state that
 * Network() returns. A page fills its controls when it becomes active, and stores its settings
 * when it is left or the sheet is applied, while its buttons act at once on the peer, device and
 * reader tables. List items carry their table row as item data, so a selection leads back to a row
 * whatever its place in the list. The device page works through replaceable functions held by
 * NetDeviceControl().
 */
#include "network/network_sheet.h"

#include <ifaddrs.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/time_value.h"
#include "network/change_distribution.h"
#include "network/connection_threads.h"
#include "network/dialog_templates.h"
#include "network/event_output.h"
#include "network/output_ports.h"
#include "network/peer_outbox.h"
#include "network/peer_tables.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/property_sheet.h"
#include "platform/window/window.h"

namespace tikora {

using platform::Hwnd;
using platform::LParam;
using platform::LResult;
using platform::WParam;

namespace {

// These numbers are also positions: ShowNetworkSettings builds its pages in this order, and
// PageNotice saves the number as the page to open first next time. A page moved here must be moved
// there too.
enum : int {
  kPageServer = 0,
  kPageClient = 1,
  kPageSerial = 2,
  kPageTag = 3,
};

// Control numbers belong to their page, and the pages reuse them. 1278 is the port field on the
// server and tag pages, the add button on the sending page and the settings button on the device
// page; 1279 is a button on two pages and the code field on the tag page. Check the page's own
// procedure before using one of these.
constexpr int kMessageField = 1373;
constexpr int kList = 1220;
constexpr int kAddressList = 1221;
constexpr int kNameField = 1198;
constexpr int kPortField = 1278;
constexpr int kMonitorBox = 1409;
constexpr int kAckBox = 1410;

void Say(Hwnd page, const std::string& text) { platform::SetDlgItemText(page, kMessageField, text); }

bool Checked(Hwnd page, int id) { return platform::IsDlgButtonChecked(page, id) != 0; }

// The page's parent is the sheet, and the sheet's owner is the window that opened it. Without an
// owner the main window kept in the network state is used.
Hwnd MainOf(Hwnd page) {
  const Hwnd owner = platform::GetOwner(platform::GetParent(page));
  return owner ? owner : Network().mainWindow;
}

// The name stays empty when the host name can't be read, which clears the field.
void ShowHost(Hwnd page) {
  std::string name;
  ListLocalAddresses(&name, page, kAddressList);
  platform::SetDlgItemText(page, kNameField, name);
}

// A port field's value, kept when the field holds no port.
void ReadPortField(Hwnd page, int* port) {
  // Accepted values are 1 to 65535. An empty field, 0 or 70000 leaves *port as it was, so a page
  // can be left with a bad entry without losing the port in use.
  bool ok = false;
  const int value = platform::GetDlgItemInt(page, kPortField, &ok, false);
  if (ok && value > 0 && value <= 65535) *port = value;
}

// Notifications common to the pages: the page number shown last, and whether the page
// stores itself now.
enum class Notice { None, Active, Leave };
// The page procedures return 1 for WM_NOTIFY whatever comes back from here; the real answer to the
// sheet goes through SetDlgMsgResult. Leaving and applying both give Leave, so one closing of the
// sheet may store a page twice, and storing must bear being repeated.
Notice PageNotice(Hwnd page, LParam lParam, int number) {
  const auto* n = reinterpret_cast<const platform::PsNotify*>(lParam);
  switch (n->hdr.code) {
    case platform::PSN_SETACTIVE:
      Network().settingsPage = number;
      return Notice::Active;
    case platform::PSN_KILLACTIVE:
    case platform::PSN_APPLY:
      platform::SetDlgMsgResult(page, platform::PSNRET_NOERROR);
      return Notice::Leave;
    case platform::PSN_QUERYCANCEL:
      // A result of 0 lets the cancel go ahead. None is returned, so this notice stores nothing.
      platform::SetDlgMsgResult(page, 0);
      return Notice::None;
    default:
      return Notice::None;
  }
}

// ---- receiving ----

// " työasema <run>" once the workstation told who it is; a workstation is known by that,
// not by its address (several may share one).
std::string Identity(uint32_t run) {
  if (run == 0) return {};
  char text[32];
  // The literal is split because "a" is a hex digit: written together, \xf6a would be read as one
  // escape. Run 0x1A2B gives " työasema 00001A2B", 18 characters, well within the buffer.
  snprintf(text, sizeof text, " ty\xf6" "asema %08X", run);
  return text;
}

// A workstation that only receives reaches nobody with its own changes: its page says so.
void TellWhomChangesReach(Hwnd page) {
  bool any = false;
  // A row counts when it has both an address and a port, connected or not. One such row is enough,
  // and the empty text then clears an earlier warning from the field.
  for (const SendPeer& p : Network().sendPeers) any = any || (p.address != 0 && p.port != 0);
  platform::SetDlgItemText(page, 1373, any ? std::string()
                                           : std::string("Ei l\xe4hetysyhteyksi\xe4: t\xe4m\xe4n ty\xf6" "aseman muutokset "
                                                         "eiv\xe4t l\xe4hde muille"));
}

void FillServerPage(Hwnd page) {
  const NetworkState& net = Network();
  TellWhomChangesReach(page);
  ShowHost(page);
  platform::SetDlgItemInt(page, kPortField, net.settings.port);
  // The box is the reverse of the setting: checked means clock 0. StoreServerPage turns it back
  // the same way.
  platform::CheckDlgButton(page, 1236, net.settings.clock == 0 ? 1 : 0);
  platform::CheckDlgButton(page, kAckBox, net.settings.ackForward ? 1 : 0);
  platform::CheckDlgButton(page, kMonitorBox, net.settings.monitor ? 1 : 0);
  platform::EnableDlgItem(page, 1173, !net.listener.running);
}

void StoreServerPage(Hwnd page) {
  NetworkSettings& s = Network().settings;
  ReadPortField(page, &s.port);
  s.clock = Checked(page, 1236) ? 0 : 1;
  s.ackForward = Checked(page, kAckBox);
  s.monitor = Checked(page, kMonitorBox);
}

// The list is made anew on request and shows the rows whose connection is running, with the number
// of blocks received in brackets. The message field is written again as well, so it follows
// changes made on the sending page.
void ListReceivers(Hwnd page) {
  const Hwnd list = platform::GetDlgItem(page, kList);
  platform::ListBoxResetContent(list);
  for (const ReceivePeer& r : Network().receivePeers) {
    if (!r.running) continue;
    char line[64];
    snprintf(line, sizeof line, "%s (%d)", platform::FormatIPv4(r.address).c_str(), r.blocksReceived.load());
    platform::ListBoxAddString(list, line + Identity(r.peerRun));
  }
  TellWhomChangesReach(page);
}

// Nothing is filled in at WM_INITDIALOG. The controls get their values when the page becomes
// active, so coming back to the page shows the current state.
LResult ServerPageProc(Hwnd page, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case platform::WM_INITDIALOG:
      return 1;
    case platform::WM_NOTIFY:
      switch (PageNotice(page, lParam, kPageServer)) {
        case Notice::Active: FillServerPage(page); break;
        case Notice::Leave: StoreServerPage(page); break;
        case Notice::None: break;
      }
      return 1;
    case platform::WM_COMMAND:
      switch (platform::LowWord(wParam)) {
        case 1173:
          // Stored first, so that the listener starts with the port now in the field, not the one
          // from when the page was opened.
          StoreServerPage(page);
          StartReceiving(MainOf(page));
          // The button follows the running flag after the attempt: if the listener did not start,
          // it can be pressed again.
          platform::EnableDlgItem(page, 1173, !Network().listener.running);
          return 1;
        case 1175:
          ListReceivers(page);
          return 1;
        case 1176:
          StopReceiving();  // joins the listener and its receive threads
          platform::EnableDlgItem(page, 1173, !Network().listener.running);
          return 1;
        default:
          return 0;
      }
    default:
      return 0;
  }
}

// ---- sending ----

// A row being connected counts: the changes made meanwhile are kept for it.
bool IsConnected(int row) {
  const SendPeer& p = Network().sendPeers[static_cast<size_t>(row)];
  return p.socket != platform::kNoSocket || p.connecting;
}

// The sending page while it is open: a connect that ends refills its list.
Hwnd openClientPage = 0;

// How many changes a peer not connected has waiting for it.
std::string Waiting(size_t kept) { return kept > 0 ? ", odottaa " + std::to_string(kept) : std::string(); }

// Rebuilds the list from the table and keeps the operator's selection. The chosen rows are noted
// by table row before the list is emptied, because unused rows are skipped and a row's place in
// the list can shift.
void FillSendPeerList(Hwnd page) {
  const Hwnd list = platform::GetDlgItem(page, kList);
  std::vector<int> chosen;
  for (int item : platform::ListBoxGetSelItems(list))
    chosen.push_back(static_cast<int>(platform::ListBoxGetItemData(list, item) & 0xFFFF));
  platform::ListBoxResetContent(list);
  for (int i = 0; i < kSendPeerCount; ++i) {
    const SendPeer& p = Network().sendPeers[static_cast<size_t>(i)];
    if (p.address == 0) continue;
    std::string line = FormatSendPeerLine(i);
    // The suffixes are tried in order: connecting, then dropped, then closed. A row without a
    // socket counts as closed when its count is negative, as CloseSelected leaves it, or when
    // changes wait for it; 3 waiting gives " (suljettu, odottaa 3)". A new row with count 0 and
    // nothing waiting gets no suffix.
    const size_t kept = PendingBlockCount(i);
    // Each state in words of its own: a dropped peer (Open, tried again) is never read
    // as one the operator closed (Free).
    if (p.connecting) line += " (yhdistet\xe4\xe4n)";
    else if (p.dropped) line += " (poikki, yritet\xe4\xe4n uudelleen" + Waiting(kept) + ")";
    else if (p.socket == platform::kNoSocket && (p.blocksSent < 0 || kept > 0))
      line += " (suljettu" + Waiting(kept) + ")";
    const int at = platform::ListBoxAddString(list, line);
    // The row goes in the low 16 bits and the All choice above them: row 2 with All is 2 + 65536 =
    // 65538, and masking with 0xFFFF gives 2 back. ShowSelectedPeer reads both parts.
    platform::ListBoxSetItemData(list, at, i | (p.all << 16));
    if (std::find(chosen.begin(), chosen.end(), i) != chosen.end()) platform::ListBoxSetSel(list, true, at);
  }
}

std::vector<int> SelectedRows(Hwnd page) {
  const Hwnd list = platform::GetDlgItem(page, kList);
  std::vector<int> rows;
  for (int item : platform::ListBoxGetSelItems(list)) {
    rows.push_back(static_cast<int>(platform::ListBoxGetItemData(list, item) & 0xFFFF));
  }
  return rows;
}

uint8_t AllChosen(Hwnd page) { return Checked(page, 1231) ? 1 : 0; }

// The scan bound covers every row in the list, connected or not: each keeps what it has
// to get. With none the network bit goes off.
bool RaiseScanBound() {
  // The bound is one past the highest row in use: with rows 0 and 4 in use it becomes at least 5.
  // It is not lowered while some row is in use, only set to 0 when there is none. The result tells
  // the caller whether there is anyone to send to.
  NetworkState& net = Network();
  int highest = -1;
  for (int i = 0; i < kSendPeerCount; ++i) {
    const SendPeer& p = net.sendPeers[static_cast<size_t>(i)];
    if (IsConnected(i) || p.dropped || (p.address != 0 && p.port != 0)) highest = i;
  }
  if (highest < 0) {
    EventOutputMask() &= static_cast<uint8_t>(~kNetworkOutputBit);
    net.sendBound = 0;
    return false;
  }
  EventOutputMask() |= kNetworkOutputBit;
  if (highest + 1 > net.sendBound) net.sendBound = highest + 1;
  return true;
}

void FillClientPage(Hwnd page) {
  const NetworkState& net = Network();
  ShowHost(page);
  platform::CheckDlgButton(page, kAckBox, net.settings.ackImmediate ? 1 : 0);
  platform::CheckDlgButton(page, kMonitorBox, net.settings.monitor ? 1 : 0);
  // What the rows are: all of them All, or not.
  bool any = false, all = true;
  for (const SendPeer& p : net.sendPeers) {
    if (p.address == 0) continue;
    any = true;
    all = all && p.all;
  }
  // All is shown when every listed row has it. An empty list shows the other choice, since "all"
  // would otherwise hold for no rows.
  platform::CheckRadioButton(page, 1230, 1231, any && all ? 1231 : 1230);
  FillSendPeerList(page);
}

void StoreClientPage(Hwnd page) {
  Network().settings.ackImmediate = Checked(page, kAckBox);
  Network().settings.monitor = Checked(page, kMonitorBox);
  RaiseScanBound();
}

// The address field as a send-peer entry; false (and the message) when it does not do.
bool ParsedAddress(Hwnd page, uint32_t* address, int* port) {
  // Text under four characters gets a message of its own; the rest is left to ReadSendPeer, whose
  // result is the port, and anything below 1 is refused. The outputs may already be written when
  // false is returned, so callers use them only on true.
  const std::string text = platform::GetDlgItemText(page, 1199);
  if (text.size() < 4) {
    Say(page, "Yhteyden osoite on liian lyhyt");
    return false;
  }
  *port = ReadSendPeer(0, address, text.c_str(), nullptr);
  if (*port < 1) {
    Say(page, "Yhteyden osoite on virheellinen");
    return false;
  }
  return true;
}

// Takes the first row whose port is 0, which is how RemoveSelected leaves a row. The address is
// not checked against the other rows, so the same one can be listed twice. The peer is not
// connected here: that takes ConnectSelected.
void AddSendPeer(Hwnd page) {
  uint32_t address = 0;
  int port = 0;
  if (!ParsedAddress(page, &address, &port)) return;
  int row = -1;
  for (int i = 0; i < kSendPeerCount && row < 0; ++i) {
    SendPeer& p = Network().sendPeers[static_cast<size_t>(i)];
    if (p.port != 0) continue;
    p.address = address;
    p.port = static_cast<uint16_t>(port);
    p.blocksSent = 0;
    p.all = AllChosen(page);
    p.peerRun = 0;  // told again by whoever is there
    row = i;
  }
  if (row < 0) return Say(page, "Ei ole en\xe4\xe4 tilaa");
  // In the list: it keeps what is made from now on, until it is removed, in its file.
  OpenOutbox(row);
  // Comes after the address and port are set, since those are what make an unconnected row count
  // towards the bound.
  RaiseScanBound();
  FillSendPeerList(page);
}

// Changes one row in place. A row that is connected or being connected is refused, because its
// address would no longer match the peer at the other end.
void ChangeSendPeer(Hwnd page) {
  const std::vector<int> rows = SelectedRows(page);
  if (rows.empty()) return Say(page, "Ei valittua yhteytt\xe4");
  if (rows.size() > 1) return Say(page, "Valittuna enemm\xe4n kuin yksi yhteys");
  if (IsConnected(rows[0])) return Say(page, "Valittu yhteys on k\xe4yt\xf6ss\xe4");
  uint32_t address = 0;
  int port = 0;
  if (!ParsedAddress(page, &address, &port)) return;
  SendPeer& p = Network().sendPeers[static_cast<size_t>(rows[0])];
  p.address = address;
  p.port = static_cast<uint16_t>(port);
  // Count 0 also takes away the -1 of a closed row, so the new address is not listed as closed
  // unless changes wait for it.
  p.blocksSent = 0;
  p.all = AllChosen(page);
  p.peerRun = 0;
  FillSendPeerList(page);
}

void ShowSelectedPeer(Hwnd page) {
  const Hwnd list = platform::GetDlgItem(page, kList);
  const std::vector<int> items = platform::ListBoxGetSelItems(list);
  // With several rows selected, or none, the fields stay as they are, since they can show just one
  // peer.
  if (items.size() != 1) return;
  const LParam data = platform::ListBoxGetItemData(list, items[0]);
  platform::SetDlgItemInt(page, 1197, static_cast<int>(data & 0xFFFF));
  platform::SetDlgItemText(page, 1199, platform::ListBoxGetText(list, items[0]));
  platform::CheckRadioButton(page, 1230, 1231, (data >> 16) ? 1231 : 1230);
}

void ConnectSelected(Hwnd page) {
  if (platform::ListBoxGetCount(platform::GetDlgItem(page, kList)) == 0) return Say(page, "Yhteysosoitteita ei ole");
  const std::vector<int> rows = SelectedRows(page);
  if (rows.empty()) return Say(page, "Ei valittuja yhteysosoitteita");
  for (int row : rows) {
    SendPeer& p = Network().sendPeers[static_cast<size_t>(row)];
    // A row that already has a socket keeps its count and its All choice; the others start again
    // from 0, which also ends the closed state of -1.
    if (p.socket != platform::kNoSocket) continue;
    p.window = MainOf(page);
    p.all = AllChosen(page);
    p.blocksSent = 0;
  }
  // Only the chosen rows: another row waiting with count 0 stays as it is.
  ConnectSendPeerRows(MainOf(page), rows);
  // Shows the rows as they stand right after the request. When a connect ends,
  // SendPeerConnectEnded fills the list again.
  FillSendPeerList(page);
  RaiseScanBound();
}

// A closed peer is not tried again by itself; it keeps what is made meanwhile, which
// "Yhdist\xe4 valitut" sends it.
void CloseSelected(Hwnd page) {
  for (int row : SelectedRows(page)) {
    EndPeer(row, false);
    // Set after EndPeer. The -1 is what FillSendPeerList reads as closed, even when no changes are
    // waiting.
    Network().sendPeers[static_cast<size_t>(row)].blocksSent = -1;
  }
  FillSendPeerList(page);
}

void RemoveSelected(Hwnd page) {
  for (int row : SelectedRows(page)) {
    // A connected row is passed over, so it must be closed before it can be removed. With a mixed
    // selection the unconnected rows are still removed.
    if (IsConnected(row)) continue;
    EndPeer(row, true);
    SendPeer& p = Network().sendPeers[static_cast<size_t>(row)];
    // Address 0 takes the row out of the list and port 0 makes it free for AddSendPeer; both are
    // needed for the row to be used again.
    p.address = 0;
    p.port = 0;
    p.blocksSent = -1;
    p.peerRun = 0;
  }
  // When the last row has gone, this turns the network bit off and sets the bound to 0.
  RaiseScanBound();
  FillSendPeerList(page);
}

void SendClockSync() {
  // Also a check: with no row in use nothing is announced.
  if (!RaiseScanBound()) return;
  AnnounceEvent('@', 0, GetClockTime(kPrecisionTenths), 0);
}

void SendTestMessage(Hwnd page) {
  if (!RaiseScanBound()) return;
  // The text goes out behind a "!" to the output ports and to the network queue alike. Both depend
  // on the check above, so with no peer in the list the ports do not get it either.
  const std::string record = "!" + platform::GetDlgItemText(page, kMessageField);
  SendToOutputPorts(static_cast<int>(record.size()), record.c_str());
  QueueNetMessage(static_cast<int>(record.size()), record.c_str());
}

LResult ClientPageProc(Hwnd page, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case platform::WM_INITDIALOG:
      openClientPage = page;
      return 1;
    case platform::WM_DESTROY:
      // Cleared only if it still names this page, so that the end of an old page can't wipe the
      // handle of a newer one. SendPeerConnectEnded uses this handle.
      if (openClientPage == page) openClientPage = 0;
      return 0;
    case platform::WM_NOTIFY:
      switch (PageNotice(page, lParam, kPageClient)) {
        case Notice::Active: FillClientPage(page); break;
        case Notice::Leave: StoreClientPage(page); break;
        case Notice::None: break;
      }
      return 1;
    case platform::WM_COMMAND: {
      const Hwnd list = platform::GetDlgItem(page, kList);
      switch (platform::LowWord(wParam)) {
        case 1278: AddSendPeer(page); return 1;
        case 1174: ChangeSendPeer(page); return 1;
        case 1251: ConnectSelected(page); return 1;
        case 1270: CloseSelected(page); return 1;
        case 1277: RemoveSelected(page); return 1;
        // Item -1 means every item in the list: this command clears the whole selection, and the
        // next one selects everything.
        case 1279: platform::ListBoxSetSel(list, false, -1); return 1;
        case 1280: platform::ListBoxSetSel(list, true, -1); return 1;
        case 1232: SendClockSync(); return 1;
        case 1233: SendTestMessage(page); return 1;
        case 1271:
          // The controls are stored first, because the file is written from the settings in
          // memory.
          StoreClientPage(page);
          WriteNetworkSettings();
          return 1;
        case kList:
          if (platform::HighWord(wParam) == platform::LBN_SELCHANGE) ShowSelectedPeer(page);
          return 1;
        default:
          return 0;
      }
    }
    default:
      return 0;
  }
}

// ---- serial-port servers ----

int SelectedDevice(Hwnd page) {
  const Hwnd list = platform::GetDlgItem(page, kList);
  const int item = platform::ListBoxGetCurSel(list);
  if (item < 0) {
    Say(page, "Ei valittua yhteysosoitetta");
    return -1;
  }
  return static_cast<int>(platform::ListBoxGetItemData(list, item) & 0xFFFF);
}

void FillSerialPage(Hwnd page) {
  ShowHost(page);
  platform::CheckDlgButton(page, kMonitorBox, Network().settings.serMonitor ? 1 : 0);
  FillNetDeviceTypeCombo(platform::GetDlgItem(page, 1521), 144);
  // An address already typed is kept, since this function also runs after each add, stop, remove
  // and start.
  if (platform::GetDlgItemText(page, 1199).empty()) platform::SetDlgItemText(page, 1199, "192.168.2.1:3221");
  // Filling the list also brings the shared count of connected devices up to date, so the device
  // commands finish by calling this function.
  Network().netDevicesRunning = FillNetDeviceList(platform::GetDlgItem(page, kList));
}

void AddNetDevice(Hwnd page) {
  const std::string text = platform::GetDlgItemText(page, 1199);
  const size_t colon = text.find(':');
  uint32_t address = 0;
  const int port = colon == std::string::npos ? 0 : atoi(text.c_str() + colon + 1);
  // The order of the tests matters: without a colon the port is 0 and the first test ends the
  // check, so substr is reached only with a real position. Text after the colon that does not
  // start with a number also gives port 0 and is refused.
  if (colon == std::string::npos || port < 1 || port > 65535 || !platform::ParseIPv4(text.substr(0, colon), &address)) {
    return Say(page, "Yhteyden osoite on virheellinen");
  }
  const Hwnd combo = platform::GetDlgItem(page, 1521);
  const int choice = platform::ComboGetCurSel(combo);
  // With nothing chosen in the combo box the type is 129, the one RemoveNetDevice also leaves in a
  // cleared entry.
  const int type = choice < 0 ? 129 : static_cast<int>(platform::ComboGetItemData(combo, choice));
  for (int i = 0; i < kNetDeviceCount; ++i) {
    if (!NetDeviceSlotFree(Network().netDevices[static_cast<size_t>(i)])) continue;
    SetNetDeviceEntry(i, type, address, static_cast<uint16_t>(port));
    NetDeviceControl().setDefaults(type);
    break;
  }
  FillSerialPage(page);
}

void StopNetDevice(Hwnd page) {
  const int row = SelectedDevice(page);
  if (row < 0) return;
  NetDeviceEntry& d = Network().netDevices[static_cast<size_t>(row)];
  // A joinable thread is the sign that there is something to stop, even if the device never got
  // connected.
  if (!d.thread.joinable()) return Say(page, "Yhteys ei ole auki");
  NetDeviceControl().stopThread(row);
  char text[64];
  // The state and the event count are read after the thread has been stopped and before the state
  // is cleared below, so the message shows where the device ended.
  snprintf(text, sizeof text, "Pys\xe4ytetty (%d), tapahtumia oli %d", -d.state, d.polling);
  Say(page, text);
  d.state = 0;
  FillSerialPage(page);
}

void RemoveNetDevice(Hwnd page) {
  const int row = SelectedDevice(page);
  if (row < 0) return;
  NetDeviceEntry& d = Network().netDevices[static_cast<size_t>(row)];
  if (NetDeviceConnected(d)) return Say(page, "Valittu yhteys on k\xe4yt\xf6ss\xe4");
  // A thread that gave up has ended, one still connecting is ended: joined here, the
  // place is free again.
  if (d.thread.joinable()) NetDeviceControl().stopThread(row);
  SetNetDeviceEntry(row, 129, kNoAddress, 0);
  d.state = -1;
  Say(page, "Poistettu");
  FillSerialPage(page);
}

// The device's monitor is a main-menu command of its own.
void MonitorNetDevice(Hwnd page) {
  const int row = SelectedDevice(page);
  if (row < 0) return;
  int command = 0;
  switch (Network().netDevices[static_cast<size_t>(row)].deviceType) {
    // These two types share one monitor command, so the type sent along with the message is what
    // tells them apart.
    case 144:
    case 139: command = 40143; break;
    case 150: command = 40177; break;
    case 148: command = 40123; break;
    case 159: command = 40135; break;
    default: return Say(page, "Toimii vain TIMY:ll\xe4, Powertimell\xe4, ATUX:lla ja ECB:ll\xe4");
  }
  // The monitor is told which device it watches (Timy or Powertime).
  platform::PostMessage(MainOf(page), platform::WM_COMMAND, static_cast<WParam>(command),
                        Network().netDevices[static_cast<size_t>(row)].deviceType);
}

void StartSelectedNetDevice(Hwnd page) {
  const int row = SelectedDevice(page);
  if (row < 0) return;
  NetDeviceEntry& d = Network().netDevices[static_cast<size_t>(row)];
  // A running entry is restarted: its thread is stopped first, never left to run on.
  const NetDeviceControlData& devices = NetDeviceControl();
  devices.stopThread(row);
  d.polling = 0;
  // Defaults are loaded only when the type differs from the one in force, so restarting the same
  // kind of device does not call for them again.
  if (d.deviceType != devices.currentDeviceCode()) devices.setDefaults(d.deviceType);
  Say(page, "K\xe4ynnistys alkaa..");
  devices.startThread(row);
  FillSerialPage(page);
  Say(page, "K\xe4ynnistys p\xe4\xe4ttynyt");
}

void CheckNetDeviceSettings(Hwnd page) {
  const int row = SelectedDevice(page);
  if (row < 0) return;
  const NetDeviceEntry& d = Network().netDevices[static_cast<size_t>(row)];
  // Only a notice: the parameter dialog is opened for a connected device as well.
  if (NetDeviceConnected(d)) Say(page, "Laite on k\xe4yt\xf6ss\xe4, vain tietojen katselu onnistuu");
  NetDeviceControl().editParams(page, d.deviceType);
}

LResult SerialPageProc(Hwnd page, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case platform::WM_INITDIALOG:
      return 1;
    case platform::WM_NOTIFY:
      switch (PageNotice(page, lParam, kPageSerial)) {
        case Notice::Active: FillSerialPage(page); break;
        case Notice::Leave: Network().settings.serMonitor = Checked(page, kMonitorBox); break;
        case Notice::None: break;
      }
      return 1;
    case platform::WM_COMMAND:
      switch (platform::LowWord(wParam)) {
        case 1179: AddNetDevice(page); return 1;
        case 1176: StopNetDevice(page); return 1;
        case 1277: RemoveNetDevice(page); return 1;
        case 1279: MonitorNetDevice(page); return 1;
        case 1173: StartSelectedNetDevice(page); return 1;
        case 1278: CheckNetDeviceSettings(page); return 1;
        case 1522:
          Network().settings.serMonitor = Checked(page, kMonitorBox);
          WriteNetworkSettings();
          Say(page, "Talletettu");
          return 1;
        case 1523: FillSerialPage(page); return 1;
        default: return 0;
      }
    default:
      return 0;
  }
}

// ---- tag readers ----

void FillTagPage(Hwnd page) {
  const NetworkState& net = Network();
  ShowHost(page);
  platform::SetDlgItemInt(page, kPortField, net.settings.tagPort);
  platform::CheckDlgButton(page, kMonitorBox, net.settings.tagMonitor ? 1 : 0);
  platform::EnableDlgItem(page, 1173, !net.tagListener.running);
}

void StoreTagPage(Hwnd page) {
  NetworkSettings& s = Network().settings;
  ReadPortField(page, &s.tagPort);
  s.tagMonitor = Checked(page, kMonitorBox);
}

constexpr int kTestButton = 1178;
constexpr int kTimeBox = 1413;
constexpr int kCodeField = 1279;

// What the tag page keeps while it is the read-receiver window.
struct TagPage {
  Hwnd previousReceiver = 0;
};

char CodeLetter(Hwnd page) {
  const std::string text = platform::GetDlgItemText(page, kCodeField);
  // Only the first character counts: "AB" gives 'A', while an empty field or a leading space gives
  // 'T'.
  return text.empty() || text[0] == ' ' ? 'T' : text[0];  // as a saved entry without one reads back
}

// The code field is visible only while the time box is checked. Hiding it does not empty it, so
// CodeLetter still reads what it holds.
void ShowTimeChoice(Hwnd page) { platform::ShowDlgItem(page, kCodeField, Checked(page, kTimeBox)); }

// The reader's letter, time flag and model into the controls.
void ShowReader(Hwnd page, const TagReaderEntry& t) {
  platform::SetDlgItemText(page, kCodeField, std::string(1, t.codeLetter ? t.codeLetter : 'T'));
  platform::CheckDlgButton(page, kTimeBox, t.timeFlag ? 1 : 0);
  // Any model other than 1581 shows as 1580, so the pair is never left without a choice.
  platform::CheckRadioButton(page, 1580, 1581, t.modelCode == 1581 ? 1581 : 1580);
  ShowTimeChoice(page);
}

// The row of the listed reader with that address, or -1.
int ReaderRow(uint32_t address) {
  for (int i = 0; i < kTagReaderCount; ++i)
    if (Network().tagReaders[static_cast<size_t>(i)].address == address) return i;
  return -1;
}

void SetReaderFromControls(Hwnd page, TagReaderEntry& t) {
  t.codeLetter = CodeLetter(page);
  t.timeFlag = Checked(page, kTimeBox) ? 3 : 0;
  // The stored model code is the number of the radio button itself, so renumbering these buttons
  // would change the meaning of saved values.
  t.modelCode = Checked(page, 1581) ? 1581 : 1580;
}

void ListTagReaders(Hwnd page) {
  const Hwnd list = platform::GetDlgItem(page, kList);
  platform::ListBoxResetContent(list);
  for (int i = 0; i < kTagReaderCount; ++i) {
    const TagReaderEntry& t = Network().tagReaders[static_cast<size_t>(i)];
    if (t.address == kNoAddress) continue;
    char line[64];
    snprintf(line, sizeof line, "%s (%d) %c", platform::FormatIPv4(t.address).c_str(), t.packets.load(),
             t.codeLetter ? t.codeLetter : ' ');
    const int at = platform::ListBoxAddString(list, line);
    platform::ListBoxSetItemData(list, at, i);
    platform::CheckRadioButton(page, 1580, 1581, t.modelCode == 1581 ? 1581 : 1580);
  }
}

bool AddressField(Hwnd page, uint32_t* address) {
  if (platform::ParseIPv4(platform::GetDlgItemText(page, 1199), address)) return true;
  Say(page, "Osoite ei kelpaa");
  return false;
}

void AddTagReader(Hwnd page) {
  uint32_t address = 0;
  if (!AddressField(page, &address)) return;
  const int known = ReaderRow(address);
  if (known >= 0) {
    // For a reader already listed only the code letter is taken. The time flag and the model are
    // changed through ChangeTagReader.
    Network().tagReaders[static_cast<size_t>(known)].codeLetter = CodeLetter(page);
    platform::SetDlgItemText(page, 1197, "Yhteys oli jo");
  } else {
    // A free row is one with no connection that no configured reader holds.
    int row = -1;
    for (int i = 0; i < kTagReaderCount && row < 0; ++i) {
      const TagReaderEntry& t = Network().tagReaders[static_cast<size_t>(i)];
      // Both tests are needed: a reader removed while connected has no address, but its row still
      // runs, and a new reader must not be put there.
      if (!t.running && t.address == kNoAddress) row = i;
    }
    if (row < 0) return Say(page, "Ei ole en\xe4\xe4 tilaa");
    TagReaderEntry& t = Network().tagReaders[static_cast<size_t>(row)];
    t.address = address;
    t.packets = 0;
    SetReaderFromControls(page, t);
  }
  ListTagReaders(page);
}

// Finds the reader by the address in the field, not by the selection, and changes nothing if it
// isn't listed. The packet count is kept.
void ChangeTagReader(Hwnd page) {
  uint32_t address = 0;
  if (!AddressField(page, &address)) return;
  const int row = ReaderRow(address);
  if (row < 0) return;
  SetReaderFromControls(page, Network().tagReaders[static_cast<size_t>(row)]);
  ListTagReaders(page);
}

int SelectedReader(Hwnd page) {
  const Hwnd list = platform::GetDlgItem(page, kList);
  const int item = platform::ListBoxGetCurSel(list);
  if (item < 0) {
    Say(page, "Ei valittua yhteysosoitetta");
    return -1;
  }
  // No mask here, unlike the other lists: ListTagReaders stores the row alone.
  return static_cast<int>(platform::ListBoxGetItemData(list, item));
}

void RemoveTagReader(Hwnd page) {
  const int row = SelectedReader(page);
  if (row < 0) return;
  // A reader still connected keeps its thread; its reads now come as an unknown reader's.
  TagReaderEntry& t = Network().tagReaders[static_cast<size_t>(row)];
  t.address = kNoAddress;
  t.packets = 0;
  Say(page, "Poistettu");
  ListTagReaders(page);
}

void ShowSelectedReader(Hwnd page) {
  const int row = SelectedReader(page);
  if (row < 0) return;
  const TagReaderEntry& t = Network().tagReaders[static_cast<size_t>(row)];
  if (t.address == kNoAddress) return;
  platform::SetDlgItemText(page, 1199, platform::FormatIPv4(t.address));
  ShowReader(page, t);
}

// A packet of a reader while the page is the read-receiver window.
void TakeTagPacket(Hwnd page, LParam lParam) {
  const TagPacket* packet = platform::PayloadValue<TagPacket>(lParam);
  // The first four bytes are the sender's address and the seventh must be a quotation mark. The
  // length test comes before that byte is read.
  if (!packet || packet->bytes.size() < 7 || packet->bytes[6] != '"') return;
  const unsigned char* b = packet->bytes.data();
  // The test button holds the state. While it is disabled, the next packet puts its sender's
  // address in the field and enables it; from then on packets go to the report function, if one is
  // set. Pressing the button disables it again, so the next packet picks a reader anew.
  if (platform::IsWindowEnabled(platform::GetDlgItem(page, kTestButton))) {
    const auto& report = Network().formatTagReport;
    if (report) report(page, kList, b, static_cast<int>(packet->bytes.size()));
    return;
  }
  char address[24];
  snprintf(address, sizeof address, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
  platform::SetDlgItemText(page, 1199, address);
  platform::EnableDlgItem(page, kTestButton, true);
  uint32_t raw = 0;
  // Copied byte by byte, so the number has the same order in memory as the octets printed above,
  // the form in which ReaderRow is expected to find it.
  memcpy(&raw, b, 4);
  const int row = ReaderRow(raw);
  if (row >= 0) ShowReader(page, Network().tagReaders[static_cast<size_t>(row)]);
}

// Makes the page the read receiver, or gives the role back to the window that had it before.
// Either call can be repeated: taking it twice does not record the page as its own predecessor,
// and giving it back does nothing once another window holds the role. Without a TagPage the call
// has no effect.
void BecomeReadReceiver(Hwnd page, bool active) {
  auto* s = reinterpret_cast<TagPage*>(platform::GetUserData(page));
  if (!s) return;
  NetworkState& net = Network();
  if (active && net.readReceiverWindow != page) {
    s->previousReceiver = net.readReceiverWindow;
    net.readReceiverWindow = page;
  } else if (!active && net.readReceiverWindow == page) {
    net.readReceiverWindow = s->previousReceiver;
  }
}

LResult TagPageProc(Hwnd page, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case platform::WM_INITDIALOG:
      platform::SetUserData(page, reinterpret_cast<LParam>(new TagPage));
      platform::CheckRadioButton(page, 1580, 1581, 1580);
      ShowTimeChoice(page);
      return 1;
    case platform::WM_NOTIFY:
      switch (PageNotice(page, lParam, kPageTag)) {
        case Notice::Active:
          FillTagPage(page);
          BecomeReadReceiver(page, true);
          break;
        case Notice::Leave:
          StoreTagPage(page);
          BecomeReadReceiver(page, false);
          break;
        case Notice::None: break;
      }
      return 1;
    case platform::WM_COMMAND:
      switch (platform::LowWord(wParam)) {
        case 1173:
          StoreTagPage(page);
          StartTagReceiving(MainOf(page));
          platform::EnableDlgItem(page, 1173, !Network().tagListener.running);
          return 1;
        case 1176:
          StopTagReceiving();
          platform::EnableDlgItem(page, 1173, !Network().tagListener.running);
          return 1;
        case 1175: ListTagReaders(page); return 1;
        case 1179: AddTagReader(page); return 1;
        case 1177: ChangeTagReader(page); return 1;
        case 1277: RemoveTagReader(page); return 1;
        case kTestButton: platform::EnableDlgItem(page, kTestButton, false); return 1;
        case kTimeBox: ShowTimeChoice(page); return 1;
        case 1180: platform::ListBoxResetContent(platform::GetDlgItem(page, kList)); return 1;
        case 1271:
          StoreTagPage(page);
          WriteNetworkSettings();
          return 1;
        case kList:
          if (platform::HighWord(wParam) == platform::LBN_SELCHANGE) ShowSelectedReader(page);
          return 1;
        case CmdRawTagPacket: TakeTagPacket(page, lParam); return 1;
        default: return 0;
      }
    case platform::WM_DESTROY:
      // Must come before the delete, as it reads the previous receiver from the TagPage. The user
      // data is then set to 0, so that a later call finds no object instead of a deleted one.
      BecomeReadReceiver(page, false);
      delete reinterpret_cast<TagPage*>(platform::GetUserData(page));
      platform::SetUserData(page, 0);
      return 1;
    default:
      return 0;
  }
}

}  // namespace

void SendPeerConnectEnded() {
  // Only raised here: a start-up peer that did not answer keeps its place, as it did.
  NetworkState& net = Network();
  // Searched from the top, so the first row with a socket is the highest: with sockets in rows 1
  // and 3 the bound becomes at least 4. With no socket at all the mask and the bound are left
  // alone.
  for (int i = kSendPeerCount - 1; i >= 0; --i) {
    if (Network().sendPeers[static_cast<size_t>(i)].socket == platform::kNoSocket) continue;
    EventOutputMask() |= kNetworkOutputBit;
    if (i + 1 > net.sendBound) net.sendBound = i + 1;
    break;
  }
  // The handle is checked because a connect can end after the page has gone.
  if (openClientPage != 0 && platform::IsWindow(openClientPage)) FillSendPeerList(openClientPage);
}

// Empties the list and fills it with this machine's IPv4 addresses, one for each interface entry
// that has one. Returns -1 without touching *name when the host name can't be read; if the
// interfaces can't be listed it still returns 0, with the name set and the list empty.
int ListLocalAddresses(std::string* name, Hwnd page, int listId) {
  const Hwnd list = platform::GetDlgItem(page, listId);
  platform::ListBoxResetContent(list);
  // One byte less than the buffer is offered below, so the text ends in a zero even if the name is
  // cut off.
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0) return -1;
  *name = host;
  ifaddrs* all = nullptr;
  if (getifaddrs(&all) != 0) return 0;
  for (ifaddrs* a = all; a; a = a->ifa_next) {
    // An interface entry may have no address at all, so the pointer is tested before the family.
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
    uint32_t address = 0;
    memcpy(&address, &reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr, 4);
    platform::ListBoxAddString(list, platform::FormatIPv4(address));
  }
  freeifaddrs(all);
  return 0;
}

int FillNetDeviceTypeCombo(Hwnd combo, int deviceType) {
  static constexpr int kCodes[] = {129, 150, 139, 144, 147, 148, 158, 159};
  platform::ComboResetContent(combo);
  int chosen = 0;
  int rows = 0;
  for (int code : kCodes) {
    std::string name;
    GetNetDeviceName(code, &name);
    const int at = platform::ComboAddString(combo, name);
    platform::ComboSetItemData(combo, at, code);
    // The selection is kept as the place the combo box returned, not as the device code. A type
    // not in the table leaves place 0 chosen.
    if (code == deviceType) chosen = at;
    ++rows;
  }
  platform::ComboSetCurSel(combo, chosen);
  return rows;
}

// Returns the number of connected devices, which can be lower than the number of lines.
int FillNetDeviceList(Hwnd list) {
  platform::ListBoxResetContent(list);
  int connected = 0;
  for (int i = 0; i < kNetDeviceCount; ++i) {
    const NetDeviceEntry& d = Network().netDevices[static_cast<size_t>(i)];
    const bool failed = NetDeviceStartFailed(d);
    // Entries with a negative state are left out, except those whose start failed: they stay
    // listed with a note so that the operator can see, restart or remove them.
    if (NetDeviceStateOf(d) < 0 && !failed) continue;
    std::string line = FormatNetDeviceLine(i, d.deviceType);
    if (failed) line += " - ei k\xe4ynnistynyt";
    const int at = platform::ListBoxAddString(list, line);
    platform::ListBoxSetItemData(list, at, i | (d.deviceType << 16));
    if (NetDeviceConnected(d)) ++connected;
  }
  return connected;
}

// The fallback functions, built once on first use. Starting a device or editing its parameters
// just tells the operator that it can't be done, and starting returns -2. Stopping does real work,
// since an entry may hold a thread.
NetDeviceControlData& InstalledNetDeviceControl() {
  static NetDeviceControlData control = [] {
    NetDeviceControlData c;
    auto notAvailable = [](Hwnd owner) {
      platform::MessageBox(owner, "Ei ole viel\xe4 toteutettu", "T\xe4t\xe4 laitetta", platform::MB_OK);
    };
    // The helper is captured by value because this function object outlives the initializer in
    // which the helper is a local.
    c.startThread = [notAvailable](int) {
      notAvailable(Network().mainWindow);
      return -2;
    };
    c.stopThread = [](int row) {
      if (row < 0 || row >= kNetDeviceCount) return;
      NetDeviceEntry& entry = Network().netDevices[static_cast<size_t>(row)];
      if (!entry.thread.joinable()) return;
      // The signal has to come before the join, or the join would wait for a thread that was never
      // told to end. An entry without a thread is left alone above, so stopping twice does no
      // harm.
      if (entry.shutdown) entry.shutdown->Raise();
      entry.thread.join();
    };
    c.setDefaults = [](int) {};
    // 0 matches none of the types offered in the combo box, so with these functions in place
    // StartSelectedNetDevice asks for defaults on each start.
    c.currentDeviceCode = [] { return 0; };
    c.editParams = [notAvailable](Hwnd owner, int) {
      notAvailable(owner);
      return 0;
    };
    return c;
  }();
  return control;
}

// Puts the fallback functions back. Called on the fallback set itself it has nothing to copy.
void NetDeviceControlData::Reset() {
  if (this != &InstalledNetDeviceControl()) *this = InstalledNetDeviceControl();
}

// The set in use is a separate copy, so functions replaced here leave the fallback set intact for
// Reset.
NetDeviceControlData& NetDeviceControl() {
  static NetDeviceControlData control = InstalledNetDeviceControl();
  return control;
}

int ShowNetworkSettings(Hwnd owner) {
  NetworkState& net = Network();
  // A network that failed to start earlier gets another try here. If that fails too, no sheet is
  // shown and the caller gets -1.
  if (net.initResult < 0 && InitNetwork() < 0) return -1;
  char host[256] = {};
  // The buffer starts out as zeros, so a failed call leaves an empty caption.
  gethostname(host, sizeof host - 1);
  platform::PropertySheetHeader sheet;
  sheet.owner = owner;
  sheet.caption = host;
  sheet.name = "Verkko";
  sheet.flags = platform::PSH_NOAPPLYBUTTON;
  sheet.startPage = net.settingsPage;
  // The procedures, the titles and the templates are matched by position, in the order of the page
  // numbers at the top.
  const platform::DialogProc procs[] = {ServerPageProc, ClientPageProc, SerialPageProc, TagPageProc};
  const char* titles[] = {"Server", "Client", "Serialserver", "Tunnisteiden luenta"};
  for (int i = 0; i < 4; ++i) {
    platform::PropertySheetPage page;
    page.dialogTemplate = &NetworkPageTemplate(i);
    page.title = titles[i];
    page.proc = procs[i];
    sheet.pages.push_back(page);
  }
  return platform::PropertySheet(sheet);
}

}  // namespace tikora
