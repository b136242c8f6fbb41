/*
 * Turns chart attribute values into display decisions: a shade for a depth range, a printed
 * sounding or contour figure, the bearings of a light sector, a wreck glyph. The functions share
 * no state and call none of each other, so they can be used in any order.
 */
#include "platform/chart/SymbolRules.h"

#include <cmath>
#include <cstdio>

#include "platform/chart/ColorsMap.h"

namespace chart {

int DepthAreaEntry(double drval1, double drval2, const double contours[4]) {
  // With both limits missing the range becomes -1.0 to -0.99 and shades as intertidal; with drval2
  // = 5 alone it becomes 4.99 to 5.
  if (std::isnan(drval1)) drval1 = std::isnan(drval2) ? -1.0 : drval2 - 0.01;
  if (std::isnan(drval2)) drval2 = drval1 + 0.01;
  // Only a range wholly at or above the waterline is intertidal; -1 to 2 goes on to the contour
  // tests.
  if (drval1 < 0 && drval2 <= 0) return kCmIntertidal;
  if (drval1 < contours[0]) return kCmVeryShallow;
  if (drval1 < contours[1]) return kCmMediumShallow;
  if (drval1 < contours[2]) return kCmMediumDeep;
  return kCmDeepWater;
}

SoundingFigure FormatSounding(double value) {
  SoundingFigure f;
  if (!std::isfinite(value)) return f;
  f.drying = value < 0;
  double a = std::fabs(value);
  if (a > 99999.0) a = 99999.0;
  // Tenths from the decimal figure, with a little slack so that 2.3 stored as 2.29999 reads 2.3.
  int tenths = static_cast<int>(std::floor(a * 10.0 + 1e-6));
  int whole = tenths / 10;
  int tenth = static_cast<int>(tenths % 10);
  if (a >= 31.0) tenth = 0;
  std::snprintf(f.whole, sizeof f.whole, "%d", whole);
  f.tenth = tenth ? static_cast<char>('0' + tenth) : 0;
  return f;
}

bool ContourLabel(double value, char* out, int size) {
  // Deeper than any sea in feet, with room: beyond it the value is damage, not depth.
  constexpr double kDeepest = 99999.0;
  if (size > 0) out[0] = 0;
  if (!std::isfinite(value) || std::fabs(value) > kDeepest || size <= 0) return false;
  std::snprintf(out, static_cast<size_t>(size), " %d ", static_cast<int>(std::trunc(value)));
  return true;
}

SectorSpan LightSector(double sectr1, double sectr2) {
  SectorSpan s;
  double a = std::fmod(sectr1 + 180.0, 360.0);
  if (a < 0) a += 360.0;
  // Limits 350 and 10 give fmod(-340, 360) = -340, corrected to a sweep of 20 from bearing 170.
  double sweep = std::fmod(sectr2 - sectr1, 360.0);
  if (sweep < 0) sweep += 360.0;
  if (sweep < 1e-9) sweep = 360.0;
  s.startBearing = a;
  s.sweep = sweep;
  return s;
}

int WreckGlyph(int category) {
  switch (category) {
    case 1: case 2: return kGlyphWreck;
    case 3: return kGlyphRemains;
    case 4: return kGlyphMastShowing;
    case 5: return kGlyphHullShowing;
    default: return 0;
  }
}

}  // namespace chart
