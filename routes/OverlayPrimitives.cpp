/*
 * Draws small marks straight onto the caller's DC, with pens picked by index from the caller's
 * set. The flash and cross functions end with pen 4 selected as the resting pen, while the badge
 * function puts back the pen and brush it found. The only state kept between calls is the last
 * labelled sounding: DrawSoundingMark compares with it and moves it, and ResetSoundingLabels
 * throws it far outside any screen so that the next sounding is labelled.
 */
#include "routes/OverlayPrimitives.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "chartwin/ChartWindowState.h"
#include "chartwin/MapWindowCore.h"
#include "platform/chart/ColorsMap.h"
#include "platform/ui/DC.h"
#include "routes/OverlayHost.h"
#include "shell/Globals.h"

namespace {

constexpr int kClampLimit = 15000;
constexpr int kLabelSpacing = 50;

int Clamp15000(int v) { return std::clamp(v, -kClampLimit, kClampLimit); }

// The last sounding that got a label: the next label must stand clear of it.
chart::Point LastSoundingLabel{1 << 30, 1 << 30};

}  // namespace

bool IsInsideView(int x, int y) { return x > 0 && x < ScreenPixels.cx && y > 0 && y < ScreenPixels.cy; }

chart::Point ClampWindowPoint(int x, int y) { return {Clamp15000(x), Clamp15000(y)}; }

void DrawClampedLine(ui::DC& dc, int x1, int y1, int x2, int y2) {
  if (!OsIsNT) {
    x1 = Clamp15000(x1);
    y1 = Clamp15000(y1);
    x2 = Clamp15000(x2);
    y2 = Clamp15000(y2);
  }
  dc.MoveTo(x1, y1);
  dc.LineTo(x2, y2);
}

void ResetSoundingLabels() { LastSoundingLabel = {1 << 30, 1 << 30}; }

void DrawSoundingMark(ui::DC& dc, int x, int y, float depth, int colour) {
  // DepthFactor counts display units per tenth of a metre, hence the factor 10: with 0.328, 5 m
  // becomes 16.4 feet.
  if (DepthNotMetric) depth = depth * 10.0f * DepthFactor;
  if (std::abs(x) > ScreenPixels.cx || std::abs(y) > ScreenPixels.cy) return;
  dc.Rectangle(x - 2, y - 2, x + 2, y + 2);
  // 64-bit differences: the remembered point starts far outside any screen.
  if (std::llabs(int64_t{x} - LastSoundingLabel.x) <= kLabelSpacing &&
      std::llabs(int64_t{y} - LastSoundingLabel.y) <= kLabelSpacing)
    return;
  // The point is remembered even when its depth is too small to print, so it still holds back
  // labels within 50 pixels.
  LastSoundingLabel = {x, y};
  if (depth > 0.1f) {
    char text[32];
    std::snprintf(text, sizeof text, depth < 10.0f ? " %.1f" : " %.0f", static_cast<double>(depth));
    DrawOverlayLabel(dc, x, y, colour, 1, text);
  }
}

void DrawLightFlash(ui::DC& dc, ui::Pen* const* pens, ui::DC* chartMem, bool lit, int i, int clipLeft, int clipTop,
                    int clipRight, int clipBottom) {
  if (i < 0 || i >= chartwin::kLightFlashCapacity) return;
  const TLightFlashRecord& light = LightFlashTable[i];
  const int x = light.X, y = light.Y;
  if (x < clipLeft || x > clipRight || y < clipTop || y > clipBottom) return;
  if (!lit) {
    // The 15 by 15 block covers the whole ring with a margin. Source and target use the same
    // coordinates, so chartMem must be aligned with dc.
    if (chartMem) dc.BitBlt(x - 7, y - 8, 15, 15, *chartMem, x - 7, y - 8, ui::SRCCOPY);
    return;
  }
  overlays::SelectPen(dc, pens, light.Colour == 3 ? 3 : light.Colour == 4 ? 10 : 11);
  dc.Ellipse(x - 4, y - 5, x + 5, y + 4);
  overlays::SelectPen(dc, pens, 4);
}

void DrawCrossMark(ui::DC& dc, ui::Pen* const* pens, int x, int y) {
  if (!MainWindowVisible || !IsInsideView(x, y)) return;
  dc.SelectObject(ui::GetStockObject(ui::NULL_BRUSH));
  overlays::SelectPen(dc, pens, 2);
  dc.MoveTo(x - 10, y - 10);
  dc.LineTo(x + 10, y + 10);
  dc.MoveTo(x - 10, y + 10);
  dc.LineTo(x + 10, y - 10);
  overlays::SelectPen(dc, pens, 4);
}

void DrawDepthUnitBadge(ui::DC& dc, TMapWindowCore& view) {
  ui::Pen pen(ui::PS_SOLID, 0, chart::MapColour(2));
  ui::Brush whole(chart::MapColour(4));
  ui::Brush half(chart::MapColour(12));
  chart::Point arrow[6] = {{7, 0}, {0, -32}, {-7, 0}, {0, 32}, {7, 0}, {0, -39}};
  chart::Point turned[6];
  view.Map2Win(arrow, turned, 6);
  ui::Point pts[6];
  // The shape is mirrored in x and centred on (73, 113). If Map2Win turns nothing, the tip (0,
  // -32) lands at (73, 81) and the "N" anchor at (73, 74).
  for (int k = 0; k < 6; ++k) pts[k] = {73 - turned[k].x, 113 + turned[k].y};

  ui::GdiObject* oldPen = dc.SelectObject(&pen);
  ui::GdiObject* oldBrush = dc.SelectObject(&whole);
  dc.Polygon(pts, 4);
  dc.SelectObject(&half);
  // Entry 4 repeats entry 0, so this polygon is the southern half alone, painted over the full
  // diamond.
  const ui::Point halfArrow[4] = {pts[0], pts[4], pts[2], pts[3]};
  dc.Polygon(halfArrow, 4);
  DrawOverlayLabel(dc, pts[5].x - 11, pts[5].y, 1, 0, "N");
  if (DepthNotMetric) DrawOverlayLabel(dc, ScreenPixels.cx - 51, 10, 2, 0, DepthFactor >= 0.1f ? "FOOT " : "FATH.");
  dc.SelectObject(oldPen);
  dc.SelectObject(oldBrush);
}
