// Sending changes to the other workstations. Local changes are queued to the GUI
// thread as CmdNetMessage, so all sending happens there in the order of the changes;
// received blocks come the same way and are applied and passed on to the All peers.
#pragma once

#include <cstdint>

#include "network/message_block.h"
#include "platform/window/messages.h"

namespace tikora {

// Posts one block body to the main window, which sends it to the peers (or, under
// SendChangesAtOnce, sends it at once without a post). 0; -1 when length < 1.
int QueueNetMessage(int length, const char* text);

// While one lives on this thread, QueueNetMessage sends at once (into each peer's outbox
// and its file) unless own changes queued earlier still wait, behind which it queues as
// before. The changes found after a command are so kept before the command is answered:
// a kill after the answer loses none of them, and the next start, which takes what it
// opens as known to the peers, has them all waiting.
class SendChangesAtOnce {
 public:
  SendChangesAtOnce();
  ~SendChangesAtOnce();
  SendChangesAtOnce(const SendChangesAtOnce&) = delete;
  SendChangesAtOnce& operator=(const SendChangesAtOnce&) = delete;
};

// While one lives on this thread, the changes queued make a new competitor at the peers
// (its first record): they go stamped as its creation (change_order.h).
class SendingCreation {
 public:
  SendingCreation();
  ~SendingCreation();
  SendingCreation(const SendingCreation&) = delete;
  SendingCreation& operator=(const SendingCreation&) = delete;
};

// While one lives on this thread, the records sent are copies the operator sends of
// records held here (an XML transfer), not an edit: one of a competitor read from the
// file, at his place in it, makes him where he is not held (change_order.h).
class SendingRecordCopies {
 public:
  SendingRecordCopies();
  ~SendingRecordCopies();
  SendingRecordCopies(const SendingRecordCopies&) = delete;
  SendingRecordCopies& operator=(const SendingRecordCopies&) = delete;
};

// The competition changed here: the received blocks kept aside as not fitting are tried
// again once the window thread is free (posted, so never inside the sweep that found it).
void RetryHeldBlocksLater();

// The handler of CmdNetMessage (wParam exactly 899 marks a received block).
void DistributeNetMessage(platform::WParam wParam, platform::LParam lParam);
// After an open, once the outboxes are in place: the blocks read back from the receive
// journal go on to the peers marked All, as each did when it came (a kill may have come
// between its arrival and that).
void PassOnReplayedBlocks();

// This workstation as the sender mark names it: its run and the port it listens on.
BlockSender OwnSenderMark();

// Sends one block at once to every connected send peer: into each one's outbox, which
// its sender empties in order. 0; -1 when length < 1. A send that fails later is told
// with the box "SendMsgBlock data" and the peer gets the block when it is back.
int Kirjoita_Verkkoon_Heti(int length, const char* text);

// Kirjoita_Verkkoon_Heti, unless own changes queued earlier are still waiting to go out:
// then the block is queued behind them (0), so that it cannot overtake them.
int SendAfterQueued(int length, const char* text);

}  // namespace tikora
