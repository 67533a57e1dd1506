#include "results/comments.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/inotify.h>
#include <unistd.h>

#include "core/found_changes.h"

#include "mainwindow/startup.h"
#include "network/event_apply.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/window/dialog.h"
#include "platform/window/headless.h"
#include "platform/window/window.h"
#include "results/tests/results_fixture.h"

namespace tikora {
namespace {

using testing::ResultsTest;

class CommentsTest : public ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    CommentFile().Reset();
    platform::WindowDescription description;
    description.text = dir_.File("kisa.dat");
    CommentFile().mainWindow = platform::CreateWindowFrom(description);
    FixCommentFileName();
    h21 = AddClass("H21");
  }
  void TearDown() override {
    CommentFile().Reset();
    ResultsTest::TearDown();
  }
  void Write(const char* section, const char* key, const char* text) {
    platform::ProfileWriteString(section, key, text, CommentFile().fileName);
  }
  std::vector<std::string> KeysOf(const char* section) {
    return platform::ProfileKeys(section, CommentFile().fileName);
  }
  int h21 = 0;
};

TEST_F(CommentsTest, FileNameFollowsTheCompetitionFile) {
  EXPECT_EQ(CommentFile().fileName, dir_.File("kisa.txt"));
  platform::SetWindowText(CommentFile().mainWindow, "/tmp/never-saved");
  FixCommentFileName();
  EXPECT_EQ(CommentFile().fileName, "") << "a competition never saved has no comments file";
}

TEST_F(CommentsTest, SectionFollowsABibChange) {
  int marked = AddCompetitor(h21, 15, 0, kFlagHasComment);
  Write("H21-12", "1", "Protesti hyv\xe4ksytty");
  Write("H21-12", "2", "toinen rivi");
  MoveCommentSection(h21, marked, h21, 12);
  EXPECT_TRUE(KeysOf("H21-12").empty());
  EXPECT_EQ(ShowCommentSection("H21-15"), "Protesti hyv\xe4ksytty\r\ntoinen rivi");

  // Without the mark (not worked out yet), alone under the old bib: the comment goes
  // with him all the same, it is nobody else's.
  int plain = AddCompetitor(h21, 16);
  Write("H21-3", "1", "x");
  MoveCommentSection(h21, plain, h21, 3);
  EXPECT_TRUE(KeysOf("H21-3").empty());
  EXPECT_EQ(ShowCommentSection("H21-16"), "x");
}

// A move drops the old section only where the mover took it, or where nobody else still
// wears the old class and bib (a team's legs under one bib, only the first marked): the
// text is never left to nobody. A deletion takes the section whatever stands under it, as
// every workstation taking the deletion clears it.
TEST_F(CommentsTest, AMoveLeavesTheCommentToWhoStillWearsTheBib) {
  struct Case {
    const char* name;
    bool moverMarked;
    bool otherUnderBib;
    bool text;
    int toClass;  // -1: a deletion
    const char* oldAfter;
    const char* newAfter;
  };
  const Case cases[] = {
      {"marked, another under the bib", true, true, true, 0, "", "Protesti"},
      {"unmarked, the marked one still under the bib", false, true, true, 0, "Protesti", ""},
      {"unmarked and alone with text", false, false, true, 0, "", "Protesti"},
      {"marked and alone", true, false, true, 0, "", "Protesti"},
      {"no text, another under the bib", false, true, false, 0, "", ""},
      {"no text, alone", true, false, false, 0, "", ""},
      {"unmarked, into another class", false, true, true, 1, "Protesti", ""},
      {"a deletion, another under the bib", false, true, true, -1, "", ""},
  };
  const int d21 = AddClass("D21");
  int bib = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bib += 10;
    const std::string oldSection = "H21-" + std::to_string(bib);
    int other = -1;
    if (c.otherUnderBib) other = AddCompetitor(h21, bib, 0, c.moverMarked ? 0u : uint32_t{kFlagHasComment});
    const int mover = AddCompetitor(h21, bib, 0, c.moverMarked ? uint32_t{kFlagHasComment} : 0u);
    if (other >= 0) CompetitorAt(mover).leg = 2;
    if (c.text) Write(oldSection.c_str(), "1", "Protesti");
    const int cls = c.toClass == 1 ? d21 : c.toClass < 0 ? -1 : h21;
    std::string newSection;
    if (cls > 0) {
      CompetitorAt(mover).classIndex = static_cast<int16_t>(cls);
      CompetitorAt(mover).bib = static_cast<int16_t>(bib + 1);
      ASSERT_GT(MakeCommentSection(&newSection, cls, mover), 0);
    }
    MoveCommentSection(cls, mover, h21, bib);
    EXPECT_EQ(ShowCommentSection(oldSection), c.oldAfter);
    if (!c.text || c.oldAfter[0] == '\0') {
      EXPECT_TRUE(KeysOf(oldSection.c_str()).empty());
    }
    if (cls > 0) {
      EXPECT_EQ(ShowCommentSection(newSection), c.newAfter);
    }
  }
}

// The mark is what the comments held say, under the competitor's bib now: a draw that
// swaps two bibs leaves the comments with the bibs, and the marks follow them; a stray
// mark (a flags record, a file carried in) is worked out again and is no change to send.
TEST_F(CommentsTest, MarksFollowTheCommentsHeldUnderEachBib) {
  const int a = AddCompetitor(h21, 12, 0, kFlagHasComment);
  const int b = AddCompetitor(h21, 13);
  Write("H21-12", "1", "Protesti");
  TakeAllAsKnown();
  FindChanges();
  ASSERT_TRUE(CompetitorAt(a).flags & kFlagHasComment);

  CompetitorAt(a).bib = 13;
  CompetitorAt(b).bib = 12;
  FindChanges();
  EXPECT_FALSE(CompetitorAt(a).flags & kFlagHasComment) << "no comment under 13";
  EXPECT_TRUE(CompetitorAt(b).flags & kFlagHasComment) << "the comment of 12 stayed with the bib";

  CompetitorAt(a).flags |= kFlagHasComment;
  EXPECT_EQ(FindChanges(), 0) << "the mark alone is no change of its own";
  EXPECT_FALSE(CompetitorAt(a).flags & kFlagHasComment);

  // Read in again with a comments file that holds another comment.
  Write("H21-13", "1", "Kuittaamatta");
  TakeAllAsKnown();
  FindChanges();
  EXPECT_TRUE(CompetitorAt(a).flags & kFlagHasComment);
  EXPECT_TRUE(CompetitorAt(b).flags & kFlagHasComment);

  // Records sharing a bib (a team's legs): the first is marked, as a received comment
  // marks it.
  const int leg = AddCompetitor(h21, 12);
  CompetitorAt(leg).leg = 2;
  FindChanges();
  EXPECT_TRUE(CompetitorAt(b).flags & kFlagHasComment);
  EXPECT_FALSE(CompetitorAt(leg).flags & kFlagHasComment);
}

TEST_F(CommentsTest, ClassRenameMovesItsSections) {
  AddCompetitor(h21, 12, 0, kFlagHasComment);
  AddCompetitor(h21, 13);
  Write("H21", "1", "Latu muuttunut");
  Write("H21-12", "1", "Hyl\xe4tty");
  Write("H21-13", "1", "ei merkki\xe4");
  EXPECT_EQ(ApplyClassCodeChange("=H21    M21   "), -4);
  EXPECT_EQ(std::string(ClassAt(h21).code.data(), 6), "M21   ");
  EXPECT_EQ(ShowCommentSection("M21"), "Latu muuttunut");
  EXPECT_EQ(ShowCommentSection("M21-12"), "Hyl\xe4tty");
  EXPECT_TRUE(KeysOf("H21").empty());
  EXPECT_TRUE(KeysOf("H21-12").empty());
  EXPECT_EQ(KeysOf("H21-13").size(), 1u) << "an unmarked competitor's section stays";

  AddClass("D21");
  EXPECT_EQ(ApplyClassCodeChange("=M21    D21   "), -3);
  EXPECT_EQ(ApplyClassCodeChange("=X99    Y99   "), -2);
}

TEST_F(CommentsTest, ReceivedCommentEvents) {
  int c = AddCompetitor(h21, 12);
  EXPECT_EQ(ApplyCommentEvent("WH21-12\\;1\\;Aika korjattu"), h21);
  EXPECT_TRUE(CompetitorAt(c).flags & kFlagHasComment);
  // The text keeps its own "\;".
  EXPECT_EQ(ApplyCommentEvent("WH21-12\\;2\\;a\\;b"), h21);
  EXPECT_EQ(ShowCommentSection("H21-12"), "Aika korjattu\r\na\\;b");
  // A one-character line is a comment: the mark stays.
  EXPECT_EQ(ApplyCommentEvent("WH21\\;1\\;x"), h21);
  EXPECT_TRUE(ClassAt(h21).flags[1] & kClassHasComment);
  // The empty text of an accepted empty comment removes section and mark.
  EXPECT_EQ(ApplyCommentEvent("WH21-12\\;\\;"), h21);
  EXPECT_TRUE(KeysOf("H21-12").empty());
  EXPECT_FALSE(CompetitorAt(c).flags & kFlagHasComment);
  EXPECT_EQ(ApplyCommentEvent("WH21-99\\;1\\;y"), -2);
  EXPECT_EQ(ApplyCommentEvent("WZZ\\;1\\;y"), -1);
  EXPECT_EQ(ApplyCommentEvent("W"), -1);
}

// A comment received line by line keeps an empty line as a line: the lines before it
// stay, and so does the mark.
TEST_F(CommentsTest, AReceivedEmptyLineIsALineOfTheComment) {
  const int c = AddCompetitor(h21, 12);
  for (const char* record : {"WH21-12\\;\\;\\;", "WH21-12\\;1\\;Protesti", "WH21-12\\;2\\;", "WH21-12\\;3\\;hyv\xe4ksytty"}) {
    SCOPED_TRACE(record);
    EXPECT_EQ(ApplyCommentEvent(record), h21);
    EXPECT_TRUE((CompetitorAt(c).flags & kFlagHasComment) || std::string(record) == "WH21-12\\;\\;\\;");
  }
  EXPECT_EQ(ShowCommentSection("H21-12"), "Protesti\r\n\r\nhyv\xe4ksytty");
  EXPECT_EQ(KeysOf("H21-12").size(), 3u);
}

// The competition's own sections (the race information of the FIS outputs) arrive as
// the comments do; a key of such a section written empty is a value, not a section moved
// to the name in the key, while a competitor's comment sent that way still moves.
TEST_F(CommentsTest, ReceivedRaceInformationIsWrittenAsItComes) {
  const int c = AddCompetitor(h21, 12, 0, kFlagHasComment);
  Write("H21-12", "1", "Protesti");
  Write("RACEINFO", "PLACE", "Vuokatti");
  Write("JURYINFO", "TD", "M\xe4ki;Matti;FIN;");
  CompetitorAt(c).bib = 15;  // its record came first
  struct Case {
    const char* record;
    int result;
    const char* section;
    const char* key;
    const char* value;  // null: the key is not there
  } cases[] = {
      {"WRACEINFO\\;CATECORY\\;", 0, "RACEINFO", "CATECORY", ""},
      {"WRACEINFO\\;PLACE\\;", 0, "RACEINFO", "PLACE", ""},
      {"WRACEINFO\\;FVALUE\\;1200", 0, "RACEINFO", "FVALUE", "1200"},
      {"WWEATHERINFO\\;AIRTEMP\\;-12", 0, "WEATHERINFO", "AIRTEMP", "-12"},
      {"WJURYINFO\\;\\;\\;", 0, "JURYINFO", "TD", nullptr},
      {"WH21-12\\;H21-15\\;", h21, "H21-15", "1", "Protesti"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.record);
    EXPECT_EQ(ApplyCommentEvent(k.record), k.result);
    const std::string value = platform::ProfileGetString(k.section, k.key, "-", CommentFile().fileName);
    EXPECT_EQ(value, k.value ? k.value : "-");
  }
  EXPECT_EQ(platform::ProfileKeys("RACEINFO", CommentFile().fileName),
            (std::vector<std::string>{"PLACE", "CATECORY", "FVALUE"}));
  EXPECT_TRUE(KeysOf("CATECORY").empty() && KeysOf("PLACE").empty()) << "no section was taken for moved";
  EXPECT_TRUE(KeysOf("H21-12").empty());
  EXPECT_TRUE(CompetitorAt(c).flags & kFlagHasComment);
}

// Other rooms' values in the comments file: a section that changes is written whole
// after the others, its values as they read back, just as a workstation receiving it
// writes it; a write that changes nothing leaves the file as it was.
TEST_F(CommentsTest, ValuesOfOtherRoomsAreWrittenAsTheyAreReceived) {
  const std::string& file = CommentFile().fileName;
  Write("RACEINFO", "PLACE", "Vuokatti");
  Write("RACEINFO", "FVALUE", "800");
  Write("H21-12", "1", "Protesti");
  std::string before, after;
  ASSERT_TRUE(platform::ReadWholeFile(file, &before));
  EXPECT_TRUE(WriteCommentFileValue("RACEINFO", "fvalue", "800"));
  EXPECT_TRUE(WriteCommentFileSection("H21-12", {{"1", "Protesti"}}));
  ASSERT_TRUE(platform::ReadWholeFile(file, &after));
  EXPECT_EQ(after, before) << "nothing changed, nothing written";
  EXPECT_TRUE(CommentFile().given.empty()) << "nor noted for the sweep";

  EXPECT_TRUE(WriteCommentFileValue("RACEINFO", "CALCPENALTY", "  16.00"));
  EXPECT_TRUE(WriteCommentFileValue("RACEINFO", "PLACE", std::nullopt));
  EXPECT_TRUE(WriteCommentFileValue("RACEINFO", "FVALUE", "\"1200\""));
  ASSERT_TRUE(platform::ReadWholeFile(file, &after));
  // The competition's own sections stand before those of the classes.
  EXPECT_EQ(after, "[RACEINFO]\r\nFVALUE=1200\r\nCALCPENALTY=16.00\r\n[H21-12]\r\n1=Protesti\r\n");
  ASSERT_EQ(CommentFile().given.size(), 1u);
  EXPECT_EQ(CommentFile().given[0].name, "RACEINFO");
  EXPECT_EQ(CommentFile().given[0].lines.size(), 2u) << "as the peers had it before the first write";

  EXPECT_TRUE(WriteCommentFileSection("RACEINFO", {}));
  EXPECT_TRUE(KeysOf("RACEINFO").empty());
  platform::SetWindowText(CommentFile().mainWindow, "/tmp/never-saved");
  EXPECT_FALSE(WriteCommentFileValue("RACEINFO", "PLACE", "Vuokatti")) << "no competition file";
}

// A bib or class changed at another workstation moves the comment there; here the
// comment ends under the new name with its mark, whichever of the competitor's change
// and the comment's move comes first.
TEST_F(CommentsTest, AReceivedMoveTakesTheCommentToTheNewBibOrClass) {
  const int d21 = AddClass("D21");
  struct Case {
    const char* name;
    int toClass, toBib;
    const char* record;
    const char* newSection;
    bool competitorFirst;
  } cases[] = {
      {"bib, comment first", h21, 15, "WH21-12\\;H21-15\\;", "H21-15", false},
      {"bib, competitor first", h21, 15, "WH21-12\\;H21-15\\;", "H21-15", true},
      {"class, comment first", d21, 12, "WH21-12\\;D21-12\\;", "D21-12", false},
      {"class, competitor first", d21, 12, "WH21-12\\;D21-12\\;", "D21-12", true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    platform::ProfileWriteString(k.newSection, std::nullopt, std::nullopt, CommentFile().fileName);
    const int c = AddCompetitor(h21, 12, 0, kFlagHasComment);
    Write("H21-12", "1", "Aika korjattu");
    Write("H21-12", "2", "");
    Write("H21-12", "3", "tuomariston p\xe4\xe4t\xf6s");
    auto changeCompetitor = [&] {
      CompetitorAt(c).classIndex = static_cast<int16_t>(k.toClass);
      CompetitorAt(c).bib = static_cast<int16_t>(k.toBib);
    };
    if (k.competitorFirst) changeCompetitor();
    ApplyCommentEvent(k.record);
    if (!k.competitorFirst) changeCompetitor();
    EXPECT_TRUE(KeysOf("H21-12").empty());
    EXPECT_EQ(ShowCommentSection(k.newSection), "Aika korjattu\r\n\r\ntuomariston p\xe4\xe4t\xf6s");
    EXPECT_TRUE(CompetitorAt(c).flags & kFlagHasComment);
    CompetitorAt(c).classIndex = 0;  // out of the way of the next case
    CompetitorAt(c).bib = 0;
  }
}

// A class deleted from another workstation ("WH21\;1\;x" then "DH21   *") reaches here
// with no class index: the comments of its code go with it, and nothing is read from
// before the class table.
TEST_F(CommentsTest, ADeletedClassTakesItsCommentsWithIt) {
  AddClass("H21X");
  Write("H21", "1", "x");
  Write("H21-12", "1", "Hyl\xe4tty");
  Write("H21X", "1", "toinen sarja");
  Write("H21X-3", "1", "toisen sarjan kilpailija");
  for (const char* stored : {"H21   ", "H21"}) {
    SCOPED_TRACE(stored);
    MoveClassCommentSections(-1, stored);
    EXPECT_TRUE(KeysOf("H21").empty());
    EXPECT_TRUE(KeysOf("H21-12").empty());
    EXPECT_EQ(KeysOf("H21X").size(), 1u);
    EXPECT_EQ(KeysOf("H21X-3").size(), 1u);
  }
  MoveClassCommentSections(Event().MaxClasses(), "H21X");
  EXPECT_TRUE(KeysOf("H21X").empty());

  // The whole road from another workstation: a comment on the class, then its delete.
  AddCompetitor(h21, 12);
  EXPECT_EQ(ApplyEventRecord("WH21\\;1\\;x"), MakeEventResult(-2, -21));
  EXPECT_EQ(KeysOf("H21").size(), 1u);
  ApplyEventRecord("DH21   *");
  EXPECT_TRUE(KeysOf("H21").empty());
}

TEST_F(CommentsTest, OutputToPrinterAndFile) {
  Write("H21-12", "1", "yksi");
  Write("H21-12", "2", "kaksi");
  Write("H21-12", "3", "kolme");
  std::string path = UseTextFile();
  PrintState().printLineNo = 4;
  EXPECT_EQ(OutputComments(-1, "H21-12"), 3);
  EXPECT_EQ(PrintState().printLineNo, 7);
  EXPECT_EQ(CloseTextFile(path), "yksi\r\nkaksi\r\nkolme\r\n");

  std::string html = dir_.File("c.txt");
  int out = OpenOutputFile(html);
  EXPECT_EQ(OutputComments(out, "H21-12"), 3);
  CloseOutputFile(out, nullptr);
  EXPECT_EQ(ReadFile(html), "\xEF\xBB\xBFyksi\r\nkaksi\r\nkolme\r\n\r\n");
}

// Each write of a section, a comment accepted, a section of another room, one moved
// with its competitor or a line received, replaces the comments file once: a kill
// leaves the section whole as it was or whole as written, never some of its lines, and
// the cost does not grow with the lines. The file's replacements are counted as the
// system sees them (each save is one rename onto the file).
TEST_F(CommentsTest, EachSectionIsWrittenInOneReplacementOfTheFile) {
  const int moved = AddCompetitor(h21, 15, 0, kFlagHasComment);
  AddCompetitor(h21, 12);
  std::vector<std::string> eight;
  for (int k = 1; k <= 8; ++k) eight.push_back("Rivi " + std::to_string(k));
  Write("H21-3", "1", "a");
  Write("H21-3", "2", "b");
  Write("H21-3", "3", "c");
  struct Case {
    const char* name;
    std::function<void()> write;
    const char* section;
    size_t lines;
    int replacements;
  };
  const Case cases[] = {
      {"a comment of eight lines", [&] { EXPECT_TRUE(ReplaceCommentLines("H21-12", eight)); }, "H21-12", 8, 1},
      {"the same comment shorter", [&] { EXPECT_TRUE(ReplaceCommentLines("H21-12", {"yksi", "kaksi"})); }, "H21-12", 2, 1},
      {"a section of another room",
       [] { EXPECT_TRUE(WriteCommentFileSection("JURYINFO", {{"TD", "Matti"}, {"Chief", "Pekka"}, {"Extra", "x"}})); },
       "JURYINFO", 3, 1},
      // The new section whole, then the old one gone: the comment is never lost between.
      {"a section moved with its bib", [&] { MoveCommentSection(h21, moved, h21, 3); }, "H21-15", 3, 2},
      {"a line received", [&] { EXPECT_EQ(ApplyCommentEvent("WH21-12\\;3\\;kolme"), h21); }, "H21-12", 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, dir_.path().c_str(), IN_MOVED_TO | IN_CLOSE_WRITE), 0);
    c.write();
    int replaced = 0;
    alignas(inotify_event) char buffer[16384];
    for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;) {
      for (char* at = buffer; at < buffer + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        if (event->len > 0 && std::string(event->name) == "kisa.txt" && (event->mask & (IN_MOVED_TO | IN_CLOSE_WRITE)))
          ++replaced;
        at += sizeof(inotify_event) + event->len;
      }
    }
    close(watch);
    EXPECT_EQ(replaced, c.replacements);
    EXPECT_EQ(KeysOf(c.section).size(), c.lines);
  }
  EXPECT_EQ(ShowCommentSection("H21-12"), "yksi\r\nkaksi\r\nkolme");
  EXPECT_EQ(ShowCommentSection("H21-15"), "a\r\nb\r\nc");
  EXPECT_TRUE(KeysOf("H21-3").empty());
  // The sections stand in their order: the competition's own first, then by class and bib.
  EXPECT_EQ(platform::ProfileSections(CommentFile().fileName), (std::vector<std::string>{"JURYINFO", "H21-12", "H21-15"}));
}

}  // namespace
}  // namespace tikora

namespace tikora {
namespace {

class CommentsDialogTest : public CommentsTest {};

TEST_F(CommentsDialogTest, AcceptWritesTheCompetitorsLinesAndMarksIt) {
  int runner = AddCompetitor(h21, 7);
  int lines = 0;
  platform::ScriptDialog("OUNASVAARA", [&](platform::Hwnd d) {
    EXPECT_FALSE(platform::IsWindowEnabled(platform::GetDlgItem(d, kCommentAccept)));
    platform::SetDlgItemText(d, kCommentText, "Protesti\r\nhyv\xe4ksytty");
    EXPECT_EQ(platform::GetDlgItemText(d, kCommentAccept), "Muista hyv\xe4ksy\xe4");
    platform::SendDialogMessage(d, platform::WM_COMMAND, platform::MakeWParam(kCommentAccept, 0), 0);
    lines = static_cast<int>(KeysOf("H21-7").size());
    platform::SendDialogMessage(d, platform::WM_COMMAND, platform::MakeWParam(kCommentDone, 0), 0);
  });
  platform::DialogBox(0, "OUNASVAARA", CommentsDlgProc, platform::MakeLParam(static_cast<uint32_t>(h21), static_cast<uint32_t>(runner)));
  EXPECT_EQ(lines, 2);
  EXPECT_EQ(ShowCommentSection("H21-7"), "Protesti\r\nhyv\xe4ksytty");
  EXPECT_TRUE(CompetitorAt(runner).flags & kFlagHasComment);
}

// A long comment (a jury's decision of eight lines of 200 characters, 1,614 in all) is
// shown whole; the operator corrects a word of its first line and accepts: every line
// stays, the last as it was. Accepting writes back what the window holds, so a part not
// shown would be lost from the file and, by the sweep, at every workstation.
TEST_F(CommentsDialogTest, ALongCommentIsShownWholeAndKeptWholeThroughAnEdit) {
  const int runner = AddCompetitor(h21, 7);
  std::vector<std::string> lines;
  for (int k = 1; k <= 8; ++k) {
    lines.push_back("Rivi " + std::to_string(k) + " " + std::string(192, static_cast<char>('a' + k)));
    Write("H21-7", std::to_string(k).c_str(), lines.back().c_str());
  }
  CompetitorAt(runner).flags |= kFlagHasComment;
  std::string whole;
  for (const std::string& line : lines) whole += (whole.empty() ? "" : "\r\n") + line;
  std::string shown;
  platform::ScriptDialog("OUNASVAARA", [&](platform::Hwnd d) {
    shown = platform::GetDlgItemText(d, kCommentText);
    std::string edited = shown;
    edited.replace(0, 4, "RIVI");
    platform::SetDlgItemText(d, kCommentText, edited);
    platform::SendDialogMessage(d, platform::WM_COMMAND, platform::MakeWParam(kCommentAccept, 0), 0);
    platform::SendDialogMessage(d, platform::WM_COMMAND, platform::MakeWParam(kCommentDone, 0), 0);
  });
  platform::DialogBox(0, "OUNASVAARA", CommentsDlgProc,
                      platform::MakeLParam(static_cast<uint32_t>(h21), static_cast<uint32_t>(runner)));
  EXPECT_TRUE(platform::UnusedScripts().empty());
  EXPECT_EQ(shown, whole);
  ASSERT_EQ(KeysOf("H21-7").size(), 8u);
  EXPECT_EQ(CommentLineText("H21-7", "1"), "RIVI" + lines[0].substr(4));
  EXPECT_EQ(CommentLineText("H21-7", "8"), lines[7]);
  EXPECT_TRUE(CompetitorAt(runner).flags & kFlagHasComment);
}

// After "Hyv\xe4ksy" the window shows the comment as the file keeps it: of 60 lines typed
// the first 50, a line longer than a record carries cut as it is stored.
TEST_F(CommentsDialogTest, AcceptShowsTheTextAsKept) {
  const int runner = AddCompetitor(h21, 7);
  std::vector<std::string> typed;
  for (int k = 1; k <= 60; ++k) typed.push_back("Rivi " + std::to_string(k));
  typed[2] = std::string(253, 'x');
  std::string text;
  for (const std::string& line : typed) text += (text.empty() ? "" : "\r\n") + line;
  std::string shown;
  platform::ScriptDialog("OUNASVAARA", [&](platform::Hwnd d) {
    platform::SetDlgItemText(d, kCommentText, text);
    platform::SendDialogMessage(d, platform::WM_COMMAND, platform::MakeWParam(kCommentAccept, 0), 0);
    shown = platform::GetDlgItemText(d, kCommentText);
    EXPECT_FALSE(platform::IsWindowEnabled(platform::GetDlgItem(d, kCommentAccept)));
    platform::SendDialogMessage(d, platform::WM_COMMAND, platform::MakeWParam(kCommentDone, 0), 0);
  });
  platform::DialogBox(0, "OUNASVAARA", CommentsDlgProc, platform::MakeLParam(static_cast<uint32_t>(h21), static_cast<uint32_t>(runner)));
  EXPECT_TRUE(platform::UnusedScripts().empty());
  const std::vector<std::string> keys = KeysOf("H21-7");
  ASSERT_EQ(keys.size(), 50u);
  EXPECT_EQ(keys.back(), "50");
  std::string kept;
  for (const std::string& key : keys) kept += (kept.empty() ? "" : "\r\n") + CommentLineText("H21-7", key);
  EXPECT_EQ(shown, kept);
  const std::string stored = CommentLineText("H21-7", "3");
  EXPECT_LT(stored.size(), 253u);
  EXPECT_EQ(stored, std::string(stored.size(), 'x'));
  EXPECT_EQ(CommentLineText("H21-7", "50"), "Rivi 50");
}

// A comments file that cannot be written is told by name; the competitor gets no mark and
// the text stays to be accepted again.
TEST_F(CommentsDialogTest, AcceptThatCannotWriteIsToldAndKeepsTheText) {
  int runner = AddCompetitor(h21, 7);
  const std::string file = CommentFile().fileName;
  ASSERT_FALSE(file.empty());
  std::filesystem::remove_all(file);
  std::filesystem::create_directory(file);  // a folder in the file's place
  const std::string told = "Tiedostoa " + file + " ei voi kirjoittaa";
  platform::ScriptMessageBox(told, "Huomautukset", platform::IDOK);
  platform::ScriptMessageBox("Talletetaanko muutos", "Varmistus", platform::IDYES);
  platform::ScriptMessageBox(told, "Huomautukset", platform::IDOK);
  platform::ScriptMessageBox("Talletetaanko muutos", "Varmistus", platform::IDNO);
  bool stayed = false;
  platform::ScriptDialog("OUNASVAARA", [&](platform::Hwnd d) {
    platform::SetDlgItemText(d, kCommentText, "Protesti");
    platform::SendDialogMessage(d, platform::WM_COMMAND, platform::MakeWParam(kCommentAccept, 0), 0);
    EXPECT_TRUE(platform::IsWindowEnabled(platform::GetDlgItem(d, kCommentAccept)));
    EXPECT_EQ(platform::GetDlgItemText(d, kCommentText), "Protesti");
    // Done, the change kept: it still cannot be written, and the dialog stays.
    platform::SendDialogMessage(d, platform::WM_COMMAND, platform::MakeWParam(kCommentDone, 0), 0);
    stayed = platform::IsWindow(d) && platform::GetDlgItemText(d, kCommentText) == "Protesti";
    platform::SendDialogMessage(d, platform::WM_COMMAND, platform::MakeWParam(kCommentDone, 0), 0);
  });
  platform::DialogBox(0, "OUNASVAARA", CommentsDlgProc, platform::MakeLParam(static_cast<uint32_t>(h21), static_cast<uint32_t>(runner)));
  EXPECT_TRUE(platform::UnusedScripts().empty());
  EXPECT_TRUE(stayed);
  EXPECT_FALSE(CompetitorAt(runner).flags & kFlagHasComment);
  std::filesystem::remove_all(file);
}

TEST_F(CommentsDialogTest, AnEmptyTextRemovesTheClassCommentAndDoneAsksFirst) {
  Write("H21", "1", "Latu muuttunut");
  ClassAt(h21).flags[1] |= kClassHasComment;
  platform::ScriptMessageBox("Talletetaanko muutos", "Varmistus", platform::IDYES);
  platform::ScriptDialog("OUNASVAARA", [&](platform::Hwnd d) {
    EXPECT_EQ(platform::GetDlgItemText(d, kCommentText), "Latu muuttunut");
    platform::SetDlgItemText(d, kCommentText, "");
    platform::SendDialogMessage(d, platform::WM_COMMAND, platform::MakeWParam(kCommentDone, 0), 0);
  });
  const auto changes = Event().changeCounter.Value();
  platform::DialogBox(0, "OUNASVAARA", CommentsDlgProc, platform::MakeLParam(static_cast<uint32_t>(h21), 0xFFFF));
  EXPECT_TRUE(KeysOf("H21").empty());
  EXPECT_FALSE(ClassAt(h21).flags[1] & kClassHasComment);
  FindChanges();  // as the main window does after the dialog
  EXPECT_GT(Event().changeCounter.Value(), changes) << "clearing a comment is a change to save";
}

// In the program nobody names a window for the comments: the program's own main window,
// titled by the competition file, names the file, also after another competition opens.
TEST_F(CommentsDialogTest, TheProgramsMainWindowNamesTheFile) {
  CommentFile().Reset();
  platform::WindowDescription description;
  description.text = dir_.File("kisa.dat");
  AppState().mainWindow = platform::CreateWindowFrom(description);
  const int runner = AddCompetitor(h21, 7);
  platform::ScriptDialog("OUNASVAARA", [&](platform::Hwnd d) {
    platform::SetDlgItemText(d, kCommentText, "Sukset vaihdettu");
    platform::SendDialogMessage(d, platform::WM_COMMAND, platform::MakeWParam(kCommentAccept, 0), 0);
    platform::SendDialogMessage(d, platform::WM_COMMAND, platform::MakeWParam(kCommentDone, 0), 0);
  });
  platform::DialogBox(0, "OUNASVAARA", CommentsDlgProc,
                      platform::MakeLParam(static_cast<uint32_t>(h21), static_cast<uint32_t>(runner)));
  EXPECT_EQ(platform::ProfileGetString("H21-7", "1", "", dir_.File("kisa.txt")), "Sukset vaihdettu");
  // A list prints it; another workstation's comment is kept.
  std::string path = UseTextFile();
  EXPECT_EQ(OutputCompetitorComments(-1, runner), 1);
  EXPECT_EQ(CloseTextFile(path), "Sukset vaihdettu\r\n");
  EXPECT_EQ(ApplyCommentEvent("WH21\\;1\\;Latu muuttunut"), h21);
  EXPECT_EQ(platform::ProfileGetString("H21", "1", "", dir_.File("kisa.txt")), "Latu muuttunut");

  // Another competition: its own file, none of the first one's comments.
  platform::SetWindowText(AppState().mainWindow, dir_.File("toinen.dat"));
  EXPECT_EQ(OutputCompetitorComments(-1, runner), 0);
  EXPECT_EQ(ApplyCommentEvent("WH21\\;1\\;Toisen kisan"), h21);
  EXPECT_EQ(platform::ProfileGetString("H21", "1", "", dir_.File("toinen.txt")), "Toisen kisan");
  EXPECT_EQ(platform::ProfileGetString("H21", "1", "", dir_.File("kisa.txt")), "Latu muuttunut");
  AppState().Reset();
}

// A competition never saved has nowhere to keep a comment: "Hyväksy" says so.
TEST_F(CommentsDialogTest, AcceptWithoutAFileSaysSo) {
  platform::SetWindowText(CommentFile().mainWindow, "/tmp/never-saved");
  const int runner = AddCompetitor(h21, 7);
  platform::ScriptMessageBox("Kisalla ei ole tiedoston nime\xe4, kisa on tallettamatta", "Huomautukset", platform::IDOK);
  platform::ScriptDialog("OUNASVAARA", [&](platform::Hwnd d) {
    platform::SetDlgItemText(d, kCommentText, "Sukset vaihdettu");
    platform::SendDialogMessage(d, platform::WM_COMMAND, platform::MakeWParam(kCommentAccept, 0), 0);
    platform::EndDialog(d, 0);
  });
  platform::DialogBox(0, "OUNASVAARA", CommentsDlgProc,
                      platform::MakeLParam(static_cast<uint32_t>(h21), static_cast<uint32_t>(runner)));
  EXPECT_TRUE(platform::UnusedScripts().empty()) << "no box told why nothing was kept";
  EXPECT_FALSE(CompetitorAt(runner).flags & kFlagHasComment);
}

}  // namespace
}  // namespace tikora
