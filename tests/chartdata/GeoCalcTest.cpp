/*
 * Checks the chart library's position arithmetic: angles held as 32-bit integers, rectangles of
 * such angles, distances and bearings, coordinate text and scale levels. Later tests build their
 * positions with deg2nrm, so a fault there shows up in them too. Several tests walk a table of
 * cases and print the case on failure, so a new edge case is usually one more row. Bearings pass
 * through the geodesy calls in radians and distances in nautical miles. The tests share only
 * constants and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iomanip>
#include <limits>
#include <random>
#include <vector>

#include "platform/chart/BandScales.h"
#include "platform/chart/CoordText.h"
#include "platform/chart/Geodesy.h"
#include "platform/chart/GeoTypes.h"

using namespace chart;

namespace {
constexpr double kPi = 3.141592653589793;
}

TEST(Deg2Nrm, RoundsToNearestAndSaturates) {
  // Half a circle is 2^31 units, so 80 degrees is 954437176.9 and rounds to 954437177. 180 degrees
  // would need 0x80000000, which does not fit, so it saturates at 0x7FFFFFFF; the negative end
  // stops at -0x7FFFFFFF, keeping the range symmetric. NaN becomes 0. The last row is 0.6 of a
  // unit, which truncation would turn into 0.
  struct Case { double deg; int32_t units; } cases[] = {
      {80.0, 954437177},    {-80.0, -954437177},  {0.0, 0},          {90.0, 0x40000000},
      {-90.0, -0x40000000}, {180.0, 0x7FFFFFFF},  {-180.0, -0x7FFFFFFF}, {1e9, 0x7FFFFFFF},
      {-1e9, -0x7FFFFFFF},  {std::nan(""), 0},     {8.381903171539305e-8 * 0.6, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(deg2nrm(c.deg), c.units) << c.deg;
  EXPECT_EQ(rad2nrm(kPi / 2), 0x40000000);
  // Two full turns back saturate; they are not reduced to the equivalent angle 0.
  EXPECT_EQ(rad2nrm(-4 * kPi), -0x7FFFFFFF);
}

// The conversion rounds without the library call; it must give what rounding the product
// gives, halves (away from zero) and the values just short of them included.
TEST(Deg2Nrm, AgreesWithLibraryRounding) {
  // The limits are tested before the cast because converting an out-of-range double to int32_t is
  // undefined.
  auto reference = [](double deg) {
    const double u = std::round(deg * kUnitsPerDegree);
    if (u >= 2147483647.0) return 0x7FFFFFFF;
    if (u <= -2147483647.0) return -0x7FFFFFFF;
    return static_cast<int32_t>(u);
  };
  std::vector<double> values;
  for (double units : {0.5, 1.5, 2.5, 12345.5, 954437176.5, 2147483646.5, 2147483646.4999998}) {
    // Dividing by kUnitsPerDegree and multiplying again may not return exactly u, so the expected
    // value comes from the reference on the same degrees, never from u itself.
    for (double u : {units, std::nextafter(units, 0.0), std::nextafter(units, 1e300)}) {
      values.push_back(u / kUnitsPerDegree);
      values.push_back(-u / kUnitsPerDegree);
    }
  }
  // The largest double below one half. Adding 0.5 to it gives exactly 1.0, so a conversion written
  // as floor(x + 0.5) would return 1 where std::round returns 0.
  values.push_back(0.49999999999999994 / kUnitsPerDegree);
  std::mt19937_64 rng(18);
  // One degree past each end, so that some of the random values saturate.
  std::uniform_real_distribution<double> deg(-181.0, 181.0);
  for (int i = 0; i < 200000; ++i) values.push_back(deg(rng));
  for (double d : values) ASSERT_EQ(deg2nrm(d), reference(d)) << std::setprecision(17) << d;
}

TEST(Round, NearestSaturatingAndDecimals) {
  // The qualified name keeps these calls apart from the C library's round, which <cmath> may also
  // declare globally.
  EXPECT_EQ(chart::round(2.5), 3);
  EXPECT_EQ(chart::round(-2.5), -3);
  EXPECT_EQ(chart::round(-2.4), -2);
  EXPECT_EQ(chart::round(1e12), std::numeric_limits<int32_t>::max());
  // Unlike deg2nrm, this rounding saturates at the true int32_t minimum.
  EXPECT_EQ(chart::round(-1e12), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(chart::round(std::nan("")), 0);
  // With a count of decimals the result stays a double and is rounded at that decimal place.
  EXPECT_DOUBLE_EQ(chart::round(59.123456, 2), 59.12);
  EXPECT_DOUBLE_EQ(chart::round(35399999.6, 0), 35400000.0);
}

TEST(GeoCover, IntersectionsIncludingAcross180) {
  // Rectangles are given as west, south, east, north. A west greater than the east means that the
  // rectangle crosses 180, as in d170 to -d170.
  const int32_t d1 = deg2nrm(1), d170 = deg2nrm(170), d175 = deg2nrm(175), d10 = deg2nrm(10);
  struct Case {
    const char* what;
    GeoRect a, b;
    int pieces;
    GeoRect first;
  } cases[] = {
      {"disjoint", {0, 0, d1, d1}, {2 * d1, 0, 3 * d1, d1}, 0, {}},
      {"overlap", {0, 0, 2 * d1, 2 * d1}, {d1, d1, 3 * d1, 3 * d1}, 1, {d1, d1, 2 * d1, 2 * d1}},
      {"touching edges meet", {0, 0, d1, d1}, {d1, 0, 2 * d1, d1}, 1, {d1, 0, d1, d1}},
      {"latitudes apart", {0, 0, d1, d1}, {0, 2 * d1, d1, 3 * d1}, 0, {}},
      // 170E..170W against 175E..175W: one piece each side of the meridian.
      {"both across 180", {d170, 0, -d170, d1}, {d175, 0, -d175, d1}, 2, {d175, 0, 0x7FFFFFFF, d1}},
      // 170E..170W against the world: the two halves of the first.
      {"across 180 and world", {d170, 0, -d170, d1}, kWorldRect, 2, {d170, 0, 0x7FFFFFFF, d1}},
      {"across 180 against 175W..10E", {d170, 0, -d170, d1}, {-d175, 0, d10, d1}, 1, {-d175, 0, -d170, d1}},
      {"across 180 against Greenwich", {d170, 0, -d170, d1}, {-d10, 0, d10, d1}, 0, {}},
      {"invalid latitudes", {0, d1, d1, 0}, kWorldRect, 0, {}},
  };
  // Only the first piece is compared, and only when there is one. The swapped operands must give
  // the same number of pieces; their order is left open.
  for (const auto& c : cases) {
    GeoCover cover = c.a & c.b;
    ASSERT_EQ(cover.count(), c.pieces) << c.what;
    if (c.pieces) {
      EXPECT_EQ(cover[0], c.first) << c.what;
    }
    GeoCover swapped = c.b & c.a;
    EXPECT_EQ(swapped.count(), c.pieces) << c.what;
  }
}

TEST(GeoRect, ContainsAcross180) {
  const GeoRect r{deg2nrm(170), -deg2nrm(5), -deg2nrm(170), deg2nrm(5)};
  EXPECT_TRUE(Contains(r, {deg2nrm(179), 0}));
  EXPECT_TRUE(Contains(r, {-deg2nrm(179), 0}));
  EXPECT_FALSE(Contains(r, {0, 0}));
  EXPECT_FALSE(Contains(r, {deg2nrm(179), deg2nrm(6)}));
}

TEST(IPC, EqualPointsAndCardinalBearings) {
  // Starting from -1 shows that IPC writes both results even when the points coincide.
  double d = -1, b = -1;
  const GeoPoint p{deg2nrm(10), deg2nrm(59)};
  IPC(p, p, d, b);
  EXPECT_EQ(d, 0);
  EXPECT_EQ(b, 0);

  // One degree of latitude is 60 Nm on the engine's sphere.
  EXPECT_NEAR(IPC(GeoPoint{0, 0}, GeoPoint{0, deg2nrm(1)}), 60.0, 1e-5);
  // Across 180: 179.5E to 179.5W on the equator is one degree, not 359.
  EXPECT_NEAR(IPC(GeoPoint{deg2nrm(179.5), 0}, GeoPoint{-deg2nrm(179.5), 0}), 60.0, 1e-5);
  float fd, fb;
  IPC(GeoPoint{deg2nrm(179.5), 0}, GeoPoint{-deg2nrm(179.5), 0}, fd, fb);
  EXPECT_NEAR(fd, 60.0f, 1e-3f);
  // Due east is pi / 2: bearings are in radians, clockwise from north.
  EXPECT_NEAR(fb, kPi / 2, 1e-5);
}

TEST(IPCAndDPC, RoundTrips) {
  // North is listed as 360 because IPC has to report it near a full turn, not near 0; only
  // coincident points give 0. The 0.01 Nm row is the hardest for the bearing: it spans about 2000
  // units, so half a unit of rounding already turns it by roughly 0.01 degrees, within the 0.05
  // allowed.
  struct Case { double lon, lat, bearingDeg, nm; } cases[] = {
      {10, 59, 360, 12.5}, {10, 59, 180, 12.5}, {10, 59, 90, 12.5}, {10, 59, 270, 12.5},
      {10, 59, 45, 0.01},  {179.9, 0, 90, 30},  {-179.9, -40, 270, 30}, {5, 70, 123.4, 250},
  };
  for (const auto& c : cases) {
    const GeoPoint p{deg2nrm(c.lon), deg2nrm(c.lat)};
    const GeoPoint q = DPC(p, c.bearingDeg * kPi / 180, c.nm);
    double d, b;
    IPC(p, q, d, b);
    EXPECT_NEAR(d, c.nm, 1e-5 + c.nm * 1e-7) << c.lon << " " << c.bearingDeg;
    EXPECT_NEAR(b * 180 / kPi, c.bearingDeg, 0.05) << c.lon << " " << c.bearingDeg;
  }
  // Across 180 the longitude wraps to the west.
  const GeoPoint east = DPC(GeoPoint{deg2nrm(179.9), 0}, kPi / 2, 30);
  // 30 Nm on the equator is half a degree: 179.9 + 0.5 = 180.4, which is 179.6 west.
  EXPECT_NEAR(nrm2deg(east.x), -179.6, 1e-6);
}

TEST(DPC, AlwaysAdvancesAndStopsAtThePole) {
  GeoPoint p{deg2nrm(10), deg2nrm(59)};
  // One unit of latitude is about 5e-6 Nm, so 1e-9 Nm would round away to nothing. DPC must still
  // move the point in each of the four directions.
  for (double brg : {0.0, kPi / 2, kPi, 1.5 * kPi}) {
    const GeoPoint q = DPC(p, brg, 1e-9);
    EXPECT_NE(q, p) << brg;
  }
  // 600 Nm is ten degrees, far beyond the pole from 89 north.
  const GeoPoint north = DPC(GeoPoint{0, deg2nrm(89)}, 0, 600);
  EXPECT_LE(north.y, kMaxLatitude);
  // A distance of exactly zero is exempt from the forced step, and a NaN bearing returns the start
  // point.
  EXPECT_EQ(DPC(p, 0, 0), p);
  EXPECT_EQ(DPC(p, std::nan(""), 1), p);
}

TEST(CoordText, ReadsTheStartCentres) {
  int32_t v = 12345;
  // The range argument is the largest magnitude in units: 0x80000000 is 180 degrees for
  // longitudes, 0x40000000 is 90 for latitudes.
  ASSERT_EQ(_str2crd(" 10 00.00E", _apszgpFormat, kLonLetters, 0x80000000u, 3, 90, 60, 100, &v), 1);
  EXPECT_EQ(v, deg2nrm(10));
  ASSERT_EQ(_str2crd(" 59 00.00N", _apszgpFormat, kLatLetters, 0x40000000u, 3, 90, 60, 100, &v), 1);
  EXPECT_EQ(v, deg2nrm(59));
}

TEST(CoordText, ReadTable) {
  // Accepted forms include lower-case letters, a degree sign, plain decimal degrees and a minus
  // sign in place of a letter. Sixty minutes, a wrong letter and trailing text are refused. The
  // degree sign's literal is split because a hex escape would otherwise swallow the digits after
  // it.
  struct Case { const char* text; uint16_t letters; uint32_t range; bool ok; double deg; } cases[] = {
      {"10 30.00W", kLonLetters, 0x80000000u, true, -10.5},
      {"  5 07.50s", kLatLetters, 0x40000000u, true, -5.125},
      {"59\xC2\xB0" "30.00'N", kLatLetters, 0x40000000u, true, 59.5},
      {"59.25N", kLatLetters, 0x40000000u, true, 59.25},
      {"-10 30.00", kLonLetters, 0x80000000u, true, -10.5},
      {"179 59.99E", kLonLetters, 0x80000000u, true, 179 + 59.99 / 60},
      {"10 60.00E", kLonLetters, 0x80000000u, false, 0},
      {"10 00.00X", kLonLetters, 0x80000000u, false, 0},
      {"", kLonLetters, 0x80000000u, false, 0},
      {"abc", kLatLetters, 0x40000000u, false, 0},
      {"10 00.00E junk", kLonLetters, 0x80000000u, false, 0},
  };
  for (const auto& c : cases) {
    // Rejected text must leave the caller's value alone, so 777 has to survive.
    int32_t v = 777;
    const int ok = _str2crd(c.text, _apszgpFormat, c.letters, c.range, 3, 90, 60, 100, &v);
    EXPECT_EQ(ok != 0, c.ok) << c.text;
    if (c.ok) {
      EXPECT_NEAR(nrm2deg(v), c.deg, 1e-6) << c.text;
    } else {
      EXPECT_EQ(v, 777) << c.text;
    }
  }
  int32_t v = 0;
  // Latitude beyond its range saturates at the pole instead of wrapping.
  ASSERT_EQ(_str2crd("95 00.00N", _apszgpFormat, kLatLetters, 0x40000000u, 3, 90, 60, 100, &v), 1);
  EXPECT_EQ(v, 0x40000000);
  ASSERT_EQ(_str2crd("180 00.00E", _apszgpFormat, kLonLetters, 0x80000000u, 3, 90, 60, 100, &v), 1);
  // 180 east is one unit more than int32_t holds, so it ends at the maximum and does not turn into
  // 180 west.
  EXPECT_EQ(v, 0x7FFFFFFF);
}

TEST(CoordText, WritesAndReadsBack) {
  // Degrees are padded to three characters for latitudes too. 59.99999 has 59.9994 minutes, which
  // round to 60.00 and must carry into the degrees, since the reader refuses 60 minutes.
  struct Case { double deg; uint16_t letters; const char* text; } cases[] = {
      {59.0, kLatLetters, " 59 00.00N"},   {-33.8755, kLatLetters, " 33 52.53S"},
      {10.0, kLonLetters, " 10 00.00E"},   {-122.5, kLonLetters, "122 30.00W"},
      {59.99999, kLatLetters, " 60 00.00N"}, {0.0, kLonLetters, "  0 00.00E"},
  };
  for (const auto& c : cases) {
    char buf[32];
    const int n = _crd2str(buf, sizeof buf, deg2nrm(c.deg), _apszgpFormat, c.letters, 0, 3, 90, 60, 100);
    EXPECT_STREQ(buf, c.text);
    EXPECT_EQ(n, static_cast<int>(std::strlen(c.text)));
    int32_t back = 0;
    ASSERT_EQ(_str2crd(buf, _apszgpFormat, c.letters, 0x80000000u, 3, 90, 60, 100, &back), 1) << buf;
    // 1 / 6000 degree is 0.01 minute, one step of the last digit written.
    EXPECT_NEAR(nrm2deg(back), c.deg, 1.0 / 6000) << buf;
  }
  // Room for four characters and the terminator. The return value counts what was stored, not the
  // full length as snprintf would.
  char small[5];
  EXPECT_EQ(_crd2str(small, sizeof small, deg2nrm(59), _apszgpFormat, kLatLetters, 0, 3, 90, 60, 100), 4);
  EXPECT_STREQ(small, " 59 ");
}

TEST(BandScales, UsageBandsAndNearestLevel) {
  // Bands 1 to 3 cover two neighbouring levels, 4 to 6 a single one, and numbers outside 1 to 6
  // none.
  struct Case { int usage; int n; int l0, l1; } cases[] = {
      {1, 2, 0, 1}, {2, 2, 1, 2}, {3, 2, 2, 3}, {4, 1, 4, -1}, {5, 1, 5, -1}, {6, 1, 6, -1}, {0, 0, -1, -1}, {7, 0, -1, -1}};
  for (const auto& c : cases) {
    int l[2] = {-1, -1};
    ASSERT_EQ(LevelsForUsageBand(c.usage, l), c.n) << c.usage;
    if (c.n > 0) {
      EXPECT_EQ(l[0], c.l0);
    }
    if (c.n > 1) {
      EXPECT_EQ(l[1], c.l1);
    }
  }
  // Each scale in the table must lead back to its own index. Scales beyond the table take an end
  // level, and a scale of 0 counts as the world level.
  for (int level = 0; level < kLevelCount; ++level) EXPECT_EQ(LevelForScale(BandScaleTable[level]), level);
  EXPECT_EQ(LevelForScale(40000000), kWorldLevel);
  EXPECT_EQ(LevelForScale(1000), 6);
  EXPECT_EQ(LevelForScale(0), kWorldLevel);
}
