// Row layouts: which fields a configurable list row shows and where (a column for
// printed rows, a width in percent for HTML rows), one INI section per kind of row.
// Loading a layout also sets the page-level option bits it carries.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/records.h"
#include "core/time_value.h"
#include "platform/window/messages.h"

namespace tikora {

inline constexpr uint8_t kNoField = 255;
inline constexpr int kFreeRowCapacity = 20;
inline constexpr int kHtmlRowCapacity = 30;
// The largest column the free-row dialog takes; it reads back as written.
inline constexpr int kMaxRowColumn = 200;
inline constexpr const char* kFreeRowSection = "Vapaa_rivi";

// Fields beside the catalogue that only HTML rows and the free row use.
struct ExtraField {
  int code;
  const char* label;
  const char* key;
};
const ExtraField* FindExtraField(int code);  // 200..206, else null

// Reads section's "Field_%d" keys: codes[i] (kNoField for a rejected entry) and, when
// `columns` is given, their columns (1..200, else 0). With a dialog the list control gets
// one row per accepted entry (item data (column & 0xFFFF) | code << 16). Sets the border
// bits of HtmlOptions and the tab bit of ListOptions. Returns the entries read.
int LoadRowParams(std::string_view section, std::string_view iniPath, uint8_t* codes,
                  uint32_t* columns, int capacity, platform::Hwnd dialog = 0, int listId = 0,
                  bool fillDialog = false);
// Writes one "Field_%d" value as the dialogs do: "%d;%d  \t// %s".
std::string RowFieldValue(int code, int column);

}  // namespace tikora
