// What the order tests share: a competition in a folder of its own with the network's
// apply and journal reset, and the competitors held, one row each ("[class/]bib: name,
// finish; "), sorted, to compare after each order of changes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/records.h"
#include "core/service_hooks.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "network/event_apply.h"
#include "network/event_output.h"
#include "network/receive_journal.h"
#include "platform/tests/temp_dir.h"
#include "registration/class_delete.h"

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

class OrderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    SetWorkFolder(temp_.path().string());
    Services().Reset();
    EventOutput().Reset();
    EventApply().Reset();
    EventApply().deleteCompetitorByBib = DeleteCompetitorByBib;
    ResetJournal();
  }
  void TearDown() override {
    ResetJournal();
    EventApply().Reset();
    SetWorkFolder("");
  }

  TempDir temp_;
};

}  // namespace tikora::testing
