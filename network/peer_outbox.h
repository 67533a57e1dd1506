// What each send peer still has to get. Every block for a peer waits in its outbox, in
// order and in a file beside the competition file, until the peer has acknowledged it.
// A peer that drops is shown at once (status bar, lamp, log) and connected again by
// itself with growing pauses; when it is back it gets what it missed, in order. A peer
// away longer than the outbox reaches is told so and offered the whole competition.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/socket.h"

namespace tikora {

// The event of MsgPeerSocketEvent that says a dropped peer is reachable again.
inline constexpr uint32_t kFdConnect = 0x10;

// The beginning of the '!' record that tells a workstation it missed blocks.
inline constexpr std::string_view kMissedBlocksText = "Tapahtumia j\xe4i saamatta";

// The outbox file of a send peer beside the competition (`competitionPath`, empty: the
// main window's title).
std::string OutboxPath(int row, std::string_view competitionPath = {});

// Whether the send peer keeps an outbox: it is in the list of a workstation that sends
// (connected, connecting, closed, never reached or refused), or dropped and tried again.
bool HasOutbox(int row);

// Opens the outbox file of a row just put in the list (it exists from then on, empty
// until a block waits); nothing when the row's file is open already.
void OpenOutbox(int row);

// Queues one block for the peer after what it still waits for, asking for the answer
// when `ack`, and wakes the connection's sender; 0. The window thread never waits here:
// a failure comes later as MsgPeerSocketEvent (the peer is dropped, the blocks kept).
// `marks` (the origin and sender marks) go after the text, before the run mark.
int SendToPeer(int row, const std::string& body, bool ack, bool immediate = false, const std::string& marks = {});

// The sender thread of the row's connection (its socket set): sends the outbox in order,
// waits for each answer asked, and watches for the peer's close.
void StartPeerSender(int row);
// Ends it; with `drain` it first sends what it can of the rest within a short bound.
void StopPeerSender(int row, bool drain);
// Only asks it to end, so that several drain at once; StopPeerSender then joins it.
void AskPeerSenderToStop(int row, bool drain);

// What waits for the peer, oldest first (any thread).
std::vector<std::string> PendingBlocks(int row);
size_t PendingBlockCount(int row);
bool OutboxOverflowed(int row);

// A peer was lost: it is shown and logged with the reason, its connection closed, and
// it is tried again in the background.
void PeerDropped(int row, const std::string& why);
// The background try reached the peer (from OnPeerSocketEvent): it gets its outbox.
void PeerReconnected(int row, platform::SocketHandle socket);
// A connect (at the start or the operator's) reached the peer at its first try: shown as
// a peer back is, so that a workstation started after its peers tells its connections too.
void PeerConnected(int row);
// Stops trying to reach the peer again (joins the thread).
void StopReconnecting(int row);

// Reads the outbox files of the configured peers beside the competition
// `competitionPath` (empty: where they are kept now, or beside the main window's title)
// after a restart, and connects the peers that had blocks waiting. Blocks waiting from
// before go after them into the files there, which the outboxes are kept in from now on.
// The number of blocks read.
int LoadOutboxes(std::string_view competitionPath = {});
// The competition was saved under `competitionPath`: the outboxes follow it (written
// beside it whole, the files beside the old name removed).
void MoveOutboxes(std::string_view competitionPath);
// Whether `path` is a competition file that outboxes are kept beside; the working
// folder's files of a rescue or an interim save are not: the competition they hold keeps
// its outboxes beside its own file.
bool KeepsOutboxes(std::string_view path);

// The operator closed the peer: it is not tried again, and no longer shown as dropped.
// `forget` (the peer removed from the list): what waited for it goes too, logged.
void EndPeer(int row, bool forget);

}  // namespace tikora
