/*
 * Converts coordinate text to chart units and back, with 2^30 units to a quarter circle. _str2crd
 * hands the text to Match with one layout after another and scales the first full match; Match
 * walks text and layout together and takes numbers through ReadNumber. _crd2str goes the other way
 * with integer steps of the smallest printed minute fraction. No state is kept between calls.
 */
#include "platform/chart/CoordText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace chart {

const char* const _apszgpFormat[] = {" D M H", " D\xC2\xB0M' H", " D\xC2\xB0M H", " F H", " D M", " F", nullptr};

namespace {

struct Parsed {
  bool negative = false;
  double degrees = 0;
};

void SkipBlanks(const char*& s) {
  while (*s == ' ' || *s == '\t') ++s;
}

// Reads digits (and with allowFraction a '.' and more digits) in the C locale.
bool ReadNumber(const char*& s, int maxIntDigits, bool allowFraction, double* out) {
  // With a limit of two digits, 5930 yields 59 and leaves 30 for the minutes; a limit of 0 or less
  // means none. s moves on only after success.
  const char* p = s;
  double v = 0;
  int digits = 0;
  while (std::isdigit(static_cast<unsigned char>(*p))) {
    if (maxIntDigits > 0 && digits == maxIntDigits) break;
    v = v * 10 + (*p - '0');
    ++p;
    ++digits;
  }
  if (digits == 0) return false;
  if (allowFraction && *p == '.') {
    ++p;
    double scale = 0.1;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
      v += (*p - '0') * scale;
      scale *= 0.1;
      ++p;
    }
  }
  s = p;
  *out = v;
  return true;
}

bool Match(const char* text, const char* layout, char pos, char neg, int degreeDigits, int minutesPerDegree,
           int minuteScale, Parsed* out) {
  const char* s = text;
  Parsed r;
  bool signSeen = false;
  double deg = 0, min = 0;
  for (const char* f = layout; *f; ++f) {
    switch (*f) {
      case ' ':
        SkipBlanks(s);
        // A sign is accepted just at the first blank of the layout, before the degrees.
        if (!signSeen && (*s == '-' || *s == '+')) {
          r.negative = *s == '-';
          ++s;
          SkipBlanks(s);
        }
        signSeen = true;
        break;
      case 'D':
        if (!ReadNumber(s, degreeDigits, false, &deg)) return false;
        break;
      case 'F':
        if (!ReadNumber(s, degreeDigits, true, &deg)) return false;
        break;
      case 'M':
        if (!ReadNumber(s, 2, true, &min)) return false;
        // Rounds to the fraction that counts: 30.126 at scale 100 becomes 30.13.
        if (minuteScale > 0) min = std::floor(min * minuteScale + 0.5) / minuteScale;
        if (!(min < minutesPerDegree)) return false;
        break;
      case 'H': {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(*s)));
        if (c == pos) {
        } else if (c == neg) {
          // The letter flips a sign already read, so -10 00W is positive.
          r.negative = !r.negative;
        } else {
          return false;
        }
        ++s;
        break;
      }
      default: {
        const size_t n = 1;
        if (std::strncmp(s, f, n) != 0) return false;
        s += n;
      }
    }
  }
  SkipBlanks(s);
  // Leftover text rejects the layout, which lets a later one try.
  if (*s != '\0') return false;
  r.degrees = deg + (minutesPerDegree > 0 ? min / minutesPerDegree : 0);
  *out = r;
  return true;
}

}  // namespace

int _str2crd(const char* text, const char* const* formats, uint16_t hemispheres, uint32_t range, int degreeDigits,
             int degreesPerQuarter, int minutesPerDegree, int minuteScale, int32_t* value) {
  if (!text || !value || degreesPerQuarter <= 0 || range == 0) return 0;
  if (!formats) formats = _apszgpFormat;
  const char pos = static_cast<char>(std::toupper(hemispheres >> 8));
  const char neg = static_cast<char>(std::toupper(hemispheres & 0xFF));
  for (const char* const* f = formats; *f; ++f) {
    Parsed p;
    if (!Match(text, *f, pos, neg, degreeDigits, minutesPerDegree, minuteScale, &p)) continue;
    const double unitsPerDegree = 1073741824.0 / degreesPerQuarter;
    // The longitude range 0x80000000 does not fit int32_t, so 180 degrees is held to 2147483647
    // and 180W gives -2147483647.
    const double limit = std::min<double>(range, 2147483647.0);
    double units = std::round(p.degrees * unitsPerDegree);
    if (units > limit) units = limit;  // beyond the range saturates rather than wraps
    *value = static_cast<int32_t>(p.negative ? -units : units);
    return 1;
  }
  return 0;
}

int _crd2str(char* out, size_t size, int32_t value, const char* const* /*formats*/, uint16_t hemispheres,
             uint32_t /*range*/, int degreeDigits, int degreesPerQuarter, int minutesPerDegree, int minuteScale) {
  if (!out || size == 0) return 0;
  if (degreesPerQuarter <= 0 || minutesPerDegree <= 0) {
    out[0] = '\0';
    return 0;
  }
  if (minuteScale <= 0) minuteScale = 1;
  int decimals = 0;
  for (int s = minuteScale; s >= 10; s /= 10) ++decimals;
  const double unitsPerDegree = 1073741824.0 / degreesPerQuarter;
  const double mag = std::fabs(static_cast<double>(value));
  // Whole steps of the last minute decimal, rounded once, so that 59.999' never prints as 60'.
  const long long steps = std::llround(mag / unitsPerDegree * minutesPerDegree * minuteScale);
  // For 59.5 degrees at 60 minutes and scale 100, steps is 357000 and perDegree 6000, giving deg
  // 59 and rest 3000, printed as 30.00.
  const long long perDegree = static_cast<long long>(minutesPerDegree) * minuteScale;
  const long long deg = steps / perDegree;
  const long long rest = steps % perDegree;
  // A negative value too small to make one step prints as zero with the positive letter.
  const char letter = static_cast<char>(value < 0 && steps != 0 ? (hemispheres & 0xFF) : (hemispheres >> 8));
  int n;
  if (decimals > 0) {
    n = std::snprintf(out, size, "%*lld %02lld.%0*lld%c", degreeDigits, deg, rest / minuteScale, decimals,
                      rest % minuteScale, letter);
  } else {
    n = std::snprintf(out, size, "%*lld %02lld%c", degreeDigits, deg, rest, letter);
  }
  if (n < 0) {
    out[0] = '\0';
    return 0;
  }
  // snprintf returns the length it wanted, so a cut text is reported as size - 1.
  return std::min<int>(n, static_cast<int>(size) - 1);
}

}  // namespace chart
