#pragma once
// The colours of a user object's colour index (1 red, 2 blue, 3 green, 4 yellow, 5 violet,
// 6 black; anything else is red): as a chart-palette colour, or as plain RGB at the
// brightness of the current colour scheme.
#include <cstdint>

// 0x01000000 + the chart palette index of the colour.
uint32_t ColorIndexToPalette(unsigned int colourIndex);
// Writes the RGB value (red in the low byte) and returns out.
uint32_t* ColorIndexToRgb(uint32_t* out, unsigned int colourIndex);
// The same as a value.
inline uint32_t ColorIndexToRgb(unsigned int colourIndex) {
  uint32_t c;
  return *ColorIndexToRgb(&c, colourIndex);
}
