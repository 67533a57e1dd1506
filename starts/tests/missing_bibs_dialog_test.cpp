// The list of left-out bibs: adding with separators, removing, saving once per number
// in the list's text order, the limit of 40, the question before losing changes, and
// the reload that makes a save count at once.
#include "starts/missing_bibs_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/work_folder.h"
#include "platform/ini.h"
#include "platform/window/headless.h"
#include "platform/window/message_box.h"
#include "registration/tests/sheet_fixture.h"
#include "starts/start_times.h"

namespace tikora {
namespace {

using namespace platform;
using namespace missing_ids;

class MissingBibsTest : public SheetTest {
 protected:
  std::string Ini() { return WorkFilePath("Tikora.ini"); }
  std::string Stored() { return ProfileGetString("Arvonta", "Puuttuvat", "<none>", Ini()); }
  std::vector<std::string> Rows(Hwnd d) {
    std::vector<std::string> rows;
    for (int k = 0; k < ListBoxGetCount(Item(d, kList)); ++k) rows.push_back(ListBoxGetText(Item(d, kList), k));
    return rows;
  }
  void Run(const std::function<void(Hwnd)>& steps) {
    ScriptDialog("PUUTTUVATNROT", steps);
    OpenMissingBibsDialog(owner);
  }
};

TEST_F(MissingBibsTest, AddedNumbersAreSavedOnceInTextOrderAndCountAtOnce) {
  ProfileWriteString("Arvonta", "Puuttuvat", "  5,", Ini());
  // Loads the one saved bib first, so that the answer for 7 after the dialog can come only from a
  // new load.
  EXPECT_EQ(LoadMissingBibs(0, true), 1);
  Run([&](Hwnd d) {
    EXPECT_EQ(Rows(d), std::vector<std::string>{"  5"});
    Type(d, kNumbers, "7-9");
    Click(d, kAdd);
    EXPECT_EQ(GetDlgItemText(d, kNumbers), "") << "the edit is emptied";
    // Comma, blank, x and slash all separate here. The double 12 stays as two rows and is dropped
    // only by the save, so seven rows become six bibs. Rows are padded to three places and
    // compared as text, which puts "1000" before "999".
    Type(d, kNumbers, "12, 12 x 1000/999");
    Click(d, kAdd);
    EXPECT_EQ(Rows(d), (std::vector<std::string>{"  5", "  7", "  9", " 12", " 12", "1000", "999"}))
        << "the minus separates; four digits sort as text";
    Click(d, kSave);
  });
  EXPECT_EQ(Stored(), "5,  7,  9, 12,1000,999,") << "as the profile reads it: leading blanks dropped";
  EXPECT_EQ(LoadMissingBibs(7, false), -1) << "the list was reloaded when the dialog closed";
  EXPECT_EQ(LoadMissingBibs(8, false), 0);
  EXPECT_EQ(MissingBibs().count, 6);
}

TEST_F(MissingBibsTest, RemovingAndEmptyingAskBeforeTheyAreLost) {
  ProfileWriteString("Arvonta", "Puuttuvat", "  5,  6,", Ini());
  Run([&](Hwnd d) { Click(d, kReturn); });  // no change, no question
  Run([&](Hwnd d) {
    Click(d, kRemove);  // no row selected: nothing happens
    EXPECT_EQ(Rows(d).size(), 2u);
    ListBoxSetCurSel(Item(d, kList), 0);
    Click(d, kRemove);
    EXPECT_EQ(Rows(d), std::vector<std::string>{"  6"});
    // The box is expected only because a row was removed; the first run left unchanged and
    // scripted none.
    ScriptMessageBox("Viimeiset muutokset j\xe4tet\xe4\xe4n tallettamatta", "Varmistus", kAnswerEnter);
    Click(d, kReturn);
    EXPECT_TRUE(IsWindow(d)) << "Enter, the question's default, keeps the dialog open";
    EXPECT_EQ(MessageBoxDefaultButton(ShownMessageBoxes().back().type), IDNO);
    Click(d, kClear);
    EXPECT_TRUE(Rows(d).empty());
    ScriptMessageBox("Viimeiset muutokset j\xe4tet\xe4\xe4n tallettamatta", "Varmistus", IDYES);
    Click(d, kReturn);
  });
  EXPECT_EQ(Stored(), "5,  6,") << "left without saving";
}

TEST_F(MissingBibsTest, OnlyFortyAreSaved) {
  Run([&](Hwnd d) {
    std::string text;
    // 45 numbers, 101 to 145; the first 40 end at 140, the last bib expected below.
    for (int bib = 101; bib <= 145; ++bib) text += std::to_string(bib) + " ";
    Type(d, kNumbers, text);
    Click(d, kAdd);
    ScriptMessageBox("Vain 40 otetaan", "Liian monta", IDOK);
    Click(d, kSave);
  });
  EXPECT_EQ(LoadMissingBibs(0, true), 40);
  EXPECT_EQ(MissingBibs().bibs.back(), 140);
}

}  // namespace
}  // namespace tikora
