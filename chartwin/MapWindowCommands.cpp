// The chart window's own tool-bar commands and the enablers that the idle pass polls to
// enable and check the buttons. Most handlers only set modes and requests: the timer carries
// them out at its next tick.
#include "chartwin/MapWindowCommands.h"

#include "chartwin/AppBars.h"
#include "chartwin/ChartDialogs.h"
#include "chartwin/ChartWindowState.h"
#include "chartwin/MapWindow.h"
#include "platform/os/MessageBox.h"
#include "chartwin/InsetWindow.h"
#include "chartwin/MapWindowTimer.h"
#include "navio/NavRecords.h"
#include "navio/TargetUpdate.h"
#include "navio/ParserLinks.h"
#include "platform/chart/GeoTypes.h"
#include "platform/ui/ControlBar.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DC.h"
#include "routes/OverlayHost.h"
#include "routes/EventMarks.h"
#include "routes/OverlayMovingLayer.h"
#include "routes/RouteFollowing.h"
#include "navio/RoutePoints.h"
#include "routes/StoredObjects.h"
#include "shell/Globals.h"
#include "userdata/Backup.h"
#include "userdata/SetupRecord.h"

uint8_t InfoCommandEnabled;

namespace {

constexpr double kMaxZoom = 64.0;
constexpr double kMinZoom = 0.25;
// Where the measuring commands park the pointer first: the tool bar's measuring group.
constexpr chart::Point kMeasureButtonPoint{512, 45};

chart::Point RectCentre(const chart::Rect& r) { return {(r.left + r.right + 1) >> 1, (r.top + r.bottom + 1) >> 1}; }

// A point on the screen, not just in the window (the own ship may lie outside it).
bool InsideScreen(const chart::Point& p) { return p.x > 0 && p.x < ScreenPixels.cx && p.y > 0 && p.y < ScreenPixels.cy; }

// The bearing and VRM commands end a stored-object pick or a track split still waiting for
// its click: the measurement takes the clicks now.
void EndPickModes() {
  if (StoredObjectMode != 0 || SplitTrackMode) {
    StoredObjectMode = 0;
    SplitTrackMode = 0;
    CursorShapeRequest = 1;
  }
}

}  // namespace

void TMapWindow::SetupCommandTable() {
  OnCommand(101, [this] { CmTurnOff(); });
  OnCommand(106, [this] { CmInset(); });
  OnCommand(107, [this] { CmPlottingScreen(); });
  OnCommand(108, [this] { CmZoomIn(); });
  OnCommandEnable(108, [this](ui::CommandEnabler& ce) { CeZoomIn(ce); });
  OnCommand(109, [this] { CmZoomOut(); });
  OnCommandEnable(109, [this](ui::CommandEnabler& ce) { CeZoomOut(ce); });
  for (int id = 112; id <= 116; ++id) OnCommandEnable(id, [this](ui::CommandEnabler& ce) { CeLevel(ce); });
  OnCommand(118, [this] { CmObjectInfo(); });
  OnCommandEnable(118, [this](ui::CommandEnabler& ce) { CeObjectInfo(ce); });
  OnCommandEnable(119, [this](ui::CommandEnabler& ce) { CeAuto(ce); });
  OnCommandEnable(120, [this](ui::CommandEnabler& ce) { CeCourseUp(ce); });
  OnCommandEnable(121, [this](ui::CommandEnabler& ce) { CeRadarMode(ce); });
  OnCommand(122, [this] { CmBearing(); });
  OnCommandEnable(122, [this](ui::CommandEnabler& ce) { CeBearing(ce); });
  OnCommand(123, [this] { CmVrm(); });
  OnCommandEnable(123, [this](ui::CommandEnabler& ce) { CeVrm(ce); });
  OnCommandEnable(124, [this](ui::CommandEnabler& ce) { CeRoute(ce); });
  OnCommand(125, [this] { CmTrack(); });
  OnCommandEnable(125, [this](ui::CommandEnabler& ce) { CeTrack(ce); });
  OnCommand(126, [this] { CmArpaFirst(); });
  OnCommand(127, [this] { CmArpaSecond(); });
  OnCommand(129, [this] { CmSymbols(); });
  OnCommandEnable(129, [this](ui::CommandEnabler& ce) { CeSymbols(ce); });
  OnCommand(130, [this] { CmLines(); });
  OnCommandEnable(130, [this](ui::CommandEnabler& ce) { CeLines(ce); });
  OnCommand(131, [this] { PlaceEventMark(); });
  OnCommand(133, [this] { CmBackground2D(); });
  OnCommandEnable(133, [this](ui::CommandEnabler& ce) { CeBackgroundAnd3D(ce); });
  OnCommand(134, [this] { Cm3DView(); });
  OnCommandEnable(134, [this](ui::CommandEnabler& ce) { CeBackgroundAnd3D(ce); });
  OnCommand(136, [this] { CmTools(); });
  OnCommand(139, [this] { CmTargetClasses(); });
  // The own ship's fixed range ring gives way to the VRM ring while that command is on.
  MovingLayerHooks.VrmOn = [] { return VrmMode != 0; };
  SetupToolBoxCommands();
}

// ---- Commands ----

void TMapWindow::CmTurnOff() { ChartDialogs().RunSwitchOffDialog(*this); }

void TMapWindow::CmTools() { ChartDialogs().RunToolDialog(*this); }

void TMapWindow::ShowKeyHelp() {
  NoModalDialog = 0;
  ChartDialogs().RunKeyHelp(*this);
  NoModalDialog = 1;
}

void TMapWindow::CmInset() {
  if (!Inset) {
    Inset = new TXMapWindow(this, "");
    Inset->Create();
    InsetShown = 1;
    float cog;
    {
      NavDataLock lock(NavDataMutex);
      cog = NavRecord.cog;
    }
    // Heading west to north the look-ahead runs under the inset at the top right: the timer
    // re-centres with the smaller margin.
    if (FollowShip && cog > 190 && cog < 300) RecentreRequest = 1;
  } else {
    delete Inset;
    Inset = nullptr;
    InsetShown = 0;
    NoModalDialog = 1;
  }
}

void TMapWindow::CmPlottingScreen() {
  if (PlottingScreen) AutoLevelCounter = 1000;
  PlottingScreen = !PlottingScreen;
  RedrawRequest = 1;
}

void TMapWindow::CmZoomIn() {
  if (ZoomFactor >= kMaxZoom) return;
  ZoomFactor *= 2;
  DrawingMainView = 1;
  SetChartScale(DisplayScale * 0.5);
}

void TMapWindow::CmZoomOut() {
  if (ZoomFactor <= kMinZoom) return;
  ZoomFactor *= 0.5;
  DrawingMainView = 1;
  SetChartScale(DisplayScale * 2);
}

void TMapWindow::CmObjectInfo() {
  if (!InfoCommandEnabled) return;
  InfoMode = !InfoMode;
  NoModalDialog = !InfoMode;
  if (InfoMode) {
    CursorShapeRequest = 2;
    // The picture is frozen while the navigator clicks on it: the labels belong to this view.
    RedrawRequest = -2;
    CollectChartLabels(ChartDC, &ChartViewRect);
    Invalidate(false);   // the frozen picture is shown again, now with its labels
  } else {
    if (RedrawRequest == -2) RedrawRequest = 1;
    CursorShapeRequest = 1;
  }
}

void TMapWindow::CmBearing() {
  if (VrmMode) return;
  ui::SetCursorPos(kMeasureButtonPoint.x, kMeasureButtonPoint.y);
  if (!BearingMode) {
    if (RouteToolBox) ToolBoxIdleCount = 9999;
    BearingMeasureOn = 1;
    CursorBearingState = 1;
    BearingMode = 1;
    NoModalDialog = 1;
    InfoCursorCancel = 1;
    if (InfoMode) CursorShapeRequest = 1;
    CursorDistance = 0.0;
    // Client points go to the pointer as they are: the chart window starts at the screen's
    // top left.
    // The ship's window point has its origin at the window centre: it is tested as the
    // client point it stands for.
    const chart::Point centre = RectCentre(ChartWindowRect);
    const chart::Point ship = overlays::ClientPoint(OwnWindowPoint);
    const chart::Point to = InsideScreen(ship) ? OverlayPoints[1] : centre;
    ui::SetCursorPos(to.x, to.y);
    MouseMode = 1;
  } else {
    BearingMode = 0;
    CursorLocked = 0;
    CursorBearingState = 0;
    BearingMeasureOn = 0;
    MouseMode = 0;
  }
  EndPickModes();
}

void TMapWindow::CmVrm() {
  ui::SetCursorPos(kMeasureButtonPoint.x, kMeasureButtonPoint.y);
  if (!VrmMode) {
    Invalidate(true);
    if (!BearingMode) {
      BearingMeasureOn = 1;
      CursorBearingState = 1;
    }
    VrmMode = 1;
    InfoCursorCancel = 1;
    if (InfoMode) CursorShapeRequest = 1;
    MouseMode = 2;
    CursorDistance = 0.0;
    BearingCursorPoint = OverlayPoints[1];  // the ring starts at the own ship
    ui::SetCursorPos(BearingCursorPoint.x, BearingCursorPoint.y);
  } else {
    VrmMode = 0;
    MouseMode = 0;
    // A bearing measurement that runs beside the ring keeps its state.
    if (!BearingMode) {
      CursorBearingState = 0;
      BearingMeasureOn = 0;
    }
    BearingLineDrawn = 0;
    Invalidate(true);
  }
  EndPickModes();
}

void TMapWindow::CmTrack() { RunObjectDialog(static_cast<int>(ObjectDialog::Track)); }
void TMapWindow::CmSymbols() { RunObjectDialog(static_cast<int>(ObjectDialog::Symbols)); }
void TMapWindow::CmLines() { RunObjectDialog(static_cast<int>(ObjectDialog::Lines)); }

void TMapWindow::RunObjectDialog(int which) {
  const auto kind = static_cast<ObjectDialog>(which);
  StoredObjectMode = 0;
  SplitTrackMode = 0;
  CursorShapeRequest = 1;
  // With its tool box open the button ends the editing instead of opening the dialog.
  if (kind == ObjectDialog::Lines && LineToolBox) {
    DispatchCommand(kCmEndLineMode);
    return;
  }
  if (kind == ObjectDialog::Symbols && SymbolToolBox) {
    DispatchCommand(kCmEndSymbolMode);
    return;
  }
  NoModalDialog = 0;
  switch (kind) {
    case ObjectDialog::Track: ChartDialogs().RunTrackDialog(*this); break;
    case ObjectDialog::Symbols: ChartDialogs().RunSymbolDialog(*this); break;
    case ObjectDialog::Lines: ChartDialogs().RunLineDialog(*this); break;
  }

  uint8_t& shown = kind == ObjectDialog::Track ? TrackDisplayOn : kind == ObjectDialog::Lines ? LineDisplayOn : SymbolDisplayOn;
  if (HideObjectsRequest == shown) RedrawRequest = 1;
  shown = !HideObjectsRequest;
  if (HideObjectsRequest) {
    if (kind == ObjectDialog::Track) SelectedTrackId = 0;
    if (kind == ObjectDialog::Lines) SelectedLineId = 0;
  }
  HideObjectsRequest = 0;

  // A pick started in the dialog goes on on the chart, which keeps the cursor free for it.
  bool pickStarted = false;
  switch (kind) {
    case ObjectDialog::Track: pickStarted = StoredObjectMode == 1; break;
    case ObjectDialog::Lines: pickStarted = LineToolBox != nullptr; break;
    case ObjectDialog::Symbols: pickStarted = StoredObjectMode == 5 || SymbolToolBox != nullptr; break;
  }
  if (!pickStarted) NoModalDialog = 1;

  if (kind == ObjectDialog::Lines) RedrawRequest = 1;
  if (kind == ObjectDialog::Symbols && StoredObjectDeleted) RedrawRequest = 1;
}

void TMapWindow::CmArpaFirst() { CmArpa(1); }
void TMapWindow::CmArpaSecond() { CmArpa(2); }

void TMapWindow::CmArpa(int own) {
  const int other = own == 1 ? 2 : 1;
  int32_t source;
  {
    NavDataLock lock(NavDataMutex);   // the reader threads choose the source under it
    source = RadarSource;
  }
  if (source == own) {
    ShowRadarTargets = !ShowRadarTargets;
  } else if (source == other) {
    ShowRadarTargets = 1;
    {
      // The other radar's targets would be taken for this one's.
      NavDataLock lock(NavDataMutex);
      for (TTargetRecord& t : TargetTable)
        if (t.kind == 0) {
          t.number = -1;
          t.trailCount = 0;
        }
      RadarSource = own;
    }
    const int otherButton = other == 1 ? 126 : 127;
    LookupButton = AppBars() ? AppBars()->ToolBarButton(otherButton) : nullptr;
    if (LookupButton) LookupButton->SetButtonState(ui::ButtonGadget::Up);
  }
  RedrawRequest = 1;
}

int TMapWindow::GotoPosition() {
  // The equator and Greenwich are positions like any other; only a cancelled dialog leaves
  // the chart where it is (the last values typed would otherwise move it).
  if (!ChartDialogs().RunPositionDialog(*this)) return 0;
  FollowShip = 0;
  CentreChartOn(GotoLongitude, GotoLatitude);
  PointerToClientCentre();
  return 1;
}

void TMapWindow::PlaceEventMark() {
  CursorPosition = OwnPosition;
  CursorPositionKnown = 1;
  const chart::Point w = MainView.GeoToWindow(OwnPosition);
  const chart::Point centre = RectCentre(ChartWindowRect);
  const chart::Point c{w.x + centre.x, centre.y - w.y};

  if (SymbolIndex == kManOverboardKey) {
    // Man over board: the chart stops following and holds the position of the event, and the
    // bearing and distance back to it are shown from now on.
    LockedCursorPosition = OwnPosition;
    FollowShip = 0;
    CentreChartOn(chart::nrm2deg(OwnPosition.x), chart::nrm2deg(OwnPosition.y));
    const chart::Point mid = RectCentre(ChartWindowRect);
    ui::SetCursorPos(mid.x, mid.y);
    BearingAnchor = OwnPosition;
    CursorBearingState = 1;
    CursorLocked = 1;
  }
  AddSymbolMark(this, SymbolIndex, SymbolColour);
  SymbolDisplayOn = 1;
  if (SymbolIndex > 80) {
    RedrawRequest = 1;
  } else {
    if (ChartDC) DrawSymbolBitmap(SymbolStrip, ChartDC, c.x, c.y, SymbolIndex, SymbolColour);
    if (ChartMemDC) DrawSymbolBitmap(SymbolStrip, ChartMemDC, c.x, c.y, SymbolIndex, SymbolColour);
  }
}

void TMapWindow::CmBackground2D() {
  ChartBackground2D = !ChartBackground2D;
  if (ChartBackground2D && !View3DReady) ViewSettled = 0;
  RedrawRequest = 1;
}

void TMapWindow::CmTargetClasses() {
  ShowAisTargets = !ShowAisTargets;
  RedrawRequest = 1;
}

// ---- Enablers ----

void TMapWindow::CeZoomIn(ui::CommandEnabler& ce) { ce.Enable(ZoomFactor != kMaxZoom); }
void TMapWindow::CeZoomOut(ui::CommandEnabler& ce) { ce.Enable(ZoomFactor != kMinZoom); }

void TMapWindow::CeLevel(ui::CommandEnabler& ce) {
  const int level = ce.GetId() - 110;
  ce.Enable(level >= 0 && level < 8 && BandHasData[level] != 0);
}

void TMapWindow::CeObjectInfo(ui::CommandEnabler& ce) {
  ce.SetCheck(InfoMode ? 1 : 0);
  InfoCommandEnabled = ObjectEditState == 0 && StoredObjectMode == 0 && CursorBearingState == 0 &&
                       RouteEditState < 2 && !EditBusy;
  ce.Enable(InfoCommandEnabled != 0);
  if ((InfoCursorCancel && InfoMode) || !InfoCommandEnabled) InfoMode = 0;
  InfoCursorCancel = 0;
}

void TMapWindow::CeAuto(ui::CommandEnabler& ce) {
  ce.Enable(GpsAlive || LinkPresent);
  ce.SetCheck(FollowShip ? 1 : 0);
}

void TMapWindow::CeCourseUp(ui::CommandEnabler& ce) {
  ce.Enable(FollowShip && (GpsAlive || LinkPresent) && !ChartBackground2D && !View3DOn);
}

void TMapWindow::CeRadarMode(ui::CommandEnabler& ce) {
  ce.Enable(FollowShip && GpsAlive && !ChartBackground2D && !View3DOn);
}

void TMapWindow::CeBearing(ui::CommandEnabler& ce) { ce.SetCheck(BearingMode ? 1 : 0); }
void TMapWindow::CeVrm(ui::CommandEnabler& ce) { ce.SetCheck(VrmMode ? 1 : 0); }
void TMapWindow::CeRoute(ui::CommandEnabler& ce) { ce.SetCheck(RouteToolBox || ActiveRouteId != 0 ? 1 : 0); }
void TMapWindow::CeTrack(ui::CommandEnabler& ce) { ce.SetCheck(TrackDisplayOn ? 1 : 0); }
void TMapWindow::CeSymbols(ui::CommandEnabler& ce) { ce.SetCheck(SymbolDisplayOn ? 1 : 0); }
void TMapWindow::CeLines(ui::CommandEnabler& ce) { ce.SetCheck(LineDisplayOn ? 1 : 0); }

void TMapWindow::CeBackgroundAnd3D(ui::CommandEnabler& ce) { ce.Enable(!(FollowShip && (CourseUp || RadarModeOn()))); }
