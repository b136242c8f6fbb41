/*
 * Checks the choices made before a chart picture is drawn: who draws contours and soundings, how
 * much detail to ask for, whether texts appear, which objects are left out and how far the store
 * is searched. Each test passes plain values to free functions in chartwin and compares the
 * result, so no window or chart file is needed. The tests share no state and can run in any order.
 */
#include "chartwin/RenderRules.h"
#include "chartwin/ViewLimits.h"

#include <gtest/gtest.h>

namespace {

TEST(RenderRules, ProcedurePlan) {
  struct Case {
    int band;
    bool notMetric, allContours, allSoundings;
    bool contour, soundings;
  };
  // At band 2 in metres each "all" flag hands only its own procedure back to the engine:
  // allContours clears contour but leaves soundings set.
  const Case cases[] = {
      {1, false, false, false, false, false},  // band A in metres: the engine's own
      {2, false, false, false, true, true},   {2, false, true, false, false, true},
      {2, false, false, true, true, false},   {1, true, true, true, true, true},  // feet: always ours
      {7, true, false, false, true, true},
  };
  for (const auto& c : cases) {
    const auto p = chartwin::PlanSymbProcedures(c.band, c.notMetric, c.allContours, c.allSoundings);
    EXPECT_EQ(p.DepthContour, c.contour) << c.band << c.notMetric << c.allContours << c.allSoundings;
    EXPECT_EQ(p.Soundings, c.soundings) << c.band << c.notMetric << c.allContours << c.allSoundings;
    EXPECT_TRUE(p.PlainLine);
  }
}

TEST(RenderRules, DetailsIsFloorLog2OfTheScaleRatio) {
  struct Case {
    double band, display;
    int details;
  };
  // The ratio is band over display. 50000/210000 is about 0.238, whose log2 is about -2.07, so
  // flooring gives -3 where truncation would give -2.
  const Case cases[] = {{50000, 50000, 0}, {50000, 25000, 1}, {50000, 100000, -1},
                        {50000, 200000, -2}, {50000, 210000, -3}, {50000, 30000, 0}};
  for (const auto& c : cases) EXPECT_EQ(chartwin::DetailsFor(c.band, c.display), c.details) << c.display;
}

TEST(RenderRules, ChartTexts) {
  EXPECT_TRUE(chartwin::ChartTextsShown(true, 1, true, true, true));
  EXPECT_FALSE(chartwin::ChartTextsShown(false, 1, true, true, true));
  // The scale limit for texts lies above 0.25 and no higher than 0.5, as the next line still shows
  // them.
  EXPECT_FALSE(chartwin::ChartTextsShown(true, 0.25, true, true, false));
  EXPECT_TRUE(chartwin::ChartTextsShown(true, 0.5, true, true, false));
  EXPECT_FALSE(chartwin::ChartTextsShown(true, 1, true, false, true));  // rotated and following
  EXPECT_TRUE(chartwin::ChartTextsShown(true, 1, false, false, true));  // the inset keeps them
}

TEST(RenderRules, QueryMaskFromTheViewBeingDrawn) {
  // The mask drops to 0 only when both arguments are true; either one false gives 15, all four low
  // bits.
  EXPECT_EQ(chartwin::ChartQueryMaskFor(true, true), 0);
  EXPECT_EQ(chartwin::ChartQueryMaskFor(true, false), 15);
  EXPECT_EQ(chartwin::ChartQueryMaskFor(false, true), 15);
}

TEST(RenderRules, ObjectSkips) {
  uint8_t switches[16];
  for (auto& s : switches) s = 1;
  switches[6] = 0;
  chartwin::PictureOptions opt{switches, false, false, 5};
  // The lambda holds opt by reference, so the later changes to opt affect the calls that follow
  // them.
  auto skip = [&](chartwin::ObjectFacts o) { return chartwin::SkipChartObject(o, opt); };
  EXPECT_FALSE(skip({100, true, 5, false, false}));
  EXPECT_TRUE(skip({100, true, 6, false, false}));
  EXPECT_FALSE(skip({100, false, 6, false, false}));  // no class record: drawn
  EXPECT_TRUE(skip({44, true, 5, true, false}));      // depth area with 66 but no 67
  EXPECT_FALSE(skip({44, true, 5, true, true}));
  opt.ChartBackground2D = opt.View3DReady = true;
  EXPECT_TRUE(skip({44, true, 5, true, true}));  // the seabed picture replaces it
  // Both background flags stay set here; the band alone brings the depth area back.
  opt.ChartBand = 2;
  EXPECT_FALSE(skip({44, true, 5, true, true}));
}

TEST(ViewLimits, StoreUnitsAndWidening) {
  // 59 degrees north and 10 degrees east in chart units (nearest unit). The conversion
  // truncates towards zero, so 10 degrees comes out one store unit short.
  const int32_t lat59 = 703897418, lon10 = 119304647;
  EXPECT_EQ(chartwin::ChartUnitsToStore(lat59), 35400000);
  EXPECT_EQ(chartwin::ChartUnitsToStore(-lat59), -35400000);
  EXPECT_EQ(chartwin::ChartUnitsToStore(lon10), 5999999);
  // 2^30 is 90 degrees, or 54000000 at 600000 store units per degree, yet the result is one unit
  // short, so even an exact quarter turn must not be compared with the round number.
  EXPECT_EQ(chartwin::ChartUnitsToStore(1073741824), 53999999);
  const TViewLimits v = chartwin::ViewLimitsFrom({-lon10, lat59}, {lon10, -lat59});
  EXPECT_EQ(v.North, 35400000);
  EXPECT_EQ(v.South, -35400000);
  EXPECT_EQ(v.East, 5999999);
  EXPECT_EQ(v.West, -5999999);
  const TViewLimits w = chartwin::WidenViewLimits(v);
  // Widening adds 2400000 units (4 degrees) to north and south, and 4800000 (8 degrees) to east
  // and west.
  EXPECT_EQ(w.North, 37800000);
  EXPECT_EQ(w.South, -37800000);
  EXPECT_EQ(w.East, 10799999);
  EXPECT_EQ(w.West, -10799999);
  EXPECT_EQ(chartwin::PlaceNameScaleValue(50000, 0.5), 62500);
}

}  // namespace
