/*
 * Opens a terminal device as an exclusively held raw byte line and moves bytes over it without
 * blocking inside read or write. OpenSerialPort takes the descriptor through locking, a terminal
 * check and ApplyLine before the caller sees it, and closes it again if one of these fails. After
 * that the descriptor itself is the only state: waits go through WaitSocket, ReadSerial takes what
 * has arrived, and WriteSerial alternates between writing and waiting for room. CloseSerialPort
 * ends the exclusive hold.
 */
#include "platform/serial_port.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/clock.h"

namespace tikora::platform {
namespace {

struct BaudRow {
  uint32_t baud;
  speed_t speed;
};

// Searched in both directions: SpeedOf turns a rate into a termios code, BaudOf turns the code
// back. A rate without a row, such as 14400, makes ApplyLine return EINVAL before the device is
// touched.
constexpr BaudRow kBauds[] = {
    {110, B110},       {300, B300},       {600, B600},       {1200, B1200},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},
    {38400, B38400},   {57600, B57600},   {115200, B115200}, {230400, B230400},
    {460800, B460800}, {921600, B921600},
};

bool SpeedOf(uint32_t baud, speed_t* speed) {
  for (const BaudRow& row : kBauds) {
    if (row.baud == baud) {
      *speed = row.speed;
      return true;
    }
  }
  return false;
}

// Gives 0 for a speed without a row, so ReadSerialLine can succeed and still report baud 0.
uint32_t BaudOf(speed_t speed) {
  for (const BaudRow& row : kBauds)
    if (row.speed == speed) return row.baud;
  return 0;
}

// A modem-line request that the line cannot carry out is no failure.
bool NoModemLines(int error) { return error == ENOTTY || error == EINVAL || error == ENOTSUP; }

// Starts from the port's present settings and changes them in one tcsetattr. The ranges are
// checked first because dataBits indexes kSizes: 7 data bits, parity 2 and stopBits 0 give
// kSizes[2] = CS7, PARENB without PARODD, and CSTOPB left clear.
int ApplyLine(int fd, const SerialLine& line) {
  speed_t speed;
  if (!SpeedOf(line.baud, &speed) || line.dataBits < 5 || line.dataBits > 8 || line.parity > 2 ||
      line.stopBits > 2)
    return EINVAL;
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) return errno;
  cfmakeraw(&tio);
  // The bits set below are only ever added with |=, so leftovers of the previous settings must go
  // first; an old CSTOPB or PARODD would otherwise survive.
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
  static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
  // CLOCAL makes the line ignore the carrier signal, and CREAD turns the receiver on.
  tio.c_cflag |= kSizes[line.dataBits - 5] | CLOCAL | CREAD;
  if (line.parity != 0) tio.c_cflag |= PARENB;
  if (line.parity == 1) tio.c_cflag |= PARODD;
  // termios knows no one and a half stop bits; two is the nearer choice.
  if (line.stopBits != 0) tio.c_cflag |= CSTOPB;
  tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  // With both at 0 a read returns at once with 0 when nothing is waiting, which is why ReadSerial
  // has to tell an idle line from a hang-up.
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  cfsetispeed(&tio, speed);
  cfsetospeed(&tio, speed);
  if (tcsetattr(fd, TCSANOW, &tio) != 0) return errno;
  return 0;
}

}  // namespace

SerialHandle OpenSerialPort(const std::string& path, const SerialLine& line, int* error) {
  // O_NONBLOCK keeps the open from waiting for a carrier, since CLOCAL is not set yet. O_NOCTTY
  // keeps the port from becoming the process's controlling terminal.
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error = errno;
    return kNoSerial;
  }
  // Two locks: flock refuses another holder even when both run as root, TIOCEXCL keeps
  // programs that take no lock from opening it while it is ours.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    *error = errno == EWOULDBLOCK ? EBUSY : errno;
    ::close(fd);
    return kNoSerial;
  }
  if (!isatty(fd)) {
    *error = ENOTTY;
    ::close(fd);
    return kNoSerial;
  }
  if (ioctl(fd, TIOCEXCL) != 0 && !NoModemLines(errno)) {
    *error = errno;
    ::close(fd);
    return kNoSerial;
  }
  int r = ApplyLine(fd, line);
  if (r != 0) {
    *error = r;
    ::close(fd);
    return kNoSerial;
  }
  // Drops bytes received or queued under the earlier settings, so the first read starts with data
  // that came in after this point.
  tcflush(fd, TCIOFLUSH);
  *error = 0;
  return fd;
}

void CloseSerialPort(SerialHandle handle) {
  if (handle < 0) return;
  // Exclusive mode belongs to the terminal and not to the descriptor, so it is lifted while the
  // handle can still be used.
  ioctl(handle, TIOCNXCL);
  ::close(handle);
}

int RaiseModemLines(SerialHandle handle, bool dtr) {
  int bits = TIOCM_RTS | (dtr ? TIOCM_DTR : 0);
  if (ioctl(handle, TIOCMBIS, &bits) == 0) return 0;
  return NoModemLines(errno) ? 0 : errno;
}

bool ReadSerialLine(SerialHandle handle, SerialLine* line) {
  termios tio{};
  if (tcgetattr(handle, &tio) != 0) return false;
  line->baud = BaudOf(cfgetospeed(&tio));
  switch (tio.c_cflag & CSIZE) {
    case CS5: line->dataBits = 5; break;
    case CS6: line->dataBits = 6; break;
    case CS7: line->dataBits = 7; break;
    default: line->dataBits = 8; break;
  }
  line->parity = (tio.c_cflag & PARENB) ? ((tio.c_cflag & PARODD) ? 1 : 2) : 0;
  line->stopBits = (tio.c_cflag & CSTOPB) ? 2 : 0;
  return true;
}

WaitResult WaitSerial(SerialHandle handle, const StopSignal* stop, int timeoutMs) {
  // A serial descriptor polls like a socket.
  return WaitSocket(handle, stop, timeoutMs);
}

long ReadSerial(SerialHandle handle, void* data, size_t capacity, int* error) {
  for (;;) {
    ssize_t n = ::read(handle, data, capacity);
    if (n > 0) return n;
    if (n == 0) {
      // A read of nothing after the poll said readable: the far end hung up.
      pollfd p{handle, POLLIN, 0};
      // A zero timeout only looks at the present state. An idle line shows none of these flags and
      // yields 0, while a hang-up becomes EIO.
      if (poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
        *error = EIO;
        return -1;
      }
      return 0;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    *error = errno;
    return -1;
  }
}

// The time limit covers one stall, not the whole call, because progress restarts it. With
// timeoutMs 500 and 100 bytes, 60 accepted and then 500 ms of silence give -60 and ETIMEDOUT. A
// failure before the first byte returns 0, as does a length of 0, so *error is what tells them
// apart.
long WriteSerial(SerialHandle handle, const void* data, size_t length, int timeoutMs,
                 int* error) {
  const char* p = static_cast<const char*>(data);
  size_t written = 0;
  int64_t start = MonotonicMs();
  *error = 0;
  while (written < length) {
    ssize_t n = ::write(handle, p + written, length - written);
    if (n > 0) {
      written += static_cast<size_t>(n);
      start = MonotonicMs();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      *error = errno;
      return -static_cast<long>(written);
    }
    int left = static_cast<int>(timeoutMs - (MonotonicMs() - start));
    // A timeoutMs of 0 or less ends here at the first full line; it does not mean "no limit" as it
    // does in WaitSocket.
    if (left <= 0 || WaitSocket(handle, nullptr, left, true) != WaitResult::Ready) {
      *error = ETIMEDOUT;
      return -static_cast<long>(written);
    }
  }
  return static_cast<long>(written);
}

}  // namespace tikora::platform
