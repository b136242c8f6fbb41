/*
 * Keeps an edited path in step in the point store and in memory, where a route lives in
 * RoutePoints and a line in ScreenPolyline. AddPathPoint stores a new point, updates the matching
 * array and then measures the leg to the mouse; InsertDeletePathPoint renumbers stored points one
 * by one and shifts the array with them. MeasureScreenLeg leaves CursorBearing and the lane vector
 * for drawing, so it has to run before DrawLegLine draws the same leg. Changes to RoutePoints are
 * made under NavDataMutex, because a route's rows are shared beyond the editing code. SplitTrack
 * works on stored records alone.
 */
#include "routes/PathEditing.h"

#include <cmath>
#include <cstring>

#include "chartwin/ChartWindowState.h"
#include "chartwin/MapWindowMouseState.h"
#include "chartwin/ViewLimits.h"
#include "navio/NavRecords.h"
#include "navio/ParserLinks.h"
#include "platform/isam/Isam.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DC.h"
#include "routes/EditView.h"
#include "routes/EditingModes.h"
#include "routes/OverlayHost.h"
#include "routes/OverlayMovingLayer.h"
#include "routes/OverlayPrimitives.h"
#include "routes/RouteFollowing.h"
#include "navio/RoutePoints.h"
#include "routes/StoredObjects.h"
#include "shell/Globals.h"
#include "userdata/Backup.h"
#include "userdata/Database.h"
#include "userdata/SetupRecord.h"
#include "userdata/TrackRecording.h"

double CursorBearing = 0;

namespace {

constexpr double kDegPerRad = 57.29577951308232;
constexpr double kRadPerDeg = 0.017453292519943295;
constexpr int32_t kUnstoredRoute = 0xffff;
constexpr int kArrowLength = 12;
// Point numbers are a signed 16-bit key segment: this is the highest an owner's point can have.
constexpr uint16_t kHighestPointNumber = 0x7fff;

double Azimuth() { return MainView.Azimuth; }

chart::Point ClientOfGeo(const chart::GeoPoint& g) { return overlays::ClientPoint(MainView.GeoToWindow(g)); }

int32_t EditedOwner() {
  if (EditObjectType == 2) return ActiveRouteId.load();
  if (EditObjectType == 3) return SelectedLineId;
  return 0;
}


}  // namespace

void MeasureScreenLeg(TEditView& w, int x1, int y1, int x2, int y2, bool lanes, int indexDistance) {
  if (x1 == x2 && y1 == y2) {
    CursorDistance = 0.0;
    CursorBearing = 0.0;
    return;
  }
  // The distance, bearing and lane vector of the previous leg stay as they were.
  if (x1 == 0 && y1 == 0) return;
  const float halfLane = static_cast<float>(indexDistance * PixelsPerNm * 0.01);
  // 64-bit, because the squares can pass the int range: differences of 40000 on both axes add up
  // to 3.2 billion.
  const int64_t dx = int64_t(x1) - x2, dy = int64_t(y1) - y2;
  const int64_t d2 = dx * dx + dy * dy;
  if (PixelsPerNm == 0.0 || d2 <= 0) return;
  CursorDistance = std::sqrt(static_cast<double>(d2)) / PixelsPerNm;
  // Client y runs down, and the leg is taken backwards, which the 180 degrees make good. With
  // Azimuth 0, (100, 100) to (200, 100) gives -90 + 180 = 90. Due north comes out as 360, not 0,
  // since only values above 360 are wrapped.
  double bearing = (std::atan2(static_cast<double>(x1 - x2), static_cast<double>(y2 - y1)) + Azimuth()) * kDegPerRad + 180.0;
  if (bearing > 360.0) bearing -= 360.0;
  CursorBearing = bearing;
  if (lanes) {
    // (cos a, sin a) is at right angles to the leg, on its right-hand side. For an index distance
    // of 10 at 200 pixels per mile the offset is 20 pixels, so a leg running to the right gets (0,
    // 20).
    const double a = CursorBearing * kRadPerDeg - Azimuth();
    w.OverlayPoints[kLaneOffsetSlot] = {overlays::TruncPixel(std::cos(a) * halfLane),
                                        overlays::TruncPixel(std::sin(a) * halfLane)};
  }
}

void DrawLegLine(TEditView& w, ui::DC& dc, int x1, int y1, int x2, int y2, int dx, int dy, int kind) {
  // Lanes are left out while VrmMode is on. A zero offset hides them too, except in edit state 3.
  if (kind == kLegRoute && !VrmMode && (dx != 0 || dy != 0 || RouteEditState == 3)) {
    ui::GdiObject* previous = w.Pens[kLanePen] ? dc.SelectObject(w.Pens[kLanePen]) : nullptr;
    DrawClampedLine(dc, x1 + dx, y1 + dy, x2 + dx, y2 + dy);
    DrawClampedLine(dc, x1 - dx, y1 - dy, x2 - dx, y2 - dy);
    if (previous) dc.SelectObject(previous);
  }
  // This pen stays selected on return, so the arrow below and whatever the caller draws next use
  // it as well.
  if ((kind == kLegRoute && RouteEditState == 3) || (kind == kLegLine && LineEditState == 3))
    overlays::SelectPen(dc, w.Pens, kEditPen);
  DrawClampedLine(dc, x1, y1, x2, y2);
  if (kind != kLegRoute && kind != kLegMeasure) return;
  const int mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
  // Both strokes start at the middle of the leg and lean back by 30 degrees from its line. For a
  // bearing of 90 with Azimuth 0 they run to about (-10.4, 6) and (-10.4, -6), an arrowhead
  // pointing right.
  const double a1 = (CursorBearing + 60.0) * kRadPerDeg - Azimuth();
  const double a2 = (CursorBearing - 60.0) * kRadPerDeg - Azimuth();
  DrawClampedLine(dc, mx, my, mx + overlays::TruncPixel(kArrowLength * std::cos(a1)),
                  my + overlays::TruncPixel(kArrowLength * std::sin(a1)));
  DrawClampedLine(dc, mx, my, mx - overlays::TruncPixel(kArrowLength * std::cos(a2)),
                  my - overlays::TruncPixel(kArrowLength * std::sin(a2)));
}

void AddPathPoint(TEditView& w, ui::DC& dc, int mode) {
  const int n = w.PathPointCounter;
  const bool route = EditObjectType == 2;
  if (mode == 0) {
    // Row n - 1 belongs to the point placed last; it follows a lane width changed while the mouse
    // moves.
    if (n > 0 && RouteEditState > 1 && n - 1 < kRouteRows) {
      NavDataLock lock(NavDataMutex);
      RoutePoints[n - 1].indexDistance = LaneValue();
    }
    DrawOwnShipAndCursor(dc, w.Pens, w.OverlayPoints, CursorWindowPoint.x, CursorWindowPoint.y, false);
  } else if (mode == 1) {
    // The chart position outlives a change of view, so mode 2 can work out the rubber band's
    // anchor from it again.
    w.OverlayPoints[kLastPathPointSlot] = {CursorPosition.x, CursorPosition.y};
    RubberBandAnchor = w.LastMousePoint;
    // The first point creates the object: its new id goes into ActiveRouteId or SelectedLineId
    // before the point record below reads its owner from there.
    if (n == 1 && TheDatabase) {
      ObjectBuffer = TObjectRecord{};
      ObjectBuffer.Type = static_cast<uint16_t>(route ? 2 : 3);
      ObjectBuffer.Id = TheDatabase->NewObjectId();
      if (route) ActiveRouteId = ObjectBuffer.Id;
      else SelectedLineId = ObjectBuffer.Id;
      ObjectBuffer.Lat = chartwin::ChartUnitsToStore(CursorPosition.y);
      ObjectBuffer.Lon = chartwin::ChartUnitsToStore(CursorPosition.x);
      ObjectBuffer.Time = static_cast<int32_t>(NowTime);
      ObjectBuffer.Colour = static_cast<uint16_t>(route ? 2 : LineColour);
      AddObjectHeader(ObjectBuffer);
      if (NewObjectInfoOn && ActiveRouteId != kUnstoredRoute && StoredObjectInfoDialog) {
        SelectedObject = ObjectBuffer;
        const ui::Point at = w.ClientToScreen({RubberBandAnchor.x, RubberBandAnchor.y});
        StoredObjectInfoDialog(at.x, at.y);
        // Puts the mouse pointer back on the new point after the dialog, so that the rubber band
        // goes on from there.
        ui::SetCursorPos(at.x, at.y);
      }
    }
    if (TheDatabase) {
      PointBuffer = TPointRecord{};
      PointBuffer.OwnerId = route ? ActiveRouteId.load() : SelectedLineId;
      PointBuffer.Number = static_cast<uint16_t>(n);
      PointBuffer.Lat = chartwin::ChartUnitsToStore(CursorPosition.y);
      PointBuffer.Lon = chartwin::ChartUnitsToStore(CursorPosition.x);
      PointBuffer.Time = static_cast<int32_t>(NowTime);
      PointBuffer.Value1 = PointBuffer.Value2 = LaneValue();
      PointBuffer.Style = EditObjectType == 3 && AreaFill ? kFilledAreaStyle : 0;
      TheDatabase->WritePointRecord();
    }
    const chart::Point c = overlays::ClientPoint(CursorWindowPoint);
    // Point n sits in row n - 1 and row n is needed for the moving end, hence the limit on n. With
    // n = 3, row 2 is the new point, row 3 its copy, and the count becomes 4.
    if (route && n >= 1 && n < kRouteRows) {
      NavDataLock lock(NavDataMutex);
      TWaypoint& row = RoutePoints[n - 1];
      row.longitude = CursorPosition.x;
      row.latitude = CursorPosition.y;
      row.windowX = c.x;
      row.windowY = c.y;
      row.indexDistance = LaneValue();
      row.forward = 1;
      RoutePoints[n] = row;  // the moving end of the rubber band
      RoutePointCount = n + 1;
    } else if (!route && n >= 1 && n < kScreenPolylineSize) {
      // The polyline is indexed by the point number itself, one higher than a route row.
      ScreenPolyline[n].x = c.x;
      ScreenPolyline[n].y = c.y;
      ScreenPolyline[n].index = n - 1;
    }
  } else {
    const chart::GeoPoint last{w.OverlayPoints[kLastPathPointSlot].x, w.OverlayPoints[kLastPathPointSlot].y};
    RubberBandAnchor = ClientOfGeo(last);
  }

  // In this state the leg is measured from the own ship to the mouse, not from the rubber band's
  // anchor.
  if (EditObjectType == 3 && LineEditState == 2) {
    const chart::Point ship = overlays::ClientPoint(OwnWindowPoint);
    MeasureScreenLeg(w, ship.x, ship.y, w.LastMousePoint.x, w.LastMousePoint.y, true, NewLegIndexDistance);
  } else {
    MeasureScreenLeg(w, RubberBandAnchor.x, RubberBandAnchor.y, w.LastMousePoint.x, w.LastMousePoint.y, true,
                     NewLegIndexDistance);
  }
  // The first point has no leg leading to it, so what was just measured is cleared before the bar
  // shows it.
  if (EditPointIndex == 1) {
    CursorDistance = 0.0;
    CursorBearing = 0.0;
  }
  w.RefreshBearingBar();
}

int InsertDeletePathPoint(TEditView& w, int k, bool insert) {
  (void)w;
  const int32_t owner = EditedOwner();
  const bool route = EditObjectType == 2;
  TPointRecord point{};
  int rc;
  if (insert) {
    // The owner's last point, whatever its number: imported lists may number beyond 1000.
    const TKey1 top = PointKey(owner, kHighestPointNumber);
    // Finds the highest point not above the key. Walking down from there means each point moves to
    // a number already vacated: with points 1 to 5 and k = 2, 5 becomes 6, 4 becomes 5 and 3
    // becomes 4, which frees 3 for the new one.
    rc = isam::LTEREC(kPointKey, top.b, &point);
    while (rc == isam::kOk && point.OwnerId == owner && point.Number > k) {
      const int n = point.Number;
      if (route && RouteForward && n >= 1 && n < kRouteRows) {
        NavDataLock lock(NavDataMutex);
        RoutePoints[n] = RoutePoints[n - 1];
      } else if (!route && n + 1 < kScreenPolylineSize) {
        ScreenPolyline[n + 1] = ScreenPolyline[n];
      }
      point.Number = static_cast<uint16_t>(n + 1);
      rc = isam::RWTREC(kPointFile, &point);
      // A failed write stops at once; points already renumbered keep their new numbers.
      if (rc != isam::kOk) return rc;
      rc = isam::PRVREC(kPointKey, &point);
    }
    if (route) {
      NavDataLock lock(NavDataMutex);
      const int count = RoutePointCount;
      if (RouteForward) {
        if (k >= 1 && k < kRouteRows) {
          // After the shift, row k is the new point's place; it starts with the window position
          // and lane width of the row before it.
          RoutePoints[k].windowX = RoutePoints[k - 1].windowX;
          RoutePoints[k].windowY = RoutePoints[k - 1].windowY;
          RoutePoints[k].indexDistance = RoutePoints[k - 1].indexDistance;
        }
      } else {
        // A route followed backwards holds its rows in reverse, with point k in row count - k. For
        // count 5 and k = 2, rows 3 and 4 move to 4 and 5, and row 3 becomes the new point's.
        const int from = count - k;
        if (from >= 1 && count < kRouteRows) {
          std::memmove(&RoutePoints[from + 1], &RoutePoints[from], sizeof(TWaypoint) * static_cast<size_t>(count - from));
          RoutePoints[from].windowX = RoutePoints[from - 1].windowX;
          RoutePoints[from].windowY = RoutePoints[from - 1].windowY;
          RoutePoints[from].indexDistance = RoutePoints[from - 1].indexDistance;
        }
      }
    }
    PointBuffer = TPointRecord{};
    PointBuffer.OwnerId = owner;
    PointBuffer.Number = static_cast<uint16_t>(k + 1);
    PointBuffer.Lat = chartwin::ChartUnitsToStore(CursorPosition.y);
    PointBuffer.Lon = chartwin::ChartUnitsToStore(CursorPosition.x);
    PointBuffer.Value1 = PointBuffer.Value2 = LaneValue();
    return isam::ADDREC(kPointFile, &PointBuffer);
  }

  const int count = RoutePointCount;
  // Here k counts along the reversed rows, so it is turned into the stored number: for count 5, k
  // = 2 becomes 4.
  if (route && !RouteForward) k = count - k + 1;
  const TKey1 at = PointKey(owner, static_cast<uint16_t>(k));
  rc = isam::EQLREC(kPointKey, at.b, &point);
  if (rc != isam::kOk) return rc;
  // Deletes the record that the search just above made current, so no other read may come between
  // them.
  rc = isam::DELREC(kPointFile);
  if (rc != isam::kOk) return rc;
  // Walking upwards, each point takes the number just freed below it: after deleting 2, 3 becomes
  // 2, then 4 becomes 3.
  for (rc = isam::NXTREC(kPointKey, &point); rc == isam::kOk && point.OwnerId == owner;
       rc = isam::NXTREC(kPointKey, &point)) {
    const int n = point.Number;
    point.Number = static_cast<uint16_t>(n - 1);
    if (route && RouteForward && n >= 2 && n - 1 < kRouteRows) {
      NavDataLock lock(NavDataMutex);
      RoutePoints[n - 2] = RoutePoints[n - 1];
    } else if (!route && n >= 1 && n < kScreenPolylineSize) {
      ScreenPolyline[n - 1] = ScreenPolyline[n];
    }
    const int written = isam::RWTREC(kPointFile, &point);
    if (written != isam::kOk) return written;
  }
  if (route && !RouteForward) {
    NavDataLock lock(NavDataMutex);
    // The reversed rows are closed up in one move after the store is done. For count 5 and stored
    // number 4, from is 1 and rows 2 to 4 move to 1 to 3.
    const int from = count - k;
    if (from >= 0 && from + 1 < count && count <= kRouteRows)
      std::memmove(&RoutePoints[from], &RoutePoints[from + 1], sizeof(TWaypoint) * static_cast<size_t>(count - from - 1));
  }
  // Running off the end of the key is the normal end after the file's last point, so it counts as
  // success.
  return rc == isam::kNotFound ? isam::kOk : rc;
}

void SplitTrack(TEditView& w) {
  (void)w;
  if (!TheDatabase) return;
  TObjectRecord old{};
  if (isam::EQLREC(kIdKeyTypeId, ObjectKey(kTrack, SelectedObject.Id).b, &old) != isam::kOk) return;
  // The picked index is zero-based, while stored numbers start at 1.
  const int splitNumber = PickedPointIndex + 1;
  TPointRecord split{};
  if (isam::EQLREC(kPointKey, PointKey(old.Id, static_cast<uint16_t>(splitNumber)).b, &split) != isam::kOk) return;

  old.Lat2 = split.Lat;
  old.Lon2 = split.Lon;
  old.Length = 0;
  old.Count = 0;
  isam::RWTREC(kIdFile, &old);  // the header read first is still the file's current record

  // Copied after the changes above, so the new track inherits the other header fields along with
  // the zero length and count.
  TObjectRecord fresh = old;
  fresh.Id = TheDatabase->NewObjectId();
  fresh.Lat = fresh.Lat2 = split.Lat;
  fresh.Lon = fresh.Lon2 = split.Lon;
  // Without its header the re-keyed points would belong to no track: stop before moving any.
  if (AddObjectHeader(fresh) != isam::kOk) return;

  TPointRecord point{};
  uint16_t number = 1;
  const TKey1 from = PointKey(old.Id, static_cast<uint16_t>(splitNumber));
  // Each point re-keyed leaves the old track's range, so the next one is searched afresh.
  while (isam::GTEREC(kPointKey, from.b, &point) == isam::kOk && point.OwnerId == old.Id) {
    point.OwnerId = fresh.Id;
    // Numbering restarts at 1: splitting six points at number 4 turns 4, 5 and 6 into 1, 2 and 3
    // of the new track.
    point.Number = number++;
    // Stopping on a failed write is essential: the point would still match the search and the loop
    // would never end.
    if (isam::RWTREC(kPointFile, &point) != isam::kOk) break;
  }
}

uint16_t LaneValue() {
  // Limited before the cast, which would otherwise wrap: 70000 would be stored as 4464.
  return static_cast<uint16_t>(NewLegIndexDistance < 0 ? 0 : NewLegIndexDistance > 65535 ? 65535 : NewLegIndexDistance);
}
