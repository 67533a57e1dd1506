// The club group text files of the club-group dialog (a first line "*" and the group
// name, then one club per line).
#pragma once

#include "platform/window/messages.h"

namespace tikora {

// Asks for a file in the folder of [Seurat] "Kansio" and writes the group name of the
// edit control and the clubs of the list box. Returns the number of clubs written, 0
// when cancelled or the file could not be written (told in a message box).
int SaveClubListFile(platform::Hwnd dialog, int listBoxId, int nameEditId);
// Asks for a group file and appends its clubs to the list box; the name field shows the
// file's path, then the group name when the file has one. Returns the clubs read.
int LoadClubListFile(platform::Hwnd dialog, int listBoxId, int nameEditId);

}  // namespace tikora
