// Captions of lists and pages, replaceable in [Otsikot] of the settings (for lists in
// another language), the schedule list, and the combo boxes of the list dialog.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/window/messages.h"

namespace tikora {

inline constexpr int kHeaderTextSize = 128;  // 127 characters and the terminator

// The caption of `key` from [Otsikot], at most 127 characters, else `defaultText`. The
// text lives in one shared buffer, valid until the next call.
const char* GetHeaderText(std::string_view key, std::string_view defaultText);
// The same with the key's own default from the vocabulary (the key itself when the
// vocabulary has no other). "KESKEN" has two defaults: pass one of those below.
const char* GetHeaderText(std::string_view key);
// The vocabulary's default of a key; the key itself when none is listed.
std::string_view HeaderDefault(std::string_view key);

inline constexpr const char* kNoResultDefault = "Ei tulosta";                // "KESKEN"
inline constexpr const char* kClassIncompleteDefault = "Sarja on kesken, puuttuu";  // "KESKEN"

// The schedule list through the print layer; the caller ends the output. Returns
// EndPrintPage's advertisement count.
int PrintScheduleList();

// Combo boxes of the list dialog: entries with their codes as item data, the entry of the
// current code selected (else the default entry). Return the number of entries.
int FillResultFieldCombo(platform::Hwnd combo, int currentCode);
int FillExtraRowCombo(platform::Hwnd combo, int currentCode);
int FillRowKindCombo(platform::Hwnd combo, int currentCode);
// The item data of the selected entry, -1 when none is selected.
int GetComboSelectionData(platform::Hwnd combo);

}  // namespace tikora
