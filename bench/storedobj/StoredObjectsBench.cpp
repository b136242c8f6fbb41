// What the navigator feels of the stored objects: the filtered track display of a paint, the
// hover hit test over the same tracks, and thinning a long track into a route.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chartwin/ChartWindowState.h"
#include "platform/isam/Isam.h"
#include "platform/os/MessageBox.h"
#include "platform/ui/DC.h"
#include "routes/StoredObjects.h"
#include "routes/TrackToRoute.h"
#include "shell/Globals.h"
#include "userdata/Database.h"
#include "userdata/SetupRecord.h"
#include "bench/support/BenchSupport.h"

namespace {

// Stored positions count 600000 units to the degree, so the centre is 60 degrees north, 5 degrees
// east, and 60 * 600000 = 36000000 fits an int32_t.
constexpr int32_t kCentreLat = 60 * 600000, kCentreLon = 5 * 600000;
constexpr int kTracks = 8, kPointsPerTrack = 1500;

// A 1920 x 1080 view, ten store units to the pixel.
class BenchWindow : public StoredObjectWindow {
 public:
  // The long factor is 180 / 2^31: it turns the chart's 32-bit angle into degrees, and 600000
  // turns those into store units. Both axes stay linear, with the centre as origin and y pointing
  // up, so a point 9000 units west of the centre gets x = -900.
  chart::Point ToWindow(const chart::GeoPoint& g) const override {
    const double lon = g.x * 8.381903171539305e-8 * 600000.0, lat = g.y * 8.381903171539305e-8 * 600000.0;
    return {static_cast<int32_t>((lon - kCentreLon) / 10), static_cast<int32_t>((lat - kCentreLat) / 10)};
  }
  // Moves the origin to the top left corner and flips y: window (-900, 0) becomes client (60,
  // 540).
  chart::Point ToClient(chart::Point w) const override { return {960 + w.x, 540 - w.y}; }
  int Level() const override { return 3; }
  const ui::Bitmap* SymbolStrip() const override { return nullptr; }
  ui::DC* MemoryPicture() const override { return nullptr; }
  int PathPointCounter() const override { return 0; }
  void SetPathPointCounter(int) override {}
  void DrawLeg(ui::DC& dc, chart::Point a, chart::Point b, int, uint32_t) override {
    dc.MoveTo(a.x, a.y);
    dc.LineTo(b.x, b.y);
  }
  void DrawShapeElement(ui::DC&, chart::Point, chart::Point, int, int) override {}
  void DrawSoundingMark(ui::DC&, chart::Point, float, int) override {}
  void AddPickListItem(const std::string&, int) override {}
};

// Stored tracks winding across the view, in a fresh folder for the whole run.
struct BenchDb : benchsupport::BenchDb {
  BenchDb() : benchsupport::BenchDb("storedobj-bench") {
    Open();
    // Tracks start 1000 units apart in latitude, which is 100 pixels. Points advance 12 units, or
    // 1.2 pixels, so a track runs from window x = -900 to 898 while swinging 80 pixels either way.
    for (int t = 0; t < kTracks; ++t) {
      TObjectRecord h{};
      h.Type = kTrack;
      h.Id = 1000 + t;
      h.Lat = kCentreLat + t * 1000;
      h.Lon = kCentreLon - 9000;
      h.Colour = 1 + t % 6;
      h.Count = kPointsPerTrack;
      h.Length = 100;
      isam::ADDREC(kIdFile, &h);
      for (int i = 0; i < kPointsPerTrack; ++i) {
        // The record passes to WritePointRecord through this global, so it is cleared and refilled
        // for every point. Numbers run from 1 to the Count already stored in the header.
        PointBuffer = TPointRecord{};
        PointBuffer.OwnerId = h.Id;
        PointBuffer.Number = static_cast<uint16_t>(i + 1);
        PointBuffer.Lat = h.Lat + static_cast<int32_t>(800 * std::sin(i * 0.01));
        PointBuffer.Lon = h.Lon + i * 12;
        db->WritePointRecord();
      }
    }
    ObjectWindow = &window;
    ScreenPixels = {1920, 1080};
    // Limits spanning the whole globe, so that a check against them leaves no track out.
    ViewLimits = {90 * 600000, -90 * 600000, 180 * 600000, -180 * 600000};
    ChartBand = 0;   // no labels: the figure is the walk and the lines
    TrackDisplayOn = 1;
    TrackFilterByColour = TrackFilterByTime = 0;
  }
  // Clears the global before the window member it points to is destroyed; the base destructor
  // closes the database after that.
  ~BenchDb() override { ObjectWindow = nullptr; }
  BenchWindow window;
};

BenchDb& Db() {
  static BenchDb db;
  return db;
}

void BM_FilteredTrackDisplay(benchmark::State& state) {
  BenchDb& b = Db();
  // Declared before the DC, so the bitmap outlives the DC it is selected into.
  ui::Bitmap surface(1920, 1080);
  ui::MemoryDC dc;
  dc.SelectObject(&surface);
  for (auto _ : state) b.db->ForEachObject(&dc, 101);
  // Reported as points per second: 8 * 1500 = 12000 for each iteration, scaled by the iteration
  // count and divided by the time.
  state.counters["points"] = benchmark::Counter(static_cast<double>(kTracks) * kPointsPerTrack,
                                                benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FilteredTrackDisplay)->Unit(benchmark::kMillisecond);

void BM_TrackHoverHitTest(benchmark::State& state) {
  BenchDb& b = Db();
  CursorWindowPoint = {5000, 5000};   // off every track: the whole walk runs
  for (auto _ : state) b.db->ForEachObject(nullptr, 201);
}
BENCHMARK(BM_TrackHoverHitTest)->Unit(benchmark::kMillisecond);

void BM_SimplifyLongTrack(benchmark::State& state) {
  std::vector<SimplifyPoint> pts;
  // The i % 7 term adds a sawtooth of 0 to 6 to waves 800 high, small beside the 100.0 handed to
  // SimplifyPolyline.
  for (int i = 0; i < 20000; ++i) pts.push_back({i * 12.0 / 0.5, 800.0 * std::sin(i * 0.01) + (i % 7)});
  size_t kept = 0;
  for (auto _ : state) kept = SimplifyPolyline(pts.data(), static_cast<int>(pts.size()), 100.0).size();
  state.counters["kept"] = static_cast<double>(kept);
}
BENCHMARK(BM_SimplifyLongTrack)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
