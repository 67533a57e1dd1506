// Steps at the registration desk ("Ilmoittautuminen") of a real program, and looks at the
// rows of its interim save, shared by the network's screen tests of three workstations.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/tests/real_program.h"
#include "registration/licence_registration.h"
#include "registration/registration_ids.h"

namespace tikora::program::desk {

inline constexpr const char* kTemplate = "LISENSSIT";

// How many rows of a save begin with `start`, or hold `part`.
inline size_t RowsOf(const std::vector<std::string>& rows, const std::string& start) {
  return static_cast<size_t>(
      std::count_if(rows.begin(), rows.end(), [&](const std::string& r) { return r.rfind(start, 0) == 0; }));
}
inline size_t RowsWith(const std::vector<std::string>& rows, const std::string& part) {
  return static_cast<size_t>(
      std::count_if(rows.begin(), rows.end(), [&](const std::string& r) { return r.find(part) != std::string::npos; }));
}

// The desk opened from the menu and painted; an empty window when it did not open.
inline XWindow Open(RealProgram& program, const XWindow& main) {
  if (!program.MenuCommandByClick(main, kCmdRegistration)) return {};
  const XWindow desk = program.WaitForWindow("Ilmoittautuminen");
  if (desk) program.WaitUntilPainted(desk);
  return desk;
}

// The pixels inside the desk's class list, to tell whether two lists show the same rows.
inline std::vector<uint32_t> ClassListPixels(RealProgram& program, const XWindow& desk) {
  std::vector<uint32_t> pixels;
  const platform::DialogTemplate* t = platform::FindDialogTemplate(kTemplate);
  if (!t) return pixels;
  double sx = 1, sy = 1;
  RealProgram::DialogScale(&sx, &sy);
  const Image shot = program.ShotOf(desk);
  for (const auto& c : t->controls) {
    if (c.id != registration_ids::kClassList) continue;
    const platform::Rect r = platform::DialogUnitsToPixels(c.x, c.y, c.cx, c.cy);
    for (int y = static_cast<int>(r.top * sy) + 2; y < static_cast<int>(r.bottom * sy) - 2; ++y)
      for (int x = static_cast<int>(r.left * sx) + 2; x < static_cast<int>(r.right * sx) - 2; ++x)
        pixels.push_back(shot.Pixel(x, y));
  }
  return pixels;
}

// "Valmis": the desk closed.
inline void Close(RealProgram& program, const XWindow& desk) {
  ASSERT_TRUE(program.ClickControl(desk, kTemplate, registration_ids::kDone));
  ASSERT_TRUE(program.WaitForWindowGone("Ilmoittautuminen")) << program.TitleList();
}

// The competitor found by `name` ("Hae Nimellä") and chosen in the list (shot as `shot`).
inline void FindAndChoose(RealProgram& program, const XWindow& desk, const std::string& name, const std::string& shot) {
  using namespace registration_ids;
  ASSERT_TRUE(program.FillControl(desk, kTemplate, kCurrentName, name));
  ASSERT_TRUE(program.ClickControl(desk, kTemplate, kNameSearch));
  program.WaitUntilPainted(desk);
  const platform::DialogTemplate* t = platform::FindDialogTemplate(kTemplate);
  ASSERT_NE(t, nullptr);
  int x = 0, y = 0;
  ASSERT_TRUE(RealProgram::TemplatePoint(*t, kResultList, &x, &y, true));
  program.Click(desk, x, y);
  program.WaitUntilPainted(desk);
  program.Screenshot(desk, shot);
}

// The competitor found by `name` and chosen in the list (shot as `shot`), deleted with
// "Poista" and Kyllä.
inline void FindAndDelete(RealProgram& program, const XWindow& desk, const std::string& name, const std::string& shot) {
  FindAndChoose(program, desk, name, shot);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(program.ClickControl(desk, kTemplate, registration_ids::kDelete));
  const XWindow sure = program.WaitForWindow("Kilpailija poistetaan");
  ASSERT_TRUE(sure) << program.TitleList();
  program.WaitUntilPainted(sure);
  program.ClickBoxButton(sure, 0, 2);
  ASSERT_TRUE(program.WaitForWindowGone("Kilpailija poistetaan")) << program.TitleList();
}

}  // namespace tikora::program::desk
