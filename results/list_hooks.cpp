/*
 * Keeps two sets of hooks: the installed one, built once with fallbacks, and the active one that
 * callers use, which starts as its copy.
 */
#include "results/list_hooks.h"

#include "platform/window/message_box.h"
#include "results/result_rows.h"

namespace tikora {

namespace {

int NotAvailable(platform::Hwnd owner) {
  platform::MessageBox(owner, "Toiminto ei ole k\xe4ytett\xe4viss\xe4", "Tikora", platform::MB_ICONEXCLAMATION);
  return -1;
}

}  // namespace

ListHooksData& InstalledListHooks() {
  static ListHooksData hooks = [] {
    // commentsClosed gets no fallback and stays empty; calling an empty std::function throws, so
    // test it first.
    ListHooksData h;
    h.editCompetitor = [](platform::Hwnd owner, int) { return NotAvailable(owner); };
    h.writeMooseClassRows = [](int target, int cls, std::span<uint16_t> order, int count, int listKind,
                               EstimateControlSet*) { return WriteClassResultRows(target, cls, order, count, listKind); };
    h.writeTemplateHtml = [](const int16_t*, std::string_view, int) {
      NotAvailable(0);
      return 0;
    };
    h.writeClubGroupRankingHtml = [](int, platform::Hwnd dialog, int, int) { return NotAvailable(dialog); };
    return h;
  }();
  return hooks;
}

void ListHooksData::Reset() {
  if (this != &InstalledListHooks()) *this = InstalledListHooks();
}

ListHooksData& ListHooks() {
  // The copy is made on the first call. Hooks installed after that reach this set through Reset().
  static ListHooksData hooks = InstalledListHooks();
  return hooks;
}

}  // namespace tikora
