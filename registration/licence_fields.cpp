// The line start within a block, the class guess by sex and age, and the club-name
// helpers of the licence database.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/event_data.h"
#include "services/settings.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "registration/licence_db.h"

namespace tikora {

int FindNextLineInBlock(const char* block, int size, bool afterBreak) {
  // A found index is at most 255, and a short last block is read only as far as it was filled.
  const int limit = std::min(size, 256);
  bool broken = !afterBreak;
  for (int i = 0; i < limit; ++i) {
    const unsigned char c = static_cast<unsigned char>(block[i]);
    // CR and LF both count as breaks, so the start is the first printable byte after the pair and
    // empty lines are passed over.
    if (c < 32 || c == 127) {
      broken = true;
    } else if (broken) {
      return i;
    }
  }
  return -1;
}

// Exactly eight bytes are copied, so the text needs no terminator but must have eight readable
// bytes.
int32_t ParseLicenceNumber(const char* text) {
  char digits[9];
  std::memcpy(digits, text, 8);
  digits[8] = 0;
  return static_cast<int32_t>(std::strtol(digits, nullptr, 10));
}

int SeasonYear() {
  const platform::LocalTime now = platform::NowLocal();
  const StartupSettingsData& s = StartupSettings();
  // Tested first, so it wins if both limits apply. With nextSeasonMonth 11, November 2023 gives
  // 2024.
  if (now.month >= s.nextSeasonMonth) return now.year + 1;
  if (now.month <= s.previousSeasonMonth) return now.year - 1;
  return now.year;
}

// The smallest non-negative distance wins. At age 42 a class numbered 40 scores 2, 35 scores 7 and
// 45 drops out at -3; at age 13 it is 14 that scores 1 and 12 that drops out.
int GuessClassBySexAge(char sex, int birthYear, int defaultClass) {
  int age = -1;
  if (birthYear >= 0) {
    int year = birthYear;
    if (year < 15)
      year += 2000;
    else if (year < 100)
      year += 1900;
    age = SeasonYear() - year;
  }
  int best = 99;
  int answer = defaultClass;
  for (int cls = 1; cls <= Event().ClassCount(); ++cls) {
    const ClassRecord& c = ClassAt(cls);
    if (ClassKindOf(c) == kKindAuxiliary) continue;
    const char first = c.code[0];
    // strchr also finds the terminating zero, so `first` must be non-zero for the letter to count.
    if (std::strchr("DFLNT", first) && first && sex != 'N' && sex != 'n') continue;
    if (std::strchr("HMP", first) && first && sex != 'M' && sex != 'm') continue;
    const std::string rest(c.code.data() + 1, 5);
    const int k = std::atoi(rest.c_str());
    int distance = 0;
    if (age >= 25) {
      if (k >= 1 && k < 30) continue;
      distance = k == 0 ? age : age - k;
    } else {
      if (k > 30) continue;
      distance = k == 0 ? age : k - age;
    }
    // On a tie the class with the lower index stays.
    if (distance >= 0 && distance < best) {
      best = distance;
      answer = cls;
    }
  }
  return answer;
}

}  // namespace tikora
