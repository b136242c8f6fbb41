#pragma once
// What the chart window's overlays draw with: the window's twelve numbered pens, the client
// centre for window-to-client points, and the stored objects' label routine.
#include <cstdint>

#include "platform/chart/GeoTypes.h"

namespace ui { class DC; class Pen; }

// The label routine of the stored objects (DC, window x, y, object id, colour 1..6, time or
// mode, text, show date/time). The user database installs it; without one no label is drawn.
using ObjectLabelFn = void (*)(ui::DC& dc, int x, int y, int id, int colour, int timeOrMode, const char* text,
                               bool showDate);
extern ObjectLabelFn DrawObjectLabelHook;
void DrawOverlayLabel(ui::DC& dc, int x, int y, int colour, int mode, const char* text);

namespace overlays {

inline constexpr int kPenCount = 12;

// Selects pen `i` of the set; nothing when the set or the pen is missing.
void SelectPen(ui::DC& dc, ui::Pen* const* pens, int i);

// Client pixel of a window point (origin at the client centre, y up) for ChartWindowRect.
chart::Point ClientPoint(chart::Point window);
chart::Point ClientPoint(const chart::Rect& client, chart::Point window);

// Truncation toward zero of a float pixel value, saturated to the int32 range.
int32_t TruncPixel(double v);

}  // namespace overlays
