// Files of partner systems: the WEBscorer start list, the Hego timing system's data file
// (individual or relay layout) and the Hego identifier file that gives competitors their
// two tags.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/window/messages.h"

namespace tikora {

// The start time as the partners read it: whole seconds, "10:30:00".
std::string PartnerStartTime(int competitor);
// Category by the class code's first letter: "CCM", "CCL" or empty.
const char* HegoCategory(int cls);

// The chosen classes (ended by kEndOfClasses) whose start interval is that of the first.
// Rows written, -1 when the file cannot be made.
int WriteWebscorerFile(std::string_view path, std::span<const uint16_t> classes);
int WriteWebscorerStartList(platform::Hwnd owner);

// The Hego file; the relay layout when any class has legs. Rows written (team rows
// included), -1 when the file cannot be made. A team short of a leg is logged and the
// status bar says so in red.
int WriteHegoData(platform::Hwnd owner, std::string_view path);
int ExportHegoData(platform::Hwnd owner);

// Lines of 2 characters or more read, -1 when the file is missing. A heading line is
// skipped; a line whose bib is no number, whose tags hold other than hexadecimal digits
// or whose bib no competitor has is refused and logged; "Tilastot" tells the counts.
int ReadHegoIdentifierFile(platform::Hwnd owner, std::string_view path);
int ImportHegoIdentifiersCmd(platform::Hwnd owner);

}  // namespace tikora
