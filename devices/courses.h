// Courses of e-card punching (section "RADAT": per course id the controls in running
// order, each with its accepted codes), the in-order punch check of a card, and the
// accepted punches moved into the competitor's control nodes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "devices/emit_file.h"

namespace tikora {

// The capacity every caller gives a course.
inline constexpr int kCourseWords = 59;

// Word 0 the number of controls, then per control its code count and codes. The words
// used; 0 when the course is missing or empty; -1 when it does not fit `course`.
int ReadCourse(std::string_view courseId, std::span<int16_t> course);
// The position of the next control when `code` is accepted at `position`, else `position`.
int MatchControlCode(int code, std::span<const int16_t> course, int position);
// The controls found in running order; `end` gets the position reached, which equals
// ReadCourse's result when the course is complete.
int CheckPunches(const EmitCard& card, std::span<const int16_t> course, int* end);
// The accepted punches as the competitor's 'R' nodes (time x 100 + start), the card
// removed from the store. -1 when the card is not stored, else 0.
int StoreCardPunches(uint32_t cardNumber, int competitor, std::span<const int16_t> course);
// At most two tokens split at blanks, '.', ';', ',' or tabs; how many.
int SplitTwoTokens(std::string_view text, std::string* first, std::string* second);

}  // namespace tikora
