// A file of whole relay teams, one team per row: the relay class (made with its leg
// classes when new), the team and its runners, each checked against the athletes'
// licence database.
#pragma once

#include <string_view>

#include "platform/window/messages.h"

namespace tikora {

// Reads the file (its first line is a heading). The last leg number handled, -1 when the
// file cannot be read ("Tiedosto puuttuu"; nothing changes).
int ImportRelayTeamsFile(platform::Hwnd owner, std::string_view path, int listId);

// Looks the runner's name up in the licence database (at most `capacity` matches). One
// match gives the runner sex, year of birth, FIS code and licence; several, or none, are
// listed in the owner's list box. Returns the number of matches.
int MatchRelayRunner(int leg, int capacity, platform::Hwnd owner, int listId);

}  // namespace tikora
