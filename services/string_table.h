// The program's string table: the class name and title, the menu help texts and the
// toolbar's tooltips (a command's help text has the command's id). Windows-1252.
#pragma once

#include <string>

namespace tikora {

inline constexpr int kStringClassName = 1;
inline constexpr int kStringTitle = 2;
inline constexpr int kStringSystemMenu = 900;
inline constexpr int kStringClearOldCompetition = 61451;

// The text, or an empty one when the table has none.
std::string LoadString(int id);

}  // namespace tikora
