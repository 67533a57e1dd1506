#include "core/log.h"

#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "core/work_folder.h"

namespace tikora {

void AppendLog(const char* label, const char* text) {
  std::string line;
  line.reserve(strlen(label) + strlen(text) + 2);
  line += label;
  line += ' ';
  line += text;
  line += '\n';
  // One write on an O_APPEND descriptor: lines from several threads never interleave.
  int fd = open(WorkFilePath("Tikora.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return;
  const char* p = line.data();
  size_t left = line.size();
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n <= 0) break;
    p += n;
    left -= static_cast<size_t>(n);
  }
  close(fd);
}

}  // namespace tikora
