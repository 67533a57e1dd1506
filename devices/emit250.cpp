/*
 * Collects the bytes of an Emit 250 reader into frames on the device's thread and turns them into
 * stored punches and posted times on the GUI thread. A full frame is offered to a receiver window,
 * then to the tag reading window if the slot is in that state, and otherwise handled by
 * HandleEmitFrame. That function fills the card record, finds the competitor by tag and posts a
 * single time, a set of relay leg times or a time without a competitor. The finish codes and the
 * last card number are shared statics. The remaining functions work from cards already stored.
 */
#include "devices/emit250.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/relay_teams.h"
#include "core/result_computation.h"
#include "core/work_folder.h"
#include "devices/courses.h"
#include "devices/device_thread.h"
#include "devices/device_threads_internal.h"
#include "devices/emit_file.h"
#include "devices/emit_options.h"
#include "devices/gui_relay.h"
#include "devices/port_slots.h"
#include "core/tag_id.h"
#include "devices/tag_reading_window.h"
#include "services/status_bar.h"
#include "services/time_list.h"
#include "platform/window/message_box.h"
#include "network/peer_tables.h"
#include "platform/ini.h"
#include "platform/window/window.h"

namespace tikora {
namespace {

constexpr int kRawFrameState = 136;  // the tag reading window takes the raw frames
constexpr int kCmdMoveTimeSelection = 2074;  // the time list's selection one row down

// Competitor in the low 16 bits, status letter above them: competitor 5 with 'E' (0x45) gives
// 0x450005. The cast through uint8_t keeps a negative char from sign-extending over the higher
// bits.
void PostCompetitorTime(platform::Hwnd window, int competitor, char status, int32_t time) {
  platform::PostMessage(window, MsgAddCompetitorTime,
                        static_cast<platform::WParam>(competitor & 0xFFFF) |
                            (static_cast<platform::WParam>(static_cast<uint8_t>(status)) << 16),
                        time);
}

// Frames cut from the decoded bytes; complete ones go to the GUI thread.
class Emit250 : public DeviceProtocol {
 public:
  explicit Emit250(int slot) : slot_(slot) {}

  void OnByte(uint8_t byte, DeviceIo& io) override {
    const uint8_t b = static_cast<uint8_t>(byte ^ kEmitWireMask);
    // Two 0xFF in a row start a frame anew, wherever the last one stood.
    if (b == 0xFF && previous_ == 0xFF) position_ = 1;
    // After a restart the second 0xFF lands here at index 1, so the header bytes that follow start
    // at index 2.
    frame_[static_cast<size_t>(position_)] = b;
    previous_ = b;
    if (++position_ < kEmitFrameSize) return;
    position_ = 0;
    const auto now = std::chrono::steady_clock::now();
    // The gap is measured between completed frames. After more than five seconds the same card
    // counts as a new reading instead of a repeat.
    const bool forget = now - lastFrame_ > std::chrono::milliseconds(5000);
    lastFrame_ = now;
    Deliver(io, forget);
  }

 private:
  // The destinations are tried in order, and the first one that takes the frame ends the delivery.
  void Deliver(DeviceIo& io, bool forget) {
    // A copy is needed because frame_ is overwritten by the next bytes while the GUI thread may
    // not have got to this frame yet.
    std::string frame(reinterpret_cast<const char*>(frame_.data()), frame_.size());
    const platform::Hwnd receiver = Network().readReceiverWindow.load();
    // The window table is the GUI thread's: a receiver that has gone refuses the post.
    if (receiver && platform::PostOwned(receiver, platform::WM_COMMAND, platform::MakeWParam(CmdRawRead, 250),
                                        platform::MakePayload(frame + '\0')))
      return;
    if (Devices().slots[static_cast<size_t>(slot_)].state == kRawFrameState) {
      platform::PostOwned(io.window(), MsgForeignTag, platform::MakeWParam(kEmitFrameSize, kRawEmitFrame),
                          platform::MakePayload(frame + '\0'));
      return;
    }
    const platform::Hwnd window = io.window();
    // The queued lambda shares ownership of the counter and does not capture `this`, so it may run
    // after the protocol object is gone.
    auto repeats = repeats_;
    RunOnGuiThread([frame, window, forget, repeats] {
      if (forget) LastEmitCard() = 0;
      const int r = HandleEmitFrame(reinterpret_cast<const uint8_t*>(frame.data()), kEmitFrameSize, window);
      char text[48];
      // A bad header sum (-2) has no branch here, because HandleEmitFrame has already put the
      // header bytes in the status bar.
      if (r == -1 || r == -3) {
        SetStatusText("Wrong message", 4);
      } else if (r == 0) {
        std::snprintf(text, sizeof text, "Message %d", ++*repeats);
        SetStatusText(text, 4);
      } else if (r > 0) {
        std::snprintf(text, sizeof text, "%u", LastEmitCard());
        SetStatusText(text, 4);
      }
    });
  }

  int slot_;
  std::array<uint8_t, kEmitFrameSize> frame_{};
  int position_ = 0;
  uint8_t previous_ = 0;
  std::chrono::steady_clock::time_point lastFrame_ = std::chrono::steady_clock::now();
  std::shared_ptr<int> repeats_ = std::make_shared<int>(0);
};

}  // namespace

std::string TrimmedTrack(const ClassRecord& c) {
  // The field may fill its array with no terminating zero, hence the bounded length.
  std::string id(c.track.data(), strnlen(c.track.data(), c.track.size()));
  while (!id.empty() && id.back() == ' ') id.pop_back();
  return id;
}

std::vector<int>& EmitFinishCodes() {
  static std::vector<int> codes;
  return codes;
}

std::vector<int> ParseFinishCodes(const std::string& text) {
  std::vector<int> codes;
  size_t at = 0;
  int tokens = 0;
  // Reading stops at ten codes, which is already more than the seven accepted, so a longer list is
  // still refused as a whole.
  while (at < text.size() && tokens < 10) {
    while (at < text.size() && (text[at] == ',' || text[at] == ' ' || text[at] == ';')) ++at;
    if (at >= text.size()) break;
    const size_t from = at;
    while (at < text.size() && text[at] != ',' && text[at] != ' ' && text[at] != ';') ++at;
    // atoi turns a piece that does not begin with a number into code 0, and that still counts
    // towards the seven.
    codes.push_back(std::atoi(text.substr(from, at - from).c_str()));
    ++tokens;
  }
  return codes.size() <= 7 ? codes : std::vector<int>{};
}

uint32_t& LastEmitCard() {
  static uint32_t card = 0;
  return card;
}

void LoadEmitReaderSettings() {
  const std::string ini = WorkFilePath("Tikora.ini");
  uint8_t& options = EmitOptions().options;
  if (platform::ProfileGetInt("EMIT", "Aikamuoto", 0, ini) == 1)
    options = static_cast<uint8_t>(options | kEmitCardTimesFromStart);
  else
    options = static_cast<uint8_t>(options & ~kEmitCardTimesFromStart);
  std::string text = platform::ProfileGetString("Maali", "EMIT", "", ini);
  if (text.size() > 256) text.resize(256);
  // An absent or empty setting leaves the codes already in force; a list with too many codes
  // clears them.
  if (text.empty()) return;
  EmitFinishCodes() = ParseFinishCodes(text);
}

uint32_t PackCardNumber(uint32_t number, uint8_t* packed) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%u", number);
  PackTagId(packed, digits, 8);
  return number;
}

uint32_t GetCardNumber(const uint8_t* frame, uint8_t* packed) {
  // Three bytes, lowest first: 0x40 0xE2 0x01 gives 0x01E240, card 123456. The largest number is
  // 16777215, eight digits.
  const uint32_t number = frame[2] | static_cast<uint32_t>(frame[3]) << 8 | static_cast<uint32_t>(frame[4]) << 16;
  if (packed) PackCardNumber(number, packed);
  return number;
}

int HandleEmitFrame(const uint8_t* frame, int length, platform::Hwnd window) {
  if (length < kEmitFrameSize || frame[0] != 0xFF) return -1;
  // Bytes 2 to 9 must add up to 0 or 255 modulo 256: sums of 512 and 511 pass, 513 is refused. The
  // check comes before the card store or the last card number is touched.
  unsigned sum = 0;
  for (int i = 2; i <= 9; ++i) sum += frame[i];
  if (sum % 256 != 0 && sum % 256 != 255) {
    char text[64];
    std::snprintf(text, sizeof text, " %02x %02x %02x %02x %02x %02x %02x %02x %02x %02x ", frame[0], frame[1], frame[2],
                  frame[3], frame[4], frame[5], frame[6], frame[7], frame[8], frame[9]);
    SetStatusText(text, 4);
    return -2;
  }
  TagId packed{};
  const uint32_t number = GetCardNumber(frame, packed.data());
  if (number == LastEmitCard()) return 0;
  LastEmitCard() = number;
  // A card read before gets its existing record back, and the punches below are written over it.
  EmitCard* card = GetEmitCard(number);
  if (!card) return -3;
  int counted = 0;
  int32_t lastPunch = 0, readOut = 0, finishPunch = -1;
  bool finished = false;
  const std::vector<int>& finishCodes = EmitFinishCodes();
  for (int i = 0; i < kEmitPunches; ++i) {
    const uint8_t* record = frame + 10 + 3 * i;
    card->code[i] = record[0];
    // Low byte first: 0x10 0x0E is 3600, which becomes 360000 in the unit of the start and finish
    // times.
    card->time[i] = static_cast<uint16_t>(record[1] | record[2] << 8);
    // A zero time ends the list, except in record 0, where it is valid. At least one record is
    // therefore counted, which keeps the return value 0 free for a repeated card.
    if (card->time[i] == 0 && i > 0) break;
    const int32_t t = card->time[i] * 100;
    lastPunch = t;
    // The last read-out punch wins, whereas for the finish the first matching punch is kept.
    if (record[0] == kEmitReadOutCode && t > 0) readOut = t;
    if (std::find(finishCodes.begin(), finishCodes.end(), record[0]) != finishCodes.end()) {
      finished = true;
      if (finishPunch < 0) finishPunch = t;
    }
    ++counted;
  }
  bool posted = false;
  if (finished) {
    const int found = FindCompetitorByTag(packed, 0);
    if (found != 0) {
      const int competitor = found & 0xFFFF;
      Competitor& c = CompetitorAt(competitor);
      const ClassRecord& cls = ClassAt(c.classIndex);
      const int32_t start = GetStartTime(competitor);
      if (cls.legs > 0) {
        PostRelayLegTimes(competitor, cls.legs, start, number, readOut);
        posted = true;
      } else {
        std::array<int16_t, kCourseWords> course{};
        const int words = ReadCourse(TrimmedTrack(cls), course);
        // One word or less means the class has no course. Nothing is posted here then, and the
        // time goes out below without a competitor.
        if (words > 1 && course[0] >= 1) {
          int end = 0;
          CheckPunches(*card, course, &end);
          // The card's time at the finish punch, on the competitor's clock.
          const int32_t finish = start + finishPunch;
          // The course is complete only when the check got through all its words; otherwise the
          // time is still posted, but as 'e' and with the checked flag removed.
          if (end == words) {
            c.flags |= kFlagChecked;
            StoreCardPunches(number, competitor, course);
            PostCompetitorTime(window, competitor, 'E', finish);
          } else {
            c.flags &= ~static_cast<uint32_t>(kFlagChecked);
            PostCompetitorTime(window, competitor, 'e', finish);
          }
          posted = true;
        }
      }
    }
  }
  // Reached without a finish code, a known tag or a usable course. The low word stays 0, and the
  // time is the card's own, with no start time added.
  if (!posted)
    platform::PostMessage(window, MsgAddTime, static_cast<platform::WParam>('e') << 16, lastPunch);
  return counted;
}

// Punches belong to legs by position, not by code: leg n takes time[n]. Entry 0 of members is the
// team itself. The card must already be in the store, as it is when HandleEmitFrame calls this.
int PostRelayLegTimes(int competitor, int legs, int32_t startTime, uint32_t cardNumber, int32_t readOutTime) {
  std::array<int16_t, 64> members{};
  const int maxLeg = std::min(legs, static_cast<int>(members.size()) - 1);
  const int team = CheckRelayTeam(competitor, std::span<int16_t>(members.data(), static_cast<size_t>(maxLeg + 1)), maxLeg);
  if (team < 0) return -1;
  const EmitCard* card = FindEmitCard(cardNumber);
  if (!card) return -1;
  const platform::Hwnd main = Devices().mainWindow;
  int32_t base;
  if (EmitOptions().options & kEmitCardTimesFromStart) {
    base = startTime;
    const int32_t start = startTime + card->time[0] * 100;
    if (members[0] >= 0) SetStartTime(members[0], start, false, false);
    if (maxLeg >= 1 && members[1] >= 0) SetStartTime(members[1], start, false, false);
  } else {
    // The read-out punch is taken as now.
    base = GetClockTime(kPrecisionSeconds) - readOutTime;
  }
  for (int leg = 1; leg <= maxLeg && leg < kEmitPunches; ++leg)
    if (members[static_cast<size_t>(leg)] >= 0)
      PostCompetitorTime(main, members[static_cast<size_t>(leg)], 'E', base + card->time[leg] * 100);
  return team;
}

// Unlike PostRelayLegTimes, this writes start, finish and total times straight into the records
// and takes the card's times as counted from startTime.
int MarkRelayLegsFromCard(int competitor, int legs, int32_t startTime, uint32_t cardNumber) {
  std::array<int16_t, 64> members{};
  const int maxLeg = std::min({legs, static_cast<int>(members.size()) - 1, kEmitPunches - 1});
  if (maxLeg < 1) return -1;
  const int team = CheckRelayTeam(competitor, std::span<int16_t>(members.data(), static_cast<size_t>(maxLeg + 1)), maxLeg);
  if (team < 1) return -1;
  const EmitCard* card = FindEmitCard(cardNumber);
  if (!card) return -1;
  auto t = [card](int i) { return static_cast<int32_t>(card->time[i]) * 100; };
  if (members[0] >= 0) SetStartTime(members[0], startTime + t(0), false, false);
  for (int leg = 1; leg <= maxLeg; ++leg) {
    const int m = members[static_cast<size_t>(leg)];
    // A missing member is skipped without shifting the others, since the punch index follows the
    // leg number.
    if (m < 0) continue;
    SetStartTime(m, startTime + t(leg - 1), false, false);
    SetFinishTime(m, startTime + t(leg), false);
    // With punches 0, 1800 and 3700, leg 2 gets 370000 - 180000 = 190000, and a two-leg team gets
    // 370000.
    CompetitorAt(m).totalTime = t(leg) - t(leg - 1);
  }
  if (members[0] >= 0) {
    SetFinishTime(members[0], startTime + t(maxLeg), false);
    CompetitorAt(members[0]).totalTime = t(maxLeg) - t(0);
  }
  return team;
}

std::unique_ptr<DeviceProtocol> MakeEmit250(int slot) { return std::make_unique<Emit250>(slot); }

}  // namespace tikora

namespace tikora {

namespace {

// The card number a competitor's tag field stands for: the digits of its packed form.
uint32_t CardNumberOf(const TagId& tag) {
  // The first byte is the digit count. An empty or overlong tag gives 0 before the digits buffer
  // is filled.
  if (tag[0] == 0 || tag[0] > kMaxTagDigits) return 0;
  char digits[2 * 8 + 1] = {};
  FormatTagHex(tag[0], digits, tag.data() + 1);
  return static_cast<uint32_t>(std::strtoul(digits, nullptr, 10));
}

}  // namespace

platform::LResult CheckCompetitorPunches(platform::Hwnd window) {
  // The operator chose the command: a row or a card that is not there is told, not
  // passed over in silence.
  TimeEntry* row = GetTimeEntryAt(SelectedTimeRow());
  if (!row || !row->InUse() || row->competitor < 0 || row->competitor >= Event().CompetitorCount()) {
    // \xe4 is the Latin-1 letter ä. A hex escape swallows any hex digits after it, so a reworded
    // text with a to f or a digit right behind it needs the literal split.
    platform::MessageBox(window, "Valitulla rivill\xe4 ei ole kilpailijaa", "Tarkista rastit", platform::MB_OK);
    return 0;
  }
  const int competitor = row->competitor;
  Competitor& c = CompetitorAt(competitor);
  uint32_t number = CardNumberOf(c.tag);
  // The second tag is tried only when no card is stored for the first, and whichever number is
  // found is also the one stored with the punches below.
  if (!FindEmitCard(number)) number = CardNumberOf(c.tag2);
  const EmitCard* card = FindEmitCard(number);
  if (!card) {
    platform::MessageBox(window, "Kilpailijan korttia ei ole luettu", "Tarkista rastit", platform::MB_OK);
    return 0;
  }
  std::array<int16_t, kCourseWords> course{};
  const int words = ReadCourse(TrimmedTrack(ClassAt(c.classIndex)), course);
  if (words <= 1) {
    platform::MessageBox(window, "Kilpailijan sarjassa ei rataa", "Virhe", platform::MB_OK);
    // Without a course or with an incomplete one the flag is taken away, while a missing row or
    // card leaves it as it was.
    c.flags &= ~static_cast<uint32_t>(kFlagChecked);
    return 0;
  }
  int end = 0;
  CheckPunches(*card, course, &end);
  if (end != words) {
    platform::MessageBox(window, "Rata ei t\xe4sm\xe4\xe4", "Hylky", platform::MB_OK);
    c.flags &= ~static_cast<uint32_t>(kFlagChecked);
    return 0;
  }
  platform::MessageBox(window, "Rata oikein", "Hyv\xe4ksynt\xe4", platform::MB_OK);
  // Posted rather than sent, so the selection moves on only after the flag and punches below are
  // stored for this row.
  platform::PostMessage(window, platform::WM_COMMAND, kCmdMoveTimeSelection, 0);
  c.flags |= kFlagChecked;
  StoreCardPunches(number, competitor, course);
  return 0;
}

}  // namespace tikora
