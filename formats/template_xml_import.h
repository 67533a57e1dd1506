// Entries and results from XML files of any layout, read through a model file: a copy of
// the foreign layout whose elements hold markers ('$', a field number, optionally ':' and
// a short text) in place of data. The model maps element paths to field numbers and marks
// the elements that close a record ($500:U a new competitor, $500:H!97 an update by the
// key field, $500:S a class, $500:0 the competition).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/window/messages.h"

namespace tikora {

inline constexpr int kTemplateEntries = 96;
inline constexpr int kTemplateRecordField = 500;

struct XmlFieldMapEntry {
  std::string path;   // the names of the open elements from the document element down
  int field = 0;      // a field catalogue code, or 500 for a record element
  std::string text;   // after ':' in the marker, blanks removed
  std::string value;  // the last value read for the path (Windows-1252)
  bool hasValue = false;
};

// What a run found: -1 a file that is not well-formed or cannot be read (nothing was
// changed), -6 a model with too many markers; else the counts.
struct TemplateImportResult {
  int status = 0;
  int added = 0;
  int changed = 0;
  std::string error;  // the parser's message for a bad file
  int refused = 0;    // records not applied (logged)
  int mangled = 0;    // values with a character the code page lacks (logged)
};

// The marker entries of a model file's text.
TemplateImportResult ParseTemplateModel(std::string_view model, std::vector<XmlFieldMapEntry>* entries);
// Applies the data file's records by the model's entries. The file is parsed whole first:
// one that is not well-formed changes nothing.
TemplateImportResult ParseTemplatedXml(std::string_view data, std::vector<XmlFieldMapEntry>* entries);

// The command: the model and the data file are chosen in the transfer folder; the counts
// are shown in "Tilastot". Returns the data file's size, -1 when a file cannot be read
// or is not well-formed (logged), -2 when a choice is cancelled.
int ImportXmlWithTemplate(platform::Hwnd owner);

}  // namespace tikora
