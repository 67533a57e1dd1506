// The program: start-up, the message loop and shut-down are driven from mainwindow/.
#include <cstdio>

#include "core/log.h"
#include "core/work_folder.h"

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  std::fprintf(stderr, "tikora: the main window is not built yet\n");
  return 0;
}
