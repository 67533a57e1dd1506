/*
 * Carries bytes over IPv4 TCP so that a blocked thread can be woken by a stop signal or a time
 * limit. ListenTcp, AcceptTcp and ConnectTcp hand out non-blocking descriptors that the caller
 * owns and closes. SendAll and ReceiveExact try the transfer first and call WaitSocket only when
 * the kernel has no room or no data, then try again. WaitSocket polls the socket together with the
 * StopSignal's descriptor, so one Raise ends the waits of all threads that share the signal, until
 * Clear.
 */
#include "platform/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/clock.h"

namespace tikora::platform {

StopSignal::StopSignal() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

StopSignal::~StopSignal() {
  if (fd_ >= 0) close(fd_);
}

// Adds 1 to the eventfd counter. Waiters only poll the descriptor and do not read it, so it stays
// readable for all of them.
void StopSignal::Raise() {
  uint64_t one = 1;
  ssize_t n = write(fd_, &one, sizeof one);
  (void)n;  // a counter already at its limit is raised as well
}

void StopSignal::Clear() {
  uint64_t value;
  // One read takes the whole counter and sets it to 0: after three raises it yields 3, and the
  // next read fails with EAGAIN, which ends the loop. The descriptor must be non-blocking for
  // that.
  while (read(fd_, &value, sizeof value) > 0) {
  }
}

bool StopSignal::Raised() const {
  pollfd p{fd_, POLLIN, 0};
  return poll(&p, 1, 0) > 0;
}

std::string FormatIPv4(uint32_t address) {
  const auto* b = reinterpret_cast<const unsigned char*>(&address);
  char text[16];
  snprintf(text, sizeof text, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
  return text;
}

bool ParseIPv4(std::string_view text, uint32_t* address) {
  // inet_pton needs a terminated string, which a string_view does not promise.
  std::string copy(text);
  in_addr a{};
  if (inet_pton(AF_INET, copy.c_str(), &a) != 1) return false;
  *address = a.s_addr;
  return true;
}

bool ResolveIPv4(const std::string& host, uint32_t* address) {
  // A dotted address is settled here without asking the resolver.
  if (ParseIPv4(host, address)) return true;
  addrinfo hints{};
  // Limiting the answer to AF_INET is what makes the cast to sockaddr_in below valid.
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
  *address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
  freeaddrinfo(found);
  return true;
}

namespace {

bool SetNonBlocking(int fd) {
  int flags = fcntl(fd, F_GETFL, 0);
  return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

int NewStreamSocket(int* error) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) *error = errno;
  return fd;
}

// Milliseconds left of a bound that started at `start`; kNoTimeLimit stays.
int Remaining(int64_t start, int timeoutMs) {
  // With a limit of 1000 and 300 ms gone this gives 700. A used-up limit gives 0, never a negative
  // number, which poll would take as endless.
  if (timeoutMs < 0) return kNoTimeLimit;
  int64_t left = timeoutMs - (MonotonicMs() - start);
  return left > 0 ? static_cast<int>(left) : 0;
}

// poll() itself waits on the real clock; the test clock never shortens it.
int PollFor(pollfd* fds, int count, int timeoutMs) {
  for (;;) {
    int n = poll(fds, count, timeoutMs);
    if (n >= 0 || errno != EINTR) return n;
  }
}

}  // namespace

SocketHandle ListenTcp(uint16_t port, int* error) {
  int fd = NewStreamSocket(error);
  if (fd < 0) return kNoSocket;
  int on = 1;
  // Lets a restarted program bind the port while old connections on it are still in TIME_WAIT.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_ANY);
  a.sin_port = htons(port);
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, SOMAXCONN) != 0 ||
      !SetNonBlocking(fd)) {
    *error = errno;
    close(fd);
    return kNoSocket;
  }
  return fd;
}

uint16_t LocalPort(SocketHandle socket) {
  sockaddr_in a{};
  socklen_t size = sizeof a;
  if (getsockname(socket, reinterpret_cast<sockaddr*>(&a), &size) != 0) return 0;
  return ntohs(a.sin_port);
}

SocketHandle AcceptTcp(SocketHandle listener, uint32_t* peerAddress, int* error) {
  sockaddr_in a{};
  socklen_t size = sizeof a;
  // The flags are given here because on Linux an accepted socket does not inherit them from its
  // listener.
  int fd = accept4(listener, reinterpret_cast<sockaddr*>(&a), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) {
    *error = errno;
    return kNoSocket;
  }
  int on = 1;
  // Sends small messages at once instead of holding them back to be joined with later ones.
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  if (peerAddress) *peerAddress = a.sin_addr.s_addr;
  return fd;
}

SocketHandle ConnectTcp(uint32_t address, uint16_t port, int timeoutMs, int* error,
                        uint32_t localAddress, const StopSignal* stop) {
  int fd = NewStreamSocket(error);
  if (fd < 0) return kNoSocket;
  // Must come before connect, which would otherwise block beyond the reach of timeoutMs and the
  // stop signal.
  SetNonBlocking(fd);
  if (localAddress != 0) {
    // The port stays 0, so the system picks the local port and only the address is fixed.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = localAddress;
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
      *error = errno;
      close(fd);
      return kNoSocket;
    }
  }
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = address;
  a.sin_port = htons(port);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    if (errno != EINPROGRESS) {
      *error = errno;
      close(fd);
      return kNoSocket;
    }
    // A pending connect makes the socket writable when it ends, whether it succeeded or not;
    // SO_ERROR then tells which.
    WaitResult w = WaitSocket(fd, stop, timeoutMs, true);
    int code = 0;
    socklen_t size = sizeof code;
    if (w == WaitResult::Stopped) {
      code = kSocketStopped;
    } else if (w == WaitResult::TimedOut) {
      code = ETIMEDOUT;
    } else if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &code, &size) != 0) {
      code = errno;
    }
    if (code != 0) {
      *error = code;
      close(fd);
      return kNoSocket;
    }
  }
  int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return fd;
}

WaitResult WaitSocket(SocketHandle socket, const StopSignal* stop, int timeoutMs, bool forWrite) {
  pollfd fds[2] = {{socket, static_cast<short>(forWrite ? POLLOUT : POLLIN), 0},
                   {stop ? stop->fd() : -1, POLLIN, 0}};
  int n = PollFor(fds, stop ? 2 : 1, timeoutMs);
  if (n < 0) return WaitResult::Failed;
  // Looked at before the socket's own result, so a raised signal wins even when data is ready too.
  if (stop && (fds[1].revents & POLLIN)) return WaitResult::Stopped;
  if (n == 0) return WaitResult::TimedOut;
  return WaitResult::Ready;  // errors and hang-ups show up in the next call
}

// The stop signal is noticed only when the socket is full, because sending is tried first. On an
// error some bytes may already have gone, and the result does not say how many.
int SendAll(SocketHandle socket, const void* data, size_t length, const StopSignal* stop,
            int timeoutMs) {
  const char* p = static_cast<const char*>(data);
  int64_t start = MonotonicMs();
  while (length > 0) {
    // MSG_NOSIGNAL turns a write to a closed connection into EPIPE instead of a SIGPIPE that could
    // end the process.
    ssize_t n = send(socket, p, length, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      p += n;
      length -= static_cast<size_t>(n);
      // Each accepted piece restarts the limit, so a slow but moving transfer can last longer than
      // timeoutMs.
      start = MonotonicMs();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return errno;
    WaitResult w = WaitSocket(socket, stop, Remaining(start, timeoutMs), true);
    if (w == WaitResult::Stopped) return kSocketStopped;
    if (w == WaitResult::TimedOut) return ETIMEDOUT;
    if (w == WaitResult::Failed) return errno;
  }
  return 0;
}

// When it fails partway, the bytes already read are gone from the socket and lie at the start of
// `data`. A length of 0 succeeds without touching the socket.
int ReceiveExact(SocketHandle socket, void* data, size_t length, const StopSignal* stop,
                 int timeoutMs) {
  char* p = static_cast<char*>(data);
  int64_t start = MonotonicMs();
  while (length > 0) {
    int error = 0;
    long n = ReceiveSome(socket, p, length, &error);
    if (n > 0) {
      p += n;
      length -= static_cast<size_t>(n);
      start = MonotonicMs();
      continue;
    }
    if (n == 0) return kSocketClosed;
    if (error != EAGAIN && error != EWOULDBLOCK) return error;
    WaitResult w = WaitSocket(socket, stop, Remaining(start, timeoutMs));
    if (w == WaitResult::Stopped) return kSocketStopped;
    if (w == WaitResult::TimedOut) return ETIMEDOUT;
    if (w == WaitResult::Failed) return errno;
  }
  return 0;
}

long ReceiveSome(SocketHandle socket, void* data, size_t capacity, int* error) {
  for (;;) {
    ssize_t n = recv(socket, data, capacity, MSG_DONTWAIT);
    if (n >= 0) return static_cast<long>(n);
    if (errno == EINTR) continue;
    *error = errno;
    return -1;
  }
}

int CloseGracefully(SocketHandle socket) {
  if (socket < 0) return 0;
  shutdown(socket, SHUT_RDWR);
  char drop[64];
  // Closing with unread data makes TCP reset the connection, which can cost the peer the last
  // bytes sent to it; emptying the buffer first avoids that.
  while (recv(socket, drop, sizeof drop, MSG_DONTWAIT) > 0) {
  }
  return close(socket) == 0 ? 0 : errno;
}

void CloseSocket(SocketHandle socket) {
  if (socket >= 0) close(socket);
}

std::string SocketErrorText(int code) {
  // These two codes are negative and not errno values, so they are answered before strerror is
  // asked.
  if (code == kSocketClosed) return "Connection closed by the peer";
  if (code == kSocketStopped) return "Stopped";
  return std::strerror(code);
}

}  // namespace tikora::platform
