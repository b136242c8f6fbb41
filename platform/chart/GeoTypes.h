#pragma once
// Basic position types of the chart engine. Chart units: 2^31 units are 180 degrees,
// x is longitude, y latitude. Window points are pixels of a chart view.
#include <cstdint>

namespace chart {

struct GeoPoint {
  int32_t x = 0;  // longitude
  int32_t y = 0;  // latitude
  friend bool operator==(const GeoPoint&, const GeoPoint&) = default;
};

// Minimum and maximum corner in chart units (x longitude, y latitude).
struct GeoRect {
  int32_t xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  friend bool operator==(const GeoRect&, const GeoRect&) = default;
};

struct Point {
  int32_t x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The whole world: (0x80000001, 0xC0000000) .. (0x7FFFFFFF, 0x40000000).
inline constexpr GeoRect kWorldRect{static_cast<int32_t>(0x80000001), static_cast<int32_t>(0xC0000000),
                                    0x7FFFFFFF, 0x40000000};

}  // namespace chart
