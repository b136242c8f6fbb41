// The application's pre-dispatch hook: the idle re-centre, the keys of the pick list and of
// the chart, and the mouse moves that disarm the idle counter and feed the tool tip. The key
// handling never consumes a message: the class library processes every one afterwards.
#include <string>

#include "chartwin/ChartWindowState.h"
#include "chartwin/MapWindow.h"
#include "chartwin/MapWindowTimer.h"
#include "dialogs/PickListDialogs.h"
#include "navio/NavRecords.h"
#include "navio/ParserLinks.h"
#include "navio/SerialPorts.h"
#include "platform/os/Process.h"
#include "platform/os/WindowRegistry.h"
#include "platform/ui/ControlBar.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Window.h"
#include "routes/OverlayMovingLayer.h"
#include "routes/RouteFollowing.h"
#include "shell/Globals.h"
#include "shell/KavlonApp.h"
#include "shell/Keyboard.h"
#include "shell/MainFrame.h"
#include "shell/MdiClient.h"
#include "userdata/Database.h"
#include "userdata/SetupRecord.h"
#include "userdata/TrackRecording.h"

namespace {

constexpr int kSelectRouteCommand = 97;
constexpr float kUnderWayKnots = 1.0f;
const char* const kPlaceNameTitle = "zovevir";
const char* const kPlaceNameCommand = "C:\\dozerovi\\vdf5\\dfrun.exe c:\\dozerovi\\namebase\\zovevir1.vd5";

uint8_t StartStopToggle = 0;
uint8_t StartedRecording = 0;
os::ProcessInfo PlaceNameProcess;

chart::Point RectCentre(const chart::Rect& r) { return {(r.left + r.right + 1) >> 1, (r.top + r.bottom + 1) >> 1}; }

float Sog() {
  NavDataLock lock(NavDataMutex);
  return NavRecord.sog;
}

// Return clicks only where a click would do something: a measurement, drawing or editing, a
// circle or rectangle, symbols being placed, a stored-object pick.
bool ClickActionUnderway(const TMapWindow& w) {
  return CursorBearingState != 0 || RouteEditState > 1 || LineEditState > 1 || (EditBusy && EditObjectType > 5) ||
         w.PlacingSymbols || StoredObjectMode != 0;
}

void PlaceMarkWithKey(TMapWindow& w, int key) {
  const int saved = SymbolIndex;
  SymbolIndex = key;
  w.PlaceEventMark();
  SymbolIndex = saved;
}

void StartStopMark(TMapWindow& w, int key) {
  if (!StartStopToggle && Sog() < kUnderWayKnots) return;
  StartStopToggle = !StartStopToggle;
  PlaceMarkWithKey(w, StartStopToggle ? 117 : 118);
  if (StartedRecording) {
    if (w.Database) w.Database->StopTrackRecording();
    StartedRecording = 0;
    TrackDisplayOn = 1;
  }
  if (key == 118 && StartStopToggle && !TrackRecordingOn && w.Database) {
    w.Database->StartTrackRecording();
    StartedRecording = 1;
  }
}

void PlaceNames() {
  if (!PlaceNamesAvailable) return;
  if (!os::ActivateWindowTitle(kPlaceNameTitle)) {
    if (_TPutActive) _TPutActive(3);
    os::StartProcess(kPlaceNameCommand, PlaceNameProcess);
  }
  // The place-name program shows a north-up chart of its own beside ours.
  if (FollowShip && (CourseUp || RadarModeOn())) {
    FollowShip = 0;
    AppliedRadarRange = -1;
  }
}

void ChartKeyDown(KavlonApp& app, TMapWindow& w, unsigned vk) {
  const KeyCommand k = ChartKey(vk);
  switch (k.action) {
    case KeyAction::None: break;
    case KeyAction::LeftClick:
      if (ClickActionUnderway(w)) {
        ui::Point p;
        ui::GetCursorPos(p);
        w.EvLButtonDown(ui::MK_LBUTTON, w.ScreenToClient(p));
        RedrawRequest = 1;
      }
      break;
    case KeyAction::AlarmAcknowledge:
      // The off-track alarm only falls silent; the others end with the alarm line.
      if (XteAlarm) {
        AlarmAcknowledged = 1;
      } else {
        AlarmActive = 0;
        SetAlarmLine(false);
      }
      break;
    case KeyAction::AutoOn:
      FollowShip = 1;
      AutoLevelCounter = 1000;
      AutoLevelHold = 1;
      RecentreRequest = 1;
      break;
    case KeyAction::Pan: {
      FollowShip = 0;
      const chart::GeoPoint g = MainView.WindowToGeo(k.pan);
      w.CentreChartOn(chart::nrm2deg(g.x), chart::nrm2deg(g.y));
      break;
    }
    case KeyAction::SelectRoute:
      w.DispatchCommand(kSelectRouteCommand);
      ui::SetCursorPos(350, 125);
      // The routes are offered at once: the list the command opened shows its entries.
      if (w.PickList) w.PickList->List.ShowDropDown(true);
      break;
    case KeyAction::NextColourScheme: {
      const int scheme = ColourScheme >= 3 ? 0 : ColourScheme + 1;
      if (app.Client) app.Client->CmColourScheme(scheme);
      app.RebuildToolBar(scheme);
      break;
    }
    case KeyAction::Band: LevelRequest = k.arg; break;
    case KeyAction::ZoomKeyIn:
      if (ZoomFactor <= 8) {
        ZoomFactor *= 2;
        w.SetChartScale(w.DisplayScale * 0.5);
      }
      break;
    case KeyAction::ZoomKeyOut:
      if (ZoomFactor >= 1) {
        ZoomFactor *= 0.5;
        w.SetChartScale(w.DisplayScale * 2);
      }
      break;
    case KeyAction::KeyHelp: w.ShowKeyHelp(); break;
    case KeyAction::Freeze:
      if (RedrawRequest == -2) {
        RedrawRequest = 1;
      } else {
        RedrawRequest = -2;
        w.CollectChartLabels(ChartDC, &ChartViewRect);
        if (ChartDC) DrawOwnShipAndCursor(*ChartDC, w.Pens, w.OverlayPoints, OwnWindowPoint.x, OwnWindowPoint.y, true);
      }
      break;
    case KeyAction::PlaceNames: PlaceNames(); break;
    case KeyAction::TrackRecording:
      if (w.Database) {
        if (TrackRecordingOn) w.Database->StopTrackRecording();
        else w.Database->StartTrackRecording();
      }
      break;
    case KeyAction::StartStopMark: StartStopMark(w, k.arg); break;
    case KeyAction::EventMarkUnderWay:
      if (Sog() >= kUnderWayKnots) PlaceMarkWithKey(w, k.arg);
      break;
    case KeyAction::EventMarkCurrent: w.PlaceEventMark(); break;
    case KeyAction::ZoomOutAtCursor: w.ZoomOutAtCursor(); break;
    case KeyAction::ZoomInAtCursor: w.ZoomInAtCursor(); break;
    case KeyAction::GotoPosition: w.GotoPosition(); break;
    // The pick-list keys act only while the list is open.
    case KeyAction::PickPrevious: case KeyAction::PickNext: case KeyAction::PickTake:
    case KeyAction::PickTakeReverse: case KeyAction::PickClose:
      break;
  }
}

}  // namespace

void ResetStartStopMarks() {
  StartStopToggle = 0;
  StartedRecording = 0;
}

bool KavlonApp::ProcessAppMsg(ui::Msg& msg) {
  MainWindowVisible = MainWindowHandle && !MainWindowHandle->IsIconic();
  TMapWindow* w = TheMapWindow;

  // Without a cursor position (no mouse move has reached a chart yet, as at start under X)
  // there is nothing to come to: the chart stays on the ship.
  if (IdleCounter > 3 && w && CursorPositionKnown) {
    // The pointer rested: the chart comes to it. Each message re-centres until a mouse move
    // (the pointer's own jump to the centre is one) disarms the counter.
    FollowShip = 0;
    w->CentreChartOn(chart::nrm2deg(CursorPosition.x), chart::nrm2deg(CursorPosition.y));
    const chart::Point c = RectCentre(ChartWindowRect);
    ui::SetCursorPos(c.x, c.y);
  }

  if (msg.message == ui::WM_KEYDOWN) {
    NewObjectInfoOn = 1;
    if (w) {
      const bool chartFocused = ui::Window::GetFocus() == w;
      switch (ChooseKeyTable(w->PickList != nullptr, chartFocused, w->IndexBox != nullptr)) {
        case KeyTable::PickList: PickListKeyDown(*w, PickListKey(static_cast<unsigned>(msg.wParam)).action); break;
        case KeyTable::Chart:
          ChartKeyDown(*this, *w, static_cast<unsigned>(msg.wParam));
          // No band change while the target dialog is up.
          if (TheMapWindow && TheMapWindow->TargetDialog) LevelRequest = -2;
          break;
        case KeyTable::None: break;
      }
    }
  } else if (msg.message == ui::WM_MOUSEMOVE) {
    if (IdleCounter >= 0) IdleCounter = -1;
    if (Tooltip && Tooltip->IsWindow()) Tooltip->RelayEvent(msg);
  }
  return ui::Application::ProcessAppMsg(msg);
}

void KavlonApp::EvMouseMove(unsigned, ui::Point p) {
  const bool measuringOrDrawing = CursorBearingState != 0 || EditBusy || EditObjectType > 5;
  if (measuringOrDrawing && (p.y > 35 || p.y == 0)) {
    if (IdleCounter < 0) IdleCounter = 0;
  } else {
    IdleCounter = -1;
  }
}
