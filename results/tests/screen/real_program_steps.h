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
