#pragma once
// Where a test program finds the source tree (its data files, the shipped settings) and
// the programs built beside it. Found when the test runs, never compiled in: the objects
// then hold no path of the checkout, and a second checkout of the same tree reuses what
// the compiler cache holds.
//
// The source tree is TIKORA_SOURCE when set (ctest sets it for every test), else the
// folder named in "source-tree" beside the program (the build writes it).
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

namespace tikora::test {

// The folder of the running program, without a trailing slash.
inline const std::string& BuildFolder() {
  static const std::string folder = [] {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string self = n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string(".");
    const size_t slash = self.rfind('/');
    return slash == std::string::npos ? std::string(".") : self.substr(0, slash);
  }();
  return folder;
}

// A program the build made beside this one ("tikora", "test_workstation").
inline std::string BuildFile(std::string_view name) { return BuildFolder() + "/" + std::string(name); }

inline const std::string& SourceRoot() {
  static const std::string root = [] {
    if (const char* set = std::getenv("TIKORA_SOURCE"); set && *set) return std::string(set);
    std::ifstream in(BuildFolder() + "/source-tree");
    std::string line;
    if (std::getline(in, line) && !line.empty()) return line;
    std::cerr << "no source tree: set TIKORA_SOURCE, or run the program from its build folder\n";
    return std::string(".");
  }();
  return root;
}

// A path of the source tree given relative to its top ("core/tests/data").
inline std::string SourcePath(std::string_view relative) { return SourceRoot() + "/" + std::string(relative); }

}  // namespace tikora::test
