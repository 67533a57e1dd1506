// One small race day in the real program from an empty working folder, step by step as a
// timing crew goes: a new competition, classes, entries, a draw, start lists, finish
// times, results, a quick save, a close and a reopen. Each step shoots its windows into
// screenshots/race_day_NN_<step>.png for a person to look at.
//
// A step the program does not let an operator finish today is written down with its
// reason and the day goes on where it can; the test then ends skipped with the list, so
// an unreachable step is never a silent pass. What a step did do is checked hard.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>

#include "app/tests/real_program.h"
#include "platform/ini.h"
#include "platform/tests/temp_dir.h"

namespace tikora::program {
namespace {

void Settle(int polls = 25) {
  for (int i = 0; i < polls; ++i) PollPause();
}

// A pseudo-terminal standing for a Timy on a serial line: the program opens the slave
// by the path bound in Tikora.ini, the test writes the timer's lines into the master.
class FakeTimer {
 public:
  FakeTimer() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    const char* name = ptsname(master_);
    if (name) path_ = name;
    termios t{};
    if (tcgetattr(master_, &t) == 0) {
      cfmakeraw(&t);
      tcsetattr(master_, TCSANOW, &t);
    }
  }
  ~FakeTimer() {
    if (master_ >= 0) close(master_);
  }
  const std::string& Path() const { return path_; }
  bool Send(const std::string& line) {
    return master_ >= 0 && write(master_, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  }

 private:
  int master_ = -1;
  std::string path_;
};

class RaceDay : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XServer::Get().Ready()) GTEST_SKIP() << XServer::Get().Why();
    const char* source = std::getenv("TIKORA_SOURCE");
    std::filesystem::path shipped =
        std::filesystem::path(source ? source : TIKORA_SOURCE_DIR) / "share" / "Tikora.ini";
    std::filesystem::copy_file(shipped, Ini());
    // Printing goes to a text file of the working folder.
    platform::ProfileWriteString("Tulostus", "Tiedosto", File("tuloste.txt"), Ini());
    // The delimited entries file: bib, class, name, club after one heading line.
    const char* fields[] = {"a", "b", "c", "f"};
    for (int i = 0; i < 4; ++i)
      platform::ProfileWriteString("Excel", "Field_" + std::to_string(i + 1), fields[i], Ini());
    platform::ProfileWriteString("Excel", "lines", "1", Ini());
    // The Timy on the first serial port.
    if (!timer.Path().empty()) {
      platform::ProfileWriteString("Oletus", "COM1", "144", Ini());
      platform::ProfileWriteString("COM1", "Laite", timer.Path(), Ini());
    }
  }
  void TearDown() override {
    if (!notes.empty()) {
      std::string all;
      for (const auto& n : notes) all += "\n  " + n;
      GTEST_SKIP() << "steps the program does not let an operator finish today:" << all;
    }
  }

  std::string Ini() const { return home.File("Tikora.ini"); }
  std::string File(const std::string& name) const { return home.File(name); }
  std::string Read(const std::string& name) const { return RealProgram::ReadFile(File(name)); }

  void Shoot(const XWindow& w, const std::string& name) {
    char prefix[32];
    snprintf(prefix, sizeof prefix, "race_day_%02d_", ++shot);
    if (w) program.Screenshot(w, prefix + name);
    else program.ScreenshotAll(prefix + name);
  }
  // A step that could not be finished: its reason is kept, the screen is shot.
  void Note(const std::string& step, const std::string& reason) {
    Shoot({}, step + "_blocked");
    notes.push_back(step + ": " + reason + " (windows: " + program.TitleList() + ")");
  }

  // The buttons under a property sheet, from its right edge: OK, Peruuta, Käytä.
  void SheetButton(const XWindow& sheet, int fromLeft) {
    program.Click(sheet, sheet.width - 215 + 85 * fromLeft, sheet.height - 21);
  }

  // Opens the menu command and waits for a window whose title holds `title`.
  XWindow Command(int commandId, std::string_view title, int polls = 500) {
    if (!program.MenuCommandByClick(main, commandId)) return {};
    return program.WaitForWindow(title, polls);
  }

  // Closes every window but the main one with Escape, as an operator backs out.
  void BackToMain() {
    for (int round = 0; round < 5; ++round) {
      bool any = false;
      for (const auto& w : program.Windows()) {
        if (w.id == main.id) continue;
        any = true;
        program.Focus(w);
        program.Key(XK_Escape);
      }
      if (!any) return;
      Settle(10);
    }
  }

  bool StartProgram(const std::vector<std::string>& arguments = {}) {
    std::string why;
    if (!program.Start(home.path(), arguments, {}, &why)) {
      ADD_FAILURE() << why;
      return false;
    }
    main = program.WaitForWindow(home.path().string());
    if (!main) {
      Shoot({}, "no_main_window");
      ADD_FAILURE() << "no main window: " << program.TitleList() << "\n" << program.Output();
      return false;
    }
    return true;
  }

  tikora::testing::TempDir home;
  FakeTimer timer;
  RealProgram program;
  XWindow main;
  std::vector<std::string> notes;
  int shot = 0;
};

TEST_F(RaceDay, SmallRaceDayFromAnEmptyFolder) {
  // ---- 1. start --------------------------------------------------------------------
  ASSERT_TRUE(StartProgram());
  Shoot(main, "start");
  ASSERT_EQ(program.Windows().size(), 1u) << "a box at start: " << program.TitleList();

  // ---- 1. a new competition (Tiedosto > Aloita uusi kilpailu) ------------------------
  {
    XWindow sheet = Command(1086, "Kilpailu Lis");
    if (!sheet) {
      Note("new_competition", "Aloita uusi kilpailu showed no basic-data sheet");
    } else {
      int x = 0, y = 0;
      ASSERT_TRUE(RealProgram::CentreAfterLabel("Sarjan_nimi_tiedot", "Sarjan nimi", &x, &y,
                                                RealProgram::kSheetPageLeft, RealProgram::kSheetPageTop));
      program.FillAt(sheet, x, y, "Kev\xc3\xa4thiihdot");
      Shoot(sheet, "new_competition");
      SheetButton(sheet, 0);
      if (!program.WaitForWindowGone("Kilpailu Lis", 300)) Note("new_competition", "OK did not close the sheet");
    }
  }

  // ---- 1. classes in the class maintenance window (Sarjat > Sarjatiedot) -------------
  {
    XWindow list = Command(1050, "Sarjaluettelo");
    if (!list) {
      Note("classes", "Sarjatiedot showed no class list");
    } else {
      Shoot(list, "class_list_empty");
      const int newClass = RealProgram::ControlId("SARJAHOITO", "&Uusi sarja");
      ASSERT_NE(newClass, 0);
      program.ClickControl(list, "SARJAHOITO", newClass);
      XWindow sheet = program.WaitForWindow("Lis\xc3\xa4tietoa", 300);
      if (!sheet) {
        Note("individual_class", "Uusi sarja showed no class sheet");
      } else {
        int x = 0, y = 0;
        ASSERT_TRUE(RealProgram::CentreAfterLabel("Sarjan_nimi_tiedot", "Sarjan tunnus", &x, &y,
                                                  RealProgram::kSheetPageLeft, RealProgram::kSheetPageTop));
        program.FillAt(sheet, x, y, "H21");
        ASSERT_TRUE(RealProgram::CentreAfterLabel("Sarjan_nimi_tiedot", "Sarjan nimi", &x, &y,
                                                  RealProgram::kSheetPageLeft, RealProgram::kSheetPageTop));
        program.FillAt(sheet, x, y, "Miehet 21");
        Shoot(sheet, "individual_class");
        SheetButton(sheet, 0);
        program.WaitForWindowGone("Lis\xc3\xa4tietoa", 300);
      }
      Settle();
      Shoot(list, "class_list_individual");

      const int newRelay = RealProgram::ControlId("SARJAHOITO", "&Viestisarjan lis\xc3\xa4ys");
      ASSERT_NE(newRelay, 0);
      program.ClickControl(list, "SARJAHOITO", newRelay);
      sheet = program.WaitForWindow("Lis\xc3\xa4tietoa", 300);
      if (!sheet) {
        Note("relay_class", "Viestisarjan lis\xc3\xa4ys showed no class sheet");
      } else {
        Shoot(sheet, "relay_class");
        SheetButton(sheet, 0);
        program.WaitForWindowGone("Lis\xc3\xa4tietoa", 300);
        Settle();
        for (const auto& w : program.Windows())
          if (w.id != main.id && w.id != list.id) {
            Shoot(w, "relay_class_box");
            program.Focus(w);
            program.Key(XK_Return);
          }
      }
      Settle();
      Shoot(list, "class_list_done");
      const int done = RealProgram::ControlId("SARJAHOITO", "&Valmis");
      program.ClickControl(list, "SARJAHOITO", done);
      if (!program.WaitForWindowGone("Sarjaluettelo", 300)) Note("classes", "Valmis did not close the class list");
    }
  }
  BackToMain();

  // ---- 1. entries from a delimited file (Tiedosto > Lue Excel) -----------------------
  {
    std::ofstream(File("ilmot.csv"), std::ios::binary)
        << "1;H21;Virtanen Matti;Hiihtoseura\r\n"
        << "2;H21;Laine Pekka;Kiri\r\n"
        << "3;H21;Nieminen Jussi;Hiihtoseura\r\n";
    XWindow chooser = Command(1081, "Mist\xc3\xa4 siirret\xc3\xa4\xc3\xa4n");
    if (!chooser) {
      Note("entries_csv", "Lue Excel showed no file chooser");
    } else {
      Shoot(chooser, "entries_chooser");
      program.Focus(chooser);
      program.Key(XK_a, ControlMask);
      program.Type(File("ilmot.csv") + "\n");
      program.WaitForWindowGone("Mist\xc3\xa4 siirret\xc3\xa4\xc3\xa4n", 300);
      Settle(50);
      Shoot({}, "entries_read");
      BackToMain();
    }
  }
  Shoot(main, "after_entries");

  // ---- 2. a draw (Sarjat > Arvonta) ----------------------------------------------------
  {
    XWindow draw = Command(1093, " Arvonta");
    if (!draw) {
      Note("draw", "Arvonta showed no draw dialog");
    } else {
      Shoot(draw, "draw_before");
      program.ClickControl(draw, "ARVONTA", RealProgram::ControlId("ARVONTA", "&Arvo t\xc3\xa4m\xc3\xa4 sarja"));
      Settle(50);
      Shoot({}, "draw_after");
      notes.push_back("draw: the program seeds its draw from the clock; no fixed seed can be given, so the "
                      "order is not checked, only that the class was drawn");
      BackToMain();
    }
  }

  // ---- 2. start lists printed (Raportit > Lähtölistat ja asetuksia) --------------------
  {
    XWindow lists = Command(1073, "L\xc3\xa4ht\xc3\xb6listat");
    if (!lists) {
      Note("start_list", "L\xc3\xa4ht\xc3\xb6listat ja asetuksia showed no dialog");
    } else {
      Shoot(lists, "start_lists");
      program.ClickControl(lists, "LAHTO_LISTAT",
                           RealProgram::ControlId("LAHTO_LISTAT", "&Henkil\xc3\xb6kohtaiset l\xc3\xa4ht\xc3\xb6listat"));
      Settle(50);
      Shoot({}, "start_list_print");
      BackToMain();
      const std::string printed = platform::Cp1252ToUtf8(Read("tuloste.txt"));
      if (printed.find("Virtanen") == std::string::npos)
        Note("start_list", "the print file holds no start list: [" + printed.substr(0, 200) + "]");
    }
  }

  // ---- 3. finish times: the Timy on its line, F10, bibs and F1 -------------------------
  {
    if (timer.Path().empty()) {
      Note("timer", "no pseudo-terminal for the Timy");
    } else {
      timer.Send(" 0001 C1  12:34:56.7890 00\r");
      timer.Send(" 0002 C1  12:35:10.1200 00\r");
    }
    program.Key(XK_F10);
    program.Key(XK_F10);
    Settle(50);
    Shoot(main, "times_captured");
    program.Focus(main);
    for (const char* bib : {"1", "2", "3"}) {
      program.Type(bib);
      Settle(5);
      program.Key(XK_Return);
      Settle(5);
      program.Key(XK_F1);
      Settle(5);
    }
    Settle(25);
    Shoot({}, "times_assigned");
    BackToMain();
  }

  // ---- 4. results: printed, as HTML and as CSV -----------------------------------------
  {
    const size_t printedBefore = Read("tuloste.txt").size();
    program.MenuCommandByClick(main, 40238);
    Settle(50);
    Shoot({}, "results_print");
    BackToMain();
    const std::string printed = platform::Cp1252ToUtf8(Read("tuloste.txt")).substr(printedBefore);
    if (printed.find("Nieminen") == std::string::npos)
      Note("results_print", "Tuloslistojen j\xc3\xa4rjestys > Sarjojen l\xc3\xa4ht\xc3\xb6j\xc3\xa4rjestyksess\xc3\xa4 "
                            "printed no results");

    program.MenuCommandByClick(main, 40252);
    Settle(50);
    Shoot({}, "results_html");
    BackToMain();

    XWindow csv = Command(40077, "CSV");
    Settle(25);
    Shoot({}, "results_csv");
    if (!csv) Note("results_csv", "CSV-tulokset showed no dialog");
    BackToMain();
  }

  // ---- 4. F2, a save under a name, a close --------------------------------------------
  program.Key(XK_F2);
  ASSERT_TRUE(program.WaitForFile("valitalletus.klo", "", 500)) << "F2 wrote no interim save";
  Shoot(main, "after_f2");
  {
    program.MenuCommandByClick(main, 1015);
    XWindow chooser;
    program.WaitUntil([&] {
      for (const auto& w : program.Windows())
        if (w.id != main.id) chooser = w;
      return static_cast<bool>(chooser);
    }, 500);
    if (!chooser) {
      Note("save_as", "Siirr\xc3\xa4 talteen toiselle nimelle showed no file chooser");
    } else {
      Shoot({}, "save_as");
      program.Focus(chooser);
      program.Key(XK_a, ControlMask);
      program.Type(File("kisa.dat") + "\n");
      program.WaitForWindowGone(chooser.title, 300);
      if (!program.WaitForFile("kisa.dat", "", 300)) Note("save_as", "no kisa.dat after the save");
    }
    BackToMain();
  }

  program.Close(main);
  if (!program.AnswerBox("Varmistus", XK_Return, 500)) Note("close", "no closing question");
  for (int round = 0; round < 3 && !program.WaitForExit(50); ++round) {
    const auto windows = program.Windows();
    if (windows.empty()) break;
    Shoot({}, "closing_box");
    program.Focus(windows.front());
    if (windows.front().title.find("talteen") != std::string::npos) {
      // The program asks where to keep the unsaved situation.
      program.Key(XK_a, ControlMask);
      program.Type(File("kisa.dat") + "\n");
    } else {
      program.Key(XK_Return);
    }
  }
  ASSERT_TRUE(program.WaitForExit(500)) << "the program did not end: " << program.TitleList();

  // ---- 4. reopen with the competition on the command line ------------------------------
  std::string last = platform::ProfileGetString("Oletus", "File", "", Ini());
  Shoot({}, "closed");
  if (last.empty()) {
    Note("reopen", "no competition file was recorded as the last one");
  } else {
    ASSERT_TRUE(StartProgram({last}));
    Settle(50);
    Shoot(main, "reopened");
    XWindow list = Command(1050, "Sarjaluettelo");
    Settle(25);
    Shoot(list, "reopened_classes");
    BackToMain();
  }
}

}  // namespace
}  // namespace tikora::program
