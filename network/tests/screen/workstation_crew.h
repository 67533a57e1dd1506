// Up to three real programs, "a", "b" and "c", each on an X server of its own and in a
// home of its own under the test's folder, started on the same competition as a crew
// arrives. A runs on the test's own X server, B and C on servers of their own (each
// program grabs the capture keys on its server). What a program holds is read from its
// interim save (F2) with the program's own reader in the test process.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/tests/real_program.h"
#include "core/event_data.h"
#include "core/service_hooks.h"
#include "network/receive_journal.h"
#include "network/tests/screen/finish_keys.h"
#include "network/tests/screen/free_port.h"
#include "platform/tests/temp_dir.h"
#include "registration/tests/screen/registration_program.h"
#include "registration/tests/screen/two_workstations.h"

namespace tikora::program {

class WorkstationCrewTest : public ::testing::Test {
 protected:
  // Ten minutes of looks: only a program that hangs runs into it.
  static constexpr int kStartUpPolls = 30000;

  void SetUp() override {
    if (!XServer::Get().Ready()) GTEST_SKIP() << XServer::Get().Why();
    base_ = root_.path();
  }
  void TearDown() override {
    for (auto& [name, program] : programs_) program.Kill();
    Event().Reset();
  }

  // The competition `build` makes, saved as `file` as a competition made anew: the rooms
  // cleared first, as the program's new competition does. A save read in here earlier (by
  // this test or one before it in the process) leaves its standing stamps in this
  // process, and a save writes whatever stamps stand beside the file (kisa.VOI): the
  // program would start on another competition's stamps.
  static void SaveNewCompetition(const std::function<void()>& build, const std::filesystem::path& file) {
    ClearRoomsOfCompetition();
    ASSERT_TRUE(SaveBuiltCompetition(build, file)) << file;
    ASSERT_FALSE(std::filesystem::exists(StandingStampsPath(file.string())))
        << file << ": a competition made anew has no standing stamps";
  }

  // The competition `build` makes, saved anew as kisa.dat into each of the homes `names`.
  void MakeHomes(const std::vector<std::string>& names, const std::function<void()>& build) {
    for (const std::string& name : names) {
      std::filesystem::create_directories(Home(name));
      SaveNewCompetition(build, Home(name) / "kisa.dat");
      if (HasFatalFailure()) return;
    }
  }

  std::filesystem::path Home(const std::string& name) const { return base_ / name; }

  // The home's settings: the shipped ones, printing into a file, and `network`.
  void Settings(const std::string& name, const std::string& network) {
    std::ofstream(Home(name) / "Tikora.ini", std::ios::binary)
        << "[Tulostus]\r\nTiedosto=" << (Home(name) / "tuloste.txt").string() << "\r\n[Network]\r\n" << network;
  }

  // "[Network]" lines of a workstation listening on `own` and sending to each of `peers`.
  static std::string ListenAndSendTo(uint16_t own, const std::vector<uint16_t>& peers) {
    std::string lines = "Active=1\r\n";
    for (size_t k = 0; k < peers.size(); ++k)
      lines += "Send_IP_" + std::to_string(k + 1) + "=127.0.0.1:" + std::to_string(peers[k]) + " Open\r\n";
    return lines + "Listening=1\r\nPortti=" + std::to_string(own) + "\r\n";
  }

  // The X server of a workstation: A's is the test's own (none here).
  SecondXServer* ServerOf(const std::string& name) {
    if (name == "b") return &serverB_;
    if (name == "c") return &serverC_;
    return nullptr;
  }

  // Started on its X server, its start-up boxes answered: its main window.
  XWindow Start(const std::string& name, const std::vector<const char*>& boxes) {
    RealProgram& program = programs_[name];
    std::string why;
    const std::string file = (Home(name) / "kisa.dat").string();
    const auto start = [&] { return program.Start(Home(name), {file}, {}, &why); };
    SecondXServer* server = ServerOf(name);
    if (server && server->Display().empty()) {
      ADD_FAILURE() << name << ": no X server of its own";
      return {};
    }
    if (!(server ? server->Run(start) : start())) {
      ADD_FAILURE() << name << ": " << why;
      return {};
    }
    // Each start-up box comes when the start-up gets there, however loaded the machine:
    // it is waited for as long as the program runs (the bound only keeps a hung program
    // from holding the suite).
    for (const char* caption : boxes) {
      program.WaitUntil([&] { return program.FindWindow(caption) || !program.Running(); }, kStartUpPolls);
      EXPECT_TRUE(program.AnswerBox(caption, XK_Return, 1500)) << name << " " << caption << "\n" << program.TitleList();
    }
    return program.WaitForWindow("kisa.dat");
  }

  // "a", "b" and "c" on the competition `build` makes, each listening and sending to the
  // other two in that order (B is A's first send row, A is B's and C's), started C first:
  // their main windows by name, those that came up.
  std::map<std::string, XWindow> StartAllToAll(const std::function<void()>& build) {
    std::map<std::string, XWindow> mains;
    MakeHomes({"a", "b", "c"}, build);
    if (HasFatalFailure()) return mains;
    const uint16_t portA = FreePort(), portB = FreePort(), portC = FreePort();
    Settings("a", ListenAndSendTo(portA, {portB, portC}));
    Settings("b", ListenAndSendTo(portB, {portA, portC}));
    Settings("c", ListenAndSendTo(portC, {portA, portB}));
    for (const char* name : {"c", "b", "a"}) {
      const XWindow main = Start(name, {"VerkkoServer", "VerkkoClient"});
      if (!main) {
        ADD_FAILURE() << name << " did not come up " << programs_[name].TitleList();
        break;
      }
      mains[name] = main;
    }
    return mains;
  }

  // Its interim saves until `done` holds of one, at most `attempts` of them (the last one
  // written).
  std::vector<std::string> SavedUntil(const std::string& name, const XWindow& main,
                                      const std::function<bool(const std::vector<std::string>&)>& done,
                                      int attempts = 40) {
    std::vector<std::string> rows;
    for (int attempt = 0; attempt < attempts; ++attempt) {
      rows = TwoWorkstations::Saved(programs_[name], main);
      if (done(rows)) break;
      programs_[name].WaitUntil([] { return false; }, 25);
    }
    return rows;
  }

  // Its interim saves until one has `finished` finishes (the last one written).
  std::vector<std::string> SavedWith(const std::string& name, const XWindow& main, size_t finished) {
    return SavedUntil(name, main, [&](const std::vector<std::string>& rows) { return Finished(rows) >= finished; });
  }

  // A finish for `bib` at the program, typed again when a loaded machine lost it; its
  // interim save with `finished` finishes, or the last one taken.
  std::vector<std::string> FinishAt(const std::string& name, const XWindow& main, int bib, size_t finished) {
    RealProgram& program = programs_[name];
    std::vector<std::string> rows;
    for (int attempt = 0; attempt < 3; ++attempt) {
      Finish(program, main, bib);
      program.AnswerBox("Aika on jo", XK_Escape, 100);
      rows = TwoWorkstations::Saved(program, main);
      if (Finished(rows) >= finished) break;
    }
    return rows;
  }

  std::string LogOf(const std::string& name) { return RealProgram::ReadFile(Home(name) / "Tikora.log"); }

  // The network's lines of the home's log ("Verkko: ..."), for a message.
  std::string NetworkLinesOf(const std::string& name) {
    const std::string log = LogOf(name);
    std::string lines;
    for (size_t at = 0; at < log.size();) {
      const size_t end = std::min(log.find('\n', at), log.size());
      const std::string line = log.substr(at, end - at);
      if (line.find("Verkko") != std::string::npos) lines += "  " + name + ": " + line + "\n";
      at = end + 1;
    }
    return lines;
  }

  tikora::testing::TempDir root_;
  // The folder the homes are made in: the test's own, or a part of it for one round.
  std::filesystem::path base_;
  // B and C on X servers of their own, A on the test's; the servers outlive the programs.
  SecondXServer serverB_, serverC_;
  std::map<std::string, RealProgram> programs_;
};

}  // namespace tikora::program
