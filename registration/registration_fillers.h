// The registration desk's views of the event's competitors: the rows of a name search
// in a list box, and one competitor shown in the desk's lower part.
#pragma once

#include <string_view>

#include "platform/window/messages.h"

namespace tikora {

// The controls that ShowCompetitorInRegistration fills; the auxiliary-class boxes are
// kClassBoxBase + class (services/class_selection.h).
namespace registration_view {
inline constexpr int kClassCode = 532, kName = 534, kBib = 535, kYear = 506, kFisCode = 505, kFemale = 511,
                     kMale = 512, kTags = 1198, kTotal = 1170;
}  // namespace registration_view

enum NameListMode : int {
  kNameRowsByLicence = 0,  // item data: the licence number
  kNameRowsByIndex = 1,    // item data: -(index + 1); no licence number shows "T%04d" of the index
};

// Empties the list box and lists every competitor whose name begins with the prefix,
// compared without regard to case; a prefix beginning with '*' is compared with the
// name after its first word. The prefix ends at its first control character, trailing
// blanks not counting. A row reads "<licence field> <name>". Returns the number listed.
int FillCompetitorNameList(std::string_view prefix, platform::Hwnd dialog, int list, int mode);
// The competitor of a row listed by index; -1 for any other item data. Index 0 is
// stored as -1, so that competitor 0 never reads as a licence row.
int CompetitorOfNameRow(platform::LParam data);

// Class code, name and bib; unless `shortForm` also year of birth, FIS code, sex, tags,
// draw group, the number of competitors and the auxiliary-class boxes that the dialog
// has. An index outside the table empties the first three.
void ShowCompetitorInRegistration(platform::Hwnd dialog, int index, bool shortForm);

}  // namespace tikora
