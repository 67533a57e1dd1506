/*
 * Writes a class's number, code and name into a dialog's caption and gets the number back by
 * parsing the caption's start.
 */
#include "starts/class_caption.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/event_data.h"
#include "services/class_selection.h"
#include "platform/window/window.h"

namespace tikora {

void SetClassCaption(platform::Hwnd dialog, int cls, std::string_view what) {
  const ClassRecord& k = ClassAt(cls);
  char head[32];
  std::snprintf(head, sizeof head, "%d: %6.6s ", cls, std::string(k.code.data(), 6).c_str());
  platform::SetWindowText(dialog, head + TrimmedField(k.name.data(), 35) + " " + std::string(what));
}

// atoi stops at the colon, so a caption starting "12:" gives 12.
int ClassInCaption(platform::Hwnd dialog) { return std::atoi(platform::GetWindowText(dialog).c_str()); }

}  // namespace tikora
