// The XML transfer sheet of the main menu: which fields the class and competitor records
// carry, and the transfer of classes, competitors and split points by hand.
#pragma once

#include <vector>

#include "platform/window/messages.h"

namespace tikora {

// Runs the sheet (pages "Sarjan tiedot", "Kilpailijan tiedot", "Väliajat, ammuntapaikat");
// it opens on the page shown last. Ended with OK, the chosen fields are saved. The
// sheet's result.
int ShowXmlTransferSheet(platform::Hwnd owner);

// In place of the template control `templateId` of `page`: one check box per class field
// (kind 2) or competitor field (kind 1) of the field catalogue, labelled with its key, ids
// templateId + n, `perColumn` boxes a column, at most `maximum` + 1 boxes. `codes` gets
// the code of each box. The number of boxes, -1 when a box could not be made.
int CreateClassFieldBoxes(platform::Hwnd page, int templateId, int perColumn, int maximum, bool checked,
                          std::vector<int>* codes);
int CreateCompetitorFieldBoxes(platform::Hwnd page, int templateId, int perColumn, int maximum, bool checked,
                               std::vector<int>* codes);
// One box per class (0 to the number of classes) that has split points, labelled with its
// code, id templateId + class, in the template's own style. The count.
int CreateSplitClassBoxes(platform::Hwnd page, int templateId, int perColumn, int maximum);
// One check button per distance of `distances` (ascending, ended by the end mark) from
// id templateId on. The count.
int CreateDistanceButtons(platform::Hwnd page, int templateId, int perColumn, const float* distances, int count);

}  // namespace tikora
