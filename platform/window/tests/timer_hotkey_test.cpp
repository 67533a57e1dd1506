/*
 * Checks when timers tick and whether a key press arrives as a hot key, a key press or a
 * character. Time stands still until AdvanceTestClock moves it, so ticks depend on the test's
 * steps and not on its speed. Ticks and key messages are delivered by PumpMessages, so the log is
 * read only after a pump.
 */
#include "platform/window/tests/window_test_support.h"

namespace tikora::platform {
namespace {

class TimerHotKeyTest : public WindowTest {};

int Count(const std::vector<WindowTest::Received>& log, uint32_t message) {
  int n = 0;
  for (auto& r : log) n += r.message == message;
  return n;
}

TEST_F(TimerHotKeyTest, TimerFiresOnlyAfterTheClockAdvances) {
  std::vector<Received> log;
  Hwnd w = MakeRecordingWindow(&log);
  ASSERT_TRUE(SetTimer(w, 701, 1000));
  PumpMessages();
  // One millisecond short of the period; the next advance makes the timer due exactly.
  AdvanceTestClock(999);
  PumpMessages();
  EXPECT_EQ(Count(log, WM_TIMER), 0);
  AdvanceTestClock(1);
  PumpMessages();
  ASSERT_EQ(Count(log, WM_TIMER), 1);
  EXPECT_EQ(log.back().wParam, 701u);
  // A late pump gives one tick, not one per period missed.
  AdvanceTestClock(3500);
  // The clock goes from 1000 to 4500, past the periods ending at 2000, 3000 and 4000, yet the
  // count rises only from 1 to 2.
  PumpMessages();
  EXPECT_EQ(Count(log, WM_TIMER), 2);
}

TEST_F(TimerHotKeyTest, OneShotTimerKilledInItsHandlerFiresOnce) {
  int ticks = 0;
  WindowDescription description;
  description.proc = [&](Hwnd h, uint32_t m, WParam w, LParam) -> LResult {
    if (m == WM_TIMER && w == 5) {
      ++ticks;
      KillTimer(h, 5);
    }
    return 0;
  };
  Hwnd w = CreateWindowFrom(description);
  SetTimer(w, 5, 200);
  // A timer that survived its handler would tick in each of the five rounds.
  for (int i = 0; i < 5; ++i) {
    AdvanceTestClock(200);
    PumpMessages();
  }
  EXPECT_EQ(ticks, 1);
  EXPECT_FALSE(TimerActive(w, 5));
}

TEST_F(TimerHotKeyTest, HotKeyF10ReachesTheHotKeyHandlerNotTheKeyHandler) {
  std::vector<Received> log;
  Hwnd w = MakeRecordingWindow(&log);
  SetFocus(w);
  ASSERT_TRUE(RegisterHotKey(w, 0xF10, 0, VK_F10));
  ASSERT_TRUE(RegisterHotKey(w, 0xF02, 0, VK_F2));
  // Messages from creating and focusing the window are dropped, so the log holds only what the key
  // press causes.
  log.clear();
  UserPressKey(VK_F10);
  PumpMessages();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].message, WM_HOTKEY);
  EXPECT_EQ(log[0].wParam, 0xF10u);
  EXPECT_EQ(HighWord(static_cast<uint64_t>(log[0].lParam)), VK_F10);

  // Other keys, and F10 with a modifier, are key presses.
  log.clear();
  UserPressKey(VK_F1);
  UserPressKey(VK_F10, MOD_SHIFT);
  PumpMessages();
  EXPECT_EQ(Count(log, WM_HOTKEY), 0);
  // Modifiers are part of the match, so Shift+F10 goes to the focus window like F1.
  EXPECT_EQ(Count(log, WM_KEYDOWN), 2);

  // A hot key is system-wide: a second window cannot take it while it is held.
  std::vector<Received> other;
  Hwnd w2 = MakeRecordingWindow(&other);
  EXPECT_FALSE(RegisterHotKey(w2, 1, 0, VK_F10));
  EXPECT_TRUE(UnregisterHotKey(w, 0xF10));
  EXPECT_TRUE(RegisterHotKey(w2, 1, 0, VK_F10));
}

TEST_F(TimerHotKeyTest, CharacterKeysAlsoPostTheCharacter) {
  std::vector<Received> log;
  Hwnd w = MakeRecordingWindow(&log);
  SetFocus(w);
  log.clear();
  UserPressKey('S', MOD_SHIFT);
  UserPressKey('5');
  PumpMessages();
  // Each key gives a WM_KEYDOWN and then a WM_CHAR, so the characters stand at indexes 1 and 3.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[1].message, WM_CHAR);
  EXPECT_EQ(log[1].wParam, static_cast<WParam>('S'));
  EXPECT_EQ(log[3].wParam, static_cast<WParam>('5'));
}

}  // namespace
}  // namespace tikora::platform
