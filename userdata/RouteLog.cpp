// The route log from the route being followed. Kept apart from the other logs: it reads the
// route-following state.
#include <cstring>
#include <vector>

#include "navio/ParserLinks.h"
#include "navio/RouteFollowingState.h"
#include "navio/RoutePoints.h"
#include "shell/Globals.h"
#include "userdata/NavLogs.h"

// Copies the route globals into a RouteLogInput, formats that as text and hands the text to the
// file writer.
void WriteRouteLog() {
  if (ActiveRouteId == 0 || RouteEditState != 1) return;
  RouteLogInput in;
  in.now = NowTm;
  // Text filling all 36 bytes has no terminating zero, so the array size bounds the length.
  in.name.assign(RouteName, strnlen(RouteName, sizeof RouteName));
  in.comment.assign(RouteComment, strnlen(RouteComment, sizeof RouteComment));
  in.ownPosInserted = OwnPosInserted != 0;
  // A negative count becomes 0, which also keeps the vector size valid.
  const int count = RoutePointCount < 0 ? 0 : RoutePointCount > kRouteRows ? kRouteRows : RoutePointCount;
  std::vector<RouteLogRow> rows(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    rows[i] = {{RoutePoints[i].longitude, RoutePoints[i].latitude}, RoutePoints[i].legDistance, RoutePoints[i].legBearing,
               RoutePoints[i].indexDistance};
  // Borrowed pointer: the vector must outlive the formatting call.
  in.rows = rows.data();
  in.rowCount = count;
  WriteRouteLogText(FormatRouteLog(in));
}
