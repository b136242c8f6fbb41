// The steps of the chart window's heartbeat that run on every tick.
#include "chartwin/MapWindowTimer.h"

#include <cmath>
#include <cstdlib>

#include "chartwin/AppBars.h"
#include "chartwin/ChartWindowState.h"
#include "chartwin/InsetWindow.h"
#include "chartwin/View3DLink.h"
#include "routes/EventMarks.h"
#include "routes/OverlayMovingLayer.h"
#include "chartwin/MapWindow.h"
#include "navio/NavRecords.h"
#include "navio/NmeaOutput.h"
#include "navio/NmeaParser.h"
#include "navio/ParserLinks.h"
#include "navio/SerialPorts.h"
#include "navio/TargetUpdate.h"
#include "shell/ColourHelpers.h"
#include "chartwin/ChartDialogState.h"
#include "chartwin/ChartDialogs.h"
#include "platform/ui/DC.h"
#include "platform/ui/Gdi.h"
#include "routes/OverlayPrimitives.h"
#include "routes/OwnShipOverlay.h"
#include "routes/TargetOverlays.h"
#include "platform/chart/Geodesy.h"
#include "platform/os/WindowRegistry.h"
#include "routes/RouteFollowing.h"
#include "navio/RoutePoints.h"
#include "shell/Globals.h"
#include "userdata/Database.h"
#include "userdata/SeabedGrid.h"
#include "userdata/SetupRecord.h"
#include "userdata/TrackRecording.h"

namespace chartwin {

namespace {

constexpr double kFixOffsetLon = 0.00001;
constexpr double kFixOffsetLat = 0.00006;
constexpr double kNoFixLatitude = 80.0;
constexpr float kTripStepLimit = 10.0f;
constexpr int kAutoLevelPeriod = 50;
constexpr int kTrailStep = 15;
constexpr int kTrailLast = 99;

bool AutoFollowAllowed() {
  return MainWindowVisible && FollowShip && ObjectEditState == 0 && !InfoMode && RouteEditState.load() < 2;
}

int32_t StoreUnits(double degrees) { return static_cast<int32_t>(std::trunc(degrees * 600000.0)); }

// The fix as the track keeps it: one slot of the ring, or one point of the recording.
void AppendTrackPoint(const TNavRecord& nav) {
  LastTrackWindowPoint = OwnWindowPoint;
  const double lat = nav.latitude + kFixOffsetLat;
  const double lon = nav.longitude + kFixOffsetLon;
  if (RecordingTrackId != 0) {
    PointBuffer = TPointRecord{};
    PointBuffer.OwnerId = RecordingTrackId;
    PointBuffer.Number = static_cast<uint16_t>(RecordingPointNumber++);
    PointBuffer.Lat = StoreUnits(lat);
    PointBuffer.Lon = StoreUnits(lon);
    PointBuffer.Time = static_cast<int32_t>(NowTime);
    PointBuffer.Value1 = TrackFieldValue<uint16_t>(nav.sog * 10.0);
    PointBuffer.Value2 = TrackFieldValue<uint16_t>(nav.cog * 10.0);
    PointBuffer.Value3 = TrackFieldValue<int16_t>(nav.waterTemperature * 100.0);
    PointBuffer.Value4 = PointBuffer.Value5 = TrackFieldValue<uint16_t>(nav.depth * 10.0);
    if (TheDatabase) TheDatabase->WritePointRecord();
    ++TrackPointCount;
    if (TrackSaveRequest) RecordingTrackId = 0;  // the request stays for the next fix
    return;
  }
  const int i = (TrackRingIndex >= 0 && TrackRingIndex < kTrackRingSlots) ? TrackRingIndex : 0;
  TrackRingTime[i] = static_cast<uint32_t>(NowTime);
  TrackRingSog[i] = TrackFieldValue<int16_t>(nav.sog * 10.0);
  TrackRingCog[i] = TrackFieldValue<int16_t>(nav.cog * 10.0);
  TrackRingLon[i] = lon;
  TrackRingLat[i] = lat;
  TrackRingDepth[i] = TrackFieldValue<uint16_t>(nav.depth * 10.0);
  TrackRingTemp[i] = TrackFieldValue<int16_t>(nav.waterTemperature * 100.0);
  TrackRingIndex = i + 1 > kTrackRingSlots - 1 ? 0 : i + 1;
  // The ring's own count decides: a full ring has just wrapped to index 0 or 1.
  if ((TrackSaveRequest || TrackSaveRetry) && TrackRingPointCount() >= 2) {
    if (TheDatabase) TheDatabase->SaveBufferedTrack();
  } else {
    TrackSaveRequest = 0;
  }
}

}  // namespace

int TrackPointSpacing(double d, bool dense, bool fixed) {
  int spacing = d < 4 ? 80 : d < 8 ? 40 : d < 16 ? 20 : d < 32 ? 10 : 5;
  if (dense) spacing = 10;
  if (fixed) spacing = 20;
  return spacing;
}

void TimerStationLink() {
  if (!LinkPresent.load() || GpsAlive.load(std::memory_order_acquire) || !_DLGetRx) return;
  TNavRecord received{};
  if (_DLGetRx(&received) == 0) return;
  // A record that is not sound is dropped whole: the own ship never jumps on a bad peer.
  if (!StoreLinkRecord(received)) return;
  uint8_t fixCounter, targetCounter;
  bool fixUsable;
  {
    NavDataLock lock(NavDataMutex);
    fixCounter = NavRecord.fixCounter;
    targetCounter = NavRecord.targetCounter;
    fixUsable = NavRecord.latitude != 0.0 && NavRecord.latitude < kNoFixLatitude;
    if (fixCounter != LastLinkFixCounter)
      SteeringHeading = NavRecord.headingCountdown != 0 ? NavRecord.heading : NavRecord.cog;
  }
  if (fixCounter != LastLinkFixCounter) {
    if (fixUsable) NewFixFlag.store(1, std::memory_order_release);
    LastLinkFixCounter = fixCounter;
  }
  if (targetCounter != LastLinkTargetCounter) {
    TargetUpdateFlag.store(UpdateTarget(0, 0) != 0 ? 1 : 0, std::memory_order_release);
    LastLinkTargetCounter = targetCounter;
  }
}

bool TimerTakeFix(TMapWindow& w) {
  if (!NewFixFlag.load(std::memory_order_acquire)) return false;
  TNavRecord nav;
  float steering;
  bool unchanged;
  {
    NavDataLock lock(NavDataMutex);
    // The set-up's 90 degrees means no fix yet; the flag stays for a real one.
    if (NavRecord.latitude >= kNoFixLatitude) return false;
    // Cleared before the fix is read: one that arrives now raises the flag for the next tick.
    NewFixFlag.store(0, std::memory_order_release);
    nav = NavRecord;
    steering = SteeringHeading;
    unchanged = PositionUnchanged != 0;
  }
  GpsWatchdog = 0;
  if (GpsLostAlarm) {
    GpsLostAlarm = 0;
    AlarmActive = 0;
    SetAlarmLine(false);
  }

  chart::GeoPoint p{chart::deg2nrm(nav.longitude + kFixOffsetLon), chart::deg2nrm(nav.latitude + kFixOffsetLat)};
  // The fix is old by the time it is shown: move it along the heading by the latency.
  if (nav.sog > 1.0f) p = chart::DPC(p, steering * kDegToRad, nav.sog * (unchanged ? 1.0 / 2400.0 : 1.0 / 7200.0));
  {
    NavDataLock lock(NavDataMutex);
    OwnPosition = p;
  }
  OwnWindowPoint = MainView.GeoToWindow(p);
  if (w.Inset) {
    InsetOwnPoint = InsetView.GeoToWindow(p);
    if (TheInsetWindow) DrawInsetOwnShip(TheInsetWindow, InsetOwnPoint);
  }

  if (AutoMarkInterval > 0 && chart::IPC(LastAutoMarkPosition, p) >= 0.1 * AutoMarkInterval) {
    LastAutoMarkPosition = p;
    const int symbol = SymbolIndex;
    SymbolIndex = kDepthMarkF5;
    w.PlaceEventMark();
    SymbolIndex = symbol;
  }

  FixStepDistance = static_cast<float>(chart::IPC(LastTrackPoint, p));

  double d = std::fabs(LastTrackCog - nav.cog);
  if (d > 180.0) d = 360.0 - d;
  int spacing = TrackPointSpacing(d, TrackIntervalDense != 0, TrackIntervalFixed != 0);
  if (RecordingTrackId != 0 && RecordingPointNumber == 0) spacing = 0;  // a new recording starts at once

  const bool append = std::abs(LastTrackWindowPoint.x - OwnWindowPoint.x) >= spacing ||
                      std::abs(LastTrackWindowPoint.y - OwnWindowPoint.y) >= spacing || TrackSaveRequest;
  if (!append) return true;
  AppendTrackPoint(nav);
  if (FixStepDistance < kTripStepLimit) TripDistance += FixStepDistance;
  LastTrackPoint = p;
  LastTrackCog = nav.cog;
  if (OwnTrackPoints && ChartDC) {
    ui::Pen pen(ui::PS_SOLID, 0, ColorIndexToPalette(TrackColour));
    ui::GdiObject* old = ChartDC->SelectObject(&pen);
    const chart::Rect& r = ChartWindowRect;
    DrawSoundingMark(*ChartDC, OwnWindowPoint.x + (r.left + r.right + 1) / 2,
                     (r.top + r.bottom + 1) / 2 - OwnWindowPoint.y, nav.depth, TrackColour);
    ChartDC->SelectObject(old);
  }
  if (ChartMemDC) DrawOwnTrack(*ChartMemDC, MainView, true, ChartWindowRect);
  return true;
}

TickStep TimerAutoBand(TMapWindow& w) {
  if (!AutoFollowAllowed()) {
    if (AutoLevelCounter > kAutoLevelPeriod) AutoLevelCounter = 0;
    return TickStep::Go;
  }
  if (PlottingScreen) AutoLevelCounter = 0;
  if (AutoLevelCounter <= kAutoLevelPeriod) return TickStep::Go;

  // The own position mirrored through the centre: ahead of the ship while the view leads it.
  const chart::GeoPoint own = OwnPosition;
  const chart::GeoPoint probe{
      static_cast<int32_t>(2u * static_cast<uint32_t>(w.Centre.x) - static_cast<uint32_t>(own.x)),
      static_cast<int32_t>(2u * static_cast<uint32_t>(w.Centre.y) - static_cast<uint32_t>(own.y))};
  for (int i = 0; i <= 6; ++i) BandHasData[i] = w.HasChartDataAt(i, &own) ? 1 : 0;
  AutoLevelCounter = 0;
  const int cur = w.Level == 7 ? -1 : w.Level;

  int target = -1;
  bool decided = false;
  if (cur > 2 && !w.HasChartDataAt(cur, &probe)) {
    target = 0;
    for (int i = cur - 1; i >= 0; --i)
      if (BandHasData[i]) {
        target = i;
        break;
      }
    decided = true;
    AutoLevelCounter = PlottingScreen ? 1000 : -1250;
  } else {
    for (int i = 6; i >= 0; --i)
      if (BandHasData[i]) {
        target = i;
        decided = true;
        break;
      }
  }

  if (decided && (cur > target || (cur < target && AutoLevelHold > 0))) {
    if (RadarMode.load()) {
      RadarRangePending.store(1);
      RadarLevelRequest = target;
      AppliedRadarRange = 0.0f;
    } else {
      AutoLevelHold = 2;
      ZoomFactor = cur > target ? 2.0 : 1.0;  // a coarser band is shown at twice its scale
      LevelRequest = target;
    }
    return TickStep::EndTick;
  }
  if (!decided && w.Level == 7) {
    AutoLevelHold = 2;
    LevelRequest = 3;
    if (RadarMode.load()) {
      RadarRangePending.store(1);
      AppliedRadarRange = 0.0f;
    }
    return TickStep::EndTick;
  }
  return TickStep::Go;
}

TickStep TimerLookAhead(TMapWindow& w) {
  if (!AutoFollowAllowed()) return TickStep::Go;
  float sog, cog;
  {
    NavDataLock lock(NavDataMutex);
    sog = NavRecord.sog;
    cog = NavRecord.cog;
  }
  if (sog >= 4.0f && w.DisplayScale < 1000000.0) FastLookAhead = 1;
  if (sog <= 3.0f || w.DisplayScale >= 1000000.0) FastLookAhead = 0;

  const int width = ChartWindowRect.right - ChartWindowRect.left;
  const int height = ChartWindowRect.bottom - ChartWindowRect.top;
  if (FastLookAhead) {
    const int m = std::min(width, height);
    const bool topRightCovered = w.Inset != nullptr || (View3DOn && !DualMonitor);
    if (topRightCovered && NorthUp && cog > 190.0f && cog < 300.0f) {
      LookAheadMargin = 10;
      LookAheadTolerance = static_cast<int32_t>(std::trunc(m * AutoSensitivity * 0.0004));
    } else if (PlaceNamesAvailable && cog > 40.0f && cog < 140.0f && os::WindowTitleExists("zovevir")) {
      LookAheadMargin = 60;
      LookAheadTolerance = static_cast<int32_t>(std::trunc(m * AutoSensitivity * ShipOffCentre * 0.00004));
    } else {
      LookAheadMargin = ShipOffCentre;
      LookAheadTolerance = static_cast<int32_t>(std::trunc(m * AutoSensitivity * ShipOffCentre * 0.00004));
    }
    if (LookAheadTolerance < 1) LookAheadTolerance = 1;
    if (IsBeyondLookAhead(OwnWindowPoint.x, OwnWindowPoint.y, LookAheadTolerance) || RecentreRequest ||
        std::abs(OwnWindowPoint.x) > static_cast<int>(std::trunc(width * 0.45)) ||
        std::abs(OwnWindowPoint.y) > static_cast<int>(std::trunc(height * 0.45))) {
      RecentreRequest = 0;
      DrawingMainView = 1;
      w.SetChartScale(w.DisplayScale);  // the centre goes ahead of the ship
      return TickStep::EndTick;
    }
    return TickStep::Go;
  }
  const int lx = static_cast<int>(std::trunc(ScreenPixels.cx * 0.002 * (110 - AutoSensitivity)));
  const int ly = static_cast<int>(std::trunc(ScreenPixels.cy * 0.002 * (110 - AutoSensitivity)));
  if (std::abs(OwnWindowPoint.x) > lx || std::abs(OwnWindowPoint.y) > ly) {
    DrawingMainView = 1;
    w.SetChartScale(w.DisplayScale);  // centred on the ship
    return TickStep::EndTick;
  }
  return TickStep::Go;
}

void TimerOwnShipOutputs(TMapWindow& w) {
  if (ChartDC) DrawOwnShipAndCursor(*ChartDC, w.Pens, w.OverlayPoints, OwnWindowPoint.x, OwnWindowPoint.y, true);
  ChartDialogs().RefreshShipBars(w);
  if (ActiveRouteId != 0 && RouteEditState.load() == 1) FollowRoute();
  PaceNmeaOutput();
  BlinkPhase = !BlinkPhase;
  if (!MainWindowVisible) return;
  double lat, lon;
  {
    NavDataLock lock(NavDataMutex);
    lat = NavRecord.latitude;
    lon = NavRecord.longitude;
  }
  if (TAppBars* bars = AppBars()) {
    bars->ShowOwnPosition(lat, lon);
    bars->RefreshInfoGadgets();
  }
  // Right after the blink phase turned, so that the swatches blink with the fixes.
  if (SurveyRecording.load()) {
    DepthBarOn = 1;
    ChartDialogs().RefreshBar(w, ChartBar::Depth);
  }
}

namespace {

// The target dialog follows its slot's reports. One serial read hands over one report, so
// the dialog's own report may have come in a block with others: the slot tells.
void RefreshShownTarget() {
  static TIntPoint shownPosition{};
  static int32_t shownSlot = -1;
  TMapWindow* w = TheMapWindow;
  if (!w || !w->TargetDialog) {
    shownSlot = -1;
    return;
  }
  const int32_t slot = SelectedTarget;
  if (slot < 0 || slot >= kTargetSlots) return;
  TIntPoint position;
  {
    NavDataLock lock(NavDataMutex);
    position = TargetTable[slot].position;
  }
  if (slot == shownSlot && position.x == shownPosition.x && position.y == shownPosition.y) return;
  shownSlot = slot;
  shownPosition = position;
  ChartDialogs().RefreshTargetDialog(*w);
}

}  // namespace

bool TimerTargetReport() {
  const bool report = TargetUpdateFlag.load(std::memory_order_acquire) || TargetLostFlag.load(std::memory_order_acquire);
  bool handled = false;
  if (report) {
    int32_t index;
    bool sourceChosen = false;
    {
      // The reader threads choose the radar source under this lock; the confirmation is
      // taken under it too.
      NavDataLock lock(NavDataMutex);
      index = TargetIndex;
      if (index >= 0 && index < kTargetSlots && RadarSource < 0) {
        RadarSource = -RadarSource;
        sourceChosen = true;
      }
    }
    if (index >= 0 && index < kTargetSlots) {
      if (sourceChosen) {
        if (TAppBars* bars = AppBars()) bars->RebuildToolBar(ColourScheme);
      }
      bool trailGrew = false;
      {
        NavDataLock lock(NavDataMutex);
        TTargetRecord& t = TargetTable[index];
        const chart::Point wp = MainView.GeoToWindow({t.position.x, t.position.y});
        t.windowPoint = {wp.x, wp.y};
        if (std::abs(wp.x - t.lastTrailWindowPoint.x) > kTrailStep ||
            std::abs(wp.y - t.lastTrailWindowPoint.y) > kTrailStep) {
          const int n = t.trailCount < 0 ? 0 : t.trailCount > kTrailLast ? kTrailLast : t.trailCount;
          t.trailWindowPoints[n] = {wp.x, wp.y};
          t.trailChartPoints[n] = t.position;
          t.trailCourses[n] = static_cast<int32_t>(std::trunc(t.course * 10.0));
          t.trailSpeeds[n] = static_cast<int32_t>(std::trunc(t.speed * 10.0));
          t.trailTimes[n] = static_cast<uint32_t>(NowTime);
          if (n < kTrailLast) {
            t.trailCount = n + 1;
          } else {
            // A full trail drops its oldest point; the newest slot takes the next one.
            for (int i = 0; i < kTrailLast; ++i) {
              t.trailWindowPoints[i] = t.trailWindowPoints[i + 1];
              t.trailChartPoints[i] = t.trailChartPoints[i + 1];
              t.trailCourses[i] = t.trailCourses[i + 1];
              t.trailSpeeds[i] = t.trailSpeeds[i + 1];
              t.trailTimes[i] = t.trailTimes[i + 1];
            }
            t.trailCount = kTrailLast;
          }
          t.lastTrailPosition = t.position;
          t.lastTrailWindowPoint = {wp.x, wp.y};
          trailGrew = true;
        }
      }
      if (trailGrew && ChartMemDC) DrawTargetTrail(*ChartMemDC, index, true);
      handled = true;
    }
  }
  TargetUpdateFlag.store(0, std::memory_order_release);
  TargetLostFlag.store(0, std::memory_order_release);
  if (report) RefreshShownTarget();
  return handled;
}

void TimerSeabedBlock() {
  if (!SeabedBlockFlag.load(std::memory_order_acquire)) return;
  SeabedBlockFlag.store(0, std::memory_order_release);
  ServiceSeabedBlock();
}

void ResetTimerState() {
  LastLinkFixCounter = LastLinkTargetCounter = 0;
  GpsWatchdog = 0;
  AutoMarkInterval = 0;
  LastAutoMarkPosition = {};
  LastTrackWindowPoint = {};
  LastTrackCog = 0.0;
  FixStepDistance = 0.0f;
  InsetOwnPoint = {};
  LookAheadTolerance = 1;
  RadarLevelRequest = -1;
  PickPoint3D = {};
  GpsLostAlarm = 0;
  BlinkPhase = 0;
  AppliedRadarRotation = 0;
  RecentreRequest = 0;
  ResetHalfTickState();
}

}  // namespace chartwin

void TMapWindow::EvTimer(int /*id*/) {
  using chartwin::TickStep;
  // Each handled target report starts the pass again; reports that keep coming beyond one per
  // slot wait for the next tick, so that a busy AIS channel cannot hold the window.
  for (int pass = 0; pass <= kTargetSlots; ++pass) {
    chartwin::TimerStationLink();
    // The place-name cross blinks by this phase: once a tick, however many target reports
    // restart the pass, or busy traffic would make the cross flicker or vanish.
    if (pass == 0) PlaceNamePhase = PlaceNamePhase >= 9 ? 0 : PlaceNamePhase + 1;
    if (PlottingScreen)
      for (auto& b : BandHasData) b = 1;
    if (chartwin::TimerTakeFix(*this)) {
      if (chartwin::TimerAutoBand(*this) == TickStep::EndTick) return;
      if (chartwin::TimerLookAhead(*this) == TickStep::EndTick) return;
      chartwin::TimerOwnShipOutputs(*this);
      // A point picked in the 3D view is the cursor position now: the position bar shows it.
      if (chartwin::Exchange3DAfterFix(*this)) ChartDialogs().RefreshBar(*this, ChartBar::Position);
    }
    if (pass == kTargetSlots || !chartwin::TimerTargetReport()) break;
  }
  chartwin::TimerSeabedBlock();
  HalfTick = !HalfTick;
  if (HalfTick == 0) chartwin::TimerHalfTickSteps(*this);
}
