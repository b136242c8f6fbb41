/*
 * Small helpers for the overlays that tolerate a missing hook, pen set or pen and turn window
 * points into client pixels.
 */
#include "routes/OverlayHost.h"

#include <cmath>

#include "chartwin/ViewRotation.h"
#include "platform/ui/DC.h"
#include "shell/Globals.h"

ObjectLabelFn DrawObjectLabelHook = nullptr;

// Passes object id 0 and no date, since the text does not come from a stored object.
void DrawOverlayLabel(ui::DC& dc, int x, int y, int colour, int mode, const char* text) {
  if (DrawObjectLabelHook) DrawObjectLabelHook(dc, x, y, 0, colour, mode, text, false);
}

namespace overlays {

void SelectPen(ui::DC& dc, ui::Pen* const* pens, int i) {
  if (pens && i >= 0 && i < kPenCount && pens[i]) dc.SelectObject(pens[i]);
}

chart::Point ClientPoint(const chart::Rect& client, chart::Point window) {
  const chartwin::ClientCentre c = chartwin::CentreOf(client);
  return chartwin::WindowToClient(window, c);
}

chart::Point ClientPoint(chart::Point window) { return ClientPoint(ChartWindowRect, window); }

// The limits are tested before the cast because converting a double outside the int32 range is
// undefined in C++. A value that is not a number gives 0.
int32_t TruncPixel(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int32_t>(std::trunc(v));
}

}  // namespace overlays
