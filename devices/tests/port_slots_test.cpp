// Binding devices to port slots: starting, stopping, the bindings at start-up and in
// "Oletus", and what a thread tells the operator (status line, lamps, notices).
#include <gtest/gtest.h>

#include <memory>

#include "devices/tests/device_test_support.h"
#include "platform/files.h"
#include "platform/window/headless.h"
#include "services/status_bar.h"

namespace tikora::testing {
namespace {

// Runs the device threads against pseudo-terminals and checks what they leave in the slot, in the
// profile and in front of the operator. A typical test makes a PtyPair, gives its path to a COM
// number with BindPath, calls StartDevice with a device code, slot and port, plays the device from
// the other end and calls StopDevice. What the threads report is collected in statuses, lamps,
// notices and times, so a test pumps messages or waits for a condition before reading them.
// BindPath must come before the start, since the port number is resolved to a path when the port
// is opened.
class PortSlotTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    DeviceHooks().allocLamp = [this](int, int) { return nextLamp_++; };
    // The lines sent in these tests carry fixed times of day. With a narrow limit such a time can
    // draw the clock difference notice, as the Comet case in WhatTheOperatorIsTold does with 0.
    PortSettings().limit = 100000;
  }

  // Counts back from the newest text: 0 is the last, 1 the one before it. Asking past the
  // beginning gives an empty string instead of indexing out of range.
  std::string Status(size_t fromEnd = 0) {
    return statuses.size() > fromEnd ? statuses[statuses.size() - 1 - fromEnd].text : "";
  }
  // Searches the whole history, so the order of the texts does not matter, but text and colour
  // must match in the same entry. A test that loops over devices has to clear statuses first, or
  // an earlier device's text will satisfy it.
  bool HasStatus(const std::string& text, StatusColour colour) {
    for (const DeviceStatusText& s : statuses)
      if (s.text == text && s.colour == colour) return true;
    return false;
  }
  // Slots count from 0 and COM ports from 1: StartDevice(code, 0, 1) puts COM1 in slot 0.
  PortSlot& Slot(int i) { return Devices().slots[static_cast<size_t>(i)]; }

  int nextLamp_ = 0;
};

TEST_F(PortSlotTest, StartedPortHasItsLineSettingsAndSavesThem) {
  PtyPair pty;
  BindPath(1, pty.path());
  SetDefaultLineSettings(kDeviceDataClockMx, &PortSettings().line);
  ASSERT_EQ(StartDevice(kDeviceDataClockMx, 0, 1), 0);
  platform::PumpMessages();
  EXPECT_TRUE(HasStatus("Sarjaportin kuuntelu käy..", StatusColour::Green));
  EXPECT_EQ(Status(), "Käynnistys OK");
  EXPECT_EQ(Slot(0).runFlag, 1);
  EXPECT_EQ(Slot(0).state, 3);
  EXPECT_EQ(Slot(0).lamp, 0);
  EXPECT_EQ(Slot(0).message, MsgAddTime);
  platform::SerialLine line;
  ASSERT_TRUE(platform::ReadSerialLine(Slot(0).handle, &line));
  EXPECT_EQ(line.baud, 2400u);
  EXPECT_EQ(line.stopBits, 2);  // a pseudo-terminal keeps no data bits or parity of its own
  // The stop value is a code and not a count: 1 means one and a half stop bits, which
  // OneAndAHalfStopBitsAreRefusedNotChanged relies on.
  EXPECT_EQ(platform::ProfileGetString("COM1", "YHTEYS", "", Ini()), "baud=2400 parity=2 data=7 stop=2");
  int count = 0;
  // The result is the index of a slot holding the device, or -1, and count is the number of such
  // slots. The second call shows that count is set to 0 when none is found, not left at its old
  // value.
  EXPECT_EQ(FindDeviceSlot(kDeviceDataClockMx, &count), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(FindDeviceSlot(kDeviceTimy, &count), -1);
  EXPECT_EQ(count, 0);

  // Stopping joins the thread at once: it waits in a poll with the slot's stop signal.
  EXPECT_EQ(StopDevice(0), 0);
  EXPECT_EQ(Slot(0).deviceCode, kDeviceNone);
  EXPECT_EQ(Slot(0).runFlag, 0);
  EXPECT_EQ(Slot(0).state, -1);
  EXPECT_EQ(Slot(0).handle, platform::kNoSerial);
  EXPECT_FALSE(Slot(0).thread.joinable());
  platform::PumpMessages();
  EXPECT_EQ(Status(), "stop..stopped");
  EXPECT_EQ(lamps.back(), std::make_pair(0, -1)) << "the MX lamp is freed";
}

TEST_F(PortSlotTest, PortHeldElsewhereOrMissingIsRefused) {
  PtyPair pty;
  BindPath(1, pty.path());
  int error = 0;
  // The test opens the port first, so the device's own attempt to open it fails.
  platform::SerialHandle holder = platform::OpenSerialPort(pty.path(), {}, &error);
  ASSERT_NE(holder, platform::kNoSerial);
  // The box opens inside StartDevice, so its text, caption and answer have to be scripted before
  // the call.
  platform::ScriptMessageBox("Porttia 1 ei voitu k\xE4ytt\xE4\xE4", "Sarjaportin avaus", platform::IDOK);
  EXPECT_EQ(StartDevice(kDeviceTimy, 0, 1), -3);
  platform::CloseSerialPort(holder);
  EXPECT_EQ(Slot(0).deviceCode, -1);
  EXPECT_EQ(Slot(0).runFlag, 0);
  platform::PumpMessages();
  EXPECT_EQ(Status(), "Virhe sarjaportissa");

  // -1 refuses the device code itself, whether it is "none" or unknown, while -3 above means that
  // the port could not be taken into use.
  EXPECT_EQ(StartDevice(kDeviceNone, 1, 2), -1);
  EXPECT_EQ(StartDevice(199, 1, 2), -1) << "no device has that code";
  platform::PumpMessages();
  EXPECT_TRUE(HasStatus("Porttivirhe", StatusColour::Red));
}

TEST_F(PortSlotTest, StoppingFreeAndEndedSlots) {
  // Stopping a slot that was never started succeeds, so a caller need not check the slot first.
  EXPECT_EQ(StopDevice(3), 0);
  EXPECT_EQ(Slot(3).deviceCode, kDeviceNone);

  // An unplugged device: the thread waits for its line to come back, and stopping it
  // returns at once.
  PtyPair pty;
  BindPath(1, pty.path());
  ASSERT_EQ(StartDevice(kDeviceRei, 0, 1), 0);
  pty.CloseDeviceEnd();
  // The thread notices the loss in its own time. Both conditions are awaited because the handle
  // and the notice reach the test by different ways.
  ASSERT_TRUE(WaitFor([&] { return Slot(0).handle == platform::kNoSerial && !notices.empty(); }));
  EXPECT_EQ(notices[0].caption, "REI2:n luku");
  EXPECT_EQ(Slot(0).runFlag, 1) << "still bound";
  EXPECT_EQ(StopDevice(0), 0);
  EXPECT_EQ(Slot(0).deviceCode, kDeviceNone);
  EXPECT_EQ(Slot(0).runFlag, 0);
  EXPECT_FALSE(Slot(0).thread.joinable());
}

TEST_F(PortSlotTest, UnpluggedEltripTakesItsLineForLostAfterRepeatedFailures) {
  PtyPair pty;
  BindPath(1, pty.path());
  // A low limit lets the thread give the line up after few failed reads. It also bounds the
  // notices: no more than three are accepted below.
  Devices().readFailureLimit = 3;
  ASSERT_EQ(StartDevice(kDeviceEltrip, 0, 1), 0);
  EXPECT_EQ(Slot(0).state, 2);
  pty.CloseDeviceEnd();
  ASSERT_TRUE(WaitFor([&] { return Slot(0).handle == platform::kNoSerial; }));
  platform::PumpMessages();
  ASSERT_FALSE(notices.empty());
  EXPECT_EQ(notices[0].caption, "ELTRIP-C2 lukeminen");
  EXPECT_LE(notices.size(), 3u);
  EXPECT_EQ(lamps.back(), std::make_pair(0, static_cast<int>(kLampError))) << "red while the line is gone";
  StopDevice(0);
  platform::PumpMessages();
  EXPECT_EQ(lamps.back(), std::make_pair(0, -1)) << "given back when released";
}

TEST_F(PortSlotTest, ALineThatGoesIsToldAndBoundAgainWhenItComesBack) {
  // The port's path is a link, as a by-id name is: the device that comes back is a new
  // terminal behind the same name.
  struct Case {
    int code;
    const char* name;  // as the status bar shows it
  };
  const Case cases[] = {{kDeviceTimy, "Alge, Timy"}, {kDeviceAlgeS4, nullptr}, {kDeviceRei, nullptr},
                        {kDeviceEltrip, nullptr}};
  // Short times and a low failure limit, so that four devices can each lose and regain their line
  // without a long wait.
  Devices().reopenMs = 5;
  Devices().readFailureLimit = 3;
  const std::string link = Ini() + ".laite";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // told() and HasStatus search everything collected, and every round uses COM1, so the previous
    // device's texts would otherwise pass for this one's.
    statuses.clear();
    lamps.clear();
    auto first = std::make_unique<PtyPair>();
    ::unlink(link.c_str());
    // symlink fails if the name exists, which is why the old link is removed first, here and when
    // the second terminal takes over.
    ASSERT_EQ(::symlink(first->path().c_str(), link.c_str()), 0);
    BindPath(1, link);
    PortSettings().channelColumn = 8;
    ASSERT_EQ(StartDevice(c.code, 0, 1), 0);
    // The lamp counter runs on through the loop, so the number differs from round to round and is
    // read from the slot while the device is bound.
    const int lamp = Slot(0).lamp;
    first->CloseDeviceEnd();
    // Matches the port at the start and the message at the end, leaving the device name between
    // them free. The size check must come before the subtraction: a text shorter than the ending
    // would wrap the unsigned difference, and compare would throw.
    auto told = [&](const std::string& ending, StatusColour colour) {
      for (const DeviceStatusText& s : statuses)
        if (s.colour == colour && s.text.rfind("COM1 ", 0) == 0 && s.text.size() >= ending.size() &&
            s.text.compare(s.text.size() - ending.size(), ending.size(), ending) == 0)
          return true;
      return false;
    };
    ASSERT_TRUE(WaitFor([&] { return told(": yhteys katkesi, odotetaan laitetta..", StatusColour::Red); }));
    if (c.name) EXPECT_TRUE(HasStatus(std::string("COM1 ") + c.name + ": yhteys katkesi, odotetaan laitetta..", StatusColour::Red));
    // The lamp is awaited separately from the text, as one may arrive before the other.
    ASSERT_TRUE(WaitFor([&] { return !lamps.empty() && lamps.back() == std::make_pair(lamp, static_cast<int>(kLampError)); }));
    EXPECT_EQ(Slot(0).runFlag, 1) << "the binding stands while the line is gone";
    EXPECT_EQ(Slot(0).handle, platform::kNoSerial);

    auto second = std::make_unique<PtyPair>();
    ::unlink(link.c_str());
    ASSERT_EQ(::symlink(second->path().c_str(), link.c_str()), 0);
    ASSERT_TRUE(WaitFor([&] { return told(": laite kiinnitetty uudelleen", StatusColour::Green); }));
    ASSERT_TRUE(WaitFor([&] { return lamps.back() == std::make_pair(lamp, static_cast<int>(kLampData)); }));
    EXPECT_NE(Slot(0).handle, platform::kNoSerial);
    if (c.code == kDeviceTimy) {
      times.clear();
      second->Send(" 0012 C1  12:34:56.7890 00\r");
      ASSERT_TRUE(WaitForTimes(1)) << "the device reads on from its new line";
      // The time is cut to hundredths, not rounded: 56.7890 gives 78, where rounding would give
      // 79.
      EXPECT_EQ(times[0].time, T(12, 34, 56, 78));
    }
    std::string log;
    platform::ReadWholeFile(WorkFilePath("Tikora.log"), &log);
    EXPECT_NE(log.find("yhteys katkesi, odotetaan laitetta.."), std::string::npos);
    EXPECT_NE(log.find("laite kiinnitetty uudelleen"), std::string::npos);
    StopDevice(0);
    platform::PumpMessages();
    EXPECT_EQ(lamps.back(), std::make_pair(lamp, -1));
  }
  ::unlink(link.c_str());
}

TEST_F(PortSlotTest, EveryDeviceGivesItsLampBackWhenReleased) {
  // The status bar's own pool of lamps, freed as the main window frees them.
  DeviceHooks().allocLamp = AllocLamp;
  StatusLamps().Reset();
  // A device only posts that its lamp is free; returning it to the pool is the receiver's work,
  // done here by the test. The list is cleared afterwards so that the next call does not free the
  // same lamp again after another device has taken it.
  auto freePosted = [&] {
    platform::PumpMessages();
    for (const auto& [lamp, state] : lamps)
      if (state == kLampFree) FreeLamp(lamp);
    lamps.clear();
  };
  PtyPair pty;
  BindPath(1, pty.path());
  const int codes[] = {kDeviceAlgeS4, kDeviceAlgeComet, kDevicePolarpro, kDeviceRei, kDeviceEltrip,
                       kDeviceRegnly, kDeviceChampionChip, kDeviceHego, kDeviceEmit250, kDeviceAtuX,
                       kDeviceStationLink, kDeviceTimy};
  // More binds of one device than there are lamps, then each kind once.
  for (int round = 0; round < kLampCount + 1; ++round) {
    ASSERT_EQ(StartDevice(kDeviceAlgeS4, 0, 1), 0);
    // If each bind lost one lamp, the pool would be empty after kLampCount rounds and the extra
    // round would get no lamp.
    ASSERT_GE(Slot(0).lamp, 0) << "round " << round;
    StopDevice(0);
    freePosted();
  }
  for (const int code : codes) {
    SCOPED_TRACE(code);
    ASSERT_EQ(StartDevice(code, 0, 1), 0);
    ASSERT_GE(Slot(0).lamp, 0);
    StopDevice(0);
    freePosted();
  }
  int free = 0;
  for (const auto& state : StatusLamps().state) free += state.load() == kLampFree;
  EXPECT_EQ(free, kLampCount) << "every lamp back in the pool";
  const int peerDown = AllocLamp(0, kLampError);
  EXPECT_EQ(peerDown, 0) << "the network's lamp can show";
  // The pool is shared by the whole program, so the lamp taken just above must not stay reserved
  // for later tests.
  StatusLamps().Reset();
}

TEST_F(PortSlotTest, LampsFollowTheData) {
  PtyPair pty;
  BindPath(1, pty.path());
  PortSettings().channelColumn = 8;
  // The filter is in hundredths. 56.78 and 56.79 on channel C1 are 1 apart, under 10, so the
  // second line is a duplicate; the C2 line a second later is a new time.
  PortSettings().filter = 10;
  ASSERT_EQ(StartDevice(kDeviceTimy, 0, 1), 0);
  pty.Send(" 0012 C1  12:34:56.7890 00\r");
  ASSERT_TRUE(WaitForTimes(1));
  pty.Send(" 0013 C1  12:34:56.7990 00\r");  // a duplicate: yellow
  pty.Send(" 0014 C2  12:34:57.7990 00\r");
  // Three lines were sent but only two times are expected, because the duplicate is not passed on.
  ASSERT_TRUE(WaitForTimes(2));
  StopDevice(0);
  platform::PumpMessages();
  std::vector<std::pair<int, int>> expected = {{0, kLampData}, {0, kLampQuiet}, {0, kLampData},
                                               {0, -1}};
  EXPECT_EQ(lamps, expected);
  ASSERT_GE(statuses.size(), 3u);
  // Two more texts follow the line by the time the port has stopped, so it is third from the end.
  // It is shown without its carriage return.
  EXPECT_EQ(statuses[statuses.size() - 3].text, " 0014 C2  12:34:57.7990 00");
}

TEST_F(PortSlotTest, WhatTheOperatorIsTold) {
  PtyPair pty;
  BindPath(1, pty.path());
  // A case with a notice is checked by the notice's text and caption; one with an empty notice is
  // checked by its status text instead.
  struct Case {
    int code;
    int column, limit, filter;
    std::vector<std::string> lines;
    std::string notice, caption, status;
  };
  // The Comet's 12:34:56.78 is 45296.78 seconds after midnight; the 9296.78 reported puts the
  // comparison clock at 10:00:00, and a limit of 0 allows no difference. The S4 line has X01 where
  // a channel is expected, and its notice shows each space as an asterisk. In the Powertime lines
  // "\x02" is a literal of its own because F and the digits after it are hexadecimal and would be
  // taken into the escape.
  const Case cases[] = {
      {kDeviceAlgeComet, 5, 0, 0, {"0012A  1 12:34:56.78\r"},
       "Kellolaitteen aikaero 9296.78 sek.,   0.00 sallittu", "Virhe", ""},
      {kDeviceAlgeS4, 6, 100000, 0, {"0001 X01 12:34:56.78  \r"}, "0001*X01*12:34:56.78**",
       "Väärä format", ""},
      {kDeviceRaceTime, 1, 100000, 50,
       {"0001       001      123456789 \r", "0001       001      123457089 \r"}, "", "",
       "ero 30 sadasosaa"},
      {kDevicePowertime, 18, 100000, 10, {"\x02" "F01212345678  1\r\n", "\x02" "F01212345683  1\r\n"},
       "", "", "ero 5 sadasosaa"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    notices.clear();
    statuses.clear();
    PortSettings().channelColumn = c.column;
    PortSettings().limit = c.limit;
    PortSettings().filter = c.filter;
    ASSERT_EQ(StartDevice(c.code, 0, 1), 0);
    for (const std::string& line : c.lines) pty.Send(line);
    if (!c.notice.empty()) {
      ASSERT_TRUE(WaitFor([&] { return !notices.empty(); }));
      EXPECT_EQ(notices[0].text, c.notice);
      EXPECT_EQ(notices[0].caption, c.caption);
    } else {
      // RaceTime's 56.789 and 57.089 are 30 hundredths apart, within its filter of 50; Powertime's
      // 56.78 and 56.83 are 5 apart, within 10. Either colour ends the wait, but RaceTime's must
      // be the highlight.
      ASSERT_TRUE(WaitFor([&] { return HasStatus(c.status, StatusColour::Highlight) ||
                                       HasStatus(c.status, StatusColour::Default); }));
      if (c.code == kDeviceRaceTime) {
        EXPECT_TRUE(HasStatus(c.status, StatusColour::Highlight));
      }
    }
    StopDevice(0);
  }
}

TEST_F(PortSlotTest, NoticesWaitForTheOperatorAndAreShownOnTheGuiThread) {
  DeviceSettings settings;
  DeviceIo io(main_, MsgAddTime, -1, settings, nullptr);
  // The flag is shared between the sender and the message, so the sender can see when its box has
  // been dealt with.
  auto open = std::make_shared<std::atomic<bool>>(true);
  platform::ScriptMessageBox("Kello", "Virhe", platform::IDOK);
  auto payload = platform::MakePayload(DeviceNotice{"Kello", "Virhe", 0, open});
  OnDeviceNotice(main_, reinterpret_cast<platform::LParam>(payload.get()));
  EXPECT_FALSE(*open);

  // While one box of a thread is open the thread adds no second one.
  std::vector<std::shared_ptr<std::atomic<bool>>> kept;
  // This procedure keeps the flag and shows no box, so from the thread's side the box stays open
  // until the test clears the flag.
  platform::SetWindowProc(main_, [&](platform::Hwnd h, uint32_t m, platform::WParam w,
                                     platform::LParam l) -> platform::LResult {
    if (m == MsgDeviceNotice) kept.push_back(platform::PayloadValue<DeviceNotice>(l)->open);
    return platform::DefWindowProc(h, m, w, l);
  });
  io.Notice("a", "x", 0);
  io.Notice("b", "x", 0);
  platform::PumpMessages();
  // The second notice is dropped, not held back: after the flag is cleared only "c" arrives,
  // making two in all.
  ASSERT_EQ(kept.size(), 1u);
  *kept[0] = false;
  io.Notice("c", "x", 0);
  platform::PumpMessages();
  EXPECT_EQ(kept.size(), 2u);
}

TEST_F(PortSlotTest, PolarproRepliesWithTheProgramWideFrame) {
  PtyPair pty;
  BindPath(1, pty.path());
  ASSERT_EQ(StartDevice(kDevicePolarpro, 0, 1), 0);
  // The length is given because the frame contains zero bytes, at which a plain C string would
  // end.
  const std::string frame("\x02\x00\x00\x00\xE2\x12\x34\x56\x78\x03", 10);
  pty.Send(frame);
  EXPECT_EQ(pty.Receive(16), std::string("\x02\x1F\x21\x30\x1F\x28\x1F\x25\x1F\x20\x17\xA2\xF3\x03\x0D\x0A", 16));
  pty.Send(frame);
  // Between two replies bytes 5 and 9 go up by one (28 to 29, 20 to 21, hexadecimal) and byte 12
  // by two (F3 to F5). The rest stays the same.
  EXPECT_EQ(pty.Receive(16), std::string("\x02\x1F\x21\x30\x1F\x29\x1F\x25\x1F\x21\x17\xA2\xF5\x03\x0D\x0A", 16));
  ASSERT_TRUE(WaitForTimes(2));
  // The three bytes wrap as the device expects.
  {
    std::lock_guard<std::mutex> lock(Devices().polarproMutex);
    Devices().polarproReply[5] = 0x2E;
    Devices().polarproReply[9] = 0x26;
    Devices().polarproReply[12] = 0xFF;
  }
  pty.Send(frame);
  pty.Receive(16);
  std::lock_guard<std::mutex> lock(Devices().polarproMutex);  // the thread writes it under the lock
  // One more exchange takes each byte from the end of its range back to the start: 2E to 27, 26 to
  // 1F and FF to F1.
  EXPECT_EQ(Devices().polarproReply[5], 0x27);
  EXPECT_EQ(Devices().polarproReply[9], 0x1F);
  EXPECT_EQ(Devices().polarproReply[12], 0xF1);
}

TEST_F(PortSlotTest, ClockMonitorGetsACopyOfEveryTimyLine) {
  std::vector<std::string> copies;
  platform::WindowDescription description;
  description.proc = [&](platform::Hwnd h, uint32_t m, platform::WParam w, platform::LParam l) -> platform::LResult {
    if (m == MsgForeignTag) {
      copies.push_back(*platform::PayloadValue<std::string>(l));
      EXPECT_EQ(w, copies.back().size());
    }
    return platform::DefWindowProc(h, m, w, l);
  };
  Devices().clockMonitorWindow = platform::CreateWindowFrom(description);
  PtyPair pty;
  BindPath(1, pty.path());
  PortSettings().channelColumn = 8;
  ASSERT_EQ(StartDevice(kDeviceTimy, 0, 1), 0);
  // The first line is no time, yet it is copied: one time and two copies are expected. The copies
  // keep the carriage return that ends each line.
  pty.Send("junk\r 0012 C1  12:34:56.7890 00\r");
  ASSERT_TRUE(WaitForTimes(1));
  ASSERT_TRUE(WaitFor([&] { return copies.size() == 2; }));
  EXPECT_EQ(copies[0], "junk\r");
  EXPECT_EQ(copies[1], " 0012 C1  12:34:56.7890 00\r");
}

TEST_F(PortSlotTest, BindingAtStartUpAndSavingTheBindings) {
  std::vector<std::unique_ptr<PtyPair>> ptys;
  for (int n = 1; n <= 8; ++n) {
    ptys.push_back(std::make_unique<PtyPair>());
    BindPath(n, ptys.back()->path());
  }
  // COM2 holds the older encoding of DataClock-MX (4 + 129); COM4 cannot be opened.
  platform::ProfileWriteString("Oletus", "COM2", "4", Ini());
  platform::ProfileWriteString("Oletus", "COM3", "133", Ini());
  platform::ProfileWriteString("Oletus", "COM4", "144", Ini());
  BindPath(4, "/nonexistent/tty");
  for (int n = 5; n <= 8; ++n)
    platform::ProfileWriteString("Oletus", "COM" + std::to_string(n), "149", Ini());
  platform::ProfileWriteString("Oletus", "COM5", "0", Ini());
  platform::ProfileWriteString("COM3", "YHTEYS", "\"baud=4800 parity=0 data=8 stop=0\"", Ini());
  // COM2's own values must not leak into COM3, which has none.
  platform::ProfileWriteString("COM2", "Offset", "60", Ini());
  platform::ProfileWriteString("COM2", "Filter", "30", Ini());
  platform::ProfileWriteString("COM2", "Kanavasarake", "5", Ini());
  platform::ScriptMessageBox("Porttia 4 ei voitu k\xE4ytt\xE4\xE4", "Sarjaportin avaus", platform::IDOK);

  // COM1 has no binding and COM5 holds 0, so neither takes a slot; the other six fill the slots in
  // port order. COM4 keeps slot 2 although it did not open, with no device in it, and is left out
  // of the count of 5.
  EXPECT_EQ(BindConfiguredPorts(), 5);
  const int codes[] = {kDeviceDataClockMx, kDeviceDataClockMx, kDeviceNone, kDeviceEltrip,
                       kDeviceEltrip, kDeviceEltrip};
  const int ports[] = {2, 3, 4, 6, 7, 8};
  for (int i = 0; i < kPortSlotCount; ++i) {
    EXPECT_EQ(Slot(i).deviceCode, codes[i]) << i;
    EXPECT_EQ(Slot(i).comNumber, ports[i]) << i;
  }
  platform::SerialLine line;
  ASSERT_TRUE(platform::ReadSerialLine(Slot(1).handle, &line));
  EXPECT_EQ(line.baud, 4800u) << "each port's own settings";
  // COM3 gets the defaults 0, 0 and 1 written for it, not the 60, 30 and 5 read just before for
  // COM2.
  EXPECT_EQ(platform::ProfileGetString("COM3", "Offset", "", Ini()), "0");
  EXPECT_EQ(platform::ProfileGetString("COM3", "Filter", "", Ini()), "0");
  EXPECT_EQ(platform::ProfileGetString("COM3", "Kanavasarake", "", Ini()), "1");
  EXPECT_EQ(platform::ProfileGetString("COM2", "Offset", "", Ini()), "60");

  EXPECT_EQ(SaveDeviceBindings(false), 0);
  // The older value 4 is saved in the present encoding, 4 + 129 = 133.
  EXPECT_EQ(platform::ProfileGetString("Oletus", "COM2", "", Ini()), "133");
  // The unplugged Timy keeps its binding for the next start.
  EXPECT_EQ(platform::ProfileGetString("Oletus", "COM4", "gone", Ini()), "144");
  // The default "gone" comes back only when the key is missing, so this shows that the 0 was
  // removed and not written again.
  EXPECT_EQ(platform::ProfileGetString("Oletus", "COM5", "gone", Ini()), "gone");
  EXPECT_EQ(platform::ProfileGetString("Oletus", "COM8", "", Ini()), "149");
  EXPECT_EQ(platform::ProfileGetString("Oletus", "window", "", Ini()), "10,10, 800, 600");

  // With true the devices are stopped as well, and the result is the number that were running; the
  // bindings must still be in the profile afterwards.
  EXPECT_EQ(SaveDeviceBindings(true), 5);
  for (int i = 0; i < kPortSlotCount; ++i) EXPECT_EQ(Slot(i).runFlag, 0);
  EXPECT_EQ(platform::ProfileGetString("Oletus", "COM3", "", Ini()), "133");
  EXPECT_EQ(platform::ProfileGetString("Oletus", "COM4", "gone", Ini()), "144");
}

TEST_F(PortSlotTest, OneAndAHalfStopBitsAreRefusedNotChanged) {
  PtyPair pty;
  BindPath(1, pty.path());
  PortSettings().line.stopBits = 1;
  platform::ScriptMessageBox(
      "Porttia 1 ei voitu k\xE4ytt\xE4\xE4: 1,5 stop-bitti\xE4 ei ole mahdollista, valitse 1 tai 2",
      "Sarjaportin avaus", platform::IDOK);
  EXPECT_EQ(StartDevice(kDeviceEltrip, 0, 1), -3);
  EXPECT_EQ(Slot(0).runFlag, 0);
  // A failed start gives back the lamp as a stop does; otherwise repeated attempts would use up
  // the pool.
  EXPECT_TRUE(WaitFor([&] { return !lamps.empty() && lamps.back() == std::make_pair(0, -1); }))
      << "the lamp of a port that did not start is freed";
}

TEST_F(PortSlotTest, SevenConfiguredPortsBindSix) {
  std::vector<std::unique_ptr<PtyPair>> ptys;
  for (int n = 1; n <= 7; ++n) {
    ptys.push_back(std::make_unique<PtyPair>());
    BindPath(n, ptys.back()->path());
    platform::ProfileWriteString("Oletus", "COM" + std::to_string(n), "145", Ini());
  }
  // There are six slots and ports are taken in ascending order, so COM7 is the one left out and
  // the last slot holds COM6.
  EXPECT_EQ(BindConfiguredPorts(), 6);
  EXPECT_EQ(Slot(5).comNumber, 6);
  int count = 0;
  FindDeviceSlot(kDeviceRei, &count);
  EXPECT_EQ(count, 6);
}

TEST_F(PortSlotTest, OutputSlotsTakeTheirBitOfTheEventOutputMask) {
  int opened = -1;
  // Stands in for opening an output port: it has to fill in the slot as a started port would,
  // since StartDevice leaves that to the hook for this device.
  DeviceHooks().openOutputPort = [&](int slot, int) {
    opened = slot;
    Slot(slot).runFlag = 1;
    Slot(slot).state = 2;
    Slot(slot).handle = 0x7FFF;  // not a descriptor of ours: closing it is harmless
    return 0;
  };
  int forgotten = -1;
  DeviceHooks().outputPortStopped = [&](int slot, int) { forgotten = slot; };
  EXPECT_EQ(StartDevice(kDeviceGraphics, 2, 4), 0);
  EXPECT_EQ(opened, 2);
  // Slot 2 has bit 5 of the mask. The bit is not simply 1 shifted by the slot number, which would
  // be 0x04.
  EXPECT_EQ(EventOutputMask(), 0x20);
  EXPECT_EQ(StopDevice(2), 0);
  EXPECT_EQ(forgotten, 2);
  EXPECT_EQ(EventOutputMask(), 0);
  EXPECT_EQ(Slot(2).handle, -1);
  EXPECT_EQ(Slot(2).deviceCode, kDeviceNone);
}

TEST_F(PortSlotTest, WriteCommReportsFailuresOnTheGuiThread) {
  platform::ScriptMessageBox("", "WriteFile comx:", platform::IDOK);
  // The result is the number of bytes written, so a failure gives 0 and not a negative code; the
  // write below returns 3 for its three bytes.
  EXPECT_EQ(WriteComm(-1, "\x02", 1), 0) << "nothing went";
  PtyPair pty;
  BindPath(1, pty.path());
  platform::SerialHandle h = OpenComm(1);
  ASSERT_NE(h, platform::kNoSerial);
  EXPECT_EQ(WriteComm(h, "\x02" "X\x03", 3), 3);
  EXPECT_EQ(pty.Receive(3), "\x02" "X\x03");
  EXPECT_EQ(CloseComm(h), -1);
}

}  // namespace
}  // namespace tikora::testing
