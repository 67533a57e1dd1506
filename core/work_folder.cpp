/*
 * Holds the one folder string that SetWorkFolder replaces and WorkFilePath puts before file names;
 * while it is empty, names come back unchanged.
 */
#include "core/work_folder.h"

#include "platform/files.h"

namespace tikora {

namespace {
std::string& Folder() {
  static std::string folder;
  return folder;
}
}  // namespace

const std::string& WorkFolder() { return Folder(); }

void SetWorkFolder(std::string_view folder) {
  std::string f = platform::NativePath(folder);
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  Folder() = f;
}

std::string WorkFolderTitle() {
  const std::string& folder = Folder();
  // A root folder "/" already ends in a slash and gets no second.
  return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

std::string WorkFilePath(std::string_view name) {
  if (Folder().empty()) return std::string(name);
  return platform::JoinPath(Folder(), name);
}

}  // namespace tikora
