#include "results/settings/dialog_templates.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "results/dialog_templates.h"

namespace tikora {
namespace {

using namespace platform;

// The program finds a dialog by its template's name: each settings dialog must be in
// the results' list, and no name twice.
TEST(ResultsSettingsTemplatesTest, TheProgramsListHoldsEachOnce) {
  std::multiset<std::string> names;
  for (const DialogTemplate* t : ResultsDialogTemplates()) names.insert(t->name);
  for (const char* name : {"RIVIN_PARAMETRIT", "HTMLRIVIN_PARAMETRIT", "ON_LINE", "CSV_HISTO", "CSVTULOKSET",
                           "OMATEXCELIT", "SEURA_TULOKSET"})
    EXPECT_EQ(names.count(name), 1u) << name;
  for (const std::string& name : names) EXPECT_EQ(names.count(name), 1u) << name;
}

}  // namespace
}  // namespace tikora
