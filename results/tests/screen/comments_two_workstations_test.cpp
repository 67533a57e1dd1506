// A comment written at one real program reaches the other: two tikora programs, each on
// an X server of its own, A sending its changes to B, which listens. The operator writes
// a class comment at A from the menu; B's comments file beside its competition ends with
// the same lines as A's.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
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

using CommentsTwoWorkstationsTest = TwoWorkstationsTest;

TEST_F(CommentsTwoWorkstationsTest, AClassCommentWrittenAtAIsInBsCommentsFile) {
  // H21 and N20 with a competitor each, and a comment of two lines on bib 5: the same in
  // both homes.
  TwoWorkstations ws;
  const std::string why = ws.Start(
      root_.path(),
      [] {
        CreateClass(0, "H21", 0);
        CreateClass(0, "N20", 0);
        CompetitorAt(AddCompetitor(1, 5, "Virtanen", false)).flags |= kFlagHasComment;
        AddCompetitor(2, 7, "Niemi", false);
      },
      [](const std::string& ini) {
        const std::string notes = (std::filesystem::path(ini).parent_path() / "kisa.txt").string();
        platform::ProfileWriteString("H21-5", "1", "Vanha huomautus", notes);
        platform::ProfileWriteString("H21-5", "2", "toinen rivi", notes);
      });
  ASSERT_TRUE(why.empty()) << why;
  RealProgram& a = ws.a;
  RealProgram& b = ws.b;
  const XWindow mainA = ws.mainA;

  // At A: "Vapaa kommentointi" from the menu, the class H21 (the second of the list, the
  // competition itself is the first), a line typed, "Hyväksy", "Valmis".
  ASSERT_TRUE(a.MenuCommandByClick(mainA, kCmdOpenComments));
  XWindow dialog = a.WaitForWindow("kommentit", 500);
  ASSERT_TRUE(dialog) << a.TitleList();
  Pause(10);
  ASSERT_TRUE(a.ClickControl(dialog, "OUNASVAARA", kCommentClassCombo));
  XWindow everywhere;
  everywhere.y = -100000;
  XWindow popup;
  ASSERT_TRUE(a.WaitUntil([&] { popup = a.Popup(everywhere, 0); return static_cast<bool>(popup); }, 250));
  Pause(5);
  const int y = static_cast<int>(1.5 * popup.height / 3);  // the second of three rows
  a.Move(popup, popup.width / 2, y);
  Pause(5);
  a.Click(popup, popup.width / 2, y);
  ASSERT_TRUE(a.WaitUntil([&] { return a.OpenPopups() == 0; }, 250));
  Pause(10);
  ASSERT_TRUE(a.FillControl(dialog, "OUNASVAARA", kCommentText, "Latu muuttunut, huoltopiste siirretty"));
  Pause(10);
  a.Screenshot(dialog, "results_two_workstations_comment_typed");
  ASSERT_TRUE(a.ClickControl(dialog, "OUNASVAARA", kCommentAccept));
  const std::string notesA = (ws.HomeA() / "kisa.txt").string();
  const std::string notesB = (ws.HomeB() / "kisa.txt").string();
  ASSERT_TRUE(a.WaitUntil([&] { return platform::ProfileKeys("H21", notesA).size() == 1; }, 500))
      << "A did not keep the comment:\n" << CommentLines(notesA) << a.TitleList();
  ASSERT_TRUE(a.ClickControl(dialog, "OUNASVAARA", kCommentDone));
  ASSERT_TRUE(a.WaitForWindowGone("kommentit", 250)) << a.TitleList();
  a.ScreenshotAll("results_two_workstations_comment_sender");

  // B's comments file holds what A's does.
  const bool arrived = b.WaitUntil([&] { return CommentLines(notesB) == CommentLines(notesA); }, 1500);
  b.Screenshot(ws.mainB, "results_two_workstations_comment_received");
  EXPECT_TRUE(arrived) << "A:\n" << CommentLines(notesA) << "B:\n" << CommentLines(notesB);
  EXPECT_EQ(platform::ProfileGetString("H21", "1", "", notesB), "Latu muuttunut, huoltopiste siirretty");
  EXPECT_EQ(platform::ProfileGetString("H21-5", "2", "", notesB), "toinen rivi") << "the other comment stays";
}

}  // namespace
}  // namespace tikora::program
