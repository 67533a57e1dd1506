// Tests that start from records already marked changed (a transfer of changed records,
// a save) set the marks here; in the program only the sweep of found changes sets them.
#pragma once

#include "core/event_data.h"

namespace tikora {

struct ChangeMarksForTests {
  static void Competitor(int index) { Event().changedBitmap.Set(index); }
  static void Class(int index) { Event().classChangedBitmap.Set(index); }
};

}  // namespace tikora
