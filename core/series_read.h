// Reading one sub-competition's results into the open series competition: each
// competitor of the other file is matched by name, and the matched competitor's series
// block gets that sub-competition's result and placing.
#pragma once

#include <string_view>

#include "core/competition_merge.h"
#include "core/operator_message.h"

namespace tikora {

// Sub-competition `subCompetition` (0 .. subCompetitionCount - 1) from the file.
// Competitors missing here are added unless `completeSeries`; with it, every class
// also adds the sub-competition's distance to its own. Progress and problems go to
// `note`, ending with the counts; the file's own failures to `notice`.
// 0, or -1 not opened or an older version, -2 too many classes, -3 no classes,
// -4 too many competitors, -5 a short class record, -6 a class out of its place.
int ReadSubCompetitionResults(const NoteLine& note, int subCompetition, std::string_view path,
                              bool completeSeries, const OperatorNotice& notice = {});

inline constexpr const char* kOlderSeriesVersionNote = "Vanhaa muotoa, avaa ja talleta tällä versiolla";

}  // namespace tikora
