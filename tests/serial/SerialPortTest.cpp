/*
 * Checks the serial layer from the text of a port definition down to bytes on a line. A definition
 * is parsed into port settings, a COM name is mapped to a device path, and the settings are turned
 * into a termios record. The tests that need a live line open the slave side of a pseudo-terminal
 * and, except where an open is expected to fail, apply settings before moving data, while the test
 * plays the remote device on the master side. A fake port with the same calls is checked last,
 * without any device.
 */
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/serial/FakePort.h"
#include "platform/serial/SerialPort.h"
#include "platform/serial/TermiosSettings.h"

using namespace std::chrono_literals;

namespace {

// The four expected settings count only when ok is true. Rows that must be refused carry zeros
// there, which are never compared.
struct DefinitionCase {
  const char* text;
  bool ok;
  int baud;
  char parity;
  int data;
  int stop;
};

TEST(SerialDefinition, BothFormsAndAbbreviations) {
  // Rates may be shortened to their first two digits: 48 gives 4800, 96 gives 9600, 19 gives 19200
  // and 12 gives 1200. Parity letters are accepted in either case and stored in upper case. Fields
  // left out take 9600, N, 8 and 1, but a keyword with an empty value, as in baud=, is an error.
  const DefinitionCase cases[] = {
      {"COM1:4800,N,8,1", true, 4800, 'N', 8, 1},
      {"COM1: 48,e,7,2", true, 4800, 'E', 7, 2},
      {"COM2:96,N,8,1", true, 9600, 'N', 8, 1},
      {"COM3:19,o,8,1", true, 19200, 'O', 8, 1},
      {"COM4:38400,N,8,1", true, 38400, 'N', 8, 1},
      {"COM1: baud=4800 parity=N data=8 stop=1", true, 4800, 'N', 8, 1},
      {"COM1: baud=12 parity=e data=7 stop=2 to=off xon=off dtr=on rts=on", true, 1200, 'E', 7, 2},
      {"COM1:", true, 9600, 'N', 8, 1},
      {"COM1:4800", true, 4800, 'N', 8, 1},
      {"COM1:4801,N,8,1", false, 0, 0, 0, 0},
      {"COM1:4800,Q,8,1", false, 0, 0, 0, 0},
      {"COM1:4800,N,9,1", false, 0, 0, 0, 0},
      {"COM1:4800,N,8,3", false, 0, 0, 0, 0},
      {"COM1: baud=4800 speed=fast", false, 0, 0, 0, 0},
      {"COM1: baud=", false, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    serial::PortSettings s;
    std::string error;
    bool ok = serial::ParseDefinition(c.text, s, &error);
    EXPECT_EQ(ok, c.ok) << c.text << " " << error;
    // Settings are compared only after a parse that succeeded and was meant to. Any refusal,
    // expected or not, must also leave an error text.
    if (!ok || !c.ok) {
      if (!ok) {
        EXPECT_FALSE(error.empty()) << c.text;
      }
      continue;
    }
    EXPECT_EQ(s.baud, c.baud) << c.text;
    EXPECT_EQ(s.parity, c.parity) << c.text;
    EXPECT_EQ(s.dataBits, c.data) << c.text;
    EXPECT_EQ(s.stopBits, c.stop) << c.text;
  }
}

// The name comes back in upper case, and a bare COM3 without a colon still counts. Text that does
// not start with a port name gives an empty string.
TEST(SerialDefinition, DeviceNameRunsToTheColon) {
  EXPECT_EQ(serial::DefinitionDevice("COM1:4800,N,8,1"), "COM1");
  EXPECT_EQ(serial::DefinitionDevice("COM10:4800,N,8,1"), "COM10");
  EXPECT_EQ(serial::DefinitionDevice("com12: baud=4800"), "COM12");
  EXPECT_EQ(serial::DefinitionDevice("COM3"), "COM3");
  EXPECT_EQ(serial::DefinitionDevice("4800,N,8,1"), "");
  EXPECT_EQ(serial::DefinitionDevice(""), "");
}

TEST(SerialDevicePath, DefaultsOverridesAndIni) {
  // Overrides outlast a single call, so they are cleared here and again at the end to keep other
  // tests on the default paths.
  serial::ClearDeviceOverrides();
  // The default device number is one less than the COM number, so COM10 becomes ttyS9.
  EXPECT_EQ(serial::DevicePath("COM1"), "/dev/ttyS0");
  EXPECT_EQ(serial::DevicePath("COM10"), "/dev/ttyS9");
  serial::SetDeviceOverride(2, "/dev/ttyUSB0");
  EXPECT_EQ(serial::DevicePath("COM2"), "/dev/ttyUSB0");

  // mkdtemp writes the generated name over the X characters, so this must be a writable array and
  // not a pointer to a literal.
  char dir[] = "/tmp/serialiniXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string ini = std::string(dir) + "/FEROLV.INI";
  {
    std::ofstream out(ini);
    // Just one line should take effect: COM5 under [Serial], despite the spaces around the equals
    // sign and the CR line ends. The COM5 in the other section, COMX without a number and the
    // commented COM6 are passed over, which gives the count of 1 below.
    out << "[CM93LIB]\nCOM5=/dev/wrong\n[Serial]\r\nCOM5 = /dev/ttyACM1\r\nCOMX=/dev/no\n; COM6=/dev/no\n";
  }
  EXPECT_EQ(serial::LoadDeviceOverrides(ini), 1);
  EXPECT_EQ(serial::DevicePath("COM5"), "/dev/ttyACM1");
  EXPECT_EQ(serial::DevicePath("COM6"), "/dev/ttyS5");
  serial::ClearDeviceOverrides();
  // The file has to go first, because rmdir removes only an empty directory.
  unlink(ini.c_str());
  rmdir(dir);
}

// A pseudo-terminal pair; the port opens the slave side as it would a serial device.
struct Pty {
  int master = -1;
  std::string slave;
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    // The slave cannot be opened until grantpt and unlockpt have succeeded. On failure the slave
    // name stays empty, and the destructor still closes a master that was opened.
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    slave = ptsname(master);
  }
  ~Pty() {
    if (master >= 0) close(master);
  }
  // A short write counts as a failure. The assertion returns from Send only, so the calling test
  // carries on after it.
  void Send(const std::string& s) const { ASSERT_EQ(write(master, s.data(), s.size()), static_cast<ssize_t>(s.size())); }
};

TEST(SerialTty, DefinitionSettingsReachTheLine) {
  Pty pty;
  ASSERT_FALSE(pty.slave.empty());
  std::string error;
  auto port = serial::OpenTty(pty.slave, &error, nullptr);
  ASSERT_TRUE(port) << error;
  serial::PortSettings s;
  ASSERT_TRUE(serial::ParseDefinition("COM1: baud=4800 parity=E data=7 stop=2", s, nullptr));
  ASSERT_TRUE(port->Apply(s));
  termios t{};
  ASSERT_EQ(tcgetattr(port->fd(), &t), 0);
  EXPECT_EQ(cfgetispeed(&t), B4800);
  EXPECT_EQ(cfgetospeed(&t), B4800);
  EXPECT_TRUE(t.c_cflag & CSTOPB);
  EXPECT_FALSE(t.c_lflag & ICANON);  // raw: no line editing of the NMEA text
  EXPECT_FALSE(t.c_iflag & ICRNL);   // CR must arrive as CR

  // Opened exclusively: the flag is set and a second open is refused.
  int excl = 0;
  ASSERT_EQ(ioctl(port->fd(), TIOCGEXCL, &excl), 0);
  EXPECT_EQ(excl, 1);
  int code = 0;
  EXPECT_FALSE(serial::OpenTty(pty.slave, &error, &code));
  EXPECT_EQ(code, EBUSY);
}

// A pseudo-terminal always carries 8 data bits without parity, so the rest of the mapping
// is checked on the termios record itself.
TEST(SerialTermios, DataBitsParityAndFlowControl) {
  struct Case { const char* text; tcflag_t size; tcflag_t parity; bool stop2; bool crtscts; bool xon; };
  const Case cases[] = {
      {"COM1:4800,N,8,1", CS8, 0, false, false, false},
      {"COM1:4800,E,7,1", CS7, PARENB, false, false, false},
      {"COM1:4800,O,7,2", CS7, PARENB | PARODD, true, false, false},
      {"COM1:4800,M,7,1", CS7, PARENB | PARODD | CMSPAR, false, false, false},
      {"COM1:4800,S,6,1", CS6, PARENB | CMSPAR, false, false, false},
      {"COM1:4800,N,5,1,p", CS5, 0, false, true, false},
      {"COM1:4800,N,8,1,x", CS8, 0, false, false, true},
  };
  for (const auto& c : cases) {
    serial::PortSettings s;
    ASSERT_TRUE(serial::ParseDefinition(c.text, s, nullptr)) << c.text;
    termios t{};
    t.c_cflag = CS8 | PARENB | PARODD | CSTOPB | CRTSCTS;  // stale settings must not survive
    t.c_iflag = IXON | IXOFF;
    ASSERT_TRUE(serial::FillTermios(s, t)) << c.text;
    EXPECT_EQ(t.c_cflag & CSIZE, c.size) << c.text;
    // The mask covers all three parity bits, so a leftover bit fails as surely as a missing one.
    // Mark and space parity both use CMSPAR and differ only in PARODD.
    EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CMSPAR), c.parity) << c.text;
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.stop2) << c.text;
    EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, c.crtscts) << c.text;
    EXPECT_EQ((t.c_iflag & IXON) != 0, c.xon) << c.text;
    EXPECT_EQ(cfgetospeed(&t), B4800) << c.text;
  }
}

TEST(SerialTty, MissingDeviceAndNonTtyAreRefused) {
  int code = 0;
  std::string error;
  EXPECT_FALSE(serial::OpenTty("/dev/ferolund-no-such-port", &error, &code));
  EXPECT_EQ(code, ENOENT);
  // /dev/null exists and can be opened, so this refusal comes from the terminal check and not from
  // a failed open.
  EXPECT_FALSE(serial::OpenTty("/dev/null", &error, &code));
  EXPECT_EQ(code, ENOTTY);
}

TEST(SerialTty, ReadBlockEndsAtAGapOrAt120Bytes) {
  Pty pty;
  auto port = serial::OpenTty(pty.slave, nullptr, nullptr);
  ASSERT_TRUE(port);
  serial::PortSettings s;
  ASSERT_TRUE(port->Apply(s));
  serial::StopSignal stop;
  uint8_t buf[121];

  EXPECT_EQ(port->WaitReadable(stop, 20), serial::WaitResult::TimedOut);

  pty.Send("$GPHDT,1");
  // The sentence arrives in two pieces, yet both are queued by the time ReadBlock runs, so one
  // call must return the whole line.
  std::this_thread::sleep_for(30ms);
  pty.Send("23.4,T*00\r\n");
  ASSERT_EQ(port->WaitReadable(stop, 500), serial::WaitResult::Ready);
  long n = port->ReadBlock(buf, 120);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), n), "$GPHDT,123.4,T*00\r\n");

  std::string big(300, 'x');
  pty.Send(big);
  std::this_thread::sleep_for(20ms);
  ASSERT_EQ(port->WaitReadable(stop, 500), serial::WaitResult::Ready);
  // 300 queued bytes come out as 120, 120 and 60. The fourth call finds nothing and returns 0
  // instead of blocking.
  EXPECT_EQ(port->ReadBlock(buf, 120), 120);
  EXPECT_EQ(port->ReadBlock(buf, 120), 120);
  EXPECT_EQ(port->ReadBlock(buf, 120), 60);
  EXPECT_EQ(port->ReadBlock(buf, 120), 0);
}

TEST(SerialTty, StopEndsWaitsAndPendingWrites) {
  Pty pty;
  auto port = serial::OpenTty(pty.slave, nullptr, nullptr);
  ASSERT_TRUE(port);
  ASSERT_TRUE(port->Apply(serial::PortSettings{}));
  serial::StopSignal stop;

  std::thread waiter([&] { EXPECT_EQ(port->WaitReadable(stop, 10000), serial::WaitResult::Stopped); });
  // Nobody reads the master side, so the line fills and the write blocks until stopped.
  std::string lots(1 << 20, 'A');
  // Starts as true so that the false expected below can only come from Write. It is read after the
  // join, when the writer thread no longer touches it.
  bool written = true;
  std::thread writer([&] { written = port->Write(lots.data(), lots.size(), stop); });
  // Gives both threads time to block, so that Set has to wake calls already under way.
  std::this_thread::sleep_for(100ms);
  auto start = std::chrono::steady_clock::now();
  // One Set must end both the wait and the write, and the signal stays set until Reset. The waiter
  // asked for 10 seconds, so finishing within 2 shows that the stop ended it and not the timeout.
  stop.Set();
  waiter.join();
  writer.join();
  EXPECT_FALSE(written);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  EXPECT_TRUE(stop.IsSet());
  stop.Reset();
  EXPECT_FALSE(stop.IsSet());
}

TEST(SerialTty, WriteReachesTheOtherEnd) {
  Pty pty;
  auto port = serial::OpenTty(pty.slave, nullptr, nullptr);
  ASSERT_TRUE(port);
  ASSERT_TRUE(port->Apply(serial::PortSettings{}));
  serial::StopSignal stop;
  std::string text = "$GPRMC,1*00\r\n";
  ASSERT_TRUE(port->Write(text.data(), text.size(), stop));
  char buf[64];
  pollfd p{pty.master, POLLIN, 0};
  // Bounds the wait to one second, since a read on an empty master would otherwise block the test.
  ASSERT_GT(poll(&p, 1, 1000), 0);
  ssize_t n = read(pty.master, buf, sizeof buf);
  // The exact match also depends on raw output: with newline translation on, the final LF would
  // arrive as CR LF. A failed read returns -1, which is turned into length 0 because a string
  // length is unsigned.
  EXPECT_EQ(std::string(buf, n > 0 ? n : 0), text);
  // Lines a pseudo-terminal does not carry are accepted without harm.
  port->SetDtr(true);
  port->SetRts(true);
  port->SetBreak(true);
  port->SetBreak(false);
  port->Purge();
}

TEST(SerialFake, RecordsLinesAndServesInput) {
  // The state is shared with the port, so the test can feed input and inspect the recorded calls
  // from outside.
  auto state = std::make_shared<serial::FakePort::State>();
  serial::FakePort port(state);
  serial::StopSignal stop;
  EXPECT_EQ(port.WaitReadable(stop, 10), serial::WaitResult::TimedOut);
  serial::FakePort::Feed(*state, "abc");
  ASSERT_EQ(port.WaitReadable(stop, 100), serial::WaitResult::Ready);
  uint8_t buf[8];
  // A read takes no more than was asked for and leaves the rest queued: of the three bytes fed,
  // two come now and one next, after which waiting times out again.
  EXPECT_EQ(port.ReadBlock(buf, 2), 2);
  EXPECT_EQ(port.ReadBlock(buf, 8), 1);
  EXPECT_EQ(port.WaitReadable(stop, 10), serial::WaitResult::TimedOut);
  port.SetBreak(true);
  port.SetDtr(false);
  EXPECT_TRUE(state->breakOn);
  EXPECT_EQ(state->calls, (std::vector<std::string>{"break 1", "dtr 0"}));
}

}  // namespace
