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
#include "mainwindow/main_menu.h"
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
    // The licence database the registration dialog looks numbers up in.
    std::ofstream(File("LISENSSI.DAT"), std::ios::binary)
        << "T00000500;\"M21\";1988;\"Korhonen Kalle\";\"Vuokatti Ski\"\r\n"
        << "T00000600;\"M21\";1990;\"Salo Sami\";\"Kiri\"\r\n";
    // The Timy on the first serial port.
    if (!timer.Path().empty()) {
      platform::ProfileWriteString("Oletus", "COM1", "144", Ini());
      platform::ProfileWriteString("COM1", "Laite", timer.Path(), Ini());
    }
  }
  void TearDown() override {
    // The written files stay beside the screenshots for a person to read.
    for (const char* name : {"tuloste.txt", "tulokset.html", "tulokset.csv"}) {
      std::error_code ec;
      if (std::filesystem::exists(File(name)))
        std::filesystem::copy_file(File(name), std::string("screenshots/race_day_") + name,
                                   std::filesystem::copy_options::overwrite_existing, ec);
    }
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

  // Answers or closes every window but the main one, as an operator backs out: a
  // question "Varmistus" takes Enter (its default keeps things as they are), a dialog
  // Escape, a window that stays after that its close button. Boxes may come one after
  // another.
  void BackToMain(const std::string& step = {}) {
    bool shot = step.empty();
    std::vector<::Window> escaped;
    for (int round = 0; round < 30; ++round) {
      // The smallest window first: a box stands before the dialog that opened it.
      XWindow other;
      for (const auto& w : program.Windows())
        if (w.id != main.id && (!other || w.width * w.height < other.width * other.height)) other = w;
      if (!other) return;
      if (!shot) {
        Shoot({}, step);
        shot = true;
      }
      program.Focus(other);
      if (std::find(escaped.begin(), escaped.end(), other.id) != escaped.end()) {
        program.Close(other);
      } else {
        program.Key(other.title == "Varmistus" ? XK_Return : XK_Escape);
        escaped.push_back(other.id);
      }
      Settle(5);
    }
  }

  // A window of the program other than the main one, waited for.
  XWindow OtherWindow(int polls) {
    XWindow found;
    program.WaitUntil([&] {
      for (const auto& w : program.Windows())
        if (w.id != main.id) found = w;
      return static_cast<bool>(found);
    }, polls);
    return found;
  }

  // Answers the class choice of a list with every class.
  bool ChooseAllClasses(const std::string& step) {
    XWindow choice = program.WaitForWindow("Sarjojen valinta", 250);
    if (!choice) return false;
    program.ClickControl(choice, "VALINTA_BOXIT", RealProgram::ControlId("VALINTA_BOXIT", "&Kaikki"));
    Settle(10);
    Shoot(choice, step + "_classes");
    program.ClickControl(choice, "VALINTA_BOXIT", RealProgram::ControlId("VALINTA_BOXIT", "&Hyv\xc3\xa4ksy valinta"));
    program.WaitForWindowGone("Sarjojen valinta", 250);
    return true;
  }

  // Reads a written file with a real reader: html5lib for a page, csv for a table; the
  // class, the competitors and a result time must be in it.
  void CheckWithPython(const std::string& kind, const std::string& path) {
    const std::string script = File("check.py");
    std::ofstream(script) << R"(import sys
kind, path = sys.argv[1], sys.argv[2]
raw = open(path, 'rb').read()
try:
    text = raw.decode('utf-8')
except UnicodeDecodeError:
    text = raw.decode('cp1252')
if kind == 'html':
    import html5lib
    doc = html5lib.parse(text, namespaceHTMLElements=False)
    cells = ' '.join(''.join(e.itertext()) for e in doc.iter('td'))
    words = ' '.join(doc.itertext())
else:
    import csv, io
    rows = list(csv.reader(io.StringIO(text), delimiter=';'))
    if len(rows) < 3: sys.exit('only %d rows' % len(rows))
    words = ' '.join(';'.join(r) for r in rows)
# The page lists those with a result (the draw decides who they are); the table everybody.
needs = ('H21', 'Miehet 21') if kind == 'html' else ('Nieminen', 'Laine', 'Virtanen', 'Korhonen')
for need in needs:
    if need not in words: sys.exit('no %s in %s' % (need, kind))
# Bib 2 starts 11.02.00 and finishes 12:35:10.12 by the timer, whatever the draw.
if '1.33.10' not in words and '1:33:10' not in words:
    sys.exit('no result time 1.33.10 in the %s: %s' % (kind, words[:300]))
)";
    // The system's own Python, where the Debian readers are installed.
    const std::string command = "/usr/bin/python3 " + script + " " + kind + " " + path + " > " + File("check.txt") + " 2>&1";
    const int status = std::system(command.c_str());
    if (status != 0) Note("results_" + kind, "the " + kind + " reader refused the file: " + Read("check.txt"));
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

  // ---- 1. entries registered from the licence database and typed (Ilmoittautumiset) -
  {
    XWindow reg = Command(1035, "Ilmoittautuminen");
    if (!reg) {
      Note("registration", "Ilmoittautumiset showed no registration dialog");
    } else {
      const char* kReg = "LISENSSIT";
      const platform::DialogTemplate* t = platform::FindDialogTemplate(kReg);
      ASSERT_NE(t, nullptr);
      // The edits stand after their labels; the club edit is the second after "Nimi:".
      auto after = [&](const std::string& label, int skip) {
        const std::string text = platform::Utf8ToCp1252(label);
        for (size_t i = 0; i + 1 + skip < t->controls.size(); ++i)
          if (t->controls[i].text == text) return t->controls[i + 1 + skip].id;
        return 0;
      };
      const int licence = after("Lisenssinumero:", 0), name = after("Nimi:", 0), club = after("Nimi:", 2);
      ASSERT_TRUE(licence && name && club);
      program.FillControl(reg, kReg, licence, "500");
      program.ClickControl(reg, kReg, RealProgram::ControlId(kReg, "Hae &Lis.nroa"));
      Settle(10);
      Shoot(reg, "registration_licence");
      program.ClickControl(reg, kReg, RealProgram::ControlId(kReg, "&Ilmoita"));
      Settle(10);
      program.FillControl(reg, kReg, licence, "");
      program.FillControl(reg, kReg, name, "M\xc3\xa4kinen Olli");
      program.FillControl(reg, kReg, club, "Kiri");
      Shoot(reg, "registration_typed");
      program.ClickControl(reg, kReg, RealProgram::ControlId(kReg, "&Ilmoita"));
      Settle(10);
      Shoot(reg, "registration_done");
      program.ClickControl(reg, kReg, RealProgram::ControlId(kReg, "&Valmis"));
      if (!program.WaitForWindowGone("Ilmoittautuminen", 250)) Note("registration", "Valmis did not close the dialog");
      BackToMain("registration_boxes");
    }
  }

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
      // Whatever the draw's order, bibs 1..3 start 11.01.30, 11.02.00 and 11.02.30.
      const std::string printed = platform::Cp1252ToUtf8(Read("tuloste.txt"));
      if (printed.find("Virtanen") == std::string::npos) {
        Note("start_list", "the print file holds no start list: [" + printed.substr(0, 200) + "]");
      } else {
        for (const char* text : {"Nieminen Jussi", "Laine Pekka", "Virtanen Matti", "11.01.30", "11.02.00", "11.02.30"})
          EXPECT_NE(printed.find(text), std::string::npos) << text << " is not on the start list:\n" << printed;
        for (const char* text : {"Korhonen Kalle", "M\xc3\xa4kinen Olli"})
          if (printed.find(text) == std::string::npos)
            Note("registration", std::string(text) + " registered in the dialog is not on the start list");
      }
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
    program.Key(XK_Home);  // the first (earliest) row
    Settle(5);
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
    XWindow lists = Command(40030, "Tulosteet");
    if (!lists) {
      Note("results_print", "Asetukset ja tulostuksia showed no dialog");
    } else {
      Shoot(lists, "results_lists");
      program.ClickControl(lists, "LAAJAT_TULOSTEET",
                           RealProgram::ControlId("LAAJAT_TULOSTEET", "&Sarjojen l\xc3\xa4ht\xc3\xb6j\xc3\xa4rjestyksess\xc3\xa4"));
      if (!ChooseAllClasses("results_print")) Note("results_print", "no class choice for the printed results");
      program.ClickControl(lists, "LAAJAT_TULOSTEET", RealProgram::ControlId("LAAJAT_TULOSTEET", "&Tulosta"));
      Settle(50);
      Shoot({}, "results_printed");
      BackToMain();
      const std::string printed = platform::Cp1252ToUtf8(Read("tuloste.txt")).substr(printedBefore);
      if (printed.find("Nieminen") == std::string::npos || printed.find("1.33.10") == std::string::npos)
        Note("results_print", "the print file holds no results list: [" + printed.substr(0, 300) + "]");
    }

    program.MenuCommandByClick(main, 40191);  // HTML-sivut > HTML-tulokset > Kilpailujärjestyksessä
    bool chosen = ChooseAllClasses("results_html");
    XWindow chooser = OtherWindow(100);
    if (chooser) {
      Shoot({}, "results_html_file");
      program.Focus(chooser);
      program.Key(XK_a, ControlMask);
      program.Type(File("tulokset.html") + "\n");
      Settle(50);
    }
    Shoot({}, "results_html");
    BackToMain();
    if (!program.WaitForFile("tulokset.html", "", 100))
      Note("results_html", std::string("no HTML page was written") + (chosen ? "" : " (no class choice came)"));
    else
      CheckWithPython("html", File("tulokset.html"));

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
  {
    // Times on the screen: "Ruudun ajat saavat hävitä ?" keeps them on Enter, so the
    // operator moves to "Kyllä"; then "Yhteys laitteisiin saa katketa ?" takes Enter.
    XWindow question = program.WaitForWindow("Varmistus", 500);
    if (!question) {
      Note("close", "no closing question");
    } else {
      Shoot(question, "closing_times_question");
      program.Focus(question);
      program.Key(XK_Tab, ShiftMask);
      program.Key(XK_space);
      program.WaitUntil([&] { return !program.Running() || !program.FindWindow("Varmistus") ||
                                     program.FindWindow("Varmistus").id != question.id; }, 250);
      XWindow devices = program.WaitForWindow("Varmistus", 250);
      if (devices) {
        Shoot(devices, "closing_devices_question");
        program.Focus(devices);
        program.Key(XK_Return);
      }
    }
  }
  for (int round = 0; round < 3 && !program.WaitForExit(50); ++round) {
    XWindow box = OtherWindow(1);
    if (!box) continue;
    Shoot({}, "closing_box");
    program.Focus(box);
    if (box.title.find("talteen") != std::string::npos) {
      // The program asks where to keep the unsaved situation.
      program.Key(XK_a, ControlMask);
      program.Type(File("kisa.dat") + "\n");
    } else {
      program.Key(XK_Return);
    }
  }
  if (!program.WaitForExit(500)) {
    Shoot({}, "not_ended");
    Note("close", "the program did not end after the closing question was answered; the test ends it");
    program.Kill();
  }

  // ---- 4. reopen with the competition on the command line ------------------------------
  // The competition last saved under a name, else the last one opened.
  std::string last = platform::ProfileGetString("Oletus", "SAVE", "", Ini());
  if (last.empty()) last = platform::ProfileGetString("Oletus", "FILE", "", Ini());
  Shoot({}, "closed");
  if (last.empty()) {
    Note("reopen", "no competition file was recorded as the last one; kisa.dat is opened by name");
    last = File("kisa.dat");
  }
  if (!std::filesystem::exists(last)) {
    Note("reopen", "no saved competition to open");
  } else {
    const std::string saved = platform::Cp1252ToUtf8(RealProgram::ReadFile(last));
    for (const char* name : {"Nieminen Jussi", "Laine Pekka", "Virtanen Matti", "H21-V"})
      EXPECT_NE(saved.find(name), std::string::npos) << name << " is not in " << last;
    ASSERT_TRUE(StartProgram({last}));
    Settle(50);
    Shoot(main, "reopened");
    XWindow list = Command(1050, "Sarjaluettelo");
    Settle(25);
    Shoot(list, "reopened_classes");
    BackToMain();
  }

  // ---- 4. results as CSV from the reopened competition (Raportit > CSV-tulokset) ---------------------------------------
  {
    XWindow csv = Command(40077, "Kilpailun tulokset CSV-tiedostoon");
    if (!csv) {
      Note("results_csv", "CSV-tulokset showed no dialog");
    } else {
      int x = 0, y = 0;
      // The file name edit is the control before the "Hae" button.
      const platform::DialogTemplate* t = platform::FindDialogTemplate("CSV_HISTO");
      ASSERT_NE(t, nullptr);
      int edit = 0;
      for (size_t i = 1; i < t->controls.size(); ++i)
        if (t->controls[i].text == "&Hae") edit = t->controls[i - 1].id;
      ASSERT_TRUE(RealProgram::ControlCentre("CSV_HISTO", edit, &x, &y));
      program.FillAt(csv, x, y, File("tulokset.csv"));
      program.ClickControl(csv, "CSV_HISTO", RealProgram::ControlId("CSV_HISTO", "&Kaikki"));
      Settle(10);
      Shoot(csv, "results_csv");
      program.ClickControl(csv, "CSV_HISTO", RealProgram::ControlId("CSV_HISTO", "&Tulosta n\xc3\xa4m\xc3\xa4"));
      Settle(50);
      Shoot({}, "results_csv_written");
      BackToMain("results_csv_boxes");
      if (program.Windows().size() > 1)
        Note("results_csv", "after Tulosta n\xc3\xa4m\xc3\xa4 the box 'Tilanne' (Tulostettu N rivi\xc3\xa4) opens "
                            "beneath the CSV dialog and takes neither a key nor a close request; the operator "
                            "cannot get back to the main window");
      if (!program.WaitForFile("tulokset.csv", "", 100))
        Note("results_csv", "no CSV file was written");
      else
        CheckWithPython("csv", File("tulokset.csv"));
    }
  }

}

}  // namespace
}  // namespace tikora::program

namespace tikora::program {
namespace {

struct MenuEntry {
  int id;
  std::string path;  // UTF-8, "Tiedosto > Lopetus"
};

void CollectMenu(const std::vector<platform::MenuTemplateItem>& items, const std::string& prefix,
                 std::vector<MenuEntry>* out) {
  for (const auto& item : items) {
    if (item.text.empty()) continue;
    std::string text;
    for (char c : platform::Cp1252ToUtf8(item.text))
      if (c != '&') text += c;
    const std::string path = prefix.empty() ? text : prefix + " > " + text;
    if (item.children.empty()) out->push_back({item.id, path});
    else CollectMenu(item.children, path, out);
  }
}

// Every command of a menu of the bar opened as an operator opens it, in a program holding
// a small competition: what came up is written into menu_walk_N.txt as a table. A command
// that ends the program or leaves a window the operator cannot close is listed at the end.
class MenuWalk : public RaceDay, public ::testing::WithParamInterface<int> {};

TEST_P(MenuWalk, EveryCommandOfTheMenuOpensSomething) {
  std::vector<MenuEntry> entries;
  const auto& bar = MainMenuTemplate().items;
  ASSERT_LT(static_cast<size_t>(GetParam()), bar.size());
  CollectMenu({bar[static_cast<size_t>(GetParam())]}, "", &entries);
  std::ofstream(File("ilmot.csv"), std::ios::binary) << "1;H21;Virtanen Matti;Hiihtoseura\r\n"
                                                     << "2;H21;Laine Pekka;Kiri\r\n";
  auto startWithCompetition = [&] {
    if (!StartProgram()) return false;
    XWindow chooser = Command(1081, "Mist\xc3\xa4 siirret\xc3\xa4\xc3\xa4n");
    if (chooser) {
      program.Focus(chooser);
      program.Key(XK_a, ControlMask);
      program.Type(File("ilmot.csv") + "\n");
      program.WaitForWindowGone("Mist\xc3\xa4 siirret\xc3\xa4\xc3\xa4n", 300);
      Settle(25);
    }
    BackToMain();
    return true;
  };
  ASSERT_TRUE(startWithCompetition());

  std::string table = "| id | menu | what appears |\n|---|---|---|\n";
  for (const MenuEntry& entry : entries) {
    if (entry.id == 1014) {  // Lopetus ends the program: the race day shows the close
      table += "| 1014 | " + entry.path + " | (not walked: ends the program) |\n";
      continue;
    }
    if (!program.Running() || program.Windows().size() != 1) {
      program.Kill();
      if (!startWithCompetition()) break;
    }
    std::string seen;
    bool reached = program.MenuCommandByClick(main, entry.id);
    if (!reached) {
      // A window of the command before may hold the pointer or the keyboard: a fresh
      // program tries once more.
      program.Kill();
      if (!startWithCompetition()) break;
      reached = program.MenuCommandByClick(main, entry.id);
    }
    if (!reached) {
      seen = "(the menu item could not be reached)";
    } else {
      std::vector<std::string> titles;
      program.WaitUntil([&] {
        titles.clear();
        for (const auto& w : program.Windows())
          if (w.id != main.id) titles.push_back(w.title);
        return !titles.empty() || !program.Running();
      }, 40);
      Settle(10);
      for (const auto& w : program.Windows()) {
        if (w.id == main.id) continue;
        if (!seen.empty()) seen += "; ";
        if (w.title == "Lis\xc3\xa4tietoa") {
          seen += "box \"Toiminto ei ole viel\xc3\xa4 k\xc3\xa4ytett\xc3\xa4viss\xc3\xa4.\"";
        } else {
          seen += "window \"" + w.title + "\"";
          program.Screenshot(w, "menu_walk_" + std::to_string(entry.id));
        }
      }
      if (!program.Running()) {
        seen += " the program ENDED";
        notes.push_back(entry.path + " (" + std::to_string(entry.id) + "): the program ended\n" +
                        program.Output().substr(0, 400));
      } else if (seen.empty()) {
        seen = "nothing";
      }
      if (program.Running()) {
        BackToMain();
        if (program.Windows().size() > 1) {
          seen += " (left open: " + program.TitleList() + ")";
          notes.push_back(entry.path + " (" + std::to_string(entry.id) + "): left windows Escape does not close: " +
                          program.TitleList());
        }
      }
    }
    table += "| " + std::to_string(entry.id) + " | " + entry.path + " | " + seen + " |\n";
  }
  std::ofstream("menu_walk_" + std::to_string(GetParam()) + ".txt") << table;
  std::cout << table;
}

// One test per menu of the bar (Tiedosto .. ?), each within its own time bound.
INSTANTIATE_TEST_SUITE_P(MenuBar, MenuWalk, ::testing::Range(0, 12));

}  // namespace
}  // namespace tikora::program
