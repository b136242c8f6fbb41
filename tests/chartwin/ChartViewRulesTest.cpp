/*
 * Checks the arithmetic and decisions behind the chart view with plain inputs, so no window, chart
 * or engine is needed. The rules cover limits for scale and latitude, how the view is turned,
 * where its centre goes ahead of the ship, and the sizes of screen and 3D window. Latitudes are
 * 32-bit integers in which 180 degrees is 2^31. Where a rule needs the extent of a map, the test
 * passes in a function that computes one.
 */
#include "chartwin/ChartViewRules.h"
#include "chartwin/ViewRotation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using chartwin::RotationInputs;

namespace {

TEST(ChartScale, Clamps) {
  struct Case {
    double in, out;
  };
  // The limits are 1000 and 4e7, both allowed. Not-a-number has to end at the lower limit; it
  // compares false with everything, so a clamp made of plain comparisons could let it through.
  const Case cases[] = {{500, 1000}, {5e7, 4e7}, {1000, 1000}, {4e7, 4e7}, {3e6, 3e6},
                        {std::nan(""), 1000}, {-5, 1000}, {std::numeric_limits<double>::infinity(), 4e7}};
  for (const auto& c : cases) EXPECT_EQ(chartwin::ClampChartScale(c.in), c.out) << c.in;
}

// The letter matters when the second flag is set, and then 'N' alone gives north up. Without that
// flag the first one decides: 'H' can give true and 'N' false.
TEST(ChartScale, NorthUp) {
  EXPECT_TRUE(chartwin::ComputeNorthUp(false, false, 'H'));
  EXPECT_FALSE(chartwin::ComputeNorthUp(true, false, 'N'));
  EXPECT_TRUE(chartwin::ComputeNorthUp(false, true, 'N'));
  EXPECT_FALSE(chartwin::ComputeNorthUp(false, true, 'C'));
  EXPECT_FALSE(chartwin::ComputeNorthUp(false, true, 'H'));
}

TEST(ChartScale, CentreLatitudeHeldAtEightyDegrees) {
  // deg2nrm(85) = round(85 / 180 * 2^31)
  const int32_t at85 = static_cast<int32_t>(std::lround(85.0 / 180.0 * 2147483648.0));
  // 80 / 180 * 2^31 is 954437176.9, rounded to 954437177.
  EXPECT_EQ(chartwin::ClampCentreLatitude(at85), 954437177);
  EXPECT_EQ(chartwin::ClampCentreLatitude(-at85), -954437177);
  EXPECT_EQ(chartwin::ClampCentreLatitude(12345), 12345);
}

// Rotation decision: the state of the view and the heading sources, and the azimuth that
// a scale change and a re-centring each give (nullopt: left as it was).
TEST(ChartScale, RotationDecisionTable) {
  // The two results differ on purpose. Drifting at 0.5 knots, a scale change takes the steering
  // heading 80 while re-centring stays with COG 90; in radar course-up the pair is 70 and 90. With
  // an unknown letter the scale change leaves the azimuth alone, but re-centring turns the view to
  // 0.
  struct Case {
    const char* what;
    bool northUp, follow, courseUp, radar;
    int band;
    char letter;
    double sog;
    std::optional<double> scale;
    double centre;
  };
  // COG 90, steering heading 80, radar course-up heading 70.
  const Case cases[] = {
      {"north up", true, true, true, false, 5, 'H', 5, 0.0, 0},
      {"not following", false, false, true, false, 5, 'H', 5, 0.0, 0},
      {"band B stays north up", false, true, true, false, 2, 'H', 5, 0.0, 0},
      {"course-up under way", false, true, true, false, 3, 'H', 5, 90.0, 90},
      {"course-up drifting", false, true, true, false, 3, 'H', 0.5, 80.0, 90},
      {"radar course-up", false, true, false, true, 4, 'C', 5, 70.0, 90},
      {"radar head-up", false, true, false, true, 4, 'H', 5, 80.0, 80},
      {"radar other letter", false, true, false, true, 4, 'X', 5, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    RotationInputs in;
    in.NorthUp = c.northUp;
    in.FollowShip = c.follow;
    in.CourseUp = c.courseUp;
    in.RadarMode = c.radar;
    in.ChartBand = c.band;
    in.RadarRotation = c.letter;
    in.Sog = c.sog;
    in.Cog = 90;
    in.SteeringHeading = 80;
    in.RadarCourseUpHeading = 70;
    EXPECT_EQ(chartwin::ScaleChangeAzimuthDegrees(in), c.scale) << c.what;
    EXPECT_EQ(chartwin::RecentreAzimuthDegrees(in), c.centre) << c.what;
  }
  // These inputs ask for a turned view, yet a view other than the main one gets 0.
  RotationInputs inset;
  inset.DrawingMainView = false;
  inset.NorthUp = false;
  inset.FollowShip = true;
  inset.CourseUp = true;
  inset.ChartBand = 5;
  inset.Cog = 90;
  EXPECT_EQ(chartwin::ScaleChangeAzimuthDegrees(inset), 0.0);
}

TEST(ChartScale, ZoomTexts) {
  EXPECT_STREQ(chartwin::ZoomText(1), "x 1");
  EXPECT_STREQ(chartwin::ZoomText(0.5), "x 1/2");
  EXPECT_STREQ(chartwin::ZoomText(0.25), "x 1/4");
  EXPECT_STREQ(chartwin::ZoomText(64), "x 64");
  // A factor without a text of its own gives an empty string, not a null pointer.
  EXPECT_STREQ(chartwin::ZoomText(3), "");
}

TEST(ChartScale, LookAheadPointLeadsTheShipAlongCog) {
  // North up, COG 0: straight up by trunc(h * ratio * (margin + 10) * 0.004).
  auto p = chartwin::LookAheadWindowPoint({10, -20}, 0, 0, 70, 1000, 800, 1.0f, true);
  // 800 * 1.0 * (70 + 10) * 0.004 = 256 pixels, added to the ship's own window point.
  EXPECT_EQ(p, (chart::Point{10, -20 + 256}));
  // COG 90 north up: to the right by the width's share.
  p = chartwin::LookAheadWindowPoint({0, 0}, 90, 0, 70, 1000, 800, 1.0f, true);
  // The width gives 1000 * 80 * 0.004 = 320 pixels.
  EXPECT_EQ(p.x, 320);
  EXPECT_EQ(p.y, 0);
  // Not north up: both axes use the height's share; the view's azimuth is taken off.
  p = chartwin::LookAheadWindowPoint({0, 0}, 90, static_cast<float>(90 * chartwin::kDegToRad), 70, 1000, 800, 1.0f,
                                     false);
  // The float azimuth lies a hair past 90 degrees, so the truncation keeps one pixel less.
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 255);
}

TEST(ChartScale, LookAheadOnlyFromAShipInTheWindow) {
  // A ship some thousand kilometres off the view (the first fix after start) is centred on,
  // not led from its saturated window point.
  EXPECT_TRUE(chartwin::LookAheadFromView({0, 0}, 1000, 800));
  // The limit is inclusive: a ship one full window width and height from the origin still counts.
  EXPECT_TRUE(chartwin::LookAheadFromView({-1000, 800}, 1000, 800));
  EXPECT_FALSE(chartwin::LookAheadFromView({-480000, 266083}, 1000, 800));
  // The magnitude of INT32_MIN does not fit in 32 bits, so a distance check that negates it in
  // that type would go wrong.
  EXPECT_FALSE(chartwin::LookAheadFromView({0, INT32_MIN}, 1000, 800));
}

// A fake map extent: a view of fixed half height around its centre.
chartwin::LatitudeExtentFn HalfHeight(int32_t half, int* calls = nullptr) {
  // The edges are computed in 64 bits and then held to the 32-bit range, since centre plus half
  // height can overflow. The counter is reached through a pointer and must outlive the returned
  // function.
  return [half, calls](chart::GeoPoint c) -> std::optional<std::pair<int32_t, int32_t>> {
    if (calls) ++*calls;
    return std::pair<int32_t, int32_t>{static_cast<int32_t>(std::max<int64_t>(int64_t{c.y} - half, INT32_MIN)),
                                       static_cast<int32_t>(std::min<int64_t>(int64_t{c.y} + half, INT32_MAX))};
  };
}

TEST(CentreLatitudeFit, MovesTheViewInsideTheEightyDegreeBand) {
  const int32_t half = 50000000;
  auto p = chartwin::FitCentreLatitude({5, 1000000000}, HalfHeight(half));
  // The upper edge, not the centre, ends on the limit: 954437177 - 50000000 = 904437177.
  EXPECT_EQ(p.y, 954437177 - half);
  EXPECT_EQ(p.x, 5);
  p = chartwin::FitCentreLatitude({5, -1000000000}, HalfHeight(half));
  EXPECT_EQ(p.y, -954437177 + half);
  p = chartwin::FitCentreLatitude({5, 300}, HalfHeight(half));
  EXPECT_EQ(p.y, 300);
}

TEST(CentreLatitudeFit, ViewTallerThanTheBandEndsClamped) {
  int calls = 0;
  // The view is 2000000000 units tall and the band 1908874354, so moving one edge inside pushes
  // the other out. The last argument stops the search after 20 tries, and the result is still held
  // within the band.
  const auto p = chartwin::FitCentreLatitude({0, 1000000000}, HalfHeight(1000000000, &calls), 20);
  EXPECT_EQ(calls, 20);
  EXPECT_GE(p.y, -954437177);
  EXPECT_LE(p.y, 954437177);
}

TEST(CentreLatitudeFit, NoMapLeavesTheCentre) {
  const auto p = chartwin::FitCentreLatitude(
      {1, 2}, [](chart::GeoPoint) { return std::optional<std::pair<int32_t, int32_t>>{}; });
  EXPECT_EQ(p, (chart::GeoPoint{1, 2}));
}

TEST(ChartWindowSetup, ScreenMillimetresFromMonitorSize) {
  const chartwin::ScreenSize start{280, 210};
  struct Case {
    int inches;
    int32_t w, h;
  };
  // Sizes 15, 17 and 21 have their own measurements; 19 and 0 fall back to the given start size.
  const Case cases[] = {{15, 250, 188}, {17, 283, 212}, {21, 350, 262}, {19, 280, 210}, {0, 280, 210}};
  for (const auto& c : cases) {
    const auto s = chartwin::ScreenMillimetresFor(c.inches, start);
    EXPECT_EQ(s.w, c.w) << c.inches;
    EXPECT_EQ(s.h, c.h) << c.inches;
  }
  EXPECT_EQ(chartwin::PixelsPerMetreFrom(1280, 283), 4523);  // 4522.97 rounded
  EXPECT_EQ(chartwin::PixelsPerMetreFrom(1024, 250), 4096);
  // A width of zero is answered with -1 instead of a division by zero.
  EXPECT_EQ(chartwin::PixelsPerMetreFrom(1024, 0), -1);
}

TEST(ChartWindowSetup, View3DWindowRectangle) {
  auto r = chartwin::View3DWindowRect(false, {1280, 1024}, {1024, 768}, false);
  // Two fifths of the first screen: 0.4 * 1280 = 512 and 0.4 * 1024 = 409.6, cut to 409. With x at
  // 759 the window ends 9 pixels short of the right edge.
  EXPECT_EQ(r.w, 512);
  EXPECT_EQ(r.h, 409);
  EXPECT_EQ(r.x, 759);
  EXPECT_EQ(r.y, 33);
  // The last flag moves the window down by 18 pixels, from 33 to 51.
  EXPECT_EQ(chartwin::View3DWindowRect(false, {1280, 1024}, {1024, 768}, true).y, 51);
  r = chartwin::View3DWindowRect(true, {1280, 1024}, {1600, 1200}, false);
  // On the second screen the window leaves 10 pixels free on each side: 1600 - 20 = 1580 and 1200
  // - 20 = 1180. It starts right of the first screen, at 1280 + 10 = 1290.
  EXPECT_EQ(r.w, 1580);
  EXPECT_EQ(r.h, 1180);
  EXPECT_EQ(r.x, 1290);
  EXPECT_EQ(r.y, 10);
}

}  // namespace
