#pragma once
// Route following: starting on a loaded route at the waypoint nearest the own ship, and at
// every new fix deciding when the active waypoint is reached (arrival circle or bisector
// line), moving on to the next one, computing the cross-track error and raising the arrival
// and cross-track alarms. The results are read by the NMEA composer and the route bars.
//
// Everything here runs on the GUI thread from the chart window's timer; the rows are read
// and changed under NavDataMutex because a reader thread may replace them (received routes).
#include <cstdint>

#include "navio/RouteFollowingState.h"
#include "navio/RoutePoints.h"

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
