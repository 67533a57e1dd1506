// One line that tells a workstation's competitors apart: the same on every workstation
// once they hold the same data, whatever order they arrived in.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/text_utils.h"

namespace tikora::testing {

inline std::string DescribeCompetitors() {
  std::vector<std::string> rows;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    char name[40];
    const int n = CopyField(name, c.name.data(), 32);
    char key[16];
    snprintf(key, sizeof key, "%03d%05d", c.classIndex, c.bib);
    rows.push_back(std::string(key) + std::to_string(c.classIndex) + "/" + std::to_string(c.bib) +
                   "/" + std::string(name, static_cast<size_t>(n)) + "/" + std::to_string(c.finishTime));
  }
  std::sort(rows.begin(), rows.end());
  std::string out = "state " + std::to_string(rows.size());
  for (const std::string& row : rows) out += "|" + row.substr(8);
  return out;
}

}  // namespace tikora::testing
