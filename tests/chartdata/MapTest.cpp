#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/chart/Geodesy.h"
#include "platform/chart/Map.h"

using namespace chart;

namespace {

// A screen of 280 x 210 mm at 1280 x 1024 pixels, as the program's start values.
Map* MakeMap(double scale, GeoPoint centre, Map::Win* view = nullptr) {
  return newMap(PRJ_MERCATOR, static_cast<unsigned>(scale), centre, 140, 105, 4571, 4876, view);
}

}  // namespace

TEST(Map, RoundTripsAtSeveralScalesAndLatitudes) {
  for (double scale : {7500.0, 50000.0, 1000000.0, 20000000.0}) {
    for (double lat : {-75.0, -33.0, 0.0, 59.0, 79.0}) {
      Map::TPMap map = MakeMap(scale, {deg2nrm(10), deg2nrm(lat)});
      for (Point p : {Point{0, 0}, Point{600, 500}, Point{-640, -510}, Point{123, -77}}) {
        GeoPoint g;
        ASSERT_TRUE(map->Map2Geo(&p, &g, 1));
        Point back;
        ASSERT_TRUE(map->Geo2Map(&g, &back, 1));
        EXPECT_LE(std::abs(back.x - p.x), 1) << scale << " " << lat;
        EXPECT_LE(std::abs(back.y - p.y), 1) << scale << " " << lat;
      }
    }
  }
}

TEST(Map, PlaneIsInPixelsWithTrueScaleAtTheCentre) {
  const GeoPoint c{deg2nrm(10), deg2nrm(59)};
  Map::TPMap map = MakeMap(50000, c);
  Point o;
  map->Geo2Map(&c, &o, 1);
  EXPECT_EQ(o, (Point{0, 0}));
  // 1 Nm north at 1:50000 is 1852 / 50000 m on the screen: 4876 px/m gives 180.6 px.
  const GeoPoint n = DPC(c, 0, 1.0), e = DPC(c, 3.141592653589793 / 2, 1.0);
  Point pn, pe;
  map->Geo2Map(&n, &pn, 1);
  map->Geo2Map(&e, &pe, 1);
  EXPECT_NEAR(pn.y, 1852.0 / 50000 * 4876, 1.0);
  EXPECT_NEAR(pn.x, 0, 1);
  EXPECT_NEAR(pe.x, 1852.0 / 50000 * 4571, 1.0);
  EXPECT_GT(pn.y, 0);  // north is up the plane
}

TEST(Map, WorksAcross180AndSaturates) {
  Map::TPMap map = MakeMap(200000, {deg2nrm(179.9), 0});
  const GeoPoint west{-deg2nrm(179.9), 0};
  Point p;
  map->Geo2Map(&west, &p, 1);
  EXPECT_GT(p.x, 0);  // 0.2 degrees east of the centre, not 359.8 west
  GeoPoint back;
  map->Map2Geo(&p, &back, 1);
  EXPECT_NEAR(nrm2deg(back.x), -179.9, 1e-4);

  // Far away at a large scale: the plane saturates instead of wrapping round.
  Map::TPMap big = MakeMap(10, {0, 0});
  const GeoPoint far{deg2nrm(120), deg2nrm(60)};
  big->Geo2Map(&far, &p, 1);
  EXPECT_EQ(p.x, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(p.y, std::numeric_limits<int32_t>::max());
}

TEST(Map, RectanglesAndLatitudeExtent) {
  Map::TPMap map = MakeMap(3000000, {deg2nrm(10), deg2nrm(59)});
  EXPECT_LT(map->south(), deg2nrm(59));
  EXPECT_GT(map->north(), deg2nrm(59));
  EXPECT_GT(map->south(), deg2nrm(50));
  Rect r{-640, -512, 640, 512};
  GeoRect g;
  ASSERT_TRUE(map->Map2Geo(&r, &g, 1));
  EXPECT_LT(g.xmin, deg2nrm(10));
  EXPECT_GT(g.xmax, deg2nrm(10));
  EXPECT_LT(g.ymin, g.ymax);

  // A view across 180 gives a rectangle whose west is greater than its east.
  Map::TPMap dateline = MakeMap(3000000, {deg2nrm(180) - 10, 0});
  ASSERT_TRUE(dateline->Map2Geo(&r, &g, 1));
  EXPECT_GT(g.xmin, g.xmax);

  // Wider than the world: all longitudes.
  Map::TPMap world = MakeMap(400000000, {0, 0});
  Rect huge{-100000, -100, 100000, 100};
  ASSERT_TRUE(world->Map2Geo(&huge, &g, 1));
  EXPECT_EQ(g.xmin, kWorldRect.xmin);
  EXPECT_EQ(g.xmax, kWorldRect.xmax);

  // A map too tall for the chart stops at the poles.
  Map::TPMap tall = newMap(PRJ_MERCATOR, 400000000u, GeoPoint{0, deg2nrm(80)}, 140, 105, 4571, 4876, nullptr);
  EXPECT_LE(tall->north(), kMaxLatitude);
  EXPECT_GE(tall->south(), -kMaxLatitude);
}

TEST(Map, OnlyMercatorAndZeroScale) {
  EXPECT_EQ(newMap(1, 50000, {0, 0}, 140, 105, 4571, 4876, nullptr), nullptr);
  Map::TPMap m = newMap(PRJ_MERCATOR, 0, GeoPoint{0, 0}, 140, 105, 4571, 4876, nullptr);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->scale(), 1u);
}

namespace {
struct CountingMap : Map {
  static inline int deleted = 0;
  CountingMap() : Map(50000, {0, 0}, 140, 105, 4571, 4876, nullptr) {}
  ~CountingMap() override { ++deleted; }
};
struct ShiftView : Map::Win {
  int Map2Win(Point* in, Point* out, int count) override {
    for (int i = 0; i < count; ++i) out[i] = {in[i].x + 5, in[i].y};
    return 1;
  }
  int Win2Map(Point* in, Point* out, int count) override {
    for (int i = 0; i < count; ++i) out[i] = {in[i].x - 5, in[i].y};
    return 1;
  }
};
}  // namespace

TEST(Map, HandlesShareOneMap) {
  CountingMap::deleted = 0;
  {
    Map::Win a, b;
    Map* m = new CountingMap;
    a.map = m;
    b.map = a.map.get();  // the second view takes the map from a plain pointer
    a.map = nullptr;
    EXPECT_EQ(CountingMap::deleted, 0);
    b.map = b.map.get();  // self-assignment keeps it
    EXPECT_EQ(CountingMap::deleted, 0);
  }
  EXPECT_EQ(CountingMap::deleted, 1);
}

TEST(Map, DrawsThroughItsView) {
  ShiftView view;
  Map::TPMap map = MakeMap(50000, {0, 0}, &view);
  Point w;
  ASSERT_TRUE(map->Geo2Win(GeoPoint{0, 0}, &w));
  EXPECT_EQ(w, (Point{5, 0}));
  GeoPoint g{1, 1};
  ASSERT_TRUE(map->Win2Geo(Point{5, 0}, &g));
  EXPECT_EQ(g, (GeoPoint{0, 0}));
}
