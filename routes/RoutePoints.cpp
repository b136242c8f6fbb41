/*
 * Holds the loaded route's rows and works out range and bearing between two chart points.
 */
#include "routes/RoutePoints.h"

#include <cmath>

#include "navio/NavGeo.h"

TWaypoint RoutePoints[kRouteRows];
int32_t RoutePointCount;
int32_t ActiveRouteId;
uint8_t RouteActivationPending;

void RangeBearing(double& distance, double& bearing, chart::GeoPoint p1, chart::GeoPoint p2) {
  double lon1 = navgeo::UnitsToDeg(p1.x), lat1 = navgeo::UnitsToDeg(p1.y);
  double lon2 = navgeo::UnitsToDeg(p2.x), lat2 = navgeo::UnitsToDeg(p2.y);
  distance = chart::IPC(p1, p2);
  if (p1 == p2) return;
  // The reversed difference plus 180 gives 0 to 360: due east, atan2 yields -90, so the bearing is
  // 90.
  bearing = std::atan2((lon1 - lon2) * std::cos(lat2 * navgeo::kRadPerDeg), lat1 - lat2) * navgeo::kDegPerRad + 180.0;
}
