/*
 * Draws one circle or rectangle after dropping shapes that cannot reach the screen. A filled shape
 * is first shaded through a masking raster operation and then drawn again in copy mode for its
 * outline. That last pass uses the brush the caller had selected, so a hollow one is needed to
 * keep the chart visible inside.
 */
#include "routes/ShapeElements.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "platform/chart/ColorsMap.h"
#include "platform/ui/DC.h"
#include "routes/OverlayPrimitives.h"
#include "shell/ColourHelpers.h"
#include "shell/Globals.h"
#include "userdata/Database.h"

namespace {

constexpr int kMaxCircleRadius = 8150;  // the drawing layer of older systems overflows beyond this
constexpr std::array<uint8_t, 8> kZonePattern = {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00};

}  // namespace

void DrawShapeElement(ui::DC& dc, int x1, int y1, int x2, int y2, int type, int fill) {
  const int w = ScreenPixels.cx, h = ScreenPixels.cy;
  int r = 0;
  if (type == kShapeCircle) {
    const double dx = double(x1) - x2, dy = double(y1) - y2;
    const double len = std::sqrt(dx * dx + dy * dy);
    // The length is capped before the cast, since converting a double beyond the int range is
    // undefined.
    r = len >= 2147483647.0 ? 2147483647 : static_cast<int>(len);
    bool cut = false;
    if (!OsIsNT && r > kMaxCircleRadius) {
      r = kMaxCircleRadius;
      cut = true;
    }
    const int64_t m = std::max(std::llabs(x1), std::llabs(y1));
    // A centre at x = -3000 with radius 500 on a screen 1920 wide gives 2500 > 1920, so nothing is
    // drawn.
    if ((cut && m > 5800) || m - r > w) return;
  } else if (type == kShapeRectangle) {
    if ((x1 < 0 && x2 < 0) || (x1 > w && x2 > w) || (y1 < 0 && y2 < 0) || (y1 > h && y2 > h)) return;
    // Far corners move just off the screen, so their edges stay out of sight: with w = 1920, -500
    // becomes -1 and 5000 becomes 1920.
    auto clampX = [w](int v) { return v < 0 ? -1 : std::min(v, w); };
    auto clampY = [h](int v) { return v < 0 ? -1 : std::min(v, h); };
    x1 = clampX(x1);
    x2 = clampX(x2);
    y1 = clampY(y1);
    y2 = clampY(y2);
  } else {
    return;
  }

  ui::Pen pen(ui::PS_SOLID, 0, ColorIndexToPalette(ObjectBuffer.Colour));
  ui::GdiObject* oldPen = dc.SelectObject(&pen);
  if (IsInsideView(x1, y1)) dc.Rectangle(x1 - 3, y1 - 3, x1 + 3, y1 + 3);

  auto drawShape = [&] {
    if (type == kShapeCircle)
      dc.Ellipse(x1 - r, y1 - r, x1 + r, y1 + r);
    else
      dc.Rectangle(x1, y1, x2, y2);
  };

  std::unique_ptr<ui::Brush> pattern;
  ui::GdiObject* oldBrush = nullptr;
  ui::COLORREF oldBk = 0;
  if (fill > 0) {
    pattern = std::make_unique<ui::Brush>(kZonePattern);
    oldBrush = dc.SelectObject(pattern.get());
    dc.SetTextColor(ui::RGB(255, 255, 255));
    oldBk = dc.SetBkColor(ui::RGB(0, 0, 0));
    // By day the dots darken the chart. At night two passes of the inverting mask give the
    // chart back with light dots, which show on the dark picture.
    if (ColourScheme < 2) {
      dc.SetROP2(ui::R2_MASKPEN);
    } else {
      dc.SetROP2(ui::R2_NOTMASKPEN);
      drawShape();
    }
  }
  drawShape();
  if (fill > 0) {
    dc.SetTextColor(chart::MapColour(0));
    dc.SetBkColor(oldBk);
    dc.SetBkMode(ui::TRANSPARENT);
    dc.SelectObject(oldBrush);
    // The old brush is selected again first, because a brush still in use by the DC must not be
    // deleted.
    pattern.reset();
  }
  dc.SetROP2(ui::R2_COPYPEN);
  if (fill > 0) drawShape();
  dc.SelectObject(oldPen);
}
