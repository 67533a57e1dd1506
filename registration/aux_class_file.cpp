// "E <class>; <bib>  ;<aux> ;<aux> ..." lines, at most 11 auxiliary classes a line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/event_data.h"
#include "core/log.h"
#include "core/text_utils.h"
#include "platform/files.h"
#include "registration/aux_classes.h"

namespace tikora {

namespace {

constexpr int kAuxPerLine = 11;
// Enough for the longest line written here: 12 fixed characters, a bib of up to 11 and 11 codes of
// 8 make 111.
constexpr size_t kLineLimit = 127;

std::string CodeOf(const ClassRecord& c) { return std::string(c.code.data(), c.code.size()); }

}  // namespace

int WriteAuxClassFile(std::string_view competitionPath) {
  EventData& e = Event();
  const std::string path = CompanionFilePath(competitionPath, ".ESR");
  std::string out;
  int lines = 0;
  char buffer[64];
  for (int i = 0; i < e.CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    std::string prefix;
    // A class index outside the table is written as six blanks, which keeps the bib and the codes
    // in their usual columns.
    const std::string own = c.classIndex >= 0 && c.classIndex < e.MaxClasses()
                                ? CodeOf(ClassAt(c.classIndex))
                                : std::string(6, ' ');
    // Class H21 with bib 45 gives "E    H21; 45  "; ReadAuxClassFile takes the code from the six
    // characters after "E ".
    snprintf(buffer, sizeof buffer, "E %6.6s; %d  ", own.c_str(), c.bib);
    prefix = buffer;
    std::string line = prefix;
    int onLine = 0;
    for (int k = 1; k <= e.ClassCount(); ++k) {
      if (ClassKindOf(ClassAt(k)) != kKindAuxiliary || !IsAuxClassMember(k, i)) continue;
      snprintf(buffer, sizeof buffer, ";%6.6s ", CodeOf(ClassAt(k)).c_str());
      line += buffer;
      // Thirteen memberships make one line of 11 and one of 2. After exactly 11, onLine is back at
      // 0, so no line without codes follows.
      if (++onLine == kAuxPerLine) {
        out += line + "\r\n";
        ++lines;
        line = prefix;
        onLine = 0;
      }
    }
    if (onLine > 0) {
      out += line + "\r\n";
      ++lines;
    }
  }
  if (lines == 0) {
    // An older file is removed, or the next read would bring back memberships that no longer
    // exist.
    std::remove(path.c_str());
    return -1;
  }
  std::string error;
  if (!platform::WriteFileAtomic(path, out, &error)) {
    AppendLog("Virhe:", (path + " " + error).c_str());
    return -2;
  }
  return lines;
}

int ReadAuxClassFile(std::string_view competitionPath, int* refused, int* firstRefused) {
  int refusedLines = 0, firstLine = 0;
  auto report = [&] {
    if (refused) *refused = refusedLines;
    if (firstRefused) *firstRefused = firstLine;
  };
  std::string data;
  if (!platform::ReadWholeFile(CompanionFilePath(competitionPath, ".ESR"), &data)) {
    report();
    return 0;
  }
  EventData& e = Event();
  // Competitors by class and bib, the first of a pair as before.
  std::unordered_map<uint64_t, int> byClassAndBib;
  byClassAndBib.reserve(static_cast<size_t>(e.CompetitorCount()));
  for (int i = 0; i < e.CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    // The class fills the upper 32 bits and the bib the lower, and emplace keeps the first entry
    // of an equal key. The uint16_t cast must match the one in the lookup below.
    byClassAndBib.emplace((static_cast<uint64_t>(static_cast<uint16_t>(c.classIndex)) << 32) |
                              static_cast<uint32_t>(c.bib),
                          i);
  }
  int added = 0;
  int lineNumber = 0;
  size_t pos = 0;
  while (pos < data.size()) {
    size_t end = data.find('\n', pos);
    if (end == std::string::npos) end = data.size();
    // Characters past the limit are dropped, as pos moves on beyond the newline whatever was kept.
    std::string line = data.substr(pos, std::min(end - pos, kLineLimit));
    pos = end + 1;
    ++lineNumber;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (line.empty()) continue;
    auto refuse = [&] {
      if (++refusedLines == 1) firstLine = lineNumber;
    };
    // Ten characters are "E ", six of code and "; ", so the code can be cut out whole.
    if (line.size() < 10 || line[0] != 'E') {
      refuse();
      continue;
    }
    const int cls = FindClassByCode(line.substr(2, 6));
    size_t field = line.find(';');
    if (cls < 1 || field == std::string::npos) {
      refuse();
      continue;
    }
    // atoi skips the blank before the bib and stops at the first character that is no digit, so "
    // 45  ;" reads as 45.
    const int bib = atoi(line.c_str() + field + 1);
    const auto found = byClassAndBib.find((static_cast<uint64_t>(static_cast<uint16_t>(cls)) << 32) |
                                          static_cast<uint32_t>(bib));
    if (found == byClassAndBib.end()) {
      refuse();
      continue;
    }
    const int competitor = found->second;
    bool lineRefused = false;
    while ((field = line.find(';', field + 1)) != std::string::npos) {
      std::string code = line.substr(field + 1, 6);
      const int aux = FindClassByCode(code);
      // One unknown code does not stop the line: the other codes are still tried, and the line
      // counts as refused once.
      if (aux >= 1 && AddAuxClassMember(aux, competitor) >= 0)
        ++added;
      else
        lineRefused = true;
    }
    if (lineRefused) refuse();
  }
  report();
  return added;
}

}  // namespace tikora
