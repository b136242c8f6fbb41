#pragma once
// Decisions of the chart symbolisation that do not depend on a drawing surface: depth
// shading, sounding figures, scale limits, light sectors and wreck glyphs.
#include <cstdint>

namespace chart {

// Colour-map entry of a depth area (or dredged area) with the depth range drval1..drval2
// in metres, against the four contour depths of the drawing context. Shallow water is
// darker blue by day; an area that dries is intertidal green. A missing drval1 is NaN.
int DepthAreaEntry(double drval1, double drval2, const double contours[4]);

// The safety depth of a context: soundings and contours at or above it stand out.
inline double SafetyDepth(const double contours[4]) { return contours[1]; }

// A sounding as navigators read it: the whole figure, and for depths under 31 units a
// subscript tenth when it is not zero; a drying height is shown as its positive value,
// underlined. Depths are cut, never rounded up: 9.96 reads 9 and a subscript 9.
struct SoundingFigure {
  char whole[12] = {};
  char tenth = 0;     // '1'..'9', or 0 for none
  bool drying = false;
};
SoundingFigure FormatSounding(double value);

// The label of a depth contour, " %d " of its value cut to whole units; false (no label, the
// line is still drawn) for a value no contour can have, which a damaged cell may give (an
// infinite or huge VALDCO has no integer to print).
bool ContourLabel(double value, char* out, int size);

// SCAMIN: an object is shown only at display scales of 1:scamin or larger. A missing or
// non-positive scamin shows the object at every scale.
inline bool ScaminAllows(double displayScale, double scamin) {
  return !(scamin > 0) || displayScale <= scamin;
}

// A light sector given by its S-57 limits (bearings towards the light, from seaward) as the
// bearings from the light: it runs clockwise from startBearing through sweep degrees.
// Equal limits (or limits 360 apart) mean the whole circle.
struct SectorSpan {
  double startBearing = 0;  // degrees true, 0..360
  double sweep = 360;       // degrees, 0 < sweep <= 360
};
SectorSpan LightSector(double sectr1, double sectr2);

// Glyph of the symbol font (35) for a wreck category: 75 sunken (1 non-dangerous,
// 2 dangerous), 76 distributed remains, 74 mast showing, 77 hull showing; 0 none.
int WreckGlyph(int category);

// Symbol font number and its wreck glyphs.
inline constexpr int kSymbolFont = 35;
inline constexpr int kGlyphMastShowing = 74;
inline constexpr int kGlyphWreck = 75;
inline constexpr int kGlyphRemains = 76;
inline constexpr int kGlyphHullShowing = 77;

}  // namespace chart
