// What a workstation sends to its peers, read where it is sent: send peer `row` stands
// for another workstation that is away, so that every block sent to the peers waits in
// its outbox, in order, and the test reads it there. The main window hands the blocks
// posted to it to the network as the program's main window does.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "network/change_distribution.h"
#include "network/connection_threads.h"
#include "network/peer_outbox.h"
#include "network/peer_tables.h"
#include "platform/window/window.h"

namespace tikora::testing {

class PeerOutboxCatch {
 public:
  explicit PeerOutboxCatch(int row = 0) : row_(row) {
    NetworkState& net = Network();
    bound_ = net.sendBound;
    window_ = net.mainWindow;
    SendPeer& peer = net.sendPeers[static_cast<size_t>(row)];
    // No address: nothing tries to reach it, and opening a competition does not read
    // its blocks back from a file to connect it.
    peer.dropped = true;
    net.sendBound = std::max(net.sendBound, row + 1);
    platform::WindowDescription description;
    description.proc = [](platform::Hwnd h, uint32_t m, platform::WParam w, platform::LParam l) -> platform::LResult {
      if (m == platform::WM_COMMAND && platform::LowWord(w) == CmdNetMessage) DistributeNetMessage(w, l);
      return platform::DefWindowProc(h, m, w, l);
    };
    net.mainWindow = platform::CreateWindowFrom(description);
  }

  // The peer is no longer there, nor what waited for it.
  ~PeerOutboxCatch() {
    NetworkState& net = Network();
    SendPeer& peer = net.sendPeers[static_cast<size_t>(row_)];
    {
      std::lock_guard<std::mutex> guard(peer.outboxLock);
      peer.outbox.clear();
    }
    if (peer.outboxFile >= 0) close(peer.outboxFile);
    peer.outboxFile = -1;
    peer.outboxPath.clear();
    peer.dropped = false;
    net.sendBound = bound_;
    net.mainWindow = window_;
  }
  PeerOutboxCatch(const PeerOutboxCatch&) = delete;
  PeerOutboxCatch& operator=(const PeerOutboxCatch&) = delete;

  // Every block the peer has been sent, oldest first.
  std::vector<std::string> All() const { return PendingBlocks(row_); }

  // The blocks sent since the last Take.
  std::vector<std::string> Take() {
    const std::vector<std::string> all = All();
    if (taken_ > all.size()) taken_ = 0;  // the outbox was emptied meanwhile
    std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(taken_), all.end());
    taken_ = all.size();
    return fresh;
  }

 private:
  int row_;
  size_t taken_ = 0;
  int bound_ = 0;
  platform::Hwnd window_ = 0;
};

}  // namespace tikora::testing
