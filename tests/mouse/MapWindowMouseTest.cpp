// The chart window's mouse offscreen with the recording cursor: what clicks and moves do to
// the shared state and the view in each mode.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <QImage>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "chartwin/ChartObjectQuery.h"
#include "chartwin/ChartWindowState.h"
#include "chartwin/InsetWindow.h"
#include "chartwin/MapWindow.h"
#include "chartwin/MapWindowMouse.h"
#include "chartwin/MapWindowTimer.h"
#include "chartwin/ViewLimits.h"
#include "navio/NavRecords.h"
#include "navio/ParserLinks.h"
#include "platform/chart/BandScales.h"
#include "platform/isam/Isam.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Quit.h"
#include "platform/ui/Application.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Frame.h"
#include "routes/PathEditing.h"
#include "routes/RouteFollowing.h"
#include "navio/RoutePoints.h"
#include "routes/TargetOverlays.h"
#include "routes/StoredObjects.h"
#include "shell/Globals.h"
#include "chartwin/ChartEngineAccess.h"
#include "dialogs/ObjectInfo.h"
#include "dialogs/TargetDialogs.h"
#include "dialogs/ToolDialog.h"
#include "resources/Resources.h"
#include "platform/chart/ChartDb.h"
#include "platform/chart/Dictionary.h"
#include "platform/chart/Objects.h"
#include "userdata/Backup.h"
#include "userdata/Database.h"
#include "userdata/SetupRecord.h"
#include "dialogs/InstrumentBars.h"
#include "dialogs/TidesDialog.h"
#include "platform/tides/TideLibrary.h"
#include "tests/support/Modes.h"
#include "tests/tides/TcdFixture.h"
#include "shell/Palette.h"
#include "tests/chartdata/S57Fixture.h"
#include "tests/chartdata/TestSupport.h"
#include "tests/support/ChartWindowFixture.h"

namespace {

// A chart window whose chart coverage the test decides, level by level.
class TestMapWindow : public TMapWindow {
 public:
  using TMapWindow::TMapWindow;
  // The point is ignored: a level has data everywhere or nowhere, and an empty set means that no
  // band has data.
  bool HasChartDataAt(int level, const chart::GeoPoint*) override { return dataLevels.count(level) != 0; }
  std::set<int> dataLevels;
};

// The place name hook is a plain function pointer that cannot carry test state, so the points it
// receives are collected in this global. TearDown empties it for the next test.
std::vector<std::pair<int32_t, int32_t>> handedOver;
void RecordPlaceNameCursor(int32_t x, int32_t y) { handedOver.emplace_back(x, y); }
int PlaceNameWaits() { return 2; }

class MouseTest : public testsupport::ChartWindowTest<TestMapWindow> {
 protected:
  MouseTest() : ChartWindowTest({.folderPrefix = "mouse"}) {}

  // The modes are globals that outlive a window, so they are put to a neutral value here. A
  // LevelRequest of -2 stands for no request, which lets a test tell it from a request for level
  // 0.
  void StartState() override {
    FollowShip = 1;
    testsupport::ResetEditingModes();
    EditPointIndex = 0;
    ChangeSymbolMode = 0;
    ObjectPicked = 0;
    ChangeObjectId = 0;
    InfoMode = 0;
    BearingMode = VrmMode = 0;
    CursorBearingState = 0;
    CursorLocked = 0;
    AlarmActive = XteAlarm = AlarmAcknowledged = 0;
    LightsOnDayChart = 0;
    LightSectorsMode = 0;
    ColourScheme = 0;
    TideState = 0;
    PlaceNamesAvailable = 0;
    ShowRadarTargets = ShowAisTargets = 0;
    LevelRequest = -2;
    ZoomFactor = 1.0;
    MouseMode = 0;
    CursorShapeRequest = 0;
    CursorIdleCount = 0;
    CurrentCursorShape = 0;
    ActiveRouteId = 0;
    RoutePointCount = 0;
    RouteActivationPending = 0;
    {
      // The target table is shared under NavDataMutex. Number -1 in all slots keeps a target left
      // by an earlier test from taking a click.
      NavDataLock lock(NavDataMutex);
      for (auto& t : TargetTable) t.number = -1;
    }
  }

  // The two place name hooks go back to null, so that no later click is handed to this test's
  // recorder. Route state is cleared again here because it is global as well.
  void TearDown() override {
    ChartWindowTest::TearDown();
    _TGetActive = nullptr;
    _TPut_Cursor = nullptr;
    PlaceNamesAvailable = 0;
    handedOver.clear();
    RouteEditState = 0;
    RoutePointCount = 0;
    ActiveRouteId = 0;
    RouteActivationPending = 0;
    {
      NavDataLock lock(NavDataMutex);
      for (auto& t : TargetTable) t.number = -1;
    }
  }

  // Opens the window at a level, stops it following the ship and notes the client pixel that
  // serves as the origin of window coordinates. A failed size check leaves just this helper, not
  // the test that called it.
  void Open(int level) {
    ChartWindowTest::Open(level);
    FollowShip = 0;
    const ui::Rect c = window->GetClientRect();
    ASSERT_GT(c.Width(), 100);
    // The added 1 rounds an odd sum up: edges 0 and 801 give 401, where plain halving would give
    // 400.
    centre = {(c.left + c.right + 1) / 2, (c.top + c.bottom + 1) / 2};
  }
  // A click is preceded by the move that brought the pointer there.
  void Move(ui::Point p) { window->EvMouseMove(0, p); }
  void Left(ui::Point p) { Move(p); window->EvLButtonDown(0, p); }
  void Right(ui::Point p) { Move(p); window->EvRButtonDown(0, p); }
  void Middle(ui::Point p) { Move(p); window->EvMButtonDown(0, p); }
  // Client y runs down and window y runs up, hence the swapped subtraction: with the centre at y
  // 300, a point at y 270 becomes +30. The result depends on the current view, so a test must call
  // this before a click that moves or rescales the chart.
  chart::GeoPoint GeoAt(ui::Point p) const { return MainView.WindowToGeo({p.x - centre.x, centre.y - p.y}); }
  // Searches the recorded cursor calls from the newest back to the latest SetPos. The point -1,-1
  // stands for no such call.
  ui::Point LastPointerMove() const {
    for (auto it = cursor->calls.rbegin(); it != cursor->calls.rend(); ++it)
      if (it->kind == ui::RecordingCursor::Call::SetPos) return {it->rect.left, it->rect.top};
    return {-1, -1};
  }

  ui::Point centre{};
};

TEST_F(MouseTest, AMoveSetsTheCursorPositionsAndALockedBearingLineStays) {
  Open(4);
  const ui::Point p{centre.x + 40, centre.y - 30};
  Move(p);
  EXPECT_EQ(CursorWindowPoint.x, 40);
  EXPECT_EQ(CursorWindowPoint.y, 30) << "window y runs up";
  EXPECT_EQ(CursorPosition, MainView.WindowToGeo({40, 30}));
  EXPECT_EQ(LockedCursorPosition, CursorPosition);
  EXPECT_EQ(window->LastMousePoint.x, p.x);
  EXPECT_EQ(IdleCounter, -1);

  // A move over the inset took the modal flag away; the chart's next move gives it back.
  NoModalDialog = 0;
  NoModalDialogRestore = 1;
  Move(p);
  EXPECT_EQ(NoModalDialog, 1);
  EXPECT_EQ(NoModalDialogRestore, 0);
  NoModalDialog = 0;
  Move(p);
  EXPECT_EQ(NoModalDialog, 0) << "only once per hand-back";

  // While the lock is set, a move still updates CursorPosition but leaves LockedCursorPosition
  // where it was.
  CursorLocked = 1;
  const chart::GeoPoint locked = LockedCursorPosition;
  Move({p.x + 20, p.y});
  EXPECT_NE(CursorPosition, locked);
  EXPECT_EQ(LockedCursorPosition, locked);
}

TEST_F(MouseTest, AMoveAfterALongIdleAsksForTheCursorShapeAgain) {
  Open(4);
  const struct {
    // The idle count must be above 15, so 16 asks for shape 7 and 15 does not. A request that is
    // already pending (3) is kept, and with current shape 2 nothing is asked for. In all four rows
    // the move sets the count back to 0.
    int idle, request, shape, expect;
  } rows[] = {{16, 0, 1, 7}, {15, 0, 1, 0}, {16, 3, 1, 3}, {16, 0, 2, 0}};
  for (const auto& r : rows) {
    CursorIdleCount = r.idle;
    CursorShapeRequest = r.request;
    CurrentCursorShape = r.shape;
    Move(centre);
    EXPECT_EQ(CursorShapeRequest, r.expect) << r.idle << " " << r.request << " " << r.shape;
    EXPECT_EQ(CursorIdleCount, 0);
  }
}

// One zoom step: the direction, the level and zoom it starts from, the levels that have chart
// data, and what must come out. A step either requests another level or changes zoom and scale,
// and at a limit it does neither.
struct ZoomRow {
  bool in;
  int level;
  double zoom;
  std::set<int> data;
  int expectLevelRequest;  // -2: none
  double expectZoom;
  double expectScaleRatio;  // new display scale / old
};

// Level numbers do not follow the scale throughout: 7 is the world, 0 is band A, 1 band B and so
// on up to 6 for band G. Zooming out from 0 therefore asks for 7, and zooming in from 7 asks for
// 0. A band several steps away is opened only when the scale has reached its limit, which the rows
// show as 64 going in and 0.5 going out.
TEST_F(MouseTest, ZoomingAtTheCursorOpensABandOrChangesTheScale) {
  const ZoomRow rows[] = {
      {true, 7, 1, {}, 0, 1, 1},           // the world opens band A
      {true, 0, 16, {}, 3, 16, 1},         // nothing below band A: band D
      {true, 2, 1, {3}, 3, 1, 1},          // the next band with data
      {true, 2, 1, {6}, -2, 2, 0.5},       // band G is too far: the scale halves instead
      {true, 2, 32, {}, -2, 64, 0.5},
      {true, 2, 64, {}, -2, 64, 1},        // at the limit nothing more happens
      {true, 2, 64, {6}, 6, 64, 1},
      {false, 2, 1, {}, 1, 1, 1},          // band C at zoom 1 goes to band B directly
      {false, 0, 1, {}, 7, 1, 1},
      {false, 1, 1, {}, 0, 1, 1},
      {false, 7, 1, {}, -2, 1, 1},
      {false, 4, 1, {3}, 3, 1, 1},
      {false, 4, 2, {}, -2, 1, 2},
      {false, 4, 1, {1}, -2, 0.5, 2},      // band B is too far out: the scale doubles
      {false, 4, 0.5, {1}, 1, 0.5, 1},
      {false, 4, 0.5, {}, 0, 0.5, 1},
  };
  for (const auto& r : rows) {
    Open(r.level);
    window->dataLevels = r.data;
    ZoomFactor = r.zoom;
    LevelRequest = -2;
    // The scale after Open depends on the level, so the rows compare a ratio. ZoomFactor moves the
    // other way: going from 1 to 2 halves DisplayScale, which gives 0.5.
    const double before = window->DisplayScale;
    if (r.in) window->ZoomInAtCursor();
    else window->ZoomOutAtCursor();
    const std::string row = std::string(r.in ? "in" : "out") + " level " + std::to_string(r.level) + " zoom " +
                            std::to_string(r.zoom);
    EXPECT_EQ(LevelRequest, r.expectLevelRequest) << row;
    EXPECT_EQ(ZoomFactor, r.expectZoom) << row;
    EXPECT_DOUBLE_EQ(window->DisplayScale / before, r.expectScaleRatio) << row;
    // The window goes before its files are closed, and the next row's Open then starts afresh at
    // its own level.
    window.reset();
    isam::CloseAllFiles();
  }
}

TEST_F(MouseTest, ZoomingParksThePointerAtTheChartCentre) {
  Open(3);
  Move({centre.x + 50, centre.y + 50});
  // Forgets earlier cursor calls, so that the SetPos found below can only come from the zoom.
  cursor->calls.clear();
  window->ZoomInAtCursor();
  const ui::Point screen = window->ClientToScreen(centre);
  EXPECT_EQ(LastPointerMove().x, screen.x);
  EXPECT_EQ(LastPointerMove().y, screen.y);
  // Delivers the queued events, so that the move caused by parking the pointer has reached the
  // window before the cursor point is read.
  QCoreApplication::processEvents();
  EXPECT_EQ(CursorWindowPoint.x, 0) << "the parked pointer's move reaches the window";
}

TEST_F(MouseTest, AnOrdinaryLeftClickCentresThereAndZoomsIn) {
  Open(3);
  FollowShip = 1;
  const ui::Point p{centre.x + 60, centre.y - 40};
  // Worked out before the click, because the click moves the centre and changes the scale that
  // GeoAt relies on.
  const chart::GeoPoint there = GeoAt(p);
  const double before = window->DisplayScale;
  Left(p);
  EXPECT_EQ(FollowShip, 0);
  // Two chart units of slack allow for rounding on the way from pixel to position and back.
  EXPECT_NEAR(window->Centre.x, there.x, 2);
  EXPECT_NEAR(window->Centre.y, there.y, 2);
  // No level has data in this test, so the zoom step changes the scale and requests no band.
  EXPECT_EQ(ZoomFactor, 2);
  EXPECT_DOUBLE_EQ(window->DisplayScale, before / 2);
  EXPECT_EQ(ShownMouseMode, -1);
}

// In bearing state 1 the click is used up by the anchor: the state goes to 3 and the chart neither
// moves nor zooms. In the second half CursorLocked alone is enough to swallow the click, so
// centre, zoom and level request all stay as they were.
TEST_F(MouseTest, WithTheBearingLineALeftClickAnchorsItAndALockedCursorDoesNothing) {
  Open(3);
  const chart::GeoPoint centreBefore = window->Centre;
  const ui::Point p{centre.x - 30, centre.y + 20};
  CursorBearingState = 1;
  Left(p);
  EXPECT_EQ(CursorBearingState, 3);
  EXPECT_EQ(BearingAnchor, GeoAt(p));
  EXPECT_EQ(window->Centre, centreBefore);
  EXPECT_EQ(ZoomFactor, 1);

  CursorBearingState = 0;
  CursorLocked = 1;
  Left({p.x + 10, p.y});
  EXPECT_EQ(window->Centre, centreBefore);
  EXPECT_EQ(ZoomFactor, 1);
  EXPECT_EQ(LevelRequest, -2);
}

TEST_F(MouseTest, ARightClickFirstAcknowledgesTheCrossTrackAlarmThenZoomsOut) {
  Open(4);
  AlarmActive = 1;
  XteAlarm = 1;
  Right(centre);
  EXPECT_EQ(AlarmAcknowledged, 1);
  EXPECT_EQ(ZoomFactor, 1);
  EXPECT_EQ(LevelRequest, -2);
  // The second click reaches the ordinary zoom out. At level 4 with zoom 1 and no nearer band with
  // data, the scale doubles and ZoomFactor becomes 0.5.
  Right(centre);
  EXPECT_EQ(ZoomFactor, 0.5) << "an acknowledged cross-track alarm lets the click through";
  EXPECT_EQ(AlarmActive, 1) << "the alarm stays";

  // Any other alarm is switched off by the click, and that is all it does.
  XteAlarm = 0;
  AlarmAcknowledged = 0;
  Right(centre);
  EXPECT_EQ(AlarmActive, 0);
  EXPECT_EQ(ZoomFactor, 0.5);
}

TEST_F(MouseTest, ARightClickEndsInfoModeAndReleasesAFrozenPicture) {
  Open(4);
  // A RedrawRequest of -2 is the frozen picture, and the click turns it into 1 so that drawing
  // resumes. With 0 nothing was frozen and the request stays 0. Both rounds can share one window
  // because this click does not zoom.
  for (int redraw : {-2, 0}) {
    InfoMode = 1;
    NoModalDialog = 0;
    CursorShapeRequest = 0;
    RedrawRequest = redraw;
    Right(centre);
    EXPECT_EQ(InfoMode, 0);
    EXPECT_EQ(NoModalDialog, 1);
    EXPECT_EQ(CursorShapeRequest, 1);
    EXPECT_EQ(RedrawRequest.load(), redraw == -2 ? 1 : 0);
    EXPECT_EQ(ZoomFactor, 1);
  }
}

// One right click drops the whole pick: both track modes and the mouse mode return to 0, the modal
// flag is given back and a new cursor shape is requested. The click is used up by this, so the
// zoom stays at 1.
TEST_F(MouseTest, ARightClickCancelsATrackPick) {
  Open(4);
  StoredObjectMode = 1;
  SplitTrackMode = 1;
  MouseMode = 13;
  NoModalDialog = 0;
  Right(centre);
  EXPECT_EQ(StoredObjectMode, 0);
  EXPECT_EQ(SplitTrackMode, 0);
  EXPECT_EQ(MouseMode, 0);
  EXPECT_EQ(NoModalDialog, 1);
  EXPECT_EQ(CursorShapeRequest, 1);
  EXPECT_EQ(ZoomFactor, 1);
}

// What the right click does in bearing mode depends on CursorBearingState. State 3 locks the line
// at the cursor, while state 2 makes a two-point route from the anchor to the cursor, with the id
// 0xffff, and ends bearing mode.
TEST_F(MouseTest, BearingModeRightClicksLockTheLineOrFollowAnAnchorToCursorRoute) {
  Open(4);
  BearingMode = 1;
  CursorBearingState = 3;
  const ui::Point p{centre.x + 25, centre.y + 25};
  Right(p);
  EXPECT_EQ(CursorLocked, 1);
  EXPECT_EQ(LockedCursorPosition, GeoAt(p));
  Move({p.x + 40, p.y});
  EXPECT_EQ(LockedCursorPosition, GeoAt(p)) << "the locked line no longer follows the mouse";
  EXPECT_EQ(ZoomFactor, 1);

  CursorLocked = 0;
  CursorBearingState = 2;
  // The anchor is needed in both forms: its chart position becomes the first route point's
  // longitude, and its client pixel becomes that point's windowX.
  BearingAnchor = GeoAt(centre);
  window->BearingStartPoint = {centre.x, centre.y};
  // The click copies this value into the first route point's indexDistance, which is checked
  // below.
  NewLegIndexDistance = 25;
  Right(p);
  EXPECT_EQ(BearingMode, 0);
  EXPECT_EQ(CursorBearingState, 0);
  EXPECT_EQ(ActiveRouteId.load(), 0xffff);
  EXPECT_EQ(RoutePointCount, 2);
  EXPECT_EQ(RouteActivationPending.load(), 1);
  EXPECT_EQ(RouteForward, 1);
  NavDataLock lock(NavDataMutex);
  EXPECT_EQ(RoutePoints[0].longitude, BearingAnchor.x);
  EXPECT_EQ(RoutePoints[0].windowX, centre.x);
  EXPECT_EQ(RoutePoints[1].longitude, GeoAt(p).x);
  EXPECT_EQ(RoutePoints[1].windowY, p.y);
  EXPECT_EQ(RoutePoints[0].indexDistance, 25u);
  EXPECT_GT(RoutePoints[0].legDistance, 0.0f);
  // The cursor is 25 pixels right of and 25 below the anchor, so the leg runs at about 135
  // degrees. The two limits leave room for the projection.
  EXPECT_GT(RoutePoints[0].legBearing, 90.0f) << "south-east of the anchor";
  EXPECT_LT(RoutePoints[0].legBearing, 180.0f);
}

TEST_F(MouseTest, AnAnchorToCursorRouteOnTheAnchorItselfHasOnePoint) {
  Open(4);
  BearingMode = 1;
  CursorBearingState = 2;
  Move(centre);
  // Copied from the cursor after the move, so that anchor and cursor are exactly equal. A point
  // equal to the first is not added, which leaves one instead of two.
  BearingAnchor = CursorPosition;
  window->EvRButtonDown(0, centre);
  EXPECT_EQ(RoutePointCount, 1);
}

TEST_F(MouseTest, TheVrmRightClickSetsTheRingFromTheMeasuredLine) {
  Open(4);
  const struct {
    double pixelsPerNm;
    float distance;
    int radius;
  } rows[] = {{8, 2.125, 0}, {20, 0.875, 87}, {100, 0.5, 50}, {10, 3.0, 100}};
  for (const auto& r : rows) {
    // The right click ends the mode and clears the bearing state, so each row has to set them
    // again.
    VrmMode = 1;
    CursorBearingState = 1;
    MouseMode = 2;
    PixelsPerNm = r.pixelsPerNm;
    MeasuredDistance = r.distance;
    Right(centre);
    EXPECT_EQ(VrmRadius, r.radius) << r.pixelsPerNm << " " << r.distance;
    EXPECT_EQ(VrmMode, 0);
    EXPECT_EQ(CursorBearingState, 0);
    EXPECT_EQ(MouseMode, 0);
  }
  EXPECT_EQ(ZoomFactor, 1);
}

// The reach is 12 pixels in both axes, so 12 and -12 hit and 13 misses. A target of kind 4 is
// found only while AIS targets are shown and one of kind 0 only while radar targets are shown, as
// the last two rows check with the wrong switch on.
TEST_F(MouseTest, ATargetWithinTwelvePixelsTakesTheClick) {
  const struct {
    int offset, kind;
    uint8_t radarShown, aisShown;
    bool taken;
  } rows[] = {{12, 4, 0, 1, true}, {13, 4, 0, 1, false}, {-12, 0, 1, 0, true}, {5, 4, 1, 0, false}, {5, 0, 0, 1, false}};
  for (const auto& r : rows) {
    Open(3);
    ShowRadarTargets = r.radarShown;
    ShowAisTargets = r.aisShown;
    {
      // The inner block lets go of the lock before the click, whose handler searches this table.
      NavDataLock lock(NavDataMutex);
      TargetTable[3].number = 7;
      TargetTable[3].kind = static_cast<uint8_t>(r.kind);
      TargetTable[3].windowPoint = {r.offset, -r.offset};
    }
    ZoomFactor = 1;
    SelectedTarget = -1;
    Left(centre);
    // A click taken by a target leaves the zoom at 1, and one that misses goes on to the ordinary
    // zoom in and makes it 2.
    EXPECT_EQ(ZoomFactor, r.taken ? 1 : 2) << r.offset << " kind " << r.kind;
    EXPECT_EQ(SelectedTarget, r.taken ? 3 : -1) << r.offset << " kind " << r.kind;
    EXPECT_EQ(window->TargetDialog != nullptr, r.taken) << "the target dialog shows the slot";
    // The dialog belongs to this row's window, so it is closed before that window is destroyed.
    CloseTargetDialog(window.get());
    window.reset();
    isam::CloseAllFiles();
  }
}

// Three waypoints lie 100 pixels apart with the middle one active, so index 0 is behind and index
// 2 ahead. The miss comes last because it zooms the chart, after which the pixel positions set up
// here would no longer match the view.
TEST_F(MouseTest, AWaypointClickSelectsItUnlessItLiesBehind) {
  Open(3);
  RouteEditState = 1;
  ActiveWaypoint = 1;
  SelectedWaypoint = 1;
  {
    NavDataLock lock(NavDataMutex);
    for (int i = 0; i < 3; ++i) {
      RoutePoints[i].windowX = centre.x + 100 * (i - 1);
      RoutePoints[i].windowY = centre.y;
    }
    RoutePointCount = 3;
  }
  // Six pixels off in both directions from the waypoint at +100 still counts as a hit.
  Left({centre.x + 106, centre.y - 6});
  EXPECT_EQ(SelectedWaypoint, 2);
  EXPECT_EQ(RedrawRequest.load(), 1);
  RedrawRequest = 0;
  Left({centre.x - 100, centre.y});
  EXPECT_EQ(SelectedWaypoint, 2) << "a waypoint already passed is not selected";
  EXPECT_EQ(ZoomFactor, 1) << "but the click is taken";
  Left({centre.x + 107, centre.y});
  EXPECT_EQ(ZoomFactor, 2) << "seven pixels off is no hit";
}

// With place names available and the hook returning 2, the click goes to the other program instead
// of the chart. The handed over point is in store units, longitude first, and CursorPosition
// itself is moved down to the same place.
TEST_F(MouseTest, AWaitingPlaceNameProgramGetsThePointNinePixelsLower) {
  Open(3);
  PlaceNamesAvailable = 1;
  _TGetActive = PlaceNameWaits;
  _TPut_Cursor = RecordPlaceNameCursor;
  const ui::Point p{centre.x + 10, centre.y + 10};
  Left(p);
  ASSERT_EQ(handedOver.size(), 1u);
  // Client y runs down, so adding 9 means lower on the screen. GeoAt is still valid after this
  // click because the view did not change.
  const chart::GeoPoint lower = GeoAt({p.x, p.y + 9});
  EXPECT_EQ(handedOver[0].first, chartwin::ChartUnitsToStore(lower.x));
  EXPECT_EQ(handedOver[0].second, chartwin::ChartUnitsToStore(lower.y));
  EXPECT_EQ(CursorPosition, lower);
  EXPECT_EQ(ZoomFactor, 1);
}

TEST_F(MouseTest, TheMiddleButtonCentresOnTheCursorAndParksThePointer) {
  Open(4);
  FollowShip = 1;
  const ui::Point p{centre.x - 80, centre.y + 60};
  // Has to be read before the click, which recentres the view that GeoAt converts with.
  const chart::GeoPoint there = GeoAt(p);
  Middle(p);
  EXPECT_EQ(FollowShip, 0);
  EXPECT_NEAR(window->Centre.x, there.x, 2);
  EXPECT_NEAR(window->Centre.y, there.y, 2);
  const ui::Point screen = window->ClientToScreen(centre);
  EXPECT_EQ(LastPointerMove().x, screen.x);
  EXPECT_EQ(LastPointerMove().y, screen.y);
}

// The first argument is the window that becomes active and the second the one that stops being
// active. Bit 0 of WindowFlags is set when this window comes first and cleared when it comes
// second. When it is neither, the bit keeps its value.
TEST_F(MouseTest, ActivationMarksTheActiveChild) {
  Open(4);
  ui::Window other(nullptr);
  window->EvMDIActivate(window.get(), &other);
  EXPECT_EQ(window->WindowFlags & 1u, 1u);
  window->EvMDIActivate(&other, nullptr);
  EXPECT_EQ(window->WindowFlags & 1u, 1u) << "another window's activation says nothing of this one";
  window->EvMDIActivate(&other, window.get());
  EXPECT_EQ(window->WindowFlags & 1u, 0u);
}

// Walks the type and id key from the first record and counts the symbols among all stored objects.
// Any result other than kOk ends the walk, so an empty file gives 0.
int SymbolCount() {
  int n = 0;
  TObjectRecord h;
  for (int rc = isam::FRSREC(kIdKeyTypeId, &h); rc == isam::kOk; rc = isam::NXTREC(kIdKeyTypeId, &h)) n += h.Type == kSymbol;
  return n;
}

TEST_F(MouseTest, APlacedSymbolIsStoredWithDepthZeroLeavingTheLiveDepthAndTheDeleteModeTakesItAway) {
  Open(4);
  {
    // A depth other than zero makes the test meaningful: the symbol must not pick up 12.5, and
    // storing it must not clear the live value either.
    NavDataLock lock(NavDataMutex);
    NavRecord.depth = 12.5f;
  }
  SymbolIndex = 3;
  SymbolColour = 2;
  SymbolDisplayOn = 1;  // the symbol command turns them on with the tool box
  window->PlacingSymbols = 1;
  const ui::Point p{centre.x + 30, centre.y + 30};
  Left(p);
  ASSERT_EQ(SymbolCount(), 1);
  EXPECT_EQ(ObjectBuffer.Length, 0) << "a hand-placed symbol has no depth";
  {
    // The depth bar and the recorded track points go on reading the sounder's depth.
    NavDataLock lock(NavDataMutex);
    EXPECT_EQ(NavRecord.depth, 12.5f);
  }
  EXPECT_EQ(ZoomFactor, 1);

  window->PlacingSymbols = 0;
  SymbolFilterByTime = SymbolFilterByColour = 0;
  // The walks take the symbols within the view the last paint saw.
  window->Invalidate(true);
  window->UpdateWindow();
  // In this mode a left click deletes the symbol under the cursor. The first click, 40 pixels to
  // the side, shows that a miss deletes nothing and is still kept from zooming.
  StoredObjectMode = 5;
  Left({p.x + 40, p.y});
  EXPECT_EQ(SymbolCount(), 1) << "nothing under the cursor there";
  Left(p);
  EXPECT_EQ(SymbolCount(), 0);
  EXPECT_EQ(ZoomFactor, 1);
}

// ObjectEditState says what is being picked, 3 for a line and 2 for a route, and the button
// decides what follows. For a line the left button goes on to mouse mode 4 and the right one to 0.
// For a route both end in mode 0, but the right button clears RouteForward.
TEST_F(MouseTest, APendingPickEndsWithTheClickAndTheModeFollowsTheButton) {
  struct Row {
    const char* what;
    bool left;
    int editState, mode, expectMode;
    bool routeForward;
  } rows[] = {
      {"left, a line for editing", true, 3, 10, 4, true},
      {"left, a route to run as stored", true, 2, 3, 0, true},
      {"right, a line", false, 3, 10, 0, true},
      {"right, a route to run reversed", false, 2, 3, 0, false},
  };
  for (const Row& r : rows) {
    window.reset();
    Open(4);
    ASSERT_NE(window->Database, nullptr);
    // A line west of the centre and a route east of it, each under a pixel of its own.
    const ui::Point lineAt{centre.x - 40, centre.y}, routeAt{centre.x + 40, centre.y - 30};
    // Stores an object as callers expect to find it: a header at the position of the first point,
    // with the point count, and then the points numbered from 1 under the same owner id.
    auto store = [&](uint16_t type, int32_t id, std::vector<ui::Point> pts) {
      TObjectRecord h{};
      h.Type = type;
      h.Id = id;
      h.Lat = chartwin::ChartUnitsToStore(GeoAt(pts[0]).y);
      h.Lon = chartwin::ChartUnitsToStore(GeoAt(pts[0]).x);
      h.Count = static_cast<uint16_t>(pts.size());
      h.Length = 10;
      h.Colour = 3;
      // The ids stay the same in all rows, so adding the header again fails. Returning here also
      // keeps the points from being written a second time.
      if (isam::ADDREC(kIdFile, &h) != isam::kOk) return;  // kept from the row before
      for (size_t k = 0; k < pts.size(); ++k) {
        PointBuffer = TPointRecord{};
        PointBuffer.OwnerId = id;
        PointBuffer.Number = static_cast<uint16_t>(k + 1);
        PointBuffer.Lat = chartwin::ChartUnitsToStore(GeoAt(pts[k]).y);
        PointBuffer.Lon = chartwin::ChartUnitsToStore(GeoAt(pts[k]).x);
        window->Database->WritePointRecord();
      }
    };
    // The line is clicked between its two end points, so the pick has to test the leg and not just
    // the points. The route is clicked on its middle point.
    store(kLine, 501, {{centre.x - 80, centre.y}, {centre.x - 10, centre.y}});
    store(kRoute, 502, {{centre.x + 40, centre.y - 80}, routeAt, {centre.x + 40, centre.y + 60}});
    LineDisplayOn = 1;
    // The results are cleared before the click, so that the row before cannot satisfy the checks
    // below.
    SelectedLineId = 0;
    ActiveRouteId = 0;
    RouteActivationPending = 0;
    RouteForward = 1;
    ObjectPicked = 0;
    ObjectEditState = r.editState;
    MouseMode = r.mode;
    CursorShapeRequest = 0;
    RedrawRequest = 0;
    const ui::Point at = r.editState == 3 ? lineAt : routeAt;
    if (r.left) Left(at);
    else Right(at);
    if (r.editState == 3) {
      EXPECT_EQ(SelectedLineId, 501) << r.what;
    } else {
      EXPECT_EQ(ActiveRouteId, 502) << r.what;
      EXPECT_EQ(RouteActivationPending, 1) << r.what;
      EXPECT_EQ(RouteForward, r.routeForward ? 1 : 0) << r.what;
    }
    EXPECT_EQ(ObjectEditState, 0) << r.what;
    EXPECT_EQ(MouseMode, r.expectMode) << r.what;
    EXPECT_EQ(CursorShapeRequest, 1) << r.what;
    EXPECT_EQ(RedrawRequest.load(), 1) << r.what;
    EXPECT_EQ(ZoomFactor, 1) << r.what << ": a pick neither zooms in nor out";
  }
}

// The first click picks the symbol and ties the bearing line to it, and the second puts it down.
// The record keeps its id but takes the new position and the symbol and colour currently chosen.
TEST_F(MouseTest, TheChangeModeMovesASymbolWithTwoClicksAndTheBearingLineBetween) {
  Open(4);
  SymbolFilterByTime = SymbolFilterByColour = 0;
  SymbolIndex = 3;
  SymbolColour = 2;
  SymbolDisplayOn = 1;  // the symbol command turns them on with the tool box
  window->PlacingSymbols = 1;
  const ui::Point from{centre.x + 30, centre.y + 30}, to{centre.x - 50, centre.y + 10};
  Left(from);
  window->PlacingSymbols = 0;
  // Repaints so that the stored symbol lies within the view that the pick searches.
  window->Invalidate(true);
  window->UpdateWindow();
  TObjectRecord before{};
  ASSERT_EQ(isam::FRSREC(kIdKeyTypeId, &before), isam::kOk);

  ChangeSymbolMode = 1;
  NewLegIndexDistance = 40;
  // These differ from the 3 and 2 the symbol was placed with, so the record shows whether the
  // change took them over: Count becomes 7 and Colour 4.
  SymbolIndex = 7;
  SymbolColour = 4;
  Left(from);
  EXPECT_EQ(ChangeObjectId, before.Id);
  EXPECT_EQ(CursorBearingState, 2) << "the bearing line follows the cursor from the symbol";
  EXPECT_EQ(BearingAnchor, StoreToChart(before.Lat, before.Lon));
  // The start point is worked out from the stored position, so rounding may shift it by a pixel
  // from the place clicked.
  EXPECT_NEAR(window->BearingStartPoint.x, from.x, 1);
  EXPECT_NEAR(window->BearingStartPoint.y, from.y, 1);
  // One point, however it is named: the overlays read it as overlay point 2.
  EXPECT_EQ(window->OverlayPoints[2], window->BearingStartPoint);
  EXPECT_EQ(window->OverlayPoints[3], window->BearingCursorPoint);
  // The index distance is set to 0 while the line is used for the move, and the second click
  // brings back the 40.
  EXPECT_EQ(NewLegIndexDistance, 0);

  // GeoAt gives the same result before and after this click, because neither of the two clicks
  // moves or zooms the chart.
  Left(to);
  TObjectRecord after{};
  ASSERT_EQ(isam::FRSREC(kIdKeyTypeId, &after), isam::kOk);
  EXPECT_EQ(after.Id, before.Id);
  EXPECT_EQ(after.Lat, chartwin::ChartUnitsToStore(GeoAt(to).y));
  EXPECT_EQ(after.Lon, chartwin::ChartUnitsToStore(GeoAt(to).x));
  EXPECT_EQ(after.Colour, 4);
  EXPECT_EQ(after.Count, 7);
  EXPECT_EQ(ChangeObjectId, 0);
  EXPECT_EQ(CursorBearingState, 0);
  EXPECT_EQ(NewLegIndexDistance, 40);
  EXPECT_EQ(ObjectPicked, 0);
  EXPECT_EQ(RedrawRequest.load(), 1);
  EXPECT_EQ(ZoomFactor, 1);
}

// The resize itself just leaves two requests, one to recentre and one to redraw. StartState does
// not reset RecentreRequest, so the test clears it before and after.
TEST_F(MouseTest, AResizeAsksTheTimerToRecentre) {
  Open(4);
  RecentreRequest = 0;
  window->EvSize(0, {500, 400});
  EXPECT_EQ(RecentreRequest, 1);
  EXPECT_EQ(RedrawRequest.load(), 1);
  RecentreRequest = 0;
}

// The chart window over a fixture cell with a lit buoy at its centre.
class MouseChartTest : public MouseTest {
 protected:
  void SetUp() override {
    MouseTest::SetUp();
    chart::SetChartCacheFolder(tmp_.sub("cache"));
    const char* g = std::getenv("FEROLUND_GSHHG");
    hadGshhg_ = g != nullptr;
    // Copied into a string because the setenv below may invalidate the pointer that getenv
    // returned. hadGshhg_ separately tells a variable that was unset from one that was empty.
    if (g) savedGshhg_ = g;
    setenv("FEROLUND_GSHHG", tmp_.sub("no-coastlines").c_str(), 1);
    const std::string root = tmp_.sub("charts");
    {
      // The block closes the cell file before the chart database is built over its folder.
      charttest::S57Cell c(root + "/NO4MOUSE.000", 4, 90000);
      ASSERT_TRUE(c.ok());
      c.area("M_COVR", {{9.9, 58.9}, {10.1, 58.9}, {10.1, 59.1}, {9.9, 59.1}}, {{"CATCOV", "1"}});
      // The buoy is written first and takes the next id, so the light that follows gets the one
      // after it. The buoy needs that number as its link before the light exists.
      const int light = c.nextId() + 1;
      c.point("BOYLAT", {10.0, 59.0}, {{"OBJNAM", "Midtskjaer"}, {"COLOUR", "3"}, {"BOYSHP", "2"}}, {light});
      c.point("LIGHTS", {10.0, 59.0}, {{"COLOUR", "3"}, {"LITCHR", "2"}, {"SIGPER", "6"}});
      ASSERT_TRUE(c.ok());
      c.close();
    }
    dict_ = std::make_unique<chart::TCm93Dictionary>("CM93Dictionary", "");
    db_ = std::make_unique<chart::TCm93Db>(*dict_, root.c_str(), 64u << 20, "");
    chartwin::SetChartEngine(db_.get(), nullptr);
    // The presenter replaces the information dialog and records what would have been shown. It
    // captures this fixture, so TearDown has to put the previous one back.
    previousPresenter_ = chartwin::SetObjectInfoPresenter(
        [this](TMapWindow&, ui::Point screen, std::unique_ptr<TObjInfo> root) {
          shownAt = screen;
          // Read at the moment of showing, since the flag may change again once the presenter
          // returns.
          modalWhenShown = NoModalDialog;
          shown = std::move(root);
        });
    for (int i = 0; i < 3; ++i) {
      keptRects_[i] = LightSelectRect[i];
      keptButtons_[i] = LightSelectOn[i];
      LightSelectRect[i] = {0, 0, 0, 0};
      LightSelectOn[i] = 0;
    }
  }
  // The order matters: the chart engine is unhooked before db_ is freed, and db_ goes before the
  // dictionary it was built with. The light selections and the environment variable are
  // process-wide, so they get their old values back.
  void TearDown() override {
    for (int i = 0; i < 3; ++i) {
      LightSelectRect[i] = keptRects_[i];
      LightSelectOn[i] = keptButtons_[i];
    }
    chartwin::SetObjectInfoPresenter(std::move(previousPresenter_));
    MouseTest::TearDown();
    chartwin::SetChartEngine(nullptr, nullptr);
    db_.reset();
    dict_.reset();
    chart::SetChartCacheFolder("");
    if (hadGshhg_) setenv("FEROLUND_GSHHG", savedGshhg_.c_str(), 1);
    else unsetenv("FEROLUND_GSHHG");
  }

  std::unique_ptr<TObjInfo> shown;
  ui::Point shownAt{};
  // Stays -1 until the presenter has run, so that it cannot be mistaken for a flag value of 0 or
  // 1.
  int modalWhenShown = -1;

 private:
  charttest::TempDir tmp_;
  std::unique_ptr<chart::TCm93Dictionary> dict_;
  std::unique_ptr<chart::TCm93Db> db_;
  chartwin::ObjectInfoPresenter previousPresenter_;
  chart::GeoRect keptRects_[3];
  uint8_t keptButtons_[3] = {};
  std::string savedGshhg_;
  bool hadGshhg_ = false;
};

// A light chosen in the information tree is drawn over the composed chart picture; another
// object leaves the picture alone.
TEST_F(MouseChartTest, ALightChosenInTheInformationIsHighlightedOnTheChart) {
  ResetChartPaletteForTesting();
  LoadPaletteFile((std::string(FEROLUND_SOURCE_DIR) + "/demo").c_str());
  Open(4);
  window->Invalidate(true);
  window->UpdateWindow();
  ASSERT_NE(ChartMemDC, nullptr);
  InfoMode = 1;
  Left(centre);
  ASSERT_NE(shown, nullptr);
  // The tree holds the coverage at the root, the buoy below it and the light below the buoy. This
  // raw pointer is owned by the tree, so shown must stay alive while it is used.
  chart::GdbObject* light = shown->Children.at(0)->Children.at(0)->Object.get();
  ASSERT_EQ(light->classCode(), 86);
  ChartMemDC->Flush();
  // A deep copy, since the surface itself is drawn on later. The flush before it makes sure that
  // pending drawing is already in the picture.
  const QImage before = ChartMemDC->Surface()->copy();
  window->HighlightChartObject(shown->Object.get());  // the coverage: not a light
  ChartMemDC->Flush();
  EXPECT_EQ(ChartMemDC->Surface()->copy(), before);
  window->HighlightChartObject(light);
  ChartMemDC->Flush();
  const QImage after = ChartMemDC->Surface()->copy();
  EXPECT_NE(after, before) << "the light is drawn over the chart";
  InfoMode = 0;
  window.reset();
  ResetChartPaletteForTesting();
}

TEST_F(MouseChartTest, AnInfoModeClickShowsTheObjectsUnderTheCursor) {
  Open(4);
  InfoMode = 1;
  Left(centre);
  ASSERT_NE(shown, nullptr);
  ASSERT_NE(shown->Object, nullptr);
  EXPECT_EQ(shown->Object->classCode(), chartwin::kCoverageClass);
  ASSERT_EQ(shown->Children.size(), 1u);
  EXPECT_NE(shown->Children[0]->Name.find("Midtskjaer"), std::string::npos);
  ASSERT_EQ(shown->Children[0]->Children.size(), 1u);
  EXPECT_EQ(shown->Children[0]->Children[0]->Object->classCode(), 86);
  EXPECT_EQ(modalWhenShown, 0) << "the dialog runs modally";
  const ui::Point screen = window->ClientToScreen(centre);
  EXPECT_EQ(shownAt.x, screen.x);
  EXPECT_EQ(shownAt.y, screen.y);
  EXPECT_EQ(ZoomFactor, 1);

  // Off the cell nothing is shown.
  shown.reset();
  // The cell reaches just 0.1 degree to either side of the centre, so at this scale a point 200
  // pixels away lies well outside it.
  window->SetChartScale(2000000.0);
  Left({centre.x + 200, centre.y});
  EXPECT_EQ(shown, nullptr);
}

// LightSelectOn keeps the button that selected the light, 0 for left and 1 for right. A click with
// the other button changes the value, and one with the same button empties the rectangle, which
// removes the selection. Mode 2 works even in the day colour scheme that StartState sets.
TEST_F(MouseChartTest, ClicksOnALightSelectAndDeselectItsSectors) {
  Open(4);
  LightSectorsMode = 2;
  Left(centre);
  EXPECT_EQ(shown, nullptr) << "not in information mode";
  EXPECT_NE(LightSelectRect[2], (chart::GeoRect{0, 0, 0, 0}));
  EXPECT_EQ(LightSelectOn[2], 0);
  EXPECT_EQ(RedrawRequest.load(), 1);
  EXPECT_EQ(ZoomFactor, 1) << "the click went to the light";
  Right(centre);
  EXPECT_EQ(LightSelectOn[2], 1) << "the other button takes it over";
  Right(centre);
  EXPECT_EQ(LightSelectRect[2], (chart::GeoRect{0, 0, 0, 0})) << "the same button again removes it";
  EXPECT_EQ(ZoomFactor, 1);

  // By day the sectors are only selectable with the daylight option, and the click zooms.
  LightSectorsMode = 1;
  ColourScheme = 0;
  Left(centre);
  EXPECT_EQ(ZoomFactor, 2);
}

TEST_F(MouseChartTest, TheMiddleButtonOnALightDoesNotMoveTheChart) {
  Open(4);
  // By day the light is found under the cursor only with this option on.
  LightsOnDayChart = 1;
  const chart::GeoPoint before = window->Centre;
  ASSERT_EQ(window->LightBox, nullptr);
  Middle({centre.x + 1, centre.y});
  EXPECT_EQ(window->Centre, before);
  EXPECT_EQ(InfoState, 0);
  ASSERT_NE(window->LightBox, nullptr) << "the light's box opens";
  EXPECT_TRUE(window->LightBox->IsWindow());
  EXPECT_NE(window->LightBox->Character.GetText().find_first_not_of(" "), std::string::npos) << "its characteristic";
  // The heartbeat closes it after ten seconds (50 half ticks).
  ViewSettled = 1;
  // The two loops bracket the moment of closing: the box must outlast 100 ticks and be gone after
  // 104.
  for (int tick = 0; tick < 100; ++tick) window->EvTimer(1);
  EXPECT_NE(window->LightBox, nullptr);
  for (int tick = 0; tick < 4; ++tick) window->EvTimer(1);
  EXPECT_EQ(window->LightBox, nullptr);
  Middle({centre.x + 150, centre.y});
  EXPECT_NE(window->Centre, before) << "away from the light the chart is centred on the cursor";
}

}  // namespace

namespace {

TEST_F(MouseTest, AMoveMeasuresBearingAndDistanceFromTheShipForTheBars) {
  Open(4);
  {
    NavDataLock lock(NavDataMutex);
    OwnPosition = MainView.WindowToGeo({0, 0});
  }
  // The ship sits at the origin of window coordinates, which is the same place as OwnPosition
  // above, so an offset from the centre is also the offset from the ship.
  OwnWindowPoint = {0, 0};
  PixelsPerNm = 100.0;
  GpsAlive = 1;
  BearingBarOn = 1;
  window->PathPointCounter = 0;
  // Offsets are in window coordinates with y up, so 0,-100 is below the ship and bears 180. The
  // call to Move turns y round for the client point.
  const struct { ui::Point offset; double bearing; } cases[] = {
      {{100, 0}, 90.0}, {{0, -100}, 180.0}, {{-100, 0}, 270.0}, {{0, 100}, 0.0}};
  for (const auto& c : cases) {
    Move({centre.x + c.offset.x, centre.y - c.offset.y});
    // Brings the difference into the range -180 to 180, so that north does not fail at the wrap:
    // 359.5 against 0 gives 899.5, then 179.5, then -0.5.
    const double off = std::fmod(CursorBearing - c.bearing + 540.0, 360.0) - 180.0;
    EXPECT_NEAR(off, 0.0, 1.0) << "cursor at " << c.offset.x << "," << c.offset.y;
    EXPECT_GT(CursorDistance, 0.0);
  }
  // StartState does not cover these globals, so they are put back here for the tests that follow.
  GpsAlive = 0;
  BearingBarOn = 0;
  CursorBearing = 0;
}

}  // namespace

namespace {

// A click on a tide station shown on the chart opens that station's tides dialog; a click
// elsewhere does not.
TEST_F(MouseTest, AClickOnATideStationOpensItsTidesDialog) {
  tidetest::TempDir dir;
  tidetest::FixtureStation s;
  s.name = "Fixture Havn";
  s.latitude = 59.0;
  s.longitude = 10.0;
  const std::string file = dir.path() + "/fixture.tcd";
  ASSERT_TRUE(tidetest::WriteFixture(file, {s}));
  ASSERT_EQ(TD_LoadDataFiles(file.c_str()), 0);
  Open(4);
  TideState = 2;
  // Computed anew at each use, because the first click recentres and zooms the chart and so moves
  // the station on the screen.
  auto station = [&] {
    const chart::Point w = MainView.GeoToWindow({chart::deg2nrm(10.0), chart::deg2nrm(59.0)});
    return ui::Point{centre.x + w.x, centre.y - w.y};
  };
  Left({station().x + 100, station().y});  // an ordinary click: the chart zooms in
  EXPECT_EQ(ShownTideStationDialog(), nullptr);
  // A click a pixel or two off the station still counts as on it.
  Left({station().x + 2, station().y + 1});
  ASSERT_NE(ShownTideStationDialog(), nullptr);
  EXPECT_TRUE(ShownTideStationDialog()->IsWindow());

  // One curve at a time: the set-up dialog's AUTO, at the station, takes the place of the
  // clicked one, and a click takes the place of AUTO's.
  ui::WindowRef<ui::Window> clicked = ShownTideStationDialog();
  // With a live position exactly at the station, AUTO has to choose the same station as the click
  // did.
  GpsAlive = 1;
  OwnPosition = {chart::deg2nrm(10.0), chart::deg2nrm(59.0)};
  resources::RegisterAll();  // the set-up dialog's template
  {
    ui::ScriptedDialogs setUp;
    // Runs in place of the user when the set-up dialog opens: it brings up the page that holds the
    // AUTO button and then presses it.
    setUp.Push([](ui::Dialog& d) {
      auto& tools = static_cast<TToolDlg&>(d);
      tools.Tabs().Choose(TToolDlg::PageOfControl(TToolDlg::kTideAuto));
      tools.PressButton(TToolDlg::kTideAuto);
    });
    window->DispatchCommand(136);
    ASSERT_EQ(setUp.shown.size(), 1u);
  }
  // The reference turns null when its window is destroyed, so this shows that the clicked dialog
  // is gone and not merely covered by the new one.
  EXPECT_EQ(clicked.get(), nullptr);
  ui::WindowRef<ui::Window> automatic = ShownTideStationDialog();
  ASSERT_NE(automatic.get(), nullptr);
  Left({station().x + 2, station().y + 1});
  EXPECT_EQ(automatic.get(), nullptr);
  EXPECT_NE(ShownTideStationDialog(), nullptr);
  GpsAlive = 0;
  // The chart window and its tides dialog go before TD_DoneTides releases the tide data they were
  // showing.
  window.reset();
  EXPECT_EQ(ShownTideStationDialog(), nullptr) << "it goes with the chart window";
  TideState = 0;
  TD_DoneTides();
}

}  // namespace
