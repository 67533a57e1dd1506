/*
 * Checks the HTML result pages: preformatted pages, moose-skiing pages, frame sets, include files
 * and table rows, and then the online pages that the program rewrites at intervals. The
 * competition is given names with markup characters in them, and the pages are read back both as
 * text and through an HTML parser. The online tests write a page either by moving the test clock
 * so that the window's timer runs, or by calling WriteOnlinePages directly. An upload command runs
 * beside the program, so a test calls WaitOnlineCommands before it looks at what the command did.
 */
#include "results/html_pages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "mainwindow/main_window.h"
#include "platform/window/bars.h"
#include "platform/window/headless.h"
#include "platform/window/window.h"
#include "results/moose_scoring.h"
#include "results/online_pages.h"
#include "results/tests/html_check.h"
#include "results/tests/list_competition.h"
#include "results/tests/results_fixture.h"
#include "services/app_state.h"
#include "services/status_bar.h"

namespace tikora {
namespace {

// Fixture shared by all the page tests. The online pages are shared state and are cleared on both
// sides of each test, and the competition is built before its names are replaced with ones that
// need escaping.
class HtmlPagesTest : public testing::ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    OnlinePages().Reset();
    competition.Build();
    // Names that break a page unless escaped.
    int first = 0;
    testing::ListCompetition::Text(CompetitorAt(first).name.data(), 32, "A&B <x>");
    testing::ListCompetition::Text(CompetitorAt(first).club.data(), 36, "Seura \"Q\" & co");
    testing::ListCompetition::Text(ClassAt(competition.d21).name.data(), 35, "Naiset <21>");
    testing::ListCompetition::Text(Event().Header().name.data(), 35, "Hiihdot & <kisat>");
  }
  void TearDown() override {
    OnlinePages().Reset();
    ResultsTest::TearDown();
  }

  // The pages parse in a browser's parser, their tables have rows of one width and the
  // texts are there as they were typed.
  void ExpectSoundPages(const std::vector<std::string>& files, const std::vector<std::string>& texts) {
    // The qualifier is needed: without it the name would mean this member, which would call itself
    // without end.
    testing::ExpectSoundPages(files, texts);
  }

  // The settings count the fields from 1, so the first element becomes Field_1.
  void OnlineLayout(const std::vector<std::string>& fields) {
    for (size_t k = 0; k < fields.size(); ++k)
      Setting("Online_HTML", ("Field_" + std::to_string(k + 1)).c_str(), fields[k]);
  }

  std::vector<std::string> FolderFiles() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path())) names.push_back(e.path().filename());
    // A directory iterator gives the files in no fixed order, so they are sorted before a test
    // compares the list.
    std::sort(names.begin(), names.end());
    return names;
  }

  testing::ListCompetition competition;
  // The same texts as SetUp stores, unescaped, because the check looks for them after the parser
  // has decoded the page.
  const std::vector<std::string> names{"A&B <x>", "Seura \"Q\" & co", "Naiset <21>", "Hiihdot & <kisat>"};
};

TEST_F(HtmlPagesTest, PreformattedPagesOfEveryKindParseWithNamesIntact) {
  const int16_t classes[] = {static_cast<int16_t>(competition.h21), static_cast<int16_t>(competition.d21),
                             static_cast<int16_t>(competition.relay), 0};
  std::vector<std::string> files;
  for (int kind : {1, 2, 21}) {
    std::string path = dir_.File("kind" + std::to_string(kind) + ".htm");
    // The caller opens and closes the file; the page writer gets the address of the handle.
    int output = OpenOutputFile(path);
    ASSERT_GE(output, 0);
    int listed = WriteHtmlResultPage(&output, classes, kind, kind == 21 ? 3 : 0);
    EXPECT_GT(listed, 0) << kind;
    ASSERT_TRUE(CloseOutputFile(output, nullptr));
    files.push_back(path);
  }
  ExpectSoundPages(files, names);
  // The third file is the page of kind 21. The escapes are looked for in the raw bytes here, since
  // the parser would hide how they were written.
  std::string page = ReadFile(files[2]);
  EXPECT_NE(page.find("A&amp;B &lt;x&gt;"), std::string::npos);
  EXPECT_NE(page.find("<TITLE>Hiihdot &amp; &lt;kisat&gt;</TITLE>"), std::string::npos);
  EXPECT_NE(page.find("<A HREF=\"#H21\">H21</A>; "), std::string::npos);
}

// The moose-skiing pages end with the correct distances of the controls their ranked
// competitors used: the second one too where the class counts two.
TEST_F(HtmlPagesTest, MoosePagesEndWithTheCorrectEstimatesOfTheControlsUsed) {
  // The table is shared between tests, so it is emptied before it is filled and again at the end.
  CorrectEstimates().Reset();
  // The pairs are indexed by the control's own number, so control 3 has the correct distances 120
  // and 155.
  auto set = [](int n, int first, int second) {
    CorrectEstimates().pairs[static_cast<size_t>(n)] = {static_cast<int16_t>(first), static_cast<int16_t>(second)};
  };
  set(3, 120, 155);
  set(7, 80, 240);
  set(9, 60, 70);
  set(12, 0, 90);
  // The count is kept in the bits from 5 up. The assignment clears the other bits of this byte.
  ClassAt(competition.h21).flags[2] = static_cast<uint8_t>(kMooseDouble << 5);
  CompetitorAt(0).firControl = 3;
  // Control 12 is used only as somebody's second control, so its row shows that the second one is
  // collected too.
  CompetitorAt(0).secControl = 12;
  CompetitorAt(1).firControl = 7;
  CompetitorAt(6).firControl = 9;  // did not finish: not listed
  const int16_t classes[] = {static_cast<int16_t>(competition.h21), 0};
  for (int kind : {28, 29}) {
    SCOPED_TRACE(kind);
    const std::string path = dir_.File("hirvi" + std::to_string(kind) + ".htm");
    int output = OpenOutputFile(path);
    WriteHtmlResultPage(&output, classes, kind, 0);
    ASSERT_TRUE(CloseOutputFile(output, nullptr));
    const std::string page = ReadFile(path);
    // The searches for the rows start from this heading, so the same digits earlier on the page
    // cannot match.
    const size_t block = page.find(" Rasti: oikeat arviot\r\n");
    ASSERT_NE(block, std::string::npos) << page;
    EXPECT_LT(page.find("<A NAME=\"H21\">"), block) << "the block comes after the classes";
    EXPECT_NE(page.find("   3:    120,   155\r\n", block), std::string::npos);
    EXPECT_NE(page.find("   7:     80,   240\r\n", block), std::string::npos);
    // A distance of 0 is written as a number, not left blank.
    EXPECT_NE(page.find("  12:      0,    90\r\n", block), std::string::npos);
    // Control 9 has distances in the table, but its only user is not ranked.
    EXPECT_EQ(page.find("   9:", block), std::string::npos);
    ExpectSoundPages({path}, {"Rasti: oikeat arviot"});
  }
  CorrectEstimates().Reset();
}

// One call writes three files: the opened one holds the frame set, and the names with _o and _t
// before the extension hold the class links and the results. The links name the frame "kisa" as
// their target, so a click on H21 moves the results while the links stay in view.
TEST_F(HtmlPagesTest, FrameModeWritesTheTrioThatLinksTogether) {
  ListSettings().htmlOptions |= kHtmlFrames;
  const int16_t classes[] = {static_cast<int16_t>(competition.h21), static_cast<int16_t>(competition.d21), 0};
  int output = OpenOutputFile(dir_.File("tulos.htm"));
  WriteHtmlResultPage(&output, classes, 21, 60);
  // The call got the address of the handle, so the handle is checked again before it is closed.
  ASSERT_GE(output, 0);
  ASSERT_TRUE(CloseOutputFile(output, nullptr));
  std::string frames = ReadFile(dir_.File("tulos.htm"));
  std::string top = ReadFile(dir_.File("tulos_o.htm"));
  std::string body = ReadFile(dir_.File("tulos_t.htm"));
  EXPECT_NE(frames.find("<FRAME name=\"otsi\" src=\"tulos_o.htm\" "), std::string::npos);
  EXPECT_NE(frames.find("<FRAME name=\"kisa\" src=\"tulos_t.htm\" "), std::string::npos);
  EXPECT_NE(top.find("<A HREF=\"tulos_t.htm#H21\" target=\"kisa\">H21</A>; "), std::string::npos);
  EXPECT_NE(body.find("<A NAME=\"H21\">H21</A>"), std::string::npos);
  // The class links are in the other frame, so the results have no link back to a list of their
  // own.
  EXPECT_EQ(body.find("#Sarjat"), std::string::npos);
  ExpectSoundPages({dir_.File("tulos.htm"), dir_.File("tulos_o.htm"), dir_.File("tulos_t.htm")}, {"A&B <x>"});
}

// The header "a.txt" has five characters and is not taken as an include file, so the page gets the
// built-in heading, which for these kinds is the word Puuttuu and the number. The longer path is
// read, and its line of control characters comes out empty.
TEST_F(HtmlPagesTest, HeaderIncludeNeedsSixCharactersAndAnUnknownKindSaysSo) {
  std::string include = dir_.File("ab.txt");
  platform::WriteFileAtomic(include, "<P>Oma otsikko</P>\r\n\x01\x02\n");
  struct Case {
    std::string header;
    int kind;
    const char* expected;
  } cases[] = {
      {"a.txt", 38, "<H3><CENTER>Puuttuu 38</CENTER></H3>"},
      {"", 0, "<H3><CENTER>Puuttuu 0</CENTER></H3>"},
      {include, 21, "<BODY>\r\n<P>Oma otsikko</P>\r\n\r\n"},
  };
  for (const Case& c : cases) {
    Setting("Tulostus", "HTMLHeader", c.header);
    std::string path = dir_.File("head.htm");
    int output = OpenOutputFile(path);
    WriteHtmlPageStart(c.kind, output, "", "Tulostus");
    ASSERT_TRUE(CloseOutputFile(output, nullptr));
    EXPECT_NE(ReadFile(path).find(c.expected), std::string::npos) << c.header << " " << c.kind;
  }
}

// Include files go into the UTF-8 page as they are: text that is UTF-8 already is not
// encoded again, its byte-order mark is dropped, Windows text is converted, and no line
// is cut however long.
TEST_F(HtmlPagesTest, IncludeFilesAreCopiedAsTheyAre) {
  const std::string longLine = "<P>" + std::string(600, 'x') + "</P>";
  struct Case {
    const char* what;
    std::string file;
    std::string expected;
  } cases[] = {
      {"UTF-8 with its mark", "\xEF\xBB\xBF<P>Hyv\xC3\xA4\xC3\xA4</P>\r\n", "<BODY>\r\n<P>Hyv\xC3\xA4\xC3\xA4</P>\r\n"},
      {"UTF-8 without a mark", "<P>\xC3\x96ljy</P>\n", "<BODY>\r\n<P>\xC3\x96ljy</P>\r\n"},
      {"Windows text", "<P>Hyv\xE4\xE4</P>\r\n", "<BODY>\r\n<P>Hyv\xC3\xA4\xC3\xA4</P>\r\n"},
      {"a long line", longLine + "\r\n", "<BODY>\r\n" + longLine + "\r\n"},
  };
  const std::string include = dir_.File("otsikko.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::WriteFileAtomic(include, c.file);
    Setting("Tulostus", "HTMLHeader", include);
    // The same file serves as the style include, so the checks for a stray mark and for double
    // encoding cover both places.
    Setting("Tulostus", "HTMLTyyli", include);
    const std::string path = dir_.File("sivu.htm");
    int output = OpenOutputFile(path);
    WriteHtmlPageStart(21, output, "", "Tulostus");
    ASSERT_TRUE(CloseOutputFile(output, nullptr));
    const std::string page = ReadFile(path);
    EXPECT_NE(page.find(c.expected), std::string::npos) << page;
    // The search starts at 3 to pass the three bytes of the mark that begins the page itself.
    EXPECT_EQ(page.find("\xEF\xBB\xBF", 3), std::string::npos) << "only the page's own mark";
    // Encoding UTF-8 a second time turns its lead byte C3 into C3 83, so this pair gives the
    // mistake away.
    EXPECT_EQ(page.find("\xC3\x83"), std::string::npos) << "encoded twice";
  }
}

TEST_F(HtmlPagesTest, TableRowsKeepOneCellPerFieldAlsoWhenEmpty) {
  // The licence is empty for everyone; its caption and cells still hold their column.
  std::string path = dir_.File("rows.htm");
  const uint8_t codes[] = {'n', 'c', 'e', 'f', 'i', 200};
  int output = OpenOutputFile(path);
  // The caption is emptied as well, so both the header row and the competitor's row have a column
  // with nothing to show.
  Setting("Otsikot", "Lisenssi", "");
  int header = WriteHtmlHeaderRow(output, codes, 6, nullptr);
  int cells = WriteHtmlTableRow(output, 0, 1, codes, 6, -1);
  ASSERT_TRUE(CloseOutputFile(output, nullptr));
  // Six codes must give six cells in both rows; a cell left out for being empty would move the
  // later ones under the wrong captions.
  EXPECT_EQ(header, 6);
  EXPECT_EQ(cells, 6);
  EXPECT_NE(ReadFile(path).find("<tr class=PARITON><td>"), std::string::npos);
}

// A main window whose one-second timer drives the pages, as the program's does.
class OnlinePagesTest : public HtmlPagesTest {
 protected:
  // Builds on the page fixture: creates the window, starts its timer and describes one online page
  // in the section ONLINE_1. The tests override single settings before they write the page.
  void SetUp() override {
    HtmlPagesTest::SetUp();
    platform::WindowDescription windowDescription;
    windowDescription.text = "main";
    windowDescription.proc = [](platform::Hwnd h, uint32_t m, platform::WParam w, platform::LParam l) -> platform::LResult {
      // A timer message still goes on to the default handler after the tick, while the update
      // message is answered by OnOnlineUpdate alone.
      if (m == platform::WM_TIMER) OnlineTimerTick(h);
      if (m == MsgOnlineUpdate) return OnOnlineUpdate(h, m, w, l);
      return platform::DefWindowProc(h, m, w, l);
    };
    main = platform::CreateWindowFrom(windowDescription);
    platform::SetTimer(main, 1, 1000);
    OnlineLayout({"n;10", "c;40", "e", "f;30", "i", "200"});
    Setting("ONLINE_1", "FILE", dir_.File("online.htm"));
    // XX is not a class of the competition, so the page has to cope with an unknown name between
    // two good ones.
    Setting("ONLINE_1", "CLASSES", "H21;XX;D21");
    Setting("ONLINE_1", "INTERVAL", "10");
    Setting("ONLINE_1", "ACTIVE", "yes");
  }
  // Moves the clock one second at a time and handles the messages after each step, so the
  // one-second timer gets its turn every second, as in real use.
  void Seconds(int n) {
    for (int k = 0; k < n; ++k) {
      platform::AdvanceTestClock(1000);
      platform::PumpMessages();
    }
  }
  platform::Hwnd main = 0;
};

TEST_F(OnlinePagesTest, PagesAppearOnTheIntervalAndLeaveNothingBehind) {
  LoadOnlineSettings();
  // The interval is 10 seconds: after nine ticks there is no file yet, and the tenth one writes
  // it.
  Seconds(9);
  EXPECT_FALSE(platform::FileExists(dir_.File("online.htm")));
  Seconds(1);
  ASSERT_TRUE(platform::FileExists(dir_.File("online.htm")));
  std::string page = ReadFile(dir_.File("online.htm"));
  // The links follow the order of the CLASSES setting.
  EXPECT_LT(page.find("<A HREF=\"#H21\">H21</A>; "), page.find("<A HREF=\"#D21\">D21</A>; "));
  // The unknown class XX is reported on the page as missing.
  EXPECT_NE(page.find("puuttuu"), std::string::npos);
  ExpectSoundPages({dir_.File("online.htm")}, names);
  // The ini file and the page are all that is left, so no temporary file stays in the folder.
  EXPECT_EQ(FolderFiles(), (std::vector<std::string>{"Tikora.ini", "online.htm"}));
}

TEST_F(OnlinePagesTest, PerClassTablesWhenTheLayoutHasSplits) {
  // The split column 204 in the layout is what brings the captions with a distance and a place,
  // such as the one at 3.3 km.
  OnlineLayout({"n", "c", "204", "i"});
  EXPECT_GT(WriteOnlinePages(0), 0);
  std::string page = ReadFile(dir_.File("online.htm"));
  EXPECT_NE(page.find("   3.3 km(Sij.)"), std::string::npos);
  ExpectSoundPages({dir_.File("online.htm")}, {"A&B <x>"});
}

// A class named twice in the page's list is one class on the page: its rows, its anchor
// and its missing results once, as with the class named once.
TEST_F(OnlinePagesTest, AClassNamedTwiceIsWrittenOnce) {
  // Writes the page for the given class list and returns its text without the clock, so that two
  // pages written at different moments can be compared whole.
  auto page = [&](const char* classes, int* rows) {
    Setting("ONLINE_1", "CLASSES", classes);
    *rows = WriteOnlinePages(0);
    std::string text = ReadFile(dir_.File("online.htm"));
    // The clock in the heading is the only thing allowed to differ.
    const size_t at = text.find("V\xe4litulostus ");
    // Removes everything from the word up to the next comma, which is where the time stands.
    if (at != std::string::npos) text.erase(at, text.find(',', at) - at);
    return text;
  };
  int once = 0, twice = 0;
  const std::string single = page("H21;D21", &once);
  const std::string doubled = page("H21;D21;H21;XX;D21", &twice);
  EXPECT_GT(once, 0);
  // The row counts must agree too, with XX in the longer list adding none.
  EXPECT_EQ(twice, once);
  EXPECT_EQ(doubled, single);
  const size_t anchor = doubled.find("<A NAME=\"H21\">");
  ASSERT_NE(anchor, std::string::npos) << doubled;
  EXPECT_EQ(doubled.find("<A NAME=\"H21\">", anchor + 1), std::string::npos) << doubled;
}

TEST_F(OnlinePagesTest, ASlowCommandDoesNotHoldTheTimer) {
  // The command waits until the test lets it go; the page is written meanwhile.
  std::string go = dir_.File("go"), done = dir_.File("done");
  // The shell loops until the file "go" exists and only then leaves "done", so the test decides
  // when the command ends, without relying on timing.
  Setting("ONLINE_1", "COMMAND", "while [ ! -f '" + go + "' ]; do sleep 0.01; done; touch '" + done + "'");
  EXPECT_GT(WriteOnlinePages(0), 0);
  EXPECT_GT(WriteOnlinePages(0), 0);  // the first run still goes on: this one is skipped
  // Both writes have returned while the command is still waiting, so neither of them waited for
  // it.
  EXPECT_FALSE(platform::FileExists(done));
  // Has to come before the wait below, which would otherwise be waiting for a command that cannot
  // finish.
  platform::WriteFileAtomic(go, "");
  WaitOnlineCommands();
  EXPECT_TRUE(platform::FileExists(done));
}

// A command of fewer than 3 characters is run like any other; no command runs nothing.
TEST_F(OnlinePagesTest, AShortCommandIsRunLikeAnyOther) {
  // "up": a program of two letters found on the path, which leaves a mark.
  const std::string bin = dir_.File("bin"), mark = dir_.File("uploaded");
  std::filesystem::create_directories(bin);
  platform::WriteFileAtomic(bin + "/up", "#!/bin/sh\ntouch '" + mark + "'\n");
  // The script must be executable, or the shell finds it but cannot start it.
  std::filesystem::permissions(bin + "/up", std::filesystem::perms::owner_all);
  const std::string path = getenv("PATH") ? getenv("PATH") : "";
  // The folder goes first on the path, so this script is found before any other program called
  // "up". Commands inherit the variable from the test's process.
  setenv("PATH", (bin + ":" + path).c_str(), 1);
  struct Case {
    const char* command;
    bool run;
  } cases[] = {{"up", true}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // Without this the mark left by the first case would make the empty command look as if it had
    // run.
    std::filesystem::remove(mark);
    Setting("ONLINE_1", "COMMAND", c.command);
    EXPECT_GT(WriteOnlinePages(0), 0);
    WaitOnlineCommands();
    EXPECT_EQ(std::filesystem::exists(mark), c.run);
    EXPECT_TRUE(platform::ShownMessageBoxes().empty());
  }
  // The environment belongs to the whole process and would otherwise stay changed for later tests.
  setenv("PATH", path.c_str(), 1);
}

// An upload that fails leaves the web page behind: the operator is told in the status bar
// and the log, and no box stops the timing window.
TEST_F(OnlinePagesTest, AFailingCommandIsToldInTheStatusBarAndTheLog) {
  ASSERT_EQ(CreateStatusBar(main), 1);
  // Three ways to fail have their own texts: a command that is not found, an exit code other than
  // 0 and a signal. In the shell $$ is its own process number, so "kill -9 $$" ends the shell
  // itself with signal 9.
  struct Case {
    const char* command;
    const char* told;  // part 4 of the status bar afterwards
  } cases[] = {
      {"tikora-no-such-uploader", "Seuranta 1: komentoa ei l\xf6ydy"},
      {"exit 3", "Seuranta 1: komento p\xe4\xe4ttyi koodiin 3"},
      {"kill -9 $$", "Seuranta 1: komento keskeytyi (signaali 9)"},
      {"true", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    Setting("ONLINE_1", "COMMAND", c.command);
    EXPECT_GT(WriteOnlinePages(0), 0);
    WaitOnlineCommands();
    // Handles any message that the finished command has left for the window before the status bar
    // is read.
    platform::PumpMessages();
    const std::string shown = platform::StatusBarGetText(AppState().statusBar, 4);
    if (c.told) {
      EXPECT_EQ(shown, c.told);
      // The log line has the same text followed by the command, which the status bar does not
      // show.
      EXPECT_NE(ReadFile(dir_.File("Tikora.log")).find(std::string(c.told) + ": " + c.command), std::string::npos)
          << ReadFile(dir_.File("Tikora.log"));
    } else {
      // Only the beginning is compared after a successful command, as the text goes on after it.
      EXPECT_EQ(shown.rfind("Seuranta 1 tehty ", 0), 0u) << shown;
    }
  }
  EXPECT_TRUE(platform::ShownMessageBoxes().empty());
  // The handle is kept in the shared application state and is cleared so that later code does not
  // use this test's status bar.
  AppState().statusBar = 0;
}

// Closing the program waits for an upload command only so long: one that hangs is
// stopped with what it started.
TEST_F(OnlinePagesTest, AHungCommandDoesNotKeepTheProgramOpen) {
  const std::string done = dir_.File("done");
  // Stopping only the sleep would let the shell go on to the touch, so "done" also shows whether
  // the shell itself was stopped.
  Setting("ONLINE_1", "COMMAND", "sleep 600; touch '" + done + "'");
  EXPECT_GT(WriteOnlinePages(0), 0);
  WaitOnlineCommands(20);
  EXPECT_FALSE(platform::FileExists(done));
  // The page's next command starts: the hung one is over.
  Setting("ONLINE_1", "COMMAND", "touch '" + done + "'");
  // A page whose earlier command still runs skips the new one, so "done" can appear only if the
  // hung command is no longer counted as running.
  EXPECT_GT(WriteOnlinePages(0), 0);
  WaitOnlineCommands();
  EXPECT_TRUE(platform::FileExists(done));
}

TEST_F(OnlinePagesTest, AFailingWriteIsShownOnceUntilTheSettingsChange) {
  std::string bad = dir_.File("no/such/folder/online.htm");
  Setting("ONLINE_1", "FILE", bad);
  // One answer is scripted for one box. The second write has none waiting, because the same
  // failure is not shown again.
  platform::ScriptMessageBox("Tiedostoa " + bad + " ei voi kirjoittaa", "CreateFile", platform::IDOK);
  EXPECT_EQ(WriteOnlinePages(0), 0);
  EXPECT_EQ(WriteOnlinePages(0), 0);  // logged only
  bad = dir_.File("no/other/online.htm");
  // A new file name is a change of settings, so the next failure is shown in a box again.
  Setting("ONLINE_1", "FILE", bad);
  platform::ScriptMessageBox("Tiedostoa " + bad + " ei voi kirjoittaa", "CreateFile", platform::IDOK);
  EXPECT_EQ(WriteOnlinePages(0), 0);
  // A failed write does not create the missing folders on the way.
  EXPECT_FALSE(std::filesystem::exists(dir_.File("no")));
}

}  // namespace
}  // namespace tikora
