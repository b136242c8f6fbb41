#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/chart/BandScales.h"
#include "platform/chart/ChartDb.h"
#include "platform/chart/Dictionary.h"
#include "platform/chart/Map.h"
#include "platform/chart/Query.h"
#include "tests/chartdata/TestSupport.h"

using namespace chart;
using charttest::TempDir;

namespace {

class Coastlines : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(GshhgFolder() + "/binned_GSHHS_c.nc")) GTEST_SKIP() << "no GSHHG coastlines";
    SetChartCacheFolder(tmp.sub("cache"));
    db = std::make_unique<TCm93Db>(dict, tmp.sub("charts").c_str(), 256u << 20, "");
  }
  void TearDown() override { SetChartCacheFolder(""); }

  // Land or water at a point of a level: the last (topmost) land or lake polygon there.
  bool IsLand(double lon, double lat, int level = kWorldLevel) {
    const GeoPoint p{deg2nrm(lon), deg2nrm(lat)};
    const GeoRect r{p.x - 1, p.y - 1, p.x + 1, p.y + 1};
    const int32_t classes[] = {cls::LNDARE, 70};
    TGdbQueryBlock b;
    b.useClassList = 1;
    b.classCount = 2;
    b.classes = classes;
    b.order = 2;
    TGdbQuery q(*db);
    EXPECT_TRUE(q.open(r, static_cast<unsigned long>(BandScaleTable[level]), &b));
    Map::TPMap map = newMap(PRJ_MERCATOR, 20000000, p, 140, 105, 4571, 4876, nullptr);
    int top = 0;
    while (GdbObject* o = q.next()) {
      MapObject mo(1, -1);
      if (o->geometry(map.get(), r, &mo)) top = o->classCode();
    }
    return top == cls::LNDARE;
  }

  TempDir tmp;
  TCm93Dictionary dict{"CM93Dictionary", ""};
  std::unique_ptr<TCm93Db> db;
};

}  // namespace

TEST_F(Coastlines, LandAndWaterAtKnownPlaces) {
  struct Case { const char* where; double lon, lat; bool land; } cases[] = {
      {"Hardangervidda", 7.5, 60.2, true},  {"Congo basin", 20.5, 0.5, true},   {"Kansas", -98.0, 38.5, true},
      {"Australia", 135.0, -25.0, true},    {"Antarctica", 0.0, -85.0, true},  {"Greenland", -42.0, 75.0, true},
      {"Gulf of Guinea", 0.0, 0.0, false},  {"Atlantic", -30.0, 40.0, false},  {"Pacific", -150.0, 0.0, false},
      {"Caspian Sea", 51.0, 42.0, false},   {"Barents Sea", 40.0, 73.0, false}, {"Kalahari", 22.0, -23.0, true},
      {"Chukotka", 179.9, 66.0, true},      {"Chukotka east of 180", -179.9, 66.0, true},
      {"Fiji Sea", -179.9, -20.0, false},
  };
  // The world level and bands A and B read three resolutions of the same coastlines.
  for (int level : {kWorldLevel, 0, 1}) {
    for (const auto& c : cases) EXPECT_EQ(IsLand(c.lon, c.lat, level), c.land) << c.where << " level " << level;
  }
}

TEST_F(Coastlines, LandIsFilledAcrossBinEdgesAndCorners) {
  // Corners of 20-degree bins deep inside continents: land on all four sides.
  struct Corner { double lon, lat; } corners[] = {{20, 10}, {40, 50}, {100, 50}, {-100, 50}, {140, -30}, {-60, -10}};
  for (int level : {kWorldLevel, 0, 1}) {
    for (const auto& c : corners) {
      for (double dx : {-0.01, 0.01}) {
        for (double dy : {-0.01, 0.01}) {
          EXPECT_TRUE(IsLand(c.lon + dx, c.lat + dy, level))
              << c.lon << "," << c.lat << " " << dx << "," << dy << " level " << level;
        }
      }
    }
  }
  // A corner in open ocean stays water all round.
  for (double dx : {-0.01, 0.01}) {
    for (double dy : {-0.01, 0.01}) EXPECT_FALSE(IsLand(-40 + dx, 30 + dy));
  }
}

TEST_F(Coastlines, PolygonsAreClosedAndTheWorldIsCovered) {
  TGdbQuery q(*db);
  TGdbQueryBlock all;
  ASSERT_TRUE(q.open(kWorldRect, static_cast<unsigned long>(BandScaleTable[kWorldLevel]), &all));
  int areas = 0, shores = 0, coverage = 0;
  while (GdbObject* o = q.next()) {
    if (o->classCode() == cls::M_COVR) {
      ++coverage;
      continue;
    }
    std::vector<GeoPoint> pts(o->geoPoints(nullptr, 0));
    o->geoPoints(pts.data(), static_cast<int>(pts.size()));
    if (o->geometryType() == MapObject::kArea) {
      ++areas;
      ASSERT_GE(pts.size(), 4u);
      EXPECT_EQ(pts.front(), pts.back());
      // A ring enclosing nothing (a piece touching a bin edge and turning back) is left out.
      std::vector<GeoPoint> distinct;
      for (const GeoPoint& p : pts)
        if (std::find(distinct.begin(), distinct.end(), p) == distinct.end() && distinct.size() < 3) distinct.push_back(p);
      EXPECT_EQ(distinct.size(), 3u);
      // Polygons are closed within their 20-degree bins: none reaches round the world.
      const GeoRect b = o->bounds();
      EXPECT_LE(nrm2deg(b.xmax) - nrm2deg(b.xmin), 20.0 + 1e-6);
      EXPECT_LE(nrm2deg(b.ymax) - nrm2deg(b.ymin), 20.0 + 1e-6);
    } else if (o->classCode() == cls::COALNE) {
      ++shores;
    }
  }
  EXPECT_EQ(coverage, 1);
  EXPECT_GT(areas, 100);
  EXPECT_GT(shores, 100);
  // The smallest chart scales come from the coastlines too.
  EXPECT_TRUE(IsLand(7.5, 60.2, 0));
  EXPECT_TRUE(IsLand(7.5, 60.2, 1));
  EXPECT_FALSE(IsLand(3.0, 60.2, 1));
}

// Which coastline set each small-scale level reads, with some sets missing from the folder.
TEST(CoastlineSets, EachLevelReadsItsSetOrTheNextCoarserPresent) {
  const std::string real = GshhgFolder();
  for (const char* f : {"c", "l", "i", "h"})
    if (!std::filesystem::exists(real + "/binned_GSHHS_" + f + ".nc")) GTEST_SKIP() << "not every GSHHG set installed";
  struct Case { const char* present; const char* world; const char* bandA; const char* bandB; } cases[] = {
      {"clih", "c", "i", "h"},
      {"cli", "c", "i", "i"},   // without the high set band B falls back to the intermediate one
      {"cl", "c", "l", "l"},    // the low set only stands in
      {"ih", "i", "i", "h"},    // nothing coarser than the world's: the next finer
  };
  for (const Case& c : cases) {
    TempDir tmp;
    const std::string folder = tmp.sub("gshhg");
    for (const char* p = c.present; *p; ++p) {
      const std::string name = std::string("binned_GSHHS_") + *p + ".nc";
      std::filesystem::create_symlink(real + "/" + name, folder + "/" + name);
    }
    ::setenv("FEROLUND_GSHHG", folder.c_str(), 1);
    SetChartCacheFolder(tmp.sub("cache"));
    const char* expected[] = {c.world, c.bandA, c.bandB};
    const int levels[] = {kWorldLevel, 0, 1};
    for (int k = 0; k < 3; ++k) {
      TCm93Dictionary dict{"CM93Dictionary", ""};
      TCm93Db db(dict, tmp.sub("charts").c_str(), 256u << 20, "");
      const GeoPoint p{deg2nrm(7.5), deg2nrm(60.2)};
      TGdbQuery q(db);
      ASSERT_TRUE(q.open(GeoRect{p.x - 1000, p.y - 1000, p.x + 1000, p.y + 1000},
                         static_cast<unsigned long>(BandScaleTable[levels[k]]), nullptr));
      while (q.next()) {
      }
      const std::vector<std::string> read = db.residentCells();
      ASSERT_EQ(read.size(), 1u) << c.present << " level " << levels[k];
      EXPECT_NE(read[0].find(std::string("GSHHS_") + expected[k]), std::string::npos)
          << c.present << " level " << levels[k] << ": " << read[0];
    }
    ::unsetenv("FEROLUND_GSHHG");
    SetChartCacheFolder("");
  }
}
