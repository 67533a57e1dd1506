// A race day of corrections in the real program, the `tikora` binary on the test's own X
// server, driven by menus, keys and clicks as an operator drives it. Bibs are shared:
// H21 runs 1-6, the relay's teams are 1 and 2 with legs 101-302 (the first leg's bib is
// 1xx), and N21 is drawn from 101. The day: entries at the desk into an undrawn class and
// one of them deleted, the draw of N21 onto bibs the relay holds, finishes given to H21 1,
// N21 101 and the relay's first leg 101, a save and "Uusinta-aloitus tälle kisalle", an
// accepted time corrected, another deleted and taken back from the timing history, the
// program killed and its rescue opened, the interim save reopened and saved under its
// own name, and the results printed (PDF), written as HTML and as CSV. What the program
// holds is read back from the interim save that F2 writes; each list is read back from
// its file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/tests/real_program.h"
#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/records.h"
#include "core/relay_teams.h"
#include "core/result_computation.h"
#include "core/text_utils.h"
#include "mainwindow/dialog_templates.h"
#include "mainwindow/file_commands.h"
#include "mainwindow/follow_windows.h"
#include "platform/tests/temp_dir.h"
#include "registration/licence_registration.h"
#include "registration/registration_ids.h"
#include "registration/relay_leg_classes.h"
#include "registration/relay_team_records.h"
#include "services/class_selection.h"
#include "services/dialog_templates.h"
#include "services/history_window.h"
#include "services/time_list.h"
#include "starts/draw_dialog.h"

namespace tikora::program {
namespace {

// "Siirrä talteen toiselle nimelle" of the Tiedosto menu.
constexpr int kSaveAs = 1015;

constexpr TimeValue H(int h, int m, int s) { return ((h * 60 + m) * 60 + s) * 100; }

// A record as the rows name it: class code, bib and leg.
using Holder = std::tuple<std::string, int, int>;
Holder HolderOf(int competitor) {
  const Competitor& c = CompetitorAt(competitor);
  return {TrimmedField(ClassAt(c.classIndex).code.data(), 6), c.bib, c.leg};
}
int Find(const Holder& holder) {
  for (int i = 0; i < Event().CompetitorCount(); ++i)
    if (HolderOf(i) == holder) return i;
  return -1;
}
int FindNamed(const std::string& cp1252) {
  for (int i = 0; i < Event().CompetitorCount(); ++i)
    if (TrimmedField(CompetitorAt(i).name.data(), 32) == cp1252) return i;
  return -1;
}

// The timed rows in list order with the records they are given to.
std::vector<std::pair<TimeValue, Holder>> Rows() {
  std::vector<std::pair<TimeValue, Holder>> rows;
  for (const TimeEntry* row = Times().head; row; row = row->next)
    if (row->HasTime() && row->InUse())
      rows.push_back({row->time, row->competitor >= 0 ? HolderOf(row->competitor) : Holder{"", -1, -1}});
  return rows;
}

// The line of `text` that holds `name`; empty when none does.
std::string LineWith(const std::string& text, const std::string& name) {
  const size_t at = text.find(name);
  if (at == std::string::npos) return {};
  const size_t from = text.rfind('\n', at), to = text.find('\n', at);
  return text.substr(from == std::string::npos ? 0 : from + 1,
                     to == std::string::npos ? std::string::npos : to - (from == std::string::npos ? 0 : from + 1));
}

// A result as the lists write it, to the second: "25.31" or "9.09.42" with dots,
// "25:31" or "9:09:42" with colons; the tenths after it vary by list.
bool HasResult(const std::string& line, TimeValue result) {
  const int seconds = static_cast<int>(result / 100);
  char dotted[24], colons[24];
  if (seconds >= 3600) {
    snprintf(dotted, sizeof dotted, "%d.%02d.%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    snprintf(colons, sizeof colons, "%d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  } else {
    snprintf(dotted, sizeof dotted, "%d.%02d", seconds / 60, seconds % 60);
    snprintf(colons, sizeof colons, "%d:%02d", seconds / 60, seconds % 60);
  }
  for (const char* form : {dotted, colons}) {
    // Not the tail of a longer time: "1.25.31" is no "25.31".
    for (size_t at = line.find(form); at != std::string::npos; at = line.find(form, at + 1))
      if (at == 0 || !(std::isdigit(static_cast<unsigned char>(line[at - 1])) || line[at - 1] == '.' || line[at - 1] == ':'))
        return true;
  }
  return false;
}

// The place a printed list's row begins with ("  2. Laine Lasse"); empty without one.
std::string PlaceOf(const std::string& line) {
  size_t at = line.find_first_not_of(' ');
  if (at == std::string::npos) return {};
  size_t end = at;
  while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) ++end;
  return end > at && end < line.size() && line[end] == '.' ? line.substr(at, end - at) : std::string();
}

// The fields of a CSV line split at ';' (the names of this day hold no delimiter).
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, ';')) {
    if (!field.empty() && field.back() == '\r') field.pop_back();
    fields.push_back(field);
  }
  return fields;
}

class CorrectionsRaceDay : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XServer::Get().Ready()) GTEST_SKIP() << XServer::Get().Why();
  }
  void TearDown() override {
    Event().Reset();
    Times().Reset();
    // The lists stay beside the screenshots for a person to read.
    std::error_code ec;
    std::filesystem::create_directories("screenshots", ec);
    for (const char* name : {"tulokset.csv", "tulokset.html", "tulokset.pdf.txt"})
      if (std::filesystem::exists(home_.File(name)))
        std::filesystem::copy_file(home_.File(name), std::string("screenshots/corrections_day_") + name,
                                   std::filesystem::copy_options::overwrite_existing, ec);
  }

  // The competition of the morning: H40 (undrawn, empty, first bib 51), N21 (undrawn,
  // three entries without bibs), H21 bibs 1-6 started from 10.00 at 30 s, three of them
  // at the finish already (bib 3 disqualified), and the relay with teams 1 and 2.
  std::string Competition() {
    Event().Reset();
    Times().Reset();
    FillField(ClassAt(0).name.data(), 35, "Kev\xe4tkisat");
    const int h40 = CreateClass(0, "H40", 0);
    ClassAt(h40).firstNumber = 51;
    ClassAt(h40).firstStart = H(11, 30, 0);
    ClassAt(h40).interval = 60;
    ClassAt(h40).parallel = 1;
    const int n21 = CreateClass(0, "N21", 0);
    for (const char* name : {"Ahonen Aino", "Berg Bea", "Carlsson Cia"}) AddCompetitor(n21, 0, name, false);
    ClassAt(n21).firstStart = H(11, 0, 0);
    ClassAt(n21).interval = 30;
    ClassAt(n21).parallel = 1;
    const int h21 = CreateClass(0, "H21", 0);
    ClassAt(h21).firstNumber = 1;
    ClassAt(h21).firstStart = H(10, 0, 0);
    ClassAt(h21).interval = 30;
    ClassAt(h21).parallel = 1;
    ClassAt(h21).flags[0] |= kClassDrawn;
    const char* names[] = {"Aalto Aki", "Laine Lasse", "Hylk\xf6 Hannu", "Virta Ville", "Nieminen Niko", "Koski Kari"};
    const TimeValue finishes[] = {0, H(10, 29, 0), H(10, 20, 0), H(10, 35, 0), 0, 0};
    for (int bib = 1; bib <= 6; ++bib) {
      const int i = AddCompetitor(h21, bib, names[bib - 1], false);
      SetStartTime(i, H(10, 0, 0) + 3000 * (bib - 1), false, false);
      if (finishes[bib - 1]) SetFinishTime(i, finishes[bib - 1], false);
      if (bib == 3) CompetitorAt(i).flags |= kFlagOutOfResults | kFlagDisqualified;
      RecomputeCompetitor(i);
    }
    const int relay = CreateClass(0, "VIESTI", 0);
    FillField(ClassAt(relay).name.data(), 35, "Viesti 3 x 5 km");
    ClassAt(relay).legs = 3;
    AddRelayLegClasses(relay);
    for (int team = 1; team <= 2; ++team) {
      std::vector<int16_t> members(8, -1);
      CheckRelayTeam(AddRelayTeam(relay, team, "Oulu", team == 1 ? "Oulu 1" : "Oulu 2", 0), members, 3);
      for (int16_t m : members)
        if (m >= 0) SetStartTime(m, H(10, 0, 0), false, false);
      if (team == 1) relayLeg_ = HolderOf(members[1]);
    }
    EXPECT_EQ(std::get<1>(relayLeg_), 101) << "the first leg's bib";
    const std::string path = home_.File("kisa.dat");
    EXPECT_GE(SaveCompetitionFile(path), 0);
    Event().Reset();
    Times().Reset();
    return path;
  }

  // Starts the program (no file: the rescue is offered); waits for the main window
  // whose title holds `title`.
  XWindow Start(const std::vector<std::string>& arguments, const std::string& title) {
    std::string why;
    EXPECT_TRUE(program_.Start(home_.path(), arguments, {"TIKORA_FILE_CHOOSER=fltk"}, &why)) << why;
    if (arguments.empty()) return {};
    XWindow main = program_.WaitForWindow(title);
    EXPECT_TRUE(main) << program_.TitleList() << program_.Output();
    program_.WaitUntil([] { return false; }, 25);
    return main;
  }

  // Runs a command of the Tiedosto menu with the mouse. A start without a file ends the
  // menu with the competitions last opened and saved, items that the template does not
  // hold; the walk counts them in.
  void FileMenuCommand(const XWindow& main, int commandId) {
    const MenuPath path = FindMenuPath(commandId);
    ASSERT_EQ(path.title, 0);
    ASSERT_EQ(path.steps.size(), 1u);
    ASSERT_TRUE(program_.MenuCommandByClick(main, commandId)) << program_.WalkFailure();
    Settle(10);
  }

  void Settle(int polls = 15) { program_.WaitUntil([] { return false; }, polls); }

  // F2 writes the running competition into "valitalletus.tmp" with its time list, which
  // is read back into this process. A list without rows writes no time-list file.
  bool ReadBack(const XWindow& main, bool rows = true) {
    const std::filesystem::path file = home_.path() / "valitalletus.tmp";
    const std::filesystem::path klo = home_.path() / "valitalletus.klo";
    for (int attempt = 0; attempt < 5; ++attempt) {
      std::filesystem::remove(file);
      std::filesystem::remove(klo);
      program_.Focus(main);
      program_.Key(XK_F2);
      if (program_.WaitUntil([&] {
            std::error_code ec;
            if (!std::filesystem::exists(file, ec) || (rows && !std::filesystem::exists(klo, ec))) return false;
            Event().Reset();
            Times().Reset();
            return OpenCompetitionFile(file.string()) > 0;
          }, 200))
        return true;
    }
    ADD_FAILURE() << "F2 wrote no interim save\n" << program_.Output();
    return false;
  }

  // The timed rows of the list as F2 writes them.
  size_t TimedRows(const XWindow& main) {
    program_.Key(XK_F2);
    if (!program_.WaitForFile("valitalletus.klo", "", 50)) return 0;
    return ReadBack(main) ? Rows().size() : 0;
  }

  XWindow Command(const XWindow& main, int commandId, std::string_view title) {
    if (!program_.MenuCommandByClick(main, commandId)) {
      ADD_FAILURE() << program_.WalkFailure();
      return {};
    }
    XWindow w = program_.WaitForWindow(title, 500);
    if (!w) ADD_FAILURE() << "no window \"" << title << "\": " << program_.TitleList();
    else program_.WaitUntilPainted(w);
    return w;
  }
  void ClickAt(const XWindow& w, std::string_view templateName, int id, bool nearTop = false) {
    const platform::DialogTemplate* t = platform::FindDialogTemplate(templateName);
    ASSERT_NE(t, nullptr) << templateName;
    int x = 0, y = 0;
    ASSERT_TRUE(RealProgram::TemplatePoint(*t, id, &x, &y, nearTop)) << templateName << " has no control " << id;
    Settle();
    program_.Click(w, x, y);
    Settle();
  }
  void TypeInto(const XWindow& w, std::string_view templateName, int id, const std::string& utf8) {
    ClickAt(w, templateName, id);
    ASSERT_TRUE(program_.WaitForKeyboard(w)) << "the keyboard never came to " << w.title;
    program_.Key(XK_a, ControlMask);
    program_.Key(XK_BackSpace);
    program_.Type(utf8);
  }
  // Kyllä of a question whose default is "Ei".
  void Yes(const std::string& title) {
    XWindow box = program_.WaitForWindow(title, 500);
    ASSERT_TRUE(box) << "no question \"" << title << "\": " << program_.TitleList();
    Settle(10);
    Shoot(box, "question");
    program_.ClickBoxButton(box, 0, 2);
    ASSERT_TRUE(program_.WaitForWindowGone(title, 500)) << title;
    Settle(25);
  }

  // A digit opens "Numerosyöttö"; the bib is typed there and Enter takes it. The shared
  // bib's question lists its holders in table order: row `row` is chosen. With `row` -1
  // the bib has one holder left without a time, and no question may come.
  void GiveBib(const XWindow& main, const std::string& bib, int row) {
    program_.Focus(main);
    program_.Type(bib.substr(0, 1));
    XWindow entry = program_.WaitForWindow("Numerosy", 250);
    ASSERT_TRUE(entry) << program_.TitleList();
    program_.Focus(entry);
    program_.Type(bib.substr(1));
    program_.Key(XK_Return);
    if (row < 0) {
      ASSERT_TRUE(program_.WaitForWindowGone("Numerosy", 250)) << program_.TitleList();
      EXPECT_FALSE(program_.FindWindow("Sama numero usealla kilpailijalla")) << "asked of one holder";
      Settle(10);
      return;
    }
    XWindow choice = program_.WaitForWindow("Sama numero usealla kilpailijalla", 250);
    ASSERT_TRUE(choice) << "the shared bib " << bib << " was given without a question; " << program_.TitleList();
    program_.WaitUntilPainted(choice);
    program_.Focus(choice);
    for (int k = 0; k < 3; ++k) program_.Key(XK_Up);
    for (int k = 0; k < row; ++k) program_.Key(XK_Down);
    Settle(5);
    Shoot(choice, "shared_bib_" + bib);
    program_.Key(XK_Return);
    ASSERT_TRUE(program_.WaitForWindowGone("Sama numero usealla kilpailijalla"));
    program_.WaitForWindowGone("Numerosy", 250);
    Settle(10);
  }

  // The text of the PDF files kept since the last look: in the working folder when the
  // program prints to a file, in the CUPS PDF printer's folder when it prints there.
  std::string NewPdfText() {
    const char* user = getenv("USER");
    std::vector<std::filesystem::path> folders = {home_.path(),
                                                  std::string("/var/spool/cups-pdf/") + (user && *user ? user : "root")};
    if (const char* d = getenv("TIKORA_CUPS_PDF_DIR"); d && *d) folders.back() = d;
    std::string text;
    for (const auto& folder : folders) {
      std::error_code ec;
      for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.path().extension() != ".pdf" || pdfsSeen_.count(entry.path().string())) continue;
        const std::string out = home_.File("tulokset.pdf.txt");
        const std::string command = "pdftotext -layout '" + entry.path().string() + "' '" + out + "' 2>/dev/null";
        if (std::system(command.c_str()) != 0) continue;  // still being written
        pdfsSeen_.insert(entry.path().string());
        text += RealProgram::ReadFile(out);
      }
    }
    return text;
  }
  void NotePdfsBefore() { NewPdfText(); }

  void Shoot(const XWindow& window, const std::string& name) {
    program_.WaitUntilPainted(window, 100);
    char prefix[40];
    snprintf(prefix, sizeof prefix, "corrections_day_%02d_", ++shot_);
    program_.Screenshot(window, prefix + name);
  }

  Holder relayLeg_;
  std::set<std::string> pdfsSeen_;
  int shot_ = 0;
  tikora::testing::TempDir home_;
  RealProgram program_;
};

TEST_F(CorrectionsRaceDay, CorrectionsOnSharedBibsReachTheResultLists) {
  const std::string competition = Competition();
  XWindow main = Start({competition}, "kisa.dat");
  ASSERT_TRUE(main);
  const Holder h21{"H21", 1, 0};
  const Holder h21Second{"H21", 2, 0};
  const Holder h21Fourth{"H21", 4, 0};

  // ---- entries at the desk into the undrawn H40, deleted again ------------------------
  // Eka and Toka take 51 and 52; Toka goes, then Eka: the class keeps its first bib and
  // start throughout, and the next entry takes 51 again.
  {
    using namespace registration_ids;
    XWindow desk = Command(main, kCmdRegistration, "Ilmoittautuminen");
    ASSERT_TRUE(desk);
    Settle(25);
    const auto enter = [&](const char* name) {
      TypeInto(desk, "LISENSSIT", kNameEdit, name);
      ClickAt(desk, "LISENSSIT", kRegister);
      Settle(25);
    };
    // The class list's rows, the first under its top edge, the next a row lower.
    int x = 0, y = 0;
    ASSERT_TRUE(RealProgram::TemplatePoint(*platform::FindDialogTemplate("LISENSSIT"), kClassList, &x, &y, true));
    const auto remove = [&](int row, const std::string& shot) {
      Settle(10);
      program_.Click(desk, x, y + row * 15);
      Settle(25);
      Shoot(desk, shot);
      ClickAt(desk, "LISENSSIT", kDelete);
      ASSERT_NO_FATAL_FAILURE(Yes("Kilpailija poistetaan"));
    };
    enter("Eka Eero");
    enter("Toka Teemu");
    Shoot(desk, "desk_registered");
    ASSERT_NO_FATAL_FAILURE(remove(1, "desk_second_row"));
    ClickAt(desk, "LISENSSIT", kDone);
    ASSERT_TRUE(program_.WaitForWindowGone("Ilmoittautuminen", 500)) << program_.TitleList();
    ASSERT_TRUE(ReadBack(main, false));
    const int h40 = FindClassByCode("H40");
    ASSERT_GE(h40, 1);
    EXPECT_LT(FindNamed("Toka Teemu"), 0) << "the second row was deleted";
    ASSERT_GE(FindNamed("Eka Eero"), 0);
    EXPECT_EQ(CompetitorAt(FindNamed("Eka Eero")).classIndex, h40);
    EXPECT_EQ(CompetitorAt(FindNamed("Eka Eero")).bib, 51) << "the entries took bibs from the class's first bib";
    EXPECT_EQ(ClassAt(h40).firstNumber, 51);
    EXPECT_EQ(ClassAt(h40).firstStart, H(11, 30, 0)) << "an undrawn class keeps its first start";

    desk = Command(main, kCmdRegistration, "Ilmoittautuminen");
    ASSERT_TRUE(desk);
    Settle(25);
    ASSERT_NO_FATAL_FAILURE(remove(0, "desk_first_row"));
    enter("Kolmas Kalle");
    Shoot(desk, "desk_after_delete");
    ClickAt(desk, "LISENSSIT", kDone);
    ASSERT_TRUE(program_.WaitForWindowGone("Ilmoittautuminen", 500)) << program_.TitleList();
    ASSERT_TRUE(ReadBack(main, false));
    EXPECT_LT(FindNamed("Eka Eero"), 0);
    const int kolmas = FindNamed("Kolmas Kalle");
    ASSERT_GE(kolmas, 0);
    EXPECT_EQ(CompetitorAt(kolmas).bib, 51) << "the emptied class gave its own first bib again";
    EXPECT_EQ(ClassAt(h40).firstNumber, 51);
    EXPECT_EQ(ClassAt(h40).firstStart, H(11, 30, 0));
  }

  // ---- the draw of N21 from 101, which the relay's first legs wear ---------------------
  {
    using namespace draw_ids;
    XWindow dialog = Command(main, kCmdDrawDialog, "Arvonta");
    ASSERT_TRUE(dialog);
    ClickAt(dialog, "ARVONTA", kNext);  // from H40 to N21
    Settle(10);
    ASSERT_TRUE(program_.FillControl(dialog, "ARVONTA", kFirstBib, "101"));
    Shoot(dialog, "draw_n21");
    ClickAt(dialog, "ARVONTA", kDrawThis);
    XWindow ask = program_.WaitForWindow("Sama numero toisessa sarjassa", 500);
    ASSERT_TRUE(ask) << "the draw gave the relay's bibs without a word; " << program_.TitleList();
    ASSERT_NO_FATAL_FAILURE(Yes("Sama numero toisessa sarjassa"));
    Shoot(dialog, "draw_n21_drawn");
    ClickAt(dialog, "ARVONTA", kDone);
    ASSERT_TRUE(program_.WaitForWindowGone("Arvonta", 500)) << program_.TitleList();
    ASSERT_TRUE(ReadBack(main, false));
    const int n21 = FindClassByCode("N21");
    std::vector<int> bibs;
    for (int i = 0; i < Event().CompetitorCount(); ++i)
      if (CompetitorAt(i).classIndex == n21) {
        bibs.push_back(CompetitorAt(i).bib);
        EXPECT_GT(CompetitorAt(i).startTime, 0) << "drawn with a start";
      }
    std::sort(bibs.begin(), bibs.end());
    EXPECT_EQ(bibs, (std::vector<int>{101, 102, 103}));
    ASSERT_GE(Find(relayLeg_), 0) << "the relay's first leg keeps 101";
  }
  const Holder n21{"N21", 101, 0};

  // ---- three finishes: F10 takes the times, the bibs are typed, F1 accepts them ---------
  // Each F10 is given until its row is in the list; only one that brought no row is
  // pressed again. (A loaded program adds the row a while after the key: a count taken
  // before it came asked for a fourth time.)
  size_t timed = TimedRows(main);
  for (int attempt = 0; attempt < 20 && timed < 3; ++attempt) {
    const size_t before = timed;
    program_.Focus(main);
    program_.Key(XK_F10);
    program_.WaitUntil([&] { return (timed = TimedRows(main)) > before; }, 10);
  }
  ASSERT_EQ(TimedRows(main), 3u);
  const std::vector<TimeValue> taken = [] {
    std::vector<TimeValue> t;
    for (const auto& [time, holder] : Rows()) t.push_back(time);
    return t;
  }();
  // Bib 1: H21 1 and the relay's team 1, H21 first. Bib 101: N21's and the relay's first
  // leg, N21 first; typed again it is asked again (N21 101 holding its row), and the
  // relay's first leg is chosen.
  ASSERT_NO_FATAL_FAILURE(GiveBib(main, "1", 0));
  ASSERT_NO_FATAL_FAILURE(GiveBib(main, "101", 0));
  ASSERT_NO_FATAL_FAILURE(GiveBib(main, "101", 1));
  program_.Focus(main);
  program_.Key(XK_Prior);
  for (int k = 0; k < 3; ++k) {
    program_.Key(XK_F1);
    Settle(10);
    // H21's others finished in half an hour; a time of the keyboard at the clock of the
    // day stands far from them, and F1 asks before it gives it.
    if (k == 0 && program_.WaitForWindow("Varmista", 100)) {
      ASSERT_NO_FATAL_FAILURE(Yes("Varmista"));
    }
  }
  ASSERT_TRUE(ReadBack(main));
  const std::vector<std::pair<TimeValue, Holder>> given = {{taken[0], h21}, {taken[1], n21}, {taken[2], relayLeg_}};
  ASSERT_EQ(Rows(), given) << "the rows given";
  for (const auto& [time, holder] : given) {
    const int i = Find(holder);
    ASSERT_GE(i, 0);
    EXPECT_EQ(CompetitorAt(i).finishTime, time) << std::get<0>(holder) << " " << std::get<1>(holder);
  }
  const TimeValue n21Start = CompetitorAt(Find(n21)).startTime;
  EXPECT_EQ(CompetitorAt(Find({"H21", 1, 0})).bib, 1);
  Shoot(main, "rows_given");

  // ---- saved, and started over with "Uusinta-aloitus tälle kisalle" ---------------------
  std::filesystem::remove(home_.path() / "kisa.klo");
  ASSERT_TRUE(program_.MenuCommandByClick(main, kCmdSaveAgain)) << program_.WalkFailure();
  ASSERT_TRUE(program_.WaitForFile("kisa.klo", ";")) << program_.Output();
  ASSERT_TRUE(program_.MenuCommandByClick(main, kCmdRestartCompetition)) << program_.WalkFailure();
  ASSERT_NO_FATAL_FAILURE(Yes("Varmistus"));
  main = program_.WaitForWindow("kisa.dat");
  ASSERT_TRUE(main) << program_.TitleList();
  ASSERT_TRUE(ReadBack(main));
  EXPECT_EQ(Rows(), given) << "after Uusinta-aloitus";

  // ---- "Ajan muutos" on H21 1's accepted time -------------------------------------------
  // Page Up to the first row (Home would start the view over without the given rows);
  // the pointer over the time part of the rows, so that Enter corrects.
  const TimeValue corrected = H(10, 25, 31) + 40;
  program_.Focus(main);
  program_.Key(XK_Prior);
  program_.Move(main, 20, main.height / 2);
  Settle(10);
  program_.Key(XK_Return);
  XWindow correction = program_.WaitForWindow("Ajan muutos", 500);
  ASSERT_TRUE(correction) << program_.TitleList();
  Shoot(correction, "correction");
  program_.Focus(correction);
  program_.Type("10.25.31,40\n");
  ASSERT_TRUE(program_.WaitForWindowGone("Ajan muutos"));
  Settle(10);
  ASSERT_TRUE(ReadBack(main));
  std::vector<std::pair<TimeValue, Holder>> want = {{corrected, h21}, {taken[1], n21}, {taken[2], relayLeg_}};
  EXPECT_EQ(Rows(), want) << "the corrected row in its time order";
  EXPECT_EQ(CompetitorAt(Find(h21)).finishTime, corrected);
  EXPECT_EQ(CompetitorAt(Find(h21)).totalTime, corrected - H(10, 0, 0)) << "the result recomputed";
  EXPECT_EQ(CompetitorAt(Find(n21)).finishTime, taken[1]) << "N21 101 untouched";
  EXPECT_EQ(CompetitorAt(Find(relayLeg_)).finishTime, taken[2]) << "the relay's 101 untouched";

  // ---- N21 101's accepted time deleted (Del, Kyllä) and taken back from the history -----
  program_.Focus(main);
  program_.Key(XK_Prior);
  Settle(5);
  program_.Key(XK_Down);
  Settle(5);
  program_.Key(XK_Delete);
  ASSERT_NO_FATAL_FAILURE(Yes("Pois"));
  ASSERT_TRUE(ReadBack(main));
  EXPECT_EQ(Rows(), (std::vector<std::pair<TimeValue, Holder>>{want[0], want[2]})) << "N21 101's row went";
  EXPECT_EQ(CompetitorAt(Find(n21)).finishTime, 0) << "and its finish with it";
  EXPECT_EQ(CompetitorAt(Find(n21)).totalTime, 0);
  EXPECT_EQ(CompetitorAt(Find(relayLeg_)).finishTime, taken[2]) << "not the relay's 101";

  ASSERT_TRUE(program_.MenuCommandByClick(main, CmdToggleJournal)) << program_.WalkFailure();
  XWindow journal = program_.WaitForWindow("Ajanoton historiaa");
  ASSERT_TRUE(journal) << program_.TitleList();
  Shoot(journal, "history");
  int x = 0, y = 0;
  ASSERT_TRUE(RealProgram::TemplatePoint(*HistoryDialogTemplate(), kHistoryList, &x, &y, true));
  program_.Click(journal, x, y, 1, true);
  ASSERT_TRUE(program_.WaitUntil([&] {
    if (!ReadBack(main)) return false;
    const int i = Find(n21);
    return i >= 0 && CompetitorAt(i).finishTime == taken[1];
  }, 20)) << "the deleted time did not come back to N21 101";
  EXPECT_EQ(Rows(), want) << "the row back, given to N21 101";
  program_.Close(journal);
  program_.WaitForWindowGone("Ajanoton historiaa", 250);

  // ---- the program killed with work unsaved; the rescue opened at the next start -------
  program_.Signal(SIGTERM);
  ASSERT_TRUE(program_.WaitForExit()) << "the program did not end on SIGTERM";
  Start({}, "");
  // The competitions opened and saved above stand at the end of the Tiedosto menu now.
  EXPECT_GT(program_.RecentFileItems(), 0);
  ASSERT_TRUE(program_.WaitForWindow("Pelastettu kilpailu", 500)) << "no rescue offered; " << program_.TitleList();
  ASSERT_NO_FATAL_FAILURE(Yes("Pelastettu kilpailu"));
  main = program_.WaitForWindow("kisa.dat");
  ASSERT_TRUE(main) << program_.TitleList();
  Settle(25);
  Shoot(main, "time_list_after_rescue");
  ASSERT_TRUE(ReadBack(main));
  EXPECT_EQ(Rows(), want) << "after the rescue every row on its own record";
  EXPECT_EQ(CompetitorAt(Find(h21)).finishTime, corrected);
  EXPECT_EQ(CompetitorAt(Find(n21)).finishTime, taken[1]);
  EXPECT_EQ(CompetitorAt(Find(relayLeg_)).finishTime, taken[2]);

  // ---- the interim save reopened and saved under the competition's own name ------------
  ASSERT_NO_FATAL_FAILURE(FileMenuCommand(main, kCmdOpenInterimSave));
  ASSERT_NO_FATAL_FAILURE(Yes("Varmistus"));
  main = program_.WaitForWindow("valitalletus.tmp");
  ASSERT_TRUE(main) << program_.TitleList();
  ASSERT_NO_FATAL_FAILURE(FileMenuCommand(main, kSaveAs));
  XWindow chooser = program_.WaitForWindow("Tilanne talteen");
  ASSERT_TRUE(chooser) << program_.TitleList();
  Shoot(chooser, "save_as_proposal");
  program_.Focus(chooser);
  program_.Key(XK_Return);  // the proposed name
  XWindow question;
  ASSERT_TRUE(program_.WaitUntil([&] {
    for (const XWindow& w : program_.Windows())
      if (w.title.find("Tilanne talteen") != std::string::npos && w.id != chooser.id) question = w;
    return static_cast<bool>(question);
  }, 500)) << "the proposal was not the competition's own file; " << program_.TitleList();
  program_.ClickBoxButton(question, 0, 2);
  main = program_.WaitForWindow("kisa.dat", 500);
  ASSERT_TRUE(main) << "saved under another name; " << program_.TitleList();
  EXPECT_EQ(main.title.find(".tmp"), std::string::npos) << main.title;
  Settle(25);
  Event().Reset();
  Times().Reset();
  ASSERT_GT(OpenCompetitionFile(home_.File("kisa.dat")), 0);
  EXPECT_EQ(Rows(), want) << "kisa.dat as Save As wrote it";

  // What the lists must show: in H21 Aalto first (25.31,4), Laine second (28.30,0),
  // Virta third (33.30,0), Hylkö disqualified without a place or result; N21 101 first
  // with the time taken back from the history; the relay's first leg 101 with its time.
  const std::string aalto = "Aalto Aki", laine = "Laine Lasse", virta = "Virta Ville", hylko = "Hylk\xc3\xb6 Hannu";
  const int n21Index = Find(n21);
  ASSERT_GE(n21Index, 0);
  const std::string n21Name = platform::Cp1252ToUtf8(TrimmedField(CompetitorAt(n21Index).name.data(), 32));
  const TimeValue n21Result = taken[1] - n21Start;
  const TimeValue legResult = taken[2] - H(10, 0, 0);
  Event().Reset();
  Times().Reset();
  // The rows of a printed list (PDF or HTML page) for the competitors looked at.
  const auto checkRows = [&](const std::string& text, const std::string& what) {
    SCOPED_TRACE(what);
    const struct {
      std::string name;
      std::string place;
      TimeValue result;
    } rows[] = {{aalto, "1", corrected - H(10, 0, 0)},
                {laine, "2", H(0, 28, 30)},
                {virta, "3", H(0, 33, 30)},
                {n21Name, "1", n21Result},
                {"Oulu", "1", legResult}};
    for (const auto& r : rows) {
      const std::string line = LineWith(text, r.name);
      EXPECT_EQ(PlaceOf(line), r.place) << r.name << ": " << line << "\n" << text;
      EXPECT_TRUE(HasResult(line, r.result)) << r.name << ": " << line;
    }
    const std::string out = LineWith(text, hylko);
    EXPECT_FALSE(out.empty()) << "the disqualified is listed\n" << text;
    EXPECT_EQ(PlaceOf(out), "") << "the disqualified takes no place: " << out;
    EXPECT_FALSE(HasResult(out, H(0, 19, 0))) << "nor a result: " << out;
  };

  // ---- H21 followed on the screen from Aalto's row (S), for a person to look at --------
  {
    program_.Focus(main);
    program_.Key(XK_Prior);
    Settle(5);
    program_.Type("s");
    XWindow follow = program_.WaitForWindow("Seuranta", 500);
    ASSERT_TRUE(follow) << "S on the row followed nobody; " << program_.TitleList();
    // "Kaikki": the whole class with its places.
    int x = 0, y = 0;
    ASSERT_TRUE(RealProgram::TemplatePoint(*CompetitorFollowTemplate(), kFollowAllBox, &x, &y));
    program_.Click(follow, x, y);
    Settle(25);
    Shoot(follow, "results_on_screen");
    program_.Close(follow);
    ASSERT_TRUE(program_.WaitForWindowGone("Seuranta", 500));
  }

  // ---- results printed ------------------------------------------------------------------
  {
    NotePdfsBefore();
    XWindow lists = Command(main, 40030, "Tulosteet");
    ASSERT_TRUE(lists);
    program_.ClickControl(lists, "LAAJAT_TULOSTEET",
                          RealProgram::ControlId("LAAJAT_TULOSTEET", "&Sarjojen l\xc3\xa4ht\xc3\xb6j\xc3\xa4rjestyksess\xc3\xa4"));
    XWindow choice = program_.WaitForWindow("Sarjojen valinta", 250);
    ASSERT_TRUE(choice) << program_.TitleList();
    program_.ClickControl(choice, "VALINTA_BOXIT", RealProgram::ControlId("VALINTA_BOXIT", "&Kaikki"));
    Settle(10);
    program_.ClickControl(choice, "VALINTA_BOXIT", RealProgram::ControlId("VALINTA_BOXIT", "&Hyv\xc3\xa4ksy valinta"));
    ASSERT_TRUE(program_.WaitForWindowGone("Sarjojen valinta", 250));
    Shoot(lists, "results_window");
    program_.ClickControl(lists, "LAAJAT_TULOSTEET", RealProgram::ControlId("LAAJAT_TULOSTEET", "&Tulosta"));
    Settle(10);
    // The document ends when the dialog lets the printer go; a list kept as a file is
    // told in a box "Tulostus".
    std::string printed;
    program_.WaitUntil([&] {
      for (const auto& w : program_.Windows())
        if (w.id != main.id && w.title != "Tulostus") {
          program_.Focus(w);
          program_.Key(XK_Escape);
        }
      if (XWindow box = program_.FindWindow("Tulostus")) {
        program_.Focus(box);
        program_.Key(XK_Return);
      }
      printed += NewPdfText();
      return !printed.empty() && program_.Windows().size() == 1;
    }, 1000);
    ASSERT_FALSE(printed.empty()) << "no results list was printed";
    checkRows(printed, "the printed results");
  }

  // ---- results as HTML --------------------------------------------------------------------
  {
    ASSERT_TRUE(program_.MenuCommandByClick(main, 40191)) << program_.WalkFailure();
    XWindow choice = program_.WaitForWindow("Sarjojen valinta", 250);
    ASSERT_TRUE(choice) << program_.TitleList();
    program_.ClickControl(choice, "VALINTA_BOXIT", RealProgram::ControlId("VALINTA_BOXIT", "&Kaikki"));
    Settle(10);
    program_.ClickControl(choice, "VALINTA_BOXIT", RealProgram::ControlId("VALINTA_BOXIT", "&Hyv\xc3\xa4ksy valinta"));
    program_.WaitForWindowGone("Sarjojen valinta", 250);
    XWindow chooser;
    ASSERT_TRUE(program_.WaitUntil([&] {
      for (const auto& w : program_.Windows())
        if (w.id != main.id) chooser = w;
      return static_cast<bool>(chooser);
    }, 250)) << "no file chooser for the HTML results";
    program_.Focus(chooser);
    program_.Key(XK_a, ControlMask);
    program_.Type(home_.File("tulokset.html") + "\n");
    ASSERT_TRUE(program_.WaitForFile("tulokset.html", "</HTML>", 250)) << "no HTML page was written";
    program_.WaitUntil([&] { return program_.Windows().size() == 1; }, 100);
    // The page's text without its tags; its lists are preformatted, a row to a line.
    const std::string html = RealProgram::ReadFile(home_.File("tulokset.html"));
    ASSERT_NE(html.find("charset=utf-8"), std::string::npos);
    std::string text;
    bool inTag = false;
    for (char c : html) {
      if (c == '<') inTag = true;
      else if (c == '>') inTag = false;
      else if (!inTag) text += c;
    }
    checkRows(text, "the HTML results");
  }

  // ---- results as CSV ("CSV-tulokset") -------------------------------------------------
  {
    XWindow csv = Command(main, 40077, "Kilpailun tulokset CSV-tiedostoon");
    ASSERT_TRUE(csv);
    const platform::DialogTemplate* t = platform::FindDialogTemplate("CSV_HISTO");
    ASSERT_NE(t, nullptr);
    int edit = 0;
    for (size_t i = 1; i < t->controls.size(); ++i)
      if (t->controls[i].text == "&Hae") edit = t->controls[i - 1].id;
    int ex = 0, ey = 0;
    ASSERT_TRUE(RealProgram::ControlCentre("CSV_HISTO", edit, &ex, &ey));
    program_.FillAt(csv, ex, ey, home_.File("tulokset.csv"));
    program_.ClickControl(csv, "CSV_HISTO", RealProgram::ControlId("CSV_HISTO", "&Kaikki"));
    Settle(5);
    Shoot(csv, "results_csv");
    program_.ClickControl(csv, "CSV_HISTO", RealProgram::ControlId("CSV_HISTO", "&Tulosta n\xc3\xa4m\xc3\xa4"));
    ASSERT_TRUE(program_.WaitForFile("tulokset.csv", "", 250)) << "no CSV file was written";
    Settle(25);
    const std::string text = RealProgram::ReadFile(home_.File("tulokset.csv"));
    const std::string page = text.find(platform::Utf8ToCp1252(hylko)) != std::string::npos
                                 ? platform::Cp1252ToUtf8(text) : text;
    // A row's place is the field after its result.
    const auto placeAfter = [](const std::string& line, TimeValue result) {
      const std::vector<std::string> f = Fields(line);
      for (size_t k = 0; k + 1 < f.size(); ++k)
        if (HasResult(f[k], result)) return f[k + 1];
      return std::string("?");
    };
    const struct {
      std::string name;
      std::string place;
      TimeValue result;
    } rows[] = {{aalto, "1", corrected - H(10, 0, 0)},
                {laine, "2", H(0, 28, 30)},
                {virta, "3", H(0, 33, 30)},
                {n21Name, "1", n21Result},
                {"VIEST1;U;101;", "1", legResult}};
    for (const auto& r : rows) {
      const std::string line = LineWith(page, r.name);
      EXPECT_EQ(placeAfter(line, r.result), r.place) << r.name << ": " << line << "\n" << page;
    }
    // The disqualified row ends at its status: no place after it.
    std::string out = LineWith(page, hylko);
    if (!out.empty() && out.back() == '\r') out.pop_back();
    ASSERT_GE(out.size(), 5u) << page;
    EXPECT_EQ(out.substr(out.size() - 5), ";DSQ;") << "the disqualified takes no place: " << out;
    // The window after the list: whatever box is left is answered, the dialog closed.
    for (int k = 0; k < 5 && program_.Windows().size() > 1; ++k) {
      XWindow other;
      for (const auto& w : program_.Windows())
        if (w.id != main.id && (!other || w.width * w.height < other.width * other.height)) other = w;
      program_.Focus(other);
      program_.Key(XK_Escape);
      Settle(10);
    }
  }
}

}  // namespace
}  // namespace tikora::program
