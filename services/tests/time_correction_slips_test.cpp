// AIKA_KORJAUS refuses a slip: a text that is not a time of day is told in a box and
// neither the row, its competitor nor the list changes ("Tuplaa" adds no row); the dialog
// stays open for the operator to type again.
#include <string>

#include "core/result_computation.h"
#include "mainwindow/tests/program_test_support.h"
#include "platform/window/controls.h"
#include "platform/window/headless.h"
#include "platform/window/input_state.h"
#include "platform/window/message_box.h"
#include "services/dialog_templates.h"

namespace tikora {
namespace {

using namespace platform;

// Hundredths of a second since midnight: 10:30:05,50 gives ((10 * 60 + 30) * 60 + 5) * 100 + 50 =
// 3780550.
constexpr TimeValue TimeOfDay(int h, int m, int s, int c = 0) { return ((h * 60 + m) * 60 + s) * 100 + c; }

class TimeCorrectionSlipsTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    WriteIni();
    std::filesystem::current_path(dir.path());
    ASSERT_TRUE(Start(""));
    SendMessage(Main(), WM_SIZE, 0, 0);
    const int cls = CreateClass(0, "H21", 0);
    skier = AddCompetitor(cls, 1, "Virtanen Ville", false);
    // The start lies before both finishes given below, so neither is questioned as a finish ahead
    // of its start.
    SetStartTime(skier, TimeOfDay(10, 0, 0), false, false);
  }

  // The main window takes activation and focus first, so the key goes there and not to a window
  // left from the step before. A dialog the key opens must be scripted before this call.
  void Key(uint32_t vk) {
    SetActiveWindow(Main());
    SetFocus(Main());
    UserPressKey(vk);
    PumpMessages();
  }

  int skier = -1;
};

TEST_F(TimeCorrectionSlipsTest, ASlipIsRefusedAndChangesNothing) {
  struct Case {
    TimePrecision shown;
    const char* typed;
  };
  // The cases cover sign, letters, length, empty text, ranges and the number of parts. Midnight is
  // among them because its value is 0, and CorrectTimeEntry takes a time below 1 as removing the
  // time and undoing what the row gave.
  const Case cases[] = {
      {kPrecisionHundredths, "-1"},
      {kPrecisionHundredths, "abc"},
      {kPrecisionHundredths, "123456789012"},
      {kPrecisionHundredths, ""},
      {kPrecisionHundredths, "10.3x.00,00"},
      {kPrecisionHundredths, "10.75.00,00"},
      {kPrecisionHundredths, "24.00.00,00"},
      {kPrecisionHundredths, "1.10.30.00,00"},
      {kPrecisionHundredths, "0.00.00,00"},
      {kPrecisionSeconds, "10.30.00.00"},
      {kPrecisionSeconds, "99999999"},
  };
  // A finish given from the row, and a row given to nobody.
  TimeEntry* given = InsertTimeEntry(TimeOfDay(10, 30, 0), false);
  given->source = 'A';
  given->competitor = static_cast<int16_t>(skier);
  // AssignTimeEntry turns away a row that is not in use or has no valid competitor, so both are
  // set before the key.
  given->flags |= kEntryInUse;
  TimeView().firstShown = TimeView().selectedOffset = 0;
  Key(VK_F1);
  ASSERT_EQ(GetFinishTime(skier), TimeOfDay(10, 30, 0));
  InsertTimeEntry(TimeOfDay(11, 0, 0), false)->source = 'B';

  for (int position : {0, 1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.typed) + (position == 0 ? " on the given row" : " on a free row"));
      CaptureState().correctionPrecision = c.shown;
      TimeView().firstShown = 0;
      TimeView().selectedOffset = position;
      TimeEntry* row = GetTimeEntryAt(position);
      ASSERT_NE(row, nullptr);
      const TimeValue before = row->time;
      for (const int button : {static_cast<int>(IDOK), kTimeCorrectionDouble}) {
        // Starts at 0, so a dialog script that never ran fails the check as well.
        int stillOpen = 0;
        ScriptDialog("AIKA_KORJAUS", [&c, &stillOpen, button](Hwnd dialog) {
          SetDlgItemText(dialog, kTimeCorrectionField, c.typed);
          // Scripted ahead of the command, since the box comes up while SendMessage is still
          // running.
          ScriptMessageBox("", "Virhe", IDOK);
          SendMessage(dialog, WM_COMMAND, static_cast<WParam>(button), 0);
          stillOpen = IsWindow(dialog) ? 1 : 0;
          // Cancel ends the dialog left open by the refusal; the state had to be read before this.
          SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        });
        Key(VK_RETURN);
        EXPECT_EQ(stillOpen, 1);
        EXPECT_EQ(row->time, before);
        EXPECT_EQ(GetTimeEntryAt(position), row);
        EXPECT_EQ(CountTimeListRows(), 2);
        EXPECT_EQ(GetFinishTime(skier), TimeOfDay(10, 30, 0));
      }
    }
  }
  // A sound time still goes through.
  TimeView().firstShown = TimeView().selectedOffset = 0;
  // The last refused case left the precision at seconds, while the text below carries hundredths.
  CaptureState().correctionPrecision = kPrecisionHundredths;
  ScriptDialog("AIKA_KORJAUS", [](Hwnd dialog) {
    SetDlgItemText(dialog, kTimeCorrectionField, "10.30.05,50");
    UserPressKey(VK_RETURN);
  });
  Key(VK_RETURN);
  // The correction reaches the skier because his finish still equals the row's old time, 10:30:00,
  // which is how CorrectTimeEntry finds whom to correct.
  EXPECT_EQ(GetFinishTime(skier), TimeOfDay(10, 30, 5, 50));
}

}  // namespace
}  // namespace tikora
