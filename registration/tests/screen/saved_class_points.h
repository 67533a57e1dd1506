// The class points of a real program's interim save, as two-workstation tests compare them.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/tests/real_program.h"
#include "registration/tests/screen/registration_program.h"
#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/event_data.h"
#include "core/point_nodes.h"
#include "services/class_selection.h"

namespace tikora::program {

// The interim save (F2) of `program`: each class by code with its points of the kinds in
// `kinds` ('A' fastest and 'V' slowest of a split window, 'B' shooting), in list order,
// each with the channel and reader number it reads from when `readers`. Empty when none
// was written.
inline std::vector<std::string> SavedClassPoints(RealProgram& program, const XWindow& main, std::string_view kinds,
                                                 bool readers) {
  if (!WriteInterimSave(program, main)) return {};
  const std::filesystem::path save = program.Home() / "valitalletus.tmp";
  std::vector<std::string> rows;
  // The split points are written beside the competition file: a read that finds the
  // competition but not yet its points is read again.
  program.WaitUntil([&] {
    rows.clear();
    Event().Reset();
    if (OpenCompetitionFile(save.string()) < 0) return false;
    bool points = false;
    for (int k = 1; k <= Event().ClassCount(); ++k) {
      std::string row = TrimmedField(ClassAt(k).code.data(), 6) + ":";
      VisitClassPoints(k, [&](const PointNode& n) {
        if (kinds.find(static_cast<char>(n.kind)) == std::string_view::npos) return true;
        char text[64];
        if (readers)
          snprintf(text, sizeof text, " %c%.3f=%u(%c,%u)", n.kind, static_cast<double>(n.key), n.value,
                   n.channel < 32 ? ' ' : static_cast<char>(n.channel), n.reader);
        else
          snprintf(text, sizeof text, " %c%.3f=%u", n.kind, static_cast<double>(n.key), n.value);
        row += text;
        points = true;
        return true;
      });
      rows.push_back(row);
    }
    Event().Reset();
    return points;
  }, 100);
  return rows;
}

}  // namespace tikora::program
