/*
 * Converts charted depths to the navigator's unit and decides what is drawn, with nullopt meaning
 * nothing.
 */
#include "chartwin/DepthSymbols.h"

#include <cmath>

namespace chartwin {

std::optional<double> ContourDisplayDepth(double v, const DepthUnits& u) {
  // Metres become decimetres first, since DepthFactor expects those.
  if (u.NotMetric) v = v * 10.0 * u.DepthFactor;
  if (!u.AllContours && v > u.MaxDepth) return std::nullopt;
  return v;
}

std::optional<double> SoundingDisplayDepth(double decimetres, const DepthUnits& u) {
  double v = decimetres * u.DepthFactor;
  // Truncated before the limit test: 30.4 against a limit of 30 passes as 30.
  if (u.NotMetric && v > 10) v = std::trunc(v);
  if (!u.AllSoundings && v > u.MaxDepth) return std::nullopt;
  return v;
}

// 12500 decodes to 5000, while 12000 itself is unchanged.
double DecodeMultipointDepth(double raw) { return raw > 12000 ? (raw - 12000) * 10 : raw; }

int WreckGlyph(int c) {
  switch (c) {
    case 1:
    case 2: return 75;
    case 3: return 76;
    case 4: return 74;
    case 5: return 77;
    default: return 0;
  }
}

std::optional<WreckDrawing> PlanWreck(int category, std::optional<double> depth, const DepthUnits& u) {
  WreckDrawing w;
  if (depth) {
    double v = *depth * u.DepthFactor;
    // Tested on the untruncated depth.
    if (!u.AllSoundings && v > u.MaxDepth) return std::nullopt;
    if (u.NotMetric && v > 10) v = std::trunc(v);
    w.Sounding = v;
    if (category > 0) w.SoundingDx = 10;
  }
  w.Glyph = WreckGlyph(category);
  return w;
}

}  // namespace chartwin
