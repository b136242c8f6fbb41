/*
 * Two parallel switches map a colour index, one to a palette entry and one to RGB. Both read
 * ColourScheme at the call, so a stored result goes stale when the scheme changes; a new index
 * needs a case in each switch.
 */
#include "shell/ColourHelpers.h"

#include "platform/chart/ColorsMap.h"
#include "shell/Globals.h"

uint32_t ColorIndexToPalette(unsigned int c) {
  int entry;
  switch (c) {
    case 2: entry = 30; break;
    case 3: entry = 8; break;
    case 4: entry = ColourScheme == 0 ? 24 : 22; break;
    case 5: entry = 28; break;
    case 6: entry = 0; break;
    default: entry = 4; break;
  }
  return 0x01000000u + chart::_anSp57ColorsMap[entry];
}

uint32_t* ColorIndexToRgb(uint32_t* out, unsigned int c) {
  const uint32_t b = ColourScheme == 0 ? 255 : ColourScheme == 1 ? 191 : 127;
  // Red goes lowest: violet at brightness 191 is 0xBF00BF.
  auto rgb = [](uint32_t r, uint32_t g, uint32_t bl) { return r | (g << 8) | (bl << 16); };
  switch (c) {
    case 2: *out = rgb(0, 0, b); break;
    case 3: *out = rgb(0, b, 0); break;
    case 4: *out = rgb(b, b, 0); break;
    case 5: *out = rgb(b, 0, b); break;
    case 6: *out = 0; break;
    default: *out = rgb(b, 0, 0); break;
  }
  return out;
}
