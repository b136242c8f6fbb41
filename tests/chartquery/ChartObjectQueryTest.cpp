// The chart object information and light queries on fixture cells written with GDAL's S-57
// writer and on the real NOAA cell (skipped when the shared data is absent), and the
// light-sector selection they feed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "chartwin/ChartObjectQuery.h"
#include "chartwin/ChartWindowState.h"
#include "platform/chart/BandScales.h"
#include "platform/chart/ChartDb.h"
#include "platform/chart/Dictionary.h"
#include "platform/chart/Objects.h"
#include "platform/chart/Query.h"
#include "shell/Globals.h"
#include "tests/chartdata/S57Fixture.h"
#include "tests/chartdata/TestSupport.h"
#include "tests/support/Stage.h"

namespace {

using charttest::S57Cell;
using charttest::TempDir;

// Index into both BandScaleTable and DisplayScaleTable, so the query and the view are always set
// up for the same band.
constexpr int kLevel = 4;
constexpr double kLon = 10.0, kLat = 59.0;
// The middle of the 0.1 degree fixture cell, at 10.05 E 59.05 N. The buoy, its lights and the
// sounding lie exactly here, and both depth areas contain it.
const chart::GeoPoint kClick{chart::deg2nrm(kLon + 0.05), chart::deg2nrm(kLat + 0.05)};

// Lists the class codes of the direct children in their stored order, without descending. A child
// that has no object counts as -1, so it shows up in a comparison instead of crashing it.
std::vector<int> ChildClasses(const TObjInfo& n) {
  std::vector<int> out;
  for (const auto& c : n.Children) out.push_back(c->Object ? c->Object->classCode() : -1);
  return out;
}

// Visits a node before its children and hands down the depth. Callers start at 0, so depth 1 is a
// direct child of the root and depth 2 a component of such a child.
void Walk(const TObjInfo& n, int depth, const std::function<void(const TObjInfo&, int)>& fn) {
  fn(n, depth);
  for (const auto& c : n.Children) Walk(*c, depth + 1, fn);
}

// Drops everything up to and including the first line feed, which is what a node's Value is
// compared with. A text of one line has no header to cut and comes back whole.
std::string ListingWithoutHeader(const chart::GdbObject& o) {
  const std::string s = o.attrText();
  const size_t lf = s.find('\n');
  return lf == std::string::npos ? s : s.substr(lf + 1);
}

// The engine with its own cache and without the world coastlines; the main view at band E.
class ChartQueryBase : public ::testing::Test {
 protected:
  // Must run before any query. The cache folder and the coastline variable are both in place
  // before the database is built, so a test neither reads nor fills the user's own cache.
  void OpenEngine(const std::string& root) {
    chart::SetChartCacheFolder(tmp.sub("cache"));
    const char* g = std::getenv("FEROLUND_GSHHG");
    hadGshhg_ = g != nullptr;
    // The text is copied before setenv runs, because the pointer from getenv may no longer be
    // valid once the variable changes.
    if (g) savedGshhg_ = g;
    setenv("FEROLUND_GSHHG", tmp.sub("no-coastlines").c_str(), 1);
    dict_ = std::make_unique<chart::TCm93Dictionary>("CM93Dictionary", "");
    db = std::make_unique<chart::TCm93Db>(*dict_, root.c_str(), 64u << 20, "");
  }
  void CentreOn(const chart::GeoPoint& c) {
    MainView.setAzimuth(0, 1);
    MainView.Rebuild(chart::DisplayScaleTable[kLevel], c, 140, 105, 4096, 4096);
  }
  // The query takes a window point, so the position is first converted through MainView. A test
  // that clicks somewhere else has to call CentreOn for that place first.
  std::unique_ptr<TObjInfo> QueryAt(const chart::GeoPoint& g) {
    return chartwin::CollectObjectsAt(db.get(), MainView, 15, chart::BandScaleTable[kLevel], MainView.GeoToWindow(g));
  }
  // InfoState decides what a query does: 0 builds the object tree, 1 asks for the texts of a
  // light. Starting at 0 with cleared texts keeps one test's light query from leaking into the
  // next.
  void SetUp() override {
    views_.Keep();
    InfoState = 0;
    ClearLightTexts();
  }
  void TearDown() override {
    InfoState = 0;
    ClearLightTexts();
    views_.GiveBack();
    // The database was built on a reference to the dictionary, so it has to go first. Leaving this
    // to the destructors would reverse the order, since dict_ is declared after db and would be
    // destroyed before it.
    db.reset();
    dict_.reset();
    chart::SetChartCacheFolder("");
    if (hadGshhg_) setenv("FEROLUND_GSHHG", savedGshhg_.c_str(), 1);
    else unsetenv("FEROLUND_GSHHG");
  }

  TempDir tmp;
  std::unique_ptr<chart::TCm93Db> db;

 private:
  std::unique_ptr<chart::TCm93Dictionary> dict_;
  testsupport::KeptViews views_;
  std::string savedGshhg_;
  // Tells a variable that was not set at all from one set to an empty text; savedGshhg_ alone
  // could not, and TearDown treats the two differently.
  bool hadGshhg_ = false;
};

// Writes one small cell in which several objects overlap at kClick, so that a single query has to
// choose, skip and nest. The order of the features matters to the tests.
class FixtureQuery : public ChartQueryBase {
 protected:
  void SetUp() override {
    ChartQueryBase::SetUp();
    const std::string root = tmp.sub("charts");
    {
      S57Cell c(root + "/NO4QUERY.000", 4, 90000);
      ASSERT_TRUE(c.ok());
      const std::vector<charttest::LonLat> cell{{kLon, kLat}, {kLon + 0.1, kLat}, {kLon + 0.1, kLat + 0.1}, {kLon, kLat + 0.1}};
      c.area("M_COVR", cell, {{"CATCOV", "1"}});
      c.area("M_QUAL", cell, {{"CATZOC", "2"}});
      // The larger depth area, 0.02 to 0.08 degrees into the cell. It is written first and also
      // holds the open water point at 0.03.
      c.area("DEPARE", {{kLon + 0.02, kLat + 0.02}, {kLon + 0.08, kLat + 0.02}, {kLon + 0.08, kLat + 0.08}, {kLon + 0.02, kLat + 0.08}},
             {{"DRVAL1", "5"}, {"DRVAL2", "10"}});
      // The smaller depth area lies wholly inside the larger one, so at kClick two objects of the
      // same class compete for one place in the tree.
      c.area("DEPARE", {{kLon + 0.04, kLat + 0.04}, {kLon + 0.06, kLat + 0.04}, {kLon + 0.06, kLat + 0.06}, {kLon + 0.04, kLat + 0.06}},
             {{"DRVAL1", "10"}, {"DRVAL2", "20"}});
      // Lies exactly on the click point, so its absence from the tree is due to its class and not
      // to its distance.
      c.soundings({{kLon + 0.05, kLat + 0.05, 7.5}});
      // The buoy takes the next id itself and the two lights after it get the following ones. If
      // nextId() gives 7, the buoy is 7 and refers to 8 and 9. A feature written between them
      // would break these references.
      const int first = c.nextId() + 1;
      c.point("BOYLAT", {kLon + 0.05, kLat + 0.05}, {{"OBJNAM", "Skjaer,nord"}, {"COLOUR", "3"}, {"BOYSHP", "2"}},
              {first, first + 1});
      // The two lights differ in character, group and period, which lets the light query test tell
      // which of them supplied the texts.
      c.point("LIGHTS", {kLon + 0.05, kLat + 0.05}, {{"COLOUR", "3"}, {"LITCHR", "2"}, {"SIGGRP", "(2)"}, {"SIGPER", "6"}});
      c.point("LIGHTS", {kLon + 0.05, kLat + 0.05}, {{"COLOUR", "1"}, {"LITCHR", "4"}, {"SIGGRP", "(3)"}, {"SIGPER", "9"}});
      ASSERT_TRUE(c.ok());
      c.close();
    }
    OpenEngine(root);
    CentreOn(kClick);
  }
};

// In the class codes compared here, 44 is the depth area (DEPARE), 18 the buoy (BOYLAT) and 86 a
// light (LIGHTS).
TEST_F(FixtureQuery, TheCoverageIsTheRootAndTheObjectsUnderThePointFollowWithTheirComponents) {
  const auto root = QueryAt(kClick);
  ASSERT_NE(root, nullptr);
  ASSERT_NE(root->Object, nullptr);
  EXPECT_EQ(root->Object->classCode(), chartwin::kCoverageClass);
  EXPECT_FALSE(root->Name.empty());
  // The quality meta area and the soundings are left out, only the first depth area enters,
  // and the lights come under their buoy instead of beside it.
  ASSERT_EQ(ChildClasses(*root), (std::vector<int>{44, 18}));
  const TObjInfo& buoy = *root->Children[1];
  ASSERT_EQ(ChildClasses(buoy), (std::vector<int>{86, 86}));
  EXPECT_NE(buoy.Name.find("Skjaer,nord"), std::string::npos) << buoy.Name;
  EXPECT_EQ(buoy.Value, ListingWithoutHeader(*buoy.Object));
  EXPECT_LT(buoy.Value.size(), buoy.Object->attrText().size()) << "the header line is gone";
  EXPECT_NE(buoy.Value.find("Skjaer,nord"), std::string::npos) << buoy.Value;
  const TObjInfo& depth = *root->Children[0];
  ASSERT_NE(depth.Object->attribute(66), nullptr);  // DRVAL1
  // DRVAL1 is 5 in the larger area and 10 in the smaller one, so the value shows which of the two
  // was kept.
  EXPECT_FLOAT_EQ(depth.Object->attribute(66)->asFloat(), 5.0f) << "the first depth area of the query";
  EXPECT_EQ(Class44Pending, 0);
}

TEST_F(FixtureQuery, APointOutsideCoverageHasNoRootObject) {
  // Lies 0.2 degrees east of the cell's edge at 10.1 E. The query still returns a root here, but
  // one without an object, unlike a missing database, which gives a null pointer.
  const chart::GeoPoint outside{chart::deg2nrm(kLon + 0.3), chart::deg2nrm(kLat + 0.05)};
  CentreOn(outside);
  const auto root = QueryAt(outside);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->Object, nullptr);
}

TEST_F(FixtureQuery, WithoutADatabaseNothingIsQueried) {
  EXPECT_EQ(chartwin::CollectObjectsAt(nullptr, MainView, 15, chart::BandScaleTable[kLevel], {0, 0}), nullptr);
}

TEST_F(FixtureQuery, TheLightQueryTakesTheNameAndTheFirstLightsTexts) {
  // Turns the next query into a light query. A light found moves the state on to 2, which is how
  // the caller learns that the texts were filled.
  InfoState = 1;
  const auto root = QueryAt(kClick);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(InfoState, 2);
  // The comma in the object's name arrives as a carriage return, which breaks the name into two
  // lines.
  EXPECT_STREQ(LightName, "Skjaer\rnord");
  EXPECT_TRUE(root->Children.empty()) << "a light query builds no tree";

  // The texts are those of the first light met under the buoy, not the second one's.
  std::vector<chart::GdbObject> lights;
  {
    chart::TGdbQuery q(db.get());
    chart::TGdbQueryBlock all;
    // Opened over the whole world, so this reads the buoy independently of the view and of the
    // click under test.
    ASSERT_TRUE(q.open(chart::kWorldRect, static_cast<unsigned long>(chart::BandScaleTable[kLevel]), &all));
    while (chart::GdbObject* o = q.next())
      if (o->classCode() == 18)
        for (chart::GdbObject* c = o->firstComponent(); c; c = o->nextComponent()) lights.push_back(*c);
  }
  ASSERT_EQ(lights.size(), 2u);
  // These are attribute numbers: 58 is the character, 72 the group and 86 the period. The
  // attribute 86 has nothing to do with the class 86 of the lights.
  EXPECT_EQ(LightCharacter, lights[0].attribute(58)->text());
  // Without this check a fixture with two equal lights would pass whichever of them the query
  // used.
  EXPECT_NE(LightCharacter, lights[1].attribute(58)->text());
  EXPECT_EQ(LightGroup, lights[0].attribute(72)->text());
  EXPECT_EQ(LightPeriod, lights[0].attribute(86)->text());
}

TEST_F(FixtureQuery, ALightQueryWithoutALightLeavesTheStateAndTexts) {
  // Inside the larger depth area, but outside the smaller one and 0.02 degrees from the buoy in
  // both directions, so the query finds chart objects and no light.
  const chart::GeoPoint openWater{chart::deg2nrm(kLon + 0.03), chart::deg2nrm(kLat + 0.03)};
  CentreOn(openWater);
  InfoState = 1;
  ASSERT_NE(QueryAt(openWater), nullptr);
  // The request stays pending at 1. The texts were cleared in SetUp, so empty ones mean that
  // nothing was written.
  EXPECT_EQ(InfoState, 1);
  EXPECT_STREQ(LightName, "");
  EXPECT_TRUE(LightCharacter.empty());
}

// ---- Light-sector selection ----

struct SelectionStep {
  chart::GeoRect rect;
  int button;
  // The selection expected after the step, oldest first: a new light enters at index 2 and free
  // places gather at the front.
  chart::GeoRect expectRect[3];
  uint8_t expectButton[3];
};

TEST(LightSelection, NewSameAndOtherButton) {
  // The four lights lie far apart. The later steps pick with a small rectangle inside c or d, so a
  // selected light has to be recognised by position and not by an equal rectangle.
  const chart::GeoRect a{100, 100, 200, 200}, b{1000, 1000, 1100, 1100}, c{5000, 5000, 5100, 5100},
      d{9000, 9000, 9100, 9100}, none{0, 0, 0, 0};
  // The selection lives in globals shared with other tests. It is saved here and restored at the
  // end, and the checks between are EXPECT, which lets a failing step still reach the restore.
  const chart::GeoRect keptRects[3] = {LightSelectRect[0], LightSelectRect[1], LightSelectRect[2]};
  const uint8_t keptButtons[3] = {LightSelectOn[0], LightSelectOn[1], LightSelectOn[2]};
  for (int i = 0; i < 3; ++i) {
    LightSelectRect[i] = none;
    LightSelectOn[i] = 0;
  }
  // The steps build on each other and cannot be reordered. After a, b and c the list is full; d
  // drops a. Button 0 inside c, held with button 1, changes its button to 0, and the same pick
  // again removes c, leaving b and d.
  const SelectionStep steps[] = {
      {a, 1, {none, none, a}, {0, 0, 1}},
      {b, 0, {none, a, b}, {0, 1, 0}},
      {c, 1, {a, b, c}, {1, 0, 1}},
      // A fourth light pushes out the oldest.
      {d, 0, {b, c, d}, {0, 1, 0}},
      // The other button takes a selected light over and keeps its place.
      {{5050, 5050, 5060, 5060}, 0, {b, c, d}, {0, 0, 0}},
      // The same button again removes it; the older ones move up.
      {{5050, 5050, 5060, 5060}, 0, {none, b, d}, {0, 0, 0}},
      {{9050, 9050, 9060, 9060}, 0, {none, none, b}, {0, 0, 0}},
  };
  int n = 0;
  for (const auto& s : steps) {
    chartwin::UpdateLightSelection(s.rect, s.button);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(LightSelectRect[i], s.expectRect[i]) << "step " << n << " entry " << i;
      EXPECT_EQ(LightSelectOn[i], s.expectButton[i]) << "step " << n << " entry " << i;
    }
    ++n;
  }
  for (int i = 0; i < 3; ++i) {
    LightSelectRect[i] = keptRects[i];
    LightSelectOn[i] = keptButtons[i];
  }
}

// ---- The NOAA cell ----

class NoaaQuery : public ChartQueryBase {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from this function at once, so the engine is not opened without the data.
    if (!charttest::HaveNoaaCell()) GTEST_SKIP() << "no NOAA cell in the shared data";
    ChartQueryBase::SetUp();
    OpenEngine(std::string(FEROLUND_SHARED_DATA) + "/enc");
  }
};

TEST_F(NoaaQuery, ALightOfABuoyAppearsUnderItsMasterAndMetaClassesStayOut) {
  // A light that the query also delivers after its master.
  chart::GeoPoint at{};
  {
    chart::TGdbQuery q(db.get());
    chart::TGdbQueryBlock all;
    ASSERT_TRUE(q.open(chart::kWorldRect, static_cast<unsigned long>(chart::BandScaleTable[kLevel]), &all));
    bool found = false;
    while (chart::GdbObject* o = q.next()) {
      // Looks for a light that the query marks as excluded, which here is one that belongs to a
      // master object. Its position is then used as the click point.
      if (o->classCode() == 86 && o->excluded()) {
        chart::GeoPoint p[1];
        ASSERT_EQ(o->geoPoints(p, 1), 1);
        at = p[0];
        found = true;
        break;
      }
    }
    ASSERT_TRUE(found) << "the cell has buoys and beacons with lights";
  }
  // The light may lie anywhere in the cell, so the view has to move there before the window point
  // is taken.
  CentreOn(at);
  const auto root = QueryAt(at);
  ASSERT_NE(root, nullptr);
  ASSERT_NE(root->Object, nullptr);
  EXPECT_EQ(root->Object->classCode(), chartwin::kCoverageClass);
  ASSERT_FALSE(root->Children.empty());

  // Class codes that may not appear at any depth below the root.
  const std::set<int> skipped{35, 147, 177, 193, 198, 210, 217};
  int depthAreas = 0, lightsUnderMasters = 0;
  // An ASSERT inside this lambda leaves just the current visit, not the test; the walk goes on
  // with the next node and the failure is still recorded.
  Walk(*root, 0, [&](const TObjInfo& n, int depth) {
    if (depth == 0) return;
    ASSERT_NE(n.Object, nullptr);
    const int cls = n.Object->classCode();
    EXPECT_EQ(skipped.count(cls), 0u) << cls;
    if (cls == 44) ++depthAreas;
    // A light at depth 1 stands on its own beside the other objects; from depth 2 on it hangs
    // under a master.
    if (cls == 86 && depth >= 2) ++lightsUnderMasters;
    if (n.Object->attributeCount() > 0) {
      EXPECT_EQ(n.Value, ListingWithoutHeader(*n.Object)) << cls;
    }
  });
  // The light may stand where no depth area was found, so none is accepted as well as one.
  EXPECT_LE(depthAreas, 1);
  EXPECT_GE(lightsUnderMasters, 1);

  InfoState = 1;
  ASSERT_NE(QueryAt(at), nullptr);
  EXPECT_EQ(InfoState, 2);
  EXPECT_FALSE(LightCharacter.empty());
}

}  // namespace
