#include "core/split_point_file.h"

namespace tikora {

int ReadSplitPointFile(std::string_view) { return 0; }
int WriteSplitPointFile(std::string_view) { return 0; }

}  // namespace tikora
