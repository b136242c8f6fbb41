#pragma once
// Units and limits of the program's own depth symbolisation: contour labels, soundings and
// wrecks, in the navigator's depth unit (DepthFactor turns decimetres into it).
#include <optional>

namespace chartwin {

struct DepthUnits {
  bool NotMetric = false;     // feet or fathoms
  float DepthFactor = 0.1f;   // decimetres -> display unit
  bool AllContours = false;   // show contours deeper than the limit
  bool AllSoundings = false;  // show soundings deeper than the limit
  double MaxDepth = -1.0;     // the navigator's "max." depth, display unit
};

// A depth contour's value (attribute 113, metres) as labelled, or nullopt when the contour
// is beyond the depth limit and not drawn.
std::optional<double> ContourDisplayDepth(double metres, const DepthUnits& u);

// A sounding (decimetres) as shown, or nullopt beyond the limit. Feet and fathoms above 10
// lose their decimals.
std::optional<double> SoundingDisplayDepth(double decimetres, const DepthUnits& u);

// Multi-point soundings store deep values above 12000 as (depth / 10) + 12000.
double DecodeMultipointDepth(double raw);

// Soundings are not drawn at all when the display scale is more than four times the band's.
inline bool SoundingsVisibleAt(int details) { return details >= -1; }

// Wreck glyph of the symbol font 35 for a wreck category, 0 for none.
int WreckGlyph(int category);

struct WreckDrawing {
  std::optional<double> Sounding;  // drawn when present
  int SoundingDx = 0;              // 10 pixels right of the glyph when there is one
  int Glyph = 0;                   // 0: no glyph
};
// nullopt: nothing at all (a wreck deeper than the limit hides its glyph too).
std::optional<WreckDrawing> PlanWreck(int category, std::optional<double> depthDecimetres, const DepthUnits& u);

}  // namespace chartwin
