#include "network/dialog_templates.h"

namespace tikora {

using platform::DialogTemplate;

namespace {

DialogTemplate MakeNetCopyProgress() {
  DialogTemplate t;
  t.name = "ETENEMINEN";
  t.caption = "Taustaty\xf6n eteneminen";
  t.cx = 220;
  t.cy = 44;
  // The progress bar is put along the bottom when the work starts.
  t.controls = {platform::Label(1502, "L\xe4het\xe4n kisatiedostoa pyyt\xe4j\xe4lle", 8, 8, 204, 10)};
  return t;
}

}  // namespace

const DialogTemplate& NetCopyProgressTemplate() {
  static const DialogTemplate t = MakeNetCopyProgress();
  return t;
}

std::vector<const DialogTemplate*> NetworkDialogTemplates() { return {&NetCopyProgressTemplate()}; }

}  // namespace tikora
