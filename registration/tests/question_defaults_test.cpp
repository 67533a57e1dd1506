// Questions whose Yes deletes, overwrites, clears or throws work away have "Ei" as their
// default, so that one Enter keeps the data. The program is asked: each operation is
// driven to its question, whose box must have "Ei" as its default, and Ei must keep the
// data. Rooms whose questions are not driven here yet are read from the source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/competition_file.h"
#include "platform/window/headless.h"
#include "platform/window/dialog.h"
#include "platform/window/controls.h"
#include "core/text_utils.h"
#include "registration/checks_dialog.h"
#include "registration/class_delete.h"
#include "registration/menu_commands.h"
#include "results/print_layer.h"
#include "registration/licence_db.h"
#include "registration/licence_registration.h"
#include "registration/registration_ids.h"
#include "registration/tests/licence_files.h"
#include "registration/tests/sheet_fixture.h"
#include "services/operator_boxes.h"
#include "platform/window/message_box.h"
#include "platform/window/tests/window_test_support.h"

namespace tikora {
namespace {

namespace fs = std::filesystem;

fs::path SourceRoot() { return fs::path(TIKORA_TEST_DATA).parent_path().parent_path().parent_path(); }

std::string ReadSource(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The text of the call (or the braced request) that opens at `open`, up to its matching
// bracket.
std::string CallAt(const std::string& text, size_t open) {
  if (open >= text.size()) return {};
  const char opening = text[open], closing = opening == '{' ? '}' : ')';
  int depth = 0;
  for (size_t k = open; k < text.size(); ++k) {
    if (text[k] == opening) ++depth;
    if (text[k] == closing && --depth == 0) return text.substr(open, k - open + 1);
  }
  return text.substr(open);
}

// The buttons of the question asked at `question` (its text, or the line of the helper that
// asks it for several callers): from the first MB_YESNO after it to the end of that
// statement; empty when no question follows closely.
std::string QuestionButtons(const std::string& text, const std::string& question) {
  const size_t at = text.find(question);
  if (at == std::string::npos) return {};
  const size_t buttons = text.find("MB_YESNO", at);
  if (buttons == std::string::npos || buttons - at > 700) return {};
  return text.substr(buttons, text.find(';', buttons) - buttons);
}

struct DestructiveQuestion {
  const char* file;
  const char* question;  // text of the question, or the helper that asks it
  const char* why;
};

// Each question whose Yes loses or replaces something, of the rooms not driven below (the
// closing and clearing questions are driven by the shutdown test, a lap's overwrite by the
// point pages' test).
const DestructiveQuestion kQuestions[] = {
    {"formats/fis_list.cpp", "Sama lisenssi", "adds the same FIS code a second time"},
    {"devices/tag_registration.cpp", "Sama lisenssi", "adds the same licence a second time"},
    {"formats/transfer_dialogs.cpp", "std::vector<int> Targets(", "deletes everybody listed"},
    {"formats/transfer_dialogs.cpp", "void DeleteListed(", "deletes a competitor"},
    {"results/web/club_group_dialog.cpp", "case kClubRename:", "renames a club of every member"},
    {"results/web/club_group_dialog.cpp", "case kClubSetNation:", "overwrites the nation of every member"},
    {"results/web/template_archives.cpp", "Tunnus on jo", "overwrites an archived template"},
    {"starts/start_parameter_edits.cpp", "bool ConfirmRedraw(", "throws the drawn order away"},
    {"starts/pursuit_dialog.cpp", "void Pursuit(", "throws the drawn order away"},
    {"starts/pursuit_dialog.cpp", "Sama tunnus on jo", "copies over an existing class"},
    {"starts/fis_sprint_finals_dialog.cpp", "Sama tunnus on jo", "copies over an existing class"},
    {"starts/fis_sprint_semis_dialog.cpp", "Sarjoissa on jo kilpailijoita", "moves over the competitors already there"},
    {"starts/missing_bibs_dialog.cpp", "Viimeiset muutokset", "throws unsaved changes away"},
    {"devices/device_monitors.cpp", "Nollataan TIMYn muisti", "clears the timer's memory"},
    {"devices/ecb_monitor.cpp", "clear the memory of ECB", "clears the device's memory"},
    {"devices/tag_reading_window.cpp", "bool MayDropReads(", "drops unhandled tag reads"},
    {"disciplines/team_formation.cpp", "bool Ask(", "replaces a team, deletes the old teams"},
    {"services/time_list.cpp", "bool ConfirmTimeRemoval(", "deletes a captured time"},
    {"services/time_list.cpp", "mode == kDelKey &&", "deletes captured times"},
    {"platform/window/fltk/fltk_file_chooser.cpp", "OFN_OVERWRITEPROMPT", "overwrites a file"},
};

TEST(QuestionDefaults, EveryQuestionThatLosesDataDefaultsToNo) {
  const fs::path root = SourceRoot();
  for (const DestructiveQuestion& q : kQuestions) {
    const std::string text = ReadSource(root / q.file);
    ASSERT_FALSE(text.empty()) << q.file;
    const std::string buttons = QuestionButtons(text, q.question);
    ASSERT_FALSE(buttons.empty()) << q.file << ": no question at \"" << q.question << "\"";
    EXPECT_NE(buttons.find("MB_DEFBUTTON2"), std::string::npos)
        << q.file << ": \"" << q.question << "\" " << q.why << " but Yes is its default: " << buttons;
  }
  std::printf("%zu questions that lose data default to No\n", std::size(kQuestions));
}

// The operations' own questions: a delete defaults to "Ei"; keeping the classes of a
// cleared competition, whose "Ei" throws them away, keeps "Kyllä".
class OperationQuestionTest : public platform::WindowTest {};

TEST_F(OperationQuestionTest, ADeleteDefaultsToEiAndKeepingTheClassesToKyllae) {
  const struct {
    OperatorMessage question;
    int defaultButton;
  } cases[] = {
      {{"Nro 5 (karsina=0)  Virta Aatu", "Kilpailija poistetaan"}, platform::IDNO},
      {{kKeepClassesText, kKeepClassesCaption, QuestionDefault::kYes}, platform::IDYES},
  };
  for (const auto& k : cases) {
    platform::ScriptMessageBox("", "", platform::IDNO);
    EXPECT_FALSE(QuestionBox(0)(k.question));
    ASSERT_FALSE(platform::ShownMessageBoxes().empty());
    EXPECT_EQ(platform::MessageBoxDefaultButton(platform::ShownMessageBoxes().back().type), k.defaultButton)
        << k.question.caption;
  }
}

// The registration's own questions, driven: every box the operation shows has "Ei" as
// its default, and the scripted Ei keeps what was there.
class DrivenQuestionTest : public SheetTest {
 protected:
  void ExpectEveryBoxDefaultsToEi(const char* what) {
    ASSERT_FALSE(platform::ShownMessageBoxes().empty()) << what << ": nothing was asked";
    for (const platform::MessageBoxRequest& box : platform::ShownMessageBoxes())
      EXPECT_EQ(platform::MessageBoxDefaultButton(box.type), platform::IDNO) << what << ": " << box.text;
  }
};

TEST_F(DrivenQuestionTest, DeletingAClassAndItsCompetitors) {
  AddCompetitor(1, 1, "Aho Antti", false);
  AddCompetitor(1, 2, "Berg Bo", false);
  // The class is asked about first; Kyll\xe4 there reaches the question about its members.
  platform::ScriptMessageBox("Sarja H21    poistetaan", "Sarja poistetaan", platform::IDYES);
  platform::ScriptMessageBox("2 kilpailijan tiedot poistuvat", "Kilpailijat poistetaan", platform::IDNO);
  const int classes = Event().ClassCount();
  EXPECT_LT(DeleteClass(1, false), 0);
  EXPECT_EQ(platform::ShownMessageBoxes().size(), 2u);
  ExpectEveryBoxDefaultsToEi("the class delete");
  EXPECT_EQ(Event().ClassCount(), classes);
  EXPECT_EQ(Event().CompetitorCount(), 2);
}

TEST_F(DrivenQuestionTest, RegisteringALicenceThatIsThereAlready) {
  LicenceDb().Reset();
  LicenceRegistration().Reset();
  licence_files::WriteDb(WorkFilePath("LISENSSI.DAT"), {{100, "\"M21\"", 1990, "\"Virtanen Matti\"", "\"Vuokatti Ski\"", ""}});
  const int known = AddCompetitor(1, 7, "Virtanen Matti", false);
  std::memcpy(CompetitorAt(known).licence.data(), "     100", 8);
  platform::ScriptMessageBox("Sama lisenssi l\xf6ytyy jo", "Lis\xe4t\xe4\xe4nk\xf6 silti", platform::IDNO);
  platform::ScriptDialog("LISENSSIT", [](platform::Hwnd d) {
    platform::UserSetText(platform::GetDlgItem(d, registration_ids::kLicenceEdit), "100");
    platform::UserClick(platform::GetDlgItem(d, registration_ids::kLookUp));
    platform::UserClick(platform::GetDlgItem(d, registration_ids::kRegister));
  });
  platform::ScriptDialog("LISENSSIT", [](platform::Hwnd d) {
    platform::UserClick(platform::GetDlgItem(d, registration_ids::kDone));
  });
  RegisterFromLicenceDb(owner);
  ExpectEveryBoxDefaultsToEi("the same licence again");
  EXPECT_EQ(Event().CompetitorCount(), 1) << "Ei adds nobody";
  LicenceDb().Reset();
}

TEST_F(DrivenQuestionTest, TakingTheDatabasesNumberForAnotherNumber) {
  LicenceDb().Reset();
  licence_files::WriteDb(WorkFilePath("LISENSSI.DAT"), {{300, "\"M21\"", 1980, "\"Carlsson Carl\"", "\"IF Lanken\"", ""}});
  PrintState().printMode = kPrintModeNone;
  const int carl = AddCompetitor(1, 1, "Carlsson Carl", false);
  FillField(CompetitorAt(carl).club.data(), 36, "IF Lanken");
  std::memcpy(CompetitorAt(carl).licence.data(), "     999", 8);
  platform::ScriptMessageBox("Eri lisenssinumerot", "Vaihdetaanko", platform::IDNO);
  platform::ScriptDialog("TARKISTUS", [](platform::Hwnd d) {
    platform::UserClick(platform::GetDlgItem(d, kCheckCompareNames));
    platform::UserClick(platform::GetDlgItem(d, kCheckDone));
  });
  RegistrationCommand(owner, kCmdChecks, 0, 0);
  ExpectEveryBoxDefaultsToEi("another licence number");
  EXPECT_EQ(std::string(CompetitorAt(carl).licence.data(), 8), "     999") << "Ei keeps the number";
  LicenceDb().Reset();
}

// A question added later is caught by its words even before it is in the table.
TEST(QuestionDefaults, NoQuestionAboutDeletingOrClearingDefaultsToYes) {
  const char* const kWords[] = {"poist", "nolla", "tyhjenn", "korva", "clear", "delete", "silti", "uusitaanko",
                                "tallettamatta", "p\\xe4\\xe4lle"};  // as the source spells it
  int walked = 0;
  for (const auto& entry : fs::recursive_directory_iterator(SourceRoot())) {
    const fs::path& path = entry.path();
    const std::string relative = fs::relative(path, SourceRoot()).generic_string();
    if (path.extension() != ".cpp" || relative.find("/tests/") != std::string::npos ||
        relative.rfind("build", 0) == 0 || relative.rfind("fuzz", 0) == 0 || relative.rfind(".", 0) == 0)
      continue;
    const std::string text = ReadSource(path);
    for (size_t at = text.find("MessageBox("); at != std::string::npos; at = text.find("MessageBox(", at + 1)) {
      std::string call = CallAt(text, at + 10);
      if (call.find("MB_YESNO") == std::string::npos) continue;
      ++walked;
      std::string lower = call;
      std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
      for (const char* word : kWords)
        if (lower.find(word) != std::string::npos)
          EXPECT_NE(call.find("MB_DEFBUTTON2"), std::string::npos) << relative << ": " << call;
    }
  }
  EXPECT_GT(walked, 40) << "the walk found the program's questions";
}

}  // namespace
}  // namespace tikora
