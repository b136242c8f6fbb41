#pragma once
// Which objects and which of the program's own symbolisation procedures a chart picture
// uses, decided from the view and the display options.
#include <cstdint>

namespace chartwin {

// Presentation-library procedure codes the program replaces.
inline constexpr int kProcDepthContour = 45;
inline constexpr int kProcSoundings = 147;
inline constexpr int kProcWreck = 168;
inline constexpr int kProcPlainLine = 132;

struct ProcedurePlan {
  bool DepthContour = false;
  bool Soundings = false;  // also the wreck procedure
  bool PlainLine = true;
};
// From band C on, or in feet and fathoms, the program draws contours and soundings itself,
// unless the navigator asked for all of them in metres (the engine's own then draws them).
ProcedurePlan PlanSymbProcedures(int chartBand, bool depthNotMetric, bool allContours, bool allSoundings);

// floor(log2(bandScale / displayScale)): the exponent of the ratio as m * 2^e with
// 0.5 <= m < 1, minus one.
int DetailsFor(double bandScale, double displayScale);

// Chart texts are hidden when zoomed out to 1/4 or less and on a rotated, following main view.
bool ChartTextsShown(bool textsSwitch, double zoomFactor, bool drawingMainView, bool northUp, bool followShip);

// The chart-picture query returns no chart objects for the main view on the plotting screen.
inline int32_t ChartQueryMaskFor(bool plottingScreen, bool viewIsMain) { return plottingScreen && viewIsMain ? 0 : 15; }

inline constexpr int kClassDepthArea = 44;
inline constexpr int kClassLight = 86;
inline constexpr int kClassCoverage = 217;

struct ObjectFacts {
  int ClassCode = 0;
  bool HasClassRecord = false;
  int Category = 0;  // 0..15
  bool HasAttr66 = false;
  bool HasAttr67 = false;
};
struct PictureOptions {
  const uint8_t* CategorySwitches = nullptr;  // 16 bytes
  bool ChartBackground2D = false;
  bool View3DReady = false;
  int ChartBand = 0;
};
// An object of a switched-off category, a depth area under the 3D seabed picture, and a
// depth area with a minimum depth but no maximum are left out of the picture.
bool SkipChartObject(const ObjectFacts& o, const PictureOptions& opt);

}  // namespace chartwin
