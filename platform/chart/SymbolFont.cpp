/*
 * Draws chart symbols as small vector figures through a SymbolPainter, with offsets in pixels from
 * the symbol's position and y pointing up. Buoys, most topmarks and some beacons are convex
 * outlines that go to PaintFigure, which cuts them into colour bands with ClipSlab and rounds them
 * to pixels in FillPoly; the other symbols set pens and brushes and draw directly. Nothing is kept
 * here between calls, but the pen and brush chosen last stay selected in the painter, so a
 * function must set those it relies on.
 */
#include "platform/chart/SymbolFont.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/chart/ColorsMap.h"

namespace chart {
namespace {

struct FP { double x, y; };

// Only the offset is rounded before the whole-pixel position is added, so a figure keeps the same
// shape wherever it is drawn.
ui::Point At(int x, int y, FP f) {
  return {static_cast<int32_t>(x + std::lround(f.x)), static_cast<int32_t>(y + std::lround(f.y))};
}

// Convex polygon clipped to lo <= coordinate < hi on one axis (Sutherland-Hodgman).
std::vector<FP> ClipSlab(const std::vector<FP>& in, bool vertical, double lo, double hi) {
  // Keeps the part of the polygon on one side of an edge. Walking the sides in order, it emits
  // each vertex that is inside and a new point wherever a side crosses the edge, so the order of
  // the outline is preserved.
  auto clip = [&](const std::vector<FP>& poly, double edge, bool keepAbove) {
    std::vector<FP> out;
    auto coord = [&](const FP& p) { return vertical ? p.x : p.y; };
    auto inside = [&](const FP& p) { return keepAbove ? coord(p) >= edge : coord(p) <= edge; };
    for (size_t i = 0; i < poly.size(); ++i) {
      const FP& a = poly[i];
      const FP& b = poly[(i + 1) % poly.size()];
      bool ia = inside(a), ib = inside(b);
      if (ia) out.push_back(a);
      if (ia != ib) {
        // The ends lie on different sides of the edge, so the divisor is not zero. With a at 2, b
        // at 15 and the edge at 8.5, t is 6.5 / 13 = 0.5.
        double t = (edge - coord(a)) / (coord(b) - coord(a));
        out.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
      }
    }
    return out;
  };
  std::vector<FP> r = clip(in, lo, true);
  // Fewer than three points enclose no area; the second cut can also leave fewer, which the caller
  // must check.
  if (r.size() < 3) return {};
  return clip(r, hi, false);
}

void FillPoly(SymbolPainter& p, int x, int y, const std::vector<FP>& poly) {
  std::vector<ui::Point> pts;
  pts.reserve(poly.size());
  for (const FP& f : poly) pts.push_back(At(x, y, f));
  p.Polygon(pts.data(), static_cast<int>(pts.size()));
}

// Fills a convex figure in the mark's colours (bands or stripes) and outlines it in black.
void PaintFigure(SymbolPainter& p, int x, int y, const std::vector<FP>& fig, const MarkColours& c) {
  double minx = 1e9, maxx = -1e9, miny = 1e9, maxy = -1e9;
  for (const FP& f : fig) {
    minx = std::min(minx, f.x), maxx = std::max(maxx, f.x);
    miny = std::min(miny, f.y), maxy = std::max(maxy, f.y);
  }
  // With a pen the bands would show lines at their joints; the outline comes last, over the edges
  // of all bands.
  p.NoPen();
  if (c.count >= 2 && (c.pattern == 1 || c.pattern == 2)) {
    bool vertical = c.pattern == 2;
    double lo = vertical ? minx : miny, hi = vertical ? maxx : maxy;
    // A conical buoy spans y 2 to 15, so two horizontal colours give bands 6.5 high: the first
    // fills 8.5 to 15, the second 2 to 8.5. The count must not exceed the four entries of the
    // colour array.
    double step = (hi - lo) / c.count;
    for (int i = 0; i < c.count; ++i) {
      // Bands run from the top down, as a mark's colours are listed.
      double a = vertical ? lo + i * step : hi - (i + 1) * step;
      std::vector<FP> part = ClipSlab(fig, vertical, a, a + step);
      if (part.size() < 3) continue;
      p.SetBrush(MapColour(EntryForS57Colour(c.colour[i])));
      FillPoly(p, x, y, part);
    }
  } else {
    // One colour, or a pattern other than 1 and 2, paints the whole figure in the first colour; a
    // mark without colours is grey.
    p.SetBrush(MapColour(c.count ? EntryForS57Colour(c.colour[0]) : kCmGrey));
    FillPoly(p, x, y, fig);
  }
  p.SetPen(MapColour(kCmPlain), 1);
  p.NoBrush();
  FillPoly(p, x, y, fig);
}

// Polygon of n points, starting at the right end of the ellipse; the last point does not repeat
// the first, since Polygon closes the figure.
std::vector<FP> Ellipse(double cx, double cy, double rx, double ry, int n = 14) {
  std::vector<FP> v;
  for (int i = 0; i < n; ++i) {
    double a = 2 * M_PI * i / n;
    v.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
  }
  return v;
}

// Hollow circle at the true position; the buoy and beacon figures start at least 2 pixels above
// its centre.
void Foot(SymbolPainter& p, int x, int y) {
  p.SetPen(MapColour(kCmPlain), 1);
  p.NoBrush();
  p.Circle(x, y, 2);
}

}  // namespace

bool DrawSymbolGlyph(SymbolPainter& p, int ch, int x, int y, uint32_t colour) {
  switch (ch) {
    case 75: {  // sunken wreck: the hull line crossed by three ribs
      p.SetPen(colour, 2);
      p.Line(x - 7, y, x + 7, y);
      p.SetPen(colour, 1);
      for (int dx : {-4, 0, 4}) p.Line(x + dx, y - 3, x + dx, y + 3);
      return true;
    }
    case 76: {  // distributed remains: foul ground
      p.SetPen(colour, 1);
      p.Line(x - 6, y + 3, x + 6, y + 3);
      p.Line(x - 6, y - 3, x + 6, y - 3);
      p.Line(x - 3, y - 6, x - 3, y + 6);
      p.Line(x + 3, y - 6, x + 3, y + 6);
      return true;
    }
    case 74: {  // mast showing: the hull under water, masts above it
      p.SetPen(colour, 1);
      p.Line(x - 8, y, x + 8, y);
      p.SetPen(colour, 2);
      p.Line(x - 3, y, x - 3, y + 9);
      p.Line(x + 3, y, x + 3, y + 7);
      return true;
    }
    case 77: {  // hull showing
      ui::Point hull[] = {{x - 10, y + 1}, {x + 10, y + 1}, {x + 7, y - 5}, {x - 7, y - 5}};
      p.SetPen(colour, 1);
      p.SetBrush(colour);
      p.Polygon(hull, 4);
      p.Line(x - 12, y + 1, x + 12, y + 1);
      return true;
    }
    default:
      return false;
  }
}

// Picks an outline by shape and leaves the colours to PaintFigure. Shape 4 and unknown values both
// take the default, a pillar tapering from 10 to 4 pixels.
void DrawBuoy(SymbolPainter& p, int x, int y, int shape, const MarkColours& c) {
  std::vector<FP> fig;
  switch (shape) {
    case 1: fig = {{-5, 2}, {5, 2}, {0, 15}}; break;                       // conical
    case 2: case 8: fig = {{-5, 2}, {5, 2}, {4, 13}, {-4, 13}}; break;     // can, ice buoy
    case 3: fig = Ellipse(0, 8, 6, 6); break;                               // spherical
    case 5: fig = {{-2, 2}, {2, 2}, {1, 19}, {-1, 19}}; break;              // spar
    case 6: fig = {{-7, 3}, {7, 3}, {8, 7}, {7, 11}, {-7, 11}, {-8, 7}}; break;  // barrel
    case 7: fig = {{-9, 2}, {9, 2}, {9, 9}, {-9, 9}}; break;                // super-buoy
    default: fig = {{-5, 2}, {5, 2}, {2, 18}, {-2, 18}}; break;             // pillar
  }
  PaintFigure(p, x, y, fig, c);
  if (shape == 7) {
    p.SetPen(MapColour(kCmPlain), 1);
    p.Line(x, y + 9, x, y + 16);
  }
  Foot(p, x, y);
}

void DrawBeacon(SymbolPainter& p, int x, int y, int shape, const MarkColours& c) {
  uint32_t main = MapColour(c.count ? EntryForS57Colour(c.colour[0]) : kCmPlain);
  switch (shape) {
    case 1: case 2: {  // stake, pole or withy: a staff in the mark's colour
      // The wide dark line goes first, so the narrower coloured one on top leaves a dark rim on
      // both sides.
      p.SetPen(MapColour(kCmPlain), 4);
      p.Line(x, y + 2, x, y + 17);
      p.SetPen(main, 2);
      p.Line(x, y + 2, x, y + 17);
      if (shape == 2) {
        p.SetPen(MapColour(kCmPlain), 1);
        p.Line(x, y + 13, x - 4, y + 17);
        p.Line(x, y + 13, x + 4, y + 17);
      }
      break;
    }
    case 4: {  // lattice
      // Bare lines have no dark outline, so a white lattice is drawn in the plain colour instead.
      p.SetPen(main == MapColour(kCmWhite) ? MapColour(kCmPlain) : main, 1);
      p.Line(x - 5, y + 2, x - 1, y + 17);
      p.Line(x + 5, y + 2, x + 1, y + 17);
      p.Line(x - 5, y + 2, x + 1, y + 17);
      p.Line(x + 5, y + 2, x - 1, y + 17);
      p.Line(x - 4, y + 6, x + 4, y + 6);
      break;
    }
    case 5: PaintFigure(p, x, y, {{-2, 2}, {2, 2}, {2, 13}, {-2, 13}}, c); break;   // pile
    case 6: PaintFigure(p, x, y, {{-7, 2}, {7, 2}, {4, 7}, {0, 9}, {-4, 7}}, c); break;  // cairn
    case 7: PaintFigure(p, x, y, {{-3, 2}, {3, 2}, {2, 18}, {-2, 18}}, c); break;  // buoyant
    default: PaintFigure(p, x, y, {{-5, 2}, {5, 2}, {2, 17}, {-2, 17}}, c); break;  // tower
  }
  Foot(p, x, y);
}

void DrawTopmark(SymbolPainter& p, int x, int y, int lift, int shape, const MarkColours& c) {
  int cy = y + lift;
  // Base and tip are heights above cy, the foot of the topmark: cone(0, 7) points up, cone(7, 0)
  // down.
  auto cone = [&](double base, double tip) { PaintFigure(p, x, cy, {{-4, base}, {4, base}, {0, tip}}, c); };
  switch (shape) {
    case 1: case 24: cone(0, 7); break;                 // cone point up
    case 2: case 25: cone(7, 0); break;                 // cone point down
    case 3: PaintFigure(p, x, cy, Ellipse(0, 3.5, 3.5, 3.5, 10), c); break;
    case 4:
      // Centres at 3 and 10 with radius 3 cover 0 to 6 and 7 to 13, leaving a gap of one pixel
      // between the balls.
      PaintFigure(p, x, cy, Ellipse(0, 3, 3, 3, 10), c);
      PaintFigure(p, x, cy, Ellipse(0, 10, 3, 3, 10), c);
      break;
    case 5: PaintFigure(p, x, cy, {{-3, 0}, {3, 0}, {3, 7}, {-3, 7}}, c); break;   // cylinder
    case 6: case 19: case 20: PaintFigure(p, x, cy, {{-5, 0}, {5, 0}, {5, 6}, {-5, 6}}, c); break;
    case 7: case 8: {  // x-shape, upright cross
      p.SetPen(MapColour(kCmPlain), 2);
      if (shape == 7) {
        p.Line(x - 4, cy, x + 4, cy + 8);
        p.Line(x - 4, cy + 8, x + 4, cy);
      } else {
        p.Line(x, cy, x, cy + 9);
        p.Line(x - 4, cy + 5, x + 4, cy + 5);
      }
      break;
    }
    case 10:  // two cones point to point (east)
      PaintFigure(p, x, cy, {{-4, 0}, {4, 0}, {0, 5}}, c);
      PaintFigure(p, x, cy, {{0, 5}, {4, 10}, {-4, 10}}, c);
      break;
    case 11:  // two cones base to base (west)
      PaintFigure(p, x, cy, {{0, 0}, {4, 5}, {-4, 5}}, c);
      PaintFigure(p, x, cy, {{-4, 5}, {4, 5}, {0, 10}}, c);
      break;
    case 12: PaintFigure(p, x, cy, {{0, 0}, {4, 5}, {0, 10}, {-4, 5}}, c); break;  // rhombus
    case 13:  // two cones point up (north)
      cone(0, 5);
      PaintFigure(p, x, cy, {{-4, 6}, {4, 6}, {0, 11}}, c);
      break;
    case 14:  // two cones point down (south)
      cone(5, 0);
      PaintFigure(p, x, cy, {{-4, 11}, {4, 11}, {0, 6}}, c);
      break;
    default: PaintFigure(p, x, cy, {{-3, 0}, {3, 0}, {3, 6}, {-3, 6}}, c); break;
  }
  p.SetPen(MapColour(kCmPlain), 1);
  p.Line(x, y + lift - 3, x, y + lift);
}

// Builds the flare in its own axes, u along and v across, so one outline serves all directions.
// Direction 0 gives u = (0, 1), straight up; 90 gives (1, 0), to the right.
void DrawLightFlare(SymbolPainter& p, int x, int y, double directionDeg, uint32_t colour) {
  const double a = directionDeg * M_PI / 180.0;
  const double ux = std::sin(a), uy = std::cos(a);  // along the flare, window y up
  const double vx = uy, vy = -ux;                   // across it
  const double cd = 15.0, r = 5.0;                  // centre of the round end, its radius
  std::vector<ui::Point> pts;
  pts.push_back({static_cast<int32_t>(x + std::lround(ux * 2)), static_cast<int32_t>(y + std::lround(uy * 2))});
  // Eleven points take t from -90 to 90 degrees: the ends lie 15 along and 5 to either side, the
  // middle 20 along. Polygon joins the ends to the tip, which makes the straight flanks.
  for (int i = 0; i <= 10; ++i) {
    // The far half of the round end, from one side of the axis round to the other.
    double t = -M_PI / 2 + M_PI * i / 10;
    double px = cd * ux + r * (std::cos(t) * ux + std::sin(t) * vx);
    double py = cd * uy + r * (std::cos(t) * uy + std::sin(t) * vy);
    pts.push_back({static_cast<int32_t>(x + std::lround(px)), static_cast<int32_t>(y + std::lround(py))});
  }
  p.SetPen(MapColour(kCmPlain), 1);
  p.SetBrush(colour);
  p.Polygon(pts.data(), static_cast<int>(pts.size()));
}

// Values other than 4 share the upright cross; 5 adds four dots, while 3 and unknown values get
// the cross alone.
void DrawRock(SymbolPainter& p, int x, int y, int watlev) {
  p.SetPen(MapColour(kCmPlain), 1);
  if (watlev == 4) {  // covers and uncovers: an asterisk
    p.Line(x - 5, y, x + 5, y);
    p.Line(x - 3, y - 4, x + 3, y + 4);
    p.Line(x - 3, y + 4, x + 3, y - 4);
    return;
  }
  p.Line(x - 5, y, x + 5, y);
  p.Line(x, y - 5, x, y + 5);
  if (watlev == 5) {  // awash: dots between the arms
    p.SetBrush(MapColour(kCmPlain));
    for (int dx : {-3, 3})
      for (int dy : {-3, 3}) p.Circle(x + dx, y + dy, 0);
  }
}

void DrawDangerRing(SymbolPainter& p, int x, int y, int r) {
  std::vector<ui::Point> ring;
  const int n = 24;
  // Running to n inclusive repeats the first point, so the open polyline closes. The dashes run on
  // across the 15-degree sides instead of starting anew at each.
  for (int i = 0; i <= n; ++i) {
    double a = 2 * M_PI * i / n;
    ring.push_back({static_cast<int32_t>(x + std::lround(r * std::cos(a))), static_cast<int32_t>(y + std::lround(r * std::sin(a)))});
  }
  p.SetPen(MapColour(kCmPlain), 1);
  p.DashedPolyline(ring.data(), static_cast<int>(ring.size()), 2, 2);
}

void DrawAnchor(SymbolPainter& p, int x, int y, uint32_t colour) {
  p.SetPen(colour, 2);
  p.Line(x, y - 6, x, y + 6);
  p.Line(x - 4, y + 4, x + 4, y + 4);
  ui::Point arm[] = {{x - 6, y - 2}, {x - 4, y - 5}, {x, y - 7}, {x + 4, y - 5}, {x + 6, y - 2}};
  p.Polyline(arm, 5);
  // Without this the ring would be filled with whatever brush an earlier symbol left selected.
  p.NoBrush();
  p.SetPen(colour, 1);
  p.Circle(x, y + 8, 2);
}

void DrawLandmark(SymbolPainter& p, int x, int y, int category, bool conspicuous) {
  const int w = conspicuous ? 2 : 1;
  p.SetPen(MapColour(kCmPlain), w);
  p.NoBrush();
  switch (category) {
    case 17: {  // tower
      ui::Point t[] = {{x - 4, y}, {x - 2, y + 14}, {x + 2, y + 14}, {x + 4, y}};
      p.Polyline(t, 4);
      break;
    }
    case 3: {  // chimney
      ui::Point t[] = {{x - 3, y}, {x - 2, y + 14}, {x + 2, y + 14}, {x + 3, y}};
      p.Polyline(t, 4);
      p.Line(x - 1, y + 16, x + 3, y + 19);
      break;
    }
    case 18: case 20: {  // wind motor, windmill
      p.Line(x, y, x, y + 10);
      p.Line(x - 5, y + 15, x + 5, y + 5);
      p.Line(x - 5, y + 5, x + 5, y + 15);
      break;
    }
    default: break;
  }
  // Reached for each category, so a landmark without a figure of its own still shows its position.
  p.Circle(x, y, 3);
  p.SetBrush(MapColour(kCmPlain));
  p.Circle(x, y, 0);
}

void DrawFogSignal(SymbolPainter& p, int x, int y) {
  p.SetPen(MapColour(kCmViolet), 1);
  for (int r : {6, 9, 12}) {
    std::vector<ui::Point> arc;
    for (int i = 0; i <= 6; ++i) {
      // Angles run clockwise from up, hence sine for x and cosine for y. Radius 12 at 220 degrees
      // gives the offset (-8, -9).
      double a = (200.0 + 40.0 * i / 6) * M_PI / 180.0;  // towards the lower left
      arc.push_back({static_cast<int32_t>(x + std::lround(r * std::sin(a))), static_cast<int32_t>(y + std::lround(r * std::cos(a)))});
    }
    p.Polyline(arc.data(), static_cast<int>(arc.size()));
  }
}

void DrawRadarStation(SymbolPainter& p, int x, int y) {
  p.SetPen(MapColour(kCmViolet), 1);
  p.NoBrush();
  p.Circle(x, y, 8);
  p.SetBrush(MapColour(kCmViolet));
  p.Circle(x, y, 1);
}

// The ring is drawn without a brush to stay hollow, then the dot with one; that brush stays
// selected afterwards.
void DrawPositionMark(SymbolPainter& p, int x, int y, uint32_t colour, int r) {
  p.SetPen(colour, 1);
  p.NoBrush();
  p.Circle(x, y, r);
  p.SetBrush(colour);
  p.Circle(x, y, 0);
}

}  // namespace chart
