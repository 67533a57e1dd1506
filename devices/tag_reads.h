// Tag reads to times: the packets of TCP tag readers and the tag texts of the other
// readers are matched to the competitors who carry the tag, and by the reader's channel
// letter stored as a start, finish, lap or split time with a time-list row, or handed
// to the operator. Everything here runs on the GUI thread, which owns the event data:
// the reader threads hand their reads over (MsgTagPacket, RunOnGuiThread).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/time_value.h"
#include "core/tag_id.h"
#include "platform/window/messages.h"

namespace tikora {

// The DeviceOptions bits of the tag code (EmitOptions().options).
enum : uint8_t {
  kTagTwoPerAthlete = 0x01,  // "ECBFILTERON", menu "&Tuplatagit"
  kTagNoTimeList = 0x20,     // "ECBSHOW": tag times are not written to the time list
  kTagAutoAssign = 0x80,     // "ECBTRY": tag times go to the competitors at once
};

// Results of the assigners.
inline constexpr int kTagStartStored = 2;
inline constexpr int kTagFinishStored = 1;
inline constexpr int kTagSplitStored = 3;
inline constexpr int kTagDoubleRead = 7;

// One tag reader packet (on the GUI thread, from MsgTagPacket). 0.
int DecodeTagPacket(platform::Hwnd window, const unsigned char* packet, int length);
// The main window's MsgTagPacket: its TagPacket payload decoded. 0.
platform::LResult OnTagPacket(platform::Hwnd window, platform::LParam lParam);
// One tag as hexadecimal text: 0 handled, 1 a tag nobody carries, -1 an empty text or
// an ignored second read.
int HandleReceivedTag(platform::Hwnd window, std::string_view tagText, TimeValue time, char channel);
// The same for every reader: times in thousandths when asked; a reader that only
// identifies (`timing` false) puts the carrier on a time row without a time.
int HandleTag(platform::Hwnd window, std::string_view tagText, TimeValue time, char channel, bool thousandths,
              bool timing);
// Stores the read as the competitor's start, finish, lap or split by the channel: 0
// stored or a double read ignored, -1 when the read does not fit the competitor.
int ProcessTagRead(int competitor, char channel, TimeValue time, bool thousandths);
int AssignTagStartTime(int competitor, TimeValue time, bool thousandths);
int AssignTagFinishTime(int competitor, TimeValue time, bool thousandths);
// `t` in hundredths; 3 a split stored, 7 a double, 0 no point, -1 too early for any.
int AssignTagSplitTime(int competitor, TimeValue t, char channel);
// A time-list row for a stored read (use 1 finish, 2 start, 3 split, or the lap code);
// nothing while tag times stay off the list. 0, -1 without memory.
int AddTagTimeRecord(int competitor, char channel, TimeValue time, bool thousandths, int use);

// The recent reads of athletes who carry two tags: the other tag of each competitor
// read lately, so its second read is known.
void CreateTagReads(int n);
void FreeTagReads();
int FindTagRead(const TagId& tag, TimeValue* time);  // competitor, -1 none
void ReleaseTagRead(const TagId& tag);
// Stores the other tag than `which` (1 or 2) of the competitor; -1 when the table is full.
int AddTagRead(int which, TimeValue time, int competitor);
// The recent reads as rows of the list `listId`: the tag's digits, item data
// kTagReadRow in the low word and the competitor in the high word. The rows added.
inline constexpr uint32_t kTagReadRow = 999;
int ListTagReads(platform::Hwnd dialog, int listId);

// The first `limit` ids of a ParseTagReport list as hexadecimal text, parted by ','.
std::string ShowTagHex(std::string_view ids, int limit);
// The monitor lines of a packet (mode bit 2 the reader's address, above 8 "IP:";
// bit 1 the id as a decimal number, bit 0 as hexadecimal; above 8 with either "UID = ").
std::string FormatTagReport(const unsigned char* packet, int length, int mode);

// Menu toggles 40292, 40295, 40298: lParam 0 toggles, else only brings the menu text in
// line with the option.
platform::LResult ToggleSingleTag(platform::Hwnd window, platform::LParam lParam);
platform::LResult ToggleF1Acknowledge(platform::Hwnd window, platform::LParam lParam);
platform::LResult ToggleTagWindowMode(platform::Hwnd window, platform::LParam lParam);

}  // namespace tikora
