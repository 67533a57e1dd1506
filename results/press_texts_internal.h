// What the class texts and the club group's texts share: the wrapped line, the entries
// and the class frame.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/time_value.h"

namespace tikora::press {

// Content flags of [Seurat], read at every call.
enum : int {
  kTeamName = 1,      // "STTJOUKKUENIMI"
  kTeamClub = 2,      // "STTJOUKKUESEURA"
  kComposition = 4,   // "STTKOKOONPANO"
  kLegTimes = 8,      // "STTOSUUSAIKA"
  kOutsideGroup = 16, // "STTULKOPUOLISET"
};
int ContentFlags();

// One line to the print layer; a title (flag 2) starts a sheet, a full page changes first.
void WritePressLine(int flags, std::string_view text);

// One paragraph being built and the width it is wrapped at.
class PressLine {
 public:
  explicit PressLine(int width);

  void Flush();
  // Out when it holds more than two characters (more than a left-over ", ").
  void FlushIfAny();
  void Start(std::string_view text) { text_ = text; }
  void Append(std::string_view text) { text_ += text; }
  // Out first when the text would pass `limit`.
  void Place(std::string_view text, int limit);
  // Word by word: chunks end just after a blank, '-' or '.'; a chunk that would reach
  // the width starts a new line.
  void WrapPressText(std::string_view text);
  // The composition's last ", " becomes ')'.
  void CloseComposition();
  int Position() const { return static_cast<int>(text_.size()); }
  int Width() const { return width_; }

 private:
  int width_;
  std::string text_;
};

// The competition's name as the title, then "Tuloksia".
void WriteTitles();
// The class's list in result order (fitness classes by name), its first entry with a
// result (the size when none), and the class heading with ": " starting the line.
std::vector<uint16_t> ClassOrder(int cls);
size_t FirstWithResult(const std::vector<uint16_t>& order);
// The result of the first from `first` on who has one and is in the competition; 0 when none.
TimeValue WinnerResult(const std::vector<uint16_t>& order, size_t first);
void StartClass(PressLine& line, int cls);
// A result rounded to whole seconds or cut to the class's precision.
TimeValue ShownResult(TimeValue result, int cls);
bool IsOutside(int competitor);

// One entry: "placing) name club result, ".
void WritePressTeamRow(PressLine& line, int competitor, TimeValue reference, int timeOptions, int contentFlags);
// The titles, then the classes that `writeClasses` puts on the line (it returns the
// entries written), then the page's end. Returns the entries, -1 when memory runs out.
int WritePressText(int width, const std::function<int(PressLine& line, int contentFlags)>& writeClasses);

// Ends a class's paragraph; with the content flag the group of those outside the
// competition follows: "<ULKOP> n kpl: " and the `wanted` of them that have a result, in
// list order from `first`, while `running` has not passed `limit`. Then an empty line.
// Returns the entries of the group.
int EndClassText(PressLine& line, const std::vector<uint16_t>& order, size_t first, int outside, int running,
                 int limit, TimeValue reference, int timeOptions, int contentFlags,
                 const std::function<bool(int)>& wanted);

}  // namespace tikora::press
