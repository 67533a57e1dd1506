// The Emit 250 read-out unit: 217-byte frames (every byte XORed with 0xDF) holding the
// card number and 50 punches. A frame is stored as a card, matched to the competitor
// who carries the card, checked against the class's course and handed to the main
// window as a time with the status letter 'E' (course complete) or 'e'.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/messages.h"

namespace tikora {

inline constexpr int kEmitFrameSize = 217;
inline constexpr uint8_t kEmitWireMask = 0xDF;
inline constexpr uint8_t kEmitReadOutCode = 250;
inline constexpr uint8_t kEmitCardTimesFromStart = 0x08;  // [EMIT] "Aikamuoto"
inline constexpr uint32_t CmdRawRead = 0x380;

// The punch codes that count as finishing, [Maali] "EMIT" (at most 7).
std::vector<int>& EmitFinishCodes();
// The finish codes as written in [Maali] "EMIT" or typed: ',', ' ' or ';' between 1 to 7
// codes; more than 7 give none.
std::vector<int> ParseFinishCodes(const std::string& text);
// [EMIT] "Aikamuoto" and [Maali] "EMIT", as the reader's thread starts.
void LoadEmitReaderSettings();

// The card number of a decoded frame; with `packed`, its tag form (8 bytes).
uint32_t GetCardNumber(const uint8_t* frame, uint8_t* packed);
// A decimal number in the tag form: digit count, then the digits two per byte.
uint32_t PackCardNumber(uint32_t number, uint8_t* packed);

// One decoded frame, on the GUI thread: the punch records taken (> 0), 0 a repeated
// card, -1 not a frame, -2 a bad header sum, -3 no card record.
int HandleEmitFrame(const uint8_t* frame, int length, platform::Hwnd window);
// The card last handled; 0 forgets it, so the same card is read again.
uint32_t& LastEmitCard();

// The relay team of the competitor gets one 'E' time per leg from the card's punches.
// The team's size, -1 when the team is not sound.
// Command 40032 "Tarkista &rastit": the punches of the card of the selected time row's
// competitor checked against the class's course, and accepted when complete. 0.
platform::LResult CheckCompetitorPunches(platform::Hwnd window);
// The course id of a class, trimmed.
std::string TrimmedTrack(const struct ClassRecord& c);

// The legs of the competitor's relay team timed from the card: the team and leg 1 start
// at the start + the card's first time, each leg starts where the one before finished
// and finishes at its own punch, the team at the last leg's. The number of relay
// records, -1 without a sound team or without the card.
int MarkRelayLegsFromCard(int competitor, int legs, int32_t startTime, uint32_t cardNumber);

int PostRelayLegTimes(int competitor, int legs, int32_t startTime, uint32_t cardNumber, int32_t readOutTime);

}  // namespace tikora
