// The program: the screen backend, then start-up, the message loop and shut-down of
// the main window.
#include <cstdio>
#include <string>

#include "app/rooms.h"
#include "mainwindow/session_end.h"
#include "mainwindow/startup.h"
#include "platform/window/window.h"

#ifdef TIKORA_FLTK
#include "platform/window/fltk/fltk_backend.h"
#endif

// Fontconfig, Xlib, cairo and FLTK keep their caches for the life of the process: the
// leak check of a sanitizer build passes over them.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\nleak:libX11\nleak:libXft\nleak:libfltk\nleak:libxcb\nleak:libXrender\n"
         "leak:libXext\nleak:libXi\nleak:libXcursor\nleak:libXfixes\nleak:libcairo\nleak:libpixman\n"
         "leak:libfreetype\n";
}

int main(int argc, char** argv) {
  tikora::InstallRooms();
#ifdef TIKORA_FLTK
  using namespace tikora::platform;
  std::string error;
  if (!OpenFltkDisplay(&error)) {
    std::fprintf(stderr, "tikora: %s\n", error.c_str());
    return 1;
  }
  ResetWindowSystem();
  SetBackend(MakeFltkBackend());
  // A display that goes away under the program (a logout that stops the X server first)
  // ends the process from inside Xlib: the work is saved as at the session's end.
  SetDisplayLostHandler(tikora::SaveWhenDisplayLost);
  // The whole command line is the path of one competition file.
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  return tikora::WinMain(commandLine);
#else
  (void)argc;
  (void)argv;
  std::fprintf(stderr, "tikora: built without windows (TIKORA_FLTK off)\n");
  return 1;
#endif
}
