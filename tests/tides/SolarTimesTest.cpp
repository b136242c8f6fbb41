#include <gtest/gtest.h>

#include <cmath>

#include "platform/tides/CivilDate.h"
#include "platform/tides/SolarTimes.h"

namespace {

// Hours since 1970 UTC of local midnight, for a zone `zone` hours behind UTC... or ahead
// (UTC minus local standard time, as the tide library reports it).
double LocalMidnight(int year, int month, int day, int zone) {
  return static_cast<double>(tides::DaysFromCivil(year, month, day)) * 24.0 + zone;
}

// Meeus, Astronomical Algorithms, example 25.a (1992 October 13.0 TD): apparent longitude
// 199.90895, right ascension 13h13m31.4s, declination -7 deg 47' 06"; example 28.b: equation
// of time 13m42.7s.
TEST(SolarTimes, PositionMatchesPublishedExample) {
  const tides::SolarPosition p = tides::SolarPositionAt(2448908.5);
  EXPECT_NEAR(p.apparentLongitude, 199.90895, 0.001);
  EXPECT_NEAR(p.rightAscension, (13 + 13 / 60.0 + 31.4 / 3600.0) * 15.0, 2.0 / 240.0);
  EXPECT_NEAR(p.declination, -(7 + 47 / 60.0 + 6 / 3600.0), 5.0 / 3600.0);
  EXPECT_NEAR(p.equationOfTime, 13 + 42.7 / 60.0, 3.0 / 60.0);
}

// Almanac for Computers (1990), the worked sunrise: Wayne, New Jersey, 40.9 N 74.3 W,
// 25 June 1990, sunrise 9h26m UT (5:26 EDT, 4:26 EST).
TEST(SolarTimes, SunriseMatchesPublishedExample) {
  const tides::SunDay d = tides::SunDayAt(40.9, -74.3, LocalMidnight(1990, 6, 25, 5));
  EXPECT_NEAR(d.sunrise, 4 + 26 / 60.0, 1.0 / 60.0);
  EXPECT_LT(d.dawn, d.sunrise);
  EXPECT_GT(d.sunset, 19.0);
  EXPECT_GT(d.dusk, d.sunset);
}

TEST(SolarTimes, PolarDaysAndNights) {
  struct Case {
    const char* place;
    double lat, lon;
    int month, day;
    bool sunrise, twilight;
  } cases[] = {
      {"Longyearbyen, polar night", 78.22, 15.65, 12, 21, false, false},
      {"Tromso, polar night with civil twilight", 69.65, 18.96, 12, 21, false, true},
      {"Tromso, midnight sun", 69.65, 18.96, 6, 21, false, false},
      {"Trondheim, light night: sets, never below -6", 63.43, 10.40, 6, 21, true, false},
      {"Oslo, equinox", 59.91, 10.75, 3, 20, true, true},
      {"Cape Town, June", -33.92, 18.42, 6, 21, true, true},
      {"McMurdo, polar night in June", -77.85, 166.67, 6, 21, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.place);
    const tides::SunDay d = tides::SunDayAt(c.lat, c.lon, LocalMidnight(2024, c.month, c.day, -1));
    EXPECT_EQ(d.sunrise >= 0, c.sunrise);
    EXPECT_EQ(d.sunset >= 0, c.sunrise);
    EXPECT_EQ(d.dawn >= 0, c.twilight);
    EXPECT_EQ(d.dusk >= 0, c.twilight);
    if (c.sunrise && c.twilight) {
      EXPECT_LT(d.dawn, d.sunrise);
      EXPECT_LT(d.sunrise, d.sunset);
      EXPECT_LT(d.sunset, d.dusk);
    }
  }
}

}  // namespace
