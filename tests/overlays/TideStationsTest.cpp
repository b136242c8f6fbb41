// Tide stations of a small written .tcd file marked on a chart view.
#include <string>
#include <vector>

#include "chartwin/ViewRotation.h"
#include "platform/tides/TideLibrary.h"
#include "routes/TideStations.h"
#include "shell/Globals.h"
#include "tests/overlays/OverlayCanvas.h"
#include "tests/tides/TcdFixture.h"

using namespace overlaytest;

namespace {

class TideMarks : public ::testing::Test {
 protected:
  static constexpr int kW = 200, kH = 160;
  void SetUp() override { TideState = 2; }
  void TearDown() override {
    TD_DoneTides();
    TideState = 0;
  }
  void Load(const std::vector<std::pair<double, double>>& latLon) {
    std::vector<tidetest::FixtureStation> stations;
    for (size_t i = 0; i < latLon.size(); ++i) {
      tidetest::FixtureStation s;
      s.name = "Station " + std::to_string(i);
      s.latitude = latLon[i].first;
      s.longitude = latLon[i].second;
      stations.push_back(s);
    }
    const std::string file = dir.path() + "/stations.tcd";
    ASSERT_TRUE(tidetest::WriteFixture(file, stations));
    ASSERT_EQ(TD_LoadDataFiles(file.c_str()), 0);
  }
  // Draws in window coordinates for a view centred on 10 E 59 N.
  void Draw(Canvas& c, double scale, const chart::Rect* rect = nullptr) {
    BuildView(view, scale, 10.0, 59.0, kW, kH);
    const chart::Rect client{0, 0, kW, kH};
    const chartwin::ClientCentre cc = chartwin::CentreOf(client);
    c.dc.SetMapMode(ui::MM_ANISOTROPIC);
    c.dc.SetViewportExt(1, -1);
    c.dc.SetViewportOrg(cc.cx, cc.cy);
    DrawTideStations(c.dc, view, scale, rect ? *rect : chartwin::ClientRectInWindow(client));
    c.dc.SetMapMode(ui::MM_TEXT);
  }
  tidetest::TempDir dir;
  TestPalette palette;
  TMapWindowCore view;
};

TEST_F(TideMarks, MarkDependsOnTheScale) {
  Load({{59.0, 10.0}});
  const ui::COLORREF pen = MapRgb(28), text = MapRgb(0);
  struct Case { double scale; int halfWidth, halfHeight; bool letter; const char* picture; } cases[] = {
      {999999, 10, 15, true, "tide_station_large"},
      {1000000, 4, 7, false, "tide_station_small"},
      {4999999, 4, 7, false, nullptr},
      {5000000, 3, 3, false, "tide_station_circle"},
  };
  for (const auto& k : cases) {
    Canvas c(kW, kH);
    Draw(c, k.scale);
    if (k.picture) c.Save(k.picture);
    const ui::Rect box = c.BoxOf(pen);
    // Centre (100, 80); the 2-pixel pen widens the outline by a pixel or so.
    EXPECT_NEAR(box.left, 100 - k.halfWidth, 2) << k.scale;
    EXPECT_NEAR(box.right, 100 + k.halfWidth, 2) << k.scale;
    EXPECT_NEAR(box.top, 80 - k.halfHeight, 2) << k.scale;
    EXPECT_NEAR(box.bottom, 80 + k.halfHeight, 2) << k.scale;
    EXPECT_EQ(c.Count(text) > 0, k.letter) << k.scale;
    if (k.letter) {
      const ui::Rect t = c.BoxOf(text);
      EXPECT_NEAR((t.left + t.right) / 2.0, 100, 2) << "the T stands in the middle of the diamond";
      EXPECT_NEAR((t.top + t.bottom) / 2.0, 80, 3);
    }
  }
}

TEST_F(TideMarks, DrawingRectangleIncludesItsLowerAndLeftEdgesOnly) {
  Load({{59.0, 10.0}});
  const ui::COLORREF pen = MapRgb(28);
  // The station is at window (0, 0); rectangles with it on one edge (r.top is the lower edge).
  struct Case { chart::Rect r; bool drawn; } cases[] = {
      {{0, -50, 50, 50}, true},    // on the left edge
      {{-50, 0, 50, 50}, true},    // on the lower edge
      {{-50, -50, 0, 50}, false},  // on the right edge
      {{-50, -50, 50, 0}, false},  // on the upper edge
  };
  for (const auto& k : cases) {
    Canvas c(kW, kH);
    Draw(c, 200000, &k.r);
    EXPECT_EQ(c.Count(pen) > 0, k.drawn) << k.r.left << "," << k.r.top << "," << k.r.right << "," << k.r.bottom;
  }
}

TEST_F(TideMarks, NothingUnlessStationsAreShown) {
  Load({{59.0, 10.0}, {59.01, 10.01}});
  for (int state : {0, 1}) {
    TideState = state;
    Canvas c(kW, kH);
    Draw(c, 200000);
    EXPECT_TRUE(c.Blank()) << state;
  }
  TideState = 2;
  TD_DoneTides();
  Canvas c(kW, kH);
  Draw(c, 200000);
  EXPECT_TRUE(c.Blank()) << "no stations loaded";
}

TEST_F(TideMarks, DiamondTopIsNorth) {
  // Window y grows upwards: the long corner (x, y + 15) is the top of the mark on the screen.
  Load({{59.0, 10.0}});
  Canvas c(kW, kH);
  Draw(c, 200000);
  const ui::COLORREF pen = MapRgb(28);
  EXPECT_NEAR(c.BoxOf(pen).top, 80 - 15, 1);
  int widestRow = 0, widest = 0;
  for (int y = 60; y < 100; ++y) {
    int lo = 1000, hi = -1;
    for (int x = 80; x < 120; ++x)
      if (c.At(x, y) == pen) lo = std::min(lo, x), hi = std::max(hi, x);
    const int n = hi - lo;
    if (n > widest) widest = n, widestRow = y;
  }
  EXPECT_NEAR(widestRow, 80, 2) << "the side corners are level with the station";

  // The letter stands upright: its bar is its top row, the stem alone below it.
  const ui::COLORREF text = MapRgb(0);
  const ui::Rect t = c.BoxOf(text);
  auto runOf = [&](int y) {
    int n = 0;
    for (int x = t.left; x <= t.right; ++x) n += c.At(x, y) == text;
    return n;
  };
  ASSERT_GT(t.bottom - t.top, 3);
  EXPECT_GT(runOf(t.top), runOf(t.bottom)) << "an upside-down T has its bar at the bottom";
}

TEST_F(TideMarks, StationsNorthAndEastLieUpAndRightOnTheScreen) {
  // A drawing mirrored in either axis would put them the other way round.
  Load({{59.0, 10.0}, {59.02, 10.0}, {59.0, 10.04}});
  Canvas c(kW, kH);
  Draw(c, 200000);
  const ui::COLORREF pen = MapRgb(28);
  auto columnsAt = [&](int y) {
    std::vector<int> xs;
    for (int x = 0; x < kW; ++x)
      if (c.At(x, y) == pen) xs.push_back(x);
    return xs;
  };
  // Side corners of the station at the centre, of the one east of it, and above them the
  // northern one's: found on the rows through their centres.
  const std::vector<int> centreRow = columnsAt(80);
  ASSERT_FALSE(centreRow.empty());
  EXPECT_GT(centreRow.back(), 100 + 20) << "the eastern station is right of the centre";
  const ui::Rect box = c.BoxOf(pen);
  EXPECT_LT(box.top, 80 - 30) << "the northern station is above the centre";
  EXPECT_NEAR(box.bottom, 80 + 15, 2) << "nothing below the centre's mark";
  EXPECT_GE(box.left, 100 - 12) << "nothing west of the centre's mark";
}

}  // namespace
