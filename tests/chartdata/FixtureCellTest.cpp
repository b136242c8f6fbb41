/*
 * Writes small S-57 cells into a temporary folder, opens a chart database over them and checks
 * what queries deliver: attributes and units, soundings, components, coverage per band, geometry
 * and the cell list. Further tests cover damaged or duplicate cells, eviction from memory and the
 * disk cache. The cells have to be on disk before the database is constructed, since its cell list
 * is examined right afterwards. The fixture gives each test its own chart and cache folders, hides
 * the world coastlines through an environment variable and collects the database's status
 * messages, which several tests search.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "platform/chart/BandScales.h"
#include "platform/chart/ChartDb.h"
#include "platform/chart/Dictionary.h"
#include "platform/chart/Map.h"
#include "platform/chart/Query.h"
#include "tests/chartdata/S57Fixture.h"
#include "tests/chartdata/TestSupport.h"

using namespace chart;
using charttest::S57Cell;
using charttest::TempDir;

namespace {

// Fixture cells only: no world coastlines, a private cache.
class FixtureDb : public ::testing::Test {
 protected:
  // The old value is copied into a string before setenv, because the pointer from getenv may not
  // survive the change. The separate flag tells a variable that was unset from one that was set
  // but empty, so that TearDown can restore either state.
  void SetUp() override {
    SetChartCacheFolder(tmp.sub("cache"));
    const char* g = std::getenv("FEROLUND_GSHHG");
    savedGshhg_ = g ? g : "";
    hadGshhg_ = g != nullptr;
    setenv("FEROLUND_GSHHG", tmp.sub("no-coastlines").c_str(), 1);
    SetChartStatusSink([this](const std::string& m) { messages.push_back(m); });
  }
  // The sink holds a pointer to this fixture, so it is detached before the fixture goes away. The
  // cache folder and the environment are process-wide too and would otherwise leak into the tests
  // that follow.
  void TearDown() override {
    SetChartStatusSink(nullptr);
    SetChartCacheFolder("");
    if (hadGshhg_) {
      setenv("FEROLUND_GSHHG", savedGshhg_.c_str(), 1);
    } else {
      unsetenv("FEROLUND_GSHHG");
    }
  }
  TempDir tmp;
  TCm93Dictionary dict{"CM93Dictionary", ""};
  std::vector<std::string> messages;

 private:
  std::string savedGshhg_;
  bool hadGshhg_ = false;
};

// South-west corner of the harbour cell. The tests place their points and rectangles as offsets
// from it.
constexpr double kLon = 10.0, kLat = 59.0;

// A harbour cell (band F) with one object of each kind the program looks at.
void WriteHarbourCell(const std::string& path) {
  // Usage band 5 at 1:22 000. The cell list test expects the scale back as 22.
  S57Cell c(path, 5, 22000);
  ASSERT_TRUE(c.ok());
  c.area("M_COVR", {{kLon, kLat}, {kLon + 0.1, kLat}, {kLon + 0.1, kLat + 0.1}, {kLon, kLat + 0.1}}, {{"CATCOV", "1"}});
  c.area("LNDARE", {{kLon, kLat}, {kLon + 0.01, kLat}, {kLon + 0.01, kLat + 0.01}, {kLon, kLat + 0.01}},
         {{"OBJNAM", "Holmen"}});
  c.line("COALNE", {{kLon, kLat + 0.01}, {kLon + 0.01, kLat + 0.01}});
  c.area("DEPARE", {{kLon + 0.02, kLat + 0.02}, {kLon + 0.09, kLat + 0.02}, {kLon + 0.09, kLat + 0.09}},
         {{"DRVAL1", "5"}, {"DRVAL2", "10"}});
  c.line("DEPCNT", {{kLon + 0.02, kLat + 0.05}, {kLon + 0.09, kLat + 0.05}}, {{"VALDCO", "10"}});
  // The three depths exercise three cases: an ordinary one, one deep enough for the other
  // encoding, and one above the datum, which is negative.
  c.soundings({{kLon + 0.05, kLat + 0.05, 3.4}, {kLon + 0.06, kLat + 0.05, 1500.0}, {kLon + 0.07, kLat + 0.05, -1.2}},
              {{"QUASOU", "1"}, {"TECSOU", "3"}});
  // The buoy refers to its light before the light is written, so the light's id is worked out
  // ahead: the buoy takes nextId() and the light the one after. Writing another feature between
  // the two would make the reference point at the wrong object.
  const int light = c.nextId() + 1;
  c.point("BOYLAT", {kLon + 0.03, kLat + 0.03}, {{"OBJNAM", "Fixture buoy"}, {"COLOUR", "3"}, {"BOYSHP", "2"}}, {light});
  c.point("LIGHTS", {kLon + 0.03, kLat + 0.03},
          {{"COLOUR", "1,3"}, {"LITCHR", "2"}, {"SIGGRP", "(2)"}, {"SIGPER", "5"}, {"SECTR1", "90"}, {"SECTR2", "180"}});
  c.point("WRECKS", {kLon + 0.04, kLat + 0.06}, {{"CATWRK", "2"}, {"VALSOU", "12.3"}});
}

// Keeps a copy of the first object of each class, as emplace ignores later ones. The result is
// empty if the query does not open. Callers index it with [], which quietly inserts a default
// object for an absent class, so a test should first check that the class is there.
std::map<int, GdbObject> ByClass(TCm93Db& db, double scale) {
  std::map<int, GdbObject> out;
  TGdbQuery q(db);
  TGdbQueryBlock all;
  if (!q.open(kWorldRect, static_cast<unsigned long>(scale), &all)) return out;
  while (GdbObject* o = q.next()) out.emplace(o->classCode(), *o);
  return out;
}

// The map is scaled 1:20 000 around the given centre, which becomes point (0, 0). The callers hand
// the raw pointer straight to a Map::TPMap.
Map* TestMap(GeoPoint centre) { return newMap(PRJ_MERCATOR, 20000, centre, 140, 105, 4571, 4876, nullptr); }

}  // namespace

TEST_F(FixtureDb, ClassesAttributesAndUnitsComeOutAsTheDictionarySays) {
  WriteHarbourCell(tmp.sub("charts") + "/NO5FIX01.000");
  // The database gets the temporary root, not the charts folder itself, and finds the cell below
  // it.
  TCm93Db db(dict, tmp.path().c_str(), 8u << 20, "");
  ASSERT_EQ(db.cells().size(), 1u) << (messages.empty() ? "" : messages.front());
  EXPECT_EQ(db.cells()[0].levels[0], 5);

  // Level 5 is the level this cell reported above, so its scale is the one at which the objects
  // are asked for.
  auto objs = ByClass(db, BandScaleTable[5]);
  for (int code : {cls::M_COVR, cls::LNDARE, cls::COALNE, cls::DEPARE, cls::DEPCNT, cls::SOUNDG, cls::BOYLAT,
                   cls::LIGHTS, cls::WRECKS}) {
    EXPECT_TRUE(objs.count(code)) << "class " << code << " (" << dict.classAcronym(code) << ")";
  }
  // The number is what asFloat() gives in stored units and the text is what text() gives. A wreck
  // at 12.3 metres is stored as 123 decimetres and a period of 5 seconds as 50 tenths, yet both
  // read back as "12.3" and "5". Depth area limits stay in whole metres. NAN marks a text
  // attribute without a number.
  struct Expect {
    int cls, attr;
    float number;
    const char* text;
  } table[] = {
      {cls::DEPARE, att::DRVAL1, 5.0f, "5"},    {cls::DEPARE, att::DRVAL2, 10.0f, "10"},
      {cls::DEPCNT, att::VALDCO, 10.0f, "10"},  {cls::WRECKS, att::VALSOU, 123.0f, "12.3"},
      {cls::WRECKS, att::CATWRK, 2.0f, "2"},    {cls::LIGHTS, att::SIGPER, 50.0f, "5"},
      {cls::LIGHTS, att::SECTR1, 90.0f, "90"},  {cls::LIGHTS, att::SECTR2, 180.0f, "180"},
      {cls::LIGHTS, att::LITCHR, 2.0f, "Fl"},   {cls::LIGHTS, att::SIGGRP, NAN, "(2)"},
      {cls::LNDARE, att::OBJNAM, NAN, "Holmen"},
  };
  for (const auto& e : table) {
    const GdbAttribute* a = objs[e.cls].attribute(e.attr);
    ASSERT_NE(a, nullptr) << e.cls << "/" << e.attr;
    // NaN is not equal to itself, so the text attributes need their own check instead of a
    // comparison.
    if (std::isnan(e.number)) {
      EXPECT_TRUE(std::isnan(a->asFloat())) << e.cls << "/" << e.attr;
    } else {
      EXPECT_FLOAT_EQ(a->asFloat(), e.number) << e.cls << "/" << e.attr;
    }
    EXPECT_EQ(a->text(), e.text) << e.cls << "/" << e.attr;
  }
  // A list starts with its length: "1,3" comes out as the bytes 2, 1, 3.
  const uint8_t* colours = objs[cls::LIGHTS].attribute(att::COLOUR)->asList();
  ASSERT_NE(colours, nullptr);
  ASSERT_EQ(colours[0], 2);
  EXPECT_EQ(colours[1], 1);
  EXPECT_EQ(colours[2], 3);
  EXPECT_EQ(objs[cls::DEPARE].attribute(att::DRVAL2) != nullptr, true);
  // An attribute the object does not carry gives a null pointer, not an empty attribute.
  EXPECT_EQ(objs[cls::WRECKS].attribute(att::DRVAL1), nullptr);

  // Listing text: a header line, then the attributes with their meanings.
  const std::string listing = objs[cls::LIGHTS].attrText();
  EXPECT_EQ(listing.substr(0, listing.find('\n')), "Light (LIGHTS)");
  EXPECT_NE(listing.find("Colour: white, red"), std::string::npos) << listing;
  EXPECT_EQ(objs[cls::BOYLAT].nameText(), std::string(dict.className(cls::BOYLAT)) + ": Fixture buoy");
  // The name leads the stored order.
  GdbObject buoy = objs[cls::BOYLAT];
  ASSERT_NE(buoy.firstAttribute(), nullptr);
  EXPECT_EQ(buoy.firstAttribute()->code(), att::OBJNAM);
  char small[8];
  // Without a buffer the call returns the full length, so a caller can size its buffer. With 8
  // bytes the longer name is cut and the result is 7, one less than the buffer.
  EXPECT_EQ(buoy.nameText(nullptr, 0), static_cast<int>(buoy.nameText().size()));
  EXPECT_EQ(buoy.nameText(small, sizeof small), 7);
}

TEST_F(FixtureDb, SoundingsCarryDecimetreDepthsWithTheDeepEncoding) {
  WriteHarbourCell(tmp.sub("charts") + "/NO5FIX01.000");
  TCm93Db db(dict, tmp.path().c_str(), 8u << 20, "");
  auto objs = ByClass(db, BandScaleTable[5]);
  ASSERT_TRUE(objs.count(cls::SOUNDG));
  // The map is centred on the first sounding, which makes its map point exactly (0, 0) below.
  Map::TPMap map = TestMap({deg2nrm(kLon + 0.05), deg2nrm(kLat + 0.05)});
  MapObject mo(1, -1);
  ASSERT_TRUE(objs[cls::SOUNDG].geometry(map.get(), kWorldRect, &mo));
  EXPECT_EQ(mo.type(), MapObject::kMultiPoint);
  ASSERT_EQ(mo.depths().size(), 3u);
  // Ordinary depths are in decimetres, so 3.4 becomes 34 and -1.2 becomes -12. The 1500 metre
  // depth is stored as 12000 plus whole metres, 13500, where plain decimetres would have given
  // 15000.
  EXPECT_EQ(mo.depths()[0], 34);
  EXPECT_EQ(mo.depths()[1], 12000 + 1500);
  EXPECT_EQ(mo.depths()[2], -12);
  EXPECT_EQ(mo.points()[0], (Point{0, 0}));  // the map's centre
  EXPECT_EQ(objs[cls::SOUNDG].attribute(att::QUASOU)->asInt(), 1);
  EXPECT_EQ(objs[cls::SOUNDG].attribute(att::TECSOU)->asInt(), 3);

  // Only the soundings inside the rectangle are delivered.
  const GeoRect one{deg2nrm(kLon + 0.055), deg2nrm(kLat + 0.04), deg2nrm(kLon + 0.065), deg2nrm(kLat + 0.06)};
  ASSERT_TRUE(objs[cls::SOUNDG].geometry(map.get(), one, &mo));
  ASSERT_EQ(mo.count(), 1);
  EXPECT_EQ(mo.depths()[0], 13500);
}

TEST_F(FixtureDb, ComponentsFollowTheirMasterAndAreReachedThroughIt) {
  WriteHarbourCell(tmp.sub("charts") + "/NO5FIX01.000");
  TCm93Db db(dict, tmp.path().c_str(), 8u << 20, "");
  TGdbQuery q(db);
  TGdbQueryBlock all;
  all.order = 2;
  ASSERT_TRUE(q.open(kWorldRect, 20000, &all));
  std::vector<std::pair<int, int>> seq;
  while (GdbObject* o = q.next()) {
    // The excluded flag is recorded as the query delivers each object. A light that belongs to a
    // buoy carries 1 here, which tells a caller that it is reached through its master.
    seq.push_back({o->classCode(), o->excluded()});
    if (o->classCode() == cls::BOYLAT) {
      ASSERT_EQ(o->componentCount(), 1);
      // The same light taken from its master is not excluded, so code that draws components does
      // not drop it.
      GdbObject* light = o->firstComponent();
      ASSERT_NE(light, nullptr);
      EXPECT_EQ(light->classCode(), cls::LIGHTS);
      EXPECT_EQ(light->excluded(), 0);
      EXPECT_EQ(o->nextComponent(), nullptr);
      // copy() hands over a new object that the caller must delete, hence the unique_ptr.
      std::unique_ptr<GdbObject> copy(light->copy());
      EXPECT_EQ(copy->attribute(att::SIGPER)->asFloat(), 50.0f);
    }
  }
  const auto buoy = std::find(seq.begin(), seq.end(), std::pair<int, int>{cls::BOYLAT, 0});
  ASSERT_NE(buoy, seq.end());
  // The buoy must not be the last entry, or reading the one after it would run past the end.
  ASSERT_NE(buoy + 1, seq.end());
  EXPECT_EQ(*(buoy + 1), (std::pair<int, int>{cls::LIGHTS, 1}));
  // Being a component does not make the light appear twice in the sequence.
  EXPECT_EQ(std::count_if(seq.begin(), seq.end(), [](auto p) { return p.first == cls::LIGHTS; }), 1);

  // The lights query alone: the light comes without its master, not excluded then.
  const int32_t lights[] = {cls::LIGHTS};
  TGdbQueryBlock lb;
  lb.useClassList = 1;
  lb.classCount = 1;
  lb.classes = lights;
  TGdbQuery ql(db);
  ASSERT_TRUE(ql.open(kWorldRect, 20000, &lb));
  GdbObject* l = ql.next();
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->classCode(), cls::LIGHTS);
  EXPECT_EQ(l->excluded(), 0);
  EXPECT_EQ(ql.next(), nullptr);
}

TEST_F(FixtureDb, QueryBlockKindsAndRectangles) {
  WriteHarbourCell(tmp.sub("charts") + "/NO5FIX01.000");
  TCm93Db db(dict, tmp.path().c_str(), 8u << 20, "");
  // Gives -1 when the query does not open and 0 when it opens but finds nothing. The checks below
  // rely on telling these two apart.
  auto count = [&](TGdbQueryBlock b, GeoRect r = kWorldRect) {
    TGdbQuery q(db);
    if (!q.open(r, 20000, &b)) return -1;
    int n = 0;
    while (q.next()) ++n;
    return n;
  };
  TGdbQueryBlock none;
  none.kindMask = 0;  // the plotting screen
  EXPECT_EQ(count(none), 0);
  // The chart picture's block as the program fills it: the class-list flag with no list.
  TGdbQueryBlock picture{0, 15, -1, 2, 1, 1, 0, nullptr, 0, 0, 0};
  // A class-list flag with a null list must not filter anything, so the count equals that of a
  // default block. The next line guards against both being zero.
  EXPECT_EQ(count(picture), count(TGdbQueryBlock{}));
  EXPECT_GT(count(picture), 5);
  TGdbQueryBlock areas;
  areas.kindMask = 4;
  EXPECT_EQ(count(areas), 3);  // coverage, land, depth area
  TGdbQueryBlock noLights;
  // Category numbers are bit positions in the mask. Clearing the one for lights removes exactly
  // the single light in the cell.
  noLights.categoryMask = ~(1 << kCatLights);
  EXPECT_EQ(count(TGdbQueryBlock{}) - count(noLights), 1);
  // Latitudes reversed: the rectangle cannot be formed, and nothing is returned.
  EXPECT_EQ(count(TGdbQueryBlock{}, GeoRect{0, 10, 100, 5}), -1);
  // Far from the cell: an open query without objects.
  EXPECT_EQ(count(TGdbQueryBlock{}, GeoRect{0, 0, 1000, 1000}), 0);

  // An area's geometry is there only where the area is, not anywhere in its bounding box:
  // the depth area is the triangle below the diagonal of its box.
  auto objs = ByClass(db, 20000);
  Map::TPMap map = TestMap({deg2nrm(kLon + 0.05), deg2nrm(kLat + 0.05)});
  auto at = [&](double lon, double lat) {
    const GeoPoint p{deg2nrm(lon), deg2nrm(lat)};
    MapObject mo(1, -1);
    return objs[cls::DEPARE].geometry(map.get(), GeoRect{p.x - 10, p.y - 10, p.x + 10, p.y + 10}, &mo);
  };
  // At offsets 0.08 east and 0.03 north the point lies below the diagonal, inside the triangle.
  // The next point swaps the two and is still in the bounding box, but outside the area.
  EXPECT_TRUE(at(kLon + 0.08, kLat + 0.03));
  EXPECT_FALSE(at(kLon + 0.03, kLat + 0.08));
  MapObject mo(1, -1);
  ASSERT_TRUE(objs[cls::DEPARE].geometry(map.get(), kWorldRect, &mo));
  EXPECT_EQ(mo.type(), MapObject::kArea);
  ASSERT_EQ(mo.partCount(), 1);
  // The fixture gave three corners without repeating the first, and the delivered ring is closed.
  EXPECT_EQ(mo.points().front(), mo.points().back());
  // The map's centre is at offset 0.05 and the area spans 0.02 to 0.09, so its box must reach to
  // both sides of zero.
  EXPECT_LT(mo.bbox().left, 0);
  EXPECT_GT(mo.bbox().right, 0);
  // Without a map there is nothing to project onto, and the call reports no geometry.
  EXPECT_EQ(objs[cls::DEPARE].geometry(nullptr, kWorldRect, &mo), 0);
}

TEST_F(FixtureDb, CoverageOfABandComesOnlyFromThatBandsCells) {
  // One small cell of each usage band, side by side.
  for (int band = 1; band <= 6; ++band) {
    // Each cell is half a degree wide and starts at its band number, so band 3 covers 3.0 to 3.5
    // east. The half-degree gaps keep a point in one cell from touching a neighbour, and band +
    // 0.25 at 60.25 north is the middle.
    charttest::WriteSmallCell(tmp.sub("charts/band" + std::to_string(band)) + "/NO" + std::to_string(band) + "SMALL.000",
                              band, band * 1.0, 60.0, 0.5);
  }
  TCm93Db db(dict, tmp.path().c_str(), 8u << 20, "");
  ASSERT_EQ(db.cells().size(), 6u);
  // The coverage test of the chart window: class 217 with geometry at the point.
  auto covered = [&](int level, double lon) {
    const GeoPoint p{deg2nrm(lon), deg2nrm(60.25)};
    const GeoRect r{p.x - 1, p.y - 1, p.x + 1, p.y + 1};
    TGdbQueryBlock coverage;
    coverage.kindMask = 0x0FFFFFFF;
    coverage.categoryMask = 0x0FFFFFFF;
    TGdbQuery q(db);
    // The block is handed over before open, which is then called without one.
    q.setFormula(&coverage);
    if (!q.open(r, static_cast<unsigned long>(BandScaleTable[level]))) return false;
    Map::TPMap map = TestMap(p);
    while (GdbObject* o = q.next()) {
      MapObject mo(1, -1);
      // The object's class alone is not enough: geometry() must also find the coverage within the
      // tiny rectangle around the point.
      if (!o->excluded() && o->classCode() == cls::M_COVR && o->geometry(map.get(), r, &mo)) return true;
    }
    return false;
  };
  const bool expected[6][7] = {
      // levels A  B  C  D  E  F  G
      {1, 1, 0, 0, 0, 0, 0},  // overview
      {0, 1, 1, 0, 0, 0, 0},  // general
      {0, 0, 1, 1, 0, 0, 0},  // coastal
      {0, 0, 0, 0, 1, 0, 0},  // approach
      {0, 0, 0, 0, 0, 1, 0},  // harbour
      {0, 0, 0, 0, 0, 0, 1},  // berthing
  };
  for (int band = 1; band <= 6; ++band) {
    for (int level = 0; level < 7; ++level) {
      // Rows are usage bands counted from 1, columns are levels counted from 0. The overview cell
      // answers at levels 0 and 1, for example, and the harbour cell at level 5 alone.
      EXPECT_EQ(covered(level, band + 0.25), expected[band - 1][level]) << "usage " << band << " level " << level;
    }
    // No usage band supplies the world level, and the fixture has hidden the coastlines.
    EXPECT_FALSE(covered(kWorldLevel, band + 0.25));
  }
  // The harbour cell ends at 5.5 and the next one starts at 6.0, so 5.9 lies in the gap.
  EXPECT_FALSE(covered(5, 5.9)) << "east of the harbour cell";
}

TEST_F(FixtureDb, BadCellsAreSkippedWithAMessageAndTheOthersLoad) {
  const std::string charts = tmp.sub("charts");
  // One good cell lies several folders deep and the other has a lower-case file name. Both must be
  // found, and the second is listed as "NO5GOOD2".
  charttest::WriteSmallCell(tmp.sub("charts/a/b/c") + "/NO5GOOD1.000", 5, 10, 60, 0.5);
  charttest::WriteSmallCell(tmp.sub("charts/lower") + "/no5good2.000", 5, 11, 60, 0.5);
  // Truncated: the first 200 bytes of a good cell.
  {
    // The block closes both streams, so the shortened file is completely written before the
    // database opens it.
    std::ifstream in(charts + "/a/b/c/NO5GOOD1.000", std::ios::binary);
    std::string head(200, '\0');
    in.read(head.data(), 200);
    std::ofstream(charts + "/NO5TRUNC.000", std::ios::binary) << head;
  }
  std::ofstream(charts + "/NO5TEXT0.000") << "This is not a chart at all, just some text in a file.\n";
  {
    // The fixed seed produces the same bytes on every run.
    std::mt19937 rng(7);
    std::ofstream out(charts + "/NO5CRYPT.000", std::ios::binary);
    for (int i = 0; i < 4096; ++i) out.put(static_cast<char>(rng()));
  }
  // A good cell whose update is garbage.
  charttest::WriteSmallCell(charts + "/NO5UPD01.000", 5, 12, 60, 0.5);
  // An update that cannot be read rejects the whole cell, not just the update: NO5UPD01 is absent
  // from the expected names.
  std::ofstream(charts + "/NO5UPD01.001") << "garbage update";
  // A gap in the updates: the cell loads, and the missing one is reported with the two
  // beyond it that are not applied.
  charttest::WriteSmallCell(charts + "/NO5GAP01.000", 5, 13, 60, 0.5);
  std::ofstream(charts + "/NO5GAP01.002") << "never reached";
  std::ofstream(charts + "/NO5GAP01.004") << "never reached";
  std::ofstream(charts + "/empty.000");

  TCm93Db db(dict, tmp.path().c_str(), 8u << 20, "");
  std::vector<std::string> names;
  for (const auto& c : db.cells()) names.push_back(c.name);
  // Sorting keeps the comparison independent of the order in which the folders are walked.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"NO5GAP01", "NO5GOOD1", "NO5GOOD2"}));
  auto mentioned = [&](const std::string& what) {
    return std::any_of(messages.begin(), messages.end(), [&](const std::string& m) { return m.find(what) != std::string::npos; });
  };
  for (const char* bad : {"NO5TRUNC", "NO5TEXT0", "NO5CRYPT", "NO5UPD01", "empty"}) EXPECT_TRUE(mentioned(bad)) << bad;
  EXPECT_TRUE(mentioned("kryptert"));
  // The 2 in the message is a number of files, .002 and .004, not an update number. The missing
  // update is the 1.
  EXPECT_TRUE(mentioned("NO5GAP01.000: oppdatering 1 mangler, 2 ikke brukt"));
}

TEST_F(FixtureDb, AMissingChartFolderIsReported) {
  const std::string absent = tmp.path() + "/no-such-charts";
  TCm93Db db(dict, absent.c_str(), 8u << 20, "");
  EXPECT_TRUE(std::any_of(messages.begin(), messages.end(),
                          [&](const std::string& m) { return m == "Kartmappe finnes ikke: " + absent; }));
  // The message from the first database would otherwise still be there and make the next check
  // fail.
  messages.clear();
  TCm93Db present(dict, tmp.path().c_str(), 8u << 20, "");
  EXPECT_TRUE(std::none_of(messages.begin(), messages.end(),
                           [](const std::string& m) { return m.find("Kartmappe") != std::string::npos; }));
}

TEST_F(FixtureDb, ChartCellListHasTheCellsInTheFormatTheCellLimitsRead) {
  WriteHarbourCell(tmp.sub("charts") + "/NO5FIX01.000");
  charttest::WriteSmallCell(tmp.sub("charts") + "/NO1OVERV.000", 1, 0.0, 50.0, 20.0);
  TCm93Db db(dict, tmp.path().c_str(), 8u << 20, "");
  const std::string list = tmp.sub("list");
  // The folder is given with a trailing backslash here and without one further down. Both must
  // lead to the same file.
  ASSERT_TRUE(db.WriteChartCellList((list + "\\").c_str()));
  std::ifstream in(list + "/chrlist.bin", std::ios::binary);
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The file is a header of six 16-bit counts, 12 bytes, followed by 27 bytes for each cell, so
  // two cells make 66 bytes.
  ASSERT_EQ(b.size(), 12u + 2 * 27u);
  // Values are put together byte by byte, lowest first, so the check does not depend on the byte
  // order or alignment of the machine. The casts restore the sign.
  auto i16 = [&](size_t o) { return static_cast<int16_t>(b[o] | (b[o + 1] << 8)); };
  auto i32 = [&](size_t o) { return static_cast<int32_t>(b[o] | (b[o + 1] << 8) | (b[o + 2] << 16) | (b[o + 3] << 24)); };
  const int16_t counts[6] = {i16(0), i16(2), i16(4), i16(6), i16(8), i16(10)};
  EXPECT_EQ(counts[0], 1);  // overview
  EXPECT_EQ(counts[4], 1);  // harbour
  EXPECT_EQ(counts[1] + counts[2] + counts[3] + counts[5], 0);
  // Group 0 first: the overview cell, 0..20 E, 50..70 N.
  const double k = 1.5677942451917318e-7 * 57.295779;
  EXPECT_NEAR(i32(12) * k, 0.0, 1e-4);
  EXPECT_NEAR(i32(20) * k, 20.0, 1e-4);
  // Latitudes are stored as Mercator ordinates and need the inverse projection, 2 atan(exp(y))
  // minus a quarter turn. A plain multiplication by k would not give 50.
  const double lat = (2 * std::atan(std::exp(i32(16) * 1.5677942451917318e-7)) - 1.5707963267948966) * 57.295779;
  EXPECT_NEAR(lat, 50.0, 1e-4);
  EXPECT_EQ(b[12 + 16] | (b[12 + 17] << 8), 50);  // 1:50 000
  // The byte at offset 18 is a row number in the host table, so its range is checked before the
  // table is read.
  ASSERT_LT(b[12 + 18], _nHosNum);
  EXPECT_STREQ(_HosTable[b[12 + 18]].shortName, "US");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[12 + 19]), 8), "NO1OVERV");
  // The harbour cell: scale 22 (1:22 000), its name, 10.0..10.1 E.
  const size_t r = 12 + 27;
  EXPECT_EQ(b[r + 16] | (b[r + 17] << 8), 22);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[r + 19]), 8), "NO5FIX01");
  EXPECT_NEAR(i32(r) * k, 10.0, 1e-4);

  // Current: not written again.
  const auto before = std::filesystem::last_write_time(list + "/chrlist.bin");
  // The call still succeeds when the list is up to date, but leaves the file and its time alone.
  ASSERT_TRUE(db.WriteChartCellList(list.c_str()));
  EXPECT_EQ(std::filesystem::last_write_time(list + "/chrlist.bin"), before);
}

TEST_F(FixtureDb, TheLeastRecentlyUsedCellsLeaveMemoryFirst) {
  const std::string charts = tmp.sub("charts");
  for (const char* name : {"/NO5LRU00.000", "/NO5LRU01.000", "/NO5LRU02.000"}) {
    // Index 8 is the last digit of the cell number, counting the leading slash, so "/NO5LRU02.000"
    // gives 2 and the cell goes to 12 degrees east.
    const int i = name[8] - '0';
    charttest::WriteSmallCell(charts + name, 5, 10 + i, 60, 0.5);
  }
  // Brings cell i into memory by asking for a small rectangle at its middle. The failed asserts
  // return from the lambda alone, not from the test.
  auto touch = [](TCm93Db& db, int i) {
    TGdbQuery q(db);
    TGdbQueryBlock all;
    const GeoPoint p{deg2nrm(10.25 + i), deg2nrm(60.25)};
    ASSERT_TRUE(q.open(GeoRect{p.x - 10, p.y - 10, p.x + 10, p.y + 10}, 20000, &all));
    ASSERT_NE(q.next(), nullptr);
  };
  size_t one;
  {
    TCm93Db probe(dict, tmp.path().c_str(), 0, "");
    using V = std::vector<std::string>;
    EXPECT_TRUE(probe.residentCells().empty()) << "nothing stays in a buffer of 0 bytes";
    // The cells of the latest query stay until another query needs the room.
    touch(probe, 0);
    // The limit is exceeded here on purpose: a query keeps the cells it needs even with no room at
    // all, and the next query pushes them out.
    EXPECT_EQ(probe.residentCells(), V{"NO5LRU00"});
    touch(probe, 1);
    EXPECT_EQ(probe.residentCells(), V{"NO5LRU01"});
    TCm93Db all(dict, tmp.path().c_str(), 1u << 30, "");
    touch(all, 0);
    touch(all, 1);
    // The cells differ in position alone, so half the total for two serves as the size of one.
    one = all.residentBytes() / 2;
  }
  // Room for two and a half cells: two fit together, and loading a third must push one out.
  TCm93Db db(dict, tmp.path().c_str(), one * 5 / 2, "");
  using V = std::vector<std::string>;
  touch(db, 0);
  touch(db, 1);
  EXPECT_EQ(db.residentCells(), (V{"NO5LRU00", "NO5LRU01"}));
  touch(db, 2);
  EXPECT_EQ(db.residentCells(), (V{"NO5LRU01", "NO5LRU02"}));
  touch(db, 1);
  touch(db, 0);  // cell 2 is now the least recently used
  // The list is not in order of use: cell 0 was touched after cell 1 here, yet it comes first just
  // as it did when it was touched before it.
  EXPECT_EQ(db.residentCells(), (V{"NO5LRU00", "NO5LRU01"}));
  EXPECT_LE(db.residentBytes(), one * 5 / 2);
}

TEST_F(FixtureDb, ADamagedCacheIsReadAgainFromTheCell) {
  WriteHarbourCell(tmp.sub("charts") + "/NO5FIX01.000");
  size_t objects = 0;
  // Geometry and text are fetched for each object and thrown away, so that damaged bytes are
  // really read and not merely counted.
  auto countAll = [](TCm93Db& db) {
    TGdbQuery q(db);
    TGdbQueryBlock all;
    size_t n = 0;
    if (q.open(kWorldRect, 20000, &all)) {
      while (GdbObject* o = q.next()) {
        MapObject mo(1, -1);
        Map::TPMap map = TestMap({deg2nrm(kLon), deg2nrm(kLat)});
        o->geometry(map.get(), kWorldRect, &mo);
        o->attrText();
        ++n;
      }
    }
    return n;
  };
  {
    // The first opening fills the cache. The block ends the database before the cache file is read
    // and overwritten below.
    TCm93Db db(dict, tmp.path().c_str(), 8u << 20, "");
    objects = countAll(db);
  }
  ASSERT_GT(objects, 5u);
  std::string cacheFile;
  for (auto& e : std::filesystem::directory_iterator(tmp.path() + "/cache")) cacheFile = e.path().string();
  ASSERT_FALSE(cacheFile.empty());
  std::string good;
  {
    std::ifstream in(cacheFile, std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Cut short, and bytes changed all through it: never a crash, and the cell still reads.
  std::mt19937 rng(3);
  // Round 0 halves the file and the other 39 overwrite bytes at eight random positions. Each round
  // starts from the good copy, so damage does not add up, and the fixed seed lets a failing round
  // be repeated.
  for (int round = 0; round < 40; ++round) {
    std::string bad = good;
    if (round == 0) {
      bad.resize(bad.size() / 2);
    } else {
      for (int k = 0; k < 8; ++k) bad[rng() % bad.size()] = static_cast<char>(rng());
    }
    std::ofstream(cacheFile, std::ios::binary | std::ios::trunc) << bad;
    // A new database in each round has nothing in memory and must turn to the damaged file.
    TCm93Db db(dict, tmp.path().c_str(), 0, "");
    ASSERT_EQ(db.cells().size(), 1u) << round;
    EXPECT_EQ(countAll(db), objects) << round;
  }
}

// The cache written at the first start is what the next start shows: here the cell itself is
// made unreadable behind an unchanged size and time, so only the cache can hold its objects.
TEST_F(FixtureDb, TheNextStartShowsTheCellFromItsCache) {
  const std::string cell = tmp.sub("charts") + "/NO5FIX02.000";
  WriteHarbourCell(cell);
  // Describes each object by its class, the result of geometry() and its text. The lines are
  // sorted, so two databases compare equal whatever order they deliver in.
  auto describe = [&](TCm93Db& db) {
    std::vector<std::string> out;
    TGdbQuery q(db);
    TGdbQueryBlock all;
    if (q.open(kWorldRect, 20000, &all)) {
      while (GdbObject* o = q.next()) {
        MapObject mo(1, -1);
        Map::TPMap map = TestMap({deg2nrm(kLon), deg2nrm(kLat)});
        const int points = o->geometry(map.get(), kWorldRect, &mo);
        out.push_back(std::to_string(o->classCode()) + " " + std::to_string(points) + " " + o->attrText());
      }
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  std::vector<std::string> first;
  {
    TCm93Db db(dict, tmp.path().c_str(), 8u << 20, "");
    first = describe(db);
  }
  ASSERT_GT(first.size(), 5u);
  const auto size = std::filesystem::file_size(cell);
  const auto time = std::filesystem::last_write_time(cell);
  // The size and time were noted before this write. The time is set back afterwards, because
  // writing changes it and the cache would no longer match the cell.
  std::ofstream(cell, std::ios::binary | std::ios::trunc) << std::string(size, '\0');
  std::filesystem::last_write_time(cell, time);
  messages.clear();
  TCm93Db db(dict, tmp.path().c_str(), 8u << 20, "");
  EXPECT_EQ(describe(db), first);
  // The text after << is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(FixtureDb, OfACellFoundTwiceTheNewerEditionIsTheChart) {
  // Found in this order: an old edition in another band, the new one, an older one.
  charttest::WriteSmallCell(tmp.sub("charts/a-old") + "/NO5DUP01.000", 4, 10, 60, 0.5, 2);
  // The last argument is the edition. The three copies lie at 10, 20 and 30 degrees east, so a
  // position tells which of them answers.
  charttest::WriteSmallCell(tmp.sub("charts/b-new") + "/NO5DUP01.000", 5, 20, 60, 0.5, 3);
  charttest::WriteSmallCell(tmp.sub("charts/c-older") + "/NO5DUP01.000", 5, 30, 60, 0.5, 1);
  TCm93Db db(dict, tmp.path().c_str(), 8u << 20, "");
  ASSERT_EQ(db.cells().size(), 1u);
  EXPECT_EQ(db.cells()[0].edition, 3);
  EXPECT_NE(db.cells()[0].path.find("/b-new/"), std::string::npos);
  // One message for each copy that lost, whether it was found before the newest edition or after
  // it.
  EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                          [](const std::string& m) { return m.find("eldre utgave") != std::string::npos; }),
            2);
  // Only the new edition answers, in its own band.
  auto countAt = [&](double lon, double scale) {
    TGdbQuery q(db);
    TGdbQueryBlock all;
    const GeoPoint p{deg2nrm(lon), deg2nrm(60.25)};
    int n = 0;
    if (q.open(GeoRect{p.x - 10, p.y - 10, p.x + 10, p.y + 10}, static_cast<unsigned long>(scale), &all)) {
      while (q.next()) ++n;
    }
    return n;
  };
  EXPECT_GT(countAt(20.25, BandScaleTable[5]), 0);
  // The old copy is asked for at the scale of its own band 4, so an empty answer means that the
  // cell is gone and not just hidden at this scale.
  EXPECT_EQ(countAt(10.25, BandScaleTable[4]), 0);
  EXPECT_EQ(countAt(30.25, BandScaleTable[5]), 0);
}
