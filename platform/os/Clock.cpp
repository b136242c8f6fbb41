/*
 * Routes time queries and system clock changes through one process-wide Clock held in Slot(). The
 * free functions forward to whichever clock is installed, and SetClock swaps it. Both clocks turn
 * a calendar time into seconds with UtcSeconds and refuse a negative result.
 */
#include "platform/os/Clock.h"

#include <time.h>

#include <atomic>

namespace os {
namespace {

// Built on first call, so use during static initialisation still finds a clock.
std::unique_ptr<Clock>& Slot() {
  static std::unique_ptr<Clock> clock = std::make_unique<SystemClock>();
  return clock;
}

// Years start in March here, which puts the leap day last. For 1970-03-01, era is 4, yoe 370, doy
// 0 and doe 135139, giving day 59 after 1970-01-01.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

}  // namespace

long long UtcSeconds(const SystemTime& t) {
  if (t.year < 1970 || t.year > 2105 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour < 0 ||
      t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 60)
    return -1;
  return DaysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day)) * 86400LL +
         t.hour * 3600LL + t.minute * 60LL + t.second;
}

time_t SystemClock::Now() { return ::time(nullptr); }

struct tm SystemClock::LocalTime(time_t t) {
  struct tm out{};
  ::localtime_r(&t, &out);
  return out;
}

bool SystemClock::SetSystemTime(const SystemTime& utc) {
  long long s = UtcSeconds(utc);
  if (s < 0) return false;
  timespec ts{static_cast<time_t>(s), static_cast<long>(utc.milliseconds % 1000) * 1000000L};
  return ::clock_settime(CLOCK_REALTIME, &ts) == 0;  // EPERM without CAP_SYS_TIME
}

struct tm FakeClock::LocalTime(time_t t) {
  time_t shifted = t + offset_;
  struct tm out{};
  ::gmtime_r(&shifted, &out);
  return out;
}

// The request is recorded before the refusal check, so refused ones count too; milliseconds never
// reach now_.
bool FakeClock::SetSystemTime(const SystemTime& utc) {
  ++setCount;
  lastSet = utc;
  long long s = UtcSeconds(utc);
  if (refuseSet || s < 0) return false;
  now_ = static_cast<time_t>(s);
  return true;
}

Clock& CurrentClock() { return *Slot(); }

std::unique_ptr<Clock> SetClock(std::unique_ptr<Clock> clock) {
  std::unique_ptr<Clock> previous = std::move(Slot());
  // The move above left the slot null, and CurrentClock dereferences it unchecked, so it must be
  // refilled here.
  Slot() = clock ? std::move(clock) : std::make_unique<SystemClock>();
  return previous;
}

time_t NowTime() { return CurrentClock().Now(); }
struct tm NowTm(time_t t) { return CurrentClock().LocalTime(t); }
bool SetSystemTime(const SystemTime& utc) { return CurrentClock().SetSystemTime(utc); }

}  // namespace os
