// The real program, the `tikora` binary on the test's own X server: the main-window
// commands that open no window are given from the menu bar with the mouse, and each one
// must change what the operator sees, the status bar's first part where it tells what it
// did (or why there was nothing to do), the check mark of a toggle in its menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/tests/real_program.h"
#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/result_computation.h"
#include "platform/tests/temp_dir.h"

namespace tikora::program {
namespace {

// The pixels of a rectangle of a window as the server holds them.
std::vector<unsigned long> Pixels(Display* display, ::Window window, int x, int y, int width, int height) {
  std::vector<unsigned long> pixels;
  if (width < 1 || height < 1) return pixels;
  XSync(display, False);
  XImage* image = XGetImage(display, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                            AllPlanes, ZPixmap);
  if (!image) return pixels;
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) pixels.push_back(XGetPixel(image, i, j));
  XDestroyImage(image);
  return pixels;
}

class StatusCommandsScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XServer::Get().Ready()) GTEST_SKIP() << XServer::Get().Why();
  }

  // H21 and N20 with everyone finished, and the empty M40 between them.
  std::string Competition() {
    Event().Reset();
    const int men = CreateClass(0, "H21", 0);
    CreateClass(0, "M40", 0);
    const int women = CreateClass(0, "N20", 0);
    const struct {
      int cls, bib;
      const char* name;
    } competitors[] = {{men, 1, "VIRTANEN matti"}, {men, 2, "Laine \xc4ij\xe4"}, {women, 3, "Niemi Liisa"}};
    for (const auto& c : competitors) {
      const int i = AddCompetitor(c.cls, c.bib, c.name, false);
      SetStartTime(i, 360000, false, false);
      SetFinishTime(i, 720000 + 100 * c.bib, false);
      RecomputeCompetitor(i);
    }
    const std::string path = (home_.path() / "kisa.dat").string();
    EXPECT_GE(SaveCompetitionFile(path), 0);
    Event().Reset();
    return path;
  }

  // The text of the status bar's first part, the left half of the bar at the window's
  // foot, as its dark pixels: the bar's colour changes with the unsaved changes by
  // itself, the text only when something writes it.
  std::vector<bool> StatusText(const XWindow& main) {
    std::vector<bool> dark;
    for (unsigned long p : Pixels(program_.XDisplay(), main.id, 2, main.height - 17, main.width / 2 - 4, 13))
      dark.push_back(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 300);
    return dark;
  }

  tikora::testing::TempDir home_;
  RealProgram program_;
};

TEST_F(StatusCommandsScreenTest, CommandsWithoutAWindowShowWhatTheyDid) {
  std::ofstream(home_.File("Tikora.ini"), std::ios::binary)
      << "[Tulostus]\r\nTiedosto=" << home_.File("tuloste.txt") << "\r\n";
  std::string why;
  ASSERT_TRUE(program_.Start(home_.path(), {Competition()}, {}, &why)) << why;
  XWindow main = program_.WaitForWindow("kisa.dat");
  ASSERT_TRUE(main) << program_.TitleList() << program_.Output();
  program_.WaitUntil([] { return false; }, 25);

  // Each command in turn; the status part must change (the texts differ from one
  // command to the next, so each change is that command's own).
  const struct {
    int command;
    const char* what;
  } commands[] = {
      {1295, "tyhjat_sarjat"},        {1027, "pikatalletus"},        {1096, "dos_merkisto"},
      {1098, "windows_merkisto"},     {40139, "isot_kirjaimet"},     {40027, "hae_tulijoita"},
      {1282, "lahtoajaksi"},          {1283, "valiajaksi"},          {1281, "maaliajaksi"},
      {1284, "kierrosajaksi"},        {1009, "kopio"},               {1010, "poista_aika"},
      {1286, "tulokset_sarjasta"},    {40020, "ennusta_valiaikaa"},  {40289, "tapahtumaloki_tyhjays"},
      // The menu's toggles and the class follow of a row without an entrant.
      {1294, "sarjan_seuranta"},      {40039, "aika_numerosyotosta"}, {40298, "ruudulle"},
      {40295, "f1_kuittaus"},         {40218, "oikeat_arviot"},
  };
  for (const auto& c : commands) {
    SCOPED_TRACE(c.command);
    const std::vector<bool> before = StatusText(main);
    ASSERT_FALSE(before.empty());
    ASSERT_TRUE(program_.MenuCommandByClick(main, c.command)) << program_.TitleList();
    // The rewrites of every name ask first ("Ei" the default): "Kyll�" is clicked.
    if (c.command == 1096 || c.command == 1098 || c.command == 40139) {
      XWindow box = program_.WaitForWindow("Varmistus", 250);
      ASSERT_TRUE(box) << "command " << c.command << " did not ask; " << program_.TitleList();
      program_.ClickBoxButton(box, 0, 2);
      ASSERT_TRUE(program_.WaitForWindowGone("Varmistus"));
    }
    const bool changed = program_.WaitUntil([&] { return StatusText(main) != before; }, 150);
    // The closed menu's place is painted again before the picture.
    program_.WaitUntil([] { return false; }, 10);
    program_.Screenshot(main, std::string("mainwindow_real_status_") + c.what);
    EXPECT_TRUE(changed) << "command " << c.command << " showed nothing";
    EXPECT_EQ(program_.Windows().size(), 1u) << program_.TitleList();
  }

  // The empty class went last: the interim save (1027, taken after it) shows the order.
  ASSERT_TRUE(program_.WaitForFile("valitalletus.tmp"));
  Event().Reset();
  ASSERT_GE(OpenCompetitionFile(home_.File("valitalletus.tmp")), 0);
  std::string order;
  for (int cls = 1; cls <= Event().ClassCount(); ++cls) order += std::string(ClassAt(cls).code.data(), 3) + ";";
  Event().Reset();
  EXPECT_EQ(order, "H21;N20;M40;");
}

// "Aika numerosyötöstä" is a toggle: its check mark comes and goes in the open menu.
TEST_F(StatusCommandsScreenTest, TimeFromNumberTogglesItsCheckMark) {
  std::ofstream(home_.File("Tikora.ini"), std::ios::binary)
      << "[Tulostus]\r\nTiedosto=" << home_.File("tuloste.txt") << "\r\n";
  std::string why;
  ASSERT_TRUE(program_.Start(home_.path(), {Competition()}, {}, &why)) << why;
  XWindow main = program_.WaitForWindow("kisa.dat");
  ASSERT_TRUE(main) << program_.TitleList() << program_.Output();
  program_.WaitUntil([] { return false; }, 25);

  // The "Kilpailu" menu, opened and photographed, then closed again.
  const auto menuPicture = [&](const std::string& name) {
    program_.Focus(main);
    program_.Move(main, RealProgram::kMenuTitleX[3], RealProgram::kMenuTitleY);
    program_.WaitUntil([] { return false; }, 5);
    program_.Click(main, RealProgram::kMenuTitleX[3], RealProgram::kMenuTitleY);
    XWindow popup;
    program_.WaitUntil([&] { return static_cast<bool>(popup = program_.Popup(main, 0)); }, 250);
    std::vector<unsigned long> pixels;
    if (popup) {
      program_.WaitUntil([] { return false; }, 10);
      // The pointer stays on the title, so no item is lit.
      pixels = Pixels(program_.XDisplay(), popup.id, 0, 0, popup.width, popup.height);
      program_.Screenshot(popup, name);
    }
    program_.Key(XK_Escape);
    program_.WaitUntil([&] { return program_.OpenPopups() == 0; }, 250);
    return pixels;
  };
  const std::vector<unsigned long> off = menuPicture("mainwindow_real_time_from_number_off");
  ASSERT_FALSE(off.empty()) << "the menu did not open";
  ASSERT_TRUE(program_.MenuCommandByClick(main, 40039));
  const std::vector<unsigned long> on = menuPicture("mainwindow_real_time_from_number_on");
  EXPECT_NE(on, off) << "no check mark came";
  ASSERT_TRUE(program_.MenuCommandByClick(main, 40039));
  EXPECT_EQ(menuPicture("mainwindow_real_time_from_number_off_again"), off) << "the check mark stayed";
}

}  // namespace
}  // namespace tikora::program
