// The chart passes over the real NOAA cell (skipped when the shared data is absent).
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "chartwin/ChartEngineAccess.h"
#include "chartwin/ChartWindowState.h"
#include "chartwin/LightFlash.h"
#include "shell/Globals.h"
#include "chartwin/MapWindowChart.h"
#include "chartwin/RenderRules.h"
#include "chartwin/SymbolProcedures.h"
#include "chartwin/ViewRotation.h"
#include "platform/chart/BandScales.h"
#include "platform/chart/ChartDb.h"
#include "platform/chart/Dictionary.h"
#include "platform/chart/MapContext.h"
#include "platform/chart/PresLib.h"
#include "platform/ui/DC.h"
#include "platform/ui/Gdi.h"
#include "tests/support/ChartEngine.h"
#include "tests/support/GuiEnvironment.h"
#include "tests/support/Stage.h"

namespace {

namespace fs = std::filesystem;

// Inside the NOAA cell's coverage; kOslofjord is far outside it, for the case without data.
const chart::GeoPoint kCellCentre{chart::deg2nrm(-76.31), chart::deg2nrm(38.70)};
const chart::GeoPoint kOslofjord{chart::deg2nrm(10.0), chart::deg2nrm(59.0)};

// Supplies the pass settings from a public field, so a test can switch the band or the plotting
// screen without a running chart window.
class TestChart : public TMapWindowChart {
 public:
  chartwin::ChartPassSettings settings;

 protected:
  chartwin::ChartPassSettings PassSettings() const override { return settings; }
};

class ChartPasses : public ::testing::Test {
 protected:
  // Opens the engine once for the whole suite, and the tests share it. Without the data engine_
  // stays null, which SetUp takes as the sign to skip.
  static void SetUpTestSuite() {
    const std::string enc = testsupport::NoaaChartFolder();
    if (enc.empty()) return;
    cache_ = testsupport::MakeTempFolder("chartwin-cache");
    chart::SetChartCacheFolder(cache_);
    engine_ = std::make_unique<testsupport::ChartEngine>(enc);
  }
  static void TearDownTestSuite() {
    // The engine goes before its cache folder is removed, so nothing is still using the files.
    engine_.reset();
    testsupport::RemoveFolder(cache_);
    chart::SetChartCacheFolder("");
  }
  void SetUp() override {
    if (!engine_) GTEST_SKIP() << "no NOAA cell in the shared data";
    views_.Keep();
    chart_.settings.ClientRect = {0, 0, 1920, 1080};
    // Level, band scale and display scale must name the same band, because the passes are given
    // them separately. MainView is rebuilt below with the same display scale and centre.
    chart_.Level = 4;
    chart_.BandScale = chart::BandScaleTable[4];
    chart_.DisplayScale = chart::DisplayScaleTable[4];
    chart_.Centre = kCellCentre;
    chart_.MaxDepthSetting = 100;
    MainView.setAzimuth(0, 1);
    MainView.Rebuild(chart_.DisplayScale, kCellCentre, 140, 105, 4096, 4096);
  }

  // The two views outlive every test: they go back to what the program starts with.
  void TearDown() override {
    // TearDown runs after a skipped test too, and then Keep was not called, so there is nothing to
    // give back.
    if (engine_) views_.GiveBack();
  }

  // Pixels of the image that differ from its first pixel's fill colour.
  static int Drawn(const QImage& img, uint32_t background) {
    // Counts pixels by their 24 colour bits; the alpha byte is masked off on both sides, so a
    // difference in opacity alone is not counted as drawing.
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if ((img.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF)) ++n;
    return n;
  }

  static inline std::string cache_;
  static inline std::unique_ptr<testsupport::ChartEngine> engine_;
  testsupport::KeptViews views_;
  TestChart chart_;
  // Has to match the ClientRect given to the settings in SetUp and the 1920 x 1080 bitmaps the
  // tests draw on.
  const chart::Rect window_ = chartwin::ClientRectInWindow({0, 0, 1920, 1080});
};

TEST_F(ChartPasses, CoverageOnlyAtTheCellsBand) {
  struct Case {
    int level;
    chart::GeoPoint at;
    bool covered;
  };
  // The cell has data at level 4 alone: neighbouring bands, a place elsewhere and the levels -1
  // and 8 must all answer no.
  const Case cases[] = {{4, kCellCentre, true},  {2, kCellCentre, false}, {6, kCellCentre, false},
                        {4, kOslofjord, false}, {-1, kCellCentre, false}, {8, kCellCentre, false}};
  for (const auto& c : cases) EXPECT_EQ(chart_.HasChartDataAt(c.level, &c.at), c.covered) << c.level;
}

// Stand-ins registered before a picture: the picture must draw with its own procedures, so
// these are never called while it draws, and they are back afterwards.
int g_standInCalls = 0;
void StandIn(chart::TMapContext*, chart::GdbObject*, chart::MapObject*) { ++g_standInCalls; }

TEST_F(ChartPasses, PictureDrawsWithItsOwnProceduresAndPutsTheOthersBack) {
  const int codes[] = {chartwin::kProcDepthContour, chartwin::kProcSoundings, chartwin::kProcWreck,
                       chartwin::kProcPlainLine};
  chart::SymbProcedure kept[4];
  for (int i = 0; i < 4; ++i) kept[i] = engine_->Presentation().setSymbProcedure(codes[i], &StandIn);
  chart_.settings.ChartBand = 5;
  ui::Bitmap bitmap(1920, 1080);
  bitmap.Image().fill(0xFFFFFFFF);
  ui::MemoryDC dc;
  dc.SelectObject(&bitmap);
  dc.SetMapMode(ui::MM_ANISOTROPIC);
  // The negative extent makes y grow upwards, and the origin below puts point 0,0 in the middle of
  // the 1920 x 1080 bitmap.
  dc.SetViewportExt(1, -1);
  dc.SetViewportOrg(960, 540);
  g_standInCalls = 0;
  chart_.RenderChart(chart_.BandScale, chart_.DisplayScale, 4, &MainView, &dc, &window_);
  EXPECT_EQ(g_standInCalls, 0) << "contours, soundings, wrecks and lines drawn by the picture's procedures";
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(engine_->Presentation().symbProcedure(codes[i]), &StandIn) << codes[i];
    engine_->Presentation().setSymbProcedure(codes[i], kept[i]);
  }
  // Drawn through the engine's own procedures once the picture's are not installed: the cell
  // does call them.
  for (int i = 0; i < 4; ++i) engine_->Presentation().setSymbProcedure(codes[i], &StandIn);
  // Draws the same window and scale a second time with a plain loop, which does not swap
  // procedures. It proves that the zero count above means something, since this cell does use the
  // replaced ones.
  chart::TMapContext context(&dc, MainView.map(), MainView.WindowRectToGeo(window_), 0, 0, 0);
  chartwin::ChartQuery query;
  ASSERT_TRUE(query.OpenPicture(MainView.WindowRectToGeo(window_), chart::round(chart_.BandScale), -1));
  while (chart::GdbObject* o = query.Next()) context.Draw(o);
  EXPECT_GT(g_standInCalls, 0) << "the cell calls the replaced procedures at all";
  for (int i = 0; i < 4; ++i) engine_->Presentation().setSymbProcedure(codes[i], kept[i]);
}

TEST_F(ChartPasses, PictureDrawsTheCellAndPutsTheProceduresBack) {
  // The procedure installed before the picture; the same one has to be there afterwards.
  const chart::SymbProcedure before = engine_->Presentation().symbProcedure(chartwin::kProcDepthContour);
  chart_.settings.ChartBand = 5;
  ui::Bitmap bitmap(1920, 1080);
  bitmap.Image().fill(0xFFFFFFFF);
  ui::MemoryDC dc;
  dc.SelectObject(&bitmap);
  dc.SetMapMode(ui::MM_ANISOTROPIC);
  dc.SetViewportExt(1, -1);
  dc.SetViewportOrg(960, 540);
  chart_.RenderChart(chart_.BandScale, chart_.DisplayScale, 4, &MainView, &dc, &window_);
  // Drawing has to be flushed to the bitmap before its pixels are counted.
  dc.Flush();
  // At least a tenth of the picture, more than 207360 pixels, must be coloured. A stray symbol or
  // line would not be enough.
  EXPECT_GT(Drawn(bitmap.Image(), 0xFFFFFF), 1920 * 1080 / 10);
  EXPECT_EQ(engine_->Presentation().symbProcedure(chartwin::kProcDepthContour), before);
  EXPECT_EQ(chart_.ChartQueryMask, 15);
  // The view rectangle is filled in by the pass itself and must enclose the centre it was drawn
  // around.
  EXPECT_LT(chart_.ViewGeoRect.xmin, kCellCentre.x);
  EXPECT_GT(chart_.ViewGeoRect.xmax, kCellCentre.x);
}

TEST_F(ChartPasses, PlottingScreenEmptiesTheMainViewOnly) {
  chart_.settings.PlottingScreen = true;
  ui::Bitmap bitmap(1920, 1080);
  bitmap.Image().fill(0xFFFFFFFF);
  ui::MemoryDC dc;
  dc.SelectObject(&bitmap);
  chart_.RenderChart(chart_.BandScale, chart_.DisplayScale, 4, &MainView, &dc, &window_);
  dc.Flush();
  EXPECT_EQ(chart_.ChartQueryMask, 0);
  // Besides testing the empty picture, this shows that the bitmap is still blank, so the later
  // count on the same bitmap belongs to the inset alone.
  EXPECT_EQ(Drawn(bitmap.Image(), 0xFFFFFF), 0);

  // The inset's view keeps its chart: the mask is taken from the view being drawn.
  InsetView.Rebuild(chart_.DisplayScale, kCellCentre, 140, 105, 4096, 4096);
  chart_.RenderChart(chart_.BandScale, chart_.DisplayScale, 4, &InsetView, &dc, &window_);
  dc.Flush();
  EXPECT_EQ(chart_.ChartQueryMask, 15);
  EXPECT_GT(Drawn(bitmap.Image(), 0xFFFFFF), 0);
}

TEST_F(ChartPasses, LightScanFillsTheFlashTable) {
  ui::Bitmap bitmap(1920, 1080);
  ui::MemoryDC dc;
  dc.SelectObject(&bitmap);
  // An impossible count, so a scan that did nothing would fail the next check instead of passing
  // on an old value.
  LightFlashCount = -1;
  chart_.RenderChartCategory(&dc, &window_, 4);
  ASSERT_GT(LightFlashCount, 0);
  for (int i = 0; i < LightFlashCount; ++i) {
    // Lights that do not blink have no place in the table: each entry needs an animated period
    // class and a pattern that is not zero.
    EXPECT_LT(LightFlashTable[i].PeriodClass, chartwin::kNotAnimated);
    EXPECT_NE(LightFlashTable[i].Pattern, 0);
  }

  // A scan whose query cannot be opened leaves no lights of the earlier view blinking.
  chartwin::SetChartEngine(nullptr, nullptr);
  chart_.RenderChartCategory(&dc, &window_, 4);
  // Puts the shared engine back before the checks, so later tests find it even when one of these
  // fails.
  engine_->Install();
  EXPECT_EQ(LightFlashCount, 0);
  // The first entry is cleared too, not just the count.
  EXPECT_EQ(LightFlashTable[0].X, 0);
  EXPECT_EQ(LightFlashTable[0].Colour, 0);
}

// The sector passes (modes 1 to 3) draw the lights inside their picked rectangle: white ones
// always, coloured ones only when the pick was made with the right button. The cell's one
// sectored light has white and red sectors at one point.
TEST_F(ChartPasses, SectorModesDrawWhiteLightsAndRightPicksOnly) {
  const chart::GeoPoint light{chart::deg2nrm(-76.4358149), chart::deg2nrm(38.8990101)};
  MainView.Rebuild(chart_.DisplayScale, light, 140, 105, 4096, 4096);
  const chart::Point at = MainView.GeoToWindow(light);
  // A square reaching one pixel to each side of the light. The larger y comes first because y
  // grows upwards in this window.
  const chart::GeoRect picked = MainView.WindowRectToGeo({at.x - 1, at.y + 1, at.x + 1, at.y - 1});
  const chart::GeoRect nowhere{0, 0, 0, 0};
  // Each call draws on a fresh white bitmap, so the counts of two calls can be compared directly.
  auto drawn = [&](int mode) {
    ui::Bitmap bitmap(1920, 1080);
    bitmap.Image().fill(0xFFFFFFFF);
    ui::MemoryDC dc;
    dc.SelectObject(&bitmap);
    dc.SetMapMode(ui::MM_ANISOTROPIC);
    dc.SetViewportExt(1, -1);
    dc.SetViewportOrg(960, 540);
    chart_.RenderChartCategory(&dc, &window_, mode);
    dc.Flush();
    return Drawn(bitmap.Image(), 0xFFFFFF);
  };
  for (int mode = 1; mode <= 3; ++mode) {
    // Mode n reads entry n - 1. Emptying all three first ensures that what is drawn comes from the
    // entry of the mode under test.
    for (auto& r : LightSelectRect) r = nowhere;
    EXPECT_EQ(drawn(mode), 0) << "mode " << mode << ": nothing picked";
    LightSelectRect[mode - 1] = picked;
    LightSelectOn[mode - 1] = 0;
    const int left = drawn(mode);
    EXPECT_GT(left, 0) << "mode " << mode << ": the white sectors of a left pick";
    LightSelectOn[mode - 1] = 1;
    // Strictly more pixels than the left pick at the same place: the white sectors stay and the
    // red ones are added.
    EXPECT_GT(drawn(mode), left) << "mode " << mode << ": a right pick adds the red sectors";
    LightSelectOn[mode - 1] = 0;
  }
  for (auto& r : LightSelectRect) r = nowhere;
}

TEST_F(ChartPasses, LabelsOfBuoysAndBeacons) {
  chart_.CollectChartLabels(nullptr, &window_);
  ASSERT_GT(ChartLabelCount, 0);
  for (int i = 0; i < ChartLabelCount; ++i) {
    EXPECT_GT(std::strlen(ChartLabelRecords[i].Text), 0u);
    EXPECT_LE(std::strlen(ChartLabelRecords[i].Text), 40u);
  }
  chart_.settings.PlottingScreen = true;
  // A marker value: a pass that cleared the list before noticing the plotting screen would leave 0
  // here.
  ChartLabelCount = 3;
  chart_.CollectChartLabels(nullptr, &window_);
  EXPECT_EQ(ChartLabelCount, 3);  // the plotting screen collects nothing
}

}  // namespace
