// The split-point file ".VAJ" beside the competition file: the split points of the
// classes and the split, lap, shooting and punch times of the competitors.
#pragma once

#include <string_view>

namespace tikora {

// Until the file's format is built these touch no file: the split points stay in
// memory, and an existing ".VAJ" is neither read nor replaced. 0.
int ReadSplitPointFile(std::string_view competitionPath);
int WriteSplitPointFile(std::string_view competitionPath);

}  // namespace tikora
