// Steps the rooms' real-program tests take alike: where a command sits in the main menu,
// and the running competition read back from the interim save F2 writes.
#pragma once

#include <filesystem>
#include <functional>
#include <system_error>
#include <utility>
#include <vector>

#include "app/tests/real_program.h"
#include "core/competition_file.h"
#include "core/event_data.h"
#include "mainwindow/main_menu.h"

namespace tikora::program {

// Where a command sits in the main menu: the title's index (-1: not in the menu) and, a
// level at a time, the item's index among the shown items (separators not counted) and
// how many are shown.
struct MenuPath {
  int title = -1;
  std::vector<std::pair<int, int>> steps;
};

inline MenuPath FindMenuPath(int commandId) {
  MenuPath path;
  std::function<bool(const std::vector<platform::MenuTemplateItem>&)> find =
      [&](const std::vector<platform::MenuTemplateItem>& items) {
        int shown = 0;
        for (const auto& item : items) shown += item.text.empty() ? 0 : 1;
        int at = 0;
        for (const auto& item : items) {
          if (item.text.empty()) continue;
          path.steps.push_back({at++, shown});
          if (item.children.empty() ? item.id == commandId : find(item.children)) return true;
          path.steps.pop_back();
        }
        return false;
      };
  const auto& bar = MainMenuTemplate().items;
  for (size_t t = 0; t < bar.size() && path.title < 0; ++t)
    if (find(bar[t].children)) path.title = static_cast<int>(t);
  return path;
}

// F2 writes the running competition into "valitalletus.tmp" in `home`; it is read back
// into this process.
inline bool ReadBackInterimSave(RealProgram& program, const XWindow& main, const std::filesystem::path& home) {
  const std::filesystem::path file = home / "valitalletus.tmp";
  std::filesystem::remove(file);
  program.Focus(main);
  program.Key(XK_F2);
  return program.WaitUntil([&] {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return false;
    Event().Reset();
    return OpenCompetitionFile(file.string()) > 0;
  });
}

}  // namespace tikora::program
