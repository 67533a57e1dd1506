/*
 * Keeps two sets of callbacks, the installed one and a working copy made from it at the first
 * ShellHooks() call. The free functions go through the copy, so a later change to the installed
 * set shows after Reset().
 */
#include "services/shell_hooks.h"

#include "services/time_list.h"

namespace tikora {

ShellHooksData& InstalledShellHooks() {
  static ShellHooksData hooks = [] {
    ShellHooksData h;
    h.refreshTimeView = [](platform::Hwnd) {};
    h.updateTimeScrollRange = [] { return 0; };
    h.newCompetition = [](platform::Hwnd, bool) { return -1; };
    h.openCompetition = [](platform::Hwnd, const std::string&) { return -1; };
    // Until this is replaced, a list with any row counts as unsaved.
    h.timeListUnsaved = [] { return CountTimeListRows() > 0; };
    return h;
  }();
  return hooks;
}

void ShellHooksData::Reset() {
  if (this != &InstalledShellHooks()) *this = InstalledShellHooks();
}

ShellHooksData& ShellHooks() {
  static ShellHooksData hooks = InstalledShellHooks();
  return hooks;
}

void RefreshTimeView(platform::Hwnd window) { ShellHooks().refreshTimeView(window); }
int UpdateTimeScrollRange() { return ShellHooks().updateTimeScrollRange(); }
bool TimeListUnsaved() { return ShellHooks().timeListUnsaved(); }

}  // namespace tikora
