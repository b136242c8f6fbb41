// One pass of the moving layers: the composed chart copied, the own ship, targets and lit
// lights drawn on the copy, and the copy shown in one transfer.
#include <cstring>

#include "chartwin/ChartWindowState.h"
#include "navio/NavRecords.h"
#include "routes/OverlayMovingLayer.h"
#include "routes/OwnShipOverlay.h"
#include "routes/TargetOverlays.h"
#include "shell/Globals.h"
#include "shell/KavlonApp.h"
#include "tests/overlays/OverlayCanvas.h"
#include "userdata/SetupRecord.h"
#include "userdata/TrackRecording.h"

using namespace overlaytest;

namespace {

// A plain colour for the composed chart: where it shows on the screen, the copy arrived and
// nothing was drawn over it.
constexpr ui::COLORREF kChart = ui::RGB(200, 220, 240);

// Sets up every global that the pass reads in these tests except ColourScheme, and gives it two
// canvases: chart holds the composed picture and work is where the overlays are drawn.
class MovingLayer : public ::testing::Test {
 protected:
  static constexpr int kW = 240, kH = 200;
  void SetUp() override {
    ChartWindowRect = {0, 0, kW, kH};
    ScreenPixels = {kW, kH};
    OsIsNT = 1;
    MainWindowVisible = 1;
    PlottingScreen = 0;
    FlashingLightsMode = 0;
    LightFlashCount = 0;
    // With six-minute vectors, 10 knots is one nautical mile or 100 pixels, and 5 knots is 50.
    PixelsPerNm = 100;
    CourseVectorMinutes = 6;
    OwnShipDrawn = 1;
    VrmRadius = 0;
    OwnTrackLine = OwnTrackPoints = OwnTrackThick = 0;
    RecordingTrackId = 0;
    CpaVectorsOn = 0;
    ShowRadarTargets = ShowAisTargets = 1;
    VesselOutline = {};
    GpsAlive = 1;
    MainView.setAzimuth(0, 1);
    // The window's origin is its centre, so the ship stands at client (120, 100) on the 240 by 200
    // canvas.
    OwnWindowPoint = {0, 0};
    {
      NavDataLock lock(NavDataMutex);
      NavRecord.latitude = 59;
      NavRecord.sog = 10;
      NavRecord.cog = 90;
      NavRecord.headingCountdown = 0;
      NavRecord.radarCursorRange = 0;
      for (auto& t : TargetTable) t.number = -1;
    }
    // These globals point into the fixture's own canvases, so TearDown must clear them before the
    // canvases are destroyed.
    ChartMemDC = &chart.dc;
    BackgroundMemDC = &work.dc;
    MovingLayerHooks = {};
  }
  void TearDown() override {
    ChartMemDC = nullptr;
    BackgroundMemDC = nullptr;
    MovingLayerHooks = {};
    GpsAlive = 0;
    NavDataLock lock(NavDataMutex);
    for (auto& t : TargetTable) t.number = -1;
  }
  TestPalette palette;
  TestPens pens;
  Canvas chart{kW, kH, kChart};
  Canvas work{kW, kH};
  chart::Point overlayPoints[8] = {};
};

TEST_F(MovingLayer, NewFixDrawsShipAndTargetsOverTheChartCopy) {
  {
    NavDataLock lock(NavDataMutex);
    TTargetRecord& t = TargetTable[3];
    t = TTargetRecord();
    t.number = 7;
    // Lands on client (120 - 60, 100 - 40) = (60, 60). The vector north reaches up to y = 10, so
    // the pixel read at (60, 30) lies on it.
    t.windowPoint = {-60, 40};
    t.drawnPoint = {7999, 0};
    t.course = 0;
    t.speed = 5;
  }
  Canvas screen(kW, kH);
  DrawOwnShipAndCursor(screen.dc, pens.pens, overlayPoints, 0, 0, true);
  screen.Save("moving_layer");
  EXPECT_EQ(screen.At(5, 5), kChart) << "the chart picture is under the overlays";
  // The vector runs from x = 120 to 220, so 200 is well inside it.
  EXPECT_EQ(screen.At(200, 100), PenRgb(9)) << "course vector east, 100 px";
  EXPECT_EQ(screen.At(60, 30), PenRgb(9)) << "the target's vector north, 50 px";
  EXPECT_EQ(overlayPoints[0], (chart::Point{120, 100}));
  EXPECT_EQ(overlayPoints[1], (chart::Point{120, 100}));
  EXPECT_EQ(OwnShipDrawn, 1);
  EXPECT_EQ(chart.Count(kChart), kW * kH) << "the composed picture itself stays clean";
}

TEST_F(MovingLayer, MouseMoveKeepsTheShipsScreenPoint) {
  overlayPoints[0] = overlayPoints[1] = {120, 100};
  Canvas screen(kW, kH);
  // The cursor at (30, 30) with no new fix must leave both stored points alone.
  DrawOwnShipAndCursor(screen.dc, pens.pens, overlayPoints, 30, 30, false);
  EXPECT_EQ(overlayPoints[0], (chart::Point{120, 100}));
}

TEST_F(MovingLayer, LitLightsByNightOnly) {
  std::memset(&LightFlashTable[0], 0, sizeof LightFlashTable[0]);
  LightFlashTable[0].X = 50;
  LightFlashTable[0].Y = 50;
  LightFlashTable[0].Colour = 3;
  LightFlashTable[0].Lit = 1;
  LightFlashCount = 1;
  // Mode 0 shows no light even in scheme 3, mode 1 shows it in scheme 1 but not in 0, and mode 2
  // shows it in scheme 0 as well.
  struct Case { int mode, scheme; bool lit; } cases[] = {{0, 3, false}, {1, 0, false}, {1, 1, true}, {2, 0, true}};
  for (const auto& k : cases) {
    FlashingLightsMode = k.mode;
    ColourScheme = k.scheme;
    Canvas screen(kW, kH);
    DrawOwnShipAndCursor(screen.dc, pens.pens, overlayPoints, 0, 0, false);
    EXPECT_EQ(screen.Count(PenRgb(3)) > 0, k.lit) << k.mode << "/" << k.scheme;
  }
  // SetUp does not set ColourScheme, so it is put back here.
  ColourScheme = 0;
}

TEST_F(MovingLayer, BearingJustAnchoredEndsThePassBeforeTheCopy) {
  // A hook that returns false stops the pass before anything reaches the screen.
  MovingLayerHooks.BearingLayer = [](ui::DC&, chart::Point, bool) { return false; };
  // Starts at 0, unlike in SetUp, so the check below can tell that the stopped pass did not mark
  // the ship as drawn.
  OwnShipDrawn = 0;
  Canvas screen(kW, kH);
  DrawOwnShipAndCursor(screen.dc, pens.pens, overlayPoints, 0, 0, true);
  EXPECT_TRUE(screen.Blank());
  EXPECT_EQ(OwnShipDrawn, 0);
}

TEST_F(MovingLayer, NothingWithoutTheWorkPicture) {
  BackgroundMemDC = nullptr;
  Canvas screen(kW, kH);
  DrawOwnShipAndCursor(screen.dc, pens.pens, overlayPoints, 0, 0, true);
  EXPECT_TRUE(screen.Blank());
}

}  // namespace
