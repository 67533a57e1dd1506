// The real program, the tikora binary, over a small competition, for the window layer's
// screen tests: menus opened by Alt and their letter, a settle between steps, and where
// a window stands and whether it has the keyboard, as the X server sees it.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/tests/real_program.h"
#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "mainwindow/main_menu.h"
#include "platform/ini.h"
#include "platform/tests/temp_dir.h"

namespace tikora::program {

class ProgramFixture {
 public:
  ~ProgramFixture() { program_.Kill(); }

  // Faults the program reported on its standard error under the sanitizers.
  void ExpectNoSanitizerReport() {
    const std::string output = program_.Home().empty() ? std::string() : program_.Output();
    for (const char* fault : {"ERROR: AddressSanitizer", "runtime error:", "ERROR: LeakSanitizer"})
      EXPECT_EQ(output.find(fault), std::string::npos) << output;
  }

  // M21 with three finishers who have FIS codes, and the race information of the FIS
  // cover beside the competition file; the program started on it. The main window, or
  // none.
  XWindow StartOnCompetition() {
    competition_ = (home_.path() / "kisa.dat").string();
    Event().Reset();
    const int cls = CreateClass(0, "M21", 0);
    for (int bib : {1, 2, 3}) {
      const int i = AddCompetitor(cls, bib, "Virtanen " + std::to_string(bib), false);
      Competitor& c = CompetitorAt(i);
      const std::string fis = "342100" + std::to_string(bib);
      FillField(c.fisCode.data(), static_cast<int>(c.fisCode.size()), fis.c_str());
      FillField(c.nation.data(), static_cast<int>(c.nation.size()), "FIN");
      c.gender = 'M';
      c.yearOfBirth = 1995;
      c.startTime = 360000;
      c.finishTime = 360000 + 180000 + bib * 1000;
      c.totalTime = 180000 + bib * 1000;
    }
    EXPECT_GE(SaveCompetitionFile(competition_), 0);
    Event().Reset();
    const std::string info = (home_.path() / "kisa.txt").string();
    for (auto [key, value] : {std::pair{"PLACE", "Vuokatti"}, {"CODEX", "2345"}, {"SEASON", "2027"},
                              {"DAY", "14"}, {"MONTH", "1"}, {"Year", "2027"}, {"FISlist", "5"}})
      platform::ProfileWriteString("RACEINFO", key, value, info);
    std::string why;
    EXPECT_TRUE(program_.Start(home_.path(), {competition_}, {"TIKORA_FILE_CHOOSER=fltk"}, &why)) << why;
    return program_.WaitForWindow("kisa.dat");
  }

  // Alt and the letter of the menu holding `command`, Down to it (the arrows pass over
  // "Kilpailutiedoston luku", greyed once a competition is open), Enter.
  bool MenuByKeyboard(const XWindow& main, int command) {
    for (const auto& popup : MainMenuTemplate().items) {
      int downs = 0;
      bool found = false;
      for (const auto& item : popup.children) {
        if ((item.flags & platform::MF_SEPARATOR) || item.id == 1018) continue;
        ++downs;
        if (item.id == command) {
          found = true;
          break;
        }
      }
      const size_t amp = popup.text.find('&');
      if (!found || amp == std::string::npos) continue;
      program_.Focus(main);
      program_.Move(main, main.width / 2, main.height / 2);
      program_.Key(static_cast<KeySym>(std::tolower(static_cast<unsigned char>(popup.text[amp + 1]))), Mod1Mask);
      for (int k = 0; k < downs; ++k) program_.Key(XK_Down);
      program_.Key(XK_Return);
      return true;
    }
    return false;
  }

  // A window opened by a menu command, drawn and settled, with the keyboard given to it
  // as a click on it would.
  XWindow OpenByMenu(const XWindow& main, int command, std::string_view title) {
    EXPECT_TRUE(MenuByKeyboard(main, command)) << command;
    XWindow window = program_.WaitForWindow(title);
    if (window) {
      Settle();
      program_.Focus(window);
      program_.Move(window, window.width / 2, 5);
    }
    return window;
  }

  // Fills an edit of a dialog: a click into it, everything selected, the text typed over.
  // A window manager holds the click until it has looked at it, while keys pass straight
  // to the program: the typing waits until the click has arrived, and until the server
  // hands the keys to the dialog.
  bool Fill(const XWindow& dialog, std::string_view templateName, int id, std::string_view utf8) {
    if (!program_.ClickControl(dialog, templateName, id)) return false;
    Settle();
    EXPECT_TRUE(program_.WaitForKeyboard(dialog)) << "the keyboard never came to " << dialog.title;
    program_.Key(XK_a, ControlMask);
    program_.Key(XK_BackSpace);
    program_.Type(utf8);
    return true;
  }

  void Settle(int polls = 20) {
    for (int i = 0; i < polls; ++i) PollPause();
  }

  // The window's place among the screen's top-level windows (a window manager's frames
  // counted for what they hold), from the bottom: the higher, the nearer the operator.
  int StackPlace(::Window w) {
    Display* d = program_.XDisplay();
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    for (::Window at = w;; at = parent) {
      if (!XQueryTree(d, at, &root, &parent, &children, &count)) return -1;
      if (children) XFree(children);
      children = nullptr;
      if (parent == root) {
        w = at;
        break;
      }
    }
    if (!XQueryTree(d, root, &root, &parent, &children, &count)) return -1;
    int place = -1;
    for (unsigned i = 0; i < count; ++i)
      if (children[i] == w) place = static_cast<int>(i);
    if (children) XFree(children);
    return place;
  }

  // The server's keyboard is on `w` (or a window inside it).
  bool HasKeyboard(const XWindow& w) {
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(program_.XDisplay(), &focus, &revert);
    for (::Window at = focus; at;) {
      if (at == w.id) return true;
      ::Window root = 0, parent = 0, *children = nullptr;
      unsigned count = 0;
      if (!XQueryTree(program_.XDisplay(), at, &root, &parent, &children, &count)) return false;
      if (children) XFree(children);
      at = parent == root ? 0 : parent;
    }
    return false;
  }

  std::string Titles() { return program_.TitleList(); }

  tikora::testing::TempDir home_;
  RealProgram program_;
  std::string competition_;
};

}  // namespace tikora::program
