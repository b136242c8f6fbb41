// Route following on real geometry: distance and bearing, activation, arrival circle and
// bisector line, cross-track error and its alarm, and the alarm line on a serial slot.
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "navio/NmeaOutput.h"
#include "platform/chart/Geodesy.h"
#include "platform/serial/FakePort.h"
#include "platform/serial/SerialPort.h"
#include "routes/RouteFollowing.h"
#include "tests/navio/NavTestSupport.h"

namespace {

// Converts degrees to radians: chart::DPC takes its bearing in radians, while the tests state
// bearings in degrees.
constexpr double kRad = 0.017453292519943295;

// Longitude comes first, then latitude, both in degrees. Swapping them still compiles, and Deg(60,
// 5) is a quite different place from Deg(5, 60).
chart::GeoPoint Deg(double lon, double lat) { return {chart::deg2nrm(lon), chart::deg2nrm(lat)}; }
// The point at a true bearing (degrees) and distance (Nm) from p.
chart::GeoPoint From(chart::GeoPoint p, double bearingDeg, double nm) { return chart::DPC(p, bearingDeg * kRad, nm); }

// The fake port handed to the serial layer shares this state, so a test can still read the line
// after giving the port away. SetUp makes a new state each time, and a break left on by one test
// can't show in the next.
std::shared_ptr<serial::FakePort::State> g_alarmPort;

// Plain globals, so that the hooks can be lambdas without captures. Reset zeroes the two counters
// but not g_barBearing, which means something only once the bars hook has run.
int g_deletes = 0;
int g_barRefreshes = 0;
float g_barBearing = 0;

// Fixture that drives the route code through its globals. A test fills the rows with SetRoute,
// picks the active waypoint with Activate, then feeds positions with Fix and reads the resulting
// flags, distances and alarm line. The order matters: Activate works on the rows already stored,
// and it also starts the alarm hold-off, which alarm tests set back to 0 before their first Fix.
class RouteFollowing : public navtest::NavTest {
 protected:
  void SetUp() override {
    navtest::NavTest::SetUp();
    g_alarmPort = std::make_shared<serial::FakePort::State>();
    serial::ClearDeviceOverrides();
    serial::SetDeviceOverride(6, "fake:alarm");
    // The opener ignores the device it is asked for and gives every port the same shared state. It
    // has to be installed before OpenCommPort, which would otherwise not get the fake.
    serial::SetPortOpener([](const std::string&, std::string*, int*) -> std::unique_ptr<serial::Port> {
      return std::make_unique<serial::FakePort>(g_alarmPort);
    });
    // Slot 5 is opened on COM6, the device number overridden above. AlarmPort names the slot, not
    // the COM number.
    ASSERT_TRUE(OpenCommPort(5, "COM6:4800,N,8,1"));
    AlarmPort = 5;
    Reset();
  }
  // Puts the opener, overrides and route globals back, because they outlive the fixture object and
  // would otherwise carry over into later tests of the same process.
  void TearDown() override {
    navtest::NavTest::TearDown();
    serial::SetPortOpener(nullptr);
    serial::ClearDeviceOverrides();
    Reset();
  }
  // Covers only what is listed. The rows and their count, RouteEditState, RouteActivationPending
  // and the RMB and APB tick settings are left alone, so a test that changes the pending flag or
  // the ticks puts them back itself.
  static void Reset() {
    ActiveWaypoint = 0;
    OwnPosInserted = 0;
    WaypointDistance = WaypointBearing = 0;
    CrossTrackError = 0;
    ActiveIndexDistance = 0;
    ArrivedInCircle = PassedBisector = 0;
    SendRouteFlag = ArrivalAlarm = XteAlarm = AlarmActive = AlarmAcknowledged = 0;
    RouteAlarmHoldOff = 0;
    StoredObjectMode = 0;
    DeleteRouteHook = nullptr;
    RouteBarsRefreshHook = nullptr;
    SelectedWaypoint = -1;
    RouteReloadPending = 0;
    RedrawRequest = 0;
    ChartBand = 3;
    MainWindowVisible = 1;
    ArrivalRadius = 10;  // 0.1 Nm
    LaneDisplayMode = 1;
    ArrivalAlarmOn = XteAlarmOn = 0;
    NmeaOutRte = 0;
    g_deletes = g_barRefreshes = 0;
  }
  // Rows with legs as the stored-object drawing computes them; every leg has the lane.
  static void SetRoute(const std::vector<chart::GeoPoint>& points, uint32_t lane = 0) {
    // Rows are written under the navigation data lock, as in Row. ActiveWaypoint and
    // OwnPosInserted are not touched here: after a second SetRoute they keep their old values
    // until Activate or the test sets them.
    NavDataLock lock(NavDataMutex);
    RoutePointCount = static_cast<int32_t>(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
      TWaypoint& w = RoutePoints[i];
      w = TWaypoint{};
      w.longitude = points[i].x;
      w.latitude = points[i].y;
      // A marker rather than a real position: row i gets 100 + i, so a test can tell which
      // original row it is looking at after rows have moved.
      w.windowX = 100 + static_cast<int32_t>(i);
      w.forward = 1;
      // A leg belongs to the row it starts from, so the last row has no leg and gets no lane. With
      // three rows and lane 30 the rows hold 30, 30, 0.
      w.indexDistance = i + 1 < points.size() ? lane : 0;
    }
    for (size_t i = 0; i + 1 < points.size(); ++i) {
      double d = 0, b = 0;
      RangeBearing(d, b, points[i], points[i + 1]);
      RoutePoints[i].legDistance = static_cast<float>(d);
      RoutePoints[i].legBearing = static_cast<float>(b);
    }
    ActiveRouteId = 7;
  }
  static chart::GeoPoint Row(int i) {
    NavDataLock lock(NavDataMutex);
    return {RoutePoints[i].longitude, RoutePoints[i].latitude};
  }
  // Activation as the timer runs it for a fix at p.
  static void Activate(chart::GeoPoint p, bool gps = true) {
    // ActivateRoute takes no arguments and reads the fix from these globals, so both are set
    // before the call.
    OwnPosition = p;
    GpsAlive = gps ? 1 : 0;
    ActivateRoute();
  }
  // GpsAlive stays as the last Activate left it; only the position changes.
  static void Fix(chart::GeoPoint p) {
    OwnPosition = p;
    FollowRoute();
  }
  // The alarm is signalled as a break condition on the serial line. The port's state has its own
  // mutex, so the flag is read under it.
  static bool AlarmLine() {
    std::lock_guard<std::mutex> lock(g_alarmPort->mutex);
    return g_alarmPort->breakOn;
  }
};

// ------------------------------------------------------------------ distance and bearing

TEST_F(RouteFollowing, RangeBearingDirections) {
  // At 10 N one degree of longitude is 60 * cos 10 = 59.088 Nm. The bearing there is still exactly
  // 270, where a great circle would start out slightly north of west. The date line cases fail if
  // longitudes are subtracted without wrapping, since 179.5 to -179.5 must count as 1 degree, not
  // 359.
  struct Case {
    const char* what;
    chart::GeoPoint from, to;
    double bearing, bearingTolerance, distance, distanceTolerance;
  } cases[] = {
      {"due north is 360, not 0", Deg(5, 60), Deg(5, 61), 360.0, 1e-9, 60.0, 1e-5},
      {"due south", Deg(5, 61), Deg(5, 60), 180.0, 1e-9, 60.0, 1e-5},
      {"east on the equator", Deg(10, 0), Deg(11, 0), 90.0, 1e-9, 60.0, 1e-5},
      {"west on the equator", Deg(11, 0), Deg(10, 0), 270.0, 1e-9, 60.0, 1e-5},
      {"east across 180 degrees", Deg(179.5, 0), Deg(-179.5, 0), 90.0, 1e-9, 60.0, 1e-5},
      {"west across 180 degrees", Deg(-179.5, 10), Deg(179.5, 10), 270.0, 1e-9, 59.088, 0.001},
      {"north-east across 180 degrees", Deg(179.9, -20), Deg(-179.9, -19.8), 43.255, 0.001, 16.472, 0.001},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    double d = -1, b = -1;
    RangeBearing(d, b, c.from, c.to);
    EXPECT_NEAR(b, c.bearing, c.bearingTolerance);
    EXPECT_NEAR(d, c.distance, c.distanceTolerance);
  }
}

TEST_F(RouteFollowing, RangeBearingOfEqualPointsKeepsTheBearing) {
  // Two equal points have no direction, so the distance is written and the bearing argument keeps
  // what the caller had in it. The start value of 123 shows that it is left alone.
  double d = -1, b = 123.0;
  RangeBearing(d, b, Deg(5, 60), Deg(5, 60));
  EXPECT_EQ(d, 0.0);
  EXPECT_EQ(b, 123.0);
}

// ------------------------------------------------------------------ activation

TEST_F(RouteFollowing, ActivationBehindTheFirstWaypointPutsTheShipInFront) {
  SetRoute({Deg(5, 60), Deg(5, 60.5), Deg(6, 60.5)}, 30);
  NmeaOutRte = 1;
  const chart::GeoPoint ship = Deg(5.02, 59.8);
  Activate(ship);
  EXPECT_EQ(RoutePointCount, 4);
  EXPECT_EQ(OwnPosInserted, 1);
  EXPECT_EQ(ActiveWaypoint, 1);
  EXPECT_EQ(Row(0), ship);
  EXPECT_EQ(Row(1), Deg(5, 60));
  EXPECT_EQ(Row(3), Deg(6, 60.5));
  // The leg from the ship to the first waypoint is new and gets no lane. The unary plus passes the
  // value as a copy instead of a reference into the row.
  EXPECT_EQ(+RoutePoints[0].indexDistance, 0u);
  EXPECT_EQ(+RoutePoints[1].indexDistance, 30u);  // the route's own legs move with their rows
  EXPECT_EQ(+RoutePoints[1].windowX, 100);
  double d = 0, b = 0;
  RangeBearing(d, b, ship, Deg(5, 60));
  EXPECT_FLOAT_EQ(+RoutePoints[0].legDistance, static_cast<float>(d));
  EXPECT_FLOAT_EQ(+RoutePoints[0].legBearing, static_cast<float>(b));
  EXPECT_EQ(RouteEditState.load(), 1);
  EXPECT_EQ(RouteAlarmHoldOff, 5);
  // The last of the four rows, counted after the ship's row went in.
  EXPECT_EQ(SelectedWaypoint, 3);
  EXPECT_EQ(SendRouteFlag, 1);
  EXPECT_EQ(RedrawRequest.load(), 1);
}

TEST_F(RouteFollowing, ActivationCases) {
  // With a fix, the nearest row is not simply taken. At 60.2 N the ship is 12 Nm past row 0 and 18
  // Nm short of row 1, yet row 1 becomes active because row 0 already lies behind. Without a fix
  // the nearest row stands, even row 0, and no ship row is inserted.
  struct Case {
    const char* what;
    chart::GeoPoint ship;
    bool gps;
    int active, count;
  } cases[] = {
      {"between the first and second waypoint", Deg(5.01, 60.2), true, 1, 3},
      {"near the second waypoint", Deg(5.01, 60.45), true, 1, 3},
      {"near the last waypoint", Deg(5.9, 60.52), true, 2, 3},
      {"without a fix the nearest row even when it is the first", Deg(5.02, 59.8), false, 0, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetRoute({Deg(5, 60), Deg(5, 60.5), Deg(6, 60.5)});
    ArrivalAlarm = XteAlarm = 1;
    AlarmActive = 1;
    Activate(c.ship, c.gps);
    EXPECT_EQ(ActiveWaypoint, c.active);
    EXPECT_EQ(RoutePointCount, c.count);
    EXPECT_EQ(OwnPosInserted, 0);
    EXPECT_EQ(ArrivalAlarm, 0);
    EXPECT_EQ(XteAlarm, 0);
    EXPECT_EQ(AlarmActive, 1);  // the alarm itself is the timer's
    EXPECT_EQ(SendRouteFlag, 0);  // no route output configured
  }
}

TEST_F(RouteFollowing, OfTwoRowsAtTheSameDistanceTheLowerOne) {
  // Rows 1 and 2 lie exactly symmetric either side of the ship, row 0 farther away.
  const chart::GeoPoint ship = Deg(5, 60);
  // The offsets are in the chart's own units, equal and opposite, so the two distances tie without
  // rounding from degrees. With gps false, nearness alone decides.
  SetRoute({Deg(5, 61), {ship.x + 1000000, ship.y}, {ship.x - 1000000, ship.y}});
  Activate(ship, false);
  EXPECT_EQ(ActiveWaypoint, 1);
}

TEST_F(RouteFollowing, APendingDeletePickDeletesTheRouteInstead) {
  SetRoute({Deg(5, 60), Deg(5, 60.5)});
  StoredObjectMode = 2;
  DeleteRouteHook = [] { ++g_deletes; };
  // Set by hand, since Reset leaves it and an ordinary activation ends with 1. Still finding 0
  // afterwards shows that the delete path returned before the normal activation work.
  RouteEditState = 0;
  Activate(Deg(5.02, 59.8));
  EXPECT_EQ(g_deletes, 1);
  EXPECT_EQ(RouteEditState.load(), 0);
  EXPECT_EQ(RoutePointCount, 2);
  EXPECT_EQ(RouteAlarmHoldOff, 0);
}

TEST_F(RouteFollowing, ASingleWaypointIsSteeredToFromTheShip) {
  SetRoute({Deg(5, 60)});
  {
    NavDataLock lock(NavDataMutex);
    RoutePoints[1] = TWaypoint{};  // whatever the unused row holds
  }
  const chart::GeoPoint ship = Deg(5, 59.9);
  Activate(ship);
  ASSERT_EQ(RoutePointCount, 2);
  EXPECT_EQ(ActiveWaypoint, 1);
  EXPECT_EQ(Row(0), ship);
  EXPECT_EQ(Row(1), Deg(5, 60));
  // 0.05 degrees of latitude short is 3.0 Nm. The 0.01 degrees east adds about 0.3 Nm sideways,
  // which lengthens the distance only to about 3.015.
  Fix(Deg(5.01, 59.95));
  EXPECT_NEAR(WaypointDistance, 3.0, 0.05);
  EXPECT_LT(CrossTrackError, 0);  // east of the northbound leg: steer left
}

TEST_F(RouteFollowing, NoRowsFollowNothing) {
  SetRoute({});
  // A stale index with no rows behind it: neither activation nor following may use it to read a
  // waypoint.
  ActiveWaypoint = 3;
  Activate(Deg(5, 60));
  EXPECT_EQ(RoutePointCount, 0);
  EXPECT_EQ(SelectedWaypoint, -1);
  Fix(Deg(5, 60.1));
  EXPECT_EQ(WaypointDistance, 0);
}

// ------------------------------------------------------------------ waypoint reached

TEST_F(RouteFollowing, StraightRoutePassesAtTheBeam) {
  SetRoute({Deg(5, 60), Deg(5, 60.5), Deg(5, 61)});
  // Radius 0 can be reached only exactly on the waypoint, so in this test just the bisector line
  // can advance the route.
  ArrivalRadius = 0;
  Activate(Deg(5, 60.1));
  ASSERT_EQ(ActiveWaypoint, 1);
  const chart::GeoPoint wp = Deg(5, 60.5);
  Fix(From(wp, 185, 0.2));  // still short of the waypoint, west of the track
  EXPECT_EQ(ActiveWaypoint, 1);
  EXPECT_EQ(PassedBisector, 0);
  Fix(From(wp, 91, 0.2));  // abeam, just short: the waypoint bears 271
  EXPECT_EQ(PassedBisector, 0);
  EXPECT_EQ(ActiveWaypoint, 1);
  Fix(From(wp, 89, 0.2));  // the waypoint bears 269: more than 90 off the course
  EXPECT_EQ(PassedBisector, 1);
  EXPECT_EQ(ArrivedInCircle, 0);
  EXPECT_EQ(ActiveWaypoint, 2);
  EXPECT_NEAR(WaypointDistance, 29.9, 0.1);  // measured to the new waypoint
}

TEST_F(RouteFollowing, LegsEitherSideOfNorthShareTheRightBisector) {
  // In on 350, out on 010: the bisector runs east-west through the waypoint.
  const chart::GeoPoint wp = Deg(5, 60);
  // A plain average of 350 and 10 gives 180, the reverse of the true mean course of 0, and would
  // swap the near and far sides of the line. The later fix on 080 at 0.3 Nm lies only 0.3 * cos 80
  // = 0.05 Nm north of it, yet must count as passed.
  SetRoute({From(wp, 170, 5), wp, From(wp, 10, 5)});
  ASSERT_NEAR(RoutePoints[0].legBearing, 350, 0.1);
  ASSERT_NEAR(RoutePoints[1].legBearing, 10, 0.1);
  ArrivalRadius = 0;
  Activate(From(wp, 170, 3));
  ASSERT_EQ(ActiveWaypoint, 1);
  Fix(From(wp, 170, 0.3));
  EXPECT_EQ(PassedBisector, 0);
  EXPECT_EQ(ActiveWaypoint, 1);
  Fix(From(wp, 80, 0.3));  // just north of the east-west line
  EXPECT_EQ(PassedBisector, 1);
  EXPECT_EQ(ActiveWaypoint, 2);
}

TEST_F(RouteFollowing, ArrivalCircleIncludesItsRim) {
  SetRoute({Deg(5, 60), Deg(5, 60.5), Deg(6, 60.5)});
  ArrivalRadius = 0;
  Activate(Deg(5, 60.2));
  Fix(Deg(5, 60.5));  // on the waypoint: a circle of radius 0 is reached
  EXPECT_EQ(ArrivedInCircle, 1);
  EXPECT_EQ(ActiveWaypoint, 2);

  SetRoute({Deg(5, 60), Deg(5, 60.5), Deg(6, 60.5)});
  // In hundredths of a mile, so 0.50 Nm. The fixes lie on 260 from the waypoint, on the near side
  // of the bisector between the northbound and eastbound legs, so only the circle can advance the
  // route.
  ArrivalRadius = 50;
  Activate(Deg(5, 60.2));
  Fix(From(Deg(5, 60.5), 260, 0.51));
  EXPECT_EQ(ArrivedInCircle, 0);
  EXPECT_EQ(ActiveWaypoint, 1);
  Fix(From(Deg(5, 60.5), 260, 0.49));
  EXPECT_EQ(ArrivedInCircle, 1);
  EXPECT_EQ(ActiveWaypoint, 2);
}

TEST_F(RouteFollowing, TheLastWaypointStaysActiveAndKeepsBeingReached) {
  SetRoute({Deg(5, 60), Deg(5, 60.5)});
  ArrivalAlarmOn = 1;
  NmeaOutRte = 1;
  Activate(Deg(5, 60.1));
  // Activation has just set the hold-off to 5, which would keep the alarm quiet for all three
  // fixes.
  RouteAlarmHoldOff = 0;
  for (int i = 0; i < 3; ++i) {
    // Cleared in every round, so the checks prove that each fix sets them again. The ship is 1.2
    // Nm beyond the waypoint, outside the 0.1 Nm circle, and there is no next row to move on to.
    SendRouteFlag = 0;
    AlarmActive = 0;
    Fix(Deg(5.001, 60.52));
    EXPECT_EQ(ActiveWaypoint, 1);
    EXPECT_EQ(PassedBisector, 1);
    EXPECT_EQ(ArrivalAlarm, 1);
    EXPECT_EQ(AlarmActive, 1);
    EXPECT_EQ(SendRouteFlag, 1);
  }
  EXPECT_TRUE(AlarmLine());
}

TEST_F(RouteFollowing, ArrivalMovesTheChosenWaypointAndTheLane) {
  SetRoute({Deg(5, 60), Deg(5, 60.5), Deg(5, 61), Deg(5, 61.5)}, 20);
  Activate(Deg(5, 60.1));
  // Activation chose the last row, so the passed one is set by hand. Once passed, the choice jumps
  // to the end of the route, row 3, not to the new active waypoint, row 2.
  SelectedWaypoint = 1;  // the distance-to-go bar's waypoint is passed
  RedrawRequest = 0;
  Fix(Deg(5, 60.51));
  EXPECT_EQ(ActiveWaypoint, 2);
  EXPECT_EQ(SelectedWaypoint, 3);
  EXPECT_EQ(RedrawRequest.load(), 1);

  LaneDisplayMode = 2;  // every lane is drawn anyway
  RedrawRequest = 0;
  Fix(Deg(5, 61.01));
  EXPECT_EQ(ActiveWaypoint, 3);
  EXPECT_EQ(RedrawRequest.load(), 0);
}

// ------------------------------------------------------------------ cross-track error

TEST_F(RouteFollowing, CrossTrackSignAndSteeringSentences) {
  SetRoute({Deg(5, 60), Deg(5, 60.5), Deg(6, 60.5)});
  Activate(Deg(5, 60.1));
  NmeaOutRmbTicks = 1;
  ResetNmeaOutput();
  // The first cycle after a reset carries no steering sentence, so it is run and thrown away
  // before the checks.
  ComposeNmeaOutput();
  Fix(From(Deg(5, 60.25), 270, 0.3));  // west of a northbound leg: steer right
  EXPECT_NEAR(CrossTrackError, 0.3, 0.005);
  EXPECT_EQ(ActiveIndexDistance, 0);
  std::string rmb = ComposeNmeaOutput();
  // The sentence carries the size of the error and the side to steer, R for a positive error and L
  // for a negative one. Waypoints are numbered from 1, so the leg from row 0 to row 1 reads 1,2.
  EXPECT_EQ(rmb.substr(0, 27), "$GPRMB,V,0.30,R,1,2,6030.00") << rmb;
  Fix(From(Deg(5, 60.25), 90, 0.3));
  EXPECT_NEAR(CrossTrackError, -0.3, 0.005);
  rmb = ComposeNmeaOutput();
  EXPECT_EQ(rmb.substr(0, 27), "$GPRMB,V,0.30,L,1,2,6030.00") << rmb;
  NmeaOutRmbTicks = 0;
  ResetNmeaOutput();
}

TEST_F(RouteFollowing, LegAcross180Degrees) {
  // East along 60 N from 179.5 E over the date line to 179.5 W, then north.
  SetRoute({Deg(179.5, 60), Deg(-179.5, 60), Deg(-179.5, 61)}, 50);
  ArrivalRadius = 0;
  XteAlarmOn = 1;
  Activate(Deg(179.6, 60));
  ASSERT_EQ(ActiveWaypoint, 1);
  ASSERT_NEAR(RoutePoints[0].legBearing, 90.0, 0.01);
  // Without this the silent cross-track alarm below would prove nothing, as the hold-off alone
  // would explain it.
  RouteAlarmHoldOff = 0;
  Fix(From(Deg(179.99, 60), 180, 0.2));  // a little south of the leg, on the date line
  // From 179.99 E to 179.5 W is 0.51 degrees, and at 60 N that is 0.51 * 60 * 0.5 = 15.30 Nm.
  EXPECT_NEAR(WaypointDistance, 15.30, 0.01);
  EXPECT_GT(WaypointBearing, 85);
  EXPECT_LT(WaypointBearing, 95);
  EXPECT_LT(CrossTrackError, 0);  // south of an eastbound leg: steer left
  EXPECT_GT(CrossTrackError, -0.5);
  EXPECT_EQ(XteAlarm, 0);
  EXPECT_EQ(ActiveWaypoint, 1);
  // In on 090 and out on 000, the bisector runs from north-west to south-east. A point on 045 from
  // the corner is squarely beyond it.
  Fix(From(Deg(-179.5, 60), 45, 0.3));  // past the corner
  EXPECT_EQ(ActiveWaypoint, 2);
}

TEST_F(RouteFollowing, CrossTrackAlarmOncePerExcursion) {
  const chart::GeoPoint a = Deg(5, 60), b = Deg(5, 61);
  SetRoute({a, b, Deg(6, 61)}, 50);  // lane 0.50 Nm
  XteAlarmOn = 1;
  Activate(Deg(5, 60.1));
  RouteAlarmHoldOff = 0;
  const chart::GeoPoint onTrack = Deg(5, 60.5);
  Fix(From(onTrack, 270, 0.49));
  EXPECT_EQ(XteAlarm, 0);
  EXPECT_EQ(ActiveIndexDistance, 50);
  Fix(From(onTrack, 270, 0.51));
  EXPECT_EQ(XteAlarm, 1);
  EXPECT_EQ(AlarmActive, 1);
  EXPECT_EQ(AlarmAcknowledged, 0);
  EXPECT_TRUE(AlarmLine());
  // Only a new raising clears the acknowledgement. Staying outside at 0.7 Nm keeps it, while
  // coming back inside and leaving again on the other side sets it to 0.
  AlarmAcknowledged = 1;  // the navigator silences it
  Fix(From(onTrack, 270, 0.7));
  EXPECT_EQ(AlarmAcknowledged, 1);  // not raised again
  EXPECT_EQ(XteAlarm, 1);
  Fix(From(onTrack, 270, 0.45));
  EXPECT_EQ(XteAlarm, 0);
  EXPECT_EQ(AlarmActive, 0);
  EXPECT_FALSE(AlarmLine());
  Fix(From(onTrack, 90, 0.6));  // a new excursion, to the other side
  EXPECT_EQ(XteAlarm, 1);
  EXPECT_EQ(AlarmAcknowledged, 0);
}

TEST(CrossTrackLane, OnTheLaneIsInsideAndALegWithoutALaneHasNoOutside) {
  // The edge cases use quarter miles, which a double holds exactly, so rounding doesn't decide
  // them. The edge itself counts as inside, and lane 0 means there is no limit, not a limit of
  // zero.
  struct Case {
    double xte;   // Nm, either side
    int32_t lane; // 0.01 Nm
    bool outside;
  } cases[] = {
      {0.5, 50, false},  {-0.5, 50, false},   // exactly on the lane's edge
      {0.25, 25, false}, {-0.75, 75, false},
      {0.5001, 50, true}, {-0.5001, 50, true},
      {0.4999, 50, false}, {0.0, 1, false},
      {3.0, 0, false},   {-3.0, 0, false},    // no lane on the leg
      {0.02, 1, true},
  };
  for (const Case& c : cases) EXPECT_EQ(OutsideLane(c.xte, c.lane), c.outside) << c.xte << " Nm, lane " << c.lane;
}

TEST_F(RouteFollowing, NoLaneNoCrossTrackAlarm) {
  struct Case {
    const char* what;
    int laneMode;
    uint32_t lane;
    uint8_t alarmOn;
  } cases[] = {
      {"lanes not shown", 0, 50, 1},
      {"leg without a lane", 1, 0, 1},
      {"alarm switched off", 2, 50, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each round first raises the alarm with lane, display mode and switch all on, then takes one
    // away. That shows the alarm being withdrawn as well as not being raised again at 2.0 Nm.
    SetRoute({Deg(5, 60), Deg(5, 61)}, 50);
    XteAlarmOn = 1;
    LaneDisplayMode = 1;
    Activate(Deg(5, 60.1));
    RouteAlarmHoldOff = 0;
    const chart::GeoPoint off = From(Deg(5, 60.5), 270, 1.0);
    Fix(off);
    ASSERT_EQ(XteAlarm, 1);
    // The setting changes while the alarm is on: it goes at the next fix.
    LaneDisplayMode = c.laneMode;
    XteAlarmOn = c.alarmOn;
    {
      NavDataLock lock(NavDataMutex);
      // The leg being sailed starts at the row before the active waypoint, so its lane is in row 0
      // while row 1 is active.
      RoutePoints[0].indexDistance = c.lane;
    }
    Fix(off);
    EXPECT_EQ(XteAlarm, 0);
    EXPECT_EQ(AlarmActive, 0);
    EXPECT_FALSE(AlarmLine());
    Fix(From(Deg(5, 60.5), 270, 2.0));
    EXPECT_EQ(XteAlarm, 0);
  }
}

TEST_F(RouteFollowing, AMinimisedWindowRaisesNoAlarmButStillClears) {
  SetRoute({Deg(5, 60), Deg(5, 61)}, 50);
  XteAlarmOn = 1;
  Activate(Deg(5, 60.1));
  RouteAlarmHoldOff = 0;
  // Set by hand to stand for an alarm from earlier. Visibility blocks only the raising: 0.2 Nm is
  // inside the 0.50 lane and clears it, 1.0 Nm is outside and stays silent.
  XteAlarm = 1;  // raised while the window was shown
  AlarmActive = 1;
  MainWindowVisible = 0;
  Fix(From(Deg(5, 60.5), 270, 0.2));
  EXPECT_EQ(XteAlarm, 0);
  EXPECT_EQ(AlarmActive, 0);
  Fix(From(Deg(5, 60.5), 270, 1.0));
  EXPECT_EQ(XteAlarm, 0);
}

TEST_F(RouteFollowing, AlarmsHeldOffAfterActivation) {
  // Outside the lane and inside the arrival circle of the last waypoint at every fix.
  SetRoute({Deg(5, 60), Deg(5, 61)}, 10);
  ArrivalRadius = 200;
  XteAlarmOn = ArrivalAlarmOn = 1;
  Activate(Deg(5, 60.1));
  ASSERT_EQ(ActiveWaypoint, 1);
  // On 200 from the waypoint at 1.0 Nm the ship is sin 20 = 0.34 Nm off the leg, outside the 0.10
  // lane, and well within the 2.00 Nm circle.
  const chart::GeoPoint off = From(Deg(5, 61), 200, 1.0);
  std::string xte, arrival;
  for (int fix = 1; fix <= 7; ++fix) {
    // Both are cleared before each fix, so a mark in the string means that this very fix raised
    // the alarm.
    XteAlarm = ArrivalAlarm = 0;
    Fix(off);
    xte += XteAlarm ? 'x' : '.';
    arrival += ArrivalAlarm ? 'x' : '.';
  }
  // The two strings fit a hold-off of 5 that drops by one per fix between the two checks. Arrival
  // sees 5, 4, 3, 2, 1, 0 and first sounds at fix 6; cross-track sees the count after the drop and
  // first sounds at fix 5.
  EXPECT_EQ(xte, "....xxx");
  EXPECT_EQ(arrival, ".....xx");
}

TEST_F(RouteFollowing, PausedInTheWorldBandAndBeforeActivation) {
  SetRoute({Deg(5, 60), Deg(5, 61)});
  Activate(Deg(5, 60.1));
  Fix(Deg(5.01, 60.2));
  const float distance = WaypointDistance;
  ChartBand = 0;
  Fix(Deg(5.01, 60.99));
  EXPECT_EQ(WaypointDistance, distance);
  ChartBand = 3;
  // A route waiting for activation has no valid active waypoint yet, so following must leave the
  // last figures as they are.
  RouteActivationPending = 1;
  Fix(Deg(5.01, 60.99));
  EXPECT_EQ(WaypointDistance, distance);
  RouteActivationPending = 0;
}

TEST_F(RouteFollowing, BarsSeeThePreviousFix) {
  SetRoute({Deg(5, 60), Deg(5, 61)});
  Activate(Deg(5, 60.1));
  // The hook runs inside each fix before the new bearing is stored. On the second fix it therefore
  // still sees 45 from the first, while WaypointBearing ends at 315.
  RouteBarsRefreshHook = [] {
    ++g_barRefreshes;
    g_barBearing = WaypointBearing;
  };
  Fix(From(Deg(5, 61), 225, 10));
  const float first = WaypointBearing;
  Fix(From(Deg(5, 61), 135, 10));
  EXPECT_EQ(g_barRefreshes, 2);
  EXPECT_EQ(g_barBearing, first);
  EXPECT_NEAR(first, 45, 0.5);
  EXPECT_NEAR(WaypointBearing, 315, 0.5);
}

TEST_F(RouteFollowing, OnTheWaypointTheLastBearingStands) {
  SetRoute({Deg(5, 60), Deg(5, 60.5), Deg(6, 60.5)});
  ArrivalRadius = 0;
  Activate(Deg(5, 60.1));
  Fix(Deg(5.001, 60.3));
  const float bearing = WaypointBearing;
  SetRoute({Deg(5, 60), Deg(5, 60.5), Deg(5, 60.5), Deg(6, 60.5)});  // a doubled row
  // Set directly, without an activation. The fix lies on both equal rows, but the route moves on
  // by one row per fix, so row 2 becomes active and not row 3. Its distance is 0 and gives no
  // bearing, so the earlier one stays.
  ActiveWaypoint = 1;
  Fix(Deg(5, 60.5));
  EXPECT_EQ(ActiveWaypoint, 2);
  EXPECT_EQ(WaypointDistance, 0);
  EXPECT_EQ(WaypointBearing, bearing);
}

}  // namespace

namespace {

// A route sent by another plotter is received, followed and sent on to the autopilot.
TEST_F(RouteFollowing, AReceivedRouteIsFollowedAndSentOn) {
  using navtest::Nmea;
  // The waypoints come before the route sentence that lists them by name. The received route is
  // stored under id 0xffff and only marked as pending; the test then activates it as the timer
  // would.
  navtest::Feed(0, Nmea("GPWPL,6000.000,N,00500.000,E,1") + Nmea("GPWPL,6030.000,N,00500.000,E,2") +
                       Nmea("GPWPL,6030.000,N,00600.000,E,3") + Nmea("GPRTE,1,1,c,0,1,2,3"));
  ASSERT_EQ(RoutePointCount, 3);
  ASSERT_EQ(ActiveRouteId.load(), 0xffff);
  ASSERT_EQ(RouteActivationPending.load(), 1);

  // The timer's activation, the ship short of the first waypoint.
  RouteActivationPending = 0;
  NmeaOutRte = 1;
  Activate(Deg(5, 59.9));
  ASSERT_EQ(RoutePointCount, 4);
  ASSERT_EQ(ActiveWaypoint, 1);
  // A route received while it is followed leaves the rows alone.
  navtest::Feed(0, Nmea("GPWPL,1000.000,N,01000.000,E,4") + Nmea("GPRTE,1,1,c,0,4"));
  ASSERT_EQ(RoutePointCount, 4);

  NmeaOutRmbTicks = NmeaOutApbTicks = 1;
  ResetNmeaOutput();
  ComposeNmeaOutput();  // first cycle: the route list only
  // The inserted ship's row made the route's first waypoint row 1. This fix is already 15 Nm
  // beyond it, so the same call moves on to row 2 and measures from there.
  Fix(From(Deg(5, 60.25), 270, 0.1));  // on the first leg of the received route
  ASSERT_EQ(ActiveWaypoint, 2);        // the first waypoint was passed
  SendRouteFlag = 1;
  auto text = ComposeNmeaOutput();
  // The numbers 2,3 count the ship's row as 1. From 60.25 N to 60.5 N is 15.00 Nm, and 0.1 Nm west
  // of the leg the waypoint bears atan(0.1 / 15) = 0.4 degrees.
  EXPECT_NE(text.find("$GPRMB,V,0.10,R,2,3,6030.000,N,00500.000,E,15.00,"), std::string::npos) << text;
  EXPECT_NE(text.find("$GPAPB,V,A,0.10,R,N,V,A,360.0,M,3,000.4,M,,"), std::string::npos) << text;  // passed this fix
  // The ship's own row is left out of the list that is sent. The waypoints go out under their row
  // numbers, so the ones received as 1, 2, 3 leave as 2, 3, 4, matching the numbers in the
  // steering sentences.
  EXPECT_NE(text.find(Nmea("GPWPL,6000.000,N,00500.000,E,2") + Nmea("GPWPL,6030.000,N,00500.000,E,3") +
                      Nmea("GPWPL,6030.000,N,00600.000,E,4") + Nmea("GPRTE,1,1,w,Rt,2,3,4")),
            std::string::npos)
      << text;
  NmeaOutRmbTicks = NmeaOutApbTicks = 0;
  ResetNmeaOutput();
}

}  // namespace
