// The real program, the tikora binary, as an operator meets it: sixty F10 captures with
// the newest row in sight, a competition opened by typing its path into the file
// chooser, and a list printed with no printer, kept as a PDF in the working folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/tests/real_program.h"
#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/result_computation.h"
#include "platform/print_surface.h"
#include "platform/tests/temp_dir.h"
#include "platform/window/fltk/fltk_backend.h"
#include "platform/window/fltk/fltk_internal.h"

extern "C" const char* __lsan_default_suppressions() {
  return tikora::platform::screen::ScreenLeakSuppressions();
}

namespace tikora::program {
namespace {

namespace fs = std::filesystem;

bool Yellow(uint32_t p) { return (p >> 16 & 0xFF) > 200 && (p >> 8 & 0xFF) > 200 && (p & 0xFF) < 90; }
bool Dark(uint32_t p) { return (p >> 16 & 0xFF) < 90 && (p >> 8 & 0xFF) < 90 && (p & 0xFF) < 90; }

class ProgramScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XServer::Get().Ready()) GTEST_SKIP() << XServer::Get().Why();
    // A window of the program may go between the listing of the windows and the look at
    // one of them: that is no fault of the test's (the default handler would end it).
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  }
  // Under the sanitizers the program reports its faults on its standard error.
  void TearDown() override {
    program_.Kill();
    const std::string output = program_.Home().empty() ? std::string() : program_.Output();
    for (const char* fault : {"ERROR: AddressSanitizer", "runtime error:", "ERROR: LeakSanitizer"})
      EXPECT_EQ(output.find(fault), std::string::npos) << output;
  }
  XWindow StartProgram(const std::vector<std::string>& args = {}) {
    std::string why;
    EXPECT_TRUE(program_.Start(home_.path(), args, {"TIKORA_FILE_CHOOSER=fltk"}, &why)) << why;
    // The main window's title is the working folder.
    return program_.WaitForWindow(home_.path().string());
  }
  std::string Titles() {
    std::string all;
    for (const auto& w : program_.Windows()) all += "\"" + w.title + "\" ";
    return all;
  }

  tikora::testing::TempDir home_;
  RealProgram program_;
};

// After sixty times the newest is on the screen: the view has moved down with the list
// (the first row, where the selection stayed, has left the top) and rows reach the foot.
TEST_F(ProgramScreenTest, TheNewestOfSixtyCapturedRowsIsInView) {
  XWindow main = StartProgram();
  ASSERT_TRUE(main) << Titles() << program_.Output();
  program_.Focus(main);
  for (int i = 0; i < 60; ++i) program_.Key(XK_F10);
  Image shot;
  const int listTop = 60, footBand = 70, statusBar = 24;
  auto followed = [&] {
    XWindow now = program_.FindWindow(main.title);
    if (!now) return false;
    shot = program_.Screenshot(now, "program_sixty_rows");
    if (shot.height < listTop + footBand) return false;
    bool yellow = false, foot = false;
    for (int y = listTop; y < shot.height - statusBar; ++y)
      for (int x = 0; x < shot.width; ++x) {
        yellow = yellow || Yellow(shot.Pixel(x, y));
        if (y >= shot.height - footBand) foot = foot || Dark(shot.Pixel(x, y));
      }
    return !yellow && foot;
  };
  EXPECT_TRUE(program_.WaitUntil(followed, 500)) << "the newest rows are not in view: see screenshots/program_sixty_rows.png";
  program_.Kill();
}

// The operator opens a competition by typing its whole path into the chooser.
TEST_F(ProgramScreenTest, APathTypedIntoTheFileChooserOpensThatCompetition) {
  fs::create_directories(home_.path() / "x" / "y");
  const std::string path = (home_.path() / "x" / "y" / "hiihdot.dat").string();
  Event().Reset();
  CreateClass(0, "H21", 0);
  AddCompetitor(1, 5, "Virtanen", false);
  ASSERT_GE(SaveCompetitionFile(path), 0);
  Event().Reset();

  XWindow main = StartProgram();
  ASSERT_TRUE(main) << Titles() << program_.Output();
  program_.Focus(main);
  // Tiedosto > Kilpailutiedoston luku.
  program_.Key(XK_t, Mod1Mask);
  program_.Key(XK_Down);
  program_.Key(XK_Down);
  program_.Key(XK_Return);
  XWindow chooser;
  ASSERT_TRUE(program_.WaitUntil([&] {
    for (const auto& w : program_.Windows())
      if (w.id != main.id) chooser = w;
    return static_cast<bool>(chooser);
  })) << "no chooser came: " << Titles();
  program_.Screenshot(chooser, "program_file_chooser");
  EXPECT_FALSE(chooser.title.empty());
  program_.Focus(chooser);
  program_.Key(XK_a, ControlMask);
  program_.Key(XK_BackSpace);
  program_.Type(path);
  program_.Key(XK_Return);
  EXPECT_TRUE(program_.WaitForWindow(path)) << "the main window does not show " << path << ": " << Titles();
  program_.Kill();
}

std::vector<fs::path> PdfsUnder(const fs::path& folder) {
  std::vector<fs::path> found;
  std::error_code ec;
  for (auto& e : fs::recursive_directory_iterator(folder, ec))
    if (e.path().extension() == ".pdf") found.push_back(e.path());
  return found;
}

class ProgramPrintTest : public ProgramScreenTest {
 protected:
  // A competition of three starters, the program started on it with `path` before the
  // system's in PATH.
  XWindow StartOnCompetition(const std::string& pathFirst) {
    std::string error;
    EXPECT_TRUE(platform::OpenFltkDisplay(&error)) << error;
    competition_ = (home_.path() / "kisa" / "hiihdot.dat").string();
    fs::create_directories(home_.path() / "kisa");
    Event().Reset();
    int cls = CreateClass(0, "H21", 0);
    for (int bib : {5, 6, 7}) {
      int index = AddCompetitor(cls, bib, "Virtanen " + std::to_string(bib), false);
      SetStartTime(index, (10 * 60 + bib) * 60 * 100, false, false);
    }
    EXPECT_GE(SaveCompetitionFile(competition_), 0);
    Event().Reset();
    std::string why;
    std::string path = std::string(getenv("PATH") ? getenv("PATH") : "");
    if (!pathFirst.empty()) path = pathFirst + ":" + path;
    EXPECT_TRUE(program_.Start(home_.path(), {competition_}, {"TIKORA_FILE_CHOOSER=fltk", "PATH=" + path}, &why))
        << why;
    return program_.WaitForWindow(competition_);
  }

  // Raportit > Lähtölistat ja asetuksia, "Ylläoleva Nro-väli" (bibs 5 to 7), and the
  // dialog closed. The button ends the job: with `keptAsPdf` the notice of where the PDF
  // was kept comes right after the click, over the dialog, and is answered there.
  void PrintStartList(const XWindow& main, bool keptAsPdf) {
    program_.Focus(main);
    program_.Key(XK_r, Mod1Mask);
    program_.Key(XK_Down);
    program_.Key(XK_Return);
    XWindow dialog = program_.WaitForWindow("L\xc3\xa4ht\xc3\xb6listat");
    ASSERT_TRUE(dialog) << Titles();
    // Drawn: its corner has the dialog's face, not the main window's white under it.
    EXPECT_TRUE(program_.WaitUntil([&] {
      Image shot = program_.Screenshot(dialog, "program_start_lists_dialog");
      return shot.width > 10 && shot.Pixel(5, 5) != 0xFFFFFF && shot.Pixel(5, shot.height - 5) != 0xFFFFFF;
    }, 500));
    // Where the screen backend puts the button.
    int x = 0, y = 0;
    ASSERT_TRUE(RealProgram::ControlCentre("LAHTO_LISTAT", 1554, &x, &y));
    program_.Click(dialog, x, y);
    if (keptAsPdf) {
      XWindow told = program_.WaitForWindow("Tulostus");
      if (!told) program_.ScreenshotAll("program_print_no_notice");
      ASSERT_TRUE(told) << "no word of the PDF: " << Titles();
      program_.WaitUntil([&] {
        Image shot = program_.Screenshot(told, "program_printed_pdf_notice");
        return shot.width > 10 && shot.Pixel(5, 5) != 0 && shot.Pixel(shot.width - 5, shot.height - 5) != 0;
      }, 200);
      program_.Focus(told);
      program_.Key(XK_Return);
      ASSERT_TRUE(program_.WaitForWindowGone("Tulostus")) << Titles();
    }
    program_.WaitUntil([&] { return program_.Screenshot(dialog, "program_start_lists_printed").width > 0; }, 50);
    program_.Focus(dialog);
    program_.Key(XK_Escape);
    if (XWindow ask = program_.WaitForWindow("Varmistus", 100)) {
      program_.Focus(ask);
      program_.Key(XK_Return);
    }
  }

  std::string competition_;
};

// With no printer a printed list lands as a PDF in the working folder and the operator
// is told where.
TEST_F(ProgramPrintTest, AListPrintedWithoutAPrinterLandsAsAPdf) {
  // No CUPS answers: lp and lpstat fail as on a machine without a print server.
  fs::create_directories(home_.path() / "nocups");
  for (const char* tool : {"lpstat", "lp"}) {
    std::ofstream((home_.path() / "nocups" / tool).string()) << "#!/bin/sh\nexit 1\n";
    fs::permissions(home_.path() / "nocups" / tool, fs::perms::owner_all);
  }
  XWindow main = StartOnCompetition((home_.path() / "nocups").string());
  ASSERT_TRUE(main) << Titles() << program_.Output();
  ASSERT_NO_FATAL_FAILURE(PrintStartList(main, true));
  std::vector<fs::path> pdfs = PdfsUnder(home_.path());
  ASSERT_EQ(pdfs.size(), 1u);
  EXPECT_EQ(pdfs[0].filename().string().rfind("LAHTOLISTA_", 0), 0u) << pdfs[0];
  if (system("pdftoppm -v > /dev/null 2>&1") == 0) {
    EXPECT_EQ(system(("pdftoppm -png -r 60 -singlefile '" + pdfs[0].string() + "' screenshots/program_printed_page").c_str()), 0);
  }
  std::string txt = pdfs[0].string() + ".txt";
  ASSERT_EQ(system(("pdftotext -layout '" + pdfs[0].string() + "' '" + txt + "'").c_str()), 0);
  EXPECT_NE(RealProgram::ReadFile(txt).find("Virtanen 6"), std::string::npos);
  program_.Kill();
}

// With CUPS (scripts/start-cups): "Valitse kirjoitin" offers the queue Tikora-PDF, and the
// printed list reaches it through lp; cups-pdf writes it into its folder.
TEST_F(ProgramPrintTest, AListPrintedToACupsPrinterReachesItThroughLp) {
  const std::vector<std::string> queues = platform::PrinterDestinations();
  if (std::find(queues.begin(), queues.end(), "Tikora-PDF") == queues.end())
    GTEST_SKIP() << "no CUPS queue Tikora-PDF: scripts/start-cups makes one";
  const char* user = getenv("USER");
  fs::path spool = std::string("/var/spool/cups-pdf/") + (user && *user ? user : "root");
  if (const char* d = getenv("TIKORA_CUPS_PDF_DIR"); d && *d) spool = d;
  std::vector<fs::path> before = PdfsUnder(spool);
  XWindow main = StartOnCompetition("");
  ASSERT_TRUE(main) << Titles() << program_.Output();
  // Raportit > Valitse kirjoitin: the ninth item.
  program_.Focus(main);
  program_.Key(XK_r, Mod1Mask);
  for (int i = 0; i < 9; ++i) program_.Key(XK_Down);
  program_.Key(XK_Return);
  XWindow choose = program_.WaitForWindow("Valitse kirjoitin");
  ASSERT_TRUE(choose) << Titles();
  // The list (white) drawn on the dialog's face.
  const platform::ControlTemplate& list = platform::PrinterChoiceTemplate().controls[1];
  const platform::Rect r = platform::DialogUnitsToPixels(list.x, list.y, list.cx, list.cy);
  const int listX = static_cast<int>((r.left + 20) * platform::fltkui::DialogScaleX());
  const int listY = static_cast<int>(r.top * platform::fltkui::DialogScaleY()) + 8;
  program_.WaitUntil([&] {
    Image shot = program_.Screenshot(choose, "program_choose_printer");
    return shot.width > 10 && shot.Pixel(5, 5) != 0xFFFFFF && shot.Pixel(listX, listY + 20) != shot.Pixel(5, 5);
  }, 300);
  // The list starts on "PDF-tiedosto", the last; the queues come before it: a click on
  // the first row and Enter.
  program_.Click(choose, listX, listY);
  program_.Screenshot(choose, "program_choose_printer");
  program_.Key(XK_Return);
  ASSERT_TRUE(program_.WaitForWindowGone("Valitse kirjoitin")) << Titles();
  ASSERT_NO_FATAL_FAILURE(PrintStartList(main, false));
  EXPECT_FALSE(program_.WaitForWindow("Tulostus", 100)) << "a printed list is no kept PDF";
  fs::path found;
  EXPECT_TRUE(program_.WaitUntil([&] {
    for (const fs::path& f : PdfsUnder(spool)) {
      if (std::find(before.begin(), before.end(), f) != before.end()) continue;
      std::string txt = (home_.path() / "cups.txt").string();
      if (system(("pdftotext -layout '" + f.string() + "' '" + txt + "' 2>/dev/null").c_str()) == 0 &&
          RealProgram::ReadFile(txt).find("Virtanen 6") != std::string::npos)
        found = f;
    }
    return !found.empty();
  }, 1000)) << "cups-pdf wrote no PDF of the list into " << spool;
  if (!found.empty()) fs::remove(found);
  EXPECT_TRUE(PdfsUnder(home_.path()).empty());
  program_.Kill();
}

// Brightness of a pixel, for telling the current tab (the page's colour) from the ones
// behind it (darker).
int Brightness(uint32_t p) { return static_cast<int>((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)); }

// Every page of the network sheet and the XML transfer sheet is reached by a click on its
// tab: the clicked tab is drawn as the current one.
TEST_F(ProgramScreenTest, EveryPageOfTheSheetsIsReachedByAClickOnItsTab) {
  std::string error;
  ASSERT_TRUE(platform::OpenFltkDisplay(&error)) << error;
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  const struct {
    KeySym menu;
    int downs;
    std::string title;
    std::vector<std::string> tabs;
    const char* shot;
  } sheets[] = {
      {XK_l, 3, host, {"Server", "Client", "Serialserver", "Tunnisteiden luenta"}, "program_sheet_network"},
      {XK_a, 4, "XML", {"Sarjan tiedot", "Kilpailijan tiedot", "V\xe4liajat, ammuntapaikat"}, "program_sheet_xml"},
  };
  XWindow main = StartProgram();
  ASSERT_TRUE(main) << Titles() << program_.Output();
  for (const auto& s : sheets) {
    SCOPED_TRACE(s.title);
    program_.Focus(main);
    program_.Key(s.menu, Mod1Mask);
    for (int i = 0; i < s.downs; ++i) program_.Key(XK_Down);
    program_.Key(XK_Return);
    XWindow sheet;
    ASSERT_TRUE(program_.WaitUntil([&] {
      for (const auto& w : program_.Windows())
        if (w.id != main.id && w.title == s.title) sheet = w;
      return static_cast<bool>(sheet);
    })) << "the sheet did not open: " << Titles();
    const std::vector<platform::Rect> tabs = platform::SheetTabLayout(s.tabs);
    for (size_t page = 0; page < tabs.size(); ++page) {
      SCOPED_TRACE(page);
      const platform::Rect& r = tabs[page];
      program_.Click(sheet, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
      auto current = [&] {
        Image shot = program_.Screenshot(sheet, std::string(s.shot) + "_" + std::to_string(page));
        const int y = r.bottom - 5;
        const int mine = Brightness(shot.Pixel(r.left + 4, y));
        for (size_t other = 0; other < tabs.size(); ++other)
          if (other != page && Brightness(shot.Pixel(tabs[other].left + 4, y)) >= mine) return false;
        return true;
      };
      EXPECT_TRUE(program_.WaitUntil(current, 300)) << "tab " << page << " did not become current";
    }
    program_.Focus(sheet);
    program_.Key(XK_Escape);
    ASSERT_TRUE(program_.WaitUntil([&] {
      for (const auto& w : program_.Windows())
        if (w.id == sheet.id) return false;
      return true;
    })) << "the sheet did not close: " << Titles();
  }
  program_.Kill();
}

}  // namespace
}  // namespace tikora::program
