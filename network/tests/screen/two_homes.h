// Two workstations' homes, "a" and "b", in a folder of the test's own, for the tests that
// start two real programs; and what an on-line page written by one of them shows.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/tests/real_program.h"
#include "platform/tests/temp_dir.h"

namespace tikora::program {

class TwoHomesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XServer::Get().Ready()) GTEST_SKIP() << XServer::Get().Why();
    std::filesystem::create_directories(root_.path() / "a");
    std::filesystem::create_directories(root_.path() / "b");
  }

  std::filesystem::path Home(const char* name) const { return root_.path() / name; }

  // Tikora.ini of a home: printing into a file, then `more`.
  static void Ini(const std::filesystem::path& home, const std::string& more) {
    std::ofstream((home / "Tikora.ini").string(), std::ios::binary)
        << "[Tulostus]\r\nTiedosto=" << (home / "tuloste.txt").string() << "\r\n" << more;
  }

  // A sends to B on `port`, adding a typed bib nobody has; B listens and writes H21's and
  // N20's results into its on-line page "online.htm" each second.
  void SendToOnlinePage(uint16_t port) {
    Ini(Home("a"), "[Maali]\r\nAutolis\xe4ys=2\r\n[Network]\r\nActive=1\r\nSend_IP_1=127.0.0.1:" +
                       std::to_string(port) + " Open\r\n");
    Ini(Home("b"), "[Network]\r\nListening=1\r\nPortti=" + std::to_string(port) +
                       "\r\n[ONLINE_1]\r\nFILE=" + (Home("b") / "online.htm").string() +
                       "\r\nCLASSES=H21;N20\r\nINTERVAL=1\r\nACTIVE=yes\r\n"
                       "[Online_HTML]\r\nField_1=a;10\r\nField_2=c;40\r\nField_3=i;20\r\n");
  }

  tikora::testing::TempDir root_;
};

// Whether the on-line page shows a row with a result: the cells up to the name followed
// by a time's cell that is not empty.
inline bool OnlineResultShown(const std::filesystem::path& page, const std::string& cells) {
  const std::string text = RealProgram::ReadFile(page);
  const size_t at = text.find(cells + "</td><td>");
  return at != std::string::npos && text.compare(at + cells.size() + 9, 5, "</td>") != 0;
}

}  // namespace tikora::program
