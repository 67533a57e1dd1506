// Two workstations' homes, "a" and "b", in a folder of the test's own, for the tests that
// start two real programs, A sending to B; and what an on-line page written by B shows.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/tests/real_program.h"
#include "network/tests/screen/finish_keys.h"
#include "network/tests/screen/free_port.h"
#include "platform/tests/temp_dir.h"

namespace tikora::program {

// The two programs: A, sending, on the test's X server; B, listening, on one of its own
// (each program grabs the capture keys on its server). B's server outlives the programs.
struct SenderAndListener {
  SecondXServer serverB;
  RealProgram a, b;
  XWindow mainA, mainB;
};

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

  // A sends to B on a loopback port free now, B listens there; `moreA` and `moreB` are
  // further sections of their settings. False when no port was free.
  bool SendToB(const std::string& moreA = {}, const std::string& moreB = {}) {
    const uint16_t port = FreePort();
    if (port == 0) return false;
    Ini(Home("a"), moreA + "[Network]\r\nActive=1\r\nSend_IP_1=127.0.0.1:" + std::to_string(port) + " Open\r\n");
    Ini(Home("b"), "[Network]\r\nListening=1\r\nPortti=" + std::to_string(port) + "\r\n" + moreB);
    return true;
  }

  // As SendToB, A adding a typed bib nobody has; B writes H21's and N20's results into
  // its on-line page "online.htm" each second.
  bool SendToOnlinePage() {
    return SendToB("[Maali]\r\nAutolis\xe4ys=2\r\n",
                   "[ONLINE_1]\r\nFILE=" + (Home("b") / "online.htm").string() +
                       "\r\nCLASSES=H21;N20\r\nINTERVAL=1\r\nACTIVE=yes\r\n"
                       "[Online_HTML]\r\nField_1=a;10\r\nField_2=c;40\r\nField_3=i;20\r\n");
  }

  // B started on `fileB`, then A on `fileA` (with `environmentA`), each with its network
  // role's started box answered and its main window up. With `writtenByB`, A starts only
  // once B has written that file into its home.
  void StartBoth(SenderAndListener& two, const std::string& fileB, const std::string& fileA,
                 const std::vector<std::string>& environmentA = {}, const char* writtenByB = nullptr) {
    ASSERT_FALSE(two.serverB.Display().empty()) << "no second X server";
    std::string why;
    RealProgram& b = two.b;
    ASSERT_TRUE(two.serverB.Run([&] { return b.Start(Home("b"), {fileB}, {}, &why); })) << why;
    ASSERT_TRUE(b.AnswerBox("VerkkoServer", XK_Return, 1500)) << "VerkkoServer\n" << b.Output();
    two.mainB = b.WaitForWindow("kisa.dat");
    ASSERT_TRUE(two.mainB) << b.TitleList() << b.Output();
    if (writtenByB) {
      ASSERT_TRUE(b.WaitForFile(writtenByB)) << writtenByB;
    }

    RealProgram& a = two.a;
    ASSERT_TRUE(a.Start(Home("a"), {fileA}, environmentA, &why)) << why;
    ASSERT_TRUE(a.AnswerBox("VerkkoClient", XK_Return, 1500)) << "VerkkoClient\n" << a.Output();
    two.mainA = a.WaitForWindow("kisa.dat");
    ASSERT_TRUE(two.mainA) << a.TitleList() << a.Output();
  }

  // After SendToOnlinePage, at A: F10 takes a time, the bib and Enter give it to
  // Virtanen (bib 5), F1 stores the finish; then the same for bib 8, whom nobody has: it
  // is added as it is typed. Holds once B's on-line page shows Virtanen's result and bib
  // 8's row. The main windows are shot as `shot`_sender and `shot`_receiver.
  ::testing::AssertionResult FinishesAtAShownAtB(SenderAndListener& two, const std::string& shot) {
    TakeKeyboard(two.a, two.mainA);
    for (const int bib : {5, 8}) Finish(two.a, two.mainA, bib);
    two.a.Screenshot(two.mainA, shot + "_sender");
    const std::filesystem::path page = Home("b") / "online.htm";
    const bool shown = two.b.WaitUntil(
        [&] { return OnlineResultShown(page, "<td>Virtanen") && OnlineResultShown(page, "<td>  8</td><td>U"); });
    two.b.Screenshot(two.b.FindWindow("kisa.dat"), shot + "_receiver");
    if (shown) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << RealProgram::ReadFile(page) << "\nA:" << two.a.TitleList()
                                         << "\nB:" << two.b.TitleList();
  }

  // Whether the on-line page shows a row with a result: the cells up to the name followed
  // by a time's cell that is not empty.
  static bool OnlineResultShown(const std::filesystem::path& page, const std::string& cells) {
    const std::string text = RealProgram::ReadFile(page);
    const size_t at = text.find(cells + "</td><td>");
    return at != std::string::npos && text.compare(at + cells.size() + 9, 5, "</td>") != 0;
  }

  tikora::testing::TempDir root_;
};

}  // namespace tikora::program
