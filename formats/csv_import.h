// Reading a delimited competitor file by the transfer column table: matching, adding and
// updating competitors, with the relay teams finished afterwards.
#pragma once

#include <string>

#include <string_view>

#include "platform/window/messages.h"

namespace tikora {

// What "Excel" import (1081) hands to the formats' entry point as lParam: the chosen
// file and the class column of the import settings, -1 when the class was chosen in
// SARJA_VALINTA (it is then ClassSelection().currentClass).
struct CsvImportRequest {
  std::string path;
  int classColumn = -1;
};


// Imports the file (the column table must be loaded). The file is read whole before
// anything changes: a file that cannot be read changes nothing ("Tiedosto puuttuu") and
// gives -1. A first row that names the columns is skipped; in a file marked UTF-8 a row
// that is not UTF-8 is read as Windows-1252. A rejected row is logged ("Hylätty", its
// line number and reason) and the operator chooses to go on or stop; the closing box
// "Tilastot" counts lines, added and changed, and the rows refused, mangled or skipped.
// The classes and competitors changed go to the other workstations. Returns the number
// of competitors after the import. The class column index is taken for the callers' sake
// and not used. When the table has no class column, rows are added to `defaultClass`
// (the class the operator chose; 0 none).
int ImportCsvFile(platform::Hwnd owner, std::string_view path, int classColumn, int defaultClass = 0);

// Fills the alternating legs of every relay team whose class has alternating runners.
void FixRelayTeamsAfterImport();

}  // namespace tikora
