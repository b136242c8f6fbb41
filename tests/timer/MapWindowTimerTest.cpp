// The chart window's heartbeat driven tick by tick on an offscreen window with a real
// database, a fixed clock and fake serial ports.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "chartwin/ChartWindowState.h"
#include "chartwin/MapWindow.h"
#include "chartwin/MapWindowTimer.h"
#include "dialogs/MapDialog.h"
#include "dialogs/ObjectInfo.h"
#include "navio/NavRecords.h"
#include "navio/NmeaOutput.h"
#include "navio/NmeaParser.h"
#include "navio/ParserLinks.h"
#include "navio/SerialPorts.h"
#include "navio/TargetUpdate.h"
#include "platform/chart/BandScales.h"
#include "platform/chart/Geodesy.h"
#include "platform/isam/Isam.h"
#include "platform/os/Clock.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Quit.h"
#include "platform/serial/FakePort.h"
#include "platform/serial/SerialPort.h"
#include "platform/ui/Application.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Frame.h"
#include "routes/RouteFollowing.h"
#include "routes/TargetOverlays.h"
#include "shell/GlobalServices.h"
#include "shell/Globals.h"
#include "shell/KavlonApp.h"
#include "userdata/Database.h"
#include "userdata/Export3D.h"
#include "userdata/NavLogs.h"
#include "userdata/SetupRecord.h"
#include "userdata/TrackRecording.h"
#include "tests/support/ChartWindowFixture.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::Box;

// Every time check in these tests is relative to this value, because the fake clock stands still
// until a test calls SetNow.
constexpr time_t kNow = 1780000000;  // a fixed "now" for the clock
constexpr double kLon = 10.0, kLat = 59.0;
constexpr int kHarbourLevel = 4;

// Drives the window's timer handler by direct calls, so a test decides exactly how many ticks
// pass. The timer works largely on global variables, and the fixture therefore sets them to known
// values before the window opens, clears what opening it may have raised, and resets a number of
// them again afterwards. Some of the work is done on every second tick, a "half tick"; tests that
// need it count in pairs, as in Ticks(2).
class MapWindowTimerTest : public testsupport::ChartWindowTest<> {
 protected:
  // The test's folder is the working folder: the logs go to its folder "log".
  MapWindowTimerTest() : ChartWindowTest({.folderPrefix = "timer", .recordBoxes = true, .workInFolder = true}) {}

  // The fake clock goes in first, so that the rest of the set-up already runs at kNow. SetClock
  // takes ownership of the new clock and hands back the old one, which is kept for TearDown.
  void StartState() override {
    previousClock_ = os::SetClock(std::make_unique<os::FakeClock>(kNow));
    // A borrowed pointer to the clock that os now owns. The cast is valid because the line above
    // has just installed a FakeClock; the pointer must not be used after TearDown puts the old
    // clock back.
    clock = static_cast<os::FakeClock*>(&os::CurrentClock());
    MainWindowVisible = 1;
    ViewSettled = 1;
    ObjectEditState = 0;
    AutoSensitivity = 50;
    ShipOffCentre = 50;
    AutoLevelCounter = 0;
    AutoLevelHold = 0;
    LevelRequest = -1;
    PlottingScreen = 0;
    FastLookAhead = 0;
    LinkPresent = 0;
    LiabilityWarningPending = 0;
    DailyLogOn = 0;
    GpsAlarmOn = 0;
    NmeaOutRte = 0;
    RadarMode = 0;
    RadarRangePending = 0;
    AppliedRadarRange = 0.0f;  // -1 at start: the first half tick would rebuild the view
    RouteEditState = 0;
    ActiveRouteId = 0;
    AlarmActive = 0;
    RecordingTrackId = 0;
    RecordingPointNumber = 0;
    TrackSaveRequest = 0;
    TrackSaveRetry = 0;
    TrackIntervalDense = TrackIntervalFixed = 0;
    TripDistance = 0.0f;
    LastTrackPoint = {};
    NavPort = -1;
    AlarmPort = -1;
    ResetNmeaOutput();
    NmeaOutRmcTicks = NmeaOutRmbTicks = NmeaOutApbTicks = 0;
    chartwin::ResetTimerState();
  }

  // Opening the window can itself record boxes, fill the track ring and raise flags, so these are
  // cleared after Open. A test then sees just what its own ticks cause.
  void SetUp() override {
    ChartWindowTest::SetUp();
    Open(kHarbourLevel, kLon, kLat);
    boxes.clear();
    ClearTrackRing();
    ViewSettled = 1;
    GpsAlive = 0;
    NewFixFlag = TargetUpdateFlag = TargetLostFlag = SeabedBlockFlag = 0;
  }

  // The ports are closed while the opener and the device overrides are still in place, and the
  // real clock returns after the base class has taken the window down, so the window never sees
  // time jump while it closes. The 3D function pointers go back to null because they are global
  // and would otherwise still point at one test's functions during the next test.
  void TearDown() override {
    CloseCommPorts();
    serial::SetPortOpener(nullptr);
    serial::ClearDeviceOverrides();
    ChartWindowTest::TearDown();
    os::SetClock(std::move(previousClock_));
    ResetNmeaOutput();
    NmeaOutRmcTicks = 0;
    LiabilityWarningPending = 0;
    View3DAvailable = View3DOn = View3DReady = 0;
    ChartBand = 0;
    _tGetRec = _tPutRec = nullptr;
    _tGetStatA = _tGetStatB = _tGetStatC = nullptr;
    _tPutStatA = _tPutStatB = _tPutStatC = nullptr;
    chartwin::ResetTimerState();
  }

  // A fix as the parser leaves it: the record first, the flag after.
  static void Fix(double lon, double lat, float sog = 0.0f, float cog = 0.0f) {
    {
      // The record is written under the lock, and the flag is raised after the lock is released.
      // The release store pairs with the timer's reading of the flag: whoever sees the 1 also sees
      // the complete record. Raising it first could let a tick take a half-written fix.
      NavDataLock lock(NavDataMutex);
      NavRecord.longitude = lon;
      NavRecord.latitude = lat;
      NavRecord.sog = sog;
      NavRecord.cog = cog;
      NavRecord.fixQuality = 1;
      SteeringHeading = cog;
      PositionUnchanged = 0;
    }
    NewFixFlag.store(1, std::memory_order_release);
  }
  // Where the own ship is expected for a fix at low speed: the timer adds 0.00001 degree of
  // longitude and 0.00006 degree of latitude before converting. Comparing with the bare fix would
  // fail by that offset.
  static chart::GeoPoint FixPoint(double lon, double lat) {
    return {chart::deg2nrm(lon + 0.00001), chart::deg2nrm(lat + 0.00006)};
  }
  // Returns a copy taken under the lock, so callers can compare it without holding NavDataMutex
  // themselves.
  static chart::GeoPoint Own() {
    NavDataLock lock(NavDataMutex);
    return OwnPosition;
  }
  // Calls the handler straight away, without an event loop or any waiting; two calls make one half
  // tick.
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) window->EvTimer(1);
  }

  os::FakeClock* clock = nullptr;

 private:
  std::unique_ptr<os::Clock> previousClock_;
};

// Follows one fix through the tick: the flag is consumed, the ship moves in both chart and window
// coordinates, and slot 0 of the ring receives the position in degrees together with the time.
TEST_F(MapWindowTimerTest, AFixMovesTheOwnShipAndAppendsTheTrack) {
  const double lon = kLon + 0.05, lat = kLat + 0.02;
  Fix(lon, lat);
  Ticks(1);
  EXPECT_EQ(NewFixFlag.load(), 0);
  EXPECT_EQ(Own(), FixPoint(lon, lat));
  EXPECT_EQ(OwnWindowPoint, MainView.GeoToWindow(FixPoint(lon, lat)));
  EXPECT_EQ(TrackRingIndex, 1);
  EXPECT_DOUBLE_EQ(TrackRingLat[0], lat + 0.00006);
  EXPECT_DOUBLE_EQ(TrackRingLon[0], lon + 0.00001);
  EXPECT_EQ(TrackRingTime[0], static_cast<uint32_t>(NowTime));
  EXPECT_EQ(LastTrackPoint, FixPoint(lon, lat));
  EXPECT_EQ(LastTrackWindowPoint, OwnWindowPoint);
  EXPECT_FLOAT_EQ(TripDistance, 0.0f) << "the first step comes from nowhere: longer than 10 Nm";

  // The same place again is within the track point spacing: nothing more is stored.
  Fix(lon, lat);
  Ticks(1);
  EXPECT_EQ(TrackRingIndex, 1);
}

// A latitude of 90 stands for "no fix yet", so the timer has to refuse it without consuming the
// flag. Three ticks show that the refusal lasts and that neither the ship nor the ring is touched.
TEST_F(MapWindowTimerTest, AFixAtOrBeyondEightyDegreesIsNotTaken) {
  const chart::GeoPoint before = Own();
  Fix(kLon, 90.0);  // the set-up's "no fix yet"
  Ticks(3);
  EXPECT_EQ(NewFixFlag.load(), 1) << "the flag waits for a real fix";
  EXPECT_EQ(Own(), before);
  EXPECT_EQ(TrackRingIndex, 0);
}

TEST_F(MapWindowTimerTest, AFixIsProjectedAlongTheHeadingByTheLatency) {
  struct Case {
    float sog;
    bool repeated;
    double aheadNm;
  } cases[] = {{1.0f, false, 0.0}, {1.1f, false, 1.1 / 7200.0}, {1.1f, true, 1.1 / 2400.0}, {12.0f, false, 12.0 / 7200.0}};
  for (const Case& c : cases) {
    Fix(kLon, kLat, c.sog, 90.0f);
    // Set after Fix, which clears this flag; the other order would turn the repeated case into a
    // fresh one.
    PositionUnchanged = c.repeated ? 1 : 0;
    Ticks(1);
    const chart::GeoPoint raw = FixPoint(kLon, kLat);
    // DPC takes the direction in radians, hence the factor pi / 180 on the 90 degree course.
    const chart::GeoPoint expected = c.aheadNm == 0.0 ? raw : chart::DPC(raw, 90.0 * 0.017453292519943295, c.aheadNm);
    EXPECT_EQ(Own(), expected) << c.sog << " kn, repeated " << c.repeated;
  }
}

// The sharper the turn, the closer the points: 80 on a straight course, down to 5 from 32 degrees.
// The limits belong to the tighter step, as 3.9 gives 80 but 4.0 gives 40. The dense setting keeps
// 10 even at 90 degrees, where the course rule would give 5, and with the fixed setting as well
// the spacing is 20.
TEST_F(MapWindowTimerTest, TrackPointSpacingFollowsTheCourseChange) {
  struct Case {
    double change;
    bool dense, fixed;
    int spacing;
  } cases[] = {{0.0, false, false, 80}, {3.9, false, false, 80}, {4.0, false, false, 40}, {15.9, false, false, 20},
               {31.9, false, false, 10}, {32.0, false, false, 5}, {90.0, true, false, 10}, {0.0, true, true, 20}};
  for (const Case& c : cases)
    EXPECT_EQ(chartwin::TrackPointSpacing(c.change, c.dense, c.fixed), c.spacing) << c.change;
}

// With a recording on, a fix goes to the database instead of the ring. The first point is numbered
// 0, and RecordingPointNumber then holds the number for the next one.
TEST_F(MapWindowTimerTest, ARecordingWritesItsFirstPointAtTheFirstFix) {
  ASSERT_NE(TheDatabase, nullptr);
  TheDatabase->StartTrackRecording();
  ASSERT_NE(RecordingTrackId, 0);
  const int id = RecordingTrackId;
  Fix(kLon, kLat, 5.5f, 123.4f);  // at the centre: no spacing would let it through
  {
    // Depth and temperature are added after Fix, which does not set them. The tick has not run
    // yet, so it still reads them together with the position.
    NavDataLock lock(NavDataMutex);
    NavRecord.depth = 12.34f;
    NavRecord.waterTemperature = 8.5f;
  }
  Ticks(1);
  EXPECT_EQ(RecordingPointNumber, 1);
  EXPECT_EQ(TrackPointCount, 1);
  TPointRecord stored{};
  TKey1 key = PointKey(id, 0);
  ASSERT_EQ(isam::EQLREC(kPointKey, key.b, &stored), isam::kOk);
  EXPECT_EQ(stored.OwnerId, id);
  // Stored positions are whole numbers of 1/600000 degree, that is ten-thousandths of a minute.
  // The offset of 0.00006 degree amounts to 36 of these units.
  EXPECT_EQ(stored.Lat, static_cast<int32_t>((kLat + 0.00006) * 600000.0));
  // The fields hold scaled whole numbers: speed 5.5 times 10 is 55, course 123.4 times 10 is 1234,
  // depth 12.34 m in decimetres is 123 with the rest cut off, and temperature 8.5 times 100 is
  // 850.
  EXPECT_EQ(stored.Value1, 55);
  EXPECT_EQ(stored.Value2, 1234);
  EXPECT_EQ(stored.Value4, 123);
  EXPECT_EQ(stored.Value3, 850);
  EXPECT_EQ(TrackRingIndex, 0) << "a recording does not fill the ring";
}

TEST_F(MapWindowTimerTest, ATrackDepthBeyondItsFieldIsKeptAtTheDeepestTheFieldHolds) {
  // 7000 m in decimetres is more than 16 bits hold: it must not wrap to 446.4 m.
  ASSERT_NE(TheDatabase, nullptr);
  TheDatabase->StartTrackRecording();
  const int id = RecordingTrackId;
  Fix(kLon, kLat, 5.5f, 123.4f);
  {
    NavDataLock lock(NavDataMutex);
    NavRecord.depth = 7000.0f;
    // A temperature far outside any integer range. Converting such a value directly to a 16-bit
    // integer is undefined in C++, so it has to be limited before the cast.
    NavRecord.waterTemperature = 1e30f;
  }
  Ticks(1);
  TPointRecord stored{};
  TKey1 key = PointKey(id, 0);
  ASSERT_EQ(isam::EQLREC(kPointKey, key.b, &stored), isam::kOk);
  EXPECT_EQ(stored.Value4, 65535);
  EXPECT_EQ(stored.Value5, 65535);
  EXPECT_EQ(stored.Value3, 32767);

  // TrackFieldValue cuts off decimals and then stays within the target type: -5.5 becomes -5
  // signed and 0 unsigned, and 70000 becomes 65535 or 32767. NaN and infinity give 0 rather than a
  // limit, since they carry no usable measurement.
  struct Case {
    double value;
    int asUnsigned, asSigned;
  } cases[] = {{70000.0, 65535, 32767}, {123.9, 123, 123}, {-5.5, 0, -5}, {-1e9, 0, -32768}, {NAN, 0, 0}, {INFINITY, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(TrackFieldValue<uint16_t>(c.value), c.asUnsigned) << c.value;
    EXPECT_EQ(TrackFieldValue<int16_t>(c.value), c.asSigned) << c.value;
  }
}

// Stored tracks and their points, as the database holds them.
int StoredTracks() {
  // Walks the object file through the index on type and id. Objects of other types are passed
  // over, so a test may store symbols or routes without disturbing the count.
  TObjectRecord h;
  int n = 0;
  for (int rc = isam::FRSREC(kIdKeyTypeId, &h); rc == isam::kOk; rc = isam::NXTREC(kIdKeyTypeId, &h)) n += h.Type == kTrack;
  return n;
}
// Counts the points of every owner. Points left behind without a track header therefore show up
// here, which the failed-save test relies on.
int StoredPoints() {
  TPointRecord p;
  int n = 0;
  for (int rc = isam::FRSREC(kPointKey, &p); rc == isam::kOk; rc = isam::NXTREC(kPointKey, &p)) ++n;
  return n;
}

TEST_F(MapWindowTimerTest, TrackSaveRequestsAtTheTimer) {
  ASSERT_NE(TheDatabase, nullptr);
  // Fills slots directly and sets the write index apart from them. That lets a case describe a
  // ring that has already wrapped: 500 filled slots with the index back at 0.
  auto fillRing = [](int slots, int index) {
    for (int k = 0; k < slots; ++k) {
      TrackRingLat[k] = 58.0 + k * 0.0001;
      TrackRingLon[k] = 9.0;
    }
    TrackRingIndex = index;
  };
  // The ring has 500 slots. With 499 filled, the fix takes the last one and the index wraps to 0;
  // with 500 filled and the index at 0, the fix overwrites the oldest and the count stays 500. In
  // the last case the index is also 0, but the ring is empty, so fullness cannot be judged from
  // the index alone.
  struct Case {
    const char* what;
    int slots, index;        // ring before the fix
    int tracks, points;      // stored afterwards
    int ringAfter;           // points left in the ring
  } cases[] = {
      {"a full ring that wraps to index 0", 499, 499, 1, 500, 0},
      {"a full ring that wraps to index 1", 500, 0, 1, 500, 0},
      {"two points", 1, 1, 1, 2, 0},
      {"a one-point ring drops the request", 0, 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    ClearTrackRing();
    // FRSREC makes the first record current and DELREC deletes the current one, so the loop
    // empties the file from the front. Without it the tracks of one case would be counted in the
    // next.
    TObjectRecord h;
    while (isam::FRSREC(kIdKeyTypeId, &h) == isam::kOk) ASSERT_EQ(isam::DELREC(kIdFile), isam::kOk);
    TPointRecord p;
    while (isam::FRSREC(kPointKey, &p) == isam::kOk) ASSERT_EQ(isam::DELREC(kPointFile), isam::kOk);
    fillRing(c.slots, c.index);
    TrackSaveRequest = 1;
    Fix(kLon, kLat);
    Ticks(1);
    EXPECT_EQ(StoredTracks(), c.tracks) << c.what;
    EXPECT_EQ(StoredPoints(), c.points) << c.what;
    EXPECT_EQ(TrackRingPointCount(), c.ringAfter) << c.what;
    // One point is not stored as a track. The request has to end here all the same, or it would
    // force a point into the ring at each following fix.
    if (c.tracks == 0) {
      EXPECT_EQ(TrackSaveRequest, 0) << c.what;
    }
  }
}

TEST_F(MapWindowTimerTest, AStoppedRecordingGetsItsLastPointThenTheRingGoesOn) {
  ASSERT_NE(TheDatabase, nullptr);
  TheDatabase->StartTrackRecording();
  const int id = RecordingTrackId;
  ASSERT_NE(id, 0);
  Fix(kLon, kLat);
  Ticks(1);
  ASSERT_EQ(RecordingPointNumber, 1);
  // Stopping does not end the recording on the spot. It raises a request, and the next accepted
  // fix writes the closing point, number 1 here, before RecordingTrackId goes back to 0.
  TheDatabase->StopTrackRecording();
  ASSERT_EQ(TrackSaveRequest, 1);
  Fix(kLon, kLat);  // the same place: only the request lets it through
  Ticks(1);
  EXPECT_EQ(RecordingTrackId, 0);
  TPointRecord last{};
  EXPECT_EQ(isam::EQLREC(kPointKey, PointKey(id, 1).b, &last), isam::kOk) << "the last point";
  EXPECT_EQ(TrackRingPointCount(), 0);
  Fix(kLon, kLat);
  Ticks(1);
  EXPECT_EQ(TrackRingPointCount(), 1) << "the ring starts again";
  EXPECT_EQ(TrackSaveRequest, 0) << "one point is no track: the request ends";
  EXPECT_EQ(StoredTracks(), 1);
}

// A save can fail because another track occupies the same position key. The points must survive
// that, and a ship lying still must not add a point at each fix while the save keeps failing.
TEST_F(MapWindowTimerTest, AFailedRingSaveIsRetriedWithTheNextTrackPointNotEveryFix) {
  ASSERT_NE(TheDatabase, nullptr);
  Fix(kLon - 0.05, kLat);  // off the centre, where the track starts
  Ticks(1);
  Fix(kLon + 0.05, kLat);
  Ticks(1);
  // Both points must be in the ring before the save is blocked; the counts of 3 and 4 further down
  // build on this 2.
  ASSERT_EQ(TrackRingPointCount(), 2);
  // Another track starts exactly where the ship lies: the ring's header cannot be stored.
  TObjectRecord blocker{};
  blocker.Type = kTrack;
  blocker.Id = 4242;
  // Computed with the same offset and scale as the timer uses, so that the two keys are exactly
  // equal. A difference of one unit would let the header be stored and the test would prove
  // nothing.
  blocker.Lat = static_cast<int32_t>((kLat + 0.00006) * 600000.0);
  blocker.Lon = static_cast<int32_t>((kLon + 0.05 + 0.00001) * 600000.0);
  ASSERT_EQ(isam::ADDREC(kIdFile, &blocker), isam::kOk);
  TrackSaveRequest = 1;
  for (int fix = 0; fix < 20; ++fix) {  // moored: the same fix again and again
    Fix(kLon + 0.05, kLat);
    Ticks(1);
  }
  EXPECT_EQ(StoredTracks(), 1) << "only the blocker";
  EXPECT_EQ(StoredPoints(), 0) << "no points without an owner";
  EXPECT_EQ(TrackRingPointCount(), 3) << "one forced point, then the ring waits for the ship to move";
  EXPECT_EQ(TrackSaveRequest, 0);
  // Under way again: the next track point stores the ring.
  Fix(kLon + 0.10, kLat);
  Ticks(1);
  EXPECT_EQ(StoredTracks(), 2);
  EXPECT_EQ(StoredPoints(), 4);
  EXPECT_EQ(TrackRingPointCount(), 0);
}

// A degree of longitude at 59 north is about 60 x 0.515 = 30.9 Nm. The steps are thus roughly 1.5,
// 3.1, 9.3 and 12.4 Nm, and the last one lies above the limit of 10.
TEST_F(MapWindowTimerTest, TripDistanceGrowsByStepsUnderTenMiles) {
  struct Case {
    double dLon;      // the step east at 59 degrees north
    bool counted;
  } cases[] = {{0.05, true}, {0.1, true}, {0.3, true}, {0.4, false}};
  double lon = kLon - 0.05;  // off the centre, where the track starts
  Fix(lon, kLat);
  Ticks(1);
  ASSERT_EQ(TrackRingPointCount(), 1);
  for (const Case& c : cases) {
    const float before = TripDistance;
    // Read before the tick, because the tick moves LastTrackPoint on to the new fix.
    const chart::GeoPoint from = LastTrackPoint;
    lon += c.dLon;
    Fix(lon, kLat);
    Ticks(1);
    const double step = chart::IPC(from, FixPoint(lon, kLat));
    if (c.counted) EXPECT_NEAR(TripDistance - before, step, 1e-3) << c.dLon;
    else EXPECT_FLOAT_EQ(TripDistance, before) << c.dLon << ": " << step << " Nm is a jump, not a trip";
  }
}

// Following needs both a route id and an edit state of 1. While a route is being drawn, or with no
// route at all, a fix must leave the waypoint figures alone.
TEST_F(MapWindowTimerTest, AFixStepsTheFollowedRouteOnlyWhileItIsFollowed) {
  // Two rows north of the ship; the waypoint is 0 (behind, passed) then 1.
  auto setRoute = [] {
    NavDataLock lock(NavDataMutex);
    RoutePointCount = 2;
    RoutePoints[0] = TWaypoint{};
    RoutePoints[0].longitude = chart::deg2nrm(kLon);
    RoutePoints[0].latitude = chart::deg2nrm(kLat);
    RoutePoints[1] = RoutePoints[0];
    RoutePoints[1].latitude = chart::deg2nrm(kLat + 0.5);
    double d = 0, b = 0;
    RangeBearing(d, b, {RoutePoints[0].longitude, RoutePoints[0].latitude},
                 {RoutePoints[1].longitude, RoutePoints[1].latitude});
    // The leg from row 0 to row 1 is kept in row 0. The distance and bearing are worked out here
    // with RangeBearing, as the test builds its rows by hand.
    RoutePoints[0].legDistance = static_cast<float>(d);
    RoutePoints[0].legBearing = static_cast<float>(b);
  };
  struct Case {
    const char* what;
    int32_t routeId;
    int editState;
    bool follows;
  } cases[] = {
      {"a route followed", 7, 1, true},
      {"a route being drawn", 7, 2, false},
      {"no route", 0, 1, false},
  };
  const int band = ChartBand;
  ChartBand = 3;
  for (const Case& c : cases) {
    setRoute();
    ActiveRouteId = c.routeId;
    RouteEditState = c.editState;
    RouteActivationPending = 0;
    ActiveWaypoint = 1;
    // A distance is never negative, so -1 still standing after the tick shows that nothing was
    // calculated.
    WaypointDistance = -1.0f;
    Fix(kLon + 0.01, kLat + 0.1);
    Ticks(1);
    if (c.follows) {
      // Measured from Own(), not from the bare fix, because the timer works from the position
      // including its offset. The ship is 0.4 degree south of the waypoint, about 24 Nm.
      double d = 0, b = 0;
      RangeBearing(d, b, Own(), {RoutePoints[1].longitude, RoutePoints[1].latitude});
      EXPECT_NEAR(WaypointDistance, d, 1e-4) << c.what;
      EXPECT_NEAR(WaypointBearing, b, 1e-3) << c.what;
    } else {
      EXPECT_EQ(WaypointDistance, -1.0f) << c.what;
    }
  }
  ChartBand = band;
  ActiveRouteId = 0;
  RouteEditState = 0;
  RoutePointCount = 0;
}

TEST_F(MapWindowTimerTest, TheLightBoxClosesByItselfAfterTenSeconds) {
  ASSERT_NE(OpenLightBox(window.get()), nullptr);
  ASSERT_NE(window->LightBox, nullptr);
  // The box is still open after 50 half ticks and closed two half ticks later; the counter returns
  // to 0 so that the next box gets its full time.
  Ticks(2 * 50);  // fifty half ticks: still open
  EXPECT_NE(window->LightBox, nullptr);
  Ticks(2 * 2);
  EXPECT_EQ(window->LightBox, nullptr);
  EXPECT_EQ(LightBoxCounter, 0);
}

// Re-centring changes the view, so the tick stops there and leaves the remaining work to the next
// one. The flags must stay raised, or the target report and the seabed block would be lost.
TEST_F(MapWindowTimerTest, FollowShipRecentringEndsTheTick) {
  FollowShip = 1;
  const double lon = kLon + 0.05, lat = kLat;  // well beyond the slow re-centring limit
  Fix(lon, lat);
  {
    NavDataLock lock(NavDataMutex);
    TargetIndex = 3;
    TargetTable[3].number = 7;
  }
  TargetUpdateFlag = 1;
  SeabedBlockFlag = 1;
  const uint8_t halfTick = window->HalfTick;
  Ticks(1);
  // The expected centre is the fix itself, without the small offset that FixPoint adds.
  EXPECT_EQ(window->Centre, (chart::GeoPoint{chart::deg2nrm(lon), chart::deg2nrm(lat)})) << "centred on the ship";
  EXPECT_EQ(ViewSettled, 0);
  EXPECT_EQ(TargetUpdateFlag.load(), 1) << "the target report waits for the next tick";
  EXPECT_EQ(SeabedBlockFlag.load(), 1) << "so does the seabed block";
  // The half-tick switch is untouched as well, so a tick cut short does not upset the half-tick
  // rhythm.
  EXPECT_EQ(window->HalfTick, halfTick);

  Ticks(1);  // the ship is at the centre now: the rest of the work is done
  EXPECT_EQ(TargetUpdateFlag.load(), 0);
  EXPECT_EQ(SeabedBlockFlag.load(), 0);
  NavDataLock lock(NavDataMutex);
  EXPECT_EQ(TargetTable[3].trailCount, 1);
}

// A target's trail grows by distance on the screen, not by time. The previous trail point is
// placed 15 and then 16 pixels to the side of the target: 15 adds nothing, 16 adds a point.
TEST_F(MapWindowTimerTest, TargetTrailPointsNeedMoreThanFifteenPixels) {
  const chart::GeoPoint at{chart::deg2nrm(kLon + 0.01), chart::deg2nrm(kLat + 0.01)};
  const chart::Point w = MainView.GeoToWindow(at);
  struct Case {
    int dx;
    int expectedCount;
  } cases[] = {{15, 0}, {16, 1}};
  for (const Case& c : cases) {
    {
      NavDataLock lock(NavDataMutex);
      TTargetRecord& t = TargetTable[5];
      // A fresh record for each case puts the trail count back to 0, so the expected counts do not
      // add up across cases.
      t = TTargetRecord{};
      t.number = 5;
      t.position = {at.x, at.y};
      t.lastTrailWindowPoint = {w.x - c.dx, w.y};
      TargetIndex = 5;
    }
    // The lost flag is used here, while other tests raise the update flag: both lead the timer to
    // the target in TargetIndex.
    TargetLostFlag = 1;
    Ticks(1);
    NavDataLock lock(NavDataMutex);
    EXPECT_EQ(TargetTable[5].trailCount, c.expectedCount) << c.dx;
  }
}

// The place-name cross blinks by a phase of the tick: a target report that restarts the
// pass does not move it on.
TEST_F(MapWindowTimerTest, ThePlaceNamePhaseAdvancesOncePerTickWithTargetReports) {
  {
    NavDataLock lock(NavDataMutex);
    TTargetRecord& t = TargetTable[5];
    t = TTargetRecord{};
    t.number = 5;
    t.position = {chart::deg2nrm(kLon), chart::deg2nrm(kLat)};
    TargetIndex = 5;
  }
  PlaceNamePhase = 0;
  Ticks(1);
  EXPECT_EQ(PlaceNamePhase, 1);
  TargetUpdateFlag = 1;
  Ticks(1);
  EXPECT_EQ(PlaceNamePhase, 2) << "one step, not one per pass";
}

// Radar target sentences from two radars, read and handed over as a reader thread does it.
TEST_F(MapWindowTimerTest, ASecondRadarIsConfirmedByTheTimerAndTheActivePortGoesOn) {
  {
    NavDataLock lock(NavDataMutex);
    // A number of -1 marks a free row, so the table starts empty and stored() finds just what this
    // test feeds in.
    for (TTargetRecord& t : TargetTable) t.number = -1;
    RadarSource = 0;
    RadarSourcePorts[0] = RadarSourcePorts[1] = -1;
  }
  // The target sentences give range and bearing from the own ship, which therefore gets a position
  // first.
  Fix(kLon, kLat);
  Ticks(1);
  // Builds a complete NMEA sentence. The checksum is the exclusive-or of the characters between
  // "$" and "*", written as two hexadecimal digits. The update flag is raised after parsing, in
  // the order a reader thread uses, and the number of updates is returned so that a refused
  // sentence shows as 0.
  auto feed = [](int slot, const std::string& body) {
    uint8_t sum = 0;
    for (char c : body) sum ^= static_cast<uint8_t>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    const std::string line = "$" + body + tail;
    ParseTally tally;
    ParseNmeaBytes(slot, line.data(), line.size(), &tally);
    if (tally.targetUpdates) TargetUpdateFlag.store(1, std::memory_order_release);
    return tally.targetUpdates;
  };
  auto stored = [](int number) {
    NavDataLock lock(NavDataMutex);
    for (const TTargetRecord& t : TargetTable)
      if (t.number == number) return true;
    return false;
  };
  auto source = [] {
    NavDataLock lock(NavDataMutex);
    return RadarSource;
  };

  EXPECT_EQ(feed(2, "RATTM,11,1.5,90.0,T,10.0,180.0,T,0.5,12.0,N,TUG,T,,101500,A"), 1);
  EXPECT_EQ(source(), -1);
  Ticks(1);
  EXPECT_EQ(source(), 1) << "the timer confirms the first radar";
  EXPECT_EQ(feed(2, "RATTM,12,1.5,90.0,T,10.0,180.0,T,0.5,12.0,N,TUG,T,,101500,A"), 1);
  EXPECT_TRUE(stored(12));

  // A second radar on a lower slot: its report is not stored but is handed over, and the
  // timer confirms the choice; the first radar keeps delivering.
  EXPECT_EQ(feed(0, "RATTM,21,1.5,90.0,T,10.0,180.0,T,0.5,12.0,N,BAT,T,,101500,A"), 1);
  EXPECT_FALSE(stored(21));
  EXPECT_EQ(source(), -2);
  Ticks(1);
  EXPECT_EQ(source(), 2);
  // The new radar on slot 0 sorts in front of the old one on slot 2. The source must therefore
  // change from 1 to 2 to go on meaning the same radar.
  EXPECT_EQ(RadarSourcePorts[0], 0);
  EXPECT_EQ(RadarSourcePorts[1], 2);
  EXPECT_EQ(feed(2, "RATTM,13,1.5,90.0,T,10.0,180.0,T,0.5,12.0,N,TUG,T,,101500,A"), 1);
  EXPECT_TRUE(stored(13)) << "the active radar is not frozen out";
  // Once two radars are known, sentences from the inactive one and from a third slot are turned
  // away without an update.
  EXPECT_EQ(feed(0, "RATTM,22,1.5,90.0,T,10.0,180.0,T,0.5,12.0,N,BAT,T,,101500,A"), 0);
  EXPECT_EQ(feed(4, "RATTM,31,1.5,90.0,T,10.0,180.0,T,0.5,12.0,N,X,T,,101500,A"), 0);

  // The navigator switches to the other radar: its targets now come in.
  window->CmArpaFirst();
  EXPECT_EQ(source(), 1);
  EXPECT_EQ(feed(0, "RATTM,23,1.5,90.0,T,10.0,180.0,T,0.5,12.0,N,BAT,T,,101500,A"), 1);
  EXPECT_TRUE(stored(23));
  EXPECT_FALSE(stored(13)) << "the other radar's targets are gone";
}

TEST_F(MapWindowTimerTest, AFullTrailDropsItsOldestPoint) {
  {
    NavDataLock lock(NavDataMutex);
    TTargetRecord& t = TargetTable[2];
    t.number = 2;
    // A trail holds at most 99 points. The times 1000, 1001 and so on identify each point, so a
    // shift by one is visible: 1001 must end up first and the new time at index 98.
    t.trailCount = 99;
    for (int i = 0; i < 100; ++i) t.trailTimes[i] = 1000 + i;
    t.position = {chart::deg2nrm(kLon + 0.01), chart::deg2nrm(kLat)};
    // A last point far outside the window makes the distance greater than 15 pixels, so a new
    // point is certain.
    t.lastTrailWindowPoint = {-30000, -30000};
    TargetIndex = 2;
  }
  TargetUpdateFlag = 1;
  Ticks(1);
  NavDataLock lock(NavDataMutex);
  const TTargetRecord& t = TargetTable[2];
  EXPECT_EQ(t.trailCount, 99);
  EXPECT_EQ(t.trailTimes[0], 1001u);
  EXPECT_EQ(t.trailTimes[98], static_cast<uint32_t>(NowTime));
}

// Runs the output through a real writer thread into a fake port. Both cycle timing and number of
// sentences are checked, since the composition and the writing happen on different threads.
TEST_F(MapWindowTimerTest, NmeaOutputReachesThePortNoMoreOftenThanEveryEightTicks) {
  auto state = std::make_shared<serial::FakePort::State>();
  serial::SetDeviceOverride(1, "fake:0");
  // The opener captures the shared state by value, so the port and the test refer to the same
  // buffer, which lives on even after the port is closed.
  serial::SetPortOpener([state](const std::string&, std::string*, int*) -> std::unique_ptr<serial::Port> {
    return std::make_unique<serial::FakePort>(state);
  });
  ASSERT_TRUE(OpenCommPort(0, "COM1:4800,N,8,1"));
  NavPort = 0;
  CreateWriterThread(0);
  NmeaOutRmcTicks = 1;
  auto written = [&] {
    // The writer thread appends to this string while the test reads it, so a copy is taken under
    // the port's own lock.
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->written;
  };
  auto sentences = [&] {
    const std::string w = written();
    int n = 0;
    for (size_t at = w.find("$GPRMC"); at != std::string::npos; at = w.find("$GPRMC", at + 1)) ++n;
    return n;
  };

  // A fix on every tick: output cycles at ticks 9, 17, 25 and 33; the first only primes the
  // sentence counter, so three sentences reach the port.
  std::vector<int> cycles;
  for (int tick = 1; tick <= 40; ++tick) {
    const int counter = NmeaOutputCounter;
    Fix(kLon, kLat);
    Ticks(1);
    // A counter that was above 3 and is 0 after the tick marks an output cycle. Looking at the
    // value before the tick as well keeps ticks where it merely stands at 0 from being counted.
    if (counter > 3 && NmeaOutputCounter == 0) {
      cycles.push_back(tick);
      // The writer sends the newest composition: let it go out before the next one.
      const int expected = static_cast<int>(cycles.size()) - 1;
      // Waits at most 2500 x 2 ms = 5 seconds. If the sentence never arrives, the loop gives up
      // and the count below fails, instead of the test hanging.
      for (int i = 0; i < 2500 && sentences() < expected; ++i) std::this_thread::sleep_for(2ms);
    }
  }
  EXPECT_EQ(cycles, (std::vector<int>{9, 17, 25, 33}));
  // A short pause gives a surplus sentence time to arrive; without it, a fourth one could slip
  // past the check.
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(sentences(), 3) << written();

  // Without fixes there is no output at all.
  const std::string before = written();
  Ticks(40);
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(written(), before);
}

// The watchdog counts half ticks since the last fix. At 50 the GPS still counts as alive; the 51st
// clears the fix quality and raises the alarm.
TEST_F(MapWindowTimerTest, GpsIsDeclaredLostAfterFiftyHalfTicksWithoutAFix) {
  GpsAlarmOn = 1;
  Fix(kLon, kLat);
  GpsAlive = 1;
  Ticks(2);  // the fix is taken; the watchdog starts from 0
  ASSERT_EQ(GpsWatchdog, 1);
  Ticks(98);  // 50 half ticks in all
  EXPECT_EQ(GpsAlive.load(), 1);
  {
    NavDataLock lock(NavDataMutex);
    EXPECT_EQ(NavRecord.fixQuality, 1);
  }
  uint8_t counter;
  {
    NavDataLock lock(NavDataMutex);
    counter = NavRecord.fixCounter;
  }
  Ticks(2);  // the 51st
  EXPECT_EQ(GpsAlive.load(), 0);
  EXPECT_EQ(GpsLostAlarm, 1);
  EXPECT_EQ(AlarmActive, 1);
  {
    NavDataLock lock(NavDataMutex);
    EXPECT_EQ(NavRecord.fixQuality, 0);
    const float sog = NavRecord.sog;
    EXPECT_EQ(sog, 0.0f);
    // The counter is one byte and wraps from 255 to 0. The cast makes the expected value wrap in
    // the same way, as counter + 1 is calculated as an int.
    EXPECT_EQ(NavRecord.fixCounter, static_cast<uint8_t>(counter + 1));
  }

  // The next fix takes the alarm back.
  Fix(kLon, kLat);
  Ticks(1);
  EXPECT_EQ(GpsLostAlarm, 0);
  EXPECT_EQ(AlarmActive, 0);
}

TEST_F(MapWindowTimerTest, WithoutGpsTheOwnShipIsParkedAtTheChartCentre) {
  {
    NavDataLock lock(NavDataMutex);
    // Placed a degree away from the centre, so that parking is a visible move. It happens on the
    // eleventh half tick without a fix.
    OwnPosition = {chart::deg2nrm(kLon + 1.0), chart::deg2nrm(kLat + 1.0)};
  }
  Ticks(20);  // 10 half ticks: not yet
  EXPECT_NE(Own(), window->Centre);
  Ticks(2);
  EXPECT_EQ(Own(), window->Centre);
}

TEST_F(MapWindowTimerTest, TheLiabilityWarningComesOnceAtTheFirstHalfTick) {
  LiabilityWarningPending = 1;
  Ticks(1);
  EXPECT_TRUE(boxes.empty()) << "not on the first tick";
  Ticks(1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].first, "Ferolund V");
  EXPECT_EQ(boxes[0].second,
            "WARNING!\n\nNO NATIONAL HYDROGRAPHIC OFFICE HAS VERIFIED THE INFORMATION\nIN THIS PRODUCT AND NONE "
            "ACCEPT LIABILITY FOR THE ACCURANY OF\nREPRODUCTION OR ANY MODIFICATIONS MADE THEREAFTER.\n\nTHIS "
            "PRODUCT DOES NOT REPLACE THE REQUIREMENT TO USE THE\nAPPROPRIATE PRODUCTS FOR NAVIGATION ACCORDING TO "
            "NATIONAL\nAND INTERNATIONAL REGULATIONS!");
  // Showing the box also moves the pointer, to 85 pixels below the point (640, 512).
  EXPECT_EQ(cursor->GetPos(), (ui::Point{640, 512 + 85}));
  // The value is 0 while the box is up and 1 again once it has closed.
  EXPECT_EQ(NoModalDialog, 1);
  Ticks(10);
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(MapWindowTimerTest, StartUpNoticesReachTheStatusLineAfterTheWarningAndStay) {
  std::vector<std::string> shown;
  // The sink holds a reference to the local vector and has to be removed before the test returns;
  // a later message would otherwise write to a vector that no longer exists.
  SetStatusMessageSink([&](const char* text) { shown.emplace_back(text); });
  testing::internal::CaptureStderr();
  StatusNotice("Kartmappe finnes ikke: /charts");
  testing::internal::GetCapturedStderr();
  LiabilityWarningPending = 1;
  cursor->SetPos({400, 300});
  Ticks(2);
  ASSERT_EQ(boxes.size(), 1u);
  Ticks(10);
  SetStatusMessageSink(nullptr);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), "Kartmappe finnes ikke: /charts") << "no hint overwrites it while nothing changes";
}

TEST_F(MapWindowTimerTest, TicksUnderTheWarningsModalLoopGoOnWorking) {
  LiabilityWarningPending = 1;
  const double lon = kLon + 0.05, lat = kLat + 0.02;
  // Starts at 1 so that the later check for 0 also proves that the box handler ran.
  uint8_t modalSeen = 1;
  // This runs inside the second tick, so Ticks(4) calls the timer handler again from within
  // itself. The pending warning must already be cleared by then, or the inner half ticks would
  // open the box once more.
  onBox = [&] {
    // The timer fires while the box is up: the heartbeat carries on, no second box.
    modalSeen = NoModalDialog;
    Fix(lon, lat);
    Ticks(4);
  };
  Ticks(2);
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(modalSeen, 0);
  EXPECT_EQ(Own(), FixPoint(lon, lat)) << "the fix that came during the box was taken";
  EXPECT_EQ(NoModalDialog, 1);
}

TEST_F(MapWindowTimerTest, TheDailyLogIsDueAfterItsIntervalAndOnlyForAMovingShip) {
  DailyLogOn = 1;
  LogInterval = 1200;
  const fs::path logFolder = fs::path(folder) / "log";
  fs::create_directories(logFolder);
  // With an interval of 1200 seconds, 1199 have passed at kNow, so nothing is due. At kNow + 1 it
  // is exactly 1200, which is enough.
  LastLogTime = kNow - 1199;
  LastLogPosition = {chart::deg2nrm(kLon), chart::deg2nrm(kLat)};
  {
    NavDataLock lock(NavDataMutex);
    OwnPosition = {chart::deg2nrm(kLon + 0.1), chart::deg2nrm(kLat)};
  }
  GpsAlive = 1;  // keeps the ship where it is
  Ticks(2);
  EXPECT_EQ(LastLogTime, kNow - 1199) << "not due yet";
  clock->SetNow(kNow + 1);
  Ticks(2);
  EXPECT_EQ(LastLogTime, kNow + 1);
  EXPECT_EQ(LastLogPosition, Own());
  int files = 0;
  for (const auto& e : fs::directory_iterator(logFolder)) files += e.is_regular_file();
  EXPECT_EQ(files, 1);

  // Lying still: the interval moves on, no line is written.
  for (const auto& e : fs::directory_iterator(logFolder)) fs::remove(e.path());
  clock->SetNow(kNow + 1201);
  Ticks(2);
  EXPECT_EQ(LastLogTime, kNow + 1201);
  EXPECT_TRUE(fs::is_empty(logFolder));
}

TEST_F(MapWindowTimerTest, TheClockKeepsTwoDigitYears) {
  Ticks(2);
  EXPECT_EQ(NowTime, kNow);
  const struct tm expected = os::NowTm(kNow);
  // The C library counts tm_year from 1900, and the timer takes off another 100: 126 becomes 26.
  // Code that uses NowTm as an ordinary tm must allow for this.
  EXPECT_EQ(NowTm.tm_year, expected.tm_year - 100);
  EXPECT_EQ(NowTm.tm_mday, expected.tm_mday);
}

// Age grows by one each half tick, and a target is dropped when it passes its limit, not when it
// reaches it. Ordinary radar targets have 300; AIS targets have 900, or 2100 when they report
// being at anchor (1) or moored (5) and hardly move. An anchored target at 2.9 has the long limit,
// at 3.1 the short one.
TEST_F(MapWindowTimerTest, TargetsAgeByKindAndMotion) {
  struct Case {
    uint8_t kind;
    int status;
    float speed;
    int limit;
  } cases[] = {{0, 0, 10.0f, 300}, {4, 1, 2.9f, 2100}, {4, 1, 3.1f, 900}, {4, 0, 0.0f, 900}, {5, 5, 0.0f, 2100}};
  OwnShipDrawn = 1;
  for (const Case& c : cases) {
    {
      NavDataLock lock(NavDataMutex);
      TTargetRecord& t = TargetTable[9];
      t = TTargetRecord{};
      t.number = 99;
      t.kind = c.kind;
      t.speed = c.speed;
      t.aisPosition.navigationStatus = c.status;
      // One below the limit: the first half tick reaches it and the target stays, the second goes
      // past it and the row is freed with number -1.
      t.age = c.limit - 1;
    }
    Ticks(2);  // age = limit: kept
    {
      NavDataLock lock(NavDataMutex);
      EXPECT_EQ(TargetTable[9].number, 99) << int(c.kind) << " " << c.status << " " << c.speed;
    }
    Ticks(2);
    NavDataLock lock(NavDataMutex);
    EXPECT_EQ(TargetTable[9].number, -1) << int(c.kind) << " " << c.status << " " << c.speed;
  }

  // Kept lost targets stay in the table and are the target shown.
  KeepLostTargets = 1;
  {
    NavDataLock lock(NavDataMutex);
    TargetTable[9].number = 99;
    TargetTable[9].kind = 0;
    // At 300 the next half tick would normally remove this target, so its survival is due to
    // KeepLostTargets.
    TargetTable[9].age = 300;
  }
  Ticks(2);
  KeepLostTargets = 0;
  NavDataLock lock(NavDataMutex);
  EXPECT_EQ(TargetTable[9].number, 99);
  EXPECT_EQ(SelectedTarget, 9);
}

}  // namespace

namespace {

// The bearing is taken from the ship towards the light, with y growing downwards on the screen. A
// ship below the light sees it due north, one to the right sees it at 270. A sector whose start is
// greater than its end runs across north, and equal limits mean all round.
TEST(LightSector, BearingFromTheOwnShipInsideTheSector) {
  // The light at (100, 100) in client pixels; the own ship south, east or west of it.
  const chart::Point south{100, 200}, east{200, 100}, southWest{0, 200};
  struct Case {
    chart::Point ship;
    int start, end;
    bool visible;
  } cases[] = {
      {east, 0, 0, true},        // all round
      {south, 350, 10, true},    // bearing 360 (north) in a sector across north
      {east, 350, 10, false},    // bearing 270
      {east, 260, 280, true},
      {southWest, 30, 60, true},  // bearing 45
      {southWest, 46, 90, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(chartwin::LightSectorVisible(c.ship, 100, 100, c.start, c.end, 0.0), c.visible)
        << c.ship.x << "," << c.ship.y << " " << c.start << ".." << c.end;
}

}  // namespace

// The request ends the tick in the same way as a re-centring, so the target report stays pending.
// After the tick the counter is either 0 or far below it, depending on the level the window
// started from.
TEST_F(MapWindowTimerTest, TheAutomaticBandLeavesABandWithoutChartAhead) {
  struct Case {
    int level;
    int request;
    int counterAfter;
  } cases[] = {{7, 3, 0}, {4, 0, -1250}};
  FollowShip = 1;
  for (const Case& c : cases) {
    window->Level = c.level;
    LevelRequest = -1;
    AutoLevelCounter = 51;
    TargetUpdateFlag = 1;
    {
      NavDataLock lock(NavDataMutex);
      TargetIndex = 1;
    }
    Fix(kLon, kLat);  // at the centre: no re-centring
    Ticks(1);
    EXPECT_EQ(LevelRequest, c.request) << c.level;
    EXPECT_EQ(AutoLevelCounter, c.counterAfter) << c.level;
    EXPECT_EQ(TargetUpdateFlag.load(), 1) << "a band request ends the tick";
    TargetUpdateFlag = 0;
  }
}

// The text changes with the pointer's position and the mouse mode, and is sent when it changes.
// Near the top edge, at y = 10, the menu text is shown; further down, the text for the mode.
TEST_F(MapWindowTimerTest, HelpLineFollowsTheMouseMode) {
  std::vector<std::string> shown;
  SetStatusMessageSink([&](const char* text) { shown.emplace_back(text); });
  cursor->SetPos({400, 10});
  ShownMouseMode = 0;
  MouseMode = 0;
  ToolBarHintShown = 0;
  Ticks(2);
  cursor->SetPos({400, 300});
  Ticks(2);
  // Nothing is sent for this mode, so the list below has three entries for four steps.
  MouseMode = 12;  // a mode without a help line
  Ticks(2);
  MouseMode = 4;
  Ticks(2);
  SetStatusMessageSink(nullptr);
  EXPECT_EQ(shown, (std::vector<std::string>{"Ferolund menyfelt", "V tast: Zoom inn, H: Zoom ut, Senter: Flytt kart",
                                             "V tast: Flytt / Nytt punkt,  H: Slett punkt, OK: avslutt"}));
  EXPECT_EQ(ShownMouseMode, 4);
}

// A requested shape lasts one half tick: 7 is shown and the request drops to 1, then 1 is shown
// and the request drops to 0. InfoCursorCancel is not set until the second step.
TEST_F(MapWindowTimerTest, TheLastCursorShapeShowsForOneHalfTick) {
  CursorShapeRequest = 7;
  Ticks(2);
  EXPECT_EQ(CurrentCursorShape, 7);
  EXPECT_EQ(InfoCursorCancel, 0);
  EXPECT_EQ(CursorShapeRequest, 1);
  Ticks(2);
  EXPECT_EQ(CurrentCursorShape, 1);
  EXPECT_EQ(InfoCursorCancel, 1);
  EXPECT_EQ(CursorShapeRequest, 0);
}

namespace {

// The 3D side's half of the mailbox: the record and the three status words.
int32_t g_mailRecord[31];
int g_statA, g_statB, g_statC;
std::vector<int> g_putLengths;

// The length is in bytes and must not exceed the record's 31 x 4 = 124.
void MailGetRec(void* r, int n) { std::memcpy(r, g_mailRecord, static_cast<size_t>(n)); }
void MailPutRec(void* r, int n) {
  std::memcpy(g_mailRecord, r, static_cast<size_t>(n));
  g_putLengths.push_back(n);
}

}  // namespace

// The status words guard the shared record. While the other side holds bit 0x2 in the third word,
// the timer must not write; otherwise it reads, updates and writes the record, sets 0x2 in the
// first word and leaves no busy bit behind.
TEST_F(MapWindowTimerTest, TheFixGoesToTheThreeDViewUnlessItHoldsTheRecord) {
  std::memset(g_mailRecord, 0, sizeof g_mailRecord);
  g_statA = g_statB = g_statC = 0;
  g_putLengths.clear();
  _tGetRec = MailGetRec;
  _tPutRec = MailPutRec;
  _tGetStatA = [] { return g_statA; };
  _tGetStatB = [] { return g_statB; };
  _tGetStatC = [] { return g_statC; };
  _tPutStatA = [](int v) { g_statA = v; };
  _tPutStatB = [](int v) { g_statB = v; };
  _tPutStatC = [](int v) { g_statC = v; };
  View3DAvailable = 1;
  View3DOn = 1;
  View3DReady = 1;
  ChartBand = 5;

  g_statC = 0x2;  // the 3D side is reading the record
  Fix(kLon + 0.001, kLat);
  Ticks(1);
  EXPECT_TRUE(g_putLengths.empty());
  EXPECT_EQ(g_statA, 0);

  g_statC = 0;
  g_mailRecord[16] = 0x100;  // no pick point
  Fix(kLon + 0.001, kLat);
  Ticks(1);
  // 32 bytes are the first eight numbers of the record, so the timer rewrites that part and leaves
  // the rest, among it index 16, as it was.
  EXPECT_EQ(g_putLengths, (std::vector<int>{32}));
  EXPECT_EQ(g_mailRecord[4], VtkX(Own().x));
  EXPECT_EQ(g_mailRecord[5], VtkY(Own().y));
  EXPECT_EQ(g_statA & 0x2, 0x2);
  EXPECT_EQ(g_statC, 0) << "the busy bit is taken back";
  EXPECT_EQ(PickPoint3D.x, 0);

  // A finished seabed picture makes the view ready for the 2D background.
  View3DReady = 0;
  // Bit 0x100 reports the finished picture and is taken away when handled; 0x4 stands for any
  // other bit, which must survive.
  g_statB = 0x100 | 0x4;
  Ticks(2);
  EXPECT_EQ(g_statB, 0x4);
  EXPECT_EQ(View3DReady, 1);
}

// The distance is measured from the last mark, not from the last fix. Each step is 0.15 Nm, so the
// second fix stays below the interval and the third, at 0.30 Nm from the mark, passes it. Measured
// from fix to fix, no second mark would ever come.
TEST_F(MapWindowTimerTest, AutomaticDepthMarksFollowTheirInterval) {
  auto symbols = [] {
    int n = 0;
    TObjectRecord r{};
    for (int rc = isam::FRSREC(kIdKeyId, &r); rc == isam::kOk; rc = isam::NXTREC(kIdKeyId, &r)) n += r.Type == kSymbol;
    return n;
  };
  AutoMarkInterval = 2;  // 0.2 Nm
  SymbolIndex = 3;
  // One minute of latitude is one nautical mile, so 0.15 Nm is 0.15 / 60 = 0.0025 degree.
  const double stepDeg = 0.15 / 60.0;  // 0.15 Nm north
  Fix(kLon, kLat);
  Ticks(1);
  EXPECT_EQ(symbols(), 1) << "the first fix is far from the last mark (none yet)";
  EXPECT_EQ(LastAutoMarkPosition, Own());
  EXPECT_EQ(SymbolIndex, 3) << "the symbol chosen by the navigator is put back";
  Fix(kLon, kLat + stepDeg);
  Ticks(1);
  EXPECT_EQ(symbols(), 1) << "0.15 Nm: not yet";
  Fix(kLon, kLat + 2 * stepDeg);
  Ticks(1);
  EXPECT_EQ(symbols(), 2);
}
