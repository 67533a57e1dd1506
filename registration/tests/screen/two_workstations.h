// Two real programs, the tikora binary twice, each on an X server of its own and each in
// a home of its own, started on the same competition: A sends its changes to B, which
// listens on loopback. A test works at A as an operator does and then compares the
// interim saves (F2) of both, read with the program's own reader in the test process.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/tests/real_program.h"
#include "registration/tests/screen/registration_program.h"
#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "services/class_selection.h"
#include "platform/ini.h"
#include "platform/socket.h"
#include "platform/tests/temp_dir.h"

namespace tikora::program {

// The lines of two descriptions, side by side where they differ, for a failure message.
inline std::string Differences(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::string out;
  for (const auto& line : a)
    if (std::find(b.begin(), b.end(), line) == b.end()) out += "  only at A: " + line + "\n";
  for (const auto& line : b)
    if (std::find(a.begin(), a.end(), line) == a.end()) out += "  only at B: " + line + "\n";
  return out;
}

class TwoWorkstations {
 public:
  // The competition `build` makes is saved into both homes under `root`; each home gets
  // the shipped settings, printing into a file, with its network role, and `settings`
  // is run on each settings file before the programs start. Empty when both came up,
  // else why not.
  std::string Start(const std::filesystem::path& root, const std::function<void()>& build,
                    const std::function<void(const std::string& ini)>& settings = {},
                    const std::vector<std::string>& environment = {}) {
    int error = 0;
    const platform::SocketHandle s = platform::ListenTcp(0, &error);
    const uint16_t port = platform::LocalPort(s);
    platform::CloseSocket(s);
    if (port == 0) return "no free port";
    homeA_ = root / "a";
    homeB_ = root / "b";
    for (const auto& home : {homeA_, homeB_}) {
      std::filesystem::create_directories(home);
      if (!SaveBuiltCompetition(build, home / "kisa.dat")) return "the competition was not saved";
      WriteShippedSettings(home, [&](const std::string& ini) {
        if (home == homeA_) {
          platform::ProfileWriteString("Network", "Active", "1", ini);
          platform::ProfileWriteString("Network", "Send_IP_1", "127.0.0.1:" + std::to_string(port) + " Open", ini);
        } else {
          platform::ProfileWriteString("Network", "Listening", "1", ini);
          platform::ProfileWriteString("Network", "Portti", std::to_string(port), ini);
        }
        if (settings) settings(ini);
      });
    }
    if (serverB_.Display().empty()) return "no second X server";
    std::string why;
    if (!serverB_.Run([&] { return b.Start(homeB_, {(homeB_ / "kisa.dat").string()}, environment, &why); }))
      return "B: " + why;
    if (!b.AnswerBox("VerkkoServer", XK_Return, 1500)) return "B: no started box\n" + b.Output();
    mainB = b.WaitForWindow("kisa.dat");
    if (!mainB) return "B: no main window " + b.TitleList() + b.Output();
    if (!a.Start(homeA_, {(homeA_ / "kisa.dat").string()}, environment, &why)) return "A: " + why;
    if (!a.AnswerBox("VerkkoClient", XK_Return, 1500)) return "A: no started box\n" + a.Output();
    mainA = a.WaitForWindow("kisa.dat");
    if (!mainA) return "A: no main window " + a.TitleList() + a.Output();
    return {};
  }

  ~TwoWorkstations() {
    a.Kill();
    b.Kill();
    Event().Reset();
  }

  // What the records of a saved competition carry, a line each: the classes in their
  // order with their counts, then the competitors by name, bib and class with their
  // times and flags, sorted (a record's place in the file is its own). Empty when the
  // file does not open.
  static std::vector<std::string> Describe(const std::filesystem::path& file) {
    std::vector<std::string> rows;
    Event().Reset();
    if (OpenCompetitionFile(file.string()) < 0) return rows;
    for (int cls = 1; cls <= Event().ClassCount(); ++cls) {
      const ClassRecord& c = ClassAt(cls);
      rows.push_back("class " + TrimmedField(c.code.data(), 6) + " athletes=" + std::to_string(c.athletes) +
                     " first=" + std::to_string(c.firstStart) + " interval=" + std::to_string(c.interval));
    }
    const size_t classes = rows.size();
    for (int i = 0; i < Event().CompetitorCount(); ++i) {
      const Competitor& c = CompetitorAt(i);
      rows.push_back(TrimmedField(c.name.data(), static_cast<int>(c.name.size())) + " bib=" + std::to_string(c.bib) +
                     " class=" + TrimmedField(ClassAt(c.classIndex).code.data(), 6) +
                     " club=" + TrimmedField(c.club.data(), static_cast<int>(c.club.size())) +
                     " start=" + std::to_string(c.startTime) + " finish=" + std::to_string(c.finishTime) +
                     " total=" + std::to_string(c.totalTime) + " flags=" + std::to_string(c.flags));
    }
    Event().Reset();
    std::sort(rows.begin() + static_cast<std::ptrdiff_t>(classes), rows.end());
    return rows;
  }

  // F2 at `program`: its interim save, described; empty when none was written.
  static std::vector<std::string> Saved(RealProgram& program, const XWindow& main, int polls = 300) {
    if (!WriteInterimSave(program, main, 1, polls)) return {};
    return Describe(program.Home() / "valitalletus.tmp");
  }

  // As Saved, then `more` adds rows of its own while that save is open in this process
  // (the tables hold it). Empty when none was written.
  static std::vector<std::string> SavedWith(RealProgram& program, const XWindow& main,
                                            const std::function<void(std::vector<std::string>*)>& more) {
    std::vector<std::string> rows = Saved(program, main);
    if (rows.empty()) return rows;
    Event().Reset();
    if (OpenCompetitionFile((program.Home() / "valitalletus.tmp").string()) < 0) return {};
    more(&rows);
    Event().Reset();
    return rows;
  }

  // B's saves until one equals `atA` (A's, taken after the operation): the last one B
  // wrote. Both main windows are shot as `shot`_sender and `shot`_receiver.
  std::vector<std::string> SavedAtB(const std::vector<std::string>& atA, const std::string& shot) {
    std::vector<std::string> atB;
    for (int attempt = 0; attempt < 20; ++attempt) {
      atB = Saved(b, mainB);
      if (atB == atA) break;
      b.WaitUntil([] { return false; }, 25);
    }
    a.Screenshot(mainA, shot + "_sender");
    b.Screenshot(mainB, shot + "_receiver");
    return atB;
  }

  // Where B differs from A, with B's log and output.
  std::string Explain(const std::vector<std::string>& atA, const std::vector<std::string>& atB) {
    return Differences(atA, atB) + "B's log:\n" + RealProgram::ReadFile(homeB_ / "Tikora.log") + b.Output();
  }

  // The class lines of a description.
  static std::vector<std::string> Classes(const std::vector<std::string>& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows)
      if (row.rfind("class ", 0) == 0) out.push_back(row);
    return out;
  }

  const std::filesystem::path& HomeA() const { return homeA_; }
  const std::filesystem::path& HomeB() const { return homeB_; }

  SecondXServer serverB_;
  RealProgram a, b;
  XWindow mainA, mainB;

 private:
  std::filesystem::path homeA_, homeB_;
};

// A test of two workstations: skipped where no X server runs; its homes under root_.
class TwoWorkstationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XServer::Get().Ready()) GTEST_SKIP() << XServer::Get().Why();
  }
  tikora::testing::TempDir root_;
};

}  // namespace tikora::program
