// Licence database and club-name files written by the tests, in the files' own formats.
#pragma once

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace tikora::licence_files {

struct Athlete {
  int licence;
  std::string category;  // as written, quotes included when wanted
  int year;              // 0 writes "*   "
  std::string name;      // as written
  std::string club;      // as written (quoted name or a club number)
  std::string extra;     // further fields, ';' separated, without the leading ';'
};

inline std::string Line(const Athlete& a) {
  char head[32];
  snprintf(head, sizeof head, "%c%08d;", 'T', a.licence);
  char year[8];
  if (a.year)
    snprintf(year, sizeof year, "%04d", a.year);
  else
    snprintf(year, sizeof year, "*   ");
  std::string line = head + a.category + ";" + year + ";" + a.name + ";" + a.club;
  if (!a.extra.empty()) line += ";" + a.extra;
  return line;
}

inline void Write(const std::string& path, const std::vector<std::string>& lines) {
  std::ofstream out(path, std::ios::binary);
  for (const std::string& l : lines) out << l << "\r\n";
}

inline void WriteDb(const std::string& path, const std::vector<Athlete>& athletes) {
  std::vector<std::string> lines;
  for (const Athlete& a : athletes) lines.push_back(Line(a));
  Write(path, lines);
}

// Club line: 'S', the number in six digits, a short name and the quoted club name.
inline std::string ClubLine(int number, const std::string& name) {
  char head[16];
  snprintf(head, sizeof head, "S%06d", number);
  return std::string(head) + ";X;\"" + name + "\";Finland";
}

}  // namespace tikora::licence_files
