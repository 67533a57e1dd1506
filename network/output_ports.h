// The announcer outputs (every event record framed by STX and ETX) and the broadcast-
// graphics output (a 16-byte record of clock, finish and split events) on the device
// slots. The ports themselves belong to the device layer, which sets the writer.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tikora {

inline constexpr int kOutputSlots = 6;
inline constexpr int kGraphicsRecordSize = 16;

struct OutputPortState {
  // Writes bytes to the port of a slot; returns the bytes written, negative on failure.
  // Until the device layer sets it, nothing is written.
  std::function<int(int slot, std::string_view bytes)> write;

  void Reset();
};

OutputPortState& OutputPorts();

// The record, framed by STX and ETX, to every output slot of EventOutputMask except the
// graphics slot. 0.
int SendToOutputPorts(int length, const char* text);

// The graphics record of a clock ('@', value the time), finish ('L', index the
// competitor) or split ('V', index the competitor, x the distance); empty for other
// kinds, for a finish or split without a time above 0, and for what does not fit (a bib
// above 999, a time of 100 hours or more).
std::string BuildGraphicsRecord(char kind, int index, int32_t value, float x);
// Writes it to the slot's port: the bytes written, 0 when there is no record.
int WriteGraphicsRecord(int slot, char kind, int index, int32_t value, float x);

}  // namespace tikora
