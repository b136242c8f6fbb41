// A station with M2 only, known amplitude, phase and datum, checked against the harmonic
// formula worked out by hand: h = Z0 + f A cos(V + speed * t - G), t hours since the year's
// 00:00 UTC, G = epoch - speed * (zone meridian, hours east).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>

#include "platform/tides/CivilDate.h"
#include "platform/tides/TideLibrary.h"
#include "platform/tides/TideWave.h"
#include "tests/tides/TcdFixture.h"

namespace {

using tidetest::FixtureStation;

constexpr double kLat = 59.91, kLon = 10.75;  // 3595', 645'

FixtureStation Reference(const std::string& units = "meters", int zoneOffset = 100) {
  FixtureStation s;
  s.name = "Fixture \xD8ya";  // ISO-8859-1 O with stroke
  s.latitude = kLat;
  s.longitude = kLon;
  s.units = units;
  s.zoneOffset = zoneOffset;
  return s;
}

class TideFixture : public ::testing::Test {
 protected:
  void Load(const std::vector<FixtureStation>& stations) {
    file_ = dir_.path() + "/fixture.tcd";
    ASSERT_TRUE(tidetest::WriteFixture(file_, stations));
    ASSERT_EQ(TD_LoadDataFiles(file_.c_str()), 0);
  }
  void TearDown() override { TD_DoneTides(); }
  tidetest::TempDir dir_;
  std::string file_;
};

// Height at hour T of station standard time (CET, one hour east) on a given date.
double HandHeightCm(const tides::CivilDate& d, double hourCet, double meridianEast, double cmPerUnit) {
  const double utcHours = 24.0 * static_cast<double>(tides::DaysFromCivil(d.year, d.month, d.day) -
                                                     tides::DaysFromCivil(d.year, 1, 1)) + hourCet - 1.0;
  const double g = 40.0 - tidetest::kM2Speed * meridianEast;
  const double arg = tidetest::M2EquilibriumForYear(d.year) + tidetest::kM2Speed * utcHours - g;
  return cmPerUnit * (2.0 + tidetest::kNodeFactor * 1.5 * std::cos(arg * M_PI / 180.0));
}

TEST_F(TideFixture, CurveMatchesHandComputedHarmonic) {
  struct Case {
    const char* what;
    std::string units;
    int zoneOffset;  // meridian of the epoch, hhmm east
    int day, month, year;
    tides::CivilDate expectDate;
    double cmPerUnit;
  } cases[] = {
      {"metres, epoch in CET", "meters", 100, 5, 3, 2024, {2024, 3, 5}, 100.0},
      {"feet", "feet", 100, 5, 3, 2024, {2024, 3, 5}, 30.48},
      {"epoch in UTC shifts the curve an hour", "meters", 0, 5, 3, 2024, {2024, 3, 5}, 100.0},
      {"year after the table", "meters", 100, 17, 8, 2035, {2035, 8, 17}, 100.0},
      {"year before the table", "meters", 100, 1, 1, 1999, {1999, 1, 1}, 100.0},
      {"day 0 of month 13", "meters", 100, 0, 13, 2024, {2024, 12, 31}, 100.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Load({Reference(c.units, c.zoneOffset)});
    TideWave w(3595, 645, file_.c_str(), 0);
    ASSERT_TRUE(w.HasStation());
    w.Calculate(0.06f, c.day, c.month, c.year);
    TideDate d{};
    w.GetPredictionDate(d);
    EXPECT_EQ(d.year, c.expectDate.year);
    EXPECT_EQ(d.month, c.expectDate.month);
    EXPECT_EQ(d.day, c.expectDate.day);
    EXPECT_EQ(w.GetTimeZone(), -1);
    ASSERT_EQ(w.GetNumPoints(), 401);
    EXPECT_FLOAT_EQ(w.GetStep(), 0.06f);

    const double meridian = c.zoneOffset / 100.0;
    int expectMax = 0, expectMin = 0;
    double hiExpect = -1e9, loExpect = 1e9;
    for (int i = 0; i < 401; ++i) {
      const double h = HandHeightCm(c.expectDate, i * 0.06, meridian, c.cmPerUnit);
      ASSERT_NEAR(w.GetPoint(i), h, 0.02) << "point " << i;
      if (h > hiExpect) { hiExpect = h; expectMax = i; }
      if (h < loExpect) { loExpect = h; expectMin = i; }
    }
    int maxIndex = -1, minIndex = -1;
    const float hi = w.GetMaxValue(maxIndex), lo = w.GetMinValue(minIndex);
    EXPECT_EQ(maxIndex, expectMax);
    EXPECT_EQ(minIndex, expectMin);
    // Z0 +- f A to within the 0.06 h sampling.
    EXPECT_NEAR(hi, (2.0 + 1.65) * c.cmPerUnit, 0.05);
    EXPECT_NEAR(lo, (2.0 - 1.65) * c.cmPerUnit, 0.05);
  }
}

TEST_F(TideFixture, StepGivesPointCountOrNone) {
  Load({Reference()});
  TideWave w(3595, 645, nullptr, 0);
  struct Case { float step; int points; } cases[] = {
      {0.06f, 401}, {0.3f, 81}, {0.07f, 344}, {24.0f, 2}, {0.0f, 0}, {-1.0f, 0}, {NAN, 0}, {INFINITY, 0},
      {0.0005f, 0}, {25.0f, 0},
  };
  for (const auto& c : cases) {
    w.Calculate(c.step, 5, 3, 2024);
    EXPECT_EQ(w.GetNumPoints(), c.points) << c.step;
    for (int i = 0; i < w.GetNumPoints(); ++i) ASSERT_TRUE(std::isfinite(w.GetPoint(i)));
  }
  EXPECT_EQ(w.GetPoint(-1), 0.0f);
  EXPECT_EQ(w.GetPoint(100000), 0.0f);
  int index = 7;
  EXPECT_EQ(w.GetMaxValue(index), 0.0f);
  EXPECT_EQ(index, 0);
}

TEST_F(TideFixture, AnyTypedDateGivesADefinedDay) {
  Load({Reference()});
  TideWave w(3595, 645, nullptr, 0);
  struct Case { int day, month, year; tides::CivilDate expect; } cases[] = {
      {0, 0, 0, {-1, 11, 30}},        {99, 99, 9999, {10007, 6, 7}}, {31, 2, 2023, {2023, 3, 3}},
      {29, 2, 2024, {2024, 2, 29}},   {0, 1, 2000, {1999, 12, 31}},  {99, 0, 0, {0, 3, 8}},
      {1, 1, 0, {0, 1, 1}},
  };
  for (const auto& c : cases) {
    w.Calculate(0.3f, c.day, c.month, c.year);
    TideDate d{};
    w.GetPredictionDate(d);
    EXPECT_EQ(d.year, c.expect.year) << c.day << "." << c.month << "." << c.year;
    EXPECT_EQ(d.month, c.expect.month) << c.day << "." << c.month << "." << c.year;
    EXPECT_EQ(d.day, c.expect.day) << c.day << "." << c.month << "." << c.year;
    EXPECT_EQ(w.GetPredictionMonth(), c.expect.month);
    ASSERT_EQ(w.GetNumPoints(), 81);
    int i;
    EXPECT_LE(w.GetMaxValue(i), 365.1f);
    EXPECT_GE(w.GetMinValue(i), 34.9f);
  }
}

TEST_F(TideFixture, StationListRecordAndSelection) {
  FixtureStation current = Reference("knots");
  current.name = "Current";
  current.latitude = 60.0;
  FixtureStation twin = Reference();
  twin.name = "Twin";
  twin.latitude = kLat + 0.001;  // same whole minute
  twin.amplitude = 0.5;
  FixtureStation south = Reference();
  south.name = "South";
  south.latitude = -33.5;
  south.longitude = -70.25;
  Load({Reference(), current, twin, south});

  // The current station predicts speeds, not heights: it is not in the list.
  ASSERT_EQ(TD_GetNumPorts(), 3);
  IndexFileStruct rec;
  ASSERT_EQ(TD_GetTidePoint(2, &rec), 0);
  unsigned char bytes[sizeof rec];
  std::memcpy(bytes, &rec, sizeof rec);
  int16_t lat, lon;
  std::memcpy(&lat, bytes + 2, 2);
  std::memcpy(&lon, bytes + 4, 2);
  EXPECT_EQ(lat, -2010);
  EXPECT_EQ(lon, -4215);
  EXPECT_STREQ(rec.name, "South");
  EXPECT_EQ(TD_GetTidePoint(3, &rec), -1);
  EXPECT_EQ(rec.latitude, 0);
  EXPECT_EQ(TD_GetTidePoint(-1, &rec), -1);
  EXPECT_EQ(TD_GetTidePoint(0, nullptr), -1);

  // Two stations at one whole-minute position: the first in the list.
  TideWave w(3595, 645, nullptr, 0);
  char name[64];
  w.GetPortName(name, sizeof name);
  EXPECT_STREQ(name, "Fixture \xC3\x98ya");  // UTF-8
  EXPECT_NEAR(w.GetPortLat(), kLat * 60, 0.01);
  EXPECT_NEAR(w.GetPortLon(), kLon * 60, 0.01);

  // Bounded: never more than size bytes, never half a character.
  struct Cut { size_t size; const char* text; } cuts[] = {
      {1, ""}, {9, "Fixture "}, {10, "Fixture "}, {11, "Fixture \xC3\x98"}, {12, "Fixture \xC3\x98y"}};
  for (const auto& c : cuts) {
    char buf[16];
    std::memset(buf, 'x', sizeof buf);
    w.GetPortName(buf, c.size);
    EXPECT_STREQ(buf, c.text) << c.size;
    EXPECT_EQ(buf[c.size], 'x');
  }

  // A position without a station: empty, never a crash.
  TideWave none(1, 1, nullptr, 0);
  EXPECT_FALSE(none.HasStation());
  none.Calculate(0.06f, 5, 3, 2024);
  EXPECT_EQ(none.GetNumPoints(), 0);
  TideTime t{};
  none.GetSunRize(t);
  EXPECT_EQ(t.hour, -1);
  none.GetPortName(name, sizeof name);
  EXPECT_STREQ(name, "");
}

// The subordinate's highs are the reference's moved +1 h and halved; its lows moved -30 min
// and lowered 10 cm.
TEST_F(TideFixture, SubordinateFollowsReferenceThroughOffsets) {
  FixtureStation sub;
  sub.subordinate = true;
  sub.name = "Sub";
  sub.latitude = 60.5;
  sub.longitude = 11.0;
  sub.reference = 0;
  sub.highTimeAdd = 100;
  sub.lowTimeAdd = -30;
  sub.highMultiply = 0.5;
  sub.lowAdd = -0.1;
  Load({Reference(), sub});
  ASSERT_EQ(TD_GetNumPorts(), 2);

  TideWave ref(3595, 645, nullptr, 0), w(3630, 660, nullptr, 0);
  ref.Calculate(0.06f, 5, 3, 2024);
  w.Calculate(0.06f, 5, 3, 2024);
  ASSERT_EQ(w.GetNumPoints(), 401);
  EXPECT_EQ(w.GetTimeZone(), -1);

  // Reference extremes by hand: highs where the argument is a whole turn.
  const tides::CivilDate d{2024, 3, 5};
  std::vector<double> highs, lows;
  for (double t = -3; t < 27; t += 0.001) {
    const double a = HandHeightCm(d, t - 0.001, 1, 100), b = HandHeightCm(d, t, 1, 100),
                 c = HandHeightCm(d, t + 0.001, 1, 100);
    if (b > a && b >= c) highs.push_back(t);
    if (b < a && b <= c) lows.push_back(t);
  }
  ASSERT_GE(highs.size(), 2u);
  ASSERT_GE(lows.size(), 2u);
  int maxIndex, minIndex;
  const float hi = w.GetMaxValue(maxIndex), lo = w.GetMinValue(minIndex);
  EXPECT_NEAR(hi, 365.0 * 0.5, 0.1);
  EXPECT_NEAR(lo, 35.0 - 10.0, 0.1);
  auto nearOneOf = [](double hour, const std::vector<double>& times, double shift) {
    double best = 1e9;
    for (double t : times) best = std::min(best, std::fabs(hour - (t + shift)));
    return best;
  };
  EXPECT_LE(nearOneOf(maxIndex * 0.06, highs, 1.0), 0.061);
  EXPECT_LE(nearOneOf(minIndex * 0.06, lows, -0.5), 0.061);
  // A smooth curve: no jumps between neighbouring points.
  for (int i = 1; i < w.GetNumPoints(); ++i) ASSERT_LT(std::fabs(w.GetPoint(i) - w.GetPoint(i - 1)), 6.0f) << i;
}

TEST_F(TideFixture, LoadFailsCleanlyAndKeepsPreviousData) {
  Load({Reference()});
  EXPECT_EQ(TD_GetNumPorts(), 1);
  EXPECT_EQ(TD_LoadDataFiles((dir_.path() + "/missing.tcd").c_str()), 1);
  EXPECT_EQ(TD_LoadDataFiles(""), 1);
  EXPECT_EQ(TD_LoadDataFiles(nullptr), 1);
  EXPECT_EQ(TD_GetNumPorts(), 1);

  // A folder: every .tcd file in it, in name order; other files ignored.
  tidetest::TempDir folder;
  FixtureStation b = Reference();
  b.name = "B";
  b.latitude = 10;
  ASSERT_TRUE(tidetest::WriteFixture(folder.path() + "/b.TCD", {b}));
  ASSERT_TRUE(tidetest::WriteFixture(folder.path() + "/a.tcd", {Reference()}));
  ASSERT_TRUE(tidetest::WriteFixture(folder.path() + "/c.txt", {b}));
  ASSERT_EQ(TD_LoadDataFiles(folder.path().c_str()), 0);
  ASSERT_EQ(TD_GetNumPorts(), 2);
  IndexFileStruct rec;
  TD_GetTidePoint(1, &rec);
  EXPECT_STREQ(rec.name, "B");

  TideWave kept(3595, 645, nullptr, 0);
  TD_DoneTides();
  EXPECT_EQ(TD_GetNumPorts(), 0);
  TD_DoneTides();  // twice is harmless
  kept.Calculate(0.06f, 5, 3, 2024);
  EXPECT_EQ(kept.GetNumPoints(), 401);
}

}  // namespace

namespace {

// A zone the system does not know: the file's meridian when it names one, else the nearest
// whole hour of longitude.
TEST_F(TideFixture, TimeZoneWithoutZoneDatabaseEntry) {
  struct Case { int zoneOffset; double lon; int expect; } cases[] = {
      {-500, -71.05, 5}, {100, 10.75, -1}, {0, 10.75, -1}, {0, -71.05, 5}, {0, 179.9, -12},
  };
  for (const auto& c : cases) {
    FixtureStation s = Reference("meters", c.zoneOffset);
    s.zone = ":No/Such_Zone";
    s.longitude = c.lon;
    Load({s});
    IndexFileStruct rec;
    ASSERT_EQ(TD_GetTidePoint(0, &rec), 0);
    TideWave w(rec.latitude, rec.longitude, nullptr, 0);
    EXPECT_EQ(w.GetTimeZone(), c.expect) << c.zoneOffset << " " << c.lon;
  }
}

}  // namespace

namespace {

// Sun times come in station standard time (CET for Oslo, so an hour before the summer clock):
// Oslo on midsummer day 2024 has sunrise 03:54 and sunset 22:44 CEST.
TEST_F(TideFixture, SunTimesInStationStandardTime) {
  FixtureStation polar = Reference();
  polar.name = "Longyearbyen";
  polar.latitude = 78.22;
  polar.longitude = 15.65;
  Load({Reference(), polar});
  TideWave oslo(3595, 645, nullptr, 0);
  oslo.Calculate(0.06f, 21, 6, 2024);
  TideTime rise, set, dawn, dusk;
  oslo.GetSunRize(rise);
  oslo.GetSunSet(set);
  oslo.GetBeginTwilight(dawn);
  oslo.GetEndTwilight(dusk);
  EXPECT_NEAR(rise.hour * 60 + rise.minute, 2 * 60 + 54, 2);
  EXPECT_NEAR(set.hour * 60 + set.minute, 21 * 60 + 44, 2);
  ASSERT_GE(dawn.hour, 0);
  ASSERT_GE(dusk.hour, 0);
  EXPECT_LT(dawn.hour * 60 + dawn.minute, rise.hour * 60 + rise.minute);
  EXPECT_GT(dusk.hour * 60 + dusk.minute, set.hour * 60 + set.minute);

  TideWave north(4693, 939, nullptr, 0);
  ASSERT_TRUE(north.HasStation());
  north.Calculate(0.06f, 21, 12, 2024);
  EXPECT_EQ(north.GetPredictionMonth(), 12);
  EXPECT_GT(north.GetPortLat(), 0);
  for (auto get : {&TideWave::GetSunRize, &TideWave::GetSunSet, &TideWave::GetBeginTwilight, &TideWave::GetEndTwilight}) {
    TideTime t{5, 5};
    (north.*get)(t);
    EXPECT_EQ(t.hour, -1);
  }
}

}  // namespace
