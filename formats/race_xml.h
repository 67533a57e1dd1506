// The program's own XML files of a whole race (every class with its split points and
// competitors) and of the entries grouped by club, built from the flat records of the
// event data with the fields of the "XML" settings.
#pragma once

#include <string>
#include <string_view>

#include "platform/window/messages.h"

namespace tikora {

// The race file. It is an export: the competition still counts as unsaved and its changed
// records as unsent.
// Returns the longest record in bytes, -1 when the file cannot be made ("Tiedostoa ei
// ole" over `owner`; nothing changes).
int WriteRaceXmlFile(platform::Hwnd owner, std::string_view path);
// The entries file; 0, or -1 when there is no club or the file cannot be made.
int WriteEntriesXmlFile(platform::Hwnd owner, std::string_view path);
// One club element with its competitors, appended to `out`.
void WriteEntriesXmlClub(std::string* out, std::string_view club);

// The menu commands: a file chosen in the transfer folder, then the writer.
int CmdWriteRaceXml(platform::Hwnd owner);
int CmdWriteEntriesXml(platform::Hwnd owner);

// The transfer folder ("Excel" / "Kansio", else the working folder) with a separator.
std::string TransferFolder();

}  // namespace tikora
