// The program: start-up, the message loop and shut-down are driven from mainwindow/.
// Until the main window is built, an empty one stands in for it.
#include <cstdio>
#include <string>

#include "platform/window/window.h"

#ifdef TIKORA_FLTK
#include "platform/window/fltk/fltk_backend.h"
#endif

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  using namespace tikora::platform;
#ifdef TIKORA_FLTK
  std::string error;
  if (!OpenFltkDisplay(&error)) {
    std::fprintf(stderr, "tikora: %s\n", error.c_str());
    return 1;
  }
  ResetWindowSystem();
  SetBackend(MakeFltkBackend());
  WindowSpec spec;
  spec.text = "Ohjelma tulospalveluun";
  spec.rect = Rect{10, 10, 810, 610};
  spec.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
  spec.proc = [](Hwnd h, uint32_t message, WParam wParam, LParam lParam) -> LResult {
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProc(h, message, wParam, lParam);
  };
  if (!CreateWindowFrom(spec)) {
    std::fprintf(stderr, "tikora: the main window could not be created\n");
    return 1;
  }
  return RunMessageLoop();
#else
  std::fprintf(stderr, "tikora: built without windows (TIKORA_FLTK off)\n");
  return 1;
#endif
}
