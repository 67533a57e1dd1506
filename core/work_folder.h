// The working folder, fixed at start-up: the log, the interim saves and the INI file
// live there.
#pragma once

#include <string>
#include <string_view>

namespace tikora {

// The folder itself, without a trailing separator. Empty means the current directory.
const std::string& WorkFolder();
void SetWorkFolder(std::string_view folder);

// The main window's title while no competition file is open: the folder with a
// trailing separator, so that it never reads as a file name.
std::string WorkFolderTitle();

// A file of the working folder by name ("Tikora.log" -> "<folder>/Tikora.log").
std::string WorkFilePath(std::string_view name);

}  // namespace tikora
