/*
 * Works out scale, centre, azimuth and window sizes for the chart window from values passed in,
 * keeping nothing between calls. Both azimuth functions ask ViewMayRotate first and give 0 degrees
 * when it refuses, so the conditions for turning live in one place. FitCentreLatitude reaches the
 * map only through the callback it is handed.
 */
#include "chartwin/ChartViewRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace chartwin {

double ClampChartScale(double scale) {
  // Negated because NaN fails every ordering test: scale < kMinChartScale would let NaN through.
  if (!(scale >= kMinChartScale)) return kMinChartScale;
  if (scale > kMaxChartScale) return kMaxChartScale;
  return scale;
}

bool ComputeNorthUp(bool courseUp, bool radarMode, char radarRotation) {
  return !(courseUp || (radarMode && radarRotation != 'N'));
}

int32_t ClampCentreLatitude(int32_t y) {
  if (y < -kLatitudeLimit) return -kLatitudeLimit;
  if (y > kLatitudeLimit) return kLatitudeLimit;
  return y;
}

bool ViewMayRotate(const RotationInputs& in) {
  return in.DrawingMainView && !in.NorthUp && in.FollowShip && in.ChartBand > 2;
}

std::optional<double> ScaleChangeAzimuthDegrees(const RotationInputs& in) {
  if (!ViewMayRotate(in)) return 0.0;
  // Course-up is tested before the radar letter and so wins when both are set. At 1 knot or less
  // the steering heading replaces COG, which is erratic for a nearly stationary ship.
  if (in.CourseUp) return in.Sog > 1.0 ? in.Cog : in.SteeringHeading;
  if (in.RadarRotation == 'C') return in.RadarCourseUpHeading;
  if (in.RadarRotation == 'H') return in.SteeringHeading;
  return std::nullopt;
}

double RecentreAzimuthDegrees(const RotationInputs& in) {
  if (!ViewMayRotate(in)) return 0.0;
  if (!in.RadarMode || in.RadarRotation == 'C') return in.Cog;
  if (in.RadarRotation == 'H') return in.SteeringHeading;
  return 0.0;
}

const char* ZoomText(double zoomFactor) {
  struct Entry {
    double zoom;
    const char* text;
  };
  static constexpr Entry kTexts[] = {{1, "x 1"},  {2, "x 2"},   {4, "x 4"},     {0.5, "x 1/2"}, {8, "x 8"},
                                     {16, "x 16"}, {0.25, "x 1/4"}, {32, "x 32"}, {64, "x 64"}};
  // Exact comparison works because the nine factors are powers of two, which a double holds
  // without rounding.
  for (const auto& e : kTexts)
    if (e.zoom == zoomFactor) return e.text;
  return "";
}

chart::Point LookAheadWindowPoint(chart::Point own, double cogDegrees, float viewAzimuthRadians, int lookAheadMargin,
                                  int clientWidth, int clientHeight, float ratio, bool northUp) {
  // The course relative to the view's own rotation, in radians; sine then goes to x and cosine to
  // y, so y counts upwards.
  const double a = cogDegrees * 0.017453292519943295 - static_cast<double>(viewAzimuthRadians);
  const double n = lookAheadMargin + 10;
  // A height of 800, ratio 1 and margin 40 give n = 50 and a lead of 160.
  const double ry = std::trunc(clientHeight * static_cast<double>(ratio) * n * 0.004);
  // A turned view takes both radii from the height, so the lead is equally long in every
  // direction.
  const double rx = northUp ? std::trunc(clientWidth * static_cast<double>(ratio) * n * 0.004) : ry;
  auto clamp = [](double v) {
    // Also catches NaN; casting a double outside the int32_t range is undefined.
    if (!(v > std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (v >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
  };
  return {clamp(own.x + std::trunc(std::sin(a) * rx)), clamp(own.y + std::trunc(std::cos(a) * ry))};
}

bool LookAheadFromView(chart::Point own, int clientWidth, int clientHeight) {
  return std::abs(int64_t{own.x}) <= clientWidth && std::abs(int64_t{own.y}) <= clientHeight;
}

chart::GeoPoint FitCentreLatitude(chart::GeoPoint p, const LatitudeExtentFn& extent, int maxPasses) {
  for (int pass = 0; pass < maxPasses; ++pass) {
    const auto edges = extent(p);
    if (!edges) return p;
    const auto [south, north] = *edges;
    // An edge 1000 units too far south moves the centre 1000 north, and the next pass measures the
    // new extent. The sums are 64-bit because they can exceed int32_t.
    if (south < -kLatitudeLimit) {
      p.y = ClampCentreLatitude(static_cast<int32_t>(
          std::clamp<int64_t>(int64_t{p.y} + (int64_t{-kLatitudeLimit} - south), -kLatitudeLimit, kLatitudeLimit)));
    } else if (north > kLatitudeLimit) {
      p.y = ClampCentreLatitude(static_cast<int32_t>(
          std::clamp<int64_t>(int64_t{p.y} - (int64_t{north} - kLatitudeLimit), -kLatitudeLimit, kLatitudeLimit)));
    } else {
      return p;
    }
  }
  p.y = ClampCentreLatitude(p.y);
  return p;
}

ScreenSize ScreenMillimetresFor(int monitorInches, ScreenSize current) {
  switch (monitorInches) {
    case 15: return {250, 188};
    case 17: return {283, 212};
    case 21: return {350, 262};
    default: return current;
  }
}

int32_t PixelsPerMetreFrom(int32_t screenPixelsWidth, int32_t screenMillimetresWidth) {
  // MulDiv: rounded half away from zero, -1 for a zero divisor.
  if (screenMillimetresWidth == 0) return -1;
  // 1024 pixels over 283 mm give 3618.37, hence 3618. The clamp keeps the cast in range.
  const double q = std::round(double(screenPixelsWidth) * 1000.0 / double(screenMillimetresWidth));
  return static_cast<int32_t>(std::clamp(q, -2147483648.0, 2147483647.0));
}

Window3DRect View3DWindowRect(bool dualMonitor, ScreenSize screen, ScreenSize second, bool asWindow) {
  // Places the window on a second monitor to the right, 10 pixels in from each edge.
  if (dualMonitor) return {second.w - 20, second.h - 20, screen.w + 10, 10};
  Window3DRect r;
  r.w = static_cast<int32_t>(std::trunc(0.4 * screen.w));
  r.h = static_cast<int32_t>(std::trunc(0.4 * screen.h));
  r.x = screen.w - r.w - 9;
  r.y = asWindow ? 51 : 33;
  return r;
}

}  // namespace chartwin
