#pragma once
// The chart side of the chart window: the members that describe its view and the passes
// that query the chart database and hand the objects to the engine's drawing contexts. The
// window (TMapWindow) supplies the display settings at each pass; tests and benchmarks run
// the passes without a window.
#include <cstdint>

#include "chartwin/MapWindowCore.h"
#include "platform/chart/GeoTypes.h"

namespace ui { class DC; }

namespace chartwin {

// What a chart pass reads of the program's state, taken afresh for every pass.
struct ChartPassSettings {
  int ChartBand = 0;
  bool DepthNotMetric = false;
  float DepthFactor = 0.1f;
  bool AllContours = false;
  bool AllSoundings = false;
  bool PlottingScreen = false;
  uint8_t CategorySwitches[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  double ZoomFactor = 1.0;
  bool DrawingMainView = true;
  bool NorthUp = true;
  bool FollowShip = false;
  bool ChartBackground2D = false;
  bool View3DReady = false;
  bool MainWindowVisible = true;
  int FlashingLightsMode = 0;
  int ColourScheme = 0;
  chart::Rect ClientRect{};  // client pixels of the chart window
};

}  // namespace chartwin

class TMapWindowChart {
 public:
  TMapWindowChart() = default;
  virtual ~TMapWindowChart() = default;
  TMapWindowChart(const TMapWindowChart&) = delete;
  TMapWindowChart& operator=(const TMapWindowChart&) = delete;

  virtual void RenderChart(double bandScale, double displayScale, int level, TMapWindowCore* view, ui::DC* dc,
                           const chart::Rect* windowRect);
  // Collects the labels of buoys, beacons and lights in view and draws them (DrawChartLabel
  // decides where: the chart window into its composed picture).
  virtual void CollectChartLabels(ui::DC* labelDC, const chart::Rect* windowRect);
  virtual void RenderChartCategory(ui::DC* dc, const chart::Rect* windowRect, int mode);
  virtual bool HasChartDataAt(int level, const chart::GeoPoint* point);
  // Outlines the cells of folder's "chrlist.bin" that belong to the level, with their names.
  void DrawChartCellLimits(ui::DC* dc, const chart::Rect* windowRect, const char* folder);

  int32_t ChartQueryMask = 15;
  int32_t CellLimitMask = 0;
  int32_t Level = 7;
  double BandScale = 0;
  double MaxDepthSetting = -1.0;
  double DisplayScale = 0;
  chart::GeoPoint Centre{};
  chart::GeoRect ViewGeoRect = chart::kWorldRect;

 protected:
  virtual chartwin::ChartPassSettings PassSettings() const = 0;
  // Draws one placed label (the user database's boxed label); nothing without one.
  virtual void DrawChartLabel(ui::DC* dc, int x, int y, const char* text, int colourIndex) {
    (void)dc; (void)x; (void)y; (void)text; (void)colourIndex;
  }
};
