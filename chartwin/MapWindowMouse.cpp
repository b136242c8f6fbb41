// The chart window's mouse handlers. They change little themselves: most actions set the
// state and requests that the timer and the painter carry out.
#include "chartwin/MapWindowMouse.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "chartwin/AppBars.h"
#include "chartwin/ChartDialogState.h"
#include "chartwin/ChartDialogs.h"
#include "chartwin/ChartObjectQuery.h"
#include "chartwin/ChartWindowState.h"
#include "chartwin/InsetWindow.h"
#include "chartwin/MapWindow.h"
#include "chartwin/MapWindowTimer.h"
#include "chartwin/ViewLimits.h"
#include "chartwin/ViewRotation.h"
#include "chartwin/WaitCursor.h"
#include "platform/os/Clock.h"
#include "userdata/SeabedWalk.h"
#include "navio/NavRecords.h"
#include "navio/ParserLinks.h"
#include "navio/SerialPorts.h"
#include "platform/chart/BandScales.h"
#include "platform/isam/Isam.h"
#include "platform/tides/TideLibrary.h"
#include "platform/ui/Cursor.h"
#include "platform/chart/Geodesy.h"
#include "routes/EventMarks.h"
#include "routes/EditingModes.h"
#include "routes/OverlayMovingLayer.h"
#include "routes/PathEditing.h"
#include "routes/ShapeEditing.h"
#include "routes/RouteFollowing.h"
#include "routes/StoredObjects.h"
#include "routes/TargetOverlays.h"
#include "routes/TrackToRoute.h"
#include "userdata/Backup.h"
#include "userdata/Database.h"
#include "userdata/TrackRecording.h"
#include "navio/RoutePoints.h"
#include "shell/Globals.h"
#include "userdata/SetupRecord.h"

namespace {

// A more detailed band is taken only if its scale number is at least 0.3 of the shown one: from
// 100000 a band of 30000 or more is accepted. Otherwise the present band is enlarged.
constexpr double kZoomInBandLimit = 0.3;
// The counterpart for zooming out, 1 / 0.3: from 100000 a band of up to about 333333 is accepted.
constexpr double kZoomOutBandLimit = 3.3333333333333335;
constexpr double kTideStationRadius = 5.0;
constexpr int kTargetPickReach = 12;
constexpr int kPlaceNameDrop = 9;
constexpr uint32_t kActiveChildFlag = 0x1;
// Stands in ActiveRouteId for a route that exists in RoutePoints alone, such as one made from a
// measured bearing.
constexpr int32_t kUnstoredRoute = 0xffff;
constexpr double kVrmMinimumPixels = 17.0;

bool Within(int a, int b, int reach) { return std::abs(a - b) <= reach; }

}  // namespace

namespace {

// The curve is a child of the chart window: the global only points at it, and never deletes
// it after the window tree (and the application under it) has gone.
ui::WindowRef<ui::Window>& TideStationDialog() {
  // One reference shared by opening, closing and asking, created at first use.
  static ui::WindowRef<ui::Window> dialog;
  return dialog;
}

// The seabed walk's view of the chart window for a pick: the main view and the cursor.
class SeabedPickView : public SeabedWalkWindow {
 public:
  explicit SeabedPickView(TMapWindow& w) : w_(w) {}
  chart::Point ToWindow(const chart::GeoPoint& position) const override { return MainView.GeoToWindow(position); }
  double DisplayScale() const override { return w_.DisplayScale; }
  // The leading :: reaches the global; without it the name would mean this method.
  chart::Point CursorWindowPoint() const override { return ::CursorWindowPoint; }
  void SoundingPicked() override {
    // The view's own flag tells EvLButtonDown that the seabed walk made the pick, while the global
    // is the one shared with the object walks.
    picked = true;
    ObjectPicked = 1;
  }
  void RunDepthEditDialog() override { ChartDialogs().RunDepthEditDialog(w_); }
  bool picked = false;

 private:
  TMapWindow& w_;
};

}  // namespace

void CloseTideStationDialog() {
  // Deleting null does nothing, so closing without an open curve is harmless.
  delete TideStationDialog().get();
  TideStationDialog() = nullptr;
}
ui::Window* ShownTideStationDialog() { return TideStationDialog().get(); }

void ShowTideStationCurve(TMapWindow& w, int latMinutes, int lonMinutes) {
  const std::tm today = os::NowTm(os::NowTime());
  // Packs day, month and year into one number: 5 March 2024 gives 5 | 3 << 8 | 2024 << 16, that is
  // 0x07E80305. Addition binds tighter than the shift, and the shift tighter than the or.
  const int date = today.tm_mday | (today.tm_mon + 1) << 8 | (today.tm_year + 1900) << 16;
  // The earlier curve is closed before the reference is overwritten, so at most one is tracked.
  CloseTideStationDialog();
  TideStationDialog() = ChartDialogs().OpenTideCurve(w, latMinutes, lonMinutes, date);
}

chart::GeoPoint TMapWindow::ClientToGeo(ui::Point p) const {
  return MainView.WindowToGeo(chartwin::ClientToWindowPoint(GetClientRect(), p));
}

// Used after the clicked position becomes the chart's centre, so that the pointer still stands
// over it.
void TMapWindow::PointerToClientCentre() {
  const ui::Rect client = GetClientRect();
  const chartwin::ClientCentre c = chartwin::CentreOf({client.left, client.top, client.right, client.bottom});
  const ui::Point screen = ClientToScreen({c.cx, c.cy});
  ui::SetCursorPos(screen.x, screen.y);
}

void TMapWindow::EvMDIActivate(ui::Window* activated, ui::Window* deactivated) {
  // The flag changes only if this window is one of the two; a switch between other children leaves
  // it alone.
  if (activated == this) WindowFlags |= kActiveChildFlag;
  else if (deactivated == this) WindowFlags &= ~kActiveChildFlag;
}

void TMapWindow::EvMouseMove(unsigned /*modKeys*/, ui::Point p) {
  LastMousePoint = {p.x, p.y};
  IdleCounter = -1;
  // A pending restore is carried out at the first mouse move and then cleared, so it works once.
  if (NoModalDialogRestore) {
    NoModalDialog = 1;
    NoModalDialogRestore = 0;
  }

  // The order matters: the window point gives the chart position, and EditMouseMove uses both.
  CursorWindowPoint = chartwin::ClientToWindowPoint(GetClientRect(), p);
  CursorPosition = MainView.WindowToGeo(CursorWindowPoint);
  CursorPositionKnown = 1;
  // Bearing bar, dragged and new points, rubber bands and the cursor's bearing line.
  EditMouseMove(p);
  // While the cursor is locked, this keeps the position at which the right button locked it.
  if (!CursorLocked) LockedCursorPosition = CursorPosition;

  // The count is tested before it is reset below, so only the first move after a long enough rest
  // asks for the shape, and not over a request already waiting.
  if (CursorIdleCount > 15 && CursorShapeRequest == 0 && CurrentCursorShape == 1) CursorShapeRequest = 7;
  CursorIdleCount = 0;

  if (MainWindowVisible) {
    if (TAppBars* bars = AppBars())
      bars->ShowCursorPosition(chart::nrm2deg(CursorPosition.y), chart::nrm2deg(CursorPosition.x));
    CursorPositionShown = PositionBar != nullptr;
    ChartDialogs().RefreshBar(*this, ChartBar::Position);
  }
}

// Chooses between a more detailed band at the cursor and enlarging the present one. Band changes
// are left as a LevelRequest, whereas enlarging sets the scale at once.
void TMapWindow::ZoomInAtCursor() {
  if (Level == chart::kWorldLevel) {
    LevelRequest = 0;
    return;
  }
  int i = Level;
  bool found = false;
  // Looks for the nearest more detailed level with data here. The index advances after the test
  // too, so it ends on the level found: from level 2 with data first at 4, i is 4.
  while (i < 6 && !found) {
    found = HasChartDataAt(i + 1, &CursorPosition);
    ++i;
  }
  PointerToClientCentre();
  if (found && chart::DisplayScaleTable[i] >= kZoomInBandLimit * DisplayScale) {
    LevelRequest = i;
  } else if (!found && Level == 0 && ZoomFactor == 16) {
    // Without finer data, the coarsest numbered level is not enlarged past 16 but hands over to
    // level 3.
    LevelRequest = 3;
  } else if (ZoomFactor > 32) {
    // Past a factor of 32 there is no further enlarging; a found band is taken even outside the
    // scale limit, otherwise nothing changes.
    if (found) LevelRequest = i;
  } else {
    // Factor and scale move in opposite directions together: doubling the factor turns a scale of
    // 50000 into 25000.
    ZoomFactor *= 2;
    DrawingMainView = 1;
    SetChartScale(DisplayScale * 0.5);
  }
}

void TMapWindow::ZoomOutAtCursor() {
  // A chart that is not enlarged steps down by fixed levels from 2 or below and stays put at the
  // world level. Higher levels search for data instead.
  if (ZoomFactor <= 1) {
    switch (Level) {
      case 0: LevelRequest = chart::kWorldLevel; return;
      case 1: LevelRequest = 0; return;
      case 2: LevelRequest = 1; return;
      case chart::kWorldLevel: return;
      default: break;
    }
  }
  int i = Level;
  bool found = false;
  {
    chartwin::WaitCursor wait;
    // Searches downwards and ends on the level found: from 5 with data first at 3, i is 3. Level 1
    // is the last one tried.
    while (i > 1 && !found) {
      found = HasChartDataAt(i - 1, &CursorPosition);
      --i;
    }
  }
  PointerToClientCentre();
  if (found && chart::DisplayScaleTable[i] <= kZoomOutBandLimit * DisplayScale) {
    LevelRequest = i;
  } else if (ZoomFactor >= 1) {
    ZoomFactor *= 0.5;
    DrawingMainView = 1;
    SetChartScale(DisplayScale * 2);
  } else {
    // Once the factor has fallen below 1 the chart is not shrunk further: the found band is taken
    // whatever its scale, or level 0.
    LevelRequest = found ? i : 0;
  }
}

void TMapWindow::EvMButtonDown(unsigned /*modKeys*/, ui::Point p) {
  if (LightsOnDayChart || ColourScheme > 0) {
    ClearLightTexts();
    // The state goes in as 1 and comes back as 2 when the query met a light. Then the light box
    // opens and the chart is not recentred.
    InfoState = 1;
    QueryObjectsAt(this, p);
    if (InfoState == 2) {
      ChartDialogs().OpenLightBox(*this);  // the light's name and characteristic, at the chart's top right
      InfoState = 0;
      Invalidate(true);
      return;
    }
    InfoState = 0;
  }
  if (Centre != CursorPosition) {
    // Ship following is switched off, since the user has chosen another centre.
    FollowShip = 0;
    CentreChartOn(chart::nrm2deg(CursorPosition.x), chart::nrm2deg(CursorPosition.y));
    PointerToClientCentre();
  }
}

bool TMapWindow::TideStationAt(const chart::Point& window) const {
  chartwin::WaitCursor wait;
  const int n = TD_GetNumPorts();
  for (int i = 0; i < n; ++i) {
    IndexFileStruct station{};
    // A nonzero answer means the station could not be read, and it is passed over.
    if (TD_GetTidePoint(i, &station) != 0) continue;
    // Station positions are in minutes of arc, so 3600 becomes 60 degrees before the change to
    // chart units.
    const chart::Point w = MainView.GeoToWindow(
        {chart::deg2nrm(station.longitude / 60.0), chart::deg2nrm(station.latitude / 60.0)});
    // Widening to double before subtracting avoids overflow, as far-off stations saturate towards
    // the ends of the coordinate range. The first station within reach wins, not the nearest.
    if (std::hypot(double(w.x) - window.x, double(w.y) - window.y) < kTideStationRadius) {
      ShowTideStationCurve(const_cast<TMapWindow&>(*this), station.latitude, station.longitude);
      return true;
    }
  }
  return false;
}

int TMapWindow::TargetAt(const chart::Point& window) const {
  // The lock ends on return, so the caller gets a slot number whose contents may change
  // afterwards.
  NavDataLock lock(NavDataMutex);
  for (int slot = 0; slot < 100 && slot < kTargetSlots; ++slot) {
    const TTargetRecord& t = TargetTable[slot];
    if (t.number == -1) continue;
    // Kinds below 3 follow the radar switch and the rest the AIS switch, so a hidden target cannot
    // be picked.
    if (t.kind < 3 ? !ShowRadarTargets : !ShowAisTargets) continue;
    if (Within(t.windowPoint.x, window.x, kTargetPickReach) && Within(t.windowPoint.y, window.y, kTargetPickReach))
      return slot;
  }
  return -1;
}

// The modes are tested in a fixed order and the first that applies uses up the click. Moving a
// branch changes which mode wins when several are on.
void TMapWindow::EvLButtonDown(unsigned /*modKeys*/, ui::Point p) {
  const ui::Rect client = GetClientRect();
  ChartWindowRect = {client.left, client.top, client.right, client.bottom};
  ShownMouseMode = -1;

  if (StoredObjectMode == 1) {
    Walk(301);
    return;
  }
  if (StoredObjectMode == 3) {
    for (int code : {303, 306, 307}) Walk(code);
    return;
  }
  if (StoredObjectMode == 5) {
    Walk(305);
    return;
  }
  if (PlacingSymbols) {
    // The symbol goes to the window and to the memory picture, so that both show it before the
    // next full redraw.
    if (ChartDC) DrawSymbolBitmap(SymbolStrip, ChartDC, p.x, p.y, SymbolIndex, SymbolColour);
    if (ChartMemDC) DrawSymbolBitmap(SymbolStrip, ChartMemDC, p.x, p.y, SymbolIndex, SymbolColour);
    // A hand-placed symbol has no depth; the live depth that the bars and the track read stays.
    AddSymbolMark(this, SymbolIndex, SymbolColour, 0.0);
    return;
  }
  if (SplitTrackMode) {
    // Cleared first so that only a track met by this walk is split. The mode itself is ended by
    // the right button.
    ObjectPicked = 0;
    Walk(401);
    if (ObjectPicked) {
      SplitTrack(*this);
      RedrawRequest = 1;
      ObjectPicked = 0;
    }
    return;
  }
  if (ChangeSymbolMode) {
    ChangeStoredObject();
    return;
  }
  // A left click that gets this far is outside the change mode, so a symbol move left half done is
  // dropped.
  ChangeObjectId = 0;
  if (ObjectEditState != 0) {
    FinishPick(true);
    return;
  }
  if (EditBusy && EditObjectType >= 6) {
    ++PathPointCounter;
    AddShapeElement(*this, 1);
    return;
  }

  const chart::Point window = chartwin::ClientToWindowPoint(client, p);
  // A click that misses every station goes on to the handling below.
  if (TideState == 2 && TideStationAt(window)) return;

  if (InfoMode) {
    ObjectPicked = 0;
    const bool surveyShown = ChartBackground2D && MarkSurveyed;
    if (surveyShown) {
      // A sounding of the own survey under the cursor is opened for editing first.
      SeabedPickView view(*this);
      ForEachSeabedCell(&view, nullptr, ViewGeoRect, kSeabedPickEdit);
      if (view.picked) {
        // The pick has been dealt with in the seabed walk, so the shared flag must not pass for a
        // stored object later.
        ObjectPicked = 0;
        return;
      }
    }
    {
      chartwin::WaitCursor wait;
      // Symbols come first, then the active route, lines and tracks. Each walk runs only while
      // nothing is picked, so the earlier kind wins where objects overlap.
      if (SymbolDisplayOn) Walk(405);
      if (!ObjectPicked && ActiveRouteId != 0) Walk(402);
      if (LineDisplayOn || SelectedLineId)
        for (int code : {403, 406, 407})
          if (!ObjectPicked) Walk(code);
      if (!ObjectPicked && (TrackDisplayOn || SelectedTrackId || surveyShown)) Walk(401);
    }
    if (!ObjectPicked) {
      // With no stored object under the cursor, the chart's own objects are asked for.
      QueryObjectsAt(this, p);
    } else if (StoredObjectInfoDialog) {
      NoModalDialog = 0;
      const ui::Point screen = ClientToScreen(p);
      // Cleared before the dialog opens, so a value of 1 afterwards comes from this dialog.
      ChartInfoRequested = 0;
      StoredObjectInfoDialog(screen.x, screen.y);
      // "Kart objekt informasjon" in the dialog asks for the chart's objects here as well.
      if (ChartInfoRequested) QueryObjectsAt(this, p);
      ChartInfoRequested = 0;
    }
    ObjectPicked = 0;
    const ui::Point screen = ClientToScreen(p);
    // Puts the pointer back on the clicked spot after any dialogs. Info mode stays on for the next
    // click.
    ui::SetCursorPos(screen.x, screen.y);
    return;
  }
  if (ShowObjectInfoAt(p, 0)) return;

  if (EditLeftClick(p)) return;

  if (const int slot = TargetAt(CursorWindowPoint); slot >= 0) {
    NoModalDialog = 0;
    ChartDialogs().OpenTargetDialog(*this, slot);
    return;
  }

  if (RouteEditState == 1 && !BearingMode) {
    NavDataLock lock(NavDataMutex);
    for (int row = 0; row < RoutePointCount && row < kRouteRows; ++row) {
      if (Within(RoutePoints[row].windowX, p.x, HitRadius) && Within(RoutePoints[row].windowY, p.y, HitRadius)) {
        // Waypoints before the active one cannot be selected, but a click on one is still used up
        // and does not zoom.
        if (row >= ActiveWaypoint) {
          SelectedWaypoint = row;
          RedrawRequest = 1;
        }
        return;
      }
    }
  }

  // Taken from the click itself, as the last mouse move may have been elsewhere or under another
  // view.
  CursorPosition = ClientToGeo(p);
  CursorPositionKnown = 1;
  // The function pointer is tested before the call because it may be null.
  if (PlaceNamesAvailable && _TGetActive && _TGetActive() == 2) {
    CursorPosition = ClientToGeo({p.x, p.y + kPlaceNameDrop});
    if (_TPut_Cursor) _TPut_Cursor(chartwin::ChartUnitsToStore(CursorPosition.x), chartwin::ChartUnitsToStore(CursorPosition.y));
    return;
  }

  if (CursorBearingState == 0) {
    if (CursorLocked) return;
    if (Centre != CursorPosition) {
      FollowShip = 0;
      // The centre is set directly here, and ZoomInAtCursor then brings about the new level or
      // scale.
      Centre = {chart::deg2nrm(chart::nrm2deg(CursorPosition.x)), chart::deg2nrm(chart::nrm2deg(CursorPosition.y))};
    }
    ZoomInAtCursor();
    return;
  }
  // With the bearing line in use, a left click sets its start point instead of zooming.
  CursorBearingState = 3;
  BearingAnchor = CursorPosition;
  if (ChartDC) DrawOwnShipAndCursor(*ChartDC, Pens, OverlayPoints, CursorWindowPoint.x, CursorWindowPoint.y, false);
}

void TMapWindow::EvRButtonDown(unsigned /*modKeys*/, ui::Point p) {
  ShownMouseMode = -1;

  // An alarm takes the right click before the modes do. Any alarm but the cross-track one ends at
  // once; the cross-track alarm uses one click to be acknowledged, and later clicks pass on to the
  // handling below.
  if (AlarmActive) {
    if (!XteAlarm) {
      AlarmActive = 0;
      SetAlarmLine(0);
      return;
    }
    // The cross-track alarm is acknowledged here and nowhere else.
    if (!AlarmAcknowledged) {
      AlarmAcknowledged = 1;
      return;
    }
  }

  if (PlacingSymbols || ChangeSymbolMode || StoredObjectMode == 5) {
    CmEndSymbolMode();
    return;
  }
  if (StoredObjectMode == 1 || SplitTrackMode) {
    StoredObjectMode = 0;
    SplitTrackMode = 0;
    CursorShapeRequest = 1;
    NoModalDialog = 1;
    MouseMode = 0;
    return;
  }
  if (InfoMode) {
    InfoMode = 0;
    CursorShapeRequest = 1;
    NoModalDialog = 1;
    int frozen = -2;
    // Changes the request only if it is still -2, in one atomic step, so a different request set
    // meanwhile is not overwritten.
    RedrawRequest.compare_exchange_strong(frozen, 1);
    return;
  }

  if (EditRightClick(p)) return;

  if (VrmMode) {
    VrmMode = 0;
    // Too small a ring on screen turns the marker off. Otherwise the radius is kept in hundredths
    // of a nautical mile, cut to a whole number and limited to 100: 0.75 gives 75 and 2.4 gives
    // 100.
    VrmRadius = PixelsPerNm * MeasuredDistance <= kVrmMinimumPixels
                    ? 0
                    : std::min(100, static_cast<int>(std::trunc(MeasuredDistance * 100.0)));
    // A bearing measurement that is also running keeps its line and state.
    if (!BearingMode) {
      CursorBearingState = 0;
      BearingMeasureOn = 0;
    }
    NoModalDialog = 1;
    MouseMode = 0;
    BearingLineDrawn = 0;
    Invalidate(true);
    return;
  }

  // Turns the measured line into a route from the anchor to the cursor, held in memory, and asks
  // for its activation.
  if (BearingMode && CursorBearingState == 2 && !CursorLocked) {
    MouseMode = 0;
    BearingMeasureOn = 0;
    BearingMode = 0;
    CursorBearingState = 0;
    BearingLineDrawn = 0;
    ActiveRouteId = kUnstoredRoute;
    {
      NavDataLock lock(NavDataMutex);
      TWaypoint& from = RoutePoints[0];
      TWaypoint& to = RoutePoints[1];
      // Both rows are emptied first, so no field of an earlier route survives in them.
      from = {};
      to = {};
      from.longitude = BearingAnchor.x;
      from.latitude = BearingAnchor.y;
      from.windowX = BearingStartPoint.x;
      from.windowY = BearingStartPoint.y;
      to.longitude = CursorPosition.x;
      to.latitude = CursorPosition.y;
      to.windowX = p.x;
      to.windowY = p.y;
      from.forward = to.forward = 1;
      double distance = 0, bearing = 0;
      RangeBearing(distance, bearing, BearingAnchor, CursorPosition);
      // Distance and bearing belong to the leg and are kept in the row where it starts.
      from.legDistance = static_cast<float>(distance);
      from.legBearing = static_cast<float>(bearing);
      // The field is unsigned, so a negative value is raised to 0; -1 would otherwise become
      // 4294967295.
      from.indexDistance = static_cast<uint32_t>(std::max(NewLegIndexDistance, 0));
      RouteForward = 1;
      // Two equal ends make a route of a single point rather than a leg of no length.
      RoutePointCount = BearingAnchor == CursorPosition ? 1 : 2;
    }
    // Set after the rows are complete and the lock is released, so activation finds a finished
    // route.
    RouteActivationPending = 1;
    NoModalDialog = 1;
    return;
  }

  if (BearingMode) {
    // From here on EvMouseMove leaves LockedCursorPosition alone, and a left click no longer
    // zooms.
    CursorLocked = 1;
    LockedCursorPosition = CursorPosition;
    Invalidate(true);
    return;
  }

  if (ShowObjectInfoAt(p, 1)) return;
  // Reached when EditRightClick declined because a point is held; the click is dropped so that the
  // chart does not zoom out during a drag.
  if (RouteEditState == 3 || LineEditState == 3) return;
  if (RouteEditState == 2 || StoredObjectMode == 2) {
    CmEndRouteMode();
    return;
  }
  if (EditBusy && (LineEditState == 2 || StoredObjectMode == 3 || EditObjectType >= 5)) {
    CmEndLineMode();
    return;
  }

  CursorPosition = ClientToGeo(p);
  CursorPositionKnown = 1;
  if (Centre != CursorPosition) {
    FollowShip = 0;
    Centre = {chart::deg2nrm(chart::nrm2deg(CursorPosition.x)), chart::deg2nrm(chart::nrm2deg(CursorPosition.y))};
  }
  // Outside a pick the right button zooms out; during one it runs the picked route reversed.
  if (ObjectEditState == 0) ZoomOutAtCursor();
  else FinishPick(false);
}

// Two clicks move a symbol: the first picks it and anchors the bearing line at it, the
// second drops it at the cursor. A track is recoloured at the first click. The pick of the
// first click stays in SelectedObject and ObjectPicked until the drop.
void TMapWindow::ChangeStoredObject() {
  chartwin::WaitCursor wait;
  // A first click picks afresh: a pick left over from another walk is not this click's.
  if (ChangeObjectId == 0) ObjectPicked = 0;
  if (!ObjectPicked && SymbolDisplayOn) Walk(405);
  if (LineDisplayOn || SelectedLineId)
    for (int code : {403, 406, 407})
      if (!ObjectPicked) Walk(code);
  if (!ObjectPicked && (TrackDisplayOn || SelectedTrackId)) Walk(401);
  if (!ObjectPicked) return;

  // A copy is taken, so the steps below do not depend on the shared record staying the same.
  const TObjectRecord picked = SelectedObject;
  // Setting the id at once makes a track skip the first-click branch below, go straight to the
  // store and be cleared at the end.
  if (picked.Type == kTrack) ChangeObjectId = picked.Id;
  if (picked.Type == kSymbol && ChangeObjectId == 0) {
    ChangeObjectId = picked.Id;
    CursorBearingState = 2;
    BearingAnchor = StoreToChart(picked.Lat, picked.Lon);
    const ui::Rect client = GetClientRect();
    const chart::Point at = chartwin::WindowToClient(
        MainView.GeoToWindow(BearingAnchor), chartwin::CentreOf({client.left, client.top, client.right, client.bottom}));
    BearingStartPoint = at;
    BearingCursorPoint = at;
    // The lane value is set aside and zeroed while the symbol is on the move, and put back after
    // the drop.
    SavedLegIndexDistance = NewLegIndexDistance;
    NewLegIndexDistance = 0;
    // ObjectPicked stays set, so the second click skips the walks and goes on to the drop.
    return;
  }

  TObjectRecord record{};
  const TKey1 key = ObjectKey(picked.Type, ChangeObjectId ? ChangeObjectId : picked.Id);
  // If the record cannot be read nothing is written, but the pick and the bearing line are still
  // cleared below.
  if (isam::EQLREC(kIdKeyTypeId, key.b, &record) == isam::kOk) {
    record.Lat = chartwin::ChartUnitsToStore(CursorPosition.y);
    record.Lon = chartwin::ChartUnitsToStore(CursorPosition.x);
    record.Time = static_cast<int32_t>(NowTime);
    record.Colour = static_cast<uint16_t>(SymbolColour);
    // A symbol's Count field holds its symbol number, so it is replaced for symbols alone.
    if (record.Type == kSymbol) record.Count = static_cast<uint16_t>(SymbolIndex);
    isam::RWTREC(kIdFile, &record);
    RedrawRequest = 1;
  }
  ObjectPicked = 0;
  if (ChangeObjectId) {
    ChangeObjectId = 0;
    CursorBearingState = 0;
    NewLegIndexDistance = SavedLegIndexDistance;
  }
}

void TMapWindow::Walk(int code) {
  // Without a database nothing is walked and ObjectPicked keeps its old value, so callers that
  // test it should clear it beforehand.
  if (Database) Database->ForEachObject(ChartDC, code);
}

// A pick the editing modes asked for, at the cursor. The left button runs a picked route as
// stored and clears the dialogs' pick requests; the right button runs it reversed.
void TMapWindow::FinishPick(bool left) {
  if (!left || StoredObjectMode != 2) PickListKind = 0;
  const int picking = ObjectEditState;
  // The pick state selects the walk: 2, a route, gives code 202.
  Walk(picking + 200);
  RedrawRequest = 1;
  if (picking == 2) {
    // If no route was met, a track at the cursor can be made into one instead.
    if (TrackToRouteOn && ActiveRouteId == 0) {
      Walk(401);
      if (ObjectPicked) TrackToRoute();
    }
    if (ActiveRouteId == 0 && SavedRouteId != 0) {
      // Nothing picked to append: the route set aside is followed again.
      ActiveRouteId = SavedRouteId;
      RouteEditState = 1;
    } else if (ActiveRouteId != 0) {
      ToolBoxIdleCount = 0;
      RouteActivationPending = 1;
      // Direction is settled by the button, left for as stored and right for reversed.
      RouteForward = left ? 1 : 0;
      RedrawRequest = 1;
    }
  }
  // The dialogs' pick requests are served: left standing they would arm the pick again at
  // every paint.
  if (left) PickAllTracks = PickAllLines = 0;
  ObjectEditState = 0;
  CursorShapeRequest = 1;
  // Mouse mode 10 passes to mode 4 after a left click; every other case returns to 0.
  MouseMode = left && MouseMode == 10 ? 4 : 0;
}
