/*
 * Reads the numbered Field_ keys of one INI section into arrays of field codes and columns, and
 * formats such a value for writing back. A code is looked up among the extra fields before the
 * field catalogue, both when it is accepted and when its label is needed. Loading can also fill a
 * dialog's list box and controls. It changes the option bits in the shared list settings on every
 * call, so the section loaded last decides them.
 */
#include "results/row_layouts.h"

#include <cstdio>
#include <cstdlib>

#include "core/field_catalogue.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "results/list_settings.h"
#include "results/print_layer.h"

namespace tikora {

namespace {

constexpr ExtraField kExtraFields[] = {
    {200, "Ero voittajaan", "Difference"},  {201, "Keskinopeus", "Speed"},
    {202, "Edellinen kisa", "Firstrace"},   {203, "Tulos/ero k\xe4rkeen", "Behind"},
    {204, "V\xe4liajat", "Intermediate"},   {205, "Kierrosajat", "Laptimes"},
    {206, "Osakilpailut", "SingleRaces"},
};

// The extra codes lie above 127, so they are tried before the range check, which would reject
// them. That check also keeps the catalogue from being asked here for a code outside 0..127.
bool Accepted(int code) {
  if (FindExtraField(code)) return true;
  if (code < 0 || code > 127) return false;
  return FieldCatalogue(code).kind != kFieldKindNone;
}

std::string Label(int code) {
  if (const ExtraField* extra = FindExtraField(code)) return extra->label;
  return FieldCatalogue(code).label;
}

}  // namespace

const ExtraField* FindExtraField(int code) {
  for (const ExtraField& f : kExtraFields)
    if (f.code == code) return &f;
  return nullptr;
}

// Code 201 with column 40 gives "201;40", blanks, a tab and "// Keskinopeus". LoadRowParams parses
// both numbers with atoi, which stops at the first non-digit, so the label is there for the reader
// only.
std::string RowFieldValue(int code, int column) {
  return std::to_string(code) + ";" + std::to_string(column) + "  \t// " + Label(code);
}

int LoadRowParams(std::string_view section, std::string_view iniPath, uint8_t* codes,
                  uint32_t* columns, int capacity, platform::Hwnd dialog, int listId,
                  bool fillDialog) {
  platform::Hwnd list = dialog ? platform::GetDlgItem(dialog, listId) : 0;
  if (list) platform::ListBoxResetContent(list);
  int i = 0;
  for (; i < capacity; ++i) {
    // Set before the key is read, so the empty entry that ends the loop leaves kNoField behind the
    // last one. A completely filled array has no such end mark.
    codes[i] = kNoField;
    if (columns) columns[i] = 0;
    std::string key = "Field_" + std::to_string(i + 1);
    std::string value = platform::ProfileGetString(section, key, "", iniPath);
    if (value.size() > 142) value.resize(142);
    // The first gap ends the layout: with Field_1, Field_2 and Field_4 present, 2 is returned and
    // Field_4 is not read.
    if (value.empty()) break;
    char first = value[0];
    // A leading letter A..U in either case is its own character code, so "A;10" gives 65, where
    // atoi would give 0.
    int code = ((first >= 'A' && first <= 'U') || (first >= 'a' && first <= 'u'))
                   ? static_cast<unsigned char>(first)
                   : atoi(value.c_str());
    if (!Accepted(code)) {
      platform::MessageBox(PrintState().owner, "Parametreissa viittaus outoon tietoon", value,
                           platform::MB_ICONEXCLAMATION);
      // The rejected entry keeps its slot as kNoField and still counts in the return value, so
      // users of the array must step over it.
      continue;
    }
    codes[i] = static_cast<uint8_t>(code);
    int column = 0;
    size_t semicolon = value.find(';');
    if (semicolon != std::string::npos) column = atoi(value.c_str() + semicolon + 1);
    if (columns && column >= 1 && column <= kMaxRowColumn) columns[i] = static_cast<uint32_t>(column);
    if (list) {
      int at = platform::ListBoxAddString(list, Label(code));
      uint32_t shown = columns ? columns[i] : 0;
      // Code 201 at column 40 is packed as 0xC90028: the code in the high word, the column in the
      // low one.
      platform::ListBoxSetItemData(list, at, static_cast<platform::LParam>((shown & 0xFFFF) | (static_cast<uint32_t>(code) << 16)));
    }
  }
  ListSettingsData& s = ListSettings();
  int border = platform::ProfileGetInt(section, "HTMLReunus", 0, iniPath);
  // Replaces the low four bits and keeps the rest; a border of 17 is stored as 1.
  s.htmlOptions = static_cast<uint16_t>((s.htmlOptions & ~0xF) | (border & 0xF));
  int tabs = platform::ProfileGetInt(section, "TABIT", 0, iniPath);
  s.listOptions = static_cast<uint16_t>((tabs & 1) ? (s.listOptions | kListTabbedFreeRow)
                                                   : (s.listOptions & ~kListTabbedFreeRow));
  if (dialog && fillDialog) {
    auto file = [&](const char* key) {
      std::string v = platform::ProfileGetString(section, key, "", iniPath);
      return v.size() < 6 ? std::string() : v;
    };
    platform::SetDlgItemInt(dialog, 1496, border & 0xF);
    platform::CheckDlgButton(dialog, 1413, tabs & 1);
    platform::SetDlgItemText(dialog, 1373, platform::ProfileGetString(section, "HTMLFont", "", iniPath));
    platform::SetDlgItemText(dialog, 1523, file("HTMLHeader"));
    platform::SetDlgItemText(dialog, 1554, file("HTMLFooter"));
    platform::SetDlgItemText(dialog, 1497, file("HTMLTyyli"));
  }
  return i;
}

}  // namespace tikora
