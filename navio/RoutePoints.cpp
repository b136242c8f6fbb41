#include "navio/RoutePoints.h"

#include <cmath>

#include "platform/chart/Geodesy.h"

TWaypoint RoutePoints[kRouteRows];
int32_t RoutePointCount;
std::atomic<int32_t> ActiveRouteId{0};
std::atomic<uint8_t> RouteActivationPending{0};
uint8_t RouteReloadPending;

namespace {
constexpr double kDegPerUnit = 8.381903171539305e-8;
constexpr double kRadPerDeg = 0.017453292519943295;
constexpr double kDegPerRad = 57.29577951308232;
}  // namespace

void RangeBearing(double& distance, double& bearing, chart::GeoPoint p1, chart::GeoPoint p2) {
  distance = chart::IPC(p1, p2);
  if (p1 == p2) return;
  const double lat1 = p1.y * kDegPerUnit, lat2 = p2.y * kDegPerUnit;
  // The longitude difference the short way round: a leg from 179E to 179W runs east over
  // 2 degrees, not west over 358.
  const double lonDiff = chart::LonDelta(p2.x, p1.x) * kDegPerUnit;  // lon1 - lon2
  bearing = std::atan2(lonDiff * std::cos(lat2 * kRadPerDeg), lat1 - lat2) * kDegPerRad + 180.0;
}
