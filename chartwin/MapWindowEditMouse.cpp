// The editing branches of the chart window's mouse: placing the points of a new route or
// line, dragging, inserting and deleting points of the one being edited, the corners of a
// circle or rectangle, and the rubber bands that follow the mouse meanwhile.
#include <cstdlib>

#include "chartwin/ChartWindowState.h"
#include "chartwin/MapWindow.h"
#include "chartwin/MapWindowMouse.h"
#include "chartwin/ViewLimits.h"
#include "chartwin/ChartDialogState.h"
#include "chartwin/ChartDialogs.h"
#include "navio/NavRecords.h"
#include "navio/ParserLinks.h"
#include "platform/chart/Geodesy.h"
#include "platform/isam/Isam.h"
#include "routes/OverlayHost.h"
#include "routes/OverlayMovingLayer.h"
#include "routes/PathEditing.h"
#include "routes/RouteFollowing.h"
#include "navio/RoutePoints.h"
#include "routes/ShapeEditing.h"
#include "routes/StoredObjects.h"
#include "shell/Globals.h"
#include "userdata/Backup.h"
#include "userdata/Database.h"
#include "userdata/SetupRecord.h"

namespace {

// The click that brings the counter to this number ends the mode instead of adding a point, so 499
// points can be placed by clicking.
constexpr int kMaxPathPoints = 500;

// Inclusive, and used for each axis on its own, so the catch area is a square reaching HitRadius
// to each side of the point.
bool Near(int a, int b) { return std::abs(a - b) <= HitRadius; }

// The first route row under the client point, -1 none.
int RouteRowAt(ui::Point p) {
  // Held for the whole scan, so the count and the rows belong together.
  NavDataLock lock(NavDataMutex);
  for (int row = 0; row < RoutePointCount && row < kRouteRows; ++row)
    if (Near(RoutePoints[row].windowX, p.x) && Near(RoutePoints[row].windowY, p.y)) return row;
  return -1;
}

}  // namespace

// Hit test of the route or line being edited: its header goes to ObjectBuffer first.
static void HitTestEdited(DbaseWin* db, int type, int id) {
  // An id of 0 means no route or line is selected, and the caller's cleared hit results then stand
  // as a miss.
  if (!db || id == 0) return;
  if (isam::EQLREC(kIdKeyTypeId, ObjectKey(static_cast<uint16_t>(type), id).b, &ObjectBuffer) != isam::kOk) return;
  BeginObjectHitTest();
  // The code is 202 for a route and 203 for a line. The outcome comes back in the globals
  // HitLegIndex, LegPicked and ObjectPicked, which the callers clear beforehand.
  db->DrawObject(nullptr, 200 + type, id);
}

void TMapWindow::RefreshBearingBar() {
  ChartDialogs().RefreshBar(*this, ChartBar::Bearing);
}

// Runs after EvMouseMove has set CursorPosition and CursorWindowPoint, since the distance and the
// bearing line drawn here use the new values.
void TMapWindow::EditMouseMove(ui::Point p) {
  if (CursorBearingState == 0 && GpsAlive && BearingBarOn && PathPointCounter == 0) {
    const chart::Point ship = overlays::ClientPoint(OwnWindowPoint);
    MeasureScreenLeg(*this, ship.x, ship.y, p.x, p.y, false, NewLegIndexDistance);
    CursorDistance = chart::IPC(OwnPosition, CursorPosition);
    ChartDialogs().RefreshBar(*this, ChartBar::Bearing);
  }

  // A drag redraws the moving layer itself; the bearing pass below would draw it again.
  bool drawn = false;
  // The index counts from 1, and 0 means that nothing is dragged. Point 3 of a route is
  // RoutePoints[2], but point 3 of a line is ScreenPolyline[3], because lines use that array from
  // element 1.
  const int a = EditPointIndex;
  if (a > 0 && ViewSettled && ChartDC) {
    if (RouteEditState == 3 && a < kRouteRows) {
      {
        NavDataLock lock(NavDataMutex);
        // The rubber band starts at the point before the dragged one: dragging point 3 anchors at
        // row 1. The first point has no predecessor, so the anchor is its own place before this
        // move.
        const TWaypoint& from = RoutePoints[a <= 1 ? 0 : a - 2];
        RubberBandAnchor = {from.windowX, from.windowY};
        RoutePoints[a - 1].windowX = p.x;
        RoutePoints[a - 1].windowY = p.y;
      }
      // Drawing starts after the block above has released the lock. The last argument is 0 while
      // the mouse moves and 1 when a click sets a point.
      AddPathPoint(*this, *ChartDC, 0);
      drawn = true;
    } else if (LineEditState == 3 && a < kScreenPolylineSize) {
      const TScreenPoint& from = ScreenPolyline[a <= 1 ? 1 : a - 1];
      RubberBandAnchor = {from.x, from.y};
      ScreenPolyline[a].x = p.x;
      ScreenPolyline[a].y = p.y;
      AddPathPoint(*this, *ChartDC, 0);
      drawn = true;
    }
  }
  // The row just past the placed points follows the mouse: with two points in rows 0 and 1, row 2
  // moves. The next click fixes it by raising the counter.
  if (RouteEditState == 2 && PathPointCounter >= 0 && PathPointCounter < kRouteRows) {
    NavDataLock lock(NavDataMutex);
    RoutePoints[PathPointCounter].windowX = p.x;
    RoutePoints[PathPointCounter].windowY = p.y;
  }
  if (LineEditState == 2 && PathPointCounter >= 0 && PathPointCounter + 1 < kScreenPolylineSize) {
    ScreenPolyline[PathPointCounter + 1].x = p.x;
    ScreenPolyline[PathPointCounter + 1].y = p.y;
  }

  // A band needs a placed point to start from, so nothing is drawn here before the first click.
  if (PathPointCounter >= 1 && (RouteEditState == 2 || LineEditState == 2)) {
    if (ChartDC) AddPathPoint(*this, *ChartDC, 0);
  } else if (EditObjectType > 5) {
    AddShapeElement(*this, 0);
  } else if (!drawn && CursorBearingState != 0 && OwnShipDrawn && !CursorLocked && ChartDC) {
    DrawOwnShipAndCursor(*ChartDC, Pens, OverlayPoints, CursorWindowPoint.x, CursorWindowPoint.y, false);
  }
}

// Returns true when the click is used up. On false EvLButtonDown goes on to targets, waypoints and
// zooming.
bool TMapWindow::EditLeftClick(ui::Point p) {
  if (RouteEditState == 2 || (EditBusy && LineEditState == 2)) {
    if (++PathPointCounter >= kMaxPathPoints) {
      if (RouteEditState == 2) CmEndRouteMode();
      else CmEndLineMode();
    } else if (ChartDC) {
      AddPathPoint(*this, *ChartDC, 1);
    }
    return true;
  }
  if (!((RouteEditState == 3 || LineEditState == 3) && ObjectEditState == 0)) return false;

  const bool route = RouteEditState == 3;
  const int dragged = EditPointIndex;
  // Editing takes two clicks: with no point held, this one picks a point up, and the next one
  // drops it.
  if (dragged == 0) {
    if (route) {
      if (const int row = RouteRowAt(p); row >= 0) {
        EditPointIndex = row + 1;
        if (row > 0) {
          NavDataLock lock(NavDataMutex);
          // The value belongs to the leg leading to the point, which is kept in the row before.
          // Row 0 has no such leg.
          RoutePoints[row - 1].indexDistance = LaneValue();
        }
        return true;
      }
    }
    // The hit test reports through these globals, so leftovers from an earlier test must go first.
    HitLegIndex = -1;
    LegPicked = 0;
    ObjectPicked = 0;
    if (route) HitTestEdited(Database, 2, ActiveRouteId);
    else HitTestEdited(Database, 3, SelectedLineId);
    if (HitLegIndex >= 0 && ObjectPicked) {
      ObjectPicked = 0;
      const int hit = HitLegIndex;
      if (!LegPicked) {
        // The point itself was hit. HitLegIndex counts from 0 and EditPointIndex from 1.
        EditPointIndex = hit + 1;
      } else {
        // A leg was hit, so a new point is put into it and held at once: for hit 1 that is point
        // 3.
        InsertDeletePathPoint(*this, hit + 1, true);
        EditPointIndex = hit + 2;
        if (route && hit + 1 < kRouteRows) {
          NavDataLock lock(NavDataMutex);
          RoutePoints[hit + 1].indexDistance = LaneValue();
        }
        ++SelectedLinePointCount;
        ++PathPointCounter;
        if (route) {
          NavDataLock lock(NavDataMutex);
          // A reversed route has its rows in the opposite order to its stored points. With 5
          // points and hit 1, the new stored point 3 of 6 is held as index 5 - 1 = 4. The count
          // must still be the old one here, so this precedes the increment.
          if (!RouteForward) EditPointIndex = RoutePointCount - hit;
          if (hit < SelectedWaypoint) ++SelectedWaypoint;
          ++RoutePointCount;
        }
      }
    }
    HitLegIndex = -1;
    // A click that hits nothing is used up as well, so editing does not recentre or zoom the
    // chart.
    return true;
  }

  // The drop: the dragged point takes the cursor's position.
  const int32_t owner = route ? ActiveRouteId.load() : SelectedLineId;
  int number = dragged;
  if (route && !RouteForward) {
    NavDataLock lock(NavDataMutex);
    // Turns the row index back into the stored number on a reversed route: with 6 points, index 4
    // is stored point 6 - 4 + 1 = 3.
    number = RoutePointCount - dragged + 1;
  }
  TPointRecord point{};
  // If the point record cannot be read, nothing is stored, but the screen copy below still moves
  // and the drag still ends.
  if (isam::EQLREC(kPointKey, PointKey(owner, static_cast<uint16_t>(number)).b, &point) == isam::kOk) {
    point.Lat = chartwin::ChartUnitsToStore(CursorPosition.y);
    point.Lon = chartwin::ChartUnitsToStore(CursorPosition.x);
    point.Value1 = point.Value2 = LaneValue();
    isam::RWTREC(kPointFile, &point);
  }
  if (route && dragged - 1 < kRouteRows) {
    NavDataLock lock(NavDataMutex);
    // The rows in memory are brought up to date too, so the route does not have to be read again
    // to show the new place.
    TWaypoint& row = RoutePoints[dragged - 1];
    row.windowX = p.x;
    row.windowY = p.y;
    row.longitude = CursorPosition.x;
    row.latitude = CursorPosition.y;
  } else if (!route && dragged < kScreenPolylineSize) {
    ScreenPolyline[dragged].x = p.x;
    ScreenPolyline[dragged].y = p.y;
  }
  EditPointIndex = 0;
  return true;
}

bool TMapWindow::EditRightClick(ui::Point p) {
  // While a point is held the right button deletes nothing, and the caller carries on with the
  // click.
  if (EditPointIndex != 0) return false;
  if (RouteEditState == 3) {
    if (const int row = RouteRowAt(p); row >= 0) {
      InsertDeletePathPoint(*this, row + 1, false);
      // Removing an earlier row shifts the later ones down, so the selection moves with its
      // waypoint.
      if (row < SelectedWaypoint) --SelectedWaypoint;
      {
        NavDataLock lock(NavDataMutex);
        --RoutePointCount;
      }
      --PathPointCounter;
      if (ChartDC) DrawOwnShipAndCursor(*ChartDC, Pens, OverlayPoints, CursorWindowPoint.x, CursorWindowPoint.y, false);
    }
    return true;
  }
  if (LineEditState == 3) {
    HitLegIndex = -1;
    ObjectPicked = 0;
    // Lines are searched through the database walk, which leaves its result in HitLegIndex and
    // ObjectPicked.
    HitTestEdited(Database, 3, SelectedLineId);
    if (HitLegIndex >= 0 && ObjectPicked) {
      InsertDeletePathPoint(*this, HitLegIndex + 1, false);
      ObjectPicked = 0;
      HitLegIndex = -1;
      --SelectedLinePointCount;
      if (PathPointCounter > 0) --PathPointCounter;
      if (ChartDC) DrawOwnShipAndCursor(*ChartDC, Pens, OverlayPoints, CursorWindowPoint.x, CursorWindowPoint.y, false);
    }
    return true;
  }
  return false;
}
