#pragma once
// What route following leaves for its readers at every fix: the active waypoint, distance,
// bearing and cross-track error, the arrival state and the alarm sources. The NMEA composer,
// the route log and the route bars read it; only route following writes it (GUI thread).
#include <cstdint>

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
