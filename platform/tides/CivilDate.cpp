/*
 * Converts dates to and from a signed day count by starting each year on 1 March, which puts the
 * leap day last; NormaliseDate goes through that count and back, so an overlong day rolls into
 * later months.
 */
#include "platform/tides/CivilDate.h"

namespace tides {

namespace {
// Rounds down where plain division truncates toward zero: -1 over 400 gives -1, so yoe stays in
// 0..399 for negative years.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
}  // namespace

// The era-based day count (400-year cycles of 146097 days) is exact for every year.
int64_t DaysFromCivil(int year, int month, int day) {
  int64_t y = static_cast<int64_t>(year) - (month <= 2 ? 1 : 0);
  const int64_t era = FloorDiv(y, 400);
  const int64_t yoe = y - era * 400;
  // March becomes 0 and February 11; for April, mp = 1 and (153 + 2) / 5 = 31, the days of March.
  const int64_t mp = (month + 9) % 12;
  const int64_t doy = (153 * mp + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

CivilDate CivilFromDays(int64_t days) {
  const int64_t z = days + 719468;
  const int64_t era = FloorDiv(z, 146097);
  const int64_t doe = z - era * 146097;
  // The corrections take out leap days: doe 1460 ends a four-year run, and 1459 / 365 keeps it in
  // year 3.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  CivilDate d;
  d.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  d.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  d.year = static_cast<int>(yoe + era * 400 + (d.month <= 2 ? 1 : 0));
  return d;
}

CivilDate NormaliseDate(int day, int month, int year) {
  // Month 0 gives m0 = -1, hence December of the year before.
  const int64_t m0 = static_cast<int64_t>(month) - 1;
  const int64_t y = static_cast<int64_t>(year) + FloorDiv(m0, 12);
  const int m = static_cast<int>(m0 - FloorDiv(m0, 12) * 12) + 1;
  return CivilFromDays(DaysFromCivil(static_cast<int>(y), m, 1) + (static_cast<int64_t>(day) - 1));
}

}  // namespace tides
