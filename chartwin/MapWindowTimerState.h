#pragma once
// The state the chart window's heartbeat keeps between its ticks. The overlays, the bars and
// the dialogs read some of it (the blink phase, the last own-track point, the 3D pick); they
// include this and not the timer's steps. GUI thread.
#include <cstdint>

#include "platform/chart/GeoTypes.h"

// ---- State of the every-tick steps ----
extern uint8_t LastLinkFixCounter;         // fix counter of the last record from the station link
extern uint8_t LastLinkTargetCounter;      // its target counter
extern int32_t GpsWatchdog;                // half ticks since the last fix was taken
extern int32_t AutoMarkInterval;           // 0.1 Nm between automatic depth marks, 0 off
extern chart::GeoPoint LastAutoMarkPosition;
extern double LastTrackCog;                // COG at the last own-track point
extern float FixStepDistance;              // Nm from LastTrackPoint to the new fix
extern chart::Point LastTrackWindowPoint;  // own ship's window point at the last own-track point
extern chart::Point InsetOwnPoint;
extern int32_t LookAheadTolerance;         // pixels, at least 1
extern int32_t RadarLevelRequest;          // level for the next radar-range pass, -1 none
extern chart::GeoPoint PickPoint3D;        // picked in the 3D view; x 0 none
extern uint8_t GpsLostAlarm;               // the GPS-lost alarm is raised
extern uint8_t BlinkPhase;                 // toggled at every fix taken
extern char AppliedRadarRotation;          // the radar rotation the view was last built for
extern int RecentreRequest;                // re-centre on the ship at the next fix (AUTO on)

// ---- State of the half-tick steps ----
extern int32_t AlarmCycle;                 // 0..9 while an alarm is active
extern float LastDepthShown;
extern float LastWindShown;                // -1 forces the next comparison to differ
extern int32_t RouteResendCounter;
extern int32_t SounderResetCounter;
extern int32_t LightBoxCounter;
extern chart::Point LastPlaceMark;
extern uint8_t PickAllTracks, PickAllLines;  // a track or line is to be picked from the list
extern uint8_t PhaseCounters[8];
extern int32_t CursorIdleCount;            // half ticks since the last mouse move
extern int32_t CurrentCursorShape;         // the cursor shape served last
extern uint8_t InfoCursorCancel;           // the object-info mode ends at the next enabler pass
