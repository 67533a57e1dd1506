// Announcing changes: the one-line event record of a change is built here and sent to
// the serial output ports and, with the network on, to the other workstations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tikora {

// EventOutputMask bits, numbered from the most significant bit: device slots 0-5 and
// the workstation network at position 7.
inline constexpr uint8_t OutputSlotBit(int slot) { return static_cast<uint8_t>(0x80u >> slot); }
inline constexpr uint8_t kNetworkOutputBit = 0x01;

// Records are never longer than this (without the NUL).
inline constexpr int kMaxEventRecord = 271;
// Bibs in records have at most four digits.
inline constexpr int kMaxRecordBib = 9999;
// A start record says after its time whether the start is the competitor's own (given
// to it alone) or the class's, so that the receiver keeps the start-given flag as the
// sender holds it with that start, whatever flags record came before or never arrives.
// A letter: a reader of the time alone (an older peer) passes over it.
inline constexpr size_t kStartGivenColumn = 25;
inline constexpr char kStartOwnMark = 'O';
inline constexpr char kStartOfClassMark = 'A';


// What was announced: the call and the record text built of it (empty when none).
struct AnnouncedEvent {
  char kind = 0;
  int index = 0;
  int32_t value = 0;
  double distance = 0;
  std::string record;
};

struct EventOutputState {
  uint8_t mask = 0;              // EventOutputMask
  uint8_t graphicsPortSlot = 0;  // GraphicsPortSlot: slot + 10, 0 none
  // Sees every record announced (tests and tools).
  std::function<void(const AnnouncedEvent&)> observer;

  void Reset();
};

EventOutputState& EventOutput();

// Nonzero when changes are announced anywhere.
inline uint8_t& EventOutputMask() { return EventOutput().mask; }

// The record of a change: kind, the competitor (or class for 'D', 'a', 'b', 'c', 'i', 'v') by
// index, a value and a distance or number by kind. Empty when the kind is not one of
// the table, the index names no record, or the bib does not fit four digits (logged).
std::string BuildEventRecord(char kind, int index, int32_t value, float x);

// Builds and sends the record: to the output ports, then with the network bit to the
// workstations. With a graphics port only its graphics record is written, and its
// result is returned. 0; -1 when no record could be built.
int AnnounceEvent(char kind, int index, int32_t value, float x);
// '=' old code '/' new code, 14 bytes.
int AnnounceClassRename(std::string_view oldCode, std::string_view newCode);
// 'W' heading "\;" sub-heading "\;" text, kept below 260 bytes.
int AnnounceComment(std::string_view heading, const char* subheading, const char* text);

// Sends a record that is already built (a received one passed on, an XML record).
void SendEventRecord(std::string_view record);

// Records that name a competitor as the peers know it, which may be no longer as it is
// here: 'D' of the bib in the class of `code` (a clash bib below 0 goes as it stands,
// "-097": the competitor is named by his identity, never by a whole class; a relay leg
// with its leg's mark after the bib, "0750A"), 'D' of the
// whole class ("****"), and 'X' moving the competitor of the leg from the old class and
// bib to the new ones. Empty when a bib does not fit.
std::string BuildDeletionRecord(std::string_view code, int bib, int leg = 0);
std::string BuildClassDeletionRecord(std::string_view code);
std::string BuildMoveRecord(std::string_view oldCode, int oldBib, int leg, std::string_view newCode, int newBib);

}  // namespace tikora
