// Lights: a flare in the light's colour, and with EDetails 1 the sector arc and the sector
// legs, drawn at the light's full nominal range whatever rectangle selected the light.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/chart/ColorsMap.h"
#include "platform/chart/MapContext.h"
#include "platform/chart/SymbolFont.h"
#include "platform/chart/SymbolPainter.h"
#include "platform/chart/SymbolRules.h"
#include "platform/chart/Symbolisation.h"
#include "platform/chart/SymbolisationAccess.h"

namespace chart {
namespace {

constexpr double kFlareDirection = 135.0;  // degrees clockwise from up
constexpr int kArcRadius = 48;             // pixels
constexpr double kLegDefaultPx = 72.0;     // legs of a light without a nominal range
constexpr double kLegLimitPx = 30000.0;    // far beyond any window

// The window direction of true north at the light (degrees clockwise from up) and the window
// pixels per metre there, from a point a tenth of a degree of latitude north of it.
bool NorthAt(TMapContext* ctx, GdbObject* o, Point at, double* northDeg, double* pxPerMetre) {
  GeoPoint g;
  if (!symb::FirstGeoPoint(o, &g)) return false;
  constexpr int32_t kTenthDegree = 1193046;  // 0.1 degree in chart units
  constexpr double kTenthDegreeMetres = 6.0 * 1852.0;
  GeoPoint n{g.x, g.y <= 0x3FFFFFFF - kTenthDegree ? g.y + kTenthDegree : g.y - kTenthDegree};
  const double sign = n.y > g.y ? 1.0 : -1.0;
  Point w;
  if (!ctx->toWindow(n, &w)) return false;
  const double dx = (double(w.x) - at.x) * sign, dy = (double(w.y) - at.y) * sign;
  const double d = std::hypot(dx, dy);
  if (d <= 0) return false;
  *northDeg = std::atan2(dx, dy) * 180.0 / M_PI;
  *pxPerMetre = d / kTenthDegreeMetres;
  return true;
}

ui::Point Along(Point at, double screenDeg, double r) {
  const double a = screenDeg * M_PI / 180.0;
  return {static_cast<int32_t>(std::lround(at.x + r * std::sin(a))), static_cast<int32_t>(std::lround(at.y + r * std::cos(a)))};
}

void DrawSectors(TMapContext* ctx, GdbObject* o, Point at, double s1, double s2, uint32_t colour) {
  double north = 0, ppm = 0;
  if (!NorthAt(ctx, o, at, &north, &ppm)) return;
  const SectorSpan span = LightSector(s1, s2);
  SymbolPainter& p = ctx->painter();
  // The arc: black under the light's colour so that it reads on any background.
  std::vector<ui::Point> arc;
  const int steps = std::max(2, static_cast<int>(std::ceil(span.sweep / 3.0)));
  for (int i = 0; i <= steps; ++i) arc.push_back(Along(at, north + span.startBearing + span.sweep * i / steps, kArcRadius));
  p.SetPen(MapColour(kCmPlain), 6);
  p.Polyline(arc.data(), static_cast<int>(arc.size()));
  p.SetPen(colour, 4);
  p.Polyline(arc.data(), static_cast<int>(arc.size()));
  if (span.sweep >= 360.0) return;
  double range = 0;
  double legPx = kLegDefaultPx;
  if (symb::Number(o, Attrs().VALNMR, &range) && range > 0 && ppm > 0) legPx = range * 1852.0 * ppm;
  legPx = std::clamp(legPx, double(kArcRadius + 12), kLegLimitPx);
  p.SetPen(MapColour(kCmPlain), 1, ui::PS_DASH);
  for (double b : {span.startBearing, span.startBearing + span.sweep}) {
    ui::Point leg[2] = {{at.x, at.y}, Along(at, north + b, legPx)};
    p.Polyline(leg, 2);
  }
}

}  // namespace

void SymbLight(TMapContext* ctx, GdbObject* o, MapObject* g) {
  Point at;
  if (!symb::PointOf(g, &at)) return;
  uint8_t colours[4] = {};
  const int n = symb::List(o, Attrs().COLOUR, colours, 4);
  const uint32_t colour = MapColour(EntryForLightColour(n ? colours[0] : 1));
  double s1 = 0, s2 = 0;
  const bool sectors = symb::Number(o, Attrs().SECTR1, &s1) && symb::Number(o, Attrs().SECTR2, &s2);
  if (ctx->eDetails() >= kDetailsSectors && sectors) DrawSectors(ctx, o, at, s1, s2, colour);
  else DrawLightFlare(ctx->painter(), at.x, at.y, kFlareDirection, colour);
  if (ctx->eDetails() == kDetailsHighlight) {
    SymbolPainter& p = ctx->painter();
    p.NoBrush();
    p.SetPen(MapColour(kCmHighlight), 3);
    p.Circle(at.x, at.y, 14);
  }
}

}  // namespace chart
