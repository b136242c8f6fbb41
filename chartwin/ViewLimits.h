#pragma once
// The extent of the last new view in store units (1/600000 degree), for the stored-object
// walk and the place-name library.
#include <cstdint>

#include "platform/chart/GeoTypes.h"

struct TViewLimits {
  int32_t North = 0, South = 0, East = 0, West = 0;
};

namespace chartwin {

// trunc(units * 8.381903171539305e-8 * 600000)
int32_t ChartUnitsToStore(int32_t units);

// North and west from the client's top-left corner, south and east from its bottom-right.
TViewLimits ViewLimitsFrom(chart::GeoPoint topLeft, chart::GeoPoint bottomRight);

// The walk selects objects a little outside the view: 4 degrees north and south, 8 east and west.
TViewLimits WidenViewLimits(TViewLimits v);

// The scale value handed with the extent to the place-name library.
int32_t PlaceNameScaleValue(double displayScale, double zoomFactor);

}  // namespace chartwin
