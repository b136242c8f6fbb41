/*
 * Drives the serial reader and writer threads from end to end: bytes go in at a device, and the
 * checks look at the shared navigation record, the flags and the bytes written back. Devices are
 * either pseudo-terminals, opened as real ttys, or in-memory fakes, and the fixture's port opener
 * chooses between them by path. A test picks its device by overriding a COM number before it opens
 * the port. Because sentences are parsed on another thread, tests poll with WaitFor, often for a
 * marker water temperature sent last, which shows that everything before it has been handled.
 */
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/os/MessageBox.h"
#include "platform/os/Quit.h"
#include "platform/serial/FakePort.h"
#include "platform/serial/SerialPort.h"
#include "tests/navio/NavTestSupport.h"

using namespace std::chrono_literals;
using navtest::Nmea;

namespace {

// Owns the master side of a pseudo-terminal. The slave path stays empty if any step of the setup
// fails, so callers can test it.
struct Pty {
  int master = -1;
  std::string slave;
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) slave = ptsname(master);
  }
  ~Pty() {
    if (master >= 0) close(master);
  }
  // A write may take only part of the data, so the loop goes on from where it stopped. On an error
  // or a zero write it gives up without a report, and a waiting test then runs into its time
  // limit.
  void Send(const std::string& s) const {
    size_t done = 0;
    while (done < s.size()) {
      ssize_t n = write(master, s.data() + done, s.size() - done);
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  }
};

// Fakes stand behind device paths "fake:<n>"; each test gets fresh states.
std::mutex g_fakeMutex;
std::shared_ptr<serial::FakePort::State> g_fakes[8];

// Returns a shared pointer copied under the lock, so the state outlives both the port and a later
// replacement in g_fakes. The index is not checked and must be 0 to 7.
std::shared_ptr<serial::FakePort::State> Fake(int n) {
  std::lock_guard<std::mutex> lock(g_fakeMutex);
  return g_fakes[n];
}

// Polls every 2 ms on the calling thread, so the condition must do its own locking or read
// atomics. The last call after the deadline catches a condition that came true during the final
// sleep.
template <typename F>
bool WaitFor(F condition, std::chrono::milliseconds limit = 5000ms) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(2ms);
  }
  return condition();
}

class NavThreads : public navtest::NavTest {
 protected:
  void SetUp() override {
    navtest::NavTest::SetUp();
    {
      std::lock_guard<std::mutex> lock(g_fakeMutex);
      for (auto& f : g_fakes) f = std::make_shared<serial::FakePort::State>();
    }
    serial::ClearDeviceOverrides();
    // COM numbers start at 1 and fakes at 0: COM1 opens fake:0 and COM8 opens fake:7. COM9 and
    // above have no override until a test sets one.
    for (int n = 1; n <= 8; ++n) serial::SetDeviceOverride(n, "fake:" + std::to_string(n - 1));
    // Looks the fake up at the moment of opening: "fake:3" gives index 3 after the five-character
    // prefix is cut. Other paths, such as a pseudo-terminal's slave, go to the real tty code with
    // its error reporting.
    serial::SetPortOpener([](const std::string& path, std::string* error, int* code) -> std::unique_ptr<serial::Port> {
      if (path.rfind("fake:", 0) == 0) return std::make_unique<serial::FakePort>(Fake(std::stoi(path.substr(5))));
      return serial::OpenTty(path, error, code);
    });
    boxes_.clear();
    // Headless runs log boxes instead of asking the handler; these tests read the boxes.
    // Changed only while no serial thread runs.
    const char* h = std::getenv("FEROLUND_HEADLESS");
    // Copied into a string because unsetenv may invalidate the pointer getenv returned. TearDown
    // puts the value back.
    headless_ = h ? h : "";
    unsetenv("FEROLUND_HEADLESS");
    // The handler captures the fixture, so TearDown must remove it before the fixture is
    // destroyed.
    os::SetMessageBoxHandler([this](const std::string& text, const std::string& caption, unsigned) {
      std::lock_guard<std::mutex> lock(boxMutex_);
      boxes_.push_back(caption + ": " + text);
      return os::IDOK;
    });
  }
  // The base class is torn down first, while the fake opener and the box handler are still in
  // place, since some tests end with ports open.
  void TearDown() override {
    navtest::NavTest::TearDown();
    serial::SetPortOpener(nullptr);
    serial::ClearDeviceOverrides();
    os::SetMessageBoxHandler(nullptr);
    if (!headless_.empty()) setenv("FEROLUND_HEADLESS", headless_.c_str(), 1);
  }
  // Returns a copy, so a test can examine the boxes without holding the lock.
  std::vector<std::string> Boxes() {
    std::lock_guard<std::mutex> lock(boxMutex_);
    return boxes_;
  }
  static float WaterTemperature() { return NavRecordSnapshot().waterTemperature; }

  std::string headless_;
  std::mutex boxMutex_;
  std::vector<std::string> boxes_;
};

// ------------------------------------------------------------------ real pseudo-terminals

struct Capture {
  const char* file;
  // When false, the capture must leave NewFixFlag at 0, and lat and lon are not looked at.
  bool fix;
  double lat, lon;  // where the capture says the receiver was
};

TEST_F(NavThreads, CapturesReachNavRecordThroughTheReaderThread) {
  const std::string dir = std::string(FEROLUND_SHARED_DATA) + "/nmea/";
  if (access(dir.c_str(), R_OK) != 0) GTEST_SKIP() << "no shared data";
  const Capture captures[] = {
      {"GPSmap-76S.log", true, 38.9085, -77.4409},
      {"foretrex-201.log", true, 55.0739, 10.4256},
      // A receiver in its simulator mode: every RMC and GLL void, GGA quality 8 and no VTG.
      // Void positions are no fixes.
      {"garmin-geko201.log", false, 0, 0},
      {"hemi.log", true, 42.3637, -71.0324},
      {"ais-nmea.log", true, 52.8423, 5.7058},
      {"sounder.log", false, 0, 0},
      {"ublox-neo-m8n.log", false, 0, 0},
      {"nmea-fuzzy-cases.log", true, 41.5750, -93.7506},
  };
  for (const auto& c : captures) {
    SCOPED_TRACE(c.file);
    navtest::ResetAll();
    // Longitude comes first here, the reverse of the order in Capture.
    if (std::string(c.file) == "ais-nmea.log") navtest::PlaceOwnShip(5.7058, 52.8423);
    Pty pty;
    ASSERT_FALSE(pty.slave.empty());
    serial::SetDeviceOverride(1, pty.slave);
    ASSERT_TRUE(OpenCommPort(0, "COM1:4800,N,8,1"));
    termios t{};
    // Both ends of a pseudo-terminal share one termios, so reading it at the master shows what
    // opening the slave has set. A clear CSTOPB means one stop bit.
    ASSERT_EQ(tcgetattr(pty.master, &t), 0);
    EXPECT_EQ(cfgetispeed(&t), B4800);
    EXPECT_FALSE(t.c_cflag & CSTOPB);

    std::ifstream in(dir + c.file, std::ios::binary);
    std::string line, text;
    while (std::getline(in, line)) {
      if (!line.empty() && line[0] == '#') continue;
      text += line + "\r\n";
    }
    // The last sentence tells when the reader has taken everything.
    text += Nmea("YXMTW,77.7,C");
    // The terminal buffer is finite and Send blocks when it is full, so sending runs beside the
    // wait instead of before it.
    std::thread sender([&] { pty.Send(text); });
    EXPECT_TRUE(WaitFor([] { return WaterTemperature() == 77.7f; }, 20000ms));
    sender.join();
    TNavRecord r = NavRecordSnapshot();
    if (c.fix) {
      EXPECT_EQ(NewFixFlag.load(std::memory_order_acquire), 1);
      EXPECT_EQ(GpsAlive.load(), 1);
      // A hundredth of a degree of latitude is about 1.1 km, which leaves room for movement during
      // the capture.
      EXPECT_NEAR(r.latitude, c.lat, 0.01);
      EXPECT_NEAR(r.longitude, c.lon, 0.01);
      EXPECT_EQ(NavPort.load(), 0);
    } else {
      EXPECT_EQ(NewFixFlag.load(), 0);
    }
    if (std::string(c.file) == "ais-nmea.log") {
      EXPECT_EQ(TargetUpdateFlag.load(std::memory_order_acquire), 1);
      EXPECT_EQ(AisPort.load(), 0);
      int ais = 0;
      // The reader thread is still running, so the table is scanned under the lock. The lock ends
      // with this block, before CloseCommPorts.
      NavDataLock lock(NavDataMutex);
      for (const auto& s : TargetTable) ais += s.number != -1 && s.kind == 4;
      EXPECT_GT(ais, 5);
    }
    if (std::string(c.file) == "sounder.log") {
      EXPECT_NEAR(r.depth, 2.6, 0.5);
    }
    // Frees slot 0 for the next capture, which opens it on a new pseudo-terminal.
    CloseCommPorts();
  }
}

TEST_F(NavThreads, CloseEndsEveryThreadEvenWithAWritePending) {
  Pty pty;
  serial::SetDeviceOverride(1, pty.slave);
  ASSERT_TRUE(OpenCommPort(0, "COM1: baud=9600 parity=N data=8 stop=2"));
  termios t{};
  ASSERT_EQ(tcgetattr(pty.master, &t), 0);
  EXPECT_EQ(cfgetospeed(&t), B9600);
  EXPECT_TRUE(t.c_cflag & CSTOPB);
  NavPort = 0;
  CreateWriterThread(0);
  // Nobody reads the other end: the line fills up and the writer blocks in its write.
  std::string big(1500, 'X');
  for (int i = 0; i < 200; ++i) PublishNmeaOutput(big);
  // Gives the writer time to get stuck in its write, the state that closing has to break.
  std::this_thread::sleep_for(100ms);
  auto start = std::chrono::steady_clock::now();
  CloseCommPorts();
  // The master is still open and unread here, so the write cannot finish by draining; closing
  // itself must end it.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  EXPECT_FALSE(SlotOpen(0));
  EXPECT_FALSE(WriterExists(0));
  CloseCommPorts();  // a second close does nothing
}

// ------------------------------------------------------------------ the recording fake

TEST_F(NavThreads, PortLinesAtOpenAndCloseAndTheAlarmLine) {
  // Holding the state keeps it readable after the port object is gone, which the checks after
  // closing need.
  auto state = Fake(2);
  SetAlarmLine(true);  // no alarm slot: nothing happens
  ASSERT_TRUE(OpenCommPort(2, "COM3:4800,N,8,1"));
  EXPECT_TRUE(state->dtrOn);
  EXPECT_TRUE(state->rtsOn);
  EXPECT_EQ(state->settings.baud, 4800);
  AlarmPort = 2;
  SetAlarmLine(true);
  EXPECT_TRUE(state->breakOn);
  SetAlarmLine(false);
  EXPECT_FALSE(state->breakOn);
  SetAlarmLine(true);
  CloseCommPorts();
  EXPECT_FALSE(state->breakOn);  // closing clears a break left on
  EXPECT_FALSE(state->dtrOn);
  EXPECT_FALSE(state->rtsOn);
  EXPECT_TRUE(state->closed);
  const auto& calls = state->calls;
  auto at = std::find(calls.begin(), calls.end(), "purge");
  ASSERT_NE(at, calls.end());
  // Close being the last call shows that the purge came before it and that nothing touched the
  // port afterwards.
  EXPECT_EQ(calls.back(), "close");
  SetAlarmLine(true);  // after close: no port, nothing happens
}

TEST_F(NavThreads, EventMarkOnTheAlarmSlotWhileUnderWay) {
  auto state = Fake(1);
  AlarmPort = 1;
  ASSERT_TRUE(OpenCommPort(1, "COM2:4800,N,8,1"));
  {
    NavDataLock lock(NavDataMutex);
    NavRecord.sog = 1.0f;
  }
  serial::FakePort::Feed(*state, Nmea("GPHDT,50.0,T"));
  // At a speed of 1.0 any input on the alarm slot starts the countdown at 25. At 0.5, further
  // down, it does not.
  ASSERT_TRUE(WaitFor([] { return EventMarkCountdown.load() == 25; }));
  // The unary plus hands the macro a temporary value instead of a reference to the record's field.
  EXPECT_NE(+NavRecordSnapshot().heading, 50.0f);  // a key press, not a sentence
  // While a mark counts down the same input is parsed.
  serial::FakePort::Feed(*state, Nmea("GPHDT,51.0,T"));
  EXPECT_TRUE(WaitFor([] { return NavRecordSnapshot().heading == 51.0f; }));
  // Cleared so that the last check can tell whether the slow-speed input started a new countdown.
  EventMarkCountdown = 0;
  {
    NavDataLock lock(NavDataMutex);
    NavRecord.sog = 0.5f;
  }
  serial::FakePort::Feed(*state, Nmea("GPHDT,52.0,T"));
  EXPECT_TRUE(WaitFor([] { return NavRecordSnapshot().heading == 52.0f; }));
  EXPECT_EQ(EventMarkCountdown.load(), 0);
}

// The link callback captures nothing, so it reports through these globals. The mutex guards both
// vectors.
std::mutex g_linkMutex;
std::vector<int> g_linkCounters;
std::vector<TNavRecord> g_linkRecords;

TEST_F(NavThreads, FlagsCountersAndTheStationLink) {
  auto state = Fake(0);
  ASSERT_TRUE(OpenCommPort(0, "COM1:4800,N,8,1"));
  {
    std::lock_guard<std::mutex> lock(g_linkMutex);
    g_linkCounters.clear();
    g_linkRecords.clear();
  }
  _BLPutRx = [](int counter, const void* record, int length) {
    std::lock_guard<std::mutex> lock(g_linkMutex);
    g_linkCounters.push_back(counter);
    // A failed assertion returns from the lambda only, so a record of the wrong length is never
    // copied.
    ASSERT_EQ(length, 125);
    TNavRecord r;
    std::memcpy(&r, record, sizeof r);
    g_linkRecords.push_back(r);
  };
  LinkPresent = 1;
  // Two below the upper end, so three fixes cross the wrap: 31999, 32000, then 1, not 0.
  LinkCounter = 31998;
  {
    NavDataLock lock(NavDataMutex);
    // Starts the byte counter just below its overflow: the three counted fixes take it to 255, 0
    // and 1.
    NavRecord.fixCounter = 254;
  }
  const std::string gga = Nmea("GPGGA,101500,5230.000,N,00500.000,E,1,08,1.0,0,M,0,M,,");
  serial::FakePort::Feed(*state, gga + Nmea("GPVTG,45.0,T,44.0,M,6.0,N,11.1,K") + gga);
  serial::FakePort::Feed(*state, Nmea("YXMTW,1.0,C"));
  ASSERT_TRUE(WaitFor([] { return WaterTemperature() == 1.0f; }));
  EXPECT_EQ(NewFixFlag.load(), 0);  // the first fix only primes
  // A fix followed by a depth sentence in one block still raises the fix flag.
  serial::FakePort::Feed(*state, gga + Nmea("SDDBT,7.7,f,2.3,M,1.3,F"));
  ASSERT_TRUE(WaitFor([] { return NewFixFlag.load(std::memory_order_acquire) == 1; }));
  serial::FakePort::Feed(*state, gga);
  // The marker makes sure this fix has been handled before the next is fed, so the two cannot be
  // taken as one block.
  serial::FakePort::Feed(*state, Nmea("YXMTW,2.0,C"));
  ASSERT_TRUE(WaitFor([] { return WaterTemperature() == 2.0f; }));
  serial::FakePort::Feed(*state, gga);
  serial::FakePort::Feed(*state, Nmea("YXMTW,3.0,C"));
  ASSERT_TRUE(WaitFor([] { return WaterTemperature() == 3.0f; }));
  EXPECT_EQ(+NavRecordSnapshot().fixCounter, 1);  // 254, 255, 0, 1
  std::lock_guard<std::mutex> lock(g_linkMutex);
  EXPECT_EQ(g_linkCounters, (std::vector<int>{31999, 32000, 1}));
  ASSERT_EQ(g_linkRecords.size(), 3u);
  // The sentence holds degrees and minutes: 5230.000 is 52 degrees and 30 minutes, or 52 + 30/60 =
  // 52.5.
  EXPECT_NEAR(g_linkRecords.back().latitude, 52.5, 1e-6);
  EXPECT_EQ(LinkCounter.load(), 1);
}

TEST_F(NavThreads, BadDefinitionsAndMissingPortsAreReportedAndNotUsed) {
  int code = 0;
  os::SetGuiThread();   // start-up opens the ports on what becomes the GUI thread
  // Takes away any quit request left over, so the later checks see only what this test causes.
  os::TakeQuitRequest(&code);
  // Three ways to be wrong: an unsupported rate, no COM name, and a surplus field.
  EXPECT_FALSE(OpenCommPort(2, "COM3:4801,N,8,1"));
  EXPECT_FALSE(OpenCommPort(3, "4800,N,8,1"));
  EXPECT_FALSE(OpenCommPort(0, "COM1:4800,N,8,1,XONX"));
  EXPECT_FALSE(os::TakeQuitRequest(&code)) << "a bad definition does not end the plotter";
  serial::SetDeviceOverride(2, "/dev/ferolund-missing");
  EXPECT_FALSE(OpenCommPort(1, "COM2:4800,N,8,1"));
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 4u);
  // Definition errors number the slot from 1, so slot 2 reads Comport3. The CreateCommFile text
  // below keeps the slot as it is, followed by error code 2, file not found.
  EXPECT_EQ(boxes[0], "ERROR !!: Comport3: COM3:4801,N,8,1");
  EXPECT_EQ(boxes[1], "ERROR !!: Comport4: 4800,N,8,1");
  EXPECT_EQ(boxes[2], "ERROR !!: Comport1: COM1:4800,N,8,1,XONX");
  EXPECT_EQ(boxes[3], "ERROR !!: CreateCommFile 1: 2\nCOM2");
  EXPECT_TRUE(os::TakeQuitRequest(&code)) << "a missing port still ends it";
  EXPECT_FALSE(SlotOpen(0));
  EXPECT_FALSE(SlotOpen(1));
  EXPECT_FALSE(SlotOpen(2));
  // With a paired station holding the ports, a failure is quiet.
  StationPaired = 1;
  EXPECT_FALSE(OpenCommPort(1, "COM2:4800,N,8,1"));
  EXPECT_EQ(Boxes().size(), 4u);
  // COM10 and above are named whole.
  EXPECT_TRUE(OpenCommPort(5, "COM8:4800,N,8,1"));
  // If the name were cut to COM1, fake:0 would be opened and the baud check on fake 4 would fail.
  serial::SetDeviceOverride(10, "fake:4");
  EXPECT_TRUE(OpenCommPort(4, "COM10:4800,N,8,1"));
  EXPECT_EQ(Fake(4)->settings.baud, 4800);
  EXPECT_FALSE(OpenCommPort(4, "COM10:4800,N,8,1"));  // in use
}

TEST_F(NavThreads, ReadErrorsBackOffAndStopStillWorks) {
  auto state = Fake(0);
  state->readFails = true;
  ASSERT_TRUE(OpenCommPort(0, "COM1:4800,N,8,1"));
  std::this_thread::sleep_for(1200ms);
  int reads;
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    reads = state->reads;
  }
  EXPECT_GE(reads, 1);
  // With tries at about 0, 500 and 1000 ms, three reads are expected in 1200 ms; the fourth is
  // slack.
  EXPECT_LE(reads, 4);  // one try every 500 ms, not a spin
  auto start = std::chrono::steady_clock::now();
  CloseCommPorts();
  // Leaves room for closing to wait out one 500 ms pause.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
}

TEST_F(NavThreads, WritersSendTheirOwnCopyOncePerPort) {
  auto nav = Fake(0), rd = Fake(1);
  ASSERT_TRUE(OpenCommPort(0, "COM1:4800,N,8,1"));
  ASSERT_TRUE(OpenCommPort(1, "COM2:4800,N,8,1"));
  NavPort = 0;
  RdPort = 1;
  CreateWriterThread(0);
  CreateWriterThread(1);
  PublishNmeaOutput("$GPRMC,A*00\r\n");
  // Copies the bytes under the state's mutex, because a writer thread may be adding to them.
  auto written = [](const std::shared_ptr<serial::FakePort::State>& s) {
    std::lock_guard<std::mutex> lock(s->mutex);
    return s->written;
  };
  ASSERT_TRUE(WaitFor([&] { return written(nav) == "$GPRMC,A*00\r\n" && written(rd) == "$GPRMC,A*00\r\n"; }));
  // The composer rewriting the text does not change what a writer already took.
  PublishNmeaOutput("$GPRMC,B*00\r\n");
  // Each sentence is 13 bytes, so 26 means both arrived once on each port.
  ASSERT_TRUE(WaitFor([&] { return written(nav).size() == 26 && written(rd).size() == 26; }));
  CloseCommPorts();

  // Both writers on one port: one of them sends.
  auto both = Fake(2);
  ASSERT_TRUE(OpenCommPort(2, "COM3:4800,N,8,1"));
  NavPort = 2;
  RdPort = 2;
  CreateWriterThread(0);
  CreateWriterThread(1);
  PublishNmeaOutput("$GPRMC,C*00\r\n");
  ASSERT_TRUE(WaitFor([&] { return written(both).size() >= 13; }));
  // The wait above ends with the first copy, so this pause gives a wrong second copy time to
  // appear before the exact comparison.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(written(both), "$GPRMC,C*00\r\n");
}

TEST_F(NavThreads, TheFirstFixStartsTheNavWriterFromTheReaderThread) {
  auto gps = Fake(3);
  ASSERT_TRUE(OpenCommPort(3, "COM4:4800,N,8,1"));
  const std::string gga = Nmea("GNGGA,101500,5230.000,N,00500.000,E,1,08,1.0,0,M,0,M,,");
  // These sentences only prime the fix; the next GGA is the one that counts and starts the writer
  // on the slot it came from, here 3.
  serial::FakePort::Feed(*gps, gga + Nmea("GNVTG,45.0,T,44.0,M,6.0,N,11.1,K") + gga);
  serial::FakePort::Feed(*gps, gga);
  ASSERT_TRUE(WaitFor([] { return WriterExists(0); }));
  EXPECT_EQ(NavPort.load(), 3);
  PublishNmeaOutput("$GPRMC,D*00\r\n");
  EXPECT_TRUE(WaitFor([&] {
    std::lock_guard<std::mutex> lock(gps->mutex);
    return gps->written == "$GPRMC,D*00\r\n";
  }));
  // Fixes keep coming while the ports close.
  std::thread feeder([&] {
    for (int i = 0; i < 200; ++i) serial::FakePort::Feed(*gps, gga);
  });
  CloseCommPorts();
  feeder.join();
  EXPECT_FALSE(WriterExists(0));
}

TEST_F(NavThreads, MessagesFromSerialThreadsAreShownOnTheGuiThread) {
  std::thread worker([] { ReportSerialError("WaitForObjectsReader"); });
  // The join returns only if reporting does not wait for the box to be answered, since this thread
  // shows it later in RunPendingGuiTasks.
  worker.join();
  EXPECT_TRUE(Boxes().empty());
  os::RunPendingGuiTasks();
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "ERROR !!: WaitForObjectsReader");
}

}  // namespace
