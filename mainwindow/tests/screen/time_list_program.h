// The real program started on a competition saved by the test, in a work folder of the
// test's own whose Tikora.ini sends printing to a file; what the program holds is read
// back from the interim save that F2 writes. Shared by the time list's real-program tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/tests/real_program.h"
#include "core/competition_file.h"
#include "core/event_data.h"
#include "platform/tests/temp_dir.h"
#include "services/time_list.h"

namespace tikora::program {

class TimeListProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XServer::Get().Ready()) GTEST_SKIP() << XServer::Get().Why();
  }
  // What was read back stays in this process's tables: the next test starts without it.
  void TearDown() override {
    Event().Reset();
    Times().Reset();
  }

  XWindow StartOn(const std::string& competition) {
    std::ofstream(home_.File("Tikora.ini"), std::ios::binary)
        << "[Tulostus]\r\nTiedosto=" << home_.File("tuloste.txt") << "\r\n";
    std::string why;
    EXPECT_TRUE(program_.Start(home_.path(), {competition}, {}, &why)) << why;
    XWindow main = program_.WaitForWindow("kisa.dat");
    EXPECT_TRUE(main) << program_.TitleList() << program_.Output();
    EXPECT_TRUE(program_.WaitForFile("Tikora.log", "Avaus: " + competition)) << program_.Output();
    program_.WaitUntil([] { return false; }, 25);
    return main;
  }

  // F2 writes the running competition into "valitalletus.tmp" with its time list; it is
  // read back into this process.
  bool ReadBackInterimSave(const XWindow& main) {
    const std::filesystem::path file = home_.path() / "valitalletus.tmp";
    const std::filesystem::path klo = home_.path() / "valitalletus.klo";
    for (int attempt = 0; attempt < 5; ++attempt) {
      std::filesystem::remove(file);
      std::filesystem::remove(klo);
      program_.Focus(main);
      program_.Key(XK_F2);
      if (program_.WaitUntil([&] {
            std::error_code ec;
            if (!std::filesystem::exists(file, ec) || !std::filesystem::exists(klo, ec)) return false;
            Event().Reset();
            Times().Reset();
            return OpenCompetitionFile(file.string()) > 0;
          }, 200))
        return true;
    }
    return false;
  }

  tikora::testing::TempDir home_;
  RealProgram program_;
};

}  // namespace tikora::program

