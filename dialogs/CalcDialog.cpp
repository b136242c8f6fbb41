/*
 * Adds up the leg lengths between two typed waypoint numbers and shows that distance with the time
 * it takes at a typed speed. SetupWindow fills the fields from the route and the ship's speed and
 * starts a timer; from then on each tick runs Recalculate, which reads the texts afresh, so the
 * fields need no change handling of their own. RouteLegSum holds NavDataMutex while it reads the
 * shared route rows.
 */
#include "dialogs/CalcDialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "navio/NavRecords.h"
#include "routes/RouteFollowing.h"
#include "navio/RoutePoints.h"
#include "shell/Globals.h"
#include "userdata/CNumericLocale.h"

namespace {

// The whole text as a number, as the C library reads it: leading blanks skipped, what does
// not parse counts 0.
int LeadingInt(const std::string& s) { return std::atoi(s.c_str()); }
double LeadingDouble(const std::string& s) {
  CNumericLocale c;
  return std::strtod(s.c_str(), nullptr);
}

}  // namespace

float RouteLegSum(int from, int to) {
  std::lock_guard<std::recursive_mutex> lock(NavDataMutex);
  // Legs are rows from-1 .. to-2; a row number typed beyond the route reads no row it lacks.
  const int first = std::max(from - 1, 0);
  // From 2 to 5 adds rows 1, 2 and 3; in a route of four waypoints the end drops to row 2, the
  // last row with a waypoint after it.
  const int last = std::min(to - 2, std::min<int>(RoutePointCount, kRouteRows) - 2);
  float sum = 0.0f;
  for (int row = first; row <= last; ++row) sum += RoutePoints[row].legDistance;
  return sum;
}

TCalcDlg::TCalcDlg(TMapWindow* mapWindow, int resourceId)
    : TMapDialog(mapWindow, resourceId),
      FromEdit(this, 201, 4),
      ToEdit(this, 203, 4),
      SpeedEdit(this, 205, 3),
      FromUpDown(this, 202),
      ToUpDown(this, 204),
      SpeedUpDown(this, 206),
      DistanceText(this, 208),
      TimeText(this, 207) {}

TCalcDlg::~TCalcDlg() {
  KillTimer(1);
  MouseMode = 0;
  ReleaseDialogCursor();
}

void TCalcDlg::SetupWindow() {
  TMapDialog::SetupWindow();
  int count, active;
  {
    std::lock_guard<std::recursive_mutex> lock(NavDataMutex);
    count = RoutePointCount;
    active = ActiveWaypoint;
  }
  float sog;
  {
    std::lock_guard<std::recursive_mutex> lock(NavDataMutex);
    sog = NavRecord.sog;
  }
  // Converting a NaN or a huge float to int is undefined, so such a speed becomes 0; 7.9 becomes
  // 7.
  const int speed = std::isfinite(sog) && std::fabs(sog) < 1e6f ? static_cast<int>(sog) : 0;
  struct Field { ui::UpDown& updown; ui::Edit& edit; int lower, upper, value; };
  // With row 3 active in a longer route the fields start at 4 and 5, and RouteLegSum then adds
  // just row 3.
  const Field fields[] = {{FromUpDown, FromEdit, 1, count - 1, active + 1},
                          {ToUpDown, ToEdit, 2, count, active + 2},
                          {SpeedUpDown, SpeedEdit, 1, 50, speed}};
  for (const Field& f : fields) {
    f.updown.SetBuddy(&f.edit);
    f.updown.SetRange(f.lower, f.upper);
    f.updown.SetPos(f.value);
    // The field shows the value itself, also one outside the arrows' range (a ship at rest).
    f.edit.SetText(std::to_string(f.value));
  }
  SetTimer(1, 500);
  ParkCursorOnButton(*this, 1, 70, 10, true, false);
}

void TCalcDlg::EvTimer(int id) {
  if (id == 1) Recalculate();
}

void TCalcDlg::Recalculate() {
  const int from = LeadingInt(FromEdit.GetText());
  const int to = LeadingInt(ToEdit.GetText());
  const float speed = static_cast<float>(LeadingDouble(SpeedEdit.GetText()));
  const float distance = RouteLegSum(from, to);
  char text[32];
  {
    CNumericLocale c;
    std::snprintf(text, sizeof text, "%.1f Nm", distance);
  }
  DistanceText.SetText(text);
  FormatDuration(distance, speed, text, sizeof text);
  TimeText.SetText(text);
}
