// The system's version as the program's version code: 3 Win32s, 4 Windows 9x and old
// NT, 5 Windows 2000/XP, 6 and up the NT major version. Start-up reads more COM ports
// from code 6 on and logs the code.
#pragma once

namespace tikora {

int GetWindowsVersionCode();

}  // namespace tikora
