/*
 * Draws the radar and AIS targets over the chart: symbol, course vector, trail and label, and for
 * the selected target the run to the closest point of approach. Each drawing routine copies the
 * target's slot under NavDataMutex and draws from the copy, so the lock is not held while drawing.
 * Results go back under a second lock, and only if the slot still has the same target number.
 * DrawTarget stores the vectorEnd that DrawCpaVectors starts from, so it must run first;
 * DrawTargetTrail stores the drawnPoint from which DrawTarget joins the trail to the symbol.
 */
#include "routes/TargetOverlays.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "chartwin/ChartWindowState.h"
#include "navio/NavRecords.h"
#include "platform/chart/ColorsMap.h"
#include "platform/ui/DC.h"
#include "routes/OverlayHost.h"
#include "routes/OverlayPrimitives.h"
#include "routes/OwnShipOverlay.h"
#include "shell/ColourHelpers.h"
#include "shell/Globals.h"

int32_t SelectedTarget = 0;
uint8_t CpaVectorsOn = 0;

namespace {

constexpr double kDegToRad = 0.017453292519943295;
constexpr double kQuarterTurn = 1.5707963267948966;
// Value of drawnPoint.x that means no trail point to join. It lies just inside the 8000 limit, so
// Beyond8000 does not reject the target because of it.
constexpr int kNotDrawn = 7999;

bool ValidSlot(int slot) { return slot >= 0 && slot < kTargetSlots; }

// A screen direction (radians, x right, y down) of a true course on the current view.
double ScreenAngle(double courseDeg) { return courseDeg * kDegToRad - kQuarterTurn - MainView.Azimuth; }

// Returns an offset, not a position. With the view's azimuth 0, course 0 points up (negative y)
// and course 90 to the right; a negative length runs backwards.
chart::Point VectorOf(double length, double angle) {
  return {overlays::TruncPixel(length * std::cos(angle)), overlays::TruncPixel(length * std::sin(angle))};
}

bool Beyond8000(const TIntPoint& p) { return std::abs(p.x) > 8000 || std::abs(p.y) > 8000; }

chart::Point Client(const TIntPoint& window) { return overlays::ClientPoint({window.x, window.y}); }

// The bow triangle, heading line and turn tick of an AIS target around client point p.
void DrawAisSymbol(ui::DC& dc, ui::Pen* const* pens, const TTargetRecord& t, chart::Point p) {
  // AIS sends 511 when no heading is available; the symbol then points along the course.
  const double heading = std::abs(t.aisPosition.trueHeading) <= 359 ? t.aisPosition.trueHeading : t.course;
  const int rot = t.aisPosition.rateOfTurn;
  struct Polar { double r, d; };
  // Radius in pixels and angle in degrees from the heading, where -90 is dead ahead. Entries 0 to
  // 2 are the triangle, 3 and 4 the heading line from the bow, and 5 the end of the turn tick, 10
  // degrees to starboard for a rate below 128, else to port.
  const Polar polar[6] = {{14, -90}, {7, 45}, {7, 135}, {14, -90}, {45, -90}, {45.5, rot < 128 ? -80.0 : -100.0}};
  ui::Point pts[6];
  for (int k = 0; k < 6; ++k) {
    const double b = (heading + polar[k].d) * kDegToRad - MainView.Azimuth;
    pts[k] = {p.x + static_cast<int32_t>(std::trunc(polar[k].r * std::cos(b) + 0.5)),
              p.y + static_cast<int32_t>(std::trunc(polar[k].r * std::sin(b) + 0.5))};
  }
  overlays::SelectPen(dc, pens, 1);
  ui::Brush fill(chart::MapColour(4));  // the colour of pen 1
  ui::GdiObject* oldBrush = dc.SelectObject(&fill);
  dc.Polygon(pts, 3);
  dc.SelectObject(oldBrush);
  overlays::SelectPen(dc, pens, 4);
  DrawClampedLine(dc, pts[3].x, pts[3].y, pts[4].x, pts[4].y);
  // A rate of 0 means not turning and 128 is the AIS value for no turn information, so neither
  // gets a tick.
  if (rot != 0 && rot != 128) DrawClampedLine(dc, pts[4].x, pts[4].y, pts[5].x, pts[5].y);
}

}  // namespace

bool IsTargetShown(uint8_t kind) { return kind <= 2 ? ShowRadarTargets != 0 : ShowAisTargets != 0; }

void DrawTarget(ui::DC& dc, ui::Pen* const* pens, int slot) {
  if (!MainWindowVisible || !ValidSlot(slot)) return;
  TTargetRecord t;
  {
    NavDataLock lock(NavDataMutex);
    t = TargetTable[slot];
  }
  // A number of -1 marks an empty slot.
  if (t.number == -1 || !IsTargetShown(t.kind)) return;
  if (Beyond8000(t.windowPoint) || Beyond8000(t.drawnPoint)) return;

  dc.SelectObject(ui::GetStockObject(ui::NULL_BRUSH));
  const chart::Point p = Client(t.windowPoint);
  // Pixels covered in the vector time: 6 minutes at 10 knots is 1 Nm, so 50 pixels at 50 pixels
  // per Nm.
  const float v = static_cast<float>(CourseVectorMinutes * t.speed * PixelsPerNm / 60.0);
  const chart::Point end = VectorOf(v, ScreenAngle(t.course));
  {
    NavDataLock lock(NavDataMutex);
    // The slot may have been given to another target since it was copied, hence the number check.
    // The stored value is an offset from the target.
    if (TargetTable[slot].number == t.number) TargetTable[slot].vectorEnd = {end.x, end.y};
  }
  overlays::SelectPen(dc, pens, 9);
  DrawClampedLine(dc, p.x, p.y, p.x + end.x, p.y + end.y);

  if (t.trailMode != 0 && t.drawnPoint.x != kNotDrawn) {
    // Trail mode 1 gives pen width 0, which GDI draws one pixel wide; other modes are 2 wide.
    ui::Pen trail(ui::PS_SOLID, t.trailMode == 1 ? 0 : 2, ColorIndexToPalette(static_cast<unsigned>(t.trailColour)));
    ui::GdiObject* old = dc.SelectObject(&trail);
    const chart::Point d = Client(t.drawnPoint);
    DrawClampedLine(dc, p.x, p.y, d.x, d.y);
    dc.SelectObject(old);
  }

  overlays::SelectPen(dc, pens, 2);
  if (t.kind == 4) {
    DrawAisSymbol(dc, pens, t, p);
  } else {
    dc.Rectangle(p.x - 4, p.y - 4, p.x + 6, p.y + 6);
    // DrawAisSymbol also ends on pen 4, so the label is drawn with the same pen selected in either
    // case.
    overlays::SelectPen(dc, pens, 4);
  }
  // A name that fills its field has no terminator, so the copy has room for one.
  char name[sizeof t.name + 1];
  std::memcpy(name, t.name, sizeof t.name);
  name[sizeof t.name] = '\0';
  DrawOverlayLabel(dc, p.x, p.y, 1, 0, name);
}

// With newestOnly it adds just the piece from drawnPoint to the present position; otherwise it
// draws the whole stored trail. A hidden target or one without a trail returns early and keeps its
// drawnPoint.
void DrawTargetTrail(ui::DC& dc, int slot, bool newestOnly) {
  if (!ValidSlot(slot)) return;
  TTargetRecord t;
  {
    NavDataLock lock(NavDataMutex);
    t = TargetTable[slot];
  }
  if (t.number == -1 || t.trailMode == 0 || !IsTargetShown(t.kind)) return;
  const chart::Point w = ClampWindowPoint(t.windowPoint.x, t.windowPoint.y);
  const chart::Point d = ClampWindowPoint(t.drawnPoint.x, t.drawnPoint.y);
  TIntPoint drawn{w.x, w.y};
  // Caps the count at the array size, so a larger trailCount cannot lead the loop past the end.
  const int count = std::min<int>(t.trailCount, static_cast<int>(std::size(t.trailWindowPoints)));
  if (count > 1) {
    const int oldBkMode = dc.SetBkMode(ui::TRANSPARENT);
    ui::Pen pen(ui::PS_SOLID, t.trailMode == 1 ? 0 : 2, ColorIndexToPalette(static_cast<unsigned>(t.trailColour)));
    ui::GdiObject* oldPen = dc.SelectObject(&pen);
    if (!newestOnly) {
      for (int k = 0; k + 1 < count; ++k)
        DrawClampedLine(dc, t.trailWindowPoints[k].x, t.trailWindowPoints[k].y, t.trailWindowPoints[k + 1].x,
                        t.trailWindowPoints[k + 1].y);
      const TIntPoint& last = t.trailWindowPoints[count - 1];
      DrawClampedLine(dc, last.x, last.y, w.x, w.y);
      // After a full redraw the join starts at the last stored trail point; in the other cases,
      // including a trail of fewer than two points, it starts at the present position.
      drawn = last;
    } else {
      const chart::Point from = overlays::ClientPoint(d), to = overlays::ClientPoint(w);
      DrawClampedLine(dc, from.x, from.y, to.x, to.y);
    }
    dc.SelectObject(oldPen);
    dc.SetBkMode(oldBkMode);
  }
  NavDataLock lock(NavDataMutex);
  if (TargetTable[slot].number == t.number) TargetTable[slot].drawnPoint = drawn;
}

void DrawCpaVectors(ui::DC& dc, ui::Pen* const* pens, chart::Point ownShipScreenPoint) {
  if (!ValidSlot(SelectedTarget)) return;
  TTargetRecord t;
  float ownSog, ownCog;
  {
    NavDataLock lock(NavDataMutex);
    t = TargetTable[SelectedTarget];
    ownSog = NavRecord.sog;
    ownCog = NavRecord.cog;
  }
  if (t.number == -1) return;
  const int oldBkMode = dc.SetBkMode(ui::TRANSPARENT);
  // Time from the ends of the course vectors to the closest approach. A tcpa of 12 minutes with 6
  // minute vectors gives 0.1 hours; a tcpa of 3 gives -0.05, and both runs then go back along
  // their vectors.
  const double hours = (t.tcpa - CourseVectorMinutes) / 60.0;

  const chart::Point a{ownShipScreenPoint.x + CourseVector.x, ownShipScreenPoint.y + CourseVector.y};
  const chart::Point ownRun = VectorOf(ownSog * PixelsPerNm * hours, ScreenAngle(ownCog));
  const chart::Point b{a.x + ownRun.x, a.y + ownRun.y};
  const chart::Point p = Client(t.windowPoint);
  // Uses the offset DrawTarget last stored, so the run continues from the end of the vector on
  // screen.
  const chart::Point c{p.x + t.vectorEnd.x, p.y + t.vectorEnd.y};
  const chart::Point targetRun = VectorOf(t.speed * PixelsPerNm * hours, ScreenAngle(t.course));
  const chart::Point d{c.x + targetRun.x, c.y + targetRun.y};

  overlays::SelectPen(dc, pens, 8);
  DrawClampedLine(dc, a.x, a.y, b.x, b.y);
  DrawClampedLine(dc, c.x, c.y, d.x, d.y);
  overlays::SelectPen(dc, pens, 1);
  // The circle marks own ship and the square the target at closest approach, each left out when
  // its point is outside the view.
  if (IsInsideView(b.x, b.y)) dc.Ellipse(b.x - 5, b.y - 5, b.x + 5, b.y + 5);
  if (IsInsideView(d.x, d.y)) dc.Rectangle(d.x - 4, d.y - 4, d.x + 4, d.y + 4);
  overlays::SelectPen(dc, pens, 4);
  dc.SetBkMode(oldBkMode);
}
