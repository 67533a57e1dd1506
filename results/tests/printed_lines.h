// The lines of printed text, without their CR LF line ends.
#pragma once

#include <string>
#include <vector>

namespace tikora::testing {

inline std::vector<std::string> PrintedLines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

}  // namespace tikora::testing
