#pragma once
// The tide library's stations marked on the chart picture, in window coordinates (origin at
// the client centre, y up), while tide data is loaded and the stations are to be shown.
#include "platform/chart/GeoTypes.h"

namespace ui { class DC; }
class TMapWindowCore;

// r is the drawing rectangle (r.top its lower edge, r.bottom its upper one). Only with
// TideState 2.
void DrawTideStations(ui::DC& dc, TMapWindowCore& view, double displayScale, const chart::Rect& r);
