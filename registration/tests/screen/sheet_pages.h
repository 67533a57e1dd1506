// The pages of a property sheet of the real program, turned by a click on their tabs as
// an operator turns them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/tests/real_program.h"
#include "platform/window/fltk/fltk_backend.h"
#include "registration/class_maintenance.h"
#include "registration/menu_commands.h"

namespace tikora::program {

// The tab titles (Windows-1252) of the competitor sheet and of the class sheet.
inline std::vector<std::string> CompetitorSheetTabs() {
  return {"Nimi", "Tulos", "V\xe4liajat", "Kierrokset", "Rastit", "Extrat"};
}
inline std::vector<std::string> ClassSheetTabs() {
  return {"Tunnus", "L\xe4ht\xf6" "aika", "Kilpailumaksut", "Viesti", "V\xe4liajat ja kierrokset",
          "Sakot", "Hirven hiihto", "Rata"};
}

// Clicks the tab of page `page` of `sheet`, whose tabs are `titles`; true once the page is
// drawn as the current one (its tab is the brightest of the strip) and painted.
inline bool TurnToSheetPage(RealProgram& program, const XWindow& sheet, const std::vector<std::string>& titles,
                            int page) {
  double sx = 1, sy = 1;
  RealProgram::DialogScale(&sx, &sy);  // the tabs are measured with the fonts of an open display
  int first = 0;
  const std::vector<platform::Rect> tabs = platform::SheetTabLayout(titles, sheet.width, -1, &first);
  const platform::Rect r = tabs[static_cast<size_t>(page)];
  if (r.Width() <= 0) return false;
  const auto brightness = [](uint32_t p) { return static_cast<int>((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)); };
  program.Click(sheet, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  const bool turned = program.WaitUntil([&] {
    const Image image = program.ShotOf(sheet);
    if (image.width < r.right || image.height < r.bottom) return false;
    const int y = r.bottom - 5;
    const int mine = brightness(image.Pixel(r.left + 4, y));
    for (size_t other = 0; other < tabs.size(); ++other)
      if (static_cast<int>(other) != page && tabs[other].Width() > 0 &&
          brightness(image.Pixel(tabs[other].left + 4, y)) >= mine)
        return false;
    return true;
  }, 300);
  if (turned) program.WaitUntilPainted(sheet);
  return turned;
}

// Sarjat > Sarjatiedot at `program`, whose class window opens on the class its title
// names (`classTitle`, "1: H21"), then "&Tiedot" there and the class sheet turned to
// `page`. The sheet, or an empty window with why not in `why`.
inline XWindow OpenClassSheetPage(RealProgram& program, const XWindow& main, std::string_view classTitle, int page,
                                  std::string* why) {
  if (!program.MenuCommandByClick(main, kCmdClassMaintenance)) return *why = program.WalkFailure(), XWindow{};
  const XWindow classes = program.WaitForWindow(classTitle);
  if (!classes) return *why = "no class window " + program.TitleList(), XWindow{};
  program.WaitUntilPainted(classes);
  int x = 0, y = 0;
  if (!RealProgram::FootButtonPoint(classes, ClassMaintenanceTemplate(), kClassInfo, &x, &y))
    return *why = "no \"&Tiedot\" button", XWindow{};
  program.Click(classes, x, y);
  const XWindow sheet = program.WaitForWindow("Lis\xc3\xa4tietoa", 300);
  if (!sheet) return *why = "no class sheet " + program.TitleList(), XWindow{};
  program.WaitUntilPainted(sheet);
  if (page != 0 && !TurnToSheetPage(program, sheet, ClassSheetTabs(), page))
    return *why = "page " + std::to_string(page) + " of the class sheet did not come", XWindow{};
  return sheet;
}

// OK at the foot of the class sheet `sheet`, then "Valmis" in the class window (titled
// after `classTitle`) it was opened from: true once only the main window is left, else
// false with why not in `why`.
inline bool CloseClassSheet(RealProgram& program, const XWindow& sheet, std::string_view classTitle, std::string* why) {
  program.Click(sheet, sheet.width - 6 - 252 + 40, sheet.height - 44 + 9 + 13);
  if (!program.WaitForWindowGone("Lis\xc3\xa4tietoa", 300)) return *why = "the sheet stayed " + program.TitleList(), false;
  const XWindow classes = program.WaitForWindow(classTitle);
  if (!classes) return *why = "no class window " + program.TitleList(), false;
  program.WaitUntilPainted(classes);
  int x = 0, y = 0;
  if (!RealProgram::FootButtonPoint(classes, ClassMaintenanceTemplate(), kClassDone, &x, &y))
    return *why = "no \"Valmis\" button", false;
  program.Click(classes, x, y);
  if (!program.WaitUntil([&] { return program.Windows().size() == 1; }))
    return *why = "the class window stayed " + program.TitleList(), false;
  return true;
}

}  // namespace tikora::program
