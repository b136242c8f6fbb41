// The demo station's own start-up settings open its COM1 on the instrument replay: the own
// ship moves, the AIS traffic fills the target table with names, and the route arrives.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cmath>
#include <cstring>
#include <set>

#include "navio/NavRecords.h"
#include "navio/SerialPorts.h"
#include "platform/chart/GeoTypes.h"
#include "platform/os/Event.h"
#include "platform/os/Paths.h"
#include "platform/os/WindowRegistry.h"
#include "navio/RoutePoints.h"
#include "shell/Globals.h"
#include "shell/StartupSettings.h"
#include "tests/demo/DemoFeed.h"

namespace {

using namespace std::chrono_literals;

template <typename F>
bool WaitFor(F condition, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(20ms);
  }
  return condition();
}

struct DemoStationTest : ::testing::Test {
  demotest::DemoStation demo;
  std::string oldCwd = os::CurrentDirectory();
  std::string prefix = "ferolund-demo-" + std::to_string(::getpid());

  void SetUp() override {
    os::SetTitleRegistry(std::make_unique<os::FakeTitleRegistry>());
    ::setenv("FEROLUND_MAILBOX_PREFIX", prefix.c_str(), 1);
    if (!demo.Start()) GTEST_SKIP() << "python3 cannot run the instrument replay here";
    ASSERT_TRUE(os::SetCurrentDirectory(demo.station));
  }
  void TearDown() override {
    CloseSerialPorts();
    os::SetCurrentDirectory(oldCwd);
    os::SetTitleRegistry(nullptr);
    os::CloseEvent(CommStopEvent);
    ::shm_unlink(("/" + prefix + "-view3d").c_str());
    ::shm_unlink(("/" + prefix + "-placenames").c_str());
  }
};

TEST_F(DemoStationTest, ReplayReachesTheRecordsThroughTheConfiguredPort) {
  testing::internal::CaptureStderr();
  const bool started = LoadStartupSettings();
  const std::string boxes = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(started) << boxes;
  EXPECT_EQ(boxes.find("ERROR"), std::string::npos) << boxes;

  // The own ship: a fix in the demo chart's channel, then a later one further north.
  TNavRecord first{};
  ASSERT_TRUE(WaitFor([&] {
    first = NavRecordSnapshot();
    return first.fixQuality > 0 && first.latitude > 38.6 && first.latitude < 39.0;
  }, 5000ms)) << "no fix from the replay";
  EXPECT_NEAR(first.longitude, -76.42, 0.05);
  TNavRecord later{};
  ASSERT_TRUE(WaitFor([&] {
    later = NavRecordSnapshot();
    return later.latitude > first.latitude + 1e-5;
  }, 5000ms)) << "the own ship does not move";
  EXPECT_NEAR(later.sog, 12.0f, 0.1f);
  EXPECT_GT(later.depth, 10.0f);

  // Targets are filed relative to the own ship, whose chart position the chart window's
  // timer keeps from the fixes; there is no chart window here.
  {
    NavDataLock lock(NavDataMutex);
    OwnPosition = {chart::deg2nrm(later.longitude), chart::deg2nrm(later.latitude)};
  }
  // The traffic: four AIS targets, each with its name once the static data came (every
  // 15 s).
  std::set<std::string> names;
  EXPECT_TRUE(WaitFor([&] {
    NavDataLock lock(NavDataMutex);
    names.clear();
    for (const TTargetRecord& t : TargetTable)
      if (t.number > 0 && t.kind == 4 && t.aisStatic.name[0]) names.insert(t.aisStatic.name);
    return names.size() >= 4;
  }, 20000ms)) << names.size() << " named targets";
  EXPECT_EQ(names.count("NORDKAPP"), 1u);
  EXPECT_EQ(names.count("OSPREY"), 1u);

  // The planned route: seven waypoints up the channel, handed to route following.
  EXPECT_TRUE(WaitFor([] {
    NavDataLock lock(NavDataMutex);
    return RoutePointCount == 7 && RouteActivationPending.load() == 1;
  }, 5000ms)) << RoutePointCount;
}

}  // namespace
