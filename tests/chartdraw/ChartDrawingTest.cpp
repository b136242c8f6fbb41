// Pixel tests of the chart drawing on small cells written with GDAL's S-57 writer: the
// procedures the program plugs in are the ones that draw, light sectors reach their full
// length from a small selection rectangle, soundings follow the depth unit, depth areas are
// shaded by the context's contours, and the chart's colours follow the scheme.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "S57Fixture.h"
#include "bench/chartdraw/ChartPicture.h"
#include "platform/chart/ChartDb.h"
#include "platform/chart/ColorsMap.h"
#include "platform/chart/Dictionary.h"
#include "platform/chart/Map.h"
#include "platform/chart/MapContext.h"
#include "platform/chart/Objects.h"
#include "platform/chart/PresLib.h"
#include "platform/chart/Primitives.h"
#include "platform/chart/Query.h"
#include "platform/ui/DC.h"
#include "tests/support/GuiEnvironment.h"

using namespace chart;
using fixture::LonLat;

namespace {

constexpr int kW = 400, kH = 300;
const LonLat kCentre{10.10, 59.05};

std::string MakeTempDir() {
  std::string t = (std::filesystem::temp_directory_path() / "chartdraw-XXXXXX").string();
  return mkdtemp(t.data()) ? t : std::string();
}

// A palette whose chart colours are all different and easy to tell apart.
std::vector<ui::COLORREF> TestPalette(int scheme) {
  std::vector<ui::COLORREF> p = chartdraw::LoadSchemePalette(std::string(FEROLUND_SOURCE_DIR) + "/demo/VARUZARU.INI", scheme);
  p.resize(kPaletteIndexCount, 0);
  return p;
}

// The result has full alpha, so comparisons with pixels mask both sides to the lower 24 bits.
QRgb Rgb(ui::COLORREF c) { return qRgb(ui::GetRValue(c), ui::GetGValue(c), ui::GetBValue(c)); }

// Each test adds objects through Cell(), calls Open() once, and then looks at pictures from
// Render(), using PixelOf() to find where a position landed. Nothing can be added after Open(),
// which closes the cell. Render() builds a new map and context each time, so changed contours,
// palettes or procedures show in the next picture without reopening.
class ChartDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempDir();
    ASSERT_FALSE(dir_.empty());
    // The cache lies inside the test's own folder, so no test sees cells prepared by another.
    SetChartCacheFolder(dir_ + "/cache");
    std::filesystem::create_directories(dir_ + "/charts");
    palette_ = std::make_unique<ui::Palette>(TestPalette(0));
    ui::SetDrawPalette(palette_.get());
  }
  void TearDown() override {
    // The drawing code holds a bare pointer to the palette, so it is withdrawn before palette_
    // dies. The database and the library were built on the dictionary and go before it, and the
    // files are removed last.
    ui::SetDrawPalette(nullptr);
    db_.reset();
    lib_.reset();
    dict_.reset();
    SetChartCacheFolder("");
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Creates the cell on first use, with a coverage area of 0.2 by 0.1 degrees around kCentre as
  // its first object.
  fixture::S57Cell& Cell() {
    if (!cell_) {
      cell_ = std::make_unique<fixture::S57Cell>(dir_ + "/charts/NO4TEST1.000", 4, 50000);
      cell_->Box("M_COVR", {10.0, 59.0}, {10.2, 59.1}, {{"CATCOV", "1"}});
    }
    return *cell_;
  }

  // Opens the database on the cell written so far.
  void Open() {
    // The file has to be finished before the database scans the folder. A test that wrote nothing
    // still gets a cell with its coverage.
    ASSERT_TRUE(Cell().Close());
    dict_ = std::make_unique<TCm93Dictionary>("", "");
    lib_ = std::make_unique<TPresLib>(dict_.get(), "INT1Pres", "");
    dict_->SetPresentation(lib_.get());
    db_ = std::make_unique<TCm93Db>(*dict_, (dir_ + "/charts").c_str(), 64ul << 20, "");
  }

  // Draws every object of the cell's band around the centre into a fresh picture; select
  // (when given) is the drawing context's rectangle.
  QImage Render(double scale, int eDetails = 0, const GeoRect* select = nullptr, double lon = kCentre.lon,
                double lat = kCentre.lat) {
    QImage image(kW, kH, QImage::Format_RGB32);
    image.fill(Qt::white);
    Map::Win view;
    // 3780 is the resolution in pixels per metre, and the size is passed as half extents in whole
    // millimetres: 400 * 1000 / 3780 is 105, halved to 52, and 300 gives 79, halved to 39.
    std::unique_ptr<Map> map(newMap(PRJ_MERCATOR, static_cast<unsigned>(scale), GeoPoint{deg2nrm(lon), deg2nrm(lat)},
                                    kW * 1000 / 3780 / 2, kH * 1000 / 3780 / 2, 3780, 3780, &view));
    ui::DC dc(&image);
    dc.SetMapMode(ui::MM_ANISOTROPIC);
    dc.SetWindowExt(1, 1);
    // Puts the origin in the middle of the picture with y pointing up, which is why PixelOf
    // subtracts y from kH / 2.
    dc.SetViewportExt(1, -1);
    dc.SetViewportOrg(kW / 2, kH / 2);
    const Rect window{-kW / 2, -kH / 2, kW / 2, kH / 2};
    GeoRect viewRect = kWorldRect;
    map->Map2Geo(&window, &viewRect, 1);
    TGdbQueryBlock block;
    block.kindMask = 15;
    block.order = 2;
    block.reserved4 = 1;
    block.useClassList = 1;
    TGdbQuery query(db_.get());
    // Asks at the cell's own scale whatever the picture's scale is, so a zoomed picture draws from
    // the same cell. If the query doesn't open, the picture stays white.
    if (query.open(viewRect, 50000, &block)) {
      // The zoom step is the whole number of doublings from the cell's scale: 50000 gives 0, and
      // 20000 gives log2(2.5) = 1.32, so 1. Without select the context's rectangle is the whole
      // view.
      TMapContext ctx(&dc, map.get(), select ? *select : viewRect, static_cast<int>(std::floor(std::log2(50000 / scale))),
                      eDetails, 0);
      ctx.setContours(contours_);
      while (GdbObject* o = query.next()) ctx.Draw(o);
      query.close();
    }
    dc.Flush();
    return image;
  }

  // Client pixel of a position in a picture rendered at scale around the centre.
  QPoint PixelOf(LonLat p, double scale) {
    // The map must be set up exactly as in Render, or the pixels won't match. The centre is fixed
    // at kCentre, so the result doesn't fit pictures rendered around another position.
    Map::Win view;
    std::unique_ptr<Map> map(newMap(PRJ_MERCATOR, static_cast<unsigned>(scale),
                                    GeoPoint{deg2nrm(kCentre.lon), deg2nrm(kCentre.lat)}, kW * 1000 / 3780 / 2,
                                    kH * 1000 / 3780 / 2, 3780, 3780, &view));
    Point w;
    map->Geo2Win(GeoPoint{deg2nrm(p.lon), deg2nrm(p.lat)}, &w);
    return QPoint(kW / 2 + w.x, kH / 2 - w.y);
  }

  static int CountColour(const QImage& img, QRgb c, QRect within = QRect()) {
    // A null rectangle means the whole picture. This is tested before the clipping, so a rectangle
    // entirely outside the picture counts 0 instead of everything.
    if (within.isNull()) within = img.rect();
    within &= img.rect();
    int n = 0;
    for (int y = within.top(); y <= within.bottom(); ++y)
      for (int x = within.left(); x <= within.right(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) == (c & 0xFFFFFF);
    return n;
  }

  // Goes from chart colour to palette index to colour, always in the fixture's own palette, even
  // while a test has another one set for drawing.
  QRgb PaletteRgb(int entry) const { return Rgb(palette_->Entry(_anSp57ColorsMap[entry])); }

  std::string dir_;
  std::unique_ptr<fixture::S57Cell> cell_;
  std::unique_ptr<TCm93Dictionary> dict_;
  std::unique_ptr<TPresLib> lib_;
  std::unique_ptr<TCm93Db> db_;
  std::unique_ptr<ui::Palette> palette_;
  // Handed to the context on every Render; a test may overwrite them between pictures.
  double contours_[4] = {5, 10, 20, 30};
};

// ---- Procedures plugged in by the program ----

void RedContour(TMapContext* c, GdbObject*, MapObject* g) { prSimpleLine(c, g, _anSp57ColorsMap[kCmRed], 5, 0); }

TEST_F(ChartDrawing, ReplacedProcedureDrawsAndTheRestoredOneDrawsAgain) {
  // The line is about 1700 pixels long at 1:20 000 and so crosses the full 400 pixels of the
  // picture. The 500 extra red pixels asked for below are more than a line one pixel thick could
  // give.
  Cell().Line("DEPCNT", {{10.02, 59.05}, {10.18, 59.05}}, {{"VALDCO", "10"}});
  Open();
  const QImage before = Render(20000);
  const int red = CountColour(before, PaletteRgb(kCmRed));

  SymbProcedure previous = lib_->setSymbProcedure(kSymbDepthContour, RedContour);
  EXPECT_EQ(previous, TPresLib::engineProcedure(kSymbDepthContour));
  const QImage replaced = Render(20000);
  EXPECT_GT(CountColour(replaced, PaletteRgb(kCmRed)), red + 500) << "the program's procedure draws the contour";

  EXPECT_EQ(lib_->setSymbProcedure(kSymbDepthContour, previous), &RedContour);
  // Whole pictures are compared, so this also requires that drawing the same cell twice gives
  // identical pixels.
  EXPECT_EQ(Render(20000), before) << "the engine's own procedure is back";
  // Out-of-range codes are refused; a null procedure gives the engine's back.
  EXPECT_EQ(lib_->setSymbProcedure(-1, RedContour), nullptr);
  EXPECT_EQ(lib_->setSymbProcedure(kSymbProcedureCount, RedContour), nullptr);
  lib_->setSymbProcedure(kSymbDepthContour, RedContour);
  lib_->setSymbProcedure(kSymbDepthContour, nullptr);
  EXPECT_EQ(lib_->symbProcedure(kSymbDepthContour), TPresLib::engineProcedure(kSymbDepthContour));
}

TEST_F(ChartDrawing, AContourOfADamagedValueIsDrawnWithoutALabel) {
  // An infinite or huge VALDCO has no integer label; the line itself is real.
  Cell().Line("DEPCNT", {{10.02, 59.05}, {10.18, 59.05}}, {{"VALDCO", "1e30"}});
  Cell().Line("DEPCNT", {{10.02, 59.06}, {10.18, 59.06}}, {{"VALDCO", "-1e30"}});
  Open();
  const QImage picture = Render(20000);
  const QRgb background = picture.pixel(2, 2);
  for (double lat : {59.05, 59.06}) {
    const QPoint a = PixelOf({10.06, lat}, 20000);
    int drawn = 0;
    for (int x = a.x() - 40; x < a.x() + 40; ++x)
      for (int y = a.y() - 3; y <= a.y() + 3; ++y) drawn += picture.pixel(x, y) != background;
    EXPECT_GT(drawn, 20) << lat;
  }
}

// The procedures are plain functions and can't capture anything, so they count in globals.
int wreckCalls = 0, plainLineCalls = 0;
void CountWreck(TMapContext*, GdbObject*, MapObject*) { ++wreckCalls; }
void CountPlainLine(TMapContext*, GdbObject*, MapObject*) { ++plainLineCalls; }

TEST_F(ChartDrawing, EachProgramCodeReachesItsObjects) {
  Cell().Point("WRECKS", {10.10, 59.05}, {{"CATWRK", "2"}, {"VALSOU", "4.5"}});
  Cell().Line("FNCLNE", {{10.09, 59.049}, {10.11, 59.049}});
  Open();
  // The globals outlive a test, so they start from zero here. After the originals are put back, a
  // further Render must leave both at 1.
  wreckCalls = plainLineCalls = 0;
  SymbProcedure w = lib_->setSymbProcedure(kSymbWreck, CountWreck);
  SymbProcedure l = lib_->setSymbProcedure(kSymbPlainLine, CountPlainLine);
  Render(20000);
  EXPECT_EQ(wreckCalls, 1);
  EXPECT_EQ(plainLineCalls, 1);
  lib_->setSymbProcedure(kSymbWreck, w);
  lib_->setSymbProcedure(kSymbPlainLine, l);
  Render(20000);
  EXPECT_EQ(wreckCalls, 1);
  EXPECT_EQ(plainLineCalls, 1);
}

// ---- Lights ----

TEST_F(ChartDrawing, SectorsReachFullLengthFromASmallSelection) {
  const LonLat light{10.10, 59.05};
  // A red sector to the south-west of the light: legs towards 180 and 270 degrees, 1 Nm long.
  Cell().Point("LIGHTS", light, {{"COLOUR", "3"}, {"SECTR1", "0"}, {"SECTR2", "90"}, {"VALNMR", "1"}, {"LITCHR", "2"}});
  Open();
  const GeoPoint g{deg2nrm(light.lon), deg2nrm(light.lat)};
  const int32_t d = deg2nrm(0.0005);  // a few pixels around the light
  const GeoRect small{g.x - d, g.y - d, g.x + d, g.y + d};
  const double scale = 50000;
  // The two pictures differ only in the detail value, 0 against 1, so whatever is in one and not
  // the other comes from drawing the sectors.
  const QImage flare = Render(scale, 0, &small);
  const QImage sectors = Render(scale, 1, &small);
  // 1 Nm at 1:50 000 is 140 pixels: the leg to the south ends 140 pixels below the light.
  const QPoint at = PixelOf(light, scale);
  const QRgb black = PaletteRgb(kCmPlain);
  // Covers 100 to 134 pixels below the light: inside the 140 pixel leg but far outside the small
  // selection rectangle, so a leg cut off at that rectangle would leave it empty. farWest does the
  // same for the other leg.
  const QRect farSouth(at.x() - 3, at.y() + 100, 7, 35);
  const QRect farWest(at.x() - 135, at.y() - 3, 35, 7);
  EXPECT_GT(CountColour(sectors, black, farSouth), 5);
  EXPECT_GT(CountColour(sectors, black, farWest), 5);
  EXPECT_EQ(CountColour(sectors, black, QRect(at.x() - 3, at.y() + 150, 7, 20)), 0) << "not beyond the range";
  EXPECT_EQ(CountColour(flare, black, farSouth), 0);
  // The arc is the light's colour, south-west of the light; the flare alone has less red.
  EXPECT_GT(CountColour(sectors, PaletteRgb(kCmRed)), CountColour(flare, PaletteRgb(kCmRed)));
  EXPECT_GT(CountColour(sectors, PaletteRgb(kCmRed), QRect(at.x() - 60, at.y(), 60, 60)), 20);
  // A selection rectangle away from the light draws nothing of it.
  const GeoRect away{g.x + 50 * d, g.y + 50 * d, g.x + 52 * d, g.y + 52 * d};
  EXPECT_EQ(CountColour(Render(scale, 1, &away), PaletteRgb(kCmRed)), 0);
}

// ---- Soundings ----

struct Units {
  // Parameters for UnitSoundings, set before each picture because a procedure has no argument to
  // carry them.
  float factor;
  bool notMetric;
} units;

void UnitSoundings(TMapContext* c, GdbObject* o, MapObject* g) {
  const GdbAttribute* a = o->attribute(att::VALSOU);
  if (g->type() == MapObject::kMultiPoint) {
    for (int i = 0; i < g->count(); ++i) {
      double v = g->depths()[i] * units.factor;
      // Above 10 the fraction is dropped, not rounded, and only for units other than metres;
      // smaller values keep their decimals.
      if (units.notMetric && v > 10) v = std::trunc(v);
      _DrawSoundValue(c, g->points()[i].x, g->points()[i].y, v, 0, 0, 0, 0, 0);
    }
  } else if (a) {
    _DrawSoundValue(c, g->point().x, g->point().y, a->asFloat() * units.factor, 0, 0, 0, 0, 0);
  }
}

// The value DirectSounding draws whatever depth the object holds, giving a reference picture for
// the converted one.
double expectedValue = 0;
void DirectSounding(TMapContext* c, GdbObject*, MapObject* g) {
  if (g->type() == MapObject::kMultiPoint && g->count() > 0)
    _DrawSoundValue(c, g->points()[0].x, g->points()[0].y, expectedValue, 0, 0, 0, 0, 0);
}

TEST_F(ChartDrawing, SoundingsInMetresFeetAndFathoms) {
  Cell().Soundings({{{10.10, 59.05}, 25.0}});
  Open();
  // The chart holds depths in tenths of a metre, so 25 m arrives as 250. That gives 250 * 0.1 =
  // 25, 250 * 0.328084 = 82.02, cut to 82, and 250 * 0.0546807 = 13.67, cut to 13.
  struct Case { float factor; bool notMetric; double shown; } cases[] = {
      {0.1f, false, 25.0}, {0.328084f, true, 82.0}, {0.0546807f, true, 13.0}};
  std::vector<QImage> pictures;
  for (const auto& c : cases) {
    units = {c.factor, c.notMetric};
    SymbProcedure previous = lib_->setSymbProcedure(kSymbSoundings, UnitSoundings);
    const QImage viaUnits = Render(20000);
    expectedValue = c.shown;
    lib_->setSymbProcedure(kSymbSoundings, DirectSounding);
    const QImage direct = Render(20000);
    lib_->setSymbProcedure(kSymbSoundings, previous);
    EXPECT_EQ(viaUnits, direct) << "shown as " << c.shown;
    // Guards against a match where the value had no effect: each unit must also look different
    // from those before it.
    for (const QImage& other : pictures) EXPECT_NE(other, viaUnits);
    pictures.push_back(viaUnits);
  }
}

TEST_F(ChartDrawing, ShallowSoundingsStandOut) {
  Cell().Soundings({{{10.09, 59.05}, 4.2}, {{10.11, 59.05}, 47.0}});
  Open();
  const QImage img = Render(20000);
  const QPoint shallow = PixelOf({10.09, 59.05}, 20000), deep = PixelOf({10.11, 59.05}, 20000);
  // A box of 30 by 20 pixels centred on a sounding. The two soundings lie over 200 pixels apart at
  // this scale, so neither box can catch the other's digits.
  const QRect around(-15, -10, 30, 20);
  EXPECT_GT(CountColour(img, PaletteRgb(kCmShallowSounding), around.translated(shallow)), 10);
  EXPECT_EQ(CountColour(img, PaletteRgb(kCmDeepSounding), around.translated(shallow)), 0);
  EXPECT_GT(CountColour(img, PaletteRgb(kCmDeepSounding), around.translated(deep)), 10);
  EXPECT_EQ(CountColour(img, PaletteRgb(kCmShallowSounding), around.translated(deep)), 0);
}

// ---- Areas ----

TEST_F(ChartDrawing, DepthAreasShadedByTheContextContours) {
  Cell().Box("DEPARE", {10.0, 59.0}, {10.1, 59.1}, {{"DRVAL1", "0"}, {"DRVAL2", "5"}});
  Cell().Box("DEPARE", {10.1, 59.0}, {10.2, 59.1}, {{"DRVAL1", "30"}, {"DRVAL2", "50"}});
  Open();
  QImage img = Render(50000);
  // The areas meet at the centre of the picture; 0.01 degrees to each side is about 43 pixels,
  // well clear of the border between them.
  const QPoint west = PixelOf({10.09, 59.05}, 50000), east = PixelOf({10.11, 59.05}, 50000);
  EXPECT_EQ(img.pixel(west) & 0xFFFFFF, PaletteRgb(kCmVeryShallow) & 0xFFFFFF);
  EXPECT_EQ(img.pixel(east) & 0xFFFFFF, PaletteRgb(kCmDeepWater) & 0xFFFFFF);
  // With deeper contours the 30 m water counts as shallow.
  const double deepContours[4] = {100, 200, 500, 1000};
  // The east area starts at 30 m, which reaches the last default contour of 30 but lies below the
  // first new one of 100, so its shade changes although the cell doesn't.
  std::copy(deepContours, deepContours + 4, contours_);
  img = Render(50000);
  EXPECT_EQ(img.pixel(east) & 0xFFFFFF, PaletteRgb(kCmVeryShallow) & 0xFFFFFF);
}

TEST_F(ChartDrawing, LandColourFollowsTheScheme) {
  Cell().Box("LNDARE", {10.0, 59.0}, {10.2, 59.1});
  Open();
  const QPoint at = PixelOf(kCentre, 50000);
  const QRgb day = Render(50000).pixel(at) & 0xFFFFFF;
  // night must stay alive while it is the drawing palette. It is local to the test, so the
  // fixture's palette is set again before the test ends.
  ui::Palette night(TestPalette(3));
  ui::SetDrawPalette(&night);
  const QRgb nightColour = Render(50000).pixel(at) & 0xFFFFFF;
  ui::SetDrawPalette(palette_.get());
  EXPECT_EQ(day, Rgb(palette_->Entry(kPalLand)) & 0xFFFFFF);
  EXPECT_EQ(nightColour, Rgb(night.Entry(kPalLand)) & 0xFFFFFF);
  EXPECT_NE(day, nightColour);
  EXPECT_LT(qGray(nightColour), qGray(day));
}

TEST_F(ChartDrawing, ScaminHidesObjectsAtSmallerScales) {
  // With SCAMIN 30000 the rock is drawn at 1:20 000 but left out at 1:50 000, the smaller scale.
  Cell().Point("UWTROC", {10.10, 59.05}, {{"WATLEV", "3"}, {"SCAMIN", "30000"}});
  Open();
  const QRect around = QRect(-8, -8, 16, 16);
  const QRgb black = PaletteRgb(kCmPlain);
  EXPECT_GT(CountColour(Render(20000), black, around.translated(PixelOf(kCentre, 20000))), 5);
  EXPECT_EQ(CountColour(Render(50000), black, around.translated(PixelOf(kCentre, 50000))), 0);
}

TEST_F(ChartDrawing, NamesOfSeaAreasAreWritten) {
  // At 1:50 000 both boxes are more than 800 pixels wide and high, so their borders fall outside
  // the 400 by 300 picture and can't be counted as lettering.
  Cell().Box("SEAARE", {10.0, 59.0}, {10.2, 59.1}, {{"OBJNAM", "Oslofjorden"}});
  Cell().Box("DEPARE", {10.0, 59.0}, {10.2, 59.1}, {{"DRVAL1", "30"}, {"DRVAL2", "50"}});
  Open();
  const QImage img = Render(50000);
  const QPoint at = PixelOf(kCentre, 50000);
  EXPECT_GT(CountColour(img, PaletteRgb(kCmPlain), QRect(at.x() - 50, at.y() - 12, 100, 16)), 20);
}

}  // namespace

namespace {

// Simplified mode follows from a detail value of -2 or from the presentation mode alone; -1
// doesn't switch it on, and details() returns the value as given. The contexts have no device or
// map, which works here because Draw gets no object and returns 0.
TEST(MapContextWords, DetailValueAndSimplifiedMode) {
  const GeoRect r{0, 0, 10, 10};
  struct Case { int details, presMode, mode; } cases[] = {{0, 0, 0}, {-1, 0, 0}, {3, 0, 0}, {-2, 0, kModeSimplified},
                                                           {0, kPresSimplified, kModeSimplified}};
  for (const auto& c : cases) {
    TMapContext ctx(nullptr, nullptr, r, c.details, 0, c.presMode);
    EXPECT_EQ(ctx.details(), c.details);
    EXPECT_EQ(ctx.mode(), c.mode) << c.details << " " << c.presMode;
    EXPECT_EQ(ctx.Draw(nullptr), 0);
  }
}

TEST_F(ChartDrawing, HighlightRingsTheObject) {
  Cell().Point("BOYLAT", kCentre, {{"BOYSHP", "2"}, {"COLOUR", "4"}, {"CATLAM", "1"}});
  Open();
  const QPoint at = PixelOf(kCentre, 20000);
  const QRect ring(at.x() - 18, at.y() - 18, 36, 36);
  EXPECT_EQ(CountColour(Render(20000, 0), PaletteRgb(kCmHighlight), ring), 0);
  // Detail value 2 adds the ring. The same box has no highlight colour at 0, so the count can't
  // come from the buoy's own symbol.
  EXPECT_GT(CountColour(Render(20000, 2), PaletteRgb(kCmHighlight), ring), 40);
  EXPECT_GT(CountColour(Render(20000, 0), PaletteRgb(kCmGreen), ring), 20) << "the buoy in its colour";
}

}  // namespace
