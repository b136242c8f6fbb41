// The stored-object walk on a real database: header repair, hits on points and legs, deletion
// and selection, the route rows it loads and splices, the pick drawing's limit, the pick list
// and the labels.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "chartwin/ChartWindowState.h"
#include "platform/chart/Geodesy.h"
#include "platform/ui/DC.h"
#include "platform/ui/Resources.h"
#include "resources/Resources.h"
#include "routes/RouteFollowing.h"
#include "navio/RoutePoints.h"
#include "routes/OverlayHost.h"
#include "routes/OwnShipOverlay.h"
#include "routes/StoredObjects.h"
#include "routes/StoredObjectsLayer.h"
#include "navio/NavRecords.h"
#include "navio/ParserLinks.h"
#include "tests/support/GuiEnvironment.h"
#include "tests/userdata/UserDbFixture.h"
#include "userdata/Backup.h"
#include "userdata/NavLogs.h"
#include "userdata/TrackRecording.h"

using namespace userdbtest;

namespace {

constexpr int32_t kCentreLat = 60 * 600000, kCentreLon = 5 * 600000;
// Store units are 1/600000 degree, so a pixel is 1/60000 degree in both directions.
constexpr int kStorePerPixel = 10;

// Chart units become degrees with the first factor and store units with the second. Rounding to
// the nearest unit matters: a position made by LatOf and LonOf must come back to the pixel it
// started from.
int32_t ToStore(int32_t units) { return static_cast<int32_t>(std::lround(units * 8.381903171539305e-8 * 600000.0)); }

// A view of 800 x 600 client pixels, ten store units to the pixel, centred at 60 N 5 E.
class TestWindow : public StoredObjectWindow {
 public:
  // Window coordinates have their origin at the view's centre with y pointing north. Client pixel
  // (100, 100) is stored 3000 units west and 2000 north of the centre, gives (-300, 200) here and
  // comes back as (100, 100) from ToClient.
  chart::Point ToWindow(const chart::GeoPoint& g) const override {
    return {static_cast<int32_t>(std::lround((ToStore(g.x) - kCentreLon) / double(kStorePerPixel))),
            static_cast<int32_t>(std::lround((ToStore(g.y) - kCentreLat) / double(kStorePerPixel)))};
  }
  // Moves the origin to the top left corner and turns y round, since client rows count downwards.
  chart::Point ToClient(chart::Point w) const override { return {400 + w.x, 300 - w.y}; }
  int Level() const override { return 3; }
  const ui::Bitmap* SymbolStrip() const override { return strip; }
  ui::DC* MemoryPicture() const override { return nullptr; }
  int PathPointCounter() const override { return pathPoints; }
  void SetPathPointCounter(int count) override { pathPoints = count; }
  // Records the leg instead of drawing it, as the shape, sounding and list calls below do with
  // theirs. Route legs must be checked in these lists, while tracks and lines leave pixels on the
  // bitmap.
  void DrawLeg(ui::DC&, chart::Point a, chart::Point b, int lanes, uint32_t lane) override {
    legs.push_back({a, b, lanes, lane});
  }
  void DrawShapeElement(ui::DC&, chart::Point, chart::Point, int type, int) override { shapes.push_back(type); }
  void DrawSoundingMark(ui::DC&, chart::Point, float value, int) override { soundings.push_back(value); }
  void AddPickListItem(const std::string& text, int id) override { items.push_back({text, id}); }

  struct Leg {
    chart::Point a, b;
    int lanes;
    uint32_t lane;
  };
  const ui::Bitmap* strip = nullptr;
  int pathPoints = 0;
  std::vector<Leg> legs;
  std::vector<int> shapes;
  std::vector<float> soundings;
  std::vector<std::pair<std::string, int>> items;
};

// Store position of a client pixel.
struct Pixel {
  int x, y;
};
// Rows count downwards and latitude upwards, hence 300 - y: row 100 lies 200 pixels north of the
// centre, which is 36002000 in store units.
int32_t LatOf(Pixel p) { return kCentreLat + (300 - p.y) * kStorePerPixel; }
int32_t LonOf(Pixel p) { return kCentreLon + (p.x - 400) * kStorePerPixel; }

// The fixture owns the window, the symbol strip and the drawing surface, and gives the walk an
// open database with nothing selected, nothing armed and nothing filtered out.
class Walk : public UserDb {
 protected:
  void SetUp() override {
    UserDb::SetUp();
    Open();
    // Messages shown while opening the new files are dropped, so a test sees only its own.
    boxes.clear();
    resources::RegisterSymbolStrip();
    strip.reset(ui::LoadBitmap(resources::kSymbolStripBitmap));
    win.strip = strip.get();
    // The walk reaches the window through this global pointer to a fixture member, which is why
    // TearDown clears it before the fixture goes.
    ObjectWindow = &win;
    surface = std::make_unique<ui::Bitmap>(800, 600);
    dc = std::make_unique<ui::MemoryDC>();
    dc->SelectObject(surface.get());
    ScreenPixels = {800, 600};
    // The order is north, south, east, west. Limits round the whole globe keep the view from
    // leaving out objects, so a test that cares sets its own.
    ViewLimits = {90 * 600000, -90 * 600000, 180 * 600000, -180 * 600000};
    ViewChartRect = chart::kWorldRect;
    ChartBand = 3;
    TrackDisplayOn = LineDisplayOn = SymbolDisplayOn = 1;
    TrackFilterByTime = TrackFilterByColour = LineFilterByTime = LineFilterByColour = 0;
    SymbolFilterByTime = SymbolFilterByColour = 0;
    TrackShowFlags = 0;
    SelectedTrackId = SelectedLineId = 0;
    RecordingTrackId = 0;
    ActiveRouteId = 0;
    RouteEditState = 0;
    RouteReloadPending = 0;
    RoutePointCount = 0;
    RouteForward = 1;
    RouteAppended = 0;
    InfoMode = 0;
    PickListKind = 0;
    StoredObjectMode = 0;
    LineEditState = 0;
    ObjectPicked = 0;
    LegPicked = 0;
    // -1 stands for no leg or point index, because 0 is a real one: the first leg.
    HitLegIndex = -1;
    StoredObjectDeleted = 0;
    ObjectEditState = 0;
    NowTime = 1700000000;
  }
  void TearDown() override {
    ObjectWindow = nullptr;
    dc.reset();
    UserDb::TearDown();
  }

  // Writes the header and then the points. The count and length go into the header as given, not
  // worked out from pts, so a test can store a 0 and see whether the walk repairs it. At least one
  // pixel is needed, as at(0) throws on an empty list.
  void StoreObject(uint16_t type, int32_t id, const std::vector<Pixel>& pts, uint16_t count, const char* name = "",
                   int16_t style = 0, uint16_t length = 0) {
    TObjectRecord h = Object(type, id, LatOf(pts.at(0)), LonOf(pts.at(0)));
    h.Count = count;
    h.Length = length;
    h.Colour = 3;
    h.Time = 1600000000;
    std::snprintf(h.Name, sizeof h.Name, "%s", name);
    // The second point doubles as the header's second position, which is where circle zones and
    // rectangles keep theirs.
    if (pts.size() > 1) h.Lat2 = LatOf(pts[1]), h.Lon2 = LonOf(pts[1]);
    ASSERT_EQ(isam::ADDREC(kIdFile, &h), isam::kOk);
    // These three types consist of the header alone and get no point records.
    if (type == kSymbol || type == kCircleZone || type == kRectangle) return;
    for (size_t i = 0; i < pts.size(); ++i) {
      // WritePointRecord takes no argument and works from the global PointBuffer, so that is
      // blanked and filled for each point.
      PointBuffer = TPointRecord{};
      PointBuffer.OwnerId = id;
      // Stored points are numbered from 1, while the indexes the walk reports count from 0.
      PointBuffer.Number = static_cast<uint16_t>(i + 1);
      PointBuffer.Lat = LatOf(pts[i]);
      PointBuffer.Lon = LonOf(pts[i]);
      // The values 0, 10, 20, 30 tell the points apart when a route's legs are loaded into rows.
      PointBuffer.Value1 = static_cast<uint16_t>(10 * i);
      PointBuffer.Style = style;
      ASSERT_EQ(db->WritePointRecord(), isam::kOk);
    }
  }
  // The result code is not looked at, so a header full of zeros may also mean a missing object;
  // HasObject tells the two apart.
  TObjectRecord Header(uint16_t type, int32_t id) {
    TObjectRecord h{};
    isam::EQLREC(kIdKeyTypeId, ObjectKey(type, id).b, &h);
    return h;
  }
  // Sets the cursor in the same centred, north-up coordinates that ToWindow gives, so cursor and
  // objects can both be written as client pixels.
  void CursorAt(Pixel p) { CursorWindowPoint = {p.x - 400, 300 - p.y}; }
  ui::COLORREF PixelAt(int x, int y) { return dc->GetPixel(x, y); }
  void Fill(ui::COLORREF c) {
    ui::Brush b(c);
    dc->FillRect(ui::Rect{0, 0, 800, 600}, &b);
  }

  TestWindow win;
  std::unique_ptr<ui::Bitmap> strip, surface;
  std::unique_ptr<ui::MemoryDC> dc;
};

TEST_F(Walk, HeadersWithoutCountOrLengthAreRepairedAndOnePointTracksGo) {
  const std::vector<Pixel> pts = {{100, 100}, {200, 120}, {300, 180}, {350, 300}, {500, 320}};
  StoreObject(kTrack, 10, pts, 0);
  StoreObject(kTrack, 11, {{600, 500}}, 0);
  StoreObject(kTrack, 12, {{50, 50}, {60, 50}}, 0);
  RecordingTrackId = 12;   // the recording's header is the recorder's business
  Fill(ui::RGB(255, 255, 255));
  // One walk has to treat three headers with count 0 in three ways: repair track 10, delete track
  // 11 with its single point, and leave track 12, which is being recorded.
  db->ForEachObject(dc.get(), 101);

  double nm = 0;
  for (size_t i = 1; i < pts.size(); ++i)
    nm += chart::IPC(StoreToChart(LatOf(pts[i - 1]), LonOf(pts[i - 1])), StoreToChart(LatOf(pts[i]), LonOf(pts[i])));
  const TObjectRecord h = Header(kTrack, 10);
  EXPECT_EQ(h.Count, 5);
  // The length is kept in tenths and cut off, not rounded: a sum of 0.33 is stored as 3.
  EXPECT_EQ(h.Length, static_cast<uint16_t>(std::trunc(nm * 10)));
  EXPECT_GT(h.Length, 0);
  EXPECT_FLOAT_EQ(ShownTrackLength, h.Length * 0.1f);
  EXPECT_FALSE(HasObject(kTrack, 11));
  EXPECT_EQ(PointsOf(11), 0);
  EXPECT_EQ(Header(kTrack, 12).Count, 0);
  // The track is drawn in its colour: green through a point between its first two points.
  EXPECT_NE(PixelAt(150, 110), ui::RGB(255, 255, 255));   // the track is drawn
}

// Failed reads must not be taken for an object without points. Track 13 has count 0, so a walk
// that confused the two would delete it as it does a one-point track, and its note would go too.
TEST_F(Walk, PointsThatCannotBeReadNeverDeleteTheirObject) {
  StoreObject(kTrack, 13, {{100, 100}, {200, 120}, {300, 180}}, 0);   // count not yet known
  StoreObject(kTrack, 14, {{100, 300}, {200, 320}}, 2, "", 0, 7);
  StoreObject(kLine, 15, {{100, 500}, {200, 520}}, 0);
  AddNote(13, "a note worth keeping");
  isam::FileDefinition points;
  points.dataFileNumber = kPointFile;
  ASSERT_EQ(isam::CLIFIL(points), isam::kOk);   // every point read fails now
  // Tracks and lines are drawn, and tracks are also walked with code 1, because each of these
  // walks reads points.
  db->ForEachObject(dc.get(), 101);
  db->ForEachObject(dc.get(), 103);
  db->ForEachObject(dc.get(), 1);
  EXPECT_TRUE(HasObject(kTrack, 13));
  EXPECT_TRUE(HasObject(kTrack, 14));
  EXPECT_TRUE(HasObject(kLine, 15));
  EXPECT_EQ(Header(kTrack, 14).Count, 2) << "the header is not rewritten either";
  EXPECT_TRUE(HasNote(13));
}

TEST_F(Walk, LegHitNeedsTheCursorBesideTheLegAndBetweenItsEnds) {
  struct Case {
    Pixel from, to, cursor;
    bool hit;
  };
  // The rows stand on both sides of the 6 px limit, and (411, 301) lies 11 px past the end, too
  // far for the end point as well as for the leg.
  const Case cases[] = {
      {{200, 300}, {400, 300}, {300, 305}, true},
      {{200, 300}, {400, 300}, {300, 306}, true},    // 6 px: the hit radius
      {{200, 300}, {400, 300}, {300, 308}, false},
      {{200, 300}, {400, 300}, {411, 301}, false},   // beside the extension beyond the end
      {{400, 300}, {200, 300}, {300, 303}, true},    // a leg running west ...
      {{400, 300}, {200, 300}, {300, 297}, true},    // ... from either side
  };
  int id = 40;
  for (const Case& c : cases) {
    ++id;
    TObjectRecord h;
    // The rows use the same stretch of water, so earlier lines are removed first; otherwise one of
    // them could be picked in place of the new line.
    for (int rc = isam::FRSREC(kIdKeyTypeId, &h); rc == isam::kOk; rc = isam::NXTREC(kIdKeyTypeId, &h))
      db->DeleteObject(h.Type, h.Id);
    StoreObject(kLine, id, {c.from, c.to}, 2, "", 0, 5);
    SelectedLineId = 0;
    ObjectPicked = LegPicked = 0;
    CursorAt(c.cursor);
    // A pick with a 200 code needs no drawing surface, so nullptr is passed.
    db->ForEachObject(nullptr, 203);
    EXPECT_EQ(SelectedLineId == id, c.hit) << c.cursor.x << "," << c.cursor.y;
    EXPECT_EQ(LegPicked == 1, c.hit);
    if (c.hit) {
      EXPECT_EQ(HitLegIndex, 0);
    }
    EXPECT_EQ(ObjectEditState, 3);   // the line pick stays armed
  }
}

// A point and a leg of the same track, route or line pick it alike; only the index kept and
// whether a leg was taken tell the two apart.
TEST_F(Walk, APointHitAndALegHitPickTheObjectAlike) {
  struct Case {
    int code;
    uint16_t type;
    bool onLeg;
    int32_t hitIndex;   // HitLegIndex afterwards (-1: left as it was)
  };
  // The point hit is on the second stored point and gives index 1, the leg hit is on the first leg
  // and gives 0. Point hits on tracks and in the delete picks leave the index at -1.
  const Case cases[] = {
      {201, kTrack, false, -1}, {201, kTrack, true, 0},
      {202, kRoute, false, 1},  {202, kRoute, true, 0},
      {203, kLine, false, 1},   {203, kLine, true, 0},
      {301, kTrack, false, -1}, {301, kTrack, true, 0},
      {303, kLine, false, -1},  {303, kLine, true, 0},
  };
  int id = 60;
  for (const Case& c : cases) {
    ++id;
    SCOPED_TRACE(::testing::Message() << c.code << (c.onLeg ? " leg" : " point"));
    TObjectRecord h;
    for (int rc = isam::FRSREC(kIdKeyTypeId, &h); rc == isam::kOk; rc = isam::NXTREC(kIdKeyTypeId, &h))
      db->DeleteObject(h.Type, h.Id);
    StoreObject(c.type, id, {{200, 300}, {300, 300}, {400, 300}}, 3, "Leia", 0, 5);
    SelectedTrackId = SelectedLineId = 0;
    SelectedTrackColour = SelectedLineColour = 0;
    // A route's legs are taken only on the followed route (or one appended to it).
    ActiveRouteId = c.type == kRoute ? id : 0;
    RouteName[0] = RouteComment[0] = '\0';
    ObjectPicked = LegPicked = PickDone = 0;
    HitLegIndex = -1;
    // (250, 303) is 3 px from the leg but 50 px from its ends, so only the leg can be hit. (301,
    // 302) is near both the middle point and the legs, and there the point must win.
    CursorAt(c.onLeg ? Pixel{250, 303} : Pixel{301, 302});
    // The delete picks get a surface because they mark the place of the removed object on it.
    db->ForEachObject(c.code >= 300 ? dc.get() : nullptr, c.code);
    EXPECT_EQ(PickDone, 1);
    EXPECT_EQ(LegPicked, c.onLeg ? 1 : 0);
    EXPECT_EQ(HitLegIndex, c.hitIndex);
    switch (c.code) {
      case 201:
        EXPECT_EQ(SelectedTrackId, id);
        EXPECT_EQ(SelectedTrackColour, 3);
        break;
      case 202:
        EXPECT_EQ(ActiveRouteId, id);
        EXPECT_STREQ(RouteName, "Leia");
        EXPECT_STREQ(RouteComment, "");
        break;
      case 203:
        EXPECT_EQ(SelectedLineId, id);
        EXPECT_EQ(SelectedLineColour, 3);
        break;
      default:   // the delete picks remove the object with its points
        EXPECT_FALSE(HasObject(c.type, id));
        EXPECT_EQ(PointsOf(id), 0);
        break;
    }
    if (c.code < 300) {
      EXPECT_EQ(ObjectPicked, 1);
    }
  }
}

TEST_F(Walk, PointHitPicksTheNearestTrackAndDeleteRemovesIt) {
  StoreObject(kTrack, 20, {{100, 100}, {150, 100}, {200, 100}}, 3, "", 0, 4);
  StoreObject(kTrack, 21, {{100, 400}, {150, 400}}, 2, "", 0, 4);
  // About 3.6 px from the second point of track 21 and some 300 px from track 20.
  CursorAt({152, 403});
  db->ForEachObject(nullptr, 201);
  EXPECT_EQ(SelectedTrackId, 21);
  EXPECT_EQ(ObjectPicked, 1);
  EXPECT_EQ(PickDone, 1);

  // A delete pick on a track point removes the track with its points and marks the place.
  Fill(ui::RGB(255, 255, 255));
  CursorAt({150, 100});
  db->ForEachObject(dc.get(), 301);
  EXPECT_FALSE(HasObject(kTrack, 20));
  EXPECT_EQ(PointsOf(20), 0);
  EXPECT_TRUE(HasObject(kTrack, 21));
  EXPECT_EQ(PixelAt(150, 100), ui::RGB(0, 0, 0));   // the deleted-here cross in black
}

TEST_F(Walk, SymbolsShownHiddenDeletedAndSelected) {
  StoreObject(kSymbol, 30, {{100, 100}}, 2);            // a square
  StoreObject(kSymbol, 31, {{300, 100}}, 2, "/quiet");
  StoreObject(kSymbol, 32, {{500, 100}}, 2, "@12.3", 0, 123);
  AddNote(30, "note");
  Fill(ui::RGB(255, 255, 255));
  db->ForEachObject(dc.get(), 105);
  EXPECT_EQ(PixelAt(100, 100), ui::RGB(0, 255, 0));    // green (colour 3)
  EXPECT_EQ(PixelAt(300, 100), ui::RGB(255, 255, 255));
  EXPECT_EQ(PixelAt(500, 100), ui::RGB(255, 255, 255));
  // The two names starting with "/" and "@" kept the picture away above. Mode 5 brings back the
  // one with "/", so that it can be seen and deleted.
  StoredObjectMode = 5;                                 // the symbol delete mode shows them all
  db->ForEachObject(dc.get(), 105);
  EXPECT_EQ(PixelAt(300, 100), ui::RGB(0, 255, 0));

  // 5 px off in both directions, and still in mode 5, the symbol with the "/" name can be
  // selected.
  CursorAt({305, 95});
  db->ForEachObject(dc.get(), 405);
  EXPECT_EQ(ObjectPicked, 1);
  EXPECT_EQ(SelectedObject.Id, 31);

  CursorAt({104, 104});
  // Code 305 takes the note along with the symbol and reports it through StoredObjectDeleted,
  // which the test has to clear itself before the next walk.
  db->ForEachObject(dc.get(), 305);
  EXPECT_EQ(StoredObjectDeleted, 1);
  EXPECT_FALSE(HasObject(kSymbol, 30));
  EXPECT_FALSE(HasNote(30));
  EXPECT_TRUE(HasObject(kSymbol, 31));
  StoredObjectDeleted = 0;
  CursorAt({111, 100});                                 // 7 px off: nothing
  db->ForEachObject(dc.get(), 305);
  EXPECT_EQ(StoredObjectDeleted, 0);
}

TEST_F(Walk, CircleZonesAndRectanglesFollowTheLineFilter) {
  StoreObject(kCircleZone, 33, {{200, 200}, {240, 200}}, 0);
  StoreObject(kRectangle, 34, {{400, 400}, {450, 450}}, 0);
  db->ForEachObject(dc.get(), 106);
  db->ForEachObject(dc.get(), 107);
  // The window keeps the type number of each shape drawn, so this also shows that each walk drew
  // just its own type.
  EXPECT_EQ(win.shapes, (std::vector<int>{6, 7}));
  LineFilterByColour = 1;
  LineFilterColour = 4;   // both are green (3)
  db->ForEachObject(dc.get(), 106);
  // Still two entries: the filter wants colour 4 and StoreObject gives 3, so nothing was added.
  // The switch for lines has the same effect further down.
  EXPECT_EQ(win.shapes.size(), 2u);
  LineFilterByColour = 0;
  CursorAt({398, 402});   // the rectangle's first corner
  db->ForEachObject(nullptr, 407);
  EXPECT_EQ(SelectedObject.Id, 34);
  LineDisplayOn = 0;      // zones and areas go with the lines
  db->ForEachObject(dc.get(), 106);
  EXPECT_EQ(win.shapes.size(), 2u);
}

TEST_F(Walk, RoutePickDrawingShowsTheFirst500PointsAndKeepsTheHeader) {
  std::vector<Pixel> pts;
  // One pixel apart with the row changing between 200 and 201, so neighbouring points never fall
  // together.
  for (int i = 0; i < 520; ++i) pts.push_back({50 + i, 200 + (i % 2)});
  StoreObject(kRoute, 50, pts, 520, "long", 0, 30);
  db->ForEachObject(dc.get(), 2);
  // 500 points make 499 legs, so the last 20 of the 520 points are not drawn.
  EXPECT_EQ(win.legs.size(), 499u);
  EXPECT_EQ(Header(kRoute, 50).Count, 520);   // a partial read is not the route's count
  EXPECT_EQ(PointsOf(50), 520);
  // Drawing routes with code 2 also arms the route pick: edit state, mouse mode and cursor shape
  // are all set by the walk.
  EXPECT_EQ(ObjectEditState, 2);
  EXPECT_EQ(MouseMode, 3);
  EXPECT_EQ(CursorShapeRequest, 3);
}

TEST_F(Walk, ActiveRouteRowsLoadForwardAndReversed) {
  const std::vector<Pixel> pts = {{100, 100}, {200, 150}, {300, 150}, {400, 250}};
  StoreObject(kRoute, 60, pts, 4, "R60", 0, 10);
  for (int forward : {1, 0}) {
    RouteForward = static_cast<uint8_t>(forward);
    // With no rows left the route is loaded afresh; rows still present would make it an appended
    // route.
    RoutePointCount = 0;
    ActiveRouteId = 60;
    RouteReloadPending = 1;
    // DrawObject works on the header in ObjectBuffer, so that must be filled first.
    // RouteReloadPending asks for the rows to be loaded and is cleared once they are.
    ObjectBuffer = Header(kRoute, 60);
    db->DrawObject(nullptr, 2, 60);
    ASSERT_EQ(RoutePointCount, 4);
    EXPECT_EQ(RouteReloadPending, 0);
    for (int r = 0; r < 4; ++r) {
      const int i = forward ? r : 3 - r;
      const chart::GeoPoint g = StoreToChart(LatOf(pts[i]), LonOf(pts[i]));
      EXPECT_EQ(RoutePoints[r].longitude, g.x);
      // Rows keep client pixels, the same numbers the test wrote, and not the centred coordinates
      // of ToWindow.
      EXPECT_EQ(RoutePoints[r].windowX, pts[i].x);
      EXPECT_EQ(RoutePoints[r].forward, forward);
    }
    // The stored points carry 0, 10, 20, 30: each leg takes the value of its later stored point.
    const uint32_t lanes[2][4] = {{30, 20, 10, 0}, {10, 20, 30, 0}};
    for (int r = 0; r < 4; ++r) EXPECT_EQ(RoutePoints[r].indexDistance, lanes[forward][r]) << forward << r;
    double d = 0, b = 0;
    RangeBearing(d, b, {RoutePoints[0].longitude, RoutePoints[0].latitude}, {RoutePoints[1].longitude, RoutePoints[1].latitude});
    EXPECT_FLOAT_EQ(RoutePoints[0].legDistance, static_cast<float>(d));
  }
}

TEST_F(Walk, InformationOnTheFollowedRouteShowsTheRowUnderTheCursor) {
  const std::vector<Pixel> pts = {{100, 100}, {200, 150}, {300, 150}, {400, 250}};
  StoreObject(kRoute, 60, pts, 4, "R60", 0, 10);
  // The expected row counts in the loaded order. Reversed, the first stored point is row 3 of
  // 0..3; with the ship in front the second stored point moves from row 1 to row 2. A leg hit
  // gives the row where the leg starts, which is 1 in both directions for the middle leg.
  struct Case {
    const char* what;
    bool forward, ownPosition;
    Pixel cursor;
    int row;
  } cases[] = {
      {"forward, on a waypoint", true, false, {300, 150}, 2},
      {"reversed, on the first stored point", false, false, {100, 100}, 3},
      {"reversed, on the last stored point", false, false, {400, 250}, 0},
      {"the ship's position in front", true, true, {200, 150}, 2},
      {"forward, on a leg", true, false, {250, 152}, 1},
      {"reversed, on a leg", false, false, {250, 152}, 1},
  };
  for (const Case& c : cases) {
    RouteForward = c.forward ? 1 : 0;
    RoutePointCount = 0;
    ActiveRouteId = 60;
    RouteReloadPending = 1;
    ObjectBuffer = Header(kRoute, 60);
    db->DrawObject(nullptr, 2, 60);
    ASSERT_EQ(RoutePointCount, 4);
    if (c.ownPosition) {  // as route following puts the ship in row 0
      // Copies from the end backwards, so that no row is overwritten before it has been moved.
      for (int r = 4; r > 0; --r) RoutePoints[r] = RoutePoints[r - 1];
      // Far from the route's points, so the ship's own row cannot be the one hit.
      RoutePoints[0].windowX = 700;
      RoutePoints[0].windowY = 550;
      RoutePointCount = 5;
    }
    InfoMode = 1;
    ObjectPicked = 0;
    // -1 shows that the walk itself wrote the index.
    PickedPointIndex = -1;
    CursorAt(c.cursor);
    db->ForEachObject(nullptr, 402);
    InfoMode = 0;
    ASSERT_EQ(ObjectPicked, 1) << c.what;
    EXPECT_EQ(SelectedObject.Id, 60) << c.what;
    EXPECT_EQ(PickedPointIndex, c.row) << c.what;
  }
}

TEST_F(Walk, AppendedRouteFollowsTheRowNearItsFirstPoint) {
  // Rows loaded before: A, B, C, about 1.5 Nm apart along a parallel.
  StoreObject(kRoute, 70, {{100, 300}, {250, 300}, {400, 300}}, 3, "first", 0, 10);
  StoreObject(kRoute, 71, {{252, 302}, {260, 500}, {300, 550}}, 3, "second", 0, 10);   // starts at B
  StoreObject(kRoute, 72, {{252, 298}, {300, 100}, {398, 300}}, 3, "third", 0, 10);    // B to C
  // Leaves RoutePointCount alone on purpose: the first call loads into an empty table, and the
  // next one joins its route to the rows already there.
  auto load = [&](int id) {
    ActiveRouteId = id;
    RouteReloadPending = 1;
    ObjectBuffer = Header(kRoute, id);
    db->DrawObject(nullptr, 2, id);
  };
  load(70);
  ASSERT_EQ(RoutePointCount, 3);
  load(71);
  ASSERT_EQ(RoutePointCount, 5);   // A, B, then the new route: rows after B dropped
  EXPECT_EQ(RoutePoints[1].windowX, 250);
  // Row B carried 20 for its leg to C. That leg is gone, and the connection to the new route
  // starts with 0.
  EXPECT_EQ(RoutePoints[1].indexDistance, 0u);
  EXPECT_EQ(RoutePoints[2].windowX, 252);
  EXPECT_EQ(RoutePoints[4].windowX, 300);

  // Starts over from the first route alone, since the splice above has dropped row C.
  RoutePointCount = 0;
  load(70);
  load(72);
  ASSERT_EQ(RoutePointCount, 6);   // A, B, the new three, C: they replace what lay between
  // The third route begins 2 px from B and ends 2 px from C, so both old rows stay and the three
  // new ones lie between them: 2 + 3 + 1 = 6.
  EXPECT_EQ(RoutePoints[2].windowX, 252);
  EXPECT_EQ(RoutePoints[4].windowX, 398);
  EXPECT_EQ(RoutePoints[5].windowX, 400);
}

// The answer is a row index, or -1 when no route is active or the nearest waypoint is too far off;
// 0.6 and 1.2 Nm lie on either side of the limit.
TEST_F(Walk, NearestRouteWaypointNeedsAnActiveRouteAndOneNauticalMile) {
  RoutePointCount = PreviousRouteCount = 2;
  RoutePoints[0].longitude = chart::deg2nrm(5.0);
  RoutePoints[0].latitude = chart::deg2nrm(60.0);
  RoutePoints[1].longitude = chart::deg2nrm(5.1);
  RoutePoints[1].latitude = chart::deg2nrm(60.0);
  const chart::GeoPoint near{chart::deg2nrm(5.1), chart::deg2nrm(60.01)};   // 0.6 Nm from row 1
  const chart::GeoPoint far{chart::deg2nrm(5.1), chart::deg2nrm(60.02)};    // 1.2 Nm
  ActiveRouteId = 0;
  EXPECT_EQ(db->NearestRouteWaypoint(near), -1);
  ActiveRouteId = 5;
  EXPECT_EQ(db->NearestRouteWaypoint(near), 1);
  EXPECT_EQ(db->NearestRouteWaypoint(far), -1);
}

TEST_F(Walk, ViewLimitsAcrossTheDateLineKeepTracksOnBothSides) {
  constexpr int32_t kDeg = 600000;
  // Positions are given in degrees because the pixel helpers only reach the view round 60 N 5 E.
  // Two points 100 store units apart are enough for a track that the walk keeps.
  auto storeAt = [&](int32_t id, double lonDeg) {
    TObjectRecord h = Object(kTrack, id, 10 * kDeg, static_cast<int32_t>(lonDeg * kDeg));
    h.Count = 2;
    h.Length = 5;
    ASSERT_EQ(isam::ADDREC(kIdFile, &h), isam::kOk);
    for (int i = 0; i < 2; ++i) {
      PointBuffer = TPointRecord{};
      PointBuffer.OwnerId = id;
      PointBuffer.Number = static_cast<uint16_t>(i + 1);
      PointBuffer.Lat = h.Lat + 100 * i;
      PointBuffer.Lon = h.Lon;
      ASSERT_EQ(db->WritePointRecord(), isam::kOk);
    }
  };
  storeAt(90, 179.5);
  storeAt(91, -179.5);
  storeAt(92, 150.0);
  storeAt(93, -150.0);
  // A west limit greater than the east one means that the view crosses 180 degrees. Limits past
  // 180 are taken round: 185 east is -175, so -179.5 lies inside and -150 does not.
  struct Case {
    const char* what;
    double west, east;   // degrees as the view's corners give them
    std::vector<int> walked;
  } cases[] = {
      {"a view across 180", 179.0, -179.0, {90, 91}},
      {"widened past 180 on the east", 170.0, 185.0, {90, 91}},
      {"widened past -180 on the west", -185.0, -170.0, {90, 91}},
      {"an ordinary view", 140.0, 160.0, {92}},
      {"the whole world", -180.0, 180.0, {90, 91, 92, 93}},
  };
  for (const Case& c : cases) {
    ViewLimits = {20 * kDeg, 0, static_cast<int32_t>(c.east * kDeg), static_cast<int32_t>(c.west * kDeg)};
    win.items.clear();
    // Has to be set again for each row, because a walk that fills the list changes it to 101.
    PickListKind = 1;
    db->ForEachObject(nullptr, 1);
    std::vector<int> walked;
    for (const auto& item : win.items) walked.push_back(item.second);
    // The order of the walk is not what is tested here, so the ids are sorted before comparing.
    std::sort(walked.begin(), walked.end());
    EXPECT_EQ(walked, c.walked) << c.what;
  }
}

TEST_F(Walk, PickListTakesEveryTrackWithItsLength) {
  StoreObject(kTrack, 80, {{100, 100}, {200, 100}}, 2, "Heim", 0, 12);
  StoreObject(kTrack, 81, {{100, 200}, {200, 200}}, 2, "", 0, 34);
  PickListKind = 1;
  db->ForEachObject(dc.get(), 1);
  ASSERT_EQ(win.items.size(), 2u);
  // Length 12 is shown as 1.2, being in tenths. A track without a name is listed by its id
  // instead.
  EXPECT_EQ(win.items[0].first, "Heim  (1.2)");
  EXPECT_EQ(win.items[0].second, 80);
  EXPECT_EQ(win.items[1].first, "\xc3\xa5 id 81  (3.4)");
  EXPECT_EQ(PickListKind, 101);
  EXPECT_EQ(ObjectEditState, 1);
}

TEST_F(Walk, FilledAreaIsDottedAndOutlined) {
  // The last point repeats the first, which closes the area.
  StoreObject(kLine, 90, {{100, 100}, {300, 100}, {300, 300}, {100, 300}, {100, 100}}, 5, "", kFilledAreaStyle, 10);
  Fill(ui::RGB(200, 200, 200));
  ColourScheme = 0;
  db->ForEachObject(dc.get(), 103);
  int dots = 0;
  // Stays 20 px inside the edges so that the outline is not counted. 160 x 160 is 25600 pixels,
  // and one in eight gives 3200 dots.
  for (int y = 120; y < 280; ++y)
    for (int x = 120; x < 280; ++x) dots += PixelAt(x, y) != ui::RGB(200, 200, 200);
  EXPECT_EQ(dots, 160 * 160 / 8);   // four black pixels in every 8 x 4 block: the chart shows through
  EXPECT_EQ(PixelAt(200, 200) == ui::RGB(0, 0, 0) || PixelAt(200, 200) == ui::RGB(200, 200, 200), true);
  EXPECT_NE(PixelAt(200, 100), ui::RGB(200, 200, 200));   // the outline
}

TEST_F(Walk, LabelOfAnObjectWithANote) {
  AddNote(7, "x");
  ObjectBuffer = TObjectRecord{};
  ObjectBuffer.Type = kTrack;
  bool boxed = false;
  // A note adds "(+)" to the name, or stands as "+" where there is no name. Object 8 has no note
  // and keeps its plain name.
  EXPECT_EQ(ObjectLabelText(7, 0, "Heim", false, boxed), "Heim (+)");
  EXPECT_EQ(ObjectLabelText(7, 0, "", false, boxed), "+");
  EXPECT_EQ(ObjectLabelText(8, 0, "Heim", false, boxed), "Heim");
}

TEST_F(Walk, TheTrackBeingRecordedStaysBehindTheShipWithStoredTracksHidden) {
  StoreObject(kTrack, 100, {{100, 100}, {300, 100}}, 2, "", 0, 10);
  MainWindowVisible = 1;
  // The hooks are function pointers and must be installed before DrawStoredObjectHook is called
  // below.
  InstallStoredObjectHooks();
  TrackDisplayOn = 0;
  RecordingTrackId = 100;
  Fill(ui::RGB(255, 255, 255));
  DrawStoredObjectHook(*dc, kTrack, 100);
  EXPECT_NE(PixelAt(200, 100), ui::RGB(255, 255, 255)) << "the own track while it is recorded";
  RecordingTrackId = 0;
  // Wipes the track drawn by the first call; otherwise its pixels would still be there for the
  // second check.
  Fill(ui::RGB(255, 255, 255));
  DrawStoredObjectHook(*dc, kTrack, 100);
  EXPECT_EQ(PixelAt(200, 100), ui::RGB(255, 255, 255)) << "a stored track follows the switch";
  TrackDisplayOn = 1;
  // Walk's SetUp does not touch this switch, so the test puts it back.
  MainWindowVisible = 0;
}

TEST_F(Walk, UserDataLayerLoadsThePickedRouteAndDrawsTheSelectedTrack) {
  StoreObject(kTrack, 100, {{100, 100}, {300, 100}}, 2, "", 0, 10);
  StoreObject(kTrack, 101, {{100, 400}, {300, 400}}, 2, "", 0, 10);
  StoreObject(kRoute, 102, {{100, 500}, {200, 550}, {300, 500}}, 3, "R", 0, 10);
  MainWindowVisible = 1;
  SelectedTrackId = 100;
  ActiveRouteId = 102;
  // Together with ActiveRouteId this makes DrawUserData load the rows, so the route is ready
  // without a separate walk.
  RouteReloadPending = 1;
  Fill(ui::RGB(255, 255, 255));
  DrawUserData(*dc);
  EXPECT_NE(PixelAt(200, 100), ui::RGB(255, 255, 255));   // the selected track
  EXPECT_EQ(PixelAt(200, 400), ui::RGB(255, 255, 255));   // no filter: the others stay hidden
  EXPECT_EQ(RoutePointCount, 3);
  EXPECT_EQ(RouteReloadPending, 0);
  EXPECT_NE(DrawObjectLabelHook, nullptr);
  EXPECT_NE(DrawStoredObjectHook, nullptr);

  TrackFilterByColour = 1;                                 // a filter shows the tracks it passes
  TrackFilterColour = 3;
  // Drawn on top of the same picture without a new fill. The pixel at (200, 400) was still white
  // before, so a change there comes from this call.
  DrawUserData(*dc);
  EXPECT_NE(PixelAt(200, 400), ui::RGB(255, 255, 255));
  TrackFilterByColour = 0;
  MainWindowVisible = 0;
}

// A route that came in by WPL/RTE is followed from its rows; it has no stored header and
// must still be drawn on the chart, leg by leg.
TEST_F(Walk, AReceivedRouteBeingFollowedIsDrawn) {
  MainWindowVisible = 1;
  const Pixel rows[] = {{100, 300}, {400, 300}, {400, 100}};
  {
    // The rows are filled under the lock, and the block ends before drawing so that DrawUserData
    // runs without the test holding it.
    NavDataLock lock(NavDataMutex);
    for (int i = 0; i < 3; ++i) {
      RoutePoints[i] = TWaypoint{};
      // Only position and direction are given. The pixel fields stay blank, so the legs expected
      // below must be worked out from longitude and latitude.
      RoutePoints[i].longitude = chart::deg2nrm(LonOf(rows[i]) / 600000.0);
      RoutePoints[i].latitude = chart::deg2nrm(LatOf(rows[i]) / 600000.0);
      RoutePoints[i].forward = 1;
    }
    RoutePointCount = 3;
  }
  // No header with this id is stored in the test, so the route can only be drawn from its rows.
  ActiveRouteId = 0xffff;
  RouteEditState = 1;
  win.legs.clear();
  DrawUserData(*dc);
  // Three rows give two legs, and the second starts where the first ended.
  ASSERT_EQ(win.legs.size(), 2u);
  EXPECT_EQ(win.legs[0].a, (chart::Point{100, 300}));
  EXPECT_EQ(win.legs[0].b, (chart::Point{400, 300}));
  EXPECT_EQ(win.legs[1].b, (chart::Point{400, 100}));
  ActiveRouteId = 0;
  RouteEditState = 0;
  RoutePointCount = 0;
  MainWindowVisible = 0;
}

TEST(ObjectLabel, Texts) {
  // The label shows local time, so the zone is fixed for 1700000000 to read 14/11-23 22:13; tzset
  // makes the new value take effect.
  setenv("TZ", "UTC", 1);
  tzset();
  struct Case {
    uint16_t type;
    int mode;
    uint16_t length;
    const char* text;
    bool showDate;
    std::string want;
    bool boxed;
  };
  // A leading "/" or "@" is shown as "*" and without a box, except in mode 5, where the stored
  // name appears as it is. Depths come from the length in tenths: 95 keeps its decimal as 9.5, 123
  // becomes 12.
  const Case cases[] = {
      {kTrack, 0, 0, "Heim", false, "Heim", true},
      {kTrack, 0, 0, "", true, "14/11-23 22:13", true},   // 1700000000
      {kSymbol, 0, 0, "/quiet", false, "*quiet", false},
      {kSymbol, 5, 0, "/quiet", false, "/quiet", true},    // the symbol delete mode
      {kSymbol, 0, 95, "@9.5", false, "*9.5", false},     // below 10 m with its decimal
      {kSymbol, 0, 123, "@12.3", false, "*12", false},
  };
  for (const Case& c : cases) {
    // Type and length are read from ObjectBuffer and not passed in, so it has to be filled before
    // the call.
    ObjectBuffer = TObjectRecord{};
    ObjectBuffer.Type = c.type;
    ObjectBuffer.Length = c.length;
    StoredObjectMode = c.mode;
    bool boxed = false;
    EXPECT_EQ(ObjectLabelText(0, 1700000000, c.text, c.showDate, boxed), c.want);
    EXPECT_EQ(boxed, c.boxed) << c.want;
  }
  // This test runs without the Walk fixture, so it has to leave the delete mode itself.
  StoredObjectMode = 0;
}

}  // namespace
