/*
 * Makes the yes-or-no and level decisions for a chart picture. Each function works from its
 * arguments alone and keeps no state, so they can be called in any order.
 */
#include "chartwin/RenderRules.h"

#include <cmath>

namespace chartwin {

ProcedurePlan PlanSymbProcedures(int chartBand, bool notMetric, bool allContours, bool allSoundings) {
  ProcedurePlan p;
  if (chartBand > 1 || notMetric) {
    p.DepthContour = !(allContours && !notMetric);
    p.Soundings = !(allSoundings && !notMetric);
  }
  return p;
}

int DetailsFor(double bandScale, double displayScale) {
  int e = 0;
  // A ratio of 100000 / 30000 is 0.83 * 2^2, so e is 2 and the result 1. Equal scales give 0, a
  // ratio just under 1 gives -1.
  std::frexp(bandScale / displayScale, &e);
  return e - 1;
}

bool ChartTextsShown(bool textsSwitch, double zoomFactor, bool drawingMainView, bool northUp, bool followShip) {
  if (!textsSwitch) return false;
  if (zoomFactor < 0.5) return false;
  if (drawingMainView && !northUp && followShip) return false;
  return true;
}

bool SkipChartObject(const ObjectFacts& o, const PictureOptions& opt) {
  if (o.HasClassRecord && opt.CategorySwitches && opt.CategorySwitches[o.Category & 15] == 0) return true;
  if (o.ClassCode == kClassDepthArea) {
    if (opt.ChartBackground2D && opt.View3DReady && opt.ChartBand >= 3) return true;
    if (o.HasAttr66 && !o.HasAttr67) return true;
  }
  return false;
}

}  // namespace chartwin
