#include "results/settings/dialog_templates.h"

#include <gtest/gtest.h>

#include "results/settings/row_layout_dialog.h"

namespace tikora {
namespace {

using namespace platform;

// Until the program's list takes these in, they are checked here as the program's are.
TEST(ResultsSettingsTemplatesTest, NoTwoControlsOverlap) {
  const DialogTemplate htmlRow = MakeRowLayoutTemplate(true);
  std::vector<const DialogTemplate*> all = ResultsSettingsDialogTemplates();
  all.push_back(&htmlRow);
  for (const DialogTemplate* t : all) {
    for (const ControlOverlap& o : FindOverlappingControls(*t))
      ADD_FAILURE() << t->name << ": controls " << o.firstId << " and " << o.secondId << " overlap";
  }
}

}  // namespace
}  // namespace tikora
