// The INI reader and writer on a damaged Tikora.ini: every section and key read back,
// one key written and read again.
#include "fuzz/fuzz_support.h"
#include "platform/ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tikora;
  fuzz::WorkDir();
  fuzz::FreshState();
  const std::string file = (fuzz::WorkDir() / "Tikora.ini").string();
  fuzz::WriteFile(file, std::string_view(reinterpret_cast<const char*>(data), size));
  for (const std::string& section : platform::ProfileSections(file)) {
    for (const std::string& key : platform::ProfileKeys(section, file)) {
      platform::ProfileGetString(section, key, "", file);
      platform::ProfileGetInt(section, key, 0, file);
    }
  }
  platform::ProfileWriteString("Oletus", std::string_view("Maximi"), std::string_view("1200"), file);
  if (platform::ProfileGetString("Oletus", "Maximi", "", file) != "1200") __builtin_trap();
  return 0;
}
