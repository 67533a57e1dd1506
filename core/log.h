// The log "Tikora.log" in the working folder: labelled lines, appended one at a time.
#pragma once

#include <string>
#include <vector>

namespace tikora {

// Appends "<label> <text>\n". Safe from any thread; a line is on disk when the call
// returns. A log that cannot be written is skipped silently: no caller can act on it.
void AppendLog(const char* label, const char* text);
// Appends "<label> <line>\n" for each line, in one write: a merge of thousands of
// records logs them without opening the log for each.
void AppendLogLines(const char* label, const std::vector<std::string>& lines);

}  // namespace tikora
