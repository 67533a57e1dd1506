// The announcer outputs (every event record framed by STX and ETX) and the broadcast-
// graphics output (a 16-byte record of clock, finish and split events) on the device
// slots. They have no thread: the code that builds a record writes it to the ports.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tikora {

inline constexpr int kOutputSlots = 6;
inline constexpr int kGraphicsRecordSize = 16;

struct OutputPortState {
  // Writes bytes to the port of a slot; returns the bytes written and, when not all went,
  // the system's error code in *error (EBADF: the slot has no open port). It tells
  // nobody: the callers do. The devices room fills it with the slot's serial port;
  // without it nothing is written, as no slot has a port then.
  std::function<int(int slot, std::string_view bytes, int* error)> write;

  // What the devices room installed (tests put stand-ins in its place and reset back).
  void Reset();
};

OutputPortState& OutputPorts();
// The devices room's own: Reset() returns to these.
OutputPortState& InstalledOutputPorts();

// The record, framed by STX and ETX, to every output slot of EventOutputMask except the
// graphics slot. 0.
int SendToOutputPorts(int length, const char* text);

// The graphics record of a clock ('@', value the time), finish ('L', index the
// competitor) or split ('V', index the competitor, x the distance); empty for other
// kinds, for a finish or split without a time above 0, and for what does not fit (a bib
// above 999, a time of 100 hours or more).
std::string BuildGraphicsRecord(char kind, int index, int32_t value, float x);
// Writes it to the slot's port: the bytes written, 0 when there is no record, minus the
// bytes written (or 0) when the write failed, which the operator is told ("WriteFile
// comx:").
int WriteGraphicsRecord(int slot, char kind, int index, int32_t value, float x);

}  // namespace tikora
