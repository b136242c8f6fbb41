// The own ship with its vectors, the own track from the fix ring, the inset's own ship and
// the look-ahead test.
#include <cmath>

#include "chartwin/ChartWindowState.h"
#include "chartwin/MapWindowTimer.h"
#include "navio/NavRecords.h"
#include "routes/OverlayHost.h"
#include "routes/OverlayPrimitives.h"
#include "routes/OwnShipOverlay.h"
#include "shell/Globals.h"
#include "shell/KavlonApp.h"
#include "tests/overlays/OverlayCanvas.h"
#include "userdata/SetupRecord.h"
#include "userdata/TrackRecording.h"

using namespace overlaytest;

namespace {

// A quarter turn in radians, the unit setAzimuth takes, while courses and headings in NavRecord
// are in degrees.
constexpr double kQuarter = 3.141592653589793 / 2;

// Puts the globals that the own-ship code reads into a known state. Most tests set the fix with
// Nav, call UpdateOwnShipVectors, which leaves its results in CourseVector and HeadingVector, and
// then draw with DrawHeadingLine, which picks those globals up. A test that skips the update draws
// with the zero vectors from SetUp.
class OwnShip : public ::testing::Test {
 protected:
  static constexpr int kW = 240, kH = 200;  // client centre (120, 100)
  void SetUp() override {
    ChartWindowRect = {0, 0, kW, kH};
    ScreenPixels = {kW, kH};
    OsIsNT = 1;
    MainWindowVisible = 1;
    CourseVectorMinutes = 6;
    // With the 6-minute vector (0.1 h) this makes the course vector 10 px per knot.
    PixelsPerNm = 100;
    OwnShipDrawn = 1;
    VrmRadius = 50;  // 0.5 Nm
    // UpdateOwnShipVectors can leave old values standing, so vectors from an earlier test would
    // otherwise show up here.
    CourseVector = HeadingVector = {};
    RadarCursorRange = 0;
    GpsAlive = 1;
    VesselOutline = {};
    VesselOutline.StemDistance = 20;
    VesselOutline.SternDistance = 10;
    // Bow, starboard shoulder, starboard quarter, port quarter, port shoulder.
    const float r[5] = {20, 8, 11, 11, 8}, a[5] = {0, 0.9f, 2.4f, -2.4f, -0.9f};
    // Radii are in metres and angles in radians from the bow, positive to starboard: the shoulder
    // (8, 0.9) lies 8 cos 0.9 = 5.0 m ahead and 8 sin 0.9 = 6.3 m to the side.
    for (int i = 0; i < 5; ++i) VesselOutline.OutlineRadius[i] = r[i], VesselOutline.OutlineAngle[i] = a[i];
    MainView.setAzimuth(0, 1);
    Nav(10, 0, 0, 0);
  }
  // These globals outlive the fixture, and a test may have left the main view turned.
  void TearDown() override {
    GpsAlive = 0;
    MainView.setAzimuth(0, 1);
  }
  // A countdown of 0 marks the heading as stale. The radar cursor is switched off here too, so a
  // test that wants it must set it after its last Nav call. The lock ends with the helper, before
  // the code under test runs.
  static void Nav(float sog, float cog, float heading, int countdown, double lat = 59.0) {
    NavDataLock lock(NavDataMutex);
    NavRecord.sog = sog;
    NavRecord.cog = cog;
    NavRecord.heading = heading;
    NavRecord.headingCountdown = static_cast<int8_t>(countdown);
    NavRecord.latitude = lat;
    NavRecord.longitude = 10.0;
    NavRecord.radarCursorRange = 0;
  }
  TestPalette palette;
  TestPens pens;
};

// The vectors are in pixels with y downwards, so north is negative y on an unturned view.
TEST_F(OwnShip, PredictorVectorsFollowCourseHeadingAndView) {
  // 10 kn for 6 minutes at 100 px/Nm: 100 px. The heading line is twice the screen height.
  struct Case { float cog, heading; double azimuth; chart::Point course, head; } cases[] = {
      {90, 0, 0, {100, 0}, {0, -400}},
      {0, 180, 0, {0, -100}, {0, 400}},
      {90, 90, kQuarter, {0, -100}, {0, -400}},   // head-up on an eastbound ship
      {270, 270, 0, {-100, 0}, {-400, 0}},
  };
  for (const auto& k : cases) {
    MainView.setAzimuth(static_cast<float>(k.azimuth), 1);
    Nav(10, k.cog, k.heading, 5);
    UpdateOwnShipVectors();
    EXPECT_NEAR(CourseVector.x, k.course.x, 1) << k.cog;
    EXPECT_NEAR(CourseVector.y, k.course.y, 1) << k.cog;
    EXPECT_NEAR(HeadingVector.x, k.head.x, 1) << k.heading;
    EXPECT_NEAR(HeadingVector.y, k.head.y, 1) << k.heading;
  }
  // A stale heading leaves the heading vector; an own ship not yet drawn leaves both.
  Nav(10, 0, 90, 0);
  // The last case left (-400, 0) from heading 270. A fresh heading of 90 would give +400, so the
  // -400 below shows that the old value was kept, while the course vector did move to north.
  UpdateOwnShipVectors();
  EXPECT_NEAR(HeadingVector.x, -400, 1);
  EXPECT_NEAR(CourseVector.y, -100, 1);
  OwnShipDrawn = 0;
  // If this fix were taken up, the course vector would be (200, 0) and the heading vector (400,
  // 0).
  Nav(20, 90, 90, 5);
  UpdateOwnShipVectors();
  EXPECT_NEAR(CourseVector.x, 0, 1) << "kept from the last pass after a drawn own ship";
  EXPECT_NEAR(CourseVector.y, -100, 1);
  EXPECT_NEAR(HeadingVector.x, -400, 1);
}

TEST_F(OwnShip, SmallOnScreenShipIsTwoCirclesWithVectorsRingAndCross) {
  Nav(10, 90, 0, 5);
  UpdateOwnShipVectors();
  Canvas c(kW, kH);
  TMapWindowCore view;
  DrawHeadingLine(c.dc, pens.pens, view, 120, 100, 0, {}, false);
  c.Save("own_ship_circles");
  // 30 m at 100 px/Nm is 3000 < 30000: circles (x - 12, y - 12)..(x + 14, y + 14) in pen 2.
  const ui::Rect hull = c.BoxOf(PenRgb(2));
  // Pen 2 is 4 px wide, so half of it lies outside the circles' box on either side.
  EXPECT_NEAR(hull.left, 108 - 2, 1);
  EXPECT_NEAR(hull.right, 134 + 2, 1);
  EXPECT_EQ(c.At(200, 100), PenRgb(9)) << "course vector 100 px east";
  EXPECT_EQ(c.At(120, 20), PenRgb(7)) << "heading line north";
  // The box's bottom is exclusive, so the lowest ring pixel is in row 149. The heading line shares
  // pen 7 but runs upwards and cannot affect this edge.
  EXPECT_EQ(c.BoxOf(PenRgb(7)).bottom, 150) << "range ring of 0.5 Nm = 50 px below the ship";
  // The course vector runs along this same row, so the check also depends on the ring showing on
  // top of it.
  EXPECT_EQ(c.At(170 - 1, 100), PenRgb(7)) << "and 50 px east";
  EXPECT_EQ(c.At(114, 100), PenRgb(4)) << "antenna cross";
  EXPECT_EQ(c.At(117, 100), kWhite) << "the cross stops 3 px short of the centre";
}

TEST_F(OwnShip, StaleHeadingDrawsNoHeadingLineAndVrmDrawsNoRing) {
  Nav(10, 90, 0, 5);
  UpdateOwnShipVectors();
  // The heading goes stale after the vectors were built: HeadingVector still holds a full line, so
  // it is DrawHeadingLine itself that must look at the countdown.
  Nav(10, 90, 0, 0);
  Canvas c(kW, kH);
  TMapWindowCore view;
  DrawHeadingLine(c.dc, pens.pens, view, 120, 100, 0, {}, true);
  // Pen 7 draws both the heading line and the ring, so one count covers both; the ring is
  // suppressed by the true passed as the last argument.
  EXPECT_EQ(c.Count(PenRgb(7)), 0);
  EXPECT_EQ(c.At(200, 100), PenRgb(9)) << "the course vector stays";
}

TEST_F(OwnShip, NoShipWithoutGpsOrNorthOfEighty) {
  TMapWindowCore view;
  Canvas c(kW, kH);
  Nav(10, 90, 0, 5, 80.01);
  DrawHeadingLine(c.dc, pens.pens, view, 120, 100, 0, {}, false);
  // Back to a latitude that is drawn, so the second call tests the GPS flag alone. Both calls
  // share the canvas, and one blank check covers them.
  Nav(10, 90, 0, 5, 59);
  GpsAlive = 0;
  DrawHeadingLine(c.dc, pens.pens, view, 120, 100, 0, {}, false);
  EXPECT_TRUE(c.Blank());
}

TEST_F(OwnShip, LongOnScreenShipShowsItsOutlineWithTheVectorFromTheBow) {
  // At 1:1852 with 4000 px/m a nautical mile is 4000 px: the 30 m ship is 65 px long and its
  // bow (20 m ahead) 43 px from the reference point.
  PixelsPerNm = 4000;
  VrmRadius = 0;
  const chart::GeoPoint own{chart::deg2nrm(10), chart::deg2nrm(59)};
  struct Case { float heading; double azimuth; int bowX, bowY; const char* picture; } cases[] = {
      {0, 0, 120, 57, "own_ship_outline_north"},
      {90, 0, 163, 100, "own_ship_outline_east"},
      {90, kQuarter, 120, 57, nullptr},  // head-up: the bow points up again
  };
  for (const auto& k : cases) {
    TMapWindowCore view;
    BuildView(view, 1852, 10, 59, kW, kH, static_cast<float>(k.azimuth));
    // UpdateOwnShipVectors takes no view and follows MainView, while the outline is drawn through
    // the local view. Both need the same azimuth, or hull and vector would point different ways.
    MainView.setAzimuth(static_cast<float>(k.azimuth), 1);
    Nav(0.5f, k.heading, k.heading, 0);  // heading stale: the course vector alone
    UpdateOwnShipVectors();              // 0.5 kn: 200 px
    Canvas c(kW, kH);
    DrawHeadingLine(c.dc, pens.pens, view, 120, 100, k.heading, own, false);
    if (k.picture) c.Save(k.picture);
    const ui::Rect hull = c.BoxOf(PenRgb(2));
    const int extentAlong = (k.bowY < 100) ? hull.bottom - hull.top : hull.right - hull.left;
    // Bow 20 m ahead, quarters 11 m at 2.4 rad (8.1 m behind): 28.1 m at 2.16 px/m, plus
    // the 4-pixel pen.
    EXPECT_NEAR(extentAlong, 28.1 * 4000 / 1852.0 + 4, 3) << k.heading;
    // The course vector starts at the bow.
    const int dx = k.bowX > 120 ? 1 : 0, dy = k.bowY < 100 ? -1 : 0;
    // Six pixels past the bow is clear of the outline's thick pen: for the ship heading east this
    // is (169, 100).
    EXPECT_EQ(c.At(k.bowX + 6 * dx, k.bowY + 6 * dy), PenRgb(9)) << k.heading;
    // The stern is about 17 px behind the reference point, so 30 px back is off the hull.
    EXPECT_NE(c.At(120 - 30 * dx, 100 - 30 * dy), PenRgb(9)) << "nothing behind the ship " << k.heading;
  }
}

TEST_F(OwnShip, RadarCursorCross) {
  {
    NavDataLock lock(NavDataMutex);
    NavRecord.radarCursorRange = 50;  // 0.5 Nm
    NavRecord.radarCursorBearing = 90;
  }
  UpdateOwnShipVectors();
  EXPECT_EQ(RadarCursorRange, 50);
  Canvas c(kW, kH);
  TMapWindowCore view;
  DrawHeadingLine(c.dc, pens.pens, view, 120, 100, 0, {}, false);
  // Both samples lie 15 px from the cross's centre at (170, 100), because the 50 px range ring
  // passes through that centre.
  EXPECT_EQ(c.At(170, 85), PenRgb(9)) << "vertical stroke of the cross 50 px east";
  EXPECT_EQ(c.At(185, 100), PenRgb(9));
}

// Points are relative to the ship with y upwards, unlike the vectors. A point passes until it is
// more than the tolerance behind the ship: on course 45 with M = 40 the limit is -56.6, so (-20,
// -20) with sum -40 passes and (-30, -30) with sum -60 does not.
TEST_F(OwnShip, LookAheadLines) {
  const int m = 40;
  struct Case { float cog; double azimuth; int x, y; bool beyond; } cases[] = {
      {355, 0, 0, -39, true},   {355, 0, 0, -41, false},   // simple test y > -M
      {5, 0, 500, -39, true},
      {180, 0, 0, 39, true},    {180, 0, 0, 41, false},
      {90, 0, -39, 0, true},    {90, 0, -41, 0, false},
      {270, 0, 39, 0, true},    {270, 0, 41, 0, false},
      {90, kQuarter, 0, -39, true}, {90, kQuarter, 0, -41, false},  // head-up: course is up
      {45, 0, -20, -20, true},  {45, 0, -30, -30, false},  // x + y > -M sqrt 2
      {135, 0, -20, 20, true},  {135, 0, -30, 30, false},
      {225, 0, 20, 20, true},   {225, 0, 30, 30, false},
      {315, 0, 20, -20, true},  {315, 0, 30, -30, false},
  };
  for (const auto& k : cases) {
    MainView.setAzimuth(static_cast<float>(k.azimuth), 1);
    Nav(10, k.cog, 0, 0);
    LookAheadTolerance = m;
    EXPECT_EQ(IsBeyondLookAhead(k.x, k.y), k.beyond) << k.cog << " " << k.x << "," << k.y;
  }
}

// Adds an empty fix ring and a view centred on 10 E, 59 N, so a fix at that position lands on
// client point (120, 100).
class OwnTrack : public OwnShip {
 protected:
  void SetUp() override {
    OwnShip::SetUp();
    ClearTrackRing();
    RecordingTrackId = 0;
    OwnTrackLine = 1;
    OwnTrackPoints = 0;
    OwnTrackThick = 0;
    TrackColour = 3;
    LastTrackPoint = {};
    OwnWindowPoint = {};
    BuildView(view, 1852 * 10, 10, 59, kW, kH);  // 400 px per Nm
  }
  void TearDown() override {
    ClearTrackRing();
    OwnShip::TearDown();
  }
  // A fix `east` minutes of longitude east of 10 E on 59 N into a slot.
  static void Fix(int slot, double eastMinutes, int depthDm = 0) {
    TrackRingLon[slot] = 10.0 + eastMinutes / 60.0;
    TrackRingLat[slot] = 59.0;
    TrackRingDepth[slot] = depthDm;
  }
  TMapWindowCore view;
};

TEST_F(OwnTrack, RingIsDrawnOldestFirstSkippingEmptySlots) {
  // Slots 498, 499 (older) and 0, 1 (newer); the next fix goes to slot 2; 2..497 are empty.
  Fix(498, -0.2);
  Fix(499, -0.1);
  Fix(0, 0.0);
  Fix(1, 0.1);
  TrackRingIndex = 2;
  Canvas c(kW, kH);
  const chart::Point last = DrawOwnTrack(c.dc, view, true, {});
  c.Save("own_track");
  const ui::COLORREF green = PaletteEntry(chart::kPalGreen);
  // 0.1' of longitude at 59 N is 0.0515 Nm: about 21 px.
  const ui::Rect box = c.BoxOf(green);
  // Four fixes span 0.3 minutes, three steps of 20.6 px. An empty slot taken as a position would
  // stretch the box.
  EXPECT_NEAR(box.right - box.left, 3 * 20.6, 3);
  // Drawn in plain slot order the line would end at slot 499, about 21 px left of the centre
  // instead of right of it.
  EXPECT_NEAR(last.x, 120 + 20.6, 2) << "the newest fix is the last point";
  EXPECT_EQ(last.y, 100);
  EXPECT_EQ(LastTrackPoint.x, chart::deg2nrm(10.0 + 0.1 / 60.0));
}

TEST_F(OwnTrack, OneFixDrawsNoLineAndRecordingDrawsFromTheStore) {
  Fix(0, 0.0);
  TrackRingIndex = 1;
  Canvas c(kW, kH);
  const chart::Point last = DrawOwnTrack(c.dc, view, true, {});
  EXPECT_TRUE(c.Blank());
  EXPECT_EQ(last, (chart::Point{120, 100}));

  // Static, so that the captureless lambda given to the hook can write to it.
  static int drawnId = 0;
  DrawStoredObjectHook = [](ui::DC&, int type, int id) { drawnId = type == 1 ? id : -1; };
  RecordingTrackId = 77;
  LastTrackPoint = {};
  // An offset from the client centre with y upwards: (120 + 5, 100 - 6) gives the (125, 94)
  // expected below.
  OwnWindowPoint = {5, 6};
  const chart::Point recording = DrawOwnTrack(c.dc, view, true, {});
  DrawStoredObjectHook = nullptr;
  EXPECT_EQ(drawnId, 77);
  EXPECT_EQ(recording, (chart::Point{125, 94})) << "the own ship's point while nothing is recorded yet";

  // The inset draws neither the main view's recording nor changes its track end.
  drawnId = 0;
  DrawStoredObjectHook = [](ui::DC&, int type, int id) { drawnId = type == 1 ? id : -1; };
  LastTrackPoint = {chart::deg2nrm(10.01), chart::deg2nrm(59.0)};
  DrawOwnTrack(c.dc, view, true, {});
  const chart::Point mainEnd = LastTrackWindowPoint;
  drawnId = 0;
  TMapWindowCore inset;
  const chart::GeoPoint centre{chart::deg2nrm(10.0), chart::deg2nrm(59.0)};
  // At this much smaller scale the track end would project to less than a pixel from the centre,
  // against some 120 px in the main view, so an overwritten LastTrackWindowPoint would be noticed.
  inset.Rebuild(5000000.0, centre, 40, 30, 4000, 4000);
  DrawOwnTrack(c.dc, inset, false, {0, 0, 100, 80});
  DrawStoredObjectHook = nullptr;
  EXPECT_EQ(drawnId, 0) << "the live track is the main view's";
  EXPECT_EQ(LastTrackWindowPoint, mainEnd) << "the main track's tail and the timer's spacing start there";
  RecordingTrackId = 0;
}

TEST_F(OwnTrack, SoundingsAtTrackPointsInTheMainViewOnly) {
  OwnTrackPoints = 1;
  // Depths in the ring are in decimetres: 55 reads as 5.5 m, and 120 as 12 m without a decimal.
  Fix(0, 0.0, 55);
  Fix(1, 0.3, 120);  // 62 px on: clear of the first label
  TrackRingIndex = 2;
  static std::vector<std::string> labels;
  labels.clear();
  DrawObjectLabelHook = [](ui::DC&, int, int, int, int, int, const char* t, bool) { labels.push_back(t); };
  ResetSoundingLabels();
  Canvas c(kW, kH);
  DrawOwnTrack(c.dc, view, true, {});
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0], " 5.5");
  EXPECT_EQ(labels[1], " 12");
  labels.clear();
  // Labels near earlier ones are left out, so without this reset the empty list below could come
  // from the spacing rule rather than from the inset.
  ResetSoundingLabels();
  DrawOwnTrack(c.dc, view, false, ChartWindowRect);
  DrawObjectLabelHook = nullptr;
  EXPECT_TRUE(labels.empty()) << "the inset shows the line only";
}

TEST_F(OwnShip, InsetOwnShipRingAndTrack) {
  Canvas c(100, 80);
  ui::Pen insetPen(ui::PS_SOLID, 0, ui::RGB(1, 1, 1));
  chart::Point last{0, 0};
  uint8_t drawn = 0;
  // The position is an offset from the inset's centre (50, 40). The call stores the point in last
  // and sets drawn, which lets the next call join its own point to it.
  DrawInsetOwnShip(c.dc, &insetPen, {0, 0, 100, 80}, 0, 0, last, drawn);
  EXPECT_EQ(last, (chart::Point{50, 40}));
  EXPECT_EQ(drawn, 1);
  EXPECT_EQ(c.Count(PaletteEntry(chart::kPalGreen)), 0) << "no track before the first point";
  TrackColour = 3;
  DrawInsetOwnShip(c.dc, &insetPen, {0, 0, 100, 80}, 20, 0, last, drawn);
  // Halfway along the track from (50, 40) to (70, 40).
  EXPECT_EQ(c.At(60, 40), PaletteEntry(chart::kPalGreen));
  EXPECT_EQ(last, (chart::Point{70, 40}));
}

}  // namespace
