/*
 * Resolves drawing roles to palette colours in two steps: the S-57 code functions pick a position
 * in the colour map, and MapColour turns a position into a palette-index colour through the table.
 */
#include "platform/chart/ColorsMap.h"

namespace chart {

// The order must follow ColorsMapEntry, since positions are used as plain subscripts.
const uint16_t _anSp57ColorsMap[kColorsMapSize] = {
    kPalBlack,         // 0 plain lines, texts
    kPalWhite,         // 1
    kPalWhite,         // 2 frame band and label faces: light against the black and red drawn on it
    kPalLand,          // 3
    kPalRed,           // 4 cell limits
    kPalBuiltUp,       // 5
    kPalGreen,         // 6
    kPalVeryShallow,   // 7
    kPalGreen,         // 8
    kPalMediumShallow, // 9
    kPalMediumDeep,    // 10
    kPalContour,       // 11
    kPalContour,       // 12
    kPalDeepWater,     // 13
    kPalDaylight,      // 14
    kPalCoastline,     // 15
    kPalIntertidal,    // 16
    kPalGrey,          // 17 deep soundings
    kPalBackground,    // 18
    kPalBlack,         // 19 shallow soundings
    kPalMagenta,       // 20
    kPalLightFlare,    // 21
    kPalYellow,        // 22
    kPalOrange,        // 23
    kPalYellowDay,     // 24
    kPalGrey,          // 25
    kPalOrange,        // 26 highlight
    kPalBlack,         // 27
    kPalMagenta,       // 28 violet
    kPalRed,           // 29
    kPalBlue,          // 30
    kPalGreen,         // 31
};

uint32_t MapColour(int entry) {
  // Position 3 holds palette index 10 and gives 0x0100000A; position 40 is replaced by kCmPlain
  // and gives 0x01000000.
  if (entry < 0 || entry >= kColorsMapSize) entry = kCmPlain;
  return 0x01000000u | _anSp57ColorsMap[entry];
}

int EntryForS57Colour(int code) {
  switch (code) {
    case 1: return kCmWhite;
    case 2: return kCmBlack;
    case 3: return kCmRed;
    case 4: return kCmGreen;
    case 5: return kCmBlue;
    case 6: case 9: return kCmYellowDay;
    case 8: return kCmBuiltUp;
    case 10: case 12: case 13: return kCmViolet;
    case 11: return kCmOrange;
    // Grey itself, code 7, also ends here.
    default: return kCmGrey;
  }
}

int EntryForLightColour(int code) {
  switch (code) {
    case 3: return kCmRed;
    case 4: return kCmGreen;
    case 1: case 6: case 9: case 11: return kCmLightFlare;
    // An unknown code also becomes magenta, where a painted mark would become grey.
    default: return kCmViolet;
  }
}

}  // namespace chart
