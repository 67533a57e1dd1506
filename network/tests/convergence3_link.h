// One direction between two workstation processes, X sending to Y, as a link of its own:
// X's send peer names the link's listener at Y's address (127.<run>.<y>), and the link
// connects on to Y's listener from X's address (127.<run>.<x>), so Y sees X as it would
// without the link. <run> is two octets of this test process's own: runs side by side on
// one machine never bind each other's addresses, so a port one run's link lets go of
// cannot become another run's link, and no run takes another's blocks. The link holds back what X sends for a random while, in pieces of
// random size, cuts the connection on demand, and while Y is down either refuses X's
// connection (as a workstation that is not up does) or takes it and closes it at once.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "network/tests/loopback.h"
#include "platform/socket.h"

namespace tikora::testing {

// "127.<run>.<last>": the run's two octets from the process id, never 127.0.
inline std::string RunAddressText(int last) {
  static const unsigned pid = static_cast<unsigned>(getpid());
  return "127." + std::to_string(1 + (pid >> 8) % 254) + "." + std::to_string(pid & 0xFF) + "." + std::to_string(last);
}

inline uint32_t RunAddress(int last) {
  uint32_t a = 0;
  platform::ParseIPv4(RunAddressText(last), &a);
  return a;
}

class WorkstationLink {
 public:
  WorkstationLink(int fromLast, int toLast, unsigned seed) : from_(fromLast), to_(toLast), random_(seed) {
    Listen(0);
    thread_ = std::thread([this] { Serve(); });
  }
  ~WorkstationLink() {
    stop_.Raise();
    thread_.join();
    if (listener_ >= 0) close(listener_);
  }
  WorkstationLink(const WorkstationLink&) = delete;
  WorkstationLink& operator=(const WorkstationLink&) = delete;

  // What X's send peer is given: "127.<run>.<y>:<port>".
  std::string Address() const { return RunAddressText(to_) + ":" + std::to_string(port_.load()); }

  // Y listens on `port` (0: Y is down). While down, a connection of X is refused when
  // `refuseWhileDown`, else taken and closed.
  void SetTarget(uint16_t port) { target_ = port; }
  void SetRefuseWhileDown(bool refuse) { refuseWhileDown_ = refuse; }
  // Each piece X sends waits up to this long before it goes on (0: none).
  void SetDelayMs(int ms) { delayMs_ = ms; }
  // The connection through the link is reset now; X connects again by itself.
  void Cut() { cut_ = true; }
  int connections() const { return connections_; }
  // For a run that does not become quiet.
  std::string State() const {
    return Address() + " to " + std::to_string(target_.load()) + (listening_ ? " listening" : " not listening") +
           " connections " + std::to_string(connections_.load());
  }

 private:
  // The listener and the placeholder below share the port (SO_REUSEPORT, which no
  // workstation sets), so that one is bound before the other goes: the port is never
  // free for a moment, in which a workstation listening on every address (of another
  // test too) could be given it and take what X sends to Y. False when it could not be
  // bound (the listener held before stays).
  bool Listen(uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = RunAddress(to_);
    a.sin_port = htons(port);
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 16) != 0) {
      close(fd);
      return false;
    }
    listener_ = fd;
    socklen_t size = sizeof a;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size);
    port_ = ntohs(a.sin_port);
    listening_ = true;
    return true;
  }

  // While refusing, the port stays this link's: bound, not listening (a connection is
  // refused), and without address reuse, so that no workstation starting meanwhile is
  // given it for its own listener on every address and takes what X sends to Y.
  bool Hold(uint16_t port) {
    placeholder_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    setsockopt(placeholder_, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = RunAddress(to_);
    a.sin_port = htons(port);
    if (placeholder_ >= 0 && bind(placeholder_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) Release();
    return placeholder_ >= 0;
  }
  void Release() {
    if (placeholder_ >= 0) close(placeholder_);
    placeholder_ = -1;
  }

  static void Reset(int& fd) {
    if (fd < 0) return;
    linger l = {1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    close(fd);
    fd = -1;
  }

  int ConnectToTarget(uint16_t port) {
    int error = 0;
    const platform::SocketHandle s =
        platform::ConnectTcp(LoopbackAddress(), port, 2000, &error, RunAddress(from_), &stop_);
    return s == platform::kNoSocket ? -1 : static_cast<int>(s);
  }

  void Serve() {
    int client = -1, target = -1;
    char buffer[16384];
    while (!stop_.Raised()) {
      // Refusing while Y is down: the listener is closed, and opened again on its port.
      const bool down = target_ == 0;
      // The one bound before the other goes (see Listen); where it cannot be, the port
      // stays as it is and this is tried again.
      if (down && refuseWhileDown_ && listener_ >= 0 && client < 0) {
        if (Hold(port_)) {
          close(listener_);
          listener_ = -1;
          listening_ = false;
        }
      } else if ((!down || !refuseWhileDown_) && listener_ < 0) {
        if (Listen(port_)) Release();
      }
      if (cut_.exchange(false) || (down && client >= 0)) {
        Reset(client);
        Reset(target);
      }
      pollfd fds[4] = {{listener_, POLLIN, 0}, {client, POLLIN, 0}, {target, POLLIN, 0}, {stop_.fd(), POLLIN, 0}};
      if (poll(fds, 4, 20) <= 0) continue;
      if (fds[3].revents) break;
      if (listener_ >= 0 && (fds[0].revents & POLLIN)) {
        const int accepted = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (accepted >= 0) {
          // One connection at a time: a new one from X replaces the old.
          Reset(client);
          Reset(target);
          const uint16_t port = target_;
          target = port ? ConnectToTarget(port) : -1;
          // Y went meanwhile: its port may be another process's now.
          if (target >= 0 && target_ != port) Reset(target);
          if (target < 0) {
            // Reset, not closed: a close leaves the port in TIME_WAIT, which keeps the
            // placeholder above from holding it.
            int taken = accepted;
            Reset(taken);
          } else {
            client = accepted;
            ++connections_;
          }
        }
      }
      if (target >= 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR))) {  // the answers go back as they are
        const long n = recv(target, buffer, sizeof buffer, 0);
        if (n <= 0 || !Forward(client, buffer, static_cast<size_t>(n))) {
          Reset(client);
          Reset(target);
        }
      }
      if (client >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
        const long n = recv(client, buffer, sizeof buffer, 0);
        bool open = n > 0;
        for (long at = 0; open && at < n;) {
          const long piece = std::min<long>(n - at, 1 + static_cast<long>(random_() % 4096));
          if (const int delay = delayMs_; delay > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(random_() % static_cast<unsigned>(delay + 1)));
          open = Forward(target, buffer + at, static_cast<size_t>(piece));
          at += piece;
        }
        if (!open) {
          Reset(client);
          Reset(target);
        }
      }
    }
    Reset(client);
    Reset(target);
    Release();
  }

  bool Forward(int fd, const char* data, size_t size) {
    return fd >= 0 && platform::SendAll(fd, data, size, &stop_, 5000) == 0;
  }

  const int from_, to_;
  std::mt19937 random_;
  int listener_ = -1;
  int placeholder_ = -1;  // the port held while refusing
  std::atomic<uint16_t> port_{0};  // read by the test while the link opens its listener again
  std::atomic<uint16_t> target_{0};
  std::atomic<bool> refuseWhileDown_{false};
  std::atomic<int> delayMs_{0};
  std::atomic<bool> cut_{false};
  std::atomic<int> connections_{0};
  std::atomic<bool> listening_{false};
  platform::StopSignal stop_;
  std::thread thread_;
};

}  // namespace tikora::testing
