// The screen tests measure the program's dialog font in this process: fontconfig and
// the X libraries keep their caches for the life of the process.
#include "platform/window/fltk/tests/screen_test_support.h"

extern "C" const char* __lsan_default_suppressions() {
  return tikora::platform::screen::ScreenLeakSuppressions();
}
