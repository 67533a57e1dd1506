// A bib worn in two classes makes a typed finish ambiguous: where a bib is given that a
// competitor of another class already holds, the operator is asked before it is given.
#pragma once

#include <span>

#include "platform/window/messages.h"

namespace tikora {

// Bibs about to be given to the competitors of `classes` that others already hold: the
// first holder found (-1 none) with its bib, and how many of the bibs are held. The
// competitors of those classes, and the legs of their relay teams and of the team of
// record `ownTeam` (-1 none), are no holders: they take their bibs anew. A team's legs
// are its own (OwnTeamRecords), also where another team carries its number.
struct BibClash {
  int holder = -1;
  int bib = 0;
  int count = 0;
};
BibClash FindBibClash(std::span<const int> bibs, std::span<const int> classes, int ownTeam = -1);

// Asks whether to give the bibs all the same, naming the bib and its holder; true when
// there is no clash or the operator answers Yes.
bool ConfirmBibClash(platform::Hwnd owner, const BibClash& clash);
// The same for a bib that competitor `holder` of the class itself holds (given since the
// operator typed it, here or at another workstation): two competitors under one bib of a
// class are one to the other workstations.
bool ConfirmBibOfTheClass(platform::Hwnd owner, int holder);

}  // namespace tikora
