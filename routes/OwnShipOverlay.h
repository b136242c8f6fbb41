#pragma once
// The own ship over the chart: its symbol (hull outline or circles) with the course-over-
// ground predictor, the heading line, the range ring and the radar cursor; the own track from
// the fix ring; the own ship in the orientation inset; and the look-ahead test with which
// the timer decides to re-centre the chart.
#include <cstdint>

#include "platform/chart/GeoTypes.h"

namespace ui { class DC; class Pen; }
class TMapWindowCore;

// ---- Values kept by the own-ship layer (the timer keeps LastTrackWindowPoint and the
// pick-all flags) ----
extern chart::Point CourseVector;      // pixels, x right, y down
extern chart::Point HeadingVector;     // pixels, x right, y down
extern int32_t RadarCursorRange;       // 0.01 Nm, copied from NavRecord at a fix
extern float RadarCursorBearing;       // degrees, copied with it

// The stored-object drawing of the user database (DC, object type, id); installed with it.
// Without one a live recording's track is not drawn.
using DrawStoredObjectFn = void (*)(ui::DC& dc, int type, int id);
extern DrawStoredObjectFn DrawStoredObjectHook;

// At a new fix: the predictor and heading vectors and the radar cursor values, refreshed only
// when the own ship has been drawn since the last redraw (OwnShipDrawn).
void UpdateOwnShipVectors();

// The own ship at client point (x, y) with its vectors; heading in degrees. The fixed range
// ring is drawn unless the VRM command has the ring follow the bearing line (vrmOn).
void DrawHeadingLine(ui::DC& dc, ui::Pen* const* pens, TMapWindowCore& view, int x, int y, float heading,
                     const chart::GeoPoint& ownPosition, bool vrmOn);

// The own track into the chart window (main, client rectangle ChartWindowRect) or the inset
// (client rectangle `client`). Returns the client point of the last track point drawn, or
// (0, 0) when there was none.
chart::Point DrawOwnTrack(ui::DC& dc, TMapWindowCore& view, bool main, const chart::Rect& client);

// The own ship in the inset: a ring at window point (x, y) of the inset and a track line from
// the inset's last own-ship point (updated, with its drawn flag).
void DrawInsetOwnShip(ui::DC& dc, ui::Pen* insetPen, const chart::Rect& insetClient, int x, int y,
                      chart::Point& lastPoint, uint8_t& ownShipDrawn);

// True when window point (x, y) has passed the line across the course LookAheadTolerance
// pixels behind the window centre.
bool IsBeyondLookAhead(int x, int y);
bool IsBeyondLookAhead(int x, int y, int tolerance);
