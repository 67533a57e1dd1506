// Pages checked the way a browser reads them: html5lib parses each file, every row of a
// table spans the same number of columns and the expected texts are there as typed.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/tests/source_tree.h"

namespace tikora::testing {

inline void ExpectSoundPages(const std::vector<std::string>& files, const std::vector<std::string>& texts) {
  // The Debian package installs html5lib for the system interpreter.
  std::string command = "/usr/bin/python3 " + ::tikora::test::SourcePath(TIKORA_TEST_DATA) + "/check_html.py";
  for (const std::string& t : texts) command += " --expect '" + t + "'";
  for (const std::string& f : files) command += " '" + f + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

}  // namespace tikora::testing
