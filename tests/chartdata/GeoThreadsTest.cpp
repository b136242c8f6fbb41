#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/chart/ChartDb.h"
#include "platform/chart/CoordText.h"
#include "platform/chart/Geodesy.h"

using namespace chart;

// The serial reader threads convert and measure positions while the GUI thread does the
// same: the computations share no state, and the status sink and producer table are safe
// to reach from any thread.
TEST(ChartThreads, ComputationsRunConcurrently) {
  std::atomic<int> bad{0};
  std::vector<std::string> messages;
  std::mutex m;
  SetChartStatusSink([&](const std::string& s) {
    std::lock_guard<std::mutex> lock(m);
    messages.push_back(s);
  });
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &bad] {
      LoadHostTable();
      for (int i = 0; i < 2000; ++i) {
        const GeoPoint p{deg2nrm(10 + t + i * 1e-4), deg2nrm(59 - i * 1e-4)};
        const GeoPoint q = DPC(p, 1.0, 5.0);
        if (std::abs(IPC(p, q) - 5.0) > 1e-4) ++bad;
        char buf[32];
        int32_t back = 0;
        _crd2str(buf, sizeof buf, p.y, _apszgpFormat, kLatLetters, 0x40000000u, 3, 90, 60, 100);
        if (!_str2crd(buf, _apszgpFormat, kLatLetters, 0x40000000u, 3, 90, 60, 100, &back)) ++bad;
      }
      ChartStatus("thread done");
    });
  }
  for (auto& th : threads) th.join();
  SetChartStatusSink(nullptr);
  EXPECT_EQ(bad.load(), 0);
  EXPECT_EQ(messages.size(), 4u);
}
