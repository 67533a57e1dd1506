// Heat classes of sprint races: every heat of every stage is an ordinary class of its
// own. The rows of the heat lists and the grid of heat-class check boxes.
#pragma once

#include <string>

#include "platform/window/messages.h"

namespace tikora {

// With a result: "<result> %3d. %3d " (placing, bib); otherwise in rank form
// "%03d. %3d " (placing, bib), else "%2d: %3d " (start lane + 1, bib). Then the name
// and, with `club`, "; " and the club.
std::string FormatHeatListRow(int competitor, bool rankForm, bool club);

// One auto check box per sprint class of the heat, semi-final or final phase, id
// `templateId` + class, laid out from the template control's place, size and font
// (the template is destroyed) `perRow` to a row, 2 pixels apart. A complete class or
// one without competitors is disabled. The number of classes; -1 when a box cannot be
// made or the template is missing.
int CreateHeatClassCheckboxes(platform::Hwnd dialog, int templateId, int perRow, int maximum, bool ticked);

}  // namespace tikora
