#include "chartwin/DepthSymbols.h"

#include <gtest/gtest.h>

namespace {

using chartwin::DepthUnits;

DepthUnits Metres(double max, bool all = false) {
  DepthUnits u;
  u.DepthFactor = 0.1f;
  u.MaxDepth = max;
  u.AllContours = u.AllSoundings = all;
  return u;
}
DepthUnits Feet(double max) {
  DepthUnits u;
  u.NotMetric = true;
  u.DepthFactor = 0.328084f;  // decimetres -> feet
  u.MaxDepth = max;
  return u;
}

TEST(DepthSymbols, ContourUnitsAndLimit) {
  EXPECT_EQ(chartwin::ContourDisplayDepth(10, Metres(20)), 10.0);
  EXPECT_EQ(chartwin::ContourDisplayDepth(30, Metres(20)), std::nullopt);
  EXPECT_EQ(chartwin::ContourDisplayDepth(30, Metres(20, true)), 30.0);
  // Feet: metres x 10 x DepthFactor; the limit applies to the converted value.
  EXPECT_NEAR(*chartwin::ContourDisplayDepth(10, Feet(40)), 32.8084, 1e-4);
  EXPECT_EQ(chartwin::ContourDisplayDepth(20, Feet(40)), std::nullopt);
}

TEST(DepthSymbols, SoundingUnitsAndLimit) {
  EXPECT_NEAR(*chartwin::SoundingDisplayDepth(123, Metres(20)), 12.3, 1e-5);
  EXPECT_EQ(chartwin::SoundingDisplayDepth(250, Metres(20)), std::nullopt);  // 25 m hidden at max 20
  EXPECT_NEAR(*chartwin::SoundingDisplayDepth(250, Metres(20, true)), 25.0, 1e-5);
  // Feet above 10 lose their decimals, below keep them.
  EXPECT_EQ(*chartwin::SoundingDisplayDepth(100, Feet(100)), 32.0);
  EXPECT_NEAR(*chartwin::SoundingDisplayDepth(20, Feet(100)), 6.56168, 1e-4);
  EXPECT_EQ(chartwin::DecodeMultipointDepth(12345), 3450.0);
  EXPECT_EQ(chartwin::DecodeMultipointDepth(12000), 12000.0);
  EXPECT_TRUE(chartwin::SoundingsVisibleAt(-1));
  EXPECT_FALSE(chartwin::SoundingsVisibleAt(-2));
}

TEST(DepthSymbols, Wrecks) {
  struct Case {
    int category;
    int glyph;
  };
  const Case glyphs[] = {{0, 0}, {1, 75}, {2, 75}, {3, 76}, {4, 74}, {5, 77}, {6, 0}};
  for (const auto& c : glyphs) EXPECT_EQ(chartwin::WreckGlyph(c.category), c.glyph) << c.category;

  // Category 0: sounding, no glyph, not shifted.
  auto w = chartwin::PlanWreck(0, 80.0, Metres(20));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->Glyph, 0);
  EXPECT_EQ(w->SoundingDx, 0);
  EXPECT_NEAR(*w->Sounding, 8.0, 1e-5);
  // With a glyph the sounding moves 10 pixels right.
  w = chartwin::PlanWreck(4, 80.0, Metres(20));
  EXPECT_EQ(w->SoundingDx, 10);
  EXPECT_EQ(w->Glyph, 74);
  // Beyond the limit: neither sounding nor glyph.
  EXPECT_FALSE(chartwin::PlanWreck(4, 250.0, Metres(20)));
  // No depth: the glyph alone.
  w = chartwin::PlanWreck(3, std::nullopt, Metres(20));
  EXPECT_FALSE(w->Sounding);
  EXPECT_EQ(w->Glyph, 76);
}

}  // namespace
