/*
 * Computes where the sun stands at a given instant and scans one day for the moments when its
 * altitude crosses the sunset and twilight thresholds. SunDayAt samples SunAltitude across the
 * day, which in turn asks SolarPositionAt for declination and equation of time. Nothing is kept
 * between calls, so the functions can run on several threads at once.
 */
#include "platform/tides/SolarTimes.h"

#include <cmath>
#include <initializer_list>

namespace tides {

namespace {

constexpr double kRad = M_PI / 180.0;

// fmod keeps the sign of its first argument, so a negative remainder is lifted by one turn: -30
// becomes 330.
double Wrap360(double deg) {
  double r = std::fmod(deg, 360.0);
  return r < 0 ? r + 360.0 : r;
}

// Sunrise and sunset: upper limb on the horizon with standard refraction (34') and the
// sun's semidiameter (16').
constexpr double kHorizon = -0.8333;
constexpr double kCivil = -6.0;

}  // namespace

SolarPosition SolarPositionAt(double jd) {
  // Centuries of 36525 days since noon on 1 January 2000, the variable of all the polynomials
  // below.
  const double t = (jd - 2451545.0) / 36525.0;
  const double l0 = Wrap360(280.46646 + t * (36000.76983 + t * 0.0003032));
  const double m = 357.52911 + t * (35999.05029 - t * 0.0001537);
  const double e = 0.016708634 - t * (0.000042037 + t * 0.0000001267);
  const double mr = m * kRad;
  const double c = std::sin(mr) * (1.914602 - t * (0.004817 + t * 0.000014)) +
                   std::sin(2 * mr) * (0.019993 - t * 0.000101) + std::sin(3 * mr) * 0.000289;
  const double trueLong = l0 + c;
  const double omega = (125.04 - 1934.136 * t) * kRad;
  const double lambda = trueLong - 0.00569 - 0.00478 * std::sin(omega);
  const double eps0 = 23.0 + (26.0 + (21.448 - t * (46.8150 + t * (0.00059 - t * 0.001813))) / 60.0) / 60.0;
  const double eps = (eps0 + 0.00256 * std::cos(omega)) * kRad;
  const double lr = lambda * kRad;

  SolarPosition p;
  p.apparentLongitude = Wrap360(lambda);
  p.rightAscension = Wrap360(std::atan2(std::cos(eps) * std::sin(lr), std::cos(lr)) / kRad);
  p.declination = std::asin(std::sin(eps) * std::sin(lr)) / kRad;
  const double y = std::tan(eps / 2) * std::tan(eps / 2);
  const double l0r = l0 * kRad;
  const double eot = y * std::sin(2 * l0r) - 2 * e * std::sin(mr) + 4 * e * y * std::sin(mr) * std::cos(2 * l0r) -
                     0.5 * y * y * std::sin(4 * l0r) - 1.25 * e * e * std::sin(2 * mr);
  // eot is in radians; the sun moves one degree of hour angle in four minutes.
  p.equationOfTime = 4.0 * eot / kRad;
  return p;
}

double SunAltitude(double latitude, double longitude, double hoursUtc) {
  const double jd = 2440587.5 + hoursUtc / 24.0;
  const SolarPosition p = SolarPositionAt(jd);
  // Before 1970 the remainder is negative, which shifts the hour angle by a whole turn and leaves
  // its cosine unchanged.
  const double utcMinutes = std::fmod(hoursUtc, 24.0) * 60.0;
  const double solarMinutes = utcMinutes + p.equationOfTime + 4.0 * longitude;
  const double hourAngle = (solarMinutes / 4.0 - 180.0) * kRad;
  const double lat = latitude * kRad, dec = p.declination * kRad;
  double s = std::sin(lat) * std::sin(dec) + std::cos(lat) * std::cos(dec) * std::cos(hourAngle);
  // Rounding can push the sine just past 1 near the zenith, where asin would return NaN.
  if (s > 1) s = 1;
  if (s < -1) s = -1;
  return std::asin(s) / kRad;
}

SunDay SunDayAt(double latitude, double longitude, double dayStart) {
  SunDay d;
  if (!std::isfinite(latitude) || !std::isfinite(longitude) || !std::isfinite(dayStart)) return d;
  constexpr int kSamples = 144;  // ten minutes apart
  constexpr double kStep = 24.0 / kSamples;
  auto alt = [&](double h) { return SunAltitude(latitude, longitude, dayStart + h); };
  // Bisection: lo stays on the side where the interval began, so the crossing remains between lo
  // and hi. 24 halvings shrink ten minutes to well under a millisecond.
  auto root = [&](double lo, double hi, double threshold) {
    const bool rising = alt(lo) < threshold;
    for (int i = 0; i < 24; ++i) {
      const double mid = 0.5 * (lo + hi);
      if ((alt(mid) < threshold) == rising) lo = mid; else hi = mid;
    }
    return 0.5 * (lo + hi);
  };
  double h0 = 0, a0 = alt(0);
  for (int i = 1; i <= kSamples; ++i) {
    const double h1 = i * kStep, a1 = alt(h1);
    for (double threshold : {kHorizon, kCivil}) {
      // An altitude equal to the threshold counts as above, so a crossing that falls on a sample
      // is reported by one interval, not two.
      const bool up = a0 < threshold && a1 >= threshold;
      const bool down = a0 >= threshold && a1 < threshold;
      if (!up && !down) continue;
      const double t = root(h0, h1, threshold);
      if (threshold == kHorizon) {
        // The first rise of the day is kept, while a later setting replaces an earlier one.
        if (up && d.sunrise < 0) d.sunrise = t;
        if (down) d.sunset = t;
      } else {
        if (up && d.dawn < 0) d.dawn = t;
        if (down) d.dusk = t;
      }
    }
    h0 = h1;
    a0 = a1;
  }
  return d;
}

}  // namespace tides
