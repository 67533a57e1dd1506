/*
 * Turns paths written with either slash, or lying under the Windows home folder, into local ones
 * and does the file reading and writing. FileExists, ReadWholeFile and AtomicFileWriter::Open pass
 * their path through NativePath, so stored Windows paths can be handed over unconverted. The
 * writer goes Open, Write, Commit: the first failure is remembered, later writes refuse, and
 * Commit renames only when nothing has failed. Dropping a writer early discards its temporary
 * file, because the destructor calls Abort.
 */
#include "platform/files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/codepage.h"

namespace tikora::platform {

std::string HomeFolder() {
  const char* home = getenv("TIKORA_HOME");
  std::string folder;
  if (home && *home) {
    folder = home;
  } else {
    const char* user = getenv("HOME");
    folder = std::string(user && *user ? user : ".") + "/Tikora";
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::string NativePath(std::string_view path) {
  std::string p(path);
  for (char& c : p) {
    if (c == '\\') c = '/';
  }
  static const std::string_view kWindowsHome = "c:/tikora";
  // The prefix counts only as a whole folder name: "C:\Tikora\a.ini" becomes HomeFolder() +
  // "/a.ini", while "c:/tikora2/a.ini" has '2' after the nine matched characters and stays as it
  // is.
  if (p.size() >= kWindowsHome.size() &&
      Cp1252EqualNoCase(std::string_view(p).substr(0, kWindowsHome.size()), kWindowsHome) &&
      (p.size() == kWindowsHome.size() || p[kWindowsHome.size()] == '/')) {
    p = HomeFolder() + p.substr(kWindowsHome.size());
  }
  return p;
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string out(folder);
  while (!out.empty() && (out.back() == '/' || out.back() == '\\')) out.pop_back();
  // Leading slashes of the name go too, so "/a/" and "/b" give "/a/b". An empty folder still gets
  // the slash and gives "/b".
  size_t skip = 0;
  while (skip < name.size() && (name[skip] == '/' || name[skip] == '\\')) ++skip;
  out += '/';
  out.append(name.substr(skip));
  return out;
}

bool FileExists(std::string_view path) {
  struct stat st;
  return stat(NativePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

size_t ReadFileAt(FILE* file, long offset, void* data, size_t size) {
  const int fd = fileno(file);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = pread(fd, static_cast<char*>(data) + done, size - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

bool ReadWholeFile(std::string_view path, std::string* data, std::string* error) {
  data->clear();
  int fd = open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = strerror(errno);
    return false;
  }
  // A regular file's size is known: the buffer is had once, not grown along the read.
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) data->reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (error) *error = strerror(errno);
      close(fd);
      return false;
    }
    if (n == 0) break;
    data->append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return true;
}

AtomicFileWriter::~AtomicFileWriter() { Abort(); }

bool AtomicFileWriter::Open(std::string_view path) {
  Abort();
  failed_ = false;
  error_.clear();
  target_ = NativePath(path);
  temp_ = target_ + ".tmpXXXXXX";
  // mkstemp fills in the X's inside temp_, which then holds the real name for rename and unlink.
  fd_ = mkstemp(temp_.data());
  if (fd_ < 0) {
    Fail("open");
    temp_.clear();
    return false;
  }
  // mkstemp makes the file private; a saved file gets the usual permissions.
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd_, 0666 & ~mask);
  struct stat st;
  // The rename puts a new file in the target's place, so the old file's mode has to be carried
  // over here.
  if (stat(target_.c_str(), &st) == 0) fchmod(fd_, st.st_mode & 07777);
  return true;
}

void AtomicFileWriter::Fail(const char* what) {
  // Only the first failure's text is kept. It reads errno, so call it before anything else can
  // change that.
  if (!failed_) error_ = std::string(what) + " " + target_ + ": " + strerror(errno);
  failed_ = true;
}

bool AtomicFileWriter::Write(const void* data, size_t size) {
  if (fd_ < 0 || failed_) return false;
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = write(fd_, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("write");
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool AtomicFileWriter::Commit() {
  if (fd_ < 0) {
    if (error_.empty()) error_ = "no file open";
    return false;
  }
  // The data must reach the disk before the rename, or a crash could leave the target's name on an
  // incomplete file.
  if (!failed_ && fsync(fd_) != 0) Fail("sync");
  if (close(fd_) != 0) Fail("close");
  fd_ = -1;
  if (!failed_ && rename(temp_.c_str(), target_.c_str()) != 0) Fail("rename");
  if (failed_) {
    unlink(temp_.c_str());
    temp_.clear();
    return false;
  }
  temp_.clear();
  return true;
}

void AtomicFileWriter::Abort() {
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    unlink(temp_.c_str());
    temp_.clear();
  }
}

bool WriteFileAtomic(std::string_view path, std::string_view data, std::string* error) {
  AtomicFileWriter w;
  bool ok = w.Open(path) && w.Write(data) && w.Commit();
  if (!ok && error) *error = w.Error();
  return ok;
}

}  // namespace tikora::platform
