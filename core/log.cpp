/*
 * Puts labelled lines together in memory and hands the finished text to one function, which opens
 * the log, writes and closes it again; the two public calls differ only in how much text they
 * gather first.
 */
#include "core/log.h"

#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>

#include "core/work_folder.h"

namespace tikora {

namespace {

void AppendToLog(const std::string& text) {
  // One write on an O_APPEND descriptor: lines from several threads never interleave.
  int fd = open(WorkFilePath("Tikora.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return;
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    // write may take fewer bytes than it was given: the loop goes on from there, and gives up at
    // an error or 0.
    ssize_t n = write(fd, p, left);
    if (n <= 0) break;
    p += n;
    left -= static_cast<size_t>(n);
  }
  close(fd);
}

void AddLine(std::string& out, const char* label, std::string_view text) {
  out += label;
  out += ' ';
  out += text;
  out += '\n';
}

}  // namespace

void AppendLog(const char* label, const char* text) {
  std::string line;
  // The 2 is the space and the newline.
  line.reserve(strlen(label) + strlen(text) + 2);
  AddLine(line, label, text);
  AppendToLog(line);
}

void AppendLogLines(const char* label, const std::vector<std::string>& lines) {
  // Without this an empty list would still open the log, and create it.
  if (lines.empty()) return;
  std::string text;
  for (const std::string& line : lines) AddLine(text, label, line);
  AppendToLog(text);
}

}  // namespace tikora
