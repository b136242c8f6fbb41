/*
 * Picks a round spacing for the parallels and meridians crossing the drawing rectangle, draws them
 * with ticks and labels, then adds four nested border rectangles and, at larger scales, an
 * alternating scale bar. DrawLatLonFrame drives the rest: the interval index it finds for each
 * axis selects both the step and the label format. Line positions are kept as whole frame units,
 * so the loops can compare them exactly, and each is turned into a window point just before it is
 * drawn. The pens, font and text settings put into the DC are taken out again at the end.
 */
#include "routes/ChartBorder.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "chartwin/ChartWindowState.h"
#include "chartwin/MapWindowCore.h"
#include "platform/chart/ColorsMap.h"
#include "platform/chart/Geodesy.h"
#include "platform/ui/DC.h"
#include "routes/OverlayPrimitives.h"
#include "shell/Globals.h"

namespace chartborder {

// Ascending order is needed by the search. Each entry is a multiple of 5, since a fifth of it is
// the tick distance, and divides the full circle, since the longitude walk ends on an exact match.
const int kIntervals[kIntervalCount] = {5,    10,   15,   25,    50,    75,    100,    150,    300,
                                        600,  900,  1500, 3000,  4500,  6000,  9000,   18000,  36000,
                                        72000, 90000, 180000, 270000, 360000, 540000, 810000, 1080000};

// The limits are table positions: index 7 holds 150 units (30 seconds) and index 15 holds 9000 (30
// minutes). Inserting an entry moves both.
unsigned LabelFormatFor(int i) { return i <= 7 ? 2u : i <= 15 ? 1u : 0u; }

// A wanted 700 gives index 10, the entry 900. Callers use the result as an index unchecked, so
// last may be at most kIntervalCount - 2.
int IntervalIndexFor(double wanted, int last) {
  for (int i = 0; i <= last; ++i)
    if (kIntervals[i] >= wanted) return i;
  return last + 1;
}

}  // namespace chartborder

using namespace chartborder;

int FormatFrameLabel(int value, char* buffer, size_t size, unsigned format) {
  if (!buffer || size == 0) return 0;
  // Five units make a second and the remainder is dropped: 225000 gives 45000 seconds, which
  // format 1 prints as 12 30'. The cap of 648000 seconds is 180 degrees.
  long long seconds = std::llabs(static_cast<long long>(value / 5));
  if (seconds > 648000) seconds = 648000;
  const int s = static_cast<int>(seconds % 60);
  const int m = static_cast<int>((seconds / 60) % 60);
  const int d = static_cast<int>(seconds / 3600);
  static const char* const kFormats[3] = {"%d", "%d %02d'", "%d %02d'%02d\""};
  if (format >= 3) {
    buffer[0] = '\0';
    return 0;
  }
  // The shorter formats leave the surplus arguments unread, which printf allows.
  std::snprintf(buffer, size, kFormats[format], d, m, s);
  return 0;
}

namespace {

// The result lies in [-kHalfCircle, kHalfCircle): the 180 degree meridian comes out as
// -kHalfCircle from either side, so equal meridians compare equal.
int WrapIntoHalfCircle(long long v) {
  while (v <= -kHalfCircle) v += kFullCircle;
  while (v >= kHalfCircle) v -= kFullCircle;
  return static_cast<int>(v);
}

// Rounds toward the south or west for negative values too: -100 with step 75 gives -150, where
// integer division would give -75.
long long FloorTo(double units, int step) { return step * static_cast<long long>(std::floor(units / step)); }
long long CeilTo(double units, int step) { return step * static_cast<long long>(std::ceil(units / step)); }

// Walks from the latitude south in equal distance steps, joining the window points, so each
// segment has the length the projection gives it at its own latitude.
void DrawScaleBar(ui::DC& dc, TMapWindowCore& view, double displayScale, const chart::Rect& r, int south,
                  int north, ui::Pen& penA, ui::Pen& penB, ui::Pen& penC) {
  const bool large = displayScale < 120000;
  const double segment = large ? 0.5 : 5.0;
  chart::GeoPoint p = view.WindowToGeo({r.left + 1, r.top + 1});
  p.y = chart::deg2nrm(static_cast<double>(south) / kUnitsPerDegree);
  chart::Point w = view.GeoToWindow(p);
  for (int n = 0;; ++n) {
    const chart::Point prev = w;
    p = chart::DPC(p, 0.0, segment);
    w = view.GeoToWindow(p);
    const double lat = p.y * chart::kDegreesPerUnit * kUnitsPerDegree;
    dc.SelectObject(n % 2 == 0 ? (large ? &penC : &penB) : &penA);
    // Two lines one pixel apart give a bar two pixels wide with a pen of width 0.
    DrawClampedLine(dc, prev.x, prev.y + 3, w.x, w.y + 3);
    DrawClampedLine(dc, prev.x + 1, prev.y + 3, w.x + 1, w.y + 3);
    // Tested after drawing, so the segment crossing the north end is still drawn. The negated form
    // also ends the loop if the latitude is not a number.
    if (!(south <= lat && lat <= north)) break;
  }
}

}  // namespace

void DrawLatLonFrame(ui::DC& dc, TMapWindowCore& view, double displayScale, const chart::Rect& r) {
  if (!view.map() || (!NorthUp && FollowShip)) return;
  // r.top is the lower edge in window coordinates (y up).
  const int left = r.left, right = r.right, bottom = r.top, top = r.bottom;

  const chart::GeoRect extent = view.WindowRectToGeo(r);
  const double west = extent.xmin * chart::kDegreesPerUnit;
  const double south = extent.ymin * chart::kDegreesPerUnit;
  double east = extent.xmax * chart::kDegreesPerUnit;
  const double north = extent.ymax * chart::kDegreesPerUnit;
  if (east < west) east += 360.0;

  const double dLat = (north - south) * kUnitsPerDegree;
  // Rejects an empty height, half a circle or more, and a value that is not a number, before it is
  // used to choose a step.
  if (!(dLat > 0 && dLat < kHalfCircle)) return;
  const int latIndex = IntervalIndexFor(dLat * 0.3333333333333333, 23);
  const int stepLat = kIntervals[latIndex];
  const int minorLat = stepLat / 5;
  const unsigned latFormat = LabelFormatFor(latIndex);

  const long long s0 = FloorTo(south * kUnitsPerDegree, stepLat);
  // Moves the start off the pole in minor steps while counting them, so k % 5 still marks the full
  // lines. With s0 at -1620000 and step 90000 it starts at -1602000 with tick 1, and tick 5 falls
  // on -1530000, 85 degrees.
  long long firstLat = s0;
  long long firstTick = 0;
  while (firstLat <= -kQuarterCircle) {
    firstLat += minorLat;
    ++firstTick;
  }
  long long lastLat = CeilTo(north * kUnitsPerDegree, stepLat);
  while (lastLat >= kQuarterCircle) lastLat -= minorLat;

  double dLon = (east - west) * kUnitsPerDegree;
  if (dLon < 0) dLon += kFullCircle;
  const int lonIndex = IntervalIndexFor(dLon * 0.25, 24);
  const int stepLon = kIntervals[lonIndex];
  const int minorLon = stepLon / 5;
  const unsigned lonFormat = LabelFormatFor(lonIndex);
  const long long w0 = FloorTo(west * kUnitsPerDegree, stepLon);
  long long r0 = FloorTo(east * kUnitsPerDegree, stepLon);
  // A view narrower than one step has both ends in the same step; the walk still needs one
  // step to cross it instead of going once round the world.
  r0 += stepLon;
  // Both ends are wrapped alike because the walk below stops on equality, also when the view
  // crosses the 180 degree meridian.
  const int lonStart = WrapIntoHalfCircle(w0);
  const int lonEnd = WrapIntoHalfCircle(r0);

  ui::Pen penA(ui::PS_SOLID, 0, chart::MapColour(2));
  ui::Pen penB(ui::PS_SOLID, 0, chart::MapColour(0));
  ui::Pen penC(ui::PS_SOLID, 0, chart::MapColour(6));
  ui::Font font("Arial", -12, 100);
  ui::GdiObject* oldPen = dc.SelectObject(&penB);
  // Without the null brush the border rectangles would fill over the chart.
  ui::GdiObject* oldBrush = dc.SelectObject(ui::GetStockObject(ui::NULL_BRUSH));
  ui::GdiObject* oldFont = dc.SelectObject(&font);
  const unsigned oldAlign = dc.SetTextAlign(ui::TA_BOTTOM);
  const ui::COLORREF oldText = dc.SetTextColor(chart::MapColour(0));
  const int oldBkMode = dc.SetBkMode(ui::TRANSPARENT);
  char label[32];

  for (long long k = firstTick;; ++k) {
    const long long v = s0 + k * minorLat;
    if (v > lastLat) break;
    const chart::Point p = view.GeoToWindow({extent.xmin, chart::deg2nrm(static_cast<double>(v) / kUnitsPerDegree)});
    if (k % 5 == 0) {
      DrawClampedLine(dc, left, p.y, right, p.y);
      FormatFrameLabel(chart::round(static_cast<double>(v)), label, sizeof label, latFormat);
      dc.TextOut(left + 6, p.y, label);
    } else {
      DrawClampedLine(dc, left, p.y, left + 8, p.y);
      DrawClampedLine(dc, right, p.y, right - 8, p.y);
    }
  }

  long long v = lonStart;
  for (long long k = 0;;) {
    const chart::Point p = view.GeoToWindow({chart::deg2nrm(static_cast<double>(v) / kUnitsPerDegree), extent.ymin});
    if (k % 5 == 0) {
      DrawClampedLine(dc, p.x, bottom, p.x, top);
      FormatFrameLabel(chart::round(static_cast<double>(v)), label, sizeof label, lonFormat);
      dc.TextOut(p.x + 2, bottom + 6, label);
    } else {
      DrawClampedLine(dc, p.x, bottom, p.x, bottom + 8);
      DrawClampedLine(dc, p.x, top, p.x, top - 8);
    }
    ++k;
    // Same range as WrapIntoHalfCircle, or v could pass lonEnd without matching it. The line at
    // lonEnd lies beyond the east edge and is not drawn.
    v = lonStart + k * minorLon;
    while (v >= kHalfCircle) v -= kFullCircle;
    if (v == lonEnd) break;
  }

  dc.SelectObject(&penB);
  dc.Rectangle(left, bottom, right, top);
  dc.Rectangle(left + 3, bottom + 3, right - 3, top - 3);
  dc.SelectObject(&penA);
  dc.Rectangle(left + 1, bottom + 1, right - 1, top - 1);
  dc.Rectangle(left + 2, bottom + 2, right - 2, top - 2);

  if (displayScale <= 3500000)
    DrawScaleBar(dc, view, displayScale, r, static_cast<int>(firstLat), static_cast<int>(lastLat), penA, penB, penC);

  // The local pens and font must leave the DC before they are destroyed on return.
  dc.SelectObject(oldPen);
  dc.SelectObject(oldBrush);
  dc.SelectObject(oldFont);
  dc.SetTextAlign(oldAlign);
  dc.SetTextColor(oldText);
  dc.SetBkMode(oldBkMode);
}
