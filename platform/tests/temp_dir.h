// A fresh, empty folder for one test, removed afterwards. Shared by every directory's tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace tikora::testing {

class TempDir {
 public:
  TempDir() {
    // Null when no test is running; the name is then only the prefix and the process id.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "tikora_";
    if (info) name += std::string(info->test_suite_name()) + "_" + info->name() + "_";
    name += std::to_string(getpid());
    // Parameterised tests have slashes in their names, which would make nested folders.
    for (char& c : name)
      if (c == '/') c = '_';
    path_ = std::filesystem::temp_directory_path() / name;
    // Clears what an earlier process with the same id left. A second TempDir in the same test gets
    // the same path and empties it too.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    // A test may have taken away its own rights to the folder, which would block the removal. The
    // error codes keep the destructor from throwing.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace tikora::testing
