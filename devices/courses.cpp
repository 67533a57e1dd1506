/*
 * Reads courses from Tikora.ini into a flat array of words and matches an e-card's punches against
 * them in running order. ReadCourse fills the array; CheckPunches and StoreCardPunches walk the
 * card and step through the array with MatchControlCode, from one control's count word to the
 * next. Both start at word 1, since word 0 holds the number of controls.
 */
#include "devices/courses.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/event_data.h"
#include "core/point_nodes.h"
#include "core/time_value.h"
#include "core/work_folder.h"
#include "platform/ini.h"

namespace tikora {
namespace {

bool IsSeparator(char c) { return c == ';' || c == ':' || c == '.' || c == ' '; }

// The slots of a card up to the first empty one after the first.
template <class Visit>
void WalkPunches(const EmitCard& card, Visit visit) {
  // Slot 0 is visited even when it is empty; a later slot ends the walk when both its time and its
  // code are 0.
  for (int i = 0; i < kEmitPunches; ++i) {
    if (i > 0 && card.time[i] == 0 && card.code[i] == 0) break;
    visit(i);
  }
}

}  // namespace

// Commas part the controls, separators the codes within one: "31,32;33" gives the words 2, 1, 31,
// 2, 32, 33 and the result 6.
int ReadCourse(std::string_view courseId, std::span<int16_t> course) {
  std::fill(course.begin(), course.end(), 0);
  if (course.empty()) return -1;
  std::string value = platform::ProfileGetString("RADAT", courseId, "", WorkFilePath("Tikora.ini"));
  if (value.size() > 600) value.resize(600);
  if (value.empty()) return 0;
  std::vector<std::string> controls;
  size_t at = 0;
  while (at <= value.size() && controls.size() < 59) {
    size_t comma = value.find(',', at);
    if (comma == std::string::npos) comma = value.size();
    controls.push_back(value.substr(at, comma - at));
    at = comma + 1;
  }
  if (controls.empty()) return 0;
  course[0] = static_cast<int16_t>(controls.size());
  size_t position = 1;
  for (const std::string& control : controls) {
    if (position >= course.size()) return -1;
    const size_t countAt = position++;
    course[countAt] = 0;
    size_t i = 0;
    while (i < control.size() && (control[i] == '(' || IsSeparator(control[i]))) ++i;
    while (i < control.size()) {
      if (position >= course.size()) return -1;
      course[position++] = static_cast<int16_t>(std::atoi(control.c_str() + i));
      ++course[countAt];
      while (i < control.size() && !IsSeparator(control[i])) ++i;
      while (i < control.size() && IsSeparator(control[i])) ++i;
    }
  }
  return static_cast<int>(position);
}

int MatchControlCode(int code, std::span<const int16_t> course, int position) {
  if (position < 1 || static_cast<size_t>(position) >= course.size()) return position;
  const int count = course[static_cast<size_t>(position)];
  // The codes of a control are alternatives, so one hit passes it whole: in that example code 33
  // at position 3 gives 3 + 2 + 1 = 6.
  for (int k = 1; k <= count && static_cast<size_t>(position + k) < course.size(); ++k)
    if (course[static_cast<size_t>(position + k)] == code) return position + count + 1;
  return position;
}

// An unaccepted code is passed over, but a missing control holds the position, so later controls
// are not counted.
int CheckPunches(const EmitCard& card, std::span<const int16_t> course, int* end) {
  int position = 1, found = 0;
  WalkPunches(card, [&](int i) {
    const int next = MatchControlCode(card.code[i], course, position);
    if (next != position) {
      ++found;
      position = next;
    }
  });
  *end = position;
  return found;
}

int StoreCardPunches(uint32_t cardNumber, int competitor, std::span<const int16_t> course) {
  const EmitCard* card = FindEmitCard(cardNumber);
  if (!card) return -1;
  const TimeValue start = GetStartTime(competitor);
  int position = 1, found = 0;
  WalkPunches(*card, [&](int i) {
    const int next = MatchControlCode(card->code[i], course, position);
    if (next == position) return;
    position = next;
    ++found;
    // A punch without a time still counts, so later nodes keep their control's number.
    if (card->time[i] == 0) return;
    // Time 65 with a start of 3600000 becomes 6500 + 3600000 = 3606500.
    const int32_t value = static_cast<int32_t>(card->time[i]) * 100 + start;
    SetPointNode(true, competitor, static_cast<float>(found), static_cast<uint32_t>(value), 'R');
  });
  // The walk reads through `card`, so the card leaves the store only after it.
  RemoveEmitCard(cardNumber);
  return 0;
}

// An output without a token keeps its old value, and a third token is ignored.
int SplitTwoTokens(std::string_view text, std::string* first, std::string* second) {
  auto separator = [](char c) { return c == ' ' || c == '.' || c == ';' || c == ',' || c == '\t'; };
  std::string* out[] = {first, second};
  int n = 0;
  size_t i = 0;
  while (n < 2) {
    while (i < text.size() && separator(text[i])) ++i;
    if (i >= text.size()) break;
    const size_t from = i;
    while (i < text.size() && !separator(text[i])) ++i;
    *out[n++] = std::string(text.substr(from, i - from));
  }
  return n;
}

}  // namespace tikora
