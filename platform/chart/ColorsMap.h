#pragma once
// The engine's colour map: every colour the chart drawing uses is a palette index of the
// program's chart palette (VARUZARU.INI), looked up through _anSp57ColorsMap by role.
// Day, dusk, evening and night therefore apply to the chart without redrawing its data.
#include <cstdint>

namespace chart {

// Palette indexes of the chart palette. They stay below 22: the program overwrites the
// palette from entry 22 upwards with single-colour ranges, so only 0..21 keep file colours.
enum PaletteIndex : uint16_t {
  kPalBlack = 0,        // text, plain lines, symbols
  kPalWhite = 1,
  kPalRed = 2,
  kPalGreen = 3,
  kPalYellow = 4,       // bright yellow, for the dark schemes
  kPalYellowDay = 5,    // deeper yellow that reads on a light chart
  kPalMagenta = 6,      // restricted areas, cables, traffic features
  kPalBlue = 7,
  kPalGrey = 8,         // deep soundings, meta features, unsurveyed outlines
  kPalBackground = 9,   // chart background (also the open sea of the world band)
  kPalLand = 10,
  kPalBuiltUp = 11,
  kPalCoastline = 12,
  kPalDeepWater = 13,
  kPalMediumDeep = 14,
  kPalMediumShallow = 15,
  kPalVeryShallow = 16,
  kPalIntertidal = 17,
  kPalContour = 18,     // depth contours and their labels
  kPalDaylight = 19,    // the day span of the tide curve
  kPalLightFlare = 20,  // white and yellow lights
  kPalOrange = 21,
  kPaletteIndexCount = 22
};

// Positions in _anSp57ColorsMap. The program relies on 0, 2, 4, 6, 8, 11, 12, 14, 18, 22,
// 24, 28 and 30; the others are the engine's own roles.
enum ColorsMapEntry : int {
  kCmPlain = 0,            // plain lines, wreck glyph, texts (black)
  kCmWhite = 1,
  kCmLightFace = 2,        // white: the light band of the chart frame and scale bar, label faces
  kCmLand = 3,
  kCmCellLimit = 4,        // red: cell limits, the user's red
  kCmRed = kCmCellLimit,   // red marks, lights and sectors share it
  kCmBuiltUp = 5,
  kCmGreen = 6,
  kCmVeryShallow = 7,
  kCmUserGreen = 8,        // green: the user's green
  kCmMediumShallow = 9,
  kCmMediumDeep = 10,
  kCmContour = 11,         // contours and labels (and the palette's fourth range)
  kCmContourLabel = 12,    // contours and labels, twilight of the tide curve
  kCmDeepWater = 13,
  kCmDay = 14,             // day span of the tide curve
  kCmCoastline = 15,
  kCmIntertidal = 16,
  kCmDeepSounding = 17,    // soundings deeper than the safety depth
  kCmBackground = 18,      // chart background
  kCmShallowSounding = 19, // soundings at or above the safety depth
  kCmTraffic = 20,         // magenta: restricted and anchorage areas, cables, pipelines
  kCmLightFlare = 21,      // white lights
  kCmYellow = 22,          // yellow in the dusk, evening and night schemes
  kCmOrange = 23,
  kCmYellowDay = 24,       // yellow in the day scheme
  kCmGrey = 25,
  kCmHighlight = 26,
  kCmBlack = 27,
  kCmViolet = 28,
  kCmLightRed = 29,
  kCmBlue = 30,
  kCmLightGreen = 31,
  kColorsMapSize = 32
};

extern const uint16_t _anSp57ColorsMap[kColorsMapSize];

// A palette-index colour (0x01000000 | index) for a colour-map position; positions outside
// the map give the plain-line colour rather than reading past the table.
uint32_t MapColour(int entry);

// Colour values handed to the primitives may be a bare palette index (as the colour map
// holds them) or already a palette-index colour; both mean the same colour.
inline uint32_t AsPaletteColour(uint32_t c) { return (c & 0xFF000000u) ? c : (0x01000000u | (c & 0xFFFFu)); }

// The colour-map position for an S-57 colour code (1 white, 2 black, 3 red, 4 green, 5 blue,
// 6 yellow, 7 grey, 8 brown, 9 amber, 10 violet, 11 orange, 12 magenta, 13 pink), as a buoy,
// beacon or mark is painted. Unknown codes give grey.
int EntryForS57Colour(int code);

// The colour-map position for a light of the given S-57 colour: red and green as they are,
// white, yellow, amber and orange as the light flare colour, others magenta.
int EntryForLightColour(int code);

}  // namespace chart
