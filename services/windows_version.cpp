/*
 * Builds the about box's system texts from /etc/os-release, uname and sysinfo, and gives a fixed
 * version code. A source that cannot be read leaves its part of the text out, or its figures at 0.
 */
#include "services/windows_version.h"

#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "core/text_utils.h"

namespace tikora {

namespace {

// A value of /etc/os-release, without its quotes.
std::string OsReleaseValue(const std::string& key) {
  std::ifstream in("/etc/os-release");
  std::string line;
  while (std::getline(in, line)) {
    // The key must stand at the start of the line, so asking for NAME does not hit PRETTY_NAME.
    if (line.rfind(key + "=", 0) != 0) continue;
    std::string value = line.substr(key.size() + 1);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    return value;
  }
  return {};
}

}  // namespace

// This system stands where a current NT release would: every port and feature of the
// newest version code applies.
int GetWindowsVersionCode() { return 10; }

std::string FormatOsVersion() {
  std::string text;
  std::string name = OsReleaseValue("PRETTY_NAME");
  if (name.empty()) name = OsReleaseValue("NAME");
  if (!name.empty()) text = Utf8ToAnsi(name) + " ";
  utsname u{};
  if (uname(&u) == 0) text += std::string(u.sysname) + " " + u.release + " " + u.machine + " ";
  return text;
}

std::string FormatMemoryStatus() {
  struct sysinfo info{};
  long load = 0, freeKb = 0;
  if (sysinfo(&info) == 0 && info.totalram > 0) {
    // sysinfo counts memory in units of mem_unit bytes; a unit of 0 is taken as 1.
    const unsigned long long unit = info.mem_unit ? info.mem_unit : 1;
    const unsigned long long total = info.totalram * unit;
    const unsigned long long available = (info.freeram + info.bufferram) * unit;
    // The min keeps the unsigned difference from wrapping below 0. With total 8000 and available
    // 2000 the load is 75.
    load = static_cast<long>((total - std::min(available, total)) * 100 / total);
    freeKb = static_cast<long>(available / 1024);
  }
  char text[128];
  std::snprintf(text, sizeof text, "%ld %% muistista k\xe4yt\xf6ss\xe4, vapaana %ld Ktavua.", load, freeKb);
  return text;
}

}  // namespace tikora
