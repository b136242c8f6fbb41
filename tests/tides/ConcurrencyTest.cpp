// The program asks for tides from the timer while a dialog has its own curve open; the data
// may be reloaded or ended meanwhile.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/tides/TideLibrary.h"
#include "platform/tides/TideWave.h"
#include "tests/tides/TcdFixture.h"

namespace {

TEST(TideConcurrency, CurvesWhileReloadingAndEnding) {
  tidetest::TempDir dir;
  tidetest::FixtureStation s;
  s.name = "Fixture";
  s.latitude = 59.91;
  s.longitude = 10.75;
  const std::string file = dir.path() + "/f.tcd";
  ASSERT_TRUE(tidetest::WriteFixture(file, {s}));
  ASSERT_EQ(TD_LoadDataFiles(file.c_str()), 0);

  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 3; ++t) {
    readers.emplace_back([&] {
      while (!stop.load()) {
        IndexFileStruct rec;
        for (int i = 0; i < TD_GetNumPorts(); ++i) TD_GetTidePoint(i, &rec);
        TideWave w(3595, 645, nullptr, 0);
        w.Calculate(0.3f, 5, 3, 2024);
        if (w.GetNumPoints() != 0 && w.GetNumPoints() != 81) bad++;
      }
    });
  }
  for (int k = 0; k < 20; ++k) {
    EXPECT_EQ(TD_LoadDataFiles(file.c_str()), 0);
    TD_DoneTides();
  }
  stop = true;
  for (auto& r : readers) r.join();
  EXPECT_EQ(bad.load(), 0);
  TD_DoneTides();
}

}  // namespace
