// Files: paths in either slash, the program's fixed folder, whole-file reads and
// writes that replace the old file only when the new one is complete.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace tikora::platform {

// The program's home folder: $TIKORA_HOME, else ~/Tikora. No trailing slash.
std::string HomeFolder();

// A path as this machine takes it: '\' becomes '/', and the Windows home folder
// "C:\Tikora\" (any case, either slash) becomes HomeFolder().
std::string NativePath(std::string_view path);

// Joins a folder and a file name with one '/'.
std::string JoinPath(std::string_view folder, std::string_view name);

bool FileExists(std::string_view path);

// Reads `size` bytes at `offset` of an open file, straight into `data`: the stream's
// position and buffer are left alone. The count read, fewer only at the file's end or
// on an error.
size_t ReadFileAt(FILE* file, long offset, void* data, size_t size);

// Reads a whole file; false (and an error text) when it cannot be read.
bool ReadWholeFile(std::string_view path, std::string* data, std::string* error = nullptr);

// Writes to a temporary file in the target's folder and renames it over the target
// only when every write and the close succeeded. On failure the old file stays,
// the temporary file is removed and `error` says why.
class AtomicFileWriter {
 public:
  AtomicFileWriter() = default;
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  bool Open(std::string_view path);
  bool Write(const void* data, size_t size);
  bool Write(std::string_view data) { return Write(data.data(), data.size()); }
  // Closes and renames; false when anything since Open failed.
  bool Commit();
  // Drops the temporary file; the target is untouched.
  void Abort();

  const std::string& Error() const { return error_; }
  bool IsOpen() const { return fd_ >= 0; }

 private:
  void Fail(const char* what);

  int fd_ = -1;
  bool failed_ = false;
  std::string target_;
  std::string temp_;
  std::string error_;
};

bool WriteFileAtomic(std::string_view path, std::string_view data, std::string* error = nullptr);

}  // namespace tikora::platform
