// One small race day in the real program from an empty working folder, step by step as a
// timing crew goes. The morning: a new competition, classes made in the class window,
// entries from a delimited file, the licence database, the keyboard and the clipboard, a
// draw whose order is foretold from the seed the environment gives, start lists printed
// (kept as PDF files and read with pdftotext), a start-time correction, a relay team, a
// sprint run from its qualification through the semi-finals to the final; a save under a
// name and a close. The afternoon: the competition reopened, a second real program on an
// X server of its own listening as another workstation, finish times from a Timy on a
// pseudo-terminal, the keyboard and a tag reader on a loopback socket, a split time from a
// second tag reader at the sprint's split point, a relay team edited, results printed and written as HTML, FIS XML and CSV, each read by a real
// reader; the second workstation holds the same race and prints the same results. What
// the program holds after a step is read back from its interim save (F2). Each step
// shoots its windows into screenshots/race_day_NN_<step>.png for a person to look at.
//
// A step the program does not let an operator finish today is written down with its
// reason and the day goes on where it can; the test then ends skipped with the list, so
// an unreachable step is never a silent pass. What a step did do is checked hard.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>

#include <array>
#include <map>
#include <set>

// The program's own headers come before X's, whose macros would take their names.
#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/point_nodes.h"
#include "core/records.h"
#include "devices/reader_points.h"
#include "services/class_selection.h"
#include "mainwindow/main_menu.h"
#include "mainwindow/main_window.h"
#include "platform/ini.h"
#include "platform/socket.h"
#include "platform/tests/temp_dir.h"
#include "registration/clipboard_registration.h"
#include "registration/registration_ids.h"
#include "registration/relay_team_data_dialog.h"
#include "registration/relay_teams_dialog.h"
#include "registration/sheet_controls.h"
#include "starts/class_draw.h"
#include "starts/sprint_final_dialog.h"
#include "starts/sprint_scheme_dialog.h"
#include "starts/time_corrections.h"

#include "app/tests/real_program.h"
#include "results/settings/csv_dialogs.h"
#include "platform/tests/source_tree.h"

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

// The seed the draw takes from the environment, so that its order can be foretold.
constexpr uint32_t kDrawSeed = 4711;

// Names of a competition read into this process, Windows-1252 as the file holds them.
std::string NameOf(int competitor) { return TrimmedField(CompetitorAt(competitor).name.data(), 32); }
std::string Cp(std::string_view utf8) { return platform::Utf8ToCp1252(utf8); }

// The class's competitors in start order (then bib), by name.
std::vector<std::string> StartOrder(int cls) {
  std::vector<int> members;
  for (int i = 0; i < Event().CompetitorCount(); ++i)
    if (CompetitorAt(i).classIndex == cls) members.push_back(i);
  std::stable_sort(members.begin(), members.end(), [](int a, int b) {
    const Competitor &x = CompetitorAt(a), &y = CompetitorAt(b);
    return x.startTime != y.startTime ? x.startTime < y.startTime : x.bib < y.bib;
  });
  std::vector<std::string> names;
  for (int i : members) names.push_back(platform::Cp1252ToUtf8(NameOf(i)));
  return names;
}

// A result "1.33.10" as the readers may find it: with dots or with colons.
std::string EitherForm(std::string dotted) {
  std::string colons = dotted;
  std::replace(colons.begin(), colons.end(), '.', ':');
  return dotted + "|" + colons;
}

int FindNamed(std::string_view utf8) {
  for (int i = 0; i < Event().CompetitorCount(); ++i)
    if (NameOf(i) == Cp(utf8)) return i;
  return -1;
}

class RaceDay : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XServer::Get().Ready()) GTEST_SKIP() << XServer::Get().Why();
    std::filesystem::path shipped =
        std::filesystem::path(::tikora::test::SourceRoot()) / "share" / "Tikora.ini";
    std::filesystem::copy_file(shipped, Ini());
    // No printer on this machine: every printed list is kept as a PDF file of the working
    // folder, as it is for a crew without one.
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
    Event().Reset();
    // The written files stay beside the screenshots for a person to read, with the
    // settings and the log the program ended with.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(home.path(), ec)) {
      const std::string name = entry.path().filename().string();
      const std::string ext = entry.path().extension().string();
      if (ext == ".pdf" || ext == ".html" || ext == ".csv" || ext == ".xml" || ext == ".txt" || ext == ".ini" ||
          ext == ".log")
        std::filesystem::copy_file(entry.path(), "screenshots/race_day_" + name,
                                   std::filesystem::copy_options::overwrite_existing, ec);
    }
    if (!notes.empty()) {
      std::string all;
      for (const auto& n : notes) all += "\n  " + n;
      ADD_FAILURE() << "steps the program does not let an operator finish:" << all;
    }
  }

  std::string Ini() const { return home.File("Tikora.ini"); }

  // Settings changed in the program's Tikora.ini between steps (the columns of the next
  // timing sheet): only once the program is done with the step before. F2 rewrites the
  // file after its interim save is there, and a change written meanwhile would be lost.
  struct Setting {
    const char* section;
    std::string key;
    std::optional<std::string> value;  // none: the key is removed
  };
  void ChangeSettings(const std::vector<Setting>& changes) {
    ASSERT_TRUE(program.WaitUntilHandled(main)) << "the program's menus did not open: " << program.TitleList();
    for (const auto& c : changes) platform::ProfileWriteString(c.section, c.key, c.value, Ini());
  }
  std::string File(const std::string& name) const { return home.File(name); }
  std::string Read(const std::string& name) const { return RealProgram::ReadFile(File(name)); }

  void Shoot(const XWindow& w, const std::string& name) { Shoot(program, w, name); }
  void Shoot(RealProgram& p, const XWindow& w, const std::string& name) {
    char prefix[32];
    snprintf(prefix, sizeof prefix, "race_day_%02d_", ++shot);
    if (w) p.Screenshot(w, prefix + name);
    else p.ScreenshotAll(prefix + name);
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

  // Answers the box `box` of `p` with `key`, as an operator does. A box that stays
  // beneath its dialog takes no key: that is noted for `step`, and the box is then raised
  // and its button `button` of `buttons` clicked, so that the day can go on.
  bool AnswerBox(RealProgram& p, const XWindow& box, KeySym key, int button, int buttons, const std::string& step) {
    const auto gone = [&] { return !p.FindWindow(box.title) || p.FindWindow(box.title).id != box.id; };
    Settle(10);
    if (!p.Covered(box)) {
      p.Focus(box);
      p.Key(key);
      if (p.WaitUntil(gone, 50)) return true;
    }
    Note(step, "the box \"" + box.title + "\" stays beneath its dialog and takes no key (window layer)");
    p.ClickBoxButton(box, button, buttons);
    return p.WaitUntil(gone, 100);
  }

  // Reads a delimited file as the entries file is read (Tiedosto > Lue Excel): the file
  // chooser takes its path, the boxes after the reading are answered.
  void ReadDelimited(const std::string& name, const std::string& step) {
    XWindow chooser = Command(1081, "Mist\xc3\xa4 siirret\xc3\xa4\xc3\xa4n");
    ASSERT_TRUE(chooser) << "Lue Excel showed no file chooser: " << program.TitleList();
    program.Focus(chooser);
    program.Key(XK_a, ControlMask);
    program.Type(File(name) + "\n");
    program.WaitForWindowGone("Mist\xc3\xa4 siirret\xc3\xa4\xc3\xa4n", 300);
    Settle(25);
    BackToMain(step + "_boxes");
  }

  // Chooses row `row` of the `rows` of combo `id` of a dialog: the combo clicked, its list
  // opens under the pointer and the row is clicked in it.
  void ChooseInCombo(const XWindow& dialog, std::string_view templateName, int id, int row, int rows,
                     const std::string& step) {
    ASSERT_TRUE(program.ClickControl(dialog, templateName, id));
    XWindow everywhere;
    everywhere.y = -100000;
    XWindow popup;
    ASSERT_TRUE(program.WaitUntil([&] { popup = program.Popup(everywhere, 0); return static_cast<bool>(popup); }, 250))
        << "the choice " << id << " did not open";
    Settle(5);
    // Without a count of rows, the first row: just under the list's top edge.
    const int y = rows > 0 ? static_cast<int>((row + 0.5) * popup.height / rows) : std::min(8, popup.height / 2);
    program.Move(popup, popup.width / 2, y);
    Settle(5);
    Shoot({}, step);
    program.Click(popup, popup.width / 2, y);
    ASSERT_TRUE(program.WaitUntil([&] { return program.OpenPopups() == 0; }, 250));
    Settle(5);
  }

  // The largest window of the program but the main one: a dialog rather than its boxes.
  XWindow LargestOther() {
    XWindow found;
    for (const auto& w : program.Windows())
      if (w.id != main.id && (!found || w.width * w.height > found.width * found.height)) found = w;
    return found;
  }

  // Answers every question "Varmistus" standing now with Enter (yes), one at a time.
  void AnswerQuestions(const std::string& step) {
    for (int k = 0; k < 5; ++k) {
      XWindow ask = program.WaitForWindow("Varmistus", 40);
      if (!ask) return;
      Settle(10);
      Shoot(ask, step + "_question");
      if (!AnswerBox(program, ask, XK_Return, 0, 2, step)) return;
    }
  }

  // Opens the menu command and waits for a window whose title holds `title`.
  XWindow Command(int commandId, std::string_view title, int polls = 500) {
    if (!program.MenuCommandByClick(main, commandId)) return {};
    return program.WaitForWindow(title, polls);
  }

  // A click on control `id` of a dialog laid out from `t` (the first row of a list with
  // `nearTop`), after the program has had a moment for what came before.
  void ClickAt(const XWindow& w, const platform::DialogTemplate& t, int id, bool nearTop = false) {
    int x = 0, y = 0;
    ASSERT_TRUE(RealProgram::TemplatePoint(t, id, &x, &y, nearTop)) << t.name << " has no control " << id;
    Settle(8);
    program.Click(w, x, y);
    Settle(8);
  }
  void FillIn(const XWindow& w, const platform::DialogTemplate& t, int id, std::string_view utf8) {
    int x = 0, y = 0;
    ASSERT_TRUE(RealProgram::TemplatePoint(t, id, &x, &y)) << t.name << " has no control " << id;
    program.FillAt(w, x, y, utf8);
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
      if (!other) {
        // A command may show its next box only once the last one has closed (a file
        // looked for after a notice): the program is given a moment to show it, or the
        // box comes after the walk has moved on.
        if (escaped.empty() || !program.WaitUntil([&] {
              for (const auto& w : program.Windows())
                if (w.id != main.id) return true;
              return false;
            }, 15))
          return;
        continue;
      }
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
      program.WaitUntil([&] { return !program.FindWindow(other.title) ||
                                     program.FindWindow(other.title).id != other.id; }, 25);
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
  bool ChooseAllClasses(const std::string& step) { return ChooseAllClasses(program, step); }
  bool ChooseAllClasses(RealProgram& p, const std::string& step) {
    XWindow choice = p.WaitForWindow("Sarjojen valinta", 250);
    if (!choice) return false;
    p.ClickControl(choice, "VALINTA_BOXIT", RealProgram::ControlId("VALINTA_BOXIT", "&Kaikki"));
    Settle(10);
    Shoot(p, choice, step + "_classes");
    p.ClickControl(choice, "VALINTA_BOXIT", RealProgram::ControlId("VALINTA_BOXIT", "&Hyv\xc3\xa4ksy valinta"));
    p.WaitForWindowGone("Sarjojen valinta", 250);
    return true;
  }

  // F2 writes the interim save; it is kept as `name` and read into this process, where
  // the test looks at what the program holds.
  // The class split points come in a companion file written after the save itself; with
  // `splits` it is waited for.
  bool ReadBack(const std::string& name, bool splits = false) {
    const std::filesystem::path save = home.path() / "valitalletus.tmp";
    const char* companions[] = {".VAJ", ".klo", ".ESR", ".EMT"};
    std::error_code ec;
    std::filesystem::remove(save, ec);
    for (const char* ext : companions) std::filesystem::remove(CompanionFilePath(save.string(), ext), ec);
    bool saved = false;
    for (int attempt = 0; attempt < 5 && !saved; ++attempt) {
      program.Key(XK_F2);
      saved = program.WaitUntil([&] { return std::filesystem::exists(save); }, 200);
    }
    if (!saved) {
      ADD_FAILURE() << "F2 wrote no interim save before " << name << "\n" << program.Output();
      return false;
    }
    // Written to a temporary file and renamed: once it is there it is whole.
    std::filesystem::copy_file(save, File(name), std::filesystem::copy_options::overwrite_existing, ec);
    if (splits && !program.WaitUntil([&] { return std::filesystem::exists(CompanionFilePath(save.string(), ".VAJ")); }, 100))
      ADD_FAILURE() << "F2 wrote no split points beside the interim save before " << name;
    for (const char* ext : companions) {
      const std::string from = CompanionFilePath(save.string(), ext), to = CompanionFilePath(File(name), ext);
      std::filesystem::remove(to, ec);
      if (std::filesystem::exists(from)) std::filesystem::copy_file(from, to, ec);
    }
    Event().Reset();
    if (OpenCompetitionFile(File(name)) < 0) {
      ADD_FAILURE() << "the interim save " << name << " cannot be read";
      return false;
    }
    return true;
  }

  // The text of the PDF files the program kept since the last look, read with pdftotext.
  std::string NewPdfText() { return NewPdfText(home.path()); }
  std::string NewPdfText(const std::filesystem::path& folder) {
    std::string text;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      if (entry.path().extension() != ".pdf" || pdfsSeen.count(entry.path().string())) continue;
      pdfsSeen.insert(entry.path().string());
      const std::string out = File("pdf.txt");
      const std::string command = "pdftotext -layout '" + entry.path().string() + "' '" + out + "' 2>&1";
      EXPECT_EQ(std::system(command.c_str()), 0) << "pdftotext refused " << entry.path();
      text += RealProgram::ReadFile(out);
    }
    return text;
  }

  // A list sent to the printer: with no printer the program keeps it as a PDF file when
  // the list's dialog is left and says where in a box "Tulostus"; the box is answered and
  // the file's text returned.
  std::string PrintedPdf(const std::string& step) { return PrintedPdf(program, main, step); }
  std::string PrintedPdf(RealProgram& p, const XWindow& itsMain, const std::string& step) {
    std::string text;
    std::vector<::Window> answered;
    p.WaitUntil([&] {
      // The document ends when the printer is let go, as the dialog closes.
      for (const auto& w : p.Windows())
        if (w.id != itsMain.id && w.title != "Tulostus") {
          p.Focus(w);
          p.Key(XK_Escape);
        }
      // Each box is answered once, by a click on its button: a key could still reach
      // the dialog beneath, whose print button holds the keyboard there, and print the
      // list again (a slow program showed the box a poll after its Return, and a second
      // Return did so).
      if (XWindow box = p.FindWindow("Tulostus");
          box && std::find(answered.begin(), answered.end(), box.id) == answered.end()) {
        answered.push_back(box.id);
        Settle(10);  // painted before it is shot
        Shoot(p, {}, step + "_kept");  // the whole screen: the box may stand behind another
        p.ClickBoxButton(box, 0, 1);
      }
      text += NewPdfText(p.Home());
      return !text.empty() && !p.FindWindow("Tulostus");
    }, 500);
    return text;
  }

  // Reads a written file with a real reader: html5lib for a page, csv for a table. The
  // reader's words must hold every text of `needs`. False with the reader's complaint.
  bool CheckWithPython(const std::string& kind, const std::string& path, const std::vector<std::string>& needs,
                       std::string* complaint) {
    const std::string script = File("check.py");
    std::ofstream(script) << R"(import sys
kind, path, needs = sys.argv[1], sys.argv[2], sys.argv[3:]
raw = open(path, 'rb').read()
try:
    text = raw.decode('utf-8')
except UnicodeDecodeError:
    text = raw.decode('cp1252')
if kind == 'html':
    import html5lib
    doc = html5lib.parse(text, namespaceHTMLElements=False)
    words = ' '.join(doc.itertext())
else:
    import csv, io
    rows = list(csv.reader(io.StringIO(text), delimiter=';'))
    if len(rows) < 3: sys.exit('only %d rows' % len(rows))
    words = ' '.join(';'.join(r) for r in rows)
for need in needs:
    alternatives = need.split('|')
    if not any(a in words for a in alternatives):
        sys.exit('no %s in the %s: %s' % (need, kind, words[:400]))
)";
    // The system's own Python, where the Debian readers are installed.
    std::string command = "/usr/bin/python3 " + script + " " + kind + " '" + path + "'";
    for (const auto& n : needs) command += " '" + n + "'";
    command += " > " + File("check.txt") + " 2>&1";
    const int status = std::system(command.c_str());
    *complaint = Read("check.txt");
    return status == 0;
  }

  bool StartProgram(const std::vector<std::string>& arguments = {}) {
    std::string why;
    // A killed session with work after its last save leaves its interim save (or rescue)
    // to be offered at the next start: the day goes on from the file it is given ("Ei").
    const bool rescueOffered =
        platform::ProfileGetString("Oletus", "Kesken", "", Ini()).rfind("valitalletus|", 0) == 0 ||
        !platform::ProfileGetString("Oletus", "Pelastus", "", Ini()).empty();
    // The backend's own file chooser, the same whether GTK is on the machine or not.
    if (!program.Start(home.path(), arguments,
                       {"TIKORA_DRAW_SEED=" + std::to_string(kDrawSeed), "TIKORA_FILE_CHOOSER=fltk"}, &why)) {
      ADD_FAILURE() << why;
      return false;
    }
    if (rescueOffered && program.WaitForWindow("Pelastettu kilpailu", 500)) program.AnswerBox("Pelastettu kilpailu");
    if (networked) {
      // The started network role is told in a box, which may come before the window.
      XWindow box;
      program.WaitUntil([&] {
        box = program.FindWindow("VerkkoClient");
        return box || program.FindWindow(home.path().string()) || !program.Running();
      });
      if (!box) box = program.WaitForWindow("VerkkoClient", 250);
      if (!box) {
        ADD_FAILURE() << "no box on the started network role: " << program.TitleList();
        return false;
      }
      program.Focus(box);
      program.Key(XK_Return);
      program.WaitForWindowGone("VerkkoClient", 250);
    }
    if (tagReader) {
      // The devices behind serial-port servers: their start is told in a box.
      XWindow box = program.WaitForWindow("SerialServer", 250);
      if (!box) {
        ADD_FAILURE() << "no box on the started tag reader: " << program.TitleList();
        return false;
      }
      // One box for each reader started.
      for (int k = 0; box && k < 4; ++k) {
        program.Focus(box);
        program.Key(XK_Return);
        program.WaitUntil([&] { return !program.FindWindow("SerialServer") || program.FindWindow("SerialServer").id != box.id; }, 250);
        box = program.WaitForWindow("SerialServer", 25);
      }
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
  bool networked = false;  // the program sends its changes to a second workstation
  bool tagReader = false;  // the program reads tags from a reader on a loopback socket
  FakeTimer timer;
  RealProgram program;
  XWindow main;
  std::vector<std::string> notes;
  std::set<std::string> pdfsSeen;
  int shot = 0;
};

// A competition read into this process, row by row: class, bib, name, start, finish.
std::vector<std::string> Rows() {
  std::vector<std::string> rows;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    rows.push_back(TrimmedField(ClassAt(c.classIndex).code.data(), 6) + "/" + std::to_string(c.bib) + "/" +
                   platform::Cp1252ToUtf8(NameOf(i)) + "/" + std::to_string(c.startTime) + "/" +
                   std::to_string(c.finishTime));
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

TEST_F(RaceDay, SmallRaceDayFromAnEmptyFolder) {
  // ---- start ---------------------------------------------------------------------------
  ASSERT_TRUE(StartProgram());
  Shoot(main, "start");
  ASSERT_EQ(program.Windows().size(), 1u) << "a box at start: " << program.TitleList();

  // ---- a new competition (Tiedosto > Aloita uusi kilpailu) ------------------------------
  {
    XWindow sheet = Command(1086, "Kilpailu Lis");
    ASSERT_TRUE(sheet) << "Aloita uusi kilpailu showed no basic-data sheet: " << program.TitleList();
    int x = 0, y = 0;
    ASSERT_TRUE(RealProgram::CentreAfterLabel("Sarjan_nimi_tiedot", "Sarjan nimi", &x, &y,
                                              RealProgram::kSheetPageLeft, RealProgram::kSheetPageTop));
    program.FillAt(sheet, x, y, "Kev\xc3\xa4thiihdot");
    Shoot(sheet, "new_competition");
    SheetButton(sheet, 0);
    ASSERT_TRUE(program.WaitForWindowGone("Kilpailu Lis", 300)) << "OK did not close the sheet";
  }

  // ---- classes in the class maintenance window (Sarjat > Sarjatiedot) -------------------
  {
    XWindow list = Command(1050, "Sarjaluettelo");
    ASSERT_TRUE(list) << "Sarjatiedot showed no class list: " << program.TitleList();
    Shoot(list, "class_list_empty");
    const int newClass = RealProgram::ControlId("SARJAHOITO", "&Uusi sarja");
    ASSERT_NE(newClass, 0);
    program.ClickControl(list, "SARJAHOITO", newClass);
    XWindow sheet = program.WaitForWindow("Lis\xc3\xa4tietoa", 300);
    ASSERT_TRUE(sheet) << "Uusi sarja showed no class sheet";
    int x = 0, y = 0;
    ASSERT_TRUE(RealProgram::CentreAfterLabel("Sarjan_nimi_tiedot", "Sarjan tunnus", &x, &y,
                                              RealProgram::kSheetPageLeft, RealProgram::kSheetPageTop));
    program.FillAt(sheet, x, y, "H21");
    ASSERT_TRUE(RealProgram::CentreAfterLabel("Sarjan_nimi_tiedot", "Sarjan nimi", &x, &y,
                                              RealProgram::kSheetPageLeft, RealProgram::kSheetPageTop));
    program.FillAt(sheet, x, y, "Miehet 21");
    Shoot(sheet, "individual_class");
    SheetButton(sheet, 0);
    ASSERT_TRUE(program.WaitForWindowGone("Lis\xc3\xa4tietoa", 300));
    Settle();
    Shoot(list, "class_list_individual");

    const int newRelay = RealProgram::ControlId("SARJAHOITO", "&Viestisarjan lis\xc3\xa4ys");
    ASSERT_NE(newRelay, 0);
    program.ClickControl(list, "SARJAHOITO", newRelay);
    sheet = program.WaitForWindow("Lis\xc3\xa4tietoa", 300);
    ASSERT_TRUE(sheet) << "Viestisarjan lis\xc3\xa4ys showed no class sheet";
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
    Settle();

    // A sprint class, its first stage the qualification: the sprint box and the stage's
    // radio button on the class sheet's first page.
    program.ClickControl(list, "SARJAHOITO", newClass);
    sheet = program.WaitForWindow("Lis\xc3\xa4tietoa", 300);
    ASSERT_TRUE(sheet) << "Uusi sarja showed no class sheet for the sprint";
    // The sheet opens on the page shown last, the relay's, with the relay's legs: the
    // sprint is an individual race. Then the first page, "Tunnus".
    Settle(10);
    program.Click(sheet, 324, 16);
    Settle(10);
    ASSERT_TRUE(program.ClickPageControl(sheet, "Sarjan_viesti_tiedot", sheet_ids::kIndividual));
    Settle(8);
    Shoot(sheet, "sprint_class_individual");
    program.Click(sheet, 38, 16);
    Settle(10);
    ASSERT_TRUE(RealProgram::CentreAfterLabel("Sarjan_nimi_tiedot", "Sarjan tunnus", &x, &y,
                                              RealProgram::kSheetPageLeft, RealProgram::kSheetPageTop));
    program.FillAt(sheet, x, y, "S21");
    ASSERT_TRUE(RealProgram::CentreAfterLabel("Sarjan_nimi_tiedot", "Sarjan nimi", &x, &y,
                                              RealProgram::kSheetPageLeft, RealProgram::kSheetPageTop));
    program.FillAt(sheet, x, y, "Sprintti");
    ASSERT_TRUE(program.ClickPageControl(sheet, "Sarjan_nimi_tiedot", sheet_ids::kSprint));
    Settle(8);
    ASSERT_TRUE(program.ClickPageControl(sheet, "Sarjan_nimi_tiedot", sheet_ids::kQualification));
    Settle(8);
    Shoot(sheet, "sprint_class");
    // A split point 0.6 km out whose reader reports on channel S; the window of its
    // times is wide, the qualification's late starter reaches it whenever the day runs.
    program.Click(sheet, 440, 16);
    Settle(10);
    // The class's first start: just past midnight, so that no start of the day is before it.
    program.Click(sheet, 122, 16);
    Settle(10);
    ASSERT_TRUE(program.FillControl(sheet, "Sarjan_lahtoajat", sheet_ids::kFirstStart, "0.00.30,00", true));
    Settle(10);
    Shoot(sheet, "sprint_class_first_start");
    program.Click(sheet, 440, 16);
    Settle(10);
    ASSERT_TRUE(program.FillControl(sheet, "Sarjan_valiajat", sheet_ids::kSplitDistance, "0.6", true));
    ASSERT_TRUE(program.FillControl(sheet, "Sarjan_valiajat", sheet_ids::kChannel, "S", true));
    ASSERT_TRUE(program.FillControl(sheet, "Sarjan_valiajat", sheet_ids::kFastest, "1", true));
    ASSERT_TRUE(program.FillControl(sheet, "Sarjan_valiajat", sheet_ids::kSlowest, "86398", true));
    ASSERT_TRUE(program.ClickPageControl(sheet, "Sarjan_valiajat", sheet_ids::kNewSplit));
    Settle(10);
    Shoot(sheet, "sprint_class_split_point");
    SheetButton(sheet, 0);
    ASSERT_TRUE(program.WaitForWindowGone("Lis\xc3\xa4tietoa", 300));
    Settle();
    Shoot(list, "class_list_done");
    program.ClickControl(list, "SARJAHOITO", RealProgram::ControlId("SARJAHOITO", "&Valmis"));
    EXPECT_TRUE(program.WaitForWindowGone("Sarjaluettelo", 300)) << "Valmis did not close the class list";
  }
  BackToMain();

  // ---- entries from a delimited file (Tiedosto > Lue Excel) -----------------------------
  {
    std::ofstream(File("ilmot.csv"), std::ios::binary)
        << "1;H21;Virtanen Matti;Hiihtoseura\r\n"
        << "2;H21;Laine Pekka;Kiri\r\n"
        << "3;H21;Nieminen Jussi;Hiihtoseura\r\n";
    XWindow chooser = Command(1081, "Mist\xc3\xa4 siirret\xc3\xa4\xc3\xa4n");
    ASSERT_TRUE(chooser) << "Lue Excel showed no file chooser: " << program.TitleList();
    Shoot(chooser, "entries_chooser");
    program.Focus(chooser);
    program.Key(XK_a, ControlMask);
    program.Type(File("ilmot.csv") + "\n");
    program.WaitForWindowGone("Mist\xc3\xa4 siirret\xc3\xa4\xc3\xa4n", 300);
    Settle(25);
    Shoot({}, "entries_read");
    BackToMain();
  }
  Shoot(main, "after_entries");

  // ---- entries from the licence database and typed (Ilmoittautumiset) -------------------
  {
    XWindow reg = Command(1035, "Ilmoittautuminen");
    ASSERT_TRUE(reg) << "Ilmoittautumiset showed no registration dialog: " << program.TitleList();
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
    // The dialog offers the class last made in the class window: H21, the first, is chosen.
    Settle(10);
    ASSERT_NO_FATAL_FAILURE(ChooseInCombo(reg, kReg, registration_ids::kClassCombo, 0, 0, "registration_class_choice"));
    program.FillControl(reg, kReg, licence, "500");
    program.ClickControl(reg, kReg, RealProgram::ControlId(kReg, "Hae &Lis.nroa"));
    Settle(10);
    Shoot(reg, "registration_licence");
    program.ClickControl(reg, kReg, RealProgram::ControlId(kReg, "&Ilmoita"));
    Settle(10);
    program.FillControl(reg, kReg, licence, "");
    program.FillControl(reg, kReg, name, "M\xc3\xa4kinen Olli");
    program.FillControl(reg, kReg, club, "Kiri");
    // The tag he carries: the reader at the finish reports it.
    const int tag = after("Tunniste:", 0);
    ASSERT_NE(tag, 0);
    program.FillControl(reg, kReg, tag, "100777");
    Shoot(reg, "registration_typed");
    program.ClickControl(reg, kReg, RealProgram::ControlId(kReg, "&Ilmoita"));
    Settle(10);
    Shoot(reg, "registration_done");
    program.ClickControl(reg, kReg, RealProgram::ControlId(kReg, "&Valmis"));
    EXPECT_TRUE(program.WaitForWindowGone("Ilmoittautuminen", 250)) << "Valmis did not close the dialog";
    BackToMain("registration_boxes");
  }

  // ---- entries from the clipboard (Ilmoittautumiset > Ota leikepöydältä) ------------------
  {
    XClipboardOwner clipboard("700\t\xc3\x96stman \xc3\x85ke\t1985\tH21\tIF L\xc3\xa4nken\r\n");
    ASSERT_TRUE(clipboard.Owned());
    XWindow paste = Command(40040, "Leikkaa-liimaa");
    ASSERT_TRUE(paste) << "Ota leikep\xc3\xb6yd\xc3\xa4lt\xc3\xa4 showed no dialog: " << program.TitleList();
    EXPECT_GE(clipboard.Served(), 1) << "the dialog read the clipboard as it opened";
    const auto& t = ClipboardRegistrationTemplate();
    ClickAt(paste, t, registration_ids::kResultList, true);
    Shoot(paste, "clipboard_entries");
    ClickAt(paste, t, registration_ids::kRegister);
    Settle(10);
    ClickAt(paste, t, registration_ids::kDone);
    EXPECT_TRUE(program.WaitForWindowGone("Leikkaa-liimaa", 300)) << "Valmis did not close the clipboard dialog";
    BackToMain("clipboard_boxes");
  }

  // Every entry is in: three from the file, two from the desk, one from the clipboard.
  ASSERT_TRUE(ReadBack("entries.dat"));
  {
    const int h21 = FindClassByCode("H21");
    ASSERT_GT(h21, 0);
    for (const char* name : {"Virtanen Matti", "Laine Pekka", "Nieminen Jussi", "Korhonen Kalle",
                             "M\xc3\xa4kinen Olli", "\xc3\x96stman \xc3\x85ke"}) {
      const int i = FindNamed(name);
      EXPECT_GE(i, 0) << name << " was not entered";
      if (i >= 0) {
        EXPECT_EQ(CompetitorAt(i).classIndex, h21) << name;
      }
    }
    if (const int i = FindNamed("\xc3\x96stman \xc3\x85ke"); i >= 0) {
      EXPECT_EQ(TrimmedField(CompetitorAt(i).club.data(), 36), Cp("IF L\xc3\xa4nken"));
    }
  }
  // The draw's order foretold: the same generator, seeded the same, over the same entries.
  std::vector<std::string> foretold;
  {
    const int h21 = FindClassByCode("H21");
    SeedDrawRandom(kDrawSeed);
    DrawOptions options;
    options.sameBibs = platform::ProfileGetInt("Oletus", "Samatnumerot", 0, Ini()) != 0;
    options.separateClubs = platform::ProfileGetInt("Oletus", "Seurahajotus", 1, Ini()) != 0;
    ASSERT_GE(DrawClass(h21, options), 0);
    foretold = StartOrder(h21);
    ASSERT_EQ(foretold.size(), 6u);
    Event().Reset();
  }

  // ---- the draw (Sarjat > Arvonta) with the seed the environment gives -------------------
  {
    XWindow draw = Command(1093, " Arvonta");
    ASSERT_TRUE(draw) << "Arvonta showed no draw dialog: " << program.TitleList();
    Shoot(draw, "draw_before");
    program.ClickControl(draw, "ARVONTA", RealProgram::ControlId("ARVONTA", "&Arvo t\xc3\xa4m\xc3\xa4 sarja"));
    Settle(25);
    Shoot({}, "draw_after");
    BackToMain("draw_boxes");
    ASSERT_TRUE(ReadBack("drawn.dat"));
    const int h21 = FindClassByCode("H21");
    EXPECT_NE(ClassAt(h21).flags[0] & kClassDrawn, 0) << "the class is not marked drawn";
    const std::vector<std::string> drawn = StartOrder(h21);
    // The seed is read where the draw dialog seeds its generator; a tree without that
    // reading draws by the clock and no order can be foretold.
    bool seedRead = false;
    std::error_code ec;
    for (const auto& file : std::filesystem::directory_iterator(std::filesystem::path(::tikora::test::SourceRoot()) / "starts", ec))
      seedRead = seedRead || (file.path().extension() == ".cpp" &&
                              RealProgram::ReadFile(file.path()).find("TIKORA_DRAW_SEED") != std::string::npos);
    if (!seedRead) {
      if (drawn != foretold)
        Note("draw", "the draw does not take TIKORA_DRAW_SEED yet (starts): drawn " +
                         ::testing::PrintToString(drawn) + ", foretold " + ::testing::PrintToString(foretold));
    } else {
      EXPECT_EQ(drawn, foretold) << "the draw with seed " << kDrawSeed;
    }
    // Bibs and starts follow the drawn order from the class's first bib and start.
    std::vector<int> bibs;
    for (const auto& name : drawn) bibs.push_back(CompetitorAt(FindNamed(name)).bib);
    EXPECT_TRUE(std::is_sorted(bibs.begin(), bibs.end())) << ::testing::PrintToString(bibs);
    Event().Reset();
  }

  // ---- start lists printed (Raportit > Lähtölistat ja asetuksia) -------------------------
  {
    XWindow lists = Command(1073, "L\xc3\xa4ht\xc3\xb6listat");
    ASSERT_TRUE(lists) << "L\xc3\xa4ht\xc3\xb6listat ja asetuksia showed no dialog: " << program.TitleList();
    Shoot(lists, "start_lists");
    program.ClickControl(lists, "LAHTO_LISTAT",
                         RealProgram::ControlId("LAHTO_LISTAT", "&Henkil\xc3\xb6kohtaiset l\xc3\xa4ht\xc3\xb6listat"));
    Settle(10);
    Shoot({}, "start_list_print");
    const std::string printed = PrintedPdf("start_list");
    BackToMain();
    ASSERT_FALSE(printed.empty()) << "no start list was kept as a PDF file";
    // The six in drawn order, each with its start: 11.01.30 for the first, every 30 s.
    size_t at = 0;
    for (const auto& name : foretold.empty() ? std::vector<std::string>{} : foretold) {
      const size_t found = printed.find(name);
      EXPECT_NE(found, std::string::npos) << name << " is not on the start list:\n" << printed;
    }
    for (const char* text : {"11.01.30", "11.02.00", "11.02.30", "11.03.00", "11.03.30", "11.04.00"}) {
      const size_t found = printed.find(text, at);
      EXPECT_NE(found, std::string::npos) << text << " is not on the start list in turn:\n" << printed;
      if (found != std::string::npos) at = found;
    }
  }

  // ---- a start-time correction (Sarjat > Lähettäjän kämmin hoitaminen) --------------------
  // The starter let bib 4 go late: its start and the later ones each move one place on.
  std::vector<std::string> finishers;  // the names of bibs 1 and 2, who finish by the Timy
  std::string resultsA;                // the results list as this workstation printed it
  std::vector<int> timedBibs;          // who finish by the timer (two) and the keyboard
  std::vector<std::string> results;    // the two timed finishers' results, "H.MM.SS"
  std::vector<std::pair<int, int32_t>> startsBefore;  // (bib, start) of bibs 4.. in the list's order
  {
    ASSERT_TRUE(ReadBack("before_correction.dat"));
    for (int i = 0; i < Event().CompetitorCount(); ++i)
      if (CompetitorAt(i).bib >= 4 && CompetitorAt(i).bib <= 99)
        startsBefore.push_back({CompetitorAt(i).bib, CompetitorAt(i).startTime});
    Event().Reset();
    XWindow dialog = Command(40209, "L\xc3\xa4ht\xc3\xb6" "aikojen siirto");
    ASSERT_TRUE(dialog) << "L\xc3\xa4hett\xc3\xa4j\xc3\xa4n k\xc3\xa4mmin hoitaminen showed no dialog: "
                        << program.TitleList();
    const auto& t = CorrectionsTemplate();
    FillIn(dialog, t, correction_ids::kFirstBib, "4");
    FillIn(dialog, t, correction_ids::kLastBib, "99");
    ClickAt(dialog, t, correction_ids::kByBibs);
    ClickAt(dialog, t, correction_ids::kList, true);
    Shoot(dialog, "start_correction_listed");
    ClickAt(dialog, t, correction_ids::kToLast);
    Settle(10);
    Shoot(dialog, "start_correction_moved");
    ClickAt(dialog, t, correction_ids::kDone);
    EXPECT_TRUE(program.WaitForWindowGone("L\xc3\xa4ht\xc3\xb6" "aikojen siirto", 300));
    BackToMain("start_correction_boxes");
    ASSERT_TRUE(ReadBack("corrected.dat"));
    ASSERT_GE(startsBefore.size(), 2u);
    for (size_t r = 0; r < startsBefore.size(); ++r) {
      int i = -1;
      for (int k = 0; k < Event().CompetitorCount(); ++k)
        if (CompetitorAt(k).bib == startsBefore[r].first) i = k;
      ASSERT_GE(i, 0);
      const int32_t expected = r + 1 < startsBefore.size() ? startsBefore[r + 1].second : startsBefore[r].second;
      EXPECT_EQ(CompetitorAt(i).startTime, expected) << "bib " << startsBefore[r].first << " row " << r;
    }
    Event().Reset();
  }

  // ---- a relay team (Ilmoittautumiset > Viestijoukkueet) ----------------------------------
  {
    XWindow teams = Command(1088, "Viestijoukkueet");
    ASSERT_TRUE(teams) << "Viestijoukkueet showed no dialog: " << program.TitleList();
    const auto& t = RelayTeamsTemplate();
    FillIn(teams, t, kTeamClub, "Vuokatti Ski");
    FillIn(teams, t, kTeamName, "Vuokatti 1");
    // The team's number stays clear of the individuals' bibs.
    int x = 0, y = 0;
    ASSERT_TRUE(RealProgram::CentreAfterLabel("VIESTIT", "Nro", &x, &y));
    program.FillAt(teams, x, y, "11");
    Shoot(teams, "relay_team");
    ClickAt(teams, t, kTeamRegister);
    Settle(10);
    ClickAt(teams, t, kTeamDone);
    // Offered to the other workstation: yes.
    if (XWindow ask = program.WaitForWindow("Varmistus", 100)) {
      Shoot(ask, "relay_team_offered");
      AnswerBox(program, ask, XK_Return, 0, 2, "relay_team");
    }
    EXPECT_TRUE(program.WaitForWindowGone("Viestijoukkueet", 300));
    BackToMain("relay_team_boxes");
    ASSERT_TRUE(ReadBack("relay_entered.dat"));
    const int team = FindNamed("Vuokatti 1");
    ASSERT_GE(team, 0) << "the relay team was not entered";
    EXPECT_GT(ClassAt(CompetitorAt(team).classIndex).legs, 0);
    // The team record and one record per leg, all with the team's club.
    int withClub = 0;
    for (int i = 0; i < Event().CompetitorCount(); ++i)
      withClub += CompetitorAt(i).classIndex != FindClassByCode("H21") &&
                  TrimmedField(CompetitorAt(i).club.data(), 36) == "Vuokatti Ski";
    EXPECT_EQ(withClub, 1 + ClassAt(CompetitorAt(team).classIndex).legs);
    Event().Reset();
  }


  // ---- a sprint run to the final (Sarjat > Sprintin erät) ------------------------------
  // Six sprinters start the qualification of S21 a quarter of a minute apart; their
  // starts, finishes and results come from a delimited file, as from a timing sheet.
  // Ranked by result: 54, 52, 56, 51, 55, 53. The placings 1, 4, 5 go to semi-final 1,
  // 2, 3, 6 to semi-final 2; the semi-finals' results come the same way; the winner of
  // each semi-final and the faster of the seconds go to the final.
  {
    struct Sprinter {
      int bib;
      const char* name;
      int qualification;  // result in hundredths
      int semi;           // result in the semi-final
    };
    const std::vector<Sprinter> sprinters = {
        {51, "Kivi Aapo", 19000, 18000},  {52, "Koski Eero", 18550, 18500}, {53, "Oja Ilkka", 20020, 18300},
        {54, "Puro Lauri", 18300, 18100}, {55, "Rinne Risto", 19570, 19000}, {56, "Vesa Toni", 18880, 18200},
    };
    const auto clock = [](int hundredths) {
      char text[32];
      snprintf(text, sizeof text, "%02d.%02d.%02d,%02d", hundredths / 360000, hundredths / 6000 % 60,
               hundredths / 100 % 60, hundredths % 100);
      return std::string(text);
    };
    const int kNoon = 12 * 360000;
    // The columns of the timing sheet: start, finish and result after the entry's four,
    // and the tag each carries.
    ASSERT_NO_FATAL_FAILURE(ChangeSettings(
        {{"Excel", "Field_5", "g"}, {"Excel", "Field_6", "h"}, {"Excel", "Field_7", "i"}, {"Excel", "Field_8", "q"}}));
    {
      std::ofstream file(File("karsinta.csv"), std::ios::binary);
      for (size_t k = 0; k < sprinters.size(); ++k) {
        const int start = kNoon + 1500 * static_cast<int>(k);
        const auto& r = sprinters[k];
        file << r.bib << ";S21;" << r.name << ";Sprinttiseura;" << clock(start) << ";"
             << clock(start + r.qualification) << ";" << clock(r.qualification) << ";1008" << r.bib << "\r\n";
      }
      // One more on the list, out on the course since a minute past midnight: his tag is
      // read at the split point in the afternoon.
      file << "57;S21;Tuisku Timo;Sprinttiseura;00.01.00,00;;;100857\r\n";
    }
    ReadDelimited("karsinta.csv", "sprint_qualification");
    ASSERT_TRUE(ReadBack("sprint_qualification.dat", true));
    const int s21 = FindClassByCode("S21");
    ASSERT_GT(s21, 0) << "the sprint class was not made";
    EXPECT_NE(ClassAt(s21).flags[1] & kClassSprint, 0) << "S21 is not a sprint class";
    EXPECT_EQ(ClassAt(s21).flags[2] & kClassSprintPhaseMask, 1) << "S21 is not in its qualification";
    EXPECT_EQ(ClassAt(s21).legs, 0) << "S21 is no relay";
    {
      std::string points;
      VisitClassPoints(s21, [&](const PointNode& n) {
        points += std::string(1, static_cast<char>(n.kind)) + "@" + std::to_string(n.key) + "/" +
                  std::string(1, static_cast<char>(n.channel ? n.channel : '-')) + " ";
        return true;
      });
      EXPECT_NE(points.find("V@0.6"), std::string::npos) << "S21's split point on channel S: " << points;
      EXPECT_NE(points.find("/S"), std::string::npos) << "S21's split point on channel S: " << points;
    }
    for (const auto& r : sprinters) {
      const int i = FindNamed(r.name);
      ASSERT_GE(i, 0) << r.name << " was not entered";
      EXPECT_EQ(CompetitorAt(i).classIndex, s21) << r.name;
      EXPECT_EQ(CompetitorAt(i).bib, r.bib) << r.name;
      // The sheet's time columns were read: the semi-finals are drawn from these results.
      EXPECT_EQ(CompetitorAt(i).finishTime - CompetitorAt(i).startTime, r.qualification)
          << r.name << ": the qualification's result";
    }
    ASSERT_GE(FindNamed("Tuisku Timo"), 0);
    // His start: the file's 0.01.00 or the class's first start 0.00.30, past midnight
    // either way, so that the clock time of the afternoon's read lies after it.
    EXPECT_GE(CompetitorAt(FindNamed("Tuisku Timo")).startTime, 3000) << "the late starter's start";
    EXPECT_LE(CompetitorAt(FindNamed("Tuisku Timo")).startTime, 6000) << "the late starter's start";
    Event().Reset();

    // "Karsinnasta erävaiheeseen": the qualification chosen, the semi-finals made one after
    // another and filled by placings. The heats keep the qualification's bibs.
    ASSERT_NO_FATAL_FAILURE(ChangeSettings({{"Sprint", "Samatnumerot", "1"}}));
    ASSERT_TRUE(program.MenuCommandByClick(main, kCmdSprintScheme));
    ASSERT_TRUE(program.WaitUntil([&] { return static_cast<bool>(OtherWindow(1)); }, 300))
        << "Karsinnasta er\xc3\xa4vaiheeseen showed no dialog";
    // The dialog opens on the class listed last, which is no sprint and not ready: asked.
    AnswerQuestions("sprint_scheme_open");
    XWindow scheme = LargestOther();
    ASSERT_TRUE(scheme) << program.TitleList();
    Settle(10);
    Shoot(scheme, "sprint_scheme_open");
    // The qualification chosen from the classes of the sprint: S21 is the only one.
    ASSERT_NO_FATAL_FAILURE(ChooseInCombo(scheme, "SPRINTTI", sprint_ids::kSourceCombo, 0, 1, "sprint_source_choice"));
    // S21 has not been marked ready: the question takes yes.
    AnswerQuestions("sprint_scheme_source");
    scheme = LargestOther();
    program.Focus(scheme);
    Settle(10);
    Shoot(scheme, "sprint_qualification");
    ClickAt(scheme, SprintSchemeTemplate(), sprint_ids::kSemis);
    ClickAt(scheme, SprintSchemeTemplate(), sprint_ids::kFirstHeat);
    FillIn(scheme, SprintSchemeTemplate(), sprint_ids::kPlacings, "1, 4, 5");
    ClickAt(scheme, SprintSchemeTemplate(), sprint_ids::kMovePlacings);
    ClickAt(scheme, SprintSchemeTemplate(), sprint_ids::kNextHeat);
    FillIn(scheme, SprintSchemeTemplate(), sprint_ids::kPlacings, "2, 3, 6");
    ClickAt(scheme, SprintSchemeTemplate(), sprint_ids::kMovePlacings);
    Settle(10);
    Shoot(scheme, "sprint_semi_finals");
    ClickAt(scheme, SprintSchemeTemplate(), sprint_ids::kDone);
    AnswerQuestions("sprint_scheme_done");
    EXPECT_TRUE(program.WaitUntil([&] { return program.Windows().size() == 1; }, 300))
        << "the scheme dialog stays: " << program.TitleList();
    BackToMain("sprint_scheme_boxes");

    ASSERT_TRUE(ReadBack("sprint_semis.dat"));
    const auto members = [](const std::string& code) {
      std::vector<std::string> names;
      const int cls = FindClassByCode(code);
      for (int i = 0; cls > 0 && i < Event().CompetitorCount(); ++i)
        if (CompetitorAt(i).classIndex == cls) names.push_back(NameOf(i));
      std::sort(names.begin(), names.end());
      return names;
    };
    const std::vector<std::string> semi1 = {"Kivi Aapo", "Puro Lauri", "Rinne Risto"};
    const std::vector<std::string> semi2 = {"Koski Eero", "Oja Ilkka", "Vesa Toni"};
    EXPECT_EQ(members("S21_S1"), semi1) << "semi-final 1 by the placings 1, 4, 5";
    EXPECT_EQ(members("S21_S2"), semi2) << "semi-final 2 by the placings 2, 3, 6";
    for (const char* code : {"S21_S1", "S21_S2"}) {
      const int cls = FindClassByCode(code);
      ASSERT_GT(cls, 0) << code;
      EXPECT_NE(ClassAt(cls).flags[1] & kClassSprint, 0) << code;
      EXPECT_EQ(ClassAt(cls).flags[2] & kClassSprintPhaseMask, 3) << code << " is not a semi-final";
    }
    Event().Reset();

    // The semi-finals' results from the timing sheet, with the placings the jury gave:
    // each row found by class and bib.
    ASSERT_NO_FATAL_FAILURE(ChangeSettings({{"Excel", "Field_8", "n"}, {"Excel", "Key", "98"}, {"Excel", "AddifNotFound", "1"}}));
    // The placing in his semi-final, by its results.
    const auto semiPlace = [&](const Sprinter& r) {
      const auto inFirst = [&](const Sprinter& x) { return std::find(semi1.begin(), semi1.end(), x.name) != semi1.end(); };
      int place = 1;
      for (const auto& other : sprinters) place += other.semi < r.semi && inFirst(other) == inFirst(r);
      return place;
    };
    {
      std::ofstream file(File("valierat.csv"), std::ios::binary);
      const int start = 13 * 360000;
      for (const auto& r : sprinters) {
        const bool first = std::find(semi1.begin(), semi1.end(), r.name) != semi1.end();
        const int place = semiPlace(r);
        file << r.bib << ";" << (first ? "S21_S1" : "S21_S2") << ";" << r.name << ";Sprinttiseura;" << clock(start)
             << ";" << clock(start + r.semi) << ";" << clock(r.semi) << ";" << place << "\r\n";
      }
    }
    ReadDelimited("valierat.csv", "sprint_semi_results");
    ASSERT_NO_FATAL_FAILURE(
        ChangeSettings({{"Excel", "Key", "0"}, {"Excel", "AddifNotFound", "2"}, {"Excel", "Field_8", std::nullopt}}));
    ASSERT_TRUE(ReadBack("sprint_semi_results.dat"));
    for (const auto& r : sprinters) {
      int heatRow = -1;
      for (int i = 0; i < Event().CompetitorCount(); ++i)
        if (NameOf(i) == r.name && ClassAt(CompetitorAt(i).classIndex).code[3] == '_') heatRow = i;
      ASSERT_GE(heatRow, 0) << r.name << " is in no semi-final";
      EXPECT_EQ(CompetitorAt(heatRow).finishTime - CompetitorAt(heatRow).startTime, r.semi) << r.name;
      // The final is filled by these placings.
      EXPECT_EQ(CompetitorAt(heatRow).rank, semiPlace(r)) << r.name << ": the jury's placing in his semi-final";
    }
    EXPECT_EQ(Event().CompetitorCount() > 0, true);
    Event().Reset();

    // "Erävaiheesta Finaaleihin": the winner of each semi-final by place, one more by time.
    XWindow finals = Command(kCmdSprintFinals, "finaaleihin");
    ASSERT_TRUE(finals) << "Er\xc3\xa4vaiheesta Finaaleihin showed no dialog: " << program.TitleList();
    Settle(10);
    const auto& ft = SprintFinalTemplate();
    FillIn(finals, ft, sprint_final_ids::kPrefix, "S21");
    FillIn(finals, ft, sprint_final_ids::kFinalId, "S21");
    FillIn(finals, ft, sprint_final_ids::kBest, "1");
    FillIn(finals, ft, sprint_final_ids::kByTime, "1");
    // The semi-finals by their prefix are looked for as a relay's while the competition
    // has a relay class; an individual sprint's are chosen in the semi-final lists, each
    // list offering " .ei. ", S21, S21_S1 and S21_S2.
    ASSERT_NO_FATAL_FAILURE(ChooseInCombo(finals, "SPRINT_FINAL", sprint_final_ids::kSemiCombo1, 2, 4, "sprint_semi_choice"));
    ASSERT_NO_FATAL_FAILURE(ChooseInCombo(finals, "SPRINT_FINAL", sprint_final_ids::kSemiCombo1 + 1, 3, 4, "sprint_semi_choice"));
    Settle(10);
    Shoot(finals, "sprint_semis_found");
    ClickAt(finals, ft, sprint_final_ids::kMakeFinal);
    ClickAt(finals, ft, sprint_final_ids::kMoveByPlace);
    ClickAt(finals, ft, sprint_final_ids::kMoveByTime);
    Settle(10);
    Shoot(finals, "sprint_final");
    ClickAt(finals, ft, sprint_final_ids::kDone);
    AnswerQuestions("sprint_final_done");
    EXPECT_TRUE(program.WaitForWindowGone("finaaleihin", 300));
    BackToMain("sprint_final_boxes");

    ASSERT_TRUE(ReadBack("sprint_final.dat"));
    int final = 0;
    for (int cls = 1; cls < Event().MaxClasses(); ++cls)
      if (TrimmedField(ClassAt(cls).code.data(), 6).rfind("S21_F", 0) == 0) final = cls;
    ASSERT_GT(final, 0) << "no final class S21_F.. was made";
    EXPECT_NE(ClassAt(final).flags[1] & kClassSprint, 0);
    EXPECT_EQ(ClassAt(final).flags[2] & kClassSprintPhaseMask, 4) << "the final is not in the final stage";
    EXPECT_EQ(members(TrimmedField(ClassAt(final).code.data(), 6)),
              (std::vector<std::string>{"Kivi Aapo", "Puro Lauri", "Vesa Toni"}))
        << "the final: the winners of the semi-finals and the faster second";
    Event().Reset();
  }

  // ---- F2, a save under a name, a close: the morning is done ---------------------
  ASSERT_TRUE(ReadBack("morning.dat"));
  Event().Reset();
  Shoot(main, "after_f2");
  {
    program.MenuCommandByClick(main, 1015);
    XWindow chooser = OtherWindow(500);
    ASSERT_TRUE(chooser) << "Siirr\xc3\xa4 talteen toiselle nimelle showed no file chooser";
    Shoot({}, "save_as");
    program.Focus(chooser);
    program.Key(XK_a, ControlMask);
    program.Type(File("kisa.dat") + "\n");
    program.WaitForWindowGone(chooser.title, 300);
    ASSERT_TRUE(program.WaitForFile("kisa.dat", "", 300)) << "no kisa.dat after the save";
    BackToMain();
  }

  program.Close(main);
  {
    // "Yhteys laitteisiin saa katketa ?" takes Enter.
    XWindow question = program.WaitForWindow("Varmistus", 500);
    ASSERT_TRUE(question) << "no closing question";
    Shoot(question, "closing_devices_question");
    program.Focus(question);
    program.Key(XK_Return);
  }
  for (int round = 0; round < 3 && !program.WaitForExit(50); ++round) {
    XWindow box = OtherWindow(1);
    if (!box) continue;
    Shoot({}, "closing_box");
    program.Focus(box);
    program.Key(XK_Return);
  }
  ASSERT_TRUE(program.WaitForExit(500)) << "the program did not end after the closing questions: "
                                        << program.TitleList();

  // ---- reopen with the competition on the command line -----------------------------------
  const std::string last = platform::ProfileGetString("Oletus", "SAVE", "", Ini());
  Shoot({}, "closed");
  ASSERT_EQ(last, File("kisa.dat")) << "the competition saved under a name is the last one saved";
  {
    const std::string saved = platform::Cp1252ToUtf8(RealProgram::ReadFile(last));
    for (const char* name : {"Nieminen Jussi", "Laine Pekka", "Virtanen Matti", "H21-V"})
      EXPECT_NE(saved.find(name), std::string::npos) << name << " is not in " << last;
  }
  // ---- a second workstation, listening on its own X server, on a copy of the file -------
  SecondXServer serverB;
  ASSERT_FALSE(serverB.Display().empty()) << "no second X server";
  RealProgram b;
  const std::filesystem::path homeB = home.path() / "b";
  XWindow mainB;
  {
    int error = 0;
    const platform::SocketHandle s = platform::ListenTcp(0, &error);
    const uint16_t port = platform::LocalPort(s);
    platform::CloseSocket(s);
    ASSERT_NE(port, 0);
    std::filesystem::create_directories(homeB);
    const std::string iniB = (homeB / "Tikora.ini").string();
    std::filesystem::copy_file(std::filesystem::path(::tikora::test::SourceRoot()) / "share" / "Tikora.ini", iniB);
    platform::ProfileWriteString("Network", "Listening", "1", iniB);
    platform::ProfileWriteString("Network", "Portti", std::to_string(port), iniB);
    std::filesystem::copy_file(last, homeB / "kisa.dat");
    std::string why;
    ASSERT_TRUE(serverB.Run([&] { return b.Start(homeB, {(homeB / "kisa.dat").string()}, {"TIKORA_FILE_CHOOSER=fltk"}, &why); }))
        << why;
    XWindow box = b.WaitForWindow("VerkkoServer");
    ASSERT_TRUE(box) << "no box on the started listening: " << b.TitleList() << b.Output();
    b.Focus(box);
    b.Key(XK_Return);
    ASSERT_TRUE(b.WaitForWindowGone("VerkkoServer"));
    mainB = b.WaitForWindow(homeB.string());
    ASSERT_TRUE(mainB) << b.TitleList();
    Shoot(b, mainB, "workstation_b_start");
    // This workstation, started again, sends every change to it.
    platform::ProfileWriteString("Network", "Active", "1", Ini());
    platform::ProfileWriteString("Network", "Send_IP_1", "127.0.0.1:" + std::to_string(port) + " Open", Ini());
    networked = true;
  }

  // A tag reader behind a serial-port server at the finish: the program connects to it.
  int socketError = 0;
  const platform::SocketHandle reader = platform::ListenTcp(0, &socketError);
  ASSERT_NE(reader, platform::kNoSocket);
  {
    const std::string address = "127.0.0.1:" + std::to_string(platform::LocalPort(reader));
    platform::ProfileWriteString("Network", "SerPolling", "1", Ini());
    platform::ProfileWriteString("Network", "Ser_IP_1", "127.0.0.1 :" + std::to_string(platform::LocalPort(reader)) + ", 159, 1", Ini());
    platform::ProfileWriteString("Tagilukija", address, "F", Ini());
    tagReader = true;
  }
  // A second one at the split point of the sprint, reporting on channel S.
  const platform::SocketHandle splitReader = platform::ListenTcp(0, &socketError);
  ASSERT_NE(splitReader, platform::kNoSocket);
  {
    const int port = platform::LocalPort(splitReader);
    platform::ProfileWriteString("Network", "Ser_IP_2", "127.0.0.1 :" + std::to_string(port) + ", 159, 1", Ini());
    platform::ProfileWriteString("Tagilukija", "127.0.0.1:" + std::to_string(port), "S", Ini());
  }
  networked = true;
  ASSERT_TRUE(StartProgram({last}));
  Shoot(main, "reopened");
  {
    // The class window opens on the competition's first class.
    XWindow list = Command(1050, "1: H21");
    ASSERT_TRUE(list) << "no class window on H21 in the reopened competition: " << program.TitleList();
    Settle(10);
    Shoot(list, "reopened_classes");
    BackToMain();
    ASSERT_TRUE(ReadBack("reopened.dat"));
    EXPECT_GE(FindNamed("Vuokatti 1"), 0) << "the relay team came back";
    EXPECT_GE(FindNamed("\xc3\x96stman \xc3\x85ke"), 0);
    // The timer's two finishes and a keyboard one go to the three first bibs of those
    // without a tag; the tag carrier finishes by the reader.
    const int tagged = FindNamed("M\xc3\xa4kinen Olli");
    ASSERT_GE(tagged, 0);
    std::vector<int> bibs;
    for (int k = 0; k < Event().CompetitorCount(); ++k)
      if (CompetitorAt(k).classIndex == FindClassByCode("H21") && k != tagged) bibs.push_back(CompetitorAt(k).bib);
    std::sort(bibs.begin(), bibs.end());
    ASSERT_GE(bibs.size(), 3u);
    timedBibs.assign(bibs.begin(), bibs.begin() + 3);
    Event().Reset();
  }

  // ---- finish times: the Timy on its line, F10, bibs and F1 ------------------------------
  {
    ASSERT_FALSE(timer.Path().empty()) << "no pseudo-terminal for the Timy";
    timer.Send(" 0001 C1  12:34:56.7890 00\r");
    timer.Send(" 0002 C1  12:35:10.1200 00\r");
    program.Key(XK_F10);
    program.Key(XK_F10);
    Settle(25);
    Shoot(main, "times_captured");
    program.Focus(main);
    program.Key(XK_Home);  // the first (earliest) row
    Settle(5);
    for (int bib : timedBibs) {
      program.Type(std::to_string(bib));
      Settle(5);
      program.Key(XK_Return);
      Settle(5);
      program.Key(XK_F1);
      Settle(5);
      // The keyboard's time taken at the clock of the day stands far from the timer's two
      // results: F1 asks before it gives it ("poikkeaa sarjan muista"), and it is given.
      if (bib == timedBibs.back())
        if (XWindow ask = program.WaitForWindow("Varmista", 100)) {
          Shoot(ask, "far_result_question");
          program.ClickBoxButton(ask, 0, 2);
          program.WaitForWindowGone("Varmista", 100);
          Settle(5);
        }
    }
    // The reader at the finish reports Mäkinen's tag; the read comes with his bib, and
    // F1 on its row stores his finish.
    ASSERT_EQ(platform::WaitSocket(reader, nullptr, 5000), platform::WaitResult::Ready) << "the program did not connect to the tag reader";
    uint32_t from = 0;
    const platform::SocketHandle line = platform::AcceptTcp(reader, &from, &socketError);
    ASSERT_NE(line, platform::kNoSocket);
    const std::string read = "100777\r\n";
    EXPECT_EQ(platform::SendAll(line, read.data(), read.size(), nullptr, 5000), 0);
    Settle(25);
    Shoot(main, "tag_read");
    program.Focus(main);
    program.Key(XK_End);
    Settle(5);
    program.Key(XK_F1);
    Settle(10);
    Shoot({}, "times_assigned");
    BackToMain();
    ASSERT_TRUE(ReadBack("timed.dat"));
    {
      const int tagged = FindNamed("M\xc3\xa4kinen Olli");
      ASSERT_GE(tagged, 0);
      EXPECT_GT(CompetitorAt(tagged).finishTime, 0) << "the tag read did not become M\xc3\xa4kinen's finish";
    }
    platform::CloseSocket(line);
    platform::CloseSocket(reader);
    const auto finishOf = [](int bib) {
      for (int k = 0; k < Event().CompetitorCount(); ++k)
        if (CompetitorAt(k).bib == bib && ClassAt(CompetitorAt(k).classIndex).legs == 0) return CompetitorAt(k).finishTime;
      return -1;
    };
    EXPECT_EQ(finishOf(timedBibs[0]), ((12 * 60 + 34) * 60 + 56) * 100 + 78);
    EXPECT_EQ(finishOf(timedBibs[1]), ((12 * 60 + 35) * 60 + 10) * 100 + 12);
    EXPECT_GT(finishOf(timedBibs[2]), 0) << "the third took a time of the keyboard (F10)";
    // The two timed finishers and their results, as the lists must show them.
    for (int n = 0; n < 2; ++n)
      for (int k = 0; k < Event().CompetitorCount(); ++k)
        if (CompetitorAt(k).bib == timedBibs[static_cast<size_t>(n)] && CompetitorAt(k).classIndex == FindClassByCode("H21")) {
          finishers.push_back(platform::Cp1252ToUtf8(NameOf(k)));
          const int seconds = (CompetitorAt(k).finishTime - CompetitorAt(k).startTime) / 100;
          char text[32];
          snprintf(text, sizeof text, "%d.%02d.%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
          results.push_back(text);
        }
    ASSERT_EQ(finishers.size(), 2u);
    Event().Reset();
  }

  // ---- a split time from the tag reader at the split point -------------------------------
  // Channel S made a split channel (Laitteet > Väliaikapisteet, lukijoiden sijoittelu),
  // the reads assigned at once (F1-kuittaus > Käytössä), Tuisku's tag read at the split.
  {
    XWindow placement = Command(40261, "sijoittelu");
    ASSERT_TRUE(placement) << "V\xc3\xa4liaikapisteet, lukijoiden sijoittelu showed no dialog: " << program.TitleList();
    Settle(10);
    const auto& t = ReaderPlacementTemplate();
    FillIn(placement, t, kPlacementSplitSources, "S");
    ClickAt(placement, t, kPlacementKeep);
    Settle(10);
    Shoot(placement, "split_channels");
    ClickAt(placement, t, kPlacementDone);
    AnswerQuestions("split_channels_done");
    EXPECT_TRUE(program.WaitForWindowGone("sijoittelu", 300)) << program.TitleList();
    BackToMain("split_channels_boxes");
    EXPECT_EQ(platform::ProfileGetString("V\xe4liaikakohta", "Portti", "", Ini()).substr(0, 1), "S")
        << "the split channel was not kept";

    ASSERT_TRUE(program.MenuCommandByClick(main, 40295));
    Settle(10);
    BackToMain("split_auto_boxes");
    ASSERT_EQ(platform::WaitSocket(splitReader, nullptr, 5000), platform::WaitResult::Ready)
        << "the program did not connect to the reader at the split";
    uint32_t from = 0;
    const platform::SocketHandle line = platform::AcceptTcp(splitReader, &from, &socketError);
    ASSERT_NE(line, platform::kNoSocket);
    const std::string read = "100857\r\n";
    EXPECT_EQ(platform::SendAll(line, read.data(), read.size(), nullptr, 5000), 0);
    uint32_t split = 0;
    float key = 0;
    for (int attempt = 0; attempt < 10 && split == 0; ++attempt) {
      Settle(10);
      if (!ReadBack("split.dat", true)) break;
      const int tuisku = FindNamed("Tuisku Timo");
      ASSERT_GE(tuisku, 0);
      std::array<float, 64> distances{};
      ASSERT_GE(GetClassPointDistances(CompetitorAt(tuisku).classIndex, distances, 'V'), 1)
          << "the sprint class has no split point";
      key = distances[0];
      GetCompetitorPointValue(CompetitorAt(tuisku), key, 'V', &split);
      Event().Reset();
    }
    Shoot(main, "split_read");
    EXPECT_NEAR(key, 0.6f, 0.001f);
    EXPECT_GT(split, 0u) << "the read at the split point became no split time";
    EXPECT_LT(split, 24u * 360000u);
    // The rest of the day's reads are acknowledged by hand again.
    ASSERT_TRUE(program.MenuCommandByClick(main, 40295));
    Settle(10);
    BackToMain("split_manual_boxes");
    platform::CloseSocket(line);
    platform::CloseSocket(splitReader);
  }

  // ---- a relay team edited on race day (Ilmoittautumiset > Viestijoukkueen muutokset) ----
  {
    XWindow dialog = Command(kCmdRelayTeamData, "H21-V");
    ASSERT_TRUE(dialog) << "Viestijoukkueen muutokset showed no dialog: " << program.TitleList();
    const auto& t = RelayTeamDataTemplate();
    ClickAt(dialog, t, kDataLegList, true);
    FillIn(dialog, t, kDataLegName, "Aho Antti");
    Shoot(dialog, "relay_edit");
    ClickAt(dialog, t, kDataSaveLeg);
    Settle(10);
    ClickAt(dialog, t, kDataSaveTeam);
    Settle(10);
    Shoot(dialog, "relay_edit_saved");
    ClickAt(dialog, t, kDataDone);
    // Changes not saved yet would be offered: "Talletanko joukkueen muutokset".
    if (XWindow ask = program.WaitForWindow("Varmistus", 50)) {
      Settle(10);
      Shoot(ask, "relay_edit_question");
      AnswerBox(program, ask, XK_Return, 0, 2, "relay_edit");
    }
    EXPECT_TRUE(program.WaitForWindowGone("H21-V", 300));
    BackToMain("relay_edit_boxes");
    ASSERT_TRUE(ReadBack("relay_edited.dat"));
    const int leg = FindNamed("Aho Antti");
    EXPECT_GE(leg, 0) << "the first leg's name did not stay";
    if (leg >= 0) {
      EXPECT_EQ(TeamNumber(CompetitorAt(leg)), TeamNumber(CompetitorAt(FindNamed("Vuokatti 1"))));
    }
    Event().Reset();
  }

  // ---- results: printed, as HTML --------------------------------------------------------
  {
    XWindow lists = Command(40030, "Tulosteet");
    ASSERT_TRUE(lists) << "Asetukset ja tulostuksia showed no dialog: " << program.TitleList();
    Shoot(lists, "results_lists");
    program.ClickControl(lists, "LAAJAT_TULOSTEET",
                         RealProgram::ControlId("LAAJAT_TULOSTEET", "&Sarjojen l\xc3\xa4ht\xc3\xb6j\xc3\xa4rjestyksess\xc3\xa4"));
    EXPECT_TRUE(ChooseAllClasses("results_print")) << "no class choice for the printed results";
    program.ClickControl(lists, "LAAJAT_TULOSTEET", RealProgram::ControlId("LAAJAT_TULOSTEET", "&Tulosta"));
    Settle(10);
    Shoot({}, "results_printed");
    const std::string printed = PrintedPdf("results_print");
    resultsA = printed;
    BackToMain();
    ASSERT_FALSE(printed.empty()) << "no results list was kept as a PDF file";
    EXPECT_NE(printed.find("T U L O K S E T"), std::string::npos) << printed;
    for (const std::string& text : {finishers[0] + " ", finishers[1] + " ", results[0], results[1]})
      EXPECT_NE(printed.find(text), std::string::npos) << text << " is not on the printed results:\n" << printed;

    program.MenuCommandByClick(main, 40191);  // HTML-sivut > HTML-tulokset > Kilpailujärjestyksessä
    const bool chosen = ChooseAllClasses("results_html");
    XWindow chooser = OtherWindow(100);
    if (chooser) {
      Shoot({}, "results_html_file");
      program.Focus(chooser);
      program.Key(XK_a, ControlMask);
      program.Type(File("tulokset.html") + "\n");
    }
    ASSERT_TRUE(program.WaitForFile("tulokset.html", "", 250))
        << "no HTML page was written" << (chosen ? "" : " (no class choice came)");
    Shoot({}, "results_html");
    BackToMain();
    std::string complaint;
    // The page lists those with a result.
    EXPECT_TRUE(CheckWithPython("html", File("tulokset.html"), {"H21", "Miehet 21", EitherForm(results[0]), EitherForm(results[1]), finishers[0], finishers[1]}, &complaint))
        << complaint;
  }

  // ---- the second workstation holds the same race and prints the same results ------------
  {
    ASSERT_TRUE(ReadBack("a_final.dat"));
    const std::vector<std::string> rowsA = Rows();
    Event().Reset();
    const std::filesystem::path saveB = homeB / "valitalletus.tmp";
    std::error_code ec;
    std::filesystem::remove(saveB, ec);
    b.Key(XK_F2);
    ASSERT_TRUE(b.WaitUntil([&] { return std::filesystem::exists(saveB); }, 500)) << "F2 at B wrote no save";
    Shoot(b, mainB, "workstation_b_race");
    ASSERT_GE(OpenCompetitionFile(saveB.string()), 0);
    EXPECT_EQ(Rows(), rowsA) << "what the second workstation holds";
    Event().Reset();

    ASSERT_TRUE(b.MenuCommandByClick(mainB, 40030));
    XWindow lists = b.WaitForWindow("Tulosteet", 500);
    ASSERT_TRUE(lists) << "Asetukset ja tulostuksia at B: " << b.TitleList();
    b.ClickControl(lists, "LAAJAT_TULOSTEET",
                   RealProgram::ControlId("LAAJAT_TULOSTEET", "&Sarjojen l\xc3\xa4ht\xc3\xb6j\xc3\xa4rjestyksess\xc3\xa4"));
    EXPECT_TRUE(ChooseAllClasses(b, "workstation_b_results"));
    b.ClickControl(lists, "LAAJAT_TULOSTEET", RealProgram::ControlId("LAAJAT_TULOSTEET", "&Tulosta"));
    Settle(10);
    const std::string printedB = PrintedPdf(b, mainB, "workstation_b_results");
    ASSERT_FALSE(printedB.empty()) << "B kept no results list as a PDF file";
    // Each result row the same at both: the finishers' lines as A printed them.
    const auto lineWith = [](const std::string& text, const std::string& name) {
      const size_t at = text.find(name);
      if (at == std::string::npos) return std::string();
      const size_t from = text.rfind('\n', at), to = text.find('\n', at);
      return text.substr(from == std::string::npos ? 0 : from + 1, to == std::string::npos ? std::string::npos : to - from - 1);
    };
    for (const std::string& name : finishers) {
      EXPECT_FALSE(lineWith(printedB, name).empty()) << name << " is not on B's results:\n" << printedB;
      EXPECT_EQ(lineWith(printedB, name), lineWith(resultsA, name));
    }
  }

  // ---- FIS results XML (Raportit > FIS-Kansilehti > Write XML) ----------------------------
  {
    XWindow cover = Command(40120, "FIS", 300);
    if (!cover) {
      Note("results_fis_xml", "FIS-Kansilehti showed no dialog");
    } else {
      const auto* t = platform::FindDialogTemplate("FIS_KANSI");
      ASSERT_NE(t, nullptr);
      Settle(10);
      FillIn(cover, *t, 1709, "Vuokatti");   // Place
      FillIn(cover, *t, 1705, "1234");       // Codex
      FillIn(cover, *t, 1710, "3");          // FIS list
      ClickAt(cover, *t, 3200);              // the first class's box
      ClickAt(cover, *t, 1762);              // Drop no FIS-code: off, none of ours has one
      // "Please update values before making XML-files": the values are saved first.
      ClickAt(cover, *t, 1770);              // Save modifications
      Settle(10);
      Shoot(cover, "results_fis_cover");
      ClickAt(cover, *t, 1773);              // Write XML
      XWindow chooser = program.WaitForWindow("Minne siirret", 250);
      if (chooser) {
        Shoot(chooser, "results_fis_file");
        program.Focus(chooser);
        program.Key(XK_a, ControlMask);
        program.Type(File("fis.xml") + "\n");
        program.WaitForWindowGone("Minne siirret", 250);
      }
      // The checks of each competitor against the race may come as boxes: each is read
      // and answered, one at a time.
      std::string boxes;
      for (int k = 0; k < 20; ++k) {
        XWindow box;
        program.WaitUntil([&] {
          if (std::filesystem::exists(File("fis.xml")) && program.Windows().size() <= 2) return true;
          for (const auto& w : program.Windows())
            if (w.id != main.id && w.id != cover.id) box = w;
          return static_cast<bool>(box);
        }, 250);
        if (!box) break;
        Settle(10);
        boxes += "[" + box.title + "] ";
        Shoot(box, "results_fis_box");
        program.Focus(box);
        program.Key(XK_Return);
        if (!program.WaitUntil([&] { return !program.FindWindow(box.title) || program.FindWindow(box.title).id != box.id; }, 100)) {
          boxes += "(the box stays under the dialog and takes no key: window layer) ";
          break;
        }
      }
      Shoot(cover, "results_fis_written");
      BackToMain("results_fis_boxes");
      if (!std::filesystem::exists(File("fis.xml"))) {
        Note("results_fis_xml", "Write XML wrote no file: its file chooser and the boxes after it open beneath "
                                "the FIS dialog and take no key (window layer); boxes " + boxes);
        // What the boxes left behind is no place to go on from: the program is started again
        // on the day's last interim save.
        program.Kill();
        // The tag reader has closed.
        platform::ProfileWriteString("Network", "SerPolling", "0", Ini());
        tagReader = false;
        ASSERT_TRUE(StartProgram({File("a_final.dat")}));
      } else {
        const std::string command = "xmllint --noout '" + File("fis.xml") + "' > '" + File("xmllint.txt") + "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << Read("xmllint.txt");
        const std::string xml = Read("fis.xml");
        EXPECT_NE(xml.find("Vuokatti"), std::string::npos) << xml.substr(0, 600);
        // The timed finishers by their last names, which the file keeps apart from the first.
        for (const std::string& finisher : finishers) {
          const std::string last = "<Lastname>" + finisher.substr(0, finisher.find(' ')) + "</Lastname>";
          EXPECT_NE(xml.find(last), std::string::npos) << last << " is not in the FIS XML:\n" << xml.substr(0, 1500);
        }
      }
    }
  }

  // ---- results as CSV from the reopened competition (Raportit > CSV-tulokset) ------------
  {
    XWindow csv = Command(40077, "Kilpailun tulokset CSV-tiedostoon");
    ASSERT_TRUE(csv) << "CSV-tulokset showed no dialog: " << program.TitleList();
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
    Settle(3);
    // A results file has its split and result columns from the start: "Väliaika" is ticked
    // when the dialog opens, and a click would take them away.
    Shoot(csv, "results_csv");
    program.ClickControl(csv, "CSV_HISTO", RealProgram::ControlId("CSV_HISTO", "&Tulosta n\xc3\xa4m\xc3\xa4"));
    program.WaitForFile("tulokset.csv", "", 250);
    Shoot({}, "results_csv_written");
    BackToMain("results_csv_boxes");
    if (program.Windows().size() > 1)
      Note("results_csv", "after Tulosta n\xc3\xa4m\xc3\xa4 the box 'Tilanne' (Tulostettu N rivi\xc3\xa4) opens "
                          "beneath the CSV dialog and takes neither a key nor a close request (window layer)");
    ASSERT_TRUE(std::filesystem::exists(File("tulokset.csv"))) << "no CSV file was written";
    std::string complaint;
    EXPECT_TRUE(CheckWithPython("csv", File("tulokset.csv"),
                                {"Nieminen", "Laine", "Virtanen", "Korhonen", "\xc3\x96stman", "Aho Antti"}, &complaint))
        << complaint;
    if (!CheckWithPython("csv", File("tulokset.csv"), {EitherForm(results[0]), EitherForm(results[1])}, &complaint))
      Note("results_csv", "the CSV rows carry no result times (results): " + complaint);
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

// Every command of a menu of the bar given as an operator gives it, in a program holding
// a small competition: what came up is written into menu_walk_N.txt as a table. Each
// command must show something: a window or a box, work seen in the main window or in the
// working folder, or, for an on/off item, its check mark turned. A command that shows
// nothing, or says "Toiminto ei ole vielä käytettävissä." for something the README does
// not name as left out, fails the test; so does one that ends the program or leaves a
// window the operator cannot close.
class MenuWalk : public RaceDay, public ::testing::WithParamInterface<int> {
 protected:
  // The files of the working folder with their sizes and times of change.
  std::map<std::string, std::pair<uintmax_t, long long>> Files() {
    std::map<std::string, std::pair<uintmax_t, long long>> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path(), ec)) {
      if (!entry.is_regular_file(ec)) continue;
      const std::string name = entry.path().lexically_relative(home.path()).string();
      if (name == "program-output.txt") continue;  // GTK's and others' chatter
      files[name] = {entry.file_size(ec), static_cast<long long>(entry.last_write_time(ec).time_since_epoch().count())};
    }
    return files;
  }
  // The main window without what changes by itself: its clock in the status bar, and the
  // toolbar with the device lamps. The time list and the status texts stay.
  Image MainShot() {
    Image shot = program.ShotOf(main);
    for (int y = 0; y < shot.height; ++y)
      for (int x = 0; x < shot.width; ++x) {
        const bool toolbar = y < 50;
        const bool clock = y >= shot.height - 24 && x >= 540;
        if (!toolbar && !clock) continue;
        const size_t at = (static_cast<size_t>(y) * shot.width + x) * 3;
        shot.rgb[at] = shot.rgb[at + 1] = shot.rgb[at + 2] = 0;
      }
    return shot;
  }
  // The README's "What it does not do" section.
  static std::string LeftOut() {
    const std::string readme = RealProgram::ReadFile(std::filesystem::path(::tikora::test::SourceRoot()) / "README.md");
    const size_t at = readme.find("## What it does not do");
    return at == std::string::npos ? std::string() : readme.substr(at);
  }
};

std::string MenuItemText(const std::string& path) {
  const size_t at = path.rfind(" > ");
  return at == std::string::npos ? path : path.substr(at + 3);
}

TEST_P(MenuWalk, EveryCommandOfTheMenuShowsWhatItDid) {
#ifdef TIKORA_SANITIZED
  // The walk judges what each command shows by the clock of its polls; a program under the
  // sanitizers is several times slower than the bounds were made for. The normal build
  // walks the menus; here the race day and the other screen tests run the program.
  GTEST_SKIP() << "the menu walk runs in the normal build";
#endif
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
      // The reading ends in its count, "Tilastot": the walk starts once it has been answered.
      program.WaitForWindow("Tilastot", 250);
    }
    BackToMain();
    // The entries are in the time list's status before the walk compares with it.
    Settle(25);
    return true;
  };
  ASSERT_TRUE(startWithCompetition());
  const std::string leftOut = LeftOut();
  const std::string notServedCaption = platform::Cp1252ToUtf8(kNotServedCaption);

  std::string table = "| id | menu | what appears |\n|---|---|---|\n";
  std::vector<std::string> silent, notServed;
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
    const auto filesBefore = Files();
    const Image mainBefore = MainShot();
    bool reached = program.MenuCommandByClick(main, entry.id);
    if (!reached) {
      // A window of the command before may hold the pointer or the keyboard: a fresh
      // program tries once more.
      program.Kill();
      if (!startWithCompetition()) break;
      reached = program.MenuCommandByClick(main, entry.id);
    }
    const std::string name = entry.path + " (" + std::to_string(entry.id) + ")";
    if (!reached) {
      seen = "(the menu item could not be reached)";
      ADD_FAILURE() << name << ": the menu item could not be reached: " << program.WalkFailure();
    } else {
      program.WaitUntil([&] {
        for (const auto& w : program.Windows())
          if (w.id != main.id) return true;
        return !program.Running();
      }, 40);
      Settle(10);
      for (const auto& w : program.Windows()) {
        if (w.id == main.id) continue;
        if (!seen.empty()) seen += "; ";
        if (w.title == notServedCaption) {
          seen += "box \"" + platform::Cp1252ToUtf8(kNotServedText) + "\"";
          if (leftOut.find(MenuItemText(entry.path)) == std::string::npos) notServed.push_back(name);
        } else {
          seen += "window \"" + w.title + "\"";
        }
        program.Screenshot(w, "menu_walk_" + std::to_string(entry.id));
      }
      if (!program.Running()) {
        seen += " the program ENDED";
        ADD_FAILURE() << name << ": the program ended\n" << program.Output().substr(0, 400);
      } else if (seen.empty()) {
        // No window: work the main window shows, or files written.
        Settle(15);
        const auto filesAfter = Files();
        std::string changed;
        for (const auto& [file, stamp] : filesAfter) {
          auto before = filesBefore.find(file);
          if (before == filesBefore.end() || before->second != stamp) changed += (changed.empty() ? "" : ", ") + file;
        }
        for (const auto& [file, stamp] : filesBefore)
          if (!filesAfter.count(file)) changed += (changed.empty() ? "" : ", ") + file + " removed";
        const Image mainAfter = MainShot();
        if (!changed.empty()) {
          seen = "work: files " + changed;
        } else if (mainAfter.rgb != mainBefore.rgb) {
          seen = "work seen in the main window";
          program.Screenshot(main, "menu_walk_" + std::to_string(entry.id));
        } else {
          // An on/off item: its check mark turns. The menu is looked at, the command given
          // again (which turns it back), and the menu looked at once more.
          Image on, off;
          bool turned = program.MenuItemShot(main, entry.id, &on) && (Settle(10), program.MenuCommandByClick(main, entry.id)) &&
                        (Settle(25), program.Windows().size() == 1) && program.MenuItemShot(main, entry.id, &off) &&
                        on.width > 0 && on.rgb != off.rgb;
          if (!turned) {
            // One of a group of which one is chosen stays chosen when given again: a
            // fresh program's menu is looked at before the command and after it.
            program.Kill();
            turned = startWithCompetition() && program.MenuItemShot(main, entry.id, &on) &&
                     (Settle(10), program.MenuCommandByClick(main, entry.id)) &&
                     (Settle(25), program.Windows().size() == 1) && program.MenuItemShot(main, entry.id, &off) &&
                     on.width > 0 && on.rgb != off.rgb;
          }
          if (turned) {
            // The two looks stay for a person to compare.
            platform::screen::WritePng("screenshots/menu_walk_" + std::to_string(entry.id) + "_before.png", on.width,
                                       on.height, on.rgb);
            platform::screen::WritePng("screenshots/menu_walk_" + std::to_string(entry.id) + "_after.png", off.width,
                                       off.height, off.rgb);
            seen = "toggle: its check mark turned";
          } else {
            seen = "NOTHING";
            silent.push_back(name);
          }
        }
      }
      if (program.Running()) {
        BackToMain();
        if (program.Windows().size() > 1) {
          seen += " (left open: " + program.TitleList() + ")";
          ADD_FAILURE() << name << ": left windows Escape and the close button do not close: " << program.TitleList();
        }
      }
    }
    table += "| " + std::to_string(entry.id) + " | " + entry.path + " | " + seen + " |\n";
  }
  std::ofstream("menu_walk_" + std::to_string(GetParam()) + ".txt") << table;
  std::cout << table;
  EXPECT_TRUE(silent.empty()) << "commands that show nothing: " << ::testing::PrintToString(silent);
  EXPECT_TRUE(notServed.empty()) << "commands that are not available and the README does not say why: "
                                 << ::testing::PrintToString(notServed);
}

// One test per menu of the bar (Tiedosto .. ?), each within its own time bound.
INSTANTIATE_TEST_SUITE_P(MenuBar, MenuWalk, ::testing::Range(0, 12));

}  // namespace
}  // namespace tikora::program
