// The composition reaches the autopilot and radar ports whole through the writer threads.
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "navio/NmeaOutput.h"
#include "platform/serial/FakePort.h"
#include "platform/serial/SerialPort.h"
#include "routes/RouteFollowing.h"
#include "tests/navio/NavTestSupport.h"

using namespace std::chrono_literals;

namespace {

std::mutex g_fakeMutex;
// Each state is shared by the fake port and the test, so what was written can be read while the
// port's own threads use it.
std::shared_ptr<serial::FakePort::State> g_fakes[2];

// Polls every 2 ms up to the limit. The final call after the loop still counts a condition that
// came true during the last sleep.
template <typename F>
bool WaitFor(F condition, std::chrono::milliseconds limit = 5000ms) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(2ms);
  }
  return condition();
}

std::string Written(const std::shared_ptr<serial::FakePort::State>& s) {
  // Writer threads add to the text, so it is copied under the state's own lock.
  std::lock_guard<std::mutex> lock(s->mutex);
  return s->written;
}

class NmeaWriters : public navtest::NavTest {
 protected:
  void SetUp() override {
    navtest::NavTest::SetUp();
    {
      std::lock_guard<std::mutex> lock(g_fakeMutex);
      // New states for each test, so nothing written earlier can satisfy a wait.
      for (auto& f : g_fakes) f = std::make_shared<serial::FakePort::State>();
    }
    serial::ClearDeviceOverrides();
    serial::SetDeviceOverride(1, "fake:0");
    serial::SetDeviceOverride(2, "fake:1");
    serial::SetPortOpener([](const std::string& path, std::string*, int*) -> std::unique_ptr<serial::Port> {
      std::lock_guard<std::mutex> lock(g_fakeMutex);
      // The last character of the path is the index into g_fakes: "fake:1" opens the second state.
      // An override must therefore end in 0 or 1.
      return std::make_unique<serial::FakePort>(g_fakes[path.back() - '0']);
    });
    ResetNmeaOutput();
    NmeaOutRmcTicks = NmeaOutRmbTicks = NmeaOutApbTicks = 0;
    SendRouteFlag = 0;
  }
  void TearDown() override {
    navtest::NavTest::TearDown();  // closes the ports and joins the threads
    serial::SetPortOpener(nullptr);
    serial::ClearDeviceOverrides();
    ResetNmeaOutput();
    NmeaOutRmcTicks = 0;
    SendRouteFlag = 0;
  }
};

TEST_F(NmeaWriters, BothPortsGetTheWholeCompositionAndAnEmptyCycleSendsNothing) {
  ASSERT_TRUE(OpenCommPort(0, "COM1:4800,N,8,1"));
  ASSERT_TRUE(OpenCommPort(1, "COM2:38400,N,8,1"));
  NavPort = 0;
  RdPort = 1;
  CreateWriterThread(0);
  CreateWriterThread(1);
  ASSERT_TRUE(WriterExists(0) && WriterExists(1));

  SendNmeaOutput();  // nothing due
  SendRouteFlag = 1;
  SendNmeaOutput();  // the empty route
  const std::string expected = "$GPRTE,1,1,w,Rt,,,,*05\r\n";
  // The expected sentence is 24 bytes long with its line end. The pause that follows gives a
  // wrongly repeated sentence time to arrive before the exact comparison.
  ASSERT_TRUE(WaitFor([] { return Written(g_fakes[0]).size() >= 24 && Written(g_fakes[1]).size() >= 24; }));
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(Written(g_fakes[0]), expected);
  EXPECT_EQ(Written(g_fakes[1]), expected);

  for (int i = 0; i < 3; ++i) SendNmeaOutput();  // nothing due again: the writers stay idle
  // Silence cannot be waited for as a condition, so the test pauses for a fixed time and compares
  // again.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(Written(g_fakes[0]), expected);
  EXPECT_EQ(Written(g_fakes[1]), expected);
}

}  // namespace
