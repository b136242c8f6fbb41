/*
 * Checks the rules that turn chart values into palette entries, figures, labels, bearings and
 * glyph numbers, without drawing anything. The larger tests walk a table of inputs and expected
 * results and print the input of a failing row; as they use EXPECT, the remaining rows still run.
 * The edge cases matter most here: missing values, limits that are met exactly, and numbers too
 * large to show.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/chart/ColorsMap.h"
#include "platform/chart/SymbolRules.h"

using namespace chart;

namespace {

// With these contours the shallow end picks the band: below 5 very shallow, from 5 medium shallow,
// from 10 medium deep, from 20 deep. The deep end decides whether the area dries, so -2 to 0 is
// intertidal but -1 to 2 is not.
TEST(DepthShading, BandsFollowTheContourList) {
  const double contours[4] = {5, 10, 20, 30};
  const double nan = std::nan("");
  struct Case { double d1, d2; int entry; } cases[] = {
      {-2.0, 0.0, kCmIntertidal},      // dries
      {-1.0, 2.0, kCmVeryShallow},     // from the drying line into water: shallow, not dry
      {0.0, 5.0, kCmVeryShallow},
      {4.9, 5.0, kCmVeryShallow},
      {5.0, 10.0, kCmMediumShallow},   // a band starts at its contour
      {10.0, 20.0, kCmMediumDeep},
      {20.0, 30.0, kCmDeepWater},
      {50.0, nan, kCmDeepWater},
      {nan, 3.0, kCmVeryShallow},      // only the deep end given
      {nan, nan, kCmIntertidal},       // nothing known: never shown as safe water
  };
  for (const auto& c : cases)
    EXPECT_EQ(DepthAreaEntry(c.d1, c.d2, contours), c.entry) << c.d1 << ".." << c.d2;
  // The limits come from the list and are not fixed: 50 was deep water above, but lies below the
  // first contour here.
  const double deep[4] = {100, 200, 500, 1000};
  EXPECT_EQ(DepthAreaEntry(50, 100, deep), kCmVeryShallow);
}

// Only palette indices are compared, not the colours stored behind them.
TEST(DepthShading, ShallowAndDeepDiffer) {
  // The palette must tell shallow from deep water in every scheme, so the entries differ.
  EXPECT_NE(_anSp57ColorsMap[kCmVeryShallow], _anSp57ColorsMap[kCmDeepWater]);
  EXPECT_NE(_anSp57ColorsMap[kCmMediumShallow], _anSp57ColorsMap[kCmMediumDeep]);
}

// A tenth of 0 is the null character, meaning no tenth, not the digit '0'. Tenths are expected up
// to 30.95 and gone from 31. The double nearest to 2.3 lies just below it, yet the cut must still
// give 3.
TEST(SoundingFigures, CutNotRounded) {
  struct Case { double v; const char* whole; char tenth; bool drying; } cases[] = {
      {0.0, "0", 0, false},     {2.3, "2", '3', false},  {9.96, "9", '9', false},
      {10.0, "10", 0, false},   {30.95, "30", '9', false}, {31.0, "31", 0, false},
      {47.8, "47", 0, false},   {-1.4, "1", '4', true},  {1234.0, "1234", 0, false},
      {82.02, "82", 0, false},
  };
  for (const auto& c : cases) {
    SoundingFigure f = FormatSounding(c.v);
    EXPECT_STREQ(f.whole, c.whole) << c.v;
    EXPECT_EQ(f.tenth, c.tenth) << c.v;
    EXPECT_EQ(f.drying, c.drying) << c.v;
  }
  EXPECT_STREQ(FormatSounding(std::nan("")).whole, "");
  // A value too large for the figure is capped, whereas a contour label is refused for it.
  EXPECT_STREQ(FormatSounding(1e30).whole, "99999");
}

TEST(ContourLabels, WholeUnitsAndNoneForDamage) {
  // Fractions are cut towards zero, so -2.5 gives -2, and the label has a space on either side.
  struct Case {
    double value;
    const char* label;   // null: no label
  } cases[] = {{10.0, " 10 "}, {9.9, " 9 "}, {-2.5, " -2 "}, {36000, " 36000 "},
               {1e30, nullptr}, {-1e30, nullptr}, {INFINITY, nullptr}, {-INFINITY, nullptr}, {NAN, nullptr}};
  for (const Case& c : cases) {
    // The buffer starts filled to prove that a refused label also empties it.
    char out[32] = "x";
    EXPECT_EQ(ContourLabel(c.value, out, sizeof out), c.label != nullptr) << c.value;
    EXPECT_STREQ(out, c.label ? c.label : "") << c.value;
  }
}

// The display scale comes first and the limit second. A limit of 0 or NaN means none, and a
// display scale equal to the limit still shows the object.
TEST(Scamin, ShownOnlyAtOrAboveItsScale) {
  EXPECT_TRUE(ScaminAllows(50000, 0));
  EXPECT_TRUE(ScaminAllows(50000, std::nan("")));
  EXPECT_TRUE(ScaminAllows(50000, 50000));
  EXPECT_TRUE(ScaminAllows(20000, 50000));
  EXPECT_FALSE(ScaminAllows(200000, 50000));
}

// The start is the first limit turned by 180 degrees: 270 gives 450, which wraps to 90. The sweep
// runs clockwise to the second limit, so 350 to 10 is 20, and a difference of 0 counts as a full
// 360.
TEST(LightSectors, LimitsAreTakenFromSeaward) {
  struct Case { double s1, s2, start, sweep; } cases[] = {
      {0, 90, 180, 90},       // seen from the south-west quadrant's far side
      {270, 90, 90, 180},     // across north
      {350, 10, 170, 20},
      {45, 45, 225, 360},     // equal limits: all round
      {0, 360, 180, 360},
      {-10, 10, 170, 20},
  };
  for (const auto& c : cases) {
    SectorSpan s = LightSector(c.s1, c.s2);
    EXPECT_NEAR(s.startBearing, c.start, 1e-9) << c.s1 << "," << c.s2;
    EXPECT_NEAR(s.sweep, c.sweep, 1e-9) << c.s1 << "," << c.s2;
  }
}

// Categories 1 to 5 have a glyph; the others tried, a negative one included, give 0.
TEST(WreckGlyphs, ByCategory) {
  const int expected[] = {0, 75, 75, 76, 74, 77, 0, 0};
  for (int c = 0; c < 8; ++c) EXPECT_EQ(WreckGlyph(c), expected[c]) << c;
  EXPECT_EQ(WreckGlyph(-3), 0);
}

TEST(ColourMap, RolesTheProgramRelyOn) {
  // Reds at 2 and 4, greens at 6 and 8, contours 11/12, yellow at 22 and 24, violet 28,
  // blue 30, black 0: the user colours and overlays are drawn with these.
  EXPECT_EQ(_anSp57ColorsMap[2], kPalRed);
  EXPECT_EQ(_anSp57ColorsMap[4], kPalRed);
  EXPECT_EQ(_anSp57ColorsMap[6], kPalGreen);
  EXPECT_EQ(_anSp57ColorsMap[8], kPalGreen);
  EXPECT_EQ(_anSp57ColorsMap[11], kPalContour);
  EXPECT_EQ(_anSp57ColorsMap[12], kPalContour);
  EXPECT_EQ(_anSp57ColorsMap[0], kPalBlack);
  EXPECT_EQ(_anSp57ColorsMap[28], kPalMagenta);
  EXPECT_EQ(_anSp57ColorsMap[30], kPalBlue);
  EXPECT_EQ(_anSp57ColorsMap[22], kPalYellow);
  EXPECT_EQ(_anSp57ColorsMap[24], kPalYellowDay);
  // Map entries serve as indices into the palette, so one at or above the count would read past
  // its end.
  for (int i = 0; i < kColorsMapSize; ++i) EXPECT_LT(_anSp57ColorsMap[i], kPaletteIndexCount) << i;
  // The high byte 1 marks the value as a palette index instead of an RGB colour.
  EXPECT_EQ(MapColour(18), 0x01000000u | kPalBackground);
  // Numbers outside the map, here one below and one past the end, fall back to entry 0, black.
  EXPECT_EQ(MapColour(-1), MapColour(0));
  EXPECT_EQ(MapColour(kColorsMapSize), MapColour(0));
  EXPECT_EQ(AsPaletteColour(7), 0x01000007u);
  // A value that already has the mark passes through unchanged, so converting twice does no harm.
  EXPECT_EQ(AsPaletteColour(0x01000007u), 0x01000007u);
}

}  // namespace
