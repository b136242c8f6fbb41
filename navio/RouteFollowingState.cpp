/*
 * Holds the route-following results as plain globals without locks or atomics; static storage
 * zeroes them, so alarms start off.
 */
#include "navio/RouteFollowingState.h"

int32_t ActiveWaypoint;
uint8_t OwnPosInserted;
float WaypointDistance;
float WaypointBearing;
double CrossTrackError;
int32_t ActiveIndexDistance;
uint8_t ArrivedInCircle;
uint8_t PassedBisector;
uint8_t SendRouteFlag;
uint8_t ArrivalAlarm;
uint8_t XteAlarm;
uint8_t AlarmActive;
uint8_t AlarmAcknowledged;
int32_t RouteAlarmHoldOff;
