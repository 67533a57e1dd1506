// Class combos, one check box per class, and competitor rows in list boxes, as the
// registration and draw dialogs use them.
#pragma once

#include <string>

#include "platform/window/messages.h"

namespace tikora {

// A fixed-width field without blanks at its ends (cut at a zero byte), as UTF-8.
std::string TrimmedFieldText(const char* field, int width);

// Class filter bits.
enum : int {
  kOnlyAuxiliary = 0x1,     // special kinds only
  kNoRelay = 0x4,
  kNoAuxiliary = 0x8,
  kNoHeader = 0x10,
  kNoTeamResult = 0x20,
  kOnlyFirstPhase = 0x200,  // sprint qualification classes only
};
bool ClassPassesFilter(int cls, int filter);

// Class codes with the class index as item data; the given class selected, else the
// first listed. Returns the number listed.
int FillClassCombo(platform::Hwnd combo, int selected, int filter);
// Selects the class's item; its item data, -1 when it is not listed.
int SelectClassInCombo(platform::Hwnd combo, int cls);

// One auto check box per class passing the filter, id firstId + class index, laid out in
// `columns` columns inside the dialog item `frameId`. Returns how many.
int CreateClassCheckboxes(platform::Hwnd dialog, int firstId, int filter, int columns, int frameId);

// The rows "%4d." bib, class code, name and club (tab separated) with the competitor
// index as item data.
int AddCompetitorListRow(platform::Hwnd dialog, int listId, int competitor, bool select);
int ListClassCompetitors(platform::Hwnd dialog, int listId, int cls);
// Selects the competitor's row; its position, -1 when not listed.
int SelectCompetitorRow(platform::Hwnd dialog, int listId, int competitor);

}  // namespace tikora
