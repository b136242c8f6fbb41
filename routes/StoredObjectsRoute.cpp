// The active route's rows on the chart, the searches over them, and the labels of stored
// objects and waypoints.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "navio/NavRecords.h"
#include "navio/ParserLinks.h"
#include "platform/chart/ColorsMap.h"
#include "platform/chart/Geodesy.h"
#include "platform/isam/Isam.h"
#include "platform/ui/DC.h"
#include "routes/OverlayPrimitives.h"
#include "routes/RouteFollowing.h"
#include "navio/RoutePoints.h"
#include "routes/StoredObjects.h"
#include "shell/ColourHelpers.h"
#include "shell/Globals.h"
#include "userdata/CNumericLocale.h"
#include "userdata/Database.h"
#include "userdata/SetupRecord.h"
#include "userdata/TextFormats.h"

// Declared here by hand; the definition in routes/StoredObjectsWindow.cpp prefers ObjectWindow,
// then ChartObjectWindow, then a static MainViewObjects, so the reference is good even before a
// window is set up.
StoredObjectWindow& StoredObjectWindowInUse();

namespace {


// Keeps loops inside RoutePoints whatever RoutePointCount holds: negative gives 0, too large gives
// kRouteRows. Callers hold NavDataMutex while they use the result.
int RowsInUse() { return RoutePointCount < 0 ? 0 : RoutePointCount > kRouteRows ? kRouteRows : RoutePointCount; }

}  // namespace

// Draws from the windowX/windowY kept in the rows and projects nothing itself, so after a view
// change DrawUserData must refresh those pixels first. Legs go down before the numbers, which
// therefore stay on top.
void DbaseWin::DrawActiveRoute(ui::DC* dc) {
  if (dc == nullptr) return;
  NavDataLock lock(NavDataMutex);
  const int rows = RowsInUse();
  ui::Pen pen(ui::PS_SOLID, 1, ColorIndexToPalette(RouteEditState == 1 ? 2 : 1));
  ui::GdiObject* oldPen = dc->SelectObject(&pen);
  StoredObjectWindow& win = StoredObjectWindowInUse();
  for (int r = 0; r + 1 < rows; ++r) {
    // Leg r ends at row r + 1, so in mode 1 only the leg leading to the active waypoint gets
    // lanes: with ActiveWaypoint 3 that is the leg from row 2 to row 3.
    const bool lanes = LaneDisplayMode == 2 || (LaneDisplayMode == 1 && r + 1 == ActiveWaypoint);
    win.DrawLeg(*dc, {RoutePoints[r].windowX, RoutePoints[r].windowY},
                {RoutePoints[r + 1].windowX, RoutePoints[r + 1].windowY}, lanes ? 2 : 0, RoutePoints[r].indexDistance);
    // DrawLeg is a virtual call that may leave a pen of its own selected, so the route pen is put
    // back for the next leg and the selection frame.
    dc->SelectObject(&pen);
  }
  ui::GdiObject* oldBrush = dc->SelectObject(ui::GetStockObject(ui::NULL_BRUSH));
  for (int r = 0; r < rows; ++r) {
    const int x = RoutePoints[r].windowX, y = RoutePoints[r].windowY;
    if (!IsInsideView(x, y)) continue;
    if (r == SelectedWaypoint) dc->Rectangle(x - 7, y - 8, x + 7, y + 9);
    char number[12];
    // An inserted own position takes row 0 and is numbered 0, so the waypoints after it still
    // count from 1.
    std::snprintf(number, sizeof number, "%d", OwnPosInserted ? r : r + 1);
    DrawObjectLabel(dc, x, y, 0, 1, 2, number, false);
  }
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
}

// Searches only the rows loaded before the route being appended, and returns the nearest one if
// chart::IPC puts it within 1.0, else -1. On a tie the earlier row wins.
int DbaseWin::NearestRouteWaypoint(const chart::GeoPoint& position) {
  if (ActiveRouteId == 0) return -1;
  NavDataLock lock(NavDataMutex);
  const int rows = PreviousRouteCount < kRouteRows ? PreviousRouteCount : kRouteRows;
  double best = 9.0;
  int found = -1;
  for (int r = 0; r < rows; ++r) {
    const double d = chart::IPC(position, {RoutePoints[r].longitude, RoutePoints[r].latitude});
    if (d < best) best = d, found = r;
  }
  return found >= 0 && best <= 1.0 ? found : -1;
}

// Takes the first row in route order inside the square, not the nearest. Offsets must be below
// HitRadius on both axes: with a radius of 5, 4 pixels hits and 5 misses. A miss leaves
// PickedPointIndex as it was.
bool DbaseWin::HitRouteWaypoint(int x, int y) {
  NavDataLock lock(NavDataMutex);
  const int rows = RowsInUse();
  for (int r = 0; r < rows; ++r)
    if (std::abs(RoutePoints[r].windowX - x) < HitRadius && std::abs(RoutePoints[r].windowY - y) < HitRadius) {
      PickedPointIndex = r;
      return true;
    }
  return false;
}

// Reads the object's type and depth from ObjectBuffer, so the caller must have that object's
// header loaded there. timeOrMode counts as a time only when showDateTime is set and the text is
// empty.
std::string ObjectLabelText(int id, int timeOrMode, const char* text, bool showDateTime, bool& box) {
  std::string label = text ? text : "";
  if (showDateTime && label.empty()) {
    const time_t t = timeOrMode;
    struct tm tm {};
    localtime_r(&t, &tm);
    char when[32];
    std::snprintf(when, sizeof when, "%02d/%02d-%02d %02d:%02d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year % 100,
                  tm.tm_hour, tm.tm_min);
    label = when;
  }
  // Added before the symbol test, so "/Buoy" with a note becomes "*Buoy (+)"; a depth label
  // replaces the whole text and drops the mark.
  if (id > 0 && isam::EQLKEY(kInfoKey, InfoKey(id).b) != 0) label += label.empty() ? "+" : " (+)";
  box = true;
  if (ObjectBuffer.Type == kSymbol && StoredObjectMode != 5 && !label.empty()) {
    if (label[0] == '/') {
      label[0] = '*';
      box = false;
    } else if (label[0] == '@') {
      // A depth mark shows the depth it was stored with, in the chosen unit.
      const int decimetres = ObjectBuffer.Length;
      const double value = DepthNotMetric ? decimetres * DepthFactor : decimetres * 0.1;
      char depth[24];
      CNumericLocale c;
      // The stored decimetres choose the precision, even for a converted value. In metres 85 gives
      // " 8.5" and 123 gives " 12"; the leading space is the place the '*' then takes.
      std::snprintf(depth, sizeof depth, decimetres < 100 ? " %.1f" : " %.0f", value);
      label = depth;
      label[0] = '*';
      box = false;
    }
  }
  // Names are stored in Windows-1252; the DC draws UTF-8.
  return Cp1252ToUtf8(label);
}

// The view test uses the point as given, before mode 2 shifts the text 11 pixels left.
void DbaseWin::DrawObjectLabel(ui::DC* dc, int x, int y, int id, int colour, int timeOrMode, const char* text,
                               bool showDateTime) {
  if (dc == nullptr || !IsInsideView(x, y)) return;
  if (timeOrMode == 2) x -= 11;
  bool box = true;
  const std::string label = ObjectLabelText(id, timeOrMode, text, showDateTime, box);

  ui::Font font("MS Sans Serif", 10, 500);
  ui::GdiObject* oldFont = dc->SelectObject(&font);
  const uint32_t textColour = ColorIndexToPalette(static_cast<unsigned>(colour));
  const ui::COLORREF oldText = dc->SetTextColor(textColour);
  const unsigned oldAlign = dc->SetTextAlign(ui::TA_LEFT | ui::TA_BOTTOM);
  const int oldMode = dc->SetBkMode(ui::TRANSPARENT);
  if (box) {
    const int width = dc->GetTextExtent(label).cx;
    ui::Pen outline(ui::PS_SOLID, 1, ColourScheme < 2 ? chart::MapColour(0) : textColour);
    ui::Brush fill(chart::MapColour(2));
    ui::GdiObject* oldPen = dc->SelectObject(&outline);
    ui::GdiObject* oldBrush = dc->SelectObject(&fill);
    // The box leaves 2 pixels on either side of the text: at width 30 it spans x + 6 to x + 40,
    // with the text from x + 8 to x + 38.
    dc->RoundRect(x + 6, y - 6, x + width + 10, y + 7, 6, 4);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
    dc->TextOut(x + 8, y + 7, label);
  } else {
    dc->TextOut(x + 2, y + 7, label);
  }
  dc->SetBkMode(oldMode);
  dc->SetTextAlign(oldAlign);
  dc->SetTextColor(oldText);
  // The font is a local object, so it must be out of the DC before it is destroyed on return.
  dc->SelectObject(oldFont);
}
