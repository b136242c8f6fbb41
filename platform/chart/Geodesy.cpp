#include "platform/chart/Geodesy.h"

#include <algorithm>
#include <cmath>

namespace chart {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 2.0 * kPi;

double LatRad(int32_t y) { return nrm2rad(y); }

}  // namespace

void IPC(const GeoPoint& a, const GeoPoint& b, double& distanceNm, double& bearingRad) {
  if (a == b) {
    distanceNm = 0;
    bearingRad = 0;
    return;
  }
  const double lat1 = LatRad(a.y), lat2 = LatRad(b.y);
  // The longitude difference the short way round, so that 179E to 179W is 2 degrees.
  const double dlon = nrm2rad(LonDelta(a.x, b.x));
  const double dlat = lat2 - lat1;
  // Haversine: exact to the millimetre over a few metres, where the cosine rule is not.
  const double h = std::sin(dlat / 2) * std::sin(dlat / 2) +
                   std::cos(lat1) * std::cos(lat2) * std::sin(dlon / 2) * std::sin(dlon / 2);
  const double c = 2.0 * std::atan2(std::sqrt(h), std::sqrt(std::max(0.0, 1.0 - h)));
  distanceNm = c * kEarthRadiusNm;
  double brg = std::atan2(std::sin(dlon) * std::cos(lat2),
                          std::cos(lat1) * std::sin(lat2) - std::sin(lat1) * std::cos(lat2) * std::cos(dlon));
  // Bearings lie in (0, 2 pi]: due north is 2 pi, as the program's own bearings are 360.
  if (brg <= 0) brg += kTwoPi;
  bearingRad = brg;
}

void IPC(const GeoPoint& a, const GeoPoint& b, float& distanceNm, float& bearingRad) {
  double d, brg;
  IPC(a, b, d, brg);
  distanceNm = static_cast<float>(d);
  bearingRad = static_cast<float>(brg);
}

double IPC(const GeoPoint& a, const GeoPoint& b) {
  double d, brg;
  IPC(a, b, d, brg);
  return d;
}

GeoPoint DPC(const GeoPoint& p, double bearingRad, double distanceNm) {
  if (!std::isfinite(bearingRad) || !std::isfinite(distanceNm) || distanceNm == 0) return p;
  const double lat1 = LatRad(p.y);
  const double lon1 = nrm2rad(p.x);
  const double d = distanceNm / kEarthRadiusNm;
  const double sinLat2 = std::sin(lat1) * std::cos(d) + std::cos(lat1) * std::sin(d) * std::cos(bearingRad);
  const double lat2 = std::asin(std::clamp(sinLat2, -1.0, 1.0));
  const double lon2 = lon1 + std::atan2(std::sin(bearingRad) * std::sin(d) * std::cos(lat1),
                                        std::cos(d) - std::sin(lat1) * sinLat2);
  GeoPoint q;
  q.y = std::clamp(deg2nrm(lat2 * 180.0 / kPi), -kMaxLatitude, kMaxLatitude);
  // Longitude wraps through 180 degrees: the chart-unit value wraps the same way.
  double lonDeg = std::remainder(lon2 * 180.0 / kPi, 360.0);
  q.x = deg2nrm(lonDeg);
  if (q == p && distanceNm > 0) {
    // A step shorter than one chart unit still moves: walks in small steps must advance.
    const double n = std::cos(bearingRad), e = std::sin(bearingRad);
    if (std::fabs(n) >= std::fabs(e)) {
      const int32_t step = n >= 0 ? 1 : -1;
      q.y = std::clamp(p.y + step, -kMaxLatitude, kMaxLatitude);
      if (q.y == p.y) q.x = static_cast<int32_t>(static_cast<uint32_t>(p.x) + (e >= 0 ? 1u : 0xFFFFFFFFu));
    } else {
      q.x = static_cast<int32_t>(static_cast<uint32_t>(p.x) + (e >= 0 ? 1u : 0xFFFFFFFFu));
    }
  }
  return q;
}

}  // namespace chart
