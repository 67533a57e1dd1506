// Every dialog template of the program, gathered from one list per room. Each room adds
// its list when the program starts (its room's start-up, called from app/); a list added
// twice counts once.
#include <algorithm>

#include "platform/window/dialog.h"

namespace tikora::platform {
namespace {

std::vector<DialogTemplateList>& Lists() {
  static std::vector<DialogTemplateList> lists;
  return lists;
}

}  // namespace

void RegisterDialogTemplates(DialogTemplateList list) {
  if (std::find(Lists().begin(), Lists().end(), list) == Lists().end()) Lists().push_back(list);
}

std::vector<const DialogTemplate*> AllDialogTemplates() {
  std::vector<const DialogTemplate*> all;
  for (DialogTemplateList list : Lists())
    for (const DialogTemplate* t : list()) all.push_back(t);
  return all;
}

}  // namespace tikora::platform
