/*
 * Checks the calendar and time-zone arithmetic under the tide code: day counts from 1970-01-01
 * converted both ways, and standard-time hours taken from POSIX rules or installed zones.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/tides/CivilDate.h"
#include "platform/tides/StationZone.h"

namespace {

TEST(CivilDate, DayCountRoundTripsAcrossCenturies) {
  EXPECT_EQ(tides::DaysFromCivil(1970, 1, 1), 0);
  EXPECT_EQ(tides::DaysFromCivil(2000, 3, 1), 11017);
  EXPECT_EQ(tides::DaysFromCivil(0, 1, 1), -719528);
  // The range begins before year 0, so negative years are covered too; the step of 997 days lands
  // on varied months and days.
  for (int64_t day = -800000; day < 3000000; day += 997) {
    const tides::CivilDate d = tides::CivilFromDays(day);
    ASSERT_EQ(tides::DaysFromCivil(d.year, d.month, d.day), day);
  }
}

TEST(StationZone, StandardPartOfPosixRule) {
  // Hours follow the POSIX sign, positive west of Greenwich. The half-hour rule -5:30 is expected
  // as -6, rounded down; a missing offset, an unclosed bracket or 99 hours gives no value.
  struct Case { const char* rule; std::optional<int> hours; } cases[] = {
      {"CET-1CEST,M3.5.0,M10.5.0/3", -1}, {"EST5EDT,M3.2.0,M11.1.0", 5}, {"UTC0", 0},
      {"<+0530>-5:30", -6},               {"<-03>3", 3},                 {"HST10", 10},
      {"NZST-12NZDT,M9.5.0,M4.1.0/3", -12}, {"", std::nullopt},         {"X1", std::nullopt},
      {"CET", std::nullopt},              {"<+05", std::nullopt},        {"ABC99", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(tides::StandardHoursFromPosixRule(c.rule), c.hours) << c.rule;
}

TEST(StationZone, ReadsInstalledZonesAndRefusesPaths) {
  // These refusals come before the skip, as they need no zone database.
  EXPECT_EQ(tides::StandardZoneHours("../../etc/passwd"), std::nullopt);
  EXPECT_EQ(tides::StandardZoneHours("/etc/localtime"), std::nullopt);
  EXPECT_EQ(tides::StandardZoneHours(":No/Such_Zone"), std::nullopt);
  if (!std::filesystem::exists("/usr/share/zoneinfo/Europe/Oslo")) GTEST_SKIP() << "no zone database";
  EXPECT_EQ(tides::StandardZoneHours(":Europe/Oslo"), -1);
  EXPECT_EQ(tides::StandardZoneHours(":America/New_York"), 5);
  EXPECT_EQ(tides::StandardZoneHours("Pacific/Honolulu"), 10);
}

}  // namespace
