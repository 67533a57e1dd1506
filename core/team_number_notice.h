// Relay teams that a file written for another system would carry so that it cannot tell
// them apart: two teams of one team id, "joukkuetunniste" (two desks each numbered a team,
// unaware of the other; a new bib gives a team an id of its own) and a team under a clash bib (a negative bib, its legs under minus theirs). The
// file keeps every team with its own legs; the operator is told, so that he gives one of
// them a number of its own before the file is sent.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tikora {

// One line per shared team number and per team under a clash bib that shares none,
// over the relay teams of the classes `written` takes (all when empty):
//   "Joukkueilla sama joukkuetunniste 5 (V21): Aaa, Bbb (-5); anna toiselle uusi numero
//    (Viestijoukkueen muutokset: Uusi nro), niin se saa oman joukkuetunnisteen" (one line)
//   "Joukkue Bbb (V21) numerolla -5; anna joukkueelle oma numero"
// Shared numbers in ascending order, then the clash teams in table order.
std::vector<std::string> TeamNumberNotices(const std::function<bool(int cls)>& written = {});

// Logs each line (label "Joukkuenumero") and gives the short text for a status field: the
// first line, how many more, and "(tikora.log)". Empty when there are no lines.
std::string LogTeamNumberNotices(const std::vector<std::string>& lines);

}  // namespace tikora
