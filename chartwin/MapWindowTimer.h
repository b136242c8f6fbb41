#pragma once
// The chart window's 100 ms heartbeat: what runs on every tick (station link, new fix, own
// track, automatic band and look-ahead, route following, NMEA pacing, target trails, seabed
// block) and what runs on every second tick, the half tick of 200 ms (counters, clock, daily
// log, GPS watchdog, alarms, target ageing, radar range, new-view actions, route activation,
// repaint countdown, the liability warning).
//
// Everything here runs on the GUI thread. The records the reader threads fill are read and
// written under NavDataMutex; the hand-over flags are consumed only here. A step that rebuilds
// the view ends the whole tick: the later steps and the flags not yet taken wait for the next
// tick. Under a modal loop the timer keeps running, so a tick may run inside another one.
#include <cstdint>

#include "chartwin/MapWindowTimerState.h"
#include "chartwin/TimerClock.h"
#include "platform/chart/GeoTypes.h"

class TMapWindow;

// The liability warning shown once at the first half tick.
extern const char* const kLiabilityWarningText;
extern const char* const kLiabilityWarningCaption;

namespace chartwin {

// Step results: a step that rebuilt the view ends the tick.
enum class TickStep { Go, EndTick };

// ---- Every tick ----
void TimerStationLink();
// Takes a waiting fix (latitude below 80): own position, inset, depth mark, own track, trip.
// False when no fix was taken.
bool TimerTakeFix(TMapWindow& w);
TickStep TimerAutoBand(TMapWindow& w);
TickStep TimerLookAhead(TMapWindow& w);
void TimerOwnShipOutputs(TMapWindow& w);
// True when a target report was handled (the pass starts again).
bool TimerTargetReport();
void TimerSeabedBlock();

// Whether a light at client point (lx, ly) with the sector start..end (degrees, both 0 all
// round) is seen from the own ship at client point s, with the view turned by azimuth.
bool LightSectorVisible(chart::Point s, int lx, int ly, int sectorStart, int sectorEnd, double azimuthRad);
// The help line of a mouse mode (null: the status line keeps what it shows).
const char* MouseModeHelp(int mouseMode);

// The spacing in pixels between own-track points for a course change in degrees.
int TrackPointSpacing(double courseChange, bool dense, bool fixed);

// ---- Half tick ----
void TimerHalfTickCounters(TMapWindow& w);
void TimerDailyLog();
void TimerCycleChecks();
void TimerNoGps(TMapWindow& w);
void TimerGpsLost();
void TimerRouteAlarms();
void TimerAlarmCycle();
void TimerDepthAndWind();
void TimerSounderReset();
void TimerTargetAgeing(TMapWindow& w);
void TimerFlashingLights(TMapWindow& w);
TickStep TimerRadarRange(TMapWindow& w);
void TimerRadarRangeReset(TMapWindow& w);
void TimerNewView(TMapWindow& w);
// A seabed picture the 3D side finished becomes the 2D background.
void Timer3DPictureReady(TMapWindow& w);
void TimerRouteActivation();
void TimerRepaintCountdown(TMapWindow& w);
void TimerEventMark(TMapWindow& w);
void TimerPlaceNameMark(TMapWindow& w);
void TimerHelpLine();
void TimerRouteResend();
void TimerCursorShape(TMapWindow& w);
void TimerLiabilityWarning();

// The every-second-tick half of the handler, in its order.
void TimerHalfTickSteps(TMapWindow& w);
// Starts the alarm sound; without a sound device the status line says so, once.
void PlayAlarmSound();

// Back to the start values of a run (the set-up's values; tests call it between cases).
void ResetTimerState();
void ResetHalfTickState();

}  // namespace chartwin
