// A route made from a stored track: the thinning on real geometry, its limits, and what is stored.
#include <cmath>
#include <vector>

#include "navio/RoutePoints.h"
#include "routes/TrackToRoute.h"
#include "tests/userdata/UserDbFixture.h"

using namespace userdbtest;

namespace {

class TrackRoute : public UserDb {
 protected:
  void SetUp() override {
    UserDb::SetUp();
    Open();
    boxes.clear();
    NowTime = 1700000000;
    ActiveRouteId = 0;
    TrackToRouteTolerance = 1;   // 0.01 Nm = 100 store units
  }

  // A stored track of the given points (store units) with its header in SelectedObject.
  void StoreTrack(int32_t id, const std::vector<std::pair<int32_t, int32_t>>& latLon, bool countKnown = true) {
    TObjectRecord h = Object(kTrack, id, latLon.at(0).first, latLon.at(0).second);
    h.Count = countKnown ? static_cast<uint16_t>(latLon.size()) : 0;
    ASSERT_EQ(isam::ADDREC(kIdFile, &h), isam::kOk);
    for (size_t i = 0; i < latLon.size(); ++i) {
      PointBuffer = TPointRecord{};
      PointBuffer.OwnerId = id;
      PointBuffer.Number = static_cast<uint16_t>(i + 1);
      PointBuffer.Lat = latLon[i].first;
      PointBuffer.Lon = latLon[i].second;
      ASSERT_EQ(db->WritePointRecord(), isam::kOk);
    }
    SelectedObject = h;
  }

  TObjectRecord Route(int32_t id) {
    TObjectRecord h{};
    EXPECT_EQ(isam::EQLREC(kIdKeyTypeId, ObjectKey(kRoute, id).b, &h), isam::kOk);
    return h;
  }

  std::vector<TPointRecord> Points(int32_t owner) {
    std::vector<TPointRecord> out;
    TPointRecord p;
    TKey1 from = PointKey(owner, 0);
    for (int rc = isam::GTEREC(kPointKey, from.b, &p); rc == isam::kOk && p.OwnerId == owner;
         rc = isam::NXTREC(kPointKey, &p))
      out.push_back(p);
    return out;
  }
};

constexpr int32_t kLat60 = 60 * 600000 + 1200;   // a little north of 60 degrees
constexpr int32_t kLat10 = 10 * 600000;

TEST_F(TrackRoute, StraightTrackGivesItsEndsAsTheActiveRoute) {
  std::vector<std::pair<int32_t, int32_t>> pts;
  for (int i = 0; i < 60; ++i) pts.push_back({kLat10 + i * 500, 3000000 + i * 300});
  StoreTrack(77, pts);
  ASSERT_TRUE(TrackToRoute());
  const int id = ActiveRouteId;
  ASSERT_NE(id, 0);
  ASSERT_NE(id, 77);
  const TObjectRecord h = Route(id);
  EXPECT_EQ(h.Colour, 2);
  EXPECT_EQ(h.Count, 0);    // left to the walk's repair
  EXPECT_EQ(h.Length, 0);
  EXPECT_EQ(h.Time, 1700000000);
  const auto route = Points(id);
  ASSERT_EQ(route.size(), 2u);
  EXPECT_EQ(route[0].Number, 1);
  EXPECT_EQ(route[1].Number, 2);
  EXPECT_EQ(route[0].Lat, pts.front().first);
  EXPECT_NEAR(route[0].Lon, pts.front().second, 1);   // through the plane and back, truncated
  EXPECT_EQ(route[1].Lat, pts.back().first);
  EXPECT_NEAR(route[1].Lon, pts.back().second, 1);
  EXPECT_EQ(h.Lat, route[0].Lat);
  EXPECT_EQ(h.Lon, route[0].Lon);
  EXPECT_EQ(Points(77).size(), pts.size());   // the track stays
}

TEST_F(TrackRoute, ClosedTrackEndsWhereItStarts) {
  // A square loop run from its south-west corner, back to it.
  std::vector<std::pair<int32_t, int32_t>> pts;
  const int32_t lat = kLat10, lon = 3000000;
  for (int i = 0; i < 10; ++i) pts.push_back({lat, lon + i * 1000});
  for (int i = 0; i < 10; ++i) pts.push_back({lat + i * 1000, lon + 10000});
  for (int i = 0; i < 10; ++i) pts.push_back({lat + 10000, lon + 10000 - i * 1000});
  for (int i = 0; i < 10; ++i) pts.push_back({lat + 10000 - i * 1000, lon});
  pts.push_back(pts.front());
  StoreTrack(5, pts);
  ASSERT_TRUE(TrackToRoute());
  const auto route = Points(ActiveRouteId);
  ASSERT_EQ(route.size(), 5u);   // four corners and the first once more
  EXPECT_EQ(route.front().Lat, route.back().Lat);
  EXPECT_EQ(route.front().Lon, route.back().Lon);
  EXPECT_EQ(route.front().Lat, lat);   // the lowest point starts the ring
}

TEST(Simplify, ClosedPolylinesOnOneLatitudeGoOutAndBack) {
  // Out along a parallel and back: every point has the same y, so the lowest point is also
  // the highest and the ring needs another point to split at.
  struct Case {
    std::vector<SimplifyPoint> points;
    std::vector<SimplifyPoint> route;
  } cases[] = {
      {{{0, 5}, {1000, 5}, {2000, 5}, {0, 5}}, {{0, 5}, {2000, 5}, {0, 5}}},
      {{{0, 5}, {1000, 5}, {3000, 5}, {2000, 5}, {1000, 5}, {0, 5}}, {{0, 5}, {3000, 5}, {0, 5}}},
      {{{500, 5}, {0, 5}, {2000, 5}, {500, 5}}, {{500, 5}, {0, 5}, {2000, 5}, {500, 5}}},
      {{{7, 5}, {7, 5}, {7, 5}, {7, 5}}, {{7, 5}, {7, 5}}},
  };
  for (const Case& c : cases) {
    for (bool shift : {true, false}) {
      const auto out = SimplifyPolyline(c.points.data(), static_cast<int>(c.points.size()), 100.0, shift);
      ASSERT_EQ(out.size(), c.route.size()) << c.points.size() << " points, shift " << shift;
      for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i].x, c.route[i].x) << i;
        EXPECT_EQ(out[i].y, c.route[i].y) << i;
      }
    }
  }
}

TEST_F(TrackRoute, ZeroToleranceKeepsEveryDeviatingPointAndTheRouteStopsAt500) {
  TrackToRouteTolerance = 0;
  std::vector<std::pair<int32_t, int32_t>> pts;
  for (int i = 0; i < 40; ++i) pts.push_back({kLat10 + (i % 2) * 3, 3000000 + i * 200});
  StoreTrack(11, pts);
  ASSERT_TRUE(TrackToRoute());
  EXPECT_EQ(Points(ActiveRouteId).size(), 40u);

  pts.clear();
  for (int i = 0; i < 700; ++i) pts.push_back({kLat10 + 50000 + (i % 2) * 3, 3000000 + i * 200});
  StoreTrack(12, pts);
  ASSERT_TRUE(TrackToRoute());
  const auto route = Points(ActiveRouteId);
  ASSERT_EQ(route.size(), 500u);
  EXPECT_EQ(route.back().Number, 500);
  EXPECT_NEAR(route.back().Lon, pts[499].second, 1);   // the first 500, in order
}

// At 60 degrees a longitude unit is half a latitude unit of distance, and the plane doubles
// longitudes: an east-west offset weighs four times its north-south equal against the tolerance.
TEST_F(TrackRoute, EastWestOffsetsAtSixtyDegreesWeighFourTimes) {
  struct Case {
    int32_t dLat, dLon;   // offset of the middle point (store units)
    bool kept;
  };
  const Case cases[] = {
      {0, 60, true},     // 60 longitude units, 30 of distance: 120 plane units > 100
      {0, 40, false},    // 20 of distance: 80 plane units
      {30, 0, false},    // the same 30 of distance north-south counts 30
      {120, 0, true},
      {80, 0, false},
  };
  int id = 100;
  for (const Case& c : cases) {
    // North-south legs for the east-west offset, east-west legs for the north-south one.
    std::vector<std::pair<int32_t, int32_t>> pts;
    if (c.dLon != 0)
      pts = {{kLat60, 600000}, {kLat60 + 5000 + c.dLat, 600000 + c.dLon}, {kLat60 + 10000, 600000}};
    else
      pts = {{kLat60, 600000}, {kLat60 + c.dLat, 600000 + 5000}, {kLat60, 600000 + 10000}};
    for (auto& p : pts) p.second += id * 100000;   // each track a place of its own
    StoreTrack(++id, pts);
    ASSERT_TRUE(TrackToRoute());
    EXPECT_EQ(Points(ActiveRouteId).size(), c.kept ? 3u : 2u) << c.dLat << " " << c.dLon;
  }
}

TEST_F(TrackRoute, NewRouteOnAnotherRoutesFirstPointMovesEast) {
  std::vector<std::pair<int32_t, int32_t>> pts = {{kLat10, 3000000}, {kLat10 + 5000, 3000000}};
  StoreTrack(21, pts);
  TObjectRecord other = Object(kRoute, 999, kLat10, 3000000);
  ASSERT_EQ(isam::ADDREC(kIdFile, &other), isam::kOk);
  ASSERT_TRUE(TrackToRoute());
  const TObjectRecord h = Route(ActiveRouteId);
  EXPECT_EQ(h.Lat, kLat10);
  EXPECT_EQ(h.Lon, 3000001);
  EXPECT_EQ(Points(ActiveRouteId).front().Lon, 3000000);   // the points stay where they were
}

TEST_F(TrackRoute, TrackWithoutTwoPointsStoresNoRoute) {
  StoreTrack(31, {{kLat10, 3000000}});
  ActiveRouteId = 4242;
  EXPECT_FALSE(TrackToRoute());
  EXPECT_EQ(ActiveRouteId, 4242);
  TObjectRecord h;
  TKey1 first = ObjectKey(kRoute, 0);
  const int rc = isam::GTEREC(kIdKeyTypeId, first.b, &h);
  EXPECT_TRUE(rc != isam::kOk || h.Type != kRoute);
}

TEST_F(TrackRoute, UnknownHeaderCountReadsTheWholeTrack) {
  std::vector<std::pair<int32_t, int32_t>> pts;
  for (int i = 0; i < 20; ++i) pts.push_back({kLat10 + i * 500, 3000000});
  pts.push_back({kLat10 + 9500, 3010000});   // a turn at the end
  StoreTrack(41, pts, /*countKnown=*/false);
  ASSERT_TRUE(TrackToRoute());
  EXPECT_EQ(Points(ActiveRouteId).size(), 3u);
}

// A curved track: a half circle of 2 Nm radius sampled every 2 degrees.
std::vector<SimplifyPoint> HalfCircle(double radius, int steps) {
  std::vector<SimplifyPoint> pts;
  for (int i = 0; i <= steps; ++i) {
    const double a = M_PI * i / steps;
    pts.push_back({radius * std::cos(a), radius * std::sin(a)});
  }
  return pts;
}

double DistanceToPolyline(SimplifyPoint p, const std::vector<SimplifyPoint>& line) {
  double best = 1e300;
  for (size_t i = 0; i + 1 < line.size(); ++i) best = std::min(best, PointSegmentDistance(p, line[i], line[i + 1]));
  return best;
}

TEST(Simplify, CurvedTrackKeepsEverySkippedPointWithinTheTolerance) {
  const double tolerance = 100.0;
  const auto pts = HalfCircle(20000.0, 90);
  const auto out = SimplifyPolyline(pts.data(), static_cast<int>(pts.size()), tolerance);
  const auto plain = SimplifyPolyline(pts.data(), static_cast<int>(pts.size()), tolerance, false);
  ASSERT_GE(out.size(), 3u);
  EXPECT_LT(out.size(), plain.size());
  EXPECT_EQ(out.front().x, pts.front().x);
  EXPECT_EQ(out.back().x, pts.back().x);
  for (size_t i = 0; i < pts.size(); ++i) {
    bool vertex = false;
    for (const auto& o : out) vertex |= o.x == pts[i].x && o.y == pts[i].y;
    if (!vertex) {
      EXPECT_LE(DistanceToPolyline(pts[i], out), tolerance + 1e-6) << i;
    }
  }
}

TEST(Simplify, Geometry) {
  const SimplifyPoint a{0, 0}, b{10, 0};
  struct Case {
    SimplifyPoint p;
    double distance;
  };
  const Case cases[] = {
      {{5, 3}, 3.0},     // over the segment: perpendicular
      {{-3, 4}, 5.0},    // before A: to A
      {{13, -4}, 5.0},   // beyond B: to B
      {{10, 2}, 2.0},    // over B itself (fraction 1 is inside)
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(PointSegmentDistance(c.p, a, b), c.distance);
  EXPECT_DOUBLE_EQ(PointSegmentDistance({3, 4}, a, a), 5.0);
  EXPECT_EQ(SideOfSegment(a, b, {2, 1}, {8, 5}), -1);
  EXPECT_EQ(SideOfSegment(a, b, {2, 1}, {8, -5}), 1);
  double along = 0;
  const SimplifyPoint v = ProjectOnSegment(a, b, {4, -2}, along);
  EXPECT_DOUBLE_EQ(along, 4.0);
  EXPECT_DOUBLE_EQ(v.y, -2.0);
  EXPECT_TRUE(SimplifyPolyline(nullptr, 0, 1.0).empty());
}

}  // namespace
