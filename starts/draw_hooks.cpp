/*
 * Keeps two sets of hooks, the installed one and the one in use, which starts as a copy of the
 * first.
 */
#include "starts/draw_hooks.h"

#include "platform/window/message_box.h"

namespace tikora {

DrawHooksData& InstalledDrawHooks() {
  static DrawHooksData hooks = [] {
    DrawHooksData h;
    h.fisPointsLookup = [](platform::Hwnd owner, platform::LParam) -> platform::LParam {
      platform::MessageBox(owner, "Toiminto ei ole k\xe4ytett\xe4viss\xe4", "FIS-pisteet", platform::MB_ICONEXCLAMATION);
      return 0;
    };
    return h;
  }();
  return hooks;
}

void DrawHooksData::Reset() {
  // On the installed set itself there is nothing to return to.
  if (this != &InstalledDrawHooks()) *this = InstalledDrawHooks();
}

DrawHooksData& DrawHooks() {
  // Copied at the first call; later changes to the installed set arrive here only through Reset().
  static DrawHooksData hooks = InstalledDrawHooks();
  return hooks;
}

}  // namespace tikora
