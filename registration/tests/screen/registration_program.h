// The real program, the tikora binary, over a competition of the test's own, as the
// registration rooms' screen tests drive it: the competition a test builds saved in a
// home where the program starts on it with the shipped settings (printing into a file:
// no printer waits on a test's server), clicks and typing at a dialog's controls, and
// the running competition read back from its interim save (F2). One program in a test's
// home (RegistrationProgramTest), or two (two_workstations.h).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/tests/real_program.h"
#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/service_hooks.h"
#include "core/text_utils.h"
#include "services/class_selection.h"
#include "services/time_list.h"
#include "platform/ini.h"
#include "platform/tests/temp_dir.h"
#include "platform/window/dialog.h"
#include "platform/tests/source_tree.h"

namespace tikora::program {

// `home`'s Tikora.ini: the shipped settings, printing into tuloste.txt beside it, then
// what `more` writes into it. Its path.
inline std::string WriteShippedSettings(const std::filesystem::path& home,
                                        const std::function<void(const std::string& ini)>& more = {}) {
  const std::string ini = (home / "Tikora.ini").string();
  std::filesystem::copy_file(std::filesystem::path(::tikora::test::SourceRoot()) / "share" / "Tikora.ini", ini,
                             std::filesystem::copy_options::overwrite_existing);
  platform::ProfileWriteString("Tulostus", "Tiedosto", (home / "tuloste.txt").string(), ini);
  if (more) more(ini);
  return ini;
}

// The competition `build` makes, saved as `file`; the tables are left empty. False when
// it was not saved. The time list is emptied too: a reset of the event keeps its rows, and
// the saves an earlier test read in would leave theirs in this file.
inline bool SaveBuiltCompetition(const std::function<void()>& build, const std::filesystem::path& file) {
  // A competition made anew, as the program's new competition: what a save read in here
  // before left in this process (its standing stamps above all, which a save writes
  // beside the file) would start the program on another competition's state.
  ClearRoomsOfCompetition();
  Event().Reset();
  Times().Reset();
  build();
  const bool saved = SaveCompetitionFile(file.string()) >= 0;
  Event().Reset();
  return saved;
}

// F2 at `program`'s main window, pressed up to `attempts` times, each waited on for
// `polls`: true once its interim save is there. It is written to a temporary file and
// renamed, so once it is there it is whole.
inline bool WriteInterimSave(RealProgram& program, const XWindow& main, int attempts = 1, int polls = 300) {
  const std::filesystem::path save = program.Home() / "valitalletus.tmp";
  std::filesystem::remove(save);
  for (int attempt = 0; attempt < attempts; ++attempt) {
    program.Focus(main);
    program.Key(XK_F2);
    if (program.WaitUntil([&] { return std::filesystem::exists(save); }, polls)) return true;
  }
  return false;
}

// The competitor or class of the open competition with the name; -1 when none has it.
inline int FindCompetitorNamed(const std::string& name) {
  for (int i = 0; i < Event().CompetitorCount(); ++i)
    if (TrimmedField(CompetitorAt(i).name.data(), static_cast<int>(CompetitorAt(i).name.size())) == name) return i;
  return -1;
}
inline int FindClassNamed(const std::string& name) {
  for (int c = 1; c <= Event().ClassCount(); ++c)
    if (TrimmedField(ClassAt(c).name.data(), static_cast<int>(ClassAt(c).name.size())) == name) return c;
  return -1;
}

// A test of one program in a home of its own: skipped where no X server runs.
class RegistrationProgramTest : public ::testing::Test {
 protected:
  // Screenshots of a window that did not come or go are named from `shots`.
  explicit RegistrationProgramTest(std::string shots) : shots_(std::move(shots)) {}

  void SetUp() override {
    if (!XServer::Get().Ready()) GTEST_SKIP() << XServer::Get().Why();
  }
  void TearDown() override {
    program_.Kill();
    Event().Reset();
  }

  // The competition `build` makes, saved as kisa.dat in the home, the shipped settings
  // with what `ini` writes, and the program started on it with `environment`.
  void StartOn(const std::function<void()>& build, const std::function<void(const std::string& ini)>& ini = {},
               const std::vector<std::string>& environment = {}) {
    competition_ = home_.File("kisa.dat");
    ASSERT_TRUE(SaveBuiltCompetition(build, competition_));
    WriteShippedSettings(home_.path(), ini);
    std::string why;
    ASSERT_TRUE(program_.Start(home_.path(), {competition_}, environment, &why)) << why;
    main_ = program_.WaitForWindow(competition_);
    if (!main_) program_.ScreenshotAll(shots_ + "_no_main_window");
    ASSERT_TRUE(main_) << program_.Output();
  }

  // A menu command as the operator gives it: Alt and the menu's letter, Down to the item,
  // Enter. False when Alt opened no menu.
  bool Menu(KeySym letter, int downs) {
    program_.Focus(main_);
    program_.Key(letter, Mod1Mask);
    if (!program_.WaitUntil([&] { return program_.OpenPopups() > 0; }, 150)) return false;
    for (int i = 0; i < downs; ++i) program_.Key(XK_Down);
    program_.Key(XK_Return);
    return true;
  }

  // Gives the program a number of polls to handle what it was given: a click is not
  // queued behind keys the program still holds.
  void Settle(int polls = 15) {
    program_.WaitUntil([] { return false; }, polls);
  }

  // Waits until no window has `title`; the whole screen is kept when one stays.
  bool Gone(const std::string& title, const std::string& shot) {
    if (program_.WaitForWindowGone(title, 500)) return true;
    program_.ScreenshotAll(shot);
    return false;
  }

  XWindow WaitFor(const std::string& title) {
    XWindow w = program_.WaitForWindow(title);
    if (!w) {
      program_.ScreenshotAll(shots_ + "_missing_window");
      ADD_FAILURE() << "no window \"" << title << "\"; windows: " << program_.TitleList() << "\n"
                    << program_.Output();
    }
    return w;
  }

  // The box titled `title`, shot as `shot` and answered with Enter (its default button);
  // false when it did not come or did not go.
  bool EnterOn(const std::string& title, const std::string& shot) {
    XWindow box = WaitFor(title);
    if (!box) return false;
    Settle(10);
    program_.Screenshot(box, shot);
    program_.Focus(box);
    program_.Key(XK_Return);
    return Gone(title, shot + "_stays");
  }

  // A click on control `id` of the dialog (with `nearTop` in its first line: a list's
  // first row).
  void ClickAt(const XWindow& w, const platform::DialogTemplate& t, int id, bool nearTop = false) {
    int x = 0, y = 0;
    ASSERT_TRUE(RealProgram::TemplatePoint(t, id, &x, &y, nearTop)) << t.name << " has no control " << id;
    Settle();
    program_.Click(w, x, y);
    Settle();
  }

  // A click into the edit and the text typed where the click left the caret.
  void TypeInto(const XWindow& w, const platform::DialogTemplate& t, int id, const std::string& utf8) {
    ClickAt(w, t, id);
    program_.Type(utf8);
  }

  // The edit's text typed anew: a click into it, everything in it deleted, the text typed.
  void TypeOver(const XWindow& w, const platform::DialogTemplate& t, int id, const std::string& utf8) {
    ClickAt(w, t, id);
    program_.Key(XK_a, ControlMask);
    program_.Key(XK_BackSpace);
    program_.Type(utf8);
  }

  // A button of a row the program lays out along the window's foot (the class window's).
  void FootClick(const XWindow& w, const platform::DialogTemplate& t, int id) {
    int x = 0, y = 0;
    ASSERT_TRUE(RealProgram::FootButtonPoint(w, t, id, &x, &y));
    Settle();
    program_.Click(w, x, y);
    Settle();
  }

  // A property sheet's OK: the sheet's buttons sit at its bottom right, OK the first of
  // the three 80-pixel buttons.
  void SheetOk(const XWindow& sheet) {
    Settle();
    program_.Click(sheet, sheet.width - 6 - 252 + 40, sheet.height - 44 + 9 + 13);
    Settle();
  }

  // F2 writes the interim save; its competition is read back into this process.
  void ReadInterimSave() {
    ASSERT_TRUE(WriteInterimSave(program_, main_, 10, 200)) << "F2 wrote no interim save\n" << program_.Output();
    Event().Reset();
    ASSERT_GE(OpenCompetitionFile((home_.path() / "valitalletus.tmp").string()), 0);
  }

  tikora::testing::TempDir home_;
  std::string competition_;
  RealProgram program_;
  XWindow main_;

 private:
  std::string shots_;
};

}  // namespace tikora::program
