// Colour indexes of user objects as RGB at the scheme's brightness and as palette colours.
#include <gtest/gtest.h>

#include "platform/chart/ColorsMap.h"
#include "shell/ColourHelpers.h"
#include "shell/Globals.h"

namespace {
// Turns colour indexes into colours table by table: each row sets the global ColourScheme, calls a
// conversion with the index and compares the result. The conversions are passed no scheme, so it
// must be set before the call, and a SchemeGuard opens both tests to put the old one back.
uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

struct SchemeGuard {
  int saved = ColourScheme;
  ~SchemeGuard() { ColourScheme = saved; }
};
}  // namespace

TEST(ColourHelpers, RgbPerIndexAndScheme) {
  SchemeGuard guard;
  struct Case { int scheme; unsigned index; uint32_t rgb; };
  const Case cases[] = {
      {0, 1, Rgb(255, 0, 0)},   {0, 2, Rgb(0, 0, 255)},     {0, 3, Rgb(0, 255, 0)}, {0, 4, Rgb(255, 255, 0)},
      {0, 5, Rgb(255, 0, 255)}, {0, 6, Rgb(0, 0, 0)},       {0, 0, Rgb(255, 0, 0)}, {0, 7, Rgb(255, 0, 0)},
      {1, 4, Rgb(191, 191, 0)}, {2, 1, Rgb(127, 0, 0)},     {3, 4, Rgb(127, 127, 0)},
  };
  for (const Case& c : cases) {
    ColourScheme = c.scheme;
    // The expected values have a zero top byte, so any of this filler left in place fails the
    // comparison.
    uint32_t out = 0xDEADBEEF;
    EXPECT_EQ(ColorIndexToRgb(&out, c.index), &out);
    EXPECT_EQ(out, c.rgb) << "scheme " << c.scheme << " index " << c.index;
  }
}

TEST(ColourHelpers, PaletteEntriesOfTheColourMap) {
  SchemeGuard guard;
  struct Case { int scheme; unsigned index; int entry; };
  // Index 4 moves from entry 24 to 22 in the dimmer schemes; index 9 falls back to entry 4, as
  // index 1.
  const Case cases[] = {{0, 1, 4},  {0, 2, 30}, {0, 3, 8}, {0, 4, 24}, {1, 4, 22},
                        {3, 4, 22}, {0, 5, 28}, {0, 6, 0}, {0, 9, 4}};
  for (const Case& c : cases) {
    ColourScheme = c.scheme;
    EXPECT_EQ(ColorIndexToPalette(c.index), 0x01000000u + chart::_anSp57ColorsMap[c.entry])
        << "scheme " << c.scheme << " index " << c.index;
  }
}
