#pragma once
// Wall-clock time through a replaceable clock, so that tests can fix "now" and the time
// zone, and setting the system clock (the program sets it from GPS time).
#include <ctime>
#include <memory>

namespace os {

struct SystemTime {  // UTC, like the Windows SYSTEMTIME the callers fill
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0, milliseconds = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual time_t Now() = 0;
  virtual struct tm LocalTime(time_t t) = 0;
  // False when refused; a refused request changes nothing and is not reported.
  virtual bool SetSystemTime(const SystemTime& utc) = 0;
};

// The real clock: time(), localtime_r() and clock_settime(), which needs CAP_SYS_TIME.
class SystemClock : public Clock {
 public:
  time_t Now() override;
  struct tm LocalTime(time_t t) override;
  bool SetSystemTime(const SystemTime& utc) override;
};

// A fixed clock for tests: Now() is what was set; local time is UTC plus an offset; set
// requests are recorded and move Now().
class FakeClock : public Clock {
 public:
  explicit FakeClock(time_t now = 0, int utcOffsetSeconds = 0) : now_(now), offset_(utcOffsetSeconds) {}
  time_t Now() override { return now_; }
  struct tm LocalTime(time_t t) override;
  bool SetSystemTime(const SystemTime& utc) override;
  void SetNow(time_t t) { now_ = t; }
  int setCount = 0;
  SystemTime lastSet;
  bool refuseSet = false;

 private:
  time_t now_;
  int offset_;
};

// The clock in use; SystemClock until a test installs another. Returns the previous one.
Clock& CurrentClock();
std::unique_ptr<Clock> SetClock(std::unique_ptr<Clock> clock);  // null restores SystemClock

time_t NowTime();
struct tm NowTm(time_t t);
bool SetSystemTime(const SystemTime& utc);

// Seconds since 1970 of a UTC calendar time; -1 for a date outside 1970..2105.
long long UtcSeconds(const SystemTime& utc);

}  // namespace os
