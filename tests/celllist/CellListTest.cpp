// The chart-cell list as the chart engine writes it and as the cell limits read it, bad and
// short files, and the outlines drawn on the chart.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "chartwin/CellList.h"
#include "chartwin/ChartWindowState.h"
#include "chartwin/MapWindowChart.h"
#include "chartwin/ViewRotation.h"
#include "platform/chart/BandScales.h"
#include "platform/chart/ChartDb.h"
#include "platform/chart/Dictionary.h"
#include "platform/ui/DC.h"
#include "platform/ui/Gdi.h"
#include "tests/chartdata/S57Fixture.h"
#include "tests/os/TempDir.h"
#include "tests/support/GuiEnvironment.h"
#include "tests/support/Stage.h"

namespace {

namespace fs = std::filesystem;

// About 6378388, the earth's radius in metres, so that MercX and MercY give metres.
constexpr double kRadius = 1.0 / 1.5677942451917318e-7;
constexpr double kPi = 3.141592653589793;

// One degree of longitude is 111324 metres at any latitude in this projection.
int32_t MercX(double lon) { return static_cast<int32_t>(std::lround(lon * kPi / 180 * kRadius)); }
// The spherical Mercator formula; lat * kPi / 360 is half the latitude in radians. It grows
// without limit towards the poles, so the latitude has to stay clear of 90 degrees.
int32_t MercY(double lat) { return static_cast<int32_t>(std::lround(std::log(std::tan(kPi / 4 + lat * kPi / 360)) * kRadius)); }

// A record as the tests state it: limits in degrees, west and south first, the scale in thousands
// (90 for 1:90000), and the producer as an index into the host table.
struct Cell {
  double lon0, lat0, lon1, lat1;
  uint16_t scale;
  uint8_t producer;
  std::string name;
};

// Low byte first. A negative count comes out in two's complement, so -1 is FF FF.
void Put16(std::string& b, int v) {
  b += static_cast<char>(v & 0xFF);
  b += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& b, int32_t v) {
  // The cast to unsigned makes the shifts well defined for western and southern coordinates, which
  // are negative.
  for (int i = 0; i < 4; ++i) b += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
}

// The bytes of a list with the given groups, as the engine lays them out.
std::string ListBytes(const std::vector<std::vector<Cell>>& groups) {
  std::string b;
  // The header has six 16-bit counts, 12 bytes in all; groups not given count as 0. The records
  // follow group by group without separators, so a record's place follows from the counts before
  // it.
  for (int g = 0; g < 6; ++g) Put16(b, g < static_cast<int>(groups.size()) ? static_cast<int>(groups[g].size()) : 0);
  for (const auto& group : groups)
    for (const Cell& c : group) {
      // A record takes 27 bytes: four 32-bit limits, a 16-bit scale, one byte for the producer and
      // eight for the name.
      Put32(b, MercX(c.lon0));
      Put32(b, MercY(c.lat0));
      Put32(b, MercX(c.lon1));
      Put32(b, MercY(c.lat1));
      Put16(b, c.scale);
      b += static_cast<char>(c.producer);
      std::string name = c.name;
      // Pads a short name with zeros and cuts a long one. A name of exactly eight characters fills
      // the field and has no terminator in the file.
      name.resize(8, '\0');
      b += name;
    }
  return b;
}

void ExpectNearGeo(const chart::GeoRect& got, const chart::GeoRect& want, const std::string& what) {
  // Whole Mercator metres: about 1e-5 degrees, some 1200 chart units.
  constexpr int32_t kTolerance = 2500;
  EXPECT_NEAR(got.xmin, want.xmin, kTolerance) << what;
  EXPECT_NEAR(got.ymin, want.ymin, kTolerance) << what;
  EXPECT_NEAR(got.xmax, want.xmax, kTolerance) << what;
  EXPECT_NEAR(got.ymax, want.ymax, kTolerance) << what;
}

chart::GeoRect Geo(double lon0, double lat0, double lon1, double lat1) {
  return {chart::deg2nrm(lon0), chart::deg2nrm(lat0), chart::deg2nrm(lon1), chart::deg2nrm(lat1)};
}

class EngineWrittenList : public ::testing::Test {
 protected:
  void SetUp() override {
    // Keeps the engine's cache inside the temporary folder, and the line below points the
    // coastline setting at a path there that these tests do not create, so that data on the
    // machine has no part in the result.
    chart::SetChartCacheFolder(tmp / "cache");
    setenv("FEROLUND_GSHHG", (tmp / "no-coastlines").c_str(), 1);
  }
  // Runs before the members are destroyed, so both settings are undone while the temporary folder
  // object still exists.
  void TearDown() override {
    chart::SetChartCacheFolder("");
    unsetenv("FEROLUND_GSHHG");
  }
  TempDir tmp;
  chart::TCm93Dictionary dict{"CM93Dictionary", ""};
};

// Usage band n goes to group n - 1, so bands 1, 3, 5 and 5 give the counts 1, 0, 1, 0, 2, 0.
TEST_F(EngineWrittenList, FixtureCellsComeBackInTheirGroupsWithTheirLimits) {
  fs::create_directories(tmp / "charts");
  charttest::WriteSmallCell(tmp / "charts/NO1OVERV.000", 1, 0.0, 50.0, 20.0);
  charttest::WriteSmallCell(tmp / "charts/NO3COAST.000", 3, 10.0, 58.0, 1.0);
  charttest::WriteSmallCell(tmp / "charts/NO5HARB1.000", 5, 10.5, 59.5, 0.1);
  charttest::WriteSmallCell(tmp / "charts/NO5HARB2.000", 5, 11.0, 59.0, 0.1);
  chart::TCm93Db db(dict, (tmp / "charts").c_str(), 8u << 20, "");
  ASSERT_EQ(db.cells().size(), 4u);
  const std::string folder = tmp / "lists";
  fs::create_directories(folder);
  ASSERT_TRUE(db.WriteChartCellList(folder.c_str()));

  // The folder is found with and without a closing separator.
  for (const std::string& given : {folder, folder + "\\", folder + "/"}) {
    ChartCellList list;
    ASSERT_TRUE(LoadChartCellList(given.c_str(), list)) << given;
    const int16_t want[6] = {1, 0, 1, 0, 2, 0};
    for (int g = 0; g < 6; ++g) EXPECT_EQ(list.Counts[g], want[g]) << given << " group " << g;
    EXPECT_EQ(list.Held, 4u);
    FreeChartCellList(list);
    // Freeing has to clear the pointer too, not only release the block.
    EXPECT_EQ(list.Block, nullptr);
  }

  ChartCellList list;
  ASSERT_TRUE(LoadChartCellList(folder.c_str(), list));
  for (const chart::CellInfo& info : db.cells()) {
    const int group = info.usageBand - 1;
    // The cell is searched for by name, as the order of the records within a group is not part of
    // what is tested.
    bool found = false;
    for (int i = 0; i < list.Counts[group]; ++i) {
      ChartCellRecord r;
      ASSERT_TRUE(GetChartCell(list, group, i, r));
      if (info.name != r.Name) continue;
      found = true;
      ExpectNearGeo(CellGeoRect(r), info.extent, info.name);
      // The list holds the scale in thousands, so it is multiplied before it is compared with the
      // full figure.
      EXPECT_EQ(r.Scale * 1000u, info.compilationScale) << info.name;
      // Fatal, because the index read from the file is used on the table in the next line.
      ASSERT_LT(r.Producer, chart::_nHosNum);
      EXPECT_EQ(chart::_HosTable[r.Producer].code, info.agency) << info.name;
    }
    EXPECT_TRUE(found) << info.name << " in group " << group;
  }
  ChartCellRecord r;
  // The only band 3 cell starts at 10 E 58 N and is one degree wide and high. Checking it against
  // plain degrees does not lean on the engine's own extent, as the loop above does.
  ASSERT_TRUE(GetChartCell(list, 2, 0, r));
  ExpectNearGeo(CellGeoRect(r), Geo(10.0, 58.0, 11.0, 59.0), "coastal cell in degrees");
}

TEST_F(EngineWrittenList, TheNoaaCellComesBackWithItsLimits) {
  const fs::path enc = fs::path(FEROLUND_SHARED_DATA) / "enc";
  if (!fs::exists(enc / "US4MD81M" / "US4MD81M.000")) GTEST_SKIP() << "no NOAA cell in the shared data";
  chart::TCm93Db db(dict, enc.c_str(), 64u << 20, "");
  ASSERT_FALSE(db.cells().empty());
  const std::string folder = tmp / "lists";
  fs::create_directories(folder);
  ASSERT_TRUE(db.WriteChartCellList(folder.c_str()));

  ChartCellList list;
  ASSERT_TRUE(LoadChartCellList(folder.c_str(), list));
  const chart::CellInfo* noaa = nullptr;
  for (const chart::CellInfo& c : db.cells())
    if (c.name == "US4MD81M") noaa = &c;
  ASSERT_NE(noaa, nullptr);
  // Band 4 means group 3, the index used from here on.
  ASSERT_EQ(noaa->usageBand, 4);
  ASSERT_GE(list.Counts[3], 1);
  bool found = false;
  for (int i = 0; i < list.Counts[3]; ++i) {
    ChartCellRecord r;
    ASSERT_TRUE(GetChartCell(list, 3, i, r));
    if (std::string(r.Name) != "US4MD81M") continue;
    found = true;
    ExpectNearGeo(CellGeoRect(r), noaa->extent, "US4MD81M");
    // The approach to Annapolis lies inside the cell's limits.
    const chart::GeoRect g = CellGeoRect(r);
    // The four strict comparisons place 76.40 W 38.95 N inside the limits. Swapped axes or a lost
    // sign would fail here.
    EXPECT_LT(g.xmin, chart::deg2nrm(-76.40));
    EXPECT_GT(g.xmax, chart::deg2nrm(-76.40));
    EXPECT_LT(g.ymin, chart::deg2nrm(38.95));
    EXPECT_GT(g.ymax, chart::deg2nrm(38.95));
    EXPECT_EQ(r.Scale * 1000u, noaa->compilationScale);
    ASSERT_LT(r.Producer, chart::_nHosNum);
    EXPECT_STREQ(chart::_HosTable[r.Producer].shortName, "US");
  }
  EXPECT_TRUE(found);
}

struct BadFile {
  const char* what;
  std::string bytes;
};

// A refused file must leave an empty list, not a half-filled one, and a later GetChartCell on it
// must fail quietly.
TEST(ChartCellListFile, BadFilesAreRefusedWithNothingHeld) {
  std::string negative = ListBytes({{{10, 59, 11, 60, 50, 0, "NO4NEG01"}}});
  // Bytes 2 and 3 are the second count. Group 0 still announces one good record, so this shows
  // that a single negative count refuses the whole file.
  negative[2] = static_cast<char>(0xFF);  // group 1: -1 records
  negative[3] = static_cast<char>(0xFF);
  // The cut-short case gives its length explicitly, since the literal contains zero bytes and
  // would otherwise end at the first one. Its 5 bytes fall short of the 12 of the header.
  const BadFile cases[] = {
      {"empty file", ""},
      {"counts cut short", std::string("\x01\x00\x02\x00\x00", 5)},
      {"no records announced", ListBytes({})},
      {"a negative count", negative},
  };
  for (const BadFile& c : cases) {
    TempDir tmp;
    tmp.Write("chrlist.bin", c.bytes);
    ChartCellList list;
    // A leftover count, so that the zeros checked below must come from the failed load itself.
    list.Counts[0] = 7;
    EXPECT_FALSE(LoadChartCellList(tmp.path.c_str(), list)) << c.what;
    for (int16_t n : list.Counts) EXPECT_EQ(n, 0) << c.what;
    EXPECT_EQ(list.Block, nullptr) << c.what;
    ChartCellRecord r;
    EXPECT_FALSE(GetChartCell(list, 0, 0, r)) << c.what;
  }
  TempDir none;
  ChartCellList list;
  EXPECT_FALSE(LoadChartCellList(none.path.c_str(), list)) << "no file";
  EXPECT_FALSE(LoadChartCellList(nullptr, list)) << "no folder";
}

TEST(ChartCellListFile, ARecordTheFileDoesNotHoldIsAbsent) {
  // Three records announced in group 1, one and a half present.
  const Cell a{10, 59, 11, 60, 50, 0, "NO4FULL1"}, b{11, 59, 12, 60, 50, 0, "NO4HALF2"};
  std::string bytes = ListBytes({{}, {a, b}});
  // The low byte of the second count: three records are announced while only two were laid out.
  bytes[2] = 3;
  // The 12 bytes of the header, one whole record of 27, and 13 bytes of the next.
  bytes.resize(12 + 27 + 13);
  TempDir tmp;
  tmp.Write("chrlist.bin", bytes);
  ChartCellList list;
  ASSERT_TRUE(LoadChartCellList(tmp.path.c_str(), list));
  // Counts keeps what the file announces, while Held gives the whole records really present. A
  // loop over Counts must therefore test what GetChartCell returns.
  EXPECT_EQ(list.Counts[1], 3);
  EXPECT_EQ(list.Held, 1u);
  ChartCellRecord r;
  ASSERT_TRUE(GetChartCell(list, 1, 0, r));
  EXPECT_STREQ(r.Name, "NO4FULL1");
  EXPECT_FALSE(GetChartCell(list, 1, 1, r)) << "cut in the middle";
  EXPECT_FALSE(GetChartCell(list, 1, 2, r)) << "not in the file at all";
}

// Records lie in one run, so index 1 in group 0 would land on the first record of group 2 if only
// the total were tested. The index has to be checked against the count of its own group, and the
// group against 0 to 5.
TEST(ChartCellListFile, RecordsAreAddressedWithinTheirGroupOnly) {
  TempDir tmp;
  tmp.Write("chrlist.bin", ListBytes({{{0, 50, 20, 70, 3000, 0, "NO1OVERV"}},
                                      {},
                                      {{10, 58, 11, 59, 90, 0, "NO3AAAAA"}, {11, 58, 12, 59, 90, 0, "NO3B"}}}));
  ChartCellList list;
  ASSERT_TRUE(LoadChartCellList(tmp.path.c_str(), list));
  ChartCellRecord r;
  ASSERT_TRUE(GetChartCell(list, 2, 1, r));
  EXPECT_STREQ(r.Name, "NO3B");
  EXPECT_EQ(r.Scale, 90);
  ASSERT_TRUE(GetChartCell(list, 2, 0, r));
  EXPECT_STREQ(r.Name, "NO3AAAAA") << "an eight-character name stops at its field";
  ASSERT_TRUE(GetChartCell(list, 0, 0, r));
  EXPECT_EQ(r.Scale, 3000);
  ExpectNearGeo(CellGeoRect(r), Geo(0, 50, 20, 70), "overview");
  // Outside a group's count or outside the six groups: nothing, even where other records lie.
  for (auto [group, index] : {std::pair{0, 1}, {1, 0}, {2, 2}, {2, -1}, {6, 0}, {-1, 0}, {5, 0}})
    EXPECT_FALSE(GetChartCell(list, group, index, r)) << group << "," << index;
}

// Levels 0 to 5 show the group of their own number and up to two finer ones, stopping at group 5;
// level 6 shows none and level 7 groups 0 and 1. Level 3, for example, has groups 3, 4 and 5 in
// bits 5, 6 and 7, a mask of 0xE0. Levels outside 0 to 7 give an empty mask.
TEST(CellLimitMask, GroupsPerLevel) {
  const std::vector<int> want[8] = {{0, 1, 2}, {1, 2, 3}, {2, 3, 4}, {3, 4, 5}, {4, 5}, {5}, {}, {0, 1}};
  for (int level = 0; level < 8; ++level) {
    std::vector<int> got;
    const int32_t mask = CellLimitMaskFor(level);
    for (int g = 0; g < 6; ++g)
      if (CellLimitMaskHasGroup(mask, g)) got.push_back(g);
    EXPECT_EQ(got, want[level]) << "level " << level;
    EXPECT_EQ(mask & ~(0x3F << 2), 0) << "bit 2 + group";
  }
  EXPECT_EQ(CellLimitMaskFor(8), 0);
  EXPECT_EQ(CellLimitMaskFor(-1), 0);
}

// ---- The limits on the chart ----

class TestChart : public TMapWindowChart {
 public:
  // Returned by the override below, which lets a test choose north-up and follow-ship without the
  // program's options.
  chartwin::ChartPassSettings settings;

 protected:
  chartwin::ChartPassSettings PassSettings() const override { return settings; }
};

class CellLimitsDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    // MainView is global and is rebuilt below; the views kept here are given back in TearDown.
    views_.Keep();
    chart::LoadHostTable();
    chart_.Level = 3;
    // Level and DisplayScale are set together from the same index, and the view is then built from
    // that scale.
    chart_.DisplayScale = chart::DisplayScaleTable[3];
    MainView.setAzimuth(0, 1);
    MainView.Rebuild(chart_.DisplayScale, {chart::deg2nrm(10.0), chart::deg2nrm(59.0)}, 140, 105, 4096, 4096);
    // A coastal cell across the east edge of the view, a tiny harbour cell, and an overview
    // cell that level 3 does not show.
    tmp.Write("chrlist.bin", ListBytes({{{9.5, 58.5, 10.5, 59.5, 3000, 0, "NO1OVERV"}},
                                        {},
                                        {},
                                        {{9.95, 58.97, 10.5, 59.02, 90, 0, "NO4COAST"}},
                                        {},
                                        {{9.93, 59.01, 9.932, 59.011, 12, 0, "NO6TINY1"}}}));
  }
  void TearDown() override { views_.GiveBack(); }

  // Draws the limits for the window rectangle (-200, -150) - (200, 150) in an 800 x 600
  // picture whose window origin is its centre.
  QImage Draw() {
    QImage img(800, 600, QImage::Format_RGB32);
    img.fill(Qt::white);
    ui::DC dc(&img);
    dc.SetMapMode(ui::MM_ANISOTROPIC);
    dc.SetWindowExt(1, 1);
    // The negative extent turns y upwards, so window point (x, y) lands on pixel (400 + x, 300 -
    // y), the same sum that Pixel does. The drawing rectangle covers pixels 200 to 600 across, and
    // 190 to 610 once grown by 10.
    dc.SetViewportExt(1, -1);
    dc.SetViewportOrg(400, 300);
    const chart::Rect r{-200, -150, 200, 150};
    chart_.DrawChartCellLimits(&dc, &r, tmp.path.c_str());
    // Drawing may still be pending in the DC, so it is flushed before the image is saved and read.
    dc.Flush();
    testsupport::SaveScreenshot(
        img, std::string("cell-limits-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png");
    return img;
  }
  static bool Ink(const QImage& img, int x, int y) { return (img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF; }
  // Counts the pixels that are not white, with the right and bottom bounds excluded. The box is
  // clamped to the picture, so callers may pass bounds beyond its edges.
  static int InkIn(const QImage& img, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, img.height()); ++y)
      for (int x = std::max(x0, 0); x < std::min(x1, img.width()); ++x) n += Ink(img, x, y);
    return n;
  }
  // A geographic point as a pixel of the picture.
  static chart::Point Pixel(double lon, double lat) {
    const chart::Point w = MainView.GeoToWindow({chart::deg2nrm(lon), chart::deg2nrm(lat)});
    return {400 + w.x, 300 - w.y};
  }

  TempDir tmp;
  TestChart chart_;

 private:
  testsupport::KeptViews views_;
};

TEST_F(CellLimitsDrawing, CellsOfTheLevelAreOutlinedWithinTheGrownViewAndNamed) {
  const QImage img = Draw();
  EXPECT_EQ(chart_.CellLimitMask, CellLimitMaskFor(3));
  const chart::Point sw = Pixel(9.95, 58.97), ne = Pixel(10.5, 59.02);
  // West edge of the coastal cell is drawn; its east edge lies beyond the view and the
  // outline stops 10 pixels outside the drawing rectangle (at x = 400 + 210).
  ASSERT_GT(sw.x, 200);
  ASSERT_GT(ne.x, 610);
  // Five pixels are left out at both ends to avoid the corners, and half the height is enough,
  // which leaves room for gaps in the line.
  EXPECT_GT(InkIn(img, sw.x - 1, ne.y + 5, sw.x + 2, sw.y - 5), (sw.y - ne.y) / 2) << "west edge";
  EXPECT_GT(InkIn(img, 606, ne.y + 5, 612, sw.y - 5), (sw.y - ne.y) / 2) << "the cover's east edge";
  EXPECT_EQ(InkIn(img, 615, 0, 800, 600), 0) << "nothing beyond the grown view";
  // The name below the north-west corner.
  EXPECT_GT(InkIn(img, sw.x + 10, ne.y + 8, sw.x + 90, ne.y + 8 + 14), 20) << "cell name";
  // The overview cell (group 0) is not shown at level 3: its west edge at 9.5 E would lie
  // left of the view, but its north edge at 59.5 N is out of the view too; the picture left
  // of the coastal cell holds only the tiny cell.
  EXPECT_EQ(InkIn(img, 0, 0, 190, 600), 0) << "left of the grown view";
}

// The cell is 0.002 degrees wide and in group 5, which level 3 shows. Its outline must be there,
// but a name would run far beyond it, so the strip to its right has to stay white.
TEST_F(CellLimitsDrawing, ACellTooSmallForItsNameShowsOnlyItsOutline) {
  const QImage img = Draw();
  const chart::Point sw = Pixel(9.93, 59.01), ne = Pixel(9.932, 59.011);
  ASSERT_GT(sw.x, 190) << "the tiny cell lies inside the grown view";
  EXPECT_GT(InkIn(img, sw.x - 1, ne.y - 1, ne.x + 2, sw.y + 2), 0) << "its outline";
  EXPECT_EQ(InkIn(img, ne.x + 2, ne.y - 20, ne.x + 40, sw.y + 20), 0) << "no text beside it";
}

// Level 5 shows only group 5, where the tiny cell lies, and level 6 has an empty mask. A chart
// that is not north-up still gets its limits; they disappear only when it also follows the ship.
TEST_F(CellLimitsDrawing, NothingAtBandGInARotatedFollowingChartOrWithoutAList) {
  struct Case {
    const char* what;
    int level;
    bool northUp, follow;
    bool drawn;
  };
  const Case cases[] = {
      {"band F shows group 5", 5, true, true, true},
      {"band G", 6, true, false, false},
      {"rotated and following", 3, false, true, false},
      {"rotated, not following", 3, false, false, true},
  };
  for (const Case& c : cases) {
    // Only the level changes and the view stays as SetUp built it, so a difference in ink comes
    // from the choice of groups and settings.
    chart_.Level = c.level;
    chart_.settings.NorthUp = c.northUp;
    chart_.settings.FollowShip = c.follow;
    const QImage img = Draw();
    EXPECT_EQ(InkIn(img, 0, 0, 800, 600) > 0, c.drawn) << c.what;
  }
  // Back to a state that does draw, so that the empty picture below can only come from the removed
  // list.
  chart_.Level = 3;
  chart_.settings.NorthUp = true;
  fs::remove(tmp / "chrlist.bin");
  EXPECT_EQ(InkIn(Draw(), 0, 0, 800, 600), 0) << "no list: no limits and no message";
}

// Pen, text colour, alignment and background mode are given recognisable values first, so that a
// drawing routine which reset them to defaults instead of restoring them would be noticed.
TEST_F(CellLimitsDrawing, TheDcIsLeftAsItWasGiven) {
  QImage img(100, 100, QImage::Format_RGB32);
  ui::DC dc(&img);
  ui::Pen pen(ui::PS_SOLID, 3, ui::RGB(1, 2, 3));
  dc.SelectObject(&pen);
  dc.SetTextColor(ui::RGB(4, 5, 6));
  dc.SetTextAlign(ui::TA_TOP);
  dc.SetBkMode(ui::OPAQUE);
  const chart::Rect r{-50, -50, 50, 50};
  chart_.DrawChartCellLimits(&dc, &r, tmp.path.c_str());
  EXPECT_EQ(dc.GetCurrentObject(ui::GdiObject::Kind::Pen), &pen);
  EXPECT_EQ(dc.GetTextColor(), ui::RGB(4, 5, 6));
  EXPECT_EQ(dc.GetTextAlign(), static_cast<unsigned>(ui::TA_TOP));
  EXPECT_EQ(dc.GetBkMode(), ui::OPAQUE);
}

}  // namespace
