/*
 * Cuts a tag reader's bytes into messages and turns them into posted times and tag reads. The
 * device thread does the framing; HandOver then moves a finished message to the GUI thread, where
 * the monitor gets its copy and DispatchEcbMessage either passes the raw text to the receiver
 * window or has it parsed and logged. The serial and the TCP reader share this path. Their
 * reader-point index is set on the GUI thread, in a shared cell that the closures hold by value.
 */
#include "devices/ecb.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include "core/log.h"
#include "core/work_folder.h"
#include "devices/clock_tcp_internal.h"
#include "devices/device_threads_internal.h"
#include "devices/emit250.h"
#include "devices/gui_relay.h"
#include "devices/port_slots.h"
#include "devices/reader_points.h"
#include "devices/tag_reading_window.h"
#include "devices/tag_reads.h"
#include "services/settings.h"
#include "services/status_bar.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/window/window.h"

namespace tikora {
namespace {

// The longest message that gets through has 2045 characters: the character that brings the buffer
// to 2046 drops it. The bound keeps a line that sends no ETX from growing the buffer without end.
constexpr size_t kMaxMessage = 2046;
constexpr char kStx = 0x02, kEtx = 0x03;

// STX .. ETX; CR and LF dropped, TAB stored as ';'.
class EcbFramer {
 public:
  // Takes one byte at a time and calls onMessage at ETX. An STX restarts the buffer, so what is
  // left of a message that was cut short goes when the next one begins.
  template <class OnMessage>
  void Feed(uint8_t byte, DeviceIo& io, OnMessage onMessage) {
    const char c = static_cast<char>(byte);
    if (c == kStx) {
      message_.clear();
      return;
    }
    if (c == kEtx) {
      std::string message;
      // The swap empties the member before the callback runs, so the next message starts from
      // nothing. An ETX with no text before it calls nothing.
      message.swap(message_);
      if (!message.empty()) onMessage(message);
      return;
    }
    if (c == '\r' || c == '\n') return;
    message_.push_back(c == '\t' ? ';' : c);
    if (message_.size() >= kMaxMessage) {
      io.SetLamp(kLampError);
      message_.clear();
    }
  }

 private:
  std::string message_;
};

// The open ECB monitor gets a copy with the reader-point slot in the high word.
void ShowInEcbMonitor(const std::string& message, int point) {
  const platform::Hwnd monitor = Devices().ecbMonitorWindow.load();
  // The cell starts at -1, meaning that no reader point is known yet; a negative number could not
  // travel in the unsigned high word.
  if (!monitor || !platform::IsWindow(monitor) || point < 0) return;
  platform::PostOwned(monitor, MsgForeignTag,
                      platform::MakeWParam(static_cast<uint32_t>(message.size()), static_cast<uint32_t>(point)),
                      platform::MakePayload(message));
}

// The reader's reader-point slot is known on the GUI thread only, hence the shared cell.
void HandOver(const std::string& message, DeviceIo& io, int lamp, std::shared_ptr<int> point) {
  // The handle is copied out of io, and the closure captures by value, so it refers to nothing
  // that belongs to the device thread.
  const platform::Hwnd window = io.window();
  if (!RunOnGuiThread([message, window, lamp, point] {
        ShowInEcbMonitor(message, *point);
        DispatchEcbMessage(message, window, lamp);
      }))
    io.ShowText("Muisti loppui", StatusColour::Red);
}

class EcbSerial : public DeviceProtocol {
 public:
  explicit EcbSerial(int slot) : slot_(slot) {}
  void OnStart(DeviceIo& io) override {
    // The slot's code held its number until the port opened.
    Devices().slots[static_cast<size_t>(slot_)].deviceCode = kDeviceEcb;
    // The closure holds its own reference to the cell, so the cell lives on even if the protocol
    // object goes first. OnStop relies on the same thing.
    RunOnGuiThread([connection = connection_, slot = slot_] { *connection = AddReaderConnection(slot, 1); });
    io.SetLamp(kLampData);
  }
  int WaitMs() const override { return 500; }
  void OnByte(uint8_t byte, DeviceIo& io) override {
    framer_.Feed(byte, io, [&](const std::string& message) {
      HandOver(message, io, Devices().slots[static_cast<size_t>(slot_)].lamp, connection_);
    });
  }
  void OnStop(DeviceIo&) override {
    RunOnGuiThread([connection = connection_] { RemoveReaderConnection(*connection); });
  }

 private:
  int slot_;
  EcbFramer framer_;
  std::shared_ptr<int> connection_ = std::make_shared<int>(-1);
};

// DispatchEcbMessage neither parses nor logs a message led by one of these letters.
bool HasLetterCode(std::string_view m) { return !m.empty() && (m[0] == 'I' || m[0] == 'E' || m[0] == 'T'); }

// 0 to 9 give '0' to '9', and letters follow: '7' is 55, so 10 gives 65, which is 'A', and 35
// gives 'Z'.
char ReaderChannel(int n) { return static_cast<char>(n < 10 ? '0' + n : '7' + n); }

// The tag of an 'N' field: hexadecimal digits only.
bool IsHexText(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// A reader's clock text: digits in fields parted by ':', '.' or ','.
bool IsClockText(std::string_view text) {
  // Separators alone, such as "::", are no clock text; at least one digit is needed.
  bool digit = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9')
      digit = true;
    else if (c != ':' && c != '.' && c != ',')
      return false;
  }
  return digit;
}

// A message whose tag or time cannot be read is refused whole, shown and logged: a
// guess would put a row without a competitor or a time into the time list.
int RefuseGarbledRead(std::string_view message) {
  const std::string text = "Virheellinen viesti lukijalta hyl\xe4tty: " + std::string(message.substr(0, 60));
  SetStatusText(text, 4);
  AppendLog("LAITE", text.c_str());
  return -1;
}

}  // namespace

// Reads a code letter, then its text up to ';' or a control character. "C12;N0A1B;E10:15:30.250"
// gives reader code 12, tag "0A1B", that time text and the result 2. A repeated 'N' counts twice,
// so the caller must still test both texts for being empty. Tag, time text and reader code are not
// reset here; pass a fresh struct.
int ParseEcbFields(std::string_view message, EcbFields* fields) {
  fields->eventTime = 0;
  fields->readerChar = 0;
  const char mode = StartupSettings().emitOpenClose;
  int found = 0;
  size_t at = 0;
  while (at < message.size()) {
    const char c = message[at];
    if (c == kEtx) break;
    if (c == ';' || static_cast<unsigned char>(c) < 32) {
      ++at;
      continue;
    }
    size_t end = at + 1;
    while (end < message.size() && message[end] != ';' && static_cast<unsigned char>(message[end]) >= 32) ++end;
    const std::string text(message.substr(at + 1, end - at - 1));
    switch (c) {
      case 'C': fields->readerCode = std::atoi(text.c_str()); break;
      case 'N':
        fields->tag = text.substr(0, 14);
        ++found;
        break;
      case 'E':
        fields->timeText = text;
        ++found;
        break;
      case 'F':
        // The third character must equal the open/close mode. In mode '1' the text "A-110:15:30.5"
        // gives reader 'A' and the time "10:15:30.5"; in mode '0' it is passed over and eventTime
        // stays 0.
        if (text.size() > 3 && text[2] == mode) {
          fields->readerChar = text[0];
          fields->eventTime = ParseTime(std::string_view(text).substr(3), kPrecisionThousandths);
        }
        break;
      default: break;
    }
    at = end;
  }
  return found;
}

// Uses columns 0, 1, 3 and 8. "7;ABC;x;10:00:00.00;;;;;2" gives number 7, tag "ABC", the time and
// reader 2. The outputs stay untouched when the row has fewer than nine columns.
int ParseEcbRow(std::string_view row, long* number, std::string* tag, TimeValue* time, int* reader) {
  std::vector<std::string> fields;
  size_t at = 0;
  // The comparison includes the end of the row, so a closing ';' still yields an empty last
  // column.
  while (at <= row.size()) {
    size_t end = row.find(';', at);
    if (end == std::string_view::npos) end = row.size();
    fields.emplace_back(row.substr(at, end - at));
    at = end + 1;
  }
  if (fields.size() < 9) return -1;
  *number = std::strtol(fields[0].c_str(), nullptr, 10);
  std::string t = fields[1].substr(0, 12);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  while (!t.empty() && t.front() == ' ') t.erase(0, 1);
  *tag = t;
  *time = ParseTime(fields[3], kPrecisionHundredths);
  *reader = std::atoi(fields[8].c_str());
  return 4;
}

std::string EcbLogPath() {
  const platform::LocalTime t = platform::NowLocal();
  char name[32];
  std::snprintf(name, sizeof name, "ecb_%04d%02d%02d.log", t.year, t.month, t.day);
  return WorkFilePath(name);
}

void AppendEcbLog(std::string_view message) {
  // Opened and closed for each message, so a written line does not wait in a buffer. When the file
  // cannot be opened, the message is left out of the log.
  if (FILE* f = std::fopen(EcbLogPath().c_str(), "ab")) {
    std::fwrite(message.data(), 1, message.size(), f);
    std::fputc('\n', f);
    std::fclose(f);
  }
}

int HandleTagRead(platform::Hwnd window, std::string_view message, bool row) {
  const ReaderPointTable& points = ReaderPoints();
  if (row) {
    long number = 0;
    std::string tag;
    TimeValue time = 0;
    int reader = 0;
    if (ParseEcbRow(message, &number, &tag, &time, &reader) < 0) return -1;
    if (tag.empty()) return -1;
    // A replayed row has no reader code to look up: its channel comes from the reader column, and
    // the first reader point decides about timing.
    return HandleTag(window, tag, time, ReaderChannel(reader), false, points.points[0].times == 'Y');
  }
  EcbFields fields;
  const int found = ParseEcbFields(message, &fields);
  // eventTime is in thousandths; the division by 10 brings it to the unit that the check expects.
  if (fields.eventTime > 0 && !IsDeviceTimeOfDay(fields.eventTime / 10)) return -1;  // a garbled clock
  if (fields.eventTime > 0) {
    // An open/close event carries no tag, so its time is posted directly. The cast to uint8_t
    // keeps a character above 127 from spreading sign bits over the rest of the word.
    platform::PostMessage(window, MsgAddTime,
                          (static_cast<platform::WParam>(static_cast<uint8_t>(fields.readerChar)) << 16) |
                              kTimeInThousandths,
                          fields.eventTime);
    return 0;
  }
  if (found < 2 || fields.tag.empty() || fields.timeText.empty()) return -1;
  if (!IsHexText(fields.tag) || !IsClockText(fields.timeText)) return RefuseGarbledRead(message);
  const int point = FindReaderPoint(fields.readerCode);
  // A reader code without a reader point still counts: it gets channel 'E' and takes times.
  const char channel = point >= 0 ? static_cast<char>(points.points[static_cast<size_t>(point)].channel) : 'E';
  const bool timing = point < 0 || points.points[static_cast<size_t>(point)].times == 'Y';
  const TimeValue time = ParseTime(fields.timeText, kPrecisionThousandths);
  return HandleTag(window, fields.tag, time, channel, true, timing);
}

int DispatchEcbMessage(std::string_view message, platform::Hwnd window, int) {
  const std::string copy(message);
  const platform::Hwnd receiver = Network().readReceiverWindow.load();
  // While the receiver window is open it takes the message alone: no tag read is made and no log
  // line written.
  if (receiver && platform::IsWindow(receiver)) {
    platform::PostOwned(receiver, platform::WM_COMMAND, platform::MakeWParam(CmdRawRead, 2), platform::MakePayload(copy));
    return static_cast<int>(message.size());
  }
  int result = 0;
  if (!HasLetterCode(message)) {
    result = HandleTagRead(window, message, false);
    AppendEcbLog(message);
  }
  // Both an unknown tag (1) and an unusable read (-1) are copied to the tag window. Messages led
  // by a code letter keep result 0 and are not.
  if (result != 0) {
    if (const platform::Hwnd token = TokenWindow())
      platform::PostOwned(token, MsgForeignTag, platform::MakeWParam(static_cast<uint32_t>(message.size()), kRawEcbText),
                          platform::MakePayload(copy));
  }
  return static_cast<int>(message.size());
}

int ReadEcbTcp(NetDeviceEntry& entry, int index, const DeviceSettings& settings) {
  auto connection = std::make_shared<int>(-1);
  const int result = ReadClockTcp(
      entry, settings, 5000, EcbFramer(), [&entry, connection](const std::string& message, DeviceIo& io) { HandOver(message, io, entry.lamp, connection); },
      [index, connection](platform::SocketHandle, DeviceIo&) {
        RunOnGuiThread([index, connection] { *connection = AddReaderConnection(index, 0); });
      });
  // Runs after the connection loop has returned, whatever its result. If the connect callback has
  // not run, the cell still holds -1.
  RunOnGuiThread([connection] { RemoveReaderConnection(*connection); });
  return result;
}

std::unique_ptr<DeviceProtocol> MakeEcbSerial(int slot) { return std::make_unique<EcbSerial>(slot); }

}  // namespace tikora
