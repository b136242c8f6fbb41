// The chart window's parts of the moving layers: the locked cursor and the pointer parking,
// the bearing line with its states and the VRM ring, the rubber bands of the editing tools,
// the pick label under the cursor, and the measurements and bars after the copy to the
// window. The pass itself (routes/OverlayMovingLayer) calls them in its order.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "chartwin/ChartWindowState.h"
#include "chartwin/MapWindow.h"
#include "chartwin/MapWindowMouse.h"
#include "chartwin/ViewRotation.h"
#include "chartwin/ChartDialogState.h"
#include "chartwin/ChartDialogs.h"
#include "navio/NavRecords.h"
#include "navio/ParserLinks.h"
#include "platform/chart/Geodesy.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DC.h"
#include "routes/OverlayHost.h"
#include "routes/OverlayMovingLayer.h"
#include "routes/OverlayPrimitives.h"
#include "routes/PathEditing.h"
#include "navio/RoutePoints.h"
#include "routes/ShapeEditing.h"
#include "routes/ShapeElements.h"
#include "routes/StoredObjects.h"
#include "shell/Globals.h"
#include "userdata/Backup.h"
#include "userdata/Database.h"
#include "userdata/SetupRecord.h"

namespace {

// The locked cursor counts as on screen only strictly inside these distances from the view centre,
// whatever size the window has.
constexpr int kLockedReachX = 500, kLockedReachY = 350;
constexpr int kParkY = 45;
constexpr int kAnchorAtShip = 9;
// Both limits apply only when OsIsNT is not set, because GDI before NT keeps coordinates in 16
// bits.
constexpr int kLineLimit = 16000;
constexpr double kRingLimit = 8150.0;

// State 2 measures from the fixed anchor and the other states from the ship, whose position is
// copied while the lock is held.
chart::GeoPoint BearingFrom() {
  if (CursorBearingState == 2) return BearingAnchor;
  NavDataLock lock(NavDataMutex);
  return OwnPosition;
}

// Callers read the length from CursorDistance straight after this, before a geodesic distance
// overwrites it.
void MeasureBearingLine(TMapWindow& w, bool lanes) {
  MeasureScreenLeg(w, w.BearingStartPoint.x, w.BearingStartPoint.y, w.BearingCursorPoint.x, w.BearingCursorPoint.y,
                   lanes, lanes ? NewLegIndexDistance : 0);
}

// Steps before the targets: returns false when the pass ends here.
bool BearingLayer(ui::DC& work, chart::Point p, bool newFix) {
  // CursorBearingState steers this step: 0 draws no line, 1 starts it at the ship, 2 at a fixed
  // point, 3 still has to choose between those two, and 4 re-anchors at p and ends the pass.
  TMapWindow* window = TheMapWindow;
  if (!window) return true;
  TMapWindow& w = *window;
  const chartwin::ClientCentre c = chartwin::CentreOf(ChartWindowRect);

  // The locked cursor: the bearing line ends there while the mouse goes elsewhere.
  const chart::Point lockedWindow = MainView.GeoToWindow(LockedCursorPosition);
  const chart::Point locked = overlays::ClientPoint(lockedWindow);
  const bool lockedOnScreen = std::abs(lockedWindow.x) < kLockedReachX && std::abs(lockedWindow.y) < kLockedReachY;
  // The end is recomputed from the geographic position on each pass, so it stays on its place when
  // the chart scrolls or zooms.
  if (CursorLocked) w.BearingCursorPoint = locked;

  // Pointer parking after the chart followed the ship: the pointer is put back where the
  // navigator will look for it.
  ui::Point pointer;
  ui::GetCursorPos(pointer);
  // DrawOverlays clears OwnShipDrawn on each compose, which opens this branch until the ship is
  // drawn again. A pointer in the top rows of the screen, down to row 35, is left where it is.
  if (NoModalDialog && FollowShip && !OwnShipDrawn && pointer.y > 35) {
    const ui::Point top = w.ClientToScreen({c.cx, 0});
    if (CursorBearingState == 0 && !BearingBarOn) {
      if (!w.Inset) ui::SetCursorPos(top.x, kParkY);
    } else if (!(CursorWindowPoint.x == -3 || CursorWindowPoint.y == 33 || AsWindow)) {
      if (lockedOnScreen) {
        const ui::Point at = w.ClientToScreen({locked.x, locked.y});
        ui::SetCursorPos(at.x, at.y);
      } else {
        ui::SetCursorPos(top.x, kParkY);
      }
    }
  }

  // Only the start point is settled here; the line itself appears on the next pass, which finds
  // state 2.
  if (CursorBearingState == 4) {
    w.BearingStartPoint = p;
    CursorBearingState = 2;
    return false;
  }
  if (CursorBearingState == 0) return true;

  // Measures the line as it stood before this pass moves an end. MeasuredDistance has to be taken
  // first, since the next statement replaces CursorDistance with the distance over the earth.
  if (!newFix) {
    MeasureBearingLine(w, true);
    MeasuredDistance = static_cast<float>(CursorDistance);
    CursorDistance = chart::IPC(BearingFrom(), CursorPosition);
  }
  // With the cursor locked, the line is redrawn only on new-fix passes; the others stop after
  // measuring.
  if (CursorLocked && !newFix) return true;

  overlays::SelectPen(work, w.Pens, ColourScheme < 2 ? 4 : 0);
  // A start within 9 pixels of the ship on both axes sticks to it. With the ship at 100,195, a
  // click at 105,200 gives state 1, while one at 110,195 is 10 away and gives state 2.
  if (CursorBearingState == 3) {
    CursorDistance = 0.0;
    const chart::Point ship = w.OverlayPoints[1];
    if (std::abs(p.x - ship.x) <= kAnchorAtShip && std::abs(p.y - ship.y) <= kAnchorAtShip) {
      w.BearingStartPoint = ship;
      CursorBearingState = 1;
    } else {
      w.BearingStartPoint = p;
      CursorBearingState = 2;
    }
  }
  // The point p is the cursor on a mouse pass and the ship on a new fix, so it moves the end in
  // the first case and the start in the second, the latter only if the line hangs on the ship.
  if (!newFix && !CursorLocked) w.BearingCursorPoint = p;
  if (newFix && CursorBearingState == 1) w.BearingStartPoint = p;
  const chart::Point a = w.BearingStartPoint, b = w.BearingCursorPoint;
  const auto within = [](int v) { return std::abs(v) <= kLineLimit; };
  if (OsIsNT || (within(a.x) && within(a.y) && within(b.x) && within(b.y))) {
    // Measured again because an end may have moved; this also leaves the lane offset that the next
    // lines read from its slot.
    MeasureBearingLine(w, true);
    MeasuredDistance = static_cast<float>(CursorDistance);
    const chart::Point lane = w.OverlayPoints[kLaneOffsetSlot];
    DrawLegLine(w, work, a.x, a.y, b.x, b.y, lane.x, lane.y, kLegRoute);
    BearingLineDrawn = 1;
    if (VrmMode) {
      // The ring passes through the line's far end: 2.5 miles at 40 pixels a mile gives a radius
      // of 100.
      double r = MeasuredDistance * PixelsPerNm;
      if (!OsIsNT) r = std::min(r, kRingLimit);
      const int radius = overlays::TruncPixel(r);
      overlays::SelectPen(work, w.Pens, 7);
      // The empty brush keeps the ring hollow, so the chart inside it stays visible.
      ui::GdiObject* brush = work.SelectObject(ui::GetStockObject(ui::NULL_BRUSH));
      work.Ellipse(a.x - radius, a.y - radius, a.x + radius, a.y + radius);
      work.SelectObject(brush);
    }
  }
  return true;
}

// Rubber bands and the pick label, after the targets.
void EditingLayer(ui::DC& work) {
  TMapWindow* window = TheMapWindow;
  if (!window) return;
  TMapWindow& w = *window;
  if (RouteEditState > 1 && w.Database) w.Database->DrawActiveRoute(&work);
  if (LineEditState > 1 && w.PathPointCounter > 0) {
    overlays::SelectPen(work, w.Pens, 0);
    // Points count from slot 1. State 2 takes one slot beyond the counter, so 4 points draw up to
    // slot 5, and the cap keeps the index inside the array.
    const int last = std::min(w.PathPointCounter + (LineEditState == 2 ? 1 : 0), kScreenPolylineSize - 1);
    work.MoveTo(ScreenPolyline[1].x, ScreenPolyline[1].y);
    for (int i = 2; i <= last; ++i) DrawClampedLine(work, ScreenPolyline[i - 1].x, ScreenPolyline[i - 1].y,
                                                     ScreenPolyline[i].x, ScreenPolyline[i].y);
    ui::GdiObject* brush = work.SelectObject(ui::GetStockObject(ui::NULL_BRUSH));
    for (int i = 1; i <= last; ++i)
      if (IsInsideView(ScreenPolyline[i].x, ScreenPolyline[i].y))
        work.Rectangle(ScreenPolyline[i].x - 3, ScreenPolyline[i].y - 3, ScreenPolyline[i].x + 3, ScreenPolyline[i].y + 3);
    work.SelectObject(brush);
  }
  if (EditObjectType > 5 && w.PathPointCounter > 0) {
    // The shape's pen takes its colour from the working header.
    const TObjectRecord kept = ObjectBuffer;
    ObjectBuffer.Colour = static_cast<uint16_t>(LineColour);
    DrawShapeElement(work, RubberBandAnchor.x, RubberBandAnchor.y, w.LastMousePoint.x, w.LastMousePoint.y,
                     EditObjectType, 0);
    // The whole record goes back, because the object walk below reports its hit in the same
    // buffer.
    ObjectBuffer = kept;
  }

  if (ObjectEditState >= 1 && ObjectEditState <= 3 && w.Database) {
    const chart::Point at = overlays::ClientPoint(CursorWindowPoint);
    // The walk answers through this flag and ObjectBuffer, so an old hit must be cleared first.
    // Its mode is 201 to 203, matching the edit state.
    ObjectPicked = 0;
    w.Database->ForEachObject(&work, 200 + ObjectEditState);
    if (ObjectPicked) {
      // The name may fill its field with no terminating zero, so its length is bounded by the
      // field size. An unnamed object 17 is labelled "id.17".
      std::string name(ObjectBuffer.Name, strnlen(ObjectBuffer.Name, sizeof ObjectBuffer.Name));
      if (name.empty()) name = "id." + std::to_string(ObjectBuffer.Id);
      w.Database->DrawObjectLabel(&work, at.x, at.y, 0, ObjectBuffer.Colour, 0, name.c_str(), false);
      ObjectPicked = 0;
      // A hit also resets the selected id of the kind being edited.
      switch (ObjectEditState) {
        case 1: SelectedTrackId = 0; break;
        case 2: ActiveRouteId = 0; break;
        default: SelectedLineId = 0; break;
      }
    }
  }
}

// Measurements and bars once the picture is on the window.
void AfterCopy(chart::Point p, bool newFix) {
  (void)newFix;
  TMapWindow* window = TheMapWindow;
  if (!window) return;
  TMapWindow& w = *window;
  const chart::Point cursor = overlays::ClientPoint(CursorWindowPoint);
  // With no line up, the start follows p, so a line begun later has a current start point. If the
  // bar is on, the leg is measured first and the geodesic distance then replaces its length.
  if (CursorBearingState == 0 && !BearingLineDrawn) {
    w.BearingStartPoint = p;
    if (BearingBarOn && EditObjectType == 0) {
      MeasureScreenLeg(w, p.x, p.y, cursor.x, cursor.y, false, 0);
      NavDataLock lock(NavDataMutex);
      CursorDistance = chart::IPC(OwnPosition, CursorPosition);
    }
  }
  if (CursorLocked) MeasureBearingLine(w, false);
  // From state 2 upwards a route or line edit stops this refresh, so the bar is not overwritten
  // with the ship's or anchor's bearing.
  if (w.BearingBar && (CursorBearingState != 0 || GpsAlive) && RouteEditState < 2 && LineEditState < 2) {
    CursorDistance = chart::IPC(BearingFrom(), CursorPosition);
    ChartDialogs().RefreshBar(w, ChartBar::Bearing);
  }
  ChartDialogs().RefreshBar(w, ChartBar::Position);
  ChartDialogs().RefreshBar(w, ChartBar::CourseSpeed);
  ChartDialogs().RefreshBar(w, ChartBar::Date);
}

// The measuring comes first, because the bar would otherwise show the previous leg.
void MeasureShapeLeg(TEditView& w, int x1, int y1, int x2, int y2) {
  MeasureScreenLeg(w, x1, y1, x2, y2, false, 0);
  w.RefreshBearingBar();
}

}  // namespace

// The three layer hooks check TheMapWindow themselves, so they can be installed before the window
// exists.
void InstallMovingLayerHooks() {
  MovingLayerHooks.BearingLayer = &BearingLayer;
  MovingLayerHooks.EditingLayer = &EditingLayer;
  MovingLayerHooks.AfterCopy = &AfterCopy;
  ShapeEditHooks.MeasureLeg = &MeasureShapeLeg;
}
