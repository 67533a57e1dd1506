// A command that throws ends only itself: the work is saved as at an emergency, the
// failure is logged with the command and told in a box, and the program goes on with
// its competition. The rescue that such a save leaves, and the one a session's end
// leaves, is offered at the next start only while something is still unsaved.
#include <string>
#include <filesystem>
#include <stdexcept>

#include "core/event_data.h"
#include "core/text_utils.h"
#include "core/competitor_table.h"
#include "core/found_changes.h"
#include "core/competition_file.h"
#include "mainwindow/dispatch_failure.h"
#include "mainwindow/file_commands.h"
#include "mainwindow/main_window.h"
#include "mainwindow/session_end.h"
#include "mainwindow/startup.h"
#include "mainwindow/tests/program_test_support.h"
#include "platform/window/message_box.h"
#include "services/time_list.h"

namespace tikora {
namespace {

using namespace platform;

constexpr int kDraw = 1093;  // "Arvonta", a command of the starts

class DispatchFailureTest : public ProgramTest {
 protected:
  void StartOn(bool withWork) {
    path = MakeCompetitionFile();
    WriteIni();
    ASSERT_TRUE(Start(path));
    if (withWork) ChangeOneRecord();
  }
  void Restart() {
    if (IsWindow(Main())) DestroyWindow(Main());  // a kill: nothing closes
    ResetWindowSystem();
    ResetProgramState();
  }
  std::string path;
};

TEST_F(DispatchFailureTest, ACommandThatThrowsIsSavedLoggedAndToldAndTheProgramGoesOn) {
  StartOn(true);
  CommandRoutes().starts = [](Hwnd, int, WParam, LParam) -> LResult {
    std::vector<int> candidates;
    candidates.resize(static_cast<size_t>(-1));
    return 0;
  };
  ScriptMessageBox("", "Virhe", IDOK);
  // As the menu gives it: posted, dispatched by the loop.
  PostMessage(Main(), WM_COMMAND, MakeWParam(kDraw, 0), 0);
  PumpMessages();
  ASSERT_EQ(ShownMessageBoxes().size(), 1u);
  const std::string told = ShownMessageBoxes()[0].text;
  EXPECT_NE(told.find("komento 1093 \"Arvonta\""), std::string::npos) << told;
  EXPECT_NE(told.find(dir.File("recovery.tmp")), std::string::npos) << told;
  EXPECT_EQ(ShownMessageBoxes()[0].type & MB_ICONMASK, MB_ICONERROR);
  const std::string log = ReadFile("Tikora.log");
  EXPECT_NE(log.find("Virhe: komento 1093 \"Arvonta\": "), std::string::npos) << log;
  // The competition is kept, in the window and in the emergency file.
  EXPECT_TRUE(IsWindow(Main()));
  EXPECT_EQ(Event().CompetitorCount(), 2);
  EXPECT_EQ(GetWindowText(Main()), path);
  ASSERT_TRUE(std::filesystem::exists(dir.File("recovery.tmp")));
  EXPECT_EQ(Ini("Oletus", "File"), path);  // still the competition's own file
  EXPECT_EQ(Ini("Oletus", "Pelastus"), path);

  // The loop goes on: the next command is handled.
  int handled = 0;
  CommandRoutes().starts = [&handled](Hwnd, int, WParam, LParam) -> LResult { return ++handled; };
  PostMessage(Main(), WM_COMMAND, MakeWParam(kDraw, 0), 0);
  PumpMessages();
  EXPECT_EQ(handled, 1);

  // Killed before saving: the work is offered at the next start.
  Restart();
  ScriptMessageBox("", "Pelastettu kilpailu", IDNO);
  ASSERT_TRUE(Start(path));
  EXPECT_EQ(ShownMessageBoxes().size(), 1u);
}

// After the failure the operator saved: everything is in the competition file, and a
// kill then leaves nothing to offer.
TEST_F(DispatchFailureTest, ARescueIsNotOfferedOnceTheCompetitionWasSaved) {
  StartOn(true);
  CommandRoutes().starts = [](Hwnd, int, WParam, LParam) -> LResult { throw std::runtime_error("rikki"); };
  ScriptMessageBox("", "Virhe", IDOK);
  PostMessage(Main(), WM_COMMAND, MakeWParam(kDraw, 0), 0);
  PumpMessages();
  ASSERT_TRUE(std::filesystem::exists(dir.File("recovery.tmp")));
  ASSERT_GE(SaveCompetitionAgain(Main()), 0);
  Restart();
  ASSERT_TRUE(Start(path));
  EXPECT_TRUE(ShownMessageBoxes().empty()) << ShownMessageBoxes().front().text;
}

// The emergency file is not the competition file: a second failure, with nothing
// changed since the first, or one after an interim save (F2) still leaves the work
// unsaved. Closing offers the save, and the change reaches the competition's own file.
TEST_F(DispatchFailureTest, FailuresAfterAnEmergencyOrInterimSaveLeaveTheWorkUnsaved) {
  for (const bool interim : {false, true}) {
    SCOPED_TRACE(interim ? "after F2" : "two failures");
    StartOn(false);
    FillField(CompetitorAt(0).club.data(), 36, "Tallentamaton");
    FindChanges();
    CommandRoutes().starts = [](Hwnd, int, WParam, LParam) -> LResult { throw std::runtime_error("rikki"); };
    if (interim) {
      SendMessage(Main(), WM_HOTKEY, kHotKeyF02, 0);
    } else {
      ScriptMessageBox("", "Virhe", IDOK);
      PostMessage(Main(), WM_COMMAND, MakeWParam(kDraw, 0), 0);
      PumpMessages();
    }
    ScriptMessageBox("", "Virhe", IDOK);
    PostMessage(Main(), WM_COMMAND, MakeWParam(kDraw, 0), 0);
    PumpMessages();
    EXPECT_TRUE(HasUnsavedWork());
    // Closing offers the save first; the chooser takes the competition's own file.
    ScriptFileDialog(path);
    SendMessage(Main(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(Main()));
    Event().Reset();
    ASSERT_GE(OpenCompetitionFile(path), 0);
    EXPECT_EQ(TrimmedField(CompetitorAt(0).club.data(), 36), "Tallentamaton");
    Restart();
  }
}

// Everything saved, captured times with it: neither F2 nor a failed command leaves a
// rescue to offer after a kill. A time taken after the save does.
TEST_F(DispatchFailureTest, NoRescueIsOfferedAfterAKillWhenEverythingWasSaved) {
  for (const bool timeAfterSave : {false, true}) {
    SCOPED_TRACE(timeAfterSave ? "a time taken after the save" : "all saved");
    StartOn(false);
    InsertTimeEntry(3600000, false)->flags |= kEntryInUse;
    ASSERT_EQ(CountTimeListRows(), 1);
    ASSERT_GE(SaveCompetitionAgain(Main()), 0);
    if (timeAfterSave) {
      InsertTimeEntry(3610000, false)->flags |= kEntryInUse;
    }
    SendMessage(Main(), WM_HOTKEY, kHotKeyF02, 0);
    CommandRoutes().starts = [](Hwnd, int, WParam, LParam) -> LResult { throw std::runtime_error("rikki"); };
    ScriptMessageBox("", "Virhe", IDOK);
    PostMessage(Main(), WM_COMMAND, MakeWParam(kDraw, 0), 0);
    PumpMessages();
    ASSERT_EQ(ShownMessageBoxes().size(), 1u);
    EXPECT_EQ(ShownMessageBoxes()[0].text.find("Tallentamattomia muutoksia ei ollut.") != std::string::npos,
              !timeAfterSave)
        << ShownMessageBoxes()[0].text;
    Restart();
    if (timeAfterSave) ScriptMessageBox("", "Pelastettu kilpailu", IDNO);
    ASSERT_TRUE(Start(path));
    EXPECT_EQ(ShownMessageBoxes().size(), timeAfterSave ? 1u : 0u);
    Restart();
  }
}

// The end of a session (SIGTERM, SIGHUP, the display gone) with everything saved writes
// no rescue, and the next start does not say that the session ended without saving.
TEST_F(DispatchFailureTest, TheEndOfASessionWithNothingUnsavedLeavesNothingToOffer) {
  struct Case {
    const char* what;
    bool work;
    bool offered;
  };
  const Case cases[] = {
      {"saved", false, false},
      {"a changed competitor", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(dir.File("recovery.tmp"));
    StartOn(c.work);
    SendMessage(Main(), MsgSessionEnd, 0, 0);
    EXPECT_FALSE(IsWindow(Main()));
    EXPECT_EQ(std::filesystem::exists(dir.File("recovery.tmp")), c.offered);
    Restart();
    if (c.offered) ScriptMessageBox("", "Pelastettu kilpailu", IDNO);
    ASSERT_TRUE(Start(path));
    EXPECT_EQ(ShownMessageBoxes().size(), c.offered ? 1u : 0u);
    Restart();
  }
  // The emergency save says so itself.
  StartOn(false);
  EXPECT_EQ(EmergencySave(Main(), {}), kNothingToRescue);
  EXPECT_EQ(Ini("Oletus", "Pelastus"), "<none>");
}

}  // namespace
}  // namespace tikora
