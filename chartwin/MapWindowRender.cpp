// The chart passes: the chart picture of a view, the placed labels, the lights pass and the
// coverage test. The database is queried at the band scale within the view only.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "chartwin/ChartEngineAccess.h"
#include "chartwin/ChartLabels.h"
#include "chartwin/ChartWindowState.h"
#include "chartwin/DepthSymbols.h"
#include "chartwin/LightFlash.h"
#include "chartwin/MapWindowChart.h"
#include "chartwin/PaintRules.h"
#include "chartwin/RenderRules.h"
#include "chartwin/SymbolProcedures.h"
#include "chartwin/ViewRotation.h"
#include "platform/chart/BandScales.h"
#include "platform/chart/MapContext.h"
#include "platform/chart/PresLib.h"
#include "shell/Globals.h"
#include "platform/chart/GeoTypes.h"

namespace {

// Queries the chart database for a view and draws or records what it finds. The three passes take
// a snapshot from PassSettings, turn the window rectangle into a geographic one and walk a
// ChartQuery opened at a rounded band scale, while the coverage test only asks whether data exists
// around a point. RenderChart draws into whichever view it is given; the label and light passes
// work on MainView. The light pass in mode 4 leaves its result in LightFlashTable and
// LightFlashCount, which the timer reads on later half ticks to blink the lights.
chart::Rect Grown(const chart::Rect& r, int by) { return {r.left - by, r.top - by, r.right + by, r.bottom + by}; }

}  // namespace

void TMapWindowChart::RenderChart(double bandScale, double displayScale, int level, TMapWindowCore* view, ui::DC* dc,
                             const chart::Rect* windowRect) {
  if (!view || !view->map() || displayScale == 0 || !dc || !windowRect) return;
  // An invalid level falls back to the world level, because it indexes kContourDepthTable below.
  level = level >= 0 && level < chart::kLevelCount ? level : chart::kWorldLevel;
  const chartwin::ChartPassSettings s = PassSettings();
  SymbolMaxDepth = MaxDepthSetting;
  SymbolDepthUnits = {s.DepthNotMetric, s.DepthFactor, s.AllContours, s.AllSoundings, SymbolMaxDepth};

  // This local lives until the function returns, so it spans every Draw call of the picture.
  chartwin::SymbProcedureSwap swap(
      chartwin::PlanSymbProcedures(s.ChartBand, s.DepthNotMetric, s.AllContours, s.AllSoundings));

  // ViewGeoRect is the chart window's own view (the 3D export and the seabed walk take it):
  // drawing the inset must not replace it with the inset's coarser rectangle.
  const chart::GeoRect viewRect = view->WindowRectToGeo(*windowRect);
  if (view == &MainView) ViewGeoRect = viewRect;
  // The mask belongs to the view being drawn: the inset keeps its chart on the plotting screen.
  ChartQueryMask = chartwin::ChartQueryMaskFor(s.PlottingScreen, view == &MainView);

  chartwin::ChartQuery query;
  if (!query.OpenPicture(viewRect, chart::round(bandScale), ChartQueryMask)) return;

  const int details = chartwin::DetailsFor(bandScale, displayScale);
  // The drawing rectangle reaches 10 units past the window on each side, so 0..800 becomes
  // -10..810, while the query keeps to the ungrown view.
  const chart::Rect grown = Grown(*windowRect, 10);
  const chart::GeoRect drawRect = view->WindowRectToGeo(grown);
  uint8_t switches[16];
  // A private copy, so that the text switch can be cleared for this picture alone.
  std::memcpy(switches, s.CategorySwitches, 16);
  if (!chartwin::ChartTextsShown(switches[1], s.ZoomFactor, s.DrawingMainView, s.NorthUp, s.FollowShip))
    switches[1] = 0;

  chart::TMapContext context(dc, view->map(), drawRect, details, 0, 0);
  context.setContours(chartwin::kContourDepthTable[level]);
  context.setDepthUnit(s.DepthFactor * 10.0);

  const chartwin::PictureOptions options{switches, s.ChartBackground2D, s.View3DReady, s.ChartBand};
  while (chart::GdbObject* object = query.Next()) {
    if (chartwin::SkipChartObject(chartwin::FactsOf(object), options)) continue;
    context.Draw(object);
  }
}

// Works in two phases: all labels are collected first, and drawing starts only after the query is
// closed.
void TMapWindowChart::CollectChartLabels(ui::DC* labelDC, const chart::Rect* windowRect) {
  const chartwin::ChartPassSettings s = PassSettings();
  if (s.PlottingScreen || !MainView.map() || DisplayScale == 0 || !windowRect) return;
  const int n = chartwin::LabelClassCount(s.MainWindowVisible, s.FlashingLightsMode, s.ColourScheme);
  const chart::GeoRect rect = MainView.WindowRectToGeo(*windowRect);

  chartwin::ChartLabelCollector collector(ChartLabelRecords, chartwin::kChartLabelCapacity, &ChartLabelCount);
  // Cleared before the query opens, so that a failed open does not leave the previous view's
  // labels standing.
  collector.Clear();

  chartwin::ChartQuery query;
  if (!query.OpenClasses(rect, chart::round(BandScale), chartwin::kLabelClassList, n)) return;
  const chartwin::ClientCentre cc = chartwin::CentreOf(s.ClientRect);
  bool keep = true;
  while (chart::GdbObject* object = query.Next()) {
    chart::Point w;
    if (!chartwin::FirstPointOnMap(object, MainView, rect, &w)) continue;
    const chart::Point client = chartwin::WindowToClient(w, cc);
    // The first object collected at a client point keeps it; later ones there are dropped before
    // their text is built.
    if (collector.IsDuplicatePoint(client.x, client.y)) continue;
    chartwin::LabelTextBuilder text;
    chartwin::ForEachAttributeText(object, [&](int code, const std::string& t) { text.Add(code, t); });
    // A refused label ends the scan and the whole pass goes undrawn, so a partial set is not
    // painted.
    if (!collector.Add(client.x, client.y, text.Text(), text.Raised())) {
      keep = false;
      break;
    }
  }
  query.Close();
  if (!keep) return;
  for (int i = 0; i < ChartLabelCount; ++i) {
    const TChartLabelRecord& r = ChartLabelRecords[i];
    DrawChartLabel(labelDC, r.X, chartwin::LabelDrawY(r), r.Text, chartwin::LabelColourIndex(s.ColourScheme));
  }
}

// Modes 1 to 3 draw sector lights inside their own LightSelectRect; mode 4 draws nothing and fills
// the flash table instead.
void TMapWindowChart::RenderChartCategory(ui::DC* dc, const chart::Rect* windowRect, int mode) {
  // The flashing lights belong to the view being scanned: whatever stops the scan, the lights
  // of an earlier view must not go on blinking at their old places.
  if (mode == 4) {
    std::memset(LightFlashTable, 0, sizeof LightFlashTable);
    LightFlashCount = 0;
  }
  if (!MainView.map() || DisplayScale == 0 || !windowRect || mode < 1 || mode > 4) return;
  const chartwin::ChartPassSettings s = PassSettings();
  const chart::GeoRect queryRect = MainView.WindowRectToGeo(*windowRect);
  chartwin::ChartQuery query;
  if (!query.OpenClasses(queryRect, chart::round(BandScale), &chartwin::kLightClass, 1)) return;
  const int details = chartwin::DetailsFor(BandScale, DisplayScale);
  const chart::GeoRect drawRect = mode == 4 ? queryRect : LightSelectRect[mode - 1];
  chart::TMapContext context(dc, MainView.map(), drawRect, details, 1, 0);

  const chartwin::ClientCentre cc = chartwin::CentreOf(s.ClientRect);
  while (chart::GdbObject* light = query.Next()) {
    double start = 0, end = 0;
    const bool hasStart = chartwin::Number(light, 100, &start);
    const bool hasEnd = chartwin::Number(light, 101, &end);
    // The drawing modes need both sector limits. Mode 4 stores a missing limit as 0, and
    // LightSectorVisible takes 0 and 0 as all round.
    if (mode < 4 && !(hasStart && hasEnd)) continue;
    const int colour = chartwin::FirstListValue(light, 59);
    if (colour < 0) continue;
    chart::Point w;
    if (!chartwin::FirstPointOnMap(light, MainView, drawRect, &w)) continue;

    if (mode < 4) {
      // With the selection off, lights of colour 1 are still drawn.
      if (LightSelectOn[mode - 1] || colour == 1) context.Draw(light);
      continue;
    }
    // The slot is filled before the light is known to count. LightFlashCount moves on only for an
    // animated class, so the next light overwrites a record that is not animated.
    TLightFlashRecord& r = LightFlashTable[LightFlashCount];
    r = TLightFlashRecord{};
    r.Colour = static_cast<uint8_t>(colour);
    // Whole degrees are kept: 47.8 becomes 47.
    r.SectorStart = hasStart ? static_cast<int32_t>(std::trunc(start)) : 0;
    r.SectorEnd = hasEnd ? static_cast<int32_t>(std::trunc(end)) : 0;
    const int group = chartwin::SignalGroupFrom(chartwin::Text(light, 72));
    double period = 0;
    const bool hasPeriod = chartwin::Number(light, 86, &period);
    const chartwin::LightClass lc = chartwin::ClassifyLight(
        chartwin::FirstListValue(light, 58), group, hasPeriod ? std::optional<double>(period) : std::nullopt);
    r.PeriodClass = lc.PeriodClass;
    r.Pattern = lc.Pattern;
    const chart::Point client = chartwin::WindowToClient(w, cc);
    r.X = client.x;
    r.Y = client.y;
    if (r.PeriodClass < chartwin::kNotAnimated) {
      // Reaching the limit empties the count, so the timer's loop finds nothing and no light
      // blinks, rather than an arbitrary part of them.
      if (++LightFlashCount >= chartwin::kLightFlashLimit) {
        LightFlashCount = 0;
        break;
      }
    }
  }
}

// TimerAutoBand calls this per level to choose a band; a null point or an invalid level counts as
// no data.
bool TMapWindowChart::HasChartDataAt(int level, const chart::GeoPoint* p) {
  if (!p || level < 0 || level >= chart::kLevelCount) return false;
  auto grow = [](int32_t v, int by) {
    // The sum is made in 64 bits and then clamped, so INT32_MAX + 1 stays INT32_MAX instead of
    // overflowing.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{v} + by, INT32_MIN + 1, INT32_MAX));
  };
  // The point becomes a small rectangle: x = 1000 gives 999..1001.
  const chart::GeoRect rect{grow(p->x, -1), grow(p->y, -1), grow(p->x, 1), grow(p->y, 1)};
  chartwin::ChartQuery query;
  return query.HasCoverage(rect, chart::round(chart::BandScaleTable[level]), MainView);
}
