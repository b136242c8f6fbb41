/*
 * Loads a real NOAA cell with its updates into a chart database and checks what queries bring
 * back. Each test opens its own TCm93Db on a chart folder, then a TGdbQuery with a rectangle, a
 * scale and a query block, and pulls objects with next() until it returns null. The results are
 * held against known facts of the cell, against GDAL's own reading, or against an earlier load.
 * The ingested form goes to a cache folder inside the fixture's temporary folder, so tests do not
 * see each other's cache.
 */
#include <gtest/gtest.h>

#include <gdal.h>
#include <ogr_api.h>

#include <filesystem>
#include <map>
#include <set>

#include "platform/chart/BandScales.h"
#include "platform/chart/ChartDb.h"
#include "platform/chart/Dictionary.h"
#include "platform/chart/Map.h"
#include "platform/chart/Query.h"
#include "tests/chartdata/TestSupport.h"

using namespace chart;
using charttest::TempDir;

namespace {

// Without the shared cell the skip in SetUp keeps the test body from running. The cache folder is
// set by a free function and so outlives a single database; TearDown, which runs even after a
// skip, replaces it while tmp still exists. Databases are locals of the test bodies and are gone
// before dict.
class NoaaCell : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!charttest::HaveNoaaCell()) GTEST_SKIP() << "shared NOAA cell not present";
    SetChartCacheFolder(tmp.sub("cache"));
  }
  void TearDown() override { SetChartCacheFolder(""); }
  TempDir tmp;
  TCm93Dictionary dict{"CM93Dictionary", ""};
};

// Every object at a point of the approach band, with the objects reached through masters
// marked.
std::vector<std::pair<int, int>> ObjectsAt(TCm93Db& db, GeoPoint p) {
  TGdbQuery q(db);
  TGdbQueryBlock block;
  // 2000 units are about 0.00017 degrees, some 19 m north and south of the point.
  const GeoRect r{p.x - 2000, p.y - 2000, p.x + 2000, p.y + 2000};
  std::vector<std::pair<int, int>> out;
  // A failed open gives an empty list, so callers that expect objects fail in that case too.
  if (!q.open(r, 50000, &block)) return out;
  while (GdbObject* o = q.next()) out.push_back({o->classCode(), o->excluded()});
  return out;
}

}  // namespace

TEST_F(NoaaCell, LoadsWithItsThreeUpdatesIntoTheApproachBand) {
  // The third argument is the memory buffer in bytes, here 64 MiB.
  TCm93Db db(dict, charttest::NoaaCellFolder().c_str(), 64u << 20, "");
  ASSERT_EQ(db.cells().size(), 1u);
  const CellInfo& c = db.cells()[0];
  EXPECT_EQ(c.name, "US4MD81M");
  EXPECT_EQ(c.updates, 3);
  EXPECT_EQ(c.updateNumber, 3);
  EXPECT_EQ(c.usageBand, 4);
  EXPECT_EQ(c.levels[0], 4);
  EXPECT_EQ(c.compilationScale, 80000u);
  EXPECT_EQ(c.agency, 550);
  EXPECT_LT(nrm2deg(c.extent.xmin), -76.0);
  EXPECT_GT(nrm2deg(c.extent.ymax), 38.9);
}

TEST_F(NoaaCell, PointQueryReturnsTheObjectsThereWithLightsAfterTheirMasters) {
  TCm93Db db(dict, charttest::NoaaCellFolder().c_str(), 64u << 20, "");
  // A flashing light (period 4 s, group (1)) on a structure near Annapolis.
  const GeoPoint light{deg2nrm(-76.4632436), deg2nrm(38.9273839)};
  TGdbQuery q(db);
  TGdbQueryBlock all;
  all.order = 2;
  // About 47 m north and south. The checks in the loop apply to each light found, so a wider
  // rectangle could bring in a light with another period or character and fail them.
  const GeoRect r{light.x - 5000, light.y - 5000, light.x + 5000, light.y + 5000};
  ASSERT_TRUE(q.open(r, 50000, &all));
  std::set<int> classes;
  int masterIndex = -1, lightIndex = -1, index = 0;
  int previousRank = 0;
  while (GdbObject* o = q.next()) {
    classes.insert(o->classCode());
    const int type = o->geometryType();
    // Geometry type 3 ranks first as an area, 2 next as a line, and anything else counts as a
    // point.
    const int rank = type == 3 ? 0 : type == 2 ? 1 : 2;
    // Objects reached through a master follow that master, outside the rank order, so they neither
    // get checked nor move previousRank.
    if (!o->excluded()) {
      EXPECT_GE(rank, previousRank) << "areas, then lines, then points";
      previousRank = rank;
    }
    if (o->classCode() == cls::LIGHTS) {
      lightIndex = index;
      EXPECT_EQ(o->excluded(), 1) << "the light is delivered through its master";
      const GdbAttribute* per = o->attribute(att::SIGPER);
      ASSERT_NE(per, nullptr);
      EXPECT_FLOAT_EQ(per->asFloat(), 40.0f);  // tenths of a second
      EXPECT_EQ(per->text(), "4");
      const GdbAttribute* chr = o->attribute(att::LITCHR);
      ASSERT_NE(chr, nullptr);
      // The list begins with its length: one entry, code 2, which S-57 uses for a flashing light.
      EXPECT_EQ(chr->asList()[0], 1);
      EXPECT_EQ(chr->asList()[1], 2);
      EXPECT_EQ(chr->text(), "Fl");
      ASSERT_NE(o->attribute(att::SIGGRP), nullptr);
      EXPECT_EQ(o->attribute(att::SIGGRP)->text(), "(1)");
    } else if (o->componentCount() > 0 && masterIndex < 0) {
      // The position of this walk is kept in o, not in c, so nextComponent() has to be called on
      // the master.
      GdbObject* c = o->firstComponent();
      bool hasLight = false;
      for (; c; c = o->nextComponent()) hasLight = hasLight || c->classCode() == cls::LIGHTS;
      if (hasLight) masterIndex = index;
    }
    ++index;
  }
  EXPECT_TRUE(classes.count(cls::M_COVR));
  EXPECT_TRUE(classes.count(cls::DEPARE));
  ASSERT_GE(masterIndex, 0);
  // This compares the last light with the first master that has one. If no light was delivered,
  // lightIndex is still -1 and the check fails as well.
  EXPECT_GT(lightIndex, masterIndex);

  // The same rectangle at another band holds nothing of this cell.
  TGdbQuery other(db);
  // Finding nothing is not an error: open succeeds and the first next() returns null.
  ASSERT_TRUE(other.open(r, 200000, &all));
  EXPECT_EQ(other.next(), nullptr);
}

TEST_F(NoaaCell, HoldsEveryObjectGdalReads) {
  std::map<std::string, int> gdalCounts;
  {
    GDALAllRegister();
    const std::string base = charttest::NoaaCellFolder() + "/US4MD81M.000";
    GDALDatasetH ds = GDALOpenEx(base.c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
    ASSERT_NE(ds, nullptr);
    for (int i = 0; i < GDALDatasetGetLayerCount(ds); ++i) {
      OGRLayerH l = GDALDatasetGetLayer(ds, i);
      // Layers whose name is not a class in the dictionary are left out, as our side can only name
      // dictionary classes. The last argument makes GDAL count the features even when that is
      // slow.
      if (dict.classCode(OGR_L_GetName(l))) gdalCounts[OGR_L_GetName(l)] = static_cast<int>(OGR_L_GetFeatureCount(l, 1));
    }
    GDALClose(ds);
  }
  TCm93Db db(dict, charttest::NoaaCellFolder().c_str(), 64u << 20, "");
  TGdbQuery q(db);
  TGdbQueryBlock all;
  ASSERT_TRUE(q.open(kWorldRect, 50000, &all));
  std::map<std::string, int> ours;
  while (GdbObject* o = q.next()) ++ours[dict.classAcronym(o->classCode())];
  // The maps must agree in both directions: a class missing on one side fails just as a wrong
  // count does.
  EXPECT_EQ(ours, gdalCounts);
  // This has to come after the comparison, because operator[] would add a SOUNDG entry of 0 to the
  // map.
  EXPECT_GT(ours["SOUNDG"], 0);
}

TEST_F(NoaaCell, AClassListWithoutClassesLeavesEveryClass) {
  TCm93Db db(dict, charttest::NoaaCellFolder().c_str(), 64u << 20, "");
  // A query that does not open counts as 0, which is why everything is first checked to be above
  // zero; otherwise two failures would look equal.
  auto count = [&](const TGdbQueryBlock& block) {
    TGdbQuery q(db);
    int n = 0;
    if (q.open(kWorldRect, 50000, &block))
      while (q.next()) ++n;
    return n;
  };
  TGdbQueryBlock all;
  TGdbQueryBlock picture;  // as the chart window asks for its picture: the list flag, no list
  picture.useClassList = 1;
  // The array and its length are set separately and must match; the array stays in scope for as
  // long as the block is used.
  const int32_t lights[] = {cls::LIGHTS};
  TGdbQueryBlock listed;
  listed.useClassList = 1;
  listed.classCount = 1;
  listed.classes = lights;
  const int everything = count(all);
  EXPECT_GT(everything, 0);
  EXPECT_EQ(count(picture), everything);
  EXPECT_GT(count(listed), 0);
  EXPECT_LT(count(listed), everything);
}

TEST_F(NoaaCell, RestartLoadsFromTheCacheAndAChangedUpdateIsReadAgain) {
  // A private copy, so that an update can be touched.
  const std::string charts = tmp.sub("charts/deep/er");
  for (const char* ext : {".000", ".001", ".002", ".003"}) {
    // The cell lies several folders below the path given to the database, so it is found only if
    // subfolders are searched. The cache folder lies under the same path and must not add a second
    // cell.
    std::filesystem::copy_file(charttest::NoaaCellFolder() + "/US4MD81M" + ext, charts + "/US4MD81M" + ext);
  }
  // Keeps the attribute text of each object in delivery order, so comparing two snapshots also
  // compares the order.
  auto snapshot = [&](TCm93Db& db) {
    TGdbQuery q(db);
    TGdbQueryBlock all;
    std::vector<std::string> out;
    if (!q.open(kWorldRect, 50000, &all)) return out;
    while (GdbObject* o = q.next()) out.push_back(o->attrText());
    return out;
  };
  std::vector<std::string> first;
  {
    TCm93Db db(dict, tmp.path().c_str(), 64u << 20, "");
    ASSERT_EQ(db.cells().size(), 1u);
    first = snapshot(db);
  }
  const auto cacheFiles = [&] {
    int n = 0;
    for (auto& e : std::filesystem::directory_iterator(tmp.path() + "/cache")) n += e.path().extension() == ".cell";
    return n;
  };
  EXPECT_EQ(cacheFiles(), 1);
  {
    // The first database has been destroyed by now, so this one starts with nothing in memory and
    // has to give the same objects.
    TCm93Db db(dict, tmp.path().c_str(), 64u << 20, "");
    ASSERT_EQ(db.cells().size(), 1u);
    EXPECT_EQ(db.cells()[0].updates, 3);
    EXPECT_EQ(snapshot(db), first);
  }
  // Removing the last update is a different cell state: ingested anew, at update 2.
  std::filesystem::remove(charts + "/US4MD81M.003");
  // The cache still holds the state with three updates; a result of 2 shows that the entry was not
  // taken for the changed folder.
  TCm93Db db(dict, tmp.path().c_str(), 64u << 20, "");
  ASSERT_EQ(db.cells().size(), 1u);
  EXPECT_EQ(db.cells()[0].updates, 2);
  EXPECT_EQ(db.cells()[0].updateNumber, 2);
}

TEST_F(NoaaCell, MemoryStaysWithinTheBufferYetQueriesStillAnswer) {
  // The buffer is 1 MiB, less than this cell needs.
  TCm93Db db(dict, charttest::NoaaCellFolder().c_str(), 1u << 20, "");
  EXPECT_EQ(db.residentBytes(), 0u) << "a cell larger than the buffer is dropped after ingest";
  const GeoPoint light{deg2nrm(-76.4632436), deg2nrm(38.9273839)};
  // Nothing is resident at this point, so the query itself has to bring the cell back before it
  // can answer.
  EXPECT_FALSE(ObjectsAt(db, light).empty());
}
