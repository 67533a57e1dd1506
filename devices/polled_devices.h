// The timers that are asked for their times: Regnly RTR (polled, every message
// acknowledged), MicroTime (signed on and polled) and the ChampionChip reader (started,
// asked for its clock when silent, each line checksummed).
#pragma once

#include <string>
#include <string_view>

#include "core/time_value.h"

namespace tikora {

// The clock text of a Regnly message at positions 9-17, read at hundredths; 0 when the
// message is too short.
TimeValue ParseRegnlyTime(std::string_view message);
// 0 when the RTR-2 checksum of `message` (its CR counted in `length`) is sound: the sum
// of the bytes before the checksum character, modulo 128, plus 32 when below 32.
int CheckRtrChecksum(std::string_view message, size_t length);

// A MicroTime reply line, `last` the index of its last character: 0 not used, 1 and 2
// time lines ('h'/'i' second-last; 'x' last gives 1), 3 a bib line ('@' and 'P'). The
// time or bib into `value`.
int ParseMicroTimeLine(std::string_view line, size_t last, long* value);

// 0 when the two hexadecimal digits at `n` equal the sum of bytes 0..n-1 modulo 256.
int CheckChipChecksum(std::string_view line, size_t n);

}  // namespace tikora
