// The system's version as the program's version code: 3 Win32s, 4 Windows 9x and old
// NT, 5 Windows 2000/XP, 6 and up the NT major version. Start-up reads more COM ports
// from code 6 on and logs the code. Also the system's edition and memory as the about
// box shows them.
#pragma once

#include <string>

namespace tikora {

int GetWindowsVersionCode();

// The system's name and release (from /etc/os-release and uname), ending in a blank;
// empty when neither can be read.
std::string FormatOsVersion();
// "%ld %% muistista käytössä, vapaana %ld Ktavua." with the memory load in percent and
// the free memory in KB (Windows-1252).
std::string FormatMemoryStatus();

}  // namespace tikora
