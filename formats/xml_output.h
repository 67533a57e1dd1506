// What the XML and HTML writers of this room share: text-mode line ends, escaped
// values and files that appear whole or not at all.
#pragma once

#include <string>
#include <string_view>

#include "platform/window/messages.h"

namespace tikora {

inline constexpr const char* kUtf8Bom = "\xef\xbb\xbf";

// Every bare line feed as CR LF, as a text-mode write gives them.
std::string WithCrLf(std::string_view text);
// The Windows-1252 text with '&', '<', '>' and '"' as entities, in UTF-8.
std::string XmlText(std::string_view ansi);
// Writes the file whole or leaves the old one; a failure shows the path with "Tiedostoa
// ei ole" over `owner`.
bool CommitOutputFile(platform::Hwnd owner, std::string_view path, std::string_view text);

}  // namespace tikora
