#pragma once
// The point work of route and line editing that the mouse handlers start: a new point of a
// route or line being drawn (the first one creates the stored object), the leg measured on
// the screen for the bearing bar and the lanes, one leg drawn with its lanes and direction
// arrow, a point inserted or deleted with the stored points renumbered, and a stored track
// split in two. GUI thread.
#include <cstdint>

#include "platform/chart/GeoTypes.h"

class TEditView;
namespace ui { class DC; }

// The window's held points: the lane vector of the last measured leg and the chart position
// of the point placed last.
constexpr int kLaneOffsetSlot = 6;
constexpr int kLastPathPointSlot = 7;

// Degrees true from the own ship (or the locked bearing anchor) to the cursor, as the last
// measured leg left it; the bearing bar shows it.
extern double CursorBearing;

// Kinds of DrawLegLine.
enum : int { kLegMeasure = 0, kLegRoute = 2, kLegLine = 3 };

// Pens of the window's set that the legs use.
constexpr int kLanePen = 8;
constexpr int kEditPen = 1;

// Measures the leg from (x1, y1) to (x2, y2), client pixels, into CursorDistance and
// CursorBearing; with `lanes` also the window's lane vector, half a lane of indexDistance
// (0.01 Nm) wide. A leg starting at (0, 0) has no anchor yet and measures nothing.
void MeasureScreenLeg(TEditView& w, int x1, int y1, int x2, int y2, bool lanes, int indexDistance);

// One leg. Route legs (kind 2) get their lanes at +-(dx, dy), always while the route is
// edited; route and measuring legs get the direction arrow of CursorBearing at their middle,
// so the leg is measured first.
void DrawLegLine(TEditView& w, ui::DC& dc, int x1, int y1, int x2, int y2, int dx, int dy, int kind);

// mode 0: the mouse moved while a route or line is drawn or edited; 1: a new point at the
// cursor, already counted in the window's PathPointCounter; 2: the view changed, the rubber
// band starts again at the last point.
void AddPathPoint(TEditView& w, ui::DC& dc, int mode);

// On the route (EditObjectType 2) or line (3) being edited: insert a new point after point k
// (it becomes number k + 1), or delete point k, renumbering the points after it and moving the
// route rows or the line's polyline with them. Returns the last answer of the store.
int InsertDeletePathPoint(TEditView& w, int k, bool insert);

// Splits the track in SelectedObject at its point PickedPointIndex + 1: the old track ends
// there, a new track starts there and takes every point from it on.
void SplitTrack(TEditView& w);

// The new-leg index distance as a leg stores it (0.01 Nm, 0..65535).
uint16_t LaneValue();
