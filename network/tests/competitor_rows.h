// The competitors held, one row each ("[class/]bib: name, finish; "), sorted: what the
// order tests compare after each order of changes.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/records.h"
#include "core/text_utils.h"

namespace tikora::testing {

inline std::string CompetitorRows(bool withClass) {
  std::vector<std::string> rows;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    if (c.classIndex < 1) continue;
    rows.push_back((withClass ? std::to_string(c.classIndex) + "/" : std::string()) + std::to_string(c.bib) + ": " +
                   std::string(c.name.data(), static_cast<size_t>(TrimmedLength(c.name.data(), 32))) + ", " +
                   std::to_string(c.finishTime));
  }
  std::sort(rows.begin(), rows.end());
  std::string out;
  for (const std::string& r : rows) out += r + "; ";
  return out;
}

}  // namespace tikora::testing
