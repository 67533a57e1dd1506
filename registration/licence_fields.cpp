// The small functions over ';'-separated lines, the class guess by sex and age, and the
// club-name and code-table helpers of the licence database.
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

namespace {

bool EndsLine(unsigned char c) { return c < 32 && c != '\t'; }

}  // namespace

const char* SkipFields(const char* line, int n, char separator, int maxLength) {
  if (n < 1) return line;
  for (int i = 0; i < maxLength; ++i) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if (EndsLine(c)) return nullptr;
    if (c == static_cast<unsigned char>(separator) && --n == 0) return line + i + 1;
  }
  return nullptr;
}

int CopyFieldPadded(char* dest, const char* src, char separator, int width) {
  int n = 0;
  while (n < width && src[n] != separator && !EndsLine(static_cast<unsigned char>(src[n]))) {
    dest[n] = src[n];
    ++n;
  }
  if (n < width) std::memset(dest + n, ' ', static_cast<size_t>(width - n));
  return n;
}

int CountFieldSeparators(const char* line, char separator, int length) {
  int count = 0;
  for (int i = 0; i < length; ++i) {
    if (EndsLine(static_cast<unsigned char>(line[i]))) return count;
    count += line[i] == separator;
  }
  return count + 1;
}

int FindNextLineInBlock(const char* block, int size, bool afterBreak) {
  const int limit = std::min(size, 256);
  bool broken = !afterBreak;
  for (int i = 0; i < limit; ++i) {
    const unsigned char c = static_cast<unsigned char>(block[i]);
    if (c < 32 || c == 127) {
      broken = true;
    } else if (broken) {
      return i;
    }
  }
  return -1;
}

int32_t ParseLicenceNumber(const char* text) {
  char digits[9];
  std::memcpy(digits, text, 8);
  digits[8] = 0;
  return static_cast<int32_t>(std::strtol(digits, nullptr, 10));
}

int SeasonYear() {
  const platform::LocalTime now = platform::NowLocal();
  const StartupSettingsData& s = StartupSettings();
  if (now.month >= s.nextSeasonMonth) return now.year + 1;
  if (now.month <= s.previousSeasonMonth) return now.year - 1;
  return now.year;
}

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
    if (distance >= 0 && distance < best) {
      best = distance;
      answer = cls;
    }
  }
  return answer;
}

int FindCodeByName(const CodeName* table, std::string_view name) {
  for (const CodeName* e = table; e->code >= 1; ++e) {
    const std::string_view text(e->text);
    if (text.size() >= name.size() && platform::Cp1252EqualNoCase(text.substr(0, name.size()), name)) return e->code;
  }
  return 60;
}

int CopyNameOfCode(const CodeName* table, int code, std::string* out) {
  for (const CodeName* e = table; e->code >= 1; ++e) {
    if (e->code != code) continue;
    *out = e->text;
    return static_cast<int>(out->size());
  }
  out->clear();
  return -1;
}

}  // namespace tikora
