#include "mainwindow/windows_version.h"

namespace tikora {

// This system stands where a current NT release would: every port and feature of the
// newest version code applies.
int GetWindowsVersionCode() { return 10; }

}  // namespace tikora
