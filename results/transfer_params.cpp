/*
 * Keeps one shared column table for delimited transfers and moves it between memory and an INI
 * section, and it keeps an index of named templates that live as sections of archive files.
 * Loading resets the table and then fills it from the section, while saving removes the section
 * and writes it anew from the table. Storing a template is a save under the template's name
 * followed by an index entry in Tikora.ini that maps the name to its archive. Listing and reading
 * accept a template only while its mark key has a value in the archive. The clock digit parser
 * stands apart and touches no shared state.
 */
#include "results/transfer_params.h"

#include <cstdio>
#include <cstdlib>
#include <set>

#include "core/field_catalogue.h"
#include "core/work_folder.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/window/message_box.h"
#include "results/print_layer.h"
#include "results/row_layouts.h"

namespace tikora {

namespace {

std::string Ini() { return WorkFilePath("Tikora.ini"); }

// Columns with these codes carry a time form letter in kinds; LoadImportParams gives them 'A' when
// the INI names no other form.
bool IsTimeCode(int code) { return code == 'g' || code == 'h' || code == 'i' || code == 'j' || code == 'p'; }

// Takes only the first byte of the hex text, so "3B" gives 0x3B, which is ';'. Text that yields no
// bytes gives def.
int HexByte(const std::string& text, int def) {
  std::string bytes = HexToBytes(text);
  return bytes.empty() ? def : static_cast<unsigned char>(bytes[0]);
}

}  // namespace

// Clears the columns only; lines, spaces, key, quote and the other settings keep their values
// until the caller sets them.
void TransferColumnsData::Reset() {
  codes.fill(-1);
  kinds.fill(' ');
}

int TransferColumnsData::Count() const {
  // Stops at the first code below 1, so a column after a gap is not counted and SaveImportParams
  // does not write it.
  int n = 0;
  while (n < kTransferColumnSlots && codes[static_cast<size_t>(n)] > 0) ++n;
  return n;
}

TransferColumnsData& TransferColumns() {
  // Constructed on the first call and shared by reference, so a load or a reset is seen at once by
  // every holder of the reference.
  static TransferColumnsData data;
  return data;
}

void SetDefaultImportColumns() {
  TransferColumnsData& t = TransferColumns();
  t.Reset();
  const char defaults[] = {'B', 'b', 'G', 'F', 'e', 'c', 'f', 'i', 'n', 'a', 'k', 'd'};
  for (size_t k = 0; k < sizeof defaults; ++k) t.codes[k] = defaults[k];
  // The indexes follow the defaults above: 5 is the 'c' column and 7 is the time column 'i'.
  t.kinds[5] = 'Y';
  t.kinds[7] = 'A';
  t.lines = 1;
  t.spaces = 3;
  t.key = 0;
  t.addIfNotFound = 2;
  t.quote = 0;
  t.delimiter = ';';
  t.allRows = 10;
}

int LoadImportParams(std::string_view iniFile, std::string_view section) {
  TransferColumnsData& t = TransferColumns();
  t.Reset();
  int classColumn = -1;
  for (int i = 0; i < kTransferColumnsRead; ++i) {
    std::string value = platform::ProfileGetString(section, "Field_" + std::to_string(i + 1), "", iniFile);
    if (value.size() > 143) value.resize(143);
    // The first missing or empty Field_n ends the table; fields numbered after it are not read.
    if (value.empty()) break;
    char first = value[0];
    // A letter in A-U or a-u stands for its own character code, and other text is read as a
    // number. "b" and "98" therefore both give 98. atoi stops at the tab, which lets the label
    // that SaveImportParams appends pass unread.
    int code = ((first >= 'A' && first <= 'U') || (first >= 'a' && first <= 'u')) ? static_cast<unsigned char>(first)
                                                                                  : atoi(value.c_str());
    size_t semicolon = value.find(';');
    // The option is the character right after the first semicolon: "99;E" gives code 99 with
    // option 'E'. Without a semicolon, or with nothing after it, the option is 0 and the branches
    // below pick their default form.
    char option = semicolon != std::string::npos && semicolon + 1 < value.size() ? value[semicolon + 1] : 0;
    option = static_cast<char>(toupper(static_cast<unsigned char>(option)));
    size_t at = static_cast<size_t>(i);
    if (code == 'b') {
      t.codes[at] = code;
      classColumn = i;
    } else if (code == 'c') {
      t.codes[at] = code;
      t.kinds[at] = option == 'E' ? 'E' : 'Y';
    } else if (IsTimeCode(code)) {
      t.codes[at] = code;
      // Other codes get no form letter and keep the ' ' from Reset.
      t.kinds[at] = (option == 'D' || option == 'K' || option == 'B') ? option : 'A';
    } else if (code >= 0 && code < kFieldCodes && FieldCatalogue(code).kind >= kFieldKindCompetitor &&
               FieldCatalogue(code).kind <= kFieldKindSpecial) {
      t.codes[at] = code;
    } else {
      // The text is shown to the user and the loop goes on; the slot keeps the -1 from Reset.
      platform::MessageBox(PrintState().owner, "Parametreissa viittaus outoon tietoon", value,
                           platform::MB_ICONEXCLAMATION);
    }
  }
  t.lines = platform::ProfileGetInt(section, "lines", 1, iniFile);
  t.spaces = platform::ProfileGetInt(section, "spaces", 2, iniFile);
  t.key = platform::ProfileGetInt(section, "Key", 0, iniFile);
  t.addIfNotFound = platform::ProfileGetInt(section, "AddifNotFound", 2, iniFile);
  t.addMissingClass = platform::ProfileGetInt(section, "AddMissingClass", 1, iniFile);
  t.quote = static_cast<uint8_t>(HexByte(platform::ProfileGetString(section, "Quote", "00", iniFile), 0));
  // Both characters are stored as two hex digits, which lets a tab or other unprintable delimiter
  // survive in the INI text. "3B" is the semicolon.
  t.delimiter = static_cast<uint8_t>(HexByte(platform::ProfileGetString(section, "Delimiter", "3B", iniFile), ';'));
  std::string all = platform::ProfileGetString(section, "All", "Yes", iniFile);
  char a = all.empty() ? 0 : all[0];
  t.allRows = (a == '1' || a == 'K' || a == 'Y' || a == 'k' || a == 'y') ? 10 : 0;
  return classColumn;
}

bool SaveImportParams(std::string_view iniFile, std::string_view section) {
  const TransferColumnsData& t = TransferColumns();
  // The old section goes first; otherwise a shorter table would leave old Field_n lines behind and
  // the next load would read them as columns.
  bool ok = platform::ProfileWriteString(section, std::nullopt, std::nullopt, iniFile);
  auto put = [&](const std::string& key, const std::string& value) {
    // The write stands before "&& ok" so that the remaining keys are still written after one has
    // failed, while the failure stays in the result.
    ok = platform::ProfileWriteString(section, key, value, iniFile) && ok;
  };
  for (int i = 0; i < t.Count(); ++i) {
    int code = t.codes[static_cast<size_t>(i)];
    char kind = t.kinds[static_cast<size_t>(i)];
    std::string value = std::to_string(code);
    // The code is written as a number, with the form letter only when there is one: 'c' with form
    // 'Y' becomes "99;Y", then a tab and the label as a remark.
    if (kind != ' ' && kind > 0) value += std::string(";") + kind;
    value += std::string("\t// ") + FieldCatalogue(code).label;
    put("Field_" + std::to_string(i + 1), value);
  }
  char hex[8];
  put("lines", std::to_string(t.lines));
  put("spaces", std::to_string(t.spaces));
  snprintf(hex, sizeof hex, "%02X", t.quote);
  put("Quote", hex);
  snprintf(hex, sizeof hex, "%02X", t.delimiter);
  put("Delimiter", hex);
  put("All", t.allRows ? "Yes" : "No");
  put("AddifNotFound", std::to_string(t.addIfNotFound));
  put("AddMissingClass", std::to_string(t.addMissingClass));
  // Key is also the mark of a transfer template. Because it is written even when 0, HoldsTemplate
  // recognises the saved section.
  put("Key", std::to_string(t.key));
  return ok;
}

TimeValue ParseCompactClockDigits(std::string_view text) {
  size_t at = 0;
  int64_t value = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9' && value < 100000000) value = value * 10 + (text[at++] - '0');
  // Pairs are taken from the right, so a missing leading zero does no harm: 93015 is 9:30:15. For
  // "123456,7" the whole part is 45296 seconds, or 4529600 hundredths, and the fraction adds 70.
  int64_t ss = value % 100, mm = value / 100 % 100, hh = value / 10000;
  int64_t result = (hh * 3600 + mm * 60 + ss) * 100;
  if (at < text.size()) {
    // Whatever character stopped the digits counts as the separator and is skipped without being
    // checked.
    std::string_view fraction = text.substr(at + 1);
    int digits = 0;
    int64_t f = 0;
    while (digits < static_cast<int>(fraction.size()) && fraction[static_cast<size_t>(digits)] >= '0' &&
           fraction[static_cast<size_t>(digits)] <= '9' && digits < 2)
      f = f * 10 + (fraction[static_cast<size_t>(digits++)] - '0');
    // One digit is tenths and two are hundredths, so ",05" stays five hundredths.
    result += digits == 1 ? f * 10 : f;
  }
  return static_cast<TimeValue>(result);
}

const char* ArchiveIndexSection(ArchiveKind kind) {
  return kind == ArchiveKind::Html ? "omatHTMLmallit" : "omatexcelmallit";
}

const char* ArchiveMarkKey(ArchiveKind kind) { return kind == ArchiveKind::Html ? "HTMLReunus" : "Key"; }

std::string DefaultArchiveFile(ArchiveKind kind) {
  std::string folder = platform::ProfileGetString("Excel", "Kansio", WorkFilePath(""), Ini());
  // The file name is joined directly to the folder, so a separator is added unless the setting
  // already ends in one.
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return folder + (kind == ArchiveKind::Html ? "omat_mallit.txt" : "omat_excelit.txt");
}

static bool HoldsTemplate(ArchiveKind kind, std::string_view file, std::string_view name) {
  return !platform::ProfileGetString(name, ArchiveMarkKey(kind), "", file).empty();
}

std::vector<std::string> ListArchiveTemplates(ArchiveKind kind) {
  std::vector<std::string> names;
  std::set<std::string> seen;
  for (const std::string& name : platform::ProfileKeys(ArchiveIndexSection(kind), Ini())) {
    std::string file = platform::ProfileGetString(ArchiveIndexSection(kind), name, "", Ini());
    // An index entry whose archive no longer has the template is passed over but stays in the
    // index.
    if (seen.count(name) || !HoldsTemplate(kind, file, name)) continue;
    seen.insert(name);
    names.push_back(name);
  }
  return names;
}

int ReadArchiveFile(ArchiveKind kind, std::string_view archiveFile, int* added) {
  *added = 0;
  std::vector<std::string> listed = ListArchiveTemplates(kind);
  std::set<std::string> known(listed.begin(), listed.end());
  int sections = 0;
  for (const std::string& name : platform::ProfileSections(archiveFile)) {
    ++sections;
    // A name already known keeps the archive it points to. Names come from ListArchiveTemplates,
    // so an entry whose template has vanished counts as unknown and is pointed to this archive.
    if (known.count(name) || !HoldsTemplate(kind, archiveFile, name)) continue;
    platform::ProfileWriteString(ArchiveIndexSection(kind), name, archiveFile, Ini());
    known.insert(name);
    ++*added;
  }
  return sections;
}

bool StoreTransferTemplate(std::string_view name, std::string_view archiveFile) {
  // The archive is written before the index, so a failed save adds no index entry.
  if (!SaveImportParams(archiveFile, name)) return false;
  return platform::ProfileWriteString(ArchiveIndexSection(ArchiveKind::Transfer), name, archiveFile, Ini());
}

bool DeleteArchiveTemplate(ArchiveKind kind, std::string_view name, std::string_view archiveFile) {
  // The index entry is removed only after the archive section is gone; if that fails, the template
  // stays listed.
  if (!platform::ProfileWriteString(name, std::nullopt, std::nullopt, archiveFile)) return false;
  return platform::ProfileWriteString(ArchiveIndexSection(kind), name, std::nullopt, Ini());
}

}  // namespace tikora
