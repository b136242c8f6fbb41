#pragma once
// Distances and bearings between chart positions, on a sphere on which one minute of arc is
// one nautical mile (great circles). IPC and DPC are inverses of each other: the point DPC
// gives at a bearing and distance is the one IPC measures back. Thread-safe.
#include "platform/chart/GeoTypes.h"

namespace chart {

inline constexpr double kEarthRadiusNm = 10800.0 / 3.141592653589793;  // 1 minute = 1 Nm
inline constexpr double kMetresPerNm = 1852.0;
inline constexpr double kEarthRadiusMetres = kEarthRadiusNm * kMetresPerNm;

// Distance in nautical miles and initial true bearing in radians, in (0, 2 pi] (due north
// is 2 pi), from a to b; both 0 for equal points. Correct across 180 degrees.
void IPC(const GeoPoint& a, const GeoPoint& b, double& distanceNm, double& bearingRad);
void IPC(const GeoPoint& a, const GeoPoint& b, float& distanceNm, float& bearingRad);
// The distance only.
double IPC(const GeoPoint& a, const GeoPoint& b);

// The point at a true bearing (radians) and a distance (nautical miles) from p along the
// great circle. A positive distance always moves the point by at least one chart unit, so
// that walks in small steps advance; a walk over a pole comes down its other side.
GeoPoint DPC(const GeoPoint& p, double bearingRad, double distanceNm);

}  // namespace chart
