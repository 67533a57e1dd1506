// The timing history opened from its menu command: line texts, colours by kind, the
// line limit, and lines asked for from another thread.
#include <thread>

#include "services/history_window.h"
#include "mainwindow/tests/fixture_competition.h"
#include "platform/window/menu.h"

namespace tikora {
namespace {

using namespace platform;

// Adds the opening of the history window and the reading of its list to the fixture's started
// competition.
class HistoryWindowTest : public CompetitionWindowTest {
 protected:
  // The command toggles, so this opens the window only when it is closed; a second call would
  // close it.
  Hwnd Open() {
    Command(CmdToggleJournal);
    PumpMessages();
    return HistoryWindow().window.load();
  }
  std::vector<std::string> Lines() { return Rows(HistoryWindow().window.load(), kHistoryList); }
};

// Bib 11 is stored first and bib 12 second, so the top line is bib 12: the list runs from newest
// to oldest, not by result. The tabs part the columns, and 9.54.00 less the start at 9.50 gives
// 4.00,0.
TEST_F(HistoryWindowTest, AFinishAddsALineAtTheTopAndTheMenuFollowsTheWindow) {
  const Hwnd window = Open();
  ASSERT_TRUE(IsWindow(window));
  EXPECT_EQ(GetMenuString(GetMenu(Main()), CmdToggleJournal, MF_BYCOMMAND), "&Sulje");
  Finish(0, H(9, 55, 0));
  Finish(1, H(9, 54, 0));
  PumpMessages();
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Maali\t 9.54.00,0\t12  H21\tKilpailija 12\t    4.00,0\t1.");
  EXPECT_EQ(lines[1].substr(0, 6), "Maali\t");
  Command(CmdToggleJournal);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(GetMenuString(GetMenu(Main()), CmdToggleJournal, MF_BYCOMMAND), "&Avaa");
}

// The lines are built directly from requests, with no window open. A request with kind 0 is told
// apart by its letter, and an unknown letter or kind gives an empty line.
TEST_F(HistoryWindowTest, LineTexts) {
  SetClassPointNode(men, 2.5f, 0, 'V', 'V', 'G');
  SetPointNode(true, 0, 2.5f, H(9, 55, 0), 'V');
  // The class kind sits from bit 3 upwards. For this kind the finish line says that the competitor
  // is in, with no result or placing.
  ClassAt(women).flags[0] = static_cast<uint8_t>(kKindFitness << 3);
  SetFinishTimeConfirmed(4, H(10, 0, 0), false, false);
  struct Case {
    HistoryRequest request;
    const char* expected;
  } cases[] = {
      {{0, kHistoryStart, 0, 0, 0}, "L\xe4ht\xf6\t 9.50.00,0\t11  H21\tKilpailija 11\t \t "},
      {{4, kHistoryFinish, 0, 0, 0}, "Maali\t10.00.00,0\t21  D21\tHiiht\xe4j\xe4 21\tMaalissa\t(-)"},
      {{0, kHistoryClub, 0, 0, 0}, "Seura\t\t11  H21\tKilpailija 11\tSeura\t"},
      {{0, 0, 'V', H(9, 55, 0), 2.5f}, "Vaika\t 9.55.00,0\t11  H21\tKilpailija 11\t    5.00,0\t1.\t2.50 km"},
      {{1, 0, 'V', 0, 2.5f}, "Vaika\t    0.00,0\t12  H21\tKilpailija 12\t\t(-)\t2.50 km"},
      {{1, 0, 'B', -1, 5.0f}, "Sakot\tN/A\t12  H21\tKilpailija 12\t\t \t5.00 km"},
      {{1, 0, 'X', 0, 0}, ""},
      {{1, 999, 0, 0, 0}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(BuildHistoryLine(c.request), c.expected) << c.expected;
}

// Five lines go in and three stay: the start line, then the finishes of bibs 14 and 13.
TEST_F(HistoryWindowTest, KeepsItsLimitAndColoursLinesByKind) {
  WriteIni("[Journal]\r\nLokirivit=3\r\nVari_4=0x0000FF\r\nVari_2=0x00FF00\r\n");
  const Hwnd window = Open();
  for (int i = 0; i < 4; ++i) AddHistoryLine(i, kHistoryFinish);
  AddHistoryLine(0, kHistoryStart);
  PumpMessages();
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].substr(0, 6), "L\xe4ht\xf6\t");
  EXPECT_NE(lines[2].find("Kilpailija 13"), std::string::npos);  // the oldest went

  const Hwnd list = GetDlgItem(window, kHistoryList);
  InvalidateWindow(list);
  UpdateWindow(list);
  std::vector<Colour> backs;
  // The row backgrounds are recorded as shapes from the top row down, so the first colour belongs
  // to the start line and the second to a finish.
  for (const DrawnShape& s : GetWindowSurface(list).Shapes()) backs.push_back(s.colour);
  ASSERT_GE(backs.size(), 2u);
  EXPECT_EQ(backs[0], 0x00FF00u);
  EXPECT_EQ(backs[1], 0x0000FFu);
}

TEST_F(HistoryWindowTest, LinesFromAnotherThreadArriveAsPostedMessages) {
  Open();
  // The join makes sure the request has been made before the list is checked, so the empty list
  // shows that the line waits for the message loop. The count is given in hundredths: 200 prints
  // as 2.
  std::thread device([] { AddHistorySplitLine(1, 'B', 200, 5.0f); });
  device.join();
  EXPECT_TRUE(Lines().empty());
  PumpMessages();
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_EQ(Lines()[0].substr(0, 8), "Sakot\t2\t");
}

TEST_F(HistoryWindowTest, AColourChoiceIsStoredAndTheClearCommandEmptiesTheWindow) {
  Open();
  AddHistoryLine(0, kHistoryStart);
  // The answer is set up before the command, because the chooser is opened while the command runs.
  ScriptColourChooser(true, 0x123456);
  Command(40287);
  EXPECT_EQ(Ini("Journal", "Vari_1"), "0x123456");
  Command(40289);
  PumpMessages();
  EXPECT_TRUE(Lines().empty());
}

}  // namespace
}  // namespace tikora
