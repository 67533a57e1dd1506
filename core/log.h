// The log "Tikora.log" in the working folder: labelled lines, appended one at a time.
#pragma once

namespace tikora {

// Appends "<label> <text>\n". Safe from any thread; a line is on disk when the call
// returns. A log that cannot be written is skipped silently: no caller can act on it.
void AppendLog(const char* label, const char* text);

}  // namespace tikora
