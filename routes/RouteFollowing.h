#pragma once
// Route following: starting on a loaded route at the waypoint nearest the own ship, and at
// every new fix deciding when the active waypoint is reached (arrival circle or bisector
// line), moving on to the next one, computing the cross-track error and raising the arrival
// and cross-track alarms. The results are read by the NMEA composer and the route bars.
//
// Everything here runs on the GUI thread from the chart window's timer; the rows are read
// and changed under NavDataMutex because a reader thread may replace them (received routes).
#include <cstdint>

#include "routes/RoutePoints.h"

// ---- Route-following state ----
extern int32_t ActiveWaypoint;        // row being steered to
extern uint8_t OwnPosInserted;        // row 0 is the own position put in front at activation
extern float WaypointDistance;        // Nm from the own ship to the active waypoint
extern float WaypointBearing;         // degrees true in (0, 360] to the active waypoint
extern double CrossTrackError;        // Nm off the active leg; positive: steer right
extern int32_t ActiveIndexDistance;   // 0.01 Nm lane half-width of the active leg, 0 none
extern uint8_t ArrivedInCircle;       // inside the arrival circle (before moving on)
extern uint8_t PassedBisector;        // past the bisector line (before moving on)
extern uint8_t SendRouteFlag;         // the composer sends the waypoint list next time
extern uint8_t ArrivalAlarm;          // alarm source: waypoint reached
extern uint8_t XteAlarm;              // alarm source: outside the lane of the active leg
extern uint8_t AlarmActive;           // an alarm is on (the timer sounds it)
extern uint8_t AlarmAcknowledged;     // the alarm sound has been acknowledged
extern int32_t RouteAlarmHoldOff;     // fixes left before route alarms may be raised

// Pending pick of the editing tools: 2 while a delete-route pick waits (route activation
// deletes the route instead of following it).
extern int32_t StoredObjectMode;

// The chart window's parts that route following calls; null ones do nothing.
using RouteCallFn = void (*)();
extern RouteCallFn DeleteRouteHook;       // the delete-route command
extern RouteCallFn RouteBarsRefreshHook;  // refreshes the open route bars, waypoint bar first

// Starts following the rows in RoutePoints at the row nearest OwnPosition (with a fix and
// the ship short of the first leg, the own position becomes a new row 0).
void ActivateRoute();

// One step for a new fix at OwnPosition.
void FollowRoute();

// The cross-track rule: outside a lane of the given half-width (0.01 Nm) only strictly
// beyond it; a leg without a lane (0) has no outside.
bool OutsideLane(double crossTrackNm, int32_t laneHundredths);
