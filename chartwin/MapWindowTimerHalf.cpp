// The steps of the chart window's heartbeat that run on every second tick (the half tick).
#include <cmath>

#include "chartwin/ChartWindowState.h"
#include "chartwin/MapWindow.h"
#include "chartwin/MapWindowTimer.h"
#include "navio/NavRecords.h"
#include "navio/NmeaOutput.h"
#include "navio/NmeaParser.h"
#include "navio/ParserLinks.h"
#include "navio/SerialPorts.h"
#include "platform/chart/BandScales.h"
#include "platform/chart/Geodesy.h"
#include "platform/os/Clock.h"
#include "platform/os/MessageBox.h"
#include "platform/os/WindowRegistry.h"
#include "platform/ui/ControlBar.h"
#include "platform/ui/Cursor.h"
#include "routes/RouteFollowing.h"
#include "routes/RoutePoints.h"
#include "shell/Gadgets.h"
#include "shell/Globals.h"
#include "shell/KavlonApp.h"
#include "userdata/Export3D.h"
#include "userdata/NavLogs.h"
#include "userdata/SeabedGrid.h"
#include "userdata/SetupRecord.h"

int32_t AlarmCycle = 0;
float LastDepthShown = 0.0f;
float LastWindShown = -1.0f;
int32_t RouteResendCounter = 0;
int32_t SounderResetCounter = 0;
int32_t LightBoxCounter = 0;
chart::Point LastPlaceMark{};
uint8_t PickAllTracks = 0, PickAllLines = 0;
uint8_t PhaseCounters[8] = {};

const char* const kLiabilityWarningCaption = "Ferolund V";
const char* const kLiabilityWarningText =
    "WARNING!\n\nNO NATIONAL HYDROGRAPHIC OFFICE HAS VERIFIED THE INFORMATION\nIN THIS PRODUCT AND NONE ACCEPT "
    "LIABILITY FOR THE ACCURANY OF\nREPRODUCTION OR ANY MODIFICATIONS MADE THEREAFTER.\n\nTHIS PRODUCT DOES NOT "
    "REPLACE THE REQUIREMENT TO USE THE\nAPPROPRIATE PRODUCTS FOR NAVIGATION ACCORDING TO NATIONAL\nAND "
    "INTERNATIONAL REGULATIONS!";

namespace chartwin {

namespace {

constexpr int kCycleCheck = 25;
constexpr int kNoGpsPark = 10;        // half ticks: 2 s
constexpr int kGpsLost = 50;          // half ticks: 10 s
constexpr int kLightBoxOpen = 50;
constexpr int kSounderReset = 3000;   // about 10 minutes
constexpr int kRouteResend = 300;     // 60 s
constexpr int kRadarLost = 5;
constexpr int kFirstBandButton = 110;
constexpr int kRadarAge = 300;        // 60 s
constexpr int kAisMooredAge = 2100;   // 7 minutes
constexpr int kAisAge = 900;          // 3 minutes

void RebuildToolBar() {
  if (KavlonApp* app = KavlonApp::Instance()) app->RebuildToolBar(ColourScheme);
}

void RefreshGpsGadget() {
  if (KavlonApp* app = KavlonApp::Instance())
    if (app->GpsGadget) app->GpsGadget->Refresh();
}

// Targets that lie still are kept longer: an anchored or moored vessel reports seldom.
int AgeLimit(const TTargetRecord& t) {
  if (t.kind < 4) return kRadarAge;
  const int status = t.aisPosition.navigationStatus;
  const bool still = status == 1 || status == 5 || status == 9 || t.aisStatic.epfdType == 99;
  return still && t.speed <= 3.0f ? kAisMooredAge : kAisAge;
}

}  // namespace

void TimerHalfTickCounters(TMapWindow& w) {
  ++AutoLevelCounter;
  ++GpsWatchdog;
  ++SounderResetCounter;
  if (w.LightBox) ++LightBoxCounter;
  ++NmeaOutputCounter;
  AlarmCycle = AlarmActive ? AlarmCycle + 1 : 0;
  if (IdleCounter >= 0) ++IdleCounter;
}

void TimerClock() {
  NowTime = os::NowTime();
  NowTm = os::NowTm(NowTime);
  if (NowTm.tm_year > 99) NowTm.tm_year -= 100;  // two-digit years for every printed date
}

void TimerDailyLog() {
  if (!DailyLogOn || NowTime - LastLogTime < LogInterval) return;
  chart::GeoPoint own;
  {
    NavDataLock lock(NavDataMutex);
    own = OwnPosition;
  }
  // A ship lying still writes no lines, but the interval moves on.
  if (chart::IPC(LastLogPosition, own) > 0.5) {
    LastLogPosition = own;
    WriteDailyLog();
  }
  LastLogTime = NowTime;
}

void TimerCycleChecks() {
  if (AutoLevelCounter != kCycleCheck) return;
  LastWindShown = -1.0f;
  if (LinkPresent.load()) {
    const uint8_t paired = StationPaired.load();
    const bool peer = os::WindowTitleExists("Ferolund R");
    if ((paired == 0 && peer) || (paired == 1 && !peer)) RebuildToolBar();
  }
  const int32_t presence = RadarPresence.load();
  if (presence == 1) {
    RebuildToolBar();  // the radar button appears
    RadarPresence.store(2);
  } else if (presence > 1) {
    RadarPresence.store(presence + 1);
    if (presence + 1 > kRadarLost) {
      // No radar sentence for three cycles: the radar is gone.
      RadarPresence.store(0);
      RadarMode.store(0);
      RadarRangePending.store(0);
      RebuildToolBar();
      AppliedRadarRange = -1.0f;
      RedrawRequest.store(1);
    }
  }
}

void TimerNoGps(TMapWindow& w) {
  if (GpsAlive.load(std::memory_order_acquire) || GpsWatchdog <= kNoGpsPark) return;
  GpsWatchdog = 0;
  const chart::GeoPoint centre{chart::deg2nrm(chart::nrm2deg(w.Centre.x)), chart::deg2nrm(chart::nrm2deg(w.Centre.y))};
  NavDataLock lock(NavDataMutex);
  OwnPosition = centre;
}

void TimerGpsLost() {
  if (GpsWatchdog <= kGpsLost) return;
  GpsWatchdog = 0;
  bool lost = false;
  TNavRecord told{};
  {
    NavDataLock lock(NavDataMutex);
    if (NavRecord.fixQuality != 0) {
      lost = true;
      NavRecord.fixQuality = 0;
      NavRecord.sog = 0.0f;
      ++NavRecord.fixCounter;
      told = NavRecord;
    }
  }
  if (lost) {
    if (GpsAlarmOn) {
      GpsLostAlarm = 1;
      AlarmActive = 1;
      SetAlarmLine(true);
    }
    if (LinkPresent.load())
      if (BLPutRxFn put = _BLPutRx.load()) put(0, &told, sizeof told);
  }
  GpsAlive.store(0, std::memory_order_release);
  GgaSeen.store(0);
  GllSeen.store(0);
  VtgSeen.store(0);
  RefreshGpsGadget();
}

void TimerRouteAlarms() {
  if ((ActiveRouteId == 0 || RouteEditState.load() > 1) && (XteAlarm || ArrivalAlarm)) {
    AlarmActive = 0;
    SetAlarmLine(false);
    XteAlarm = 0;
    ArrivalAlarm = 0;
  }
}

void TimerAlarmCycle() {
  if (AlarmCycle == 9) AlarmCycle = 0;
}

void TimerDepthAndWind() {
  float depth, wind;
  {
    NavDataLock lock(NavDataMutex);
    depth = NavRecord.depth;
    wind = NavRecord.windSpeed;
  }
  if (!SurveyRecording.load() && depth != LastDepthShown) LastDepthShown = depth;
  if (wind != LastWindShown) LastWindShown = wind;
}

void TimerSounderReset() {
  if (SounderResetCounter <= kSounderReset) return;
  SounderResetCounter = 0;
  // The parser then takes DPT and DBS again until the next DBT.
  DbtSeen.store(0);
  DbsSeen.store(0);
}

void TimerTargetAgeing() {
  if (!ViewSettled || !OwnShipDrawn) return;
  NavDataLock lock(NavDataMutex);
  for (TTargetRecord& t : TargetTable) {
    if (t.number < 0) continue;
    ++t.age;
    if (t.age <= AgeLimit(t)) continue;
    // A lost target is kept on the chart when the navigator asked for that.
    if (!KeepLostTargets) t.number = -1;
  }
}

TickStep TimerRadarRange(TMapWindow& w) {
  if (!FollowShip || !RadarMode.load()) return TickStep::Go;
  float range;
  char rotation;
  {
    NavDataLock lock(NavDataMutex);
    range = RadarRangeScale;
    rotation = RadarRotation;
  }
  if (RadarRangePending.load() && range != AppliedRadarRange) {
    AppliedRadarRange = range;
    // The radar range spans half the screen height.
    const double scale = range * 1851.851852 * 2000.0 / ScreenMillimetres.cy;
    if (RadarLevelRequest >= 0) {
      w.Level = RadarLevelRequest;
      RadarLevelRequest = -1;
    } else {
      int level = 6;
      for (int i = 0; i <= 6; ++i)
        if (chart::BandScaleTable[i] < scale * 1.75) {
          level = i;
          break;
        }
      while (level > 0 && BandHasData[level] == 0) --level;
      w.Level = level;
    }
    if (KavlonApp* app = KavlonApp::Instance())
      for (int id = kFirstBandButton; id < kFirstBandButton + 8; ++id)
        if (ui::ButtonGadget* b = app->ToolBarButton(id))
          b->SetButtonState(id - kFirstBandButton == w.Level ? ui::ButtonGadget::Down : ui::ButtonGadget::Up);
    ZoomFactor = 1.0;
    w.BandScale = chart::BandScaleTable[w.Level];
    AutoLevelCounter = 1000;  // the automatic band waits
    DrawingMainView = 1;
    w.SetChartScale(scale);
    return TickStep::EndTick;
  }
  if (rotation != AppliedRadarRotation) {
    AppliedRadarRotation = rotation;
    DrawingMainView = 1;
    w.SetChartScale(w.DisplayScale);
  }
  return TickStep::Go;
}

void TimerRadarRangeReset(TMapWindow& w) {
  const bool following = FollowShip && RadarMode.load();
  if (!((RadarRangePending.load() && AppliedRadarRange > 0.0f && !following) || AppliedRadarRange == -1.0f)) return;
  AppliedRadarRange = 0.0f;
  ZoomFactor = 1.0;
  const int level = w.Level >= 0 && w.Level < chart::kLevelCount ? w.Level : chart::kWorldLevel;
  w.DisplayScale = chart::DisplayScaleTable[level];
  DrawingMainView = 1;
  w.SetChartScale(w.DisplayScale);
}

void TimerNewView(TMapWindow& w) {
  (void)w;
  if (ViewSettled) return;
  ViewSettled = 1;
  ResetLastFix(NavPort.load());  // the next fix only primes
  GpsWatchdog = 0;
}

void TimerRouteActivation() {
  if (!RouteActivationPending.load() || RouteReloadPending) return;
  RouteActivationPending.store(0);
  ActivateRoute();
}

void TimerRepaintCountdown(TMapWindow& w) {
  const int r = RedrawRequest.load();
  if (r > 1) RedrawRequest.store(r - 1);
  else if (r == 1) w.Invalidate(true);  // the painter sets it to -1
}

void TimerEventMark() {
  // The alarm port's reader thread may set it again meanwhile; that value wins.
  int32_t c = EventMarkCountdown.load();
  while (c > 0 && !EventMarkCountdown.compare_exchange_weak(c, c - 1)) {
  }
}

void TimerRouteResend() {
  if (!NmeaOutRte || ActiveRouteId == 0) return;
  if (++RouteResendCounter > kRouteResend) {
    SendRouteFlag = 1;  // the composer sends the waypoint list and the route next time
    RouteResendCounter = 0;
  }
}

void TimerLiabilityWarning() {
  if (!LiabilityWarningPending.exchange(0)) return;
  NoModalDialog = 0;
  ui::SetCursorPos(ScreenPixels.cx / 2, ScreenPixels.cy / 2 + 85);
  // The box runs its own loop, in which the timer goes on: the flag is already down, so a
  // tick inside it shows no second box.
  os::MessageBox(kLiabilityWarningText, kLiabilityWarningCaption,
                 os::MB_TASKMODAL | os::MB_ICONEXCLAMATION | os::MB_OK);
  NoModalDialog = 1;
  Send3DView(nullptr, false, true);
}

void TimerHalfTickSteps(TMapWindow& w) {
  TimerHalfTickCounters(w);
  TimerClock();
  TimerDailyLog();
  TimerCycleChecks();
  TimerNoGps(w);
  TimerGpsLost();
  if (LightBoxCounter > kLightBoxOpen) LightBoxCounter = 0;
  TimerRouteAlarms();
  TimerAlarmCycle();
  TimerDepthAndWind();
  TimerSounderReset();
  TimerTargetAgeing();
  if (TimerRadarRange(w) == TickStep::EndTick) return;
  TimerRadarRangeReset(w);
  TimerNewView(w);
  TimerRouteActivation();
  TimerRepaintCountdown(w);
  TimerEventMark();
  TimerRouteResend();
  TimerLiabilityWarning();
}

void ResetHalfTickState() {
  AlarmCycle = 0;
  LastDepthShown = 0.0f;
  LastWindShown = -1.0f;
  RouteResendCounter = 0;
  SounderResetCounter = 0;
  LightBoxCounter = 0;
  LastPlaceMark = {};
  PickAllTracks = PickAllLines = 0;
  for (auto& c : PhaseCounters) c = 0;
}

}  // namespace chartwin
