// The threads that serve TCP connections: the workstation listener with one receive
// thread per accepted workstation, the tag-reader listener with one thread per reader,
// and the senders of outgoing connections. Threads never touch the competition data:
// they post what they read to the main window, and post notices in place of boxes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "network/message_block.h"
#include "platform/socket.h"
#include "platform/window/messages.h"
#include "services/device_messages.h"

namespace tikora {

// Messages to the main window.
inline constexpr uint32_t MsgPeerSocketEvent = 0x81E;  // wParam socket, lParam event | error << 16
inline constexpr uint32_t MsgNetNotice = platform::WM_APP + 0x90;  // payload NetNotice
inline constexpr uint32_t MsgTagPacket = platform::WM_APP + 0x91;  // payload TagPacket, for the tag decoder

inline constexpr uint32_t CmdRawTagPacket = 896;
inline constexpr uint32_t CmdNetMessage = 899;
inline constexpr uint32_t kFdClose = 0x20;
// A send peer's sender failed to send a block (error in the high word of lParam); the
// second for a block sent at once.
inline constexpr uint32_t kFdSendFailed = 0x1000;
inline constexpr uint32_t kFdSendFailedImmediate = 0x1001;
// A send peer's connect ended (wParam the row, the error in the high word, 0 connected).
inline constexpr uint32_t kFdConnectEnded = 0x1002;

// The payload of CmdNetMessage: one block body. A received block carries the address of
// the workstation it came from, so it is never sent back there.
struct NetCopyRequest;
struct NetMessage {
  std::string body;
  uint32_t fromAddress = 0xFFFFFFFFu;
  // Set when the block asks for the whole competition: the connection lent for the copy.
  std::shared_ptr<NetCopyRequest> copyRequest;
  // Written to the receive journal before it was acknowledged.
  bool journaled = false;
  // An own block that was to go out at once but waited behind earlier queued changes.
  bool immediate = false;
  // No block: a sender sent again one that waits unanswered; the blocks kept as not
  // fitting are tried again.
  bool retryHeld = false;
  // A received block: where the change was made and who sent it here (0: not told, an
  // older peer).
  BlockOrigin origin;
  BlockSender sender;
  // An own change that makes a new competitor at the peers.
  bool creation = false;
  // An own copy of a record held here (SendingRecordCopies).
  bool copy = false;
};

// A tag reader packet: bytes 0-3 the reader's IPv4 address, then the data as read.
struct TagPacket {
  std::vector<unsigned char> bytes;
};

struct NetNotice {
  std::string text;     // UTF-8
  std::string caption;
};

// Workstation listener on "Portti" (0: any free port; Network().listener.port tells
// which). 0, or -1 when it could not listen.
int StartReceiving(platform::Hwnd window);
int StartListener(platform::Hwnd window);
// Ends the listener and every receive thread, and joins them.
void StopReceiving();

int StartTagReceiving(platform::Hwnd window);
int StartTagListener(platform::Hwnd window);
void StopTagReceiving();

// Starts connecting every send peer whose count is 0, each in the background within
// the connect bound, and returns at once; each outcome reaches `window` as
// MsgPeerSocketEvent kFdConnectEnded. Returns the scan bound: 1 + the highest row tried,
// 0 when none.
int ConnectSendPeers(platform::Hwnd window);
// The same for the given rows only (those whose count is 0, not connected and not
// connecting).
int ConnectSendPeerRows(platform::Hwnd window, const std::vector<int>& rows);
// Connects still under way.
bool AnySendPeerConnecting();
// Connects one send peer row on the calling (GUI) thread. 0, or -1.
int MakeConnection(int row);
// Closes a send peer's connection (its sender first, sending what it can); the row's
// count is kept.
void CloseSendPeer(int row);
// A connection made for the row elsewhere becomes its own, watched for the peer's close.
void AdoptSendPeerSocket(int row, platform::SocketHandle socket);

// Main-window handlers.
void OnPeerSocketEvent(platform::WParam wParam, platform::LParam lParam);
void OnTagMonitorLine(platform::WParam wParam, platform::LParam lParam);
void OnNetNotice(platform::WParam wParam, platform::LParam lParam);

// Posts a box to be shown by the GUI thread, owned by the main window.
void PostNetNotice(const std::string& text, const std::string& caption);

// Stops and joins every network thread and closes every connection.
void StopNetworkThreads();

}  // namespace tikora
