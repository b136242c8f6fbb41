// The user-data layer of the chart window: the stored objects and the active route over the
// chart, in their fixed order, and the hooks through which the other layers reach the walk.
#include "routes/StoredObjectsLayer.h"

#include "chartwin/MapWindowTimerState.h"
#include "navio/NavRecords.h"
#include "navio/ParserLinks.h"
#include "platform/isam/Isam.h"
#include "platform/ui/DC.h"
#include "routes/EditView.h"
#include "routes/OverlayHost.h"
#include "routes/PathEditing.h"
#include "routes/ShapeEditing.h"
#include "routes/OwnShipOverlay.h"
#include "routes/RouteFollowing.h"
#include "navio/RoutePoints.h"
#include "routes/StoredObjects.h"
#include "shell/Globals.h"
#include "userdata/Backup.h"
#include "userdata/Database.h"
#include "userdata/SetupRecord.h"

StoredObjectWindow& StoredObjectWindowInUse();

namespace {

// One object by type and id, its header read into ObjectBuffer first.
void DrawOne(ui::DC& dc, int type, int id) {
  if (TheDatabase == nullptr || id == 0) return;
  if (isam::EQLREC(kIdKeyTypeId, ObjectKey(static_cast<uint16_t>(type), id).b, &ObjectBuffer) != isam::kOk) {
    // A route received from the instruments is followed from its rows alone: it has no
    // header in the store, and is drawn as the followed route is.
    if (type == kRoute && id == ActiveRouteId && RouteEditState == 1) TheDatabase->DrawActiveRoute(&dc);
    return;
  }
  TheDatabase->DrawObject(&dc, type, id);
}

void Label(ui::DC& dc, int x, int y, int id, int colour, int timeOrMode, const char* text, bool showDate) {
  if (TheDatabase) TheDatabase->DrawObjectLabel(&dc, x, y, id, colour, timeOrMode, text, showDate);
}

}  // namespace

void InstallStoredObjectHooks() {
  DrawStoredObjectHook = &DrawOne;
  DrawObjectLabelHook = &Label;
}

void DrawUserData(ui::DC& dc) {
  InstallStoredObjectHooks();
  if (!MainWindowVisible || TheDatabase == nullptr) return;
  StoredObjectWindow& win = StoredObjectWindowInUse();
  DbaseWin& db = *TheDatabase;
  if (ActiveRouteId != 0) {
    NavDataLock lock(NavDataMutex);
    const int rows = RoutePointCount < kRouteRows ? RoutePointCount : kRouteRows;
    for (int r = 0; r < rows; ++r) {
      const chart::Point c = win.ToClient(win.ToWindow({RoutePoints[r].longitude, RoutePoints[r].latitude}));
      RoutePoints[r].windowX = c.x;
      RoutePoints[r].windowY = c.y;
    }
  }
  if (PickAllTracks) db.ForEachObject(&dc, 1);
  if (PickAllLines) db.ForEachObject(&dc, 3);
  if (TrackFilterByTime || TrackFilterByColour) db.ForEachObject(&dc, 101);
  DrawOne(dc, kTrack, SelectedTrackId);
  DrawOne(dc, kLine, SelectedLineId);
  if (ActiveRouteId != 0 && RouteEditState < 2)
    DrawOne(dc, kRoute, ActiveRouteId);
  else if (StoredObjectMode == 2 || (RouteReloadPending && RouteEditState == 0))
    db.ForEachObject(&dc, 2);
  if (LineFilterByTime || LineFilterByColour) {
    db.ForEachObject(&dc, 103);
    db.ForEachObject(&dc, 106);
    db.ForEachObject(&dc, 107);
  }
  DrawOne(dc, kLine, SelectedLineId);
  // The rubber bands start again from the last point placed, which the new view has moved.
  if (TheEditView) {
    if ((RouteEditState == 2 || LineEditState == 2) && TheEditView->PathPointCounter > 0)
      AddPathPoint(*TheEditView, dc, 2);
    if (EditObjectType > 5) AddShapeElement(*TheEditView, 2);
  }
  if (SymbolFilterByTime || SymbolFilterByColour) db.ForEachObject(&dc, 105);
  StoredObjectDeleted = 0;
}
