// The column table of delimited transfers (which field each column holds and in which
// form) with its INI form, the archives of own templates (HTML row layouts and transfer
// parameters, kept as named sections of archive files), and the compact clock digits of
// transfer files.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/time_value.h"

namespace tikora {

inline constexpr int kTransferColumnSlots = 33;
inline constexpr int kTransferColumnsRead = 30;

// One instance, TransferColumns().
struct TransferColumnsData {
  std::array<int32_t, kTransferColumnSlots> codes;  // a value below 1 ends the table
  std::array<char, kTransferColumnSlots> kinds;     // ' ' none; 'Y'/'E' names; 'A'/'D'/'K'/'B' times
  int32_t lines = 1;
  int32_t spaces = 2;
  int32_t key = 0;
  int32_t addIfNotFound = 2;
  int32_t addMissingClass = 1;
  int32_t allRows = 10;  // 10 yes, 0 no
  uint8_t quote = 0;
  uint8_t delimiter = ';';

  TransferColumnsData() { Reset(); }
  void Reset();
  int Count() const;  // columns before the end mark
};
TransferColumnsData& TransferColumns();

void SetDefaultImportColumns();
// Reads the section; the position of the class column ('b'), or -1.
int LoadImportParams(std::string_view iniFile, std::string_view section);
// Replaces the section with the table. False when the file could not be written.
bool SaveImportParams(std::string_view iniFile, std::string_view section);

// Six digits hhmmss with an optional fraction after a separator (one digit tenths, two
// hundredths): hundredths of a second.
TimeValue ParseCompactClockDigits(std::string_view text);

// Archives: the index sections of the program INI file and what marks a template.
enum class ArchiveKind { Html, Transfer };
const char* ArchiveIndexSection(ArchiveKind kind);  // "omatHTMLmallit" / "omatexcelmallit"
const char* ArchiveMarkKey(ArchiveKind kind);       // "HTMLReunus" / "Key"
std::string DefaultArchiveFile(ArchiveKind kind);
// Adds every template of the file that the index does not list yet. Returns the number
// of templates in the file; `added` the number new to the index.
int ReadArchiveFile(ArchiveKind kind, std::string_view archiveFile, int* added);
// Names of the index whose archive still holds them, each once.
std::vector<std::string> ListArchiveTemplates(ArchiveKind kind);
// Stores the transfer table as a template. False when the archive could not be written.
bool StoreTransferTemplate(std::string_view name, std::string_view archiveFile);
bool DeleteArchiveTemplate(ArchiveKind kind, std::string_view name, std::string_view archiveFile);

}  // namespace tikora
