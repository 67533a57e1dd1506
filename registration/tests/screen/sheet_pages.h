// The pages of a property sheet of the real program, turned by a click on their tabs as
// an operator turns them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/tests/real_program.h"
#include "platform/window/fltk/fltk_backend.h"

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

}  // namespace tikora::program
