// Written XML checked by real readers: xmllint for well-formedness, and Python's
// ElementTree for reading values back.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace tikora::testing {

inline void ExpectWellFormedXml(const std::string& file) {
  std::string command = "xmllint --noout '" + file + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

// The output of a Python expression over `root`, the parsed document's root element.
inline std::string XmlQuery(const std::string& file, const std::string& expression) {
  std::string command = "/usr/bin/python3 -c \"import xml.etree.ElementTree as E; root = E.parse('" + file +
                        "').getroot(); print(" + expression + ")\"";
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

}  // namespace tikora::testing
