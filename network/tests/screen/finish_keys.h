// Finishes typed at a real program's main window, and what its saves and log tell.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/tests/real_program.h"

namespace tikora::program {

// At A's main window: F10 takes a time, the bib and Enter give it, F1 stores it.
// The time list takes the keys once it has been clicked.
inline void TakeKeyboard(RealProgram& a, const XWindow& main) {
  a.Focus(main);
  a.Click(main, main.width / 2, main.height / 2);
  a.WaitUntil([] { return false; }, 10);
}

// A slow A may take the keys on a row already given ("Aika on jo"): that bib again.
inline void Finish(RealProgram& a, const XWindow& main, int bib) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    a.Focus(main);
    a.WaitUntilPainted(main, 25);
    a.Key(XK_F10);
    a.WaitUntil([] { return false; }, 25);
    a.Key(XK_Down);
    a.WaitUntil([] { return false; }, 10);
    a.Type(std::to_string(bib));
    a.Key(XK_Return);
    a.WaitUntil([] { return false; }, 25);
    a.Key(XK_F1);
    a.WaitUntil([] { return false; }, 25);
    if (!a.AnswerBox("Aika on jo", XK_Escape, 40)) return;
  }
}

inline size_t Finished(const std::vector<std::string>& rows) {
  size_t n = 0;
  for (const std::string& row : rows)
    if (row.rfind("class ", 0) != 0 && row.find("finish=0 ") == std::string::npos) ++n;
  return n;
}

inline bool LogHas(const std::filesystem::path& home, const std::string& text) {
  return RealProgram::ReadFile(home / "Tikora.log").find(text) != std::string::npos;
}

}  // namespace tikora::program
