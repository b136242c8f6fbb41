// The orientation inset: the band it shows for the chart window's band, where its view is
// centred, placement and painting, and zooming and re-centring with the mouse.
#include <QApplication>
#include <QImage>

#include <filesystem>

#include "chartwin/ChartEngineAccess.h"
#include "shell/ColourHelpers.h"
#include "navio/NavRecords.h"
#include "platform/chart/BandScales.h"
#include "platform/chart/ChartDb.h"
#include "platform/chart/Dictionary.h"
#include "platform/chart/PresLib.h"
#include "shell/Palette.h"
#include "userdata/SetupRecord.h"
#include "userdata/TrackRecording.h"
#include "platform/ui/Window.h"
#include "tests/inset/ChartWindowFixture.h"
#include "tests/support/ChartEngine.h"
#include "tests/support/Stage.h"

namespace {

using insettest::ChartWindowFixture;

// The set is captured by value, so the returned callable stays valid after the temporary set at
// the call site is gone. Covered({2, 4}) answers true for 2 and 4 and false for every other level.
chartwin::LevelHasData Covered(std::set<int> levels) {
  return [levels](int level) { return levels.count(level) != 0; };
}

TEST(InsetLevels, TheInsetShowsACoarserBandWithData) {
  struct Case {
    int mainLevel;
    std::set<int> covered;
    int inset;
  };
  // With data at several coarser levels the nearest one wins: main level 5 with {2, 4} gives 4,
  // and with {2, 3} gives 3. Levels 0, 1, 2 and 7 have fixed answers here, so {1, {}} gives 0
  // without any data. From 3 upwards the search ends at 1 even when nothing is covered.
  const Case cases[] = {
      {0, {0, 1, 2, 3}, 7},  // band A is shown with the world overview
      {1, {}, 0},      {2, {}, 1},         {7, {0, 1}, 7},
      {5, {2, 4}, 4},  {5, {2, 3}, 3},     {6, {1}, 1},
      {4, {}, 1},      {3, {0}, 1},        // band A never counts: B is the coarsest chosen
  };
  for (const Case& c : cases)
    EXPECT_EQ(chartwin::InsetLevelFor(c.mainLevel, Covered(c.covered)), c.inset) << "main level " << c.mainLevel;
}

TEST(InsetLevels, ZoomingInAndOut) {
  struct In {
    int level;
    std::set<int> covered;
    chartwin::InsetZoom want;
  };
  // The steps 7 to 0, 0 to 1 and 1 to 2 need no data. From 2 on, the first finer level with data
  // is taken, so {2, {5}} skips 3 and 4. When there is none the result is level 6 with HalfScale
  // set; data at coarser levels, as in the last case, does not change that.
  const In ins[] = {
      {7, {}, {0, false}}, {0, {}, {1, false}}, {1, {}, {2, false}},
      {2, {3}, {3, false}}, {2, {5}, {5, false}}, {4, {6}, {6, false}},
      {3, {}, {6, true}},   {6, {}, {6, true}},   {6, {0, 1, 2}, {6, true}},
  };
  for (const In& c : ins) {
    const chartwin::InsetZoom z = chartwin::InsetZoomIn(c.level, Covered(c.covered));
    EXPECT_EQ(z.Level, c.want.Level) << "in from " << c.level;
    EXPECT_EQ(z.HalfScale, c.want.HalfScale) << "in from " << c.level;
  }
  struct Out {
    int level;
    std::set<int> covered;
    int want;
  };
  // Zooming out mirrors this: 2, 1 and 0 step to 1, 0 and 7 without data, and 7 stays where it is.
  // From finer levels the nearest coarser one with data is taken, so 4 with {1, 2} gives 2. Data
  // at 0 is not accepted there, and 6 with {0} falls back to 1.
  const Out outs[] = {
      {0, {}, 7}, {1, {}, 0}, {2, {}, 1}, {7, {}, 7},
      {4, {}, 1}, {4, {1, 2}, 2}, {6, {5}, 5}, {6, {0}, 1},
  };
  for (const Out& c : outs) EXPECT_EQ(chartwin::InsetZoomOut(c.level, Covered(c.covered)), c.want) << "out from " << c.level;
}

// TEST_F uses the class name as the suite name, so this empty class gives the tests their own
// suite on the shared fixture.
class InsetWindow : public ChartWindowFixture {};

TEST_F(InsetWindow, OpensAtTheTopRightAroundTheChartCentreNorthUp) {
  // Data at 3 alone makes the choice visible: level 4 is passed over, and without any data the
  // result would be 1.
  Open(5, {3});
  // The chart is moved before the inset opens, because the inset takes over the chart centre when
  // it is made.
  window->CentreChartOn(10.3, 59.2);
  // A rotated chart window: the inset stays north up.
  MainView.setAzimuth(0.5f, 1);
  TXMapWindow* inset = OpenInset();
  EXPECT_EQ(TheInsetWindow, inset);
  EXPECT_EQ(inset->Level, 3);
  EXPECT_EQ(inset->BandScale, chart::BandScaleTable[3]);
  EXPECT_EQ(inset->DisplayScale, chart::DisplayScaleTable[3]);
  EXPECT_EQ(inset->Centre, window->Centre);
  EXPECT_EQ(InsetView.ViewTransformCentre, window->Centre);
  EXPECT_EQ(InsetView.ViewTransformScale, chart::DisplayScaleTable[3]);
  ASSERT_NE(InsetView.map(), nullptr);
  EXPECT_EQ(InsetView.Azimuth, 0.0f);
  // View coordinates are counted from the middle of the window, so the position the view is
  // centred on must come out as zero.
  const chart::Point centre = InsetView.GeoToWindow(window->Centre);
  EXPECT_EQ(centre, (chart::Point{0, 0}));

  const ui::Rect client = window->GetClientRect();
  const ui::Rect r = inset->GetWindowRect();
  // The expected corner lies one inset width left of the client area's right edge. It is converted
  // to screen coordinates because GetWindowRect answers in those.
  const ui::Point origin = window->ClientToScreen({client.right - kInsetWidth, client.top});
  EXPECT_EQ(r.left, origin.x);
  EXPECT_EQ(r.top, origin.y);
  EXPECT_EQ(r.right - r.left, kInsetWidth);
  EXPECT_EQ(r.bottom - r.top, kInsetHeight);

  // The chart window moving on does not move an open inset.
  window->CentreChartOn(11.0, 60.0);
  // The inset's own centre still equals the old chart centre checked above, so this fails if the
  // view follows the chart to 11.0, 60.0.
  EXPECT_EQ(InsetView.ViewTransformCentre, inset->Centre);
}

TEST_F(InsetWindow, PaintingDrawsTheInsetViewAndLeavesTheChartWindowsViewAlone) {
  Open(4);
  window->Invalidate(true);
  window->UpdateWindow();
  // Copied before the inset exists, to be compared after its paint. Both windows paint through
  // shared drawing state, which is how an inset paint could disturb it.
  const chart::GeoRect mainRect = window->ViewGeoRect;
  TXMapWindow* inset = OpenInset();
  inset->Invalidate(true);
  inset->UpdateWindow();
  EXPECT_EQ(DrawingMainView, 1) << "given back to the chart window after the inset's paint";
  const ui::Rect c = inset->GetClientRect();
  EXPECT_EQ(inset->ClientRect, (chart::Rect{c.left, c.top, c.right, c.bottom}));
  EXPECT_EQ(InsetLayoutWidth, c.right - c.left + 6);
  // Adding 1 rounds the middle up for odd sums: edges 0 and 201 give 101. The tests need the same
  // rounding as the window, or positions computed from the centre would be one pixel off.
  const int cx = (c.left + c.right + 1) / 2, cy = (c.top + c.bottom + 1) / 2;
  // The client rectangle is turned into view coordinates, where y grows upwards. The bottom edge
  // therefore gives the lower y and is passed before the top edge; with edges 0 and 200 and a
  // centre of 100 the range is -100 to 100.
  EXPECT_EQ(ViewChartRect, InsetView.WindowRectToGeo({c.left - cx, cy - c.bottom, c.right - cx, cy - c.top}));
  EXPECT_EQ(window->ViewGeoRect, mainRect) << "the 3D export and the seabed walk use the chart window's own view";

  QImage shown = inset->Surface()->copy();
  testsupport::SaveScreenshot(shown, "inset.png");
  // The mask drops the alpha byte of the pixel, so that the bare colour is compared with the
  // palette entry.
  EXPECT_EQ(shown.pixel(c.Width() / 2, c.Height() / 2) & 0xFFFFFF, Entry(18)) << "chart background";
  EXPECT_EQ(shown.pixel(0, c.Height() / 2) & 0xFFFFFF, Entry(4)) << "frame";
  EXPECT_EQ(shown.pixel(c.Width() / 2, 1) & 0xFFFFFF, Entry(4)) << "frame, two pixels wide";

  // Deleting the inset must itself reset the two globals checked below. The chart window's pointer
  // is cleared by hand here, since that window lives on until the fixture is torn down.
  delete inset;
  window->Inset = nullptr;
  EXPECT_EQ(InsetLayoutWidth, 0);
  EXPECT_EQ(TheInsetWindow, nullptr);
}

TEST_F(InsetWindow, TheMouseMovesTheCursorReadoutAndTheButtonsZoomAtIt) {
  // With data at 2 and 4 the inset opens at 2, and level 3 is a gap that the first click has to
  // skip.
  Open(3, {2, 4});
  TXMapWindow* inset = OpenInset();
  ASSERT_EQ(inset->Level, 2);
  inset->UpdateWindow();
  const chart::Rect cr = inset->ClientRect;
  const int cx = (cr.left + cr.right + 1) / 2, cy = (cr.top + cr.bottom + 1) / 2;

  NoModalDialog = 1;
  // Mouse positions count y downwards and view positions upwards, so 20 pixels above the middle is
  // expected as +20.
  inset->EvMouseMove(0, {cx + 50, cy - 20});
  EXPECT_EQ(NoModalDialog, 0);
  EXPECT_EQ(NoModalDialogRestore, 1) << "the chart window's next move gives it back";
  EXPECT_EQ(inset->CursorPoint, (chart::Point{50, 20}));
  // Worked out before the click: afterwards the view has another centre and scale, and the same
  // pixel would stand for another position.
  const chart::GeoPoint at = InsetView.WindowToGeo({50, 20});
  EXPECT_EQ(CursorPosition, at);

  // Left: the next band with data under the cursor, centred there.
  window->asked.clear();
  inset->EvLButtonDown(0, {cx + 50, cy - 20});
  // Level 3 is asked first and has no data, level 4 has, and the search stops there without asking
  // for 5 or 6. The list was cleared above so that questions from opening the inset do not count.
  EXPECT_EQ(window->asked, (std::vector<int>{3, 4}));
  EXPECT_EQ(inset->Level, 4);
  EXPECT_EQ(inset->DisplayScale, chart::DisplayScaleTable[4]);
  EXPECT_EQ(InsetView.ViewTransformCentre, at);
  EXPECT_EQ(InsetView.ViewTransformScale, chart::DisplayScaleTable[4]);

  // Nothing more detailed: half the display scale, and the same again on a second click.
  inset->EvLButtonDown(0, {cx + 50, cy - 20});
  EXPECT_EQ(inset->Level, 6);
  EXPECT_EQ(InsetView.ViewTransformScale, chart::DisplayScaleTable[4] * 0.5);
  // The halving starts from DisplayScale, which keeps the value of level 4. A second click
  // therefore gives 0.5 of the table value again and not 0.25.
  inset->EvLButtonDown(0, {cx + 50, cy - 20});
  EXPECT_EQ(InsetView.ViewTransformScale, chart::DisplayScaleTable[4] * 0.5) << "the member is not halved";
  EXPECT_EQ(inset->DisplayScale, chart::DisplayScaleTable[4]);

  // Right from 6: the coarser band with data.
  inset->EvRButtonDown(0, {cx, cy});
  // Level 5 has no data, so the search goes on to 4, and the view returns from the halved scale to
  // the full one.
  EXPECT_EQ(inset->Level, 4);
  EXPECT_EQ(InsetView.ViewTransformScale, chart::DisplayScaleTable[4]);

  // Middle: re-centred at the cursor at the same scale.
  inset->EvMouseMove(0, {cx - 30, cy + 40});
  // Copied before the click, so that the new centre is compared with the position read at the old
  // one.
  const chart::GeoPoint there = CursorPosition;
  inset->EvMButtonDown(0, {cx - 30, cy + 40});
  EXPECT_EQ(InsetView.ViewTransformCentre, there);
  EXPECT_EQ(InsetView.ViewTransformScale, chart::DisplayScaleTable[4]);
}

TEST_F(InsetWindow, TheOwnShipDrawnAtAFixLeavesTheNextPaintItsSurface) {
  Open(2);
  TXMapWindow* inset = OpenInset();
  inset->UpdateWindow();
  const chart::Rect c = inset->ClientRect;
  const int cx = (c.left + c.right + 1) / 2, cy = (c.top + c.bottom + 1) / 2;
  // The point is given from the middle of the view, and the inset remembers it in client pixels.
  // Zero therefore becomes (cx, cy), and a pixel three to the right lies on the ring.
  DrawInsetOwnShip(inset, {0, 0});
  EXPECT_EQ(inset->LastOwnShipPoint, (chart::Point{cx, cy}));
  EXPECT_EQ(inset->OwnShipShown, 1);
  EXPECT_EQ(inset->Surface()->pixel(cx + 3, cy) & 0xFFFFFF, Entry(4)) << "the ring in the inset's pen";
  inset->Invalidate(true);
  inset->UpdateWindow();
  EXPECT_EQ(inset->Surface()->pixel(cx + 3, cy) & 0xFFFFFF, Entry(18)) << "painted over by the chart again";
}

TEST_F(InsetWindow, AScaleChangeAfterTheInsetPaintedStillTurnsACourseUpChart) {
  Open(4);
  // The flag starts at the chart window's value, so a wrong value after the inset's paint would
  // come from that paint.
  DrawingMainView = 1;
  TXMapWindow* inset = OpenInset();
  inset->Invalidate(true);
  inset->UpdateWindow();
  FollowShip = 1;
  CourseUp = 1;
  ChartBand = 5;
  {
    NavDataLock lock(NavDataMutex);
    NavRecord.cog = 90.0f;
    NavRecord.sog = 10.0f;
    NavRecord.longitude = 10.0;
    NavRecord.latitude = 59.0;
  }
  // The present scale is passed again, so the scale stays the same and the turn is what the call
  // shows. A course of 90 degrees becomes pi / 2 radians. The navigation lock has been released by
  // the end of the block above.
  window->SetChartScale(window->DisplayScale);
  EXPECT_NEAR(MainView.Azimuth, 3.14159265 / 2, 1e-4) << "course up along COG";
  // These globals outlive the test, and StartState does not set FollowShip or CourseUp.
  FollowShip = 0;
  CourseUp = 0;
  ChartBand = 0;
}

TEST_F(InsetWindow, TheWorldAndBandAAlternate) {
  Open(0);
  TXMapWindow* inset = OpenInset();
  EXPECT_EQ(inset->Level, 7);
  // No level is covered in this test: the steps between 7 and 0 are taken without looking for
  // data.
  inset->EvLButtonDown(0, {10, 10});
  EXPECT_EQ(inset->Level, 0);
  EXPECT_EQ(InsetView.ViewTransformScale, chart::DisplayScaleTable[0]);
  inset->EvRButtonDown(0, {10, 10});
  EXPECT_EQ(inset->Level, 7);
  EXPECT_EQ(InsetView.ViewTransformScale, chart::DisplayScaleTable[7]);
}

TEST_F(InsetWindow, AHiddenMainWindowKeepsTheCursorReadout) {
  Open(2);
  TXMapWindow* inset = OpenInset();
  // An arbitrary position set beforehand, so that an unwanted update shows as a change.
  CursorPosition = {123, 456};
  MainWindowVisible = 0;
  inset->EvMouseMove(0, {5, 5});
  EXPECT_EQ(CursorPosition, (chart::GeoPoint{123, 456}));
  MainWindowVisible = 1;
}

TEST_F(InsetWindow, AMinimisedInsetPaintsNothing) {
  Open(2);
  TXMapWindow* inset = OpenInset();
  frame->ShowWindow(ui::SW_MINIMIZE);
  QApplication::processEvents();
  if (!inset->IsIconic()) GTEST_SKIP() << "the offscreen platform does not minimise";
  // A paint would set this to the client width plus 6, so a value still at zero shows that none
  // took place.
  InsetLayoutWidth = 0;
  DrawingMainView = 1;
  inset->Invalidate(true);
  inset->UpdateWindow();
  EXPECT_EQ(InsetLayoutWidth, 0);
  EXPECT_EQ(DrawingMainView, 1);
}

TEST_F(InsetWindow, ClosingTheChartWindowTakesTheInsetWithIt) {
  Open(2);
  OpenInset();
  ASSERT_NE(TheInsetWindow, nullptr);
  // The test never deletes the inset itself; destroying the chart window has to do it and clear
  // the globals.
  window.reset();
  EXPECT_EQ(TheInsetWindow, nullptr);
  EXPECT_EQ(InsetLayoutWidth, 0);
}

TEST_F(InsetWindow, OverTheNoaaCellItShowsACoarserChartWithTheOwnTrack) {
  const std::string enc = testsupport::NoaaChartFolder();
  if (enc.empty()) GTEST_SKIP() << "no NOAA cell in the shared data";
  chart::SetChartCacheFolder(folder + "/cache");
  testsupport::ChartEngine engine(enc);
  // The program's own colours, so that the picture can be looked at.
  ResetChartPaletteForTesting();
  LoadPaletteFile((std::string(FEROLUND_SOURCE_DIR) + "/demo").c_str());
  ASSERT_NE(ChartPalette, nullptr);


  Open(4);
  // From here the coverage answers come from the opened charts and no longer from the fixture's
  // set, which is empty.
  window->realCoverage = true;
  // After the settings record is read: a short own track through the approach, drawn as a thick line in the inset.
  const int keptIndex = TrackRingIndex;
  const uint8_t keptLine = OwnTrackLine, keptColour = TrackColour;
  RecordingTrackId = 0;
  OwnTrackLine = 1;
  TrackColour = 3;
  // The whole ring is cleared first, so positions left from elsewhere cannot add to the line. The
  // twenty points then run from -76.46, 38.93 to -76.384, 38.968, across the chart centre set
  // below.
  for (int i = 0; i < kTrackRingSlots; ++i) TrackRingLat[i] = 0.0;
  for (int i = 0; i < 20; ++i) {
    TrackRingLon[i] = -76.46 + i * 0.004;
    TrackRingLat[i] = 38.93 + i * 0.002;
  }
  TrackRingIndex = 20;
  window->CentreChartOn(-76.40, 38.95);
  window->UpdateWindow();
  TXMapWindow* inset = OpenInset();
  EXPECT_EQ(inset->Level, 1) << "no coarser band than the cell's own: band B with the coastlines";
  // In to the cell's band at the cursor, as the navigator would with the left button.
  inset->UpdateWindow();
  const chart::Rect cr = inset->ClientRect;
  inset->EvMouseMove(0, {(cr.left + cr.right + 1) / 2, (cr.top + cr.bottom + 1) / 2});
  inset->EvLButtonDown(0, {});
  // The step from 1 to 2 needs no data; the second click is the one that searches the real
  // coverage.
  EXPECT_EQ(inset->Level, 2);
  inset->EvLButtonDown(0, {});
  EXPECT_EQ(inset->Level, 4) << "the first more detailed band with data under the cursor";
  inset->UpdateWindow();
  QApplication::processEvents();
  const QImage shown = inset->Surface()->copy();
  testsupport::SaveScreenshot(shown, "inset-noaa.png");
  std::set<QRgb> colours;
  int track = 0;
  const QRgb trackColour = Rgb(ui::ResolveColour(ColorIndexToPalette(TrackColour)));
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) {
      colours.insert(shown.pixel(x, y) & 0xFFFFFF);
      // The comparison adds 1 for a pixel in the track colour and 0 otherwise.
      track += (shown.pixel(x, y) & 0xFFFFFF) == trackColour;
    }
  EXPECT_GT(colours.size(), 3u) << "chart, frame and track";
  EXPECT_GT(track, 20) << "the own track";

  chart::SetChartCacheFolder("");
  ResetChartPaletteForTesting();
  // The slots from 20 on are still zero from the loop that cleared the ring.
  for (int i = 0; i < 20; ++i) TrackRingLat[i] = 0.0;
  TrackRingIndex = keptIndex;
  OwnTrackLine = keptLine;
  TrackColour = keptColour;
}

}  // namespace
