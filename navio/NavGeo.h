#pragma once
// Position arithmetic in chart units (2^31 units = 180 degrees) for the navigation inputs:
// degrees to units, distance in nautical miles and the point at a bearing and distance,
// on the sphere of one minute of arc per nautical mile.
#include <cmath>
#include <cstdint>

#include "platform/chart/GeoTypes.h"

namespace navgeo {

inline constexpr double kDegPerUnit = 8.381903171539305e-8;
inline constexpr double kRadPerDeg = 0.017453292519943295;
inline constexpr double kDegPerRad = 57.29577951308232;

// Saturates instead of overflowing; NaN gives 0.
inline int32_t DegToUnits(double degrees) {
  if (!std::isfinite(degrees)) return degrees > 0 ? INT32_MAX : (degrees < 0 ? -INT32_MAX : 0);
  double u = std::round(degrees / kDegPerUnit);
  if (u >= 2147483647.0) return INT32_MAX;
  if (u <= -2147483647.0) return -INT32_MAX;
  return static_cast<int32_t>(u);
}

inline double UnitsToDeg(int32_t units) { return units * kDegPerUnit; }

inline double DistanceNm(chart::GeoPoint a, chart::GeoPoint b) {
  double lat1 = UnitsToDeg(a.y) * kRadPerDeg, lat2 = UnitsToDeg(b.y) * kRadPerDeg;
  double dlat = lat2 - lat1;
  double dlon = (UnitsToDeg(b.x) - UnitsToDeg(a.x)) * kRadPerDeg;
  double h = std::sin(dlat / 2) * std::sin(dlat / 2) +
             std::cos(lat1) * std::cos(lat2) * std::sin(dlon / 2) * std::sin(dlon / 2);
  double c = 2 * std::atan2(std::sqrt(h), std::sqrt(std::fmax(0.0, 1 - h)));
  return c * kDegPerRad * 60.0;
}

inline chart::GeoPoint PointAt(chart::GeoPoint from, double bearingRad, double distanceNm) {
  double lat1 = UnitsToDeg(from.y) * kRadPerDeg, lon1 = UnitsToDeg(from.x) * kRadPerDeg;
  double d = distanceNm / 60.0 * kRadPerDeg;
  double lat2 = std::asin(std::sin(lat1) * std::cos(d) + std::cos(lat1) * std::sin(d) * std::cos(bearingRad));
  double lon2 = lon1 + std::atan2(std::sin(bearingRad) * std::sin(d) * std::cos(lat1),
                                  std::cos(d) - std::sin(lat1) * std::sin(lat2));
  double lonDeg = lon2 * kDegPerRad;
  if (lonDeg > 180.0) lonDeg -= 360.0;
  if (lonDeg < -180.0) lonDeg += 360.0;
  return {DegToUnits(lonDeg), DegToUnits(lat2 * kDegPerRad)};
}

}  // namespace navgeo
