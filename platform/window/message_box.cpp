/*
 * Turns message-box and chooser calls into requests for the current backend and hands back its
 * answer. Choosers pass the caller's own request object on, so results come back in it. Opening
 * and saving share one backend call, told apart by the save flag set here.
 */
#include "platform/window/message_box.h"

#include <algorithm>

#include "platform/window/backend.h"

namespace tikora::platform {

std::vector<int> MessageBoxButtons(uint32_t type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
  }
}

int MessageBoxDefaultButton(uint32_t type) {
  std::vector<int> buttons = MessageBoxButtons(type);
  // The third-button flag wins if both are set. A short list is clamped: MB_OKCANCEL with
  // MB_DEFBUTTON3 gives index 2, cut to 1, IDCANCEL.
  size_t index = (type & MB_DEFBUTTON3) ? 2 : (type & MB_DEFBUTTON2) ? 1 : 0;
  return buttons[std::min(index, buttons.size() - 1)];
}

int MessageBox(Hwnd owner, std::string_view text, std::string_view caption, uint32_t type) {
  MessageBoxRequest request{owner, std::string(text), std::string(caption), type};
  // The owner is disabled while the box is up. Its earlier state is kept so that an already
  // disabled owner stays disabled afterwards.
  bool ownerWasEnabled = owner && IsWindowEnabled(owner);
  if (owner) EnableWindow(owner, false);
  int answer = GetBackend().ShowMessageBox(request);
  if (owner && ownerWasEnabled) EnableWindow(owner, true);
  return answer;
}

bool GetOpenFileName(FileDialogRequest& request) {
  request.save = false;
  return GetBackend().ShowFileDialog(request);
}

bool GetSaveFileName(FileDialogRequest& request) {
  request.save = true;
  return GetBackend().ShowFileDialog(request);
}

bool ChooseColour(ColourRequest& request) { return GetBackend().ShowColourChooser(request); }

bool ChooseFont(FontRequest& request) { return GetBackend().ShowFontChooser(request); }

}  // namespace tikora::platform
