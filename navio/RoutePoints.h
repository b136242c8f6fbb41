#pragma once
// The active route in memory: its rows, the route-following state the parser and the
// composer share, and the distance-and-bearing function.
//
// Threads: the NMEA parser replaces the rows from a reader thread (received routes, only
// while no route is followed or edited) under NavDataMutex; the GUI thread reads and edits
// them under the same lock. ActiveRouteId and RouteActivationPending are raised by that
// reader thread after the rows, so they are handed over atomically.
#include <atomic>
#include <cstdint>

#include "platform/chart/GeoTypes.h"

#pragma pack(push, 1)
struct TWaypoint {
  int32_t longitude;       // chart units
  int32_t latitude;
  int32_t windowX;         // client pixels, top-left origin
  int32_t windowY;
  float legDistance;       // Nm to the next row
  float legBearing;        // degrees true in (0, 360] to the next row
  uint32_t indexDistance;  // 0.01 Nm lane half-width of the leg to the next row
  uint8_t forward;         // 1 rows follow the stored order
};
#pragma pack(pop)
static_assert(sizeof(TWaypoint) == 29);

// A stored route has at most 500 points; the last row takes the own position that route
// activation may put in front of them.
inline constexpr int kRouteRows = 501;

extern TWaypoint RoutePoints[kRouteRows];
extern int32_t RoutePointCount;
extern std::atomic<int32_t> ActiveRouteId;          // 0 none, 0xffff an unstored route
extern std::atomic<uint8_t> RouteActivationPending; // the timer activates the loaded rows
extern uint8_t RouteReloadPending;                  // the rows are still being loaded

// Distance (Nm) and true bearing (degrees, (0, 360]) from p1 to p2. Equal points leave
// the bearing as it was.
void RangeBearing(double& distance, double& bearing, chart::GeoPoint p1, chart::GeoPoint p2);
