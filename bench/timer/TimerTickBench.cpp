// What one heartbeat of the chart window costs with a full target table (100 targets with
// trails) at 1920 x 1080: a tick that takes a fix (own ship, own track, NMEA pacing) and a
// target report (trail point and segment), followed by the half tick (clock, watchdog, the
// ageing of all 100 targets, lights, help line). The tick must stay well inside its 100 ms.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chartwin/ChartWindowState.h"
#include "chartwin/MapWindow.h"
#include "chartwin/MapWindowTimer.h"
#include "navio/NavRecords.h"
#include "navio/NmeaOutput.h"
#include "platform/chart/BandScales.h"
#include "platform/chart/Geodesy.h"
#include "platform/isam/Isam.h"
#include "platform/os/MessageBox.h"
#include "platform/ui/Application.h"
#include "platform/ui/Frame.h"
#include "shell/Globals.h"
#include "shell/KavlonApp.h"
#include "shell/Palette.h"
#include "userdata/SetupRecord.h"
#include "bench/support/BenchSupport.h"

namespace {

namespace fs = std::filesystem;

constexpr double kLon = 10.0, kLat = 59.0;
constexpr int kLevel = 4;

class Bench {
 public:
  Bench() : stage_("timer-bench") {
    stage_.Open(kLevel, kLon, kLat);  // the composed picture the trails are drawn into
    AppliedRadarRange = 0.0f;
    MainWindowVisible = 1;
    ViewSettled = 1;
    OwnShipDrawn = 1;
    OwnTrackPoints = 1;
    FlashingLightsMode = 0;
    NmeaOutRmcTicks = 1;
    // A full own-track ring: what the own-track layer draws after each new track point.
    for (int i = 0; i < kTrackRingSlots; ++i) {
      TrackRingLon[i] = kLon - 0.1 + 0.0002 * i;
      TrackRingLat[i] = kLat - 0.01;
    }
    TrackRingIndex = 0;
    chartwin::ResetTimerState();
    NavDataLock lock(NavDataMutex);
    for (int i = 0; i < kTargetSlots; ++i) {
      TTargetRecord& t = TargetTable[i];
      t.number = 1000 + i;
      t.kind = i % 2 ? 4 : 0;
      t.speed = 8.0f;
      t.course = 45.0f;
      t.position = Around(i, 0);
      t.trailCount = 50;
      for (int k = 0; k < 50; ++k) {
        t.trailChartPoints[k] = Around(i, k - 50);
        t.trailWindowPoints[k] = {0, 0};
      }
    }
  }

  // Target i's position, step k along its course.
  static TIntPoint Around(int i, int k) {
    const chart::GeoPoint g{chart::deg2nrm(kLon - 0.05 + 0.001 * i + 0.0005 * k),
                            chart::deg2nrm(kLat - 0.03 + 0.0006 * (i % 10) + 0.0003 * k)};
    return {g.x, g.y};
  }

  // One tick pair: the fix and a report of the next target, then the half tick.
  void TickPair(bool trackPointEachFix) {
    ++step_;
    const int slot = step_ % kTargetSlots;
    {
      NavDataLock lock(NavDataMutex);
      // 0.5 s at 10 kn, or far enough for a track point at every fix (the worst case).
      NavRecord.longitude = kLon + (trackPointEachFix ? 0.025 * (step_ % 20) : 0.00002 * (step_ % 1000));
      NavRecord.latitude = kLat;
      NavRecord.sog = 10.0f;
      NavRecord.cog = 90.0f;
      NavRecord.fixQuality = 1;
      SteeringHeading = 90.0f;
      TargetTable[slot].position = Around(slot, static_cast<int>(step_ % 400));
      TargetTable[slot].age = 0;
      TargetIndex = slot;
      for (auto& t : TargetTable) t.age = 0;  // every target stays in the table
    }
    NewFixFlag.store(1, std::memory_order_release);
    TargetUpdateFlag.store(1, std::memory_order_release);
    GpsAlive.store(1);
    const TIntPoint trailBefore = TargetTable[slot].lastTrailWindowPoint;
    const int ringBefore = TrackRingIndex;
    stage_.Window().EvTimer(1);
    fixesTaken += NewFixFlag.load() == 0;
    stage_.Window().EvTimer(1);
    trailPoints += TargetTable[slot].lastTrailWindowPoint.x != trailBefore.x ||
                   TargetTable[slot].lastTrailWindowPoint.y != trailBefore.y;
    trackPoints += TrackRingIndex != ringBefore;
  }
  long fixesTaken = 0, trailPoints = 0, trackPoints = 0;

 private:
  benchsupport::BenchChartWindow stage_;
  long step_ = 0;
};

Bench& TheBench() {
  static Bench* bench = new Bench();
  return *bench;
}

void BM_TickPairWith100Targets(benchmark::State& state) {
  Bench& b = TheBench();
  b.fixesTaken = b.trailPoints = b.trackPoints = 0;
  const bool trackPoints = state.range(0) != 0;
  // Each pair timed on its own as well: a heartbeat that is fast on average but now and then
  // slow is late all the same, so the 99th percentile is reported beside the mean.
  std::vector<double> pairUs;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    b.TickPair(trackPoints);
    pairUs.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(pairUs.begin(), pairUs.end());
  auto percentile = [&](double q) {
    return pairUs.empty() ? 0.0 : pairUs[std::min(pairUs.size() - 1, static_cast<size_t>(q * pairUs.size()))];
  };
  state.counters["p50_us"] = percentile(0.50);
  state.counters["p99_us"] = percentile(0.99);
  state.counters["max_us"] = pairUs.empty() ? 0.0 : pairUs.back();
  const double n = static_cast<double>(state.iterations());
  state.counters["targets"] = kTargetSlots;
  state.counters["picture"] = ChartMemDC != nullptr;
  state.counters["fixes/pair"] = b.fixesTaken / n;
  state.counters["trail/pair"] = b.trailPoints / n;
  state.counters["track/pair"] = b.trackPoints / n;
}

BENCHMARK(BM_TickPairWith100Targets)->ArgName("trackPointEachFix")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
