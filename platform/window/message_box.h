// Message boxes and the common choosers: open and save file, colour and font. The
// backend answers them: a screen backend asks the operator, the headless one follows
// the test's script (headless.h).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/paint.h"
#include "platform/window/window.h"

namespace tikora::platform {

// Returns IDOK, IDCANCEL, IDYES, IDNO, ... as the buttons of `type` allow.
int MessageBox(Hwnd owner, std::string_view text, std::string_view caption, uint32_t type);

struct MessageBoxRequest {
  Hwnd owner = 0;
  std::string text;
  std::string caption;
  uint32_t type = MB_OK;
};

// The buttons a box of this type shows, in order.
std::vector<int> MessageBoxButtons(uint32_t type);
// The button Enter presses: the first, or the second or third with MB_DEFBUTTON2 or
// MB_DEFBUTTON3 (a question that throws work away makes "Ei" its default).
int MessageBoxDefaultButton(uint32_t type);

struct FileDialogRequest {
  Hwnd owner = 0;
  bool save = false;
  // Pairs of name and pattern ("Kilpailut", "*.dat"), as the system's filter list.
  std::vector<std::pair<std::string, std::string>> filters;
  int filterIndex = 1;   // 1-based
  std::string fileName;  // proposed name in, chosen path out
  std::string initialFolder;
  std::string defaultExtension;
  std::string title;
  uint32_t flags = 0;    // OFN_*; OFN_READONLY also tells whether the box was ticked
};
bool GetOpenFileName(FileDialogRequest& request);
bool GetSaveFileName(FileDialogRequest& request);

struct ColourRequest {
  Hwnd owner = 0;
  Colour colour = kBlack;  // initial in, chosen out
  std::array<Colour, 16>* customColours = nullptr;
};
bool ChooseColour(ColourRequest& request);

struct FontRequest {
  Hwnd owner = 0;
  Font font;  // initial in, chosen out
};
bool ChooseFont(FontRequest& request);

}  // namespace tikora::platform
