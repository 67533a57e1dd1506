// One real program, the tikora binary, in a home of its own, as the rooms' real-program
// tests start it: the shipped settings with printing into a file, the competition built
// in this process and saved into the home, the program started over it and its main
// window found. What a test changes in the settings and reads back goes through here.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/tests/real_program.h"
#include "core/competition_file.h"
#include "core/event_data.h"
#include "core/work_folder.h"
#include "platform/ini.h"
#include "platform/tests/temp_dir.h"
#include "results/tests/screen/real_program_steps.h"
#include "platform/tests/source_tree.h"

namespace tikora::program {

class ProgramHomeTest : public ::testing::Test {
 protected:
  // `shots` starts the names of the pictures taken when something does not come.
  explicit ProgramHomeTest(std::string shots = "real_program") : shots_(std::move(shots)) {}

  void SetUp() override {
    if (!XServer::Get().Ready()) GTEST_SKIP() << XServer::Get().Why();
  }
  void TearDown() override {
    program_.Kill();
    Event().Reset();
    SetWorkFolder("");
  }

  // The folder the program works in; a test may choose a folder below the temporary one
  // before it writes anything.
  const std::filesystem::path& Folder() const { return folder_; }
  void UseFolder(const std::string& below) {
    folder_ = home_.path() / below;
    std::filesystem::create_directories(folder_);
  }
  std::string Home(const std::string& name) const { return (folder_ / name).string(); }

  // The shipped settings (from TIKORA_SOURCE when set), printing into "tuloste.txt".
  void WriteShippedSettings() {
    std::error_code ec;
    std::filesystem::copy_file(std::filesystem::path(::tikora::test::SourceRoot()) / "share" / "Tikora.ini",
                               Home("Tikora.ini"), std::filesystem::copy_options::overwrite_existing, ec);
    ASSERT_FALSE(ec) << ec.message();
    Setting("Tulostus", "Tiedosto", Home("tuloste.txt"));
  }
  void Setting(const char* section, const char* key, const std::string& value) {
    platform::ProfileWriteString(section, key, value, Home("Tikora.ini"));
  }
  std::string Ini(const char* section, const char* key) const {
    return platform::ProfileGetString(section, key, "", Home("Tikora.ini"));
  }
  std::string Printed() const { return RealProgram::ReadFile(Home("tuloste.txt")); }
  std::string Log() const { return RealProgram::ReadFile(Home("Tikora.log")); }

  // The competition built so far saved as `name` in the home; this process holds none
  // afterwards. The path, or empty when it was not saved.
  std::string SaveCompetition(const std::string& name = "kisa.dat") {
    const std::string path = Home(name);
    const bool saved = SaveCompetitionFile(path) >= 0;
    EXPECT_TRUE(saved) << path;
    Event().Reset();
    return saved ? path : std::string();
  }

  // The program started over `file` (none: with no competition); its main window, whose
  // title holds `title` (the file's name by default), also kept as main_. Empty, with
  // the program's windows and output told and a picture of the screen, when it did not
  // come.
  XWindow StartOn(const std::string& file, const std::vector<std::string>& environment = {},
                  const std::string& title = {}) {
    std::string why;
    if (!program_.Start(folder_, file.empty() ? std::vector<std::string>{} : std::vector<std::string>{file},
                        environment, &why)) {
      ADD_FAILURE() << why;
      return {};
    }
    // A box at start would stand in the way: the wait ends at the first window.
    program_.WaitUntil([&] { return !program_.Windows().empty() || !program_.Running(); });
    main_ = program_.WaitForWindow(title.empty() ? std::filesystem::path(file).filename().string() : title);
    if (!main_) {
      program_.ScreenshotAll(shots_ + "_no_main_window");
      ADD_FAILURE() << "no main window: " << program_.TitleList() << "\n" << program_.Output();
    }
    return main_;
  }

  // F2 at the main window; the interim save read back into this process.
  bool ReadBackInterimSave() { return program::ReadBackInterimSave(program_, main_, folder_); }

  tikora::testing::TempDir home_;
  std::filesystem::path folder_ = home_.path();
  RealProgram program_;
  XWindow main_;
  std::string shots_;
};

}  // namespace tikora::program
