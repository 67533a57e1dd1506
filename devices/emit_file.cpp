#include "devices/emit_file.h"

namespace tikora {

int ReadEmitFile(std::string_view) { return 0; }
int WriteEmitFile(std::string_view) { return 0; }

}  // namespace tikora
