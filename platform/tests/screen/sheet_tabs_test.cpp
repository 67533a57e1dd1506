// Every page of the competitor sheet and of the class sheet of the real program, the
// tikora binary, reached by a click on its tab.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/tests/screen/program_fixture.h"
#include "platform/window/fltk/fltk_backend.h"
#include "platform/window/fltk/fltk_internal.h"
#include "registration/class_maintenance.h"
#include "registration/registration_ids.h"

namespace tikora::program {
namespace {

using namespace registration_ids;

class SheetTabsTest : public ::testing::Test, public ProgramFixture {
 protected:
  void SetUp() override {
    if (!XServer::Get().Ready()) GTEST_SKIP() << XServer::Get().Why();
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    std::string error;
    ASSERT_TRUE(platform::OpenFltkDisplay(&error)) << error;
  }
  void TearDown() override {
    program_.Kill();
    ExpectNoSanitizerReport();
  }
  void VisitEveryPage(const XWindow& sheet, const std::vector<std::string>& titlesUtf8, const std::string& shot);
};


// Brightness of a pixel: the current tab has the page's colour, the ones behind it are
// darker.
int Brightness(uint32_t p) { return static_cast<int>((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)); }

// Clicks every tab of the sheet in turn, from the last to the first and back to the
// last, and waits each time until the clicked tab is drawn as the current one.
void SheetTabsTest::VisitEveryPage(const XWindow& sheet, const std::vector<std::string>& titlesUtf8,
                                   const std::string& shot) {
  std::vector<std::string> titles;
  for (const auto& t : titlesUtf8) titles.push_back(platform::Utf8ToCp1252(t));
  // The sheet is drawn once its face is under the tabs.
  ASSERT_TRUE(program_.WaitUntil([&] {
    Image image = program_.Screenshot(sheet, shot + "_shown");
    return image.width > 40 && Brightness(image.Pixel(image.width - 10, image.height - 10)) > 300;
  }, 300));
  std::vector<int> order;
  for (int page = static_cast<int>(titles.size()) - 1; page >= 0; --page) order.push_back(page);
  for (int page = 1; page < static_cast<int>(titles.size()); ++page) order.push_back(page);
  int first = 0;
  for (int page : order) {
    SCOPED_TRACE(titlesUtf8[page]);
    std::vector<platform::Rect> tabs = platform::SheetTabLayout(titles, sheet.width, -1, &first);
    const platform::Rect r = tabs[page];
    ASSERT_GT(r.Width(), 0) << "the tab is not in sight";
    program_.Click(sheet, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    auto current = [&] {
      Image image = program_.Screenshot(sheet, shot + "_" + std::to_string(page));
      const int y = r.bottom - 5;
      const int mine = Brightness(image.Pixel(r.left + 4, y));
      for (size_t other = 0; other < tabs.size(); ++other)
        if (static_cast<int>(other) != page && tabs[other].Width() > 0 &&
            Brightness(image.Pixel(tabs[other].left + 4, y)) >= mine)
          return false;
      return true;
    };
    EXPECT_TRUE(program_.WaitUntil(current, 300)) << "the click on the tab did not turn to its page";
  }
}

// Ilmoittautumiset: a competitor registered, "Korjaa" opens the competitor sheet.
TEST_F(SheetTabsTest, EveryPageOfTheCompetitorSheetIsReachedByAClickOnItsTab) {
  XWindow main = StartOnCompetition();
  ASSERT_TRUE(main) << Titles() << program_.Output();
  XWindow registration = OpenByMenu(main, 1035, "Ilmoittautuminen");
  ASSERT_TRUE(registration) << Titles();
  ASSERT_TRUE(Fill(registration, "LISENSSIT", kNameEdit, "Testaaja Teppo"));
  Settle();
  ASSERT_TRUE(program_.ClickControl(registration, "LISENSSIT", kRegister));
  Settle();
  ASSERT_TRUE(program_.ClickControl(registration, "LISENSSIT", kEdit));
  XWindow sheet = program_.WaitForWindow("Testaaja Teppo");
  ASSERT_TRUE(sheet) << Titles();
  VisitEveryPage(sheet, {"Nimi", "Tulos", "V\xc3\xa4liajat", "Kierrokset", "Rastit", "Extrat"}, "program_competitor_sheet");
  program_.Focus(sheet);
  program_.Key(XK_Escape);
  EXPECT_TRUE(program_.WaitForWindowGone("Testaaja Teppo")) << Titles();
}

// Sarjatiedot: "Uusi sarja" opens the class sheet of eight pages.
TEST_F(SheetTabsTest, EveryPageOfTheClassSheetIsReachedByAClickOnItsTab) {
  XWindow main = StartOnCompetition();
  ASSERT_TRUE(main) << Titles() << program_.Output();
  XWindow classes = OpenByMenu(main, 1050, "1: M21");
  ASSERT_TRUE(classes) << Titles();
  int x = 0, y = 0;
  ASSERT_TRUE(RealProgram::FootButtonPoint(classes, ClassMaintenanceTemplate(), kClassNew, &x, &y));
  program_.Click(classes, x, y);
  XWindow sheet = program_.WaitForWindow("Lis\xc3\xa4tietoa");
  ASSERT_TRUE(sheet) << Titles();
  // The whole sheet, its last tab "Rata" included, is on the screen.
  const int screenWidth = DisplayWidth(program_.XDisplay(), DefaultScreen(program_.XDisplay()));
  EXPECT_LE(sheet.x + sheet.width, screenWidth);
  VisitEveryPage(sheet,
                 {"Tunnus", "L\xc3\xa4ht\xc3\xb6" "aika", "Kilpailumaksut", "Viesti", "V\xc3\xa4liajat ja kierrokset",
                  "Sakot", "Hirven hiihto", "Rata"},
                 "program_class_sheet");
  program_.Focus(sheet);
  program_.Key(XK_Escape);
  EXPECT_TRUE(program_.WaitForWindowGone("Lis\xc3\xa4tietoa")) << Titles();
}

}  // namespace
}  // namespace tikora::program
