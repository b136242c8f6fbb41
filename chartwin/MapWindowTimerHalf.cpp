// The steps of the chart window's heartbeat that run on every second tick (the half tick).
#include <cmath>

#include "chartwin/AppBars.h"
#include "chartwin/ChartWindowState.h"
#include "chartwin/View3DLink.h"
#include "routes/OverlayMovingLayer.h"
#include "chartwin/MapWindow.h"
#include "chartwin/MapWindowTimer.h"
#include "navio/NavRecords.h"
#include "navio/NmeaOutput.h"
#include "navio/NmeaParser.h"
#include "navio/ParserLinks.h"
#include "navio/SerialPorts.h"
#include "platform/chart/BandScales.h"
#include "platform/chart/Geodesy.h"
#include "platform/os/MessageBox.h"
#include "platform/os/WindowRegistry.h"
#include "platform/ui/ControlBar.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Sound.h"
#include "platform/os/Paths.h"
#include "chartwin/ChartDialogState.h"
#include "chartwin/ChartDialogs.h"
#include "routes/OverlayPrimitives.h"
#include "routes/RouteFollowing.h"
#include "shell/GlobalServices.h"
#include "platform/ui/Resources.h"
#include "navio/RoutePoints.h"
#include "routes/TargetOverlays.h"
#include "shell/Globals.h"
#include "userdata/Export3D.h"
#include "userdata/NavLogs.h"
#include "userdata/SeabedGrid.h"
#include "userdata/SetupRecord.h"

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

// The flash programme of each light class: one byte per half tick of its period; a light is
// lit when the byte at its class's phase shares a bit with the light's pattern.
constexpr int kFlashPeriods[8] = {10, 15, 20, 25, 30, 40, 50, 60};
constexpr uint8_t kFlashPatterns[8][60] = {
    {0x00, 0x08, 0x04, 0x8E, 0x22, 0xEB, 0x0F, 0xDF, 0x3F, 0xFF},
    {0x00, 0x00, 0x0C, 0x0E, 0x02, 0x42, 0x4E, 0x0F, 0x87, 0x67, 0xEF, 0x1F, 0x9F, 0x7F, 0xFF},
    {0x00, 0x00, 0x08, 0x0C, 0x04, 0x06, 0x0A, 0x0A, 0x02, 0x06, 0x4F, 0x6F, 0x2F, 0xAF, 0x4F, 0xDF, 0x1F, 0xBF, 0x7F,
     0xFF},
    {0x00, 0x00, 0x08, 0x0C, 0x04, 0x06, 0x0A, 0x0A, 0x02, 0x06, 0x4E, 0xCE, 0xCF, 0x2F, 0x2F, 0xAF, 0xEF, 0x4F, 0x4F,
     0x8F, 0x9F, 0x3F, 0x7F, 0xFF, 0xFF},
    {0x00, 0x00, 0x00, 0x08, 0x0C, 0x0C, 0x06, 0x06, 0x02, 0x0A, 0x0A, 0x0A, 0x06, 0x06, 0x06, 0x4F, 0xCF, 0xCF, 0x2F,
     0x2F, 0xAF, 0xEF, 0x4F, 0x4F, 0x9F, 0x9F, 0x3F, 0x7F, 0xFF, 0xFF},
    {0x00, 0x00, 0x00, 0x08, 0x08, 0x0C, 0x04, 0x04, 0x06, 0x0E, 0x0A, 0x0A, 0x02, 0x02, 0x02, 0x0E, 0x0E, 0x0E, 0x0E,
     0x8E, 0xCF, 0xCF, 0x4F, 0x4F, 0x0F, 0xAF, 0xAF, 0xAF, 0x6F, 0x6F, 0x4F, 0xCF, 0x8F, 0x9F, 0x1F, 0x3F, 0x7F, 0xFF,
     0xFF, 0xFF},
    {0x00, 0x00, 0x00, 0x00, 0x08, 0x0C, 0x0C, 0x0C, 0x04, 0x06, 0x02, 0x02, 0x0A, 0x0A, 0x0A, 0x0E, 0x06,
     0x06, 0x06, 0x06, 0x0E, 0x0E, 0x0E, 0x0E, 0x0E, 0x4F, 0x4F, 0x4F, 0x4F, 0xCF, 0x8F, 0x8F, 0x2F, 0x2F,
     0x2F, 0xEF, 0xEF, 0xEF, 0x4F, 0x4F, 0x1F, 0x9F, 0x9F, 0x9F, 0x3F, 0x7F, 0x7F, 0xFF, 0xFF, 0xFF},
    {0x00, 0x00, 0x01, 0x08, 0x08, 0x01, 0x00, 0x00, 0x09, 0x08, 0x00, 0x01, 0x00, 0x0C, 0x09, 0x00, 0x06, 0x01, 0x28, 0x2E,
     0x01, 0x00, 0x00, 0x39, 0x38, 0x00, 0xC1, 0xC0, 0x38, 0x39, 0xC0, 0xC0, 0x01, 0x0C, 0xC8, 0xC1, 0x06, 0x00, 0xC9, 0xCE,
     0x00, 0x01, 0xC0, 0xC8, 0x09, 0x00, 0xC0, 0xC1, 0x28, 0x28, 0xC1, 0xC0, 0x40, 0x7D, 0xF8, 0xC0, 0x47, 0x40, 0xF8, 0xFF},
};

struct MouseHelp {
  int mode;
  const char* text;
};
constexpr MouseHelp kMouseHelp[] = {
    {0, "V tast: Zoom inn, H: Zoom ut, Senter: Flytt kart"},
    {1, "V tast: Nytt ankerpunkt,  H: Låse peiling"},
    {2, "V tast: Nytt ankerpunkt,  H: Sette VRM båtsymbol"},
    {3, "Grip ønsket rute, V tast: Tur, H: Retur, S: Flytt kart"},
    {4, "V tast: Flytt / Nytt punkt,  H: Slett punkt, OK: avslutt"},
    {5, "Sett nye punkter med venstre tast, avslutt med høyre eller OK"},
    {6, "Slett objekter med venstre tast, avslutt med høyre eller OK"},
    {7, "Velg symbol og farge og plasser med V tast, avslutt med H tast eller OK"},
    {8, "Utfør endringer / velg aksjon i dialog!"},
    {9, "Grip ønsket track med venstre tast"},
    {10, "Grip ønsket linje med venstre tast"},
    {11, "V tast: Korrigert posisjon"},
    {13, "Slett track med venstre tast, avslutt med høyre"},
    {14, "Flytte / endre type og farge med venstre tast, avslutt med høyre eller OK"},
    {15, "Dele track med venstre tast, avslutt med høyre"},
    {16, "Lage waypoint liste for utskrift"},
    {17, "Forlenge aktiv rute med nytt rutevalg"},
    {18, "Rute waypoint kalkulator"},
    {21, "Slett rute med venstre tast,  avslutt med høyre eller OK"},
};

// Cursor resources by shape request 1..7 (5 the system's wait cursor).
constexpr int kCursorShapes[8] = {0, 19994, 19995, 19996, 19997, ui::IDC_WAIT, 19998, 19999};

chart::Point ToClient(chart::Point w) {
  const chart::Rect& r = ChartWindowRect;
  return {w.x + (r.left + r.right + 1) / 2, (r.top + r.bottom + 1) / 2 - w.y};
}

void RebuildToolBar() {
  if (TAppBars* bars = AppBars()) bars->RebuildToolBar(ColourScheme);
}

void RefreshGpsGadget() {
  if (TAppBars* bars = AppBars()) bars->RefreshGpsGadget();
}

// Targets that lie still are kept longer: an anchored or moored vessel reports seldom.
int AgeLimit(const TTargetRecord& t) {
  if (t.kind < 4) return kRadarAge;
  const int status = t.aisPosition.navigationStatus;
  const bool still = status == 1 || status == 5 || status == 9 || t.aisStatic.epfdType == 99;
  return still && t.speed <= 3.0f ? kAisMooredAge : kAisAge;
}

}  // namespace

const char* MouseModeHelp(int mouseMode) {
  for (const MouseHelp& h : kMouseHelp)
    if (h.mode == mouseMode) return h.text;
  return nullptr;
}

namespace {

// The alarm sound of the station folder, else the one beside the program.
std::string AlarmSoundPath() {
  const std::string station = std::string(ProgramFolder) + "/alarm.wav";
  if (os::FileExists(station)) return station;
  return os::ProgramFolder() + "/alarm.wav";
}

}  // namespace

void PlayAlarmSound() {
  static bool silenceReported = false;
  if (ui::PlaySoundFile(AlarmSoundPath())) return;
  // Without a sound device the alarm box and the alarm line still do their work.
  if (!silenceReported) {
    silenceReported = true;
    StatusMessage("Ingen lydenhet: alarmen gir ikke lyd");
  }
}

bool LightSectorVisible(chart::Point s, int lx, int ly, int sectorStart, int sectorEnd, double azimuthRad) {
  if (sectorStart == 0 && sectorEnd == 0) return true;  // all round
  double b = (std::atan2(static_cast<double>(s.x - lx), static_cast<double>(ly - s.y)) + azimuthRad) *
                 57.29577951308232 +
             180.0;
  if (b > 360.0) b -= 360.0;
  int bt = static_cast<int>(std::trunc(b * 10.0));
  const int s1 = sectorStart * 10;
  int s2 = sectorEnd * 10;
  if (s2 < s1) {
    s2 += 3600;
    if (bt < s1) bt += 3600;
  }
  return s1 <= bt && bt <= s2;
}

void TimerHalfTickCounters(TMapWindow& w) {
  ++AutoLevelCounter;
  ++GpsWatchdog;
  ++SounderResetCounter;
  ++CursorIdleCount;
  if (w.LightBox) ++LightBoxCounter;
  ++NmeaOutputCounter;
  AlarmCycle = AlarmActive ? AlarmCycle + 1 : 0;
  if (IdleCounter >= 0) ++IdleCounter;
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
  {
    NavDataLock lock(NavDataMutex);
    OwnPosition = centre;
  }
  if (ChartDC) DrawOwnShipAndCursor(*ChartDC, w.Pens, w.OverlayPoints, OwnWindowPoint.x, OwnWindowPoint.y, true);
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
  if (AlarmCycle == 1 && AlarmActive && !AlarmAcknowledged) PlayAlarmSound();
  // The box blinks on three steps of the cycle.
  if ((AlarmCycle == 2 || AlarmCycle == 5 || AlarmCycle == 8) && TheMapWindow)
    ChartDialogs().RefreshBar(*TheMapWindow, ChartBar::Alarm);
  if (AlarmCycle == 9) AlarmCycle = 0;
}

void TimerDepthAndWind() {
  float depth, wind;
  {
    NavDataLock lock(NavDataMutex);
    depth = NavRecord.depth;
    wind = NavRecord.windSpeed;
  }
  TMapWindow* w = TheMapWindow;
  if (!SurveyRecording.load() && depth != LastDepthShown) {
    DepthBarOn = 1;
    if (w) ChartDialogs().RefreshBar(*w, ChartBar::Depth);
    LastDepthShown = depth;
  }
  if (wind != LastWindShown) {
    WindBarOn = 1;
    if (w) ChartDialogs().RefreshBar(*w, ChartBar::Wind);
    LastWindShown = wind;
  }
}

void TimerSounderReset() {
  if (SounderResetCounter <= kSounderReset) return;
  SounderResetCounter = 0;
  // The parser then takes DPT and DBS again until the next DBT.
  DbtSeen.store(0);
  DbsSeen.store(0);
}

// The kept lost target last shown to the navigator: shown once, not again at every pass
// while it stays lost (a closed dialog stays closed); a new report makes it new again.
namespace {
int LostTargetShown = -1;
}

void TimerTargetAgeing(TMapWindow& w) {
  if (!ViewSettled || !OwnShipDrawn) return;
  int shownLost = -1;
  bool freedShown = false;
  {
    NavDataLock lock(NavDataMutex);
    for (TTargetRecord& t : TargetTable) {
      if (t.number < 0) continue;
      ++t.age;
      const int slot = static_cast<int>(&t - TargetTable);
      if (t.age <= AgeLimit(t)) {
        if (slot == LostTargetShown) LostTargetShown = -1;
        continue;
      }
      // A lost target is kept, and shown to the navigator, when asked for; else its slot is freed.
      if (KeepLostTargets) {
        shownLost = slot;
      } else {
        if (w.TargetDialog && SelectedTarget == slot) freedShown = true;
        t.number = -1;
      }
    }
  }
  // The dialogs read the table themselves: opened and closed once the lock is let go.
  if (freedShown) ChartDialogs().CloseTargetDialog(w);
  if (shownLost >= 0 && shownLost != LostTargetShown) {
    ChartDialogs().OpenTargetDialog(w, shownLost);
    LostTargetShown = shownLost;
  }
}

void TimerFlashingLights(TMapWindow& w) {
  if (!MainWindowVisible || PlottingScreen || !ChartDC) return;
  if (!(FlashingLightsMode == 2 || (FlashingLightsMode == 1 && ColourScheme > 0))) return;
  const chart::Rect& clip = ChartWindowRect;
  chart::GeoPoint own;
  {
    NavDataLock lock(NavDataMutex);
    own = OwnPosition;
  }
  const int count = LightFlashCount < kLightFlashCapacity ? LightFlashCount : kLightFlashCapacity;
  for (int i = 0; i < count; ++i) {
    TLightFlashRecord& light = LightFlashTable[i];
    const int cls = light.PeriodClass;
    if (cls > 7) continue;  // not animated
    const bool lit = (kFlashPatterns[cls][PhaseCounters[cls]] & light.Pattern) != 0;
    if (lit == (light.Lit != 0)) continue;
    if (lit) {
      const chart::Point s = ToClient(MainView.GeoToWindow(own));
      // Seen from the light itself, or without an own ship, the sector says nothing.
      if ((s.x == light.X && s.y == light.Y) || (s.x == 0 && s.y == 0)) continue;
      if (LightSectorVisible(s, light.X, light.Y, light.SectorStart, light.SectorEnd,
                             MainView.getAzimuth(1))) {
        DrawLightFlash(*ChartDC, w.Pens, ChartMemDC, true, i, clip.left, clip.top, clip.right, clip.bottom);
        light.Drawn = 1;
      }
    } else if (light.Drawn) {
      DrawLightFlash(*ChartDC, w.Pens, ChartMemDC, false, i, clip.left, clip.top, clip.right, clip.bottom);
      light.Drawn = 0;
    }
    light.Lit = lit ? 1 : 0;
  }
  for (int c = 0; c < 8; ++c) PhaseCounters[c] = PhaseCounters[c] + 1 >= kFlashPeriods[c] ? 0 : PhaseCounters[c] + 1;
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
    for (int id = kFirstBandButton; id < kFirstBandButton + 8; ++id)
      SetToolBarButtonDown(id, id - kFirstBandButton == w.Level);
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
  if (ViewSettled) return;
  Export3DForNewView(w);
  ViewSettled = 1;
  ResetLastFix(NavPort.load());  // the next fix only primes
  GpsWatchdog = 0;
}

void Timer3DPictureReady(TMapWindow& w) {
  // The painter takes the picture from the clipboard.
  if (chartwin::Take3DPicture()) w.Invalidate(true);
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

void TimerEventMark(TMapWindow& w) {
  // Set to 25 by the alarm port's reader thread, which may set it again meanwhile.
  int32_t c = EventMarkCountdown.load();
  if (c == 25) w.PlaceEventMark();
  while (c > 0 && !EventMarkCountdown.compare_exchange_weak(c, c - 1)) {
  }
}

void TimerPlaceNameMark(TMapWindow& w) {
  if (!PlaceNamesAvailable || !_TGetMark || !ChartDC) return;
  int x = 0, y = 0;
  _TGetMark(&x, &y);
  if (x != LastPlaceMark.x || y != LastPlaceMark.y) {
    LastPlaceMark = {x, y};
    // The cross is drawn inverting: drawing it again takes it away.
    if (PlaceMarkDrawn) DrawCrossMark(*ChartDC, w.Pens, PlaceMarkPoint.x, PlaceMarkPoint.y);
    PlaceMarkDrawn = 0;
    PlaceNamePhase = 0;
  }
  // Drawn once per blink: a second inverting draw would take it away again.
  if ((PlaceNamePhase == 0 || PlaceNamePhase == 1) && !PlaceMarkDrawn && _TGetActive && _TGetActive() != 0) {
    const chart::GeoPoint mark{chart::deg2nrm(x / 600000.0), chart::deg2nrm(y / 600000.0)};
    const chart::Point c = ToClient(MainView.GeoToWindow(mark));
    PlaceMarkPoint = {c.x, c.y - 9};
    DrawCrossMark(*ChartDC, w.Pens, PlaceMarkPoint.x, PlaceMarkPoint.y);
    PlaceMarkDrawn = 1;
  }
  if ((PlaceNamePhase == 5 || PlaceNamePhase == 6) && PlaceMarkDrawn) {
    DrawCrossMark(*ChartDC, w.Pens, PlaceMarkPoint.x, PlaceMarkPoint.y);
    PlaceMarkDrawn = 0;
  }
}

void TimerHelpLine() {
  ui::Point at;
  ui::GetCursorPos(at);
  if (!ToolBarHintShown && at.y < 33) {
    StatusMessage("Ferolund menyfelt");
    ToolBarHintShown = 1;
  }
  if ((ToolBarHintShown || MouseMode != ShownMouseMode) && at.y > 32) {
    if (InfoMode) StatusMessage("V tast: Info,  H: avslutt Info-modus");
    else if (const char* text = MouseModeHelp(MouseMode)) StatusMessage("%s", text);
    ToolBarHintShown = 0;
    ShownMouseMode = MouseMode;
  }
}

void TimerCursorShape(TMapWindow& w) {
  if (CursorShapeRequest <= 0) return;
  CurrentCursorShape = CursorShapeRequest;
  if (CursorShapeRequest != 2 && CursorShapeRequest != 7) InfoCursorCancel = 1;
  if (CursorShapeRequest < 8) w.SetCursor(kCursorShapes[CursorShapeRequest]);
  // The last shape shows for one half tick, then the ordinary cursor follows.
  CursorShapeRequest = CursorShapeRequest == 7 ? 1 : 0;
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
  // What the start-up found wrong (settings, chart folder, cells) goes to the status line
  // now that the navigator looks at the chart, and stays there until the next hint is due.
  ShowStatusNotices();
  ShownMouseMode = MouseMode;
  ToolBarHintShown = 0;
}

void TimerHalfTickSteps(TMapWindow& w) {
  TimerHalfTickCounters(w);
  TimerClock();
  TimerDailyLog();
  TimerCycleChecks();
  TimerNoGps(w);
  TimerGpsLost();
  if (LightBoxCounter > kLightBoxOpen) {
    ChartDialogs().CloseLightBox(w);  // the light box goes by itself after about ten seconds
    LightBoxCounter = 0;
  }
  TimerRouteAlarms();
  TimerAlarmCycle();
  TimerDepthAndWind();
  TimerSounderReset();
  TimerFlashingLights(w);
  TimerTargetAgeing(w);
  if (TimerRadarRange(w) == TickStep::EndTick) return;
  TimerRadarRangeReset(w);
  TimerNewView(w);
  Timer3DPictureReady(w);
  TimerPlaceNameMark(w);
  TimerRouteActivation();
  TimerRepaintCountdown(w);
  TimerEventMark(w);
  TimerHelpLine();
  ChartDialogs().UpdatePickListAndIndexBox(w);
  ChartDialogs().UpdateInstrumentBars(w);
  w.RouteToolBoxIdle();
  TimerRouteResend();
  TimerCursorShape(w);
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
  CursorIdleCount = 0;
  CurrentCursorShape = 0;
  InfoCursorCancel = 0;
}

}  // namespace chartwin
