/*
 * Runs the serial port calls against a pseudo-terminal, so no hardware is needed. The fixture
 * opens a master and slave pair; a test opens the slave by its path as the port and plays the far
 * end by writing to, reading from or closing the master. The fixture's own slave descriptor stays
 * open throughout, so closing the handle under test does not close the last slave.
 */
#include "platform/serial_port.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <pty.h>
#include <termios.h>
#include <string>
#include <unistd.h>

#include "platform/tests/temp_dir.h"

namespace tikora::platform {
namespace {

class SerialPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[256];
    ASSERT_EQ(openpty(&master_, &slave_, name, nullptr, nullptr), 0);
    path_ = name;
  }
  void TearDown() override {
    // A test that closes the master itself sets it to -1, so that the descriptor is not closed
    // twice.
    if (master_ >= 0) close(master_);
    close(slave_);
  }

  int master_ = -1;
  int slave_ = -1;
  std::string path_;
};

// A pseudo-terminal keeps the speed and the stop bits it is given but always reports
// eight data bits and no parity, so those two are checked only where a real port is.
TEST_F(SerialPortTest, LineSettingsReadBackAsSetAndRaw) {
  // `line` is what is asked for, `expected` what must be read back.
  struct Case {
    SerialLine line;
    SerialLine expected;
  };
  const Case cases[] = {
      {{9600, 8, 0, 0}, {9600, 8, 0, 0}},
      {{2400, 7, 2, 2}, {2400, 7, 2, 2}},
      {{4800, 8, 1, 0}, {4800, 8, 1, 0}},
      {{57600, 8, 0, 1}, {57600, 8, 0, 2}},  // one and a half stop bits: two
  };
  for (const Case& c : cases) {
    int error = 0;
    SerialHandle h = OpenSerialPort(path_, c.line, &error);
    ASSERT_NE(h, kNoSerial) << error;
    SerialLine got;
    ASSERT_TRUE(ReadSerialLine(h, &got));
    EXPECT_EQ(got.baud, c.expected.baud);
    EXPECT_EQ(got.stopBits, c.expected.stopBits);
    termios tio{};
    ASSERT_EQ(tcgetattr(h, &tio), 0);
    // Line editing, echo and signal characters would eat or repeat data bytes. ICRNL would turn a
    // received CR into LF, and IXON would take two byte values as flow control.
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(tio.c_iflag & (ICRNL | IXON), 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
    // With VMIN at 0 a read need not wait for a first byte; CLOCAL keeps the port usable without a
    // carrier signal.
    EXPECT_EQ(tio.c_cc[VMIN], 0);
    EXPECT_NE(tio.c_cflag & CLOCAL, 0u);
    // Pseudo-terminals have no modem lines: raising them is no failure.
    EXPECT_EQ(RaiseModemLines(h, true), 0);
    CloseSerialPort(h);
  }
}

TEST_F(SerialPortTest, RefusesAPortHeldElsewhereAndWhatIsNoPort) {
  int error = 0;
  SerialHandle first = OpenSerialPort(path_, SerialLine{}, &error);
  ASSERT_NE(first, kNoSerial);
  // The first handle alone makes the port busy: the fixture's open slave descriptor did not stop
  // the first open.
  EXPECT_EQ(OpenSerialPort(path_, SerialLine{}, &error), kNoSerial);
  EXPECT_EQ(error, EBUSY);
  CloseSerialPort(first);
  SerialHandle again = OpenSerialPort(path_, SerialLine{}, &error);
  EXPECT_NE(again, kNoSerial) << "free again once closed";
  CloseSerialPort(again);

  EXPECT_EQ(OpenSerialPort(path_, SerialLine{12345, 8, 0, 0}, &error), kNoSerial);
  EXPECT_EQ(error, EINVAL);
  EXPECT_EQ(OpenSerialPort("/nonexistent/ttyS99", SerialLine{}, &error), kNoSerial);
  EXPECT_EQ(error, ENOENT);
  testing::TempDir temp;
  // A plain file exists and can be opened, so it must be refused for not being a terminal rather
  // than for being absent.
  const std::string file = temp.File("plain");
  FILE* f = fopen(file.c_str(), "w");
  fclose(f);
  EXPECT_EQ(OpenSerialPort(file, SerialLine{}, &error), kNoSerial);
  EXPECT_EQ(error, ENOTTY);
}

TEST_F(SerialPortTest, ReadsWritesAndSeesTheFarEndGo) {
  int error = 0;
  SerialHandle h = OpenSerialPort(path_, SerialLine{}, &error);
  ASSERT_NE(h, kNoSerial);
  char buffer[16];
  EXPECT_EQ(ReadSerial(h, buffer, sizeof buffer, &error), 0) << "nothing waits";
  EXPECT_EQ(WaitSerial(h, nullptr, 0), WaitResult::TimedOut);

  ASSERT_EQ(write(master_, "\x01\r\n\xff", 4), 4);
  ASSERT_EQ(WaitSerial(h, nullptr, 5000), WaitResult::Ready);
  long n = 0;
  std::string got;
  // The four bytes may come in several pieces, so the loop gathers them until all are there, a
  // wait runs out or a read returns 0 or -1.
  while (got.size() < 4 && WaitSerial(h, nullptr, 5000) == WaitResult::Ready &&
         (n = ReadSerial(h, buffer, sizeof buffer, &error)) > 0)
    got.append(buffer, static_cast<size_t>(n));
  EXPECT_EQ(got, std::string("\x01\r\n\xff", 4)) << "raw: no byte is translated";

  // The literal is split because A and B are hex digits and would otherwise be read as part of the
  // \x02 escape.
  EXPECT_EQ(WriteSerial(h, "\x02" "AB\x03", 4, 1000, &error), 4);
  ASSERT_EQ(read(master_, buffer, 4), 4);
  EXPECT_EQ(std::string(buffer, 4), "\x02" "AB\x03");

  StopSignal stop;
  // The signal is raised before the wait begins, so a wait without a time limit must notice one
  // already raised or the test would hang.
  stop.Raise();
  EXPECT_EQ(WaitSerial(h, &stop, kNoTimeLimit), WaitResult::Stopped);

  // Closing the master hangs up the slave. The wait then reports Ready, not a timeout, and the
  // read that follows tells the hang-up as -1 with EIO.
  close(master_);
  master_ = -1;
  EXPECT_EQ(WaitSerial(h, nullptr, 5000), WaitResult::Ready);
  EXPECT_EQ(ReadSerial(h, buffer, sizeof buffer, &error), -1);
  EXPECT_EQ(error, EIO);
  CloseSerialPort(h);
}

}  // namespace
}  // namespace tikora::platform
