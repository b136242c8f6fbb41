#pragma once
// The engine's own symbols, drawn as vector figures: the symbol font 35 (wreck kinds 74..77)
// and the point symbols of the chart (buoys and beacons by shape and colour, topmarks, light
// flares, rocks, dangers, landmarks and small marks). Inspired by the paper-chart
// conventions a navigator knows; sizes are in pixels, window coordinates (y up).
#include <cstdint>

#include "platform/chart/SymbolPainter.h"

namespace chart {

// Glyph ch of the symbol font, centred at (x, y). False when the font has no such glyph.
bool DrawSymbolGlyph(SymbolPainter& p, int ch, int x, int y, uint32_t colour);

// S-57 colours (COLOUR list values) and colour pattern (COLPAT) of a mark.
struct MarkColours {
  uint8_t colour[4] = {};
  int count = 0;
  int pattern = 0;  // 1 horizontal bands, 2 vertical stripes, other: the first colour
};

// Buoy by BOYSHP (1 conical, 2 can, 3 spherical, 4 pillar, 5 spar, 6 barrel, 7 super-buoy,
// 8 ice buoy; others as a pillar). The position is the small circle at the symbol's foot.
void DrawBuoy(SymbolPainter& p, int x, int y, int shape, const MarkColours& c);
// Beacon by BCNSHP (1 stake, 2 withy, 3 tower, 4 lattice, 5 pile, 6 cairn, 7 buoyant).
void DrawBeacon(SymbolPainter& p, int x, int y, int shape, const MarkColours& c);
// Topmark or daymark by TOPSHP, drawn above the mark at (x, y + lift).
void DrawTopmark(SymbolPainter& p, int x, int y, int lift, int shape, const MarkColours& c);

// Light flare: a drop pointing away from the light along the window direction given in
// degrees clockwise from up.
void DrawLightFlare(SymbolPainter& p, int x, int y, double directionDeg, uint32_t colour);

// Underwater or awash rock by WATLEV (3 always under water, 4 covers and uncovers, 5 awash).
void DrawRock(SymbolPainter& p, int x, int y, int watlev);
// The dotted ring around an isolated danger.
void DrawDangerRing(SymbolPainter& p, int x, int y, int r);
void DrawAnchor(SymbolPainter& p, int x, int y, uint32_t colour);
// Landmark by CATLMK (3 chimney, 17 tower, 20 windmill, 18 wind motor; others: position circle).
void DrawLandmark(SymbolPainter& p, int x, int y, int category, bool conspicuous);
void DrawFogSignal(SymbolPainter& p, int x, int y);
void DrawRadarStation(SymbolPainter& p, int x, int y);
// A small position circle with a dot (mooring, pile, tank and unclassified point objects).
void DrawPositionMark(SymbolPainter& p, int x, int y, uint32_t colour, int r = 3);

}  // namespace chart
