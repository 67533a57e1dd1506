/*
 * Keeps one serial connection to a start clock and, separately, speaks a polled protocol to the
 * clock as a timing device. Opening a port first closes the old one, then hands the new handle to
 * a reader thread that turns bytes into WM_COMMAND messages for the dialog. Closing stops and
 * joins that thread before the handle goes. All of this shares the single context from Link(), so
 * a second open replaces the first link. HegoTiming uses none of it and works only through the
 * DeviceIo it is given.
 */
#include "devices/hego_link.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>

#include "core/work_folder.h"
#include "devices/device_thread.h"
#include "devices/device_threads_internal.h"
#include "devices/port_settings.h"
#include "devices/port_slots.h"
#include "platform/ini.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"

namespace tikora {

using namespace platform;

namespace {

using SteadyClock = std::chrono::steady_clock;

// The reader thread touches runFlag, state and stop, so these must stay usable from two threads.
// The plain fields are written by the opening and closing side only. state is 0 while a reader is
// in its loop and -1 otherwise.
struct HegoLinkContext {
  std::thread thread;
  StopSignal stop;
  std::atomic<int> runFlag{0};
  std::atomic<int> state{-1};
  SerialHandle handle = kNoSerial;
  Hwnd window = 0;
  int command = 0;
};

HegoLinkContext& Link() {
  static HegoLinkContext* link = new HegoLinkContext;  // lives to the end: its thread may too
  return *link;
}

std::string Ini() { return WorkFilePath("Tikora.ini"); }

// The first occurrence of the tag counts. A missing tag gives def, but a tag with no digits after
// it gives 0, as strtol does.
long NumberAfter(const std::string& text, const char* tag, long def) {
  const size_t at = text.find(tag);
  if (at == std::string::npos) return def;
  return std::strtol(text.c_str() + at + std::strlen(tag), nullptr, 10);
}

// "baud=9600 parity=E data=7 stop=1" becomes 9600, 7 data bits, parity 2 and stopBits 0. Tags may
// stand in any order.
SerialLine LineFromText(const std::string& text) {
  SerialLine line;
  line.baud = static_cast<uint32_t>(NumberAfter(text, "baud=", 9600));
  line.dataBits = static_cast<uint8_t>(NumberAfter(text, "data=", 8));
  // Leaving out the first letter lets both "parity=" and "Parity=" match. A tag at the very end of
  // the text has no letter to read and counts as 'N'.
  const size_t p = text.find("arity=");
  const char parity = p == std::string::npos || p + 6 >= text.size() ? 'N' : text[p + 6];
  line.parity = parity == 'E' || parity == 'e' ? 2 : parity == 'O' || parity == 'o' ? 1 : 0;
  line.stopBits = NumberAfter(text, "stop=", 1) == 2 ? 2 : 0;
  return line;
}

// Running out of memory loses this one text. Let out of a reader thread, the exception would end
// the whole program.
void PostText(Hwnd window, WParam command, std::string text) {
  try {
    PostOwned(window, WM_COMMAND, command, MakePayload(std::move(text)));
  } catch (const std::bad_alloc&) {
  }
}

// Two kinds of answer are told apart: 0x06 followed by CR is an acknowledgement, and other bytes
// up to a CR are a reply. A byte other than CR after 0x06 starts a reply, without the 0x06. A CR
// on its own posts an empty reply.
void LineReader(SerialHandle port, Hwnd window, int timeoutMs) {
  HegoLinkContext& link = Link();
  link.state = 0;
  enum { kIdle, kAck, kReply } state = kIdle;
  std::string reply;
  auto last = SteadyClock::now();
  uint8_t buffer[64];
  while (link.runFlag == 1) {
    const WaitResult w = WaitSerial(port, &link.stop, 50);
    if (w == WaitResult::Stopped) break;
    int error = 0;
    const long n = w == WaitResult::Ready ? ReadSerial(port, buffer, sizeof buffer, &error) : 0;
    if (n < 0) break;
    if (n == 0) {
      // Restarting the clock after the notice gives one CmdHegoSilent per timeout, not one per
      // pass of the loop.
      if (SteadyClock::now() - last > std::chrono::milliseconds(timeoutMs)) {
        PostMessage(window, WM_COMMAND, CmdHegoSilent, 0);
        last = SteadyClock::now();
      }
      continue;
    }
    last = SteadyClock::now();
    for (long i = 0; i < n; ++i) {
      const uint8_t b = buffer[i];
      if (state == kIdle && b == 0x06) {
        state = kAck;
        continue;
      }
      if (state == kAck && b == '\r') {
        PostMessage(window, WM_COMMAND, CmdHegoAck, 6);
        state = kIdle;
        continue;
      }
      // There is no continue here: the byte that opens a reply is also its first character.
      if (state != kReply) {
        state = kReply;
        reply.clear();
      }
      if (b == '\r') {
        PostText(window, CmdHegoReply, reply);
        state = kIdle;
        continue;
      }
      // Characters past 63 are dropped, but the reply still runs on to its CR. The top bit is
      // cleared, so 0xC1 is stored as 'A'.
      if (reply.size() < 63) reply.push_back(static_cast<char>(b & 0x7F));
    }
  }
  // After a read error the thread ends by itself. The handle stays open until CloseHegoPort.
  link.runFlag = 0;
  link.state = -1;
}

// Bytes outside STX and ETX are ignored, and a new STX throws away a half-received message. Unlike
// LineReader, this one never reports silence.
void FrameReader(SerialHandle port, Hwnd window) {
  HegoLinkContext& link = Link();
  link.state = 0;
  std::string message;
  bool inside = false;
  uint8_t buffer[256];
  while (link.runFlag == 1) {
    const WaitResult w = WaitSerial(port, &link.stop, 50);
    if (w == WaitResult::Stopped) break;
    int error = 0;
    const long n = w == WaitResult::Ready ? ReadSerial(port, buffer, sizeof buffer, &error) : 0;
    if (n < 0) break;
    for (long i = 0; i < n; ++i) {
      const uint8_t b = buffer[i];
      if (b == 0x02) {
        message.clear();
        inside = true;
      } else if (b == 0x03) {
        // The bytes 02 'A' 09 'B' 03 post "A;B" with 3 in the high word. The limit of 252 keeps
        // the length well within those 16 bits.
        if (inside && !message.empty())
          PostText(window, MakeWParam(CmdHegoFrame, static_cast<uint32_t>(message.size())), message);
        inside = false;
      } else if (inside && b != '\n' && b != '\r' && message.size() < 252) {
        message.push_back(b == '\t' ? ';' : static_cast<char>(b));
      }
    }
  }
  link.runFlag = 0;
  link.state = -1;
}

template <class Reader>
SerialHandle OpenHegoPort(const std::string& lineText, int comNumber, Hwnd dialog, int command, Reader reader) {
  // Must come first: assigning to a std::thread that is still joinable ends the program.
  CloseHegoPort();
  HegoLinkContext& link = Link();
  int error = 0;
  const SerialHandle h = OpenSerialPort(ComPortPath(comNumber), LineFromText(lineText), &error);
  if (h == kNoSerial) {
    MessageBox(dialog, SocketErrorText(error), "CreateFile", MB_OK | MB_ICONINFORMATION);
    return kNoSerial;
  }
  RaiseModemLines(h, true);
  link.handle = h;
  link.window = dialog;
  link.command = command;
  link.runFlag = 0;
  link.state = -1;
  // CloseHegoPort above has raised this signal; left up, it would stop the new reader at its first
  // wait.
  link.stop.Clear();
  // The reader runs from its making: one the machine has not yet given time is no
  // failure. Only a thread that cannot be made is.
  link.runFlag = 1;
  try {
    link.thread = std::thread(reader, h);
  } catch (const std::system_error&) {
    MessageBox(dialog, "Ei startannut", "S\xe4ie", MB_OK | MB_ICONEXCLAMATION);
    // No thread was made, so there is nothing to join and this only closes the port and resets the
    // context.
    CloseHegoPort();
    return kNoSerial;
  }
  return h;
}

// ---- the Hego clock as a timing device ----

class HegoTiming : public DeviceProtocol {
 public:
  // The state moves on only when both bytes went out, so a failed poll is tried again on a later
  // tick.
  void OnTick(DeviceIo& io) override {
    if (state_ != kPollDue || SteadyClock::now() < nextPoll_) return;
    if (io.Write("?\r", 2) == 2) state_ = kWaiting;
  }
  int WaitMs() const override { return state_ == kPollDue ? 50 : 200; }
  // The CR is stored with the line and counts in the lengths below: "-" and CR make 2, fifteen
  // characters and CR make 16. Lines of other lengths are dropped without an answer, but they too
  // make the next poll due.
  void OnByte(uint8_t byte, DeviceIo& io) override {
    const char c = static_cast<char>(byte & 0x7F);
    if (line_.size() < 63) line_.push_back(c);
    if (c != '\r') return;
    std::string line;
    line.swap(line_);
    state_ = kPollDue;
    if (line.size() == 2 && line[0] == '-') {
      io.Write("+\r", 2);
      // After "-" the next poll is held back 250 ms. A time line leaves nextPoll_ alone, so more
      // results can be fetched without that pause.
      nextPoll_ = SteadyClock::now() + std::chrono::milliseconds(250);
    } else if (line.size() == 16) {
      io.Write("+\r", 2);
      io.ShowLine(line);
      const TimeValue t = ParseTime(std::string_view(line).substr(5), kPrecisionHundredths);
      // The port number serves as the channel: port 3 posts its times as '3'.
      io.PostTime(static_cast<char>('0' + io.comNumber()), t);
    }
  }

 private:
  enum { kPollDue = 2, kWaiting = 3 };
  int state_ = kPollDue;
  std::string line_;
  SteadyClock::time_point nextPoll_ = SteadyClock::now();
};

}  // namespace

std::string AppendHegoChecksum(std::string_view command) {
  unsigned sum = 0;
  for (char c : command) sum += static_cast<unsigned char>(c);
  // For "AB" the sum is 0x83, and 0x80 - 0x83 leaves 0xFD in the low byte.
  int check = (0x80 - static_cast<int>(sum & 0xFF)) & 0xFF;
  // Lifts the result out of the control characters: a sum of 0x73 would give 0x0D, the same as the
  // closing CR, and becomes 0x8D.
  if (check < 0x20) check += 0x80;
  std::string out(command);
  out.push_back(static_cast<char>(check));
  out.push_back('\r');
  return out;
}

// The wait is read from the ini file once, at the first call, and a later change there has no
// effect in the same run. Failures are counted over the whole text, not per byte, so a result
// below bytes.size() means the rest was not sent.
long WriteHegoSlowly(SerialHandle port, std::string_view bytes) {
  static const int wait = ProfileGetInt("Hego", "waitfactor", 5, Ini());
  long written = 0;
  int failures = 0;
  for (size_t i = 0; i < bytes.size();) {
    int error = 0;
    if (WriteSerial(port, bytes.data() + i, 1, 1000, &error) == 1) {
      ++written;
      ++i;
    } else if (++failures >= 6) {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(wait));
  }
  return written;
}

// The timeout is read anew at each open. The lambda copies its values because the reader outlives
// this call.
SerialHandle OpenHegoPortLines(const std::string& lineText, int comNumber, Hwnd dialog) {
  const int timeout = ProfileGetInt("Hego", "Timeout", 60000, Ini());
  return OpenHegoPort(lineText, comNumber, dialog, CmdHegoAck,
                      [dialog, timeout](SerialHandle h) { LineReader(h, dialog, timeout); });
}

SerialHandle OpenHegoPortFrames(const std::string& lineText, int comNumber, Hwnd dialog) {
  return OpenHegoPort(lineText, comNumber, dialog, CmdHegoFrame, [dialog](SerialHandle h) { FrameReader(h, dialog); });
}

// The join comes before the close so that the reader never waits on a closed handle. It may be
// called with nothing open, but not from the reader thread, which cannot join itself.
int CloseHegoPort() {
  HegoLinkContext& link = Link();
  link.runFlag = 0;
  link.stop.Raise();
  if (link.thread.joinable()) link.thread.join();
  if (link.handle != kNoSerial) CloseSerialPort(link.handle);
  link.handle = kNoSerial;
  link.state = -1;
  return -1;
}

std::unique_ptr<DeviceProtocol> MakeHegoTiming() { return std::make_unique<HegoTiming>(); }

}  // namespace tikora
