/*
 * Tests and intersects chart rectangles and rounds numbers to integers or decimals. The
 * intersection cuts each rectangle that runs across 180 degrees into two ordinary halves, so that
 * plain minimum and maximum comparisons suffice, and collects the overlaps in a GeoCover. Nothing
 * is kept between calls.
 */
#include "platform/chart/GeoTypes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace chart {

namespace {

// An ordinary rectangle or, across 180 degrees, its two ordinary halves.
int Pieces(const GeoRect& r, GeoRect out[2]) {
  if (r.xmin <= r.xmax) {
    out[0] = r;
    return 1;
  }
  out[0] = {r.xmin, r.ymin, std::numeric_limits<int32_t>::max(), r.ymax};
  out[1] = {std::numeric_limits<int32_t>::min(), r.ymin, r.xmax, r.ymax};
  return 2;
}

// Casting a double outside the int32 range is undefined in C++, so the limits are tested before
// the cast: 3e9 gives 2147483647.
int32_t SaturateToInt32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

}  // namespace

bool IsValid(const GeoRect& r) {
  return r.ymin <= r.ymax && r.ymin >= -kMaxLatitude && r.ymax <= kMaxLatitude;
}

bool Contains(const GeoRect& r, const GeoPoint& p) {
  if (p.y < r.ymin || p.y > r.ymax) return false;
  if (r.xmin <= r.xmax) return p.x >= r.xmin && p.x <= r.xmax;
  // With xmin at 170E and xmax at 170W, 175E passes the first test and 175W the second.
  return p.x >= r.xmin || p.x <= r.xmax;
}

GeoCover operator&(const GeoRect& a, const GeoRect& b) {
  GeoCover cover;
  if (a.ymin > a.ymax || b.ymin > b.ymax) return cover;
  GeoRect pa[2], pb[2];
  const int na = Pieces(a, pa), nb = Pieces(b, pb);
  for (int i = 0; i < na; ++i) {
    for (int j = 0; j < nb; ++j) {
      GeoRect r{std::max(pa[i].xmin, pb[j].xmin), std::max(pa[i].ymin, pb[j].ymin),
                std::min(pa[i].xmax, pb[j].xmax), std::min(pa[i].ymax, pb[j].ymax)};
      // Touching rectangles pass too and leave a piece of zero width or height.
      if (r.xmin <= r.xmax && r.ymin <= r.ymax) cover.add(r);
    }
  }
  return cover;
}

int32_t round(double v) {
  if (std::isnan(v)) return 0;
  return SaturateToInt32(std::round(v));
}

double round(double v, int decimals) {
  if (!std::isfinite(v)) return v;
  const double f = std::pow(10.0, decimals);
  return std::round(v * f) / f;
}

int32_t rad2nrm(double radians) {
  return deg2nrm(radians * (180.0 / 3.141592653589793));
}

}  // namespace chart
