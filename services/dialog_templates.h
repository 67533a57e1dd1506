// The dialog templates of the time capture, the class choice and the timing history.
#pragma once

#include <vector>

#include "platform/window/dialog.h"

namespace tikora {
std::vector<const platform::DialogTemplate*> ServicesDialogTemplates();

const platform::DialogTemplate* TimeCorrectionDialogTemplate();  // AIKA_KORJAUS
const platform::DialogTemplate* BibEntryDialogTemplate();        // NUMERO
const platform::DialogTemplate* BibChoiceDialogTemplate();       // NUMERO_VALINTA
const platform::DialogTemplate* HistoryDialogTemplate();         // LAST5

// Control ids tests and other windows use.
inline constexpr int kTimeCorrectionField = 1106;
inline constexpr int kTimeCorrectionSource = 1107;
inline constexpr int kTimeCorrectionSeconds = 1108;     // "1/1"
inline constexpr int kTimeCorrectionTenths = 1109;      // "1/10"
inline constexpr int kTimeCorrectionHundredths = 1110;  // "1/100"
inline constexpr int kTimeCorrectionDouble = 1111;      // "Tuplaa"
inline constexpr int kBibEntryField = 1150;
inline constexpr int kBibEntryStatus = 1151;
inline constexpr int kBibChoiceList = 1152;
}  // namespace tikora
