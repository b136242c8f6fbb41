/*
 * Turns two counted clicks into a stored shape or an export area. AddShapeElement reads the click
 * count from PathPointCounter, keeps the first point in chart units and the band's anchor in
 * client pixels, and passes both to the MeasureLeg hook. On the second click the two chart points
 * go to TakeExportArea or StoreShape, and the count returns to 0 for the next shape.
 */
#include "routes/ShapeEditing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "chartwin/ChartWindowState.h"
#include "chartwin/MapWindowMouseState.h"
#include "navio/NavRecords.h"
#include "platform/isam/Isam.h"
#include "platform/ui/Cursor.h"
#include "routes/EditView.h"
#include "routes/OverlayHost.h"
#include "routes/OverlayMovingLayer.h"
#include "shell/Globals.h"
#include "userdata/Backup.h"
#include "userdata/Database.h"
#include "userdata/TrackRecording.h"

TShapeEditHooks ShapeEditHooks;

namespace {

// Store units are 1/600000 degree and the fraction is cut towards zero: 1000000 chart units give
// 50291.4, stored as 50291.
int32_t ChartToStore(int32_t units) {
  return static_cast<int32_t>(std::trunc(units * 8.381903171539305e-8 * 600000.0));
}

// The window keeps the first point of a shape in its last path point slot, in chart units.
chart::GeoPoint FirstPoint(const TEditView& w) { return {w.OverlayPoints[7].x, w.OverlayPoints[7].y}; }
void SetFirstPoint(TEditView& w, const chart::GeoPoint& g) { w.OverlayPoints[7] = {g.x, g.y}; }

chart::GeoPoint OwnPositionNow() {
  NavDataLock lock(NavDataMutex);
  return OwnPosition;
}

chart::Point ClientOf(const chart::GeoPoint& g) { return overlays::ClientPoint(MainView.GeoToWindow(g)); }

// The corners are sorted, so the two clicks may come in either order. The edit state is cleared
// before ReopenTools runs.
void TakeExportArea(TEditView& w, const chart::GeoPoint& a, const chart::GeoPoint& b) {
  ExportArea = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  TransferAreaStore.North = ChartToStore(ExportArea.ymax);
  TransferAreaStore.South = ChartToStore(ExportArea.ymin);
  TransferAreaStore.East = ChartToStore(ExportArea.xmax);
  TransferAreaStore.West = ChartToStore(ExportArea.xmin);
  w.PathPointCounter = 0;
  EditObjectType = 0;
  EditBusy = 0;
  if (ShapeEditHooks.ReopenTools) ShapeEditHooks.ReopenTools(w);
}

void StoreShape(const chart::GeoPoint& first, const chart::GeoPoint& second) {
  if (!TheDatabase) return;
  ObjectBuffer = TObjectRecord{};
  ObjectBuffer.Type = static_cast<uint16_t>(EditObjectType);
  ObjectBuffer.Id = TheDatabase->NewObjectId();
  ObjectBuffer.Lat = ChartToStore(first.y);
  ObjectBuffer.Lon = ChartToStore(first.x);
  ObjectBuffer.Lat2 = ChartToStore(second.y);
  ObjectBuffer.Lon2 = ChartToStore(second.x);
  ObjectBuffer.Time = static_cast<int32_t>(NowTime);
  ObjectBuffer.Colour = static_cast<uint16_t>(LineColour);
  // A shape the store refuses is simply not there; the navigator sees it vanish at the redraw.
  if (isam::ADDREC(kIdFile, &ObjectBuffer) != isam::kOk) return;
  // SelectedObject is filled before the dialog opens. A refused record has returned above, so it
  // neither opens the dialog nor changes SelectedLineId.
  if (NewObjectInfoOn && StoredObjectInfoDialog) {
    SelectedObject = ObjectBuffer;
    StoredObjectInfoDialog(RubberBandAnchor.x, RubberBandAnchor.y);
    ui::SetCursorPos(RubberBandAnchor.x, RubberBandAnchor.y);
  }
  SelectedLineId = ObjectBuffer.Id;
}

}  // namespace

void StartExportAreaPick(TEditView& w) {
  w.PathPointCounter = 0;
  EditObjectType = 7;
  LineEditState = 0;
  EditBusy = 1;
  CursorShapeRequest = 1;
  NoModalDialog = 1;
}

void AddShapeElement(TEditView& w, int mode) {
  // Before the first click a mouse move is handled as a redraw, with the band starting at the
  // ship's present position.
  if (mode == 0 && w.PathPointCounter == 0) {
    mode = 2;
    SetFirstPoint(w, OwnPositionNow());
  }
  if (mode == 0 && ChartDC)
    DrawOwnShipAndCursor(*ChartDC, w.Pens, w.OverlayPoints, OwnWindowPoint.x, OwnWindowPoint.y, false);
  bool secondClick = false;
  if (mode == 1) {
    if (w.PathPointCounter == 1) {
      SetFirstPoint(w, CursorPosition);
      RubberBandAnchor = w.LastMousePoint;
    } else if (w.PathPointCounter == 2) {
      if (ShapeEditHooks.ExportAreaPending && ShapeEditHooks.ExportAreaPending()) {
        TakeExportArea(w, FirstPoint(w), CursorPosition);
        // TakeExportArea has already reset the click count, so the measuring below is skipped.
        return;
      }
      StoreShape(FirstPoint(w), CursorPosition);
      SetFirstPoint(w, OwnPositionNow());
      RubberBandAnchor = overlays::ClientPoint(OwnWindowPoint);
      secondClick = true;
    }
  }
  if (mode == 2) {
    // After a redraw old pixels may no longer match the chart, so both ends are worked out again
    // from chart positions.
    RubberBandAnchor = ClientOf(FirstPoint(w));
    w.LastMousePoint = ClientOf(CursorPosition);
  }
  if (ShapeEditHooks.MeasureLeg)
    ShapeEditHooks.MeasureLeg(w, RubberBandAnchor.x, RubberBandAnchor.y, w.LastMousePoint.x, w.LastMousePoint.y);
  // The count is cleared only after MeasureLeg has been called for the last time.
  if (secondClick) {
    w.PathPointCounter = 0;
    RedrawRequest = 1;
  }
}
