#pragma once
// When the chart window recomposes its picture and which layers a composition draws.
#include <cstdint>

namespace chartwin {

// A settled view without a pending request is only copied from the composed picture.
inline bool PaintIsCopyOnly(bool viewSettled, int redrawRequest) { return viewSettled && redrawRequest < 1; }

// A composition answers a request of 1 with -1; a countdown or a frozen picture (-2) keeps
// its value.
inline int RedrawRequestAfterCompose(int redrawRequest) { return redrawRequest == 1 ? -1 : redrawRequest; }

// With the 2D seabed background at band C or more detailed on a settled view the picture is
// the background: the background colour is not painted over it.
inline bool PaintChartBackground(bool eraseRequested, bool chartBackground2D, bool viewSettled, int chartBand) {
  return eraseRequested && !(chartBackground2D && viewSettled && chartBand >= 3);
}

// The latitude and longitude border with the scale bar.
inline bool DrawsLatLonFrame(bool showGraticule, bool plottingScreen, bool centreHasChartData) {
  return showGraticule || plottingScreen || !centreHasChartData;
}

// Light sectors: lights must be shown (night schemes or by day on request) and the sector
// mode must ask for them in this scheme.
inline bool DrawsLightSectors(bool lightsOnDayChart, int colourScheme, int lightSectorsMode) {
  return (lightsOnDayChart || colourScheme > 0) && (lightSectorsMode == 2 || (lightSectorsMode == 1 && colourScheme > 0));
}

// Lights are labelled too while flashing lights are shown.
inline int LabelClassCount(bool mainWindowVisible, int flashingLightsMode, int colourScheme) {
  return mainWindowVisible && (flashingLightsMode == 2 || (flashingLightsMode == 1 && colourScheme >= 1)) ? 9 : 8;
}

// The twelve overlay pens: style (0 solid, 2 dotted), width in pixels, colour-map entry.
struct PenSpec {
  int Style;
  int Width;
  int ColourEntry;
};
inline constexpr PenSpec kPenTable[12] = {
    {0, 0, 4}, {0, 2, 4}, {0, 4, 4}, {0, 6, 4}, {0, 0, 0}, {0, 2, 0},
    {0, 4, 0}, {0, 0, 8}, {2, 1, 8}, {0, 3, 8}, {0, 6, 8}, {0, 6, 22},
};

// Contour depths handed to every chart drawing context, per level.
inline constexpr double kContourDepthTable[8][4] = {
    {100, 200, 500, 1000}, {100, 200, 500, 1000}, {10, 20, 30, 50}, {10, 20, 30, 50},
    {5, 10, 20, 30},       {5, 10, 15, 20},       {2, 5, 10, 15},   {2, 5, 10, 15},
};

}  // namespace chartwin
