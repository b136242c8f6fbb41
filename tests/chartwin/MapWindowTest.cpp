// The chart window as a window: set-up and clean-up around the user database, when painting
// queries the chart and when it only copies, resizing, the seabed picture from the clipboard,
// and the scale and centre changes it makes to the main view.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include <QApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chartwin/ChartDialogState.h"
#include "chartwin/ChartDialogs.h"
#include "chartwin/ChartEngineAccess.h"
#include "chartwin/ChartViewRules.h"
#include "chartwin/ChartWindowState.h"
#include "chartwin/MapWindow.h"
#include "dialogs/ChartWindowDialogs.h"
#include "navio/NavRecords.h"
#include "navio/ParserLinks.h"
#include "navio/NmeaParser.h"
#include "platform/chart/BandScales.h"
#include "platform/chart/ColorsMap.h"
#include "platform/isam/Isam.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Quit.h"
#include "platform/ui/Application.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Frame.h"
#include "shell/Globals.h"
#include "userdata/Database.h"
#include "userdata/NavLogs.h"
#include "userdata/SeabedGrid.h"
#include "userdata/SetupRecord.h"
#include "tests/support/ChartWindowFixture.h"

namespace {

using testsupport::Box;
using testsupport::Rgb;  // COLORREF -> QImage's 0xRRGGBB

// Differs from the chart background, so one pixel tells which of the two lies on top.
constexpr ui::COLORREF kPictureColour = ui::RGB(200, 10, 30);

// Tests set global state, call Open and Paint, then read the outcome from globals, the count of
// chart queries, screen pixels or the recorded message boxes. The query count is what separates a
// composition from a plain copy, as the two can look the same on screen.
class MapWindowTest : public testsupport::ChartWindowTest<> {
 protected:
  MapWindowTest() : ChartWindowTest({.folderPrefix = "chartwin", .tellApartPalette = true, .recordBoxes = true}) {}

  // These globals outlive a window; a value left by one test would change what the next one
  // paints.
  void StartState() override {
    ChartBackground2D = 0;
    View3DReady = 0;
    ChartBand = 0;
    ObjectEditState = 0;
  }
  // The timer limit is process-wide. ARefusedTimerEndsTheProgram sets it to 0, and without this
  // reset later windows would be refused their timers too.
  void TearDown() override {
    ChartWindowTest::TearDown();
    ui::Window::SetTimerLimitForTesting(1000);
  }

  // Opens the chart window on a fresh database; the boxes of creating its files are dropped.
  void Open(int level = 7) {
    ChartWindowTest::Open(level);
    // Set-up messages stay available in setUpBoxes, so a test can demand that boxes is empty for
    // its own steps. The clear is needed because a vector that was moved from by assignment is not
    // guaranteed to be empty.
    setUpBoxes = std::move(boxes);
    boxes.clear();
  }

  // Paints the window now, as the loop does when it is exposed.
  void Paint(bool erase = true) {
    // Invalidate just marks the area; UpdateWindow paints before it returns, so the caller can
    // check results on the next line.
    window->Invalidate(erase);
    window->UpdateWindow();
  }

  // The mask drops the alpha byte, leaving 0xRRGGBB to compare with Rgb().
  ui::COLORREF ScreenPixel(int x, int y) const { return window->Surface()->pixel(x, y) & 0xFFFFFF; }
  ui::COLORREF ChartBackground() const { return Entry(18); }

  std::vector<testsupport::Box> setUpBoxes;
};

TEST_F(MapWindowTest, SetUpBuildsTheMainViewAtTheLevelAndOpensTheDatabase) {
  Open(7);
  EXPECT_EQ(TheMapWindow, window.get());
  ASSERT_NE(TheDatabase, nullptr);
  EXPECT_EQ(window->Level, 7);
  EXPECT_EQ(window->DisplayScale, chart::DisplayScaleTable[7]);
  ASSERT_NE(MainView.map(), nullptr);
  EXPECT_EQ(MainView.ViewTransformScale, chart::DisplayScaleTable[7]);
  EXPECT_EQ(MainView.ViewTransformCentre, (chart::GeoPoint{chart::deg2nrm(10.0), chart::deg2nrm(59.0)}));
  const double latitude = NavRecord.latitude;  // a packed field: read by value
  EXPECT_EQ(latitude, 90.0) << "no fix until the first accepted one";
  EXPECT_EQ(RadarRotation, 'H');
  for (int i = 0; i < 12; ++i) EXPECT_NE(window->Pens[i], nullptr) << i;
  EXPECT_TRUE(boxes.empty());
}

TEST_F(MapWindowTest, SetUpStartsTheLogIntervalAndACompositionPlacesTheTargets) {
  LastLogTime = 0;
  Open(3);
  EXPECT_GT(LastLogTime, 0) << "the logging interval starts at set-up";
  const chart::GeoPoint at{chart::deg2nrm(10.2), chart::deg2nrm(59.1)};
  const chart::GeoPoint trail{chart::deg2nrm(10.1), chart::deg2nrm(59.05)};
  {
    // The block ends the lock before Paint, which fills in the window points of this same table.
    NavDataLock lock(NavDataMutex);
    TargetTable[7].number = 12;
    TargetTable[7].position = {at.x, at.y};
    TargetTable[7].trailCount = 1;
    TargetTable[7].trailChartPoints[0] = {trail.x, trail.y};
    TargetTable[7].lastTrailPosition = {trail.x, trail.y};
  }
  Paint();
  const chart::Point w = MainView.GeoToWindow(at), tw = MainView.GeoToWindow(trail);
  NavDataLock lock(NavDataMutex);
  EXPECT_EQ(TargetTable[7].windowPoint.x, w.x);
  EXPECT_EQ(TargetTable[7].windowPoint.y, w.y);
  EXPECT_EQ(TargetTable[7].trailWindowPoints[0].x, tw.x);
  EXPECT_EQ(TargetTable[7].lastTrailWindowPoint.y, tw.y);
  // The two positions must fall on different pixels, or the comparisons above would pass even if
  // target and trail were mixed up.
  EXPECT_NE(w.x, tw.x);
  // The table is global, so the entry does not stay behind for later tests.
  TargetTable[7].number = -1;
}

TEST_F(MapWindowTest, ALevelOutsideTheBandsOpensTheWorld) {
  for (int level : {-1, 8, 1000}) {
    Open(level);
    EXPECT_EQ(window->Level, 7) << level;
    EXPECT_EQ(window->BandScale, chart::BandScaleTable[7]) << level;
    // The window and its files must be closed before the next round opens them again.
    window.reset();
    isam::CloseAllFiles();
  }
}

TEST_F(MapWindowTest, ARefusedTimerEndsTheProgram) {
  // With a limit of 0 the first timer the window asks for is refused.
  ui::Window::SetTimerLimitForTesting(0);
  Open();
  // Open has moved the messages of set-up out of boxes, so the error is looked for in setUpBoxes.
  ASSERT_FALSE(setUpBoxes.empty());
  EXPECT_EQ(setUpBoxes.back(), (Box{"ERROR !!", "Out of Timers"}));
  EXPECT_TRUE(os::QuitRequested()) << "a chart window without its heartbeat follows nothing";
}

TEST_F(MapWindowTest, ClosingSavesTheSettingsAndClosesTheDatabase) {
  Open();
  // 21 is the value to be saved. Memory is set to 15 before the settings are loaded again, so a 21
  // at the end can come from the file alone.
  MonitorInches = 21;
  window.reset();
  EXPECT_EQ(TheDatabase, nullptr);
  EXPECT_EQ(TheMapWindow, nullptr);
  // The files are closed: a new database object opens them again without complaint and reads
  // the settings the window saved.
  MonitorInches = 15;
  DbaseWin again;
  again.SetupWindow();
  again.LoadSetup();
  EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].first + ": " + boxes[0].second);
  EXPECT_EQ(MonitorInches, 21);
}

TEST_F(MapWindowTest, ACopyOnlyPaintQueriesNothing) {
  Open();
  // Nothing composed yet: even a settled view composes rather than copy a picture that is not there.
  ViewSettled = 1;
  RedrawRequest = -1;
  uint64_t before = chartwin::ChartQueriesOpened();
  Paint();
  // The first composition creates this memory DC; later copies take their pixels from it.
  ASSERT_NE(ChartMemDC, nullptr);
  EXPECT_GT(chartwin::ChartQueriesOpened(), before);
  before = chartwin::ChartQueriesOpened();
  // Something else drew over the window (another window moved across it).
  {
    // The DC and brush live in their own block, so they are released before the window paints
    // again. The black patch covers pixel (10, 10), which is checked below.
    ui::ClientDC dc(*window);
    ui::Brush black(ui::RGB(0, 0, 0));
    dc.FillRect({0, 0, 50, 50}, &black);
  }
  // Painting without erasing: the black patch can vanish only if the composed picture is copied
  // over it.
  Paint(false);
  EXPECT_EQ(chartwin::ChartQueriesOpened(), before);
  EXPECT_EQ(ScreenPixel(10, 10), Rgb(ChartMemDC->GetPixel(10, 10))) << "the composed picture came back";
  EXPECT_EQ(ScreenPixel(10, 10), ChartBackground());
}

TEST_F(MapWindowTest, RedrawRequestsComposeOnceAndAFrozenPictureStaysFrozen) {
  Open();
  Paint();
  ViewSettled = 1;
  struct Case {
    int request;
    bool composes;
    int after;
  };
  // On a settled view a positive request composes, while 0, -1 and -2 copy and keep their value.
  // Request 1 is used up and becomes -1, but 3 is still 3 after its composition.
  for (const Case c : {Case{1, true, -1}, Case{-1, false, -1}, Case{0, false, 0}, Case{-2, false, -2}, Case{3, true, 3}}) {
    RedrawRequest = c.request;
    const uint64_t before = chartwin::ChartQueriesOpened();
    Paint();
    EXPECT_EQ(chartwin::ChartQueriesOpened() > before, c.composes) << c.request;
    EXPECT_EQ(RedrawRequest, c.after) << c.request;
  }
  // A new view composes, but a frozen picture's request survives it.
  ViewSettled = 0;
  RedrawRequest = -2;
  const uint64_t before = chartwin::ChartQueriesOpened();
  Paint();
  EXPECT_GT(chartwin::ChartQueriesOpened(), before);
  EXPECT_EQ(RedrawRequest, -2);
}

namespace {
// The library hook is a plain function pointer and cannot carry a test object, so the calls are
// collected at file level.
std::vector<std::array<int32_t, 5>> g_limits;
void RecordLimits(int32_t north, int32_t south, int32_t west, int32_t east, int32_t scale) {
  g_limits.push_back({north, south, west, east, scale});
}
}  // namespace

// The place-name library hears of the view's extent once per new view, never on a recomposition
// of the same view.
TEST_F(MapWindowTest, ThePlaceNameLibraryGetsTheLimitsOfNewViewsOnly) {
  Open();
  g_limits.clear();
  // Installed after Open and after the clear, so views built during set-up are not counted.
  _TPutLimit = RecordLimits;
  PlaceNamesAvailable = 1;
  ZoomFactor = 2.0;
  PlaceNamePhase = 5;
  ViewSettled = 0;
  RedrawRequest = 1;
  Paint();
  ASSERT_EQ(g_limits.size(), 1u);
  const auto& l = g_limits[0];
  EXPECT_GT(l[0], l[1]) << "north above south";
  EXPECT_LT(l[2], l[3]) << "west of east";
  // With a zoom of 2 the scale handed over is 2 x 2.5 = 5 times the display scale, cut to a whole
  // number.
  EXPECT_EQ(l[4], static_cast<int32_t>(std::trunc(window->DisplayScale * 2.0 * 2.5)));
  EXPECT_EQ(PlaceNamePhase, 0);
  // The walk's limits are the handed-over ones widened by 4 degrees north and south, 8 east and west.
  EXPECT_EQ(ViewLimits.North, l[0] + 2400000);
  EXPECT_EQ(ViewLimits.South, l[1] - 2400000);
  EXPECT_EQ(ViewLimits.West, l[2] - 4800000);
  EXPECT_EQ(ViewLimits.East, l[3] + 4800000);

  ViewSettled = 1;
  // Both requests compose, one being used up and one staying, yet neither changes the view.
  for (int request : {1, 3}) {
    RedrawRequest = request;
    Paint();
  }
  EXPECT_EQ(g_limits.size(), 1u) << "a redraw of the same view hands nothing over";
  ViewSettled = 0;
  Paint();
  EXPECT_EQ(g_limits.size(), 2u);
  PlaceNamesAvailable = 0;
  Paint();
  EXPECT_EQ(g_limits.size(), 2u) << "without place names nothing is handed over";
  // The hook and the zoom are globals and would otherwise reach into the next test.
  _TPutLimit = nullptr;
  ZoomFactor = 1.0;
}

// The rotation and the look-ahead centre that the view rules decide are what the main view
// then draws with.
TEST_F(MapWindowTest, RotationAndLookAheadReachTheMainView) {
  Open(4);
  constexpr double kRad = 0.017453292519943295;
  // Sets the own ship's data under the lock and releases it on return, before the window is asked
  // to use the data. The position stays at 10 E, 59 N, so the cases differ by course, speed and
  // heading.
  auto own = [](float cog, float sog, float heading) {
    NavDataLock lock(NavDataMutex);
    NavRecord.longitude = 10.0;
    NavRecord.latitude = 59.0;
    NavRecord.cog = cog;
    NavRecord.sog = sog;
    SteeringHeading = heading;
  };
  ChartBand = 5;
  DrawingMainView = 1;
  FollowShip = 1;
  FastLookAhead = 0;
  CourseUp = 1;
  RadarMode = 0;
  // Course 90 and heading 30 are kept apart so that the resulting azimuth shows which one was
  // used. At speed 0.5 the heading wins, at 6 the course.
  own(90, 0.5f, 30);
  window->SetChartScale(50000);
  EXPECT_NEAR(MainView.Azimuth, 30 * kRad, 1e-5) << "course-up while drifting turns by the heading";
  own(90, 6, 30);
  window->SetChartScale(50000);
  EXPECT_NEAR(MainView.Azimuth, 90 * kRad, 1e-5) << "under way by the course";
  // The speed is again 0.5, where SetChartScale turned by the heading; CentreChartOn takes the
  // course even so.
  own(120, 0.5f, 30);
  window->CentreChartOn(10.01, 59.0);
  EXPECT_NEAR(MainView.Azimuth, 120 * kRad, 1e-5) << "a new centre turns by the course";
  // CourseUp is still on here, so the azimuth of 0 comes from the band.
  ChartBand = 2;
  window->SetChartScale(50000);
  EXPECT_EQ(MainView.Azimuth, 0.0f) << "bands A and B stay north up";

  // North up at speed: the centre lies ahead of the ship along its course.
  ChartBand = 5;
  CourseUp = 0;
  FastLookAhead = 1;
  LookAheadMargin = 20;
  OwnWindowPoint = {0, 0};
  own(90, 12, 90);
  window->SetChartScale(50000);
  EXPECT_EQ(MainView.Azimuth, 0.0f);
  const chart::GeoPoint ship{chart::deg2nrm(10.0), chart::deg2nrm(59.0)};
  EXPECT_GT(window->Centre.x, ship.x) << "ahead to the east";
  // The lead points due east, so the latitude may shift by no more than a twentieth of the shift
  // in longitude.
  EXPECT_NEAR(window->Centre.y, ship.y, std::abs(window->Centre.x - ship.x) / 20.0);
  EXPECT_EQ(MainView.ViewTransformCentre.x, window->Centre.x) << "and the main view is centred there";
  // Puts the globals back so that later tests do not follow the ship or look ahead.
  FastLookAhead = 0;
  FollowShip = 0;
  ChartBand = 0;
  LookAheadMargin = 0;
}

// Centring near the pole with the real map: the view is moved south until its top edge
// stays within 80 degrees north.
TEST_F(MapWindowTest, CentringNearThePoleFitsTheViewBelowEightyDegrees) {
  Open(4);
  // With following on, the centre would come from the ship instead of the position asked for.
  FollowShip = 0;
  window->SetChartScale(2000000);
  ASSERT_EQ(window->CentreChartOn(10.0, 89.5), 1);
  // Taken half a window height from the centre, straight along the view's vertical axis; the south
  // edge below uses the opposite sign.
  const chart::GeoPoint top = MainView.WindowToGeo({0, ChartWindowRect.bottom / 2});
  EXPECT_LT(window->Centre.y, chart::deg2nrm(80.0));
  // Angles are stored with 180 degrees as 2^31, so 80 degrees is 80 / 180 x 2147483648 =
  // 954437177. The slack of 2000 units is about 0.0002 degrees.
  EXPECT_LE(top.y, 954437177 + 2000) << "the view's north edge at 80 degrees";
  EXPECT_GT(top.y, chart::deg2nrm(75.0)) << "and not far south of it";
  ASSERT_EQ(window->CentreChartOn(10.0, -89.5), 1);
  const chart::GeoPoint bottom = MainView.WindowToGeo({0, -ChartWindowRect.bottom / 2});
  EXPECT_GE(bottom.y, -954437177 - 2000) << "the south edge at 80 degrees south";
}

TEST_F(MapWindowTest, AResizeComposesIntoBitmapsOfTheNewSize) {
  Open();
  Paint();
  ASSERT_NE(ChartBitmap, nullptr);
  EXPECT_EQ(ChartBitmap->Width(), window->GetClientRect().Width());
  // A settled view with request -1 would merely copy, so the composition demanded below can come
  // only from the new size.
  ViewSettled = 1;
  RedrawRequest = -1;
  const uint64_t before = chartwin::ChartQueriesOpened();
  // The frame shrinks; the maximised chart window follows the MDI client and repaints.
  frame->MoveWindow(0, 0, 300, 200);
  // The frame's new size reaches the chart window through the event queue; it has to be handled
  // before the repaint is forced.
  QApplication::processEvents();
  window->UpdateWindow();
  ASSERT_EQ(window->GetClientRect().Width(), 300);
  EXPECT_GT(chartwin::ChartQueriesOpened(), before) << "composed anew, not copied";
  EXPECT_EQ(RedrawRequest, -1);
  ASSERT_NE(ChartBitmap, nullptr);
  EXPECT_EQ(ChartBitmap->Width(), window->GetClientRect().Width());
  EXPECT_EQ(ChartBitmap->Height(), window->GetClientRect().Height());
  EXPECT_EQ((chart::Rect{ChartWindowRect}), (chart::Rect{0, 0, window->GetClientRect().Width(), window->GetClientRect().Height()}));
}

TEST_F(MapWindowTest, TheSeabedPictureLiesUnderTheChartOnASettledDetailedView) {
  Open();
  Paint();
  // The seabed picture reaches the chart window through the clipboard, filled here with a single
  // colour so that any pixel under the chart shows it.
  clipboard->SetPicture(1280, 1024, kPictureColour);
  ChartBackground2D = 1;
  View3DReady = 1;
  ChartBand = 3;
  ViewSettled = 1;
  // The view is settled, so without a request this paint would copy the old picture and never
  // bring in the seabed.
  RedrawRequest = 1;
  Paint();
  EXPECT_EQ(ScreenPixel(20, 20), Rgb(kPictureColour)) << "the background colour is not painted over it";
  EXPECT_FALSE(clipboard->IsOpen());
  EXPECT_TRUE(boxes.empty());

  // At the world band the chart background covers it.
  ChartBand = 0;
  RedrawRequest = 1;
  Paint();
  EXPECT_EQ(ScreenPixel(20, 20), ChartBackground());
}

TEST_F(MapWindowTest, AMissingSeabedPictureIsReportedOnceOutsidePaintingAndTheChartIsStillDrawn) {
  Open();
  ChartBackground2D = 1;
  View3DReady = 1;
  ChartBand = 3;
  clipboard->SetPicture(0, 0, 0);  // there, but not readable
  Paint();
  EXPECT_TRUE(boxes.empty()) << "no box from inside the paint handler";
  EXPECT_EQ(ScreenPixel(20, 20), ChartBackground());
  EXPECT_FALSE(clipboard->IsOpen());
  // The message was queued during the paint, so the pending tasks must run before it can be
  // counted.
  os::RunPendingGuiTasks();
  QApplication::processEvents();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], (Box{"No seabed data", "!!"}));

  // Forces another composition that fails in the same way, to show that the message is not
  // repeated.
  RedrawRequest = 1;
  Paint();
  os::RunPendingGuiTasks();
  QApplication::processEvents();
  EXPECT_EQ(boxes.size(), 1u) << "once per switch-on";

  // One composition with the switch off lies between the two reports, which makes the next one a
  // new switch-on.
  ChartBackground2D = 0;
  RedrawRequest = 1;
  Paint();
  ChartBackground2D = 1;
  RedrawRequest = 1;
  Paint();
  os::RunPendingGuiTasks();
  QApplication::processEvents();
  EXPECT_EQ(boxes.size(), 2u) << "switched on again";
}

TEST_F(MapWindowTest, PaintingLeavesFocusAndCursorToARunningModalDialog) {
  Open();
  for (int modal : {0, 1}) {
    // The flag is inverted: 0 means that a modal dialog is running.
    NoModalDialog = modal ? 0 : 1;
    cursor->calls.clear();
    RedrawRequest = 1;
    Paint();
    ViewSettled = 1;
    RedrawRequest = -1;
    Paint();  // copy only
    int releases = 0;
    // The comparison yields 0 or 1, so the sum counts the release calls.
    for (const auto& c : cursor->calls) releases += c.kind == ui::RecordingCursor::Call::Release;
    if (modal)
      EXPECT_EQ(releases, 0);
    else
      EXPECT_GE(releases, 2) << "composition and copy both free the cursor";
  }
}

TEST_F(MapWindowTest, ScaleChangesAreClampedAndRebuildTheMainView) {
  Open();
  struct Case {
    double asked, shown;
  };
  // The scale is held between 1000 and 40,000,000: 500 is raised to 1000, 5e7 lowered to 4e7, and
  // 250000 passes unchanged.
  for (const Case c : {Case{500, 1000}, Case{5e7, 4e7}, Case{250000, 250000}}) {
    // Set again in each round, so the 0 found afterwards is the work of that call. It makes the
    // next paint compose at the new scale.
    ViewSettled = 1;
    EXPECT_EQ(window->SetChartScale(c.asked), 1);
    EXPECT_EQ(window->DisplayScale, c.shown) << c.asked;
    EXPECT_EQ(MainView.ViewTransformScale, c.shown) << c.asked;
    EXPECT_EQ(ViewSettled, 0);
  }
}

TEST_F(MapWindowTest, FollowingTheShipFarNorthHoldsTheCentreAt80Degrees) {
  Open();
  FollowShip = 1;
  {
    NavDataLock lock(NavDataMutex);
    NavRecord.latitude = 85.0;
    NavRecord.longitude = 5.0;
  }
  // While following, a scale change also takes its centre from the ship. Latitude 85 is cut to 80
  // degrees, stored as 954437177, and the longitude is kept.
  window->SetChartScale(1000000.0);
  EXPECT_EQ(window->Centre.y, 954437177);
  EXPECT_EQ(window->Centre.x, chart::deg2nrm(5.0));
  EXPECT_EQ(MainView.ViewTransformCentre.y, 954437177);
}

TEST_F(MapWindowTest, RecentringOnTheSameCentreChangesNothing) {
  Open(3);
  // Brings the window to a known scale and centre first, so the repeated call below has nothing
  // left to change.
  window->SetChartScale(50000.0);
  window->CentreChartOn(10.0, 59.0);
  ViewSettled = 1;
  RedrawRequest = -1;
  const chart::GeoPoint centre = window->Centre;
  // The result tells whether the centre moved. On 0 the view stays settled, so the next paint can
  // still copy.
  EXPECT_EQ(window->CentreChartOn(10.0, 59.0), 0);
  EXPECT_EQ(window->Centre, centre);
  EXPECT_EQ(ViewSettled, 1);
  EXPECT_EQ(window->CentreChartOn(11.0, 59.5), 1);
  EXPECT_EQ(ViewSettled, 0);
  EXPECT_EQ(MainView.ViewTransformCentre, window->Centre);
}


TEST_F(MapWindowTest, ClosingSavesTheUnsavedSeabedBlockBeforeTheDatabaseCloses) {
  View3DAvailable = 1;
  Open();
  ASSERT_NE(TheDatabase, nullptr);
  // Makes block 7, 5 the current one, so the cell changed below belongs to it when closing writes
  // it out.
  TheDatabase->LoadSaveSeabedTile(true, false, 7, 5);
  {
    std::lock_guard<std::mutex> lock(SeabedMutex);
    SeabedTile.Cells[3][4] = TSeabedCell{3, 4, 123, 2};
  }
  // Marks the block as changed; closing the window saves it and sets the flag back to 0.
  SeabedDirty = 1;
  window.reset();
  EXPECT_EQ(SeabedDirty.load(), 0);

  {
    std::lock_guard<std::mutex> lock(SeabedMutex);
    // Blanks the cell in memory, so the 123 found after loading must have come from the store.
    SeabedTile.Cells[3][4] = TSeabedCell{};
  }
  DbaseWin again;
  again.SetupWindow();
  again.LoadSaveSeabedTile(true, false, 7, 5);
  EXPECT_EQ(SeabedTile.Cells[3][4].Depth, 123) << "the block reached the store";
  View3DAvailable = 0;
}

// What the mailbox library was handed at set-up.
std::vector<int32_t> handedRecord;
// The length is in bytes: a record of 124 bytes becomes 31 integers. The contents are copied, so
// the test can read them after the call has returned.
void RecordPut(void* record, int length) {
  handedRecord.assign(static_cast<int32_t*>(record), static_cast<int32_t*>(record) + length / 4);
}

TEST_F(MapWindowTest, WithThe3DLinkSetUpHandsTheViewRecordOver) {
  struct Case {
    uint8_t asWindow;
    int32_t y;
  };
  for (const Case c : {Case{0, 33}, Case{1, 51}}) {
    View3DAvailable = 1;
    AsWindow = c.asWindow;
    _tPutRec = RecordPut;
    handedRecord.clear();
    // Set to 0 before Open, so the 5 found afterwards was put there by set-up.
    View3DSettings[kView3DDepthFactor] = 0;
    Open();
    ASSERT_EQ(handedRecord.size(), 31u);
    EXPECT_EQ(handedRecord[4], -1) << "no own ship yet";
    EXPECT_EQ(handedRecord[7], -1);
    // A single monitor of 1280 x 1024: the 3D window takes 40 % in the top right corner.
    EXPECT_EQ(handedRecord[20], 512);
    // 40 % of 1024 is 409.6, cut to 409, and 40 % of 1280 is 512. The left edge at 759 leaves 1280
    // - 759 - 512 = 9 pixels on the right.
    EXPECT_EQ(handedRecord[21], 409);
    EXPECT_EQ(handedRecord[22], 759);
    EXPECT_EQ(handedRecord[23], c.y);
    EXPECT_EQ(View3DSettings[kView3DDepthFactor].load(), 5) << "a depth factor of 0 becomes 5";
    window.reset();
    isam::CloseAllFiles();
  }
  View3DAvailable = 0;
  handedRecord.clear();
  Open();
  EXPECT_TRUE(handedRecord.empty()) << "without the 3D link nothing is handed over";
  _tPutRec = nullptr;
  AsWindow = 0;
}

}  // namespace

// The chart window reaches its dialogs only through the service the program installs; a
// window without one (the dialogs not linked in) answers every dialog as cancelled.
TEST_F(MapWindowTest, TheChartWindowOpensItsDialogsThroughTheInstalledServiceAndGoesOnWithoutOne) {
  // Stands in for the real dialogs: it notes each call and answers the position dialog as
  // accepted, leaving the target in the same globals GotoPosition reads.
  struct Recording : TChartDialogs {
    std::vector<std::string> calls;
    bool RunPositionDialog(TMapWindow&) override {
      calls.push_back("position");
      GotoLatitude = 60.5;
      GotoLongitude = 5.25;
      return true;
    }
    void RunToolDialog(TMapWindow&) override { calls.push_back("tools"); }
    void RunTrackDialog(TMapWindow&) override { calls.push_back("track"); }
  };
  Open(3);
  const chart::GeoPoint before = window->Centre;

  SetChartDialogs(nullptr);
  // A leftover latitude must not move the chart when no dialog has accepted it.
  GotoLatitude = 1.0;
  EXPECT_EQ(window->GotoPosition(), 0);
  EXPECT_EQ(window->Centre, before) << "no dialog: as if cancelled";
  window->CmTools();
  window->CmTrack();

  Recording recording;
  SetChartDialogs(&recording);
  EXPECT_EQ(window->GotoPosition(), 1);
  // Longitude comes first in a GeoPoint, so 5.25 is x and 60.5 is y.
  EXPECT_EQ(window->Centre, (chart::GeoPoint{chart::deg2nrm(5.25), chart::deg2nrm(60.5)}));
  window->CmTools();
  window->CmTrack();
  EXPECT_EQ(recording.calls, (std::vector<std::string>{"position", "tools", "track"}));
  // The recorder is a local object; the program's own dialogs replace it before it is destroyed.
  InstallChartWindowDialogs();
}
