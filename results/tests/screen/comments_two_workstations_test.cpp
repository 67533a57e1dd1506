// A comment written at one real program reaches the other: two tikora programs, each on
// an X server of its own, A sending its changes to B, which listens. The operator writes
// a class comment at A from the menu; B's comments file beside its competition ends with
// the same lines as A's, and both files stand in the same order, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "registration/tests/screen/two_workstations.h"
#include "results/comments.h"

namespace tikora::program {
namespace {

void Pause(int polls) {
  for (int i = 0; i < polls; ++i) PollPause();
}

// Every line of a comments file, section by section, sorted.
std::string CommentLines(const std::string& path) {
  std::vector<std::string> rows;
  for (const std::string& section : platform::ProfileSections(path))
    for (const std::string& key : platform::ProfileKeys(section, path))
      rows.push_back(section + "|" + key + "|" + platform::ProfileGetString(section, key, "", path));
  std::sort(rows.begin(), rows.end());
  std::string out;
  for (const std::string& row : rows) out += row + "\n";
  return out;
}

// The comments files as their bytes.
std::string Bytes(const std::string& path) {
  std::string text;
  platform::ReadWholeFile(path, &text);
  return text;
}

// H21 and N20 with a competitor each; `notes` writes the same comments beside the
// competition in both homes.
std::string StartCrew(TwoWorkstations& ws, const std::filesystem::path& root,
                      const std::function<void(const std::string& notes)>& notes) {
  return ws.Start(
      root,
      [] {
        CreateClass(0, "H21", 0);
        CreateClass(0, "N20", 0);
        CompetitorAt(AddCompetitor(1, 5, "Virtanen", false)).flags |= kFlagHasComment;
        AddCompetitor(2, 7, "Niemi", false);
      },
      [notes](const std::string& ini) { notes((std::filesystem::path(ini).parent_path() / "kisa.txt").string()); });
}

// At A: "Vapaa kommentointi" from the menu, the class H21 (the second of the list, the
// competition itself is the first), `text` typed, "Hyväksy", "Valmis"; screenshots named
// from `shot`.
void WriteH21CommentAtA(TwoWorkstations& ws, const std::string& text, const std::string& shot) {
  RealProgram& a = ws.a;
  const XWindow mainA = ws.mainA;
  ASSERT_TRUE(a.MenuCommandByClick(mainA, kCmdOpenComments));
  XWindow dialog = a.WaitForWindow("kommentit", 500);
  ASSERT_TRUE(dialog) << a.TitleList();
  Pause(10);
  ASSERT_TRUE(a.ChooseComboRow(dialog, "OUNASVAARA", kCommentClassCombo, 1, 3));
  Pause(10);
  ASSERT_TRUE(a.FillControl(dialog, "OUNASVAARA", kCommentText, text));
  Pause(10);
  a.Screenshot(dialog, shot + "_typed");
  ASSERT_TRUE(a.ClickControl(dialog, "OUNASVAARA", kCommentAccept));
  const std::string notesA = (ws.HomeA() / "kisa.txt").string();
  ASSERT_TRUE(a.WaitUntil([&] { return platform::ProfileKeys("H21", notesA).size() == 1; }, 500))
      << "A did not keep the comment:\n" << CommentLines(notesA) << a.TitleList();
  ASSERT_TRUE(a.ClickControl(dialog, "OUNASVAARA", kCommentDone));
  ASSERT_TRUE(a.WaitForWindowGone("kommentit", 250)) << a.TitleList();
  a.ScreenshotAll(shot + "_sender");
}

using CommentsTwoWorkstationsTest = TwoWorkstationsTest;

TEST_F(CommentsTwoWorkstationsTest, AClassCommentWrittenAtAIsInBsCommentsFile) {
  // A comment of two lines on bib 5, the same in both homes.
  TwoWorkstations ws;
  const std::string why = StartCrew(ws, root_.path(), [](const std::string& notes) {
    platform::ProfileWriteString("H21-5", "1", "Vanha huomautus", notes);
    platform::ProfileWriteString("H21-5", "2", "toinen rivi", notes);
  });
  ASSERT_TRUE(why.empty()) << why;
  RealProgram& b = ws.b;
  WriteH21CommentAtA(ws, "Latu muuttunut, huoltopiste siirretty", "results_two_workstations_comment");
  if (HasFatalFailure()) return;
  const std::string notesA = (ws.HomeA() / "kisa.txt").string();
  const std::string notesB = (ws.HomeB() / "kisa.txt").string();

  // B's comments file holds what A's does.
  const bool arrived = b.WaitUntil([&] { return CommentLines(notesB) == CommentLines(notesA); }, 1500);
  b.Screenshot(ws.mainB, "results_two_workstations_comment_received");
  EXPECT_TRUE(arrived) << "A:\n" << CommentLines(notesA) << "B:\n" << CommentLines(notesB);
  EXPECT_EQ(platform::ProfileGetString("H21", "1", "", notesB), "Latu muuttunut, huoltopiste siirretty");
  EXPECT_EQ(platform::ProfileGetString("H21-5", "2", "", notesB), "toinen rivi") << "the other comment stays";
}

// Comments files of an older version hold their sections in the order the comments came
// (N20-7 before H21-5 here). The class comment written at A puts A's file in order, the
// class before its competitors and H21 before N20, and B's file ends the same, byte for
// byte.
TEST_F(CommentsTwoWorkstationsTest, BothCommentsFilesEndInOneOrder) {
  TwoWorkstations ws;
  const std::string why = StartCrew(ws, root_.path(), [](const std::string& notes) {
    platform::ProfileWriteString("N20-7", "1", "Suksi vaihdettu", notes);
    platform::ProfileWriteString("H21-5", "1", "Vanha huomautus", notes);
  });
  ASSERT_TRUE(why.empty()) << why;
  RealProgram& b = ws.b;
  WriteH21CommentAtA(ws, "Latu muuttunut", "results_two_workstations_comments_order");
  if (HasFatalFailure()) return;
  const std::string notesA = (ws.HomeA() / "kisa.txt").string();
  const std::string notesB = (ws.HomeB() / "kisa.txt").string();
  const std::vector<std::string> ordered = {"H21", "H21-5", "N20-7"};
  EXPECT_EQ(platform::ProfileSections(notesA), ordered) << Bytes(notesA);
  const bool same = b.WaitUntil([&] { return Bytes(notesB) == Bytes(notesA); }, 1500);
  b.Screenshot(ws.mainB, "results_two_workstations_comments_order_received");
  EXPECT_TRUE(same) << "A:\n" << Bytes(notesA) << "B:\n" << Bytes(notesB);
  EXPECT_EQ(platform::ProfileSections(notesB), ordered);
}

}  // namespace
}  // namespace tikora::program
