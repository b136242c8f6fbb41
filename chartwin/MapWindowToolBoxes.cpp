// The editing commands of the chart window: the route, line and symbol tool boxes and every
// command of their buttons. The handlers edit nothing themselves: they set the editing
// states, park the pointer next to the button likely to be pressed next, and leave the work
// to the mouse handlers, the point editing and the stored-object walk.
#include "chartwin/ChartWindowState.h"
#include "chartwin/MapWindow.h"
#include "chartwin/ChartDialogState.h"
#include "chartwin/ChartDialogs.h"
#include "chartwin/MapWindowCommands.h"
#include "chartwin/MapWindowMouse.h"
#include "navio/NavRecords.h"
#include "navio/ParserLinks.h"
#include "platform/isam/Isam.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "platform/os/Process.h"
#include "platform/ui/Cursor.h"
#include "routes/EditingModes.h"
#include "routes/FloatingToolBox.h"
#include "routes/PathEditing.h"
#include "routes/RouteFollowing.h"
#include "navio/RoutePoints.h"
#include "routes/StoredObjects.h"
#include "shell/Globals.h"
#include "userdata/Backup.h"
#include "userdata/Database.h"
#include "userdata/NavLogs.h"
#include "userdata/SetupRecord.h"
#include "userdata/TrackRecording.h"

#include <cstring>

void InstallMovingLayerHooks();  // MapWindowMovingLayer.cpp

namespace {

// The id an active route carries while it has no record in the database; CmEndRouteMode must not
// look up or reload such a route.
constexpr int32_t kUnstoredRoute = 0xffff;
constexpr int kToolBoxWidth = 31;
// Start value while a command is under way. The count must climb from -9999 past kIdleLimit, 10300
// passes or about 34 minutes, before the box closes by itself.
constexpr int kIdleHold = -9999;
// Already past kIdleLimit, so the next pass of RouteToolBoxIdle closes the box, provided no route
// is being drawn or edited.
constexpr int kIdleClose = 9999;
constexpr int kIdleLimit = 300;   // half ticks: a minute without route work
constexpr int kTallSymbolBox = 695;
constexpr int kLowChartWindow = 900;

void Park(int x, int y) { ui::SetCursorPos(x, y); }

int ClientHeight(const TMapWindow& w) {
  const ui::Rect c = w.GetClientRect();
  return c.bottom - c.top;
}

// The tool boxes open in the window's left corner, so a target dialog standing on that side has to
// make way.
void CloseLeftTargetDialog(TMapWindow& w) {
  if (TargetDlgAtLeft && w.TargetDialog) ChartDialogs().CloseTargetDialog(w);
}

void ClearMeasuredLeg(TMapWindow& w) {
  CursorDistance = 0.0;
  CursorBearing = 0.0;
  ChartDialogs().RefreshBar(w, ChartBar::Bearing);
}

// A new route or line shows each new leg on the bearing bar, unless the bearing line is on:
// then that goes off, as the clicks now place points.
void StartPointPlacing() {
  if (BearingMode) {
    BearingMode = 0;
    CursorLocked = 0;
    CursorBearingState = 0;
  } else {
    BearingMeasureOn = 1;
  }
}

}  // namespace

// The ids registered here are also the button ids passed to SetButtonDown, and the range handlers
// subtract fixed offsets from them. Renumbering a command means changing those places too.
void TMapWindow::SetupToolBoxCommands() {
  OnCommand(124, [this] { CmRouteBox(); });
  OnCommand(98, [this] { CmPrintWaypoints(); });
  OnCommand(99, [this] { CmWaypointCalculator(); });
  OnCommand(50, [this] { CmAddToRoute(); });
  OnCommand(97, [this] { CmSelectRoute(); });
  OnCommand(51, [this] { CmDeleteRoute(); });
  OnCommand(52, [this] { CmEditRoute(); });
  OnCommand(53, [this] { CmNewRoute(); });
  OnCommand(55, [this] { CmEndRouteMode(); });
  OnCommand(82, [this] { CmDeleteLines(); });
  OnCommand(83, [this] { CmEditLine(); });
  OnCommand(84, [this] { CmNewLine(); });
  OnCommand(85, [this] { CmEndLineMode(); });
  OnCommand(89, [this] { CmLineTypeLine(); });
  OnCommand(88, [this] { CmLineTypeArea(); });
  OnCommand(86, [this] { CmLineTypeCircle(); });
  OnCommand(87, [this] { CmLineTypeRectangle(); });
  OnCommandRange(90, 95, [this](int id) { CmLineColour(id); });
  OnCommand(57, [this] { CmNewSymbols(); });
  OnCommand(56, [this] { CmDeleteSymbols(); });
  OnCommand(96, [this] { CmChangeSymbol(); });
  OnCommand(58, [this] { CmEndSymbolMode(); });
  OnCommandRange(59, 75, [this](int id) { CmSymbol(id); });
  OnCommandRange(76, 81, [this](int id) { CmSymbolColour(id); });
  InstallMovingLayerHooks();
  // Activating a route while its delete pick waits deletes it instead.
  DeleteRouteHook = [] {
    if (TheMapWindow) TheMapWindow->CmDeleteRoute();
  };
}

// NoModalDialog stays 0 while a box is open; the code that deletes the box has to set it back to
// 1.
void TMapWindow::PlaceToolBox(TFloatingToolBox* box) {
  NoModalDialog = 0;
  box->Attr.X = 0;
  box->Attr.Y = 0;
  box->Create();
}

// ---- Opening and closing ----

void TMapWindow::CmRouteBox() {
  if (RouteToolBox || ActiveRouteId != 0) {
    PickListKind = 0;
    if (RouteToolBox) {
      ActiveRouteId = 0;
      SelectedWaypoint = -1;
      PathPointCounter = 0;
      RouteEditState = 0;
      RouteReloadPending = 0;
      // The box is not deleted here. RouteEditState 0 together with this count lets
      // RouteToolBoxIdle delete it on its next pass and restore the bars.
      ToolBoxIdleCount = kIdleClose;
      RedrawRequest = 1;
      BearingMeasureOn = 0;
      ChartDialogs().CloseRouteBars(*this);
      if (NmeaOutRte) SendRouteFlag = 1;  // the autopilot gets the empty route
      return;
    }
    if (ObjectEditState == 2) {
      ObjectEditState = 0;
      CursorShapeRequest = 1;
      return;
    }
  }
  // Only one tool box may be open at a time: the three share the same corner, the bar offset and
  // the EditBusy flag.
  if (LineToolBox || SymbolToolBox) return;
  RouteToolBox = MakeRouteToolBox(this);
  PlaceToolBox(RouteToolBox);
  EditBusy = 0;
  EditObjectType = 2;
  InfoBarLayout.TopBarsLeft = kToolBoxWidth;
  TopBarsReplace = 1;
  ToolBoxIdleCount = 0;
  if (ActiveRouteId == 0) Park(50, 125);
  CloseLeftTargetDialog(*this);
  StoredObjectMode = 0;
  SplitTrackMode = 0;
  CursorShapeRequest = 1;
}

// Frees the box only; the bar layout, NoModalDialog and the editing states are left to the caller.
// The pointer must become null because it is the test for an open box.
void TMapWindow::CloseRouteToolBox() {
  delete RouteToolBox;
  RouteToolBox = nullptr;
}

// Counts only while the box is open and RouteEditState is below 2, so drawing (2) or editing (3) a
// route cannot be cut short. From 0, 300 passes go by and the 301st closes the box.
void TMapWindow::RouteToolBoxIdle() {
  if (!RouteToolBox || RouteEditState >= 2) return;
  if (++ToolBoxIdleCount <= kIdleLimit) return;
  ToolBoxIdleCount = 0;
  CloseRouteToolBox();
  PickListKind = 0;  // the timer closes the pick list with it
  EditObjectType = 0;
  InfoBarLayout.TopBarsLeft = 0;
  TopBarsReplace = 1;
  NoModalDialog = 1;
  ObjectEditState = 0;
  CursorShapeRequest = 1;
  MouseMode = 0;
}

void TMapWindow::OpenLineToolBox() {
  if (RouteToolBox || SymbolToolBox || LineToolBox) return;
  LineToolBox = MakeLineToolBox(this);
  PlaceToolBox(LineToolBox);
  LineToolBox->SetButtonDown(89);
  // The reverse of CmLineColour: colour 2 presses button 91.
  LineToolBox->SetButtonDown(LineColour + 89);
  EditObjectType = 3;
  AreaFill = 0;
  EditBusy = 0;
  InfoBarLayout.TopBarsLeft = kToolBoxWidth;
  TopBarsReplace = 1;
  CloseLeftTargetDialog(*this);
}

void TMapWindow::OpenSymbolToolBox() {
  if (RouteToolBox || LineToolBox || SymbolToolBox) return;
  EditBusy = 0;
  SymbolToolBox = MakeSymbolToolBox(this, ClientHeight(*this) > kTallSymbolBox ? 1 : 2);
  PlaceToolBox(SymbolToolBox);
  // Colours start at 1 and symbols at 0, hence the different offsets: colour 1 is button 76,
  // symbol 0 is button 59.
  SymbolToolBox->SetButtonDown(SymbolColour + 75);
  SymbolToolBox->SetButtonDown(SymbolIndex + 59);
  MouseMode = 0;
  CursorShapeRequest = 1;
  InfoBarLayout.TopBarsLeft = kToolBoxWidth;
  TopBarsReplace = 1;
  if (ClientHeight(*this) < kLowChartWindow) {
    InfoBarLayout.BottomBarsLeft = kToolBoxWidth;
    BottomBarsReplace = 1;
  }
  CloseLeftTargetDialog(*this);
}

// ---- Route commands ----

void TMapWindow::CmPrintWaypoints() {
  ToolBoxIdleCount = kIdleHold;
  StoredObjectMode = 0;
  CursorShapeRequest = 1;
  WriteRouteLog();
  // Any program that shows the text file serves; it is not waited for.
  os::ProcessInfo viewer;
  os::StartProcess("xdg-open " + os::MapPath("log\\route.txt"), viewer);
  ToolBoxIdleCount = 0;
  MouseMode = 16;
  Park(50, 125);
}

void TMapWindow::CmWaypointCalculator() {
  // The hold keeps passes that run while the calculator is up from using up the idle minute; the 0
  // afterwards starts a fresh one.
  ToolBoxIdleCount = kIdleHold;
  StoredObjectMode = 0;
  CursorShapeRequest = 1;
  MouseMode = 18;
  ChartDialogs().RunWaypointCalculator(*this);
  ToolBoxIdleCount = 0;
  Park(50, 125);
}

void TMapWindow::PrepareRoutePick() {
  // With a keyboard in use the routes are offered in the pick list too; the walk fills it.
  if (NewObjectInfoOn && !PickList) {
    PickListKind = 2;
    ChartDialogs().OpenPickList(*this);
  }
  if (Database) Database->ForEachObject(ChartDC, 2);
  RedrawRequest = 1;
  // Kind 2 stands only until this walk over the routes is done; later walks find 102 and so do not
  // look like the one that fills the list.
  if (PickListKind == 2) PickListKind = 102;
}

// Unlike CmSelectRoute, this keeps the loaded points and remembers the current route in
// SavedRouteId, which must be copied before ActiveRouteId is cleared for the pick.
void TMapWindow::CmAddToRoute() {
  ToolBoxIdleCount = kIdleHold;
  MouseMode = 17;
  SavedRouteId = ActiveRouteId;
  ActiveRouteId = 0;
  SelectedWaypoint = -1;
  RouteEditState = 0;
  RouteReloadPending = 1;
  PrepareRoutePick();
  Park(50, 125);
}

void TMapWindow::CmSelectRoute() {
  ToolBoxIdleCount = kIdleHold;
  // Mode 21 was set by CmDeleteRoute just before it called this method and must survive the call.
  if (MouseMode != 21) MouseMode = 3;
  SavedRouteId = 0;
  ActiveRouteId = 0;
  RouteForward = 1;
  {
    // The route points are shared data: the handlers here change RoutePointCount only while
    // holding NavDataMutex.
    NavDataLock lock(NavDataMutex);
    RoutePointCount = 0;
  }
  SelectedWaypoint = -1;
  RouteEditState = 0;
  RouteReloadPending = 1;
  RouteAppended = 0;
  PrepareRoutePick();
  if (StoredObjectMode != 2) Park(50, 125);
}

// With a route active it asks and deletes; without one it starts a delete pick through
// CmSelectRoute. The picked route comes back here through DeleteRouteHook, now active. As
// StoredObjectMode is then still 2, the pick starts again after each answer, until CmEndRouteMode
// ends it.
void TMapWindow::CmDeleteRoute() {
  if (ActiveRouteId != 0) {
    const ui::Rect c = GetClientRect();
    // Puts the pointer a little right of and below the centre, where the message box is expected.
    // A client area of 1000 by 800 gives (530, 472), which is then turned into screen coordinates.
    const ui::Point at = ClientToScreen({(c.left + c.right) / 2 + 30, (c.top + c.bottom) / 2 + 72});
    Park(at.x, at.y);
    if (os::MessageBox("SLETTE valgt rute", "Bekreftes !!", os::MB_TASKMODAL | os::MB_ICONQUESTION | os::MB_OKCANCEL) ==
        os::IDOK) {
      ChartDialogs().CloseRouteBars(*this);
      if (Database) Database->DeleteObject(2, ActiveRouteId);
      ActiveRouteId = 0;
      PathPointCounter = 0;
      RouteEditState = 0;
      ToolBoxIdleCount = 0;
      RedrawRequest = 1;
      if (NmeaOutRte) SendRouteFlag = 1;
    }
  } else {
    StoredObjectMode = 2;
    ToolBoxIdleCount = kIdleHold;
    MouseMode = 21;
  }
  if (StoredObjectMode == 2) {
    CmSelectRoute();
    // Must follow CmSelectRoute, which has just set the flag; a delete pick is not to load a
    // route.
    RouteReloadPending = 0;
  }
  Park(50, 75);
}

void TMapWindow::CmEditRoute() {
  ToolBoxIdleCount = kIdleHold;
  {
    NavDataLock lock(NavDataMutex);
    // The first point is then the ship's own position and not part of the stored route, so it goes
    // before editing starts. With 5 points, 4 move down one place and the count becomes 4.
    if (OwnPosInserted) {
      OwnPosInserted = 0;
      if (RoutePointCount > 0) {
        std::memmove(&RoutePoints[0], &RoutePoints[1], sizeof(TWaypoint) * static_cast<size_t>(RoutePointCount - 1));
        --RoutePointCount;
      }
    }
    // Taken after the removal and under the same lock, so that it counts only real route points;
    // CmEndRouteMode deletes a route whose counter is below 2.
    PathPointCounter = RoutePointCount;
  }
  EditBusy = 1;
  CursorShapeRequest = 1;
  RouteEditState = 3;
  MouseMode = 4;
  RedrawRequest = 1;
  Park(50, 75);
}

void TMapWindow::CmNewRoute() {
  ToolBoxIdleCount = kIdleHold;
  StoredObjectMode = 0;
  CursorShapeRequest = 1;
  PathPointCounter = 0;
  StartPointPlacing();
  // Has to be tested before ActiveRouteId is cleared below, or the old route would stay on the
  // chart.
  if (ActiveRouteId != 0) RedrawRequest = 1;
  RouteEditState = 2;
  ActiveRouteId = 0;
  {
    NavDataLock lock(NavDataMutex);
    RoutePointCount = 0;
  }
  SelectedWaypoint = -1;
  RouteForward = 1;
  RouteReloadPending = 1;
  RouteAppended = 0;
  RouteName[0] = '\0';
  RouteComment[0] = '\0';
  MouseMode = 5;
  Park(50, 100);
}

// Ends whatever is in progress: a delete pick, a new route (state 2) or an edit (state 3). In
// states 2 and 3 the box stays open; below 2 the press asks for the box to be closed.
void TMapWindow::CmEndRouteMode() {
  BearingMeasureOn = 0;
  ObjectEditState = 0;
  PickListKind = 0;
  CursorShapeRequest = 1;
  ToolBoxIdleCount = 0;
  MouseMode = 0;
  RouteReloadPending = 0;
  if (StoredObjectMode == 2) {
    StoredObjectMode = 0;
  } else if (RouteToolBox) {
    RouteToolBox->SetButtonDown(53, false);
    RouteToolBox->SetButtonDown(52, false);
  }
  // Must read RouteEditState before it is reset further down, since that state decides between
  // closing the box and a fresh idle minute.
  ToolBoxIdleCount = RouteEditState < 2 ? kIdleClose : 0;
  if (RouteEditState == 3) {
    // This route exists only in memory, so it leaves before the points are cleared; a reload could
    // not bring them back.
    if (ActiveRouteId == kUnstoredRoute) {
      RouteEditState = 1;
      RedrawRequest = 1;
      return;
    }
    // Length 0: the next drawing counts and measures the edited route again.
    TObjectRecord header{};
    if (isam::EQLREC(kIdKeyTypeId, ObjectKey(2, ActiveRouteId).b, &header) == isam::kOk) {
      header.Length = 0;
      isam::RWTREC(kIdFile, &header);
    }
  }
  EditBusy = 0;
  // The points in memory are dropped and the route is fetched again from its record.
  if (RouteEditState == 2 || RouteEditState == 3) {
    RouteReloadPending = 1;
    RouteEditState = 0;
    {
      NavDataLock lock(NavDataMutex);
      RoutePointCount = 0;
    }
    SelectedWaypoint = -1;
    // A route needs two points. Ending after a single click leaves the counter at 1, so a record
    // already made for it is deleted.
    if (PathPointCounter < 2) {
      if (Database && ActiveRouteId != 0) Database->DeleteObject(2, ActiveRouteId);
      // Nothing is left to follow: the id of the deleted route must not stay loaded.
      ActiveRouteId = 0;
      RouteReloadPending = 0;
    } else {
      RouteActivationPending = 1;
    }
  }
  PathPointCounter = 0;
  ClearMeasuredLeg(*this);
  RedrawRequest = 1;
  // State 1 means a route is loaded; while its activation is still pending the state stays 0.
  RouteEditState = ActiveRouteId != 0 && !RouteActivationPending ? 1 : 0;
  Park(50, 125);
}

// ---- Line and area commands ----

void TMapWindow::CmDeleteLines() {
  // EditBusy makes the next press of the end button stop the deleting and leave the box open.
  EditBusy = 1;
  StoredObjectMode = 3;
  LineEditState = 0;
  CursorShapeRequest = 4;
  Park(50, 50);
  MouseMode = 6;
  NoModalDialog = 0;
}

void TMapWindow::CmEditLine() {
  EditBusy = 1;
  StoredObjectMode = 0;
  LineEditState = 3;
  CursorShapeRequest = 1;
  // With no line selected the user must pick one first, through ObjectEditState 3; otherwise its
  // points can be edited at once in mode 4.
  if (SelectedLineId == 0) {
    ObjectEditState = 3;
    CursorShapeRequest = 3;
    MouseMode = 10;
  } else {
    MouseMode = 4;
  }
  Invalidate(true);
  Park(50, 75);
}

void TMapWindow::CmNewLine() {
  EditBusy = 1;
  StoredObjectMode = 0;
  CursorShapeRequest = 1;
  PathPointCounter = 0;
  StartPointPlacing();
  // Circles and rectangles take two clicks of their own.
  if (EditObjectType < 4) LineEditState = 2;
  MouseMode = 5;
  Park(50, 100);
}

// The order matters: EditBusy, PathPointCounter and MouseMode are each tested here before being
// reset, and the edited line's record is rewritten while SelectedLineId still names it.
void TMapWindow::CmEndLineMode() {
  if (LineToolBox) {
    LineToolBox->SetButtonDown(84, false);
    LineToolBox->SetButtonDown(82, false);
    LineToolBox->SetButtonDown(83, false);
  }
  if (StoredObjectMode == 3) {
    StoredObjectMode = 0;
    CursorShapeRequest = 1;
  } else if (LineEditState == 3 && EditObjectType == 3) {
    TObjectRecord header{};
    if (isam::EQLREC(kIdKeyTypeId, ObjectKey(3, SelectedLineId).b, &header) == isam::kOk) {
      header.Colour = static_cast<uint16_t>(LineColour);
      header.Length = 0;
      isam::RWTREC(kIdFile, &header);
    }
  }
  if (!EditBusy) {
    // A press with nothing in progress closes the box; one during an action only ends it.
    BearingMeasureOn = 0;
    delete LineToolBox;
    LineToolBox = nullptr;
    EditObjectType = 0;
    NoModalDialog = 1;
    InfoBarLayout.TopBarsLeft = 0;
    TopBarsReplace = 1;
  }
  CursorShapeRequest = 1;
  EditBusy = 0;
  StoredObjectMode = 0;
  // A new line ended after one click has no second point, so its record is removed; this needs the
  // counter before it is cleared.
  if (LineEditState == 2 && PathPointCounter == 1 && Database) Database->DeleteObject(3, SelectedLineId);
  PathPointCounter = 0;
  if (LineEditState != 3) SelectedLineId = 0;
  AreaFill = 0;
  ClearMeasuredLeg(*this);
  RedrawRequest = 1;
  // After an edit the selection survived the test above; it is dropped here if points were being
  // edited, but kept if the line pick was still waiting.
  if (EditObjectType == 3 && MouseMode == 4) SelectedLineId = 0;
  LineEditState = 0;
  PathPointCounter = 0;
  MouseMode = 0;
  Park(50, 125);
}

void TMapWindow::CmLineTypeLine() {
  EditObjectType = 3;
  LineEditState = 2;
  AreaFill = 0;
}

// An area is stored as the same object type as a line, 3; only AreaFill tells them apart.
void TMapWindow::CmLineTypeArea() {
  EditObjectType = 3;
  LineEditState = 2;
  AreaFill = 1;
}

// Types 6 and 7 lie above the limit tested in CmNewLine, so LineEditState stays 0 for circles and
// rectangles.
void TMapWindow::CmLineTypeCircle() {
  EditObjectType = 6;
  LineEditState = 0;
  AreaFill = 0;
}

void TMapWindow::CmLineTypeRectangle() {
  EditObjectType = 7;
  LineEditState = 0;
  AreaFill = 0;
}

// Buttons 90 to 95 give colours 1 to 6.
void TMapWindow::CmLineColour(int id) { LineColour = id - 89; }

// ---- Symbol commands ----

void TMapWindow::CmNewSymbols() {
  EditBusy = 1;
  PlacingSymbols = 1;
  ChangeSymbolMode = 0;
  StoredObjectMode = 0;
  CursorShapeRequest = 1;
  MouseMode = 7;
  Park(50, 125);
}

void TMapWindow::CmDeleteSymbols() {
  EditBusy = 1;
  StoredObjectMode = 5;
  PlacingSymbols = 0;
  ChangeSymbolMode = 0;
  CursorShapeRequest = 4;
  // The same mouse mode as for deleting lines; StoredObjectMode, 5 here and 3 there, makes the
  // difference.
  MouseMode = 6;
  Park(50, 75);
}

void TMapWindow::CmChangeSymbol() {
  EditBusy = 1;
  ChangeSymbolMode = 1;
  PlacingSymbols = 0;
  StoredObjectMode = 0;
  CursorShapeRequest = 1;
  MouseMode = 14;
  Park(50, 125);
}

void TMapWindow::CmEndSymbolMode() {
  if (SymbolToolBox) {
    SymbolToolBox->SetButtonDown(57, false);
    SymbolToolBox->SetButtonDown(56, false);
    SymbolToolBox->SetButtonDown(96, false);
  }
  ChangeSymbolMode = 0;
  PlacingSymbols = 0;
  StoredObjectMode = 0;
  ChangeObjectId = 0;
  CursorBearingState = 0;
  CursorShapeRequest = 1;
  // The first press during an action only clears EditBusy below; a press with nothing in progress
  // closes the box and gives the bars their space back.
  if (!EditBusy) {
    delete SymbolToolBox;
    SymbolToolBox = nullptr;
    NoModalDialog = 1;
    InfoBarLayout.TopBarsLeft = 0;
    TopBarsReplace = 1;
    if (ClientHeight(*this) < kLowChartWindow) {
      InfoBarLayout.BottomBarsLeft = 0;
      BottomBarsReplace = 1;
    }
  }
  EditBusy = 0;
  MouseMode = 0;
  if (StoredObjectDeleted) RedrawRequest = 1;
  Park(50, 125);
}

// Buttons 59 to 75 give symbols 0 to 16.
void TMapWindow::CmSymbol(int id) { SymbolIndex = id - 59; }
void TMapWindow::CmSymbolColour(int id) { SymbolColour = id - 75; }
