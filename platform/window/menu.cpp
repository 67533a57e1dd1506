/*
 * Keeps menus as records in one shared table keyed by handle, with a submenu tied to its popup
 * item by handle alone. Templates and item-by-item calls both build through AppendMenu, and calls
 * that read or change a single item by command id find it through one recursive lookup. A choice,
 * whether from a popup or a window's menu, is checked against the item's stored state before it
 * becomes a posted WM_COMMAND.
 */
#include <functional>

#include "platform/window/backend.h"
#include "platform/window/window_internal.h"

namespace tikora::platform {

using detail::Find;
using detail::Menu;
using detail::MenuItem;
using detail::State;

namespace {

Menu* M(Hmenu menu) {
  auto& menus = State().menus;
  auto it = menus.find(menu);
  return it == menus.end() ? nullptr : &it->second;
}

// The item by position or by command id, searching submenus for a command.
MenuItem* Item(Hmenu menu, uint32_t item, uint32_t flags, Hmenu* owner = nullptr,
               size_t* index = nullptr) {
  Menu* m = M(menu);
  if (!m) return nullptr;
  // A position counts in this menu only, never in its submenus. MF_BYCOMMAND is 0, so a missing
  // MF_BYPOSITION means a command id.
  if (flags & MF_BYPOSITION) {
    if (item >= m->items.size()) return nullptr;
    if (owner) *owner = menu;
    if (index) *index = item;
    return &m->items[item];
  }
  for (size_t i = 0; i < m->items.size(); ++i) {
    MenuItem& it = m->items[i];
    // A popup item is never matched by an id of its own, so it can be reached only by position.
    // The search is depth first: of duplicate ids, the first met wins.
    if (it.popup) {
      if (MenuItem* found = Item(it.popup, item, flags, owner, index)) return found;
    } else if (!(it.flags & MF_SEPARATOR) && it.id == item) {
      // The owner is the menu that directly holds the item, perhaps a nested one, so index fits
      // that menu's list.
      if (owner) *owner = menu;
      if (index) *index = i;
      return &it;
    }
  }
  return nullptr;
}

MenuItem MakeItem(uint32_t flags, uint32_t idOrPopup, std::string_view text) {
  MenuItem item;
  // MF_BYPOSITION only says how to address an item, so it is not stored: ModifyMenu with 0x401 (by
  // position, grayed) leaves 0x1.
  item.flags = flags & ~(MF_BYPOSITION);
  item.text.assign(text);
  if (flags & MF_POPUP) item.popup = idOrPopup;
  else item.id = idOrPopup;
  return item;
}

Hmenu NewMenu(bool popup) {
  auto& s = State();
  Hmenu h = s.nextMenu++;
  s.menus[h].popup = popup;
  return h;
}

void Build(Hmenu menu, const std::vector<MenuTemplateItem>& items) {
  for (const MenuTemplateItem& t : items) {
    // Children alone decide what becomes a popup, and its template id is then unused. MenuPopup
    // with an empty list ends up as a plain command with id 0.
    if (!t.children.empty()) {
      Hmenu sub = NewMenu(true);
      Build(sub, t.children);
      AppendMenu(menu, t.flags | MF_POPUP, sub, t.text);
    } else {
      AppendMenu(menu, t.flags, static_cast<uint32_t>(t.id), t.text);
    }
  }
}

}  // namespace

Hmenu CreateMenu() { return NewMenu(false); }

Hmenu LoadMenu(const MenuTemplate& menuTemplate) {
  Hmenu menu = CreateMenu();
  Build(menu, menuTemplate.items);
  return menu;
}

bool DestroyMenu(Hmenu menu) {
  Menu* m = M(menu);
  if (!m) return false;
  // Submenu handles are copied first because the erase below ends the life of m and its items.
  // Erasing before the recursion also stops a loop of menus: a link back finds nothing and returns
  // false.
  std::vector<Hmenu> subs;
  for (auto& item : m->items) {
    if (item.popup) subs.push_back(item.popup);
  }
  State().menus.erase(menu);
  for (Hmenu sub : subs) DestroyMenu(sub);
  // Windows still showing this menu are detached, so none keeps a dead handle.
  for (auto& [h, w] : State().windows) {
    if (w->menu == menu) w->menu = 0;
  }
  return true;
}

bool IsMenu(Hmenu menu) { return M(menu) != nullptr; }

bool AppendMenu(Hmenu menu, uint32_t flags, uint32_t idOrPopup, std::string_view text) {
  Menu* m = M(menu);
  if (!m) return false;
  m->items.push_back(MakeItem(flags, idOrPopup, text));
  return true;
}

// The item is replaced whole: its check and gray bits come from the new flags, not the old item. A
// submenu it opened stays in the table.
bool ModifyMenu(Hmenu menu, uint32_t item, uint32_t flags, uint32_t idOrPopup,
                std::string_view text) {
  MenuItem* it = Item(menu, item, flags);
  if (!it) return false;
  *it = MakeItem(flags, idOrPopup, text);
  return true;
}

// The item goes; a submenu it opened stays, its owner's to destroy.
bool RemoveMenu(Hmenu menu, uint32_t item, uint32_t flags) {
  Hmenu owner = 0;
  size_t index = 0;
  if (!Item(menu, item, flags, &owner, &index)) return false;
  Menu* m = M(owner);
  m->items.erase(m->items.begin() + index);
  return true;
}

int CheckMenuItem(Hmenu menu, uint32_t item, uint32_t flags) {
  MenuItem* it = Item(menu, item, flags);
  if (!it) return -1;
  int old = static_cast<int>(it->flags & MF_CHECKED);
  // Only the check bit changes. MF_UNCHECKED is 0, so passing it clears the bit; the returned old
  // state is 0 or 8.
  it->flags = (it->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  return old;
}

int EnableMenuItem(Hmenu menu, uint32_t item, uint32_t flags) {
  MenuItem* it = Item(menu, item, flags);
  if (!it) return -1;
  int old = static_cast<int>(it->flags & (MF_GRAYED | MF_DISABLED));
  // Both bits are replaced together: an item at 0x9 given MF_ENABLED returns 1 and is left at 0x8,
  // still checked.
  it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return old;
}

int GetMenuState(Hmenu menu, uint32_t item, uint32_t flags) {
  MenuItem* it = Item(menu, item, flags);
  // 0 is a valid state, a plain enabled item, so callers must test for a negative result.
  return it ? static_cast<int>(it->flags) : -1;
}

std::string GetMenuString(Hmenu menu, uint32_t item, uint32_t flags) {
  MenuItem* it = Item(menu, item, flags);
  return it ? it->text : std::string();
}

int GetMenuItemCount(Hmenu menu) {
  Menu* m = M(menu);
  return m ? static_cast<int>(m->items.size()) : -1;
}

int GetMenuItemID(Hmenu menu, int position) {
  Menu* m = M(menu);
  if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return -1;
  const MenuItem& it = m->items[position];
  return it.popup ? -1 : static_cast<int>(it.id);
}

Hmenu GetSubMenu(Hmenu menu, int position) {
  Menu* m = M(menu);
  if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return 0;
  return m->items[position].popup;
}

bool SetMenu(Hwnd hwnd, Hmenu menu) {
  auto* w = Find(hwnd);
  // Menu 0 is accepted and takes the menu off the window. The previous menu is not destroyed.
  if (!w || (menu && !IsMenu(menu))) return false;
  w->menu = menu;
  return true;
}

Hmenu GetMenu(Hwnd hwnd) {
  auto* w = Find(hwnd);
  return w ? w->menu : 0;
}

int TrackPopupMenu(Hmenu menu, uint32_t flags, int x, int y, Hwnd owner) {
  if (!IsMenu(menu)) return 0;
  int id = GetBackend().TrackPopupMenu(menu, owner, Point{x, y});
  if (id != 0) {
    // The state is read again after the backend answers, and a missing or disabled item is
    // reported and then treated as no choice.
    int state = GetMenuState(menu, static_cast<uint32_t>(id), MF_BYCOMMAND);
    if (state < 0 || (state & (MF_GRAYED | MF_DISABLED))) {
      ReportFailure("popup menu: item " + std::to_string(id) + " is missing or disabled");
      id = 0;
    }
  }
  if (flags & TPM_RETURNCMD) return id;
  // The id travels in the low word, so only its low 16 bits reach the handler.
  if (id != 0) PostMessage(owner, WM_COMMAND, MakeWParam(id, 0), 0);
  return id != 0;
}

bool UserChooseMenuItem(Hwnd hwnd, int id) {
  Hmenu menu = GetMenu(hwnd);
  int state = GetMenuState(menu, static_cast<uint32_t>(id), MF_BYCOMMAND);
  // A window without a menu yields state -1 and stops here too. A checked item, 0x8, passes.
  if (state < 0 || (state & (MF_GRAYED | MF_DISABLED)) || !IsWindowEnabled(hwnd)) return false;
  SendMessage(hwnd, WM_MENUSELECT, MakeWParam(id, static_cast<uint32_t>(state)),
              static_cast<LParam>(menu));
  PostMessage(hwnd, WM_COMMAND, MakeWParam(id, 0), 0);
  return true;
}

}  // namespace tikora::platform
