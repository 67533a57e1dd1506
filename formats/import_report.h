// What every import of formats/ tells the operator at its end: rows added, changed and
// refused, rows whose characters could not be read as written, and a skipped header
// row. Each refused or mangled row goes to the log with its line number and text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/window/messages.h"

namespace tikora {

struct ImportReport {
  int lines = 0;
  int added = 0;
  int changed = 0;
  int refused = 0;
  int mangled = 0;
  bool headerSkipped = false;

  // Counts the row and writes "Hylätty" with its line number, reason and text.
  void Refuse(int lineNo, std::string_view reason, std::string_view row);
  // Counts the row and writes "Merkistö" with its line number, what happened and text.
  void Mangle(int lineNo, std::string_view what, std::string_view row);
  // Writes "Otsikkorivi" with the row.
  void SkipHeader(int lineNo, std::string_view row);
  // "Luettu rivejä .., lisätty .., muutettu .. kilpailijaa" and the remarks: the text of
  // the closing box "Tilastot".
  std::string Summary() const;
  // Shows the closing box over `owner`.
  void Show(platform::Hwnd owner) const;
  // The lines the closing box adds to its first one: empty when nothing was refused,
  // mangled or skipped.
  std::string Remarks() const;
};

// One line of an import file as Windows-1252. In a file marked UTF-8 a line that is not
// UTF-8 is taken as Windows-1252 as it stands, and a character the code page lacks
// becomes '?': `what` then says which (empty when the line read cleanly).
std::string DecodeImportLine(std::string_view raw, bool utf8File, std::string* what);

// True for a first row that names its columns: every column meant for a number holds a
// word, or, with none, no column has a digit and the class column holds a code no class
// has. `numberColumns` and `classColumn` are positions in `columns` (-1 none).
bool IsHeaderRow(const std::vector<std::string>& columns, const std::vector<int>& numberColumns, int classColumn);

}  // namespace tikora
