/*
 * Keeps one shared list of bibs to be left out, read from the settings file on first need, and
 * answers whether a given bib is on it. A negative count marks the list as not yet read. The
 * parser behind it also serves plain value lists, where zero is a value.
 */
#include "starts/start_times.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/work_folder.h"
#include "platform/ini.h"

namespace tikora {

MissingBibsState& MissingBibs() {
  static MissingBibsState state;
  return state;
}

namespace {

std::vector<int16_t> ParseNumbers(std::string_view whole, bool zeros) {
  const std::string_view text = whole.substr(0, std::min<size_t>(whole.size(), 259));
  std::vector<int16_t> bibs;
  // The hyphen only separates: "10-12" gives 10 and 12, not a range.
  const char* separators = ",. -/";
  size_t pos = 0;
  while (pos < text.size()) {
    pos = text.find_first_not_of(separators, pos);
    if (pos == std::string_view::npos) break;
    const size_t end = std::min(text.find_first_of(separators, pos), text.size());
    int32_t value = 0;
    // Capping at every digit keeps the product within 32 bits; 99999 ends as 32767.
    for (size_t i = pos; i < end && text[i] >= '0' && text[i] <= '9'; ++i)
      value = std::min<int32_t>(value * 10 + (text[i] - '0'), INT16_MAX);
    // Tells a written 0 from a word, which also leaves the value at 0.
    const bool digit = text[pos] >= '0' && text[pos] <= '9';
    if (value > 0 || (zeros && digit)) bibs.push_back(static_cast<int16_t>(value));
    pos = end;
  }
  return bibs;
}

}  // namespace

std::vector<int16_t> ParseBibNumbers(std::string_view text) { return ParseNumbers(text, false); }
std::vector<int16_t> ParseValueList(std::string_view text) { return ParseNumbers(text, true); }

namespace {

void ReadMissingBibs(MissingBibsState& state) {
  std::string text = platform::ProfileGetString("Arvonta", "Puuttuvat", "", WorkFilePath("Tikora.ini"));
  const std::vector<int16_t> bibs = ParseBibNumbers(text);
  state.bibs.assign(bibs.begin(), bibs.begin() + std::min<size_t>(bibs.size(), kMaxMissingBibs));
  state.count = static_cast<int16_t>(state.bibs.size());
}

}  // namespace

// With reload the result is the list's length and the bib is ignored; otherwise -1 means left out
// and 0 usable.
int LoadMissingBibs(int32_t bib, bool reload) {
  MissingBibsState& state = MissingBibs();
  if (reload) {
    ReadMissingBibs(state);
    return state.count;
  }
  if (state.count < 0) ReadMissingBibs(state);
  return std::find(state.bibs.begin(), state.bibs.end(), bib) != state.bibs.end() ? -1 : 0;
}

}  // namespace tikora
