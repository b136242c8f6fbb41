/*
 * Checks the fixed-point turn between map and window coordinates, and the shift between client
 * pixels and window points centred on the client area. RotationFor makes the factors once from an
 * angle, and both directions then use the same pair. Results are exact integers, so a change in
 * rounding shows up as a failure.
 */
#include "chartwin/ViewRotation.h"

#include <gtest/gtest.h>

#include <cmath>

using chart::Point;
using chartwin::FixedRotation;
using chartwin::RotationFor;

namespace {

// The angle must be narrowed to float: the factors expected below include that rounding error.
float Deg(float d) { return static_cast<float>(d * chartwin::kDegToRad); }

TEST(ViewRotation, FixedPointFactorsOfTheFloatAngle) {
  struct Case {
    float degrees;
    int32_t cos, sin;
  };
  // Factors are scaled by 2^30, so 1073741824 is 1. The float for 90 degrees lies slightly above
  // the true angle, which makes its cosine -47 instead of 0.
  const Case cases[] = {
      {0, 1073741824, 0},
      {45, 759250108, 759250142},
      {90, -47, 1073741824},
      {180, -1073741824, -94},
  };
  for (const auto& c : cases) {
    const FixedRotation r = RotationFor(Deg(c.degrees));
    EXPECT_EQ(r.Cos, c.cos) << c.degrees;
    EXPECT_EQ(r.Sin, c.sin) << c.degrees;
  }
}

TEST(ViewRotation, WorkedPointsThroughBothDirections) {
  struct Case {
    float degrees;
    Point map, window, back;
  };
  // The shift by 30 bits rounds down, not towards zero: at 90 degrees x is 100 * -47 >> 30, which
  // is -1. A round trip can therefore lose a unit or two, as 45 degrees shows.
  const Case cases[] = {
      {0, {100, 0}, {100, 0}, {100, 0}},
      {0, {-1, 0}, {-1, 0}, {-1, 0}},
      {45, {100, 0}, {70, 70}, {98, -1}},
      {90, {100, 0}, {-1, 100}, {100, 0}},
      {180, {100, 50}, {-100, -51}, {100, 50}},
  };
  for (const auto& c : cases) {
    const FixedRotation r = RotationFor(Deg(c.degrees));
    const Point w = chartwin::RotateMapToWin(c.map, {0, 0}, r);
    EXPECT_EQ(w, c.window) << c.degrees;
    EXPECT_EQ(chartwin::RotateWinToMap(w, {0, 0}, r), c.back) << c.degrees;
  }
}

TEST(ViewRotation, OriginIsSubtractedBeforeTurning) {
  const FixedRotation r = RotationFor(0);
  EXPECT_EQ(chartwin::RotateMapToWin({1100, -400}, {1000, -500}, r), (Point{100, 100}));
  EXPECT_EQ(chartwin::RotateWinToMap({100, 100}, {1000, -500}, r), (Point{1100, -400}));
}

TEST(ViewRotation, ExtremeCoordinatesSaturateInsteadOfWrapping) {
  const FixedRotation r = RotationFor(Deg(45));
  // The difference, 2^32 - 1, does not fit in 32 bits, so it must be widened before multiplying.
  const Point w = chartwin::RotateMapToWin({INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN}, r);
  EXPECT_EQ(w.x, -136);  // (2^32 - 1) * (c - s) >> 30
  EXPECT_EQ(w.y, INT32_MAX);
  const Point m = chartwin::RotateWinToMap({INT32_MIN, INT32_MIN}, {INT32_MIN, INT32_MIN}, r);
  EXPECT_EQ(m.x, INT32_MIN);
}

TEST(ViewRotation, RectangleBecomesBoundingBoxOfRotatedCorners) {
  const FixedRotation r = RotationFor(Deg(45));
  // All four corners are needed: (0,0) and (100,100) alone both land on x = 0 and would give a box
  // without width.
  const chart::Rect out = chartwin::ConvertRectCorners(
      chart::Rect{0, 0, 100, 100}, [&](Point p) { return chartwin::RotateMapToWin(p, {0, 0}, r); });
  // Corners: (0,0)->(0,0), (100,100)->(0,141), (0,100)->(-71,70), (100,0)->(70,70).
  EXPECT_EQ(out, (chart::Rect{-71, 0, 70, 141}));
}

TEST(ViewRotation, ClientPixelsAndWindowPoints) {
  const chart::Rect client{0, 0, 1920, 1080};
  const auto c = chartwin::CentreOf(client);
  EXPECT_EQ(c.cx, 960);
  EXPECT_EQ(c.cy, 540);
  // Client y grows downwards and window y upwards, so x is 0 - 960 but y is 540 - 0.
  EXPECT_EQ(chartwin::ClientToWindow({0, 0}, c), (Point{-960, 540}));
  EXPECT_EQ(chartwin::WindowToClient({-960, 540}, c), (Point{0, 0}));
  EXPECT_EQ(chartwin::ClientRectInWindow(client), (chart::Rect{-960, -540, 960, 540}));
  // An odd size rounds the centre up: (0 + 1279 + 1) >> 1.
  EXPECT_EQ(chartwin::CentreOf(chart::Rect{0, 0, 1279, 1023}).cx, 640);
}

}  // namespace
