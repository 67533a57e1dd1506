// TCP sockets over POSIX, in the shape the network code needs: IPv4 only, every wait
// in one poll with the calling thread's stop signal, and every wait bounded by a time
// the caller gives. Errors are errno values; 0 is success.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tikora::platform {

using SocketHandle = int;  // -1 = none
inline constexpr SocketHandle kNoSocket = -1;

// Results beside errno values.
inline constexpr int kSocketClosed = -1;    // the peer closed the connection
inline constexpr int kSocketStopped = -3;   // the stop signal was raised
inline constexpr int kNoTimeLimit = -1;     // a bound that never runs out

// A stop signal that a thread polls together with its socket (an eventfd). Raising it
// wakes every waiter until it is reset.
class StopSignal {
 public:
  StopSignal();
  ~StopSignal();
  StopSignal(const StopSignal&) = delete;
  StopSignal& operator=(const StopSignal&) = delete;

  void Raise();
  void Clear();
  bool Raised() const;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// IPv4 addresses are kept as the four bytes in network order packed in a uint32_t, the
// way they are stored in the peer tables.
std::string FormatIPv4(uint32_t address);
// A dotted address; false for anything else.
bool ParseIPv4(std::string_view text, uint32_t* address);
// A dotted address or a host name (the first IPv4 address); false when it does not resolve.
bool ResolveIPv4(const std::string& host, uint32_t* address);

// A listening socket on any local address; kNoSocket with *error set on failure.
SocketHandle ListenTcp(uint16_t port, int* error);
// The port a socket is bound to (for listeners opened on port 0).
uint16_t LocalPort(SocketHandle socket);
// Accepts one waiting connection (non-blocking); kNoSocket with *error on failure.
SocketHandle AcceptTcp(SocketHandle listener, uint32_t* peerAddress, int* error);
// Connects within timeoutMs, from `localAddress` when it is not 0; the socket is
// non-blocking afterwards. A raised `stop` ends the wait at once (*error kSocketStopped).
SocketHandle ConnectTcp(uint32_t address, uint16_t port, int timeoutMs, int* error,
                        uint32_t localAddress = 0, const StopSignal* stop = nullptr);

enum class WaitResult { Ready, Stopped, TimedOut, Failed };
// Waits until the socket is readable (or, with `forWrite`, writable), the stop signal
// (may be null) is raised, or timeoutMs ends (kNoTimeLimit: never).
WaitResult WaitSocket(SocketHandle socket, const StopSignal* stop, int timeoutMs,
                      bool forWrite = false);

// Sends all bytes, waiting while the socket is full. 0, an errno value, ETIMEDOUT when
// no byte could be sent for timeoutMs, or kSocketStopped.
int SendAll(SocketHandle socket, const void* data, size_t length, const StopSignal* stop,
            int timeoutMs);
// Reads exactly `length` bytes, waiting at most timeoutMs between arrivals. 0,
// kSocketClosed, an errno value, ETIMEDOUT, or kSocketStopped.
int ReceiveExact(SocketHandle socket, void* data, size_t length, const StopSignal* stop,
                 int timeoutMs);
// Reads what is there now: the count, 0 when the peer closed, -1 with *error set (EAGAIN
// when nothing is waiting).
long ReceiveSome(SocketHandle socket, void* data, size_t capacity, int* error);

// Shuts both directions down, drops what still arrives and closes. Returns an errno of
// the close, or 0.
int CloseGracefully(SocketHandle socket);
void CloseSocket(SocketHandle socket);

// The system's text of an error code.
std::string SocketErrorText(int code);

}  // namespace tikora::platform
