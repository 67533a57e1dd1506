/*
 * Puts event records and broadcast-graphics records on the device slots through one replaceable
 * write function. Event text is framed and offered to the slots the output mask selects; a
 * graphics record is built first, then written to the single slot the caller names. Both paths
 * share one way of telling a failed write, which depends on the calling thread.
 */
#include "network/output_ports.h"

#include <cerrno>
#include <cstdio>

#include "core/event_data.h"
#include "core/log.h"
#include "core/point_nodes.h"
#include "network/connection_threads.h"
#include "network/event_output.h"
#include "network/peer_tables.h"
#include "platform/codepage.h"
#include "platform/serial_port.h"
#include "platform/socket.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"

namespace tikora {

namespace {

constexpr const char* kWriteFailureCaption = "WriteFile comx:";

// A failed write of an output port, told as the system tells a failed WriteFile: a box
// on the GUI thread, a notice posted to it from a reader thread.
void TellWriteFailure(int error) {
  // A short write may leave no error code; EIO then stands in, so the text does not describe
  // success.
  const std::string text = platform::SocketErrorText(error != 0 ? error : EIO);
  if (platform::IsGuiThread())
    platform::MessageBox(Network().mainWindow, platform::Utf8ToCp1252(text), kWriteFailureCaption,
                         platform::MB_OK | platform::MB_ICONINFORMATION);
  else
    PostNetNotice(text, kWriteFailureCaption);
}

}  // namespace

OutputPortState& InstalledOutputPorts() {
  static OutputPortState state;
  return state;
}

void OutputPortState::Reset() {
  if (this != &InstalledOutputPorts()) *this = InstalledOutputPorts();
}

OutputPortState& OutputPorts() {
  // Copied from the installed state at the first call only: a writer installed after that takes
  // effect here at the next Reset().
  static OutputPortState state = InstalledOutputPorts();
  return state;
}

int SendToOutputPorts(int length, const char* text) {
  const OutputPortState& ports = OutputPorts();
  const EventOutputState& out = EventOutput();
  if (!ports.write || length < 1) return 0;
  std::string framed;
  framed.reserve(static_cast<size_t>(length) + 2);
  framed += '\x02';
  framed.append(text, static_cast<size_t>(length));
  framed += '\x03';
  for (int slot = 0; slot < kOutputSlots; ++slot) {
    // graphicsPortSlot counts from 10: at 12, slot 2 is left out here.
    if (!(out.mask & OutputSlotBit(slot)) || slot + 10 == out.graphicsPortSlot) continue;
    int error = 0;
    const int n = ports.write(slot, framed, &error);
    // A slot without an open port is passed over, as the feed always was.
    if (n != static_cast<int>(framed.size()) && error != EBADF) TellWriteFailure(error);
  }
  return 0;
}

std::string BuildGraphicsRecord(char kind, int index, int32_t value, float x) {
  char code = '0';
  int second = 0;
  int bib = 0;
  int32_t time = 0;
  switch (kind) {
    case '@':
      code = 'R';
      time = value;
      break;
    case 'L':
    case 'V': {
      if (index < 0 || index >= Event().CompetitorCount()) return {};
      const Competitor& c = CompetitorAt(index);
      bib = c.bib;
      if (kind == 'L') {
        code = static_cast<char>('0' + c.leg % 10);
        second = 99;
        time = c.totalTime;
      } else {
        second = GetElapsedAtPoint(index, x, 'V', &time);
      }
      // A clock record does not come here, so its time may be 0.
      if (time < 1) return {};
      break;
    }
    default:
      return {};
  }
  // A larger value would widen its field and shift all that follows in the fixed layout.
  if (bib < 0 || bib > 999 || time < 0 || time >= 100 * 360000 || second > 99) {
    AppendLog("Grafiikkatietue ei mahdu", std::to_string(bib).c_str());
    return {};
  }
  char text[64];
  snprintf(text, sizeof text, "#%c%02d%03d%02d%02d%02d%02d", code, second, bib, time / 360000,
           (time / 6000) % 60, (time / 100) % 60, time % 100);
  std::string record(text, kGraphicsRecordSize);
  // The text has 15 characters, so CR replaces the last digit and LF the terminator: leg 1, bib
  // 42, time 4523678 (12:33:56.78) gives "#1990421233567", the time ending in tenths.
  record[14] = '\r';
  record[15] = '\n';
  return record;
}

int WriteGraphicsRecord(int slot, char kind, int index, int32_t value, float x) {
  const std::string record = BuildGraphicsRecord(kind, index, value, x);
  if (record.empty() || !OutputPorts().write) return 0;
  int error = 0;
  const int n = OutputPorts().write(slot, record, &error);
  if (n == static_cast<int>(record.size()) && error == 0) return n;
  // Unlike in SendToOutputPorts, a slot without an open port (EBADF) is told too.
  TellWriteFailure(error);
  return -n;
}

}  // namespace tikora
