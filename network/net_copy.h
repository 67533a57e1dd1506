// The whole-competition copy between workstations. The requester asks a workstation it
// sends to with the block "ANNA KISA"; that workstation answers on the same connection
// with a header, one XML record per block (classes, competitors, auxiliary-class
// memberships, split points) and the end text "Siinä se". Both sides show the progress
// dialog "ETENEMINEN" on their GUI thread.
#pragma once

#include <memory>
#include <string_view>

#include "platform/socket.h"
#include "platform/window/messages.h"

namespace tikora {

inline constexpr int CmdStartNetCopy = 375;       // to the requester's dialog, lParam the row
inline constexpr int kNetCopyMenuCommand = 40158;  // "Imurointi verkosta"
inline constexpr uint32_t MsgNetCopyBlock = platform::WM_APP + 0x92;  // payload: one block read
inline constexpr int kNetCopyTextField = 1502;
inline constexpr std::string_view kNetCopyRequestText = "ANNA KISA";
inline constexpr std::string_view kNetCopyEndText = "Siin\xe4 se";
// A requester that takes the stamps that stand asks with this (the request text, then
// behind a NUL, where an older server does not look, 'V'). The server then sends, after
// the split points and before the end text, what it holds of each workstation of origin
// (the holdings block of the catch-up, NUL 'Y'), its comments file (NUL 'C', then the
// file's bytes, in as many blocks as they need, at least one) and the stamps' lines
// (NUL 'V', then lines, in as many blocks as they need). An older server sends none of
// them; an older requester never asks.
inline constexpr std::string_view kNetCopyRequestWithStamps{"ANNA KISA\0V", 11};
// A requester that also takes each competitor's record as the competition file holds it
// asks with this ('R' after the 'V'). The server then sends, after the stamps' lines, the
// competitors' records (NUL 'R', the record's size as "%04d", then whole records in the
// order of the competitors), which the requester lays over the records the XML gave: the
// copy holds every field byte for byte (a FIS code to the right, a name padded with
// NULs). An older server takes the request for one without the stamps and sends none.
inline constexpr std::string_view kNetCopyRequestWithRecords{"ANNA KISA\0VR", 12};
// The answer of a workstation that has no competition file open (started without it).
inline constexpr std::string_view kNetCopyNoCompetitionText = "Ei kilpailutiedostoa auki";
// A block of the stamps (NUL 'V'), holdings (NUL 'Y'), comments (NUL 'C') or records
// (NUL 'R') of a copy.
bool IsNetCopyStampBlock(std::string_view body);

// A request that arrived on a receive thread's connection. The receive thread lends the
// connection to the GUI thread for the copy and takes it back when this goes (the copy
// ended, or the message was dropped).
struct NetCopyRequest {
  platform::SocketHandle socket = platform::kNoSocket;  // a duplicate, closed with this
  std::shared_ptr<platform::StopSignal> finished;
  bool stamps = false;   // the requester takes the stamps that stand
  bool records = false;  // and the competitors' records as the file holds them
  NetCopyRequest() = default;
  NetCopyRequest(const NetCopyRequest&) = delete;
  NetCopyRequest& operator=(const NetCopyRequest&) = delete;
  ~NetCopyRequest();
};

bool IsNetCopyRequest(std::string_view body);
// What the request asks for besides the records (the stamps, the whole records).
void ReadNetCopyRequest(std::string_view body, NetCopyRequest* request);

// Requesting side: the connected send peer is asked for the competition; with several
// connected, the operator chooses which ("IMUROINTI_LAHDE"). 0, or -1 when no peer is
// connected (box), the choice was cancelled or a copy is already running.
int StartNetCopy(platform::Hwnd window);
platform::LResult NettiKopio(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                             platform::LParam lParam);

// Serving side, on the GUI thread: the modal progress dialog that sends the whole
// competition on the request's connection; returns when it has ended.
void ServeNetCopy(NetCopyRequest& request);
// Its procedure; the WM_INITDIALOG parameter is the NetCopyRequest.
platform::LResult SendCompetitionDlgProc(platform::Hwnd dialog, uint32_t message,
                                         platform::WParam wParam, platform::LParam lParam);

// Stops the requester's reading thread, if one runs.
void StopNetCopyReader();

}  // namespace tikora
