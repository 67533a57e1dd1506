// INI files with the private-profile semantics of Windows: sections and keys compare
// without regard to case (Windows-1252, å ä ö included), values are trimmed and lose
// one pair of surrounding quotes on reading, writing keeps every other line, comment
// and order, lines end in CR LF, and the file is replaced atomically. Texts are
// Windows-1252 bytes; `file` is a path in either slash style.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tikora::platform {

// The value of `key` in `section`, or `def` when either is missing.
std::string ProfileGetString(std::string_view section, std::string_view key,
                             std::string_view def, std::string_view file);

// The value read as a decimal integer (leading blanks, an optional sign, digits;
// reading stops at the first other character). A missing key gives `def`, a value
// without digits 0.
int ProfileGetInt(std::string_view section, std::string_view key, int def,
                  std::string_view file);

// Writes `value` for `key`. A missing value deletes the key; a missing key deletes the
// whole section. Creates the file and the section as needed. False when the file could
// not be written (the old file stays).
bool ProfileWriteString(std::string_view section, std::optional<std::string_view> key,
                        std::optional<std::string_view> value, std::string_view file);

// The section holds just these lines (key, value), in this order, written in one
// replacement of the file: a kill or a failure leaves the section whole as it was or
// whole as given, never a part. No lines remove the section; a section written goes
// last, or, with `sortKey`, into the order ProfileOrderSections gives, in the same
// write. Nothing is written when the file would stay as it is. False when the file
// could not be written (the old file stays).
bool ProfileWriteSection(std::string_view section, const std::vector<std::pair<std::string, std::string>>& lines,
                         std::string_view file,
                         const std::function<std::string(std::string_view section)>& sortKey = {});

// The keys of a section and the sections of a file, in file order, as written there.
std::vector<std::string> ProfileKeys(std::string_view section, std::string_view file);
std::vector<std::string> ProfileSections(std::string_view file);
// The sections of a file in file order, each with its keys and values (as
// ProfileGetString reads them) in file order, from one read of the file. A section named
// twice (in any case) is the first of that name, as every other call finds it.
std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> ProfileAllSections(
    std::string_view file);

// Puts the sections of the file in the order of the keys `sortKey` gives their names
// (bytes compared unsigned; sections of equal keys keep their order), each with all its
// lines; what comes before the first section stays first. Writes only when the order
// changes; false when the file could not be written (the old file stays).
bool ProfileOrderSections(std::string_view file,
                          const std::function<std::string(std::string_view section)>& sortKey);

}  // namespace tikora::platform
