#include "routes/RouteFollowing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "navio/NavRecords.h"
#include "navio/ParserLinks.h"
#include "navio/SerialPorts.h"
#include "shell/Globals.h"
#include "userdata/SetupRecord.h"

int32_t StoredObjectMode;
RouteCallFn DeleteRouteHook = nullptr;
RouteCallFn RouteBarsRefreshHook = nullptr;

namespace {

constexpr double kRadPerDeg = 0.017453292519943295;

chart::GeoPoint PointOf(const TWaypoint& w) { return {w.longitude, w.latitude}; }

int RowsInUse() { return std::clamp<int32_t>(RoutePointCount, 0, kRouteRows); }

// Whether the ship at bearing b to waypoint `a` has passed the waypoint's bisector line:
// the line through the waypoint halfway between the incoming and the outgoing leg (square
// to the only leg at either end of the route).
bool PastBisector(const TWaypoint* rows, int count, int a, double b) {
  float p;
  if (a == 0) {
    // Steering to the first row (activated without a fix): no incoming leg. The line
    // square to the first leg at its start; a route of one row has no line at all.
    if (count < 2) return false;
    p = rows[0].legBearing + 90.0f;
  } else {
    const float l1 = rows[a - 1].legBearing;
    if (a == count - 1) {
      p = l1 + 90.0f;
    } else {
      const float l2 = rows[a].legBearing;
      p = (l1 + l2) * 0.5f + 90.0f;
      // Legs on either side of north: the mean points the other way.
      if (std::fabs(l1 - l2) > 180.0f) p -= 180.0f;
    }
  }
  if (p > 360.0f) p -= 360.0f;
  float q = p + 180.0f;
  const bool wrapped = q >= 360.0f;
  if (wrapped) q -= 360.0f;
  return wrapped ? (b > p || b < q) : (b > p && b < q);
}

}  // namespace

void ActivateRoute() {
  {
    NavDataLock lock(NavDataMutex);
    const int count = RowsInUse();
    const chart::GeoPoint own = OwnPosition;
    double best = 99999.9;
    for (int i = 0; i < count; ++i) {
      double d = 0, b = 0;
      RangeBearing(d, b, own, PointOf(RoutePoints[i]));
      if (d < best) {
        best = d;
        ActiveWaypoint = i;
      }
    }
    OwnPosInserted = 0;
    if (StoredObjectMode != 2) {
      // Set under the lock: a received route no longer replaces the rows from here on.
      RouteEditState = 1;
      ArrivalAlarm = 0;
      RouteAlarmHoldOff = 5;
      XteAlarm = 0;
      int rows = count;
      if (GpsAlive.load(std::memory_order_acquire) && ActiveWaypoint == 0 && count > 0) {
        ActiveWaypoint = 1;
        bool insert = count == 1;  // a single waypoint is steered to from where the ship is
        if (!insert) {
          double d1 = 0, b1 = 0;
          RangeBearing(d1, b1, own, PointOf(RoutePoints[1]));
          insert = d1 > RoutePoints[0].legDistance;  // short of the first leg
        }
        if (insert && count < kRouteRows) {
          std::memmove(&RoutePoints[1], &RoutePoints[0], sizeof(TWaypoint) * static_cast<size_t>(count));
          TWaypoint& first = RoutePoints[0];
          first.longitude = own.x;
          first.latitude = own.y;
          double d = 0, b = first.legBearing;
          RangeBearing(d, b, own, PointOf(RoutePoints[1]));
          first.legDistance = static_cast<float>(d);
          first.legBearing = static_cast<float>(b);
          first.indexDistance = 0;
          RoutePointCount = ++rows;
          OwnPosInserted = 1;
        }
      }
      SelectedWaypoint = rows - 1;
      RedrawRequest = 1;
      if (NmeaOutRte != 0) SendRouteFlag = 1;
      return;
    }
  }
  // A delete-route pick is pending: the route goes instead of being followed.
  if (DeleteRouteHook) DeleteRouteHook();
}

bool OutsideLane(double crossTrackNm, int32_t laneHundredths) {
  return laneHundredths > 0 && std::fabs(crossTrackNm * 100.0) > laneHundredths;
}

void FollowRoute() {
  if (RouteActivationPending.load(std::memory_order_acquire) || ChartBand == 0) return;

  // A copy of the rows: the alarm line and the bars are served without the lock.
  static TWaypoint rows[kRouteRows];
  int count;
  {
    NavDataLock lock(NavDataMutex);
    count = RowsInUse();
    std::memcpy(rows, RoutePoints, sizeof(TWaypoint) * static_cast<size_t>(count));
  }
  if (count == 0) return;  // nothing to steer to
  int a = std::clamp(ActiveWaypoint, 0, count - 1);
  ActiveWaypoint = a;
  const chart::GeoPoint own = OwnPosition;

  // On the waypoint itself the bearing is not defined: the last one stands.
  double d = 0, b = WaypointBearing;
  RangeBearing(d, b, own, PointOf(rows[a]));
  ArrivedInCircle = ArrivalRadius * 0.01 >= d;
  PassedBisector = PastBisector(rows, count, a, b);

  if (ArrivedInCircle || PassedBisector) {
    if (RouteEditState.load() == 1 && ArrivalAlarmOn && RouteAlarmHoldOff == 0 && MainWindowVisible) {
      ArrivalAlarm = 1;
      XteAlarm = 0;
      AlarmActive = 1;
      SetAlarmLine(true);
    }
    // The last waypoint stays active; it is then reached again at every fix.
    if (a < count - 1) ActiveWaypoint = a + 1;
    RangeBearing(d, b, own, PointOf(rows[ActiveWaypoint]));
    if (SelectedWaypoint < ActiveWaypoint) SelectedWaypoint = count - 1;
    if (NmeaOutRte != 0) SendRouteFlag = 1;
    if (LaneDisplayMode == 1 && ActiveWaypoint >= 1 &&
        (rows[ActiveWaypoint - 1].indexDistance != 0 || rows[ActiveWaypoint].indexDistance != 0))
      RedrawRequest = 1;  // the lane shown moves to the new leg
  }

  if (RouteAlarmHoldOff > 0) --RouteAlarmHoldOff;

  // The bars show what the previous fix stored.
  if (RouteBarsRefreshHook) RouteBarsRefreshHook();

  WaypointBearing = static_cast<float>(b);
  WaypointDistance = static_cast<float>(d);

  a = ActiveWaypoint;
  if (a >= 1) {
    const TWaypoint& leg = rows[a - 1];
    CrossTrackError = d * std::sin((b - leg.legBearing) * kRadPerDeg);
    const uint32_t lane = leg.indexDistance;  // a copy: the row is packed
    ActiveIndexDistance = static_cast<int32_t>(std::min<uint32_t>(lane, INT32_MAX));
  } else {
    ActiveIndexDistance = 0;
  }

  const bool outside = XteAlarmOn && LaneDisplayMode > 0 && OutsideLane(CrossTrackError, ActiveIndexDistance);
  if (outside) {
    // Raised once per excursion.
    if (XteAlarm == 0 && RouteAlarmHoldOff == 0 && MainWindowVisible) {
      AlarmActive = 1;
      SetAlarmLine(true);
      XteAlarm = 1;
      AlarmAcknowledged = 0;
    }
  } else if (XteAlarm == 1) {
    XteAlarm = 0;
    AlarmActive = 0;
    SetAlarmLine(false);
  }
}
