// The split-point file ".VAJ" beside the competition file, one line per node in the
// columns of the event records: the split points of the classes and the split, lap,
// shooting and punch times of the competitors. The same points travel between
// workstations as "intermediate" XML records.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tikora {

// The line of a class node or a competitor node (without its line end).
std::string FormatClassPointLine(int cls, float key, uint32_t value, uint8_t kind, uint8_t channel,
                                 uint8_t reader);
std::string FormatCompetitorPointLine(int competitor, float key, uint32_t value, uint8_t kind);

// Writes every node to the ".VAJ" sibling (CR LF line ends), replacing an old file
// whole. Returns the lines written; -1 when there were none (an old file is deleted)
// or the file could not be written (the old one stays).
int WriteSplitPointFile(std::string_view competitionPath);
// Merges the ".VAJ" sibling into the lists; lines may end in LF or CR LF. Returns the
// lines applied; 0 when the file does not exist. `refused` (optional) gets the number
// of lines that were not empty and could not be applied, `firstRefused` the first.
// A line `skip` (optional) says true for is passed over, neither applied nor refused.
int ReadSplitPointFile(std::string_view competitionPath, int* refused = nullptr, int* firstRefused = nullptr,
                       const std::function<bool(std::string_view line)>& skip = {});
// Applies one line of the file; false when it is not a node line.
bool ApplySplitPointLine(std::string_view line);
// A competitor's line (kinds 'B', 'C', 'R', 'V') given to the competitor at `index`
// whatever class and bib the line names; false when it is no such line or holds no
// value.
bool ApplyCompetitorPointLine(int index, std::string_view line);

// One "intermediate" record of the class's point (competitor -1) or of the competitor's
// node at the key; empty when there is no node there.
std::string FormatSplitPointXml(int cls, int competitor, float key);
// Index of the tag in the split-point tag table (case-sensitive), -1 when absent.
int FindSplitPointTag(std::string_view tag);
// Applies the records in the text; 0 or the negative code of a format error.
int ParseSplitPointXml(std::string_view text);

}  // namespace tikora
