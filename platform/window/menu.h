// Menus and popup menus with check and enable states, built from templates written in
// C++ or item by item.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/window/window.h"

namespace tikora::platform {

struct MenuTemplateItem {
  std::string text;  // empty with MF_SEPARATOR
  int id = 0;
  uint32_t flags = MF_STRING;  // MF_CHECKED, MF_GRAYED, MF_SEPARATOR
  std::vector<MenuTemplateItem> children;  // a popup when not empty
};

inline MenuTemplateItem MenuCommand(std::string text, int id, uint32_t flags = MF_STRING) {
  return MenuTemplateItem{std::move(text), id, flags, {}};
}
inline MenuTemplateItem MenuSeparator() { return MenuTemplateItem{{}, 0, MF_SEPARATOR, {}}; }
inline MenuTemplateItem MenuPopup(std::string text, std::vector<MenuTemplateItem> children) {
  return MenuTemplateItem{std::move(text), 0, MF_STRING, std::move(children)};
}

struct MenuTemplate {
  std::string name;
  std::vector<MenuTemplateItem> items;
};

Hmenu CreateMenu();
Hmenu LoadMenu(const MenuTemplate& menuTemplate);
bool DestroyMenu(Hmenu menu);  // with its submenus
bool IsMenu(Hmenu menu);

// `idOrPopup` is the command id, or the submenu with MF_POPUP.
bool AppendMenu(Hmenu menu, uint32_t flags, uint32_t idOrPopup, std::string_view text);
bool ModifyMenu(Hmenu menu, uint32_t item, uint32_t flags, uint32_t idOrPopup,
                std::string_view text);
bool RemoveMenu(Hmenu menu, uint32_t item, uint32_t flags);  // keeps a submenu

// By command (searching submenus) or by position; return the previous state, -1 when
// the item is missing.
int CheckMenuItem(Hmenu menu, uint32_t item, uint32_t flags);
int EnableMenuItem(Hmenu menu, uint32_t item, uint32_t flags);
int GetMenuState(Hmenu menu, uint32_t item, uint32_t flags);  // -1 when missing
std::string GetMenuString(Hmenu menu, uint32_t item, uint32_t flags);
int GetMenuItemCount(Hmenu menu);
int GetMenuItemID(Hmenu menu, int position);  // -1 for a popup or a bad position
Hmenu GetSubMenu(Hmenu menu, int position);

bool SetMenu(Hwnd hwnd, Hmenu menu);
Hmenu GetMenu(Hwnd hwnd);

// Shows a popup menu at a screen point. With TPM_RETURNCMD returns the chosen id (0 for
// none); otherwise posts WM_COMMAND with it to `owner` and returns nonzero when chosen.
int TrackPopupMenu(Hmenu menu, uint32_t flags, int x, int y, Hwnd owner);

// The operator picks an item of the window's menu: WM_MENUSELECT, then WM_COMMAND is
// posted. False when the item is missing, grayed or disabled.
bool UserChooseMenuItem(Hwnd hwnd, int id);

}  // namespace tikora::platform
