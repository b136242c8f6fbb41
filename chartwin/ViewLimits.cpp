/*
 * Turns the corners of a view into whole store units for the place-name library, and widens those
 * limits for the object walk.
 */
#include "chartwin/ViewLimits.h"

#include <algorithm>
#include <cmath>

namespace chartwin {

int32_t ChartUnitsToStore(int32_t units) {
  // Truncation is towards zero: 1000000 units give 50291.4, stored as 50291, and -1000000 give
  // -50291.
  return static_cast<int32_t>(std::trunc(double(units) * 8.381903171539305e-8 * 600000));
}

TViewLimits ViewLimitsFrom(chart::GeoPoint topLeft, chart::GeoPoint bottomRight) {
  TViewLimits v;
  v.North = ChartUnitsToStore(topLeft.y);
  v.South = ChartUnitsToStore(bottomRight.y);
  v.East = ChartUnitsToStore(bottomRight.x);
  v.West = ChartUnitsToStore(topLeft.x);
  return v;
}

TViewLimits WidenViewLimits(TViewLimits v) {
  v.North += 2400000;
  v.South -= 2400000;
  v.East += 4800000;
  v.West -= 4800000;
  return v;
}

int32_t PlaceNameScaleValue(double displayScale, double zoomFactor) {
  const double v = std::trunc(displayScale * zoomFactor * 2.5);
  // The negated test also catches NaN, whose conversion to int32_t would be undefined.
  if (!(v > -2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(std::min(v, 2147483647.0));
}

}  // namespace chartwin
