/*
 * Checks the replaceable clock behind os::NowTime, the conversion from calendar time to UTC
 * seconds, and that setting the real clock fails without the privilege.
 */
#include "platform/os/Clock.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <string>

namespace {

TEST(Clock, InjectedClockGivesNowAndLocalTime) {
  // The former clock is kept and put back at the end, because the clock is shared by the whole
  // process.
  auto previous = os::SetClock(std::make_unique<os::FakeClock>(1700000000, 3600));
  EXPECT_EQ(os::NowTime(), 1700000000);
  struct tm t = os::NowTm(os::NowTime());
  EXPECT_EQ(t.tm_year, 123);  // 2023-11-14 22:13:20 UTC, shown at +1 h
  EXPECT_EQ(t.tm_mon, 10);
  EXPECT_EQ(t.tm_mday, 14);
  EXPECT_EQ(t.tm_hour, 23);
  EXPECT_EQ(t.tm_min, 13);
  auto& fake = static_cast<os::FakeClock&>(os::CurrentClock());
  EXPECT_TRUE(os::SetSystemTime({2024, 2, 29, 12, 0, 1, 0}));
  EXPECT_EQ(fake.setCount, 1);
  // The calendar time is taken as UTC: the one-hour offset of the fake clock does not enter the
  // result.
  EXPECT_EQ(os::NowTime(), 1709208001);
  os::SetClock(std::move(previous));
}

TEST(Clock, UtcSecondsOfCalendarTimes) {
  // The third case is one second past the signed 32-bit range. A result of -1 is ambiguous: it is
  // both the second before 1970 and the answer to month 13.
  struct Case { os::SystemTime t; long long s; } cases[] = {
      {{1970, 1, 1, 0, 0, 0, 0}, 0},
      {{2000, 3, 1, 0, 0, 0, 0}, 951868800},
      {{2038, 1, 19, 3, 14, 8, 0}, 2147483648LL},
      {{1969, 12, 31, 23, 59, 59, 0}, -1},
      {{2024, 13, 1, 0, 0, 0, 0}, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(os::UtcSeconds(c.t), c.s) << c.t.year << "-" << c.t.month;
}

// Tests bit 25, CAP_SYS_TIME, of the effective capability mask. An unreadable status file counts
// as not having it.
bool HasCapSysTime() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.compare(0, 7, "CapEff:") == 0) return (std::stoull(line.substr(7), nullptr, 16) >> 25) & 1;
  return false;
}

TEST(Clock, SettingTheSystemClockWithoutPrivilegeFailsQuietly) {
  // Never tried with the privilege: the test must not move a shared machine's clock.
  if (HasCapSysTime()) GTEST_SKIP() << "this process may set the clock";
  os::SystemClock clock;
  time_t before = ::time(nullptr);
  EXPECT_FALSE(clock.SetSystemTime({2001, 1, 1, 0, 0, 0, 0}));
  EXPECT_LT(std::abs(::time(nullptr) - before), 5);
}

}  // namespace
