#pragma once
// Basic position types of the chart engine. Chart units: 2^31 units are 180 degrees,
// x is longitude, y latitude. Window points are pixels of a chart view.
//
// Everything here is a pure computation and safe to call from any thread (the serial
// reader threads convert positions while the GUI thread draws).
#include <cstddef>
#include <cstdint>

namespace chart {

struct GeoPoint {
  int32_t x = 0;  // longitude
  int32_t y = 0;  // latitude
  friend bool operator==(const GeoPoint&, const GeoPoint&) = default;
};

// Minimum and maximum corner in chart units (x longitude, y latitude). A rectangle whose
// xmin is greater than its xmax runs east from xmin across the 180 degree meridian to xmax.
struct GeoRect {
  int32_t xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  friend bool operator==(const GeoRect&, const GeoRect&) = default;
};

struct Point {
  int32_t x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// Four int32 (x0, y0, x1, y1); in window coordinates (y up) top is the smaller y.
struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The whole world: (0x80000001, 0xC0000000) .. (0x7FFFFFFF, 0x40000000).
inline constexpr GeoRect kWorldRect{static_cast<int32_t>(0x80000001), static_cast<int32_t>(0xC0000000),
                                    0x7FFFFFFF, 0x40000000};

inline constexpr int32_t kMaxLatitude = 0x40000000;   // 90 degrees north
inline constexpr int32_t kMaxLongitude = 0x7FFFFFFF;  // just short of 180 degrees east
inline constexpr double kUnitsPerDegree = 2147483648.0 / 180.0;
inline constexpr double kDegreesPerUnit = 180.0 / 2147483648.0;  // 8.381903171539305e-8

// True when the rectangle has a non-negative latitude extent and lies on the chart (a
// rectangle across 180 degrees is valid).
bool IsValid(const GeoRect& r);
// True when p lies in r (edges included; across 180 degrees handled).
bool Contains(const GeoRect& r, const GeoPoint& p);

// The part of the world two rectangles share, as at most two ordinary rectangles (a
// rectangle across 180 degrees meeting another one can leave a piece on each side).
class GeoCover {
 public:
  static constexpr int kMaxRects = 4;
  int count() const { return count_; }
  bool empty() const { return count_ == 0; }
  explicit operator bool() const { return count_ != 0; }
  const GeoRect& operator[](int i) const { return rects_[i]; }
  const GeoRect* begin() const { return rects_; }
  const GeoRect* end() const { return rects_ + count_; }
  void clear() { count_ = 0; }
  void add(const GeoRect& r) {
    if (count_ < kMaxRects) rects_[count_++] = r;
  }

 private:
  GeoRect rects_[kMaxRects];
  int count_ = 0;
};

// Intersection; empty when the rectangles do not meet (touching edges meet).
GeoCover operator&(const GeoRect& a, const GeoRect& b);

// Nearest integer (halves away from zero), saturating at the int32 limits; NaN gives 0.
int32_t round(double v);
// v rounded to the given number of decimals (0: to the nearest whole number).
double round(double v, int decimals);

// Degrees to chart units, to the nearest unit (halves away from zero); +-180 and beyond
// saturate at +-0x7FFFFFFF instead of overflowing; NaN gives 0. Inline and without the
// library's rounding call: every coordinate of a cell passes through here at ingest.
inline int32_t deg2nrm(double degrees) {
  const double units = degrees * kUnitsPerDegree;
  if (units != units) return 0;  // NaN
  if (units >= 2147483647.0) return 0x7FFFFFFF;
  if (units <= -2147483647.0) return -0x7FFFFFFF;
  // Below 2^31 the truncated value and the remainder are exact, so this is round().
  int64_t n = static_cast<int64_t>(units);
  const double rest = units - static_cast<double>(n);
  if (rest >= 0.5) ++n;
  if (rest <= -0.5) --n;
  if (n >= 0x7FFFFFFF) return 0x7FFFFFFF;
  if (n <= -0x7FFFFFFF) return -0x7FFFFFFF;
  return static_cast<int32_t>(n);
}
// Radians to chart units, as deg2nrm.
int32_t rad2nrm(double radians);
inline double nrm2deg(int32_t units) { return units * kDegreesPerUnit; }
inline double nrm2rad(int32_t units) { return units * (3.141592653589793 / 2147483648.0); }

// Longitude difference b - a in chart units, the short way round (wraps at 180 degrees).
inline int32_t LonDelta(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(b) - static_cast<uint32_t>(a));
}

}  // namespace chart
