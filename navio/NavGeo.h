#pragma once
// Angle constants and the chart-unit conversion the navigation inputs share; distances and
// points at a distance come from the chart engine's geodesy.
#include <cstdint>

#include "platform/chart/Geodesy.h"
#include "platform/chart/GeoTypes.h"

namespace navgeo {

inline constexpr double kDegPerUnit = 8.381903171539305e-8;
inline constexpr double kRadPerDeg = 0.017453292519943295;
inline constexpr double kDegPerRad = 57.29577951308232;

inline double UnitsToDeg(int32_t units) { return units * kDegPerUnit; }

}  // namespace navgeo
