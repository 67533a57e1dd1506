// The e-card file ".EMT" beside the competition file: the stored cards and their punches.
#pragma once

#include <string_view>

namespace tikora {

// Until the card store is built these touch no file: an existing ".EMT" is neither
// read nor replaced. 0.
int ReadEmitFile(std::string_view competitionPath);
int WriteEmitFile(std::string_view competitionPath);

}  // namespace tikora
