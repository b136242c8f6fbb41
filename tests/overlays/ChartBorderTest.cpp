// The graduated border and the scale bar, drawn through a real Mercator view into window
// coordinates as the chart composition does.
#include <cmath>
#include <string>

#include "chartwin/ChartWindowState.h"
#include "chartwin/ViewRotation.h"
#include "routes/ChartBorder.h"
#include "shell/Globals.h"
#include "shell/KavlonApp.h"
#include "tests/overlays/OverlayCanvas.h"

using namespace overlaytest;

namespace {

std::string Label(int value, unsigned format) {
  char buf[32];
  EXPECT_EQ(FormatFrameLabel(value, buf, sizeof buf, format), 0);
  return buf;
}

TEST(FrameLabel, FormatsDegreesMinutesAndSecondsWithoutSign) {
  struct Case { int value; unsigned format; const char* text; } cases[] = {
      {1071000, 1, "59 30'"}, {-94500, 1, "5 15'"}, {94500, 1, "5 15'"}, {18015, 2, "1 00'03\""},
      {1080000, 0, "60"},     {18015, 3, ""},       {5, 7, ""},          {4000000, 0, "180"},
      {-3240000, 1, "180 00'"}, {4, 2, "0 00'00\""},
  };
  for (const auto& c : cases) EXPECT_EQ(Label(c.value, c.format), c.text) << c.value << " / " << c.format;
}

TEST(FrameLabel, IntervalFollowsTheViewHeight) {
  using namespace chartborder;
  // 1.5 degrees high: a third is 9000 (30 minutes); 10 minutes high: a third is 1000 (5 minutes).
  EXPECT_EQ(IntervalIndexFor(27000 * 0.3333333333333333, 23), 15);
  EXPECT_EQ(LabelFormatFor(15), 1u);
  EXPECT_EQ(IntervalIndexFor(3000 * 0.3333333333333333, 23), 11);
  EXPECT_EQ(IntervalIndexFor(5e6, 23), 24) << "nothing fits: one past the last searched";
  EXPECT_EQ(LabelFormatFor(7), 2u);
  EXPECT_EQ(LabelFormatFor(16), 0u);
  for (int i = 0; i < kIntervalCount; ++i) EXPECT_EQ(kIntervals[i] % 5, 0) << "minor ticks are whole units " << i;
}

class Border : public ::testing::Test {
 protected:
  static constexpr int kW = 400, kH = 300;
  void SetUp() override {
    NorthUp = 1;
    FollowShip = 0;
    OsIsNT = 1;
  }
  // Draws the border for a view of the scale and centre; the canvas is in window coordinates
  // while drawing, as the composition sets it.
  void Draw(Canvas& c, double scale, double lon, double lat) {
    BuildView(view, scale, lon, lat, kW, kH);
    const chart::Rect client{0, 0, kW, kH};
    const chartwin::ClientCentre cc = chartwin::CentreOf(client);
    c.dc.SetMapMode(ui::MM_ANISOTROPIC);
    c.dc.SetWindowExt(1, 1);
    c.dc.SetViewportExt(1, -1);
    c.dc.SetViewportOrg(cc.cx, cc.cy);
    DrawLatLonFrame(c.dc, view, scale, chartwin::ClientRectInWindow(client));
    c.dc.SetMapMode(ui::MM_TEXT);
  }
  // Runs of one colour down a client column: their lengths, top to bottom.
  static std::vector<int> Runs(const Canvas& c, int x, ui::COLORREF colour) {
    std::vector<int> runs;
    int n = 0;
    for (int y = 0; y < kH; ++y) {
      if (c.At(x, y) == colour) {
        ++n;
      } else if (n) {
        runs.push_back(n);
        n = 0;
      }
    }
    if (n) runs.push_back(n);
    return runs;
  }
  TestPalette palette;
  TMapWindowCore view;
};

TEST_F(Border, FrameIsFourOutlinesBlackOutsideAndInside) {
  Canvas c(kW, kH);
  Draw(c, 200000, 10, 59);
  c.Save("border_200k");
  const ui::COLORREF a = MapRgb(2), b = MapRgb(0);
  // Along the top edge, away from ticks: rows 0 and 3 pen B, rows 1 and 2 pen A.
  const int x = 203;
  EXPECT_EQ(c.At(x, 0), b);
  EXPECT_EQ(c.At(x, 1), a);
  EXPECT_EQ(c.At(x, 2), a);
  EXPECT_EQ(c.At(x, 3), b);
  EXPECT_EQ(c.At(kW - 1, 150), b) << "the outer outline reaches the last column";
}

TEST_F(Border, ScaleBarSegmentsPerScale) {
  struct Case { double scale; ui::COLORREF first; double nm; } cases[] = {
      {100000, MapRgb(6), 0.5}, {119999, MapRgb(6), 0.5}, {120000 * 8.0, MapRgb(0), 5.0}, {3500000, MapRgb(0), 5.0},
  };
  for (const auto& k : cases) {
    Canvas c(kW, kH);
    Draw(c, k.scale, 10, 59);
    // The bar runs up column left + 1 (and + 2) over the pen-A outline; its first-pen
    // segments are separated by pen-A segments of the same length.
    const std::vector<int> runs = Runs(c, 1, k.first);
    c.Save("scale_bar_" + std::to_string(static_cast<int>(k.scale)));
    ASSERT_GE(runs.size(), 2u) << k.scale;
    // Screen length of a segment at the view's latitude: true scale at the centre.
    const double px = k.nm * 1852.0 / k.scale * 4000.0;
    if (px < kH / 3.0) {
      // Inner runs (not cut by the picture's edge) are a segment each.
      for (size_t i = 1; i + 1 < runs.size(); ++i) EXPECT_NEAR(runs[i], px, 0.1 * px + 2) << k.scale;
    }
    c.Save("scale_bar_" + std::to_string(static_cast<int>(k.scale)));
  }
  // Above 1:3,500,000 there is no bar: the column is the pen-A outline only.
  Canvas c(kW, kH);
  Draw(c, 3500001, 10, 59);
  EXPECT_TRUE(Runs(c, 1, MapRgb(0)).size() <= 3u);
  EXPECT_TRUE(Runs(c, 1, MapRgb(6)).empty());
}

TEST_F(Border, MeridiansAcrossTheDateLine) {
  // 179.05 E to 179.05 W at the equator, 1.4 degrees high: interval 30 minutes, ticks every
  // 6 minutes.
  const double scale = 114.0 * 1852.0 / 0.1;  // 1.9 degrees of longitude over the 100 mm window
  Canvas c(kW, kH);
  Draw(c, scale, 180.0, 0.0);
  c.Save("border_dateline");
  const ui::COLORREF b = MapRgb(0);
  int meridians = 0;
  std::vector<int> at;
  for (int x = 5; x < kW - 5; ++x) {
    int dark = 0;
    for (int y = 20; y < kH - 20; ++y) dark += c.At(x, y) == b;
    if (dark > (kH - 40) * 9 / 10) {
      ++meridians;
      at.push_back(x);
    }
  }
  // The walk starts at 179 (just left of the picture) and ends at -179 (just right of it,
  // no line): 179.5, 180 and -179.5 show, 105 pixels apart.
  ASSERT_EQ(meridians, 3);
  EXPECT_NEAR(at[1], kW / 2, 1.5);
  for (size_t i = 1; i < at.size(); ++i) EXPECT_NEAR(at[i] - at[i - 1], kW / 3.8, 1.5);
  // Minor ticks along the top edge every 6 minutes from 179.1 to -179.1.
  int ticks = 0;
  for (int x = 4; x < kW - 4; ++x) ticks += c.At(x, 6) == b && c.At(x, 20) != b;
  EXPECT_EQ(ticks, 4 * 4);
}

TEST_F(Border, NothingWithoutAMapOrOnAHeadUpFollowingView) {
  {
    Canvas c(kW, kH);
    TMapWindowCore none;
    DrawLatLonFrame(c.dc, none, 200000, {-200, -150, 200, 150});
    EXPECT_TRUE(c.Blank());
  }
  {
    Canvas c(kW, kH);
    NorthUp = 0;
    FollowShip = 1;
    Draw(c, 200000, 10, 59);
    EXPECT_TRUE(c.Blank());
  }
}

}  // namespace

namespace {

// A memory DC that counts its drawing operations.
class CountingDC : public ui::MemoryDC {
 public:
  long long Draws = 0;

 protected:
  void AfterDraw() override { ++Draws; }
};

TEST_F(Border, ViewNarrowerThanOneIntervalTicksOnlyAcrossItself) {
  // 5 m of the equator over the window, centred half a second east of 10 degrees: both
  // ends of the view fall in one 1-second step. The meridian walk must cross that step, not
  // go once round the world (millions of ticks for one picture).
  CountingDC dc;
  std::unique_ptr<ui::Bitmap> bmp(ui::CreateCompatibleBitmap(dc, kW, kH));
  dc.SelectObject(bmp.get());
  BuildView(view, 5.0 / 0.1, 10.0 + 0.5 / 3600, 0.0, kW, kH);
  DrawLatLonFrame(dc, view, 50, chartwin::ClientRectInWindow({0, 0, kW, kH}));
  EXPECT_GT(dc.Draws, 4) << "the frame is drawn";
  EXPECT_LT(dc.Draws, 500);
}

}  // namespace
